/*
 * Holds the single shared hook set, made on first use.
 */
#include "ui/filedialogs/FileDialogHooks.h"

namespace tessarin {

TFileDialogHooks& FileDialogHooks() {
  static TFileDialogHooks hooks;
  return hooks;
}

}  // namespace tessarin
