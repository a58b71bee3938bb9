/*
 * Tests the styles page, a panel that shows a document's styles as a list or a tree and runs
 * commands on the highlighted one. Each test gives the panel a three-line document, either by
 * SetDoc or through the page class's Refresh, highlights a style by index and checks the document,
 * its selection or its undo index. Style changes travel from the panel through registered
 * operation bodies and format-change services, so the fixture has to supply both. Message boxes
 * are recorded and answered with Yes.
 */
#include "ui/dialogs/styles/StylePanel.h"

#include <gtest/gtest.h>


#include "controls/TTreeViewEx.h"
#include "document/editing/EditTestHelpers.h"
#include "document/editing/Styles.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TFormatSubOperations.h"
#include "document/model/TOperationType.h"
#include "foundation/FormatManagersFixture.h"
#include "foundation/TFontManager.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleManager.h"
#include "foundation/Utf8.h"
#include "platform/ILocale.h"
#include "ui/controlboard/BoardPageClasses.h"
#include "ui/controlboard/TControlBoard.h"
#include "ui/dialogs/DialogTestSupport.h"
#include "ui/dialogs/styles/StyleSheetEditing.h"

namespace tessarin::test {
namespace {

class TPanelRestyle final : public IFormatChangeServices {
public:
  // Registers itself for as long as it lives, so style changes made by the document reach the real
  // restyling functions.
  TPanelRestyle() { SetFormatChangeServices(this); }
  ~TPanelRestyle() override { SetFormatChangeServices(nullptr); }
  void SectionInfoChanged(TDoc&) override {}
  void StyleListChanged(TDoc&) override {}
  void ApplyStyle(TDoc& doc, const TDocRange& range, int32_t style, const TCharFormat& chars,
                  const TParFormat& pars) override {
    ApplyStyleChanges(doc, range, style, chars, pars);
  }
  // The qualifier is needed: this member hides the free function of the same name, and a plain
  // call would call itself without end.
  void UpdateStyleFromSelection(TDoc& doc, int32_t style) override { tessarin::UpdateStyleFromSelection(doc, style); }
};

class StylePanelTest : public TEditFixture {
protected:
  void SetUp() override {
    TEditFixture::SetUp();
    CreateStyleManager(0);
    RegisterStyleBodies();
    Saved = StyleMessageBox();
    StyleMessageBox() = [this](const std::u16string& text, uint8_t, TMessageButtons) {
      Texts.push_back(WideToUtf8(text));
      return TModalResult(MsgResult::Yes);
    };
    Sheet = Doc("one\ntwo\nthree\n");
    const struct {
      const char* name;
      int32_t base;
    } styles[] = {{"Normal", -1}, {"Quote", 0}, {"Small quote", 1}, {"Note", 0}};
    // Gives "Normal" two children, "Quote" (1) and "Note" (3), and puts "Small quote" (2) under
    // "Quote".
    for (const auto& s : styles) {
      auto style = Sheet->Styles().NewStyle();
      style->Name = style->DisplayName = s.name;
      style->ParFormat[ParValue::AutoList] = 0;
      style->BaseIndex = s.base;
      Sheet->Styles().Add(std::move(style));
    }
    Sheet->Styles().Style(1).CharFormat[CharValue::Italic] = 1;
    Sheet->Styles().Style(2).ParFormat[ParValue::LeftIndent] = 720;
    StyleManager().IdentifyBuiltInStyles(Sheet->Styles());
    // Paragraphs 0 and 2 use "Quote" and paragraph 1 uses "Normal". No paragraph is given "Note",
    // which the refusal to select its paragraphs relies on.
    for (const int32_t par : {0, 2}) Sheet->Par(par).Format()[ParValue::Style] = 1;
    Sheet->Par(1).Format()[ParValue::Style] = 0;
  }
  void TearDown() override {
    StyleMessageBox() = Saved;
    Sheet.reset();
    // Takes the two operation bodies out of the global table again, once the document that could
    // use them is gone.
    for (uint8_t type : {otUpdateStyleFromSelection, otResetFormatToStyle}) RegisterOperationBody(type, nullptr);
    FreeStyleManager();
    TEditFixture::TearDown();
  }

  // Built before SetUp runs and, as the first member, destroyed last, so the services are there
  // during the whole test.
  TPanelRestyle Restyle;
  std::unique_ptr<TDoc> Sheet;
  std::vector<std::string> Texts;
  TStyleMessageBox Saved;
};

TEST_F(StylePanelTest, CommandsRunOnlyWhenTheyCan) {
  TStylePanel panel;
  std::string reason;
  // Without a document even creating a style is refused.
  EXPECT_FALSE(panel.CanRun(StyleCmd::New, &reason));
  panel.SetDoc(Sheet.get());
  ASSERT_EQ(panel.List->count(), 4);
  EXPECT_TRUE(panel.CanRun(StyleCmd::New));
  EXPECT_TRUE(panel.CanRun(StyleCmd::Import));
  EXPECT_FALSE(panel.CanRun(StyleCmd::Modify));  // nothing highlighted
  panel.Highlight(0);
  EXPECT_FALSE(panel.CanRun(StyleCmd::Delete, &reason));
  EXPECT_EQ(reason, "the \"Normal\" style is the default style and cannot be deleted");
  // "Note" could be deleted or modified, but there is nothing to select for it.
  panel.Highlight(3);
  EXPECT_FALSE(panel.CanRun(StyleCmd::SelectPars, &reason));
  EXPECT_EQ(reason, "no paragraphs are formatted with the \"Note\" style, or such paragraphs are part of currently "
                    "unavailable portions of the document");
  panel.Highlight(1);
  EXPECT_TRUE(panel.CanRun(StyleCmd::SelectPars));
}

TEST_F(StylePanelTest, SelectingAStylesParagraphs) {
  TStylePanel panel;
  panel.SetDoc(Sheet.get());
  panel.Highlight(1);
  EXPECT_EQ(panel.SelectStyleOccurrences(true), 2);
  EXPECT_EQ(panel.SelectStyleOccurrences(false), 2);
  // The ranges follow document order and skip paragraph 1, which lies between the two matches.
  ASSERT_EQ(Sheet->Selection().Count(), 2);
  EXPECT_EQ(Sheet->Selection().GetRange(0).Start.Par, 0);
  EXPECT_EQ(Sheet->Selection().GetRange(1).Start.Par, 2);
}

TEST_F(StylePanelTest, DeletingAndRebasingAreOneUndoStepEach) {
  TStylePanel panel;
  panel.SetDoc(Sheet.get());
  EXPECT_FALSE(panel.CanDrop(1, 2));  // onto its own descendant
  EXPECT_FALSE(panel.CanDrop(1, 0));  // onto its base
  const int32_t undo = Sheet->UndoIndex();
  // The change runs inside Record so that it is stored for undo, and the index must go up by
  // exactly one.
  Record(*Sheet, [&] { EXPECT_TRUE(panel.Drop(3, 1)); });
  EXPECT_EQ(Sheet->Styles().Style(3).BaseIndex, 1);
  EXPECT_EQ(Sheet->UndoIndex(), undo + 1);
  EXPECT_EQ(panel.Highlighted(), 3);

  panel.Highlight(1);
  // The boxes answer Yes, so "Quote" goes with everything derived from it: "Small quote", and also
  // "Note", which the drop above has just put under it. That leaves one style of four.
  Record(*Sheet, [&] { EXPECT_TRUE(panel.DeleteSelectedStyle()); });
  EXPECT_EQ(Sheet->UndoIndex(), undo + 2);
  EXPECT_EQ(Sheet->Styles().Count(), 1);  // with its derived styles
  EXPECT_EQ(Sheet->Par(0).Format()[ParValue::Style], 0);
  // A single undo must bring back both the three styles and the paragraphs' references to them;
  // the earlier drop stays in effect.
  Sheet->Undo(false);
  EXPECT_EQ(Sheet->Styles().Count(), 4);
  EXPECT_EQ(Sheet->Par(0).Format()[ParValue::Style], 1);

  // The page as a person sees it.
  panel.resize(260, 400);
  panel.Refresh();
  panel.Highlight(2);
  test::SaveScreenshot(panel, QStringLiteral("StylesPage"));
  panel.ViewButtonClick(false);
  // Only "Normal" has no base, so it is the one node at the top level.
  ASSERT_EQ(panel.Tree->Root().Children().size(), 1u);
  test::SaveScreenshot(panel, QStringLiteral("StylesPageTree"));
  panel.ViewButtonClick(true);
}

TEST_F(StylePanelTest, TheHighlightFollowsTheCaretUntilTheUserPicksAStyleAndTheDocumentStaysUnchanged) {
  TStylePanel panel;
  // The page is driven through its class object here, as a board would do it, and SetDoc is not
  // called by the test.
  const TBoardPageClass page = StylesPageClass();
  const auto caretTo = [&](int32_t par) {
    Sheet->Caret() = TDocPos{par, 0};
    // The page shows the style of the current format, so that format is worked out at the new
    // caret before the refresh.
    UpdateCurrentFormat(*Sheet);
    page.Refresh(panel, Sheet.get());
  };
  caretTo(0);
  EXPECT_EQ(panel.Highlighted(), 1);
  caretTo(1);
  EXPECT_EQ(panel.Highlighted(), 0);

  panel.Highlight(3);  // as a click on its row
  caretTo(2);
  EXPECT_EQ(panel.Highlighted(), 3) << "a picked style stays while only the caret moves";
  // This also changes the document, but the panel did it itself. With the caret then in a "Quote"
  // paragraph the highlight must still be 3, not 1.
  EXPECT_TRUE(panel.Drop(3, 1));
  caretTo(0);
  EXPECT_EQ(panel.Highlighted(), 3) << "the style the page itself just changed stays picked";
  Sheet->Undo(false);
  caretTo(1);
  EXPECT_EQ(panel.Highlighted(), 0) << "a change of the document forgets the pick";

  // A selection over paragraphs of two styles has no style of its own: the highlight stays.
  Sheet->Selection().SetCount(1);
  // Runs from paragraph 0 ("Quote") into paragraph 1 ("Normal"). The expected 0 is simply what the
  // last caret move left highlighted.
  Sheet->Selection().GetRange(0) = TDocRange{{0, 0, 0, 0}, {1, 2, 0, 0}};
  UpdateCurrentFormat(*Sheet);
  page.Refresh(panel, Sheet.get());
  EXPECT_EQ(panel.Highlighted(), 0);
}

TEST_F(StylePanelTest, SelectingParagraphsPutsCaretAndAnchorAtTheFirstAndTakesItsFormat) {
  TStylePanel panel;
  panel.SetDoc(Sheet.get());
  // Starts in another paragraph and at offset 1, so that a caret or anchor left behind would show
  // in both numbers.
  Sheet->Caret() = Sheet->Anchor() = TDocPos{1, 1, 0, 0};
  UpdateCurrentFormat(*Sheet);
  ASSERT_EQ(Sheet->CurParFormat()[ParValue::Style], 0);
  panel.Highlight(1);
  ASSERT_TRUE(panel.Execute(StyleCmd::SelectPars));
  EXPECT_EQ(Sheet->Caret().Par, 0);
  EXPECT_EQ(Sheet->Caret().Offset, 0);
  EXPECT_EQ(Sheet->Anchor().Par, 0);
  EXPECT_EQ(Sheet->Anchor().Offset, 0);
  EXPECT_EQ(Sheet->CurParFormat()[ParValue::Style], 1);
}

TEST_F(StylePanelTest, EachDocumentKeepsItsFoldedNodes) {
  auto other = Doc("x\n");
  TStylePanel panel;
  panel.SetDoc(Sheet.get());
  TTreeNodeEx* quote = panel.Tree->Root().FindNode(1);
  ASSERT_NE(quote, nullptr);
  quote->Folded = true;
  // The flag was set on the node directly, so the tree's event is raised by hand to let the panel
  // take note of it.
  panel.Tree->OnFoldChange(panel.Tree);
  panel.SetDoc(other.get());
  panel.SetDoc(Sheet.get());
  // Looked up again because switching documents refills the tree, and the earlier pointer must not
  // be used after that.
  quote = panel.Tree->Root().FindNode(1);
  ASSERT_NE(quote, nullptr);
  EXPECT_TRUE(quote->Folded);
  EXPECT_FALSE(panel.Tree->Root().FindNode(0)->Folded);
}

TEST_F(StylePanelTest, ThePopupDescribesTheRowUnderTheMouse) {
  TFixtureFontSystem fonts;
  TFakeLocale locale{'.'};
  CreateFontManager(fonts);
  SetStringLocale(&locale);
  // Cleans up in a destructor so that it also happens when an ASSERT leaves the test early. Its
  // place matters: declared after the fonts and the locale but before the panel, it runs once the
  // panel is gone and while both objects still exist.
  struct TGone {
    ~TGone() {
      SetStringLocale(nullptr);
      FreeFontManager();
    }
  } gone;
  TStylePanel panel;
  panel.resize(260, 400);
  panel.SetDoc(Sheet.get());
  panel.Descriptions->setChecked(true);
  // Another row is highlighted on purpose, so a hint taken from the highlight instead of the mouse
  // position would be caught.
  panel.Highlight(0);
  int32_t noteRow = -1;
  // Rows need not stand in the order of the sheet; the style index is kept in the item's user
  // data.
  for (int32_t row = 0; row < panel.List->count(); ++row)
    if (panel.List->item(row)->data(Qt::UserRole).toInt() == 3) noteRow = row;
  ASSERT_GE(noteRow, 0);
  const QPoint overNote = panel.List->visualItemRect(panel.List->item(noteRow)).center();
  const QString hint = panel.HintAt(overNote);
  EXPECT_EQ(hint, StyleDescriptionText(Sheet->Styles().Style(3).GetDescription(true)));
  EXPECT_NE(hint, StyleDescriptionText(Sheet->Styles().Style(0).GetDescription(true)));
  // A negative y lies above the first row.
  EXPECT_TRUE(panel.HintAt(QPoint(5, -3)).isEmpty()) << "over no row";
  panel.Descriptions->setChecked(false);
  EXPECT_TRUE(panel.HintAt(overNote).isEmpty());
}

}  // namespace
}  // namespace tessarin::test
