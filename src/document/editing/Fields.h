// Fields.h — the bodies that create, change and remove fields, hyperlinks and locked ranges,
// and the following of a hyperlink. Each body runs inside the operation the dispatcher opened,
// so that one undo step takes back all it recorded.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/editing/TFieldIndex.h"
#include "document/model/DocPos.h"
#include "foundation/FormatRecords.h"

namespace tessarin {

class TDoc;
class TField;

extern const char* const AddressInNoteEndText;
extern const char* const BrokenBookmarkLinksText;
constexpr int32_t BrokenBookmarkLinksMessage = 38;
// The sound event of following a link.
constexpr int32_t FollowLinkSound = 10140;
// The Smart Cut & Paste bit of the edit options' flags.
constexpr uint32_t SmartCutPasteOption = 0x20;

// Where followed links lead outside the document: the shell and the document dispatcher, which
// are not built yet. The application installs it; without it following an address raises
// TNotAvailable, while a link to a bookmark of the same document still works.
class ILinkTargets {
public:
  virtual ~ILinkTargets() = default;
  // A web or mail address, a document or another file; relative file names resolve against
  // baseFolder. The opener reports its own failures.
  virtual void OpenHyperlink(const std::string& address, const std::filesystem::path& baseFolder) = 0;
  // The open document of the file (its name expanded against baseFolder), brought to the
  // front; nullptr when it is not open.
  virtual TDoc* ActivateOpenDoc(const std::string& file, const std::filesystem::path& baseFolder) = 0;
};
ILinkTargets* LinkTargets();
void SetLinkTargets(ILinkTargets* targets);

// Recomputes field results: the field-update service, not built yet. Bodies that update
// fields are refused before they change anything while it is missing.
class IFieldUpdates {
public:
  virtual ~IFieldUpdates() = default;
  // The fields of the types in the range, as one more change of the open operation.
  virtual void UpdateFields(TDoc& doc, const TDocRange& range, const TFieldTypeSet& types) = 0;
};
IFieldUpdates* FieldUpdates();
void SetFieldUpdates(IFieldUpdates* updates);

// Adds the field to the document and puts its marks around the range: each mark behind
// `rank` marks already at its place (0 in front of all, LastMarkRank behind all). An empty
// range gets its end mark right behind its start mark.
TField& InsertFieldMarks(TDoc& doc, std::unique_ptr<TField> field, const TDocRange& range, int32_t startRank,
                         int32_t endRank);
// Gives the range the values of the format that are not UndefValue.
void FormatRangeFont(TDoc& doc, const TDocRange& range, const TCharFormat& format);

void SetFieldCode(TDoc& doc, TField& field, const std::u16string& code);
// Takes both marks out; the text between them stays.
void RemoveField(TDoc& doc, TField& field);
// The field of class 0 and the type at the caret, or at the start of the first selected range
// when the selection does not hold the caret; nullptr when there is none.
TField* GetHyperlinkAtSelection(TDoc& doc, TDocRange* range, uint8_t fieldType);
// The link's text gets back the underline and colour of the text around it, or of its
// paragraph's style when it fills whole paragraphs.
void DeactivateHyperlink(TDoc& doc, TField& field);
void DeactivateHyperlinks(TDoc& doc);
// Every selected range (or the caret) becomes a hyperlink with the instruction; a display
// text replaces the text of each range.
void InsertHyperlink(TDoc& doc, const std::u16string& code, const std::u16string& displayText);
// Replaces the text of each hyperlink at the selection by its address.
void ShowHyperlinkAddresses(TDoc& doc);
// The field, and the page-reference and hyperlink fields that start inside it.
void RemoveFieldAndLinks(TDoc& doc, TField& field);
// Both marks of the new field at the caret, as the innermost field there.
TField& InsertEmptyField(TDoc& doc, std::unique_ptr<TField> field);
// A placeholder character at the caret inside a new field of the type, whose instruction is the
// type's keyword and the arguments; the field's result is computed by the update afterwards.
TField& InsertField(TDoc& doc, uint8_t fieldType, const std::string& arguments);
// With lock fields they are removed (unlock); without, every selected range is locked.
void LockUnlockSelection(TDoc& doc, const std::vector<TField*>* lockFields);
// Offers to select the hyperlinks that lead to bookmarks no longer in the document.
void CheckBrokenBookmarkLinks(TDoc& doc);
// To a bookmark of this document, or outside through the installed link targets.
void FollowHyperlink(TDoc& doc, TField& field);

// Installs the field, hyperlink and lock bodies with the edit-action dispatcher. Parameter
// slots: otSetFieldCode (TField, std::u16string); otRemoveHyperlink, otDeactivateHyperlinks,
// otShowHyperlinkAddresses and otRemoveTocFields none; otInsertHyperlink (std::u16string code,
// std::u16string display text or nullptr); otInsertEmptyField (std::unique_ptr<TField>, taken
// over); otInsertField (uint8_t type, std::string arguments or nullptr); otRemoveFields
// (std::vector<TField*>); otLockUnlockSelection (std::vector<TField*> or nullptr).
void RegisterFieldBodies();
// Installs the bodies of fields, bookmarks, index entries and sections in one call.
void RegisterFieldAndSectionBodies();

}  // namespace tessarin
