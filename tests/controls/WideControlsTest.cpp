/*
 * Checks the wide-text controls and the painting helpers beside them. The control tests write
 * UTF-16 text and read it back, counting Qt's change signals where equal text must stay silent.
 * The label tests compare the caption that is kept with the text on show. The drawing tests paint
 * on a small image in memory and read its pixels, so they pin down exact columns and rows,
 * including the ends of each range.
 */
#include "controls/WideControls.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include <vector>

#include "controls/WindowHelpers.h"


namespace tessarin {

TEST(WideControlsTest, TextBeyondEightBitsRoundTripsAndEqualTextIsNoChange) {
  // The last character lies beyond 16 bits and takes two code units, so a conversion that treats
  // units as characters would fail here.
  const std::u16string greek = u"\u03b1\u03b2\u03b3 \U0001D11E";
  TEditW edit;
  int changes = 0;
  QObject::connect(&edit, &QLineEdit::textChanged, [&] { ++changes; });
  edit.SetTextW(greek);
  EXPECT_EQ(edit.GetTextW(), greek);
  edit.SetTextW(greek);
  EXPECT_EQ(changes, 1);

  TMemoW memo;
  int memoChanges = 0;
  QObject::connect(&memo, &QPlainTextEdit::textChanged, [&] { ++memoChanges; });
  memo.SetTextW(u"\u0416\n\u0436");
  memo.SetTextW(u"\u0416\n\u0436");
  EXPECT_EQ(memo.GetTextW(), u"\u0416\n\u0436");
  EXPECT_EQ(memoChanges, 1);
}

// Two selected characters make way for one, which leaves the cursor at 2 + 1 = 3. QLineEdit's own
// insert() would leave an undo step, so the last check tells the two ways apart.
TEST(WideControlsTest, ReplacingTheSelectionCannotBeUndone) {
  TEditW edit;
  edit.SetTextW(u"abcdef");
  edit.setSelection(2, 2);
  edit.ReplaceSelTextW(u"\u03a9");
  EXPECT_EQ(edit.GetTextW(), u"ab\u03a9ef");
  EXPECT_EQ(edit.cursorPosition(), 3);
  EXPECT_FALSE(edit.isUndoAvailable());
}

TEST(WideControlsTest, ItemListsCarryTheirDataBothWays) {
  // The second data value needs more than 32 bits, and the last item has data but no text.
  const TWideStringList items = {{u"\u00e9t\u00e9", 7}, {u"\u65e5\u672c", 1LL << 40}, {u"", -1}};
  TComboBoxW combo;
  combo.addItem("old");
  SetComboItemsW(combo, items);
  TWideStringList back;
  combo.GetItemsW(back);
  EXPECT_EQ(back, items);
  combo.setCurrentIndex(1);
  EXPECT_EQ(combo.GetTextW(), u"\u65e5\u672c");
  combo.SetTextW(u"\u00e9t\u00e9");
  EXPECT_EQ(combo.currentIndex(), 0);
  EXPECT_EQ(combo.currentData().toLongLong(), 7);

  TListBoxW list;
  list.SetItemsW(items);
  // Filled twice, then read into a list that still holds the combo's items: adding instead of
  // replacing, on either side, would give six.
  list.SetItemsW(items);
  list.GetItemsW(back);
  EXPECT_EQ(back, items);
}

TEST(WideControlsTest, HiddenKeyboardCuesDropTheAmpersands) {
  // In the third caption the first pair gives one ampersand, the next one marks x and goes, and
  // the last has nothing to mark and goes too.
  const struct {
    const char16_t* caption;
    bool hidden;
    const char16_t* shown;
  } cases[] = {
      {u"&Name", true, u"Name"}, {u"A && B", true, u"A & B"}, {u"&&&x&", true, u"&x"},
      {u"&Name", false, u"&Name"},
  };
  for (const auto& c : cases) EXPECT_EQ(LabelDisplayText(c.caption, c.hidden), c.shown);
  TLabelW label;
  label.SetCaptionW(u"&Size");
  label.SetCuesHidden(true);
  EXPECT_EQ(label.text(), "Size");
  EXPECT_EQ(label.GetCaptionW(), u"&Size");
}

TEST(WideControlsTest, ShownKeyboardCuesUnderlineTheMarkedCharacterInsteadOfShowingTheMark) {
  // The first mark is underlined and a later one just vanishes, as in the fourth row. Rich text
  // also needs the rest of the caption escaped, or the word in angle brackets would be taken for a
  // tag.
  const struct {
    const char16_t* caption;
    const char* shown;
  } cases[] = {
      {u"&Size", "<u>S</u>ize"},
      {u"A && B", "A &amp; B"},
      {u"&Fish && <chips>", "<u>F</u>ish &amp; &lt;chips&gt;"},
      {u"Save &as &new", "Save <u>a</u>s new"},
      {u"Tail&", "Tail"},
  };
  for (const auto& c : cases) EXPECT_EQ(LabelCueText(c.caption), QString::fromUtf8(c.shown)) << c.shown;
  TLabelW label;
  label.SetCaptionW(u"&Size");
  EXPECT_EQ(label.textFormat(), Qt::RichText);
  EXPECT_EQ(label.text(), "<u>S</u>ize") << "no literal mark";
  label.SetCuesHidden(true);
  EXPECT_EQ(label.textFormat(), Qt::PlainText);
  EXPECT_EQ(label.text(), "Size");
  label.SetCuesHidden(false);
  // Qt's automatic format detection would show this caption in bold; a fixed plain format keeps
  // the tags readable.
  label.SetCaptionW(u"<b>plain</b>");
  EXPECT_EQ(label.textFormat(), Qt::PlainText) << "a caption without marks stays plain text";
}

// A path the edit cuts off can still be read from its hint; one that fits needs none, and the
// hint follows the text and the edit's width.
TEST(UpdateEditHintTest, TheHintHoldsTheTextOnlyWhileTheEditCutsItOff) {
  QLineEdit edit;
  edit.resize(120, edit.sizeHint().height());
  const QString longPath = QStringLiteral("/home/someone/Documents/Projects/2026/Quarterly reports/Drafts");
  const struct {
    QString text;
    int width;
    bool hinted;
  } cases[] = {
      {QStringLiteral("/tmp"), 120, false},
      {longPath, 120, true},
      {longPath, 2000, false},
      {QString(), 120, false},
  };
  for (const auto& c : cases) {
    edit.resize(c.width, edit.height());
    edit.setText(c.text);
    // A hint left from before proves that the call clears it where none is needed, and does not
    // merely set none.
    edit.setToolTip(QStringLiteral("stale"));
    UpdateEditHint(edit);
    EXPECT_EQ(edit.toolTip(), c.hinted ? c.text : QString()) << c.text.toStdString() << " in " << c.width;
  }
}

namespace {

QImage DrawingCanvas(int w = 40, int h = 20) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

std::vector<int> InkedColumnsOf(const QImage& image, int y) {
  std::vector<int> xs;
  for (int x = 0; x < image.width(); ++x)
    if (image.pixelColor(x, y) != QColor(Qt::white)) xs.push_back(x);
  return xs;
}

std::vector<int> InkedRowsOf(const QImage& image, int x) {
  std::vector<int> ys;
  for (int y = 0; y < image.height(); ++y)
    if (image.pixelColor(x, y) != QColor(Qt::white)) ys.push_back(y);
  return ys;
}

}  // namespace

TEST(DrawingHelpersTest, DottedLinesSetEveryFifthPixelFromTheStartThroughTheEnd) {
  // From 2 in steps of 5, the range to 22 still gets its last dot, while the one to 21 ends at 17.
  // An end before the start draws nothing.
  const struct {
    int from, to;
    std::vector<int> dots;
  } cases[] = {{2, 22, {2, 7, 12, 17, 22}}, {2, 21, {2, 7, 12, 17}}, {5, 5, {5}}, {6, 5, {}}};
  for (const auto& c : cases) {
    QImage h = DrawingCanvas(), v = DrawingCanvas(20, 40);
    {
      QPainter painter(&h);
      DrawDottedHLine(painter, c.from, c.to, Qt::red, 3);
      QPainter vertical(&v);
      // The two helpers order their numbers differently: the horizontal one takes its row last,
      // the vertical one its column first and its end last. Swapped numbers would still compile.
      DrawDottedVLine(vertical, 4, c.from, Qt::blue, c.to);
    }
    EXPECT_EQ(InkedColumnsOf(h, 3), c.dots) << c.from << ".." << c.to;
    EXPECT_EQ(InkedRowsOf(v, 4), c.dots) << c.from << ".." << c.to;
    EXPECT_EQ(h.pixelColor(c.from, 3) == QColor(Qt::red), !c.dots.empty());
  }
}

TEST(DrawingHelpersTest, AFrameHasOneColourTopLeftAndTheOtherBottomRight) {
  QImage image = DrawingCanvas();
  {
    QPainter painter(&image);
    // This rect covers columns 2 to 11 and rows 3 to 8, since the last column is left + width - 1.
    DrawFrame3D(painter, QRect(2, 3, 10, 6), Qt::red, Qt::blue);
  }
  const QColor red(Qt::red), blue(Qt::blue);
  EXPECT_EQ(image.pixelColor(2, 3), red) << "top-left corner";
  EXPECT_EQ(image.pixelColor(10, 3), red);
  EXPECT_EQ(image.pixelColor(11, 3), blue) << "the top-right corner starts the right edge";
  EXPECT_EQ(image.pixelColor(2, 8), red) << "bottom-left corner belongs to the left edge";
  EXPECT_EQ(image.pixelColor(11, 8), blue) << "bottom-right corner";
  EXPECT_EQ(image.pixelColor(11, 5), blue);
  EXPECT_EQ(image.pixelColor(6, 8), blue);
  EXPECT_EQ(image.pixelColor(6, 5), QColor(Qt::white)) << "inside stays";
  EXPECT_EQ(image.pixelColor(12, 5), QColor(Qt::white)) << "nothing outside";
}

TEST(DrawingHelpersTest, AnEtchedLineIsAShadowAboveAHighlight) {
  QImage image = DrawingCanvas();
  // On a white ground a highlight in the palette's light colour might not show.
  image.fill(Qt::gray);
  {
    QPainter painter(&image);
    DrawEtchedLine(painter, 3, 30, 10);
  }
  const QPalette palette = QApplication::palette();
  EXPECT_EQ(image.pixel(3, 10), palette.color(QPalette::Dark).rgb());
  EXPECT_EQ(image.pixel(30, 11), palette.color(QPalette::Light).rgb());
  EXPECT_EQ(image.pixelColor(31, 10), QColor(Qt::gray));
  EXPECT_EQ(image.pixelColor(10, 12), QColor(Qt::gray));
}

TEST(DrawingHelpersTest, UnderlineSamplesFillTheWidthAroundTheMiddle) {
  const QRect rect(4, 0, 30, 20);  // middle row 10
  const auto draw = [&](int32_t code) {
    QImage image = DrawingCanvas();
    QPainter painter(&image);
    DrawUnderlineSample(painter, rect, code, false, Qt::black);
    // The image must not be moved out while a painter is active on it, and without this call the
    // painter would live past the return statement.
    painter.end();
    return image;
  };
  const struct {
    int32_t code;
    std::vector<int> rowsAtLeft;
  } lines[] = {{1, {10}}, {6, {10, 11}}, {3, {9, 11}}};
  for (const auto& c : lines) {
    const QImage image = draw(c.code);
    EXPECT_EQ(InkedRowsOf(image, 4), c.rowsAtLeft) << c.code;
    EXPECT_EQ(InkedRowsOf(image, 33), c.rowsAtLeft) << c.code << ": to the right edge";
    EXPECT_TRUE(InkedRowsOf(image, 34).empty()) << c.code << ": not beyond it";
  }
  // Dotted: segments of 2 every 4 pixels.
  EXPECT_EQ(InkedColumnsOf(draw(4), 10), (std::vector<int>{4, 5, 8, 9, 12, 13, 16, 17, 20, 21, 24, 25, 28, 29, 32, 33}));
  // The shapes of the letters depend on the font, so only the amount of ink is checked.
  for (const int32_t captioned : {0, 2}) {
    const QImage image = draw(captioned);
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) inked += int(InkedColumnsOf(image, y).size());
    EXPECT_GT(inked, 10) << captioned << " writes its caption";
  }
}

}  // namespace tessarin
