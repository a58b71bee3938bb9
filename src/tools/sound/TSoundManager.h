// TSoundManager.h — decides which sound an event makes and plays it, several at a time.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ISoundEvents.h"
#include "platform/sound/IAudioDevice.h"
#include "tools/sound/SoundEventNames.h"
#include "tools/sound/TAudioStream.h"
#include "tools/sound/TSoundScheme.h"

namespace tessarin {

struct TSoundManagerHooks {
  // The system's sound output, opened on the first sound; nullptr when there is none, and the
  // program then stays silent for the rest of the run.
  std::function<std::unique_ptr<IAudioDevice>()> OpenDevice;
  // True while the key that causes the event is repeating by itself.
  std::function<bool()> KeyRepeating;
  // The folders of the desktop's sound themes; unset: "sounds" in the XDG data folders.
  std::function<std::vector<std::filesystem::path>()> DesktopSoundFolders;
  // On with the switch that runs the program only to convert its settings.
  bool ShutDown = false;
  // A monotonic clock in milliseconds; unset: the system's.
  std::function<int64_t()> Milliseconds;
};

class TSoundManager final : public ISoundEvents {
public:
  // Sounds beyond this many still playing are started only for the priority events.
  static constexpr int32_t MaxOverlapping = 5;

  explicit TSoundManager(TSoundManagerHooks hooks);
  TSoundManager(const TSoundManager&) = delete;
  TSoundManager& operator=(const TSoundManager&) = delete;
  ~TSoundManager() override;

  TSoundSettings& Settings() { return FSettings; }
  // nullptr until the first sound or LoadScheme.
  TSoundScheme* Scheme() const { return FSchemeLoaded ? FScheme.get() : nullptr; }

  // Loads the scheme the settings name; an unusable file asks whether to keep its name.
  void LoadScheme();
  void UnloadScheme();
  void SuppressSounds() { ++FSuppressCount; }
  void ResumeSounds() { --FSuppressCount; }

  // The program's entry: keeps a repeating key from restarting its own sound, then plays.
  void PlayEvent(int32_t event) override;
  // The desktop sound theme's sound of the message type, when it has one.
  void PlayMessageSound(uint32_t type) override;

  // Plays the event's own file, else the scheme's sample, else for a message-box event the
  // desktop's sound of that kind, else nothing.
  void PlayEventSound(int32_t event);
  bool HasEventSound(int32_t event);
  bool KeySoundsEnabled() const { return !FSettings.IsDisabled(SoundEvent::DefaultKey); }
  // Plays a wave file (fileName not empty) or a wave in memory; true when it started (or, with
  // the no-overlap rule, still plays).
  bool PlaySound(const std::filesystem::path& fileName, std::shared_ptr<const std::vector<uint8_t>> wave, int32_t event);
  // The last PlaySound kept its caller waiting longer than typing allows: an output that blocks.
  bool SlowPlay() const { return FSlowPlay; }
  static constexpr int64_t SlowPlayMs = 99;
  // The user's answer to sounds that delay typing: the plain keystroke and Delete sounds go, or
  // with all every sound of the program.
  void DisableBackgroundSounds(bool all);
  // For the next start only: no second sound of this event while one still plays.
  void SetNoOverlapEvent(int32_t event) { FNoOverlapEvent = event; }
  int32_t PlayingCount() const { return int32_t(FPlaying.size()); }
  bool AnyPlaying() const;
  // False once the output failed; the run stays silent then.
  bool OutputUsable() const { return FOutputUsable; }

private:
  void PlayDesktopMessageSound(int32_t event);
  bool StartSound(const std::filesystem::path& fileName, std::shared_ptr<const std::vector<uint8_t>> wave, int32_t event);
  int64_t Now() const;

  struct TPlayingSound {
    std::unique_ptr<TAudioStream> Stream;
    int32_t Event = 0;
  };

  TSoundManagerHooks FHooks;
  int32_t FSuppressCount = 0;
  std::vector<TPlayingSound> FPlaying;
  bool FSchemeLoaded = false;
  std::unique_ptr<TSoundScheme> FScheme;
  TSoundSettings FSettings;
  int32_t FNoOverlapEvent = 0;
  std::unique_ptr<IAudioDevice> FDevice;
  bool FOutputUsable = true;
  bool FSlowPlay = false;
};

// The installed manager, or nullptr.
TSoundManager* SoundManager();
// Borrowed; also installs it as the program's sounds.
void SetSoundManager(TSoundManager* manager);

}  // namespace tessarin
