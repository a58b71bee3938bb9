/*
 * Keeps the record of one laid-out line and hands lines out from a shared pool. NewLine resets a
 * pooled record and ties it to a paragraph; FreeLine undoes that and returns the line. A line
 * holds offsets into its paragraph, not text, so Par must be set before the queries read
 * characters or tags. TPaginatedLineInfo carries a line's box position over to a replacement line.
 */
#include "document/layout/TLine.h"

#include <algorithm>
#include <cstring>

#include "document/layout/LineBreakingServices.h"
#include "document/layout/TLineFiller.h"
#include "document/model/ContentTags.h"
#include "document/model/TCompoundFragment.h"
#include "document/model/TDoc.h"
#include "document/model/TObjectPool.h"
#include "document/model/TPar.h"

namespace tessarin {

namespace {

// Never destroyed: paragraphs held by program-wide objects may give their lines back at exit.
TObjectPool<TLine>& LinePool() {
  static TObjectPool<TLine>& pool = *new TObjectPool<TLine>(32768);
  return pool;
}

// The smallest 256 + 32k bytes that hold the entries.
int32_t ArrayCapacity(int32_t entries) {
  // The product is 64-bit because a large count times 4 can pass the 32-bit range. For 65 entries:
  // 260 bytes, 4 over the base, rounded up to one step of 32, gives 288.
  const int64_t bytes = int64_t(std::max(entries, 0)) * 4;
  if (bytes <= 256) return 256;
  return int32_t(256 + (bytes - 256 + 31) / 32 * 32);
}

bool IsColumnOrPageBreak(uint8_t code) { return code == PlainCode::ColumnBreak || code == PlainCode::PageBreak; }

}  // namespace

void LeaveBox(TLine& line) {
  if (!line.Box) return;
  // If this call throws, Box stays set, so the destructor and FreeLine clear it themselves.
  LayoutBoxes().ClearLineSlot(*line.Box, line.IndexInBox);
  line.Box = nullptr;
}

TLine::~TLine() {
  try {
    LeaveBox(*this);
  } catch (...) {
    Box = nullptr;  // without a box layout no box can hold the line
  }
}

void TLine::ReservePositions(int32_t entries) {
  if (int64_t(entries) * 4 <= FPositionsCapacity) return;
  const int32_t capacity = ArrayCapacity(entries);
  auto grown = std::make_unique<int32_t[]>(size_t(capacity / 4));
  // Positions already filled in survive the growth and the new tail is zero; pointers taken from
  // Positions() earlier are stale afterwards.
  if (FPositions) std::memcpy(grown.get(), FPositions.get(), size_t(FPositionsCapacity));
  FPositions = std::move(grown);
  FPositionsCapacity = capacity;
}

void TLine::ReserveScreenWidths(int32_t entries) {
  if (int64_t(entries) * 4 <= FScreenWidthsCapacity) return;
  const int32_t capacity = ArrayCapacity(entries);
  // Old widths are dropped and the new array is uninitialised, so widths must be written again
  // before they are read.
  FScreenWidths = std::make_unique_for_overwrite<int32_t[]>(size_t(capacity / 4));
  FScreenWidthsCapacity = capacity;
}

void TLine::FreeArrays() {
  FPositions.reset();
  FPositionsCapacity = 0;
  FScreenWidths.reset();
  FScreenWidthsCapacity = 0;
}

void TLine::SwapPositions(TLine& other) {
  std::swap(FPositions, other.FPositions);
  std::swap(FPositionsCapacity, other.FPositionsCapacity);
}

void TLine::AssignRecord(const TLine& other) {
  ScreenLeft = other.ScreenLeft;
  BaseAscent = other.BaseAscent;
  LabelAscent = other.LabelAscent;
  LabelBaseAscent = other.LabelBaseAscent;
  LabelRawAscent = other.LabelRawAscent;
  MeasureKey = other.MeasureKey;
  FieldShadingStamp = other.FieldShadingStamp;
  Par = other.Par;
  StartFormat = other.StartFormat;
  AvailableWidth = other.AvailableWidth;
  Ascent = other.Ascent;
  Descent = other.Descent;
  RawAscent = other.RawAscent;
  ContentOffset = other.ContentOffset;
  ContentLength = other.ContentLength;
  Height = other.Height;
  Y = other.Y;
  PlainOffset = other.PlainOffset;
  CharCount = other.CharCount;
  Box = nullptr;  // a copy never stands in a box
  IndexInPar = other.IndexInPar;
  IndexInBox = other.IndexInBox;
  FootnoteRef = other.FootnoteRef;
  EndnoteRef = other.EndnoteRef;
  Flags = other.Flags;
}

uint8_t TLine::CharCode(int32_t index) const {
  if (index < 0 || index >= CharCount) return 0;
  const int32_t offset = PlainOffset + index;
  return offset < Par->Length() ? Par->Plain().Data()[offset] : 0;
}

bool TLine::IsLastInPar() const { return Par && IndexInPar == Par->LineCount() - 1; }

bool TLine::OpensParagraphText() const {
  if (IndexInPar == 0) return true;
  const uint8_t* plain = Par->Plain().Data();
  const int32_t end = std::min(PlainOffset, Par->Length());
  for (int32_t k = 0; k < end; ++k)
    if (!IsColumnOrPageBreak(plain[k])) return false;
  return true;
}

bool TLine::HasListLabel() const {
  const TPar* label = Par->Label();
  if (!label || label->Length() == 0 || !OpensParagraphText()) return false;
  // A break ends its line, so a line that starts with one holds nothing else; before the line
  // is filled its first character tells the same.
  if (CharCount > 1) return true;
  // CharCode would give 0 for an unfilled line, whose CharCount is 0, so the paragraph is read
  // directly.
  const int32_t offset = PlainOffset;
  return offset < Par->Length() && !IsColumnOrPageBreak(Par->Plain().Data()[offset]);
}

int32_t TLine::GetSpaceBefore() const {
  if (Par->HasFlag(ParFlag::IsLabel)) {
    const TPar* owner = Par->Owner();
    // A label line reports space only while being painted, borrowing it from the owner's line with
    // the same index.
    if (!HasFlag(LineFlag::Painting) || !owner || IndexInPar >= owner->LineCount()) return 0;
    return owner->Lines()[size_t(IndexInPar)]->GetSpaceBefore();
  }
  const int32_t before = Par->Doc()->View().TwipsToPixelsUnzoomed(Par->SpaceBefore());
  if (IndexInPar == 0) {
    const uint8_t first = CharCode(0);
    return first == PlainCode::SectionBreak || IsColumnOrPageBreak(first) ? 0 : before;
  }
  if (IndexInPar == 1) {
    const TLine& firstLine = *Par->Lines().front();
    if (firstLine.CharCount == 1 && IsColumnOrPageBreak(firstLine.CharCode(0))) return before;
  }
  return 0;
}

bool TLine::EndsWithBreak() const {
  const uint8_t last = CharCode(CharCount - 1);
  return last == PlainCode::LineBreak || IsColumnOrPageBreak(last);
}

bool TLine::EndsWithNewPageBreak() const {
  const uint8_t last = CharCode(CharCount - 1);
  if (IsColumnOrPageBreak(last)) return true;
  if (last != PlainCode::SectionBreak) return false;
  // The plain code does not tell the kind of section break, so the position is mapped to the
  // content stream, where the tag leads to the section. A tag cut off by the stream's end, or one
  // without a section, yields false.
  const int32_t at = Par->StreamPos(PlainOffset + CharCount - 1);
  const uint8_t* d = Par->Content().Data();
  if (at + TagSize > Par->Content().Count() || d[at] != 0 || TagKind(d + at) != TagKinds::SectionBreak) return false;
  const TSection* section = TagObject<TSection>(TagValue(d + at));
  return section && section->Format.SectionBreakKind >= 1 && section->Format.SectionBreakKind <= 3;
}

bool TLine::IsLoneNewPageBreak() const { return CharCount == 1 && EndsWithNewPageBreak(); }

void TLine::CollectNoteRanges(int32_t noteKind, TCompoundFragment& fragment) const {
  TDoc& doc = *Par->Doc();
  const uint8_t* d = Par->Content().Data();
  const int32_t end = ContentOffset + ContentLength;
  // A zero byte opens a tag; stepping over it whole keeps its value bytes from being read as text
  // or as another tag.
  for (int32_t i = ContentOffset; i + TagSize <= end; i += d[i] != 0 ? 1 : TagSize) {
    if (d[i] != 0 || TagKind(d + i) != TagKinds::FieldEnd) continue;
    const TField* reference = TagObject<TField>(TagValue(d + i));
    if (!reference || reference->Class != FieldClass::NoteReference || !reference->NoteText ||
        reference->NoteText->NoteType != noteKind)
      continue;
    TDocRange range;
    if (!doc.FieldIndex().GetFieldRange(*reference->NoteText, range)) continue;  // a note not in the document
    // A fragment holding just one empty range is overwritten, so that range does not stay in front
    // of the notes.
    if (fragment.Count() == 0 || fragment.IsSingleEmpty()) {
      fragment.SetCount(1);
      fragment.GetRange(0) = range;
    } else if (range.Start.Par == fragment.LastRange().Finish.Par + 1) {
      // A note ending in paragraph 4 and a next one starting in 5 become a single range.
      fragment.LastRange().Finish = range.Finish;
    } else {
      fragment.Insert(fragment.Count(), range);
    }
  }
}

bool TLine::HoldsPageFitPicture(TBox& box) const {
  if (!HasFlag(LineFlag::PageFitPicture) || Par->Format()[ParValue::Table] != 0) return false;
  TDoc& doc = *Par->Doc();
  const int32_t index = Par->Index();
  // StoryOfPar is asked last, once the document is known to hold this very paragraph at that
  // index.
  if (index < 0 || index >= doc.ParCount() || &doc.Par(index) != Par || doc.StoryOfPar(index) != Story::Main)
    return false;
  return !LayoutBoxes().InIndexedColumn(box);
}

TLine* NewLine(TPar& par) {
  TLine* line = LinePool().Take();
  // A pooled line still carries its former values; copying a blank record resets them.
  line->AssignRecord(TLine{});
  line->Par = &par;
  return line;
}

void FreeLine(TLine* line) noexcept {
  if (!line) return;
  try {
    LeaveBox(*line);
  } catch (...) {
    line->Box = nullptr;
  }
  // AssignRecord leaves the arrays alone, so they are released here and not on reuse.
  line->FreeArrays();
  LinePool().Give(line);
}

TPaginatedLineInfo::TPaginatedLineInfo(const TLine& line)
    : Box(line.Box),
      IndexInBox(line.IndexInBox),
      Y(line.Y),
      Flags(line.Flags),
      Height(line.Height),
      CharCount(line.CharCount) {}

// The box's slot is not written, so the caller must see that it holds the new line. Flags, Height
// and CharCount stay in the snapshot.
void TPaginatedLineInfo::Restore(TLine& line) const {
  line.Box = Box;
  line.IndexInBox = IndexInBox;
  line.Y = Y;
}

}  // namespace tessarin
