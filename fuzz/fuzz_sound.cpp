// Sound schemes are container files the user picks, and waves are files the user names: both may
// be damaged or hostile. The input is read as a scheme (its element tree, then every sample
// unpacked and played through an output that plays nothing) and as a wave played the same way.
// Nothing may crash, hang, walk backwards through the container or allocate without bound.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "document/io/IMessageBoxes.h"
#include "platform/sound/TNullAudioDevice.h"
#include "tools/sound/SoundEventNames.h"
#include "tools/sound/TAudioStream.h"
#include "tools/sound/TSoundScheme.h"

namespace {

class TCancellingBoxes final : public tessarin::IMessageBoxes {
public:
  int32_t ShowMessageBox(const std::u16string&, int32_t, int32_t) override { return tessarin::ModalResult::Cancel; }
  int32_t ShowOptionalMessage(const std::u16string&, int32_t, int32_t) override {
    return tessarin::ModalResult::Cancel;
  }
};

void Play(tessarin::TNullAudioDevice& device, std::shared_ptr<const std::vector<uint8_t>> wave) {
  tessarin::TAudioStream stream(device);
  stream.SetWaveData(std::move(wave));
  stream.Play();
  stream.SetPosition(stream.DataSize() / 2);
  for (int i = 0; i < 4 && stream.Playing(); ++i) device.Advance(stream.BufferSize() / 3 + 1);
  stream.Stop();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tessarin;
  static TCancellingBoxes boxes;
  SetMessageBoxes(&boxes);
  TNullAudioDevice device;
  auto bytes = std::make_shared<const std::vector<uint8_t>>(data, data + size);
  Play(device, bytes);

  static const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("fuzz-sound-" + std::to_string(getpid()) + ".ksm");
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  TSoundScheme scheme(file);
  if (scheme.Valid()) {
    for (const TSoundEventName& entry : SoundEventNames()) {
      if (!scheme.HasEvent(entry.Event)) continue;
      if (auto wave = scheme.GetWave(entry.Event)) Play(device, std::move(wave));
    }
  }
  return 0;
}
