// UiRefreshBand.h — the decisions a refresh takes about the parts around the documents, apart
// from the widgets that carry them out: whether the command band hides itself and when, which
// toolbar rows it shows, the edges its bars draw, whether the document tab bar and the Control
// Board show, and how much room is left for the document windows.
#pragma once
#include <cstdint>

#include "platform/Geometry.h"
#include "ui/toolbars/BandPosition.h"

namespace tessarin {

class TDoc;
struct TViewOptions;

// "FS_GUI": what stays in full-screen mode.
namespace FullScreenKeeps {
enum : uint8_t { Menu = 0x01, Toolbars = 0x02, ControlBoard = 0x10, DocBar = 0x20, StatusBar = 0x40, Taskbar = 0x80 };
}  // namespace FullScreenKeeps

// "View" "Flags" bits that the refresh reads.
namespace ViewFlag {
enum : uint32_t { HideSingleDocBar = 0x100, SideDocBarList = 0x800 };
}  // namespace ViewFlag

// The toolbar rows of the band.
namespace ToolbarRow {
enum : int32_t { Custom1 = 7, FirstContext = 10, HyperlinkHistory = 10, Hyperlink = 11, TableOfContents = 12,
                 Index = 13, DocumentProject = 14, HeaderFooter = 15, BulletedList = 16, NumberedList = 17,
                 SideBySide = 18, Table = 19, Picture = 20, HorizontalLine = 21, Footnote = 22, Endnote = 23,
                 FootnoteEndnote = 24, SectionBreak = 25, Spotlight = 26, PrintPreview = 27, LastContext = 27,
                 Help = 28, DocumentBar = 29, Count = 30 };
}  // namespace ToolbarRow

// Off full screen everything shows; in it only what "FS_GUI" keeps.
bool ShownInFullScreen(const TViewOptions& view, bool fullScreen, uint8_t part);

// The band hides itself: "Toolbars" 2, or full screen without the toolbars; never while the
// toolbars are being customized.
bool IsToolbarAutoHide(const TViewOptions& view, bool fullScreen, bool customizing);

struct TAutoHideState {
  bool Customizing = false;
  bool BarsCalledOut = false;   // a hot key or command needs one of the band's controls
  bool Startup = false;
  bool ApplicationActive = true;
  bool MainWindowEnabled = true;
  bool MouseOperation = false;  // a mouse operation runs in the active document
  int32_t Position = BandPosition::Top;
  TPoint Mouse;                 // in the main window's client coordinates
  int32_t ClientWidth = 0;
  int32_t ClientHeight = 0;
  int32_t MonitorWidth = 0;
  int32_t MonitorHeight = 0;
  int32_t FrameWidth = 4;       // the sizing frame's width
  bool BandExists = false;
  bool BandVisible = false;
  TRect BandRect;               // in client coordinates
  bool BandInactive = true;     // no menu or drop-down of it open, no popup of it, no focus in it
};
// True when the self-hiding band is to be hidden now; the strips along the window's edge call it
// out, and it stays while the mouse is near it or it is in use.
bool ShouldHideToolBand(const TAutoHideState& state);

struct TToolbarRowState {
  uint8_t ToolbarStyle = 0;     // 0 tool band, 1 classic toolbars
  bool Customizing = false;
  bool ShowAllWhileCustomizing = false;
  bool ProjectOpen = false;
  bool DocBarHiddenForSingle = false;  // DocBarHiddenForSingleDocument
  bool HasCommandDoc = false;
  bool EditingHeaderFooter = false;
  int32_t ListKind = 0;         // at the selection's paragraph: 0 none, 1 bullet level, 2 numbered
  bool SideBySide = false;
  bool SelectionInOneTable = false;
  bool Pictures = false;        // selected, and the document's picture-format mark clear
  bool HorizontalLines = false;
  bool TableOfContents = false;
  bool Index = false;
  bool Hyperlinks = false;
  bool Footnotes = false;
  bool Endnotes = false;
  bool SectionBreakChangeEnabled = false;
  bool Spotlight = false;
  bool PrintPreview = false;
  bool BackOrForwardEnabled = false;
  uint32_t ClosedRows = 0;      // rows the user closed
};
// A document's picture-format mark: while it is set, the pictures in its selection do not bring
// the Picture toolbar onto the band. Clear for every document until set; documents are told
// apart by their serial numbers, which are never given twice.
bool PictureFormatMark(const TDoc& doc);
void SetPictureFormatMark(const TDoc& doc, bool on);

// Bit i for toolbar row i.
uint32_t ShownToolbarRows(const TViewOptions& view, const TToolbarRowState& state);
// A context row (10-29) newly shown brings the band's end into view, except while customizing.
bool ScrollBandToNewRow(uint32_t oldRows, uint32_t newRows, bool customizing);

// The tab bar is not wanted while only one document is open.
bool DocBarHiddenForSingleDocument(const TViewOptions& view, int32_t openDocuments, bool customizing);

struct TPanelState {
  bool FullScreen = false;
  bool Customizing = false;
  bool HasActiveDoc = false;
  bool PrintPreview = false;
  int32_t OpenDocuments = 0;
  bool ControlBoardPageEnabled = true;  // at least one page is not disabled
};
bool ShowDocBar(const TViewOptions& view, const TPanelState& state);
bool ShowControlBoard(const TViewOptions& view, const TPanelState& state);

// The `Edges` of every bar of a visible band (1 left, 2 right, 4 top, 8 bottom).
int32_t BarEdges(int32_t position, bool autoHide, int32_t row, bool docBarRowShown);
// A bar whose left, right and top edges stay repaints only its bottom rows.
bool OnlyBottomEdgeChanged(int32_t oldEdges, int32_t newEdges);

struct TDocAreaState {
  bool Maximized = false;
  int32_t ClientWidth = 0;
  int32_t ClientHeight = 0;
  int32_t MaximizedWidth = 0;   // of a maximised window, frame included
  int32_t MaximizedHeight = 0;
  int32_t FrameWidth = 4;
  int32_t FrameHeight = 4;
  int32_t CaptionHeight = 23;
  int32_t MenuHeight = 20;
  bool FullScreen = false;
  int32_t MonitorWidth = 0;
  int32_t MonitorHeight = 0;
  int32_t WorkAreaWidth = 0;
  int32_t WorkAreaHeight = 0;
  int32_t BandPosition = BandPosition::Top;
  int32_t ToolBandWidth = 0;    // of a band at a side
  int32_t BandHeight = 0;       // of a band at the top
  int32_t DocBarRowHeight = 26;
  int32_t DocBarMargin = 2;
  int32_t DocBarWidth = 0;      // of the tab bar at a side, as it stands
  bool Startup = false;
  int32_t StatusBarHeight = 0;
  bool ControlBoardPageEnabled = true;
  int32_t ControlBoardWidth = -1;  // -1 while it does not exist
  int32_t ControlBoardToolbarWidth = 0;
};
// The height of a tab bar docked at the top or the bottom.
int32_t DocBarHeight(int32_t rows, int32_t rowHeight, int32_t margin);
// The room for document windows.
void GetDocAreaSize(const TViewOptions& view, const TDocAreaState& state, int32_t& width, int32_t& height);

}  // namespace tessarin
