// TSoundScheme.h — the user's sound settings and the sound scheme file they name.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tools/sound/TDataPlugin.h"

namespace tessarin {

class TSettingsStorage;

inline constexpr uint32_t SoundSchemeSignature = 0xAFE54C04;
inline constexpr const char* SoundSettingsRoot = "\\Software\\Tessarin Word Processor\\Sounds\\";

struct TSoundOverride {
  std::string WaveFile;
  int32_t Event = -1;
  bool operator==(const TSoundOverride&) const = default;
};

// Which scheme plays, which events stay silent and which events play a wave file of the user's.
class TSoundSettings {
public:
  std::string SchemeFileName;
  std::vector<int32_t> DisabledEvents;
  std::vector<TSoundOverride> Overrides;

  bool operator==(const TSoundSettings&) const = default;

  bool IsDisabled(int32_t event) const;
  void SetDisabled(int32_t event, bool disabled);
  // The override of an event after the sharing rules: every keystroke event uses the entry of
  // the default key, the double click that of the click. Empty when there is none.
  std::string GetOverrideFile(int32_t event) const;
  // The entry stored for exactly this event, or empty.
  std::string ExactOverrideFile(int32_t event) const;
  void SetOverride(int32_t event, const std::string& waveFile);
  void RemoveOverride(int32_t event);

  // The caller has set the store's root path to SoundSettingsRoot.
  void Load(TSettingsStorage& store);
  // Sets the root path for the write and restores it afterwards.
  void Save(TSettingsStorage& store) const;
};

// One "SOUND" element of a scheme: its event and its packed wave, unpacked on first use.
class TSoundSample {
public:
  // Reads the index-th top-level element's event; false when its elements are broken.
  bool Load(TDataPlugin& plugin, int32_t index);
  // The inflated RIFF wave, or nullptr without a wave or when the packed data is damaged (the
  // sample then stays silent instead of failing at every key press).
  std::shared_ptr<const std::vector<uint8_t>> GetWaveData();

  const std::string& EventName() const { return FEventName; }
  int32_t Event() const { return FEvent; }

private:
  std::unique_ptr<TDPElementList> FElements;
  std::shared_ptr<const std::vector<uint8_t>> FWave;
  bool FUnpackFailed = false;
  TDPElement* FWaveElement = nullptr;
  TDataPlugin* FPlugin = nullptr;
  std::string FEventName;
  int32_t FEvent = -1;
};

class TSoundScheme {
public:
  // An empty name gives a valid scheme without sounds. A file that cannot be used has shown its
  // box (TDataPlugin) and leaves the scheme invalid.
  explicit TSoundScheme(const std::filesystem::path& fileName);
  TSoundScheme(const TSoundScheme&) = delete;
  TSoundScheme& operator=(const TSoundScheme&) = delete;
  ~TSoundScheme();

  bool Valid() const { return FValid; }
  int32_t SampleCount() const { return int32_t(FSamples.size()); }
  const TSoundSample& Sample(int32_t index) const { return *FSamples.at(size_t(index)); }
  // The last sample of the event wins; -1 without a plugin or sample.
  int32_t IndexOfEvent(int32_t event) const;
  bool HasEvent(int32_t event) const { return FValid && IndexOfEvent(event) != -1; }
  // Shared so that a sound still playing keeps its bytes after the scheme is gone.
  std::shared_ptr<const std::vector<uint8_t>> GetWave(int32_t event);

private:
  std::vector<std::unique_ptr<TSoundSample>> FSamples;
  std::unique_ptr<TDataPlugin> FPlugin;
  bool FValid = false;
};

// An unpacked wave larger than this is taken as damaged data.
inline constexpr size_t MaxUnpackedWave = 64u << 20;

}  // namespace tessarin
