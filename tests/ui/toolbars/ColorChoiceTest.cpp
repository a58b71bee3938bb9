/*
 * Checks where a colour picked from a drop-down goes, what its palette shows and where the dropped
 * form is placed. The command that opened the drop-down decides the target: 704 highlight, 705
 * font colour, 12150 underline colour, 16180 cell shading. ApplyChosenColor and PaletteSetupFor
 * reach the program only through the context, so TFakeColorChoice supplies the tool, selection and
 * formats and records what was run. With the Format Brush as the mouse tool, the brush takes the
 * place of the document.
 */
#include "ui/toolbars/ColorChoice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/FormatRecords.h"
#include "foundation/UndefValue.h"
#include "ui/commands/CommandServices.h"
#include "ui/toolbars/BarFakes.h"

namespace tessarin {
namespace {

using test::TFakeColorChoice;


using Log = std::vector<std::string>;

TEST(ColorChoiceTest, ColoursGoToTheSelectionOrThePenByTheOpeningCommand) {
  struct Case {
    const char* Name;
    int32_t Command;
    int32_t Tool;
    bool Selection;
    int32_t Underline;
    Log Expected;
  } cases[] = {
      {"highlight with the pen off selects the pen", 704, MouseTool::Normal, true, 0, {"704"}},
      {"highlight with the pen on colours the selection", 704, MouseTool::Highlight, true, 0, {"12500"}},
      {"highlight with the pen on and nothing selected", 704, MouseTool::Highlight, false, 0, {}},
      {"font colour with its pen on", 705, MouseTool::FontColor, true, 0, {"12520"}},
      {"font colour with the other pen on", 705, MouseTool::Highlight, true, 0, {"705"}},
      {"underline colour on a selection", 12150, MouseTool::Normal, true, 0, {"212500(255)"}},
      {"underline colour with nothing selected and no underline", 12150, MouseTool::Normal, false, 0,
       {"212500(255)", "212400(1)"}},
      {"underline colour with an underline already", 12150, MouseTool::Normal, false, 3, {"212500(255)"}},
      {"cell shading", 16180, MouseTool::Normal, true, 0, {"215100(255)"}},
  };
  for (const Case& c : cases) {
    // A new fake for each case, because Log and the last colours would otherwise carry over.
    TFakeColorChoice context;
    context.Tool = c.Tool;
    context.Selection = c.Selection;
    context.Underline = c.Underline;
    ApplyChosenColor(c.Command, 255, context);
    EXPECT_EQ(context.Log, c.Expected) << c.Name;
    EXPECT_EQ(context.LastHighlight, c.Command == 704 ? 255 : -1) << c.Name;
    EXPECT_EQ(context.LastFont, c.Command == 705 ? 255 : -1) << c.Name;
  }
}

TEST(ColorChoiceTest, FormatBrushModeLoadsTheColourOntoTheBrush) {
  TFakeColorChoice context;
  context.Tool = MouseTool::FormatBrush;
  // Mixed underline counts as no definite kind, so a real colour turns it into 1; a definite kind
  // such as 3 is kept.
  context.Brush.CharFormat[CharValue::Underline] = UndefValue;
  ApplyChosenColor(12150, 0x00FF00, context);
  EXPECT_EQ(context.Brush.CharFormat[CharValue::UnderlineColor], 0x00FF00);
  EXPECT_EQ(context.Brush.CharFormat[CharValue::Underline], 1) << "a colour needs an underline to show on";

  context.Brush.CharFormat[CharValue::Underline] = 3;
  ApplyChosenColor(12150, 0x0000FF, context);
  EXPECT_EQ(context.Brush.CharFormat[CharValue::Underline], 3);

  context.Brush.CharFormat[CharValue::Underline] = 0;
  ApplyChosenColor(12150, AutoColor, context);
  EXPECT_EQ(context.Brush.CharFormat[CharValue::Underline], 0) << "automatic colour leaves the kind alone";

  ApplyChosenColor(704, 0x00FFFF, context);
  ApplyChosenColor(705, 0x0000FF, context);
  EXPECT_EQ(context.Brush.CharFormat[CharValue::Highlight], 0x00FFFF);
  EXPECT_EQ(context.Brush.CharFormat[CharValue::FontColor], 0x0000FF);
  // Log has collected the calls of the whole test, so this covers all of the colour choices above,
  // not just the last two.
  EXPECT_TRUE(context.Log.empty()) << "the document is not touched";
  EXPECT_EQ(context.LastHighlight, -1) << "nor the pen's colour";
}

TEST(ColorChoiceTest, PaletteShowsTheAutomaticColourAndTheCurrentOneOfItsCommand) {
  TFakeColorChoice context;
  // The fake's colours differ between sources, so a value taken from the wrong one is noticed.
  // 705, for instance, must show the pen's 0x0000FF and not the text's 0x123456.
  context.Current[CharValue::FontColor] = 0x123456;
  context.Current[CharValue::UnderlineColor] = 0x654321;
  context.Brush.CharFormat[CharValue::Highlight] = 0x00FF00;
  struct Case {
    int32_t Command;
    int32_t Tool;
    uint32_t Shows;
    const char* Caption;
    int32_t Current;
  } cases[] = {
      {704, MouseTool::Normal, 0xF0F0F0, "(None)", 0x00FFFF},
      {704, MouseTool::FormatBrush, 0xF0F0F0, "(None)", 0x00FF00},
      {705, MouseTool::Normal, 0x101010, "Auto", 0x0000FF},
      {12150, MouseTool::Normal, 0x123456, "Auto", 0x654321},
      {16180, MouseTool::Normal, 0xF0F0F0, "(None)", UndefValue},
  };
  for (const Case& c : cases) {
    context.Tool = c.Tool;
    // Tool changes from row to row on one shared context, which works because only the brush row
    // reads its colour from Brush.
    const TPaletteSetup setup = PaletteSetupFor(c.Command, context);
    EXPECT_EQ(setup.AutomaticShows, c.Shows) << c.Command;
    EXPECT_EQ(setup.AutomaticCaption, QString(c.Caption)) << c.Command;
    EXPECT_EQ(setup.Current, c.Current) << c.Command;
  }
  context.Tool = MouseTool::Normal;
  context.Current[CharValue::FontColor] = UndefValue;  // mixed: the automatic text colour
  EXPECT_EQ(PaletteSetupFor(12150, context).AutomaticShows, 0x101010u);
}

TEST(ColorChoiceTest, DroppedFormStaysInsideTheWorkArea) {
  const QRect work(0, 0, 1000, 800);
  // The form normally hangs from the button's lower edge, 50 + 30 = 80, with left sides aligned.
  EXPECT_EQ(PlaceDropDownForm(QRect(100, 50, 30, 30), QSize(200, 150), work), QRect(100, 80, 200, 150));
  // 900 + 200 passes the right edge at 1000, so the form moves left to 800.
  EXPECT_EQ(PlaceDropDownForm(QRect(900, 50, 30, 30), QSize(200, 150), work), QRect(800, 80, 200, 150));
  // 730 + 150 passes the bottom at 800, so the form opens above the button: 700 - 150 = 550.
  EXPECT_EQ(PlaceDropDownForm(QRect(100, 700, 30, 30), QSize(200, 150), work), QRect(100, 550, 200, 150));
}

}  // namespace
}  // namespace tessarin
