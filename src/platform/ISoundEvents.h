// ISoundEvents.h — the sounds that go with the program's events, such as the kind of a message
// box. The program installs its sound manager; a caller never learns whether a sound played.
#pragma once
#include <cstdint>

namespace tessarin {

class ISoundEvents {
public:
  virtual ~ISoundEvents() = default;
  // Program sound events: 1000 warning, 1001 error, 1002 information, 1003 confirmation, ...
  virtual void PlayEvent(int32_t event) = 0;
  // The desktop's sound of a message type: 48 exclamation, 16 hand, 64 asterisk, 32 question.
  virtual void PlayMessageSound(uint32_t type) = 0;
};

// The installed sounds, or a silent stand-in when none is installed.
ISoundEvents& SoundEvents();
// Borrowed; nullptr goes back to silence.
void SetSoundEvents(ISoundEvents* sounds);

}  // namespace tessarin
