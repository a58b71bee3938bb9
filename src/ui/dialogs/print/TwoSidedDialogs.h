// TwoSidedDialogs.h — the prompt between the two passes of manual two-sided printing.
#pragma once
#include <cstdint>
#include <string>

#include "tools/print/PrintPlan.h"

class QWidget;

namespace tessarin {

// The prompt's text: load blank sheets (step 0) or turn the printed stack (step 1).
std::u16string TwoSidedPromptText(int32_t step, int32_t sheets, const TTwoSidedPrinterInfo& printer);
// true for OK.
bool ExecuteTwoSidedPrintDialog(const std::string& printer, int32_t sheets, int32_t step,
                                const TTwoSidedPrinterInfo& info, QWidget* parent = nullptr);

}  // namespace tessarin
