// PageOpsTestHelpers.h — what the tests of page settings, header/footer editing and page
// numbers share: a layout that shows chosen areas on chosen pages, a fake of the main window's
// commands and view, laid-out pages without content, and a readable picture of the sections.
#pragma once
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "../editing/EditTestHelpers.h"
#include "document/layout/TBox.h"
#include "document/model/HeaderFooterMode.h"
#include "document/model/SectionSettings.h"

namespace tessarin::test {

// The recording fake layout, except that pages show the areas of PageAreas (header, footer).
class TAreaLayout final : public ILayoutUpdate {
public:
  explicit TAreaLayout(TFakeLayoutUpdate& inner) : Inner(inner), FPrevious(LayoutUpdate()) { SetLayoutUpdate(this); }
  ~TAreaLayout() override { SetLayoutUpdate(FPrevious); }
  TAreaLayout(const TAreaLayout&) = delete;
  TAreaLayout& operator=(const TAreaLayout&) = delete;

  TFakeLayoutUpdate& Inner;
  std::map<int32_t, std::pair<TField*, TField*>> PageAreas;
  // For pages without an entry: which area the page shows, for areas a test cannot name ahead.
  std::function<TField*(TDoc& doc, int32_t page, bool footer)> Shows;

  TField* PageHeaderFooter(TDoc& doc, int32_t page, bool footer) override {
    const auto it = PageAreas.find(page);
    if (it == PageAreas.end()) return Shows ? Shows(doc, page, footer) : nullptr;
    return footer ? it->second.second : it->second.first;
  }

  void RelayoutParagraph(TDoc& d, int32_t p) override { Inner.RelayoutParagraph(d, p); }
  void RenumberParagraphs(TDoc& d, int32_t f) override { Inner.RenumberParagraphs(d, f); }
  int32_t PageOfParagraph(TDoc& d, int32_t p) override { return Inner.PageOfParagraph(d, p); }
  int32_t FirstPageShowingArea(TDoc& d, const TField& a) override { return Inner.FirstPageShowingArea(d, a); }
  bool PageCarriesNotesOver(TDoc& d, int32_t p) override { return Inner.PageCarriesNotesOver(d, p); }
  void Paginate(TDoc& d, int32_t k, int32_t u) override { Inner.Paginate(d, k, u); }
  void PaginateAll(TDoc& d) override { Inner.PaginateAll(d); }
  void PaginateToParagraph(TDoc& d, int32_t p) override { Inner.PaginateToParagraph(d, p); }
  int32_t LastVisiblePage(TDoc& d) override { return Inner.LastVisiblePage(d); }
  void ArrangePages(TDoc& d) override { Inner.ArrangePages(d); }
  void ClearEditedHeaderFooter(TDoc& d, int32_t p) override { Inner.ClearEditedHeaderFooter(d, p); }
  void RelayoutHeaderFooter(TDoc& d, int32_t p, TField& a) override { Inner.RelayoutHeaderFooter(d, p, a); }
  TDocPos FirstTextLineStart(TDoc& d, int32_t p) override { return Inner.FirstTextLineStart(d, p); }
  void LocatePosition(TDoc& d, TDocPos& p) override { Inner.LocatePosition(d, p); }
  bool IsRangeVisible(TDoc& d, const TDocRange& r) override { return Inner.IsRangeVisible(d, r); }
  void RecalcCaret(TDoc& d) override { Inner.RecalcCaret(d); }
  void ScrollToCaret(TDoc& d, int32_t m) override { Inner.ScrollToCaret(d, m); }
  void ScrollToTarget(TDoc& d, const TDocPos& p, int32_t x, int32_t y) override { Inner.ScrollToTarget(d, p, x, y); }
  void SetCaretPos(TDoc& d, const TDocPos& p, int32_t f) override { Inner.SetCaretPos(d, p, f); }
  void SetCaretAt(TDoc& d, const TDocPos& p) override { Inner.SetCaretAt(d, p); }
  void ClearCaretTransient(TDoc& d) override { Inner.ClearCaretTransient(d); }
  void RepaintAll(TDoc& d) override { Inner.RepaintAll(d); }
  void RepaintRange(TDoc& d, const TDocRange& r) override { Inner.RepaintRange(d, r); }
  bool SpotlightRangeChanged(TDoc& d) override { return Inner.SpotlightRangeChanged(d); }
  void InvalidateSpotlight(TDoc& d) override { Inner.InvalidateSpotlight(d); }
  void ClearHitTestCaches(TDoc& d) override { Inner.ClearHitTestCaches(d); }
  void RefreshRulers(TDoc& d) override { Inner.RefreshRulers(d); }
  void RecreateCaretIfShown(TDoc& d) override { Inner.RecreateCaretIfShown(d); }
  uint32_t MouseState(TDoc& d) override { return Inner.MouseState(d); }
  bool RulerDragging(TDoc& d) override { return Inner.RulerDragging(d); }

private:
  ILayoutUpdate* FPrevious;
};

// Records the commands and answers from its fields. The header/footer command toggles the
// mode as the main window's command does.
class TFakeHeaderFooterHost final : public IHeaderFooterHost {
public:
  TFakeHeaderFooterHost() { SetHeaderFooterHost(this); }
  ~TFakeHeaderFooterHost() override { SetHeaderFooterHost(nullptr); }
  TFakeHeaderFooterHost(const TFakeHeaderFooterHost&) = delete;
  TFakeHeaderFooterHost& operator=(const TFakeHeaderFooterHost&) = delete;

  void ExecuteCommand(TDoc& doc, int32_t command) override {
    Calls.push_back("Command " + std::to_string(command));
    if (command == PageCommand::HeaderFooter) doc.ToggleHeaderFooterMode(nullptr, 0, nullptr);
  }
  bool WhiteSpaceHidden(TDoc&) override { return WhiteSpace; }
  void EndFragmentMarking(TDoc&) override { Calls.push_back("EndFragmentMarking"); }
  void CloseTextNavigationWindows() override { Calls.push_back("CloseTextNavigationWindows"); }
  void EnsureBuiltInStyles(TDoc&) override { Calls.push_back("EnsureBuiltInStyles"); }
  int32_t ClientHeight(TDoc&) override { return Height; }
  bool AreaBoxExtent(TDoc&, int32_t, const TField&, int32_t& top, int32_t& bottom) override {
    top = Top;
    bottom = Bottom;
    return Shown;
  }
  void ScrollVertically(TDoc&, int32_t dy) override { Scrolls.push_back(dy); }

  int32_t CountOf(const std::string& call) const { return int32_t(std::count(Calls.begin(), Calls.end(), call)); }

  std::vector<std::string> Calls;
  std::vector<int32_t> Scrolls;
  bool WhiteSpace = false;
  bool Shown = true;
  int32_t Height = 800;
  int32_t Top = 100;
  int32_t Bottom = 200;
};

// An area of the header/footer story, named in the notation.
inline TField& HeaderFooterArea(TDocBuilder& builder, const std::string& name) {
  TField& area = builder.Field(name);
  area.Class = FieldClass::HeaderFooter;
  return area;
}

// Pages as pagination leaves them, without boxes, so that a page index counts as laid out.
inline void AddPages(TDoc& doc, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    auto* page = static_cast<TPage*>(CreateBox(nullptr, BoxKind::Page));
    page->PageIndex = doc.PageCount();
    doc.Pages().emplace_back(page);
  }
}

// Per section: break kind, left margin, column count, footnote start, the two page flags and
// which areas it has.
inline std::vector<std::string> DescribeSections(TDoc& doc) {
  std::vector<std::string> lines;
  for (int32_t s = 0; s < doc.SectionCount(); ++s) {
    const TSection& section = doc.Section(s);
    std::string line = "kind " + std::to_string(section.Format.SectionBreakKind) + " left " +
                       std::to_string(section.PageParams.LeftMargin) + " columns " +
                       std::to_string(section.Format.ColumnCount) + " notes " +
                       std::to_string(section.Footnotes.StartNumber) + " oddeven " +
                       std::to_string(section.PageParams.DifferentOddEven) + " first " +
                       std::to_string(section.PageParams.DifferentFirstPage) + " areas ";
    for (TField* area : section.HeaderFooter) line += area ? "x" : "-";
    lines.push_back(line);
  }
  return lines;
}

// Page parameters that change nothing until a test sets a value.
inline TPageParams UnsetPageParams() {
  TPageParams params;
  for (int32_t* value : {&params.PageWidth, &params.PageHeight, &params.Orientation, &params.LeftMargin,
                         &params.RightMargin, &params.TopMargin, &params.BottomMargin, &params.HeaderDistance,
                         &params.FooterDistance})
    *value = UndefValue;
  params.MirrorMargins = params.DifferentOddEven = params.DifferentFirstPage = params.SuppressEndnotes = 255;
  return params;
}

}  // namespace tessarin::test
