// TAdvComboBox.h — the combo box of the command bars: the arrow keys open the list instead of
// changing the selection, only a choice from the list counts as a change, opening the list plays
// its sound; and the companion window that shows a picture of the highlighted item beside the
// open list (a font sample, for example).
#pragma once
#include <QPointer>
#include <QWidget>

#include <functional>

#include "controls/WideControls.h"

namespace tessarin {

class TAdvComboBox : public TComboBoxW {
  Q_OBJECT
public:
  explicit TAdvComboBox(QWidget* parent = nullptr);

  void showPopup() override;
  void hidePopup() override;

  // The user chose an item from the list (not while moving through it).
  std::function<void(QObject* sender)> OnChange;
  std::function<void(QObject* sender)> OnDropDown;
  std::function<void(QObject* sender)> OnCloseUp;

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  bool FDropped = false;
};

// The hint's left edge: beside the open list, or left of the combo box when it would cross the
// screen's right edge and the combo box stands in the right half of the screen.
int32_t ComboHintLeft(int32_t comboLeft, int32_t comboWidth, int32_t listWidth, int32_t hintWidth,
                      int32_t screenLeft, int32_t screenWidth);
// What the hint stands on: the colour scheme's page background, as the samples would stand in the
// text; the palette's tip colour while there is no colour manager.
QColor ComboHintBackground(const QPalette& fallback);

class TComboBoxHint : public QWidget {
  Q_OBJECT
public:
  using TPaintHint = std::function<void(QPainter& painter, const QRect& area, int32_t index)>;
  // Hooks the combo box's drop-down (shows the hint) and close-up (hides it).
  TComboBoxHint(TAdvComboBox& comboBox, int32_t width, int32_t height, TPaintHint paintHint);
  int32_t ShownIndex() const { return FShownIndex; }
  void ShowHint();
  void HideHint();
  // The highlighted item of the open list; a different one repaints the hint.
  void Highlight(int32_t index);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QPointer<TAdvComboBox> FComboBox;
  TPaintHint FPaintHint;
  int32_t FShownIndex = -1;
  int32_t FHintWidth, FHintHeight;
  QMetaObject::Connection FHighlight;
};

}  // namespace tessarin
