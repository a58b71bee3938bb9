// The document window's keys, sent as Qt events to a window over a document loaded from RTF.
#include "ui/docwindow/DocKeyboard.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QStyleHints>

#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "controls/MessageBoxes.h"
#include "document/editing/EditPrimitives.h"
#include "document/editing/SpellHooks.h"
#include "document/editing/TableQueries.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "document/model/TUndoList.h"
#include "foundation/Resources.h"
#include "document/layout/Pagination.h"
#include "document/layout/TextOfRanges.h"
#include "document/layout/ViewMetrics.h"
#include "foundation/TFontManager.h"
#include "foundation/TOptions.h"
#include "foundation/TStyle.h"
#include "language/autocorrect/AutoCorrectTyping.h"
#include "document/model/ILayoutUpdate.h"
#include "platform/ISoundEvents.h"
#include "support/TestPaths.h"
#include "tools/cliplib/ClipLibrary.h"
#include "ui/cliplib/ClipChooser.h"
#include "ui/commands/HotKeyRouting.h"
#include "ui/docwindow/DocTyping.h"
#include "ui/docwindow/DocWindowTestFixture.h"
#include "ui/mainwindow/MainFormServices.h"

namespace tessarin::test {
namespace {

using DocKeyboardTest = TDocWindowTest;

struct TKeyStroke {
  int Key;
  Qt::KeyboardModifiers Modifiers = Qt::NoModifier;
};

TEST_F(DocKeyboardTest, MovementKeysMoveAndExtend) {
  Open("One two three\\par Four\\par Five six\\par");
  const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
  const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
  const struct {
    const char* name;
    int32_t par, offset;
    std::vector<TKeyStroke> keys;
    const char* caret;
    const char* selection;
  } cases[] = {
      {"right", 0, 0, {{Qt::Key_Right}}, "0:1", "none"},
      {"right over the mark", 0, 13, {{Qt::Key_Right}}, "1:0", "none"},
      {"left over the mark", 1, 0, {{Qt::Key_Left}}, "0:13", "none"},
      {"left at the story start", 0, 0, {{Qt::Key_Left}}, "0:0", "none"},
      {"right at the story end", 2, 8, {{Qt::Key_Right}}, "2:8", "none"},
      {"shift+right takes the mark first", 0, 13, {{Qt::Key_Right, shift}}, "0:14", "0:13-0:14"},
      {"then the next paragraph's first character", 0, 13, {{Qt::Key_Right, shift}, {Qt::Key_Right, shift}}, "1:1",
       "0:13-1:1"},
      {"left ends a selection at its start", 0, 4, {{Qt::Key_Right, shift}, {Qt::Key_Right, shift}, {Qt::Key_Left}},
       "0:4", "none"},
      {"right ends a selection at its end", 0, 4, {{Qt::Key_Right, shift}, {Qt::Key_Right, shift}, {Qt::Key_Right}},
       "0:6", "none"},
      {"shift+left", 0, 3, {{Qt::Key_Left, shift}, {Qt::Key_Left, shift}}, "0:1", "0:1-0:3"},
      {"ctrl+right", 0, 0, {{Qt::Key_Right, ctrl}}, "0:4", "none"},
      {"ctrl+left", 0, 6, {{Qt::Key_Left, ctrl}}, "0:4", "none"},
      {"home", 0, 6, {{Qt::Key_Home}}, "0:0", "none"},
      {"end", 0, 2, {{Qt::Key_End}}, "0:13", "none"},
      {"shift+end", 0, 2, {{Qt::Key_End, shift}}, "0:13", "0:2-0:13"},
      {"ctrl+home", 2, 3, {{Qt::Key_Home, ctrl}}, "0:0", "none"},
      {"ctrl+end", 0, 3, {{Qt::Key_End, ctrl}}, "2:8", "none"},
      {"ctrl+down", 0, 3, {{Qt::Key_Down, ctrl}}, "1:0", "none"},
      {"ctrl+down in the last paragraph", 2, 3, {{Qt::Key_Down, ctrl}}, "2:8", "none"},
      {"ctrl+up", 1, 2, {{Qt::Key_Up, ctrl}}, "1:0", "none"},
      {"ctrl+up at a paragraph start", 1, 0, {{Qt::Key_Up, ctrl}}, "0:0", "none"},
      {"down", 0, 2, {{Qt::Key_Down}}, "1:2", "none"},
      {"up", 2, 3, {{Qt::Key_Up}}, "1:3", "none"},
      {"shift+down", 0, 2, {{Qt::Key_Down, shift}}, "1:2", "0:2-1:2"},
      {"up on the first line", 0, 5, {{Qt::Key_Up}}, "0:5", "none"},
      {"down on the last line", 2, 3, {{Qt::Key_Down}}, "2:3", "none"},
      {"shift+up on the first line takes it to the story's start", 0, 5, {{Qt::Key_Up, shift}}, "0:0", "0:0-0:5"},
      {"shift+down on the last line takes it to the story's end, mark included", 2, 3, {{Qt::Key_Down, shift}},
       "2:9", "2:3-2:9"},
      {"and no further", 2, 3, {{Qt::Key_Down, shift}, {Qt::Key_Down, shift}}, "2:9", "2:3-2:9"},
      {"shift+down over the lines to the end", 0, 2, {{Qt::Key_Down, shift}, {Qt::Key_Down, shift}, {Qt::Key_Down, shift}},
       "2:9", "0:2-2:9"},
  };
  for (const auto& c : cases) {
    CaretAt(c.par, c.offset);
    for (const TKeyStroke& k : c.keys) Key(k.Key, k.Modifiers);
    EXPECT_EQ(Caret(), c.caret) << c.name;
    EXPECT_EQ(Selection(), c.selection) << c.name;
  }
  // A selection whose caret stands at its anchor grows from its other end.
  SetSelection(*FDoc, 0, 2, 0, 6, 0);
  FDoc->Anchor() = {0, 2, 0, 0};
  FDoc->Caret() = {0, 2, 0, 0};
  Key(Qt::Key_Right, shift);
  EXPECT_EQ(Selection(), "0:2-0:7");
}

TEST_F(DocKeyboardTest, VerticalMovesKeepTheirColumnOverShortLines) {
  Open("Abcdefghijklmnopqrstu\\par Ab\\par\\par Abcdefghijklmnopqrstu\\par");
  CaretAt(0, 12);
  const char* expected[] = {"1:2", "2:0", "3:12", "2:0", "1:2", "0:12"};
  for (int i = 0; i < 6; ++i) {
    Key(i < 3 ? Qt::Key_Down : Qt::Key_Up);
    EXPECT_EQ(Caret(), expected[i]) << "step " << i;
  }
  // Any other key forgets the column.
  Key(Qt::Key_Down);
  Key(Qt::Key_Left);
  Key(Qt::Key_Down);
  Key(Qt::Key_Down);
  EXPECT_EQ(Caret(), "3:1");
  // So does a caret put elsewhere by other means.
  CaretAt(0, 5);
  Key(Qt::Key_Down);
  Key(Qt::Key_Down);
  Key(Qt::Key_Down);
  EXPECT_EQ(Caret(), "3:5");
}

TEST_F(DocKeyboardTest, TypedAndComposedCharactersGoInAtTheCaret) {
  Open("Hello world\\par");
  CaretAt(0, 5);
  Type(",x");
  EXPECT_EQ(Text(0), "Hello,x world");
  // A dead key and its letter arrive from the input method as one composed character.
  QInputMethodEvent compose;
  compose.setCommitString(QString::fromUtf8("\xC3\xA9"));
  QApplication::sendEvent(DocFormOf(*FDoc), &compose);
  EXPECT_EQ(Text(0), "Hello,x\xE9 world");
  EXPECT_EQ(Caret(), "0:8");
  // Keys with Ctrl type nothing.
  Key(Qt::Key_B, Qt::ControlModifier, "\x02");
  EXPECT_EQ(Text(0), "Hello,x\xE9 world");
}

TEST_F(DocKeyboardTest, TypingIntoSeveralRangesGoesOnAtEveryPlaceAndEachKeystrokeUndoesAsOne) {
  Open("aaa bbb ccc\\par");
  TCompoundFragment& selection = FDoc->Selection();
  selection.SetCount(3);
  for (int32_t i = 0; i < 3; ++i) selection.GetRange(i) = {{0, i * 4, 0, 0}, {0, i * 4 + 3, 0, 0}};
  Type("x");
  EXPECT_EQ(Text(0), "x x x");
  // The next keystrokes find the places again.
  Type("yz");
  EXPECT_EQ(Text(0), "xyz xyz xyz");
  FDoc->UndoList().Undo(*FDoc, true);
  EXPECT_EQ(Text(0), "xy xy xy");
  FDoc->UndoList().Undo(*FDoc, true);
  FDoc->UndoList().Undo(*FDoc, true);
  EXPECT_EQ(Text(0), "aaa bbb ccc");
  // A movement key ends it: typing goes on at the caret alone.
  selection.SetCount(3);
  for (int32_t i = 0; i < 3; ++i) selection.GetRange(i) = {{0, i * 4, 0, 0}, {0, i * 4 + 3, 0, 0}};
  Type("q");
  EXPECT_EQ(Text(0), "q q q");
  Key(Qt::Key_Left);
  Type("w");
  const std::string text = Text(0);
  EXPECT_EQ(std::count(text.begin(), text.end(), 'w'), 1) << text;
}

// Ctrl going down over a single selection (a caret counts) and coming up again are told to the
// main window; over several ranges the press is Ctrl's own business.
TEST_F(DocKeyboardTest, CtrlDownOverASingleSelectionAndCtrlUpAreToldToTheMainWindow) {
  Open("aaa bbb ccc\\par");
  std::vector<bool> told;
  DocKeyEnvironment().CtrlChanged = [&](TDocForm& form, bool down) {
    EXPECT_EQ(&form, DocFormOf(*FDoc));
    told.push_back(down);
  };
  Key(Qt::Key_Control, Qt::ControlModifier);
  EXPECT_EQ(told, (std::vector<bool>{true, false}));
  told.clear();
  FDoc->Selection().GetRange(0) = {{0, 0, 0, 0}, {0, 3, 0, 0}};
  Key(Qt::Key_Control, Qt::ControlModifier);
  EXPECT_EQ(told, (std::vector<bool>{true, false}));
  told.clear();
  TCompoundFragment& selection = FDoc->Selection();
  selection.SetCount(2);
  for (int32_t i = 0; i < 2; ++i) selection.GetRange(i) = {{0, i * 4, 0, 0}, {0, i * 4 + 3, 0, 0}};
  Key(Qt::Key_Control, Qt::ControlModifier);
  EXPECT_EQ(told, (std::vector<bool>{false}));
}

// The keystroke whose Esc ended a mouse operation from outside the window asks nothing more of
// the window, however long the key is held; the next keystroke is an ordinary Esc again.
TEST_F(DocKeyboardTest, TheEscThatEndedAMouseOperationDoesNothingMoreHere) {
  TDocForm& form = Open("aaa bbb\\par");
  std::vector<int32_t> commands;
  DocFormEnvironment().FullScreen = [] { return true; };
  DocFormEnvironment().ExecuteCommand = [&](int32_t command) { commands.push_back(command); };
  form.CancelCaptureByEscape();
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
  QApplication::sendEvent(&form, &repeat);
  QApplication::sendEvent(&form, &repeat);
  EXPECT_TRUE(commands.empty());
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&form, &release);
  Key(Qt::Key_Escape);
  EXPECT_EQ(commands, (std::vector<int32_t>{7000}));
  // A release that went elsewhere leaves the next press swallowed, and only that one.
  commands.clear();
  form.CancelCaptureByEscape();
  Key(Qt::Key_Escape);
  EXPECT_TRUE(commands.empty());
  Key(Qt::Key_Escape);
  EXPECT_EQ(commands, (std::vector<int32_t>{7000}));
  DocFormEnvironment() = {};
}

TEST_F(DocKeyboardTest, NothingHappensWhileAWholeDocumentPassRuns) {
  Open("Hello\\par");
  CaretAt(0, 1);
  bool busy = true;
  DocKeyEnvironment().Busy = [&] { return busy; };
  Key(Qt::Key_Right);
  Type("z");
  EXPECT_EQ(Caret(), "0:1");
  EXPECT_EQ(Text(0), "Hello");
  busy = false;
  Key(Qt::Key_Right);
  EXPECT_EQ(Caret(), "0:2");
}

TEST_F(DocKeyboardTest, EnterOnARowEndAddsARowBelow) {
  Open("\\trowd\\cellx2000\\cellx4000\\intbl A\\cell B\\cell\\row\\pard After\\par");
  int32_t rowEnd = -1;
  for (int32_t p = 0; p < FDoc->ParCount() && rowEnd < 0; ++p)
    if (IsTablePar(*FDoc, p) && IsRowEndPar(*FDoc, p)) rowEnd = p;
  ASSERT_GE(rowEnd, 0);
  const int32_t before = FDoc->ParCount();
  CaretAt(rowEnd, 0);
  Key(Qt::Key_Return);
  EXPECT_EQ(FDoc->ParCount(), before + 3);  // two cells and a row end
  EXPECT_EQ(Text(FDoc->ParCount() - 1), "After");
}

TEST_F(DocKeyboardTest, LeftAndRightPassThroughAVerticalMergeAndComeBackTheWayTheyWent) {
  // Paragraphs: 0 A1, 1 B1 (the merge's top), 2 row end, 3 A2, 4 the continuation, 5 row end.
  Open("\\trowd\\cellx2000\\clvmgf\\cellx4000\\intbl A1\\cell B1\\cell\\row"
       "\\trowd\\cellx2000\\clvmrg\\cellx4000\\intbl A2\\cell \\cell\\row\\pard After\\par");
  ASSERT_TRUE(IsVMergedCell(*FDoc, 4));
  CaretAt(3, 2);
  Key(Qt::Key_Right);
  EXPECT_EQ(Caret(), "1:0");
  Key(Qt::Key_Left);
  EXPECT_EQ(Caret(), "3:2");
  // Come from above, Left goes back to the row of the top cell.
  CaretAt(0, 2);
  Key(Qt::Key_Right);
  EXPECT_EQ(Caret(), "1:0");
  Key(Qt::Key_Left);
  EXPECT_EQ(Caret(), "0:2");
}

TEST_F(DocKeyboardTest, PageDownMovesByMostOfAScreenAndStopsAtTheEnd) {
  std::string body;
  for (int i = 0; i < 200; ++i) body += "Line " + std::to_string(i) + "\\par ";
  TDocForm& form = Open(body);
  form.setFocus();
  CaretAt(0, 0);
  Key(Qt::Key_PageDown);
  const int32_t first = FDoc->Caret().Par;
  EXPECT_GT(first, 5);
  EXPECT_GT(FDoc->View().ScrollOrigin().Y, 0);
  Key(Qt::Key_PageUp);
  EXPECT_LT(FDoc->Caret().Par, first);
  for (int i = 0; i < 100; ++i) Key(Qt::Key_PageDown);
  EXPECT_EQ(FDoc->Caret().Par, FDoc->ParCount() - 1);
  Key(Qt::Key_PageUp, Qt::ShiftModifier);
  EXPECT_TRUE(HasSelection(*FDoc));
}

TEST_F(DocKeyboardTest, PagingFromACaretOutOfViewStaysInTheViewAndShiftSelectsFromTheCaret) {
  std::string body;
  for (int i = 0; i < 200; ++i) body += "Line " + std::to_string(i) + "\\par ";
  TDocForm& form = Open(body);
  form.setFocus();
  PaginateAll(*FDoc);
  FDoc->ArrangePages();
  const auto firstVisiblePar = [&] {
    THitTestInfo info;
    const TRect area = form.GetTextAreaRect();
    form.HitTest(area.Left + 150, area.Top + 20, info, 0);
    return info.Pos.Par;
  };
  for (const bool shift : {false, true}) {
    CaretAt(0, 2);
    form.ScrollTo({0, 3000});
    const int32_t shown = firstVisiblePar();
    ASSERT_GT(shown, 20);
    Key(Qt::Key_PageDown, shift ? Qt::ShiftModifier : Qt::NoModifier);
    EXPECT_GT(FDoc->Caret().Par, shown) << (shift ? "shift" : "plain");
    EXPECT_EQ(Selection(), shift ? "0:2-" + Caret() : "none");
  }
  // Paging up from a caret below the view lands in the view too.
  CaretAt(190, 0);
  form.ScrollTo({0, 3000});
  Key(Qt::Key_PageUp);
  EXPECT_GT(FDoc->Caret().Par, 0);
  EXPECT_LT(FDoc->Caret().Par, 190);
}

TEST_F(DocKeyboardTest, PagingOntoTheGapBetweenPagesMovesOnToTextNearIt) {
  std::string body;
  for (int i = 0; i < 120; ++i) body += "Line " + std::to_string(i) + "\\par ";
  TDocForm& form = Open(body);
  form.setFocus();
  PaginateAll(*FDoc);
  FDoc->ArrangePages();
  ASSERT_EQ(FDoc->View().ViewMode(), ViewModes::PrintLayout);
  ASSERT_GE(FDoc->PageArrangement()->PageRects.size(), 2u);
  const TRect first = FDoc->PageArrangement()->PageRects[0];
  const TRect second = FDoc->PageArrangement()->PageRects[1];
  ASSERT_GT(second.Top, first.Bottom);
  // The caret on a line 300 pixels above the first page's end; the window's height chooses the
  // step, so that some heights aim into the gap.
  int32_t par = 0;
  for (; par < FDoc->ParCount(); ++par) {
    CaretAt(par, 0);
    FDoc->CalcCaretPos();
    if (FDoc->CaretRecord().Pos.Y > first.Bottom - 300) break;
  }
  int32_t gapHits = 0;
  for (int32_t height = 360; height < 420; ++height) {
    form.resize(800, height);
    QApplication::processEvents();
    form.ScrollTo({0, 0});
    CaretAt(par, 0);
    FDoc->CalcCaretPos();
    const TCaretRecord& caret = FDoc->CaretRecord();
    const int32_t target = caret.Pos.Y + caret.Height / 2 + form.GetTextAreaRect().Height() * 9 / 10;
    if (target <= first.Bottom || target > second.Top + 1) continue;
    ++gapHits;
    Key(Qt::Key_PageDown, Qt::ShiftModifier);
    EXPECT_GT(FDoc->Caret().Par, par) << "height " << height;
    EXPECT_EQ(Selection().substr(0, Selection().find('-')), std::to_string(par) + ":0") << "height " << height;
  }
  EXPECT_GT(gapHits, 0);
}

TEST_F(DocKeyboardTest, BackspaceLeavesAListItsStyleControlsAndSaysWhy) {
  Open("{\\*\\listtable{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720}"
       "\\listid100}}{\\*\\listoverridetable{\\listoverride\\listid100\\listoverridecount0\\ls1}}"
       "\\pard\\ls1\\li720\\fi-360 one\\par\\pard\\ls1\\li720\\fi-360 two\\par");
  const int32_t list = FDoc->Par(1).Format()[ParValue::AutoList];
  ASSERT_NE(list, 0);
  // The paragraphs' style carries the list.
  const int32_t style = FDoc->Par(1).Format()[ParValue::Style];
  ASSERT_GE(style, 0);
  TStyle& sheet = FDoc->Styles().Style(style);
  sheet.ParFormat[ParValue::AutoList] = list;
  CaretAt(1, 0);
  std::u16string shown;
  // A poll still pending after the key looks at nothing but its own flag.
  auto done = std::make_shared<bool>(false);
  std::function<void()> close = [&, done] {
    if (*done) return;
    if (QWidget* box = QApplication::activeModalWidget()) {
      shown = MessageDlgParams().Text;
      box->close();
    } else {
      QTimer::singleShot(2, close);
    }
  };
  QTimer::singleShot(0, close);
  Key(Qt::Key_Backspace);
  *done = true;
  EXPECT_EQ(FDoc->Par(1).Format()[ParValue::AutoList], list);
  EXPECT_NE(shown.find(u"style-controlled"), std::u16string::npos);
  EXPECT_EQ(shown.find(u"right now"), std::u16string::npos) << "no question while the style's list cannot be edited";
  EXPECT_EQ(Text(1), "two");
  // A list no style carries ends at Backspace.
  sheet.ParFormat[ParValue::AutoList] = 0;
  CaretAt(1, 0);
  Key(Qt::Key_Backspace);
  EXPECT_EQ(FDoc->Par(1).Format()[ParValue::AutoList], 0);
}

TEST_F(DocKeyboardTest, ThreeQuickCtrlTapsOpenFastNavigation) {
  TDocForm& form = Open("Hello\\par");
  int32_t opened = 0;
  bool option = true;
  DocKeyEnvironment().FastNavigation = [&] { return option; };
  DocKeyEnvironment().OpenFastNavigation = [&] { ++opened; };
  const auto taps = [&](std::vector<ulong> times) {
    for (ulong time : times) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
      press.setTimestamp(time);
      QApplication::sendEvent(&form, &press);
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
      release.setTimestamp(time + 30);
      QApplication::sendEvent(&form, &release);
    }
  };
  const ulong slow = ulong(QGuiApplication::styleHints()->mouseDoubleClickInterval()) + 100;
  const struct {
    const char* name;
    std::vector<ulong> times;
    bool fastNavigationOn;
    int32_t opened;
  } cases[] = {
      {"three taps", {10000, 10100, 10200}, true, 1},
      {"two taps", {20000, 20100}, true, 0},
      {"a slow third", {30000, 30100, 30100 + slow}, true, 0},
      {"six taps", {40000, 40100, 40200, 40300, 40400, 40500}, true, 2},
      {"option off", {50000, 50100, 50200}, false, 0},
  };
  for (const auto& c : cases) {
    opened = 0;
    option = c.fastNavigationOn;
    Key(Qt::Key_Right);  // another key ends a run of taps
    taps(c.times);
    EXPECT_EQ(opened, c.opened) << c.name;
  }
}

TEST_F(DocKeyboardTest, EscEndsFullScreen) {
  Open("Hello\\par");
  std::vector<int32_t> commands;
  bool fullScreen = false;
  DocFormEnvironment().FullScreen = [&] { return fullScreen; };
  DocFormEnvironment().ExecuteCommand = [&](int32_t command) { commands.push_back(command); };
  Key(Qt::Key_Escape);
  EXPECT_TRUE(commands.empty());
  fullScreen = true;
  Key(Qt::Key_Escape);
  EXPECT_EQ(commands, std::vector<int32_t>{7000});
}

TEST_F(DocKeyboardTest, EscEndsTypingIntoSeveralRanges) {
  Open("aaa bbb ccc\\par");
  TCompoundFragment& selection = FDoc->Selection();
  selection.SetCount(3);
  for (int32_t i = 0; i < 3; ++i) selection.GetRange(i) = {{0, i * 4, 0, 0}, {0, i * 4 + 3, 0, 0}};
  Type("q");
  EXPECT_EQ(Text(0), "q q q");
  Key(Qt::Key_Escape);
  Type("w");
  const std::string text = Text(0);
  EXPECT_EQ(std::count(text.begin(), text.end(), 'w'), 1) << text;
}

TEST_F(DocKeyboardTest, PageKeysWithWholePagesInViewGoByPages) {
  std::string body;
  for (int i = 0; i < 300; ++i) body += "Line " + std::to_string(i) + "\\par ";
  TDocForm& form = Open(body);
  form.setFocus();
  CaretAt(0, 0);
  std::vector<int32_t> commands;
  DocFormEnvironment().ExecuteCommand = [&](int32_t command) {
    commands.push_back(command);
    EXPECT_EQ(Options().Internal.NavObjType, 4) << "the browse object is the page meanwhile";
    // The browse command moves the caret one page on.
    FDoc->Caret().Page += command == 4226 ? 1 : -1;
  };
  const uint8_t browse = Options().Internal.NavObjType;
  Options().Internal.NavObjType = 1;
  FDoc->View().SetZoomState({FDoc->View().Zoom(), ZoomModes::WholePage});
  Key(Qt::Key_PageDown);
  EXPECT_EQ(commands, std::vector<int32_t>{4226});
  EXPECT_EQ(Options().Internal.NavObjType, 1) << "the user's browse object comes back";
  commands.clear();
  FDoc->View().SetZoomState({FDoc->View().Zoom(), ZoomModes::TwoPages});
  Key(Qt::Key_PageUp);
  EXPECT_EQ(commands, (std::vector<int32_t>{4225, 4225})) << "two pages at a time";
  Options().Internal.NavObjType = browse;
  DocFormEnvironment().ExecuteCommand = nullptr;
  FDoc->View().SetZoomState({FDoc->View().Zoom(), ZoomModes::Percent});
}

// A spellcheck manager for which one word is wrong wherever it stands.
class TOneWrongWord final : public ISpellcheckHooks {
public:
  std::string Wrong = "speling";
  std::vector<std::string> Marked;

  bool CheckAsYouType() override { return true; }
  bool FindMisspelling(TDoc& doc, const TDocPos& from, TSpellRange& word, bool& doubled) override {
    doubled = false;
    word = GetWordAt(doc, from);
    return word.Length > 0 && Word(doc, word.Pos.Par, word.Pos.Offset, word.Length) == Wrong;
  }
  // Marks the paragraph as the manager does: the range checked, the wrong word underlined red.
  void CheckRange(TDoc& doc, const TDocRange& range) override {
    const std::string text = Word(doc, range.Start.Par, range.Start.Offset, range.Finish.Offset - range.Start.Offset);
    TPar& par = doc.Par(range.Start.Par);
    par.AddCheckedSpan(range.Start.Offset, range.Finish.Offset);
    const size_t at = text.find(Wrong);
    if (at == std::string::npos) return;
    Marked.push_back(Wrong);
    const int32_t start = range.Start.Offset + int32_t(at);
    par.AddSpellMark(start, start + int32_t(Wrong.size()), 255);
  }
  bool IsCheckedDocument(TDoc&) override { return true; }
  bool DictionaryCase(int32_t, const std::string&, std::string&) override { return false; }
  uint32_t TickCount() override { return 0; }
  void RequestRefresh() override {}

private:
  static std::string Word(TDoc& doc, int32_t par, int32_t offset, int32_t length) {
    const TMemory& plain = doc.Par(par).Plain();
    return std::string(reinterpret_cast<const char*>(plain.Data()) + offset, size_t(length));
  }
};

TEST_F(DocKeyboardTest, AMisspelledWordIsMarkedOnlyOnceTheWordEnds) {
  Open("Start\\par");
  TOneWrongWord spelling;
  SetSpellcheckHooks(&spelling);
  CaretAt(0, 5);
  Type(" speling");
  EXPECT_TRUE(DocSpellcheck(*FDoc).Misspelling.Pending);
  EXPECT_TRUE(spelling.Marked.empty());
  Type(" ");
  EXPECT_FALSE(DocSpellcheck(*FDoc).Misspelling.Pending);
  EXPECT_EQ(spelling.Marked, std::vector<std::string>{"speling"});
  // A word typed right is never pending.
  Type("word");
  EXPECT_FALSE(DocSpellcheck(*FDoc).Misspelling.Pending);
  SetSpellcheckHooks(nullptr);
  ForgetDocSpellcheck(*FDoc);
}

TEST_F(DocKeyboardTest, CharactersByCodeGoInAsSymbols) {
  Open("Hello\\par");
  CaretAt(0, 5);
  for (const char* code : {"0033", "00233", "X00E9", "bad", "031", "0065534"}) InsertCharByCode(*FDoc, code);
  EXPECT_EQ(Text(0), "Hello!\xE9\xE9");
  // A character outside the code page typed as such goes in by its code.
  TypeCharacters(*FDoc, u"\u0151");
  EXPECT_EQ(FDoc->Par(0).Length(), 10);
}

// Overtype mode as the main window reports it; everything else is asked of the program's own.
class TOvertypeOn final : public IEditEnvironment {
public:
  TOvertypeOn() : FProgram(EditEnvironment()) { SetEditEnvironment(this); }
  ~TOvertypeOn() override { SetEditEnvironment(FProgram); }
  TOvertypeOn(const TOvertypeOn&) = delete;
  TOvertypeOn& operator=(const TOvertypeOn&) = delete;
  bool OvertypeMode() override { return true; }
  const IAutoCorrectLang* AutoCorrectAt(TDoc& doc, const TDocPos& pos) override {
    return FProgram ? FProgram->AutoCorrectAt(doc, pos) : nullptr;
  }
  uint8_t TimeSeparator() override { return FProgram ? FProgram->TimeSeparator() : uint8_t(':'); }
  void RemoveListFormatting(TDoc& doc, const TDocRange& range) override {
    if (FProgram) FProgram->RemoveListFormatting(doc, range);
  }

private:
  IEditEnvironment* FProgram;
};

// A character given by its code, or one outside the code page, replaces the next one in overtype
// mode as a typed letter does.
TEST_F(DocKeyboardTest, OvertypingReplacesTheNextCharacterAlsoWhenItIsGivenByCode) {
  const struct {
    const char* name;
    std::function<void(TDoc&)> enter;
    std::u16string expected;
  } cases[] = {
      {"letter", [](TDoc& doc) { TypeCharacters(doc, u"x"); }, u"xbcd"},
      {"Cyrillic", [](TDoc& doc) { TypeCharacters(doc, u"\u0416"); }, u"\u0416bcd"},
      {"Greek", [](TDoc& doc) { TypeCharacters(doc, u"\u03A9"); }, u"\u03A9bcd"},
      {"ANSI code", [](TDoc& doc) { InsertCharByCode(doc, "0033"); }, u"!bcd"},
      {"Unicode code", [](TDoc& doc) { InsertCharByCode(doc, "00233"); }, u"\u00E9bcd"},
  };
  for (const auto& c : cases) {
    Open("abcd\\par");
    CaretAt(0, 0);
    {
      TOvertypeOn overtype;
      c.enter(*FDoc);
    }
    EXPECT_EQ(GetParTextW(*FDoc, 0, 0, FDoc->Par(0).Length() - 1, 0), c.expected) << c.name;
    EXPECT_EQ(Caret(), "0:1") << c.name;
    // In insert mode nothing is replaced.
    CaretAt(0, 0);
    c.enter(*FDoc);
    EXPECT_EQ(FDoc->Par(0).Length(), 6) << c.name;
  }
}

TEST_F(DocKeyboardTest, ACharacterBeyondTheBasicPlaneGoesInWholeTypedOrComposed) {
  Open("Hello\\par");
  // A box would say that no font has a half of the pair; none may open.
  SetMessagesSuppressed(true);
  const QString grin = QString::fromUtf8("\xF0\x9F\x98\x80");
  const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E");
  CaretAt(0, 5);
  Key(Qt::Key_unknown, Qt::NoModifier, grin);
  EXPECT_EQ(GetParTextW(*FDoc, 0, 0, FDoc->Par(0).Length() - 1, 0), u"Hello\U0001F600");
  // One undo step takes it out whole.
  FDoc->UndoList().Undo(*FDoc, true);
  EXPECT_EQ(GetParTextW(*FDoc, 0, 0, FDoc->Par(0).Length() - 1, 0), u"Hello");
  Key(Qt::Key_unknown, Qt::NoModifier, grin);
  QInputMethodEvent compose;
  compose.setCommitString(clef + QStringLiteral("x"));
  QApplication::sendEvent(DocFormOf(*FDoc), &compose);
  // Halves of pairs on their own name no character.
  TypeCharacters(*FDoc, u"\xD83D!\xDE00");
  InsertCharByCode(*FDoc, "0055357");
  SetMessagesSuppressed(false);
  EXPECT_EQ(GetParTextW(*FDoc, 0, 0, FDoc->Par(0).Length() - 1, 0), u"Hello\U0001F600\U0001D11Ex!");
  EXPECT_EQ(Caret(), "0:11");
}

TEST_F(DocKeyboardTest, ComposedTextIsDroppedWhileAWholeDocumentPassRuns) {
  Open("Hello\\par");
  CaretAt(0, 1);
  DocKeyEnvironment().Busy = [] { return true; };
  QInputMethodEvent compose;
  compose.setCommitString(QString::fromUtf8("\xC3\xA9"));
  QApplication::sendEvent(DocFormOf(*FDoc), &compose);
  EXPECT_EQ(Text(0), "Hello");
  EXPECT_EQ(Caret(), "0:1");
}

TEST_F(DocKeyboardTest, AnsiCodesFrom128To159AreTheCodePagesCharactersNotControlCodes) {
  Open("A\\par");
  CaretAt(0, 1);
  for (const char* code : {"0128", "0150", "0133", "0147", "0129"}) InsertCharByCode(*FDoc, code);
  // 0129 names no character of the code page and is ignored.
  EXPECT_EQ(GetParTextW(*FDoc, 0, 0, FDoc->Par(0).Length() - 1, 0), u"A\u20AC\u2013\u2026\u201C");
}

TEST_F(DocKeyboardTest, ASymbolHotKeyInsertsItsCharacterInItsFont) {
  Open("AB\\par");
  CaretAt(0, 1);
  TMainHotKeyHost host;
  host.InsertSymbol(*FDoc, 0x00A9, "DejaVu Serif");
  EXPECT_EQ(GetParTextW(*FDoc, 0, 0, FDoc->Par(0).Length() - 1, 0), u"A\u00A9B");
  const TCharFormat format = GetCharFormatAt(*FDoc, {0, 2, 0, 0});  // the character before
  EXPECT_EQ(FontManager().Font(format[CharValue::Font]).Name, "DejaVu Serif");
  // One undo step takes it back.
  FDoc->Undo(false);
  EXPECT_EQ(GetParTextW(*FDoc, 0, 0, FDoc->Par(0).Length() - 1, 0), u"AB");
}

TEST_F(DocKeyboardTest, TabInATableComesBeforeTheHotKeys) {
  TDocForm& form = Open("\\trowd\\cellx2000\\cellx4000\\intbl A\\cell B\\cell\\row\\pard After\\par");
  const std::filesystem::path folder = ResourceFolder();
  SetResourceFolder(CompiledResourceDir());
  InstallHotKeyManager();
  SetOffersHotKeys(&form, true);
  ASSERT_GE(HotKeyManager().GetCommandOfHotKey(MakeChord(0, 0x09)), 0);  // Tab is a hot key
  CaretAt(0, 0);
  Key(Qt::Key_Tab);
  EXPECT_EQ(FDoc->Caret().Par, 1);
  UninstallHotKeyManager();
  SetResourceFolder(folder);
}

TEST_F(DocKeyboardTest, UpAndDownInATableGoToTheCellAboveOrBelow) {
  // Paragraphs: 0 A1, 1 B1, 2 row end, 3 A2, 4 B2, 5 row end, 6 After.
  Open("\\trowd\\cellx2000\\cellx4000\\intbl A1\\cell B1\\cell\\row"
       "\\trowd\\cellx2000\\cellx4000\\intbl A2\\cell B2\\cell\\row\\pard After\\par");
  const struct {
    int32_t par, offset;
    int key;
    const char* caret;
  } cases[] = {
      {0, 1, Qt::Key_Down, "3:1"}, {1, 1, Qt::Key_Down, "4:1"}, {4, 1, Qt::Key_Up, "1:1"},
      {3, 0, Qt::Key_Down, "6:0"}, {6, 1, Qt::Key_Up, "3:1"},  {0, 1, Qt::Key_Up, "0:1"},
  };
  for (const auto& c : cases) {
    CaretAt(c.par, c.offset);
    Key(c.key);
    EXPECT_EQ(Caret(), c.caret) << c.par << ":" << c.offset << (c.key == Qt::Key_Down ? " down" : " up");
  }
}

TEST_F(DocKeyboardTest, ShiftWithArrowsGrowsAndShrinksABlockOfCells) {
  // Three rows of three cells; paragraphs 0-3, 4-7, 8-11 (the row end last), then "After".
  std::string table;
  for (const char* row : {"A", "B", "C"}) {
    table += "\\trowd\\cellx1000\\cellx2000\\cellx3000\\intbl ";
    for (int c = 1; c <= 3; ++c) table += std::string(row) + std::to_string(c) + "\\cell ";
    table += "\\row";
  }
  Open("Before\\par " + table + "\\pard After\\par");
  const int32_t a1 = 1;
  ASSERT_TRUE(IsTablePar(*FDoc, a1));
  // The block's cells as "row:column" of their first paragraphs, a table row being four paragraphs.
  const auto block = [&] {
    std::string cells;
    for (int32_t cell : GetSelectedCells(*FDoc))
      cells += std::to_string((cell - a1) / 4) + ":" + std::to_string((cell - a1) % 4) + " ";
    return cells;
  };
  const auto start = [&] {
    TDocRange cell;
    GetCellRange(*FDoc, a1, cell);
    SetSelection(*FDoc, cell.Start.Par, cell.Start.Offset, 0, cell.Finish.Offset, cell.Finish.Par);
    FDoc->Anchor() = cell.Start;
    FDoc->Caret() = cell.Finish;
  };
  start();
  ASSERT_EQ(block(), "0:0 ");
  const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
  const struct {
    int key;
    const char* cells;
  } steps[] = {
      {Qt::Key_Down, "0:0 1:0 "},
      {Qt::Key_Right, "0:0 0:1 1:0 1:1 "},
      {Qt::Key_Right, "0:0 0:1 0:2 1:0 1:1 1:2 "},
      {Qt::Key_Right, "0:0 0:1 0:2 1:0 1:1 1:2 2:0 2:1 2:2 "},  // past the last cell: a row more
      {Qt::Key_Left, "0:0 0:1 1:0 1:1 2:0 2:1 "},
      {Qt::Key_Up, "0:0 0:1 1:0 1:1 "},
  };
  for (const auto& step : steps) {
    Key(step.key, shift);
    EXPECT_EQ(block(), step.cells) << step.cells;
  }
  // Below the table's last row the selection leaves the table as characters.
  start();
  for (int i = 0; i < 3; ++i) Key(Qt::Key_Down, shift);
  EXPECT_EQ(FDoc->Caret().Par, 13);
  EXPECT_GE(FDoc->Caret().Offset, 1);
  EXPECT_FALSE(IsCellSelection(*FDoc, FDoc->Selection()));
}

// A clock that moves a second on at each look, so that the search never waits for a pause.
class TQuietHighlights final : public IHighlightServices {
public:
  int32_t Tick = 0;
  int32_t TickCount() override { return Tick += 1000; }
  bool SpecialSymbolsShown() override { return false; }
  void RunSpecialSymbolsCommand(TDoc&) override {}
  void ScrollTo(TDoc&, TPoint) override {}
  void ShowMoreSelections(TDoc&) override {}
};

TEST_F(DocKeyboardTest, EnterSelectsTheHighlightedInstancesWhenTheOptionSaysSo) {
  Open("Hello and Hello again\\par");
  TQuietHighlights services;
  SetHighlightServices(&services);
  const uint32_t flags = Options().Edit.Flags;
  for (const bool option : {false, true}) {
    Options().Edit.Flags = option ? flags | 0x40000 : flags & ~0x40000u;
    SetSelection(*FDoc, 0, 0, 0, 5, 0);
    THighlighting& highlighting = FDoc->Highlighting();
    highlighting.StartInstanceHighlight();
    for (int i = 0; i < 100 && highlighting.SearchState() != InstanceSearch::Finished; ++i)
      highlighting.RunInstanceSearchSlice();
    ASSERT_EQ(highlighting.SearchState(), InstanceSearch::Finished);
    Key(Qt::Key_Return);
    EXPECT_EQ(FDoc->Selection().Count(), option ? 2 : 1) << option;
  }
  Options().Edit.Flags = flags;
  SetHighlightServices(nullptr);
}

// Paragraphs: 0 "Before", 1 A1, 2 B1, 3 row end, 4 A2, 5 B2, 6 row end, 7 "After".
const char* const TableBetweenParagraphs =
    "Before\\par \\trowd\\cellx2000\\cellx4000\\intbl A1\\cell B1\\cell\\row"
    "\\trowd\\cellx2000\\cellx4000\\intbl A2\\cell B2\\cell\\row\\pard After\\par";

TEST_F(DocKeyboardTest, ExtendingFromOutsideATableKeepsTheCaretOnTheSelectionsEndAndLeavesARowInOneStep) {
  Open(TableBetweenParagraphs);
  // Up from below the table: the selection takes whole cells, and the caret stands on its
  // start, where the next key goes on, not inside it.
  CaretAt(7, 2);
  Key(Qt::Key_Up, Qt::ShiftModifier);
  ASSERT_TRUE(HasSingleSelection(*FDoc));
  const TDocRange grown = FDoc->Selection().GetRange(0);
  EXPECT_TRUE(SamePos(FDoc->Caret(), grown.Start) || SamePos(FDoc->Caret(), grown.Finish)) << Caret();
  EXPECT_LT(CompareDocPos(FDoc->Caret(), FDoc->Anchor()), 0);
  // Back down towards the anchor: the caret leaves its row at once, past the row's end mark.
  Key(Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(Caret(), "7:0");
  EXPECT_EQ(Selection(), "7:0-7:2");

  // From above, the same the other way round: Shift+Left from the row goes back before it, to
  // the end of the paragraph there, its mark included.
  CaretAt(0, 3);
  Key(Qt::Key_Down, Qt::ShiftModifier);
  ASSERT_TRUE(IsTablePar(*FDoc, FDoc->Caret().Par)) << Caret();
  Key(Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(Caret(), "0:7");
  EXPECT_EQ(Selection(), "0:3-0:7");
}

TEST_F(DocKeyboardTest, ExtendingAfterAnUndoGoesOnFromTheRestoredSelectionsFarEnd) {
  // Undoing a typed character brings its selection back with the caret on the selection's end;
  // the anchor must be the other end, not the place a later key left it.
  Open("One\\par Two\\par");
  CaretAt(0, 0);
  Key(Qt::Key_Right, Qt::ShiftModifier);
  Key(Qt::Key_Right, Qt::ShiftModifier);
  Type("x");
  Key(Qt::Key_End);
  FDoc->UndoList().Undo(*FDoc, true);
  ASSERT_EQ(Selection(), "0:0-0:2");
  EXPECT_EQ(Caret(), "0:2");
  Key(Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(Selection(), "0:0-0:3");
  EXPECT_EQ(Caret(), "0:3");
  Key(Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Selection(), "0:0-0:4");
}

// Records the sound events played.
class TRecordedSounds final : public ISoundEvents {
public:
  std::vector<int32_t> Events;
  void PlayEvent(int32_t event) override { Events.push_back(event); }
  void PlayMessageSound(uint32_t) override {}
};

// A lock key's warning takes the place of the next typed character's own sound.
TEST_F(DocKeyboardTest, TypedKeysPlayTheirSoundsAndALockKeyWarnsAtTheNextCharacterInstead) {
  Open("Text\\par");
  TRecordedSounds sounds;
  SetSoundEvents(&sounds);
  bool keySounds = false;
  DocKeyEnvironment().KeystrokeSounds = [&] { return keySounds; };
  DocKeyEnvironment().HasSound = [](int32_t event) { return event == 12470; };
  const struct {
    const char* name;
    bool keySounds;
    int lockKey;
    std::string typed;
    std::vector<int32_t> events;
  } cases[] = {
      {"caps lock, then two letters", false, Qt::Key_CapsLock, "ab", {12470}},
      {"caps lock with keystroke sounds", true, Qt::Key_CapsLock, "a", {12420, 12470}},
      {"num lock, then a letter and a digit", true, Qt::Key_NumLock, "a1", {12430, 12000, 12000}},
      {"num lock, then a digit", false, Qt::Key_NumLock, "12", {12470}},
  };
  for (const auto& c : cases) {
    keySounds = c.keySounds;
    sounds.Events.clear();
    Key(c.lockKey);
    Type(c.typed);
    EXPECT_EQ(sounds.Events, c.events) << c.name;
  }
  // Without a sound for the warning nothing plays, and the lock key is forgotten all the same.
  DocKeyEnvironment().HasSound = [](int32_t) { return false; };
  keySounds = true;
  sounds.Events.clear();
  Key(Qt::Key_CapsLock);
  Type("a");
  EXPECT_EQ(sounds.Events, (std::vector<int32_t>{12420, 12000}));
  EXPECT_FALSE(DocFormOf(*FDoc)->Keyboard().CapsLockWentDown());

  // Each keystroke plays its key's sound when it has one, else the plain keystroke sound.
  DocKeyEnvironment().HasSound = [](int32_t event) { return event == 12100 || event == 12300 || event == 12205; };
  const struct {
    bool keySounds;
    std::string typed;
    std::vector<int32_t> events;
  } keys[] = {
      {true, "aA b", {12100, 12100, 12300, 12000}},
      {true, "5,z", {12205, 12000, 12000}},
      {false, "a b", {}},
  };
  for (const auto& c : keys) {
    keySounds = c.keySounds;
    sounds.Events.clear();
    Type(c.typed);
    EXPECT_EQ(sounds.Events, c.events) << c.typed;
  }
  EXPECT_EQ(KeystrokeSoundEvent(u'Q'), 12116);
  EXPECT_EQ(KeystrokeSoundEvent(u'q'), 12116);
  EXPECT_EQ(KeystrokeSoundEvent(u'0'), 12200);
  EXPECT_EQ(KeystrokeSoundEvent(u'\u00e9'), 12000);
  SetSoundEvents(nullptr);
}

// Near the right limit of a line that runs from the left, the end-of-line sound stands in for
// the keystroke's own.
TEST_F(DocKeyboardTest, TypingNearTheLineEndWarnsInTextThatRunsFromTheLeft) {
  TRecordedSounds sounds;
  SetSoundEvents(&sounds);
  const struct {
    const char* body;
    bool select;
    std::vector<int32_t> events;
  } cases[] = {
      {"\\li8000 ab\\par", false, {12500}},
      {"\\qj\\li8000 ab\\par", false, {12500}},
      {"\\qc\\li8000 ab\\par", false, {12000}},
      {"\\qr\\li8000 ab\\par", false, {12000}},
      {"\\li5000 ab\\par", false, {12000}},
      {"ab\\par", false, {12000}},
      {"\\li8000 ab\\par", true, {12000}},
  };
  for (const auto& c : cases) {
    Open(c.body);
    DocKeyEnvironment().KeystrokeSounds = [] { return true; };
    DocKeyEnvironment().HasSound = [](int32_t event) { return event == 12500; };
    if (c.select) {
      Key(Qt::Key_Home);
      Key(Qt::Key_Right, Qt::ShiftModifier);
    } else {
      CaretAt(0, 2);
    }
    sounds.Events.clear();
    Type("c");
    EXPECT_EQ(sounds.Events, c.events) << c.body << (c.select ? " with a selection" : "");
  }
  // Without a sound for the warning the keystroke sounds as ever.
  Open("\\li8000 ab\\par");
  DocKeyEnvironment().KeystrokeSounds = [] { return true; };
  DocKeyEnvironment().HasSound = [](int32_t) { return false; };
  CaretAt(0, 2);
  sounds.Events.clear();
  Type("c");
  EXPECT_EQ(sounds.Events, std::vector<int32_t>{12000});
  SetSoundEvents(nullptr);
}

// An output that keeps typing waiting: the fifth slow keystroke sound of the window asks once
// whether to switch sounds off, and the answer decides how many.
TEST_F(DocKeyboardTest, TheFifthSlowKeystrokeSoundOffersToSwitchSoundsOffOnce) {
  const uint8_t kept = OptionalMessageState(46);
  const struct {
    const char* name;
    int32_t answer;  // the button kind the user chose before and asked to keep
    std::vector<bool> disabled;
  } cases[] = {
      {"yes", MsgButton::Yes, {false}},
      {"yes to all", MsgButton::YesToAll, {true}},
      {"no", MsgButton::No, {}},
  };
  for (const auto& c : cases) {
    Open("Text\\par");
    bool slow = true;
    std::vector<bool> disabled;
    DocKeyEnvironment().KeystrokeSounds = [] { return true; };
    DocKeyEnvironment().PlayKeystroke = [](int32_t, bool) {};
    DocKeyEnvironment().LastSoundSlow = [&] { return slow; };
    DocKeyEnvironment().DisableSounds = [&](bool all) { disabled.push_back(all); };
    SetOptionalMessageState(46, uint8_t(0x80 | c.answer));
    Type("abcd");
    EXPECT_TRUE(disabled.empty()) << c.name << ": four are not enough";
    slow = false;
    Type("e");
    EXPECT_TRUE(disabled.empty()) << c.name << ": a sound in time is not counted";
    slow = true;
    Type("fghij");
    EXPECT_EQ(disabled, c.disabled) << c.name;
    EXPECT_EQ(DocFormOf(*FDoc)->Keyboard().SlowSounds(), 9) << c.name << ": the count goes on";
  }
  SetOptionalMessageState(46, kept);
}

TEST_F(DocKeyboardTest, UpDownAndPagingInAHeaderGoOnToTheAreasOfOtherPages) {
  std::string body = "{\\header Head one\\par Head two\\par}{\\footer Foot\\par}";
  for (int page = 0; page < 3; ++page) {
    for (int i = 0; i < 40; ++i) body += "Line " + std::to_string(i) + "\\par ";
    if (page < 2) body += "\\page ";
  }
  TDocForm& form = Open(body);
  form.setFocus();
  const THeaderFooterHostGuard host;
  ILayoutUpdate& layout = *LayoutUpdate();
  TField* header0 = layout.PageHeaderFooter(*FDoc, 0, false);
  ASSERT_NE(header0, nullptr);
  FDoc->EnterHeaderFooter(header0, 0);
  const int32_t headerPar = FDoc->Caret().Par;

  Key(Qt::Key_Down);
  EXPECT_EQ(FDoc->EditedHeaderFooterPage(), 0) << "the header's second line first";
  EXPECT_EQ(FDoc->Caret().Par, headerPar + 1);
  Key(Qt::Key_Down);
  EXPECT_EQ(FDoc->EditedHeaderFooterPage(), 1);
  EXPECT_EQ(FDoc->EditedHeaderFooter(), layout.PageHeaderFooter(*FDoc, 1, false));
  Key(Qt::Key_Up);
  EXPECT_EQ(FDoc->EditedHeaderFooterPage(), 0);
  Key(Qt::Key_Up);
  EXPECT_EQ(FDoc->EditedHeaderFooterPage(), 0) << "no page before the first";
  EXPECT_EQ(FDoc->EditedHeaderFooter(), header0);

  // Extending stops at the area's end, its last mark included: it never goes on to another page.
  Key(Qt::Key_Down, Qt::ShiftModifier);
  Key(Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(FDoc->EditedHeaderFooterPage(), 0);
  EXPECT_EQ(Selection(), std::to_string(headerPar) + ":0-" + std::to_string(headerPar + 1) + ":" +
                             std::to_string(FDoc->Par(headerPar + 1).Length()));
  Key(Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(FDoc->EditedHeaderFooterPage(), 0);
  // And back up past the area's first line to its start.
  CaretAt(headerPar + 1, 2);
  Key(Qt::Key_Up, Qt::ShiftModifier);
  Key(Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_EQ(FDoc->EditedHeaderFooter(), header0);
  EXPECT_EQ(Selection(), std::to_string(headerPar) + ":0-" + std::to_string(headerPar + 1) + ":2");

  // Page Down goes on through the pages' areas, never into the body.
  CaretAt(headerPar, 0);
  int32_t page = 0;
  for (int i = 0; i < 8 && page == 0; ++i) {
    Key(Qt::Key_PageDown);
    ASSERT_NE(FDoc->EditedHeaderFooter(), nullptr);
    page = FDoc->EditedHeaderFooterPage();
  }
  EXPECT_GE(page, 1);
  FDoc->ToggleHeaderFooterMode(nullptr, 0, nullptr);
}

// AutoCorrect as you type, with every word accepted.
struct TAsYouType final : IAutoCorrectServices {
  uint16_t OptionFlags() override { return AutoCorrectOption::AsYouType; }
  TAutocorrectLangOptions* LangOptions(int32_t) override { return nullptr; }
  bool SpellerAccepts(int32_t, std::string_view) override { return true; }
  bool CapsLockOn() override { return false; }
  void SwitchCapsLockOff() override {}
};

// AutoCorrect follows a character that went in; a keystroke the document refused corrects nothing.
TEST_F(DocKeyboardTest, AutoCorrectRunsOnlyAfterTheCharacterWasTyped) {
  TAsYouType services;
  SetAutoCorrectServices(&services);
  int32_t runs = 0;
  RegisterOperationBody(otAutoCorrectOnKey, [&runs](TDoc&, const TOperationParams&, TBodyResult&) { ++runs; });
  Open("word\\par");
  CaretAt(0, 4);
  Type(" ");
  EXPECT_EQ(runs, 1);
  // A keystroke whose typing changed nothing ends no word.
  RegisterOperationBody(otTypeText, [](TDoc&, const TOperationParams&, TBodyResult&) {});
  Type(" ");
  EXPECT_EQ(Text(0), "word ");
  EXPECT_EQ(runs, 1);
  RegisterTypingBodies();
  RegisterAutoCorrectBodies();
  SetAutoCorrectServices(nullptr);
}

// The background layout may not have reached the next page yet: Down lays out what it needs.
TEST_F(DocKeyboardTest, DownBelowTheLastLaidOutPageLaysOutMoreAndGoesOn) {
  std::string body;
  for (int i = 0; i < 200; ++i) body += "Line " + std::to_string(i) + "\\par ";
  Open(body);
  Paginate(*FDoc, 0, 1);
  ASSERT_FALSE(IsPaginationDone(*FDoc));
  const int32_t pages = FDoc->PageCount();
  int32_t last = -1;
  for (int32_t p = 0; p < FDoc->ParCount() && IsParagraphLaidOut(*FDoc, p); ++p) last = p;
  ASSERT_GT(last, 0);
  ASSERT_LT(last + 1, FDoc->ParCount());
  CaretAt(last, 1);
  Key(Qt::Key_Down);
  EXPECT_EQ(FDoc->Caret().Par, last + 1);
  EXPECT_GT(FDoc->PageCount(), pages);
}

// A clip name typed after a star, then dropped (Esc) or replaced by the clip (Enter): one undo
// takes the name's typing back along with it. The library is read again when the options name
// another folder than the one it was read from.
TEST_F(DocKeyboardTest, ATypedClipNameTakenOrDroppedUndoesWithTheTypingBeforeIt) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::filesystem::path root = folder.path().toStdString();
  std::filesystem::create_directories(root / "Letters");
  std::ofstream(root / "Letters" / "Greeting.txt") << "Dear";
  const std::filesystem::path saved = Options().ClipLib.ClipLibraryFolder;
  ClipLibrary().Rescan(std::filesystem::path());  // read before, from no folder
  Options().ClipLib.ClipLibraryFolder = root;
  TClipChooser chooser(nullptr);
  for (const bool enter : {false, true}) {
    Open("Hello \\par");
    CaretAt(0, 6);
    Type("*gre");
    ASSERT_EQ(Text(0), "Hello *gre");
    ASSERT_TRUE(chooser.LookAtText(*FDoc)) << enter;
    if (enter) {
      chooser.List()->setCurrentRow(0);
      chooser.Accept();
      EXPECT_EQ(Text(0), "Hello Dear");
    } else {
      chooser.Cancel();
      EXPECT_EQ(Text(0), "Hello ");
    }
    FDoc->Undo(true);
    const std::string after = Text(0);
    EXPECT_NE(after, "Hello *gre") << "the name's typing goes with it; " << enter;
    EXPECT_EQ(std::string("Hello *gre").rfind(after, 0), 0u) << after;
  }
  Options().ClipLib.ClipLibraryFolder = saved;
  FreeClipLibrary();
}

// Each place of a selection of several ranges ends its own word: each gets its AutoCorrect.
TEST_F(DocKeyboardTest, TypingIntoSeveralRangesCorrectsTheWordAtEveryPlace) {
  TAsYouType services;
  SetAutoCorrectServices(&services);
  std::vector<char> before;
  RegisterOperationBody(otAutoCorrectOnKey, [&before](TDoc& doc, const TOperationParams&, TBodyResult&) {
    const TDocPos caret = doc.Caret();
    before.push_back(caret.Offset > 0 ? char(doc.Par(caret.Par).Plain().Data()[caret.Offset - 1]) : '?');
  });
  Open("aaa bbb ccc\\par");
  TCompoundFragment& selection = FDoc->Selection();
  selection.SetCount(3);
  for (int32_t i = 0; i < 3; ++i) selection.GetRange(i) = {{0, i * 4, 0, 0}, {0, i * 4 + 3, 0, 0}};
  Type("x");
  EXPECT_TRUE(before.empty()) << "a letter ends no word";
  Type(".");
  EXPECT_EQ(Text(0), "x. x. x.");
  EXPECT_EQ(before, (std::vector<char>{'.', '.', '.'})) << "once at every place, after its character";
  RegisterAutoCorrectBodies();
  SetAutoCorrectServices(nullptr);
}

// The character that ends a word the check as you type finds wrong sounds the misspelling warning.
TEST_F(DocKeyboardTest, EndingAMisspelledWordSoundsAWarning) {
  Open("Start\\par");
  TOneWrongWord spelling;
  SetSpellcheckHooks(&spelling);
  TSoundRecorder sounds;
  DocKeyEnvironment().KeystrokeSounds = [] { return false; };
  CaretAt(0, 5);
  const struct {
    const char* typed;
    std::vector<int32_t> events;
  } cases[] = {
      {" speling", {}},
      {" ", {2180}},
      {"word ", {}},
      {"  ", {}},
  };
  for (const auto& c : cases) {
    sounds.Events.clear();
    Type(c.typed);
    EXPECT_EQ(sounds.Events, c.events) << "after \"" << c.typed << "\"";
  }
  SetSpellcheckHooks(nullptr);
  ForgetDocSpellcheck(*FDoc);
}

}  // namespace
}  // namespace tessarin::test
