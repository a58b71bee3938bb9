#include "tools/sound/TSoundManager.h"

#include <algorithm>

#include "document/io/IMessageBoxes.h"
#include "tools/sound/SoundEventNames.h"

namespace tessarin {

namespace {

TSoundManager* InstalledSoundManager = nullptr;

bool IsPriorityEvent(int32_t event) {
  return event == SoundEvent::AutoSave || event == SoundEvent::Misspelled || event == SoundEvent::ZavuzAvev ||
         event == SoundEvent::AutoCorrect || event == SoundEvent::EndOfLineWarning;
}

}  // namespace

TSoundManager::TSoundManager(TSoundManagerHooks hooks) : FHooks(std::move(hooks)) {}

TSoundManager::~TSoundManager() {
  FPlaying.clear();
  FDevice.reset();
  UnloadScheme();
  if (InstalledSoundManager == this) SetSoundManager(nullptr);
}

void TSoundManager::LoadScheme() {
  UnloadScheme();
  SuppressSounds();
  struct TResume {
    TSoundManager& Manager;
    ~TResume() { Manager.ResumeSounds(); }
  } resume{*this};
  FScheme = std::make_unique<TSoundScheme>(FSettings.SchemeFileName);
  if (!FScheme->Valid()) {
    IMessageBoxes* boxes = MessageBoxes();
    const int32_t answer =
        boxes ? boxes->ShowMessageBox(Say("File \"%s\" is corrupted, or is not a valid data plugin.\rDo you wish to "
                                          "retain this data plugin and make another attempt later?",
                                          {FSettings.SchemeFileName}),
                                      MessageKind::Warning, MessageButtons::YesNo)
              : ModalResult::Yes;
    if (answer == ModalResult::No) FSettings.SchemeFileName.clear();
    FScheme = std::make_unique<TSoundScheme>(std::filesystem::path());
  }
  FSchemeLoaded = true;
}

void TSoundManager::UnloadScheme() {
  if (!FSchemeLoaded) return;
  // Sounds still playing keep their own share of the scheme's bytes.
  FScheme.reset();
  FSchemeLoaded = false;
}

void TSoundManager::PlayEvent(int32_t event) {
  if (event == SoundEvent::AutoSave) {
    FNoOverlapEvent = event;
  } else if ((event == SoundEvent::Delete || event == SoundEvent::Copy || event == SoundEvent::Paste ||
              event == SoundEvent::Break) &&
             FHooks.KeyRepeating && FHooks.KeyRepeating()) {
    FNoOverlapEvent = event;
  }
  PlayEventSound(event);
}

void TSoundManager::PlayEventSound(int32_t event) {
  if (FSuppressCount != 0 || FSettings.IsDisabled(event) || FHooks.ShutDown) return;
  if (!FSchemeLoaded) LoadScheme();
  if (!FSchemeLoaded) return;
  const std::string file = FSettings.GetOverrideFile(event);
  if (!file.empty()) {
    PlaySound(file, nullptr, event);
  } else if (FScheme->HasEvent(event)) {
    if (auto wave = FScheme->GetWave(event)) PlaySound({}, std::move(wave), event);
  }
}

bool TSoundManager::HasEventSound(int32_t event) {
  if (!FSchemeLoaded) LoadScheme();
  if (FSettings.IsDisabled(event)) return false;
  return !FSettings.GetOverrideFile(event).empty() || (FScheme && FScheme->HasEvent(event));
}

bool TSoundManager::PlaySound(const std::filesystem::path& fileName, std::shared_ptr<const std::vector<uint8_t>> wave,
                              int32_t event) {
  std::error_code error;
  if (!fileName.empty() && !std::filesystem::exists(fileName, error)) return false;
  const int32_t noOverlap = std::exchange(FNoOverlapEvent, 0);
  if (!FOutputUsable) return false;
  if (!FDevice) {
    if (FHooks.OpenDevice) FDevice = FHooks.OpenDevice();
    if (!FDevice) {
      FOutputUsable = false;
      return false;
    }
  }
  for (size_t i = FPlaying.size(); i-- > 0;) {
    if (FPlaying[i].Stream->Playing()) {
      if (noOverlap != 0 && FPlaying[i].Event == noOverlap) return true;
    } else {
      FPlaying.erase(FPlaying.begin() + std::ptrdiff_t(i));
    }
  }
  if (int32_t(FPlaying.size()) > MaxOverlapping && !IsPriorityEvent(event)) return false;
  auto stream = std::make_unique<TAudioStream>(*FDevice);
  if (!fileName.empty()) {
    if (!stream->LoadFromFile(fileName)) return false;
  } else {
    stream->SetWaveData(std::move(wave));
  }
  // A wave that holds nothing playable is that wave's fault, not the output's.
  if (stream->DataSize() == 0) return false;
  if (!stream->HasBuffer()) return false;
  stream->Play();
  const bool playing = stream->Playing();
  FPlaying.push_back({std::move(stream), event});
  return playing;
}

bool TSoundManager::AnyPlaying() const {
  return std::any_of(FPlaying.begin(), FPlaying.end(), [](const TPlayingSound& sound) { return sound.Stream->Playing(); });
}

TSoundManager* SoundManager() { return InstalledSoundManager; }

void SetSoundManager(TSoundManager* manager) {
  InstalledSoundManager = manager;
  SetSoundEvents(manager);
}

}  // namespace tessarin
