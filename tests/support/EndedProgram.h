#pragma once

#include "controls/MessageBoxes.h"
#include "foundation/GuiMetrics.h"

namespace tessarin::test {

// A program run inside a test has ended, but the test process goes on: the ending leaves message
// boxes as plain boxes and the forms scaled to the run's dialog font, and the dialog tests that
// follow in the same process expect real boxes and unscaled forms.
inline void ForgetEndedProgram() {
  SetApplicationTerminating(false);
  SetGUIFontHeight(0);
}

}  // namespace tessarin::test
