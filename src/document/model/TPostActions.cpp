/*
 * Clears the pending update requests; Caret, ScrollY and ScrollPos keep their old values.
 */
#include "document/model/TPostActions.h"

namespace tessarin {

void TPostActions::Reset() {
  ReLayoutStart = UndefValue;
  RepaintRange = NullRange;
  Selection->Clear();
  ScrollX = UndefValue;
}

}  // namespace tessarin
