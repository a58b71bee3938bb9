/*
 * Moves or sorts blocks of paragraphs in such a way that running the same Swap again takes the
 * change back. The move rewrites its own First and Dest after each run, and the sort replays a
 * list of position pairs in turned order, so neither keeps a copy of the text. Both end in a
 * shared routine that marks lists, headings, sections and the field index as outdated and empties
 * the table ranges. Layout and spelling work goes to the installed services; without layout, lines
 * are dropped and paragraphs numbered here.
 */
#include "document/model/TSubOperation.h"

#include <algorithm>
#include <string_view>

#include "document/model/IEditingServices.h"
#include "document/model/ILayoutUpdate.h"
#include "document/model/ModelHelpers.h"
#include "document/model/TDoc.h"

namespace tessarin {

namespace {

bool EndsWithCellEnd(const TPar& par) {
  return par.Length() > 0 && par.Plain().Data()[par.Length() - 1] == PlainCode::CellEnd;
}

// The view points into the paragraph's own Unicode buffer, so it holds only until that text is
// changed or rebuilt.
std::u16string_view UnicodeView(TPar& par) {
  par.UpdateUnicodeText();
  return {reinterpret_cast<const char16_t*>(par.UnicodeText().Data()), size_t(par.Length())};
}

// Moving, sorting and replacing paragraphs can touch every kind of derived state at once.
void MarkParagraphOrderChanged(TDoc& doc) {
  // The section list follows the order of the breaks, which a move or a sort may change.
  if (doc.SectionCount() > 1) doc.OrderSectionsByBreaks();
  doc.SetState(EditState::ListsDirty, true);
  doc.SetState(EditState::HeadingsChanged, true);
  doc.SetState(EditState::SectionsDirty, true);
  doc.FieldIndex().MarkDirty();
  ForgetTableRanges(doc);
}

}  // namespace

void RelayoutChangedParagraph(TDoc& doc, int32_t par) {
  if (ILayoutUpdate* layout = LayoutUpdate()) {
    layout->RelayoutParagraph(doc, par);
    return;
  }
  doc.Par(par).RebuildLines(false, 0);
}

void RenumberParagraphIndexes(TDoc& doc, int32_t first) {
  if (ILayoutUpdate* layout = LayoutUpdate()) {
    layout->RenumberParagraphs(doc, first);
    return;
  }
  for (int32_t p = std::max(first, 0); p < doc.ParCount(); ++p) doc.Par(p).SetIndex(p);
}

void RestartSpellcheck(TDoc& doc) {
  if (IEditingServices* services = EditingServices()) services->ResetSpellcheckState(doc);
}

void ForgetTableRanges(TDoc& doc) { doc.TableCache().Clear(); }

void TNullOperation::Swap() {
  TPostActions& actions = Doc().CurrentPostActions();
  actions.ReLayoutStart = FPageIndex;
  actions.RepaintRange = NullRange;
}

void TMoveParsOperation::Swap() {
  TDoc& doc = Doc();
  const int32_t low = std::min(First, Dest);
  doc.MarkLayoutDirty(low);
  // If First + Count equals Dest, the block already stands in front of Dest. The list then stays
  // as it is, and a cross-story move only shifts the paragraph count.
  if (First + Count != Dest) {
    const TDocPos at{low, 0, 0, 0};
    if (RepairFields) {
      TPushedState moving(doc.State(), EditState::MovingPars);
      doc.FieldIndex().BeginFieldRepair(at, at, FieldRepairMode::Range);
    }
    doc.MoveParsInList(First, Count, Dest);
    // First and Dest are turned round to describe the way back. With First 2, Count 3 and Dest 8
    // the block lands at 5 to 7, so First becomes 5 and Dest 2; the next Swap restores 2 and 8.
    if (Dest < First) {
      const int32_t oldFirst = First;
      First = Dest;
      Dest = oldFirst + Count;
    } else {
      const int32_t oldFirst = First;
      First = Dest - Count;
      Dest = oldFirst;
    }
    if (RepairFields) doc.FieldIndex().EndFieldRepair(at, at);
    RenumberParagraphIndexes(doc, low);
  }
  if (CrossStory) {
    doc.ShiftStoryCount(FromStory, ToStory, Count);
    // Exchanged so that the next Swap gives the count back to the story it came from.
    std::swap(FromStory, ToStory);
  }
  MarkParagraphOrderChanged(doc);
}

int TSortParsOperation::Compare(int32_t a, int32_t b) const {
  TDoc& doc = Doc();
  const std::u16string_view textA = UnicodeView(doc.Par(a));
  const std::u16string_view textB = UnicodeView(doc.Par(b));
  const int32_t order = FCollator->Compare(textA, textB, false);
  // Cut down to -1, 0 or 1, so that the negation for descending order cannot overflow, whatever
  // number the collator returns.
  int result = order < 0 ? -1 : order > 0 ? 1 : 0;
  // Texts the locale holds equal keep a stable answer: the shorter first.
  if (result == 0 && textA.size() != textB.size()) result = textA.size() < textB.size() ? -1 : 1;
  return FDescending == 1 ? -result : result;
}

void TSortParsOperation::Exchange(int32_t a, int32_t b) {
  TDoc& doc = Doc();
  TPar& first = doc.Par(a);
  TPar& second = doc.Par(b);
  // The cell ends stay where they are: only the text moves between cells.
  if (EndsWithCellEnd(first) || EndsWithCellEnd(second)) {
    // The last tag and plain byte change places before the paragraphs do, so each position gets
    // its old ending back: if position a ended in a cell end it still does, now behind the text
    // from b.
    const int32_t posA = first.StreamPos(first.Length() - 1);
    const int32_t posB = second.StreamPos(second.Length() - 1);
    uint8_t tag[TagSize];
    std::copy_n(first.Content().Data() + posA, TagSize, tag);
    std::copy_n(second.Content().Data() + posB, TagSize, first.Content().Data() + posA);
    std::copy_n(tag, TagSize, second.Content().Data() + posB);
    std::swap(first.Plain().Data()[first.Length() - 1], second.Plain().Data()[second.Length() - 1]);
    first.RebuildLines(false, 0);
    second.RebuildLines(false, 0);
  }
  doc.ExchangeParsInList(a, b);
}

// Lomuto partition around the middle element; every exchange is recorded as it happens, so
// that replaying the list reproduces the sort exactly.
void TSortParsOperation::QuickSort(int32_t low, int32_t high) {
  while (low < high) {
    const int32_t middle = low + (high - low) / 2;
    if (middle != high) {
      Exchange(middle, high);
      FExchanges.emplace_back(middle, high);
    }
    // Below store stand paragraphs that sort before the pivot at high; from store to i - 1 stand
    // those that do not, equal ones among them.
    int32_t store = low;
    for (int32_t i = low; i < high; ++i) {
      if (Compare(i, high) < 0) {
        if (i != store) {
          Exchange(i, store);
          FExchanges.emplace_back(i, store);
        }
        ++store;
      }
    }
    if (store != high) {
      Exchange(store, high);
      FExchanges.emplace_back(store, high);
    }
    // The smaller side recursively, the larger in the loop: the depth stays logarithmic.
    if (store - low < high - store) {
      QuickSort(low, store - 1);
      low = store + 1;
    } else {
      QuickSort(store + 1, high);
      high = store - 1;
    }
  }
}

void TSortParsOperation::Swap() {
  TDoc& doc = Doc();
  for (int32_t p = FFirst; p <= FLast; ++p) doc.Par(p).SetIndex(p);
  if (!FSorted) {
    QuickSort(FFirst, FLast);
    FSorted = true;
  } else {
    for (const auto& [a, b] : FExchanges) Exchange(a, b);
  }
  // Each exchange is its own inverse, so undoing 1, 2, 3 means replaying 3, 2, 1. Turning the list
  // after every run readies it for the opposite direction.
  std::reverse(FExchanges.begin(), FExchanges.end());
  for (int32_t p = FFirst; p <= FLast; ++p) {
    if (doc.Par(p).Index() == FFirst) {
      doc.MarkLayoutDirty(p);
      break;
    }
  }
  MarkParagraphOrderChanged(doc);
}

}  // namespace tessarin
