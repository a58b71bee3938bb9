#include "ui/toolbars/ColorChoice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/model/FormatRecords.h"
#include "document/model/UndefValue.h"
#include "ui/commands/CommandServices.h"

namespace tessarin {
namespace {

class TFakeColorChoice final : public IColorChoiceContext {
public:
  int32_t MouseTool() override { return Tool; }
  TBrushFormat* BrushFormat() override { return &Brush; }
  bool HasSelection() override { return Selection; }
  int32_t CurrentUnderlineKind() override { return Underline; }
  void Execute(int32_t command) override { Log.push_back(std::to_string(command)); }
  void ExecuteWithParam(int32_t command, int32_t value) override {
    Log.push_back(std::to_string(command) + "(" + std::to_string(value) + ")");
  }
  void SetLastColor(bool highlight, int32_t color) override { (highlight ? LastHighlight : LastFont) = color; }
  void RepaintBars() override { ++Repaints; }
  void RefreshFormatBrush() override {}

  int32_t Tool = MouseTool::Normal;
  TBrushFormat Brush;
  bool Selection = false;
  int32_t Underline = 0;
  std::vector<std::string> Log;
  int32_t LastHighlight = -1, LastFont = -1, Repaints = 0;
};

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
  EXPECT_TRUE(context.Log.empty()) << "the document is not touched";
  EXPECT_EQ(context.LastHighlight, -1) << "nor the pen's colour";
}

TEST(ColorChoiceTest, DroppedFormStaysInsideTheWorkArea) {
  const QRect work(0, 0, 1000, 800);
  EXPECT_EQ(PlaceDropDownForm(QRect(100, 50, 30, 30), QSize(200, 150), work), QRect(100, 80, 200, 150));
  EXPECT_EQ(PlaceDropDownForm(QRect(900, 50, 30, 30), QSize(200, 150), work), QRect(800, 80, 200, 150));
  EXPECT_EQ(PlaceDropDownForm(QRect(100, 700, 30, 30), QSize(200, 150), work), QRect(100, 550, 200, 150));
}

}  // namespace
}  // namespace tessarin
