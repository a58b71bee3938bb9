#include "document/io/IMessageBoxes.h"

#include "foundation/Errors.h"

namespace tessarin {

namespace {
IMessageBoxes* InstalledBoxes = nullptr;
}  // namespace

IMessageBoxes* MessageBoxes() { return InstalledBoxes; }

void SetMessageBoxes(IMessageBoxes* boxes) { InstalledBoxes = boxes; }

IMessageBoxes& RequireMessageBoxes() {
  if (!InstalledBoxes) throw TNotAvailable("message boxes");
  return *InstalledBoxes;
}

}  // namespace tessarin
