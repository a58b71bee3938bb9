/*
 * Checks the toolbar combo boxes from the typed text to the command that runs. The entry readers
 * turn text into a value or a warning; ComboBoxChoose uses the box's tag to pick the command, and
 * after a successful run gives the focus back and refreshes. The fixture puts fakes behind the
 * command manager and counts those hook calls, so a test can see both what ran and what was
 * refused. The remaining tests cover the previews of fonts, sizes and styles: their sample text,
 * fonts, pictures, placement and caching.
 */
#include "ui/toolbars/ToolbarCombo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <functional>
#include <memory>

#include "controls/MessageBoxes.h"
#include "controls/TAdvComboBox.h"
#include "controls/WindowHelpers.h"
#include "document/layout/WordBoundaries.h"
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "foundation/UndefValue.h"
#include "ui/commands/CommandFakes.h"
#include "support/DocBuilder.h"
#include "support/OptionsFixture.h"
#include "ui/commands/ParameterCommands.h"
#include "ui/toolbars/BarCombo.h"
#include "ui/toolbars/BarMetrics.h"

namespace tessarin {
namespace {

// Runs the action, closing a message box as soon as one opens; the text of the box shown,
// empty when none was.
std::u16string WarningOf(const std::function<void()>& action) {
  // The text is global and outlives the box, so an earlier warning has to be cleared first.
  MessageDlgParams().Text.clear();
  // Shared and captured by value because a timer may still be pending when this function returns.
  // The late call then finds the flag set and leaves before it touches poll, which is captured by
  // reference and gone by then. The flag must therefore be tested first.
  auto finished = std::make_shared<bool>(false);
  std::function<void()> poll = [&, finished] {
    if (*finished) return;
    if (QWidget* box = QApplication::activeModalWidget()) {
      box->close();
    } else {
      QTimer::singleShot(2, poll);
    }
  };
  // Queued before the action, since a modal box blocks inside it and only the box's own event loop
  // can run the timer. Polling ends after one box is closed, so the action may open no more than
  // one.
  QTimer::singleShot(0, poll);
  action();
  *finished = true;
  return MessageDlgParams().Text;
}

// Percent signs and blanks are accepted after the number, not before it. A fraction is no number
// here, while -100 reads as one and so gets the range warning instead.
TEST(ToolbarComboEntryTest, ZoomTextIsAWholePercentFromTenToFiveHundred) {
  const std::u16string range = u"The number must be between 10% and 500%.";
  const struct {
    const char* text;
    std::optional<int32_t> value;
    std::u16string warning;
  } cases[] = {
      {"150 %", 150, {}},        {"150%", 150, {}},  {"150", 150, {}},         {"10", 10, {}},
      {"500 % %", 500, {}},      {"150x", {}, InvalidNumberText},           {"", {}, InvalidNumberText},
      {"% 150", {}, InvalidNumberText},              {"12.5", {}, InvalidNumberText},
      {"5", {}, range},          {"9", {}, range},   {"501", {}, range},      {"600", {}, range},
      {"-100", {}, range},
  };
  for (const auto& c : cases) {
    const TComboEntry entry = ReadZoomText(c.text);
    EXPECT_EQ(entry.Value, c.value) << c.text;
    EXPECT_EQ(entry.Warning, c.warning) << c.text;
  }
}

// Values are half points. Decimals after the first are dropped before rounding: 12.25 counts as
// 12.2, which is 24.4 half points and gives 24, while 10.8 is 21.6 and gives 22. The range applies
// to the points as typed, so 0.4 is refused although 0.8 half points would round to 1.
TEST(ToolbarComboEntryTest, FontSizeTextCountsOneDecimalAndRoundsToHalfPoints) {
  const std::u16string range = u"The number must be between 1 and 1000.";
  const struct {
    const char* text;
    char16_t separator;
    std::optional<int32_t> value;
    std::u16string warning;
  } cases[] = {
      {"12.25", u'.', 24, {}},  // 12.2 points, 24.4 half points
      {"12", u'.', 24, {}},         {"10.5", u'.', 21, {}},         {"10,5", u',', 21, {}},
      {"10.7", u'.', 21, {}},       {"10.8", u'.', 22, {}},         {"1", u'.', 2, {}},
      {"1000", u'.', 2000, {}},     {"0.4", u'.', {}, range},        {"0.2", u'.', {}, range},
      {"1000.5", u'.', {}, range},  {"abc", u'.', {}, InvalidNumberText}, {"", u'.', {}, InvalidNumberText},
      {"12pt", u'.', {}, InvalidNumberText},
  };
  for (const auto& c : cases) {
    const TComboEntry entry = ReadFontSizeText(c.text, c.separator);
    EXPECT_EQ(entry.Value, c.value) << c.text;
    EXPECT_EQ(entry.Warning, c.warning) << c.text;
  }
}

class ToolbarComboTest : public test::TOptionsFixture {
protected:
  void SetUp() override {
    TOptionsFixture::SetUp();
    // Earlier tests that take the user interface services down leave the program ending, when
    // messages go to a plain box instead of the dialog.
    WasTerminating = ApplicationTerminating();
    SetApplicationTerminating(false);
    Doc = Builder.Build("Hello world\n");
    Windows.Active = Doc.get();
    // The manager gets pointers to the fixture's members, and the hooks below capture the fixture
    // itself. TearDown therefore removes both before any of these objects goes away.
    CreateCommandManager({&Handlers, &Enabling, nullptr, &Windows, {}, {}, {}});
    InstallToolbarComboHooks({[this] { return Stale; }, [this] { ++Focused; }, [this] { ++Refreshed; }, {}});
  }
  void TearDown() override {
    InstallToolbarComboHooks({});
    FreeCommandManager();
    SetApplicationTerminating(WasTerminating);
    Doc.reset();
    TOptionsFixture::TearDown();
  }

  std::unique_ptr<TCommandBarComboBox> MakeBox(int32_t command) {
    auto box = std::make_unique<TCommandBarComboBox>();
    // FillForCommand takes no argument and works from the tag, so the tag has to be set first.
    box->Tag = command;
    box->setEditable(command != BarCombo::OutlineLevel);
    box->FillForCommand();
    if (command == BarCombo::Zoom) box->SetItems(ZoomBoxItems(0));
    if (command == BarCombo::FontSize) box->SetItems(FontSizeItems({16, 20, 24}));
    return box;
  }

  // Gives the parameter of the latest command. The cast throws if the command was passed another
  // type. Callers assert the number of runs first, so that there is a parameter to read, and use
  // the reference before another command runs.
  template <class T>
  const T& LastParam() {
    EXPECT_FALSE(Handlers.Params.empty());
    return std::any_cast<const T&>(Handlers.Params.back());
  }

  test::TDocBuilder Builder;
  std::unique_ptr<TDoc> Doc;
  test::TFakeHandlers Handlers;
  test::TFakeEnabling Enabling;
  test::TFakeWindows Windows;
  bool Stale = false;
  bool WasTerminating = false;
  int Focused = 0;
  int Refreshed = 0;
};

TEST_F(ToolbarComboTest, ZoomRunsWithTheChosenItemOrTheTypedPercent) {
  auto box = MakeBox(BarCombo::Zoom);
  box->setCurrentIndex(box->findText("Page Width"));
  ComboBoxChoose(*box);
  ASSERT_EQ(Handlers.Ran.size(), 1u);
  EXPECT_EQ(Handlers.Ran[0].Id, Cmd::Zoom);
  EXPECT_EQ(LastParam<TZoomParam>().Mode, 1);

  // Page Width is still the chosen item here, so the box has to notice that its text no longer
  // matches it.
  box->setEditText("150 %");
  ComboBoxChoose(*box);
  ASSERT_EQ(Handlers.Ran.size(), 2u) << "the typed text replaces the item it started from";
  EXPECT_EQ(LastParam<TZoomParam>().Percent, 150);
  EXPECT_EQ(LastParam<TZoomParam>().Mode, 0);
  // One call of each hook for each of the two successful choices.
  EXPECT_EQ(Focused, 2);
  EXPECT_EQ(Refreshed, 2);
}

TEST_F(ToolbarComboTest, RefusedEntriesWarnAndRunNothing) {
  const struct {
    int32_t command;
    const char* text;
    std::u16string warning;
  } cases[] = {
      {BarCombo::Zoom, "150x", u"The specified number is invalid."},
      {BarCombo::Zoom, "5", u"The number must be between 10% and 500%."},
      {BarCombo::Zoom, "600", u"The number must be between 10% and 500%."},
      {BarCombo::FontSize, "0.4", u"The number must be between 1 and 1000."},
      {BarCombo::FontSize, "big", u"The specified number is invalid."},
  };
  for (const auto& c : cases) {
    // A new box for each case, so that no text or chosen item carries over.
    auto box = MakeBox(c.command);
    box->setEditText(c.text);
    EXPECT_EQ(WarningOf([&] { ComboBoxChoose(*box); }), c.warning) << c.text;
  }
  EXPECT_TRUE(Handlers.Ran.empty());
  EXPECT_EQ(Focused, 0) << "the box keeps the focus for a correction";
}

TEST_F(ToolbarComboTest, TextCommandsPassTheTextAndTheStyleWaitsForItsList) {
  auto font = MakeBox(BarCombo::Font);
  font->setEditText("Courier New");
  ComboBoxChoose(*font);
  ASSERT_EQ(Handlers.Ran.size(), 1u);
  EXPECT_EQ(Handlers.Ran[0].Id, Cmd::Font);
  EXPECT_EQ(LastParam<TVarCommand_Param>().Text, "Courier New");

  auto style = MakeBox(BarCombo::Style);
  style->setEditText("Heading 1");
  // While the list is stale the choice is dropped without a warning, and the same text runs once
  // the list is current.
  Stale = true;
  ComboBoxChoose(*style);
  EXPECT_EQ(Handlers.Ran.size(), 1u) << "a stale style list names styles that may have gone";
  Stale = false;
  ComboBoxChoose(*style);
  ASSERT_EQ(Handlers.Ran.size(), 2u);
  EXPECT_EQ(Handlers.Ran[1].Id, Cmd::Style);
  EXPECT_EQ(LastParam<TVarCommand_Param>().Text, "Heading 1");

  // The style command gets the name as styles keep it, in the program's code page.
  style->setEditText(QStringLiteral("Überschrift é"));
  ComboBoxChoose(*style);
  ASSERT_EQ(Handlers.Ran.size(), 3u);
  // Each accented letter becomes a single byte. The literal is split after \xDC because the
  // letters "be" would otherwise be read as more hex digits.
  EXPECT_EQ(LastParam<TVarCommand_Param>().Text, "\xDC" "berschrift \xE9");
  // Takes the extra run off again so that the counts below go on from 2. The parameters stay as
  // they are, which does no harm since only the last one is read.
  Handlers.Ran.pop_back();

  auto level = MakeBox(BarCombo::OutlineLevel);
  // An index of -1 means that nothing is selected, and this box has no text field to fall back on.
  level->setCurrentIndex(-1);
  ComboBoxChoose(*level);
  EXPECT_EQ(Handlers.Ran.size(), 2u) << "no level chosen";
  level->setCurrentIndex(level->findText("Body text"));
  ComboBoxChoose(*level);
  ASSERT_EQ(Handlers.Ran.size(), 3u);
  EXPECT_EQ(Handlers.Ran[2].Id, OutlineLevelCommand);
  EXPECT_EQ(LastParam<TVarCommand_Param>().Value, 9);
}

TEST_F(ToolbarComboTest, FontSizeFollowsTheBrushAndAMixedSelection) {
  auto box = MakeBox(BarCombo::FontSize);
  box->setEditText("12.25");
  ComboBoxChoose(*box);
  ASSERT_EQ(Handlers.Ran.size(), 1u);
  EXPECT_EQ(LastParam<TVarCommand_Param>().Value, 24);

  box->setEditText("");
  // An undefined size in the current format stands for a selection with mixed sizes. It is what
  // makes the empty text acceptable here; without it, empty text is an invalid number.
  Doc->CurCharFormat()[CharValue::Size] = UndefValue;
  EXPECT_EQ(WarningOf([&] { ComboBoxChoose(*box); }), u"") << "an empty box over mixed sizes is no entry";
  EXPECT_EQ(Handlers.Ran.size(), 1u);

  // The same empty box now does run: the undefined size is passed on as the value itself.
  Windows.Tool = MouseTool::FormatBrush;
  ComboBoxChoose(*box);
  ASSERT_EQ(Handlers.Ran.size(), 2u) << "an empty box takes the size off the Format Brush";
  EXPECT_EQ(LastParam<TVarCommand_Param>().Value, UndefValue);
}

// sendEvent delivers the key before it returns, so the effects can be checked on the next line.
void PressKey(QWidget& widget, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(&widget, &press);
}

TEST_F(ToolbarComboTest, EnterChoosesAndEscapeReturnsToTheDocumentUnchanged) {
  auto box = MakeBox(BarCombo::Zoom);
  box->setEditText("75");
  PressKey(*box->lineEdit(), Qt::Key_Escape);
  EXPECT_TRUE(Handlers.Ran.empty());
  EXPECT_EQ(Focused, 1);
  // Escape ran nothing but left the typed 75 in place, so Enter can still choose it.
  PressKey(*box->lineEdit(), Qt::Key_Return);
  ASSERT_EQ(Handlers.Ran.size(), 1u);
  EXPECT_EQ(LastParam<TZoomParam>().Percent, 75);
  EXPECT_EQ(box->count(), 13) << "what is typed is never added to the list";

  // The key is passed by reference and set to 0 once it is handled. Any other key keeps its value
  // for the box to process.
  int32_t key = Qt::Key_A;
  ComboBoxKeyPress(*box, key);
  EXPECT_EQ(key, Qt::Key_A) << "other keys pass";
  key = Qt::Key_Enter;
  ComboBoxKeyPress(*box, key);
  EXPECT_EQ(key, 0);
  EXPECT_EQ(Handlers.Ran.size(), 2u);
}

TEST_F(ToolbarComboTest, ABoxShowingItsCommandNameRunsNothing) {
  TCommandBarComboBox box;
  box.Tag = BarCombo::Style;
  box.ShowCommandName("Style");
  // Both ways in are tried, the Enter key and the direct call, because each must recognise that
  // the text is only a label.
  PressKey(box, Qt::Key_Return);
  ComboBoxChoose(box);
  EXPECT_TRUE(Handlers.Ran.empty());
  EXPECT_EQ(Focused, 0);
}

// Finds no addresses, so that the extent of a word depends on the word boundaries alone.
class TNoAddresses final : public IInternetAddresses {
public:
  bool IsInternetAddress(std::string_view) const override { return false; }
};

TEST_F(ToolbarComboTest, FontPreviewTakesTheSelectionOrTheWordStrictlyAroundTheCaret) {
  TNoAddresses addresses;
  SetInternetAddresses(&addresses);
  // Positions 5 to 11 cover " world" with its leading blank.
  Doc->Selection().SetRange(0, 5, 0, 11);
  EXPECT_EQ(FontPreviewSampleText(*Doc, false), "world") << "blanks trimmed";
  const struct {
    int32_t caret;
    bool option;
    const char* text;
  } cases[] = {{8, true, "world"}, {8, false, ""}, {6, true, ""}, {11, true, ""}, {2, true, "Hello"}};
  for (const auto& c : cases) {
    Doc->Selection().SetRange(0, c.caret, 0, c.caret);
    Doc->Caret() = {0, c.caret, 0, 0};
    EXPECT_EQ(FontPreviewSampleText(*Doc, c.option), c.text) << c.caret << " " << c.option;
  }
  // The global pointer refers to a local object and must be cleared before that goes out of scope.
  SetInternetAddresses(nullptr);
}

TEST_F(ToolbarComboTest, TheFontPreviewOfALongSelectionGrowsItsHintOnlyUpToTheMonitorEdge) {
  Doc = Builder.Build(std::string(400, 'W') + "\n");
  // The assignment above destroyed the document that Active pointed to, so the pointer has to be
  // set again before anything uses it.
  Windows.Active = Doc.get();
  Doc->Selection().SetRange(0, 0, 0, 400);
  QWidget main;
  main.setGeometry(0, 0, 400, 100);
  // The main widget owns the box and deletes it, together with the hint that is its child.
  auto* box = new TCommandBarComboBox(&main);
  box->Tag = BarCombo::Font;
  box->setEditable(true);
  box->FillForCommand();
  box->SetItems({{"Arial", 0}, {"Courier New", 1}});
  box->setGeometry(10, 10, 150, 24);
  main.show();
  auto* hint = box->findChild<TComboBoxHint*>();
  ASSERT_NE(hint, nullptr);
  const int32_t startWidth = hint->width();
  box->showPopup();
  hint->Highlight(1);
  // The hint measures its text and grows while painting, so it gets several rounds of paint and
  // events to reach its final size.
  for (int i = 0; i < 10; ++i) {
    hint->repaint();
    QApplication::processEvents();
  }
  const TRect screen = ScreenArea();
  EXPECT_GT(hint->width(), startWidth) << "the long text needs more room";
  // Left plus width is the first column past the hint. QRect::right() would be one less.
  EXPECT_LE(hint->geometry().left() + hint->width(), screen.Right) << "cut to the monitor, not past it";
  box->hidePopup();
  EXPECT_FALSE(hint->isVisible());
}

// Counts only nearly opaque pixels, which leaves out the background and the soft edges of letters.
// Alpha is tested apart because a QColor made from a pixel value ignores it.
int32_t PixelsOf(const QImage& image, const std::function<bool(QColor)>& wanted) {
  int32_t count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) > 200 && wanted(QColor(image.pixel(x, y)))) ++count;
  return count;
}

TEST_F(ToolbarComboTest, TheStylePreviewShowsTheStylesColourAndListLabel) {
  auto owned = std::make_unique<TAutoList>();
  owned->Level(0).NumberKind = 0;
  // The character with code 0 is the place of the level's number, so the label reads "1.".
  owned->Level(0).LevelText = std::u16string(1, char16_t(0)) + u".";
  TAutoList& list = Doc->AddList(std::move(owned));
  // Colours keep red in the low byte, so 0x0000FF is red.
  const struct {
    const char* name;
    int32_t color;
    bool listed;
  } styles[] = {{"Plain", AutoColor, false}, {"Red", 0x0000FF, false}, {"Numbered", AutoColor, true}};
  // Taken before the styles are added, so they get the indexes first, first + 1 and first + 2.
  const int32_t first = Doc->Styles().Count();
  for (const auto& c : styles) {
    std::unique_ptr<TStyle> style = Doc->Styles().NewStyle();
    // One shown name, so that the pictures differ only by what the style adds.
    style->Name = c.name;
    style->DisplayName = "Sample";
    style->CharFormat[CharValue::FontColor] = c.color;
    if (c.listed) {
      style->ParFormat[ParValue::AutoList] = list.TagRef();
      style->ParFormat[ParValue::ListLevel] = 0;
    }
    Doc->Styles().Add(std::move(style));
  }
  const auto isRed = [](QColor c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; };
  const QImage plain = StylePreviewImage(*Doc, first);
  const QImage red = StylePreviewImage(*Doc, first + 1);
  const QImage numbered = StylePreviewImage(*Doc, first + 2);
  ASSERT_FALSE(plain.isNull());
  EXPECT_EQ(PixelsOf(plain, isRed), 0);
  EXPECT_GT(PixelsOf(red, isRed), 10);
  EXPECT_EQ(red.size(), plain.size());
  // The label "1." and its gap stand in front of the name.
  EXPECT_GT(numbered.width(), plain.width() + numbered.height() / 2);
  // The count is one past the last index and gives a null image.
  EXPECT_TRUE(StylePreviewImage(*Doc, Doc->Styles().Count()).isNull());
}

TEST(ToolbarComboPreviewTest, PreviewFontsFollowTheFormatWithinTheirLimits) {
  TCharFormat format = UndefCharFormat();
  const struct {
    int32_t size;
    double points;
  } fontCases[] = {{UndefValue, 16}, {20, 16}, {33, 16}, {34, 17}, {48, 24}};
  // Sizes are half points, and the font preview never goes below 16 points: 20 is 10 points and
  // rises to 16. It also drops the half, so 33 gives 16 and not 16.5. The size preview further
  // down keeps halves and has an upper limit of 72 instead.
  for (const auto& c : fontCases) {
    format[CharValue::Size] = c.size;
    EXPECT_EQ(FontPreviewFont("Arial", format).pointSizeF(), c.points) << c.size;
  }
  format[CharValue::Bold] = 1;
  format[CharValue::Underline] = 3;
  QFont font = FontPreviewFont("Arial", format);
  EXPECT_TRUE(font.bold());
  // Italic was never set and is still undefined, which counts as off.
  EXPECT_FALSE(font.italic());
  EXPECT_FALSE(font.underline()) << "only the single underline is drawn";
  format[CharValue::Underline] = 1;
  EXPECT_TRUE(FontSizePreviewFont(24, format).underline());

  EXPECT_EQ(FontSizePreviewFont(400, format).pointSizeF(), 72) << "a 200-point item previews at 72 points";
  EXPECT_EQ(FontSizePreviewFont(21, format).pointSizeF(), 10.5);
  EXPECT_EQ(FontSizePreviewText(21), "10.5");
}

TEST(ToolbarComboPreviewTest, ALongPreviewIsCutWithDotsToItsRoom) {
  QFont font("Arial");
  font.setPointSize(16);
  const QFontMetrics metrics(font);
  const QString longText(200, u'W');
  for (const int32_t room : {60, 300, 1000}) {
    const QString fitted = FitPreviewText(longText, font, room);
    EXPECT_TRUE(fitted.endsWith("...")) << room;
    // The 20 pixels are margin that the text may not use. One more letter must exceed the room,
    // which shows that the cut is as late as possible.
    EXPECT_LE(metrics.horizontalAdvance(fitted) + 20, room) << room;
    EXPECT_GT(metrics.horizontalAdvance(fitted + "W") + 20, room) << "cut no more than needed, room " << room;
  }
  EXPECT_EQ(FitPreviewText("Arial", font, 1000), "Arial");
  // The dots alone are the shortest result, even where they are wider than the room.
  EXPECT_EQ(FitPreviewText("Arial", font, 5), "...") << "nothing fits";
}

TEST(ToolbarComboPreviewTest, TheHintGrowsAndStaysOffTheBoxAndOnTheMonitor) {
  const QRect monitor(0, 0, 1000, 800);
  const struct {
    const char* name;
    QRect hint, box;
    QSize needed;
    QRect placed;
  } cases[] = {
      {"room enough", {300, 100, 100, 40}, {100, 80, 100, 20}, {150, 50}, {300, 100, 150, 50}},
      {"never smaller", {300, 100, 100, 40}, {100, 80, 100, 20}, {50, 10}, {300, 100, 100, 40}},
      {"right edge, box right", {900, 100, 100, 40}, {800, 80, 100, 20}, {200, 40}, {600, 100, 200, 40}},
      {"right edge, box left", {400, 100, 100, 40}, {100, 80, 200, 20}, {700, 40}, {400, 100, 700, 40}},
      {"left of the box", {50, 100, 100, 40}, {100, 80, 100, 20}, {100, 40}, {0, 100, 100, 40}},
  };
  // A hint that would pass the right edge or cover the box moves to the box's left side: with the
  // box at 800 and a width of 200 it starts at 600. A needed size below the current one changes
  // nothing, so the hint doesn't shrink.
  for (const auto& c : cases) EXPECT_EQ(PlaceItemHint(c.hint, c.needed, c.box, monitor), c.placed) << c.name;
}

TEST(ToolbarComboPreviewTest, APreviewIsBuiltAgainOnlyWhenItsSourceChanges) {
  TComboPreviewCache cache;
  int builds = 0;
  const auto build = [&] {
    ++builds;
    return QImage(4, 4, QImage::Format_RGB32);
  };
  for (const char* key : {"Arial 16", "Arial 16", "Arial 16 bold", "Arial 16 bold", "Arial 16"}) cache.Get(key, build);
  // Only the latest picture is kept. Going back to "Arial 16" builds a third time, where a cache
  // of all keys would stop at two.
  EXPECT_EQ(builds, 3);
  EXPECT_EQ(cache.Builds(), 3);
  cache.Clear();
  cache.Get("Arial 16", build);
  EXPECT_EQ(builds, 4);
}

}  // namespace
}  // namespace tessarin
