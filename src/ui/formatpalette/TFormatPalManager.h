// TFormatPalManager.h — the Format Palette page of the Control Board: the palette's items as
// samples painted in their own character format, with a check box for popup descriptions and
// buttons that move the highlighted item up or down; the page's commands add, edit, delete,
// apply and restore items.
#pragma once
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/FormatRecords.h"

class QCheckBox;
class QFont;
class QLabel;
class QPainter;
class QListWidget;
class QToolButton;

namespace tessarin {

class TDoc;
class TStyle;

namespace PaletteCmd {
enum : int32_t { Add = 15800, Edit = 15810, EditFont = 15811, EditParagraph = 15812, EditName = 15813,
                 EditHotKey = 15814, Delete = 15820, Restore = 15825, Brush = 15830, Apply = 15835 };
}  // namespace PaletteCmd

// "Popup descriptions" of the palette among the internal flags.
constexpr uint32_t PalettePopupDescriptions = 0x400;

struct TFormatPalHooks {
  std::function<TDoc*()> ActiveDoc;
  std::function<void()> FocusDocument;
  std::function<void()> RequestRefresh;
  // Yes/No; true for Yes.
  std::function<bool(const std::u16string& question)> Confirm;
  std::function<void(const std::u16string& text)> Inform;
  std::function<QWidget*()> DialogParent;
  // Runs a command through the command layer, which checks that it may run.
  std::function<void(int32_t command)> ExecuteCommand;
  // The mouse is the Format Brush.
  std::function<bool()> BrushOn;
  // The brush carries exactly the item's formats.
  std::function<bool(int32_t item)> IsBrushItem;
  // Loads the item's formats into the brush that is on.
  std::function<void(int32_t item)> LoadIntoBrush;
};

// A palette item's name written in its own character format inside a framed white cell; the
// highlighted item's frame is blue. The page's list and the Format Brush drop-down show them so.
// The item the brush carries gets a red triple frame instead.
void PaintPaletteItem(QPainter& painter, const QRect& rect, const TStyle& item, bool highlighted,
                      bool brushMark = false);
// The width the sample of an item needs, written in the base font's place.
int32_t PaletteItemWidth(const TStyle& item, const QFont& base);
// Applies the item's set values to the document's selection, one step per kind of format; false
// when the item sets nothing (or there is no such item).
bool ApplyPaletteItem(TDoc& doc, int32_t item);

class TFormatPalManager final : public QWidget {
  Q_OBJECT
public:
  explicit TFormatPalManager(QWidget* parent, TFormatPalHooks hooks = {});

  // The page updater: refills the list when the palette changed, and sets the arrows.
  void RefreshList();
  int32_t Selected() const { return FSelected; }
  void SetSelected(int32_t row);

  int32_t AddFormat(const TCharFormat* format);
  bool EditItem(int32_t command);
  bool DeleteItem();
  bool RestoreDefaults();
  bool MoveItem(int32_t delta);
  // Applies the item to the document's selection (ApplyPaletteItem); the document window
  // takes the focus.
  bool ApplyItem(TDoc& doc, int32_t item);
  // The item's description for the hint; empty when popup descriptions are off.
  std::u16string ItemHint(int32_t row) const;

  QLabel* Caption;
  QListWidget* List;
  QCheckBox* Descriptions;
  QToolButton* UpButton;
  QToolButton* DownButton;

protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

private:
  void Layout();
  QWidget* DialogParent() const;
  void ItemClick();
  void ItemDoubleClick();
  bool BrushOn() const { return FHooks.BrushOn && FHooks.BrushOn(); }
  friend class TPaletteDelegate;

  TFormatPalHooks FHooks;
  int32_t FSelected = 0;
  bool FFilling = false;
};

}  // namespace tessarin
