// TLevelTextEdit.h — the one-line editor of a list level's number format. Units 0 to 8 of the
// format stand for the numbers of levels 1 to 9; the editor never shows those codes but the
// number text its owner gives for each, on the level's colour, and edits the format as a row of
// cells, one per character, so that a number is always inserted, moved or deleted whole.
#pragma once
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin {

// The cells, their widths and the scroll position, without a widget: the arithmetic the control
// paints and hit-tests with.
class TLevelTextCells {
public:
  static constexpr int32_t MaxCells = 255;
  // Text starts 3 pixels in and stops 3 pixels before the right edge.
  static constexpr int32_t Margin = 3;

  const std::u16string& Text() const { return FCells; }
  int32_t Count() const { return int32_t(FCells.size()); }
  int32_t Caret() const { return FCaret; }
  int32_t FirstVisible() const { return FFirstVisible; }
  int32_t CellWidth(int32_t index) const { return FWidths.at(size_t(index)); }
  void SetText(std::u16string_view text);
  void SetCaret(int32_t caret);
  void SetControlWidth(int32_t width) { FControlWidth = width; }

  // Measures every cell (0 for an empty text), then moves the first visible cell from first so
  // that the caret is visible and no room is wasted at the end.
  void Refresh(int32_t first, const std::function<int32_t(char16_t)>& measure);
  int32_t VisibleCellCount() const;
  // The caret position a click at x gives: past every visible cell whose middle lies left of x.
  int32_t CellAtX(int32_t x) const;
  // The x of the caret inside the control.
  int32_t CaretX() const;

  // Editing at the caret; false when nothing could be done (the control beeps).
  bool Insert(char16_t character);
  bool Backspace();
  bool Delete();
  // Inserts the characters one by one until one below 32 or the cell limit; the number inserted.
  int32_t Paste(std::u16string_view text);
  bool MoveCaret(int32_t caret);

private:
  std::u16string FCells;
  std::vector<int32_t> FWidths;
  int32_t FFirstVisible = 0;
  int32_t FCaret = 0;
  int32_t FControlWidth = 150;
};

class TLevelTextEdit : public QWidget {
  Q_OBJECT
public:
  explicit TLevelTextEdit(QWidget* parent = nullptr);

  TLevelTextCells& Cells() { return FCells; }
  const TLevelTextCells& Cells() const { return FCells; }
  // Measures and repaints, with first as the wished first visible cell.
  void Refresh(int32_t first);
  // The text shown for a placeholder code and its background (COLORREF).
  std::function<void(int32_t code, uint32_t& color, std::u16string& text)> OnDisplay;
  // After every change of the cells by the user.
  std::function<void()> OnChange;
  // The shown text of a cell: the character itself, or the owner's text for a placeholder.
  std::u16string ShownText(char16_t cell, uint32_t* color = nullptr) const;
  void PasteFromClipboard();

protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void Changed(bool done);
  int32_t TextTop() const;

  TLevelTextCells FCells;
};

}  // namespace tessarin
