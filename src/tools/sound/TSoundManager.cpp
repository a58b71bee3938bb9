/*
 * Turns program events into sounds. PlayEvent applies the rule for repeating keys, PlayEventSound
 * picks the source, PlaySound measures the time taken, and StartSound opens the output if needed
 * and adds a TAudioStream to FPlaying. Message sounds of the desktop theme join the same path at
 * PlaySound. The scheme and the output device are both opened on first use, and once the device
 * fails to open no further attempt is made. Finished streams stay in FPlaying until a later start
 * sweeps them out.
 */
#include "tools/sound/TSoundManager.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>

#include "document/io/IMessageBoxes.h"
#include "tools/sound/SoundEventNames.h"

namespace tessarin {

namespace {

// Borrowed, not owned; the manager's destructor clears it if it is still the installed one.
TSoundManager* InstalledSoundManager = nullptr;

bool IsPriorityEvent(int32_t event) {
  return event == SoundEvent::AutoSave || event == SoundEvent::Misspelled || event == SoundEvent::ZavuzAvev ||
         event == SoundEvent::AutoCorrect || event == SoundEvent::EndOfLineWarning;
}

// "sounds" in the XDG data folders, the user's first.
std::vector<std::filesystem::path> XdgSoundFolders() {
  std::vector<std::filesystem::path> folders;
  const char* home = std::getenv("HOME");
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && *data) folders.push_back(std::filesystem::path(data) / "sounds");
  else if (home && *home) folders.push_back(std::filesystem::path(home) / ".local" / "share" / "sounds");
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  // Empty entries are skipped, so "/opt/share::/usr/share" gives two folders.
  std::istringstream list(dirs && *dirs ? dirs : "/usr/local/share:/usr/share");
  for (std::string dir; std::getline(list, dir, ':');)
    if (!dir.empty()) folders.push_back(std::filesystem::path(dir) / "sounds");
  return folders;
}

// The message-box event of a message type (the icon types of the message boxes); 0 for none.
int32_t MessageEventOfType(uint32_t type) {
  switch (type) {
    case 48: return SoundEvent::WarningMsg;
    case 16: return SoundEvent::ErrorMsg;
    case 64: return SoundEvent::InformationMsg;
    case 32: return SoundEvent::ConfirmationMsg;
    default: return 0;
  }
}

}  // namespace

TSoundManager::TSoundManager(TSoundManagerHooks hooks) : FHooks(std::move(hooks)) {}

TSoundManager::~TSoundManager() {
  // The streams refer to the device and stop their buffers when destroyed, so they must go first.
  // Left to member order, the device would be destroyed before them.
  FPlaying.clear();
  FDevice.reset();
  UnloadScheme();
  if (InstalledSoundManager == this) SetSoundManager(nullptr);
}

void TSoundManager::LoadScheme() {
  UnloadScheme();
  // FSchemeLoaded is still false while the question below is shown, so a sound event raised
  // meanwhile would load the scheme again. The guard object lifts the suppression on every way
  // out, exceptions included.
  SuppressSounds();
  struct TResume {
    TSoundManager& Manager;
    ~TResume() { Manager.ResumeSounds(); }
  } resume{*this};
  FScheme = std::make_unique<TSoundScheme>(FSettings.SchemeFileName);
  if (!FScheme->Valid()) {
    IMessageBoxes* boxes = MessageBoxes();
    // Without message boxes the answer counts as Yes, which keeps the file name for a later
    // attempt.
    const int32_t answer =
        boxes ? boxes->ShowMessageBox(Say("File \"%s\" is corrupted, or is not a valid data plugin.\rDo you wish to "
                                          "retain this data plugin and make another attempt later?",
                                          {FSettings.SchemeFileName}),
                                      MessageKind::Warning, MessageButtons::YesNo)
              : ModalResult::Yes;
    if (answer == ModalResult::No) FSettings.SchemeFileName.clear();
    // An empty path gives a valid scheme without samples, so FScheme can be used without a null
    // check once FSchemeLoaded is set.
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
  // AutoSave never overlaps itself. The editing events do so freely when pressed one by one, and
  // are held back only while the key repeats.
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
  // An event that plays nothing kept nobody waiting.
  FSlowPlay = false;
  // Checked before the scheme is loaded, so a suppressed or disabled event causes neither file
  // access nor a question to the user.
  if (FSuppressCount != 0 || FSettings.IsDisabled(event) || FHooks.ShutDown) return;
  if (!FSchemeLoaded) LoadScheme();
  if (!FSchemeLoaded) return;
  const std::string file = FSettings.GetOverrideFile(event);
  if (!file.empty()) {
    PlaySound(file, nullptr, event);
  } else if (FScheme->HasEvent(event)) {
    // A sample that cannot be unpacked leaves the event silent; the desktop's sound is used only
    // when the scheme has no sample at all.
    if (auto wave = FScheme->GetWave(event)) PlaySound({}, std::move(wave), event);
  } else if (event >= SoundEvent::WarningMsg && event <= SoundEvent::ConfirmationMsg) {
    PlayDesktopMessageSound(event);
  }
}

void TSoundManager::PlayMessageSound(uint32_t type) {
  if (FSuppressCount != 0 || FHooks.ShutDown) return;
  if (const int32_t event = MessageEventOfType(type)) PlayDesktopMessageSound(event);
}

// The desktop's sound theme names its message sounds; only wave files can be played here, so a
// theme that has none of them stays silent.
void TSoundManager::PlayDesktopMessageSound(int32_t event) {
  static constexpr const char* names[] = {"dialog-warning", "dialog-error", "dialog-information", "dialog-question"};
  // The names are indexed by distance from WarningMsg, so the four message events must stay
  // consecutive and in the order of the array.
  const std::string name = std::string(names[event - SoundEvent::WarningMsg]) + ".wav";
  const std::vector<std::filesystem::path> folders = FHooks.DesktopSoundFolders ? FHooks.DesktopSoundFolders() : XdgSoundFolders();
  for (const std::filesystem::path& folder : folders) {
    // The first folder that has the file wins, which lets the user's own sounds come before the
    // system's.
    const std::filesystem::path file = folder / "freedesktop" / "stereo" / name;
    std::error_code error;
    if (std::filesystem::is_regular_file(file, error)) {
      PlaySound(file, nullptr, event);
      return;
    }
  }
}

bool TSoundManager::HasEventSound(int32_t event) {
  if (!FSchemeLoaded) LoadScheme();
  if (FSettings.IsDisabled(event)) return false;
  // An override counts by its name alone; whether the file exists is not checked. Desktop message
  // sounds are not counted.
  return !FSettings.GetOverrideFile(event).empty() || (FScheme && FScheme->HasEvent(event));
}

int64_t TSoundManager::Now() const {
  if (FHooks.Milliseconds) return FHooks.Milliseconds();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool TSoundManager::PlaySound(const std::filesystem::path& fileName, std::shared_ptr<const std::vector<uint8_t>> wave,
                              int32_t event) {
  const int64_t begin = Now();
  const bool started = StartSound(fileName, std::move(wave), event);
  // Covers opening the device, loading the wave and the first fill of the buffer. 99 ms is still
  // accepted, 100 ms is slow.
  FSlowPlay = Now() - begin > SlowPlayMs;
  return started;
}

void TSoundManager::DisableBackgroundSounds(bool all) {
  if (!all) {
    for (const int32_t event : {int32_t(SoundEvent::DefaultKey), int32_t(SoundEvent::Delete)}) FSettings.SetDisabled(event, true);
    return;
  }
  for (const TSoundEventName& name : SoundEventNames()) FSettings.SetDisabled(name.Event, true);
}

bool TSoundManager::StartSound(const std::filesystem::path& fileName, std::shared_ptr<const std::vector<uint8_t>> wave,
                               int32_t event) {
  std::error_code error;
  if (!fileName.empty() && !std::filesystem::exists(fileName, error)) return false;
  // Taken and cleared in one step, so the rule applies to this start and not to the following one.
  const int32_t noOverlap = std::exchange(FNoOverlapEvent, 0);
  if (!FOutputUsable) return false;
  if (!FDevice) {
    if (FHooks.OpenDevice) FDevice = FHooks.OpenDevice();
    if (!FDevice) {
      FOutputUsable = false;
      return false;
    }
  }
  // Runs backwards because erasing moves the later entries down. A sound of the no-overlap event
  // that still plays ends the start here and is reported as success.
  for (size_t i = FPlaying.size(); i-- > 0;) {
    if (FPlaying[i].Stream->Playing()) {
      if (noOverlap != 0 && FPlaying[i].Event == noOverlap) return true;
    } else {
      FPlaying.erase(FPlaying.begin() + std::ptrdiff_t(i));
    }
  }
  // Tested before the new sound is added: with five playing a sixth still starts, and with six an
  // ordinary event is refused while a priority event goes on.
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
  // Read before the move below empties the pointer. The stream object itself stays at its address,
  // which its refill callback depends on.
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
  // Both registrations change together, so passing nullptr also detaches the manager from the
  // program's events.
  SetSoundEvents(manager);
}

}  // namespace tessarin
