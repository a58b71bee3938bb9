/*
 * Checks the rules that turn mouse input into a cursor, a scroll step, menu parts, drop flags,
 * hint text or a grown selection. The functions under test get plain values and are judged only by
 * what they return, so no window or document is needed and the tests share no state. Where several
 * inputs compete, a table of cases or a struct that gains one flag after another shows which input
 * wins. Boundary values sit on both sides of a limit, so a changed comparison shows up at once.
 */
#include "document/layout/MouseRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/layout/HitTest.h"

namespace tessarin::test {
namespace {

TEST(MouseRulesTest, PanningCursorByRowAndColumnAroundTheOrigin) {
  const TPoint origin{100, 100};
  struct TCase {
    TPoint Point;
    bool Sideways;
    int32_t Cursor;
  };
  // The nine cursors form a grid: the offset is 3 * row + column, with 0 for above or left, 1 for
  // level and 2 for below or right. The point (117, 100) is row 1, column 2, so 5; with Sideways
  // false the column stays 1 and the same point gives 4.
  const TCase cases[] = {
      {{100, 100}, true, MouseCursor::WhlScl00 + 4},   // level, level
      {{100, 117}, true, MouseCursor::WhlScl00 + 7},   // directly below, beyond 16
      {{100, 117}, false, MouseCursor::WhlScl00 + 7},  // a fitting zoom: still "WhlScl21"
      {{100, 116}, true, MouseCursor::WhlScl00 + 4},   // 16 below still counts as level
      {{100, 83}, true, MouseCursor::WhlScl00 + 1},    // above
      {{100, 84}, true, MouseCursor::WhlScl00 + 4},
      {{117, 100}, true, MouseCursor::WhlScl00 + 5},   // right
      {{117, 100}, false, MouseCursor::WhlScl00 + 4},  // cannot pan sideways: level
      {{83, 83}, true, MouseCursor::WhlScl00 + 0},     // above left
      {{140, 140}, true, MouseCursor::WhlScl00 + 8},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Point.X) + "," + std::to_string(c.Point.Y));
    EXPECT_EQ(PanningCursor(c.Point, origin, c.Sideways), c.Cursor);
  }
  // The step has the same dead band of 16 on both sides of the origin, and its sign follows the
  // distance.
  EXPECT_EQ(PanningStep(16), 0);
  EXPECT_EQ(PanningStep(-16), 0);
  EXPECT_EQ(PanningStep(100), 5);
  EXPECT_EQ(PanningStep(-59), -2);
}

TEST(MouseRulesTest, MoveCursorFollowsWhatLiesUnderThePoint) {
  TMoveCursorInput text;
  text.TextFound = true;
  struct TCase {
    const char* Name;
    TMoveCursorInput In;
    int32_t Cursor;
  };
  // The vector holds copies, so `in` can go on changing after a push. Flags set for one case stay
  // set for the next until `in` is assigned afresh, so moving a block or adding a flag in the
  // middle changes the cases after it.
  std::vector<TCase> cases;
  cases.push_back({"plain text", text, MouseCursor::IBeam});
  TMoveCursorInput in = text;
  in.ItalicAtPoint = true;
  cases.push_back({"italic text", in, MouseCursor::ItCar});
  in = text;
  in.OutsideSpotlight = true;
  cases.push_back({"outside the spotlight", in, MouseCursor::SpotlightCaret});
  // OutsideSpotlight is still true, so this case also shows that highlight mode beats the
  // spotlight cursor.
  in.MouseMode = MouseModeKind::Highlight;
  in.ItalicAtPoint = true;
  cases.push_back({"highlight mode, italic", in, MouseCursor::HltItCar});
  in = text;
  in.InLeftMargin = true;
  cases.push_back({"margin", in, MouseCursor::SelLine});
  in.MouseMode = MouseModeKind::FormatBrush;
  cases.push_back({"margin in brush mode", in, MouseCursor::FBrSelLine});
  // The margin and brush mode are still set, and the list label wins over both. Pick mode then
  // wins over the label as well, although its case is named after the margin.
  in.OnListLabel = true;
  cases.push_back({"list label", in, MouseCursor::SelBul});
  in.MouseMode = MouseModeKind::PickFormat;
  cases.push_back({"margin in pick mode", in, MouseCursor::FmtPick});
  // Links: the hand when Ctrl matches the option, nothing selected.
  in = text;
  in.OnHyperlink = true;
  cases.push_back({"link, no option, no Ctrl", in, MouseCursor::LinkHand});
  in.Ctrl = true;
  cases.push_back({"link, no option, Ctrl", in, MouseCursor::IBeam});
  in.CtrlClickFollowsLinks = true;
  cases.push_back({"link, option, Ctrl", in, MouseCursor::LinkHand});
  in.HasSelection = true;
  cases.push_back({"link with a selection", in, MouseCursor::IBeam});
  in = text;
  in.OnNoteMark = true;
  cases.push_back({"note mark", in, MouseCursor::Footnote});
  in = text;
  in.InSelection = true;
  in.HasSelection = true;
  cases.push_back({"in the selection", in, MouseCursor::Arrow});
  // InSelection and HasSelection remain true; the handle under the point takes precedence over the
  // arrow for selected text.
  in.ObjHandle = ObjHandle::TopRight;
  cases.push_back({"object handle", in, MouseCursor::SizeNESW});
  in = text;
  in.OnUrl = true;
  // Ctrl alone is enough here: CtrlClickFollowsLinks is false, a pair of values that gives the
  // I-beam on a hyperlink.
  in.Ctrl = true;
  cases.push_back({"address with Ctrl", in, MouseCursor::LinkHand});
  TMoveCursorInput none;
  cases.push_back({"nothing", none, MouseCursor::Arrow});
  none.InPageGap = true;
  cases.push_back({"gap, white space shown", none, MouseCursor::HideWhiteSpace});
  none.WhiteSpaceHidden = true;
  cases.push_back({"gap, white space hidden", none, MouseCursor::ShowWhiteSpace});
  // Both gap flags are still set, so an edited header or footer must be tested before the page
  // gap.
  none.OverEditedHeaderFooter = true;
  cases.push_back({"edited header", none, MouseCursor::IBeam});
  for (const TCase& c : cases) EXPECT_EQ(MoveCursor(c.In), c.Cursor) << c.Name;
}

TEST(MouseRulesTest, TableAndHandleCursors) {
  // One input collects flags that are not cleared, so each new one must beat those before it: row
  // zone, cell zone, column zone, cell border, move handle. A result of 0 means that no table rule
  // applies.
  TTableCursorInput in;
  EXPECT_EQ(TableCursor(in), 0);
  in.InRowSelZone = true;
  EXPECT_EQ(TableCursor(in), MouseCursor::SelLine);
  in.InCellSelZone = true;
  in.MouseMode = MouseModeKind::FontColor;
  EXPECT_EQ(TableCursor(in), MouseCursor::FntClrSelCell);
  in.InColumnSelZone = true;
  EXPECT_EQ(TableCursor(in), MouseCursor::FntClrSelCol);
  in.CellBorder = CellBorderKind::Right;
  EXPECT_EQ(TableCursor(in), MouseCursor::VSplit);
  in.CellBorder = CellBorderKind::Bottom;
  EXPECT_EQ(TableCursor(in), MouseCursor::HSplit);
  in.OnMoveHandle = true;
  EXPECT_EQ(TableCursor(in), MouseCursor::MoveTable);

  // Indexed by handle number, with 0 for no handle. Opposite handles add up to 9 and share a
  // cursor: 1 and 8 both give SizeNWSE, 3 and 6 both give SizeNESW.
  const int32_t byHandle[] = {MouseCursor::Arrow,    MouseCursor::SizeNWSE, MouseCursor::SizeNS,
                              MouseCursor::SizeNESW, MouseCursor::SizeWE,   MouseCursor::SizeWE,
                              MouseCursor::SizeNESW, MouseCursor::SizeNS,   MouseCursor::SizeNWSE};
  for (uint8_t handle = 0; handle <= 8; ++handle) EXPECT_EQ(ObjectHandleCursor(handle), byHandle[handle]) << int(handle);
}

TEST(MouseRulesTest, WheelStepsByNotchLinesOrPages) {
  struct TCase {
    const char* Name;
    TWheelScroll Wheel;
    std::vector<int32_t> Steps;
  };
  // A line step is lines times line height, 3 * 10 = 30, with the sign opposite to the delta.
  // Notches of 120 round up, so -250 gives three steps. A step becomes the page height of 400 with
  // Shift, with -1 lines, or when the lines reach a page, as 50 * 10 = 500 does.
  const TCase cases[] = {
      {"one notch down, three lines", {-120, 3, 10, 400, false}, {30}},
      {"one notch up", {120, 3, 10, 400, false}, {-30}},
      {"a partial notch counts whole", {-30, 3, 10, 400, false}, {30}},
      {"two and a bit notches", {-250, 3, 10, 400, false}, {30, 30, 30}},
      {"Shift scrolls pages", {-240, 3, 10, 400, true}, {400, 400}},
      {"page scrolling", {120, -1, 10, 400, false}, {-400}},
      {"lines reaching a page take a page", {-120, 50, 10, 400, false}, {400}},
      {"no movement", {0, 3, 10, 400, false}, {}},
  };
  for (const TCase& c : cases) EXPECT_EQ(WheelSteps(c.Wheel), c.Steps) << c.Name;
  // A forged delta does not loop for ever.
  EXPECT_LE(WheelSteps({int32_t(0x80000001), 3, 10, 400, false}).size(), 100u);
}

TEST(MouseRulesTest, ContextMenuPartsAreSeparatedExceptTheFieldFamily) {
  using P = std::vector<std::string>;
  // An empty string marks a separator between groups. Field, hyperlink and table of contents count
  // as one group and get none between them, while the index is set apart.
  EXPECT_EQ(ContextMenuParts(ContextPart::Clipboard), P({"CLIPBRD"}));
  EXPECT_EQ(ContextMenuParts(ContextPart::Clipboard | ContextPart::Object | ContextPart::Table),
            P({"CLIPBRD", "", "OBJ", "", "TABLE"}));
  EXPECT_EQ(ContextMenuParts(ContextPart::Clipboard | ContextPart::Field | ContextPart::Hyperlink | ContextPart::Toc),
            P({"CLIPBRD", "", "FIELD", "HLINK", "TOC"}));
  EXPECT_EQ(ContextMenuParts(ContextPart::Clipboard | ContextPart::Hyperlink | ContextPart::Toc |
                             ContextPart::Index),
            P({"CLIPBRD", "", "HLINK", "TOC", "", "INDEX"}));
  EXPECT_EQ(NotePartBits(true, false), ContextPart::Footnote);
  EXPECT_EQ(NotePartBits(false, true), ContextPart::Endnote);
  EXPECT_EQ(NotePartBits(true, true), ContextPart::FootEndnote);
  EXPECT_EQ(NotePartBits(false, false), 0);
}

TEST(MouseRulesTest, DropsFlagsAndDropsOntoTheDraggedRange) {
  // Neighbouring rows isolate the bits: a true first argument removes 0x2000, 0x20 needs both the
  // second and third to be true, and a last argument of 3 instead of 1 adds 0x40.
  EXPECT_EQ(DropFlags(false, false, true, 1), 0x2082);
  EXPECT_EQ(DropFlags(true, false, true, 1), 0x82);
  EXPECT_EQ(DropFlags(true, true, true, 1), 0xA2);
  EXPECT_EQ(DropFlags(true, true, false, 1), 0x82);
  EXPECT_EQ(DropFlags(false, true, false, 3), 0x20C2);

  const TDocRange range{{2, 5, 0, 0}, {2, 10, 0, 0}};
  struct TCase {
    int32_t Par, Offset;
    bool Copy, Onto;
  };
  // For a move both ends of the range count as part of it, since text dropped there would stay
  // where it is. A copy at either end does insert text, so only offsets strictly inside are
  // refused.
  const TCase cases[] = {
      {2, 5, false, true},  {2, 10, false, true},  {2, 7, false, true},  {2, 11, false, false},
      {2, 5, true, false},  {2, 10, true, false},  {2, 7, true, true},   {1, 7, false, false},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(DropsOntoItself(range, {c.Par, c.Offset, 0, 0}, c.Copy), c.Onto)
        << c.Par << ":" << c.Offset << (c.Copy ? " copy" : " move");
}

TEST(MouseRulesTest, DropInsideAWordGoesToItsNearerEnd) {
  // The word spans offsets 10 to 16.
  EXPECT_EQ(NearerWordEnd(10, 6, 11), 10);
  // The arguments are start, length and drop offset. Offset 12 is 2 from the start and 4 from the
  // end, so it goes to 10; offset 13 is 3 from both.
  EXPECT_EQ(NearerWordEnd(10, 6, 12), 10);
  EXPECT_EQ(NearerWordEnd(10, 6, 13), 16) << "a tie goes to the end";
  EXPECT_EQ(NearerWordEnd(10, 6, 15), 16);
  EXPECT_EQ(NearerWordEnd(10, 6, 10), 10);
  // With no word, or with an offset beyond the word, the offset comes back unchanged.
  EXPECT_EQ(NearerWordEnd(10, 0, 10), 10);
  EXPECT_EQ(NearerWordEnd(10, 6, 20), 20);
}

TEST(MouseRulesTest, TripleClickWindow) {
  // A first tick of 0 means no earlier double click, so the result is false although only 100
  // ticks have passed. The limit itself is included: 500 passes and 501 fails. Across the wrap the
  // distance is 0x100 + 0x10 = 272.
  EXPECT_FALSE(IsTripleClick(0, 100, 500));
  EXPECT_TRUE(IsTripleClick(1000, 1500, 500));
  EXPECT_FALSE(IsTripleClick(1000, 1501, 500));
  // The 31-bit tick wraps.
  EXPECT_TRUE(IsTripleClick(0x7FFFFF00, 0x00000010, 500));
}

TEST(MouseRulesTest, LinkHintsFromAddressBookmarkAndTooltip) {
  struct TCase {
    const char* Name;
    TLinkHintInput In;
    std::u16string Text;
  };
  // The fields are address, bookmark, tooltip, whether the bookmark was found, its text, and the
  // Ctrl+Click option. Bookmark text is trimmed first, so a text of blanks falls back to the
  // bookmark's name.
  const TCase cases[] = {
      {"address", {"https://example.org/", "", u"", false, u"", false}, u"https://example.org/"},
      {"address and bookmark", {"a.rtf", "part2", u"", false, u"", false}, u"a.rtf#part2"},
      {"tooltip wins", {"a.rtf", "part2", u"Read on", false, u"", false}, u"Read on"},
      {"missing bookmark", {"", "gone", u"", false, u"", false}, u"#gone"},
      {"bookmark text", {"", "here", u"", true, u"  The target.  ", false}, u"The target."},
      {"empty bookmark text", {"", "here", u"", true, u"   ", false}, u"#here"},
      {"Ctrl+Click option",
       {"x.org", "", u"", false, u"", true},
       u"x.org\r\rUse Ctrl+Click to follow hyperlink"},
  };
  for (const TCase& c : cases) EXPECT_EQ(LinkHintText(c.In), c.Text) << c.Name;
  TLinkHintInput longText{"", "b", u"", true, std::u16string(300, u'x'), false};
  EXPECT_EQ(LinkHintText(longText).size(), 128u);
}

TEST(MouseRulesTest, NoteHintsJoinParagraphsWithinLimits) {
  EXPECT_EQ(NoteHintText({u" First.", u"Second. "}), u"First.\rSecond.");
  EXPECT_EQ(NoteHintText({}), u"");
  std::vector<std::u16string> many(30, u"p");
  // Seventeen paragraphs of one character need 16 separators, which makes 33. A single long
  // paragraph is cut at 1024 characters before the three dots are added, hence 1027 below.
  EXPECT_EQ(NoteHintText(many).size(), 17u * 2 - 1) << "the first and 16 more";
  const std::u16string hint = NoteHintText({std::u16string(2000, u'n')});
  EXPECT_EQ(hint.size(), 1027u);
  EXPECT_EQ(hint.substr(1024), u"...");
}

TEST(MouseRulesTest, GrowingByLinesAndRangesKeepsWholeUnitsBothWays) {
  // A line is given as paragraph, offset and length; the first is where the selection began, the
  // second lies under the mouse. Growing up must keep the whole first line, so the finish is 40 +
  // 10 = 50. The caret sits at the end that moves.
  const TGrownRange down = GrowByLines({1, 20, 15}, {3, 0, 30});
  EXPECT_EQ(down.Start.Par, 1);
  EXPECT_EQ(down.Start.Offset, 20);
  EXPECT_EQ(down.Finish.Par, 3);
  EXPECT_EQ(down.Finish.Offset, 30);
  EXPECT_TRUE(SamePos(down.Caret, down.Finish));
  const TGrownRange up = GrowByLines({3, 40, 10}, {3, 0, 40});
  EXPECT_EQ(up.Start.Offset, 0);
  EXPECT_EQ(up.Finish.Offset, 50);
  EXPECT_TRUE(SamePos(up.Caret, up.Start));

  const TDocRange second{{0, 18, 0, 0}, {0, 37, 0, 0}};
  const TDocRange first{{0, 0, 0, 0}, {0, 17, 0, 0}};
  // The starting range comes first, as with lines. If both ranges are equal there is no direction,
  // and the caret goes to the finish.
  const TGrownRange back = GrowByRanges(second, first);
  EXPECT_EQ(back.Start.Offset, 0);
  EXPECT_EQ(back.Finish.Offset, 37);
  EXPECT_TRUE(SamePos(back.Caret, back.Start));
  const TGrownRange same = GrowByRanges(second, second);
  EXPECT_TRUE(SamePos(same.Caret, same.Finish));
}

}  // namespace
}  // namespace tessarin::test
