/*
 * Exercises the page that shows a document's lists: row heights, captions, the filter by type, the
 * highlighted row and the selecting of a list's paragraphs. Lists get into a document through the
 * fixture, either on paragraphs or carried by a style. A page then takes the document with SetDoc
 * and looks again on Refresh. A paint host that does nothing is registered for the length of each
 * test. The filter is kept in the shared options, where the kind box writes it and a new page
 * reads it.
 */
#include "ui/controlboard/ListsPage.h"

#include <QComboBox>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "document/editing/EditTestHelpers.h"
#include "document/layout/WindowPaint.h"
#include "document/model/TAutoList.h"
#include "document/model/TCompoundFragment.h"
#include "foundation/GuiMetrics.h"
#include "foundation/TOptions.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "support/TableBuilder.h"
#include "ui/commands/ParagraphCommands.h"

namespace tessarin::test {
namespace {

// Selecting a list's paragraphs repaints the document; these documents have no window.
class TNoWindows final : public IWindowPaintHost {
public:
  bool HasWindow(TDoc&) override { return false; }
  TRect TextArea(TDoc&) override { return {}; }
  bool HasFocus(TDoc&) override { return false; }
  void HideCaret(TDoc&) override {}
  void CancelFeedback(TDoc&) override {}
  void MarkCaretToShow(TDoc&) override {}
  void ShowCaret(TDoc&) override {}
  void CopyToWindow(TDoc&, const TBitmap32&, const TRect&) override {}
  void UpdateRulers(TDoc&) override {}
  bool PreviewPainting() override { return false; }
  bool IsOpenDocument(TDoc&) override { return false; }
  void ApplyViewOptions(TDoc&) override {}
  TDoc* ActiveDocument() override { return nullptr; }
  void MarkMainWindowRefresh() override {}
  void RefreshMainWindow() override {}
  bool SpotlightSettingsOpen() override { return false; }
};

class ListsPageTest : public TEditFixture {
protected:
  // The constructor body runs after the members are built, so FNoWindows already exists when its
  // address is handed out, although it is declared further down.
  ListsPageTest() { SetWindowPaintHost(&FNoWindows); }
  // The host is taken away while FNoWindows still exists, since members are destroyed after this
  // body. The page services are emptied too, because a test may have put in a lambda that refers
  // to its own local variables.
  ~ListsPageTest() override {
    SetWindowPaintHost(nullptr);
    ListsPageServices() = {};
  }
  TNoWindows FNoWindows;
  // Writes the list into the paragraph formats directly, at the first level and without an undo
  // step. A paragraph belongs to one list, so joining it to a second takes it out of the first.
  // Tests keep using earlier references after further lists are added and compare them by address,
  // so a list must not move in memory.
  TAutoList& Join(TDoc& doc, int32_t type, std::initializer_list<int32_t> pars) {
    TAutoList& list = doc.AddList(DefaultGalleryList(type));
    for (int32_t par : pars) {
      doc.Par(par).Format()[ParValue::AutoList] = list.TagRef();
      doc.Par(par).Format()[ParValue::ListLevel] = 0;
    }
    return list;
  }
  // A style whose paragraphs belong to the list; its index.
  int32_t Carrier(TDoc& doc, const char* name, const TAutoList& list) {
    // The document takes over the style, which goes to the end of the style list. That is why its
    // index is the count less one.
    auto style = doc.Styles().NewStyle();
    style->Name = style->DisplayName = name;
    style->ParFormat[ParValue::AutoList] = list.TagRef();
    doc.Styles().Add(std::move(style));
    return doc.Styles().Count() - 1;
  }
};

TEST_F(ListsPageTest, RowsShareTheHeightBelowTheKindBoxAtLeast150PixelsEach) {
  // The numbers fit 8 pixels being taken off before the height is shared. 300 leaves 292, too
  // little for two rows of 150; 310 leaves 302, two rows of 151; 630 leaves 622, four rows of 155
  // in whole pixels. A height of 100 still gets one row, although it is below the minimum.
  const struct {
    int32_t height, rows, item;
  } cases[] = {{300, 1, 292}, {310, 2, 151}, {100, 1, 92}, {630, 4, 155}};
  for (const auto& c : cases) {
    // The first argument is the height of the whole page including the kind box, so the box's 30
    // pixels are added here and come off again inside.
    const TListsPageRows rows = ListsPageRows(c.height + 30, 30);
    EXPECT_EQ(rows.Rows, c.rows) << c.height;
    EXPECT_EQ(rows.ItemHeight, c.item) << c.height;
  }
}

TEST_F(ListsPageTest, CaptionsNameTheTypeOnlyWhenEveryTypeShows) {
  // The first argument counts from 0 and the caption from 1. The last one is the filter: 3 shows
  // all types, so the type is named, while under 2 only outline lists show and the name would add
  // nothing.
  EXPECT_EQ(ListRowCaption(1, ListType::Outline, 3), "List 2 (outline)");
  EXPECT_EQ(ListRowCaption(1, ListType::Outline, 2), "List 2");
  EXPECT_EQ(ListRowCaption(0, ListType::Bulleted, 3), "List 1 (simple bulleted)");
}

TEST_F(ListsPageTest, TheFilterPicksTheListsAndADocumentWithoutListsSaysSo) {
  std::unique_ptr<TDoc> doc = Doc("One\nTwo\nThree\n");
  TListManager page;
  page.resize(200, 400);
  page.SetDoc(doc.get());
  // The one row is the notice, not a list. Code that reads the highlighted row must therefore
  // expect null from HighlightedList even though the list box is not empty.
  ASSERT_EQ(page.LstBx->count(), 1);
  EXPECT_EQ(page.LstBx->item(0)->text(), "<No list in document>");
  EXPECT_EQ(page.HighlightedList(), nullptr);

  TAutoList& bullets = Join(*doc, ListType::Bulleted, {0});
  TAutoList& numbers = Join(*doc, ListType::Numbered, {1, 2});
  page.Refresh();
  EXPECT_EQ(page.Lists(), (std::vector<TAutoList*>{&bullets, &numbers}));
  // Changing the box is enough: the rows follow without a call of Refresh, and the choice is
  // stored in the shared options.
  page.KindCmbBx->setCurrentIndex(1);
  EXPECT_EQ(page.Lists(), (std::vector<TAutoList*>{&numbers}));
  EXPECT_EQ(Options().View.LstMan_ShowLists, 1);
  EXPECT_EQ(ShownLists(*doc, ListType::Outline).size(), 0u);

  // A changed definition redraws the rows; selecting takes the list's paragraphs.
  page.LstBx->setCurrentRow(0);
  // Row 0 now means the numbered list, because rows count among the lists the filter lets through
  // and not among all lists of the document.
  EXPECT_EQ(page.HighlightedList(), &numbers);
  ASSERT_TRUE(page.CanRun(ListsPageCommand::Select));
  page.Execute(ListsPageCommand::Select);
  // The number of ranges is left open. What counts is that the first starts in paragraph 1 and the
  // last ends in paragraph 2, the two paragraphs of the list.
  ASSERT_GE(doc->Selection().Count(), 1);
  EXPECT_EQ(doc->Selection().GetRange(0).Start.Par, 1);
  EXPECT_EQ(doc->Selection().LastRange().Finish.Par, 2);
}

TEST_F(ListsPageTest, AListInsidePartOfATableCellLeavesTheCellMarkOut) {
  TTableBuilder tables;
  tables.Row("a", {2000});
  std::unique_ptr<TDoc> doc = tables.Build("[[A\nB{cell}{row a}]]After\n");
  // The cell holds paragraphs 0 and 1, and only paragraph 1 is in the list. Taking the cell mark
  // would reach beyond the list, so the range ends one character before the paragraph's end.
  TAutoList& part = Join(*doc, ListType::Numbered, {1});
  TFragmentPtr ranges = NewCompoundFragment();
  ASSERT_TRUE(CollectListParagraphs(*doc, part, *ranges));
  ASSERT_EQ(ranges->Count(), 1);
  EXPECT_EQ(ranges->GetRange(0).Finish.Offset, doc->Par(1).Length() - 1);

  // This takes paragraph 1 away from the first list. Now the whole cell belongs to one list, so
  // the last range includes the cell mark and ends at the paragraph's full length.
  TAutoList& whole = Join(*doc, ListType::Bulleted, {0, 1});
  ASSERT_TRUE(CollectListParagraphs(*doc, whole, *ranges));
  ASSERT_EQ(ranges->Count(), 2);
  EXPECT_EQ(ranges->GetRange(1).Finish.Offset, doc->Par(1).Length());

  // A list only a style carries is shown, yet has no paragraphs to select.
  TAutoList& empty = doc->AddList(DefaultGalleryList(ListType::Outline));
  Carrier(*doc, "Steps", empty);
  EXPECT_FALSE(CollectListParagraphs(*doc, empty, *ranges));
  std::u16string told;
  // The message goes into a local string instead of a dialog. The fixture's destructor removes
  // this hook.
  ListsPageServices().Inform = [&](const std::u16string& text) { told = text; };
  TListManager page;
  page.SetDoc(doc.get());
  // The first list lost its only paragraph above and has no row. That leaves the bulleted list at
  // row 0 and the one carried by the style at row 1.
  page.LstBx->setCurrentRow(1);
  ASSERT_EQ(page.HighlightedList(), &empty);
  page.SelectListParagraphs();
  EXPECT_EQ(told.substr(0, 40), u"Sorry but this list actually includes no");
}

// A row whose outline does not fit offers the full view of its list, drawn below the caption.
TEST_F(ListsPageTest, ACutRowOffersItsWholeListInAFullView) {
  std::unique_ptr<TDoc> doc = Doc("One\nTwo\nThree\n");
  Join(*doc, ListType::Bulleted, {0});
  Join(*doc, ListType::Outline, {1, 2});
  TListManager page;
  page.resize(200, 400);
  page.show();
  page.SetDoc(doc.get());
  ASSERT_EQ(page.LstBx->count(), 2);
  TFullPreviewSources& sources = FullPreviewSources();
  // Reports a resting mouse directly instead of waiting for the program to be idle. It returns the
  // screen point just outside the row's lower right corner: bottomRight of a QRect is the last
  // pixel inside, hence the extra 1 each way.
  const auto rest = [&](int32_t row) {
    const QRect rect = page.LstBx->visualItemRect(page.LstBx->item(row));
    sources.IdleUpdate(page.LstBx->viewport()->mapToGlobal(rect.center()), page.LstBx->viewport(), false);
    return page.LstBx->viewport()->mapToGlobal(rect.bottomRight() + QPoint(1, 1));
  };
  rest(0);
  // The button window is made on demand, so both no window and a hidden one mean that nothing is
  // offered.
  EXPECT_TRUE(!sources.ButtonWindow() || sources.ButtonWindow()->isHidden()) << "a simple list fits";
  const QPoint corner = rest(1);
  ASSERT_TRUE(sources.ButtonWindow());
  ASSERT_TRUE(sources.ButtonWindow()->isVisible());
  EXPECT_EQ(sources.ButtonWindow()->pos(), corner - QPoint(ScaleUI(34), ScaleUI(34)));
  sources.ButtonWindow()->ShowFullPreview();
  ASSERT_NE(FullListPreview(), nullptr);
  EXPECT_GT(FullListPreview()->height(), page.LstBx->visualItemRect(page.LstBx->item(1)).height())
      << "all nine levels";
  // A blank white picture has no byte below 0x80, so one dark byte proves that something was
  // drawn.
  const QImage view = FullListPreview()->grab().toImage();
  EXPECT_TRUE(std::any_of(view.constBits(), view.constBits() + view.sizeInBytes(), [](uchar b) { return b < 0x80; }))
      << "the list is painted";
  // Both windows are still there after the preview was shown, so the test deletes them itself
  // before the page goes.
  delete FullListPreview();
  delete sources.ButtonWindow();
}

TEST_F(ListsPageTest, ListsShowInParagraphOrderThenThoseOnlyStylesCarry) {
  std::unique_ptr<TDoc> doc = Doc("One\nTwo\nThree\nFour\nFive\n");
  // A base style with list 0, that is, no list. Every paragraph gets it first, so that later only
  // the paragraph set to the heading style has a list through its style.
  auto normal = doc->Styles().NewStyle();
  normal->Name = normal->DisplayName = "Normal";
  normal->ParFormat[ParValue::AutoList] = 0;
  doc->Styles().Add(std::move(normal));
  for (int32_t par = 0; par < doc->ParCount(); ++par) doc->Par(par).Format()[ParValue::Style] = 0;
  // This list is made first but starts at paragraph 2, while the next one starts at paragraph 0.
  // The expected order can therefore not come from the order of creation.
  TAutoList& late = Join(*doc, ListType::Numbered, {2, 4});
  TAutoList& early = Join(*doc, ListType::Bulleted, {0});
  TAutoList& unused = doc->AddList(DefaultGalleryList(ListType::Numbered));
  TAutoList& styled = Join(*doc, ListType::Outline, {3});
  // Paragraph 3 has the list in its own format and also gets a style with the same list, and that
  // counts as use through the style. The list in between, with neither paragraph nor style, must
  // not show at all.
  const int32_t heading = Carrier(*doc, "Heading list", styled);
  doc->Par(3).Format()[ParValue::Style] = heading;
  TAutoList& styleOnly = doc->AddList(DefaultGalleryList(ListType::Bulleted));
  const int32_t bullet = Carrier(*doc, "Bullet list", styleOnly);

  const std::vector<TShownList> all = ShownListUses(*doc, 3);
  // The last value is the index of the style that brings the list, or -1 where the paragraphs have
  // it directly.
  const std::vector<TShownList> expected = {{&early, TListUse::Direct, -1},
                                            {&late, TListUse::Direct, -1},
                                            {&styled, TListUse::ThroughStyle, heading},
                                            {&styleOnly, TListUse::StyleOnly, bullet}};
  EXPECT_EQ(all, expected);
  EXPECT_EQ(std::count_if(all.begin(), all.end(), [&](const TShownList& s) { return s.List == &unused; }), 0);

  const struct {
    int32_t filter;
    std::vector<TAutoList*> lists;
  } filters[] = {{0, {&early, &styleOnly}}, {1, {&late}}, {2, {&styled}}};
  for (const auto& f : filters) EXPECT_EQ(ShownLists(*doc, f.filter), f.lists) << "filter " << f.filter;

  // Set before the page gets its document, because the rows are chosen by this filter when they
  // are filled.
  Options().View.LstMan_ShowLists = 3;
  TListManager page;
  page.resize(200, 400);
  page.SetDoc(doc.get());
  EXPECT_EQ(page.Uses(), expected);
}

TEST_F(ListsPageTest, TheCaretsListIsHighlightedUntilTheUserPicksOneAndTheDocumentStaysUnchanged) {
  std::unique_ptr<TDoc> doc = Doc("One\nTwo\nThree\n");
  TAutoList& first = Join(*doc, ListType::Bulleted, {0});
  TAutoList& second = Join(*doc, ListType::Numbered, {1});
  UpdateCurrentFormat(*doc);
  Options().View.LstMan_ShowLists = 3;
  TListManager page;
  page.resize(200, 400);
  // Assigning the caret moves nothing else, so the current format is brought up to date before the
  // page looks for the caret's list.
  const auto caretTo = [&](int32_t par) {
    doc->Caret() = TDocPos{par, 0};
    UpdateCurrentFormat(*doc);
    page.Refresh();
  };
  page.SetDoc(doc.get());
  EXPECT_EQ(page.HighlightedList(), &first);
  caretTo(1);
  EXPECT_EQ(page.HighlightedList(), &second);
  caretTo(2);
  EXPECT_EQ(page.HighlightedList(), &second) << "outside every list the highlight stays";

  page.LstBx->setCurrentRow(0);  // the user's pick
  // The caret is in the numbered list, but the user's pick of row 0 wins as long as the document
  // is unchanged.
  caretTo(1);
  EXPECT_EQ(page.HighlightedList(), &first);
  // The insertion is in paragraph 2, outside both lists. Any change of the document drops the
  // pick, not just a change of a list.
  Record(*doc, [&] { doc->AddSubOperation(Insertion(*doc, 2, 0, Builder.Pars().Content("x"), 0)); });
  caretTo(1);
  EXPECT_EQ(page.HighlightedList(), &second) << "a change of the document forgets the pick";
}

TEST_F(ListsPageTest, SelectingAListsParagraphsPutsCaretAndAnchorAtTheirStart) {
  std::unique_ptr<TDoc> doc = Doc("One\nTwo\nThree\n");
  Join(*doc, ListType::Numbered, {1, 2});
  // Caret and anchor start in paragraph 0 at offset 2, outside the list, so that one left behind
  // would show up in the checks below.
  doc->Caret() = doc->Anchor() = TDocPos{0, 2};
  TListManager page;
  page.SetDoc(doc.get());
  page.LstBx->setCurrentRow(0);
  page.Execute(ListsPageCommand::Select);
  EXPECT_EQ(doc->Caret().Par, 1);
  EXPECT_EQ(doc->Caret().Offset, 0);
  EXPECT_EQ(doc->Anchor().Par, 1);
  EXPECT_EQ(doc->Anchor().Offset, 0);
  EXPECT_NE(doc->CurParFormat()[ParValue::AutoList], 0) << "the current format is the list's";
}

}  // namespace
}  // namespace tessarin::test
