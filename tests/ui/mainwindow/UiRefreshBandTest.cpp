/*
 * Checks the rules that decide which toolbars and panels the main window shows, when the tool band
 * hides, and how much room is left for documents. No window is created: each test fills plain
 * option and state structs, passes them to free functions and compares the answer. Several tests
 * change one struct step by step, so a later check depends on the values set before it.
 */
#include "ui/mainwindow/UiRefreshBand.h"

#include <gtest/gtest.h>

#include "foundation/TOptions.h"

namespace tessarin {

namespace {

// Toolbars 2 hides the band in any mode except while customizing. Toolbars 1 hides it only in full
// screen, and not if FS_GUI keeps the toolbars. With 0 it does not hide itself even in full
// screen.
TEST(UiRefreshBandTest, TheBandHidesItselfWhenSetSoOrInFullScreenWithoutToolbars) {
  const struct {
    uint8_t toolbars, fsGui;
    bool fullScreen, customizing, autoHide;
  } cases[] = {
      {2, 0, false, false, true},
      {2, 0, false, true, false},  // never while customizing
      {1, 0, false, false, false},
      {1, 0, true, false, true},
      {1, FullScreenKeeps::Toolbars, true, false, false},
      {0, 0, true, false, false},
  };
  for (const auto& c : cases) {
    TViewOptions view;
    view.Toolbars = c.toolbars;
    view.FS_GUI = c.fsGui;
    EXPECT_EQ(IsToolbarAutoHide(view, c.fullScreen, c.customizing), c.autoHide)
        << int(c.toolbars) << " " << c.fullScreen << " " << c.customizing;
  }
}

TEST(UiRefreshBandTest, TheStripAtTheTopCallsTheBandOutAndItGoesWhenTheMouseLeavesIt) {
  TAutoHideState s;
  s.ClientWidth = 1000;
  s.ClientHeight = 700;
  s.MonitorWidth = 1920;
  s.MonitorHeight = 1080;
  const struct {
    TPoint mouse;
    bool bandVisible, bandInactive, hide;
  } cases[] = {
      {{500, 2}, false, true, false},     // in the strip
      {{500, -900}, false, true, false},  // above the window, within a monitor height
      {{-11, 1}, false, true, true},      // beside the strip
      {{500, 3}, false, true, true},      // just below it, band not shown
      {{500, 69}, true, true, false},     // within 10 pixels of the shown band (0..60)
      {{500, 70}, true, true, true},
      {{500, 300}, true, false, false},   // a menu of the band is open
  };
  // The strip covers y up to 2 while the band is hidden. Once the band shows, the limit is its
  // bottom edge plus 10: 60 + 10 = 70, so 69 keeps it and 70 hides it. The last case is far below
  // that, yet BandInactive being false keeps the band.
  for (const auto& c : cases) {
    s.Mouse = c.mouse;
    s.BandExists = true;
    s.BandVisible = c.bandVisible;
    s.BandRect = {0, 0, 1000, 60};
    s.BandInactive = c.bandInactive;
    EXPECT_EQ(ShouldHideToolBand(s), c.hide) << c.mouse.X << "," << c.mouse.Y;
  }
  s.Mouse = {500, 2};
  // The mouse is in the strip and BandInactive is still false from the last case. Either would
  // keep the band, but an inactive application outweighs both, and BarsCalledOut in turn outweighs
  // that.
  s.ApplicationActive = false;
  EXPECT_TRUE(ShouldHideToolBand(s));
  s.BarsCalledOut = true;
  EXPECT_FALSE(ShouldHideToolBand(s));
}

TEST(UiRefreshBandTest, SideStripsCallOutABandDockedAtThatSide) {
  TAutoHideState s;
  s.ClientWidth = 1000;
  s.ClientHeight = 700;
  s.MonitorWidth = 1920;
  s.FrameWidth = 4;
  s.Position = BandPosition::Left;
  s.Mouse = {6, 300};
  EXPECT_FALSE(ShouldHideToolBand(s));
  s.Mouse = {7, 300};
  EXPECT_TRUE(ShouldHideToolBand(s));
  // Both strips are 7 pixels wide with this frame of 4: x from 0 to 6 on the left, and from 993 to
  // 999 on the right of a 1000 pixel client area.
  s.Position = BandPosition::Right;
  s.Mouse = {993, 300};
  EXPECT_FALSE(ShouldHideToolBand(s));
  s.Mouse = {992, 300};
  EXPECT_TRUE(ShouldHideToolBand(s));
}

TEST(UiRefreshBandTest, ContextToolbarsFollowTheSelection) {
  TViewOptions view;
  view.DocBar = false;
  TToolbarRowState s;
  s.HasCommandDoc = true;
  const uint32_t plain = ShownToolbarRows(view, s);
  EXPECT_EQ(plain, (1u << 29) - 1 - 0x0FFFFC00u);  // rows 0-9 and Help

  s.ListKind = 2;
  const uint32_t inList = ShownToolbarRows(view, s);
  EXPECT_EQ(inList, plain | 1u << ToolbarRow::NumberedList);
  EXPECT_TRUE(ScrollBandToNewRow(plain, inList, false));
  EXPECT_FALSE(ScrollBandToNewRow(plain, inList, true));
  s.ListKind = 0;
  EXPECT_EQ(ShownToolbarRows(view, s), plain);

  s.Footnotes = s.Endnotes = true;
  EXPECT_EQ(ShownToolbarRows(view, s), plain | 1u << ToolbarRow::FootnoteEndnote);
  // Closes the footnote row and row 0. The selection still has notes, so this shows that a closed
  // row stays away even when its context asks for it.
  s.ClosedRows = 1u << ToolbarRow::FootnoteEndnote | 1u;
  EXPECT_EQ(ShownToolbarRows(view, s), plain & ~1u);

  // The classic style shows only the context rows and Custom 1.
  view.ToolbarStyle = 1;
  // Also clears HasCommandDoc and ClosedRows, so Custom 1 shows here without a document.
  s = {};
  EXPECT_EQ(ShownToolbarRows(view, s), 1u << ToolbarRow::Custom1);
}

TEST(UiRefreshBandTest, ClosingTheSecondDocumentHidesATabBarSetToHideForOne) {
  TViewOptions view;
  view.DocBar = true;
  view.DocBarAlign = 0;
  view.Flags |= ViewFlag::HideSingleDocBar;
  TToolbarRowState rows;
  TPanelState panel;
  panel.HasActiveDoc = true;
  // The toolbar row takes the answer through DocBarHiddenForSingle, while ShowDocBar works from
  // the number of open documents. Both must agree, or the tab bar would be shown by one and hidden
  // by the other.
  for (const int32_t documents : {2, 1}) {
    rows.DocBarHiddenForSingle = DocBarHiddenForSingleDocument(view, documents, false);
    panel.OpenDocuments = documents;
    const bool shown = documents == 2;
    EXPECT_EQ((ShownToolbarRows(view, rows) >> ToolbarRow::DocumentBar & 1) != 0, shown) << documents;
    EXPECT_EQ(ShowDocBar(view, panel), shown) << documents;
  }
  // While customizing the bar stays, so that it can be customized.
  EXPECT_FALSE(DocBarHiddenForSingleDocument(view, 1, true));
}

TEST(UiRefreshBandTest, PanelsShowOnlyWithADocumentAndWhereFullScreenKeepsThem) {
  TViewOptions view;
  view.DocBarAlign = 2;
  view.FS_GUI = FullScreenKeeps::ControlBoard;
  TPanelState s;
  s.HasActiveDoc = true;
  s.OpenDocuments = 2;
  EXPECT_TRUE(ShowDocBar(view, s));
  EXPECT_TRUE(ShowControlBoard(view, s));
  s.FullScreen = true;
  EXPECT_FALSE(ShowDocBar(view, s));
  EXPECT_TRUE(ShowControlBoard(view, s));
  // Full screen is still on and keeps the Control Board, so print preview alone takes it away.
  s.PrintPreview = true;
  EXPECT_FALSE(ShowControlBoard(view, s));
  s = {};
  EXPECT_FALSE(ShowDocBar(view, s));
}

TEST(UiRefreshBandTest, BarEdgesFollowWhereTheBandDocks) {
  const struct {
    int32_t position;
    bool autoHide;
    int32_t row;
    bool docBarRow;
    int32_t edges;
  } cases[] = {
      {BandPosition::Left, false, 3, false, 14},  {BandPosition::Right, false, 3, false, 13},
      {BandPosition::Top, true, 3, false, 11},    {BandPosition::Top, false, 3, false, 3},
      {BandPosition::Left, false, 28, false, 6},  {BandPosition::Left, false, 28, true, 14},
      {BandPosition::Top, true, 28, false, 11},
  };
  // The edges are a bit mask in which 8 is the bottom edge. Row 28 docked left gives 6, which is
  // 14 without the 8, unless docBarRow is set. At the top, auto-hide adds the 8: 3 becomes 11.
  for (const auto& c : cases) EXPECT_EQ(BarEdges(c.position, c.autoHide, c.row, c.docBarRow), c.edges) << c.row;
  EXPECT_TRUE(OnlyBottomEdgeChanged(3, 11));
  // 14 and 13 differ in bits 1 and 2 while the bottom bit is the same in both.
  EXPECT_FALSE(OnlyBottomEdgeChanged(14, 13));
}

TEST(UiRefreshBandTest, DocumentAreaIsWhatTheBarsAndPanelsLeave) {
  TViewOptions view;
  view.Toolbars = 1;
  view.DocBar = true;
  view.DocBarAlign = 2;
  view.DocBarRows = 2;
  view.StatusBar = true;
  view.ControlBoard = true;
  view.ControlBoardWidthEx = 50;
  view.FS_GUI = 0;
  TDocAreaState s;
  s.ClientWidth = 1200;
  s.ClientHeight = 800;
  s.MonitorWidth = 1920;
  s.MonitorHeight = 1080;
  s.WorkAreaWidth = 1920;
  s.WorkAreaHeight = 1040;
  s.BandHeight = 60;
  s.StatusBarHeight = 22;
  s.ControlBoardToolbarWidth = 200;
  int32_t width = 0;
  int32_t height = 0;
  GetDocAreaSize(view, s, width, height);
  // ControlBoardWidth is not set yet, so the width is estimated as the toolbar's 200 plus
  // ControlBoardWidthEx 50, which leaves 950.
  EXPECT_EQ(width, 1200 - 250);                  // Control Board before it exists
  EXPECT_EQ(height, 800 - 60 - (2 * 26 + 5) - 22);

  s.ControlBoardWidth = 300;
  view.DocBarAlign = 4;
  s.DocBarWidth = 150;
  GetDocAreaSize(view, s, width, height);
  // The real width of 300 now replaces the estimate. With alignment 4 the document bar takes its
  // 150 from the width, so its two rows no longer reduce the height.
  EXPECT_EQ(width, 1200 - 300 - 150);
  EXPECT_EQ(height, 800 - 60 - 22);

  // Full screen that keeps nothing: the caption, menu and taskbar give their room, and the bars
  // and panels take none.
  s.FullScreen = true;
  GetDocAreaSize(view, s, width, height);
  EXPECT_EQ(width, 1200);
  // The final 40 is the monitor height less the work area, 1080 - 1040. The band's 60 and the
  // status bar's 22 are no longer subtracted.
  EXPECT_EQ(height, 800 + 23 + 20 - 2 + 40);
}

}  // namespace

}  // namespace tessarin
