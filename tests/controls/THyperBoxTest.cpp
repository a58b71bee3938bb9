/*
 * Sends mouse and tooltip events to a box of marked-up text and checks which links become hot, get
 * clicked, are dragged or ask for a hint, then reads pixels back to check glyphs and check boxes.
 * Text goes in through SetData and is laid out by FormatText, after which a mouse move makes the
 * link under it hot and the press and release act on it. The fixture replaces text measuring with
 * fixed widths, so that points and pixels can be computed by hand. Further tests cover the desktop
 * scheme and the wrapping of long hints without a box.
 */
#include "controls/THyperBox.h"

#include "controls/TScrollBarEx.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>

#include "foundation/SharedGlyphs.h"

namespace tessarin {

namespace {

// Qt reports no button for a move and gives the buttons still down separately. That is why `held`
// is a parameter of its own: it is false for a release, and for a move it tells dragging from
// hovering.
void Mouse(QWidget& widget, QEvent::Type type, QPoint point, bool held) {
  QMouseEvent event(type, QPointF(point), widget.mapToGlobal(QPointF(point)),
                    type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held ? Qt::LeftButton : Qt::NoButton,
                    Qt::NoModifier);
  QApplication::sendEvent(&widget, &event);
}

// The text starts at (8, 4), and each character is 6 pixels wide except the space with 3, in rows
// 10 high. OnLink is therefore the middle of the "S" of "Styles". OnPassive skips "Styles" (36), a
// space (3), "text" (24) and a space (3), then goes 3 into the "p" of "passive", which gives x =
// 77.
class THyperBoxTest : public ::testing::Test {
protected:
  void SetUp() override {
    Box.resize(300, 100);
    Box.Layout().Measure = [](uint8_t ch, bool) { return ch == ' ' ? 3 : 6; };
    Box.Layout().LineHeight = 10;
    // The literal is split after \x02 because a hex escape takes in every hex digit that follows,
    // so the 9 would otherwise become part of the escape. The same split is needed in the other
    // marked-up strings of these tests.
    Box.SetData(MakeHyperBoxLink(12, "Styles") + " text \x05\x02" "9\x03" "passive\x05");
    Box.FormatText();
    // A double click is recorded as the negated id, so one list shows both the kind and the order
    // of the clicks.
    Box.OnLinkClick = [this](const THyperBoxHLink& link, QPoint, bool dbl) { Clicks.push_back(dbl ? -link.Id : link.Id); };
    Box.show();
  }
  THyperBox Box;
  std::vector<int32_t> Clicks;
  const QPoint OnLink{8 + 3, 4 + 5};
  const QPoint OnPassive{8 + 36 + 3 + 24 + 3 + 3, 4 + 5};
};

}  // namespace

TEST_F(THyperBoxTest, ALinkIsClickedOnceOnRelease) {
  Mouse(Box, QEvent::MouseMove, OnLink, false);
  ASSERT_NE(Box.HotLink(), nullptr);
  Mouse(Box, QEvent::MouseButtonPress, OnLink, true);
  EXPECT_TRUE(Clicks.empty());
  Mouse(Box, QEvent::MouseButtonRelease, OnLink, false);
  EXPECT_EQ(Clicks, std::vector<int32_t>{12});
  // The double click is reported on its press, without waiting for a release.
  Mouse(Box, QEvent::MouseButtonDblClick, OnLink, true);
  EXPECT_EQ(Clicks, (std::vector<int32_t>{12, -12}));
}

TEST_F(THyperBoxTest, PassiveLinksAreNotClickedButCanBeDragged) {
  Box.DragLinks = true;
  int32_t drags = 0, ends = 0;
  Box.OnLinkDrag = [&](QObject*, Qt::CursorShape&) { ++drags; };
  Box.OnDragEnd = [&](QObject*) { ++ends; };
  Mouse(Box, QEvent::MouseMove, OnPassive, false);
  ASSERT_NE(Box.HotLink(), nullptr);
  EXPECT_EQ(Box.HotLink()->Id, 9);
  Mouse(Box, QEvent::MouseButtonPress, OnPassive, true);
  Mouse(Box, QEvent::MouseButtonRelease, OnPassive, false);
  EXPECT_TRUE(Clicks.empty());

  Mouse(Box, QEvent::MouseButtonPress, OnPassive, true);
  // The threshold lies between 4 and 5 pixels and is measured from the press, not from the
  // previous move. The second move is 5 pixels down from OnPassive and starts the drag, whichever
  // axis it is on.
  Mouse(Box, QEvent::MouseMove, OnPassive + QPoint(4, 0), true);
  EXPECT_FALSE(Box.Dragging()) << "4 pixels start no drag";
  Mouse(Box, QEvent::MouseMove, OnPassive + QPoint(0, 5), true);
  EXPECT_TRUE(Box.Dragging());
  EXPECT_EQ(drags, 1);
  Mouse(Box, QEvent::MouseButtonRelease, OnPassive + QPoint(0, 5), false);
  EXPECT_EQ(ends, 1);
  EXPECT_TRUE(Clicks.empty());
}

// A press alone clicks nothing, so the click seen after the move comes from the start of the drag.
// The release then has to leave the list of clicks as it is.
TEST_F(THyperBoxTest, DraggingALinkFirstReportsAClick) {
  Box.DragLinks = true;
  Box.OnLinkDrag = [](QObject*, Qt::CursorShape&) {};
  Mouse(Box, QEvent::MouseMove, OnLink, false);
  Mouse(Box, QEvent::MouseButtonPress, OnLink, true);
  Mouse(Box, QEvent::MouseMove, OnLink + QPoint(5, 0), true);
  EXPECT_EQ(Clicks, std::vector<int32_t>{12});
  Mouse(Box, QEvent::MouseButtonRelease, OnLink + QPoint(5, 0), false);
  EXPECT_EQ(Clicks, std::vector<int32_t>{12}) << "the release ends the drag without a second click";
}

TEST_F(THyperBoxTest, TheScrollBarShowsWhenRowsExceedTheVisibleOnesAndDragsScroll) {
  Box.SetData("1\r2\r3\r4\r5\r6\r7\r8");
  Box.Layout().VisibleRows = 5;
  int32_t top = 7;
  // The box keeps the address of `top` and both reads and writes the first visible row through it.
  // With 8 rows and 5 visible the last possible top row is 8 - 5 = 3, so the 7 passed in is cut to
  // 3. Max is the index of the last row, 7, and not the highest position.
  Box.FormatText(0, &top);
  EXPECT_EQ(top, 3);
  EXPECT_TRUE(Box.ScrollBar()->isVisible());
  EXPECT_EQ(Box.ScrollBar()->Bar().Max, 7);
  EXPECT_EQ(Box.ScrollBar()->Bar().PageSize, 5);
  // Drag scrolling grows with the distance from the box: 25 pixels above it moves two rows, from 3
  // to 1, while one pixel past its height moves a single row, from 1 to 2.
  Box.DragScroll(-25);
  EXPECT_EQ(top, 1);
  Box.DragScroll(Box.height() + 1);
  EXPECT_EQ(top, 2);
  Box.ScrollBar()->SetPosition(0);
  EXPECT_EQ(top, 0);
}

TEST_F(THyperBoxTest, HintsComeOnlyFromTheOwnerAndNeverForPassiveLinks) {
  // "7:3" gives the link two ids, which reach OnLinkHint as 7 and 3, and the text between the \x04
  // marks is the hint stored with the link. "Cap" needs a literal of its own, since C and a are
  // hex digits and would extend the escape before them.
  Box.SetData("\x01\x02" "7:3\x03\x04" "stored hint\x04" "Cap\x01 \x05\x02" "9\x03" "passive\x05");
  Box.FormatText();
  std::vector<std::pair<int32_t, int32_t>> asked;
  // Sends the tooltip event directly, so the test doesn't depend on the delay Qt waits before
  // showing a tip.
  const auto hover = [this](QPoint point) {
    QHelpEvent help(QEvent::ToolTip, point, Box.mapToGlobal(point));
    QApplication::sendEvent(&Box, &help);
  };
  hover(OnLink);
  EXPECT_TRUE(asked.empty()) << "without OnLinkHint there is no hint, not even the stored one";
  Box.OnLinkHint = [&](int32_t id, int32_t id2) {
    asked.emplace_back(id, id2);
    return QStringLiteral("hint");
  };
  hover(OnLink);
  hover({8 + 18 + 3 + 3, 9});  // on the passive link
  EXPECT_EQ(asked, (std::vector<std::pair<int32_t, int32_t>>{{7, 3}}));
}

TEST_F(THyperBoxTest, ALinkReformattingTheBoxOnADragStartIsHandedACopy) {
  Box.DragLinks = true;
  Box.OnLinkDrag = [](QObject*, Qt::CursorShape&) {};
  std::string seen;
  Box.OnLinkClick = [&](const THyperBoxHLink& link, QPoint, bool) {
    // Owners rebuild their text in answer to a click, which frees the links laid out before.
    Box.SetData(MakeHyperBoxLink(40, "Other") + " text");
    Box.FormatText();
    // Read only after the box has been formatted again: if `link` referred to the box's own list,
    // it would be dangling here. The comparison with `pressed` shows that the handler got the
    // values of the link that was pressed.
    seen = std::to_string(link.Id) + "/" + std::to_string(link.Start) + "-" + std::to_string(link.Stop);
  };
  Mouse(Box, QEvent::MouseMove, OnLink, false);
  ASSERT_NE(Box.HotLink(), nullptr);
  // Noted before the press, because the click handler replaces the links that HotLink() points
  // into.
  const std::string pressed = "12/" + std::to_string(Box.HotLink()->Start) + "-" + std::to_string(Box.HotLink()->Stop);
  Mouse(Box, QEvent::MouseButtonPress, OnLink, true);
  Mouse(Box, QEvent::MouseMove, OnLink + QPoint(0, 5), true);
  EXPECT_EQ(seen, pressed);
  EXPECT_TRUE(Box.Dragging());
  Mouse(Box, QEvent::MouseButtonRelease, OnLink + QPoint(0, 5), false);
}

// A strip whose glyph 3 is a red square inside a frame of the transparent colour, the rest
// transparent.
class THyperBoxGlyphTest : public THyperBoxTest {
protected:
  static constexpr uint32_t Red = 0xFF0000;  // as a pixel
  void SetUp() override {
    THyperBoxTest::SetUp();
    // Glyphs are taken from 16-pixel cells, so glyph 3 covers x 48 to 63. The red square fills 52
    // to 59 across and 4 to 11 down, which leaves 4 transparent pixels on every side.
    TBitmap32 strip = TBitmap32::Make(21 * 16 + 11 * 21, 16);
    const uint32_t see = 0xFF000000 | 0x808000;  // the transparent colour as a pixel
    for (int32_t y = 0; y < strip.Height; ++y)
      for (int32_t x = 0; x < strip.Width; ++x)
        strip.SetPixel(x, y, x >= 3 * 16 + 4 && x < 3 * 16 + 12 && y >= 4 && y < 12 ? 0xFF000000 | Red : see);
    // The strip is moved into storage shared by the whole process, so TearDown has to free it or
    // later tests would draw with it.
    SetSharedGlyphs(std::move(strip));
    Box.Layout().LineHeight = 20;
    Box.Layout().GlyphRoom = 16;
  }
  void TearDown() override { FreeSharedGlyphs(); }

  // The colour in the middle of the first glyph, which starts the first row.
  QRgb GlyphMiddle() {
    const QImage image = Box.grab().toImage();
    return image.pixel(8 + 8, 4 + 10) & 0xFFFFFF;
  }
  QRgb BesideTheSquare() {
    // One pixel into the glyph lies within its 4-pixel transparent frame, so this gives the
    // background on which the glyph is drawn. The mask drops the alpha byte, leaving a plain RGB
    // value to compare.
    const QImage image = Box.grab().toImage();
    return image.pixel(8 + 1, 4 + 10) & 0xFFFFFF;
  }
};

TEST_F(THyperBoxGlyphTest, AGlyphIsDrawnLightenedWhileItsLinkIsHotAndInvertedOnADarkScheme) {
  Box.SetData("\x01\x02" "5\x03" "\x12" "3\x12" "Go\x01 more");
  Box.FormatText();
  Box.resize(300, 100);
  Mouse(Box, QEvent::MouseMove, {250, 90}, false);  // away from the link, wherever the cursor was
  ASSERT_EQ(Box.HotLink(), nullptr);
  EXPECT_EQ(GlyphMiddle(), 0xFF0000u) << "the glyph, not a gap";
  EXPECT_EQ(BesideTheSquare(), Box.palette().color(QPalette::Base).rgb() & 0xFFFFFF) << "its corner colour shows through";
  Mouse(Box, QEvent::MouseMove, {8 + 8, 4 + 10}, false);
  ASSERT_NE(Box.HotLink(), nullptr);
  // Each channel moves by 0.4 of its distance to 255: red is already there, and green and blue go
  // from 0 to 102, which is 0x66.
  EXPECT_EQ(GlyphMiddle(), 0xFF6666u) << "four tenths towards white while its link is hot";
  Mouse(Box, QEvent::MouseMove, {250, 90}, false);


  // A dark background: the glyph inverts only when the owner asks for it.
  Box.Layout().BackColor = 0x202020;
  // This glyph stands outside any link, so hovering can't lighten it and only inversion can change
  // its colour.
  Box.SetData("\x12" "3\x12" " plain");
  Box.FormatText();
  EXPECT_EQ(GlyphMiddle(), 0xFF0000u);
  Box.InvertGlyphs = true;
  EXPECT_EQ(GlyphMiddle(), 0x00FFFFu);
  // Only the glyph's own pixels are inverted; the background showing through its transparent frame
  // keeps its colour.
  EXPECT_EQ(BesideTheSquare(), 0x202020u);
}

TEST_F(THyperBoxGlyphTest, ADarkDesktopPaletteInvertsTheGlyphsOfABoxThatAsksForItAndRepaintsOnTheChange) {
  const QByteArray theme = qgetenv("GTK_THEME");
  // The variable is removed while the test runs so that the palette alone decides the scheme. A
  // null value means it was not set, and then nothing is put back at the end.
  qunsetenv("GTK_THEME");
  const QPalette light = QApplication::palette();
  // The box stays white throughout, so the inversion checked below can come only from the desktop
  // palette and not from a dark box background.
  Box.Layout().BackColor = 0xFFFFFF;
  Box.InvertGlyphs = true;
  Box.SetData("\x12" "3\x12" " plain");
  Box.FormatText();
  ASSERT_FALSE(CurrentDesktopScheme().Dark);
  EXPECT_EQ(GlyphMiddle(), 0xFF0000u) << "a light scheme on a light box: drawn as it is";

  QPalette dark = light;
  dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
  dark.setColor(QPalette::WindowText, QColor(0xE0, 0xE0, 0xE0));
  QApplication::setPalette(dark);
  EXPECT_TRUE(CurrentDesktopScheme().Dark);
  EXPECT_EQ(GlyphMiddle(), 0x00FFFFu) << "the dark desktop scheme inverts it";
  Box.InvertGlyphs = false;
  EXPECT_EQ(GlyphMiddle(), 0xFF0000u) << "only where the owner asks for it";

  // The palette belongs to the whole application, so the light one has to return before other
  // tests draw.
  QApplication::setPalette(light);
  if (!theme.isNull()) qputenv("GTK_THEME", theme);
}

TEST(DesktopScheme, TheHintDecidesDarknessAndTheSettingOrExtremeColoursDecideHighContrast) {
  const QColor black(0, 0, 0), white(255, 255, 255), grey(0xEF, 0xEF, 0xEF), darkGrey(0x35, 0x35, 0x35),
      softText(0x23, 0x26, 0x29);
  const struct {
    // 0 leaves the choice to the window colour, 1 means light and 2 means dark, whatever the
    // window looks like.
    int32_t hint;
    QColor window, text;
    // -1 leaves high contrast to the two colours, which must then be pure black and white in
    // either order; 0 rules it out and 1 turns it on regardless of them.
    int32_t setting;
    bool dark, highContrast;
  } cases[] = {
      {0, grey, black, -1, false, false},      // an ordinary light theme
      {0, darkGrey, white, -1, true, false},   // an ordinary dark theme, told by its window
      {0, white, softText, -1, false, false},  // a white window with softened text
      {0, white, black, -1, false, true},      // black on white
      {0, black, white, -1, true, true},       // white on black
      {2, grey, black, -1, true, false},       // the desktop's hint outweighs the window
      {1, darkGrey, white, -1, false, false},
      {0, grey, black, 1, false, true},        // the desktop's setting outweighs the colours
      {0, black, white, 0, true, false},
  };
  for (const auto& c : cases) {
    const TDesktopScheme scheme = ClassifyDesktopScheme(c.hint, c.window, c.text, c.setting);
    EXPECT_EQ(scheme.Dark, c.dark) << c.hint << " " << c.window.name().toStdString() << " " << c.setting;
    EXPECT_EQ(scheme.HighContrast, c.highContrast) << c.hint << " " << c.window.name().toStdString() << " " << c.setting;
  }
}

TEST_F(THyperBoxTest, CheckBoxesGoFlatUnderTheMouseAndAreSunkenOtherwise) {
  Box.Layout().LineHeight = 20;
  Box.SetData("\x01\x02" "5\x03" "\x09" "Go\x01");
  Box.FormatText();
  const auto secondRing = [this] {
    const QImage image = Box.grab().toImage();
    // The check box is 13 pixels high and centred in a row of 20, so it starts (20 - 13) / 2 = 3
    // below the row's top. One pixel further in, at (9, 8), a sunken box has its second frame line
    // and a flat one already its white inside.
    return image.pixel(8 + 1, 4 + (20 - 13) / 2 + 1) & 0xFFFFFF;
  };
  Mouse(Box, QEvent::MouseMove, {250, 90}, false);  // away from the link, wherever the cursor was
  ASSERT_EQ(Box.HotLink(), nullptr);
  EXPECT_EQ(secondRing(), 0x404040u) << "sunken while its link is neither hot nor pressed";
  Mouse(Box, QEvent::MouseMove, {8 + 6, 4 + 10}, false);
  ASSERT_NE(Box.HotLink(), nullptr);
  EXPECT_EQ(secondRing(), 0xFFFFFFu) << "flat under the mouse: one frame line only";
}

TEST(HyperBoxHint, LongHintsWrapWithinThreeHundredPixels) {
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(9);
  const QString shortHint = QStringLiteral("Bold");
  EXPECT_EQ(HintWithinWidth(shortHint, font, 300), shortHint);
  QString longHint;
  for (int i = 0; i < 40; ++i) longHint += QStringLiteral("word%1 ").arg(i);
  // A wrapped hint becomes rich text, in which these characters would be read as markup, so they
  // have to be escaped. A hint that fits is returned unchanged.
  longHint += QStringLiteral("a < b & c");
  QLabel tip;
  tip.setFont(font);
  tip.setWordWrap(true);
  tip.setText(HintWithinWidth(longHint, font, 300));
  EXPECT_LE(tip.sizeHint().width(), 300 + 8);
  EXPECT_GT(tip.sizeHint().height(), 3 * QFontMetrics(font).height()) << "wrapped onto several lines";
  EXPECT_TRUE(tip.text().contains(QStringLiteral("a &lt; b &amp; c")));
}

}  // namespace tessarin
