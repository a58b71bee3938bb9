// TPostActions.h — what an operation leaves for the update after it: what to lay out again
// and repaint, where the caret and the selection go, and what to scroll into view.
#pragma once
#include <cstdint>

#include "document/model/DocPos.h"
#include "document/model/TCompoundFragment.h"
#include "foundation/UndefValue.h"

namespace tessarin {

class TPostActions {
public:
  TPostActions() : Selection(NewCompoundFragment()) { Reset(); }
  TPostActions(const TPostActions&) = delete;
  TPostActions& operator=(const TPostActions&) = delete;

  // Done at the start of every operation.
  void Reset();

  int32_t ReLayoutStart = UndefValue;  // first page to lay out again; UndefValue none
  // An empty range asks for a repaint of everything, a non-empty one for that range only.
  TDocRange RepaintRange = NullRange;
  TDocPos Caret;
  TFragmentPtr Selection;
  // ScrollX UndefValue: no scroll target. Of ScrollPos only Par and Offset are read.
  int32_t ScrollX = UndefValue;
  int32_t ScrollY = 0;
  TDocPos ScrollPos;
};

}  // namespace tessarin
