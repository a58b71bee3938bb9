/*
 * Keeps the state in a function-local static, built at the first call and shared by reference.
 */
#include "ui/toolbars/ToolbarCustomizing.h"

namespace tessarin {

TToolbarCustomizingState& ToolbarCustomizing() {
  static TToolbarCustomizingState state;
  return state;
}

}  // namespace tessarin
