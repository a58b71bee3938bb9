/*
 * Runs font commands by their numbers on small documents written in markup, then reads the
 * character values back to see what changed. The fixture connects the command hooks to its own
 * fields, so a command works on Current, or on Brush while BrushOn is set. A typical test calls
 * Make, Select and Run in that order and then inspects Values, the brush or the undo state. The
 * toggling rules are also tested alone, without a document.
 */
#include "ui/commands/FontCommands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/editing/DirectFormatting.h"
#include "document/editing/EditTestHelpers.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "document/model/TTextSubOperations.h"
#include "foundation/UndefValue.h"
#include "foundation/Errors.h"
#include "foundation/TOptions.h"

namespace tessarin::test {
namespace {

class FontCommandsTest : public TEditFixture {
protected:
  FontCommandsTest() {
    RegisterDirectFormattingBodies();
    // The hooks capture the fixture and read its fields when called, so a test can switch Current
    // or BrushOn later without building the commands again.
    Hooks.CommandDoc = [this] { return Current; };
    Hooks.BrushMode = [this] { return BrushOn; };
    Hooks.Brush = [this] { return &Brush; };
    Hooks.PlaySound = [this](int32_t event) { Sounds.push_back(event); };
    Hooks.MarkFontFormatCopied = [this] { Copied = true; };
    Commands = std::make_unique<TFontCommands>(Hooks);
  }
  ~FontCommandsTest() override {
    // The operation bodies are registered outside the fixture and would outlive it, so each listed
    // type is reset to null. A type added to the registration but not to this list would stay
    // registered for later tests.
    for (uint8_t type : {otChangePageSettings, otFormatParagraph, otFormatFont, otAdjustFontAttribute, otFormatTabs,
                         otAdjustParagraphAttribute, otShrinkPageCount})
      RegisterOperationBody(type, nullptr);
  }

  TDoc& Make(const std::string& text) {
    // Docs owns the documents through pointers, so Current stays valid when the vector grows.
    Docs.push_back(Doc(text));
    Current = Docs.back().get();
    Current->SetState(EditState::Hidden, false);
    return *Current;
  }
  void Select(int32_t from, int32_t to) {
    Current->Selection().SetRange(0, from, 0, to);
    Current->Caret() = TDocPos{0, to, 0, 0};
    // The toggles decide from the current format, so it must be refreshed after the selection is
    // set directly; otherwise they would judge by the previous place.
    UpdateCurrentFormat(*Current);
  }
  void Run(int32_t id) {
    Commands->Execute(id);
    UpdateCurrentFormat(*Current);
  }
  std::vector<int32_t> Values(int32_t index) const {
    std::vector<int32_t> values;
    // The last position of the paragraph is left out, so "Bold text\n" gives nine values, one for
    // each visible character.
    for (int32_t k = 0; k + 1 < Current->Par(0).Length(); ++k) values.push_back(CharFormatAtOffset(Current->Par(0), k)[index]);
    return values;
  }

  TFontCommandHooks Hooks;
  std::unique_ptr<TFontCommands> Commands;
  std::vector<std::unique_ptr<TDoc>> Docs;
  TDoc* Current = nullptr;
  TBrushFormat Brush{UndefCharFormat(), UndefParFormat(), {}};
  bool BrushOn = false;
  bool Copied = false;
  std::vector<int32_t> Sounds;
};

TEST(FontCommandRulesTest, TogglesFollowTheCurrentValueAndTheBrushMode) {
  // Outside the brush mode a mixed value turns on, and after that the value alternates between 1
  // and 0. The brush has a third state, where the attribute is left alone: it goes from undefined
  // to 1, then 0, then undefined again.
  const struct {
    int32_t current;
    bool brush;
    int32_t want;
  } toggles[] = {{UndefValue, false, 1}, {0, false, 1}, {1, false, 0}, {UndefValue, true, 1}, {0, true, UndefValue}, {1, true, 0}};
  for (const auto& c : toggles) EXPECT_EQ(ToggledAttribute(c.current, c.brush), c.want) << c.current << " " << c.brush;

  const struct {
    // Asking for the kind already present removes it, while another kind replaces it: 2 with kind
    // 1 gives 1, and 1 with kind 1 gives 0.
    int32_t current, kind;
    bool brush;
    int32_t want;
  } underlines[] = {{2, 1, false, 1}, {1, 1, false, 0}, {0, 3, false, 3}, {UndefValue, 11, false, 11}, {0, 1, true, UndefValue}};
  for (const auto& c : underlines) EXPECT_EQ(ToggledUnderline(c.current, c.kind, c.brush), c.want) << c.current << " " << c.kind;

  EXPECT_EQ(ToggledScript(1, 1, false), 0);
  EXPECT_EQ(ToggledScript(2, 1, false), 1);
  EXPECT_EQ(ToggledScript(UndefValue, 2, false), 2);
  EXPECT_EQ(ToggledScript(0, 2, true), UndefValue);
  EXPECT_EQ(ToggledScript(2, 2, true), 0);

  // The chosen colour comes first and the present one second. Only when both are equal and the
  // last argument is true does the result fall back to AutoColor.
  EXPECT_EQ(ToolColor(0x00FFFF, 0x00FFFF, true), AutoColor);
  EXPECT_EQ(ToolColor(0x00FFFF, 0x00FFFF, false), 0x00FFFF);
  EXPECT_EQ(ToolColor(0x00FFFF, AutoColor, true), 0x00FFFF);
}

TEST_F(FontCommandsTest, BoldOnAPartlyBoldSelectionMakesAllOfItBoldAndASecondBoldRemovesIt) {
  Make("{b1}Bo{b0}ld text\n");
  Select(0, 4);
  Run(12120);
  // Two of the four selected characters were bold, so the mixed value turns on for all four; the
  // five beyond the selection stay as they were.
  EXPECT_EQ(Values(CharValue::Bold), (std::vector<int32_t>{1, 1, 1, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Sounds, std::vector<int32_t>{FontSound::Bold});
  Run(12120);
  EXPECT_EQ(Values(CharValue::Bold), std::vector<int32_t>(9, 0));
  // One undo takes back only the second command, which shows that each run is its own step.
  Current->Undo(false);
  EXPECT_EQ(Values(CharValue::Bold), (std::vector<int32_t>{1, 1, 1, 1, 0, 0, 0, 0, 0}));
}

TEST_F(FontCommandsTest, UnderlineCommandsSwitchKindsAndStrikeoutsExcludeEachOther) {
  Make("{ul2}Word{ul0} {ds1}cross{ds0}\n");
  Select(0, 4);
  Run(12160);  // word underline becomes single
  EXPECT_EQ(Values(CharValue::Underline)[0], 1);
  Run(12160);  // single underline goes
  EXPECT_EQ(Values(CharValue::Underline)[0], 0);
  // Markup takes up no positions: "Word " fills 0 to 4, so this range is exactly "cross".
  Select(5, 10);
  Run(12170);
  const std::vector<int32_t> strike = Values(CharValue::Strike);
  const std::vector<int32_t> doubleStrike = Values(CharValue::DoubleStrike);
  EXPECT_EQ(strike[5], 1);
  EXPECT_EQ(doubleStrike[5], 0);
}

TEST_F(FontCommandsTest, GrowingToTheNextPredefinedSizeGoesFrom16To18Points) {
  // The step to the next predefined size depends on this list, so the test sets it rather than
  // rely on what the options hold.
  Options().General.FontSizes = DefaultFontSizes();
  // Sizes are stored in half-points: 32 is 16 points, and the expected 36 is 18 points.
  Make("{sz32}Sized\n");
  Select(0, 5);
  Run(12280);
  EXPECT_EQ(Values(CharValue::Size)[0], 36);
  Run(12240);  // one half-point step... of two half-points
  EXPECT_EQ(Values(CharValue::Size)[0], 38);
}

TEST_F(FontCommandsTest, InTheBrushModeTheCommandsChangeTheBrushInsteadOfTheText) {
  Make("Plain\n");
  Select(0, 5);
  BrushOn = true;
  Brush.CharFormat[CharValue::Bold] = 0;
  Run(12120);  // the brush carried "not bold": it stops changing boldness
  EXPECT_EQ(Brush.CharFormat[CharValue::Bold], UndefValue);
  Run(12120);
  EXPECT_EQ(Brush.CharFormat[CharValue::Bold], 1);
  // The text keeps its five zeros, since both commands went to the brush.
  EXPECT_EQ(Values(CharValue::Bold), std::vector<int32_t>(5, 0));
  // The Font dialog edits the brush's whole format, with mixed values allowed.
  Commands->Hooks().FontDialog = [](TCharFormat& format, uint8_t flags, int32_t helpId) {
    // The brush passes flags 1 and help 9100, whereas formatting a selection passes 0 and 9000.
    EXPECT_EQ(flags, 1);
    EXPECT_EQ(helpId, 9100);
    EXPECT_EQ(format[CharValue::Bold], 1);
    format[CharValue::Italic] = 1;
    return true;
  };
  Run(12000);
  EXPECT_EQ(Brush.CharFormat[CharValue::Italic], 1);
  EXPECT_EQ(Values(CharValue::Italic), std::vector<int32_t>(5, 0));
  EXPECT_FALSE(Current->CanUndo());
}

TEST_F(FontCommandsTest, CopiedFontFormatIsPastedOntoAnotherSelection) {
  Make("{i1}Lean{i0} upright\n");
  Select(0, 4);
  // Copying stores the format in the brush even though the brush mode is off, and the paste
  // command takes it from there.
  Run(12020);
  EXPECT_TRUE(Copied);
  EXPECT_EQ(Brush.CharFormat[CharValue::Italic], 1);
  Select(5, 12);
  Run(12040);
  // Index 6 falls inside "upright", which starts at 5 and was not italic before.
  EXPECT_EQ(Values(CharValue::Italic)[6], 1);
}

TEST_F(FontCommandsTest, TheFontDialogAppliesItsResultAsOneStepAndCancelChangesNothing) {
  Make("Text here\n");
  Select(0, 4);
  bool answer = false;
  int32_t help = 0;
  // Captured by reference, so setting answer to true later changes what the same dialog returns on
  // the second run.
  Commands->Hooks().FontDialog = [&](TCharFormat& format, uint8_t flags, int32_t helpId) {
    EXPECT_EQ(flags, 0);
    EXPECT_EQ(format[CharValue::Language], UndefValue);
    help = helpId;
    // The format is edited even when the dialog is cancelled, so the first run proves that the
    // edits are discarded.
    format[CharValue::Bold] = 1;
    format[CharValue::Size] = 40;
    return answer;
  };
  Run(12000);
  EXPECT_EQ(help, 9000);
  EXPECT_FALSE(Current->CanUndo());
  answer = true;
  Run(12000);
  EXPECT_EQ(Values(CharValue::Bold)[0], 1);
  EXPECT_EQ(Values(CharValue::Size)[3], 40);
  // Index 5 lies outside the selection and keeps 24 half-points, which is 12 points.
  EXPECT_EQ(Values(CharValue::Size)[5], 24);
  Current->Undo(false);
  EXPECT_EQ(Values(CharValue::Bold)[0], 0);
  // Bold and size were set together, so a single undo leaves nothing more to undo.
  EXPECT_FALSE(Current->CanUndo());
}

TEST_F(FontCommandsTest, HighlightingWithTheLastColourTwiceTakesTheHighlightOffAndLeavesNoSelection) {
  Make("Marked\n");
  Commands->Hooks().LastHighlightColor = [] { return 0x00FFFF; };
  Select(0, 6);
  Run(12500);
  EXPECT_EQ(Values(CharValue::Highlight)[0], 0x00FFFF);
  EXPECT_FALSE(HasSelection(*Current));
  // Highlighting dropped the selection, so it has to be made again before the second run.
  Select(0, 6);
  Run(12500);
  // The text already has the last colour, so applying it again gives AutoColor, as in the
  // ToolColor rule.
  EXPECT_EQ(Values(CharValue::Highlight)[0], AutoColor);
}

// Underline colour takes its colour from its button's palette; run from a key or menu it changes
// neither the text nor the brush, and in the brush mode it still shows the brush anew.
TEST_F(FontCommandsTest, UnderlineColourRunAloneKeepsTheTextAndTheBrush) {
  Make("{ul1}Under{ul0} plain\n");
  Select(0, 5);
  ASSERT_TRUE(Commands->Runs(12150));
  Run(12150);
  EXPECT_EQ(Values(CharValue::Underline), (std::vector<int32_t>{1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(Current->CanUndo()) << "nothing changed, nothing to undo";
  int repaints = 0;
  // Set only after the first run, so the count covers the run in the brush mode alone.
  Commands->Hooks().RepaintToolbars = [&repaints] { ++repaints; };
  BrushOn = true;
  Brush.CharFormat[CharValue::Bold] = 1;
  const TCharFormat brush = Brush.CharFormat;
  Run(12150);
  EXPECT_EQ(Brush.CharFormat, brush);
  EXPECT_EQ(repaints, 1);
}

TEST_F(FontCommandsTest, CommandsWithoutTheirDialogSayTheyAreNotAvailable) {
  Make("Text\n");
  EXPECT_THROW(Commands->Execute(12445), TNotAvailable);
  // Execute reports a number that Handles rejects with the same error type as a command whose
  // dialog is absent.
  EXPECT_THROW(Commands->Execute(12001), TNotAvailable);
  EXPECT_TRUE(TFontCommands::Handles(12120));
  EXPECT_FALSE(TFontCommands::Handles(12001));
}

}  // namespace
}  // namespace tessarin::test
