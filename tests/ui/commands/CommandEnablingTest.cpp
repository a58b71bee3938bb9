/*
 * Checks whether the command manager offers a command and which reason it gives when it does not.
 * A query goes from TCommandManager to TCommandEnabling, which looks at the active document, the
 * window fakes and the state fake. It keeps a reason code for each level of nested queries, and
 * the manager turns the outer code into text. Later cases cover installing the tests into the
 * shared manager, and the rules for tables, paragraph ranges, lists and the bank. Most tests
 * change the fakes between queries, so the order of their steps matters.
 */
#include "ui/commands/CommandEnabling.h"

#include <gtest/gtest.h>

#include "document/model/TDoc.h"
#include "document/model/TAutoList.h"
#include "foundation/TOptions.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "support/DocBuilder.h"
#include "support/OptionsFixture.h"
#include "support/TableBuilder.h"
#include "ui/commands/CommandBlockRouter.h"
#include "ui/commands/CommandFakes.h"
#include "ui/commands/EnablingFakes.h"
#include "ui/commands/ParameterCommands.h"
#include "ui/commands/TCommandManager.h"

namespace tessarin {

namespace {

class CommandEnablingTest : public test::TOptionsFixture {
protected:
  void SetUp() override {
    TOptionsFixture::SetUp();
    // The manager receives plain pointers to members of this fixture, so a test that swaps one for
    // a local object must put the member back before it ends.
    TCommandManagerServices services;
    services.Handlers = &Handlers;
    services.Enabling = &Enabling;
    services.Windows = &Windows;
    Manager.SetServices(services);
  }

  // Docs owns the document, while Windows and State hold plain pointers to it. Each call adds a
  // document and makes it the active one. References returned earlier stay valid, because the
  // vector moves only the owning pointers when it grows.
  TDoc& Open(std::string_view text = "Hello world\n") {
    Docs.push_back(Builder.Build(text));
    Windows.Active = Docs.back().get();
    State.Documents.push_back(Docs.back().get());
    return *Docs.back();
  }
  // Enabled, or the reason text the manager gives for it.
  std::string Answer(int32_t id) { return Manager.IsEnabled(id) ? "enabled" : Manager.GetDisabledReason(); }

  test::TFakeHandlers Handlers;
  test::TFakeWindows Windows;
  test::TFakeEnablingState State;
  test::TDocBuilder Builder;
  TCommandManager Manager;
  // Must stay below Manager and State: it is built from both, and members are constructed in the
  // order of their declaration.
  TCommandEnabling Enabling{Manager, State};
  std::vector<std::unique_ptr<TDoc>> Docs;
};

}  // namespace

TEST_F(CommandEnablingTest, ReasonTableHoldsEveryCodeAndCompletesTheSentence) {
  // One text for each code from 0 to 106, so a new code needs a text and a new count here.
  EXPECT_EQ(DisabledReasonTexts.size(), 107u);
  for (size_t code = 0; code < DisabledReasonTexts.size(); ++code) {
    EXPECT_FALSE(DisabledReasonTexts[code].empty()) << code;
    EXPECT_NE(DisabledReasonTexts[code].back(), '.') << code;
  }
  EXPECT_EQ(DisabledReasonTexts[Reason::NoSuchDocument], "there is no open document associated with this number");
}

TEST_F(CommandEnablingTest, CommandsWithoutADocument) {
  // A command may have a nearer cause than the absent document: 15830 names the empty palette and
  // 90400 the number of open documents. 218000 lies outside the command blocks and is still
  // answered as enabled.
  const struct {
    int32_t id;
    const char* answer;
  } cases[] = {
      {180, "there is no active document"},   {100, "enabled"},  {1050, "enabled"},
      {3840, "there is no active document"},  {3370, "enabled"}, {6170, "there is no active document"},
      {9020, "there is no active document"},  {12600, "enabled"}, {15830, "the Format Palette is empty"},
      {90400, "you do not have at least two open documents"},    {101000, "enabled"},
      {203500, "there is no active document"}, {215100, "there is no active document"},
      {209050, "there is no active document"}, {200600, "enabled"}, {218000, "enabled"},
  };
  for (const auto& c : cases) EXPECT_EQ(Answer(c.id), c.answer) << c.id;
  EXPECT_FALSE(Manager.IsEnabled(150100));
  EXPECT_FALSE(Manager.IsEnabled(810));
}

// A command is offered only when its block's handler implements it: the blocks without an
// executor, the executor's own gaps and the parameter commands without a handler all answer
// with one reason, whatever their own tests would say.
TEST_F(CommandEnablingTest, WhatNoHandlerImplementsIsNotAvailableInThisVersion) {
  // Accepts just two numbers of its block, so that 640 and 700 reach an executor that exists but
  // does not run them.
  struct TFileOnly final : ICommandBlockExecutor {
    void Execute(int32_t) override {}
    bool Runs(int32_t id) override { return id == 180 || id == 100; }
  } file;
  TCommandBlockRouter router;
  router.SetExecutor(TCommandBlock::File, &file);
  // Stands in front of the router: it deals with the parameter commands and passes plain ones on,
  // so both kinds can be asked through one handler.
  TParameterCommands parameters(Manager, State, &router);
  Manager.Services().Handlers = &parameters;
  State.GoToExists = false;
  TDoc& doc = Open();
  // Without a change, 180 would fail its own test with "doesn't require saving", and the case
  // would say nothing about the handler.
  doc.SetModified(true);
  const struct {
    int32_t id;
    const char* answer;
  } cases[] = {
      {180, "enabled"},
      {100, "enabled"},
      {640, "it is not available in this version"},     // the executor's own gap
      {700, "it is not available in this version"},     // the block's default branch
      {3840, "it is not available in this version"},    // a block without an executor
      {12000, "it is not available in this version"},
      {203600, "it is not available in this version"},  // a parameter command whose window is missing
      {212100, "enabled"},
      {209050, "enabled"},
  };
  for (const auto& c : cases) EXPECT_EQ(Answer(c.id), c.answer) << c.id;
  // Executing a command whose block has no executor must do nothing rather than throw.
  EXPECT_NO_THROW(Manager.Execute(12000));
  // parameters and router end with this test, while the manager is a member of the fixture and
  // would be left with a dangling pointer.
  Manager.Services().Handlers = &Handlers;
}

TEST_F(CommandEnablingTest, SaveNeedsAChangedDocument) {
  EXPECT_EQ(Answer(180), "there is no active document");
  TDoc& doc = Open();
  EXPECT_EQ(Answer(180), "the active document doesn't require saving");
  EXPECT_EQ(Answer(220), "none of the open documents require saving");
  // A new document counts as needing to be saved even though nothing in it was modified. That
  // satisfies both 180, which looks at the active document, and 220, which looks at the open ones.
  doc.SetState(DocState::NewDocument, true);
  EXPECT_EQ(Answer(180), "enabled");
  EXPECT_EQ(Answer(220), "enabled");
}

TEST_F(CommandEnablingTest, DocumentStateRules) {
  TDoc& doc = Open("One\nTwo\n");
  // The cases share one document and run in order. Language, view mode, thesaurus, style and the
  // new-document state stay as an earlier case left them. The two thesaurus cases depend on their
  // setups: 1031 stops at the language, and 2057 gets past it to the test for the installed tool.
  const struct {
    const char* label;
    std::function<void()> setup;
    int32_t id;
    const char* answer;
  } cases[] = {
      {"undo", [] {}, 3840, "there is no operation to undo"},
      {"redo", [] {}, 3900, "there is no operation to redo"},
      {"copy without selection", [] {}, 3340, "nothing is selected in the active document"},
      {"copy with selection", [&] { doc.Selection().SetRange(0, 0, 0, 2); }, 3340, "enabled"},
      {"brush", [&] { Windows.Tool = MouseTool::FormatBrush; }, 706, "the Format Brush mode is on"},
      {"brush locks bold", [&] { Windows.Tool = MouseTool::FormatBrush; }, 12020, "the Format Brush mode is on"},
      {"brush locks outline level", [&] { Windows.Tool = MouseTool::FormatBrush; }, 209150,
       "the Format Brush mode is on"},
      {"paste font format", [] {}, 12040, "no font format was previously copied"},
      {"paste paragraph format", [] {}, 9040, "no paragraph format was previously copied"},
      {"spotlight", [] {}, 8122, "the Spotlight mode is off"},
      {"header/footer commands", [] {}, 7300, "no header/footer selected"},
      {"bookmarks", [] {}, 4510, "there are no bookmarks in the document"},
      {"hyperlink", [] {}, 4541, "multiple hyperlinks selected"},
      {"table", [] {}, 16112, "no table selected"},
      {"table shading", [] {}, 215100, "enabled"},
      {"new document has no file", [&] { doc.SetState(DocState::NewDocument, true); }, 1260,
       "the active document is newly created, and doesn't have a corresponding file on a disk yet"},
      {"thesaurus for English", [&] { doc.CurCharFormat()[CharValue::Language] = 1031; }, 880,
       "the thesaurus tool is available for English text only"},
      {"thesaurus missing", [&] { doc.CurCharFormat()[CharValue::Language] = 2057; State.Thesaurus = false; }, 880,
       "WordWeb is not installed"},
      {"misspelling", [] {}, 816, "no misspelt word selected"},
      {"draft wrapped", [&] { doc.View().InitViewMode(ViewModes::DraftWrapped); }, 6171,
       "the Draft (wrap to window) view is on"},
      {"print layout", [&] { doc.View().InitViewMode(ViewModes::Draft); }, 6170,
       "the current view mode is not \"Print Layout\""},
      {"palette", [] {}, 15810, "the Format Palette is empty"},
      {"single section", [] {}, 15662, "there is only one section in the document"},
      {"no style highlighted", [] {}, 9620,
       "no paragraphs are formatted with the \"\" style, or such paragraphs are part of currently unavailable "
       "portions of the document"},
      {"unused style", [&] { State.Style = "Quote"; }, 9620,
       "no paragraphs are formatted with the \"Quote\" style, or such paragraphs are part of currently unavailable "
       "portions of the document"},
  };
  for (const auto& c : cases) {
    // Only the tool and the selection are reset for each case, and this must come before setup,
    // which may set them again.
    Windows.Tool = MouseTool::Normal;
    doc.Selection().SetRange(0, 0, 0, 0);
    c.setup();
    EXPECT_EQ(Answer(c.id), c.answer) << c.label;
  }
}

TEST_F(CommandEnablingTest, EverythingIsDisabledWhileCustomizingAndNoReasonIsRecorded) {
  Open();
  // Records a reason first, so that the check after the loop can show that the refusals while
  // customizing leave it untouched.
  EXPECT_FALSE(Manager.IsEnabled(180));
  Windows.Customizing = true;
  for (const int32_t id : {100, 3370, 6400, 12600, 101000, 206100, 90400}) EXPECT_FALSE(Manager.IsEnabled(id)) << id;
  EXPECT_EQ(Manager.GetDisabledReason(), "the active document doesn't require saving");
  // -1 means that no query is running. Refused queries must also bring the level back, or the next
  // one would store its reason one level too deep.
  EXPECT_EQ(Enabling.Level(), -1);
}

TEST_F(CommandEnablingTest, ParameterCommandDoesNotInheritAnEarlierReason) {
  Open();
  EXPECT_FALSE(Manager.IsEnabled(3840));
  // The code of the finished query stays at level 0. If the next query did not clear it, 205000
  // would answer "there is no operation to undo".
  EXPECT_EQ(Enabling.ReasonCode(0), Reason::NoUndo);
  Windows.Active = nullptr;
  EXPECT_EQ(Answer(205000), "there is no active document");
}

TEST_F(CommandEnablingTest, NestedQueriesKeepTheOuterReason) {
  Open();
  // The spelling tools ask about another command while the outer test runs.
  State.OnSpellingQuery = [&](TDoc&) {
    // The hook runs inside the test for 816, which holds level 0. The query for 3840 therefore
    // works at level 1 and must not overwrite the outer code.
    EXPECT_EQ(Enabling.Level(), 0);
    EXPECT_FALSE(Manager.IsEnabled(3840));
    EXPECT_EQ(Enabling.ReasonCode(1), Reason::NoUndo);
  };
  EXPECT_EQ(Answer(816), "no misspelt word selected");
  EXPECT_EQ(Enabling.Level(), -1);

  // A test that fails without a cause of its own keeps the outer level's 0, whatever the inner
  // query recorded.
  Windows.FullScreenOn = true;
  Options().View.FS_GUI = 0;
  EXPECT_FALSE(Manager.IsEnabled(6505));
  EXPECT_EQ(Enabling.ReasonCode(1), Reason::FullScreen);
  // Code 0 is also the code for no active document, so this text appears although a document is
  // open. It is what a refusal without a recorded cause reads as.
  EXPECT_EQ(Manager.GetDisabledReason(), "there is no active document");
}

TEST_F(CommandEnablingTest, EmptyDocumentMapNamesTheLevelsItShows) {
  Open();
  // The option counts from 0, so a value n covers "Heading 1" to "Heading n+1": 1 gives two names
  // joined by "or", and 8 gives the range up to "Heading 9".
  const struct {
    int32_t levels;
    const char* answer;
  } cases[] = {
      {0, "the document contains no paragraphs associated with the \"Heading 1\" style"},
      {1, "the document contains no paragraphs associated with the \"Heading 1\" or \"Heading 2\" style"},
      {2, "the document contains no paragraphs associated with the \"Heading 1\"..\"Heading 3\" style"},
      {8, "the document contains no paragraphs associated with the \"Heading 1\"..\"Heading 9\" style"},
  };
  for (const auto& c : cases) {
    Options().View.DocMap_Lvls = c.levels;
    EXPECT_EQ(Answer(6570), c.answer) << c.levels;
  }
  // A single change to the entry count is enough, with the level option still at 8 from the last
  // case.
  State.DocMapEntries = 3;
  EXPECT_EQ(Answer(6570), "enabled");
}

TEST_F(CommandEnablingTest, WindowListCommandsNeedThatManyDocuments) {
  for (int i = 0; i < 8; ++i) Open();
  // Eight documents are enough for 90112 but not for 90113, which is offered as soon as the ninth
  // is open.
  EXPECT_EQ(Answer(90112), "enabled");
  EXPECT_EQ(Answer(90113), "there is no open document associated with this number");
  Open();
  EXPECT_EQ(Answer(90113), "enabled");
  // The number of documents is unchanged here, so it is the state that decides between the two
  // commands.
  State.State = 2;
  EXPECT_FALSE(Manager.IsEnabled(90162));
  EXPECT_TRUE(Manager.IsEnabled(90160));
}

TEST_F(CommandEnablingTest, PasteLooksAtTheClipboardOnlyAfterItChanged) {
  TDoc& doc = Open();
  // The manager must start with this flag set, or the first query would not look at the clipboard
  // at all.
  ASSERT_TRUE(Manager.HasFlag(CommandFlag::ExamineClipboard));
  // The clipboard could not be opened: ask again on a later refresh.
  State.Clipboard = {false, false, 255};
  EXPECT_EQ(Answer(3360), "the clipboard contains no data in any of the supported formats");
  // A failed look asks for another refresh and leaves the flag set; otherwise paste would stay
  // disabled until the clipboard changed again.
  EXPECT_EQ(State.RefreshRequests, 1);
  EXPECT_TRUE(Manager.HasFlag(CommandFlag::ExamineClipboard));

  State.Clipboard = {true, true, 2};
  EXPECT_EQ(Answer(3360), "enabled");
  EXPECT_FALSE(Manager.HasFlag(CommandFlag::ExamineClipboard));
  // The table kind from the successful look is kept, so later queries can use it without opening
  // the clipboard.
  EXPECT_EQ(Enabling.ClipboardTableKind(), 2);
  // 3400 is a different command, yet it must be answered from the kept result: the number of
  // probes may not rise.
  const int probes = State.Probes;
  EXPECT_TRUE(Manager.IsEnabled(3400));
  EXPECT_EQ(State.Probes, probes) << "an unchanged clipboard is not opened again";
  // Outside a table the paste-into-table variants fail without a reason of their own.
  EXPECT_FALSE(Manager.IsEnabled(3381));
  EXPECT_EQ(Enabling.ReasonCode(0), Reason::NoDocument);
  (void)doc;
}

TEST_F(CommandEnablingTest, FullScreenElementsFollowTheirBits) {
  Open();
  Windows.FullScreenOn = true;
  Options().View.FS_GUI = 0;
  EXPECT_FALSE(Manager.IsEnabled(6140));
  EXPECT_FALSE(Manager.IsEnabled(6070));
  EXPECT_EQ(Answer(6500), "this window element is disabled under the Full Screen mode");
  // Two bits are set, 0x50 together. They bring back 6140 and 6500, while 6070 depends on a bit
  // that is still clear.
  Options().View.FS_GUI = 0x40 | 0x10;
  EXPECT_TRUE(Manager.IsEnabled(6140));
  EXPECT_TRUE(Manager.IsEnabled(6500));
  EXPECT_FALSE(Manager.IsEnabled(6070));
  // Outside full screen the bits no longer count, so 6070 is enabled with its bit still clear.
  Windows.FullScreenOn = false;
  EXPECT_TRUE(Manager.IsEnabled(6070));
}

}  // namespace tessarin

namespace tessarin {

// Runs through the whole life of the shared manager: create, install, use, uninstall, free. state
// and plain are local, so the manager must let go of them before they are destroyed.
TEST(CommandEnablingInstallTest, InstallsTestsAndParameterHandlersAndTakesThemBack) {
  TCommandManager& manager = CreateCommandManager();
  test::TFakeHandlers plain;
  test::TFakeEnablingState state;
  EXPECT_FALSE(manager.IsEnabled(100)) << "without tests every command is unavailable";
  InstallCommandEnabling(state, &plain);
  EXPECT_TRUE(manager.IsEnabled(100));
  EXPECT_FALSE(manager.IsEnabled(180));
  EXPECT_EQ(manager.GetDisabledReason(), "there is no active document");
  manager.Execute(100);
  ASSERT_EQ(plain.Ran.size(), 1u) << "plain commands still reach their handlers";
  EXPECT_EQ(plain.Ran[0].Id, 100);
  manager.ExecuteWithParam(202500, std::string("mailto:someone@example.org"));
  // The parameter command is handled on the way and ends in the state object. The plain handlers
  // still show the one earlier run, which proves that it did not reach them as well.
  EXPECT_EQ(state.Followed, std::vector<std::string>{"mailto:someone@example.org"});
  EXPECT_TRUE(plain.Ran.size() == 1u);
  UninstallCommandEnabling();
  EXPECT_EQ(manager.Services().Enabling, nullptr);
  // Uninstalling also removes the handlers that were passed to InstallCommandEnabling, not just
  // the tests.
  EXPECT_EQ(manager.Services().Handlers, nullptr);
  FreeCommandManager();
}

}  // namespace tessarin

namespace tessarin {

namespace {

class TableEnablingTest : public CommandEnablingTest {
protected:
  // Builds "Before", a table of two-cell rows named r0, r1 and so on, and "After". Each row takes
  // three paragraphs, two cells and the row end, and "Before" is paragraph 0, so row 1 starts at
  // paragraph 4. Unlike Open, it makes the document active without adding it to State.Documents.
  TDoc& OpenTable(int rows) {
    std::string text = "Before\n[[";
    for (int r = 0; r < rows; ++r) {
      const std::string name = "r" + std::to_string(r);
      Tables.Row(name, {1440, 2880});
      text += "A{cell}B{cell}{row " + name + "}";
    }
    text += "]]After\n";
    Docs.push_back(Tables.Build(text));
    Windows.Active = Docs.back().get();
    return *Docs.back();
  }
  // The first paragraph of row r: its first cell.
  static int32_t CellPar(int r) { return 1 + 3 * r; }

  test::TTableBuilder Tables;
};

}  // namespace

TEST_F(TableEnablingTest, RowCommandsCountTheRowsTheyWorkOn) {
  TDoc& doc = OpenTable(3);
  EXPECT_EQ(Answer(16112), "no table selected");
  // A caret without a selection is enough to choose the table, and 16155 then works on its three
  // rows.
  doc.Caret() = {CellPar(1), 0};
  EXPECT_EQ(Answer(16112), "enabled");
  EXPECT_EQ(Answer(16155), "enabled");
  // A selection narrows the command to the rows it touches. Inside one row it is refused, although
  // the table has three.
  doc.Selection().SetRange(CellPar(1), 0, CellPar(1), 1);
  EXPECT_EQ(Answer(16155), "only one row selected");
  doc.Selection().SetRange(CellPar(0), 0, CellPar(2), 1);
  EXPECT_EQ(Answer(16155), "enabled");

  // A caret in a table of one row is refused too, but with a reason about the table and not about
  // the selection.
  TDoc& single = OpenTable(1);
  single.Caret() = {CellPar(0), 0};
  EXPECT_EQ(Answer(16155), "the table contains a single row");
}

TEST_F(TableEnablingTest, HeaderRowsStartAtTheTop) {
  TDoc& doc = OpenTable(3);
  doc.Caret() = {CellPar(1), 0};
  EXPECT_EQ(Answer(Cmd::RepeatHeaderRow),
            "only the table's first row or a contiguous sequence of the table's top rows can be repeated as header rows");
  // The row is changed through the builder after the document was built, and the next answer
  // already follows it. Row 1 may join because the row above it is now a header row.
  Tables.RowByName("r0").Format.HeaderRow = 1;
  EXPECT_EQ(Answer(Cmd::RepeatHeaderRow), "enabled") << "right after a header row";
  // Cleared again so that row 0 qualifies as the first row and not because it already is a header.
  Tables.RowByName("r0").Format.HeaderRow = 0;
  doc.Caret() = {CellPar(0), 0};
  EXPECT_EQ(Answer(Cmd::RepeatHeaderRow), "enabled");
}

}  // namespace tessarin

namespace tessarin {

TEST_F(CommandEnablingTest, MovingAndSortingParagraphsNeedOneRangeOverSeveralParagraphs) {
  // The range 0,0 to 1,0 ends at the start of the second paragraph and covers none of its text, so
  // it counts as one paragraph. Breaks stop moving (3930) but not sorting (3920), and a break
  // behind the range does not matter.
  const struct {
    const char* label;
    const char* text;
    int32_t id;
    TDocRange range;
    const char* answer;
  } cases[] = {
      {"caret only", "One\nTwo\n", 3930, {{0, 1}, {0, 1}}, "nothing is selected in the active document"},
      {"one paragraph", "One\nTwo\n", 3930, {{0, 0}, {0, 2}}, "single paragraph selected"},
      {"up to the next start", "One\nTwo\n", 3920, {{0, 0}, {1, 0}}, "single paragraph selected"},
      {"two paragraphs", "One\nTwo\n", 3930, {{0, 0}, {1, 2}}, "enabled"},
      {"page break", "One\nT{page}wo\nThree\n", 3930, {{0, 0}, {2, 2}},
       "the selection contains page, column or section breaks"},
      {"page break can be sorted", "One\nT{page}wo\nThree\n", 3920, {{0, 0}, {2, 2}}, "enabled"},
      {"break behind the range", "One\nTwo\nT{page}hree\n", 3931, {{0, 0}, {1, 2}}, "enabled"},
  };
  for (const auto& c : cases) {
    TDoc& doc = Open(c.text);
    doc.Selection().SetRange(c.range.Start.Par, c.range.Start.Offset, c.range.Finish.Par, c.range.Finish.Offset);
    doc.Caret() = c.range.Finish;
    EXPECT_EQ(Answer(c.id), c.answer) << c.label;
  }
  TDoc& doc = Open("One\nTwo\nThree\n");
  doc.Selection().SetRange(0, 0, 0, 1);
  // Adds a second range beside the first. Two paragraphs are touched, but moving and sorting need
  // one unbroken range.
  doc.Selection().Insert(1, TDocRange{{2, 0}, {2, 2}});
  EXPECT_EQ(Answer(3930), "the active document contains multiple selection");
  EXPECT_EQ(Answer(3925), "the active document contains multiple selection");
}

}  // namespace tessarin

namespace tessarin {

TEST_F(CommandEnablingTest, ListLevelsMoveWithinTheLevelsAndTheirStyles) {
  TDoc& doc = Open("One\nTwo\n");
  TAutoList& list = doc.AddList(std::make_unique<TAutoList>());
  // Levels count from 0 while the reasons count from 1: 0 is level 1, with nothing above it, and 8
  // is level 9, the lowest.
  const auto setLevel = [&](int32_t level) {
    for (int32_t par = 0; par < 2; ++par) {
      doc.Par(par).Format()[ParValue::AutoList] = list.TagRef();
      doc.Par(par).Format()[ParValue::ListLevel] = level;
    }
  };
  doc.Selection().SetRange(0, 0, 1, 1);
  setLevel(0);
  EXPECT_EQ(Answer(9340), "no list items of level 2 or higher selected");
  EXPECT_EQ(Answer(9341), "enabled");
  setLevel(8);
  EXPECT_EQ(Answer(9341), "no list items of level 8 or lower selected");
  EXPECT_EQ(Answer(9340), "enabled");

  // A list that a style controls: a level needs a style of its own.
  auto style = doc.Styles().NewStyle();
  style->Name = "List 1";
  // Starts from an undefined format so that the style sets nothing but the list and its level.
  style->ParFormat = UndefParFormat();
  style->ParFormat[ParValue::AutoList] = list.TagRef();
  // The items are at level 8 and now have a style there, but 9340 would move them to level 7,
  // which has none.
  style->ParFormat[ParValue::ListLevel] = 8;
  doc.Styles().Add(std::move(style));
  EXPECT_EQ(Answer(9340),
            "the required level of the current style-controlled list is not associated with a paragraph style");
  auto second = doc.Styles().NewStyle();
  second->Name = "List 2";
  second->ParFormat = UndefParFormat();
  second->ParFormat[ParValue::AutoList] = list.TagRef();
  // Fills the level that 9340 moves to. The same query then succeeds with the paragraphs
  // unchanged.
  second->ParFormat[ParValue::ListLevel] = 7;
  doc.Styles().Add(std::move(second));
  EXPECT_EQ(Answer(9340), "enabled");
}

}  // namespace tessarin

namespace tessarin {
namespace {

// A bank holding only its paragraph mark has nothing to paste or empty; a list paragraph still
// has something to empty.
TEST_F(CommandEnablingTest, TheBankCommandsNeedSomethingInTheBank) {
  Open("Some text\n");
  // Makes the open document the one that commands work on. The pop at the end must match it, so
  // that the manager is not left holding a document the fixture destroys.
  Manager.PushCommandDoc(Windows.Active);
  const std::unique_ptr<TDoc> empty = Builder.Build("");
  // An empty text still gives one paragraph, so the refusals below cannot come from a count of
  // zero.
  ASSERT_EQ(empty->StoryCount(Story::Main), 1);
  // A plain pointer: empty and filled stay alive until the test ends, so it is valid for each
  // query here.
  State.VizariVeva = empty.get();
  EXPECT_FALSE(Manager.IsEnabled(3460));
  EXPECT_FALSE(Manager.IsEnabled(3480));
  const std::unique_ptr<TDoc> filled = Builder.Build("A clip\n");
  State.VizariVeva = filled.get();
  EXPECT_TRUE(Manager.IsEnabled(3460));
  EXPECT_TRUE(Manager.IsEnabled(3480));
  Manager.PopCommandDoc();
}

}  // namespace
}  // namespace tessarin
