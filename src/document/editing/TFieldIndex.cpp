/*
 * Keeps a list of a document's own fields in stream order, read lazily from the tags in the
 * paragraphs' content, and answers range, caret and selection queries from it. Edits only mark the
 * index dirty; the next query runs the refresh, which scans all paragraphs or a span, writes the
 * positions it meets into the fields' own ranges and rebuilds the lock ranges. A whole scan also
 * links each listed field to the ones open around its marks, and range queries follow those links
 * to reach enclosing fields. The dirty state, the pending span and the list of locked ranges live
 * in the document.
 */
#include "document/editing/TFieldIndex.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "document/model/ContentTags.h"
#include "document/model/ModelHelpers.h"
#include "document/model/TDoc.h"
#include "document/model/TDocState.h"
#include "document/model/TagObjects.h"
#include "foundation/CodePages.h"
#include "foundation/Errors.h"

namespace tessarin {

namespace {

bool IsBookmark(const TField& field) { return field.Class == FieldClass::Bookmark; }

// Bookmarks with this flag stay in the field list but are left out of the bookmark names.
bool IsHiddenBookmark(const TField& field) { return (field.Flags & FieldFlags::Internal) != 0; }

// Case-insensitive order of 8-bit names: Latin letters and the 1252 letters above 127 fold
// to their upper-case forms.
uint8_t FoldCase(uint8_t c) {
  if (c >= 'a' && c <= 'z') return uint8_t(c - 32);
  // Moves for example 0xE9 to 0xC9. 0xF7 is the division sign, not a letter, and would turn into
  // the multiplication sign. 0xFF stays, as its capital is not 32 below it.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return uint8_t(c - 32);
  return c;
}

// Where one name begins the other, the shorter comes first: "Part" before "part1". Names that
// differ only in case are neither less, so a stable sort leaves them in document order.
bool NameLess(const TBookmarkName& a, const TBookmarkName& b) {
  const size_t n = std::min(a.Name.size(), b.Name.size());
  for (size_t i = 0; i < n; ++i) {
    const uint8_t x = FoldCase(uint8_t(a.Name[i]));
    const uint8_t y = FoldCase(uint8_t(b.Name[i]));
    if (x != y) return x < y;
  }
  return a.Name.size() < b.Name.size();
}

bool StartsBefore(const TField* a, const TField* b) { return CompareDocPos(a->Range.Start, b->Range.Start) < 0; }

}  // namespace

TFieldIndex::TFieldIndex(TDoc& doc)
    : FDoc(doc), FLockFragment(NewCompoundFragment()), FLockFragmentNormalized(NewCompoundFragment()) {}

// UndefValue as the first paragraph stands for the whole document. This form is needed whenever
// marks were added or removed, since only a whole scan rebuilds the list and its links.
void TFieldIndex::MarkDirty() {
  FDoc.SetState(DocState::FieldIndexDirty, true);
  FDoc.FieldRefreshRange() = {UndefValue, UndefValue};
}

// For edits that moved marks without adding or removing them: the span scan corrects positions of
// listed fields and leaves list, links and names alone. INT32_MAX as the last paragraph means up
// to the end of the document.
void TFieldIndex::MarkDirty(int32_t firstPar, int32_t lastPar) {
  // A whole refresh already pending covers any span.
  if (IsDirty() && FDoc.FieldRefreshRange().first == UndefValue) return;
  FDoc.SetState(DocState::FieldIndexDirty, true);
  FDoc.FieldRefreshRange() = {firstPar, lastPar};
}

bool TFieldIndex::IsDirty() const { return FDoc.HasState(DocState::FieldIndexDirty); }

void TFieldIndex::Refresh() {
  if (!IsDirty()) return;
  const int32_t lastPar = FDoc.ParCount() - 1;
  const auto [first, last] = FDoc.FieldRefreshRange();
  // A restricted refresh without a complete index to correct would leave fields out.
  const bool full = first == UndefValue || !FIndexBuilt;
  if (full) {
    Scan(0, lastPar, true);
  } else {
    // Both ends are clamped because the document may have fewer paragraphs than when the span was
    // noted: with 10 paragraphs, a span of 8 to 14 is scanned as 8 to 9.
    const int32_t from = std::clamp(first, 0, std::max(lastPar, 0));
    const int32_t to = last == INT32_MAX ? lastPar : std::clamp(last, from, std::max(lastPar, 0));
    Scan(from, to, false);
  }
  // Needed after a span scan too: the fragments hold copies of the lock fields' ranges, which the
  // scan may just have moved.
  RebuildLockFragment();
  // A span is good for one refresh; left standing it would hide later changes elsewhere.
  FDoc.FieldRefreshRange() = {UndefValue, UndefValue};
  FDoc.SetState(DocState::FieldIndexDirty, false);
  // The index entry list is derived from the field list and is rebuilt on its next request.
  FIndexEntriesValid = false;
}

// Walks the marks of the paragraphs in stream order. Only fields the document owns are
// indexed: a tag naming anything else comes from damaged content and is passed over. A span
// refresh meets only marks of fields already indexed (marks were neither added nor removed), so
// the index's own list tells ownership there; a whole refresh asks the document's field list.
// Both are sorted vectors: a refresh runs after every edit of a field, and node-based sets
// made each one cost allocations by the thousand in a document full of fields.
void TFieldIndex::Scan(int32_t firstPar, int32_t lastPar, bool full) {
  // A whole scan meets every mark of the document: its tag objects are looked up among the
  // document's own fields by address, which also tells that they are fields, instead of being
  // cast one by one.
  std::vector<std::pair<const TTagObject*, TField*>> owned;
  // Runs parallel to the sorted owned vector: a 1 means that the field at that place is already in
  // the list.
  std::vector<uint8_t> listed;
  if (full) {
    owned.reserve(size_t(FDoc.FieldCount()));
    for (int32_t i = 0; i < FDoc.FieldCount(); ++i) owned.emplace_back(&FDoc.Field(i), &FDoc.Field(i));
    std::sort(owned.begin(), owned.end());
    listed.assign(owned.size(), 0);
  }
  // The place handed back in "at" belongs to the owned vector in a whole scan and to FInList in a
  // span scan, so it may index the listed flags only in a whole scan. It is -1 when the tag's
  // field is not found.
  const auto fieldOfTag = [&](const uint8_t* tag, ptrdiff_t& at) -> TField* {
    if (full) {
      const TTagObject* object = FindTagObject(TagValue(tag));
      const auto it = std::lower_bound(owned.begin(), owned.end(), object,
                                       [](const auto& entry, const TTagObject* value) { return entry.first < value; });
      at = it != owned.end() && it->first == object ? it - owned.begin() : -1;
      return at >= 0 ? it->second : nullptr;
    }
    TField* field = TagObject<TField>(TagValue(tag));
    const auto it = field ? std::lower_bound(FInList.begin(), FInList.end(), field) : FInList.end();
    at = it != FInList.end() && *it == field ? it - FInList.begin() : -1;
    return at >= 0 ? field : nullptr;
  };

  // Fields whose start mark has been met but not yet their end mark, innermost last. It lives
  // outside the paragraph loop because a field can span paragraphs.
  std::vector<TField*> open;
  std::vector<TBookmarkName> bookmarks;
  std::vector<TField*>& locks = FDoc.LockedRanges();
  // A span scan keeps both lists, as it could refill them only with the fields of its own
  // paragraphs.
  if (full) {
    FFieldList.clear();
    locks.clear();
  }
  for (int32_t p = firstPar; p <= lastPar && p < FDoc.ParCount(); ++p) {
    TPar& par = FDoc.Par(p);
    // The data pointer and count below must be taken after this call, since it works on the
    // content they describe.
    NormalizeParContent(par);
    const uint8_t* d = par.Content().Data();
    const int32_t count = par.Content().Count();
    // Counts character positions, while i counts bytes. Field marks take no position: for "ab", a
    // start mark, "c" and an end mark, the field runs from 2 to 3.
    int32_t offset = 0;
    for (int32_t i = 0; i < count;) {
      if (d[i] != 0) {
        // Plain text runs up to the next tag, each byte one position.
        const void* tag = std::memchr(d + i, 0, size_t(count - i));
        const int32_t next = tag ? int32_t(static_cast<const uint8_t*>(tag) - d) : count;
        offset += next - i;
        i = next;
        continue;
      }
      // An incomplete tag at the end of the content cannot be read, so the paragraph ends here.
      if (i + TagSize > count) break;
      const uint8_t kind = TagKind(d + i);
      // A tag that stands for a character takes one position although it is TagSize bytes long;
      // other kinds move only the byte index.
      if (IsCharKind(kind)) {
        ++offset;
      } else if (kind == TagKinds::FieldStart || kind == TagKinds::FieldEnd) {
        ptrdiff_t at = -1;
        TField* field = fieldOfTag(d + i, at);
        if (field) {
          if (kind == TagKinds::FieldStart) {
            MakeDocPos(p, offset, field->Range.Start);
            // A second start mark of one field is damage; the first one counts.
            if (full && !listed[size_t(at)]) {
              listed[size_t(at)] = 1;
              // The field open around the start mark. The end may lie in another field when ranges
              // overlap, so EndParent is set separately at the end mark and stays null if none is
              // met.
              field->Parent = open.empty() ? nullptr : open.back();
              field->EndParent = nullptr;
              FFieldList.push_back(field);
              open.push_back(field);
              if (IsBookmark(*field) && !IsHiddenBookmark(*field)) {
                bookmarks.push_back({WideToAnsi(field->Instruction, CodePageDefault), field});
              }
              if (field->Class == FieldClass::LockedRange) locks.push_back(field);
            }
          } else {
            MakeDocPos(p, offset, field->Range.Finish);
            if (full) {
              // Overlapping bookmarks close out of order, so the field need not be on top.
              const auto it = std::find(open.rbegin(), open.rend(), field);
              if (it != open.rend()) {
                // Turns the reverse iterator into a forward one to the same element. With marks in
                // the order A start, B start, A end, B end, A is removed from below B: A gets B as
                // EndParent, while B has A as Parent and no EndParent.
                open.erase(std::next(it).base());
                field->EndParent = open.empty() ? nullptr : open.back();
              }
            }
          }
        }
      }
      i += TagSize;
    }
  }
  if (full) {
    // The same fields ordered by address, so that membership is a binary search while FFieldList
    // keeps stream order.
    FInList.assign(FFieldList.begin(), FFieldList.end());
    std::sort(FInList.begin(), FInList.end());
    UpdateBookmarkNames(bookmarks);
    FIndexBuilt = true;
  }
}

// Compares addresses only and does not read the field. It does not refresh either, so callers
// bring the index up to date first.
bool TFieldIndex::InList(const TField* field) const {
  return std::binary_search(FInList.begin(), FInList.end(), field);
}

// The sorted copy is rebuilt only when a name, an object or the count changed, so that a
// keystroke does not sort the names again.
void TFieldIndex::UpdateBookmarkNames(const std::vector<TBookmarkName>& found) {
  // Both lists are in document order here, so two bookmarks that swapped places also count as a
  // change.
  bool changed = found.size() != FBookmarkNames.size();
  for (size_t i = 0; !changed && i < found.size(); ++i) {
    changed = found[i].Name != FBookmarkNames[i].Name || found[i].Field != FBookmarkNames[i].Field;
  }
  if (!changed) return;
  FBookmarkNames = found;
  FSortedBookmarkNames = found;
  std::stable_sort(FSortedBookmarkNames.begin(), FSortedBookmarkNames.end(), NameLess);
}

// One fragment holds a range per lock field in the order of the document's list; the other is a
// normalised copy. With no locks the cleared fragment is still copied, so old ranges do not
// linger.
void TFieldIndex::RebuildLockFragment() {
  const std::vector<TField*>& locks = FDoc.LockedRanges();
  FLockFragment->Clear();
  if (!locks.empty()) {
    FLockFragment->SetCount(int32_t(locks.size()));
    for (size_t i = 0; i < locks.size(); ++i) FLockFragment->GetRange(int32_t(i)) = locks[i]->Range;
  }
  FLockFragmentNormalized->Assign(*FLockFragment);
  FLockFragmentNormalized->Normalize();
}

// Hands out the index's own vector, which a later whole refresh clears and refills; a caller that
// edits fields while walking it needs a copy.
const std::vector<TField*>& TFieldIndex::FieldList() {
  Refresh();
  return FFieldList;
}

const std::vector<TBookmarkName>& TFieldIndex::BookmarkNames() {
  Refresh();
  return FBookmarkNames;
}

const std::vector<TBookmarkName>& TFieldIndex::SortedBookmarkNames() {
  Refresh();
  return FSortedBookmarkNames;
}

const std::vector<TField*>& TFieldIndex::LockFields() {
  Refresh();
  return FDoc.LockedRanges();
}

const TCompoundFragment& TFieldIndex::LockFragment() {
  Refresh();
  return *FLockFragment;
}

const TCompoundFragment& TFieldIndex::LockFragmentNormalized() {
  Refresh();
  return *FLockFragmentNormalized;
}

bool TFieldIndex::IsIndexed(const TField& field) {
  Refresh();
  return InList(&field);
}

const std::vector<TField*>& TFieldIndex::RefreshIndexEntryList(bool alphabetical, const ITextCollator* collator) {
  Refresh();
  // Without a collator an alphabetical request falls back to document order and shares the cached
  // list of that order.
  const bool sorted = alphabetical && collator;
  if (FIndexEntriesValid && FIndexEntriesAlphabetical == sorted) return FIndexEntries;
  FIndexEntries.clear();
  for (TField* field : FFieldList) {
    if (field->IsIndexEntry()) FIndexEntries.push_back(field);
  }
  if (sorted) {
    // Document order is the order of the list, so a stable sort breaks ties by position.
    std::stable_sort(FIndexEntries.begin(), FIndexEntries.end(), [collator](const TField* a, const TField* b) {
      return collator->Compare(a->Instruction, b->Instruction, false) < 0;
    });
  }
  FIndexEntriesAlphabetical = sorted;
  FIndexEntriesValid = true;
  return FIndexEntries;
}

bool TFieldIndex::GetFieldRange(const TField& field, TDocRange& range) {
  if (!IsIndexed(field)) return false;
  range = field.Range;
  return true;
}

// Replaces the list with the fields around the range: enclosing ones first, outermost in front,
// then a run of the index, then fields reached through the last one's end. With any field in the
// index the result is never empty and can hold a neighbour that does not touch the range, so
// callers test each field again.
void TFieldIndex::GetFieldsInRange(const TDocRange& range, std::vector<TField*>& list) {
  Refresh();
  list.clear();
  const int32_t n = int32_t(FFieldList.size());
  if (n == 0) return;
  const auto startCompare = [&](int32_t i, const TDocPos& pos) { return CompareDocPos(FFieldList[size_t(i)]->Range.Start, pos); };
  const auto meets = [&](int32_t i) {
    const TField& f = *FFieldList[size_t(i)];
    return CompareDocPos(f.Range.Start, range.Finish) <= 0 && CompareDocPos(f.Range.Finish, range.Start) >= 0;
  };

  // A: the first field whose start is not before the range start.
  int32_t lo = 0, hi = n;
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    const int c = startCompare(mid, range.Start);
    if (c == 0) {
      // Any of several fields starting exactly here will do, because the widening loops below take
      // in the others.
      lo = hi = mid;
    } else if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  // Equals n when all fields start before the range.
  const int32_t a = lo;
  // B: the last field whose start is not after the range end.
  lo = -1;
  hi = n - 1;
  while (lo < hi) {
    const int32_t mid = hi - (hi - lo) / 2;
    const int c = startCompare(mid, range.Finish);
    if (c == 0) {
      lo = hi = mid;
    } else if (c < 0) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  const int32_t b = lo;

  // Widening stops at the first field that does not meet the range. A long field further back,
  // with short closed ones after it, is reached through the parent links instead.
  int32_t first = std::min(a, n);
  while (first > 0 && meets(first - 1)) --first;
  int32_t last = std::min(std::max(b, first), n - 1);
  while (last + 1 < n && meets(last + 1)) ++last;
  // Happens when a is n and the last field does not meet the range; that field is then taken as
  // the place to follow links from. For fields 0 to 30 and 5 to 7 and the range 10 to 12, the
  // second is taken and its Parent brings in the first.
  if (first > last) first = last;

  std::unordered_set<const TField*> present;
  for (int32_t i = first; i <= last; ++i) {
    list.push_back(FFieldList[size_t(i)]);
    present.insert(FFieldList[size_t(i)]);
  }
  // The enclosing fields; links are followed only to fields in the index, and never more
  // often than there are fields.
  std::vector<TField*> outer;
  TField* link = list.front()->Parent;
  for (int32_t guard = 0; link && guard < n && InList(link); ++guard, link = link->Parent) {
    if (present.insert(link).second) outer.push_back(link);
  }
  // Links lead from inner to outer, so they are inserted in reverse to put the outermost first.
  list.insert(list.begin(), outer.rbegin(), outer.rend());
  // Reaches fields still open where the last one ends, such as an overlapping bookmark that began
  // inside it; Parent links alone would miss these.
  link = list.back()->EndParent;
  for (int32_t guard = 0; link && guard < n && InList(link); ++guard, link = link->EndParent) {
    if (present.insert(link).second) list.push_back(link);
  }
}

bool TFieldIndex::Keeps(const TField& field, const TDocPos& pos, const TFieldTypeSet& skipTypes, uint8_t fieldType,
                        uint8_t fieldClass) const {
  if (fieldClass == AnyFieldClass) {
    // These four classes are found only when asked for by their own class.
    if (field.Class == FieldClass::Bookmark || field.Class == FieldClass::NoteText ||
        field.Class == FieldClass::HeaderFooter || field.Class == FieldClass::LockedRange) {
      return false;
    }
  } else if (field.Class != fieldClass) {
    return false;
  }
  if (fieldType != AnyFieldType && field.Type != fieldType) return false;
  if (FieldTypeIn(skipTypes, field.Type)) return false;
  // The document state decides whether a field that ends exactly at the position counts;
  // FindWithEndAtCaret pushes it for its second lookup.
  if (FDoc.HasState(FieldState::FieldEndsAtCaret)) return PosInRangeIncl(pos, field.Range);
  return PosInRange(pos, field.Range);
}

// Answers the innermost matching field, or null, in which case the range is left untouched.
TField* TFieldIndex::FindFieldAt(const TDocPos& pos, TDocRange* range, const TFieldTypeSet& skipTypes,
                                 uint8_t fieldType, uint8_t fieldClass) {
  std::vector<TField*> around;
  GetFieldsInRange(TDocRange{pos, pos}, around);
  TField* chosen = nullptr;
  for (TField* field : around) {
    if (!Keeps(*field, pos, skipTypes, fieldType, fieldClass)) continue;
    // A field replaces the choice only when it lies within it; of equal ranges the later one wins.
    // After 5 to 20, a field from 10 to 40 merely overlaps and is not taken.
    if (!chosen || (CompareDocPos(field->Range.Start, chosen->Range.Start) >= 0 &&
                    CompareDocPos(field->Range.Finish, chosen->Range.Finish) <= 0)) {
      chosen = field;
    }
  }
  if (chosen && range) *range = chosen->Range;
  return chosen;
}

// Appends to the list instead of replacing it. Fields already there, or met by several ranges of
// the fragment, are not added again.
void TFieldIndex::GetFieldsInFragment(const TCompoundFragment& fragment, uint8_t fieldClass,
                                      std::vector<TField*>& list, uint8_t fieldType) {
  std::unordered_set<const TField*> present(list.begin(), list.end());
  std::vector<TField*> around;
  for (int32_t r = 0; r < fragment.Count(); ++r) {
    const TDocRange& range = fragment.GetRange(r);
    GetFieldsInRange(range, around);
    for (TField* field : around) {
      if (fieldClass != AnyFieldClass && field->Class != fieldClass) continue;
      if (fieldType != AnyFieldType && field->Type != fieldType) continue;
      if (!IntersectRanges(field->Range, range)) continue;
      if (present.insert(field).second) list.push_back(field);
    }
  }
}

// The plain lookup goes first, so a field the caret is in wins over one that just ends there.
TField* TFieldIndex::FindWithEndAtCaret(const TDocPos& pos, uint8_t fieldType, uint8_t fieldClass) {
  const TFieldTypeSet none;
  if (TField* field = FindFieldAt(pos, nullptr, none, fieldType, fieldClass)) return field;
  TPushedState endsAtCaret(FDoc.State(), FieldState::FieldEndsAtCaret);
  return FindFieldAt(pos, nullptr, none, fieldType, fieldClass);
}

// Fills one shared result and returns a reference to it, so the next collecting call overwrites
// what an earlier caller still holds.
const TFieldsAtSelection& TFieldIndex::CollectFieldsAtSelection(uint8_t fieldType) {
  TFieldsAtSelection& s = FAtSelection;
  // A request for a particular type is collected anew each time, because the result keeps the list
  // of one requested type only.
  if (fieldType == AnyFieldType && s.Valid) return s;
  Refresh();
  const bool collectRequested = fieldType != AnyFieldType;
  if (collectRequested) {
    s.RequestedType = fieldType;
    s.OfRequestedType.clear();
  }
  s.Hyperlinks.clear();
  s.Footnotes.clear();
  s.Endnotes.clear();
  s.Notes.clear();
  s.Tocs.clear();
  s.Indexes.clear();
  const auto addOnce = [](std::vector<TField*>& list, TField* field) {
    if (field && std::find(list.begin(), list.end(), field) == list.end()) list.push_back(field);
  };
  // Notes are listed by their text field, whether found through the reference or the text, so a
  // note whose both parts are selected appears once.
  const auto addNote = [&](TField* note) {
    if (!note || note->Class != FieldClass::NoteText || !InList(note)) return;
    addOnce(note->NoteType == 0 ? s.Footnotes : s.Endnotes, note);
  };
  const auto addContaining = [&](const TDocPos& pos, uint8_t type, std::vector<TField*>& list) {
    addOnce(list, FindWithEndAtCaret(pos, type, FieldClass::Field));
  };

  const TCompoundFragment& selection = FDoc.Selection();
  if (!selection.IsSingleEmpty()) {
    std::vector<TField*> around;
    for (int32_t r = 0; r < selection.Count(); ++r) {
      const TDocRange& range = selection.GetRange(r);
      GetFieldsInRange(range, around);
      for (TField* field : around) {
        if (!IntersectRanges(field->Range, range)) continue;
        if (field->Class == FieldClass::Field) {
          if (field->Type == FieldTypeCode::Hyperlink) addOnce(s.Hyperlinks, field);
          if (collectRequested && field->Type == fieldType) addOnce(s.OfRequestedType, field);
        } else if (field->Class == FieldClass::NoteText) {
          addNote(field);
        } else if (field->Class == FieldClass::NoteReference) {
          addNote(field->NoteText);
        }
      }
    }
    const TFieldTypeSet none;
    // Tables of contents and indexes are looked up only at the start of the first range; those
    // that begin later in the selection are not listed.
    const TDocPos& start = selection.GetRange(0).Start;
    addOnce(s.Tocs, FindFieldAt(start, nullptr, none, FieldTypeCode::Toc, FieldClass::Field));
    addOnce(s.Indexes, FindFieldAt(start, nullptr, none, FieldTypeCode::Index, FieldClass::Field));
  } else {
    const TDocPos caret = FDoc.Caret();
    if (collectRequested) addContaining(caret, fieldType, s.OfRequestedType);
    addContaining(caret, FieldTypeCode::Hyperlink, s.Hyperlinks);
    // A reference at the caret takes precedence; only without one is the caret looked up in a
    // note's own text.
    if (TField* reference = FindWithEndAtCaret(caret, AnyFieldType, FieldClass::NoteReference)) {
      addNote(reference->NoteText);
    } else {
      addNote(FindWithEndAtCaret(caret, AnyFieldType, FieldClass::NoteText));
    }
    addContaining(caret, FieldTypeCode::Toc, s.Tocs);
    addContaining(caret, FieldTypeCode::Index, s.Indexes);
  }
  std::stable_sort(s.Footnotes.begin(), s.Footnotes.end(), StartsBefore);
  std::stable_sort(s.Endnotes.begin(), s.Endnotes.end(), StartsBefore);
  // Joined and sorted again, so footnotes and endnotes are mixed by position, with a footnote
  // first on a tie.
  s.Notes = s.Footnotes;
  s.Notes.insert(s.Notes.end(), s.Endnotes.begin(), s.Endnotes.end());
  std::stable_sort(s.Notes.begin(), s.Notes.end(), StartsBefore);
  s.Valid = true;
  return s;
}

bool TFieldIndex::HeadersHaveFieldsOfKinds(const TFieldTypeSet& kinds) {
  if (FDoc.StoryCount(Story::HeadersFooters) == 0) return false;
  const int32_t first = FDoc.StoryFirstPar(Story::HeadersFooters);
  const int32_t last = FDoc.StoryLastPar(Story::HeadersFooters);
  TDocRange story;
  MakeDocRange(first, 0, last, FDoc.Par(last).Length(), story);
  std::vector<TField*> around;
  GetFieldsInRange(story, around);
  for (const TField* field : around) {
    // The range query can also return neighbours and enclosing fields from other stories, so both
    // ends must lie in the header and footer paragraphs.
    if (field->Class == FieldClass::Field && FieldTypeIn(kinds, field->Type) && field->Range.Start.Par >= first &&
        field->Range.Finish.Par <= last) {
      return true;
    }
  }
  return false;
}

// Throws when no step provider is set; the two methods below then leave without marking the index
// dirty.
IFieldMarkSteps& TFieldIndex::Steps() {
  if (!FSteps) throw TNotAvailable("field mark steps");
  return *FSteps;
}

void TFieldIndex::AddFieldMarkStep(TField& field, int32_t par, int32_t rank, bool remove, bool isEnd,
                                   int32_t offset) {
  Steps().AddFieldMarkStep(field, par, rank, remove, isEnd, offset);
  // The whole index is marked, since a span scan cannot add or drop a field.
  MarkDirty();
}

void TFieldIndex::InsertFieldStep(TField& field, int32_t startPar, int32_t startOffset, int32_t endPar,
                                  int32_t endOffset) {
  Steps().AddWholeFieldStep(field, false, startPar, startOffset, endPar, endOffset);
  MarkDirty();
}

}  // namespace tessarin
