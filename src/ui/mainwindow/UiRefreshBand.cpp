/*
 * Works out, from the view options and a state struct the caller fills, what a refresh should show
 * around the documents and how much room that leaves them. The functions touch no widgets and
 * return plain answers: yes or no, a bit mask of rows or edges, or a size. Self-hiding, full
 * screen and customizing interact, so the same full-screen test is shared by the panels and the
 * size calculation. The only state kept between calls is the set of documents that carry the
 * picture-format mark.
 */
#include "ui/mainwindow/UiRefreshBand.h"

#include <algorithm>
#include <unordered_set>

#include "document/model/TDoc.h"
#include "foundation/TOptions.h"

namespace tessarin {

namespace {

// Left and top count as inside, right and bottom do not.
bool Inside(TPoint p, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return p.X >= left && p.X < right && p.Y >= top && p.Y < bottom;
}

constexpr uint32_t Bit(int32_t row) { return 1u << row; }

constexpr uint32_t ContextRows() {
  uint32_t rows = 0;
  for (int32_t row = ToolbarRow::FirstContext; row <= ToolbarRow::LastContext; ++row) rows |= Bit(row);
  return rows;
}

std::unordered_set<int32_t>& PictureFormatMarkedDocs() {
  static std::unordered_set<int32_t> marked;
  return marked;
}

// The band's own reach beyond its edges within which the mouse keeps it out.
constexpr int32_t BandMargin = 10;
// The strip along the window edge that calls the band out.
constexpr int32_t CallOutStrip = 3;

}  // namespace

bool ShownInFullScreen(const TViewOptions& view, bool fullScreen, uint8_t part) {
  return !fullScreen || (view.FS_GUI & part) != 0;
}

bool IsToolbarAutoHide(const TViewOptions& view, bool fullScreen, bool customizing) {
  if (customizing) return false;
  if (view.Toolbars == 2) return true;
  // Toolbars that are switched on but not kept in full screen are not lost there: the band becomes
  // self-hiding instead.
  return fullScreen && view.Toolbars == 1 && (view.FS_GUI & FullScreenKeeps::Toolbars) == 0;
}

// The order of the tests is the priority. Customizing or a called-out bar keeps the band, then
// startup, an inactive program or a running mouse operation hides it, and only after that does the
// mouse position count.
bool ShouldHideToolBand(const TAutoHideState& s) {
  if (s.Customizing || s.BarsCalledOut) return false;
  if (s.Startup || !s.ApplicationActive || !s.MainWindowEnabled || s.MouseOperation) return true;
  const TPoint p = s.Mouse;
  switch (s.Position) {
    case BandPosition::Left:
      // The area reaches a whole monitor width past the window's left edge, so a mouse pushed
      // beyond it still calls the band out. With a frame of 4 the strip ends at 4 + 3 = 7: x = 6
      // calls, x = 7 does not.
      if (Inside(p, -s.MonitorWidth, -BandMargin, s.FrameWidth + CallOutStrip, s.ClientHeight + BandMargin)) return false;
      break;
    case BandPosition::Right:
      if (Inside(p, s.ClientWidth - s.FrameWidth - CallOutStrip, -BandMargin, s.ClientWidth + s.MonitorWidth,
                 s.ClientHeight + BandMargin)) {
        return false;
      }
      break;
    default:
      if (Inside(p, -BandMargin, -s.MonitorHeight, s.ClientWidth + BandMargin, CallOutStrip)) return false;
      break;
  }
  if (!s.BandExists || !s.BandVisible) return true;
  const TRect& r = s.BandRect;
  if (Inside(p, r.Left - BandMargin, r.Top - BandMargin, r.Right + BandMargin, r.Bottom + BandMargin)) return false;
  // With the mouse away from both strip and band, only use of the band keeps it out.
  return s.BandInactive;
}

bool DocBarHiddenForSingleDocument(const TViewOptions& view, int32_t openDocuments, bool customizing) {
  return (view.Flags & ViewFlag::HideSingleDocBar) != 0 && openDocuments <= 1 && !customizing;
}

bool PictureFormatMark(const TDoc& doc) { return PictureFormatMarkedDocs().count(doc.SerialNumber()) != 0; }

void SetPictureFormatMark(const TDoc& doc, bool on) {
  if (on) PictureFormatMarkedDocs().insert(doc.SerialNumber());
  else PictureFormatMarkedDocs().erase(doc.SerialNumber());
}

uint32_t ShownToolbarRows(const TViewOptions& view, const TToolbarRowState& s) {
  // Bit(Help + 1) - 1 sets rows 0 to 28. Once the context rows 10 to 27 are removed below, this
  // leaves rows 0 to 9 and 28, while style 1 keeps just row 7.
  uint32_t rows = view.ToolbarStyle == 1 ? ContextRows() | Bit(ToolbarRow::Custom1) : Bit(ToolbarRow::Help + 1) - 1;
  if (!(s.Customizing && s.ShowAllWhileCustomizing)) rows &= ~ContextRows();
  // Row 14 lies in the context range, so it has to be added after that range was cleared.
  if (!s.Customizing && s.ProjectOpen) rows |= Bit(ToolbarRow::DocumentProject);
  if (view.DocBar && view.DocBarAlign == 0 && !s.DocBarHiddenForSingle) rows |= Bit(ToolbarRow::DocumentBar);
  if (!s.Customizing && s.HasCommandDoc) {
    const auto show = [&rows](bool on, int32_t row) {
      if (on) rows |= Bit(row);
    };
    show(s.EditingHeaderFooter, ToolbarRow::HeaderFooter);
    show(s.ListKind == 1, ToolbarRow::BulletedList);
    show(s.ListKind == 2, ToolbarRow::NumberedList);
    show(s.SideBySide, ToolbarRow::SideBySide);
    show(s.SelectionInOneTable, ToolbarRow::Table);
    show(s.Pictures, ToolbarRow::Picture);
    show(s.HorizontalLines, ToolbarRow::HorizontalLine);
    show(s.TableOfContents, ToolbarRow::TableOfContents);
    show(s.Index, ToolbarRow::Index);
    show(s.Hyperlinks, ToolbarRow::Hyperlink);
    // The three note rows exclude each other: a selection with both kinds gets the combined row
    // alone.
    show(s.Footnotes && !s.Endnotes, ToolbarRow::Footnote);
    show(s.Endnotes && !s.Footnotes, ToolbarRow::Endnote);
    show(s.Footnotes && s.Endnotes, ToolbarRow::FootnoteEndnote);
    show(s.SectionBreakChangeEnabled, ToolbarRow::SectionBreak);
    show(s.Spotlight, ToolbarRow::Spotlight);
    show(s.PrintPreview, ToolbarRow::PrintPreview);
    show(s.BackOrForwardEnabled, ToolbarRow::HyperlinkHistory);
  }
  // Taken out last, so a row the user closed stays away whatever asked for it above.
  return rows & ~s.ClosedRows;
}

bool ScrollBandToNewRow(uint32_t oldRows, uint32_t newRows, bool customizing) {
  if (customizing) return false;
  // Rows that disappear do not count. From rows 0 to 9 to the same plus row 19, added is bit 19
  // and the band scrolls; the way back adds nothing.
  const uint32_t added = newRows & ~oldRows;
  return (added >> ToolbarRow::FirstContext) != 0;
}

bool ShowDocBar(const TViewOptions& view, const TPanelState& s) {
  if (!view.DocBar || DocBarHiddenForSingleDocument(view, s.OpenDocuments, s.Customizing)) return false;
  // Alignment 0 makes the tab bar a row of the band, which may show while customizing; a bar
  // docked elsewhere may not.
  if (s.Customizing && view.DocBarAlign != 0) return false;
  if (!s.HasActiveDoc) return false;
  // As a band row it depends on the toolbars being on at all, not on its own full-screen bit.
  if (view.DocBarAlign == 0) return view.Toolbars != 0;
  return ShownInFullScreen(view, s.FullScreen, FullScreenKeeps::DocBar);
}

bool ShowControlBoard(const TViewOptions& view, const TPanelState& s) {
  return !s.Customizing && view.ControlBoard && s.HasActiveDoc && !s.PrintPreview &&
         ShownInFullScreen(view, s.FullScreen, FullScreenKeeps::ControlBoard) && s.ControlBoardPageEnabled;
}

int32_t BarEdges(int32_t position, bool autoHide, int32_t row, bool docBarRowShown) {
  // Bits 1 left, 2 right, 4 top, 8 bottom. A side band omits the edge on its own side: 14 at the
  // left is all but left, 13 at the right all but right. At the top 3 is left and right, and
  // self-hiding adds the bottom for 11.
  int32_t edges = 3;
  if (position == BandPosition::Left) {
    edges = 14;
  } else if (position == BandPosition::Right) {
    edges = 13;
  } else if (autoHide) {
    edges = 11;
  }
  // For example 14 becomes 6 for the Help row of a left band without a tab bar row.
  if (row == ToolbarRow::Help && position != BandPosition::Top && !docBarRowShown) edges &= ~8;
  return edges;
}

// The mask 7 leaves out the bottom bit, so 14 and 6 match; equal values match too.
bool OnlyBottomEdgeChanged(int32_t oldEdges, int32_t newEdges) { return (oldEdges & 7) == (newEdges & 7); }

// Two rows of 26 with a margin of 2 give 52 + 4 + 1 = 57.
int32_t DocBarHeight(int32_t rows, int32_t rowHeight, int32_t margin) { return rows * rowHeight + 2 * margin + 1; }

// Starts from the window's inner size, adds what full screen frees, then subtracts each part that
// is shown. Both results are written in every case.
void GetDocAreaSize(const TViewOptions& view, const TDocAreaState& s, int32_t& width, int32_t& height) {
  if (s.Maximized) {
    width = s.MaximizedWidth - 2 * s.FrameWidth;
    height = s.MaximizedHeight - s.CaptionHeight - s.MenuHeight - 2 * s.FrameHeight;
  } else {
    width = s.ClientWidth;
    height = s.ClientHeight;
  }
  if (s.FullScreen) {
    height += s.CaptionHeight;
    if ((view.FS_GUI & FullScreenKeeps::Menu) == 0) height += s.MenuHeight - 2;
    if ((view.FS_GUI & FullScreenKeeps::Taskbar) == 0) {
      width += s.MonitorWidth - s.WorkAreaWidth;
      height += s.MonitorHeight - s.WorkAreaHeight;
    }
  }
  // Only value 1 takes room; a self-hiding band (2) does not reduce the area.
  if (view.Toolbars == 1 && ShownInFullScreen(view, s.FullScreen, FullScreenKeeps::Toolbars)) {
    if (s.BandPosition == BandPosition::Top) {
      height -= s.BandHeight;
    } else {
      width -= s.ToolBandWidth;
    }
  }
  if (view.DocBar && ShownInFullScreen(view, s.FullScreen, FullScreenKeeps::DocBar)) {
    // Alignments 3 and 4 are the sides and cost width, other nonzero ones cost height. Alignment 0
    // is a band row and is not subtracted here.
    if (view.DocBarAlign == 3 || view.DocBarAlign == 4) {
      width -= s.Startup ? view.DocBarWidth : s.DocBarWidth;
    } else if (view.DocBarAlign != 0) {
      height -= DocBarHeight(view.DocBarRows, s.DocBarRowHeight, s.DocBarMargin);
    }
  }
  if (view.StatusBar && ShownInFullScreen(view, s.FullScreen, FullScreenKeeps::StatusBar)) height -= s.StatusBarHeight;
  if (view.ControlBoard && ShownInFullScreen(view, s.FullScreen, FullScreenKeeps::ControlBoard) &&
      s.ControlBoardPageEnabled) {
    if (s.Startup || s.ControlBoardWidth < 0) {
      // Before the Control Board has a usable width, it is estimated from its toolbar and the
      // stored extra width, capped at half the monitor: 30 + 250 takes 280 on a monitor 1920 wide.
      width -= std::min(s.MonitorWidth / 2, s.ControlBoardToolbarWidth + view.ControlBoardWidthEx);
    } else {
      width -= s.ControlBoardWidth;
    }
  }
}

}  // namespace tessarin
