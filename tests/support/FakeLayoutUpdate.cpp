/*
 * Stands in for layout by answering questions from fields a test fills beforehand and by writing
 * requests down as text in Calls. Plain lookups such as the page of a paragraph leave no log line,
 * so they do not disturb a test that checks the order of requests. A few requests also act on the
 * document: lines are rebuilt, paragraph indexes set, the caret fields moved and the view
 * scrolled. The rest have no effect beyond their log line, or none.
 */
#include "support/FakeLayoutUpdate.h"

#include <algorithm>

#include "document/model/TDoc.h"

namespace tessarin::test {

namespace {

std::string PosText(const TDocPos& pos) { return std::to_string(pos.Par) + ":" + std::to_string(pos.Offset); }

}  // namespace

// FPrevious has to be read before SetLayoutUpdate replaces the installed object. Two fakes alive
// together must go in reverse order of construction, or the wrong one stays installed.
TFakeLayoutUpdate::TFakeLayoutUpdate() : FPrevious(LayoutUpdate()) { SetLayoutUpdate(this); }

TFakeLayoutUpdate::~TFakeLayoutUpdate() { SetLayoutUpdate(FPrevious); }

// The match is on plain text, so "Paginate" also finds "PaginateAll" and "PaginateToParagraph 3";
// "Paginate " with the space finds only the first kind. An empty prefix returns every line.
std::vector<std::string> TFakeLayoutUpdate::CallsOf(const std::string& prefix) const {
  std::vector<std::string> found;
  for (const std::string& call : Calls)
    if (call.compare(0, prefix.size(), prefix) == 0) found.push_back(call);
  return found;
}

void TFakeLayoutUpdate::RelayoutParagraph(TDoc& doc, int32_t par) {
  Log("RelayoutParagraph " + std::to_string(par));
  doc.Par(par).RebuildLines(false, 0);
}

void TFakeLayoutUpdate::RenumberParagraphs(TDoc& doc, int32_t first) {
  Log("RenumberParagraphs " + std::to_string(first));
  // Indexes before first stay as they are. With five paragraphs and first 3, paragraphs 3 and 4
  // are set; a first at or past the count changes nothing, yet is still logged.
  for (int32_t p = first; p < doc.ParCount(); ++p) doc.Par(p).SetIndex(p);
}

int32_t TFakeLayoutUpdate::PageOfParagraph(TDoc&, int32_t par) {
  const auto it = ParPages.find(par);
  return it == ParPages.end() ? UndefValue : it->second;
}

int32_t TFakeLayoutUpdate::FirstPageShowingArea(TDoc&, const TField& area) {
  // Areas are found by address, so the test must register the very field object that the document
  // holds.
  const auto it = AreaPages.find(&area);
  return it == AreaPages.end() ? UndefValue : it->second;
}

bool TFakeLayoutUpdate::PageCarriesNotesOver(TDoc&, int32_t page) { return NotesCarriedOver.count(page) != 0; }

void TFakeLayoutUpdate::Paginate(TDoc&, int32_t keepPages, int32_t upTo) {
  Log("Paginate " + std::to_string(keepPages) + " " + std::to_string(upTo));
}

void TFakeLayoutUpdate::PaginateAll(TDoc&) { Log("PaginateAll"); }

void TFakeLayoutUpdate::PaginateToParagraph(TDoc&, int32_t par) { Log("PaginateToParagraph " + std::to_string(par)); }

int32_t TFakeLayoutUpdate::LastVisiblePage(TDoc&) { return LastVisible; }

void TFakeLayoutUpdate::ArrangePages(TDoc&) { Log("ArrangePages"); }

TField* TFakeLayoutUpdate::PageHeaderFooter(TDoc&, int32_t, bool) { return nullptr; }

void TFakeLayoutUpdate::ClearEditedHeaderFooter(TDoc&, int32_t page) {
  Log("ClearEditedHeaderFooter " + std::to_string(page));
}

void TFakeLayoutUpdate::RelayoutHeaderFooter(TDoc&, int32_t page, TField&) {
  Log("RelayoutHeaderFooter " + std::to_string(page));
}

TDocPos TFakeLayoutUpdate::FirstTextLineStart(TDoc&, int32_t page) {
  Log("FirstTextLineStart " + std::to_string(page));
  return TDocPos{};
}

void TFakeLayoutUpdate::LocatePosition(TDoc&, TDocPos& pos) {
  const auto it = ParPages.find(pos.Par);
  pos.Page = it == ParPages.end() ? DefaultPage : it->second;
}

bool TFakeLayoutUpdate::IsRangeVisible(TDoc&, const TDocRange&) { return RangesVisible; }

void TFakeLayoutUpdate::RecalcCaret(TDoc&) { Log("RecalcCaret"); }

void TFakeLayoutUpdate::ScrollToCaret(TDoc& doc, int32_t mode) {
  Log("ScrollToCaret " + std::to_string(mode));
  if (ScrollStep != 0) {
    // The step is added to the current origin, so two calls with a step of 100 move the view by
    // 200.
    TPoint origin = doc.View().ScrollOrigin();
    origin.Y += ScrollStep;
    doc.View().SetScrollOriginDirect(origin);
  }
}

void TFakeLayoutUpdate::ScrollToTarget(TDoc&, const TDocPos& pos, int32_t x, int32_t y) {
  Log("ScrollToTarget " + PosText(pos) + " " + std::to_string(x) + " " + std::to_string(y));
}

// Only logs, unlike SetCaretAt, which also moves the caret. The suffix shows whether state 38 was
// set at the moment of the call, as in "SetCaretPos 2:5 0 noscroll".
void TFakeLayoutUpdate::SetCaretPos(TDoc& doc, const TDocPos& pos, int32_t flags) {
  Log("SetCaretPos " + PosText(pos) + " " + std::to_string(flags) + (doc.HasState(38) ? " noscroll" : ""));
}

void TFakeLayoutUpdate::SetCaretAt(TDoc& doc, const TDocPos& pos) {
  Log("SetCaretAt " + PosText(pos));
  doc.Caret().Par = pos.Par;
  doc.Caret().Offset = pos.Offset;
}

void TFakeLayoutUpdate::ClearCaretTransient(TDoc&) {}

void TFakeLayoutUpdate::RepaintAll(TDoc&) { Log("RepaintAll"); }

void TFakeLayoutUpdate::RepaintRange(TDoc&, const TDocRange& range) {
  Log("RepaintRange " + PosText(range.Start) + " " + PosText(range.Finish));
}

bool TFakeLayoutUpdate::SpotlightRangeChanged(TDoc&) { return false; }

void TFakeLayoutUpdate::InvalidateSpotlight(TDoc&) {}

void TFakeLayoutUpdate::ClearHitTestCaches(TDoc&) {}

void TFakeLayoutUpdate::RefreshRulers(TDoc&) { Log("RefreshRulers"); }

void TFakeLayoutUpdate::RecreateCaretIfShown(TDoc&) { Log("RecreateCaretIfShown"); }

uint32_t TFakeLayoutUpdate::MouseState(TDoc&) { return Mouse; }

bool TFakeLayoutUpdate::RulerDragging(TDoc&) { return Dragging; }

}  // namespace tessarin::test
