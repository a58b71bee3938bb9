// CommandBarServices.h — what the command bars need from the parts around them: the toolbar
// image strip and the bar colours, and the toolbar settings with the customization state. Both
// are installed once at start-up (InstallCommandBarServices); without them a bar shows no images,
// white colours and no customization, and a change of a toolbar's list raises TNotAvailable.
#pragma once
#include <QColor>
#include <QImage>

#include <cstdint>
#include <vector>

#include "ui/toolbars/BandPosition.h"

class QMenu;
class QWidget;

namespace tessarin {

// The bar colours, as the toolbar images derive them from the layout's background colour.
struct TBarImageColors {
  QColor BackgroundColor{255, 255, 255};  // the layout's own colour; the buttons tint towards it
  float BarDarkness = 0;                  // 1 − (r + g + b) / 765 of that colour
  bool Dark = false;                      // the colour counts as dark: images are lightened
  QColor BarBackground{255, 255, 255};
  QColor Edge{160, 160, 160};
  QColor HotFrame{0, 120, 215};           // frame of a button under the mouse
  QColor PressedInner{0, 84, 153};        // inner frame of a pressed button under the mouse
  int32_t IconBrightness = 1;             // 0-4
};

class IBarImages {
public:
  virtual ~IBarImages() = default;
  // The strip's image of a command, −1 when it has none.
  virtual int32_t ToolbarImageIndex(int32_t command) = 0;
  // The images side by side, ImageSize wide each.
  virtual const QImage& Strip() = 0;
  virtual const TBarImageColors& Colors() = 0;
};

// The command band, the toolbar layouts and the Customize Toolbars dialog, as the bars see them.
class ICommandBarHost {
public:
  virtual ~ICommandBarHost() = default;
  virtual bool CustomizingToolbars() = 0;
  virtual int32_t SelectedToolbar() = 0;  // −1 none
  // The dialog's bar of available commands; nullptr while it is closed.
  virtual QWidget* AvailableBar() = 0;
  virtual int32_t BandPosition() = 0;
  virtual bool Banners() = 0;
  virtual bool ClassicMode() = 0;
  // Until the main window finished starting, buttons are drawn enabled.
  virtual bool StartupDone() = 0;
  // The width of a combo box on a toolbar, by the current layout.
  virtual int32_t ComboBoxWidth(int32_t toolbar, int32_t command) = 0;
  // The toolbar's width from the built-in width table.
  virtual int32_t BuiltInToolbarWidth(int32_t toolbar) = 0;
  // The toolbar's current list: its custom list, else its built-in content (the classic list
  // for the classic toolbar in classic mode).
  virtual std::vector<int32_t> ToolbarCommands(int32_t toolbar) = 0;
  // Stores a changed list as the toolbar's custom list, widens the toolbar to its minimum width
  // when grown, marks the layout customized and rebuilds the dialog at idle time.
  virtual void StoreToolbarCommands(int32_t toolbar, const std::vector<int32_t>& commands, bool grown) = 0;
  // The toolbar manager's menu that a button opens: general, Format Brush, underline, ...
  virtual QMenu* DropDownMenu(int32_t command) = 0;
  virtual void SetBarRows(int32_t toolbar, int32_t rows) = 0;
  virtual void ResetBarRows(int32_t toolbar) = 0;
  // The red edges of the toolbar being customized and of its combo boxes: the least width the
  // toolbar may be dragged to, and what a drag (the new width) or a double click stores.
  virtual int32_t ToolbarMinWidth(int32_t toolbar) = 0;
  // A band at a side is sized as a whole, to at most a third of the main window.
  virtual int32_t ToolBandMaxWidth() = 0;
  virtual void BarEdgeResized(int32_t toolbar, int32_t size) = 0;
  virtual void BarEdgeReset(int32_t toolbar) = 0;
  virtual void ComboEdgeResized(int32_t toolbar, int32_t command, int32_t width) = 0;
  virtual void ComboEdgeReset(int32_t toolbar, int32_t command) = 0;
  // The documents' style lists changed since the bars were last updated: an open Style box
  // takes the new list.
  virtual bool StyleListChanged() { return false; }
};

// Either may be nullptr; both are borrowed and must outlive every bar.
void InstallCommandBarServices(IBarImages* images, ICommandBarHost* host);
IBarImages* BarImages();
ICommandBarHost* CommandBarHost();

}  // namespace tessarin
