// QtAudioDevice.h — the sound output on the system's sound server through Qt Multimedia.
#pragma once
#include <memory>

#include "platform/sound/IAudioDevice.h"

namespace tessarin {

// The default output of the sound server, or nullptr when the system has none (no server, no
// device); the caller then stays silent.
std::unique_ptr<IAudioDevice> OpenQtAudioDevice();

}  // namespace tessarin
