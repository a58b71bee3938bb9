/*
 * Holds the sound settings and the samples of a scheme file. TSoundScheme opens the container and
 * makes a TSoundSample of each top-level SOUND element, which holds an EVENT name and a WAVE with
 * zlib-packed data. Loading only locates the waves; GetWave unpacks one on first request and keeps
 * it for later. The samples therefore need the plugin and its open file for as long as they live.
 * TSoundSettings is independent of this and keeps the scheme's name, the disabled events and the
 * user's own wave files.
 */
#include "tools/sound/TSoundScheme.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

#include "foundation/TSettingsStorage.h"
#include "tools/sound/SoundEventNames.h"

namespace tessarin {

namespace {

// A double click uses the override of a click, and the events from DefaultKey to LastKey share
// that of DefaultKey. Disabling has no such sharing and goes by the exact event.
int32_t OverrideSource(int32_t event) {
  if (event == SoundEvent::MouseDoubleClick) return SoundEvent::MouseClick;
  if (event >= SoundEvent::DefaultKey && event <= SoundEvent::LastKey) return SoundEvent::DefaultKey;
  return event;
}

// Inflates a zlib stream read from the element in pieces; nullopt when the data is damaged,
// ends early or grows past MaxUnpackedWave.
std::shared_ptr<const std::vector<uint8_t>> InflateElement(TDPElement& element, TDataPlugin& plugin) {
  constexpr uint32_t Piece = 16384;
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return nullptr;
  // Frees the inflate state on each of the returns below; it is created only after inflateInit
  // succeeded.
  struct TEnd {
    z_stream& Stream;
    ~TEnd() { inflateEnd(&Stream); }
  } end{stream};
  auto wave = std::make_shared<std::vector<uint8_t>>();
  std::vector<uint8_t> input(Piece);
  std::vector<uint8_t> output(Piece);
  uint32_t position = element.DataStart();
  int result = Z_OK;
  while (result != Z_STREAM_END) {
    if (stream.avail_in == 0) {
      // An element of 40000 bytes is read as 16384, 16384 and 7232. Running out of input before
      // the stream's end marker means the data was cut short, and the return also keeps the loop
      // from spinning.
      const uint32_t count = std::min(Piece, element.DataEnd() - position);
      if (count == 0) return nullptr;
      plugin.Seek(position);
      plugin.Read(input.data(), count);
      position += count;
      stream.next_in = input.data();
      stream.avail_in = count;
    }
    stream.next_out = output.data();
    stream.avail_out = Piece;
    result = inflate(&stream, Z_NO_FLUSH);
    if (result != Z_OK && result != Z_STREAM_END) return nullptr;
    const size_t produced = Piece - stream.avail_out;
    // Tested before the bytes are added, so a small element that expands enormously cannot take
    // more memory than the limit plus one piece.
    if (wave->size() + produced > MaxUnpackedWave) return nullptr;
    wave->insert(wave->end(), output.begin(), output.begin() + std::ptrdiff_t(produced));
  }
  return wave;
}

}  // namespace

bool TSoundSettings::IsDisabled(int32_t event) const {
  return std::find(DisabledEvents.begin(), DisabledEvents.end(), event) != DisabledEvents.end();
}

void TSoundSettings::SetDisabled(int32_t event, bool disabled) {
  // Leaving when nothing changes keeps an event from being listed twice.
  if (disabled == IsDisabled(event)) return;
  if (disabled)
    DisabledEvents.push_back(event);
  else
    std::erase(DisabledEvents, event);
}

std::string TSoundSettings::GetOverrideFile(int32_t event) const { return ExactOverrideFile(OverrideSource(event)); }

std::string TSoundSettings::ExactOverrideFile(int32_t event) const {
  for (const TSoundOverride& entry : Overrides)
    if (entry.Event == event) return entry.WaveFile;
  return {};
}

void TSoundSettings::SetOverride(int32_t event, const std::string& waveFile) {
  // The lookup returns the first match, so an old entry left in place would hide the new one.
  RemoveOverride(event);
  Overrides.push_back({waveFile, event});
}

void TSoundSettings::RemoveOverride(int32_t event) {
  std::erase_if(Overrides, [event](const TSoundOverride& entry) { return entry.Event == event; });
}

void TSoundSettings::Load(TSettingsStorage& store) {
  // The root path is not set here, unlike in Save, so the caller must have the store at the sound
  // settings already.
  store.OpenSection("General Settings");
  SchemeFileName = store.ReadString("SoundScheme", "");
  store.OpenSection("Disabled Events");
  DisabledEvents.clear();
  const int32_t disabledCount = store.ReadInteger("Count", 0, INT32_MAX, 0);
  for (int32_t i = 0; i < disabledCount; ++i) {
    const std::string name = std::to_string(i);
    // A count larger than the values written says nothing about the missing ones.
    const int32_t event = store.ReadInteger(name, 0, INT32_MAX, -1);
    if (event < 0) break;
    DisabledEvents.push_back(event);
  }
  store.OpenSection("Overrides");
  Overrides.clear();
  const int32_t overrideCount = store.ReadInteger("Count", 0, INT32_MAX, 0);
  for (int32_t i = 0; i < overrideCount; ++i) {
    const std::string name = std::to_string(i);
    const int32_t event = store.ReadInteger(name, 0, INT32_MAX, -1);
    const std::string wave = store.ReadString("Wav" + name, "");
    // The list ends at the first number that has neither value. An event without a wave file is
    // skipped, and the numbers after it are still read.
    if (event < 0 && wave.empty()) break;
    if (!wave.empty()) Overrides.push_back({wave, event});
  }
}

void TSoundSettings::Save(TSettingsStorage& store) const {
  const std::string previousRoot = store.RootPath();
  store.SetRootPath(SoundSettingsRoot);
  store.OpenSection("General Settings");
  store.WriteString("SoundScheme", SchemeFileName);
  store.OpenSection("Disabled Events");
  store.WriteInteger("Count", int32_t(DisabledEvents.size()));
  // Numbered from 0 without gaps, as Load stops at a missing number. Nothing is deleted here, and
  // Count limits what is read back.
  for (size_t i = 0; i < DisabledEvents.size(); ++i) store.WriteInteger(std::to_string(i), DisabledEvents[i]);
  store.OpenSection("Overrides");
  store.WriteInteger("Count", int32_t(Overrides.size()));
  for (size_t i = 0; i < Overrides.size(); ++i) store.WriteInteger(std::to_string(i), Overrides[i].Event);
  for (size_t i = 0; i < Overrides.size(); ++i) store.WriteString("Wav" + std::to_string(i), Overrides[i].WaveFile);
  store.SetRootPath(previousRoot);
}

bool TSoundSample::Load(TDataPlugin& plugin, int32_t index) {
  FPlugin = &plugin;
  try {
    const TDPElement& sound = plugin.Elements()->Item(index);
    // The sample's data is itself a chain of elements, walked with offsets that still count from
    // the start of the file.
    FElements = std::make_unique<TDPElementList>(sound.DataStart(), sound.DataEnd(), plugin);
    FEventName = FElements->ReadString("EVENT", "");
    FEvent = FindSoundEvent(FEventName);
    if (FEvent != -1) {
      FWaveElement = FElements->Find("WAVE");
      // A sample with an unknown event or no wave is kept with event -1 and does not make the load
      // fail; only a broken element chain does.
      if (!FWaveElement) FEvent = -1;
    }
    return true;
  } catch (const TDataPluginError&) {
    FElements.reset();
    FWaveElement = nullptr;
    return false;
  }
}

std::shared_ptr<const std::vector<uint8_t>> TSoundSample::GetWaveData() {
  // A failed attempt is remembered as well, so a damaged wave is not read and inflated again at
  // each event. The result is shared, so a stream can go on using it after the scheme is gone.
  if (FWave || FUnpackFailed || !FWaveElement) return FWave;
  try {
    FWave = InflateElement(*FWaveElement, *FPlugin);
  } catch (const TDataPluginError&) {
    FWave.reset();
  }
  FUnpackFailed = !FWave;
  return FWave;
}

TSoundScheme::TSoundScheme(const std::filesystem::path& fileName) {
  if (fileName.empty()) {
    FValid = true;
    return;
  }
  FPlugin = std::make_unique<TDataPlugin>();
  if (!FPlugin->Open(ResolveDataPluginPath(fileName), SoundSchemeSignature)) return;
  TDPElementList& elements = *FPlugin->Elements();
  for (int32_t i = 0; i < elements.Count(); ++i) {
    if (elements.Item(i).Name() != "SOUND") continue;
    FSamples.push_back(std::make_unique<TSoundSample>());
    // One broken SOUND element makes the whole scheme invalid, as FValid is set only after the
    // loop. Elements with other names are ignored.
    if (!FSamples.back()->Load(*FPlugin, i)) return;
  }
  FValid = true;
}

TSoundScheme::~TSoundScheme() {
  // The samples hold pointers to the plugin, so they are released before it.
  FSamples.clear();
  FPlugin.reset();
}

int32_t TSoundScheme::IndexOfEvent(int32_t event) const {
  if (!FPlugin) return -1;
  // Searching from the end makes the last sample win when several name the same event.
  for (int32_t i = SampleCount() - 1; i >= 0; --i)
    if (FSamples[size_t(i)]->Event() == event) return i;
  return -1;
}

std::shared_ptr<const std::vector<uint8_t>> TSoundScheme::GetWave(int32_t event) {
  const int32_t index = IndexOfEvent(event);
  if (index < 0) return nullptr;
  return FSamples[size_t(index)]->GetWaveData();
}

}  // namespace tessarin
