// ToolbarCustomizing.h — the program-wide state the bars read while the Customize Toolbars
// window is open: that it is open, the toolbar being customized and the one last clicked.
#pragma once
#include <cstdint>

namespace tessarin {

struct TToolbarCustomizingState {
  bool Customizing = false;
  int32_t SelectedToolbar = -1;
  int32_t ClickedToolbar = -1;  // the toolbar last clicked on the band; -1 none
};
TToolbarCustomizingState& ToolbarCustomizing();

}  // namespace tessarin
