// TFieldIndex.h — the document's derived index of field marks: every field, bookmark, note
// half, header/footer area and locked range in the order of its start mark, with its range
// and nesting links; the bookmark names, index entries and locked ranges; the questions the
// program asks about fields; and the repair that keeps fields whole around an edit.
//
// Nothing but the marks in the paragraph streams records where a field is, so the index is
// derived and rebuilt lazily. Whoever changes a mark (the field and content sub-operations,
// loading, paste) only calls MarkDirty(); every query here refreshes first.
#pragma once
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "document/model/DocPos.h"
#include "document/model/TCompoundFragment.h"
#include "document/model/TField.h"

namespace tessarin {

class TDoc;
class ITextCollator;

// Document state flags that change how the field queries and the repair behave; the code
// that sets them pushes them for the length of one call. DocState::CreatingHeaderFooter (87)
// and DocState::FieldIndexDirty (92) are read too.
namespace FieldState {
enum : uint8_t {
  WholeStoryDelete = 83,      // the selection being deleted is exactly the whole current story
  HyperlinkTextRetype = 86,   // a hyperlink's text is typed over its range or replaced as a whole
  TypedParBreak = 88,         // a typed paragraph break or an envelope is being inserted
  MovingPars = 89,            // set by the paragraph-move sub-operation
  FieldEndsAtCaret = 99,      // a field that ends exactly at the position counts as containing it
};
}  // namespace FieldState

// Field type codes of class-0 fields (numbered as the Word binary format numbers them).
namespace FieldTypeCode {
enum : uint8_t {
  Ref = 3,
  IndexEntry = 4,
  Index = 8,
  StyleRef = 10,
  Toc = 13,
  NumWords = 27,
  Page = 33,
  PageRef = 37,
  Section = 65,
  NoteRef = 72,
  Hyperlink = 88,
};
}  // namespace FieldTypeCode

// A set of field types; types above 95 are never in it.
using TFieldTypeSet = std::bitset<96>;
inline bool FieldTypeIn(const TFieldTypeSet& set, uint8_t type) { return type < 96 && set.test(type); }

constexpr uint8_t AnyFieldType = 255;
// As a class filter: any class but bookmarks, note texts, header/footer areas and locked ranges.
constexpr uint8_t AnyFieldClass = 255;
// As a mark rank: behind every mark already at the place.
constexpr int32_t LastMarkRank = INT32_MAX;

namespace FieldRepairMode {
enum : uint8_t { Range = 0, InsertionPoint = 1 };
}  // namespace FieldRepairMode

struct TBookmarkName {
  std::string Name;  // 8-bit
  TField* Field = nullptr;
};

// The fields at the selection or the caret, as the command states ask for them.
struct TFieldsAtSelection {
  uint8_t RequestedType = AnyFieldType;
  std::vector<TField*> OfRequestedType;
  std::vector<TField*> Hyperlinks;
  std::vector<TField*> Footnotes;  // note texts (class 2), in order of their start
  std::vector<TField*> Endnotes;
  std::vector<TField*> Notes;      // footnotes, then endnotes, in order of their start
  std::vector<TField*> Tocs;
  std::vector<TField*> Indexes;
  bool Valid = false;
};

// A mark lifted by BeginFieldRepair, to be put back by EndFieldRepair.
struct TRepairMark {
  TField* Field = nullptr;
  bool IsEnd = false;
  int32_t Par = 0;
  int32_t Offset = 0;
};

// How the index changes marks: each change is recorded as an undoable field-mark
// sub-operation in the document's open operation. The undo machinery installs it.
class IFieldMarkSteps {
public:
  virtual ~IFieldMarkSteps() = default;
  // Inserts (remove false) one mark of the field at (par, offset) behind `rank` marks
  // already there (0 in front of all, LastMarkRank behind all), or removes that mark.
  virtual void AddFieldMarkStep(TField& field, int32_t par, int32_t rank, bool remove, bool isEnd,
                                int32_t offset) = 0;
  // Both marks as one step: an insertion puts the start mark in front of all marks at its
  // place and the end mark behind all, and the field joins the document's field list; a
  // removal takes both marks out and the field leaves the list (the step then owns it).
  virtual void AddWholeFieldStep(TField& field, bool remove, int32_t startPar, int32_t startOffset,
                                 int32_t endPar, int32_t endOffset) = 0;
  // Puts the note texts back into the order of their references.
  virtual void SortNotesByReference() = 0;
};

class TFieldIndex {
public:
  explicit TFieldIndex(TDoc& doc);
  TFieldIndex(const TFieldIndex&) = delete;
  TFieldIndex& operator=(const TFieldIndex&) = delete;

  // Called by every change of a mark or of a field's code. With a paragraph span, the next
  // refresh corrects only the positions of the marks in it (lastPar INT32_MAX: to the end)
  // and uses the span up; it must not be used when marks were added or removed.
  void MarkDirty();
  void MarkDirty(int32_t firstPar, int32_t lastPar);
  bool IsDirty() const;
  // Brings the index up to date when it is dirty; otherwise returns at once.
  void Refresh();

  // The lists; each refreshes first.
  const std::vector<TField*>& FieldList();
  const std::vector<TBookmarkName>& BookmarkNames();
  const std::vector<TBookmarkName>& SortedBookmarkNames();  // case-insensitive
  const std::vector<TField*>& LockFields();
  const TCompoundFragment& LockFragment();
  const TCompoundFragment& LockFragmentNormalized();
  // The XE fields in document order, or sorted by their codes when alphabetical (the
  // collator compares, case-sensitive; ties keep document order).
  const std::vector<TField*>& RefreshIndexEntryList(bool alphabetical, const ITextCollator* collator);

  // The field's start mark stands in the document.
  bool IsIndexed(const TField& field);
  // False (and the range untouched) for a field whose start mark is not in the document.
  bool GetFieldRange(const TField& field, TDocRange& range);
  // Candidates around a range, in document order, with their enclosing fields: a superset
  // of the overlapping fields; callers apply their own test.
  void GetFieldsInRange(const TDocRange& range, std::vector<TField*>& list);
  // The innermost field holding the position that passes the filters; nullptr when none.
  TField* FindFieldAt(const TDocPos& pos, TDocRange* range, const TFieldTypeSet& skipTypes,
                      uint8_t fieldType = AnyFieldType, uint8_t fieldClass = AnyFieldClass);
  // Appends, once each, the fields of the class (AnyFieldClass: any) and type whose range
  // shares a non-empty stretch with a range of the fragment.
  void GetFieldsInFragment(const TCompoundFragment& fragment, uint8_t fieldClass, std::vector<TField*>& list,
                           uint8_t fieldType = AnyFieldType);
  // AnyFieldType keeps the requested-type list and returns at once while the lists are valid.
  const TFieldsAtSelection& CollectFieldsAtSelection(uint8_t fieldType);
  // Called on every change of the selection or the document.
  void InvalidateSelectionFields() { FAtSelection.Valid = false; }
  bool HeadersHaveFieldsOfKinds(const TFieldTypeSet& kinds);

  // Bracket an edit of the range from start to finish (an insertion point passes it twice).
  // Begin removes the fields wholly inside the range as undoable steps and lifts the marks
  // of the fields the edit cuts; End puts those marks back at the edge of the edited range.
  void BeginFieldRepair(TDocPos start, TDocPos finish, uint8_t mode);
  void EndFieldRepair(const TDocPos& keepPos, const TDocPos& otherPos);
  int32_t RepairDepth() const { return FRepairDepth; }
  // The records of the open repairs, taken out so that a nested edit (the note texts a deletion
  // takes with it) repairs its own fields as if none were open, and put back afterwards.
  struct TOpenRepairs {
    std::vector<std::vector<TRepairMark>> Marks;
    int32_t Depth = 0;
  };
  TOpenRepairs SetAsideRepairs();
  void RestoreRepairs(TOpenRepairs repairs);

  // Recorded mark changes, through the installed steps (TNotAvailable without them).
  void AddFieldMarkStep(TField& field, int32_t par, int32_t rank, bool remove, bool isEnd, int32_t offset);
  void InsertFieldStep(TField& field, int32_t startPar, int32_t startOffset, int32_t endPar, int32_t endOffset);
  // Borrowed; nullptr uninstalls.
  void SetMarkSteps(IFieldMarkSteps* steps) { FSteps = steps; }

private:
  IFieldMarkSteps& Steps();
  void Scan(int32_t firstPar, int32_t lastPar, bool full);
  void UpdateBookmarkNames(const std::vector<TBookmarkName>& found);
  void RebuildLockFragment();
  bool InList(const TField* field) const;
  bool Keeps(const TField& field, const TDocPos& pos, const TFieldTypeSet& skipTypes, uint8_t fieldType,
             uint8_t fieldClass) const;
  TField* FindWithEndAtCaret(const TDocPos& pos, uint8_t fieldType, uint8_t fieldClass);
  void CollectMarks(const TDocPos& start, const TDocPos& finish, uint8_t mode, std::vector<TRepairMark>& marks);

  TDoc& FDoc;
  IFieldMarkSteps* FSteps = nullptr;
  std::vector<TField*> FFieldList;
  std::vector<const TField*> FInList;  // the fields of FFieldList, sorted by address
  bool FIndexBuilt = false;                   // a whole refresh has run
  std::vector<TBookmarkName> FBookmarkNames;
  std::vector<TBookmarkName> FSortedBookmarkNames;
  std::vector<TField*> FIndexEntries;
  bool FIndexEntriesValid = false;
  bool FIndexEntriesAlphabetical = false;
  TFragmentPtr FLockFragment;
  TFragmentPtr FLockFragmentNormalized;
  TFieldsAtSelection FAtSelection;
  std::vector<std::vector<TRepairMark>> FRepairMarks;  // one list per open repair
  int32_t FRepairDepth = 0;
};

}  // namespace tessarin
