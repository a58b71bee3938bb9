/*
 * Decides what a colour palette shows for the highlight, font, underline and shading drop-down
 * commands, and what happens when a colour is picked. PaletteSetupFor reads and ApplyChosenColor
 * writes through an IColorChoiceContext, so neither touches the program's globals directly.
 * TProgramColorChoice is the context that joins them to the command manager, the options and the
 * colour manager. With the format brush active, character colours come from and go to the brush
 * instead of the document. PlaceDropDownForm works separately, on rectangles alone.
 */
#include "ui/toolbars/ColorChoice.h"

#include "document/editing/TableQueries.h"
#include "document/layout/SelectionQueries.h"
#include "foundation/FormatRecords.h"
#include "document/model/TDoc.h"
#include "foundation/UndefValue.h"
#include "document/model/TTableRow.h"
#include "foundation/TColorManager.h"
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

// Holds no state: each call looks up the window services, options or palette anew, so it can exist
// before them. While they are missing, queries return neutral values and actions do nothing.
class TProgramColorChoice final : public IColorChoiceContext {
public:
  int32_t MouseTool() override { return Windows() ? Windows()->MouseTool() : MouseTool::Normal; }
  TBrushFormat* BrushFormat() override { return Windows() ? &Windows()->BrushFormat() : nullptr; }
  bool HasSelection() override {
    TDoc* doc = Windows() ? Windows()->ActiveDoc() : nullptr;
    // The qualified name is needed because the member function of the same name hides the free
    // one.
    return doc && tessarin::HasSelection(*doc);
  }
  int32_t CurrentUnderlineKind() override {
    TDoc* doc = Windows() ? Windows()->ActiveDoc() : nullptr;
    // Without a document this is 0, the value ApplyChosenColor takes as no underline.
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
  uint32_t PageBackgroundColor() override { return PaletteColor(TColorItem::PageBackground, 0xFFFFFF); }
  uint32_t AutoTextColor() override { return PaletteColor(TColorItem::AutoText, 0); }
  int32_t LastColor(bool highlight) override {
    if (!OptionsExist()) return AutoColor;
    return highlight ? Options().Internal.HiliteCol : Options().Internal.FontCol;
  }
  const TCharFormat* CurrentFormat() override {
    TDoc* doc = Windows() ? Windows()->ActiveDoc() : nullptr;
    return doc ? &doc->CurCharFormat() : nullptr;
  }
  // Gives the shading the selected cells share, NoShading if there is no document or no usable
  // cell, and UndefValue as soon as two cells differ. Shadings 5, 5 give 5; 5, 7 give UndefValue.
  int32_t CellShading() override {
    TDoc* doc = Windows() ? Windows()->ActiveDoc() : nullptr;
    if (!doc) return NoShading;
    int32_t result = NoShading;
    bool first = true;
    for (const int32_t cellPar : GetSelectedCells(*doc)) {
      if (IsVMergedCell(*doc, cellPar)) continue;  // a cell under a merge shows the merge's shading
      const TTableRow* row = GetTableRow(*doc, cellPar);
      const int32_t cell = GetCellIndex(*doc, cellPar);
      if (!row || cell < 0) continue;
      const int32_t shading = row->Format.Cells[size_t(cell)].Shading;
      // The first flag lets the first cell replace the initial NoShading; without it a shaded
      // first cell would count as a difference.
      if (!first && shading != result) return UndefValue;
      result = shading;
      first = false;
    }
    return result;
  }

private:
  static uint32_t PaletteColor(TColorItem item, uint32_t fallback) {
    return ColorManagerExists() ? uint32_t(ColorManager().ActivePalette().Color(item)) : fallback;
  }
  static ICommandWindows* Windows() { return CommandManagerExists() ? CommandManager().Services().Windows : nullptr; }
};

}  // namespace

TPaletteSetup PaletteSetupFor(int32_t command, IColorChoiceContext& context) {
  TPaletteSetup setup;
  // The brush counts only while its mouse tool is active; otherwise this is null and the current
  // colours come from the last choice or the document.
  const TBrushFormat* brush = context.MouseTool() == MouseTool::FormatBrush ? context.BrushFormat() : nullptr;
  const TCharFormat* current = context.CurrentFormat();
  // With no document there is no format to read, and the automatic colour stands in.
  const auto value = [](const TCharFormat* format, int32_t slot) { return format ? (*format)[slot] : AutoColor; };
  switch (command) {
    case HighlightDropCommand:
      setup.AutomaticShows = context.PageBackgroundColor();
      setup.AutomaticCaption = QStringLiteral("(None)");
      setup.Current = brush ? brush->CharFormat[CharValue::Highlight] : context.LastColor(true);
      break;
    case FontColorDropCommand:
      setup.AutomaticShows = context.AutoTextColor();
      setup.AutomaticCaption = QStringLiteral("Auto");
      setup.Current = brush ? brush->CharFormat[CharValue::FontColor] : context.LastColor(false);
      break;
    case UnderlineColorDropCommand: {
      const int32_t font = value(current, CharValue::FontColor);
      // An automatic underline follows the text, so the automatic entry shows the font colour:
      // 0x0000FF text gives 0x0000FF. An automatic or undefined font colour is no real colour and
      // falls back to the palette's text colour.
      setup.AutomaticShows = font == AutoColor || font == UndefValue ? context.AutoTextColor() : uint32_t(font);
      setup.AutomaticCaption = QStringLiteral("Auto");
      setup.Current = brush ? brush->CharFormat[CharValue::UnderlineColor] : value(current, CharValue::UnderlineColor);
      break;
    }
    case ShadingDropCommand:
      setup.AutomaticShows = context.PageBackgroundColor();
      setup.AutomaticCaption = QStringLiteral("(None)");
      // Shading belongs to cells, not to a character format, so the brush is not asked here.
      setup.Current = context.CellShading();
      break;
    default: break;
  }
  return setup;
}

// Sends the chosen colour to one of two places: into the active format brush, which leaves the
// document alone and returns early, or on to commands. Shading goes to its command whatever the
// mouse tool, and an unknown command does nothing.
void ApplyChosenColor(int32_t command, int32_t color, IColorChoiceContext& context) {
  TBrushFormat* brush = context.MouseTool() == MouseTool::FormatBrush ? context.BrushFormat() : nullptr;
  switch (command) {
    case UnderlineColorDropCommand:
      if (brush) {
        brush->CharFormat[CharValue::UnderlineColor] = color;
        const int32_t kind = brush->CharFormat[CharValue::Underline];
        // A real colour needs an underline to be seen, so a brush with none, or with an undefined
        // kind, gets a single one. An existing kind is kept, and the automatic colour adds none.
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
      // The colour is stored before any command runs, because Execute passes only a command id and
      // no colour.
      context.SetLastColor(highlight, color);
      context.RepaintBars();
      const int32_t ownTool = highlight ? MouseTool::Highlight : MouseTool::FontColor;
      // If the matching mouse tool is not active, the drop-down's own command is run. If it is, a
      // selection gets the selection command, and without a selection only the stored colour and
      // the bars change.
      if (context.MouseTool() != ownTool) context.Execute(command);
      else if (context.HasSelection()) context.Execute(highlight ? HighlightSelectionCommand : ColorSelectionCommand);
      return;
    }
    default: return;
  }
}

// Puts the form below the button with left edges aligned, shifts it left if it would pass the
// right edge, and puts it above the button if it would pass the bottom. In a 1920 x 1080 area at
// the origin, a 200 x 150 form for a 40 x 30 button at (1800, 1040) lands at (1720, 890).
QRect PlaceDropDownForm(const QRect& button, QSize form, const QRect& workArea) {
  int32_t left = button.left();
  // QRect::right() and bottom() name the last pixel inside, so 1 is added to get the real edge.
  if (left + form.width() > workArea.right() + 1) left = workArea.right() + 1 - form.width();
  int32_t top = button.bottom() + 1;
  if (top + form.height() > workArea.bottom() + 1) top = button.top() - form.height();
  return QRect(left, top, form.width(), form.height());
}

IColorChoiceContext& ProgramColorChoiceContext() {
  // One shared object, made on the first call and kept until the program ends; callers must not
  // delete it.
  static TProgramColorChoice context;
  return context;
}

}  // namespace tessarin
