// TCharMap.h — a grid of characters, 16 to a row: the user picks one with the mouse, the keys or
// the wheel, and a magnified copy follows the pick. One grid shows every character of one font;
// a grid with a font per cell shows the favourite symbols, each in its own font.
#pragma once
#include <QFont>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QScrollBar;

namespace tessarin {

// No cell, no code, no range.
constexpr int32_t NoCharCell = int32_t(0x80000000u);

// The subset box's items for codes in ascending order: one per Unicode range the codes touch,
// in their order, the range's row attached; "Specials" (row NoCharCell) last when a code lies
// in no range.
struct TCharSubset {
  std::string Name;
  int32_t Row = 0;
  bool operator==(const TCharSubset&) const = default;
};
std::vector<TCharSubset> CharSubsets(const std::vector<int32_t>& codes);
// The range row of a code as the subset box attaches it (NoCharCell for "Specials").
int32_t CharSubsetRow(int32_t code);

class TCharMap final : public QWidget {
public:
  explicit TCharMap(QWidget* parent = nullptr);

  static constexpr int32_t Columns = 16;

  // A grid with a font per cell (the favourites): fontNames runs beside codes.
  void SetMultiFont(bool multi) { FMultiFont = multi; }
  bool MultiFont() const { return FMultiFont; }
  void SetVisibleRows(int32_t rows);
  int32_t VisibleRows() const { return FVisibleRows; }
  // Loads the font's characters (or the fixed codes when set); the current code stays when the
  // font has it, else the first character becomes current.
  void LoadFont(const std::string& fontName);
  const std::string& FontName() const { return FFontName; }
  // The codes of a grid the owner fills itself (the favourites), with their fonts.
  void SetCodes(std::vector<int32_t> codes, std::vector<std::string> fontNames = {});
  void SetFixedCodes(std::vector<int32_t> codes) { FFixedCodes = std::move(codes); }
  const std::vector<int32_t>& FixedCodes() const { return FFixedCodes; }
  const std::vector<int32_t>& Codes() const { return FCodes; }
  const std::vector<std::string>& FontNames() const { return FFontNames; }
  bool HasUnicodeCmap() const { return FHasUnicodeCmap; }

  int32_t RowCount() const { return FRowCount; }
  int32_t TopRow() const { return FTopRow; }
  int32_t CurrentCode() const { return FCurrentCode; }
  int32_t CurrentIndex() const { return FCurrentIndex; }
  const std::string& CurrentFontName() const { return FCurrentFontName; }
  bool PreviewShown() const { return FPreviewShown; }
  int32_t CellWidth() const { return FCellWidth; }
  int32_t CellHeight() const { return FCellHeight; }

  // Makes a character current; scrollHint is a cell to bring into view too (NoCharCell: none).
  void SelectChar(int32_t code, const std::string& fontName, int32_t scrollHint, bool showPreview);
  // The cell under a point of the grid; with nearest the nearest visible cell when none is.
  int32_t CellAt(QPoint point, bool nearest) const;
  // Clears the selection of a grid that has no codes left.
  void SelectNothing();

  // The current character changed (code or font).
  std::function<void()> OnCurrentChanged;
  // The user worked in this grid (click, key, focus).
  std::function<void()> OnActivated;
  // A double click on a character.
  std::function<void()> OnChosen;
  // Whether the owner's code box shows this grid's current code: its cell is then highlighted,
  // otherwise drawn in the inactive colours.
  std::function<bool()> IsActiveGrid;
  // The hint text of a favourites cell (font and code).
  std::function<QString(int32_t code)> CodeText;

  QSize sizeHint() const override;
  // One tick of dragging past the top or bottom edge with the button held: a row further that way.
  void AutoScrollAt(QPoint point);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void UpdateScrollBar();
  void UpdateSize();
  void ScrollChanged(int value);
  void SelectIndex(int32_t index);
  void UpdatePreview();
  QFont CellFont(int32_t index, int32_t pixelSize) const;

  QScrollBar* FScrollBar;
  QWidget* FPreview;
  class QTimer* FAutoScroll;  // every 150 ms while the button is held
  bool FScrollHandlerOn = true;
  bool FMouseHeld = false;
  bool FMultiFont = false;
  std::string FFontName;
  std::vector<int32_t> FCodes;
  std::vector<std::string> FFontNames;
  std::vector<int32_t> FFixedCodes;
  bool FHasUnicodeCmap = false;
  int32_t FRowCount = 5;
  int32_t FVisibleRows = 5;
  int32_t FTopRow = 0;
  int32_t FCellWidth = 30;
  int32_t FCellHeight = 32;
  int32_t FCurrentCode = 0;
  int32_t FCurrentIndex = 0;
  std::string FCurrentFontName;
  bool FPreviewShown = false;
};

}  // namespace tessarin
