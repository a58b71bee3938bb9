// Kept apart from the bar's widget code: the refresh's band header and the command bars' header
// both name the band positions.
#include "foundation/TOptions.h"
#include "ui/mainwindow/UiRefreshBand.h"
#include "ui/tabbar/DocBarInstall.h"

namespace tessarin {

bool DocBarWanted(int32_t openDocuments, bool hasActiveDoc, bool fullScreen, bool customizing) {
  if (!OptionsExist()) return false;
  TPanelState state;
  state.FullScreen = fullScreen;
  state.Customizing = customizing;
  state.HasActiveDoc = hasActiveDoc;
  state.OpenDocuments = openDocuments;
  return ShowDocBar(Options().View, state);
}

}  // namespace tessarin
