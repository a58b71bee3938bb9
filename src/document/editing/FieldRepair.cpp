// FieldRepair.cpp — keeps fields whole around an edit: before the edit the marks that it
// would destroy are lifted (or whole fields inside the range removed), afterwards the lifted
// marks are put back at the edge of the edited range.
#include <algorithm>

#include "document/editing/TFieldIndex.h"
#include "document/model/ContentTags.h"
#include "document/model/TDoc.h"
#include "document/model/TDocState.h"

namespace tessarin {

namespace {

bool IsBookmarkOrIndexEntry(const TField& field) {
  return field.Class == FieldClass::Bookmark || field.IsIndexEntry();
}

// The field's start mark stands among the marks in front of the paragraph's first character.
bool StartsParagraph(const TPar& par, const TField& field) {
  // A mark is TagSize bytes long and begins with a zero byte, so the first non-zero byte is a
  // character and ends the search, as does a tag that counts as a character.
  const uint8_t* d = par.Content().Data();
  const int32_t count = par.Content().Count();
  for (int32_t i = 0; i + TagSize <= count && d[i] == 0; i += TagSize) {
    const uint8_t kind = TagKind(d + i);
    if (!IsZeroWidthKind(kind)) return false;
    if (kind == TagKinds::FieldStart && TagValue(d + i) == field.TagRef()) return true;
  }
  return false;
}

// The document must hold a paragraph: with none, std::clamp would get an upper bound below its
// lower one. An offset equal to the paragraph's length is let through.
TDocPos ClampPos(const TDoc& doc, TDocPos pos) {
  pos.Par = std::clamp(pos.Par, 0, doc.ParCount() - 1);
  pos.Offset = std::clamp(pos.Offset, 0, doc.Par(pos.Par).Length());
  return pos;
}

}  // namespace

// Records marks in document order, which BeginFieldRepair needs for pairing starts with ends and
// for lifting from the back. Both edges count: with finish at offset 5, marks standing between
// characters 4 and 5 are still taken.
void TFieldIndex::CollectMarks(const TDocPos& start, const TDocPos& finish, uint8_t mode,
                               std::vector<TRepairMark>& marks) {
  const bool creatingAreas = FDoc.HasState(DocState::CreatingHeaderFooter);
  const bool typedBreak = FDoc.HasState(FieldState::TypedParBreak);
  const bool movingPars = FDoc.HasState(FieldState::MovingPars);
  std::unordered_set<const TField*> startsCollected;

  const auto qualifies = [&](const TField& field, bool isEnd) {
    if (mode != FieldRepairMode::InsertionPoint) {
      return !movingPars || field.Class == FieldClass::NoteText || field.Class == FieldClass::HeaderFooter;
    }
    // At an insertion point an end mark is taken only for a bookmark or index entry while a
    // paragraph break is being typed, and only if its start was met earlier in this walk.
    if (isEnd && !(IsBookmarkOrIndexEntry(field) && typedBreak && startsCollected.count(&field))) return false;
    if (IsBookmarkOrIndexEntry(field) && !typedBreak) return false;
    if (creatingAreas) return true;
    switch (field.Class) {
      case FieldClass::Bookmark: return typedBreak;
      case FieldClass::NoteText:
      case FieldClass::HeaderFooter:
      case FieldClass::LockedRange: return false;
      default: return true;
    }
  };

  for (int32_t p = start.Par; p <= finish.Par; ++p) {
    TPar& par = FDoc.Par(p);
    NormalizeParContent(par);
    const uint8_t* d = par.Content().Data();
    const int32_t count = par.Content().Count();
    const int32_t from = p == start.Par ? start.Offset : 0;
    const int32_t to = p == finish.Par ? finish.Offset : INT32_MAX;
    int32_t offset = 0;
    for (int32_t i = 0; i < count && offset <= to;) {
      if (d[i] != 0) {
        ++offset;
        ++i;
        continue;
      }
      if (i + TagSize > count) break;
      const uint8_t kind = TagKind(d + i);
      // A character tag fills TagSize bytes but counts as one position; field marks count as none.
      if (IsCharKind(kind)) {
        ++offset;
      } else if ((kind == TagKinds::FieldStart || kind == TagKinds::FieldEnd) && offset >= from) {
        TField* field = TagObject<TField>(TagValue(d + i));
        const bool isEnd = kind == TagKinds::FieldEnd;
        if (field && InList(field) && qualifies(*field, isEnd)) {
          marks.push_back({field, isEnd, p, offset});
          if (!isEnd) startsCollected.insert(field);
        }
      }
      i += TagSize;
    }
  }
}

// Opens one repair, to be closed by one EndFieldRepair. The list is pushed before anything can
// return early, so an edit with nothing to lift still leaves an entry for its own End call to pop.
void TFieldIndex::BeginFieldRepair(TDocPos start, TDocPos finish, uint8_t mode) {
  ++FRepairDepth;
  FRepairMarks.emplace_back();
  try {
    Refresh();
    if (FFieldList.empty() || FDoc.ParCount() == 0) return;
    start = ClampPos(FDoc, start);
    finish = ClampPos(FDoc, finish);
    if (CompareDocPos(finish, start) < 0) finish = start;
    // A finish behind the paragraph's last position becomes the start of the next paragraph, so
    // marks in front of that paragraph's first character are caught too: (3, length) turns into
    // (4, 0).
    if (finish.Offset >= FDoc.Par(finish.Par).Length() && finish.Par < FDoc.ParCount() - 1) {
      MakeDocPos(finish.Par + 1, 0, finish);
    }

    std::vector<TRepairMark>& marks = FRepairMarks.back();
    CollectMarks(start, finish, mode, marks);

    const int32_t story = FDoc.StoryOfPar(start.Par);
    const int32_t behindStory = FDoc.StoryLastPar(story) + 1;
    size_t i = 0;
    while (i < marks.size()) {
      const TRepairMark record = marks[i];
      if (record.IsEnd) {
        ++i;
        continue;
      }
      // The records are in document order, so whatever follows a start at the finish stands there
      // as well; these marks are lifted and put back, not removed with their field.
      if (record.Par == finish.Par && record.Offset == finish.Offset) {
        i += 2;
        continue;
      }
      size_t j = i + 1;
      while (j < marks.size() && !(marks[j].IsEnd && marks[j].Field == record.Field)) ++j;
      if (j == marks.size()) {
        ++i;
        continue;
      }
      TField& field = *record.Field;
      const TRepairMark endRecord = marks[j];
      const bool spansEdit = SamePos(field.Range.Start, start) && SamePos(field.Range.Finish, finish);
      const bool emptyAtStart = endRecord.Par == start.Par && endRecord.Offset == start.Offset;
      if (field.Class == FieldClass::NoteReference) {
        // A note's reference goes with the note, which the editing primitives delete.
        marks.erase(marks.begin() + std::ptrdiff_t(j));
        marks.erase(marks.begin() + std::ptrdiff_t(i));
      } else if (FDoc.HasState(FieldState::HyperlinkTextRetype) && spansEdit) {
        // Retyping a hyperlink's whole text keeps both records, so the link's marks come back
        // after the edit.
        ++i;
      } else if (emptyAtStart && !FDoc.HasState(FieldState::WholeStoryDelete) &&
                 (finish.Offset != 0 || finish.Par != behindStory)) {
        // A field that is empty at the edit's start survives, unless the whole story goes.
        ++i;
      } else {
        Steps().AddWholeFieldStep(field, true, record.Par, record.Offset, endRecord.Par, endRecord.Offset);
        MarkDirty();
        // The end goes first, because erasing the start would shift j; i then names the next
        // record.
        marks.erase(marks.begin() + std::ptrdiff_t(j));
        marks.erase(marks.begin() + std::ptrdiff_t(i));
      }
    }
    // From the last to the first, so that each mark is still where it was recorded.
    for (size_t k = marks.size(); k-- > 0;) {
      AddFieldMarkStep(*marks[k].Field, marks[k].Par, 0, true, marks[k].IsEnd, marks[k].Offset);
    }
  } catch (...) {
    FRepairMarks.pop_back();
    --FRepairDepth;
    throw;
  }
}

// Lets other repairs run in between without touching the open ones. RestoreRepairs overwrites what
// it finds, so those begun meanwhile must be closed by then.
TFieldIndex::TOpenRepairs TFieldIndex::SetAsideRepairs() {
  TOpenRepairs open{std::move(FRepairMarks), FRepairDepth};
  FRepairMarks.clear();
  FRepairDepth = 0;
  return open;
}

void TFieldIndex::RestoreRepairs(TOpenRepairs repairs) {
  FRepairMarks = std::move(repairs.Marks);
  FRepairDepth = repairs.Depth;
}

void TFieldIndex::EndFieldRepair(const TDocPos& keepPos, const TDocPos& otherPos) {
  if (FRepairMarks.empty()) return;
  std::vector<TRepairMark> marks = std::move(FRepairMarks.back());
  FRepairMarks.pop_back();
  --FRepairDepth;
  if (FDoc.ParCount() == 0) marks.clear();
  for (const TRepairMark& record : marks) {
    // A mark that stood at keepPos returns there; the rest go to otherPos.
    TDocPos pos = record.Par == keepPos.Par && record.Offset == keepPos.Offset ? keepPos : otherPos;
    // An end at a paragraph's start would draw that paragraph into the field, so it moves in front
    // of the previous paragraph's end: (5, 0) becomes (4, 11) when paragraph 4 has length 12.
    if (record.IsEnd && pos.Offset == 0 && pos.Par > 0) {
      const bool exists = pos.Par < FDoc.ParCount();
      const bool staysAtStart =
          exists && (record.Field->IsIndexEntry() ||
                     (record.Field->Class == FieldClass::Bookmark && StartsParagraph(FDoc.Par(pos.Par), *record.Field)));
      if (!staysAtStart) {
        const int32_t previous = std::min(pos.Par - 1, FDoc.ParCount() - 1);
        MakeDocPos(previous, std::max(FDoc.Par(previous).Length() - 1, 0), pos);
      }
    }
    pos = ClampPos(FDoc, pos);
    AddFieldMarkStep(*record.Field, pos.Par, LastMarkRank, false, record.IsEnd, pos.Offset);
  }
  FDoc.PostActions().Caret = FDoc.Caret();
  Steps().SortNotesByReference();
}

}  // namespace tessarin
