// The mouse in a document window over a real laid-out document: points are found from the
// caret the engine places at a text position, so every click lands on known characters.
#include "ui/docwindow/DocMouse.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/ProgramStartup.h"
#include "controls/HyperlinkLaunching.h"
#include "controls/MessageBoxes.h"
#include "document/editing/LinkHistory.h"
#include "document/editing/TFieldIndex.h"
#include "document/editing/TableQueries.h"
#include "document/io/TDocLoader.h"
#include "document/layout/CaretServices.h"
#include "document/layout/LayoutUpdate.h"
#include "document/layout/ViewMetrics.h"
#include "document/layout/SelectionQueries.h"
#include "document/layout/TBox.h"
#include "document/layout/TextOfRanges.h"
#include "document/layout/WindowPaint.h"
#include "document/model/ILayoutUpdate.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TField.h"
#include "foundation/TCaretBitmap.h"
#include "foundation/TOptions.h"
#include "foundation/TServiceBitmap.h"
#include "platform/IUrlLauncher.h"
#include "ui/docwindow/DocWindowServices.h"
#include "ui/filecommands/ClipboardCopy.h"
#include "ui/docwindow/DocWindowTestFixture.h"
#include "ui/docwindow/TDocForm.h"

namespace tessarin::test {
namespace {

// Drives the mouse handling of a laid-out document window and checks the caret, selection, text,
// cursor and undo steps that result. The fixture loads RTF, turns text positions into window
// points by way of the caret, and then calls the mouse object directly or sends Qt events through
// the form. Hooks in the shared DocMouseEnvironment stand in for commands, menus, zooming and
// border drags, and are reset around each test. Order matters within a gesture: the press sets the
// flags by which moves, release or cancel are understood.
constexpr uint32_t Left = MouseKey::LButton;
constexpr uint32_t LeftCtrl = MouseKey::LButton | MouseKey::Control;
constexpr uint32_t LeftShift = MouseKey::LButton | MouseKey::Shift;
// "Us&e Ctrl+Click to follow hyperlink", in the edit flags.
constexpr uint32_t CtrlClickFollowsLinksOption = 0x8000;

// Two paragraphs of plain text; the first has two sentences.
const std::string TwoParagraphs =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24 "
    "Alpha beta gamma. Delta epsilon zeta.\\par Second paragraph here.\\par}";

// Paragraphs: 0 "Before.", 1 A1, 2 B1, 3 row end, 4 A2, 5 B2, 6 row end, 7 "After."
const std::string TwoRowTable =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24 Before.\\par "
    "\\trowd\\cellx2000\\cellx4000\\intbl A1\\cell B1\\cell\\row "
    "\\trowd\\cellx2000\\cellx4000\\intbl A2\\cell B2\\cell\\row After.\\par}";

// Records the drags the mouse hands on.
class TRecordingDrags final : public IDocMouseDrags {
public:
  // One entry per call, in order, so that a test can compare a whole gesture at once.
  std::vector<std::string> Calls;
  // Returning true tells the mouse that the drag has begun, so the moves and the end are sent here
  // too.
  bool BeginResize(TDocForm&, const THitTestInfo&, TPoint) override {
    Calls.push_back("resize");
    return true;
  }
  bool BeginTableDrag(TDocForm&, const THitTestInfo& info, TPoint, uint32_t) override {
    // The number is the kind of the border that was hit; "table 4" stands for a left border.
    Calls.push_back("table " + std::to_string(info.CellBorder));
    return true;
  }
  void DragTo(TDocForm&, TPoint, uint32_t) override { Calls.push_back("move"); }
  // A release asks for the change to be applied; a cancel ends the drag without it.
  void EndDrag(TDocForm&, bool apply, uint32_t) override { Calls.push_back(apply ? "apply" : "drop"); }
};

// Holds the document, the hooks and the saved options of one test. Tests set Mode to switch the
// mouse's tool, and read Commands to see what it would have run.
class DocMouseTest : public ::testing::Test {
protected:
  // The window environment comes first, then the hooks are cleared to their defaults and the two
  // that the tests share are filled in.
  void SetUp() override {
    FEnvironment = std::make_unique<TDocWindowEnvironment>();
    DocMouseEnvironment() = {};
    // Commands are written down and not carried out, together with the operation kind in force at
    // that moment.
    DocMouseEnvironment().ExecuteCommand = [this](int32_t command) {
      Commands.push_back(command);
      if (FDoc) KindsAtCommand.push_back(FDoc->KindOverride());
    };
    // Mode is read at each call, so a test can change tools between two clicks.
    DocMouseEnvironment().MouseMode = [this] { return Mode; };
    // The options are global to the program, and many tests change these flags.
    FSavedEditFlags = Options().Edit.Flags;
  }

  // The document goes while its hooks and window environment still exist; then the hooks, which
  // refer to this fixture, and the environment last.
  void TearDown() override {
    Options().Edit.Flags = FSavedEditFlags;
    FDoc.reset();
    DocMouseEnvironment() = {};
    FEnvironment.reset();
  }

  // Replaces the current document, so points and pointers taken from the one before no longer
  // hold. The text is copied into the fixture and thus outlives a temporary argument.
  TDocForm& Load(const std::string& rtf = TwoParagraphs) {
    FRtf = rtf;
    return ShowRtfDocument(FDoc, FRtf, "mouse.rtf");
  }

  // A window point in the middle of the line's height, just right of the boundary before the
  // character at the offset. The caret goes there and back; the selection stays.
  TPoint At(int32_t par, int32_t offset) {
    TDoc& doc = *FDoc;
    // A copy of the caret, since the calls below move the real one.
    const TDocPos caret = doc.Caret();
    TDocPos pos{par, offset, 0, 0};
    doc.LocatePosition(pos, false);
    // Without the CollapseSelection flag the caret moves and the selection stays as it is.
    doc.SetCaretPos(pos, 0);
    const TCaretRecord& record = doc.CaretRecord();
    // Two pixels right of the boundary the point falls on the character at the offset; on the
    // boundary itself it could go to either neighbour.
    const TPoint point = DocForm().DocToWindow({record.Pos.X + 2, record.Pos.Y + record.Height / 2});
    // A second copy, because the kept one is const and locating takes a position it can change.
    TDocPos back = caret;
    doc.LocatePosition(back, false);
    doc.SetCaretPos(back, 0);
    return point;
  }

  // The point nearest start, within 12 pixels up or down and the span across, that the hit
  // test finds in the zone; start itself when none.
  template <typename TZone>
  TPoint Scan(TPoint start, int32_t from, int32_t to, TZone zone) {
    // Steps 0 to 24 give the rows 0, -1, 1, -2, 2 and so on up to 12, so the first match is on a
    // row as near to the start as can be.
    for (int32_t step = 0; step <= 24; ++step) {
      const int32_t dy = step % 2 ? -(step + 1) / 2 : step / 2;  // nearest rows first
      for (int32_t dx = from; dx <= to; ++dx) {
        THitTestInfo info;
        DocForm().HitTest(start.X + dx, start.Y + dy, info, 0);
        if (zone(info)) return {start.X + dx, start.Y + dy};
      }
    }
    // This marks the test as failed but does not stop it, hence the fallback point returned below.
    ADD_FAILURE() << "no point in the zone";
    return start;
  }

  // Looked up anew from the current document, so it stays right after another Load.
  TDocForm& DocForm() { return *DocFormOf(*FDoc); }

  // A mouse event as the window system delivers it.
  void Send(QEvent::Type type, TPoint point, Qt::MouseButton button, Qt::MouseButtons buttons,
            Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointF at(point.X, point.Y);
    // Both the local and the global position are given, as the handlers of a real event would find
    // them.
    QMouseEvent event(type, at, DocForm().mapToGlobal(at), button, buttons, modifiers);
    // sendEvent delivers at once: when Send returns, the window has handled the event.
    QApplication::sendEvent(&DocForm(), &event);
  }
  // Qt reports the buttons held after the event, so the left button is among them at the press and
  // gone at the release.
  void RealClick(TPoint point, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Send(QEvent::MouseButtonPress, point, Qt::LeftButton, Qt::LeftButton, modifiers);
    Send(QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton, modifiers);
  }
  // The first offset of the paragraph whose point the hit test finds on what the test asks for.
  template <typename TWhat>
  int32_t OffsetWhere(int32_t par, TWhat what) {
    // Each offset is turned into a point and hit tested, which also covers fields whose shown text
    // starts at an offset not known beforehand.
    for (int32_t o = 0; o < FDoc->Par(par).Length(); ++o) {
      THitTestInfo info;
      const TPoint p = At(par, o);
      DocForm().HitTest(p.X, p.Y, info, 0);
      if (what(info)) return o;
    }
    // Callers check for -1 before they use the offset.
    return -1;
  }
  TDocMouse& Mouse() { return DocForm().Mouse(); }

  // Calls the mouse object directly and so passes by the form's own event handling; RealClick goes
  // through it.
  void Click(TPoint point, uint32_t keys = Left) {
    const TPoint screen = Screen(point);
    Mouse().LeftPress(point, keys, false, screen);
    Mouse().LeftRelease(point, keys);
  }
  // One press, one move and one release. Both points are worked out before the press, since
  // arguments are evaluated before the call and At moves the caret.
  void Drag(TPoint from, TPoint to, uint32_t keys = Left) {
    Mouse().LeftPress(from, keys, false, Screen(from));
    Mouse().MouseMove(to, keys, Screen(to));
    Mouse().LeftRelease(to, keys);
  }
  // The mouse takes both window and screen points, so the pairs have to come from the same place.
  TPoint Screen(TPoint point) {
    const QPoint global = DocForm().mapToGlobal(QPoint(point.X, point.Y));
    return {global.x(), global.y()};
  }

  // The selection as "par:offset-par:offset" per range; "" for none.
  std::string Selected() {
    // The finish offset is exclusive: "beta" on offsets 6 to 9 reads "0:6-0:10".
    if (!HasSelection(*FDoc)) return "";
    std::string text;
    const TCompoundFragment& selection = FDoc->Selection();
    for (int32_t r = 0; r < selection.Count(); ++r) {
      const TDocRange& range = selection.GetRange(r);
      if (!text.empty()) text += " ";
      text += std::to_string(range.Start.Par) + ":" + std::to_string(range.Start.Offset) + "-" +
              std::to_string(range.Finish.Par) + ":" + std::to_string(range.Finish.Offset);
    }
    return text;
  }
  // The paragraph's length counts its end mark, which is left out here.
  std::string ParText(int32_t par) { return GetParText(*FDoc, par, 0, FDoc->Par(par).Length() - 1); }

  // Public to the tests through inheritance; TearDown destroys it before the hooks it may call.
  std::unique_ptr<TDoc> FDoc;
  int32_t Mode = MouseModeKind::Normal;
  std::vector<int32_t> Commands;
  // Runs in step with Commands as long as a document is loaded.
  std::vector<uint8_t> KindsAtCommand;

private:
  // Keeps the source text for the lifetime of the loaded document.
  std::string FRtf;
  uint32_t FSavedEditFlags = 0;
  std::unique_ptr<TDocWindowEnvironment> FEnvironment;
};

// The first click sets the anchor at offset 6 for the Shift click that follows. Later a drag from
// the second paragraph back into the first must give a range in document order while the caret
// stands at its start.
TEST_F(DocMouseTest, ClicksPlaceTheCaretShiftClicksAndDragsSelectByCharacters) {
  Load();
  // "Alpha beta gamma. ..." — offset 6 is the 'b' of beta.
  Click(At(0, 6));
  EXPECT_EQ(FDoc->Caret().Par, 0);
  EXPECT_EQ(FDoc->Caret().Offset, 6);
  EXPECT_EQ(Selected(), "");
  EXPECT_EQ(Mouse().Flags(), 0u) << "the release ends the press";

  Click(At(0, 16), LeftShift);
  EXPECT_EQ(Selected(), "0:6-0:16");
  EXPECT_EQ(FDoc->Caret().Offset, 16);

  // A plain click collapses it again; a drag backwards selects from the press to the point.
  Click(At(0, 2));
  EXPECT_EQ(Selected(), "");
  // From "Second" in paragraph 1 back to "Delta" at offset 18.
  Drag(At(1, 6), At(0, 18));
  EXPECT_EQ(Selected(), "0:18-1:6");
  EXPECT_EQ(FDoc->Caret().Par, 0);
  EXPECT_EQ(FDoc->Caret().Offset, 18);
}

// Uses real events, so the form's path to the mouse is covered too. Each press closes the popups
// once, whichever the button, and the releases add nothing to the count.
TEST_F(DocMouseTest, APressInTheTextClosesTheBarsPopupsFirst) {
  Load();
  int closed = 0;
  DocMouseEnvironment().CloseBarPopups = [&] { ++closed; };
  RealClick(At(0, 3));
  EXPECT_EQ(closed, 1);
  Send(QEvent::MouseButtonPress, At(0, 3), Qt::RightButton, Qt::RightButton);
  Send(QEvent::MouseButtonRelease, At(0, 3), Qt::RightButton, Qt::NoButton);
  EXPECT_EQ(closed, 2);
}

// Plays the sequence the window system gives for a double click, then a third press. Two mouse
// moves are tolerated before that press; a third one turns it back into a plain click.
TEST_F(DocMouseTest, DoubleClickSelectsAWordAndAThirdPressInTimeTheParagraph) {
  Load();
  const TPoint beta = At(0, 8);
  Mouse().LeftPress(beta, Left, false, Screen(beta));
  Mouse().LeftRelease(beta, Left);
  Mouse().LeftDoubleClick(beta, Left);
  Mouse().LeftRelease(beta, Left);
  EXPECT_EQ(Selected(), "0:6-0:10") << "beta";
  // The unit outlasts the release.
  EXPECT_EQ(Mouse().Unit(), DragUnit::Words);

  // Two moves still leave the triple-click window open.
  Mouse().MouseMove(beta, 0, Screen(beta));
  Mouse().MouseMove(beta, 0, Screen(beta));
  Mouse().LeftPress(beta, Left, false, Screen(beta));
  Mouse().LeftRelease(beta, Left);
  // The paragraph's end mark is selected too, since the range runs to its full length.
  EXPECT_EQ(Selected(), "0:0-0:" + std::to_string(FDoc->Par(0).Length()));

  // After a third move the press is a plain click.
  Mouse().LeftDoubleClick(beta, Left);
  Mouse().LeftRelease(beta, Left);
  for (int i = 0; i < 3; ++i) Mouse().MouseMove(beta, 0, Screen(beta));
  Options().Edit.Flags &= ~0x1u;  // no drag and drop: a press in the selection collapses it
  Click(beta);
  EXPECT_EQ(Selected(), "");
}

// Offset 22 is the last letter of "Delta". The sentence runs from 18 to 37, where the paragraph's
// end mark stands, and that mark stays outside.
TEST_F(DocMouseTest, CtrlClickSelectsTheSentenceAndDraggingGrowsBySentences) {
  Load();
  Click(At(0, 22), LeftCtrl);  // inside "Delta epsilon zeta."
  EXPECT_EQ(Selected(), "0:18-0:37");
  // Dragging from a sentence grows the selection by whole sentences.
  ClearSelection(*FDoc, 0);
  Mouse().LeftPress(At(0, 22), LeftCtrl, false, Screen(At(0, 22)));
  // Ctrl is no longer held during the move: the press has already fixed the unit as sentences.
  Mouse().MouseMove(At(0, 3), Left, Screen(At(0, 3)));
  Mouse().LeftRelease(At(0, 3), Left);
  // The move ends in the first sentence, so the selection now covers both.
  EXPECT_EQ(Selected(), "0:0-0:37");
}

// A click left of the text takes the line beside it, and with Ctrl the text from the first
// paragraph to the last. The hit test is asked first, so a wrong guess at the margin stops the
// test early.
TEST_F(DocMouseTest, TheLeftMarginSelectsLinesAndCtrlThereSelectsTheWholeStory) {
  TDocForm& form = Load();
  TPoint margin = At(1, 0);
  // 20 pixels left of where the second paragraph begins.
  margin.X -= 20;
  THitTestInfo info;
  form.HitTest(margin.X, margin.Y, info, 0);
  ASSERT_TRUE(info.InLeftMargin);
  Click(margin);
  // The paragraph fits on one line, so selecting the line takes it whole, end mark included.
  EXPECT_EQ(Selected(), "1:0-1:" + std::to_string(FDoc->Par(1).Length()));
  Click(At(0, 1));
  Click(margin, LeftCtrl);
  EXPECT_EQ(Selected(), "0:0-1:" + std::to_string(FDoc->Par(1).Length()));
}

// With a selection present, a Ctrl press beside it waits to see whether a drag follows. The drag
// then adds a second range and leaves the first alone.
TEST_F(DocMouseTest, ACtrlDragAddsARangeToTheSelection) {
  Load();
  Options().Edit.Flags &= ~0x10u;  // by characters
  // The arguments give the start paragraph and offset, a zero, then the end offset and the end
  // paragraph.
  SetSelection(*FDoc, 0, 0, 0, 5, 0);
  Mouse().LeftPress(At(0, 19), LeftCtrl, false, Screen(At(0, 19)));
  EXPECT_EQ(Selected(), "0:0-0:5") << "a Ctrl press beside a selection keeps it";
  Mouse().MouseMove(At(0, 23), LeftCtrl, Screen(At(0, 23)));
  Mouse().LeftRelease(At(0, 23), LeftCtrl);
  EXPECT_EQ(Selected(), "0:0-0:5 0:19-0:23");
}

// A cancel has more to tidy than a release: it moves the anchor to an end of the selection, clears
// the base kept for a Ctrl drag and hides the typing popups.
TEST_F(DocMouseTest, ACancelledMouseSelectionKeepsItsAnchorAtAnEndAndDropsTheMultiSelectionBase) {
  Load();
  int32_t popupsHidden = 0;
  DocMouseEnvironment().HideTypingPopups = [&] { ++popupsHidden; };
  Options().Edit.Flags |= 0x10u;  // whole words: the anchor stays inside the first word
  Mouse().LeftPress(At(0, 2), Left, false, Screen(At(0, 2)));
  Mouse().MouseMove(At(0, 8), Left, Screen(At(0, 8)));
  // Whole words: the drag from inside "Alpha" to inside "beta" widens to both, while the anchor
  // stays at 2, where the press was.
  ASSERT_EQ(Selected(), "0:0-0:10");
  ASSERT_EQ(FDoc->Anchor().Offset, 2);
  Mouse().CancelMode();
  // The ends are 0 and 10; from 2 the start is nearer.
  EXPECT_EQ(FDoc->Anchor().Offset, 0) << "the nearer end of the selection";
  EXPECT_EQ(Mouse().Flags(), 0u);
  EXPECT_EQ(popupsHidden, 1);

  // A Ctrl drag cut short: its base goes, so the next Ctrl drag starts from what is selected then.
  SetSelection(*FDoc, 1, 0, 0, 6, 1);
  Mouse().LeftPress(At(0, 19), LeftCtrl, false, Screen(At(0, 19)));
  Mouse().MouseMove(At(0, 23), LeftCtrl, Screen(At(0, 23)));
  // During a Ctrl drag this fragment holds the ranges that were selected before it.
  ASSERT_FALSE(FDoc->Fragment(0).IsSingleEmpty());
  Mouse().CancelMode();
  EXPECT_TRUE(FDoc->Fragment(0).IsSingleEmpty());
  // A release is no cancel: nothing of this happens there.
  popupsHidden = 0;
  // A whole press and release, after which the popup count must still be 0.
  Click(At(1, 2));
  EXPECT_EQ(popupsHidden, 0);
}

// A press inside a selection may be the start of moving it, so the selection is kept until the
// mouse shows what is meant. With no real drop the text stays as it was and the selection
// collapses.
TEST_F(DocMouseTest, PressingInsideASelectionAndReleasingThereOrBesideItCollapses) {
  Load();
  // This bit turns on dragging a selection with the mouse.
  Options().Edit.Flags |= 0x1u;
  struct TCase {
    int32_t ReleaseOffset;  // where the mouse goes before the release
    bool Copy;
  };
  // Released at the press point; moved inside the selection; a move released at the range's
  // end, which for a move counts as inside.
  for (const TCase c : {TCase{8, false}, TCase{9, false}, TCase{10, false}}) {
    // Names the release offset in the output of a failing case.
    SCOPED_TRACE(c.ReleaseOffset);
    SetSelection(*FDoc, 0, 6, 0, 10, 0);
    const TPoint press = At(0, 8);
    const TPoint release = At(0, c.ReleaseOffset);
    Mouse().LeftPress(press, Left, false, Screen(press));
    // Dragging is possible but has not begun; the release decides.
    EXPECT_TRUE(Mouse().Flags() & MouseFlag::DragPending);
    TPoint moved = release;
    if (c.ReleaseOffset == 8) moved = press;
    Mouse().MouseMove(moved, Left, Screen(moved));
    Mouse().LeftRelease(moved, Left);
    EXPECT_EQ(Selected(), "");
    EXPECT_EQ(ParText(0), "Alpha beta gamma. Delta epsilon zeta.");
  }
}

// A move takes the text from its old place, a copy leaves it there. The end of the dragged range
// itself is a place where a move would change nothing, yet a copy must still insert.
TEST_F(DocMouseTest, DraggingASelectionMovesItAndCtrlCopiesItEvenAtItsOwnEnd) {
  Load();
  Options().Edit.Flags = (Options().Edit.Flags | 0x1u) & ~0x30u;  // no whole-word snapping or smart spaces
  // Move "Alpha " to the start of the second paragraph.
  SetSelection(*FDoc, 0, 0, 0, 6, 0);
  // Offset 2 lies inside the selected "Alpha ", so the press takes hold of it.
  Drag(At(0, 2), At(1, 0));
  EXPECT_EQ(ParText(0), "beta gamma. Delta epsilon zeta.");
  EXPECT_EQ(ParText(1), "Alpha Second paragraph here.");

  // A copy dropped exactly at the end of the dragged range is performed.
  SetSelection(*FDoc, 0, 0, 0, 5, 0);  // "beta "
  // Ctrl is down from the press to the release, and offset 5 is just behind "beta ".
  Drag(At(0, 2), At(0, 5), LeftCtrl);
  EXPECT_EQ(ParText(0), "beta beta gamma. Delta epsilon zeta.");
  // Takes back the copy alone; the earlier move is a step of its own and remains.
  FDoc->Undo(true);
  EXPECT_EQ(ParText(0), "beta gamma. Delta epsilon zeta.");
}

// The kind of drop follows the Ctrl key while the button is held, without a mouse move in between.
// The state at the release counts: copied after copy, move and copy again.
TEST_F(DocMouseTest, CtrlPressedDuringADragMakesItACopyAndReleasedAMoveAgain) {
  Load();
  Options().Edit.Flags = (Options().Edit.Flags | 0x1u) & ~0x30u;  // no whole-word snapping or smart spaces
  std::vector<std::u16string> status;
  DocMouseEnvironment().ShowStatusText = [&](const std::u16string& text) { status.push_back(text); };
  const auto ctrl = [&](bool down) {
    // A press of Ctrl reports the modifier as down, its release as up, as Qt does for real keys.
    QKeyEvent key(down ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Control,
                  down ? Qt::ControlModifier : Qt::NoModifier);
    QApplication::sendEvent(&DocForm(), &key);
  };
  SetSelection(*FDoc, 0, 0, 0, 6, 0);  // "Alpha "
  // Worked out before the press, because At moves the caret and would disturb a drag under way.
  const TPoint from = At(0, 2), to = At(1, 0);
  Send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  // A move names no button of its own; the held left button is in the second set.
  Send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(Mouse().Cursor(), MouseCursor::DragText);
  // Sent to the window as a key event, with the mouse standing still.
  ctrl(true);
  EXPECT_EQ(Mouse().Cursor(), MouseCursor::DupText);
  EXPECT_TRUE(Mouse().Flags() & MouseFlag::DragCopy);
  ctrl(false);
  EXPECT_EQ(Mouse().Cursor(), MouseCursor::DragText);
  ctrl(true);
  Send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
  EXPECT_EQ(ParText(0), "Alpha beta gamma. Delta epsilon zeta.") << "copied, not moved";
  EXPECT_EQ(ParText(1), "Alpha Second paragraph here.");
  // At least one text for the start and one for each change of kind; repeats are allowed.
  EXPECT_GE(status.size(), 3u) << "the status line follows the kind of drop";
  ctrl(false);
  // The recorder dies with the test: a later cancel must not write into it.
  DocMouseEnvironment().ShowStatusText = nullptr;
}

// The selection takes in the note's last paragraph mark, which a move would tear out of the note.
// The drop must be refused with both texts intact and no undo step left behind.
TEST_F(DocMouseTest, DraggingTheLastMarkOfANoteIsRefusedAndNothingMoves) {
  Load("{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24 Main text here"
       "{\\super\\chftn{\\footnote\\pard\\plain\\f0\\fs24{\\super\\chftn} Note words.}} and more.\\par}");
  Options().Edit.Flags |= 0x1u;
  const int32_t note = FDoc->StoryFirstPar(Story::Footnotes);
  // Paragraph 0 is the main text, so a note's paragraph has a higher number.
  ASSERT_GT(note, 0);
  const int32_t noteLength = FDoc->Par(note).Length();
  const std::string mainBefore = ParText(0);
  const std::string noteBefore = ParText(note);
  // The note lies at the page's foot, below the window: it is scrolled into view first.
  TDocPos inNote{note, 1, 0, 0};
  FDoc->LocatePosition(inNote, false);
  FDoc->SetCaretPos(inNote, CaretFlag::CollapseSelection);
  // The drag needs points inside the window, and At gives points for what is scrolled out of view
  // as well.
  FDoc->ScrollToCaret(ScrollMode::HalfWindow);
  // Up to the full length, so the end mark is part of the selection.
  SetSelection(*FDoc, note, 3, 0, noteLength, note);
  ASSERT_TRUE(SelectionHasNoteEnd(*FDoc));
  TSuppressMessages quiet;
  Drag(At(note, 5), At(note, 1));
  EXPECT_EQ(ParText(0), mainBefore);
  EXPECT_EQ(ParText(note), noteBefore);
  EXPECT_FALSE(FDoc->CanUndo());
}

// With whole words on, a drop inside a word is shifted to whichever end of that word is closer, so
// no word is split.
TEST_F(DocMouseTest, AWholeWordDroppedInsideAWordGoesToItsNearerEnd) {
  Load();
  Options().Edit.Flags = (Options().Edit.Flags | 0x11u) & ~0x20u;
  // "beta " dropped just inside "Delta" (offset 19 of 18..23) lands before it; "gamma" dropped
  // near the end of "epsilon" lands after it.
  SetSelection(*FDoc, 0, 6, 0, 11, 0);
  // 19 is one character from the start of "Delta" and four from its end, so "beta " goes in at 18.
  Drag(At(0, 8), At(0, 19));
  EXPECT_EQ(ParText(0), "Alpha gamma. beta Delta epsilon zeta.");
  FDoc->Undo(true);
  SetSelection(*FDoc, 0, 11, 0, 16, 0);  // "gamma"
  // "epsilon" covers 24 to 31; from 30 the end is nearer, so "gamma" goes in at 31. Smart spaces
  // are off, hence "epsilongamma".
  Drag(At(0, 13), At(0, 30));
  EXPECT_EQ(ParText(0), "Alpha beta . Delta epsilongamma zeta.");
}

// Courier New has characters of one width, so the same offsets stand below each other in all three
// lines and the block can be told by its offsets.
TEST_F(DocMouseTest, AltDragSelectsAColumnBlock) {
  Load("{\\rtf1\\ansi{\\fonttbl{\\f0 Courier New;}}\\f0\\fs24 abcdefgh\\par abcdefgh\\par abcdefgh\\par}");
  const TPoint from = At(0, 2);
  const TPoint to = At(2, 5);
  // The third argument says that Alt is held; it is not part of the key state.
  Mouse().LeftPress(from, Left, true, Screen(from));
  EXPECT_TRUE(Mouse().Flags() & MouseFlag::BlockSelect);
  Mouse().MouseMove(to, Left, Screen(to));
  Mouse().LeftRelease(to, Left);
  // One range per line, each from offset 2 to 5.
  EXPECT_EQ(Selected(), "0:2-0:5 1:2-1:5 2:2-2:5");
  // The flag tells a block from a selection that merely has several ranges.
  EXPECT_TRUE(FDoc->Selection().ColumnFlag());

  // With Shift also held it is no block: the key state must be the left button alone.
  ClearSelection(*FDoc, 0);
  Mouse().LeftPress(from, LeftShift, true, Screen(from));
  EXPECT_FALSE(Mouse().Flags() & MouseFlag::BlockSelect);
  Mouse().LeftRelease(from, LeftShift);
}

// The block covers offsets 4 to 6, and the middle line has just two characters. It gets no range
// in the selection, but the copied text must still have a row for it so that the lines below keep
// their place.
TEST_F(DocMouseTest, ACopiedColumnBlockKeepsTheRowsOfLinesTooShortForIt) {
  Load("{\\rtf1\\ansi{\\fonttbl{\\f0 Courier New;}}\\f0\\fs24 abcdefgh\\par ab\\par abcdefgh\\par}");
  const TPoint from = At(0, 4);
  const TPoint to = At(2, 6);
  Mouse().LeftPress(from, Left, true, Screen(from));
  Mouse().MouseMove(to, Left, Screen(to));
  Mouse().LeftRelease(to, Left);
  ASSERT_EQ(Selected(), "0:4-0:6 2:4-2:6");
  ASSERT_TRUE(FDoc->Selection().ColumnFlag());
  std::string text;
  // Each form is a pair of MIME type and bytes; the plain text one is turned into a string.
  for (const TClipboardItem& item : CopyFormsOfSelection(*FDoc, 255))
    if (item.first == ClipboardMime::PlainText) text.assign(item.second.begin(), item.second.end());
  EXPECT_EQ(text, "ef\r\n\r\nef") << "the short line's row stays as an empty line";
}

// Panning starts at the press point, then each tick scrolls by an amount that depends on how far
// the mouse is from there. Close to the origin nothing moves, and after a cancel the ticks have no
// effect.
TEST_F(DocMouseTest, TheMiddleButtonPansUntilItIsReleased) {
  Load("{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24 " + [] {
    // Far more lines than the window shows, so there is room to scroll.
    std::string pars;
    for (int i = 0; i < 120; ++i) pars += "Line of text.\\par ";
    return pars;
  }() + "}");
  TDoc& doc = *FDoc;
  const TPoint origin{300, 200};
  Mouse().MiddlePress(origin);
  EXPECT_TRUE(Mouse().Flags() & MouseFlag::Panning);
  // Ticks are given in screen coordinates, the press in window coordinates.
  const TPoint screen = Screen(origin);
  const int32_t top = doc.View().ScrollOrigin().Y;
  Mouse().PanTick({screen.X, screen.Y + 10});  // within 16 pixels: still
  EXPECT_EQ(doc.View().ScrollOrigin().Y, top);
  Mouse().PanTick({screen.X, screen.Y + 100});
  // One tick at 100 pixels below the origin scrolls the view by 5.
  EXPECT_EQ(doc.View().ScrollOrigin().Y, top + 5);
  Mouse().MouseMove({origin.X, origin.Y + 40}, MouseKey::MButton, {screen.X, screen.Y + 40});
  EXPECT_EQ(Mouse().Cursor(), MouseCursor::WhlScl00 + 7);
  Mouse().CancelMode();
  EXPECT_EQ(Mouse().Flags(), 0u);
  Mouse().PanTick({screen.X, screen.Y + 100});
  // The same tick as before, now without effect since the cancel ended the panning.
  EXPECT_EQ(doc.View().ScrollOrigin().Y, top + 5);
}

// The field has the \h switch, which makes the page number a link. A real click on it must put the
// caret at the bookmark and note the field in the link history.
TEST_F(DocMouseTest, AClickOnAPageReferenceWithALinkGoesToItsBookmark) {
  Load("{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24 "
       "Intro {\\*\\bkmkstart target}Target text.{\\*\\bkmkend target}\\par Some words.\\par "
       "See page {\\field{\\*\\fldinst PAGEREF target \\\\h}{\\fldrslt 1}} here.\\par}");
  // With this option off a plain click follows links.
  Options().Edit.Flags &= ~CtrlClickFollowsLinksOption;
  // Searched for by hit test, since the offset of the shown page number depends on how the field
  // is stored.
  const int32_t at = OffsetWhere(2, [](const THitTestInfo& info) {
    return info.Field && info.Field->Type == FieldTypeCode::PageRef;
  });
  ASSERT_GE(at, 0);
  TField* reference = nullptr;
  {
    // The same point is tested again to get hold of the field itself for the check at the end.
    THitTestInfo info;
    const TPoint p = At(2, at);
    DocForm().HitTest(p.X, p.Y, info, 0);
    reference = info.Field;
  }
  RealClick(At(2, at));
  EXPECT_EQ(FDoc->Caret().Par, 0);
  // "Intro " takes six characters, so the bookmark starts at offset 6.
  EXPECT_EQ(FDoc->Caret().Offset, 6);
  EXPECT_TRUE(FDoc->LinkHistory().RefersTo(*reference));
}

// Records the addresses handed to the desktop instead of starting anything.
class TRecordingLauncher final : public IUrlLauncher {
public:
  // Holds web addresses and file paths alike, in the order they were asked for.
  std::vector<std::string> Urls;
  // Reports success, so the code that called it goes on as after a real launch.
  TLaunchResult OpenUrl(const std::string& url) override {
    Urls.push_back(url);
    return TLaunchResult::Started;
  }
  TLaunchResult OpenFile(const std::filesystem::path& file) override {
    Urls.push_back(file.string());
    return TLaunchResult::Started;
  }
};

// The address is plain text with no hyperlink field behind it. The hit test recognises it, and the
// click has to open it where Ctrl elsewhere selects a sentence.
TEST_F(DocMouseTest, ACtrlClickOnAnAddressWrittenAsTextOpensIt) {
  Load("{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24 Visit www.example.com today.\\par}");
  TRecordingLauncher launcher;
  // The launcher is global to the program and points at a local object here.
  SetHyperlinkLauncher(&launcher);
  const int32_t at = OffsetWhere(0, [](const THitTestInfo& info) { return info.OnUrl; });
  ASSERT_GE(at, 0);
  // Two characters into the address, clear of its left edge.
  RealClick(At(0, at + 2), Qt::ControlModifier);
  SetHyperlinkLauncher(nullptr);
  EXPECT_EQ(launcher.Urls, std::vector<std::string>{"http://www.example.com"});
  EXPECT_EQ(Selected(), "");
}

// Holding the mouse below the text keeps the view scrolling. This has to stop both when the focus
// leaves the window and when a move shows that the button is no longer down.
TEST_F(DocMouseTest, AutoscrollEndsWhenTheWindowLosesTheMouse) {
  Load("{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24 " + [] {
    std::string pars;
    for (int i = 0; i < 120; ++i) pars += "Line of text.\\par ";
    return pars;
  }() + "}");
  TDocForm& form = DocForm();
  const TRect area = form.GetTextAreaRect();
  // 20 pixels below the text area, where a selection drag starts to scroll the view.
  const TPoint below{area.Left + 100, area.Bottom + 20};
  const auto startSelecting = [&] {
    Send(QEvent::MouseButtonPress, At(2, 2), Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseMove, below, Qt::NoButton, Qt::LeftButton);
    // Inside a lambda this leaves the lambda alone, not the whole test.
    ASSERT_TRUE(form.AutoScrolling());
  };
  // The focus goes elsewhere (another window, a menu) before the button comes up.
  startSelecting();
  QFocusEvent lost(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(&form, &lost);
  EXPECT_FALSE(form.AutoScrolling());
  EXPECT_EQ(Mouse().Flags(), 0u);
  const int32_t top = FDoc->View().ScrollOrigin().Y;
  // A tick that still arrives after the end must not scroll.
  form.AutoScrollTick();
  EXPECT_EQ(FDoc->View().ScrollOrigin().Y, top);
  // The button came up where the window did not see it: the next move ends the selecting.
  startSelecting();
  // No button is held in this move, which is how the window learns of a release it did not get.
  Send(QEvent::MouseMove, below, Qt::NoButton, Qt::NoButton);
  EXPECT_FALSE(form.AutoScrolling());
  EXPECT_EQ(Mouse().Flags(), 0u);
}

// The double click asks for the symbol window with the font and code from the field's instruction.
// The font named there is made up, to reach the case where the face is not installed.
TEST_F(DocMouseTest, DoubleClickOnASymbolFieldOpensItsCharacter) {
  Load("{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24 Sym "
       "{\\field{\\*\\fldinst SYMBOL 65 \\\\f \"No Such Face\"}{\\fldrslt A}} end.\\par}");
  std::u16string font;
  int32_t code = 0;
  // Takes the place of the symbol window and keeps what it would have opened with.
  DocMouseEnvironment().EditSymbol = [&](const std::u16string& f, int32_t c) { font = f, code = c; };
  int32_t at = -1;
  // Stops at the first offset that lies on the symbol field.
  for (int32_t o = 0; o < FDoc->Par(0).Length() && at < 0; ++o) {
    THitTestInfo info;
    const TPoint p = At(0, o);
    DocForm().HitTest(p.X, p.Y, info, 0);
    if (info.Field && info.Field->Type == FieldType::Symbol) at = o;
  }
  ASSERT_GE(at, 0);
  Mouse().LeftDoubleClick(At(0, at), Left);
  // A face that is not installed is asked for as "Symbol"; the code stays as written.
  EXPECT_EQ(font, u"Symbol");
  EXPECT_EQ(code, 65);
  // The field is selected as well, apart from the window being asked for.
  EXPECT_NE(Selected(), "");
  // With Ctrl the double click selects as elsewhere, without the symbol window.
  font.clear();
  Mouse().LeftDoubleClick(At(0, at), LeftCtrl);
  // Still empty, so the hook was not called a second time.
  EXPECT_EQ(font, u"");
}

// The space around the pages reacts to double clicks of its own. The first lands 3 pixels above
// the first page, the second 10 pixels left of it, and the commands must come in that order.
TEST_F(DocMouseTest, DoubleClicksBesideThePagesRunTheirCommands) {
  TDocForm& form = Load();
  // In document pixels, hence the conversion to window points below.
  const TRect page = FDoc->PageArrangement()->PageRects[0];
  Mouse().LeftDoubleClick(form.DocToWindow({page.Left + 100, page.Top - 3}), Left);
  Mouse().LeftDoubleClick(form.DocToWindow({page.Left - 10, page.Top + 300}), Left);
  EXPECT_EQ(Commands, (std::vector<int32_t>{8110, 260}));
}

// A notch of the wheel is 120 units, negative when turned towards the user. It scrolls by lines,
// with Shift by pages, and with Ctrl it runs a zoom command and leaves the view where it is.
TEST_F(DocMouseTest, TheWheelScrollsByLinesOrPagesAndCtrlZooms) {
  Load("{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24 " + std::string(60, 'x') +
       [] {
         std::string pars;
         for (int i = 0; i < 120; ++i) pars += "Line of text.\\par ";
         return pars;
       }() +
       "}");
  TDoc& doc = *FDoc;
  const int32_t top = doc.View().ScrollOrigin().Y;
  Mouse().WheelTurn(-120, 0);
  // The size of one notch is measured, not assumed, since it depends on the scroll settings.
  const int32_t oneNotch = doc.View().ScrollOrigin().Y - top;
  EXPECT_GT(oneNotch, 0);
  Mouse().WheelTurn(-240, MouseKey::Shift);
  const int32_t twoPages = doc.View().ScrollOrigin().Y - top - oneNotch;
  // Two page steps must go further than two line steps would.
  EXPECT_GT(twoPages, 2 * oneNotch);
  Mouse().WheelTurn(120, 0);
  // One notch back takes away the first one, so just the two pages remain.
  EXPECT_EQ(doc.View().ScrollOrigin().Y, top + twoPages);

  Mouse().WheelTurn(120, MouseKey::Control);
  // Half a notch is enough for a command; its sign picks the direction.
  Mouse().WheelTurn(-60, MouseKey::Control);
  EXPECT_EQ(Commands, (std::vector<int32_t>{6196, 6195}));
}

// In these modes the same clicks mean something else. The magnifier zooms in with the left button
// and out with the right, and the highlighter colours what a drag has selected.
TEST_F(DocMouseTest, MouseModesZoomOrColourInsteadOfSelecting) {
  Load();
  std::vector<TZoomAtPointRequest> zooms;
  DocMouseEnvironment().ZoomAtPoint = [&](TDocForm&, const TZoomAtPointRequest& request) { zooms.push_back(request); };
  Mode = MouseModeKind::Magnifier;
  // Collects the sounds played while it is in scope.
  TSoundRecorder sounds;
  Click(At(0, 6));
  Mouse().LeftDoubleClick(At(0, 6), Left);
  Mouse().RightPress(At(0, 6), MouseKey::RButton, {});
  // The click, the double click and the right press each give one request.
  ASSERT_EQ(zooms.size(), 3u);
  EXPECT_EQ(std::vector<bool>({zooms[0].ZoomIn, zooms[1].ZoomIn, zooms[2].ZoomIn}), (std::vector<bool>{true, true, false}));
  // Zooming in has one sound, zooming out another.
  EXPECT_EQ(sounds.Events, (std::vector<int32_t>{10120, 10120, 10100}));
  EXPECT_EQ(Selected(), "");
  // The zoom keeps the clicked place on its page.
  const TPoint clicked = DocFormOf(*FDoc)->WindowToDoc(At(0, 6));
  // The hook above does not really zoom, so the page still lies where it was at the click.
  const TRect page = FDoc->ViewHost().PageRect(0);
  EXPECT_EQ(zooms[0].Page, 0);
  // The point is given relative to the top left corner of the page, so it stays valid when the
  // zoom moves the page.
  EXPECT_EQ(zooms[0].DocPoint, (TPoint{clicked.X - page.Left, clicked.Y - page.Top}));

  // Highlight: the drag selects, the release colours once under the operation kind of its own
  // and leaves the caret there.
  Mode = MouseModeKind::Highlight;
  Drag(At(0, 0), At(0, 5));
  EXPECT_EQ(Commands, (std::vector<int32_t>{12500}));
  // The kind the document had while the command ran; the next check shows it back at 255 once the
  // release is done.
  EXPECT_EQ(KindsAtCommand, (std::vector<uint8_t>{11}));
  EXPECT_EQ(FDoc->KindOverride(), 255);
  // The colouring uses up the selection.
  EXPECT_EQ(Selected(), "");
}

// A right click first settles where the caret belongs, then asks for a menu put together from
// named parts. Inside a selection neither caret nor selection may be lost, as the menu's commands
// act on it.
TEST_F(DocMouseTest, ARightClickMovesTheCaretAndShowsTheComposedMenu) {
  Load();
  std::vector<std::string> menus;
  DocMouseEnvironment().ShowContextMenu = [&](const std::vector<std::string>& parts, QPoint) { menus = parts; };
  Mouse().RightPress(At(1, 3), MouseKey::RButton, {});
  EXPECT_EQ(FDoc->Caret().Par, 1);
  EXPECT_EQ(FDoc->Caret().Offset, 3);
  EXPECT_EQ(menus, (std::vector<std::string>{"CLIPBRD", "", "TXTFMT"}));

  // Inside a selection the selection stays.
  SetSelection(*FDoc, 1, 0, 0, 6, 1);
  Mouse().RightPress(At(1, 3), MouseKey::RButton, {});
  // Offset 3 lies within the selected 0 to 6.
  EXPECT_EQ(Selected(), "1:0-1:6");
}

// Thin strips at the edges of cells and above columns select whole parts of a table. The points
// are found by scanning, because the strips are a few pixels wide and borders inside them take
// priority.
TEST_F(DocMouseTest, CellRowAndColumnStripsSelectTableParts) {
  Load(TwoRowTable);
  ASSERT_GE(FDoc->ParCount(), 8);
  // Around the start of B2's text; places that also hit a border are passed over, since a press
  // there would drag it.
  const TPoint b2 = Scan(At(5, 0), -8, 8, [](const THitTestInfo& i) { return i.InCellSelZone && !i.CellBorder; });
  Click(b2);
  EXPECT_EQ(Mouse().Unit(), DragUnit::Cells);
  ASSERT_EQ(FDoc->Selection().Count(), 1);
  // Paragraph 5 is B2.
  EXPECT_EQ(FDoc->Selection().GetRange(0).Start.Par, 5);
  EXPECT_TRUE(IsCellSelection(*FDoc, FDoc->Selection()));

  // Ctrl in the strip of the selected cell takes it out again; of another cell adds that one.
  const TPoint a2 = Scan(At(4, 0), -8, 8, [](const THitTestInfo& i) { return i.InCellSelZone && !i.CellBorder; });
  Click(a2, LeftCtrl);
  // A2 and B2 are neighbouring paragraphs, so together they still form one range.
  EXPECT_EQ(FDoc->Selection().Count(), 1);
  const std::string both = Selected();
  EXPECT_NE(both, "");
  Click(a2, LeftCtrl);
  // With A2 taken out the range begins at B2 again.
  EXPECT_EQ(FDoc->Selection().GetRange(0).Start.Par, 5) << Selected();

  // The column strip along the first row's top selects the column's cells; dragging it across
  // to the next column takes that one too.
  const TPoint a1top = Scan(At(1, 0), 4, 12, [](const THitTestInfo& i) { return i.InColumnSelZone && !i.CellBorder; });
  Click(a1top);
  EXPECT_EQ(Mouse().Unit(), DragUnit::Columns);
  std::vector<int32_t> pars;
  for (int32_t r = 0; r < FDoc->Selection().Count(); ++r) pars.push_back(FDoc->Selection().GetRange(r).Start.Par);
  // One range per row: A1 is paragraph 1 and A2 paragraph 4.
  EXPECT_EQ(pars, (std::vector<int32_t>{1, 4}));

  // A triple click in a cell strip selects the whole table.
  Mouse().SetTripleClickTick(uint32_t(QDateTime::currentMSecsSinceEpoch()) & 0x7FFFFFFF);
  // The tick just set makes this press count as the third of a triple click, without two real
  // clicks and their timing.
  Click(b2);
  TDocRange outer;
  FDoc->Selection().GetOuterRange(outer);
  EXPECT_EQ(outer.Start.Par, 1);
  // Paragraph 6 is the end of the second row, so the selection reaches the table's last paragraph.
  EXPECT_GE(outer.Finish.Par, 6);
}

// A column selected from its strip is dragged into paragraph 7, which lies outside the table. The
// selection must leave the column behind and go on in the order of the text.
TEST_F(DocMouseTest, AColumnDraggedPastTheTableGoesOnGrowing) {
  Load(TwoRowTable);
  const TPoint a1top = Scan(At(1, 0), 4, 12, [](const THitTestInfo& i) { return i.InColumnSelZone && !i.CellBorder; });
  // Worked out before the press, since At moves the caret.
  const TPoint below = At(7, 3);
  Mouse().LeftPress(a1top, Left, false, Screen(a1top));
  ASSERT_EQ(Mouse().Unit(), DragUnit::Columns);
  const std::string column = Selected();
  Mouse().MouseMove(below, Left, Screen(below));
  Mouse().LeftRelease(below, Left);
  TDocRange outer;
  FDoc->Selection().GetOuterRange(outer);
  EXPECT_NE(Selected(), column) << "the column's selection no longer stands still";
  EXPECT_GE(outer.Finish.Par, 5) << "it grows on from the column's last cell; " << Selected();
  EXPECT_GE(outer.Start.Par, 1) << Selected();
}

// Hovering near a row border brings up a marker, and a click on it inserts a row there. The marker
// has to survive the way from the border to itself, or it could not be clicked.
TEST_F(DocMouseTest, RestingLeftOfARowBorderShowsTheInsertMarkerWhoseClickAddsARow) {
  Load(TwoRowTable);
  const int32_t pars = FDoc->ParCount();
  EXPECT_EQ(Mouse().TableUnderMouse(), nullptr);
  // The second row's top border, just left of its first cell.
  const TPoint a2 = At(4, 0);
  // Up to 16 pixels left of A2's text, until the hit test offers to insert a row.
  const TPoint border = Scan(a2, -16, 0, [](const THitTestInfo& i) { return i.TableEdgeTarget.Kind == TableEdgeKind::InsertRow; });
  Send(QEvent::MouseMove, border, Qt::NoButton, Qt::NoButton);
  ASSERT_NE(Mouse().TableUnderMouse(), nullptr) << "the table's handles show while the mouse is on it";
  // A copy, so the place stays known while the mouse moves on.
  const TInsertMarker marker = Mouse().InsertMarker();
  EXPECT_EQ(marker.Mode, 1);
  EXPECT_EQ(marker.Square.Width(), InsertMarkerSize);
  EXPECT_NE(marker.Row, nullptr);
  // The marker stays while the mouse moves onto it, away from the border.
  const TPoint onMarker = DocForm().DocToWindow({marker.Square.Left + 4, marker.Square.Top + 3});
  Send(QEvent::MouseMove, onMarker, Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(Mouse().InsertMarker().Mode, 1);

  // The press comes through the window, which must give the marker precedence over the text below
  // it.
  Send(QEvent::MouseButtonPress, onMarker, Qt::LeftButton, Qt::LeftButton);
  Send(QEvent::MouseButtonRelease, onMarker, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(FDoc->ParCount(), pars + 3) << "a row of two cells and its end";

  // The new row takes paragraphs 4 to 6, which pushes A2 from 4 to 7.
  EXPECT_EQ(ParText(4), "") << "the new row stands where the marker was";
  EXPECT_EQ(ParText(7), "A2");

  // Once the mouse leaves the window nothing is shown.
  QEvent leave(QEvent::Leave);
  // The leave event is the sole sign that the mouse is gone, as no further move arrives.
  QApplication::sendEvent(&DocForm(), &leave);
  EXPECT_EQ(Mouse().TableUnderMouse(), nullptr);
  EXPECT_EQ(Mouse().InsertMarker().Mode, 0);
}

// The shape string makes the whole table comparable at a glance: at the start it reads "=Before.
// A1 B1 | A2 B2 | =After. ". After the drag the table must have lost the row or column without
// leftovers, the text must survive elsewhere, and one undo must restore it all.
TEST_F(DocMouseTest, DraggingWholeRowsOrColumnsTakesThemOutOfTheTable) {
  // Each cell paragraph of the main story as "text" and each row end as "|", outside tables "=text".
  const auto shape = [this] {
    std::string text;
    for (int32_t p = 0; p <= FDoc->StoryLastPar(Story::Main); ++p) {
      if (!IsTablePar(*FDoc, p)) text += "=" + ParText(p) + " ";
      else text += IsRowEndPar(*FDoc, p) ? std::string("| ") : ParText(p) + " ";
    }
    return text;
  };
  const struct {
    const char* what;
    bool columns;
    const char* remains;  // the table's first row after the drag
  } cases[] = {{"the first row", false, "A2 B2 | "}, {"the first column", true, "B1 | B2 | "}};
  // The rows land in the text after the table; smart spaces around them are not asked about here.
  Options().Edit.Flags &= ~0x20u;
  for (const auto& c : cases) {
    Load(TwoRowTable);
    const std::string before = shape();
    if (c.columns) {
      // A click in the strip above A1 selects the first column.
      Click(Scan(At(1, 0), 4, 12, [](const THitTestInfo& i) { return i.InColumnSelZone && !i.CellBorder; }));
      ASSERT_EQ(GetTableSelectionKind(*FDoc), TableSelectionKind::WholeColumns) << c.what;
    } else {
      // From the start of A1 to behind the mark of the row end in paragraph 3; with that mark the
      // selection counts as a whole row.
      FDoc->Selection().SetRange(1, 0, 3, 1);
      FDoc->Caret() = TDocPos{3, 1, 0, 0};
      ASSERT_EQ(GetTableSelectionKind(*FDoc), TableSelectionKind::WholeRows) << c.what;
    }
    // The press is on A1, inside either selection, and the drop is in the text after the table.
    Drag(At(1, 1), At(7, 3));
    const std::string after = shape();
    // Finding the text backwards from position 0 is a test for how the string begins.
    EXPECT_EQ(after.rfind(std::string("=Before. ") + c.remains, 0), 0u) << c.what << ": " << after;
    const std::string table = after.substr(0, after.find("After"));
    // Two row ends with nothing between them would be a row that lost its cells but not itself.
    EXPECT_EQ(table.find(" | | "), std::string::npos) << c.what << ": no emptied row stays: " << after;
    EXPECT_EQ(table.find("  "), std::string::npos) << c.what << ": no emptied cell stays: " << after;
    // The text was moved and not deleted.
    EXPECT_NE(after.find("A1"), std::string::npos) << c.what << ": " << after;
    FDoc->Undo(true);
    EXPECT_EQ(shape(), before) << c.what << ": one undo step";
    EXPECT_FALSE(FDoc->CanUndo()) << c.what;
  }
}

// The mouse does not change tables itself; it passes the press, the moves and the end on to the
// drags object. Without one, a press on a border must leave no flag set.
TEST_F(DocMouseTest, ACellBorderDragIsHandedOnAndEndsWithTheReleaseOrTheCancel) {
  Load(TwoRowTable);
  // The left border of B2.
  const TPoint border = Scan(At(5, 0), -8, 8, [](const THitTestInfo& i) { return i.CellBorder == CellBorderKind::Left; });
  // Without the table-editing code the press starts nothing.
  Mouse().LeftPress(border, Left, false, Screen(border));
  EXPECT_EQ(Mouse().Flags(), 0u);
  Mouse().LeftRelease(border, Left);

  TRecordingDrags drags;
  // From here on a border press has someone to take it.
  DocMouseEnvironment().Drags = &drags;
  Mouse().LeftPress(border, Left, false, Screen(border));
  EXPECT_TRUE(Mouse().Flags() & MouseFlag::TableDrag);
  Mouse().MouseMove({border.X + 10, border.Y}, Left, Screen({border.X + 10, border.Y}));
  Mouse().LeftRelease({border.X + 10, border.Y}, Left);
  // A second drag, this time ended by a cancel.
  Mouse().LeftPress(border, Left, false, Screen(border));
  Mouse().CancelMode();
  // Two full gestures: press, move and an applied release, then a press and a cancel that drops
  // it.
  EXPECT_EQ(drags.Calls, (std::vector<std::string>{"table 4", "move", "apply", "table 4", "drop"}));
  EXPECT_EQ(Mouse().Flags(), 0u);
  EXPECT_EQ(Selected(), "") << "a border drag selects nothing";
}

// A cancelled operation leaves nothing of itself on the screen: the drag's frame or lines go,
// and so does what it told the status bar, a plain selection drag's included.
TEST_F(DocMouseTest, ACancelTakesAwayTheFeedbackAndTheStatusText) {
  // Accepts table drags and counts how often it is told to take its drawing off the screen.
  struct THidingDrags final : IDocMouseDrags {
    int32_t Hidden = 0;
    bool BeginResize(TDocForm&, const THitTestInfo&, TPoint) override { return false; }
    // Must accept, or the mouse would not enter the table drag that is cancelled below.
    bool BeginTableDrag(TDocForm&, const THitTestInfo&, TPoint, uint32_t) override { return true; }
    void DragTo(TDocForm&, TPoint, uint32_t) override {}
    void EndDrag(TDocForm&, bool, uint32_t) override {}
    void HideFeedback(TDocForm&) override { ++Hidden; }
  } drags;
  Load(TwoRowTable);
  DocMouseEnvironment().Drags = &drags;
  std::vector<std::u16string> status;
  DocMouseEnvironment().ShowStatusText = [&](const std::u16string& text) { status.push_back(text); };
  const TPoint border = Scan(At(5, 0), -8, 8, [](const THitTestInfo& i) { return i.CellBorder == CellBorderKind::Left; });
  Mouse().LeftPress(border, Left, false, Screen(border));
  ASSERT_TRUE(Mouse().Flags() & MouseFlag::TableDrag);
  Mouse().CancelMode();
  EXPECT_GE(drags.Hidden, 1);
  ASSERT_FALSE(status.empty());
  // An empty text last means that the status line was cleared.
  EXPECT_EQ(status.back(), u"");

  status.clear();
  Mouse().LeftPress(At(0, 1), Left, false, Screen(At(0, 1)));
  Mouse().MouseMove(At(0, 4), Left, Screen(At(0, 4)));
  ASSERT_TRUE(Mouse().Flags() & MouseFlag::Selecting);
  Mouse().CancelMode();
  // Exactly one text: the selection drag itself shows none, and the cancel clears the line once.
  EXPECT_EQ(status, (std::vector<std::u16string>{u""}));
  DocMouseEnvironment().Drags = nullptr;
  DocMouseEnvironment().ShowStatusText = nullptr;
}

// A table border dragged to the edge of the view scrolls it, but not much past where the border
// may go; a vertical border never scrolls the view up or down.
TEST_F(DocMouseTest, AutoscrollOfATableDragStaysNearTheBordersRange) {
  // Reports a range chosen by the test; no drag is begun, since the limit is asked for directly.
  struct TRangedDrags final : IDocMouseDrags {
    TRect Range;
    bool Sideways = false;
    bool BeginResize(TDocForm&, const THitTestInfo&, TPoint) override { return false; }
    bool BeginTableDrag(TDocForm&, const THitTestInfo&, TPoint, uint32_t) override { return false; }
    void DragTo(TDocForm&, TPoint, uint32_t) override {}
    void EndDrag(TDocForm&, bool, uint32_t) override {}
    // True says that there is a range to keep to, given through the two references.
    bool TableDragRange(TRect& range, bool& sidewaysOnly) const override {
      range = Range;
      sidewaysOnly = Sideways;
      return true;
    }
  } drags;
  TDocForm& form = Load();
  DocMouseEnvironment().Drags = &drags;
  const int32_t width = form.GetTextAreaRect().Width(), height = form.GetTextAreaRect().Height();
  // The right and bottom edges include the window's size, which cancels out for the scroll origin:
  // the furthest right is 300 + width + 20 - width = 320, the lowest 400 + height + 50 - height =
  // 450. Left and top end at 100 - 20 = 80 and 200 - 50 = 150.
  drags.Range = {100, 200, 300 + width, 400 + height};
  const struct {
    bool sideways;
    // Scroll origins: where the view is, where it would go, and where it may go.
    TPoint origin, wanted, kept;
    const char* why;
  } cases[] = {
      {false, {150, 250}, {0, 0}, {80, 150}, "no further than 20 left and 50 above the range"},
      {false, {150, 250}, {1000, 1000}, {320, 450}, "nor right of and below it"},
      {false, {150, 250}, {160, 260}, {160, 260}, "inside the bounds the step is taken"},
      {false, {50, 100}, {40, 90}, {50, 100}, "already beyond: it goes no further out"},
      {true, {150, 250}, {160, 300}, {160, 250}, "a vertical border: sideways only"},
  };
  for (const auto& c : cases) {
    drags.Sideways = c.sideways;
    // Changed in place, so each case starts from a copy of its wish.
    TPoint target = c.wanted;
    form.LimitTableDragScroll(c.origin, target);
    EXPECT_EQ(target, c.kept) << c.why;
  }
  DocMouseEnvironment().Drags = nullptr;
}

// Whether a plain click or a Ctrl click follows a link depends on an option, and the hint and the
// click must agree on it. A jump also needs the release at the very point of the press.
TEST_F(DocMouseTest, ALinkIsFollowedByAClickInPlaceAndHintsAtItsTarget) {
  Load("{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24 Go "
       "{\\field{\\*\\fldinst HYPERLINK \\\\l \"there\"}{\\fldrslt link}} now.\\par "
       "{\\*\\bkmkstart there}The target sentence. More.{\\*\\bkmkend there}\\par}");
  int32_t linkPar = -1, linkOffset = -1;
  for (int32_t o = 0; o < FDoc->Par(0).Length() && linkPar < 0; ++o) {
    THitTestInfo info;
    const TPoint p = At(0, o);
    DocForm().HitTest(p.X, p.Y, info, 0);
    // The first offset on the link; the comma sets both values in one statement.
    if (info.HyperlinkField) linkPar = 0, linkOffset = o;
  }
  ASSERT_GE(linkPar, 0) << "no link found under the text";
  // One character into the link, clear of its left boundary.
  const TPoint link = At(linkPar, linkOffset + 1);

  Options().Edit.Flags &= ~0x8000u;  // a plain click follows
  std::u16string hint;
  int32_t right = 0;
  EXPECT_TRUE(Mouse().HintAt(link, hint, right));
  // The bookmark covers two sentences, and the full stop at the very end is dropped.
  EXPECT_EQ(hint, u"The target sentence. More") << "a short rest of the paragraph comes along";
  EXPECT_EQ(right, 50);
  Mouse().MouseMove(link, 0, Screen(link));
  // The hand shows that a plain click would follow the link here.
  EXPECT_EQ(Mouse().Cursor(), MouseCursor::LinkHand);

  // Pressed and released elsewhere: no jump.
  Mouse().LeftPress(link, Left, false, Screen(link));
  // One pixel away from the press is enough to keep the caret from jumping.
  Mouse().LeftRelease({link.X + 1, link.Y}, Left);
  EXPECT_EQ(FDoc->Caret().Par, 0);
  Click(link);
  EXPECT_EQ(FDoc->Caret().Par, 1);

  // With the Ctrl+Click option a plain click only places the caret; the hint says so.
  Options().Edit.Flags |= 0x8000u;
  EXPECT_TRUE(Mouse().HintAt(link, hint, right));
  // Two carriage returns set the instruction apart from the target's text.
  EXPECT_EQ(hint, u"The target sentence. More\r\rUse Ctrl+Click to follow hyperlink");
  Click(link);
  // Back in paragraph 0, where the link is; the jump before had left the caret in paragraph 1.
  EXPECT_EQ(FDoc->Caret().Par, 0);
  Click(link, LeftCtrl);
  EXPECT_EQ(FDoc->Caret().Par, 1);
}

// Three references in one paragraph lead to a list item, to a long paragraph and to a note mark.
// For each the hint must pick the text that helps the reader, not just what the bookmark encloses.
TEST_F(DocMouseTest, LinkHintsShowTheTextTheyLeadTo) {
  // Long enough that the rest after the first sentence is not taken into the hint.
  const std::string longRest(140, 'x');
  Load("{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24 "
       "{\\*\\listtable{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720}"
       "\\listid100}}{\\*\\listoverridetable{\\listoverride\\listid100\\listoverridecount0\\ls1}}"
       "{\\field{\\*\\fldinst PAGEREF numbered \\\\h}{\\fldrslt 1}} "
       "{\\field{\\*\\fldinst PAGEREF long \\\\h}{\\fldrslt 2}} "
       "{\\field{\\*\\fldinst NOTEREF mark \\\\h}{\\fldrslt 3}} end.\\par "
       "\\pard\\ls1\\li720\\fi-360 {\\*\\bkmkstart numbered}Numbered step here.{\\*\\bkmkend numbered}\\par "
       "\\pard {\\*\\bkmkstart long}Long one. " + longRest + ".{\\*\\bkmkend long}\\par "
       "Noted{\\*\\bkmkstart mark}{\\super\\chftn{\\footnote\\pard\\plain\\f0\\fs24{\\super\\chftn} The note text.}}"
       "{\\*\\bkmkend mark} here.\\par}");
  Options().Edit.Flags &= ~CtrlClickFollowsLinksOption;
  // Finds the field by the bookmark's name in its instruction; when none is found the hint stays
  // empty and the comparison fails.
  const auto hintOf = [this](const std::u16string& name) {
    const int32_t at = OffsetWhere(0, [&](const THitTestInfo& info) {
      return info.Field && info.Field->Instruction.find(name) != std::u16string::npos;
    });
    std::u16string hint;
    int32_t right = 0;
    if (at >= 0) Mouse().HintAt(At(0, at), hint, right);
    return hint;
  };
  // The label is taken from the document, so the test does not depend on how the number is
  // written.
  const std::u16string label = FDoc->Par(1).GetListLabelText();
  ASSERT_FALSE(label.empty());
  EXPECT_EQ(hintOf(u"numbered"), label + u"Numbered step here") << "a list item's number comes first";
  EXPECT_EQ(hintOf(u"long"), u"Long one") << "a long rest of the paragraph stays out";
  const std::u16string note = hintOf(u"mark");
  // Searched for within the hint, since other text may stand around the note's words.
  EXPECT_NE(note.find(u"The note text."), std::u16string::npos) << "the note, not its bookmark";
}

// The spelling hook returns true to say that it has shown its menu, and then the composed one must
// not appear as well.
TEST_F(DocMouseTest, AMisspelledWordGetsOnlyTheSpellingMenu) {
  Load();
  int32_t composed = 0;
  DocMouseEnvironment().ShowContextMenu = [&](const std::vector<std::string>&, QPoint) { ++composed; };
  DocMouseEnvironment().ShowSpellingMenu = [](TDoc&, QPoint) { return true; };
  Mouse().RightPress(At(0, 8), MouseKey::RButton, {});
  EXPECT_EQ(composed, 0);
  EXPECT_EQ(FDoc->Caret().Offset, 8) << "the caret still goes to the click";
}

// The hand moves the page itself: pulling it up by 50 pixels scrolls the view down by 50. Moves
// after the release change the cursor and nothing else.
TEST_F(DocMouseTest, TheHandModeDragsTheViewAndLetsGo) {
  Load("{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24 " + [] {
    std::string pars;
    for (int i = 0; i < 120; ++i) pars += "Line of text.\\par ";
    return pars;
  }() + "}");
  TDoc& doc = *FDoc;
  // Away from the top first, so the view could move either way.
  doc.View().ScrollVertTo(doc.ViewHost(), 300);
  const int32_t top = doc.View().ScrollOrigin().Y;
  Mode = MouseModeKind::HandGrab;
  TSoundRecorder sounds;
  const TPoint from{300, 300};
  Mouse().LeftPress(from, Left, false, Screen(from));
  EXPECT_EQ(Mouse().Cursor(), MouseCursor::Fist);
  Mouse().MouseMove({300, 250}, Left, Screen({300, 250}));
  EXPECT_EQ(doc.View().ScrollOrigin().Y, top + 50) << "the page follows the hand";
  Mouse().LeftRelease({300, 250}, Left);
  EXPECT_EQ(Mouse().Flags(), 0u);
  // No button is held any more, so this is a plain hover: the open hand, with the view where it
  // was.
  Mouse().MouseMove({300, 200}, 0, Screen({300, 200}));
  EXPECT_EQ(Mouse().Cursor(), MouseCursor::Hand);
  EXPECT_EQ(doc.View().ScrollOrigin().Y, top + 50);
  EXPECT_EQ(Selected(), "");
  // One sound for the grab and one for letting go.
  EXPECT_EQ(sounds.Events, (std::vector<int32_t>{10040, 10060}));
  // A grab that ends without its release (the window lost the mouse) lets go with the same sound.
  sounds.Events.clear();
  Mouse().LeftPress(from, Left, false, Screen(from));
  Mouse().CancelMode();
  EXPECT_EQ(Mouse().Flags(), 0u);
  EXPECT_EQ(sounds.Events, (std::vector<int32_t>{10040, 10060}));
}

// Moves with no button held, over three kinds of places. The gap between pages also has a hint,
// while plain text has none.
TEST_F(DocMouseTest, TheCursorFollowsTheTextTheMarginAndTheGap) {
  TDocForm& form = Load();
  const TPoint text = At(0, 3);
  Mouse().MouseMove(text, 0, Screen(text));
  EXPECT_EQ(Mouse().Cursor(), MouseCursor::IBeam);
  // The height of the first line, 20 pixels left of where its text begins.
  const TPoint margin{At(0, 0).X - 20, text.Y};
  Mouse().MouseMove(margin, 0, Screen(margin));
  EXPECT_EQ(Mouse().Cursor(), MouseCursor::SelLine);
  const TRect page = FDoc->PageArrangement()->PageRects[0];
  // 3 pixels above the first page's top edge.
  const TPoint gap = form.DocToWindow({page.Left + 100, page.Top - 3});
  Mouse().MouseMove(gap, 0, Screen(gap));
  EXPECT_EQ(Mouse().Cursor(), MouseCursor::HideWhiteSpace);
  std::u16string hint;
  int32_t right = 0;
  EXPECT_TRUE(Mouse().HintAt(gap, hint, right));
  EXPECT_EQ(hint, u"Double-click to hide white space");
  EXPECT_EQ(right, 200);
  // The function returns false where there is nothing to say.
  EXPECT_FALSE(Mouse().HintAt(text, hint, right));
}

// Builds a document of count one-line paragraphs, for tests that need something to scroll.
std::string ManyLines(int count) {
  std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24 ";
  for (int i = 0; i < count; ++i) rtf += "Line of text.\\par ";
  return rtf + "}";
}

// With Alt or Meta held the wheel event is accepted but ignored, so it does not go on to a parent
// window. The plain turn at the end proves that the same event does scroll without those keys.
TEST_F(DocMouseTest, TheWheelWithAltOrTheSystemKeyDoesNothing) {
  Load(ManyLines(120));
  const auto turn = [&](Qt::KeyboardModifiers modifiers) {
    const QPointF at(100, 100);
    // No pixel distance, just an angle of one notch towards the user.
    QWheelEvent wheel(at, DocForm().mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&DocForm(), &wheel);
    // Tells whether the window kept the event for itself.
    return wheel.isAccepted();
  };
  const int32_t top = FDoc->View().ScrollOrigin().Y;
  for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::AltModifier),
                                                Qt::KeyboardModifiers(Qt::AltModifier | Qt::ShiftModifier),
                                                Qt::KeyboardModifiers(Qt::MetaModifier)}) {
    EXPECT_TRUE(turn(modifiers)) << "taken, not handed on";
    EXPECT_EQ(FDoc->View().ScrollOrigin().Y, top) << int(modifiers);
  }
  // No zoom or other command was run either.
  EXPECT_TRUE(Commands.empty());
  turn(Qt::NoModifier);
  EXPECT_GT(FDoc->View().ScrollOrigin().Y, top);
}

// A click with the centred spotlight arms a delayed scroll that brings the clicked line to the
// middle. The wheel or a new press disarms it; otherwise it must come by itself while events are
// processed.
TEST_F(DocMouseTest, ACentredSpotlightMovesToAClickAWhileLaterUnlessAPressOrTheWheelComesFirst) {
  Load(ManyLines(120));
  // A reference to the global option, so the kept value is written back at the end.
  uint16_t& setting = Options().View.Spotlight;
  const uint16_t kept = setting;
  setting = uint16_t(kept | SpotlightSetting::CentreVertically);
  FDoc->View().SetSpotlight(true);
  // A line near the window's bottom.
  TPoint low{0, 0};
  for (int32_t par = 0; par < 60; ++par) {
    const TPoint at = At(par, 2);
    // Lines within 60 pixels of the bottom edge are not used; low keeps the last one above that.
    if (at.Y > DocForm().GetTextAreaRect().Bottom - 60) break;
    low = at;
  }
  Click(low);
  EXPECT_TRUE(Mouse().SpotlightRefreshPending());
  Mouse().WheelTurn(120, 0);
  EXPECT_FALSE(Mouse().SpotlightRefreshPending()) << "the wheel cancels it";
  Click(low);
  Mouse().LeftPress(low, Left, false, Screen(low));
  EXPECT_FALSE(Mouse().SpotlightRefreshPending()) << "a press cancels it";
  Mouse().LeftRelease(low, Left);
  // The release arms it again, after the press had cancelled it.
  ASSERT_TRUE(Mouse().SpotlightRefreshPending());
  const int32_t before = FDoc->View().ScrollOrigin().Y;
  // Three seconds at most, after which the check below decides.
  const qint64 deadline = QDateTime::currentMSecsSinceEpoch() + 3000;
  while (Mouse().SpotlightRefreshPending() && QDateTime::currentMSecsSinceEpoch() < deadline)
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  // One more round for events that the scrolling itself has posted.
  QApplication::processEvents();
  EXPECT_GT(FDoc->View().ScrollOrigin().Y, before) << "the clicked line moves up to the middle";
  FDoc->View().SetSpotlight(false);
  setting = kept;
}

// While the header is being edited, a right press in the footer must make the footer the edited
// one and put the caret in its first paragraph.
TEST_F(DocMouseTest, ARightClickOnTheOtherAreaWhileAHeaderIsEditedSwitchesToIt) {
  Load("{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24 {\\header Head\\par}{\\footer Foot\\par}"
       "Body text.\\par}");
  // Stays in scope for the whole test, around all the header and footer calls.
  const THeaderFooterHostGuard host;
  ILayoutUpdate& layout = *LayoutUpdate();
  TField* header = layout.PageHeaderFooter(*FDoc, 0, false);
  // The last argument asks for the footer.
  TField* footer = layout.PageHeaderFooter(*FDoc, 0, true);
  ASSERT_TRUE(header && footer);
  TDocRange footerRange;
  ASSERT_TRUE(FDoc->FieldIndex().GetFieldRange(*footer, footerRange));
  // The starting state: the header of the first page is open for editing.
  FDoc->EnterHeaderFooter(header, 0);
  // The middle of the first page's footer area.
  const TBox* area = FDoc->Page(0).FooterArea;
  ASSERT_NE(area, nullptr);
  // The area's origin plus half its width and height gives its middle, in document pixels.
  const TPoint corner = area->GetScreenOrigin({0, 0});
  const TPoint foot = DocForm().DocToWindow({corner.X + (area->PixelRight - area->PixelLeft) / 2,
                                            corner.Y + (area->PixelBottom - area->PixelTop) / 2});
  Mouse().RightPress(foot, MouseKey::RButton, {});
  EXPECT_EQ(FDoc->EditedHeaderFooter(), footer);
  EXPECT_EQ(FDoc->Caret().Par, footerRange.Start.Par);
  // Leaves the header and footer mode before the fixture takes the document down.
  FDoc->ToggleHeaderFooterMode(nullptr, 0, nullptr);
}


// Paragraphs 0 to 2 are the items of one numbered list, 3 is plain text.
const std::string ThreeListItems =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24 "
    "{\\*\\listtable{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720}"
    "\\listid100}}{\\*\\listoverridetable{\\listoverride\\listid100\\listoverridecount0\\ls1}}"
    "\\pard\\ls1\\li720\\fi-360 one\\par\\pard\\ls1\\li720\\fi-360 two\\par\\pard\\ls1\\li720\\fi-360 three\\par"
    "\\pard Plain text.\\par}";

// A plain click on a number replaces the selection with that item; with Ctrl it adds the item or
// takes it out. When the last item goes, the mark that says labels are selected must go with it.
TEST_F(DocMouseTest, ClicksOnListNumbersSelectItemsAndCtrlClicksToggleThem) {
  Load(ThreeListItems);
  // Found before any click: finding a point moves the caret, which ends the marking of items.
  std::vector<TPoint> labels;
  for (int32_t par = 0; par < 3; ++par)
    labels.push_back(Scan(At(par, 0), -60, 0, [par](const THitTestInfo& info) { return info.OnListLabel && info.Pos.Par == par; }));
  const auto label = [&labels](int32_t par) { return labels[size_t(par)]; };
  // An item counts as whole when its end mark is included.
  const auto whole = [this](int32_t par) {
    return std::to_string(par) + ":0-" + std::to_string(par) + ":" + std::to_string(FDoc->Par(par).Length());
  };
  // The caret stands in another item: the click takes the clicked item alone.
  Click(At(0, 1));
  Click(label(1));
  EXPECT_EQ(Selected(), whole(1));
  EXPECT_TRUE(FDoc->HasState(SelectionState::SelectionMark)) << "the labels alone are marked";
  Click(label(2));
  EXPECT_EQ(Selected(), whole(2)) << "a second click does not add to the first";

  // Ctrl adds items to the selection and takes them out again.
  Click(label(0), LeftCtrl);
  // The ranges stand in document order although item 0 was added last, and item 1 between them
  // stays out.
  EXPECT_EQ(Selected(), whole(0) + " " + whole(2));
  Click(label(2), LeftCtrl);
  EXPECT_EQ(Selected(), whole(0));
  Click(label(0), LeftCtrl);
  EXPECT_EQ(Selected(), "");
  EXPECT_FALSE(FDoc->HasState(SelectionState::SelectionMark));

  // A click in the text ends the item selection.
  Click(label(1));
  Click(At(3, 2));
  EXPECT_EQ(Selected(), "");
  EXPECT_FALSE(FDoc->HasState(SelectionState::SelectionMark));
}

// Mouse and keyboard have separate sets of hooks, and the same counter is put in both. A left
// press, a right press and a key must each report once, for the document they act on.
TEST_F(DocMouseTest, APressOrAKeyMakesTheNextSearchStartAtTheCaret) {
  Load();
  int32_t forgotten = 0;
  DocMouseEnvironment().ForgetFindPosition = [&](TDoc& doc) {
    EXPECT_EQ(&doc, FDoc.get());
    ++forgotten;
  };
  DocKeyEnvironment().ForgetFindPosition = DocMouseEnvironment().ForgetFindPosition;
  Click(At(0, 3));
  // One call for the whole click: the release does not report again.
  EXPECT_EQ(forgotten, 1);
  Mouse().RightPress(At(1, 3), MouseKey::RButton, {});
  EXPECT_EQ(forgotten, 2);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
  QApplication::sendEvent(&DocForm(), &press);
  EXPECT_EQ(forgotten, 3);
  // TearDown clears the mouse hooks but not these, and the counter they refer to is a local.
  DocKeyEnvironment() = {};
}

// The right press that only zooms or ends a tool still ends what the keyboard and the bars had
// going, as every press does.
TEST_F(DocMouseTest, ARightPressInAToolModeRunsThePressPrologueFirst) {
  Load();
  // Takes the zoom request and does nothing, so the magnifier pass has a hook to call.
  DocMouseEnvironment().ZoomAtPoint = [](TDocForm&, const TZoomAtPointRequest&) {};
  for (const int32_t mode : {MouseModeKind::Magnifier, MouseModeKind::PickFormat}) {
    SCOPED_TRACE(mode);
    Mode = mode;
    // New counters for each mode, so the hooks are set again to refer to them.
    int32_t closed = 0;
    int32_t forgotten = 0;
    DocMouseEnvironment().CloseBarPopups = [&] { ++closed; };
    DocMouseEnvironment().ForgetFindPosition = [&](TDoc&) { ++forgotten; };
    Mouse().RightPress(At(0, 6), MouseKey::RButton, {});
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(forgotten, 1);
  }
  // The counters lived inside the loop, so the hooks that refer to them are cleared.
  DocMouseEnvironment().CloseBarPopups = nullptr;
  DocMouseEnvironment().ForgetFindPosition = nullptr;
}

// The menu for a field acts on the field at the caret, so the caret must be in it before the menu
// is put together. This holds even when a selection encloses the field, where a right click would
// otherwise leave everything as it is.
TEST_F(DocMouseTest, ARightClickOnAFieldPutsTheCaretInItFirst) {
  Load("{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24 "
       "Intro {\\*\\bkmkstart target}Target text.{\\*\\bkmkend target}\\par "
       "See page {\\field{\\*\\fldinst PAGEREF target}{\\fldrslt 1}} here.\\par}");
  const int32_t at = OffsetWhere(1, [](const THitTestInfo& info) {
    return info.Field && info.Field->Type == FieldTypeCode::PageRef;
  });
  ASSERT_GE(at, 0);
  THitTestInfo info;
  const TPoint p = At(1, at);
  // Kept for the checks below: the caret must end up at the very position this hit reports.
  DocForm().HitTest(p.X, p.Y, info, 0);
  std::vector<std::string> menus;
  DocMouseEnvironment().ShowContextMenu = [&](const std::vector<std::string>& parts, QPoint) { menus = parts; };
  // With nothing selected and the caret elsewhere, as with a selection around the field.
  for (const bool selected : {false, true}) {
    // Emptied so that the parts of the first pass cannot satisfy the second.
    menus.clear();
    if (selected)
      SetSelection(*FDoc, 1, 0, 0, FDoc->Par(1).Length() - 1, 1);
    else
      SetSelection(*FDoc, 0, 1, 0, 1, 0);
    Mouse().RightPress(p, MouseKey::RButton, {});
    EXPECT_EQ(FDoc->Caret().Par, info.CharPos.Par) << selected;
    EXPECT_EQ(FDoc->Caret().Offset, info.CharPos.Offset) << selected;
    EXPECT_NE(std::find(menus.begin(), menus.end(), "FIELD"), menus.end()) << selected;
  }
}
}  // namespace
}  // namespace tessarin::test
