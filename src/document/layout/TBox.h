// TBox.h — the box tree of laid-out pages: a page box at the root, section, column, area, text,
// table and cell boxes below it. Boxes come from one free pool per kind; they refer to the
// lines of paragraphs (which stay owned by their paragraphs) and own their children.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "document/layout/TPage.h"
#include "document/model/DocPos.h"
#include "document/model/TCompoundFragment.h"
#include "platform/Geometry.h"

namespace tessarin {

class ICanvas;
class ILineBoxes;
class TDoc;
class TField;
class TLine;
class TSection;
struct TCellRecord;
class TTableRow;
class TPage;

namespace BoxKind {
enum : uint8_t { Box = 0, Cell = 1, Table = 2, Page = 3, Count = 4 };
}  // namespace BoxKind

namespace BoxFlag {
enum : uint16_t {
  Section = 1,
  Column = 2,
  Area = 4,  // children are stacked
  Text = 8,  // holds lines
  Table = 16,
  Cell = 32,
  CellStarts = 64,     // the cell starts in this table part
  CellComplete = 128,  // the cell's content ends in this table part
  FirstRow = 256,      // first row of this table part
  RowEnd = 512,        // holds the row-end mark after the last cell
  MergedContinuation = 1024,
  TableStarts = 2048,
  TableEnds = 4096,
};
}  // namespace BoxFlag

// One bit per story number 0..7.
using TStorySet = uint8_t;
namespace StorySet {
enum : TStorySet { Main = 1, Footnotes = 2, Endnotes = 4, TextAndNotes = 7, HeadersFooters = 8 };
}  // namespace StorySet
constexpr uint8_t AnyStory = 255;  // a box of any story passes every set
constexpr int32_t FreeHeight = 0x7FFFFFFF;

inline bool StoryInSet(uint8_t story, TStorySet set) { return story == AnyStory || (story < 8 && (set >> story) & 1); }

// Rectangles and insets are twips relative to the parent's top-left corner; the pixel values
// are the same at the current zoom, filled by the painter.
class TBox {
public:
  TBox() = default;
  TBox(const TBox&) = delete;
  TBox& operator=(const TBox&) = delete;
  // Takes the box pointer from its lines and destroys the children.
  virtual ~TBox();

  TDoc* Doc = nullptr;
  uint8_t Kind = BoxKind::Box;
  TBox* Parent = nullptr;
  TPage* Page = nullptr;
  uint16_t Flags = 0;
  uint8_t Story = AnyStory;
  std::vector<TBox*> Children;  // owned
  std::vector<TLine*> Lines;    // borrowed; a slot may be null after its line was taken back
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  int32_t PixelLeft = 0, PixelTop = 0, PixelRight = 0, PixelBottom = 0;
  int32_t HeightLimit = FreeHeight;
  int32_t InsetLeft = 0, InsetTop = 0, InsetRight = 0, InsetBottom = 0;
  int32_t PixelInsetLeft = 0, PixelInsetTop = 0, PixelInsetRight = 0, PixelInsetBottom = 0;
  int32_t ColumnLineHeight = 0;
  int32_t ColumnIndex = -1;
  int32_t LastBoxReserve = 0;
  int32_t UsedHeight = 0;
  int32_t HitDistanceX = 0, HitDistanceY = 0, HitDepth = 0;

  bool HasFlag(uint16_t flag) const { return (Flags & flag) != 0; }
  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Bottom - Top; }
  // Height between the insets.
  int32_t InnerHeight() const { return Bottom - Top - InsetTop - InsetBottom; }
  int32_t InnerWidth() const { return Right - Left - InsetLeft - InsetRight; }

  // Frees every child (last first) and empties the child list.
  void ClearChildren();
  // Asks the parent for room to make child taller by extra twips; true when it was granted
  // (always with force). granted receives what the box grew by.
  static bool GrowBy(TBox* parent, TBox& box, int32_t extra, bool force, int32_t& granted);
  void StackChildren();
  void CenterChildren();
  void StackChildrenFromBottom();
  // Twips available to the lines of the paragraph in this box.
  int32_t GetTextWidth(int32_t par) const;
  // The base point plus the pixel origins of the box and its ancestors below stop.
  TPoint GetOriginWithin(TPoint base, const TBox* stop) const;
  TPoint GetScreenOrigin(TPoint base) const { return GetOriginWithin(base, nullptr); }
  TPoint GetOriginInPage(TPoint base) const;

  TBox* FindColumnBox();
  TBox* FindCellBox();
  TBox* FindTableBox();
  TBox* FindColumnOrHeaderArea();
  // The area of that story in the box's column, appended when it has none.
  TBox* GetNoteArea(uint8_t story);
  bool IsEmpty() const;
  bool IsAtTop();
  bool HasAncestor(const TBox* other) const;
  bool LinesWithin(TStorySet stories, const TDocRange& range) const;
  TLine* FindFirstLine(TStorySet stories) const;
  TLine* FindLastLine(TStorySet stories) const;
  std::vector<TLine*> GetLines(TStorySet stories) const;
  int32_t CountLines(TStorySet stories) const;
  bool IsCellSelected() const;
  // Paints the box and everything in it with its top-left corner at (x, y). With a fragment only
  // the lines near its ranges are painted again (BoxPaint.cpp).
  void Paint(ICanvas& dc, int32_t x, int32_t y, TCompoundFragment* fragment = nullptr);
  // The pixel rectangles of this box and every box below it at the document's zoom, with the
  // handle squares of table parts.
  void CalcPixelRects();
  // Depth-first, children last first; with a filter, boxes of other stories are skipped.
  static TBox* FindBoxAtPoint(TBox& root, int32_t x, int32_t y, TStorySet filter, bool useFilter,
                              bool acceptEmpty);

  uint32_t Stamp = 0;  // scratch of snapshot restoring
};

class TCellBox : public TBox {
public:
  int32_t CellIndex = 0;  // -1 for the end-of-row box
  TDocRange CellRange = NullRange;
  TCellRecord* CellRecord = nullptr;  // in Row's cell records
  int32_t LastMergedRow = 0;
  TTableRow* Row = nullptr;
  TDocRange RowRange = NullRange;

  void AlignContent();
  // Twips from the row record; NoCellEdge (TableQueries.h) twice for the end-of-row box.
  void GetCellEdges(int32_t& left, int32_t& right) const;
};

class TTableBox : public TBox {
public:
  int32_t TableStartPar = 0;
  TRect TableRect;  // twips: the union of its plain cell boxes
  TRect TableRectPx;
  TRect HandleSquarePx;
  TRect ResizeSquarePx;
  int32_t HeaderRowCount = 0;
  int32_t HeaderBandHeight = 0;
  int32_t LastHeaderPar = 0;

  void ClearHeaderData();
};

// What trial layout restores: four numbers per box and the pending notes.
struct TBoxRecord {
  TBox* Box = nullptr;
  int32_t LineCount = 0;
  int32_t Top = 0;  // stacking moves boxes, so the top comes back too
  int32_t Bottom = 0;
  int32_t UsedHeight = 0;
};
struct TPageSnapshot {
  std::vector<TBoxRecord> Records;  // each box before its children, children last first
  int32_t FootnoteNumber = 0;
  int32_t EndnoteNumber = 0;
  TFragmentPtr FootnoteRanges;
  TFragmentPtr EndnoteRanges;
};

class TPage : public TBox {
public:
  TPage();
  ~TPage() override;

  int32_t PageIndex = 0;
  TSection* Section = nullptr;  // governs the page parameters
  TField* HeaderObject = nullptr;
  TField* FooterObject = nullptr;
  TBox* HeaderArea = nullptr;  // among the children
  TBox* FooterArea = nullptr;
  int32_t FootnoteNumber = 0;  // the next note references on the page receive these
  int32_t EndnoteNumber = 0;
  TFragmentPtr FootnoteRanges;  // notes waiting to be placed
  TFragmentPtr EndnoteRanges;
  std::vector<std::unique_ptr<TPageSnapshot>> Snapshots;

  void PushSnapshot();
  // Back to the top snapshot, which stays on the stack.
  void RestoreSnapshot();
  void DropSnapshot();
  // Frees the snapshot wherever it stands on the stack; the boxes stay as they are.
  void FreeSnapshot(TPageSnapshot* snapshot);

  // Where the text may start and end on the page: below the header area and above the footer
  // area, within the margins. However tall a header or footer grows, the text keeps the middle
  // third of the room between the margins, so that every page moves the text on.
  int32_t TextTopLimit() const;
  int32_t TextBottomLimit() const;
  int32_t GetLineNumber(const TLine& line) const;
  TSection* GetSection() const;
  void ClearEditedHeaderFooter();
  // The header or footer box that shows the area on this page; nullptr when the page shows none.
  TBox* AreaBoxOf(const TField& area) const;
  void RelayoutHeaderFooter(TField& area);
  void ClearNoteRanges();
};

// Takes a box of that kind from its pool (or makes one) and resets it under parent; a page
// box is given the document in place of a parent.
TBox* CreateBox(TBox* parent, uint8_t kind);
TPage* CreatePage(TDoc& doc);
// Lines leave the box, children are freed, and the box returns to its kind's pool.
void FreeBox(TBox* box) noexcept;
// Takes the child out of its parent's child list and frees it.
void RemoveAndFreeBox(TBox* box) noexcept;
// The number of boxes of a kind waiting in the pool, for tests.
size_t PooledBoxCount(uint8_t kind);

// The box tree's answer to line breaking's questions about slots; install it in
// LineBreakingServices().Boxes.
ILineBoxes& BoxTreeLineBoxes();

// The table layout places a table of the range into the box, calling LayoutBox for each cell,
// and moves the range behind what it placed. flags are LayoutBox's result flags so far; when
// the box is full or nothing more fits the answer is LayoutBox's whole result (a keep-with-next
// chain the table gave back restores the flags of its start), else AllPlaced. Installed by the
// table layout; without it tables are laid out as plain paragraphs.
class ITableLayout {
public:
  virtual ~ITableLayout() = default;
  virtual uint32_t LayoutTable(TBox& box, TDocRange& range, uint32_t flags) = 0;
  // Every paragraph that ends a cell of the table that holds the last line is placed.
  virtual bool TableCellsPlaced(TDoc& doc, const TLine& lastLine) = 0;
};
ITableLayout* TableLayout();
void SetTableLayout(ITableLayout* layout);

}  // namespace tessarin
