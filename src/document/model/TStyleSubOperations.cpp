/*
 * Replaces the document's style sheet and moves its paragraphs to the matching styles, in a way
 * that can be undone and repeated. Execute trades the sheets first, then works out where each old
 * style went and applies styles to runs of paragraphs, gathering these changes in a nested
 * operation. Swap goes the opposite way: the nested changes are undone last to first, then the
 * sheets are traded back.
 */
#include "document/model/TStyleSubOperations.h"

#include <algorithm>

#include "document/model/TDoc.h"
#include "document/model/TFormatSubOperations.h"
#include "document/model/TOperation.h"
#include "foundation/TStyle.h"

namespace tessarin {
namespace {

// One state per style of the old sheet; a style listed as both deleted and changed counts as
// deleted.
enum class TStyleState : uint8_t { Untouched, Deleted, Changed };

bool Contains(const std::vector<int32_t>& list, int32_t value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

void TellStyleListChanged(TDoc& doc) {
  if (IFormatChangeServices* services = FormatChangeServices()) services->StyleListChanged(doc);
}

}  // namespace

TFormatStyleListOperation::TFormatStyleListOperation(TDoc& doc, std::unique_ptr<TFormatStyleListInfo> info)
    : TSubOperation(doc), FInfo(std::move(info)) {}

// Defined here because the header only declares TOperation, and destroying FNested needs the full
// type.
TFormatStyleListOperation::~TFormatStyleListOperation() = default;

// Exchanges the contents, not the objects, so the document keeps the same TStyleList. Afterwards
// NewStyleList holds the sheet just replaced, and a second call reverses the first.
void TFormatStyleListOperation::TradeSheets() {
  if (!FInfo->NewStyleList) return;
  TStyleList saved(&Doc());
  saved.Assign(Doc().Styles());
  Doc().Styles().Assign(*FInfo->NewStyleList);
  FInfo->NewStyleList->Assign(saved);
}

// Must run after TradeSheets: the document then has the new sheet, while the indexes in Deleted
// and Changed still refer to oldSheet.
void TFormatStyleListOperation::Restyle(const TStyleList& oldSheet) {
  TDoc& doc = Doc();
  const TStyleList& newSheet = doc.Styles();
  const int32_t count = oldSheet.Count();
  std::vector<TStyleState> states(size_t(count), TStyleState::Untouched);
  FNewIndexes.resize(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    FNewIndexes[size_t(i)] = i;
    if (Contains(FInfo->Deleted, i))
      states[size_t(i)] = TStyleState::Deleted;
    else if (Contains(FInfo->Changed, i))
      states[size_t(i)] = TStyleState::Changed;
  }
  // Each deletion moves the later styles down by one. With five styles and 1 and 3 deleted, styles
  // 0, 2 and 4 become 0, 1 and 2; the entries of deleted styles are provisional until the next
  // loop.
  for (int32_t i = 0; i < count; ++i)
    if (states[size_t(i)] == TStyleState::Deleted)
      for (int32_t j = i + 1; j < count; ++j) --FNewIndexes[size_t(j)];
  // A base may stand behind the deleted style: its index is final only once every deletion has
  // moved it down.
  for (int32_t i = 0; i < count; ++i) {
    if (states[size_t(i)] != TStyleState::Deleted) continue;
    // A deleted style goes to the new style of the same display name, else to the first surviving
    // style in its base chain, else to style 0.
    int32_t target = newSheet.IndexOfDisplayName(oldSheet.Style(i).DisplayName);
    if (target < 0) {
      std::vector<int32_t> chain;
      oldSheet.GetBaseChain(i, chain);
      target = 0;
      for (int32_t base : chain) {
        if (base >= 0 && base < count && states[size_t(base)] != TStyleState::Deleted) {
          target = FNewIndexes[size_t(base)];
          break;
        }
      }
    }
    FNewIndexes[size_t(i)] = target;
  }

  const auto styleOf = [&](int32_t par) { return doc.Par(par).Format()[ParValue::Style]; };
  // An index outside the old sheet passes through unchanged.
  const auto newIndexOf = [&](int32_t style) {
    return style >= 0 && style < count ? FNewIndexes[size_t(style)] : style;
  };
  const auto marked = [&](int32_t style) {
    return style >= 0 && style < count && states[size_t(style)] != TStyleState::Untouched;
  };
  // Gathers neighbouring paragraphs with the same target and mark, so that one call serves the
  // run. The first paragraph always matches itself, so last moves past first and the loop ends.
  for (int32_t first = 0; first < doc.ParCount();) {
    const int32_t style = styleOf(first);
    const int32_t target = newIndexOf(style);
    const bool mark = marked(style);
    bool differs = false;
    int32_t last = first;
    for (; last < doc.ParCount(); ++last) {
      const int32_t s = styleOf(last);
      if (newIndexOf(s) != target || marked(s) != mark) break;
      differs = differs || s != target;
    }
    // A run needs work when some paragraph's stored index is not its target, or when its style was
    // deleted or changed and direct formatting need not be kept.
    if (differs || (mark && !FInfo->KeepDirectFormatting)) {
      TCharFormat charChanges = UndefCharFormat();
      TParFormat parChanges = UndefParFormat();
      if (style >= 0 && style < count && states[size_t(style)] == TStyleState::Changed && target >= 0 &&
          target < newSheet.Count()) {
        TCharFormat oldChar;
        TCharFormat newChar;
        TParFormat oldPar;
        TParFormat newPar;
        oldSheet.Style(style).GetEffectiveFormat(&oldChar, &oldPar, 0);
        newSheet.Style(target).GetEffectiveFormat(&newChar, &newPar, 0);
        // Only values that differ between the old and new effective formats are passed on: 20
        // against 24 passes 24, while equal values stay undefined.
        for (int32_t v = 0; v < CharValue::Count; ++v)
          if (oldChar[v] != newChar[v]) charChanges[v] = newChar[v];
        for (int32_t v = 0; v < ParValue::Count; ++v)
          if (oldPar[v] != newPar[v]) parChanges[v] = newPar[v];
        if (oldSheet.Style(style).HasList()) {
          parChanges[ParValue::AutoList] = UndefValue;
          parChanges[ParValue::ListLevel] = UndefValue;
        }
        if (doc.HasState(FormatState::ListValuesUndefined)) {
          parChanges[ParValue::AutoList] = UndefValue;
          parChanges[ParValue::ListLevel] = UndefValue;
        }
      }
      // Since last is one past the run, the range ends with paragraph last - 1.
      const TDocRange range{{first, 0, 0, 0}, {last - 1, doc.Par(last - 1).Length(), 0, 0}};
      RequireFormatChangeServices("Apply style").ApplyStyle(doc, range, target, charChanges, parChanges);
    }
    first = last;
  }
}

void TFormatStyleListOperation::Execute() {
  TDoc& doc = Doc();
  TradeSheets();
  // Later runs replay the recorded changes in their first order, without working out the mapping
  // again.
  if (FExecuted) {
    for (const auto& sub : FNested->SubOperations()) sub->Execute();
  } else {
    FNested = std::make_unique<TOperation>(doc, 8);
    doc.BeginOperation(FNested.get());
    // EndOperation must match BeginOperation even when restyling throws. FExecuted then stays
    // false, and the sheets stay traded.
    try {
      if (FInfo->NewStyleList && (!FInfo->Deleted.empty() || !FInfo->Changed.empty()))
        Restyle(*FInfo->NewStyleList);
      if (FInfo->Redefine) {
        // The current paragraph format is pointed at the style to redefine before the update from
        // the selection runs.
        doc.CurParFormat()[ParValue::Style] = FInfo->StyleIndex;
        RequireFormatChangeServices("Redefine style").UpdateStyleFromSelection(doc, -1);
      }
    } catch (...) {
      doc.EndOperation();
      throw;
    }
    doc.EndOperation();
    FExecuted = true;
  }
  TellStyleListChanged(doc);
}

void TFormatStyleListOperation::Swap() {
  // Tests FNested, not FExecuted, so a first run that stopped halfway has its recorded changes
  // undone too.
  if (FNested) {
    const auto& subs = FNested->SubOperations();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) (*it)->Swap();
  }
  TradeSheets();
  TellStyleListChanged(Doc());
}

}  // namespace tessarin
