// ToolbarManager.h — the owner of the two toolbar layouts and of the menus that drop down from
// toolbar buttons. The menus are filled the moment they open, from the command of the button that
// opened them. It also answers the command bars' questions about the current layout.
#pragma once
#include <QMenu>
#include <QPointer>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/toolbars/ColorChoice.h"
#include "ui/toolbars/CommandBarServices.h"
#include "ui/toolbars/DropDownContents.h"
#include "ui/toolbars/QuickTables.h"
#include "ui/toolbars/ToolbarLayouts.h"

class QAction;
class QWidget;

namespace tessarin {

class IColorChoiceContext;
class IDateLocale;
class TCommandBar;
class TCommandBarBand;

// What the manager takes from the main window and from subsystems it does not own; a missing
// hook answers as a program without that part would.
struct TToolbarManagerHooks {
  std::function<uint8_t()> ToolbarStyle;        // default: the option "ToolbarStyle"
  std::function<bool()> CustomizingToolbars;
  std::function<int32_t()> SelectedToolbar;
  std::function<QWidget*()> AvailableBar;
  std::function<int32_t()> BandPosition;
  std::function<int32_t()> MainClientWidth;     // a band at a side takes at most a third of it
  std::function<bool()> StartupDone;
  std::function<void()> ToolbarsCustomized;     // rebuild the Customize Toolbars dialog at idle
  std::function<bool()> StyleListChanged;       // since the bars' last update
  std::function<void(int32_t event)> PlaySound;
  // 704, 705, 12150 and 16180 drop the colour palette down under the opening button.
  // The palette then calls ColorChosen with the colour picked; HideColorPalette closes it.
  // setup: the automatic button and current colour; PlaceDropDownForm places the palette.
  std::function<void(int32_t command, QWidget* opener, const TPaletteSetup& setup)> DropColorPalette;
  std::function<void()> HideColorPalette;
  IColorChoiceContext* ColorChoice = nullptr;   // default: the running program's
  std::function<std::vector<QString>()> ClipboardHistory;  // default: the clipboard manager's
  std::function<void(int32_t index)> PasteHistoryItem;     // default: the manager pastes through command 3360
  std::function<std::vector<std::filesystem::path>(bool pictures)> InsertedFiles;
  std::function<void(const std::filesystem::path& file)> PasteFile;  // into the command document
  std::function<int32_t()> CurrentLanguage;     // at the active document's selection
  std::function<const IDateLocale*()> DateLocale;
  std::function<int32_t()> CurrentUnderlineKind;
  std::function<void(int32_t kind, QAction& item)> DecorateUnderlineItem;  // its sample picture
  // The menus whose contents other parts own: they fill the menu and answer true. Without it the
  // manager fills the Format Palette, list gallery and column preset menus itself.
  std::function<bool(int32_t command, QMenu& menu)> FillOwnMenu;
  // A Format Brush item chosen: applied to the selection while the brush is off and text is
  // selected, else loaded onto the brush (which turns the brush on).
  std::function<void(int32_t item)> ApplyPaletteItem;
  std::function<void(int32_t item)> PickUpPaletteFormat;
  // A list gallery item chosen: the gallery's entry of that kind (-1 no list) for the time of its
  // command; default: through the program's gallery and command manager.
  std::function<void(int32_t command, int32_t entry)> ChooseGalleryEntry;
  // A Quick Table's menu picture; default: its first page painted by a document previewer.
  std::function<QImage(const std::filesystem::path& file)> RenderQuickTable;
  std::function<std::chrono::system_clock::time_point()> Now;
  std::function<QRect()> WorkArea;
  // The Customize Toolbars window's answers to the red edges and the rows handle of the bars;
  // without it the edges store nothing. currentWidth: the toolbar's width by its layout.
  struct TEdgeHooks {
    std::function<void(int32_t toolbar, int32_t size, int32_t currentWidth)> BarResized;
    std::function<void(int32_t toolbar, int32_t currentWidth)> BarReset;
    std::function<void(int32_t toolbar, int32_t command, int32_t width)> ComboResized;
    std::function<void(int32_t toolbar, int32_t command)> ComboReset;
    std::function<void(int32_t toolbar, int32_t rows)> SetRows;
    std::function<void(int32_t toolbar)> ResetRows;
  } Edges;
};

class TToolbarManager final : public ICommandBarHost {
public:
  explicit TToolbarManager(TToolbarManagerHooks hooks = {});
  ~TToolbarManager() override;
  TToolbarManager(const TToolbarManager&) = delete;
  TToolbarManager& operator=(const TToolbarManager&) = delete;

  TToolbarSettings& ToolBandLayout() { return *FToolBand; }
  TToolbarSettings& ClassicLayout() { return *FClassic; }
  TToolbarSettings& CurrentSettings();
  int32_t CurrentCommand() const { return FCurrentCommand; }

  // Once the main window exists: the six menus, owned by it.
  void CreateMenus(QWidget& mainWindow);
  QMenu* GenericMenu() const { return FGeneric; }
  QMenu* FormatBrushMenu() const { return FFormatBrush; }
  QMenu* ColumnsMenu() const { return FColumns; }
  QMenu* QuickTablesMenu() const { return FQuickTables; }
  QMenu* UnderlineMenu() const { return FUnderline; }
  QMenu* LanguageMenu() const { return FLanguage; }
  // Fills the menu about to open; the opening control's Tag is the menu's "popupComponent".
  void DropDownMenuPopup(QMenu& menu);
  // A colour picked in the palette that the current command dropped down.
  void ColorChosen(int32_t color);

  // The 30 bars of the band, built from the current layout (the band's owner keeps them).
  void CreateBandBars(TCommandBarBand& band, bool extHints);
  void RebuildBandBar(TCommandBarBand& band, int32_t index);

  // ICommandBarHost
  bool CustomizingToolbars() override;
  int32_t SelectedToolbar() override;
  QWidget* AvailableBar() override;
  int32_t BandPosition() override;
  bool Banners() override;
  bool ClassicMode() override;
  bool StartupDone() override;
  int32_t ComboBoxWidth(int32_t toolbar, int32_t command) override;
  int32_t BuiltInToolbarWidth(int32_t toolbar) override;
  std::vector<int32_t> ToolbarCommands(int32_t toolbar) override;
  void StoreToolbarCommands(int32_t toolbar, const std::vector<int32_t>& commands, bool grown) override;
  QMenu* DropDownMenu(int32_t command) override;
  void SetBarRows(int32_t toolbar, int32_t rows) override;
  void ResetBarRows(int32_t toolbar) override;
  int32_t ToolbarMinWidth(int32_t toolbar) override;
  int32_t ToolBandMaxWidth() override;
  // The width the toolbar takes: its stored width, never below its least width.
  int32_t ToolbarWidth(int32_t toolbar);
  void BarEdgeResized(int32_t toolbar, int32_t size) override;
  void BarEdgeReset(int32_t toolbar) override;
  void ComboEdgeResized(int32_t toolbar, int32_t command, int32_t width) override;
  void ComboEdgeReset(int32_t toolbar, int32_t command) override;
  bool StyleListChanged() override { return FHooks.StyleListChanged && FHooks.StyleListChanged(); }

  // The width queries' view of the bar metrics.
  static TBarMeasures Measures();

private:
  void LoadResource(QMenu& menu, const char* name);
  void AddItems(QMenu& menu, const std::vector<TMenuDropItem>& items, const std::function<void(int32_t tag)>& click,
                int32_t at = -1);
  void FillLanguages();
  void FillUnderline();
  void FillKeyboardLayouts(QMenu& menu);
  void FillDateTimes(QMenu& menu, bool dates);
  void FillInsertedFiles(QMenu& menu, bool pictures);
  void FillClipboardHistory(QMenu& menu);
  void FillQuickTables();
  void FillFormatBrush(QMenu& menu);
  void FillListGallery(QMenu& menu, int32_t command);
  // The room below and above the button that opened the menu, within the work area.
  void RoomBesideOpener(int32_t& below, int32_t& above) const;
  QRect WorkArea() const;

  TToolbarManagerHooks FHooks;
  int32_t FCurrentCommand = 0;
  std::unique_ptr<TToolbarSettings> FToolBand;
  std::unique_ptr<TToolbarSettings> FClassic;
  QPointer<QMenu> FGeneric;
  QPointer<QMenu> FFormatBrush;
  QPointer<QMenu> FColumns;
  QPointer<QMenu> FQuickTables;
  QPointer<QMenu> FLanguage;
  QPointer<QMenu> FUnderline;
  TQuickTablePreviews FQuickTablePreviews;

public:
  const TQuickTablePreviews& QuickTablePreviews() const { return FQuickTablePreviews; }
  // The pictures are painted in the colours of their day: after the options changed, the next
  // opening paints them anew.
  void ClearQuickTables() { FQuickTablePreviews.Clear(); }
};

// The resource of the generic menu for a command; nullptr for commands built on the spot.
const char* DropDownMenuResource(int32_t command);

}  // namespace tessarin
