// SoundRecorder.h — records the program's sound events while it lives.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/ISoundEvents.h"

namespace tessarin::test {

// Records the sound events played while it lives, in place of the sounds installed before.
class TSoundRecorder final : public ISoundEvents {
public:
  TSoundRecorder() : FPrevious(&SoundEvents()) { SetSoundEvents(this); }
  TSoundRecorder(const TSoundRecorder&) = delete;
  TSoundRecorder& operator=(const TSoundRecorder&) = delete;
  ~TSoundRecorder() override { SetSoundEvents(FPrevious); }
  void PlayEvent(int32_t event) override { Events.push_back(event); }
  void PlayMessageSound(uint32_t) override {}
  std::vector<int32_t> Events;

private:
  ISoundEvents* FPrevious;
};

}  // namespace tessarin::test
