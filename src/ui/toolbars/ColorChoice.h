// ColorChoice.h — what a colour chosen from a toolbar's colour drop-down does, by the command
// whose button opened it: in Format Brush mode it goes onto the brush, otherwise it colours the
// selection (or, for the highlighter and the font colour, becomes the pen's colour).
#pragma once
#include <QRect>

#include <QString>

#include <cstdint>

namespace tessarin {

struct TBrushFormat;
struct TCharFormat;

// The parts of the program the choice reaches.
class IColorChoiceContext {
public:
  virtual ~IColorChoiceContext() = default;
  virtual int32_t MouseTool() = 0;
  virtual TBrushFormat* BrushFormat() = 0;      // the Format Brush's format; nullptr without one
  virtual bool HasSelection() = 0;              // in the active document
  virtual int32_t CurrentUnderlineKind() = 0;   // of the active document's current format
  virtual void Execute(int32_t command) = 0;
  virtual void ExecuteWithParam(int32_t command, int32_t value) = 0;
  virtual void SetLastColor(bool highlight, int32_t color) = 0;  // "HiliteCol" / "FontCol"
  virtual void RepaintBars() = 0;
  virtual void RefreshFormatBrush() = 0;
  // What the palette shows before a choice.
  virtual uint32_t PageBackgroundColor() = 0;   // of the active colour palette
  virtual uint32_t AutoTextColor() = 0;
  virtual int32_t LastColor(bool highlight) = 0;
  virtual const TCharFormat* CurrentFormat() = 0;  // the active document's; nullptr without one
  // The shading of the selected cells (or the caret's cell); UndefValue when they differ.
  virtual int32_t CellShading() = 0;
};

// The palette's automatic button (the colour it shows and its caption) and its current colour
// when a command drops it down.
struct TPaletteSetup {
  uint32_t AutomaticShows = 0;
  QString AutomaticCaption;
  int32_t Current = 0;
};
TPaletteSetup PaletteSetupFor(int32_t command, IColorChoiceContext& context);

// The colour drop-down commands: highlight, font colour, underline colour, cell shading.
constexpr int32_t HighlightDropCommand = 704;
constexpr int32_t FontColorDropCommand = 705;
constexpr int32_t UnderlineColorDropCommand = 12150;
constexpr int32_t ShadingDropCommand = 16180;

void ApplyChosenColor(int32_t command, int32_t color, IColorChoiceContext& context);

// Where a form dropped down from a button goes (screen coordinates): under the button from its
// left edge, moved left to stay inside the work area, and above the button when it would pass
// the work area's bottom.
QRect PlaceDropDownForm(const QRect& button, QSize form, const QRect& workArea);

// The context of the running program: the command manager, its windows and the options.
IColorChoiceContext& ProgramColorChoiceContext();

}  // namespace tessarin
