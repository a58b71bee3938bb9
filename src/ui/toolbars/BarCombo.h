// BarCombo.h — the combo boxes of the command bars that carry the parameter commands Zoom,
// Style, Outline level, Font and Font size, and the items they list.
#pragma once
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

#include "controls/TAdvComboBox.h"
#include "ui/toolbars/SizingEdge.h"

namespace tessarin {

class TDoc;
struct TBrushFormat;

// An item's text and the value it stands for.
using TComboItems = std::vector<std::pair<QString, int32_t>>;

// "Body text" (9), then "Level 1" to "Level 9" (0 to 8).
TComboItems OutlineLevelItems();
// The zoom choices of a view mode (0 Print Layout, 1 Draft, 2 Draft wrapped to the window):
// the percentages, then the page fits of the mode (in units of 65536).
TComboItems ZoomBoxItems(int32_t viewMode);
// A font size in half points as the box shows it: 21 is "10.5".
QString FontSizeText(int32_t halfPoints);
// The font sizes of the options (half points).
TComboItems FontSizeItems(const std::vector<int32_t>& halfPoints);

// What the boxes show for a document: the Format Brush's format in its mode (brush not null),
// else the selection's; empty, or −1, when the value is mixed, only a table-row end is selected,
// or there is no document.
QString StyleBoxText(TDoc* doc, const TBrushFormat* brush);
int32_t OutlineLevelAtSelection(TDoc* doc);
QString FontBoxText(TDoc* doc, const TBrushFormat* brush);
QString FontSizeBoxText(TDoc* doc, const TBrushFormat* brush);

class TCommandBarComboBox;
// Content updates, run by the bar at each refresh of the user interface.
void UpdateZoomBox(TCommandBarComboBox& box, TDoc* doc);
void UpdateStyleBox(TCommandBarComboBox& box, TDoc* doc, const TBrushFormat* brush);
void UpdateOutlineLevelBox(TCommandBarComboBox& box, TDoc* doc);
void UpdateFontBox(TCommandBarComboBox& box, TDoc* doc, const TBrushFormat* brush);
void UpdateFontSizeBox(TCommandBarComboBox& box, TDoc* doc, const TBrushFormat* brush);
// Dispatches by the box's command, with the active document and the Format Brush of the
// command manager's windows.
void UpdateComboBoxContent(TCommandBarComboBox& box);

class TCommandBarComboBox : public TAdvComboBox {
  Q_OBJECT
public:
  explicit TCommandBarComboBox(QWidget* parent = nullptr);

  int32_t Tag = 0;        // the parameter command
  int32_t ListIndex = 0;  // the entry in the list that built the bar
  bool Dragging = false;
  // What the open list gets beyond its widest item; none while it shows only the command name.
  int32_t ExtraListWidth = 0;

  void showPopup() override;

  void SetItems(const TComboItems& items);
  bool HasItems(const TComboItems& items) const;
  // Fills the box for its command, as far as the lists exist now (fonts, font sizes, outline
  // levels); the style and zoom lists follow the active document.
  void FillForCommand();
  // Shows only the command's name, for the customization and the list of available commands;
  // such a box runs nothing.
  void ShowCommandName(const QString& name);
  bool ShowsCommandName() const { return FNameOnly; }

protected:
  void focusInEvent(QFocusEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  // The right side is a red edge while the box's toolbar is customized.
  bool OnWidthEdge(QPoint point) const;

  TSizingEdgeDrag FWidthDrag;
  QPoint FPressPoint;
  bool FPressed = false;
  bool FNameOnly = false;
};

}  // namespace tessarin
