// Calculator.h — evaluating the arithmetic in selected text: sums, products, brackets, implicit
// multiplication, percentages and currency words; the total of all selected paragraph parts goes
// to the clipboard with the currency mark the expressions used. Nothing in the document changes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin {

class IClipboard;
class TDoc;

// What one evaluation found besides its value. Positions are into the evaluated text.
struct TCalcState {
  std::string Error;  // empty: no error
  int32_t ErrorPos = 0;
  int32_t ErrorLength = 0;
  std::vector<int32_t> Currencies;  // the numbers of the currency words met, in order
  bool TwoDecimals = false;         // a number was written with two decimals
};

// 8-bit (Western) text; '.' and ',' both stand for the decimal separator.
bool EvaluateExpression(std::string_view text, long double& value, TCalcState& state);
// The total as the clipboard gets it, with the currency mark of the words met.
std::u16string FormatCalculation(long double total, const TCalcState& state);

extern const char* const CalculationErrorText;  // "Calculation error: %s."
extern const char* const NoExpressionSelectedText;
extern const char* const NoExpressionDetectedText;
extern const char* const NeedsSelectionText;
constexpr int32_t DetectExpressionMessage = 34;

// The command: evaluates the selected parts and puts their total on the clipboard; without a
// selection offers to find an expression around the caret and select it. False when nothing
// went to the clipboard.
bool CalculateExpression(TDoc& doc, IClipboard& clipboard);
// Selects the longest calculable text around the caret; false when there is none.
bool DetectExpression(TDoc& doc);

}  // namespace tessarin
