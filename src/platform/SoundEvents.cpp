/*
 * Hands out one process-wide sound receiver: the installed one, or a silent default while none is
 * set.
 */
#include "platform/ISoundEvents.h"

namespace tessarin {

namespace {

class TSilentSounds final : public ISoundEvents {
public:
  void PlayEvent(int32_t) override {}
  void PlayMessageSound(uint32_t) override {}
};

TSilentSounds Silence;
ISoundEvents* Installed = nullptr;

}  // namespace

ISoundEvents& SoundEvents() { return Installed ? *Installed : Silence; }

// Only the pointer is kept, so the object must outlive its use here; null brings the silence back.
void SetSoundEvents(ISoundEvents* sounds) { Installed = sounds; }

}  // namespace tessarin
