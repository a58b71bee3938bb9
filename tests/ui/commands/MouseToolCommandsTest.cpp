/*
 * Runs the mouse tool commands by number against small documents and reads the outcome from the
 * fixture. The hooks given to TMouseToolCommands keep the tool, the brush, the commands run, the
 * sounds and the stored tool in plain fields, so a test sets those fields, executes a command and
 * compares them afterwards. Cell rows picked up by the brush go instead into the shared
 * FormatBrush(), which outlives a test and is emptied by the fixture.
 */
#include "ui/commands/MouseToolCommands.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "document/editing/EditTestHelpers.h"
#include "document/editing/FormatBrush.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "document/model/UndoTestHelpers.h"
#include "support/TableBuilder.h"
#include "ui/commands/CommandServices.h"

namespace tessarin::test {
namespace {

class MouseToolCommandsTest : public TUndoFixture {
protected:
  MouseToolCommandsTest() {
    RegisterFormatBrushBody();
    Hooks.Tool = [this] { return Tool; };
    Hooks.SetTool = [this](int32_t tool) { Tool = tool; };
    // Read at each call, so a test can build Doc after the hooks have been handed over.
    Hooks.CommandDoc = [this] { return Doc.get(); };
    Hooks.Brush = [this] { return &Brush; };
    Hooks.MarkFormatCopied = [this](bool font, bool paragraph) { Copied = font && paragraph; };
    Hooks.Execute = [this](int32_t command) {
      Ran.push_back(command);
      // 15550 goes back into the commands, so the painting really happens; other numbers, such as
      // 12500, are merely recorded.
      if (command == 15550) Commands->Execute(15550);
    };
    Hooks.RepaintToolbars = [this] { ++Repaints; };
    Hooks.PlaySound = [this](int32_t event) { Sounds.push_back(event); };
    Hooks.StoreTool = [this](TDoc*, int32_t tool) { Stored = tool; };
    Commands = std::make_unique<TMouseToolCommands>(Hooks, nullptr);
  }
  ~MouseToolCommandsTest() override {
    // The operation body and the format brush are shared state outside the fixture. Without this
    // the next test would start with the rows picked up here.
    RegisterOperationBody(otApplyFormatBrush, nullptr);
    FormatBrush() = TFormatBrush{};
  }
  void Select(int32_t par, int32_t start, int32_t endPar, int32_t end) {
    Doc->Selection().SetRange(par, start, endPar, end);
    Doc->Caret() = TDocPos{endPar, end, 0, 0};
  }

  TTableBuilder Tables;
  TFakeEditingServices Services;
  TFakeEditEnvironment Environment;
  // Members are destroyed in reverse order, so Commands and then Doc go before the fakes and the
  // table builder above them.
  std::unique_ptr<TDoc> Doc;
  TMouseToolHooks Hooks;
  std::unique_ptr<TMouseToolCommands> Commands;
  TBrushFormat Brush{UndefCharFormat(), UndefParFormat(), ""};
  int32_t Tool = MouseTool::Normal;
  bool Copied = false;
  std::vector<int32_t> Ran;
  std::vector<int32_t> Sounds;
  int32_t Repaints = 0;
  // -1 is none of the tools expected below, so a command that fails to store its tool is noticed.
  int32_t Stored = -1;
};

TEST_F(MouseToolCommandsTest, ASecondClickTurnsAToolOffAndTheColourToolsActOnASelectionAtOnce) {
  Doc = Builder.Build("Some words here\n");
  struct TStep {
    int32_t Command;
    int32_t Tool;
  };
  // Each step starts from the tool the step before left. 703 turns tool 3 on and then off; 706
  // replaces tool 1 directly with 6; 700 gives 0 even when the tool is 0 already; 705 replaces 4
  // with 5, and its repeat turns it off.
  const TStep steps[] = {{703, 3}, {703, 0}, {701, 1}, {706, 6}, {700, 0}, {700, 0}, {704, 4}, {705, 5}, {705, 0}};
  for (const TStep& step : steps) {
    Commands->Execute(step.Command);
    EXPECT_EQ(Tool, step.Tool) << step.Command;
    EXPECT_EQ(Stored, step.Tool) << step.Command << ": the settings keep the tool";
  }
  EXPECT_TRUE(Ran.empty()) << "without a selection the colour tools wait for the mouse";

  // The four letters of "Some". The tool is Normal again after the last step, and with a selection
  // it has to stay so while the colour command runs.
  Select(0, 0, 0, 4);
  for (const auto& [command, colour, kind] : {std::tuple{704, 12500, okHighlight}, std::tuple{705, 12520, okFontColor}}) {
    Ran.clear();
    Commands->Execute(command);
    EXPECT_EQ(Tool, MouseTool::Normal) << command;
    EXPECT_EQ(Ran, std::vector<int32_t>{colour}) << command;
    EXPECT_EQ(Doc->KindOverride(), kind) << command;
  }
}

TEST_F(MouseToolCommandsTest, TheBrushCarriesAParagraphFormatOnlyFromASelectionReachingAParagraphMark) {
  Doc = Builder.Build("First paragraph\nSecond\n");
  // The brush is filled from the document's current formats. Select does not refresh them, so the
  // values set here serve every case.
  Doc->CurCharFormat()[CharValue::Bold] = 1;
  Doc->CurParFormat()[ParValue::Alignment] = 2;
  // A real style number, so that finding UndefValue in the brush proves the style was taken out
  // and not just absent.
  Doc->CurParFormat()[ParValue::Style] = 0;
  struct TCase {
    int32_t StartPar, Start, EndPar, End;
    bool Paragraph;
  };
  const int32_t end = Doc->Par(0).Length();  // with its paragraph mark
  // "First paragraph" has 15 characters, so end is 16: a selection up to 15 stops before the mark,
  // one up to 16 takes it in, and the last case crosses it into the second paragraph.
  const TCase cases[] = {{0, 0, 0, 5, false}, {0, 6, 0, end - 1, false}, {0, 6, 0, end, true}, {0, 3, 1, 2, true}};
  for (const TCase& c : cases) {
    // With the brush still on from the case before, 702 would turn it off instead of picking up a
    // format.
    Tool = MouseTool::Normal;
    Select(c.StartPar, c.Start, c.EndPar, c.End);
    Commands->Execute(702);
    ASSERT_EQ(Tool, MouseTool::FormatBrush);
    EXPECT_TRUE(Copied);
    EXPECT_EQ(Brush.CharFormat[CharValue::Bold], 1);
    EXPECT_EQ(!IsParFormatUnset(Brush.ParFormat), c.Paragraph) << c.Start << ".." << c.End;
    if (c.Paragraph) {
      EXPECT_EQ(Brush.ParFormat[ParValue::Alignment], 2);
      EXPECT_EQ(Brush.ParFormat[ParValue::Style], UndefValue) << "the brush never carries a style this way";
    }
  }
  Commands->Execute(702);
  EXPECT_EQ(Tool, MouseTool::Normal);
}

TEST_F(MouseToolCommandsTest, WithTheBrushOnTheColourToolsTakeTheirColourOffIt) {
  Doc = Builder.Build("Text\n");
  Tool = MouseTool::FormatBrush;
  Brush.StyleName = "Heading 1";
  Brush.CharFormat[CharValue::Highlight] = 0x00FFFF;
  Brush.CharFormat[CharValue::FontColor] = 0x0000FF;
  Commands->Execute(704);
  EXPECT_EQ(Tool, MouseTool::FormatBrush) << "the brush stays on";
  EXPECT_EQ(Brush.CharFormat[CharValue::Highlight], UndefValue);
  EXPECT_EQ(Brush.CharFormat[CharValue::FontColor], 0x0000FF);
  EXPECT_EQ(Brush.StyleName, "Heading 1") << "a colour is still carried";
  Commands->Execute(705);
  EXPECT_TRUE(Brush.StyleName.empty()) << "nothing carried any more";
  const int32_t repaints = Repaints;
  Commands->Execute(705);
  EXPECT_EQ(Repaints, repaints) << "nothing left to take off";
}

TEST_F(MouseToolCommandsTest, TheBrushPicksUpCellRowsAndPaintsThemOnOtherRows) {
  Tables.Row("r0", {1000, 2000, 3000});
  Tables.Row("r1", {1000, 2000, 3000});
  Tables.Row("r2", {1000, 2000, 3000});
  Doc = Tables.Build("[[a{cell}b{cell}c{cell}{row r0}d{cell}e{cell}f{cell}{row r1}g{cell}h{cell}i{cell}{row r2}]]After\n");
  Doc->SetState(EditState::Hidden, false);
  Tables.RowByName("r0").Format.Cells[0].Shading = 0x111111;
  Tables.RowByName("r0").Format.Cells[1].Shading = 0x222222;
  // A value of its own for the unselected third cell, so it would show if it were picked up or
  // painted by mistake.
  Tables.RowByName("r0").Format.Cells[2].Shading = 0x333333;
  // The first row's cells, a and b only.
  Select(0, 0, 1, 1);
  ASSERT_TRUE(IsCellSelection(*Doc, Doc->Selection()));
  Commands->Execute(702);
  const TFormatBrush& picked = FormatBrush();
  ASSERT_EQ(picked.Rows.size(), 1u);
  EXPECT_EQ(picked.Rows[0].CellCount, 2);
  EXPECT_EQ(picked.Rows[0].Cells[0].Shading, 0x111111);
  EXPECT_EQ(picked.Rows[0].Cells[1].Shading, 0x222222);

  // Painted over the last row: its first two cells take the picked ones, the third the last.
  // (The selection is kept as the Format Palette keeps it: collapsing it needs a laid-out caret.)
  Hooks.PaletteApplying = [] { return true; };
  // Built again so that the commands get the PaletteApplying hook just added.
  Commands = std::make_unique<TMouseToolCommands>(Hooks, nullptr);
  Tool = MouseTool::FormatBrush;
  // Each row takes four paragraphs, three cells and a row end, so the last row's cells are
  // paragraphs 8 to 10.
  Select(8, 0, 10, 1);
  Commands->ApplyToSelection(*Doc);
  // Painting goes out through the Execute hook as one 15550, and picking up with 702 has added
  // nothing to the list.
  EXPECT_EQ(Ran, std::vector<int32_t>{15550});
  const TRowFormat& painted = Tables.RowByName("r2").Format;
  EXPECT_EQ(painted.Cells[0].Shading, 0x111111);
  EXPECT_EQ(painted.Cells[1].Shading, 0x222222);
  EXPECT_EQ(painted.Cells[2].Shading, 0x222222);
  EXPECT_EQ(Tables.RowByName("r1").Format.Cells[0].Shading, NoShading) << "a row outside the selection";
  EXPECT_EQ(Sounds, std::vector<int32_t>{10080});
}

}  // namespace
}  // namespace tessarin::test
