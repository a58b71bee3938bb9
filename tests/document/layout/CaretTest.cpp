// The caret of a laid-out document: its shape, its place in the view, the go-to-position entry
// points, scrolling it into view and the visibility of ranges, on the fake measurer's numbers.
//
// Pages are 336 × 352 pixels with margins of 120 pixels left and 96 at the top, stacked 10
// pixels apart; the text column is 96 pixels (12 characters of 8 pixels) wide and a plain line
// 16 pixels high, so that text starts at (120, 96) on the first page and (120, 458) on the
// second. The line's ascent is 13 pixels and its screen font's 12, so a caret 16 pixels high
// starts a pixel below the line's top.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/layout/Caret.h"
#include "document/layout/LineBreaking.h"
#include "document/layout/CaretServices.h"
#include "document/layout/PageArrangement.h"
#include "document/layout/ViewMetrics.h"
#include "document/layout/PaginationFixture.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/TDocSelection.h"
#include "foundation/Errors.h"
#include "foundation/TCaretBitmap.h"
#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"
#include "platform/ICanvas.h"
#include "support/FakeLayoutUpdate.h"
#include "support/TableBuilder.h"

namespace tessarin::test {
namespace {

constexpr int32_t PageWidthPx = 336;
constexpr int32_t PageHeightPx = 352;  // ten lines
constexpr int32_t PageGap = 10;

// Plays both the document window and the caret host. What the window reports comes from public
// fields a test may change at any time, and what the document does to the caret is kept as text in
// Log, in call order, so that one string comparison checks both the calls and their sequence.
class TFakeCaretWindow final : public IDocWindow, public ICaretWindow {
public:
  explicit TFakeCaretWindow(TDoc& doc) : FDoc(doc) {}

  // Deletes the object itself, so it must live on the heap and no smart pointer may still own it
  // when this is called.
  void DetachAndClose() override { delete this; }

  bool HasFocus() override { return Focus; }
  TPixelSize TextAreaSize() override { return Area; }
  TPoint TextAreaOrigin() override { return AreaOrigin; }
  // Only the presence of a shape is logged. Its picture is checked through CaretBitmap() instead.
  void CreateCaret(int32_t width, int32_t height, const TCaretBitmap* shape) override {
    Log.push_back("create " + std::to_string(width) + "x" + std::to_string(height) + (shape ? " shaped" : ""));
  }
  void DestroyCaret() override { Log.push_back("destroy"); }
  void MoveCaret(TPoint point) override {
    Log.push_back("move " + std::to_string(point.X) + "," + std::to_string(point.Y));
  }
  void ShowCaret() override { Log.push_back("show"); }
  // Keeps the origin as it was asked for, but gives the view the clamped one, so Scrolls and the
  // view's origin can differ.
  void ScrollTo(TPoint origin) override {
    Scrolls.push_back(origin);
    FDoc.View().SetScrollOriginDirect(ClampedOrigin(origin));
  }
  TPoint ClampedOrigin(TPoint origin) override {
    const TPixelSize extent = FDoc.View().Extent();
    // The upper bound is applied first and zero last, so an extent smaller than the window gives 0
    // and not a negative origin: a 336-pixel page in a 400-pixel window yields max(0, min(x, -64))
    // = 0.
    origin.X = std::max(0, std::min(origin.X, extent.Width - Area.Width));
    origin.Y = std::max(0, std::min(origin.Y, extent.Height - Area.Height));
    return origin;
  }
  void Repaint() override { ++Repaints; }
  void CancelMouseModes() override { ++Cancels; }
  bool MouseTracking() override { return Tracking; }
  bool AtLineEnd() override { return LineEnd; }
  int32_t ToolbarBandOverlap() override { return Band; }
  int32_t PaddedBorderWidth() override { return Border; }

  bool Focus = false;
  TPixelSize Area{400, 300};
  // Unequal and not zero, so that expected positions show whether the text area's origin was
  // added, and to the right axis: a caret at (135, 97) in the view is moved to (140, 104) in the
  // window.
  TPoint AreaOrigin{5, 7};
  bool Tracking = false;
  bool LineEnd = false;
  int32_t Band = 0;
  int32_t Border = 0;
  std::vector<std::string> Log;
  std::vector<TPoint> Scrolls;
  int32_t Repaints = 0;
  int32_t Cancels = 0;

private:
  TDoc& FDoc;
};

class TFakeCaretWindows final : public IDocWindowFactory {
public:
  std::unique_ptr<IDocWindow> CreateDocWindow(TDoc& doc) override {
    auto window = std::make_unique<TFakeCaretWindow>(doc);
    // Does not own the window. The pointer is good only as long as the window created last lives.
    Last = window.get();
    return window;
  }
  TFakeCaretWindow* Last = nullptr;
};

class TCaretTest : public TPaginationTest {
protected:
  void SetUp() override {
    TPaginationTest::SetUp();
    CreateOptionsHolder();
    // Has to be in place before a test opens a document, because Window() relies on the document's
    // window having come from this factory.
    DocServices().Windows = &FWindows;
    CreateCaretBitmap();
    // Fixes the width that the expected numbers are built on, whatever the machine's own setting:
    // plain carets are 2 pixels wide, slanted ones 2 plus one less than their steps.
    SetSystemCaretWidth(2);
  }
  void TearDown() override {
    // The document goes first, while the services, options and caret bitmap it was used with still
    // exist.
    FDoc.reset();
    FreeCaretBitmap();
    // Also drops the pointer to FWindows, which is a member of this fixture and would dangle once
    // the test object is gone.
    DocServices() = {};
    FreeOptionsHolder();
    TPaginationTest::TearDown();
  }

  // A document with a window, pages of ten lines, nothing laid out yet.
  TDoc& Open(std::string_view main) {
    // Replaces the document of an earlier call, so references to that document are dead
    // afterwards. Loops over cases therefore take both the document and Window() afresh in each
    // round.
    FDoc = std::make_unique<TDoc>(false);
    FDoc->SetState(DocState::FreeWindowAtOnce, true);
    FBuilder.Fill(*FDoc, {std::string(main), {}, {}, {}});
    SetPages(*FDoc, 10);
    FDoc->SetState(CaretState::CaretFormatFromPosition, true);
    return *FDoc;
  }
  TFakeCaretWindow& Window() { return *FWindows.Last; }

  // Stands for the window's arrangement: the laid-out pages one below the other at the left.
  static void Arrange(TDoc& doc) {
    TPageArrangement arrangement;
    int32_t top = 0;
    for (int32_t i = 0; i < doc.PageCount(); ++i) {
      TPage& page = doc.Page(i);
      CalcPixelRects(page, doc.View());
      // Set after CalcPixelRects so that this stacked position is the one that stands. Page tops
      // come out as 0, 362, 724 and so on.
      page.PixelLeft = 0;
      page.PixelTop = top;
      page.PixelRight = PageWidthPx;
      page.PixelBottom = top + PageHeightPx;
      arrangement.PageRects.push_back({0, top, PageWidthPx, top + PageHeightPx});
      arrangement.RowTops.push_back(top);
      top += PageHeightPx + PageGap;
    }
    // The height includes the gap below the last page: four pages give 4 * 362 = 1448 pixels.
    // ClampedOrigin takes its scrolling limit from this extent.
    arrangement.Extent = {PageWidthPx, top};
    doc.View().SetExtent(arrangement.Extent);
    doc.SetPageArrangement(arrangement);
  }
  // Pages have to exist before they can be arranged, so pagination comes first. Anything that
  // paginates afterwards leaves this arrangement as it was.
  static void LayOut(TDoc& doc) {
    PaginateAll(doc);
    Arrange(doc);
  }

  static std::string Describe(const TDocPos& pos) {
    return std::to_string(pos.Par) + ":" + std::to_string(pos.Offset) + " line " + std::to_string(pos.Line) +
           " page " + std::to_string(pos.Page);
  }
  // An empty log gives an empty string, which is how the tests state that the caret was not
  // touched.
  static std::string Join(const std::vector<std::string>& log) {
    std::string text;
    for (const std::string& entry : log) text += (text.empty() ? "" : "; ") + entry;
    return text;
  }

  TFakeCaretWindows FWindows;
};

// The expected numbers follow from rounding up to groups of four rows. Height 17 needs 5 steps,
// and the width is 2 + 5 - 1 = 6. The offset to the left is 1 for a plain caret and grows by one
// for every started four rows of descent: descent 4 gives 2, descent 5 gives 3.
TEST(CaretShapeTest, ItalicCaretSlantsOnePixelPerFourRows) {
  struct TCase {
    int32_t height;
    bool italic;
    int32_t descent;
    int32_t width, xOffset, steps;
  } const cases[] = {
      {16, false, 3, 2, 1, 0},
      {0, false, 0, 2, 1, 0},  // never less than a pixel high
      {13, true, 3, 5, 2, 4},  // four steps: three pixels wider than a plain caret
      {16, true, 5, 5, 3, 4},
      {17, true, 4, 6, 2, 5},
      {1, true, 0, 2, 1, 1},
  };
  for (const TCase& c : cases) {
    const TCaretShape shape = ComputeCaretShape(c.height, c.italic, c.descent, 2);
    EXPECT_EQ(shape.Width, c.width) << "height " << c.height << " italic " << c.italic;
    EXPECT_EQ(shape.XOffset, c.xOffset) << "height " << c.height << " italic " << c.italic;
    EXPECT_EQ(shape.Steps, c.steps) << "height " << c.height << " italic " << c.italic;
    EXPECT_EQ(shape.Height, std::max(1, c.height));
  }
}

// The steps are counted from the bottom: of 13 rows the lower twelve form three full groups of
// four, and the single row left over at the top makes the fourth step.
TEST(CaretShapeTest, SlantedCaretPictureRisesToTheRight) {
  TCaretBitmap bitmap;
  PaintCaretShape(bitmap, ComputeCaretShape(13, true, 3, 2), 2);
  std::string rows;
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    // The mask leaves the top byte out of the comparison, so only the colour decides whether a
    // pixel counts as set.
    for (int32_t x = 0; x < bitmap.Width(); ++x) rows += (bitmap.Bitmap().Pixel(x, y) & 0xFFFFFF) != 0 ? '#' : '.';
    rows += '/';
  }
  EXPECT_EQ(rows,
            "...##/..##./..##./..##./..##./.##../.##../.##../.##../##.../##.../##.../##.../");
}

TEST_F(TCaretTest, CaretStandsAtTheCharacterOnItsLineAndPage) {
  struct TCase {
    const char* name;
    std::string text;
    int32_t par, offset, lineHint;
    int32_t x, y, width, height;
  } const cases[] = {
      {"line start", "abcdef\n", 0, 0, 0, 119, 97, 2, 16},
      {"after three characters", "abcdef\n", 0, 3, 0, 143, 97, 2, 16},
      {"soft line start shows at the end of the line above", Lines(2), 0, 11, 0, 207, 97, 2, 16},
      {"unless the hint names the lower line", Lines(2), 0, 11, 1, 119, 113, 2, 16},
      {"second page", Lines(10) + "abc\n", 1, 1, 0, 127, 459, 2, 16},
      {"raised text keeps the caret on the line", "{up3}abc\n", 0, 1, 0, 127, 97, 2, 16},
      {"italic ten-point text", "{i1}{sz20}abc\n", 0, 1, 0, 124, 97, 5, 13},
  };
  for (const TCase& c : cases) {
    TDoc& doc = Open(c.text);
    LayOut(doc);
    // The flags are the third argument and the line hint the fourth. Both are plain integers, so
    // swapping them would still compile.
    doc.SetCaretAt(c.par, c.offset, 0, c.lineHint);
    const TCaretRecord& caret = doc.CaretRecord();
    EXPECT_EQ(caret.Pos.X, c.x) << c.name;
    EXPECT_EQ(caret.Pos.Y, c.y) << c.name;
    EXPECT_EQ(caret.Width, c.width) << c.name;
    EXPECT_EQ(caret.Height, c.height) << c.name;
  }
}

TEST_F(TCaretTest, ScriptCaretIsAsHighAsTheSmallText) {
  TDoc& doc = Open("ab{script1}cd{script2}ef{script0}gh\n");
  LayOut(doc);
  doc.SetCaretAt(0, 1, 0, 0);
  const TCaretRecord plain = doc.CaretRecord();
  // Offsets 3 and 5 lie between two characters of the same script, so the result does not depend
  // on which neighbour the caret takes its height from.
  doc.SetCaretAt(0, 3, 0, 0);
  const TCaretRecord super = doc.CaretRecord();
  doc.SetCaretAt(0, 5, 0, 0);
  const TCaretRecord sub = doc.CaretRecord();
  EXPECT_LT(super.Height, plain.Height);
  EXPECT_EQ(sub.Height, super.Height);
  // Superscript reaches the top of full-size text, subscript its bottom, within the rounding of
  // the reduced font's metrics.
  EXPECT_NEAR(super.Pos.Y, plain.Pos.Y, 1);
  EXPECT_NEAR(sub.Pos.Y + sub.Height, plain.Pos.Y + plain.Height, 1);
}

// The mark of "abc" is the character at offset 3, so offset 4 lies behind it and the caret steps
// back to 3. A line break at offset 2 is different: offset 3 is a real place at the start of the
// next line and is kept.
TEST_F(TCaretTest, CaretMovesInFrontOfMarksBeforeIt) {
  struct TCase {
    const char* name;
    std::string text;
    int32_t offset, flags;
    int32_t expected;
  } const cases[] = {
      {"behind the paragraph mark", "abc\n", 4, 0, 3},
      {"offset past the paragraph's end", "abc\n", 99, 0, 3},
      {"kept where given", "abc\n", 4, CaretFlag::KeepOffset, 4},
      {"after a line break the next line starts", "ab{line}cd\n", 3, 0, 3},
      {"negative offset", "abc\n", -5, 0, 0},
  };
  for (const TCase& c : cases) {
    TDoc& doc = Open(c.text);
    LayOut(doc);
    doc.SetCaretAt(0, c.offset, c.flags, 0);
    EXPECT_EQ(doc.Caret().Offset, c.expected) << c.name;
  }
}

TEST_F(TCaretTest, CaretWithASelectionStaysBehindAMarkUnlessTheMouseTracks) {
  for (const bool tracking : {false, true}) {
    TDoc& doc = Open("abc\ndef\n");
    LayOut(doc);
    Window().Tracking = tracking;
    SetSelection(doc, 0, 1, 0, 4, 0);
    ASSERT_TRUE(HasSelection(doc));
    TDocPos pos{0, 4, 0, 0};
    // SetCaretPos takes a whole position, so line and page are filled in first. SetCaretAt starts
    // from paragraph and offset alone.
    doc.LocatePosition(pos, false);
    doc.SetCaretPos(pos, 0);
    EXPECT_EQ(doc.Caret().Offset, tracking ? 3 : 4) << "tracking " << tracking;
    EXPECT_TRUE(HasSelection(doc));
    // Once the selection is gone nothing holds the caret behind the mark, so it ends at 3 in both
    // rounds.
    doc.SetCaretPos(pos, CaretFlag::CollapseSelection);
    EXPECT_FALSE(HasSelection(doc));
    EXPECT_EQ(doc.Caret().Offset, 3);
  }
}

TEST_F(TCaretTest, CaretSkipsCellsThatContinueAVerticalMerge) {
  // Three rows of two cells, the first cell merged down over all three:
  //   0 A | 1 B | 2 end | 3 (merged) | 4 C | 5 end | 6 (merged) | 7 D | 8 end | 9 End
  TTableBuilder tables;
  // Marks the first cell of all three rows as merged; the next line makes the one in r0 the start
  // of the merge. Only the first cells of r1 and r2, paragraphs 3 and 6, are then continuations.
  for (const char* name : {"r0", "r1", "r2"}) tables.Row(name, {1440, 2880}).Format.Cells[0].VMerged = 1;
  tables.RowByName("r0").Format.Cells[0].VMergeFirst = 1;
  std::unique_ptr<TDoc> doc = tables.Build("[[A{cell}B{cell}{row r0}{cell}C{cell}{row r1}{cell}D{cell}{row r2}]]End\n");
  SetPages(*doc, 10);
  struct TCase {
    int32_t par, offset;
    int32_t toPar, toOffset;
  } const cases[] = {{3, 0, 4, 0}, {6, 0, 7, 0}, {4, 1, 4, 1}, {0, 1, 0, 1}};
  for (const TCase& c : cases) {
    doc->SetCaretAt(c.par, c.offset, CaretFlag::KeepOffset, 0);
    EXPECT_EQ(doc->Caret().Par, c.toPar) << "from " << c.par;
    EXPECT_EQ(doc->Caret().Offset, c.toOffset) << "from " << c.par;
  }
  doc.reset();
}

TEST_F(TCaretTest, LocatingPaginatesOnlyUpToThePosition) {
  std::string text;
  for (int32_t i = 0; i < 40; ++i) text += Lines(4);
  TDoc& doc = Open(text);
  SetPages(doc, 8);
  TDocPos pos{9, 23, 0, 0};
  doc.LocatePosition(pos, false);
  EXPECT_EQ(Describe(pos), "9:23 line 2 page 4");
  EXPECT_TRUE(IsParagraphLaidOut(doc, 9));
  EXPECT_FALSE(doc.HasState(DocState::PaginationComplete));
  EXPECT_LT(doc.PageCount(), 8);
  // The state marks a search in progress and must be off again on return.
  EXPECT_FALSE(doc.HasState(CaretState::LocatingPositions));

  // A soft line start shows at the end of the upper line unless the hint names the lower one;
  // a hint beyond the offset's line is not trusted.
  pos = {9, 11, 0, 3};
  doc.LocatePosition(pos, false);
  EXPECT_EQ(Describe(pos), "9:11 line 0 page 4");
  pos = {9, 11, 0, 1};
  doc.LocatePosition(pos, false);
  EXPECT_EQ(Describe(pos), "9:11 line 1 page 4");
}

TEST_F(TCaretTest, PrevCharPosCrossesParagraphsAndStopsAtTheStart) {
  TDoc& doc = Open("abc\nde\n");
  struct TCase {
    TDocPos from;
    bool moved;
    int32_t par, offset;
  } const cases[] = {{{0, 2}, true, 0, 1}, {{1, 0}, true, 0, 3}, {{0, 0}, false, 0, 0}};
  for (const TCase& c : cases) {
    TDocPos pos = c.from;
    EXPECT_EQ(doc.PrevCharPos(pos), c.moved) << Describe(c.from);
    EXPECT_EQ(pos.Par, c.par) << Describe(c.from);
    EXPECT_EQ(pos.Offset, c.offset) << Describe(c.from);
  }
}

TEST_F(TCaretTest, FocusedWindowGetsItsCaretAgainOnlyWhenSomethingChanged) {
  TDoc& doc = Open("abcdef\n{i1}ghi\n");
  LayOut(doc);
  // Focus is given only after layout, so the log holds nothing but what the first SetCaretAt
  // causes.
  Window().Focus = true;
  doc.SetCaretAt(0, 2, 0, 0);
  EXPECT_EQ(Join(Window().Log), "destroy; create 2x16; move 140,104; show");

  Window().Log.clear();
  // With this flag an unchanged caret causes no window calls at all. ForceRefresh overrides that
  // once and is cleared by the refresh.
  doc.SetCaretAt(0, 2, CaretFlag::RestsWhereShown, 0);
  EXPECT_EQ(Join(Window().Log), "");
  doc.SetState(CaretState::ForceRefresh, true);
  doc.SetCaretAt(0, 2, CaretFlag::RestsWhereShown, 0);
  EXPECT_EQ(Join(Window().Log), "destroy; create 2x16; move 140,104; show");
  EXPECT_FALSE(doc.HasState(CaretState::ForceRefresh));

  Window().Log.clear();
  doc.SetCaretAt(1, 1, 0, 0);
  // The slanted caret is 5 pixels wide and starts 2 pixels left of the character edge: 120 + 8 - 2
  // + 5 = 131 across, and 96 + 16 + 1 + 7 = 120 down.
  EXPECT_EQ(Join(Window().Log), "destroy; create 5x16 shaped; move 131,120; show");
  EXPECT_EQ(CaretBitmap().Width(), 5);
  EXPECT_EQ(CaretBitmap().Height(), 16);

  Window().Log.clear();
  Window().Focus = false;
  // The document's caret still moves, but a window without focus gets no caret calls, not even a
  // destroy.
  doc.SetCaretAt(0, 1, 0, 0);
  EXPECT_EQ(Join(Window().Log), "");
}

TEST_F(TCaretTest, CaretTakesTheFormatAtItsPlace) {
  TDoc& doc = Open("ab{b1}cd\n");
  LayOut(doc);
  doc.SetCaretAt(0, 3, 0, 0);
  EXPECT_EQ(doc.CurCharFormat()[CharValue::Bold], 1);
  // With this state set, moving into the plain "ab" leaves the current format bold, although the
  // place itself is not.
  doc.SetState(CaretState::KeepCurrentFormat, true);
  doc.SetCaretAt(0, 1, 0, 0);
  EXPECT_EQ(doc.CurCharFormat()[CharValue::Bold], 1);
}

TEST_F(TCaretTest, ToggledCaretInvertsItsPictureAndRestoresTheWindow) {
  TDoc& doc = Open("{i1}abc\n");
  LayOut(doc);
  doc.SetCaretAt(0, 1, 0, 0);
  ASSERT_TRUE(doc.CaretRecord().Slanted);
  TBitmap32 screen = TBitmap32::Make(400, 300);
  auto canvas = MakeBitmapCanvas(screen);
  // Inversion turns white into black, so on a white ground the black pixels are exactly those the
  // caret touched.
  canvas->FillRect({0, 0, 400, 300}, 0xFFFFFF);
  const TBitmap32 blank = screen;

  doc.ToggleCaret(*canvas);
  // The canvas uses window coordinates, so the text area's origin (5, 7) is added to the caret's
  // place in the view.
  const TPoint at{5 + doc.CaretRecord().Pos.X, 7 + doc.CaretRecord().Pos.Y};
  int32_t inverted = 0;
  for (int32_t y = 0; y < 300; ++y)
    for (int32_t x = 0; x < 400; ++x) {
      const bool dark = (screen.Pixel(x, y) & 0xFFFFFF) == 0;
      if (!dark) continue;
      ++inverted;
      const bool inPicture = (CaretBitmap().Bitmap().Pixel(x - at.X, y - at.Y) & 0xFFFFFF) != 0;
      EXPECT_TRUE(inPicture) << x << "," << y;
    }
  EXPECT_EQ(inverted, 2 * 16);  // a bar two pixels wide, one step per four rows
  // Inverting twice gives the first picture back, so the whole bitmap can be compared with the
  // copy taken before.
  doc.ToggleCaret(*canvas);
  EXPECT_EQ(screen.Pixels, blank.Pixels);

  doc.SetCaretAt(0, 0, 0, 0);
  // Changes the record by hand to reach the unslanted drawing in italic text. The caret's top left
  // pixel tells the two apart: a plain bar covers it, while the slanted picture leaves it empty
  // because its top row leans right.
  doc.CaretRecord().Slanted = false;
  doc.ToggleCaret(*canvas);
  EXPECT_EQ((screen.Pixel(5 + doc.CaretRecord().Pos.X, 7 + doc.CaretRecord().Pos.Y) & 0xFFFFFF), 0u);
  doc.ToggleCaret(*canvas);
  EXPECT_EQ(screen.Pixels, blank.Pixels);
}

TEST_F(TCaretTest, CaretBelowOrAboveTheWindowIsScrolledIntoView) {
  std::string text;
  for (int32_t i = 0; i < 4; ++i) text += Lines(10);
  TDoc& doc = Open(text);
  LayOut(doc);
  // 2 * 362 + 96 + 48 + 1 = 869. The expected origins follow from it: plain scrolling down ends at
  // 869 + 16 + 2 + 4 - 300 = 591, where 2 is the caret's margin and 4 further room below.
  // Scrolling up stops at 869 - 2 = 867, and 30 pixels higher, at 837, to clear the band.
  const int32_t caretTop = 2 * (PageHeightPx + PageGap) + 96 + 3 * 16 + 1;  // page 2, line 3
  struct TCase {
    const char* name;
    int32_t mode, startY;
    int32_t band;
    bool navigating;
    int32_t expectedY;
  } const cases[] = {
      {"below: just enough", ScrollMode::Plain, 0, 0, false, caretTop + 16 + 2 + 4 - 300},
      {"above: to its margin", ScrollMode::Plain, 1000, 0, false, caretTop - 2},
      {"visible: stays", ScrollMode::Plain, caretTop - 100, 0, false, caretTop - 100},
      {"at the window's bottom", ScrollMode::AtBottom, 0, 0, false, caretTop + 16 + 2 - 300},
      {"twice the height around", ScrollMode::TwiceAround, 0, 0, false, caretTop + 16 + 2 + 2 * 20 - 300},
      {"upper half", ScrollMode::HalfWindow, caretTop - 250, 0, false, caretTop + 16 + 2 + 4 - 150},
      {"clear of a dropping tool band", ScrollMode::Plain, caretTop - 12, 30, false, caretTop - 2 - 30},
      {"keys leave the band alone", ScrollMode::Plain, caretTop - 12, 30, true, caretTop - 12},
  };
  for (const TCase& c : cases) {
    Window().Band = 0;
    doc.SetCaretAt(2, 33, CaretFlag::KeepOffset, 3);
    ASSERT_EQ(doc.CaretRecord().Pos.Y, caretTop);
    Window().Band = c.band;
    doc.SetState(CaretState::KeyNavigation, c.navigating);
    // Set after the caret is placed, so that scrolling caused by SetCaretAt cannot change the
    // start of the case.
    doc.View().SetScrollOriginDirect({0, c.startY});
    doc.ScrollToCaret(c.mode);
    EXPECT_EQ(doc.View().ScrollOrigin().Y, c.expectedY) << c.name;
  }
  Window().Band = 0;
  doc.SetState(CaretState::KeyNavigation, false);

  // Mode 7 leaves the caret's lower margin on the window's bottom edge.
  doc.View().SetScrollOriginDirect({0, 0});
  doc.ScrollToCaret(ScrollMode::AtBottom);
  EXPECT_EQ(doc.GetCaretRectWithMargin().Bottom, doc.View().ScrollOrigin().Y + 300);
  EXPECT_TRUE(doc.IsCaretVisible());

  // Spotlight centred vertically keeps the view and asks for centring instead.
  doc.View().SetScrollOriginDirect({0, 0});
  doc.View().SetSpotlight(true);
  Options().View.Spotlight = 0x40;
  doc.ScrollToCaret(ScrollMode::Plain);
  EXPECT_EQ(doc.View().ScrollOrigin().Y, 0);
  EXPECT_TRUE(doc.HasState(CaretState::SpotlightCentrePending));
  doc.View().SetSpotlight(false);

  // Nothing moves while scrolling is held.
  doc.SetState(CaretState::NoCaretScroll, true);
  doc.ScrollToCaret(ScrollMode::Plain);
  EXPECT_EQ(doc.View().ScrollOrigin().Y, 0);
}

TEST_F(TCaretTest, ArrowKeyPastTheBottomScrollsAThirdFurtherWhenAnticipating) {
  std::string text;
  for (int32_t i = 0; i < 4; ++i) text += Lines(10);
  TDoc& doc = Open(text);
  LayOut(doc);
  // A window 200 pixels high ends above the page's last line, whose caret starts at 241, so moving
  // there has to scroll.
  Window().Area = {400, 200};
  const int32_t caretTop = 96 + 9 * 16 + 1;  // page 0, last line
  const int32_t justEnough = caretTop + 16 + 2 + 4 - 200;
  for (const bool anticipate : {false, true}) {
    Options().Edit.Flags = anticipate ? 0x40 : 0;
    doc.SetCaretAt(0, 0, 0, 0);
    doc.View().SetScrollOriginDirect({0, 0});
    doc.NavigateTo({0, 99, 0, 9}, 1, 40);
    EXPECT_EQ(doc.Caret().Line, 9);
    EXPECT_EQ(doc.View().ScrollOrigin().Y, anticipate ? justEnough + (200 - 26) / 3 : justEnough)
        << "anticipating " << anticipate;
    // Both states apply to one navigation only. Left on, they would change how later scrolling
    // behaves.
    EXPECT_FALSE(doc.HasState(CaretState::AnticipatoryScroll));
    EXPECT_FALSE(doc.HasState(CaretState::KeyNavigation));
  }
}

TEST_F(TCaretTest, NavigatingWithShiftExtendsTheSelectionFromTheAnchor) {
  TDoc& doc = Open("abcdef\nghijkl\n");
  LayOut(doc);
  doc.SetCaretAt(0, 2, 0, 0);
  // Mode 0 extends the selection. The anchor is where the caret stood before, offset 2, and it
  // outlives the selection's vanishing below, since the next move selects from paragraph 0 again.
  doc.NavigateTo({0, 5, 0, 0}, 0, 39);
  TDocRange range = doc.Selection().GetRange(0);
  EXPECT_EQ(range.Start.Offset, 2);
  EXPECT_EQ(range.Finish.Offset, 5);
  EXPECT_EQ(doc.Caret().Offset, 5);

  // Back to the anchor: the selection vanishes and the caret rests on the anchor.
  doc.NavigateTo({0, 2, 0, 0}, 0, 37);
  EXPECT_FALSE(HasSelection(doc));
  EXPECT_EQ(doc.Caret().Offset, 2);

  // Offset 0 of a later paragraph selects up to the end of the one before.
  doc.NavigateTo({1, 0, 0, 0}, 0, 40);
  range = doc.Selection().GetRange(0);
  EXPECT_EQ(range.Start.Par, 0);
  EXPECT_EQ(range.Finish.Par, 0);
  // Offset 7 lies behind the mark of the six-character paragraph, so the mark is selected too.
  EXPECT_EQ(range.Finish.Offset, 7);

  // Mode 1 collapses the selection.
  doc.NavigateTo({1, 3, 0, 0}, 1, 39);
  EXPECT_FALSE(HasSelection(doc));
  EXPECT_EQ(doc.Caret().Par, 1);
  EXPECT_EQ(doc.Caret().Offset, 3);
}

TEST_F(TCaretTest, RangeIsVisibleWhenMoreThanItsEdgeShows) {
  std::string text;
  for (int32_t i = 0; i < 4; ++i) text += Lines(10);
  TDoc& doc = Open(text);
  LayOut(doc);
  const auto range = [](int32_t par, int32_t from, int32_t to) {
    TDocRange r;
    MakeDocRange(par, from, par, to, r);
    return r;
  };
  struct TCase {
    const char* name;
    int32_t scrollY;
    TDocRange range;
    bool visible;
  } const cases[] = {
      {"first line in view", 0, range(0, 0, 10), true},
      {"third page out of view", 0, range(2, 0, 10), false},
      {"line cut at the window's top by a pixel", 96 + 1, range(0, 0, 10), true},
      {"only a fifth of the line shows", 96 + 13, range(0, 0, 10), false},
      {"second page", PageHeightPx + PageGap, range(1, 0, 3), true},
  };
  for (const TCase& c : cases) {
    doc.View().SetScrollOriginDirect({0, c.scrollY});
    EXPECT_EQ(doc.IsRangeVisible(c.range), c.visible) << c.name;
  }
  TDocRange across;
  // The range starts on page 0 and ends on page 2, while the view from 362 to 662 shows only page
  // 1. Neither end is on screen, so the part between them has to count.
  MakeDocRange(0, 50, 2, 3, across);
  doc.View().SetScrollOriginDirect({0, PageHeightPx + PageGap});
  EXPECT_TRUE(doc.IsRangeVisible(across));
}

TEST_F(TCaretTest, ReformatAllLaysOutAgainUpToTheCaret) {
  std::string text;
  for (int32_t i = 0; i < 10; ++i) text += Lines(10);
  TDoc& doc = Build(text);
  SetPages(doc, 10);
  PaginateAll(doc);
  doc.SetCaretAt(3, 45, 0, 0);
  // A copy, taken before the layout is thrown away, so that line and page can be compared as well
  // as the offset.
  const TDocPos before = doc.Caret();
  doc.ReformatAll();
  EXPECT_TRUE(doc.HasState(CaretState::FullRelayout));
  EXPECT_FALSE(doc.HasState(CaretState::HoldRepaints));
  EXPECT_EQ(Describe(doc.Caret()), Describe(before));
  EXPECT_FALSE(doc.HasState(DocState::PaginationComplete));
  // The ten paragraphs of ten lines fill ten pages, so fewer pages show that the new layout
  // stopped once it had covered the caret's paragraph.
  EXPECT_LT(doc.PageCount(), 10);
  EXPECT_TRUE(IsParagraphLaidOut(doc, 3));
}

TEST_F(TCaretTest, CaretAtAListItemsStartBringsItsLabelIntoView) {
  TDoc& doc = Open("text\n");
  TPar& par = doc.Par(0);
  par.Format()[ParValue::LeftIndent] = 720;
  par.Format()[ParValue::FirstIndent] = -360;
  TParPtr label = NewPar(&doc);
  label->IncludeFlags(ParFlag::IsLabel);
  label->Format() = par.Format();
  FBuilder.Pars().Fill(*label, "{u+2022}{tab}{par}");
  label->SetOwner(&par);
  // The label gets its lines while it is still held here, before ownership passes to the paragraph
  // and before the layout that uses its width.
  FormatParagraphLines(*label, 0, 640);
  par.SetLabel(std::move(label));
  LayOut(doc);
  // Follows LayOut, which sets the extent itself. A 336-pixel page is narrower than the window,
  // and its extent would clamp every horizontal origin to 0.
  doc.View().SetExtent({1000, 1000});
  doc.SetCaretAt(0, 0, 0, 0);
  const int32_t caretLeft = doc.GetCaretRectWithMargin().Left;
  // With the caret area's left edge at the window's, only the item's start brings in the
  // label: the bullet and its tab, 32 pixels left of the text.
  struct TCase {
    int32_t offset;
    int32_t scrollX;
  } const cases[] = {{1, caretLeft}, {0, caretLeft - 32}};
  // At offset 1 the caret stands further right than the measured edge and is already in view, so
  // the origin stays.
  for (const TCase& c : cases) {
    doc.SetCaretAt(0, c.offset, 0, 0);
    doc.View().SetScrollOriginDirect({caretLeft, 0});
    doc.ScrollToCaret(ScrollMode::Plain);
    EXPECT_EQ(doc.View().ScrollOrigin().X, c.scrollX) << "offset " << c.offset;
  }
}

TEST_F(TCaretTest, CaretServicesAnswerTheUpdateAndPassTheRestOn) {
  TDoc& doc = Open(Lines(10) + Lines(10) + Lines(10));
  LayOut(doc);
  Window().Focus = true;
  TFakeLayoutUpdate next;
  TCaretServices services(&next);

  // Setting the caret also scrolls: its top is at 458 + 16 + 1 = 475, so the view moves to 475 +
  // 22 - 300 = 197. That explains the later move to 475 - 197 + 7 = 285.
  services.SetCaretAt(doc, {1, 12, 0, 1});
  EXPECT_EQ(Describe(doc.Caret()), "1:12 line 1 page 1");
  Window().Log.clear();
  // Only takes the shown caret away. It comes back with RecreateCaretIfShown.
  services.RecalcCaret(doc);
  EXPECT_EQ(Join(Window().Log), "destroy");
  Window().Log.clear();
  services.RecreateCaretIfShown(doc);
  EXPECT_EQ(Join(Window().Log), "destroy; create 2x16; move 132,285; show");

  // The 50-pixel square whose corner lies an inch right and down from the line's box comes
  // into view at the window's bottom.
  doc.View().SetScrollOriginDirect({0, 0});
  // The two distances are in twentieths of a point, so 1440 is 96 pixels. The line starts at 724 +
  // 96 = 820, which puts the view's bottom at 916 and its origin at 616.
  services.ScrollToTarget(doc, {2, 0, 0, 0}, 1440, 1440);
  const TBox& box = *doc.Par(2).Lines().front()->Box;
  EXPECT_EQ(doc.View().ScrollOrigin().Y + 300, box.GetScreenOrigin({0, 0}).Y + 96);

  doc.SetState(CaretState::SelectionMark, true);
  services.ClearCaretTransient(doc);
  EXPECT_FALSE(doc.HasState(CaretState::SelectionMark));

  // Calls that the caret services do not answer go to the next link. Without one, a document that
  // has a window gets TNotAvailable.
  services.RepaintAll(doc);
  EXPECT_EQ(next.CountOf("RepaintAll"), 1);
  TCaretServices alone(nullptr);
  EXPECT_THROW(alone.RepaintAll(doc), TNotAvailable);
}

// A document changed without a window has nothing on screen; its layout is still asked for.
TEST(TCaretServicesTest, WithoutAWindowNothingIsPaintedAndNoPageIsVisible) {
  TDoc doc(true);
  TCaretServices alone(nullptr);
  // The same call throws for a document with a window. Here there is nothing to paint, so the
  // missing next link does not matter.
  EXPECT_NO_THROW(alone.RepaintAll(doc));
  EXPECT_NO_THROW(alone.RepaintRange(doc, TDocRange{{0, 0, 0, 0}, {0, 1, 0, 0}}));
  EXPECT_NO_THROW(alone.InvalidateSpotlight(doc));
  EXPECT_NO_THROW(alone.ClearHitTestCaches(doc));
  EXPECT_NO_THROW(alone.RefreshRulers(doc));
  EXPECT_FALSE(alone.SpotlightRangeChanged(doc));
  // Page indexes start at 0, so -1 cannot be mistaken for the first page.
  EXPECT_EQ(alone.LastVisiblePage(doc), -1);
  EXPECT_EQ(alone.MouseState(doc), 0u);
  EXPECT_FALSE(alone.RulerDragging(doc));
  // Layout is needed with or without a window, so this request is not swallowed like the painting
  // calls and fails when no next link can take it.
  EXPECT_THROW(alone.PaginateAll(doc), TNotAvailable);
}

}  // namespace
}  // namespace tessarin::test
