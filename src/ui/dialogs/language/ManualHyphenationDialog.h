// ManualHyphenationDialog.h — one word of a manual hyphenation run, in large letters with the
// break positions the hyphenation engine suggests, where the user clicks the place of the hyphen.
// The position arithmetic is plain code its tests call without a window.
#pragma once
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "controls/FormBases.h"

namespace tessarin {

// Positions count the characters before the break; a break is allowed from leftMin + 1 to
// length - rightMin.
int32_t ClampHyphenPosition(int32_t position, int32_t length, int32_t leftMin, int32_t rightMin);
// The last suggested position in the allowed range, -1 when none is.
int32_t LastSuggestionInRange(const std::vector<int32_t>& positions, int32_t length, int32_t leftMin, int32_t rightMin);
// The boundary a click at x (already less the 4-pixel margin) chooses: the rightmost boundary k
// at or left of x, or k + 1 when that one is nearer. boundaries[k] is the x of boundary k.
int32_t BoundaryAtX(const std::vector<int32_t>& boundaries, int32_t x);
// The word lower-cased with "-" at the positions, as the custom list takes it.
std::string HyphenatedForm(const std::string& word, const std::vector<int32_t>& positions);

class THyphenationBox : public QWidget {
  Q_OBJECT
public:
  THyphenationBox(const std::string& word, int32_t codePage, QWidget* parent = nullptr);
  void SetLimits(int32_t leftMin, int32_t rightMin) {
    FLeftMin = leftMin;
    FRightMin = rightMin;
  }
  void SetSuggestions(std::vector<int32_t> positions);
  const std::vector<int32_t>& Suggestions() const { return FSuggestions; }
  // -1 for none; another value is clamped into the allowed range.
  void SelectPosition(int32_t position);
  int32_t Selected() const { return FSelected; }
  const std::vector<int32_t>& Boundaries() const { return FBoundaries; }
  int32_t Length() const { return int32_t(FText.size()); }
  std::function<void()> OnSelectionChanged;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  QString FText;
  std::vector<int32_t> FBoundaries;
  std::vector<int32_t> FSuggestions;
  int32_t FLeftMin = 0;
  int32_t FRightMin = 0;
  int32_t FSelected = -1;
};

class TManualHyphForm : public TFormEx {
  Q_OBJECT
public:
  TManualHyphForm(const std::string& word, int32_t language, const std::vector<int32_t>& positions, int32_t rightMin,
                  int32_t leftMin, QWidget* parent = nullptr);
  THyphenationBox* Box;
  QLabel* SuggestionsLbl;
  QPushButton* HyphenateBtn;
  QPushButton* DontHyphenateBtn;
  QPushButton* CustomizeBtn;
  QPushButton* CancelBtn;
  void CustomizeClick();
  // Where the form goes: the remembered place of the run, else above the main window's bottom.
  void Place();
  void RememberPlace() const;
  // Forgets the place (a new run of the program; tests).
  static void ForgetPlace();

private:
  void SelectionChanged();
  std::string FWord;
  int32_t FLanguage;
  int32_t FLeftMin;
  int32_t FRightMin;
};

// True when the user chose: position is the break (characters before the hyphen) or -1 for
// Don't Hyphenate; false on Cancel.
bool ShowManualHyphenationDialog(const std::string& word, int32_t language, const std::vector<int32_t>& positions,
                                 int32_t& position, int32_t rightMin, int32_t leftMin, QWidget* parent = nullptr);

}  // namespace tessarin
