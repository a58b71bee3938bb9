#include "ui/toolbars/ColorChoice.h"

#include "document/layout/SelectionQueries.h"
#include "document/model/FormatRecords.h"
#include "document/model/TDoc.h"
#include "document/model/UndefValue.h"
#include "foundation/TOptions.h"
#include "ui/commands/CommandServices.h"
#include "ui/commands/TCommandManager.h"

namespace tessarin {

namespace {

constexpr int32_t SetUnderlineColorCommand = 212500;
constexpr int32_t SetUnderlineCommand = 212400;
constexpr int32_t ShadeCellsCommand = 215100;
constexpr int32_t HighlightSelectionCommand = 12500;
constexpr int32_t ColorSelectionCommand = 12520;
constexpr int32_t SingleUnderline = 1;

class TProgramColorChoice final : public IColorChoiceContext {
public:
  int32_t MouseTool() override { return Windows() ? Windows()->MouseTool() : MouseTool::Normal; }
  TBrushFormat* BrushFormat() override { return Windows() ? &Windows()->BrushFormat() : nullptr; }
  bool HasSelection() override {
    TDoc* doc = Windows() ? Windows()->ActiveDoc() : nullptr;
    return doc && tessarin::HasSelection(*doc);
  }
  int32_t CurrentUnderlineKind() override {
    TDoc* doc = Windows() ? Windows()->ActiveDoc() : nullptr;
    return doc ? doc->CurCharFormat()[CharValue::Underline] : 0;
  }
  void Execute(int32_t command) override {
    if (CommandManagerExists()) CommandManager().Execute(command);
  }
  void ExecuteWithParam(int32_t command, int32_t value) override {
    if (CommandManagerExists()) CommandManager().ExecuteWithParam(command, value);
  }
  void SetLastColor(bool highlight, int32_t color) override {
    if (!OptionsExist()) return;
    (highlight ? Options().Internal.HiliteCol : Options().Internal.FontCol) = color;
  }
  void RepaintBars() override {
    if (Windows()) Windows()->RepaintToolbars();
  }
  void RefreshFormatBrush() override { RepaintBars(); }

private:
  static ICommandWindows* Windows() { return CommandManagerExists() ? CommandManager().Services().Windows : nullptr; }
};

}  // namespace

void ApplyChosenColor(int32_t command, int32_t color, IColorChoiceContext& context) {
  TBrushFormat* brush = context.MouseTool() == MouseTool::FormatBrush ? context.BrushFormat() : nullptr;
  switch (command) {
    case UnderlineColorDropCommand:
      if (brush) {
        brush->CharFormat[CharValue::UnderlineColor] = color;
        const int32_t kind = brush->CharFormat[CharValue::Underline];
        if (color != AutoColor && (kind == 0 || kind == UndefValue))
          brush->CharFormat[CharValue::Underline] = SingleUnderline;
        context.RefreshFormatBrush();
        context.RepaintBars();
        return;
      }
      context.ExecuteWithParam(SetUnderlineColorCommand, color);
      // A colour for an underline that is not there turns the underline on where typing goes on.
      if (!context.HasSelection() && context.CurrentUnderlineKind() == 0)
        context.ExecuteWithParam(SetUnderlineCommand, SingleUnderline);
      return;
    case ShadingDropCommand: context.ExecuteWithParam(ShadeCellsCommand, color); return;
    case HighlightDropCommand:
    case FontColorDropCommand: {
      const bool highlight = command == HighlightDropCommand;
      if (brush) {
        brush->CharFormat[highlight ? CharValue::Highlight : CharValue::FontColor] = color;
        context.RepaintBars();
        context.RefreshFormatBrush();
        return;
      }
      context.SetLastColor(highlight, color);
      context.RepaintBars();
      const int32_t ownTool = highlight ? MouseTool::Highlight : MouseTool::FontColor;
      if (context.MouseTool() != ownTool) context.Execute(command);
      else if (context.HasSelection()) context.Execute(highlight ? HighlightSelectionCommand : ColorSelectionCommand);
      return;
    }
    default: return;
  }
}

QRect PlaceDropDownForm(const QRect& button, QSize form, const QRect& workArea) {
  int32_t left = button.left();
  if (left + form.width() > workArea.right() + 1) left = workArea.right() + 1 - form.width();
  int32_t top = button.bottom() + 1;
  if (top + form.height() > workArea.bottom() + 1) top = button.top() - form.height();
  return QRect(left, top, form.width(), form.height());
}

IColorChoiceContext& ProgramColorChoiceContext() {
  static TProgramColorChoice context;
  return context;
}

}  // namespace tessarin
