// Replacement of a range by text or by content: one field repair around the deletion and the
// insertion, and the typing format taken from the replaced text.
#include <algorithm>
#include <memory>
#include <vector>

#include "document/editing/EditPrimitives.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TParFormatSubOperations.h"
#include "document/model/TTextSubOperations.h"

namespace tessarin {

namespace {

int32_t ParLength(const TDoc& doc, int32_t par) { return doc.Par(par).Length(); }

// The story's last paragraph mark stays, even for a range of whole paragraphs that a deletion
// could take it with: the replacing text goes in at the range's start, and that paragraph
// would be gone.
TDocPos KeepFinalMark(TDoc& doc, const TDocPos& start, TDocPos end) {
  if (CompareDocPos(end, start) < 0) end = start;
  // The span of the replaced text, not the caret's: a field update rewrites a footer while the
  // user edits the header or the main text, and the caret's span would end before the start.
  const TDocRange story = GetStoryRangeAt(doc, start);
  const int32_t last = story.Finish.Par;
  if (end.Par < last || (end.Par == last && end.Offset < ParLength(doc, last))) return end;
  MakeDocPos(last, std::max(ParLength(doc, last) - 1, 0), end);
  return CompareDocPos(end, start) < 0 ? start : end;
}

// Smart spacing belongs to the insertion's edges; spacing around the deletion would move the
// place where the text goes in.
int32_t DeletionFlags(int32_t flags) { return flags & ~(DeleteFlag::SmartSpacing | DeleteFlag::WholeWordSpacing); }

// Flag 82 is set and cleared directly, as the deletion and the insertion read it.
class TCallerRepairs {
public:
  explicit TCallerRepairs(TDoc& doc) : FDoc(doc) { FDoc.SetState(PrimitiveState::CallerRepairsFields, true); }
  TCallerRepairs(const TCallerRepairs&) = delete;
  TCallerRepairs& operator=(const TCallerRepairs&) = delete;
  ~TCallerRepairs() { FDoc.SetState(PrimitiveState::CallerRepairsFields, false); }

private:
  TDoc& FDoc;
};

void TakeEdgeFormats(TDoc& doc, const TDocPos& start) {
  TTypingFormats& formats = doc.TypingFormats();
  if (start.Offset == 0) formats.BeforeCaret = formats.ReplaceEnd;
  formats.AfterCaret = formats.ReplaceEnd;
}

// The paragraph format and the format of the mark of one replaced paragraph.
struct TSavedParFormats {
  TParFormat Par;
  TCharFormat Mark;
};

bool TextHoldsCR(const TMemory& text, int32_t flags) {
  const uint8_t* end = text.Data() + text.Count();
  if (!(flags & InsertFlag::Utf16)) return std::find(text.Data(), end, 13) != end;
  for (int32_t i = 0; i + 1 < text.Count(); i += 2)
    if (text.Data()[i] == 13 && text.Data()[i + 1] == 0) return true;
  return false;
}

TCharFormat MarkFormat(const TDoc& doc, int32_t par) {
  return CharFormatAtOffset(doc.Par(par), std::max(ParLength(doc, par) - 1, 0));
}

// With state flag 133 a replacement of several paragraphs by text of several paragraphs keeps
// the paragraphs' formats, as a user rewriting a list or a set of headings expects.
std::vector<TSavedParFormats> SaveParFormats(TDoc& doc, const TDocPos& start, const TDocPos& end,
                                             const TMemory& text, int32_t flags) {
  std::vector<TSavedParFormats> saved;
  if (!doc.HasState(PrimitiveState::KeepParFormats)) return saved;
  const int32_t lastPar = end.Offset >= ParLength(doc, end.Par) ? end.Par + 1 : end.Par;
  if (lastPar <= start.Par || !TextHoldsCR(text, flags)) return saved;
  for (int32_t p = start.Par; p <= std::min(lastPar, doc.ParCount() - 1); ++p)
    saved.push_back({doc.Par(p).Format(), MarkFormat(doc, p)});
  return saved;
}

void ApplySavedFormats(TDoc& doc, int32_t par, const TSavedParFormats& formats) {
  SetParFormat(doc, par, formats.Par);
  SetMarkFormat(doc, par, formats.Mark);
}

void RestoreParFormats(TDoc& doc, int32_t startPar, const std::vector<TSavedParFormats>& saved) {
  if (saved.size() < 2) return;
  const int32_t caretPar = std::min(doc.Caret().Par, doc.ParCount() - 1);
  for (int32_t p = startPar; p < caretPar; ++p)
    ApplySavedFormats(doc, p, saved[std::min(size_t(p - startPar), saved.size() - 2)]);
  ApplySavedFormats(doc, caretPar, saved.back());
}

}  // namespace

void ReplaceRangeText(TDoc& doc, const TDocPos& at, const TDocPos& finish, int32_t flags, const TMemory& text) {
  const TDocPos start = InsertionPointBeforeMark(doc, at);
  const TDocPos end = KeepFinalMark(doc, start, finish);
  const std::vector<TSavedParFormats> saved = SaveParFormats(doc, start, end, text, flags);
  UpdateTypingFormat(doc, start, true);
  const int32_t highlight = doc.TypingFormats().Typing[CharValue::Highlight];
  const bool repair = !doc.HasState(PrimitiveState::NoReplaceRepair);
  {
    TCallerRepairs callerRepairs(doc);
    if (repair) doc.FieldIndex().BeginFieldRepair(start, end, FieldRepairMode::Range);
    DeleteFragments(doc, nullptr, start, DeletionFlags(flags), end);
    TakeEdgeFormats(doc, start);
    if (!doc.HasState(PrimitiveState::KeepTypingFormat)) {
      doc.TypingFormats().Typing = doc.TypingFormats().ReplaceStart;
      doc.TypingFormats().Typing[CharValue::Highlight] = highlight;
      if (InputLanguages()) ApplyInputLanguage(doc, doc.TypingFormats().Typing);
    }
    {
      TPushedState inReplacement(doc.State(), PrimitiveState::InReplacement);
      InsertText(doc, text, start, flags);
    }
  }
  if (repair) doc.FieldIndex().EndFieldRepair(start, doc.Caret());
  RestoreParFormats(doc, start.Par, saved);
  doc.CurrentPostActions().Selection->Clear();
}

void ReplaceRange(TDoc& doc, const TDocPos& start, const TDocPos& end, int32_t flags, const std::u16string& text) {
  TMemory units;
  for (char16_t c : text) {
    units.AppendByte(uint8_t(c & 0xFF));
    units.AppendByte(uint8_t(c >> 8));
  }
  ReplaceRangeText(doc, start, end, flags | InsertFlag::Utf16, units);
}

void ReplaceRangeWithFragment(TDoc& doc, const TDocPos& at, const TDocPos& finish, int32_t flags, int32_t parBreaks,
                              const TMemory& content) {
  const TDocPos start = InsertionPointBeforeMark(doc, at);
  const TDocPos end = KeepFinalMark(doc, start, finish);
  const bool repair = !doc.HasState(PrimitiveState::NoReplaceRepair);
  {
    TCallerRepairs callerRepairs(doc);
    if (repair) doc.FieldIndex().BeginFieldRepair(start, end, FieldRepairMode::Range);
    DeleteFragments(doc, nullptr, start, DeletionFlags(flags), end);
    TakeEdgeFormats(doc, start);
    TPushedState inReplacement(doc.State(), PrimitiveState::InReplacement);
    InsertFragment(doc, content, start, flags, doc.StoryOfPar(std::min(start.Par, doc.ParCount() - 1)), parBreaks);
  }
  if (repair) doc.FieldIndex().EndFieldRepair(start, doc.Caret());
  doc.CurrentPostActions().Selection->Clear();
}

}  // namespace tessarin
