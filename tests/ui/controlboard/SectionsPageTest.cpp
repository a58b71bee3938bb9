/*
 * Runs the links of a TSectionPanel against small documents and checks the document, the undo list
 * and the messages that result. Show gives the document one page, highlights section 0 and builds
 * the panel; a test then calls RunLinkAction with a link id, or sends mouse events to the section
 * list. Dialogs, questions and commands go through TSectionsHooks, which the fixture fills with
 * recorders, so a test that needs its own hook sets it before Show. Which header or footer a page
 * displays is decided by ShownOnPage, and several results depend on that.
 */
#include "ui/controlboard/SectionsPage.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include <string>
#include <vector>

#include "document/editing/DirectFormatting.h"
#include "document/io/DocWriters.h"
#include "document/io/TDocLoader.h"
#include "document/io/rtf/RtfReader.h"
#include "document/io/rtf/RtfWriter.h"
#include "document/model/TAutoList.h"
#include "document/model/PageOpsTestHelpers.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "foundation/TOptions.h"
#include "foundation/TStyleManager.h"
#include "foundation/TTabManager.h"
#include "ui/controlboard/SectionSummary.h"
#include "ui/dialogs/fields/NoteDialogData.h"
#include "ui/dialogs/format/ColumnEditForm.h"
#include "ui/dialogs/format/PageFormatForm.h"
#include "support/QuietHighlightServices.h"

namespace tessarin::test {
namespace {

// Each slot owns four consecutive ids. The tests below use action 0 to create an area, 1 to view
// it, 2 to create one from the inherited area and 3 to delete it.
int32_t HeaderFooterLink(int32_t slot, int32_t action) { return SectionLink::HeaderFooterFirst + slot * 4 + action; }

// A one-page section per page: the first page shows the first-page areas when the section asks
// for them, else the odd-page ones; no page is even.
TField* ShownOnPage(TDoc& doc, int32_t page, bool footer) {
  const TSection& section = doc.SectionOfPage(page);
  const bool first = section.PageParams.DifferentFirstPage != 0;
  const int32_t slot = footer ? (first ? HeaderFooterSlot::FirstFooter : HeaderFooterSlot::OddFooter)
                              : (first ? HeaderFooterSlot::FirstHeader : HeaderFooterSlot::OddHeader);
  // Null when the section has no area of its own in that slot. The even slots are never chosen, so
  // an even page area counts as shown nowhere.
  return section.HeaderFooter[size_t(slot)];
}

class SectionsPageTest : public TEditFixture {
protected:
  void SetUp() override {
    TEditFixture::SetUp();
    CreateStyleManager(0);
    CreateTabManager();
    RegisterDirectFormattingBodies();
    Areas.Shows = ShownOnPage;
    // Answer is read when the question comes up, not when the hook is made, so a test can change
    // its reply after Show and between two link actions.
    Hooks.Confirm = [this](const std::u16string& question) {
      Asked.push_back(question);
      return Answer;
    };
    Hooks.Inform = [this](const std::u16string& text) { Told.push_back(text); };
    Hooks.ExecuteCommand = [this](int32_t command) {
      // Stands in for the real command by toggling header and footer mode, whatever the command
      // number is. This is how a link action that sends a command gets out of the header being
      // edited. Doc_ is null until Show has run.
      if (Doc_) Doc_->ToggleHeaderFooterMode(nullptr, 0, nullptr);
      Commands.push_back(command);
    };
  }
  // Takes things down in the reverse order of SetUp: the panel goes first, while the style and tab
  // managers still exist, and the base fixture goes last.
  void TearDown() override {
    Panel.reset();
    for (uint8_t type : {otChangePageSettings, otFormatParagraph, otFormatFont, otAdjustFontAttribute, otFormatTabs,
                         otAdjustParagraphAttribute, otShrinkPageCount})
      RegisterOperationBody(type, nullptr);
    FreeTabManager();
    FreeStyleManager();
    TEditFixture::TearDown();
  }

  // A document of one section on one page, highlighted on the page.
  TSectionPanel& Show(TDoc& doc) {
    Doc_ = &doc;
    // Sections must be up to date before the page is tied to one. Only section 0 gets a page here,
    // even in a document of two sections, so a test that needs section 1 on a page adds that page
    // itself. Remembered is set before Refresh, which picks the highlighted row from it.
    doc.UpdateSections();
    AddPages(doc, 1);
    doc.Page(0).Section = &doc.Section(0);
    SectionsStateOf(doc).Remembered = 0;
    Panel = std::make_unique<TSectionPanel>(nullptr, Hooks);
    Panel->resize(300, 400);
    Panel->Refresh(&doc);
    return *Panel;
  }

  TAreaLayout Areas{Layout};
  TFakeHeaderFooterHost Host;
  TSectionsHooks Hooks;
  std::unique_ptr<TSectionPanel> Panel;
  TDoc* Doc_ = nullptr;
  bool Answer = true;
  std::vector<std::u16string> Asked;
  std::vector<std::u16string> Told;
  std::vector<int32_t> Commands;
};

TEST_F(SectionsPageTest, SectionPropertiesHighlightsTheCaretsSectionOverTheSelection) {
  auto doc = Doc("One{sect a}Two\n");
  doc->UpdateSections();
  ASSERT_EQ(doc->SectionCount(), 2);
  doc->Selection().SetRange(0, 1, 1, 2);  // across both sections
  doc->Caret() = TDocPos{1, 2, 0, 0};
  // With nothing remembered yet, a selection that reaches over both sections gives no single
  // section, hence -1. Once the caret's section is remembered it wins, though the selection has
  // not changed.
  EXPECT_EQ(HighlightedSectionOf(*doc), -1);
  RememberCaretSection(*doc);
  EXPECT_EQ(HighlightedSectionOf(*doc), 1);
  EXPECT_EQ(HighlightedSectionOf(*doc), 1) << "asking again keeps it";
}

// The column, paper and margin links open their dialogs for the highlighted section alone: the
// dialogs then offer no other scope and ask nothing about continuous sections.
TEST_F(SectionsPageTest, ColumnPaperAndMarginLinksOpenTheirDialogsForThisSectionOnly) {
  std::vector<bool> columnsOneSection;
  Hooks.ExecuteCommand = [&](int32_t command) {
    Commands.push_back(command);
    // The flag is true only while the command runs, so it has to be sampled inside the hook; after
    // the link action it reads false again, as checked below.
    columnsOneSection.push_back(TColumnEditForm::OneSection());
  };
  std::vector<std::pair<int32_t, bool>> pageDialogs;
  Hooks.PageSettingsDialog = [&](TDoc&, TPageParams& params, int32_t tab) {
    pageDialogs.emplace_back(tab, PageDialogServices().OneSection);
    // The two tabs write different margins, so the final value tells which run came last: Paper
    // opens tab 1 and leaves 2880, then Margins opens tab 0 and leaves 3000.
    params.LeftMargin = tab == 1 ? 2880 : 3000;
    return true;
  };
  auto doc = Doc("One{sect a}Two\n");
  TSectionPanel& panel = Show(*doc);
  panel.RunLinkAction(SectionLink::Columns);
  ASSERT_EQ(columnsOneSection.size(), 1u);
  EXPECT_TRUE(columnsOneSection[0]);
  EXPECT_EQ(Commands.back(), 15600);
  EXPECT_FALSE(TColumnEditForm::OneSection());

  const int32_t undo = doc->UndoList().Count();
  panel.RunLinkAction(SectionLink::Paper);
  panel.RunLinkAction(SectionLink::Margins);
  ASSERT_EQ(pageDialogs.size(), 2u);
  EXPECT_EQ(pageDialogs[0], std::make_pair(1, true));
  EXPECT_EQ(pageDialogs[1], std::make_pair(0, true));
  EXPECT_FALSE(PageDialogServices().OneSection);
  EXPECT_EQ(doc->Section(0).PageParams.LeftMargin, 3000);
  EXPECT_NE(doc->Section(1).PageParams.LeftMargin, 3000) << "the other section keeps its margins";
  EXPECT_EQ(doc->UndoList().Count(), undo + 2) << "one undo step per change";
}

// Each note link opens the section's note dialog on its own side; OK changes that section alone.
TEST_F(SectionsPageTest, TheNoteLinksOpenTheDialogOnTheirSideForThisSectionOnly) {
  std::vector<int32_t> kinds;
  int32_t answer = NoteDialogResult::Cancelled;
  Hooks.NoteOptionsDialog = [&](TDoc&, TNoteDialogData& data) {
    kinds.push_back(data.Kind);
    // The hook edits the data whatever it answers, so the cancelled runs prove that edits are
    // dropped on Cancelled and not merely that none were made.
    data.Footnotes.StartNumber = 5;
    data.Endnotes.StartNumber = 7;
    return answer;
  };
  auto doc = Doc("One{sect a}Two\n");
  const TNoteOptions footnotes = doc->Section(1).Footnotes;
  TSectionPanel& panel = Show(*doc);
  panel.RunLinkAction(SectionLink::FootnoteOptions);
  panel.RunLinkAction(SectionLink::EndnoteOptions);
  EXPECT_EQ(kinds, (std::vector<int32_t>{1, 2}));
  EXPECT_NE(doc->Section(0).Footnotes.StartNumber, 5) << "a cancelled dialog changes nothing";
  EXPECT_TRUE(Commands.empty()) << "no command for the whole document's options";

  answer = NoteDialogResult::Apply;
  const int32_t undo = doc->UndoList().Count();
  panel.RunLinkAction(SectionLink::EndnoteOptions);
  // The dialog was opened on the endnote side, yet the footnote start is taken over too: one Apply
  // stores both sets of options, and does so as a single undo step.
  EXPECT_EQ(doc->Section(0).Footnotes.StartNumber, 5);
  EXPECT_EQ(doc->Section(0).Endnotes.StartNumber, 7);
  EXPECT_EQ(doc->Section(1).Footnotes, footnotes) << "the other section keeps its options";
  EXPECT_EQ(doc->UndoList().Count(), undo + 1);
}

TEST_F(SectionsPageTest, AFirstPageHeaderAsksToActivateTheOptionFirst) {
  auto doc = Doc("One\n");
  TSectionPanel& panel = Show(*doc);
  const std::vector<std::string> before = Snapshot(Builder.Pars(), *doc);

  Answer = false;
  panel.RunLinkAction(HeaderFooterLink(HeaderFooterSlot::FirstHeader, 0));
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked[0], u"You need to activate \"Different header and footer on the first page of Section 1\" before "
                      u"a First Page header can be created.\r\rWould you like Tessarin to activate this option for you?");
  EXPECT_EQ(Snapshot(Builder.Pars(), *doc), before) << "No changes nothing";
  EXPECT_EQ(doc->Section(0).PageParams.DifferentFirstPage, 0);

  // Once the option is on, ShownOnPage picks the first page slots for page 0, so the new header
  // has a page that shows it.
  Answer = true;
  panel.RunLinkAction(HeaderFooterLink(HeaderFooterSlot::FirstHeader, 0));
  EXPECT_EQ(Asked.size(), 2u);
  EXPECT_EQ(doc->Section(0).PageParams.DifferentFirstPage, 1) << "Yes switches the option on";
}

TEST_F(SectionsPageTest, AnEvenPageFooterNoPageShowsIsUndoneWithItsMessage) {
  auto doc = Doc("One\n");
  // Set before the link is used, so that creating an even page area needs no question first and
  // goes straight on to looking for a page.
  doc->Section(0).PageParams.DifferentOddEven = 1;
  TSectionPanel& panel = Show(*doc);
  const std::vector<std::string> before = Snapshot(Builder.Pars(), *doc);
  const int32_t undo = doc->UndoIndex();

  // The footer is created before it turns out that no page shows it, since ShownOnPage never picks
  // an even slot. The creation is then undone and dropped from the redo side as well, so the text,
  // the slot and the undo index must all be as they were.
  panel.RunLinkAction(HeaderFooterLink(HeaderFooterSlot::EvenFooter, 0));
  EXPECT_TRUE(Asked.empty()) << "odd and even pages differ already";
  ASSERT_EQ(Told.size(), 1u);
  EXPECT_EQ(Told[0], u"This Footer cannot be created because currently no page of the required type belongs to "
                     u"Section 1.\rPlease create the required page type for Section 1, and try again.");
  EXPECT_EQ(Snapshot(Builder.Pars(), *doc), before);
  EXPECT_EQ(doc->Section(0).HeaderFooter[HeaderFooterSlot::EvenFooter], nullptr);
  EXPECT_EQ(doc->UndoIndex(), undo);
  EXPECT_FALSE(doc->CanRedo()) << "the undone creation cannot come back";
  EXPECT_EQ(doc->EditedHeaderFooter(), nullptr);
}

// Resting the mouse on a section's row shows the section in the document for a moment.
TEST_F(SectionsPageTest, HoveringOverASectionPreviewsIt) {
  TQuietHighlightServices services;
  auto doc = Doc("One{sect a}Two\n");
  TSectionPanel& panel = Show(*doc);
  ASSERT_EQ(panel.List().count(), 2);
  Options().View.Flags |= 0x200u;
  QWidget* view = panel.List().viewport();
  const QPoint over = panel.List().visualItemRect(panel.List().item(1)).center();
  // The list gets its mouse events through its viewport, and visualItemRect is in viewport
  // coordinates, so the event goes there with no mapping of the local point. No button is held,
  // which makes it a hover. sendEvent delivers at once and does not take ownership, so the event
  // can live on the stack.
  QMouseEvent move(QEvent::MouseMove, QPointF(over), QPointF(view->mapToGlobal(over)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(view, &move);
  EXPECT_NE(doc->Highlighting().Step(), 0);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(view, &leave);
  EXPECT_EQ(doc->Highlighting().Step(), 0);
}

// Moving from one preview onto the section the user had selected before shows that selection
// again.
TEST_F(SectionsPageTest, APreviewEndsOverTheSectionSelectedBeforeIt) {
  TQuietHighlightServices services;
  auto doc = Doc("One{sect a}Two\n");
  TSectionPanel& panel = Show(*doc);
  ASSERT_EQ(panel.List().count(), 2);
  SetSelection(*doc, 0, 0, 0, 2, 0);
  Options().View.Flags |= 0x200u;
  QWidget* view = panel.List().viewport();
  const auto moveTo = [&](int32_t row) {
    const QPoint over = panel.List().visualItemRect(panel.List().item(row)).center();
    QMouseEvent move(QEvent::MouseMove, QPointF(over), QPointF(view->mapToGlobal(over)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view, &move);
  };
  // The preview of row 1 replaces what the document shows. Going to row 0 must end it, not start a
  // second preview, and bring back the selection of offsets 0 to 2 made above.
  moveTo(1);
  ASSERT_NE(doc->Highlighting().Step(), 0);
  moveTo(0);
  EXPECT_EQ(doc->Highlighting().Step(), 0) << "the first section holds the selection already";
  ASSERT_EQ(doc->Selection().Count(), 1);
  EXPECT_EQ(doc->Selection().GetRange(0).Finish.Offset, 2);
  Options().View.Flags &= ~0x200u;
}

// An own header or footer that no laid-out page shows gets a note saying so; one a page shows
// does not.
TEST_F(SectionsPageTest, AnOwnAreaNoPageShowsIsNoted) {
  auto doc = Doc(TStoryTexts{"One\n", "", "", "{<h}Head{par}{>h}{<f}Foot{par}{>f}"});
  TField& header = HeaderFooterArea(Builder, "h");
  TField& footer = HeaderFooterArea(Builder, "f");
  doc->Section(0).HeaderFooter[HeaderFooterSlot::OddHeader] = &header;
  doc->Section(0).HeaderFooter[HeaderFooterSlot::EvenFooter] = &footer;
  doc->Section(0).PageParams.DifferentOddEven = 1;
  // The slots were filled by hand and not by an edit operation, so the field index has to be told
  // that it is stale.
  doc->FieldIndex().MarkDirty();
  Show(*doc);
  const std::string text = BuildSectionSummary(*doc, 0, 255);
  EXPECT_NE(text.find("currently, none of the document pages use this footer."), std::string::npos) << text;
  // Page 0 takes the odd header from ShownOnPage, so only the even footer gets the note.
  EXPECT_EQ(text.find("use this header."), std::string::npos) << "the odd page shows the header";
}

TEST_F(SectionsPageTest, DeletingAHeaderLeavesEditingAndIsOneUndoStep) {
  auto doc = Doc(TStoryTexts{"One\n", "", "", "{<h}Head{par}{>h}"});
  TField& header = HeaderFooterArea(Builder, "h");
  doc->Section(0).HeaderFooter[HeaderFooterSlot::OddHeader] = &header;
  doc->FieldIndex().MarkDirty();
  TSectionPanel& panel = Show(*doc);

  // Viewing the header opens it on the page that shows it.
  panel.RunLinkAction(HeaderFooterLink(HeaderFooterSlot::OddHeader, 1));
  EXPECT_EQ(doc->EditedHeaderFooter(), &header);
  // Taken while the header is open, so it holds the state just before the deletion, which is the
  // one that undo has to bring back.
  const std::vector<std::string> editing = Snapshot(Builder.Pars(), *doc);

  panel.RunLinkAction(HeaderFooterLink(HeaderFooterSlot::OddHeader, 3));
  EXPECT_EQ(doc->EditedHeaderFooter(), nullptr);
  // One command in all: viewing sent none, and deleting sent 7200 to leave the header before its
  // text was removed.
  EXPECT_EQ(Commands, std::vector<int32_t>{7200});
  EXPECT_EQ(doc->Section(0).HeaderFooter[HeaderFooterSlot::OddHeader], nullptr);
  EXPECT_EQ(StoryText(*doc, Story::HeadersFooters).front().find("Head"), std::string::npos);
  doc->Undo(false);
  EXPECT_EQ(Snapshot(Builder.Pars(), *doc), editing);
  // Undo puts back the same field object and not an equal copy, so pointers to it stay valid
  // across the deletion.
  EXPECT_EQ(doc->Section(0).HeaderFooter[HeaderFooterSlot::OddHeader], &header);
}

TEST_F(SectionsPageTest, CreatingOwnHeaderStartsFromTheInheritedOneAndUndoLinksItAgain) {
  RegisterRtfWriter();
  RegisterRtfReader();
  auto doc = Doc(TStoryTexts{"One{sect A}Two\n", "", "", "{<h}{i1}Head{i0} line{par}Item{par}{>h}"});
  TField& header = HeaderFooterArea(Builder, "h");
  Builder.Section("A").HeaderFooter[HeaderFooterSlot::OddHeader] = &header;
  doc->FieldIndex().MarkDirty();
  TAutoList& list = doc->AddList(std::make_unique<TAutoList>());
  TDocRange inherited;
  ASSERT_TRUE(doc->FieldIndex().GetFieldRange(header, inherited));
  // The paragraph stores a reference to the list and not a pointer. Setting it on the header's
  // last paragraph lets the test check that list membership comes through the copy along with the
  // text.
  doc->Par(inherited.Finish.Par).Format()[ParValue::AutoList] = list.TagRef();
  TSectionPanel& panel = Show(*doc);
  // Show made a page for section 0 only. Without a page of its own, section 1 would have nowhere
  // to show the new header, and creating it would be undone as in the even page footer test.
  AddPages(*doc, 1);
  doc->Page(1).Section = &doc->Section(1);
  // Show highlighted section 0, so the panel is pointed at section 1 and refreshed before the link
  // runs; link actions work on the highlighted section.
  SectionsStateOf(*doc).Remembered = 1;
  panel.Refresh(doc.get());
  const std::vector<std::string> before = Snapshot(Builder.Pars(), *doc);
  const int32_t undo = doc->UndoIndex();

  panel.RunLinkAction(HeaderFooterLink(HeaderFooterSlot::OddHeader, 2));
  TField* own = doc->Section(1).HeaderFooter[HeaderFooterSlot::OddHeader];
  // An empty slot would mean that section 1 still inherits, and the old header's address would
  // mean that both sections share one field. Either ends the test here, before own is
  // dereferenced.
  ASSERT_NE(own, nullptr);
  ASSERT_NE(own, &header);
  EXPECT_EQ(doc->EditedHeaderFooter(), own) << "the new header is opened for editing";
  TDocRange copy;
  ASSERT_TRUE(doc->FieldIndex().GetFieldRange(*own, copy));
  // The source header has two paragraphs, so the copy's first and last paragraph numbers differ by
  // exactly 1; an extra empty paragraph from copying would make it 2.
  ASSERT_EQ(copy.Finish.Par - copy.Start.Par, 1);
  EXPECT_NE(Builder.Describe(doc->Par(copy.Start.Par)).find("{i1}Head{i0} line"), std::string::npos)
      << Builder.Describe(doc->Par(copy.Start.Par));
  EXPECT_NE(Builder.Describe(doc->Par(copy.Finish.Par)).find("Item"), std::string::npos);
  EXPECT_NE(doc->ListOfRef(doc->Par(copy.Finish.Par).Format()[ParValue::AutoList]), nullptr);
  EXPECT_EQ(doc->UndoIndex(), undo + 1) << "one undo step";
  const std::vector<std::string> created = Snapshot(Builder.Pars(), *doc);

  // The new header is still open for editing. Leaving it first means that undo does not remove the
  // area being edited, and that the state matches the snapshot taken before editing began.
  doc->ToggleHeaderFooterMode(nullptr, 0, nullptr);
  doc->Undo(false);
  EXPECT_EQ(doc->Section(1).HeaderFooter[HeaderFooterSlot::OddHeader], nullptr) << "the section inherits again";
  EXPECT_EQ(Snapshot(Builder.Pars(), *doc), before);
  EXPECT_EQ(doc->UndoIndex(), undo);
  doc->Redo();
  // Redo links the very field that was created the first time, so own is still the right pointer
  // after undo and redo.
  EXPECT_EQ(doc->Section(1).HeaderFooter[HeaderFooterSlot::OddHeader], own);
  EXPECT_EQ(Snapshot(Builder.Pars(), *doc), created);
  // Takes out the RTF writer and reader registered at the top of this test, which the fixture's
  // TearDown does not list.
  SetDocWriter(TDocFormat::Rtf, nullptr);
  SetDocReader(TDocFormat::Rtf, nullptr);
}

}  // namespace
}  // namespace tessarin::test
