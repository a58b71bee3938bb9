/*
 * Tests the logic behind the toolbar customizing dialog without a window. The customizer works
 * directly on two layouts, one per toolbar mode, and on a few program options, all reached through
 * hooks into the fixture's fields. Changes therefore show at once, and closing without OK has to
 * put them back from what was saved at opening. The tests edit through the customizer's methods
 * and then read the fixture's fields.
 */
#include "ui/dialogs/customize/ToolbarCustomizer.h"

#include <gtest/gtest.h>

#include <memory>

namespace tessarin {
namespace {

class ToolbarCustomizerTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Fixed screen values keep computed toolbar widths independent of the machine that runs the
    // tests. The setting is global, so TearDown resets it together with the customizing state.
    SetToolbarScreen({96, 1280, 17});
    ToolBand.Mode = ToolBandMode;
    ToolBand.ResetToDefaults();
    Classic.Mode = ClassicMode;
    Classic.ResetToDefaults();
  }
  void TearDown() override {
    SetToolbarScreen({});
    ToolbarCustomizing() = {};
  }
  TCustomizerHooks Hooks() {
    TCustomizerHooks hooks;
    hooks.ToolBand = [this]() -> TToolbarSettings& { return ToolBand; };
    hooks.Classic = [this]() -> TToolbarSettings& { return Classic; };
    // Pointers into the fixture: the customizer reads and writes the mode and the document bar in
    // place, and a test that changes Style afterwards changes what an existing customizer reports.
    hooks.Options = {&Style, &DocBar, &DocBarAlign};
    hooks.Measures = [] {
      TBarMeasures measures;
      measures.HasDropDown = [](int32_t) { return false; };
      return measures;
    };
    hooks.ApplyToolbarChanges = [this] { ++Applied; };
    // Records the question and returns Answer, which is No unless a test changes it.
    hooks.Ask = [this](const std::u16string& text, uint8_t, TMessageButtons) {
      Asked.push_back(text);
      return Answer;
    };
    hooks.BandAtSide = [] { return false; };
    return hooks;
  }
  // Serializes a layout for comparison. The Customized flag is forced on for the duration of the
  // call and put back, and its real value is appended as a last byte, so two layouts that differ
  // only in the flag still compare as different.
  static std::vector<uint8_t> Bytes(TToolbarSettings& layout) {
    const bool was = layout.Customized;
    layout.Customized = true;  // an uncustomized layout stores nothing
    std::vector<uint8_t> bytes = layout.SaveToBytes();
    layout.Customized = was;
    bytes.push_back(was);
    return bytes;
  }

  TToolbarSettings ToolBand, Classic;
  uint8_t Style = ToolBandMode;
  bool DocBar = true;
  uint8_t DocBarAlign = 2;
  int Applied = 0;
  TModalResult Answer = MsgResult::No;
  std::vector<std::u16string> Asked;
};

TEST_F(ToolbarCustomizerTest, ClosingWithoutOkPutsBackBothLayoutsTheModeAndTheDocumentBar) {
  // Both layouts are captured before the customizer exists, since its constructor already marks
  // the program as customizing.
  const std::vector<uint8_t> toolBand = Bytes(ToolBand), classic = Bytes(Classic);
  {
    TToolbarCustomizer customizer(Hooks());
    EXPECT_TRUE(ToolbarCustomizing().Customizing);
    customizer.SetButtonSize(2);
    customizer.ToolbarsChecked({{3, false}, {DocumentBarIndex, true}}, 3);
    EXPECT_EQ(DocBarAlign, 0);
    // The mode is switched halfway so that edits are made in both modes; closing must undo those
    // made before the switch as well as those after it.
    customizer.SetMode(ClassicMode);
    customizer.SetCompactSpacing(false);
    customizer.SetCommandRows(5);
    customizer.Close(false);
  }
  EXPECT_FALSE(ToolbarCustomizing().Customizing);
  EXPECT_EQ(Bytes(ToolBand), toolBand);
  EXPECT_EQ(Bytes(Classic), classic);
  EXPECT_EQ(Style, ToolBandMode);
  EXPECT_TRUE(DocBar);
  EXPECT_EQ(DocBarAlign, 2);
  EXPECT_GT(Applied, 0);

  // The counterpart: closing with true keeps the edit and leaves the layout marked as customized.
  TToolbarCustomizer kept(Hooks());
  kept.SetButtonSize(0);
  kept.Close(true);
  EXPECT_EQ(ToolBand.ButtonSize, 0);
  EXPECT_TRUE(ToolBand.Customized);
}

TEST_F(ToolbarCustomizerTest, ClassicModeListsTheGrayedClassicToolbarAndTheDocumentBar) {
  Style = ClassicMode;
  TToolbarCustomizer customizer(Hooks());
  EXPECT_EQ(customizer.ListedToolbars(), (std::vector<int32_t>{ClassicToolbarIndex, DocumentBarIndex}));
  EXPECT_EQ(customizer.ToolbarName(ClassicToolbarIndex), "Classic toolbars");
  EXPECT_EQ(customizer.ToolbarCheckState(ClassicToolbarIndex), ListCheck::Grayed);
  EXPECT_EQ(customizer.ToolbarCheckState(DocumentBarIndex), ListCheck::Unchecked) << "docked at the bottom";
  // Unchecking the classic toolbar has no effect.
  customizer.ToolbarsChecked({{ClassicToolbarIndex, false}, {DocumentBarIndex, false}}, ClassicToolbarIndex);
  EXPECT_TRUE(Classic.DisabledToolbars.empty());
  EXPECT_FALSE(Classic.Customized);
  EXPECT_EQ(customizer.ToolbarCheckState(ClassicToolbarIndex), ListCheck::Grayed);

  // The mode is read through the option pointer on each call, so the same customizer now lists the
  // tool band's toolbars: ten numbered ones, Help and the Document Bar make 12.
  Style = ToolBandMode;
  const std::vector<int32_t> bands = customizer.ListedToolbars();
  EXPECT_EQ(bands.size(), 12u) << "0-9, Help and the Document Bar";
  // With context toolbars included the list grows by 18 entries, from 12 to 30.
  ToolBand.CustomizeContext = true;
  EXPECT_EQ(customizer.ListedToolbars().size(), 30u);
}

TEST_F(ToolbarCustomizerTest, UncheckingTheDocumentBarReturnsItToWhereItStoodAtOpening) {
  // Checking the bar moves it to alignment 0. Unchecking returns it to the alignment it had at
  // opening, so 2 goes to 0 and back to 2 and the bar stays visible. If it was already at 0 there
  // is no other place to return to, and the bar is hidden instead.
  const struct {
    uint8_t align;
    bool docBarAfter;
    uint8_t alignAfter;
  } cases[] = {{2, true, 2}, {4, true, 4}, {0, false, 0}};
  for (const auto& c : cases) {
    DocBar = true;
    DocBarAlign = c.align;
    TToolbarCustomizer customizer(Hooks());
    customizer.ToolbarsChecked({{DocumentBarIndex, true}}, DocumentBarIndex);
    EXPECT_EQ(customizer.ToolbarCheckState(DocumentBarIndex), ListCheck::Checked);
    customizer.ToolbarsChecked({{DocumentBarIndex, false}}, DocumentBarIndex);
    EXPECT_EQ(DocBar, c.docBarAfter) << "opened at " << int(c.align);
    EXPECT_EQ(DocBarAlign, c.alignAfter) << "opened at " << int(c.align);
    // Closed with OK so that this customizer does not put back the options the next case sets up.
    customizer.Close(true);
  }
  // Switching an ordinary toolbar off marks the layout; switching it on again takes it out of
  // the list (the custom toolbars 7-9 are off by default).
  TToolbarCustomizer customizer(Hooks());
  // A toolbar switched off is appended to the list, so 5 comes after 7, 8 and 9 rather than in
  // numeric order.
  customizer.ToolbarsChecked({{5, false}}, 5);
  EXPECT_EQ(ToolBand.DisabledToolbars, (std::vector<int32_t>{7, 8, 9, 5}));
  EXPECT_TRUE(ToolBand.Customized);
  EXPECT_EQ(customizer.ToolbarCheckState(5), ListCheck::Unchecked);
  // All pairs passed in are applied, not just the toolbar named by the second argument: 8 is
  // switched on along with 5.
  customizer.ToolbarsChecked({{5, true}, {8, true}}, 5);
  EXPECT_EQ(ToolBand.DisabledToolbars, (std::vector<int32_t>{7, 9}));
}

TEST_F(ToolbarCustomizerTest, EdgesStoreZeroForTheBuiltInWidthAndComboEdgesGoBack) {
  TToolbarCustomizer customizer(Hooks());
  // The measures come from a second set of hooks, but they answer the same as the customizer's
  // own, so both compute the same built-in width.
  const TBarMeasures measures = Hooks().Measures();
  const int32_t builtIn = GetDefaultToolbarWidth(ToolBand, 1, measures);
  // The second argument is the new width and the third the width before the drag. A stored 0 means
  // the built-in width, so dragging back to exactly that value stores 0 instead of the number.
  customizer.BarEdgeResized(1, builtIn + 40, builtIn);
  EXPECT_EQ(ToolBand.ToolbarWidths[1], builtIn + 40);
  customizer.BarEdgeResized(1, builtIn, builtIn + 40);
  EXPECT_EQ(ToolBand.ToolbarWidths[1], 0) << "dragged back to the built-in width";
  ToolBand.ToolbarWidths[1] = builtIn + 10;
  customizer.BarEdgeReset(1, builtIn + 10);
  EXPECT_EQ(ToolBand.ToolbarWidths[1], 0);

  // A combo box on a toolbar of the built-in table.
  int32_t toolbar = -1, combo = 0;
  // Takes the first combo box found. The inner break leaves only the command loop; the outer loop
  // then stops because combo is no longer 0.
  for (int32_t t = 0; t < ToolbarCount && combo == 0; ++t) {
    for (int32_t command : BuiltInToolbarCommands(t)) {
      if (IsToolbarComboCommand(command)) {
        toolbar = t;
        combo = command;
        break;
      }
    }
  }
  ASSERT_NE(combo, 0);
  const int32_t comboBuiltIn = GetComboBoxWidth(ToolBand, toolbar, combo);
  EXPECT_TRUE(customizer.ComboEdgeResized(toolbar, combo, comboBuiltIn + 60));
  EXPECT_EQ(GetComboBoxWidth(ToolBand, toolbar, combo), comboBuiltIn + 60);
  // Widening a combo box raises the least width its toolbar needs, so the toolbar must not end up
  // narrower than its contents.
  EXPECT_GE(GetToolbarWidth(ToolBand, toolbar, measures), GetToolbarMinWidth(ToolBand, toolbar, measures));
  EXPECT_FALSE(customizer.ComboEdgeResized(toolbar, combo, comboBuiltIn + 60)) << "no change, no rebuild";
  customizer.ComboEdgeReset(toolbar, combo);
  EXPECT_EQ(GetComboBoxWidth(ToolBand, toolbar, combo), comboBuiltIn);
}

TEST_F(ToolbarCustomizerTest, RestoreDefaultsAsksAndYesResetsTheLayout) {
  TToolbarCustomizer customizer(Hooks());
  customizer.SetIconBrightness(4);
  ASSERT_TRUE(ToolBand.Customized);
  // Answer is still No here: the call returns false and the changed brightness stays.
  EXPECT_FALSE(customizer.RestoreDefaults());
  EXPECT_EQ(ToolBand.IconBrightness, 4);
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked[0], u"Do you want to restore the original toolbar settings of Tessarin?");
  Answer = MsgResult::Yes;
  EXPECT_TRUE(customizer.RestoreDefaults());
  EXPECT_FALSE(ToolBand.Customized);
  // Relies on the default brightness being something other than 4; if that default changes, pick
  // another value above.
  EXPECT_NE(ToolBand.IconBrightness, 4);
}

TEST_F(ToolbarCustomizerTest, AvailableCommandsLeaveOutThoseOnTheToolbar) {
  TToolbarCustomizer customizer(Hooks());
  const std::vector<int32_t> current = customizer.CurrentCommands(0);
  const std::vector<int32_t> available = customizer.AvailableCommands(0, 0);
  // Also guards the index below: with fewer than two entries the unsigned subtraction would wrap
  // around.
  ASSERT_GE(available.size(), 2u);
  EXPECT_EQ(available[available.size() - 2], 150100);
  EXPECT_EQ(available.back(), 150101);
  for (int32_t command : current) {
    // Numbers from 150000 up are exempt, because such an entry may be offered even when the
    // toolbar already has it. The two checked above end the list in any case.
    if (command < 150000) {
      EXPECT_EQ(std::count(available.begin(), available.end(), command), 0) << command;
    }
  }
}

}  // namespace
}  // namespace tessarin
