// TDlgButtons.h — the row of standard buttons (OK, Cancel, Apply) at the bottom right of a
// dialog, which reports the button clicked and remembers its kind.
#pragma once
#include <QObject>
#include <QPushButton>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace tessarin {

class TDlgButtons;
class TFormEx;

namespace DlgButtonKind {
enum : uint8_t { Ok = 0, Cancel = 1, Apply = 2, None = 255 };
}  // namespace DlgButtonKind

class TDlgButton : public QPushButton {
  Q_OBJECT
public:
  // OK is the default button, Cancel the one Escape and the title-bar close press; OK and Apply
  // end a modal dialog with result 1, Cancel with 2.
  TDlgButton(TDlgButtons& row, uint8_t kind, QWidget* form);
  uint8_t Kind() const { return FKind; }
  int32_t ModalResult() const;

private:
  uint8_t FKind;
};

class TDlgButtons : public QObject {
  Q_OBJECT
public:
  // Owned by the form, whose client area the buttons are placed in. Builds no buttons yet:
  // ScaleAndRebuild or RebuildButtons does.
  explicit TDlgButtons(QWidget* form);

  // Pixels at 96 dpi until scaled.
  int32_t ButtonWidth = 74;
  int32_t ButtonHeight = 22;
  int32_t RightMargin = 8;
  int32_t BottomMargin = 8;
  int32_t ButtonSpacing = 6;
  // One digit per button from left to right, the digit being its kind.
  std::string ButtonIndexes = "01";
  // Called with the clicked button after LastClickedKind is set.
  std::function<void(QObject* sender)> OnClick;

  // nullptr for a kind that is not in the row.
  TDlgButton* Button(uint8_t kind) const { return kind < FButtons.size() ? FButtons[kind] : nullptr; }
  uint8_t LastClickedKind() const { return FLastClickedKind; }

  // Scales the five sizes to the GUI font, then rebuilds.
  void ScaleAndRebuild();
  // Frees the buttons and makes them again from ButtonIndexes, right-aligned at the bottom of
  // the form's current client area; they keep those places when the form is resized later.
  void RebuildButtons();
  // What a press of a button does: records its kind, sets the form's modal result and calls
  // OnClick.
  void ButtonClick(TDlgButton& button);

private:
  QWidget* FForm;
  std::array<TDlgButton*, 3> FButtons{};
  uint8_t FLastClickedKind = DlgButtonKind::None;
};

}  // namespace tessarin
