// StyleSheetEditing.h — editing a copy of a document's style sheet: the working state the Style
// dialog and the Styles page share (which styles the edit deleted and changed, by their index in
// the document's sheet), naming new styles, deleting with or without derived styles, importing,
// the checks on names and hot keys, and the backups of the document's lists that a cancelled
// edit restores. No widget here: the dialogs feed it and show what it answers.
#pragma once
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/MessageBoxes.h"
#include "document/model/TStyleSubOperations.h"
#include "foundation/TStyleList.h"

namespace tessarin {

class TAutoList;
class TDoc;

// The boxes of the style dialogs; the program's message boxes unless a test puts its own here.
using TStyleMessageBox = std::function<TModalResult(const std::u16string& text, uint8_t kind, TMessageButtons buttons)>;
TStyleMessageBox& StyleMessageBox();
TModalResult AskStyleQuestion(const std::u16string& text, uint8_t kind, TMessageButtons buttons);

// Style names as the user sees them; format descriptions are 8-bit text of the Western code
// page (with no-break spaces).
QString StyleNameText(const std::string& name);
QString StyleDescriptionText(const std::string& description);

// Copies of every list of the document, in document order.
std::vector<std::unique_ptr<TAutoList>> BackUpDocLists(const TDoc& doc);
// Each list takes its copy back (a dialog that edits list formats changes them in place), and
// lists added since the copies were made leave the document.
void RestoreDocLists(TDoc& doc, const std::vector<std::unique_ptr<TAutoList>>& backups);

// "Style n" with the smallest n from 1 that is neither a name nor a display name of the sheet.
std::string NewStyleName(const TStyleList& sheet);
// Whether style may take base as its base (-1: none): never itself nor one of its descendants.
bool CanBeBaseOf(const TStyleList& sheet, int32_t style, int32_t base);
// The refusal of a name for the style at index; empty when the name is acceptable.
std::u16string StyleNameError(const TStyleList& sheet, int32_t index, const std::string& name);
constexpr int32_t MaxStyleNameLength = 255;

// Who else holds a chord, and how to take it from them. The hot-key check asks them in the order
// below; one left empty holds nothing. The program fills them from its hot-key manager.
struct THotKeyHolder {
  std::string Text;              // as the question names it
  std::function<void()> Release;  // takes the chord away from the holder
};
struct TStyleHotKeyServices {
  std::function<bool(int32_t chord)> IsReserved;
  std::function<std::string(int32_t chord)> ChordText;
  std::function<std::optional<THotKeyHolder>(int32_t chord)> Command;
  std::function<std::optional<THotKeyHolder>(int32_t chord)> Item;
  std::function<std::optional<THotKeyHolder>(int32_t chord)> Palette;
  std::function<std::optional<THotKeyHolder>(int32_t chord)> Symbol;
};
TStyleHotKeyServices& StyleHotKeyServices();
// Refuses a reserved chord and one of another style of the sheet, and asks before taking a chord
// from a command, a font item, a Format Palette item or a symbol. True when the style may have it.
bool AcceptStyleHotKey(const TStyleList& sheet, int32_t index, int32_t chord, const std::string& displayName);

// A copy of the document's sheet under edit, each style remembering its index in the document's
// sheet (-1 for styles the edit made). The info's Deleted and Changed lists hold those document
// indexes, as the sheet operation restyles by them.
class TStyleListEdit {
public:
  // styleToApply: the info's style to apply afterwards, -1 none.
  TStyleListEdit(TDoc& doc, int32_t styleToApply);
  TStyleListEdit(const TStyleListEdit&) = delete;
  TStyleListEdit& operator=(const TStyleListEdit&) = delete;

  TDoc& Doc() const { return FDoc; }
  TStyleList& List() { return *FInfo->NewStyleList; }
  const TStyleList& List() const { return *FInfo->NewStyleList; }
  TFormatStyleListInfo& Info() { return *FInfo; }
  int32_t OpeningIndex(int32_t index) const { return FOpening.at(size_t(index)); }
  bool Modified() const;

  // Adds the style with opening index -1, named as NewStyleName, based on style 0 and followed
  // by itself; answers its index.
  int32_t AddNewStyle();
  // Removes the style AddNewStyle made when its dialog was cancelled.
  void DropNewStyle(int32_t index);
  // The style and every style derived from it that the document had count as changed.
  void MarkChanged(int32_t index);
  // The working copy of an edited style replaces it; the style and its derivatives count as
  // changed.
  void StoreStyle(int32_t index, const TStyle& edited);
  // Re-bases by drag: false when target may not be style's base or already is.
  bool Rebase(int32_t style, int32_t target);
  // Deletes the style, asking about its derived styles unless silent (then they go too);
  // current follows to the deleted style's base. False when refused or cancelled.
  bool DeleteStyle(int32_t& current, bool silent);
  // Applies a chosen import in replace mode; current becomes the first added style, else the
  // first replaced one. The source's lists that imported styles use are copied into the
  // document, one copy per source list.
  bool Import(TImportStylesInfo& import, int32_t& current);
  // The first pair of styles with equal display names (information, then the second one is
  // answered for renaming) or equal hot keys (a warning with Cancel and Ignore). -1 when the
  // sheet may be stored; -2 when the user cancelled at a shared hot key.
  int32_t Validate() const;

  // Hands the info to the caller's operation; the edit is empty afterwards.
  std::unique_ptr<TFormatStyleListInfo> Release() { return std::move(FInfo); }

private:
  void AddChanged(int32_t opening);
  void RenumberAfterDelete(int32_t index);

  TDoc& FDoc;
  std::unique_ptr<TFormatStyleListInfo> FInfo;
  std::vector<int32_t> FOpening;
};

// The Style dialog's end: runs the sheet operation on the document when the edit changed the
// sheet or names a style to apply (the lists backed up before go with it). False when nothing
// was to do.
bool CommitStyleListEdit(TDoc& doc, std::unique_ptr<TFormatStyleListInfo> info, bool sheetChanged);

}  // namespace tessarin
