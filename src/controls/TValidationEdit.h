// TValidationEdit.h — edits that hold an integer value typed as text: a fixed-point number with
// a unit (" cm") or a list number (roman, letters, note symbols). Dialogs keep measurements as
// integers and never parse text themselves: their OK handlers ask IsValid and let the edit
// explain with ShowInvalidMessage. The text is only a view of Value; an invalid text leaves the
// last valid value in place.
#pragma once
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "controls/ValidationNumbers.h"

class QToolButton;

namespace tessarin {

class TValidationEdit : public QLineEdit {
  Q_OBJECT
public:
  explicit TValidationEdit(QWidget* parent = nullptr);

  int32_t Value() const { return FValue; }
  // Ignored outside Min..Max while RangeCheck is on.
  void SetValue(int32_t value);
  bool Empty() const { return FEmpty; }
  void SetEmpty(bool empty);
  int32_t Min() const { return FMin; }
  int32_t Max() const { return FMax; }
  void SetMin(int32_t min) { FMin = min; }
  void SetMax(int32_t max) { FMax = max; }
  bool RangeCheck() const { return FRangeCheck; }
  void SetRangeCheck(bool on) { FRangeCheck = on; }
  int32_t NrOfDigitsAfterSeparator() const { return FFormat.Digits; }
  void SetNrOfDigitsAfterSeparator(int32_t digits);
  const std::u16string& TailString() const { return FFormat.Tail; }
  void SetTailString(const std::u16string& tail);
  int32_t GetNumberKind() const { return FFormat.Kind; }
  void SetNumberKind(int32_t kind);
  // The locale's decimal separator; taken from the system locale at creation.
  void SetDecimalSeparator(char16_t separator);
  void SetOnTextToValue(std::function<bool(const std::u16string& text, int32_t& value)> parser);

  bool IsValid() const;
  // Brings the edit into view (its tab page to the front), focuses it and says what is wrong.
  void ShowInvalidMessage();
  std::u16string FormatValue(int32_t value) const { return FormatValidationValue(value, FFormat); }
  std::u16string GetNumberText() const;

  // Fires for every change of the text, also for an invalid one.
  std::function<void(QObject* sender)> OnValueChanged;

protected:
  void ShowValue();
  // With the text-change reading off, as while the edit writes its own text.
  void SetTextQuietly(const std::u16string& text);
  bool NotifyChange() const { return FNotifyChange; }
  void SetNotifyChange(bool on) { FNotifyChange = on; }

private:
  void Change();
  void ReadValue();
  std::optional<int32_t> TextValue() const;

  TValidationFormat FFormat;
  int32_t FValue = 0;
  int32_t FMin = 0;
  int32_t FMax = 100;
  bool FEmpty = false;
  bool FRangeCheck = true;
  bool FNotifyChange = true;
};

// Two arrow buttons beside an up-down edit.
class TUpDown : public QWidget {
  Q_OBJECT
public:
  explicit TUpDown(QWidget* parent = nullptr);
  // +1 for the upper button, -1 for the lower.
  std::function<void(int32_t direction)> OnClick;
  QToolButton* UpButton() const { return FUp; }
  QToolButton* DownButton() const { return FDown; }

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  QToolButton* FUp;
  QToolButton* FDown;
};

// A validation edit stepped by the arrow keys, Page Up and Page Down and its up-down buttons.
class TUpDownEdit : public TValidationEdit {
  Q_OBJECT
public:
  explicit TUpDownEdit(QWidget* parent = nullptr);
  ~TUpDownEdit() override;

  int32_t Increment() const { return FIncrement; }
  void SetIncrement(int32_t increment) { FIncrement = increment; }
  // The value cut toward zero to a multiple of the step, then moved by it, within Min..Max in
  // the step's direction. A "+" that the user typed for a relative value stays.
  void StepValue(int32_t step);
  TUpDown* UpDown() const { return FUpDown; }
  // Places the up-down at the edit's right on the edit's parent, as enabled and visible as it.
  void AttachUpDown();

  std::function<void(QObject* sender)> OnStep;

protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

private:
  QPointer<TUpDown> FUpDown;
  int32_t FIncrement = 10;
};

}  // namespace tessarin
