// Drag and drop across a document window's border: the decisions as tables, then drops into a
// real window and a move between two documents with its linked undo.
#include "ui/docwindow/DocDragDrop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMimeData>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "document/editing/EditTestHelpers.h"
#include "document/layout/DocViewWindow.h"
#include "document/layout/MouseRules.h"
#include "document/model/TDoc.h"
#include "document/model/TOperation.h"
#include "document/model/TOperationType.h"
#include "document/model/TUndoList.h"
#include "foundation/TOptions.h"
#include "ui/commands/CommandServices.h"
#include "ui/commands/TCommandManager.h"
#include "ui/docwindow/DocMouse.h"
#include "ui/docwindow/DocWindowTestFixture.h"

namespace tessarin::test {
namespace {

// What a source that permits both effects passes; the tables narrow it where a row needs less.
constexpr uint32_t CopyOrMove = DropEffect::Copy | DropEffect::Move;

// A drop is taken only if three things hold together: a known format is offered, drag and drop
// editing is on, and the source allows copy or move. The refused rows each break one of these.
TEST(DocDragDropTest, OfferedFormatsDecideWhetherADropIsTaken) {
  const struct {
    std::vector<std::string> formats;
    bool dragDropOn;
    uint32_t allowed;
    bool accepted;
  } cases[] = {
      {{"text/plain;charset=utf-8"}, true, CopyOrMove, true},
      {{"text/rtf"}, true, DropEffect::Copy, true},
      {{"text/html"}, true, CopyOrMove, true},
      {{"text/uri-list"}, true, CopyOrMove, true},
      {{"image/png"}, true, DropEffect::Move, true},
      {{OwnClipLibraryMime()}, true, CopyOrMove, true},
      {{std::string(ClipLibraryMime) + "-1"}, true, CopyOrMove, false},  // another running copy's clip
      {{"application/x-unknown"}, true, CopyOrMove, false},
      {{}, true, CopyOrMove, false},
      {{"text/rtf"}, false, CopyOrMove, false},   // drag and drop editing off
      {{"text/rtf"}, true, DropEffect::None, false},  // the source allows neither
  };
  for (const auto& c : cases) {
    const TDropOffer offer = ClassifyDropFormats(c.formats);
    // The message names the first format, with a stand-by word for the row that has none, since
    // formats[0] of an empty vector is undefined.
    EXPECT_EQ(AcceptsDrop(offer, c.dragDropOn, c.allowed), c.accepted)
        << (c.formats.empty() ? std::string("none") : c.formats[0]) << " on " << c.dragDropOn;
  }
  // A clip counts as acceptable without being pasteable, because it goes in through a command and
  // not through the paste path.
  EXPECT_TRUE(ClassifyDropFormats({OwnClipLibraryMime()}).OffersClip);
  EXPECT_FALSE(ClassifyDropFormats({OwnClipLibraryMime()}).Pasteable);
}

// The effect during the drag depends on keys and on what the source allows, while DropEffectAtDrop
// is given only the keys. The last row shows the difference: with only Copy allowed and no Ctrl,
// the first yields Copy and the second Move.
TEST(DocDragDropTest, KeysChooseCopyOrMove) {
  const uint32_t ctrl = MouseKey::Control, shift = MouseKey::Shift, left = MouseKey::LButton;
  const struct {
    uint32_t keys, allowed, over, atDrop;
  } cases[] = {
      {left, CopyOrMove, DropEffect::Move, DropEffect::Move},
      {left | ctrl, CopyOrMove, DropEffect::Copy, DropEffect::Copy},
      {left | ctrl | shift, CopyOrMove, DropEffect::Move, DropEffect::Move},  // Ctrl+Shift moves
      {left | shift, CopyOrMove, DropEffect::Move, DropEffect::Move},
      {left, DropEffect::Copy, DropEffect::Copy, DropEffect::Move},  // no move allowed: copy
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DragOverEffect(true, c.keys, c.allowed), c.over) << "keys " << c.keys;
    EXPECT_EQ(DropEffectAtDrop(c.keys), c.atDrop) << "keys " << c.keys;
  }
  // An offer that is not accepted gives None, whatever the keys and the allowed effects say.
  EXPECT_EQ(DragOverEffect(false, left, CopyOrMove), DropEffect::None);
}

// For a picture alone the PNG takes the place of both plain text and HTML; rich text is offered in
// either case.
TEST(DocDragDropTest, APictureAloneIsOfferedAsRichTextAndPictureNotText) {
  EXPECT_EQ(DragOfferFormats(true), (std::vector<std::string>{"text/rtf", "image/png"}));
  EXPECT_EQ(DragOfferFormats(false),
            (std::vector<std::string>{"text/rtf", "text/plain;charset=utf-8", "text/html"}));
}

// The arguments are Escape pressed, button still held and pointer back over the source. Either
// cancel reason wins while the button is down; with neither, a held button continues the drag and
// a released one drops.
TEST(DocDragDropTest, BackOverTheSourceCancelsEscapeCancelsReleaseDrops) {
  EXPECT_EQ(QueryContinueDrag(false, true, true), TDragSourceAnswer::Cancel);
  EXPECT_EQ(QueryContinueDrag(true, true, false), TDragSourceAnswer::Cancel);
  EXPECT_EQ(QueryContinueDrag(false, true, false), TDragSourceAnswer::Continue);
  EXPECT_EQ(QueryContinueDrag(false, false, false), TDragSourceAnswer::Drop);
}

// Adds to the document window fixture a second document for moves between windows, and puts back
// the global state that drag and drop reads: the edit flags and the mouse environment.
class DocDropWindowTest : public TDocWindowTest {
protected:
  void SetUp() override {
    TDocWindowTest::SetUp();
    DocMouseEnvironment() = {};
    FSavedFlags = Options().Edit.Flags;
    Options().Edit.Flags |= 0x1;  // drag and drop editing
  }
  void TearDown() override {
    Options().Edit.Flags = FSavedFlags;
    // The second document goes while the base fixture is still set up, before its own teardown
    // runs.
    FOther.reset();
    DocMouseEnvironment() = {};
    TDocWindowTest::TearDown();
  }

  // The window point of the caret at a text position; the caret goes back afterwards.
  TPoint At(TDoc& doc, int32_t par, int32_t offset) {
    const TDocPos caret = doc.Caret();
    TDocPos pos{par, offset, 0, 0};
    doc.LocatePosition(pos, false);
    doc.SetCaretPos(pos, 0);
    const TCaretRecord& record = doc.CaretRecord();
    // One pixel right of the caret and half way down its height, so the point falls inside the
    // line and not on a border between two lines.
    const TPoint point = DocFormOf(doc)->DocToWindow({record.Pos.X + 1, record.Pos.Y + record.Height / 2});
    // Without going back, the caret would already stand at the drop place, and a drop that ignored
    // its point would still pass.
    TDocPos back = caret;
    doc.LocatePosition(back, false);
    doc.SetCaretPos(back, 0);
    return point;
  }

  uint32_t FSavedFlags = 0;
  TFakeEditEnvironment FEditEnvironment;
  // Declared before FOther, so the text outlives the document that was loaded from it.
  std::string FOtherRtf;
  std::unique_ptr<TDoc> FOther;
};

TEST_F(DocDropWindowTest, DroppedTextGoesInAtTheDropCaretAsOneStep) {
  TDocForm& form = Open("Alpha beta.\\par Gamma delta.\\par");
  TDocDropTarget target(form);
  QMimeData data;
  data.setText("NEW ");
  // Offset 6 in "Gamma delta." lies just before the "d", which gives "Gamma NEW delta." after the
  // drop.
  const TPoint point = At(*FDoc, 1, 6);
  EXPECT_EQ(target.Enter(data, point, MouseKey::LButton, CopyOrMove), DropEffect::Move);
  EXPECT_NE(form.Flags() & MouseFlag::OleTarget, 0u);
  EXPECT_EQ(target.Over(point, MouseKey::LButton | MouseKey::Control), DropEffect::Copy);
  // The button is up by now, so only Ctrl is passed, and the drop reports the same Copy that was
  // shown during the drag.
  EXPECT_EQ(target.DropData(data, MouseKey::Control), DropEffect::Copy);
  EXPECT_EQ(Text(1), "Gamma NEW delta.");
  EXPECT_EQ(form.Flags() & (MouseFlag::OleTarget | MouseFlag::DragPending | MouseFlag::DropCaret), 0u);
  // A single undo has to remove the whole insertion, which shows that the drop was recorded as one
  // step.
  FDoc->Undo(true);
  EXPECT_EQ(Text(1), "Gamma delta.");
}

TEST_F(DocDropWindowTest, RefusedDragsDropNothing) {
  TDocForm& form = Open("Alpha beta.\\par");
  TDocDropTarget target(form);
  QMimeData unknown;
  unknown.setData("application/x-unknown", "x");
  EXPECT_EQ(target.Enter(unknown, At(*FDoc, 0, 2), MouseKey::LButton, CopyOrMove), DropEffect::None);
  // DropData is called although Enter refused, to show that the refusal holds to the end of the
  // drag.
  EXPECT_EQ(target.DropData(unknown, 0), DropEffect::None);
  QMimeData text;
  text.setText("x");
  // Now the format is a good one and only the option stands in the way.
  Options().Edit.Flags &= ~0x1u;
  EXPECT_EQ(target.Enter(text, At(*FDoc, 0, 2), MouseKey::LButton, CopyOrMove), DropEffect::None);
  EXPECT_EQ(target.DropData(text, 0), DropEffect::None);
  EXPECT_EQ(Text(0), "Alpha beta.");
  // A refused drop must not leave even an empty step in the undo list.
  EXPECT_FALSE(FDoc->CanUndo());
}

// A drag the window takes makes its document the active one, so that the drop lands in the
// document the user sees being edited; a refused drag activates nothing.
TEST_F(DocDropWindowTest, ATakenDragActivatesTheWindowsDocument) {
  TDocForm& form = Open("Alpha beta.\\par");
  std::vector<TDoc*> activated;
  // The hook is global and the replacement captures a local vector by reference, so the old one
  // has to be back before the test returns.
  const auto saved = DocFormEnvironment().Activate;
  DocFormEnvironment().Activate = [&](TDoc& doc) { activated.push_back(&doc); };
  TDocDropTarget target(form);
  QMimeData unknown;
  unknown.setData("application/x-unknown", "x");
  target.Enter(unknown, At(*FDoc, 0, 2), MouseKey::LButton, CopyOrMove);
  target.Leave();
  EXPECT_TRUE(activated.empty());
  QMimeData text;
  text.setText("x");
  target.Enter(text, At(*FDoc, 0, 2), MouseKey::LButton, CopyOrMove);
  target.Leave();
  // The vector holds one entry, so the accepted drag activated the document exactly once.
  EXPECT_EQ(activated, std::vector<TDoc*>{FDoc.get()});
  DocFormEnvironment().Activate = saved;
}

TEST_F(DocDropWindowTest, TheDraggedSelectionIsRenderedAsRichTextTextAndHtml) {
  Open("Alpha beta gamma.\\par");
  FDoc->SetCaretAt(0, 6, CaretFlag::CollapseSelection, 0);
  // Offsets 6 to 10 of "Alpha beta gamma." cover "beta"; the end offset is not included.
  SetSelection(*FDoc, 0, 6, 0, 10, 0);
  // The caller owns the returned data, hence the unique_ptr.
  std::unique_ptr<QMimeData> data(RenderDragData(*FDoc));
  EXPECT_EQ(data->text().toStdString(), "beta");
  EXPECT_TRUE(data->hasFormat("text/rtf"));
  EXPECT_TRUE(data->data("text/rtf").contains("beta"));
  EXPECT_TRUE(data->hasFormat("text/html"));
}

// A clip dragged from the clip library of this running program goes through the window's own
// drop: the drop caret places the caret, and the Insert Clip command runs on this document there.
TEST_F(DocDropWindowTest, ADroppedClipIsInsertedByTheInsertClipCommandAtTheDropCaret) {
  struct TClipCommandProbe final : ICommandHandlers, ICommandEnabling {
    std::vector<int32_t> Ran;
    TDoc* CommandDoc = nullptr;
    TDocPos Caret;
    // Notes the command's document and caret at the moment it runs, because the test wants the
    // state the command would work with and not the one left afterwards.
    void Execute(TCommandBlock, int32_t id) override {
      Ran.push_back(id);
      CommandDoc = CommandManager().GetCommandDoc();
      if (CommandDoc) Caret = CommandDoc->Caret();
    }
    void ExecuteWithParam(TCommandBlock, int32_t, const std::any&) override {}
    bool IsEnabled(int32_t) override { return true; }
    std::string DisabledReason() override { return {}; }
  } probe;
  // The command layer, as the program has it, with the probe as its only handler.
  ASSERT_FALSE(CommandManagerExists());
  // One probe serves as both handler and enabling check, and it reports every command as enabled
  // so that nothing holds the command back.
  TCommandManagerServices services;
  services.Handlers = &probe;
  services.Enabling = &probe;
  CreateCommandManager(services);
  TDocForm& form = Open("Alpha beta.\\par Gamma delta.\\par");
  TDocDropTarget target(form);
  QMimeData clip;
  clip.setData(QString::fromStdString(OwnClipLibraryMime()), "Greeting.rtf");
  const TPoint point = At(*FDoc, 1, 6);
  EXPECT_NE(target.Enter(clip, point, MouseKey::LButton, CopyOrMove), DropEffect::None);
  target.Over(point, MouseKey::LButton);
  target.DropData(clip, 0);
  // The manager is global and points at the local probe, so it must be freed before the probe goes
  // out of scope.
  FreeCommandManager();
  // Exactly one command ran. ExecuteWithParam records nothing, so a clip sent that way would leave
  // this list empty.
  EXPECT_EQ(probe.Ran, std::vector<int32_t>{5200});
  EXPECT_EQ(probe.CommandDoc, FDoc.get());
  EXPECT_EQ(probe.Caret.Par, 1);
  EXPECT_EQ(probe.Caret.Offset, 6);
}

TEST_F(DocDropWindowTest, AMoveBetweenDocumentsIsLinkedAndNamedDragAndDrop) {
  Open("Alpha beta gamma.\\par");
  FOtherRtf = std::string(RtfHead) + "Target text.\\par}";
  TDocForm& targetForm = ShowRtfDocument(FOther, FOtherRtf, "target.rtf");
  // The trailing space is part of the selection, so the source closes up to "Alpha gamma." and the
  // target, entered at offset 7, reads "Target beta text."
  SetSelection(*FDoc, 0, 6, 0, 11, 0);  // "beta "
  std::unique_ptr<QMimeData> data(RenderDragData(*FDoc));
  TDocDropTarget target(targetForm);
  const TPoint point = At(*FOther, 0, 7);
  ASSERT_EQ(target.Enter(*data, point, MouseKey::LButton, CopyOrMove), DropEffect::Move);
  target.Over(point, MouseKey::LButton);
  ASSERT_EQ(target.DropData(*data, 0), DropEffect::Move);
  // The drop has only inserted. This second half deletes the selection in the source and links the
  // two operations, so it has to follow DropData: only then does the target's UndoIndex name the
  // insertion.
  FinishMoveOut(*FDoc, FOther.get(), FOther->UndoIndex());

  EXPECT_EQ(Text(0), "Alpha gamma.");
  const TMemory& plain = FOther->Par(0).Plain();
  // The last byte of the paragraph's text is its end mark and is left out of the comparison.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(plain.Data()), size_t(plain.Count() - 1)), "Target beta text.");
  TOperation& deletion = FDoc->UndoList().Operation(FDoc->UndoIndex());
  TOperation& insertion = FOther->UndoList().Operation(FOther->UndoIndex());
  EXPECT_EQ(deletion.Kind, okDragDrop);
  EXPECT_EQ(insertion.Kind, okDragDrop);
  EXPECT_EQ(deletion.LinkedOperation(), &insertion);
  EXPECT_EQ(OperationKindName(deletion.Kind), "Drag & Drop");

  // Undoing the drop in the target takes the deletion in the source back with it.
  FOther->Undo(true);
  EXPECT_EQ(Text(0), "Alpha beta gamma.");
  // The text has 12 characters and Length also counts the paragraph's end, so 13 is expected.
  EXPECT_EQ(FOther->Par(0).Length(), int32_t(std::string("Target text.").size() + 1));
}

TEST_F(DocDropWindowTest, ADragFromElsewhereIsSilentAndSaysWhatItsDropWouldDo) {
  TDocForm& form = Open("Alpha beta.\\par Gamma delta.\\par");
  std::vector<std::u16string> shown;
  DocMouseEnvironment().ShowStatusText = [&](const std::u16string& text) { shown.push_back(text); };
  // Collects sound events for the count at the end of the test.
  TSoundRecorder sounds;
  QMimeData text;
  text.setText("NEW ");
  QMimeData clip;
  clip.setData(QString::fromStdString(OwnClipLibraryMime()), "Greeting.rtf");
  const uint32_t left = MouseKey::LButton, ctrl = MouseKey::Control;
  const struct {
    const QMimeData* data;
    uint32_t keys;
    std::u16string status;
  } cases[] = {
      {&text, left, u"Move to where?   Hold the Ctrl key down to copy."},
      {&text, left | ctrl, u"Copy to where?"},
      {&clip, left, u"Insert to where?"},
      {&clip, left | ctrl, u"Insert to where?"},
  };
  for (const auto& c : cases) {
    shown.clear();
    // A new target for each row, so that no state of the previous drag carries over.
    TDocDropTarget target(form);
    ASSERT_NE(target.Enter(*c.data, At(*FDoc, 1, 2), c.keys, CopyOrMove), DropEffect::None);
    target.Over(At(*FDoc, 1, 6), c.keys);
    ASSERT_FALSE(shown.empty());
    // Several messages may be shown during a drag; the last one is what the user is left with.
    EXPECT_EQ(shown.back(), c.status) << c.keys;
    target.Leave();
  }
  // The effect follows Ctrl while the drag stays over the window.
  shown.clear();
  TDocDropTarget target(form);
  target.Enter(text, At(*FDoc, 1, 2), left, CopyOrMove);
  target.Over(At(*FDoc, 1, 6), left);
  // Only Ctrl and the point change here, with no Leave and Enter between, so the message must be
  // worked out again in Over.
  target.Over(At(*FDoc, 1, 7), left | ctrl);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), u"Copy to where?");
  target.Leave();
  EXPECT_EQ(std::count(sounds.Events.begin(), sounds.Events.end(), 10000), 0) << "the drag began elsewhere";
}

TEST_F(DocDropWindowTest, AMoveBetweenDocumentsBringsTheOtherWindowForwardAndKeepsAComparedPairTogether) {
  // Eighty lines make both documents long enough to scroll to 300.
  std::string lines;
  for (int i = 0; i < 80; ++i) lines += "Line of text number " + std::to_string(i) + ".\\par ";
  Open(lines);
  FOtherRtf = std::string(RtfHead) + lines + "}";
  TDocForm& targetForm = ShowRtfDocument(FOther, FOtherRtf, "target.rtf");
  // The two are compared side by side with scrolling kept together, the target 40 pixels ahead.
  SyncScrollHooks().Partner = [this](const TDoc& doc) -> TDoc* {
    return &doc == FOther.get() ? FDoc.get() : &doc == FDoc.get() ? FOther.get() : nullptr;
  };
  // With this offset a target scrolled to 300 belongs with a source at 260.
  FOther->View().SetPartnerOffset(-40);
  FOther->View().ScrollVertTo(FOther->ViewHost(), 300);
  FDoc->View().ScrollVertTo(FDoc->ViewHost(), 0);
  const int32_t targetTop = FOther->View().ScrollOrigin().Y;
  // Above 40 the partner's place stays positive, so the check on the difference is not blurred by
  // a stop at the top of the document.
  ASSERT_GT(targetTop, 40);

  SetSelection(*FDoc, 0, 0, 0, 5, 0);  // "Line "
  std::unique_ptr<QMimeData> data(RenderDragData(*FDoc));
  TDocDropTarget target(targetForm);
  TPoint point{0, 0};
  {
    const TDocPos caret = FOther->Caret();
    // A paragraph half way down the target is used as the drop place, and the caret is put back
    // once its window point is known.
    TDocPos pos{FOther->ParCount() / 2, 2, 0, 0};
    FOther->LocatePosition(pos, false);
    FOther->SetCaretPos(pos, 0);
    point = targetForm.DocToWindow({FOther->CaretRecord().Pos.X + 1,
                                    FOther->CaretRecord().Pos.Y + FOther->CaretRecord().Height / 2});
    TDocPos back = caret;
    FOther->LocatePosition(back, false);
    FOther->SetCaretPos(back, 0);
  }
  ASSERT_EQ(target.Enter(*data, point, MouseKey::LButton, CopyOrMove), DropEffect::Move);
  target.Over(point, MouseKey::LButton);
  ASSERT_EQ(target.DropData(*data, 0), DropEffect::Move);
  FinishMoveOut(*FDoc, FOther.get(), FOther->UndoIndex());
  // Read after the deletion as well, since both edits may move the views; the pair must still be
  // 40 apart then.
  const int32_t targetAfter = FOther->View().ScrollOrigin().Y;
  EXPECT_EQ(FDoc->View().ScrollOrigin().Y, targetAfter - 40) << "the partner follows the target";
  SyncScrollHooks() = {};

  TOperation& deletion = FDoc->UndoList().Operation(FDoc->UndoIndex());
  TOperation& insertion = FOther->UndoList().Operation(FOther->UndoIndex());
  // Each operation names the other document, since a linked step changes both: the insertion for
  // undo, the deletion for redo.
  EXPECT_EQ(insertion.ActivateOnUndo, FDoc.get()) << "undoing the drop changes the source too";
  EXPECT_EQ(deletion.ActivateOnRedo, FOther.get()) << "redoing the move changes the target too";
}

}  // namespace
}  // namespace tessarin::test
