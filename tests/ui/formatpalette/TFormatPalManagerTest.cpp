/*
 * Runs the palette page against the program's one shared format palette, first through its methods
 * and then through mouse events, and finally applies a palette item to a document. The page and
 * free functions such as PaletteItemCount and PaletteIsDefault look at the same palette, so a
 * change made through one shows in the other. RTF loading is begun before that palette is first
 * used and ended only after it is freed, and both fixtures keep this order.
 */
#include "ui/formatpalette/TFormatPalManager.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QToolButton>

#include "document/editing/EditTestHelpers.h"
#include "document/editing/FormatBrush.h"
#include "document/io/DocWriters.h"
#include "document/io/rtf/RtfTestSupport.h"
#include "document/model/ILayoutUpdate.h"
#include "document/model/TDoc.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "foundation/TOptions.h"
#include "foundation/TStyle.h"
#include "support/OptionsFixture.h"
#include "ui/commands/HotKeyChords.h"
#include "ui/formatpalette/FormatPaletteCommands.h"
#include "ui/formatpalette/TFormatPalette.h"

namespace tessarin::test {
namespace {

// Shows the page without a parent and answers its questions from a member, so no dialog opens
// during a test.
class FormatPalPageTest : public TOptionsFixture {
protected:
  void SetUp() override {
    TOptionsFixture::SetUp();
    BeginRtfLoading(Fonts, nullptr, true);
    RegisterDocWriters();
    TFormatPalHooks hooks;
    // Reads Answer through this at the moment of the question, so a test can switch between Yes
    // and No without building a new page.
    hooks.Confirm = [this](const std::u16string& question) {
      Questions.push_back(question);
      return Answer;
    };
    Page = std::make_unique<TFormatPalManager>(nullptr, hooks);
    Page->resize(220, 400);
    Page->show();
  }
  void TearDown() override {
    // Teardown reverses SetUp: the page goes before the palette it displays, and the palette
    // before the RTF support it was loaded with.
    Page.reset();
    FreeFormatPalette();
    EndRtfLoading();
    TOptionsFixture::TearDown();
  }

  TFixtureFontSystem Fonts;
  std::unique_ptr<TFormatPalManager> Page;
  std::vector<std::u16string> Questions;
  bool Answer = true;
};

TEST_F(FormatPalPageTest, ShowsTheDefaultPaletteUnchanged) {
  EXPECT_EQ(Page->List->count(), 22);
  EXPECT_EQ(PaletteItemCount(), 22);
  EXPECT_TRUE(PaletteIsDefault()) << "restore stays disabled";
  // The rows run from 0 to 21 and the page starts on row 0, so a move by -1 has nowhere to go and
  // returns false.
  EXPECT_FALSE(Page->UpButton->isEnabled()) << "the first row cannot move up";
  EXPECT_TRUE(Page->DownButton->isEnabled());
  EXPECT_FALSE(Page->MoveItem(-1));
}

TEST_F(FormatPalPageTest, DeletingKeepsARowSelected) {
  // Row 21 is the last of the 22, which is why moving down is disabled.
  Page->SetSelected(21);
  EXPECT_FALSE(Page->DownButton->isEnabled());
  Answer = false;
  EXPECT_FALSE(Page->DeleteItem());
  EXPECT_EQ(PaletteItemCount(), 22) << "No keeps the item";
  Answer = true;
  EXPECT_TRUE(Page->DeleteItem());
  EXPECT_EQ(Questions.back(), u"Are you sure that you want to delete the highlighted format?");
  // Deleting row 21 leaves rows 0 to 20, so the selection falls back by one instead of pointing
  // past the end.
  EXPECT_EQ(Page->Selected(), 20) << "the new last row";
  EXPECT_FALSE(PaletteIsDefault());
  while (PaletteItemCount() > 0) Page->DeleteItem();
  EXPECT_EQ(Page->List->count(), 0);
  // An empty list also reports 0, so a selection of 0 does not prove that there is a row.
  EXPECT_EQ(Page->Selected(), 0);
  // Restoring works from an empty palette too and refills the list at once.
  EXPECT_TRUE(Page->RestoreDefaults());
  EXPECT_EQ(Page->List->count(), 22);
  EXPECT_TRUE(PaletteIsDefault());
}

TEST_F(FormatPalPageTest, AddedFormatBecomesTheSelectedRow) {
  Page->SetSelected(3);
  // The new item goes to the end, not after the selected row 3: with 22 items present its index is
  // 22.
  EXPECT_EQ(Page->AddFormat(nullptr), 22);
  EXPECT_EQ(Page->Selected(), 22);
  EXPECT_EQ(Page->List->currentRow(), 22);
  EXPECT_EQ(FormatPalette().Item(22).Name, "Format 1");
}

TEST_F(FormatPalPageTest, DescriptionsShowOnlyWhenAskedForAndWhenThereIsOne) {
  // Cleared explicitly, so the first check does not depend on the initial options.
  Options().Internal.Flags &= ~PalettePopupDescriptions;
  EXPECT_EQ(Page->ItemHint(1), u"");
  Options().Internal.Flags |= PalettePopupDescriptions;
  EXPECT_FALSE(Page->ItemHint(1).empty());
  EXPECT_TRUE(Page->ItemHint(1)[0] >= u'A' && Page->ItemHint(1)[0] <= u'Z') << "the first letter is upper case";
  EXPECT_EQ(Page->ItemHint(0), u"") << "an item without values has no description";

  // A hot key follows the description in brackets; an item without values still shows none.
  const std::u16string plain = Page->ItemHint(1);
  // The modifier bits 4 | 1 come out as Ctrl+Shift in the hint.
  FormatPalette().Item(1).HotKey = MakeChord(4 | 1, 'K');
  // Item 0 gets a hot key as well, to show that a key alone does not produce a hint.
  FormatPalette().Item(0).HotKey = MakeChord(4, 'J');
  EXPECT_EQ(Page->ItemHint(1), plain + u" (Ctrl+Shift+K)");
  EXPECT_EQ(Page->ItemHint(0), u"");
}

}  // namespace
}  // namespace tessarin::test
namespace tessarin::test {
namespace {
// A double click applies the row to a selection and otherwise switches the brush on with it. In
// Format Brush mode a single click loads the row into the brush, a double click adds nothing,
// and the row the brush carries is framed in red instead of the highlight.
TEST_F(FormatPalPageTest, ClicksApplyOrLoadTheBrushAndTheBrushRowIsMarked) {
  // The first two members set up the case, the last two are the expected calls. In the third case
  // the row is loaded by the single click and not again by the double click, so the list is {2}
  // and not {2, 2}.
  const struct {
    bool Selection;
    bool Brush;
    std::vector<int32_t> Commands;
    std::vector<int32_t> Loaded;
  } cases[] = {
      {true, false, {PaletteCmd::Apply}, {}},
      {false, false, {PaletteCmd::Brush}, {}},
      {true, true, {}, {2}},
  };
  for (const auto& c : cases) {
    TFormatPalHooks hooks;
    std::vector<int32_t> commands, loaded;
    std::unique_ptr<TDoc> doc = LoadRtfText("{\\rtf1\\ansi Some words\\par}");
    ASSERT_NE(doc, nullptr);
    // Selects the first four characters of paragraph 0, the word "Some".
    if (c.Selection) doc->Selection().SetRange(0, 0, 0, 4);
    hooks.ActiveDoc = [&] { return doc.get(); };
    hooks.ExecuteCommand = [&](int32_t command) { commands.push_back(command); };
    hooks.BrushOn = [&c] { return c.Brush; };
    hooks.LoadIntoBrush = [&](int32_t item) { loaded.push_back(item); };
    // The last loaded row counts as the brush's row, so in the cases that load nothing no row is
    // marked.
    hooks.IsBrushItem = [&loaded](int32_t item) { return !loaded.empty() && loaded.back() == item; };
    // Declared after everything its hooks capture by reference, so it is destroyed while the
    // document and both lists still exist.
    TFormatPalManager page(nullptr, hooks);
    page.resize(220, 400);
    page.show();
    // The rectangle is in viewport coordinates and needs a laid-out list, hence the resize and
    // show before it. The events below go to the viewport for the same reason.
    const QRect row = page.List->visualItemRect(page.List->item(2));
    const auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
      QMouseEvent event(type, QPointF(row.center()), QPointF(page.List->viewport()->mapToGlobal(row.center())),
                        Qt::LeftButton, buttons, Qt::NoModifier);
      QApplication::sendEvent(page.List->viewport(), &event);
    };
    // Qt reports a double click as press, release, double click, release, and sendEvent adds none
    // of these by itself, so the whole sequence is sent by hand. The second argument is the button
    // state after the event, so a release passes NoButton.
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    EXPECT_EQ(page.Selected(), 2);
    EXPECT_EQ(commands, c.Commands) << c.Selection << c.Brush;
    EXPECT_EQ(loaded, c.Loaded) << c.Selection << c.Brush;

    // Two pixels one step inside the row's top edge tell the frames apart: the corner must be red
    // for the brush's row, and the middle must be blue for a highlighted one.
    const QImage shot = page.List->viewport()->grab().toImage();
    const QColor corner = shot.pixelColor(row.topLeft() + QPoint(1, 1));
    const QColor frame = shot.pixelColor(row.topLeft() + QPoint(row.width() / 2, 1));
    if (c.Brush) {
      EXPECT_EQ(corner, QColor(255, 0, 0)) << "the brush's row";
    } else {
      EXPECT_NE(corner, QColor(255, 0, 0));
      EXPECT_EQ(frame, QColor(0, 0, 255)) << "the highlighted row";
    }
  }
}

// Needs no page: it applies palette items straight to a document of the editing fixture.
class FormatPalApplyTest : public TEditFixture {
protected:
  FormatPalApplyTest() {
    // Done in the constructor because SetUp already builds the palette, which needs RTF loading.
    // The destructor undoes both registrations after TearDown.
    BeginRtfLoading(Fonts, nullptr, true);
    RegisterFormatBrushBody();
  }
  void SetUp() override {
    TEditFixture::SetUp();
    // The palette's sample documents are made without this fixture's layout update, which would
    // have them placed on pages with no line layout installed.
    ILayoutUpdate* const layout = LayoutUpdate();
    SetLayoutUpdate(nullptr);
    // Called only for its effect: the first call builds the shared palette, and later calls in the
    // tests find it ready.
    FormatPalette();
    SetLayoutUpdate(layout);
  }
  ~FormatPalApplyTest() override {
    // The registration is program-wide, so it is cleared to keep it from reaching other tests.
    RegisterOperationBody(otApplyFormatBrush, nullptr);
    FreeFormatPalette();
    EndRtfLoading();
  }
  TFixtureFontSystem Fonts;
};

TEST_F(FormatPalApplyTest, AnItemIsOneUndoStepAndLeavesOutlineListAndTableAlone) {
  // Of the paragraph values set here only the alignment may reach the document. The outline level,
  // list and table values are set to prove that applying skips them.
  TStyle& item = FormatPalette().Item(0);
  item.CharFormat[CharValue::Bold] = 1;
  item.ParFormat[ParValue::Alignment] = 2;
  item.ParFormat[ParValue::OutlineLevel] = 4;
  item.ParFormat[ParValue::ListLevel] = 3;
  item.ParFormat[ParValue::AutoList] = 5;
  item.ParFormat[ParValue::Table] = 1;
  auto doc = Doc("One\nTwo\n");
  doc->Selection().SetRange(0, 0, 0, 3);
  // A copy, because a reference would change along with the paragraph and the comparisons below
  // would prove nothing.
  const TParFormat before = doc->Par(0).Format();
  FormatBrush().StyleName = "Heading 1";  // a brush the user holds
  const int32_t steps = doc->UndoIndex();

  ASSERT_TRUE(ApplyPaletteItem(*doc, 0));
  EXPECT_EQ(doc->UndoIndex(), steps + 1);
  const TParFormat& after = doc->Par(0).Format();
  EXPECT_EQ(after[ParValue::Alignment], 2);
  // The item sets no style, but the held brush names "Heading 1", so checking Style shows that the
  // brush does not leak into the paragraph.
  for (const int32_t kept : {ParValue::Style, ParValue::OutlineLevel, ParValue::AutoList, ParValue::ListLevel,
                             ParValue::Table})
    EXPECT_EQ(after[kept], before[kept]) << "paragraph value " << kept;
  EXPECT_EQ(doc->Par(1).Format()[ParValue::Alignment], before[ParValue::Alignment]) << "only the selection";
  EXPECT_EQ(FormatBrush().StyleName, "Heading 1");

  // A single undo must bring back both the step index and the alignment, which shows that the
  // item's values were applied as one operation.
  doc->Undo(false);
  EXPECT_EQ(doc->UndoIndex(), steps);
  EXPECT_EQ(doc->Par(0).Format()[ParValue::Alignment], before[ParValue::Alignment]);
  // The brush is shared by the whole program, so it is emptied for the tests that follow.
  FormatBrush() = TFormatBrush{};
}

}  // namespace
}  // namespace tessarin::test
