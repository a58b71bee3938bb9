/*
 * Saves a flag's old value on a stack before changing it, so that nested changes are undone in
 * reverse order.
 */
#include "document/model/TDocState.h"

#include <stdexcept>

namespace tessarin {

void TDocStateFlags::PushValue(uint8_t flag, bool on) {
  // Pushing flag 13 while it is set stores 1 << 16 | 13, which is 65549.
  FStack.push_back(int32_t(FFlags[flag]) << 16 | flag);
  FFlags[flag] = on ? 1 : 0;
}

void TDocStateFlags::Pop() {
  if (FStack.empty()) throw std::logic_error("state flag popped that was not pushed");
  const int32_t entry = FStack.back();
  FStack.pop_back();
  FFlags[size_t(entry & 0xFF)] = uint8_t(entry >> 16);
}

void TDocStateFlags::PopStates(int32_t count) {
  if (count < 0 || count > Depth()) throw std::logic_error("more state flags popped than were pushed");
  for (int32_t i = 0; i < count; ++i) Pop();
}

TPushedState::TPushedState(TDocStateFlags& flags, uint8_t flag, bool on) : FFlags(flags) {
  on ? FFlags.Push(flag) : FFlags.PushOff(flag);
  FDepth = FFlags.Depth();
}

// Does nothing when this guard's entry is already gone, so Pop never meets an empty stack here.
TPushedState::~TPushedState() {
  while (FFlags.Depth() >= FDepth) FFlags.Pop();
}

}  // namespace tessarin
