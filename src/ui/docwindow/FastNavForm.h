// FastNavForm.h — the small "Fast Navigation" window: a digit key or one of ten buttons marks the
// caret's place in the active document for Ctrl and that digit, or takes an existing mark away.
#pragma once
#include <QAbstractButton>


#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "controls/FormBases.h"

class QLabel;

namespace tessarin {

class TDoc;

// What the window asks of the program around it.
struct TFastNavHooks {
  // The document a new mark goes into (nullptr: none).
  std::function<TDoc*()> ActiveDoc;
  // Whether a document a slot names is still open; without it every one counts as open.
  std::function<bool(const TDoc*)> DocOpen;
  // Hints name documents with their folders.
  bool FullPaths = false;
};

// The digit a button stands for: the buttons show 1 to 9, then 0.
int32_t FastNavButtonDigit(int32_t index);
// A button's hint for a marked place: the document's name, where the mark is (the page in Print
// Layout, else the paragraph), and how to remove it.
std::u16string FastNavHint(const std::u16string& docName, bool printLayout, int32_t number);
// Empties the slots whose documents were closed or whose marks are gone.
void ValidateFastNavMarks(const std::function<bool(const TDoc*)>& docOpen);

// One digit button, painted in the marked or the empty colour.
class TFastNavButton final : public QAbstractButton {
public:
  TFastNavButton(int32_t digit, QWidget* parent);
  int32_t Digit() const { return FDigit; }
  bool Marked() const;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  int32_t FDigit;
};

class TFastNavForm final : public TFormEx {
public:
  explicit TFastNavForm(TFastNavHooks hooks, QWidget* parent = nullptr);

  void UpdateButtonHints();
  // Sets the digit's mark in the active document and closes, or removes its mark and stays.
  void ToggleMark(int32_t digit);
  TFastNavButton* Button(int32_t digit) const;

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  TFastNavHooks FHooks;
  QLabel* FLabel = nullptr;
  std::array<TFastNavButton*, 10> FButtons{};
};

// Makes the window, fills its hints, shows it modally and frees it.
void OpenFastNavigation(const TFastNavHooks& hooks, QWidget* parent);

}  // namespace tessarin
