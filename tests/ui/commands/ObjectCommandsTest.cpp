/*
 * Runs the table, section and drop-down commands of TObjectCommands on documents built from short
 * texts. Dialogs are lambdas that check what they are offered and write an answer, while the
 * editing operations are the registered ones and really change the document. A test sets its hooks
 * first, then calls Commands(), which builds a new command object from them, and finally reads the
 * rows, the undo index and the stored options.
 */
#include "ui/commands/ObjectCommands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/editing/EditTestHelpers.h"
#include "document/editing/PictureColorReduction.h"
#include "document/editing/Sections.h"
#include "document/editing/TableEditing.h"
#include "document/editing/TableQueries.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "foundation/Errors.h"
#include "foundation/TOptions.h"
#include "support/TableBuilder.h"

namespace tessarin::test {
namespace {

class ObjectCommandsTest : public TUndoFixture {
protected:
  ObjectCommandsTest() {
    // The commands act through registered operation bodies, so without these two calls the table
    // and section commands would have nothing to carry them out.
    RegisterTableEditingBodies();
    RegisterSectionBodies();
    Hooks.CommandDoc = [this] { return Current; };
    Hooks.ShowInformation = [this](const std::u16string& text) { Messages.push_back(text); };
  }
  ~ObjectCommandsTest() override {
    // Registration is global. Each type is cleared with nullptr, so that a later test does not
    // find commands available that it expects to be missing.
    for (uint8_t type : {otTabToNextCell, otInsertRowsAbove, otInsertRowsBelow, otInsertColumnsLeft,
                         otInsertColumnsRight, otDeleteTableCells, otInsertTable, otConvertTextToTable,
                         otConvertTableToText, otFormatTableRows, otDistributeColumnsEvenly, otMergeCells,
                         otSplitCells, otSplitTable, otDistributeRowsEvenly, otInsertCells,
                         otAlignTableToTableAbove, otApplyTableBorderEdit, otFormatSections, otChangeSectionBreak,
                         otSameAsPrevious, otMergeSections, otChangeFieldProperties, otChangeDocumentProperties,
                         otSetNoteSeparator})
      RegisterOperationBody(type, nullptr);
    SetTableEditSteps(nullptr);
  }

  // A table of `rows` rows of three cells between two paragraphs; row r is named "r<r>".
  TDoc& MakeTable(int32_t rows) {
    // "Before" is paragraph 0 and each row adds four, its cells and a row end: row r has its cells
    // at 1+4r to 3+4r and its row end at 4+4r.
    std::string text = "Before\n[[";
    for (int32_t r = 0; r < rows; ++r) {
      const std::string name = "r" + std::to_string(r);
      Tables.Row(name, {1440, 2880, 4320});
      text += "a{cell}b{cell}c{cell}{row " + name + "}";
    }
    // Docs keeps each document alive to the end of the test, so the returned reference stays good
    // even when the vector grows.
    Docs.push_back(Tables.Build(text + "]]After\n"));
    Current = Docs.back().get();
    Current->SetState(EditState::Hidden, false);
    // The first cell, so a command run straight after MakeTable acts inside the table.
    Caret(1);
    return *Current;
  }
  TDoc& MakeText(const std::string& text) {
    Docs.push_back(Tables.Build(text));
    Current = Docs.back().get();
    Current->SetState(EditState::Hidden, false);
    Caret(0);
    return *Current;
  }
  void Caret(int32_t par) {
    Current->Selection().SetRange(par, 0, par, 0);
    Current->Caret() = TDocPos{par, 0, 0, 0};
  }
  // Whole rows: from the first cell of row `first` to the row end of row `last` (4 paragraphs a row).
  void SelectRows(int32_t first, int32_t last) {
    // Rows 1 to 2, for example, run from paragraph 5 to paragraph 12; offset 1 there takes in the
    // row end mark. Stopping before it would leave a selection of cells and not of whole rows.
    Current->Selection().SetRange(1 + 4 * first, 0, 4 + 4 * last, 1);
    Current->Caret() = TDocPos{1 + 4 * first, 0, 0, 0};
  }
  TTableRow& Row(int32_t r) { return Tables.RowByName("r" + std::to_string(r)); }
  // A new object for each call, so a hook assigned between two commands takes effect at the next
  // one.
  std::unique_ptr<TObjectCommands> Commands() { return std::make_unique<TObjectCommands>(Hooks); }
  int32_t TableRowCount() {
    int32_t count = 0;
    // Each row has exactly one row end paragraph, so counting those counts the rows; the table
    // check comes first and spares ordinary paragraphs the second question.
    for (int32_t p = 0; p < Current->ParCount(); ++p) count += IsTablePar(*Current, p) && IsRowEndPar(*Current, p);
    return count;
  }

  // Declared before Docs, hence destroyed after the documents built from it.
  TTableBuilder Tables;
  TFakeEditingServices Services;
  TFakeEditEnvironment Environment;
  TObjectCommandHooks Hooks;
  std::vector<std::unique_ptr<TDoc>> Docs;
  TDoc* Current = nullptr;
  std::vector<std::u16string> Messages;
};

TEST(ObjectCommandRulesTest, HeaderRowsToggleOnlyForContiguousRowsUnderTheTopOrAHeaderRow) {
  std::vector<std::unique_ptr<TTableRow>> owned;
  std::vector<TTableRow*> rows;
  for (int i = 0; i < 5; ++i) {
    owned.push_back(std::make_unique<TTableRow>());
    rows.push_back(owned.back().get());
  }
  // Only the row directly above the touched ones matters. Rows 1 and 2 (from 0) follow header row
  // 0 and turn on; rows 2 and 3 follow plain row 1 and turn off, whatever row 0 is. Row 0 has
  // nothing above it and may turn on.
  const struct {
    const char* Name;
    std::vector<int> Headers;  // rows that are header rows before
    std::vector<int> Touched;
    uint8_t Flag;
  } cases[] = {
      {"rows 2-3 under a header row 1", {0}, {1, 2}, 1},
      {"rows 3-4 under a plain row 2", {0}, {2, 3}, 0},
      {"the top row", {}, {0}, 1},
      {"all header rows already: off", {0, 1}, {0, 1}, 0},
      {"rows with a gap", {}, {0, 2}, 0},
  };
  for (const auto& c : cases) {
    // The rows are shared by the cases, so the flags of the case before have to go first.
    for (TTableRow* row : rows) row->Format.HeaderRow = 0;
    for (int h : c.Headers) rows[size_t(h)]->Format.HeaderRow = 1;
    std::vector<TTableRow*> touched;
    for (int t : c.Touched) touched.push_back(rows[size_t(t)]);
    // The answer has one flag for each touched row, and they all agree.
    EXPECT_EQ(NewHeaderRowFlags(rows, touched), std::vector<uint8_t>(touched.size(), c.Flag)) << c.Name;
  }
}

TEST_F(ObjectCommandsTest, InsertTableTakesAtMostSixtyThreeColumnsAndRemembersTheSize) {
  MakeText("Text\n");
  int32_t shownColumns = 0;
  Hooks.InsertTableDialog = [&](TDoc&, TInsTableAnswer& answer) {
    EXPECT_EQ(answer.Mode, InsTableMode::Insert);
    // Read while the dialog is open, since the command overwrites the option with the new size
    // afterwards.
    shownColumns = Options().Internal.InsTableCols;
    answer.Columns = 80;
    answer.Rows = 2;
    return true;
  };
  Commands()->Execute(ObjectCmd::InsertTable);
  // The starting value. It holds only as long as sizes stored by other tests do not carry over.
  EXPECT_EQ(shownColumns, 5);
  EXPECT_EQ(TableRowCount(), 2);
  for (int32_t p = 0; p < Current->ParCount(); ++p) {
    if (IsTablePar(*Current, p) && IsRowEndPar(*Current, p)) {
      EXPECT_EQ(GetTableRow(*Current, p)->Format.CellCount, 63);
    }
  }
  // The limited number is remembered, not the 80 that was asked for.
  EXPECT_EQ(Options().Internal.InsTableCols, 63);
  EXPECT_EQ(Options().Internal.InsTableRows, 2);
}

TEST_F(ObjectCommandsTest, InsertTableConvertsASelectionAndRefusesScatteredOnes) {
  MakeText("a{tab}b\nc{tab}d\ne\n");
  int32_t dialogs = 0;
  Hooks.InsertTableDialog = [&](TDoc&, TInsTableAnswer& answer) {
    ++dialogs;
    EXPECT_EQ(answer.Mode, InsTableMode::Convert);
    answer.Columns = 2;
    answer.Rows = 2;
    // The character code of a tab, which is what parts the texts in the paragraphs above.
    answer.Separator = 9;
    return true;
  };
  // Two ranges with a paragraph between them.
  Current->Selection().SetRange(0, 0, 0, 1);
  // Leaves paragraph 1 out between the ranges. The command must refuse before it opens the dialog,
  // which is why dialogs stays 0.
  Current->Selection().Insert(1, TDocRange{{2, 0, 0, 0}, {2, 1, 0, 0}});
  Commands()->Execute(ObjectCmd::InsertTable);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], NonContiguousSelectionText);
  EXPECT_EQ(dialogs, 0);

  // Up to the end of "c{tab}d", three characters long: two paragraphs of two parts each, so two
  // rows.
  Current->Selection().SetRange(0, 0, 1, 3);
  Commands()->Execute(ObjectCmd::InsertTable);
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(TableRowCount(), 2);
  EXPECT_EQ(Options().Internal.InsTableCols, 5) << "conversion leaves the insert size alone";
}

TEST_F(ObjectCommandsTest, CancellingInsertTableForTheDefaultTableEditsIt) {
  MakeText("Text\n");
  int32_t edits = 0;
  Hooks.InsertTableDialog = [](TDoc&, TInsTableAnswer& answer) {
    // Set together with a false answer: the dialog was cancelled, yet it asks for the default
    // table to be edited. No table may be inserted on the way.
    answer.EditDefault = true;
    return false;
  };
  Hooks.EditDefaultTable = [&](TDoc&) { ++edits; };
  Commands()->Execute(ObjectCmd::InsertTable);
  EXPECT_EQ(edits, 1);
  EXPECT_EQ(TableRowCount(), 0);
}

TEST_F(ObjectCommandsTest, SplittingOneByOneChangesNothingAndOpensWithTwoColumnsNextTime) {
  MakeTable(1);
  std::vector<std::pair<int32_t, int32_t>> shown;
  // Captured by reference, so the second run can answer differently through the same hook.
  std::pair<int32_t, int32_t> answer{1, 1};
  Hooks.SplitCellsDialog = [&](TDoc&, int32_t& columns, int32_t& rows) {
    shown.emplace_back(columns, rows);
    columns = answer.first;
    rows = answer.second;
    return true;
  };
  const int32_t undo = Current->UndoIndex();
  Commands()->Execute(ObjectCmd::SplitCells);
  // An unchanged undo index shows that splitting into one by one did not even leave an empty step.
  EXPECT_EQ(Current->UndoIndex(), undo);
  // Stored as 2 although the answer was 1, so the next dialog does not open with a split that does
  // nothing.
  EXPECT_EQ(Options().Internal.SplitCellsCols, 2);
  EXPECT_EQ(Options().Internal.SplitCellsRows, 1);
  answer = {3, 1};
  Commands()->Execute(ObjectCmd::SplitCells);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1], std::make_pair(2, 1));
  // One of three cells became three: 3 - 1 + 3 = 5.
  EXPECT_EQ(Row(0).Format.CellCount, 5);
  EXPECT_EQ(Options().Internal.SplitCellsCols, 3);
}

TEST_F(ObjectCommandsTest, DeleteCellsAsksOnlyForPartsOfRowsAndRemembersTheAnswer) {
  MakeTable(3);
  int32_t asked = 0;
  Hooks.DeleteCellsDialog = [&](bool& left) {
    ++asked;
    EXPECT_TRUE(left) << "shift left is the first answer";
    left = false;
    return true;
  };
  // A whole row with its row end leaves nothing to ask: the row goes, and two of three remain.
  SelectRows(1, 1);
  Commands()->Execute(ObjectCmd::DeleteCells);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(TableRowCount(), 2);

  // The selected row is gone, so the caret is placed anew, now in a single cell, where the command
  // has to ask which way to shift.
  Caret(1);
  Commands()->Execute(ObjectCmd::DeleteCells);
  EXPECT_EQ(asked, 1);
  // The answer was not to shift left, and it is kept as a cleared bit in the stored flags.
  EXPECT_EQ(Options().Internal.Flags & 0x2000, 0u);
}

TEST_F(ObjectCommandsTest, InsertCellsAndTableToTextStoreTheirAnswers) {
  MakeTable(2);
  // Differs from the 44 answered below, so the value offered and the value stored cannot be
  // mistaken for each other.
  Options().Internal.TableToText_CellSep = ';';
  int32_t shown = 0;
  Hooks.InsertCellsDialog = [](bool& down) {
    EXPECT_FALSE(down);
    down = true;
    return true;
  };
  Hooks.TableToTextDialog = [&](int32_t& separator) {
    shown = separator;
    separator = 44;
    return true;
  };
  Commands()->Execute(ObjectCmd::InsertCells);
  // Shifting down is kept as a set bit, whereas the dialog was offered false.
  EXPECT_NE(Options().Internal.Flags & 0x4000, 0u);
  EXPECT_EQ(TableRowCount(), 3) << "shifting down appends a row";
  Commands()->Execute(ObjectCmd::TableToText);
  EXPECT_EQ(shown, ';');
  EXPECT_EQ(Options().Internal.TableToText_CellSep, 44);
  EXPECT_EQ(TableRowCount(), 0);
}

TEST_F(ObjectCommandsTest, CellAlignmentSetsVerticalAndParagraphAlignmentAsOneStep) {
  MakeTable(2);
  Caret(2);  // the second cell of the first row
  const int32_t undo = Current->UndoIndex();
  Commands()->Execute(ObjectCmd::AlignFirst + 4);
  // Two kinds of change, to the cell and to its paragraph, but a single step to undo.
  EXPECT_EQ(Current->UndoIndex(), undo + 1);
  EXPECT_EQ(Row(0).Format.Cells[1].VAlign, 1);
  // The neighbouring cell must keep both alignments; the caret stands in the second cell alone.
  EXPECT_EQ(Row(0).Format.Cells[0].VAlign, 0);
  EXPECT_EQ(Current->Par(2).Format()[ParValue::Alignment], 1);
  EXPECT_EQ(Current->Par(1).Format()[ParValue::Alignment], 0);
  Current->Undo(false);
  EXPECT_EQ(Row(0).Format.Cells[1].VAlign, 0);
}

TEST_F(ObjectCommandsTest, RepeatAsHeaderRowFollowsTheRowAbove) {
  MakeTable(4);
  // Written directly into the row, so it is no undo step and survives the Undo below.
  Row(0).Format.HeaderRow = 1;
  SelectRows(1, 2);
  Commands()->Execute(ObjectCmd::HeaderRow);
  EXPECT_EQ(Row(1).Format.HeaderRow, 1);
  EXPECT_EQ(Row(2).Format.HeaderRow, 1);
  Current->Undo(false);
  // Undo made rows 1 and 2 plain again. Now row 3 is a header but row 1, just above the selection,
  // is not, so the command clears both selected rows instead of completing the pair.
  Row(3).Format.HeaderRow = 1;
  SelectRows(2, 3);
  Commands()->Execute(ObjectCmd::HeaderRow);
  EXPECT_EQ(Row(2).Format.HeaderRow, 0);
  EXPECT_EQ(Row(3).Format.HeaderRow, 0);
}

TEST_F(ObjectCommandsTest, SectionsPageCommandsActOnTheHighlightedSection) {
  MakeText("One{sect A}Two{sect B}Three\n");
  // Without the HighlightedSection hook there is no section to act on, so the command reports that
  // it cannot run.
  EXPECT_FALSE(Commands()->Runs(ObjectCmd::DeleteSection)) << "no Sections page";
  // Captured by reference: changing it later moves the highlight for the commands that follow.
  int32_t highlighted = 1;
  Hooks.HighlightedSection = [&] { return highlighted; };
  Commands()->Execute(ObjectCmd::DeleteSection);
  // Sections are worked out again before they are counted. Deleting section 1 takes "Two" with it
  // and leaves two sections of one paragraph each.
  Current->UpdateSections();
  EXPECT_EQ(Current->SectionCount(), 2);
  EXPECT_EQ(Current->ParCount(), 2);
  highlighted = 0;
  Commands()->Execute(ObjectCmd::MergeWithNext);
  Current->UpdateSections();
  EXPECT_EQ(Current->SectionCount(), 1);
  // -1 means no section is highlighted, and the command must leave the document alone.
  highlighted = -1;
  Commands()->Execute(ObjectCmd::MergeWithPrevious);
  EXPECT_EQ(Current->SectionCount(), 1);
}

TEST_F(ObjectCommandsTest, CommandsWithoutTheirDialogDoNotRunAndOthersGoOn) {
  struct TOthers final : ICommandBlockExecutor {
    void Execute(int32_t id) override { Ran.push_back(id); }
    // Accepts one number only, so a true answer for 15500 can come from here alone and 15800 is
    // refused by both sides.
    bool Runs(int32_t id) override { return id == 15500; }
    std::vector<int32_t> Ran;
  } others;
  Hooks.Others = &others;
  auto commands = Commands();
  for (int32_t id : {int32_t(ObjectCmd::InsertTable), int32_t(ObjectCmd::SplitCells), int32_t(ObjectCmd::DeleteCells),
                     int32_t(ObjectCmd::InsertCells), int32_t(ObjectCmd::TableToText), int32_t(ObjectCmd::TableProperties),
                     int32_t(ObjectCmd::InsertBox)})
    EXPECT_FALSE(commands->Runs(id)) << id;
  // Executing a command that cannot run throws instead of quietly doing nothing, so callers ask
  // Runs first.
  EXPECT_THROW(commands->Execute(ObjectCmd::TableProperties), TNotAvailable);
  EXPECT_TRUE(commands->Runs(ObjectCmd::MergeCells));
  EXPECT_TRUE(commands->Runs(15500));
  EXPECT_FALSE(commands->Runs(15800)) << "the Format Palette is not this block's";
  commands->Execute(15500);
  EXPECT_EQ(others.Ran, std::vector<int32_t>{15500});
  // Colour reduction runs with its operation body, and is this block's either way.
  EXPECT_EQ(commands->Runs(ObjectCmd::ReduceColorsFirst), HasOperationBody(otProcessPictures));
  RegisterPictureColorReductionBody();
  for (int32_t id = ObjectCmd::ReduceColorsFirst; id <= ObjectCmd::ReduceColorsLast; ++id) EXPECT_TRUE(commands->Runs(id)) << id;
  // Taking the body away again leaves the global table without it and shows that availability is
  // looked up at each call.
  RegisterOperationBody(otProcessPictures, nullptr);
  EXPECT_FALSE(commands->Runs(ObjectCmd::ReduceColorsLast));
  // The many questions to Runs have not executed anything: the list still holds the single 15500.
  EXPECT_EQ(others.Ran, std::vector<int32_t>{15500});
}

// The buttons whose face drops a menu or palette are this block's: run from a key or a menu they
// only refresh, and leave the table as it was.
TEST_F(ObjectCommandsTest, DropDownButtonCommandsOnlyRefresh) {
  struct TOthers final : ICommandBlockExecutor {
    void Execute(int32_t id) override { Ran.push_back(id); }
    // Accepts everything, so an empty Ran proves that the block kept these two numbers to itself.
    bool Runs(int32_t) override { return true; }
    std::vector<int32_t> Ran;
  } others;
  Hooks.Others = &others;
  int refreshes = 0;
  Hooks.RequestRefresh = [&refreshes] { ++refreshes; };
  TDoc& doc = MakeTable(2);
  Caret(1);
  const int32_t pars = doc.ParCount();
  auto commands = Commands();
  for (const int32_t id : {15049, 16180}) {
    ASSERT_TRUE(commands->Runs(id)) << id;
    commands->Execute(id);
  }
  EXPECT_TRUE(others.Ran.empty());
  // One refresh for each of the two commands.
  EXPECT_EQ(refreshes, 2);
  EXPECT_EQ(doc.ParCount(), pars);
  EXPECT_FALSE(doc.CanUndo());
}

}  // namespace
}  // namespace tessarin::test
