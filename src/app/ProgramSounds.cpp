/*
 * Builds the program's sound manager and keeps it in one owner together with the key watch its
 * hook asks and the writer that saves its settings. Creation frees an earlier set first, then
 * loads the settings, and only after that hands out plain pointers to the writer and the manager.
 * Freeing withdraws those pointers before the objects they point to are destroyed. Playing goes
 * through the installed manager and does nothing when there is none.
 */
#include "app/ProgramSounds.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QThread>

#include <filesystem>
#include <memory>
#include <system_error>

#include "foundation/CommandLine.h"
#include "foundation/OptionsServices.h"
#include "foundation/Paths.h"
#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"
#include "foundation/TSettingsStorage.h"
#include "platform/sound/qt/QtAudioDevice.h"
#include "tools/sound/TSoundManager.h"

namespace tessarin {

namespace {

constexpr const char* DefaultSchemeName = "Basic.ksm";
constexpr int32_t LongestSynchronousWait = 3000;

// Whether the key last pressed is repeating by itself: a held Delete or Enter then does not
// restart its own sound at every repeat.
class TKeyRepeatWatch final : public QObject {
public:
  bool Repeating = false;

protected:
  // Installed on the application object, so key events for all its windows pass here first; the
  // base result, false, lets each event go on to its receiver.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      Repeating = static_cast<QKeyEvent*>(event)->isAutoRepeat();
    } else if (event->type() == QEvent::KeyRelease && !static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
      Repeating = false;
    }
    return QObject::eventFilter(watched, event);
  }
};

class TSoundSettingsWriter final : public ISettingsWriter {
public:
  void SaveSettings(TSettingsStorage& store) override {
    if (TSoundManager* manager = SoundManager()) manager->Settings().Save(store);
  }
};

// Members are destroyed in reverse order, so the manager goes before the key watch that its
// KeyRepeating hook points to.
struct TProgramSounds {
  std::unique_ptr<TKeyRepeatWatch> KeyWatch;
  std::unique_ptr<TSoundManager> Manager;
  TSoundSettingsWriter Writer;
};

std::unique_ptr<TProgramSounds>& Sounds() {
  static std::unique_ptr<TProgramSounds> sounds;
  return sounds;
}

// The set-up's default scheme lies beside the program; the user's copy is the one the settings
// and the dialog's chooser find.
void PutDefaultSchemeInPlace() {
  std::error_code error;
  const std::filesystem::path shipped = ProgramFolder() / DefaultSchemeName;
  if (!std::filesystem::is_regular_file(shipped, error)) return;
  const std::filesystem::path target = GetSpecialFolder(DocumentsFolderKind) / DefaultSchemeName;
  // A copy the user already has is left as it is, even when it differs from the one beside the
  // program.
  if (std::filesystem::exists(target, error)) return;
  std::filesystem::copy_file(shipped, target, error);
}

}  // namespace

void CreateProgramSoundManager() {
  FreeProgramSoundManager();
  auto sounds = std::make_unique<TProgramSounds>();
  TSoundManagerHooks hooks;
  hooks.OpenDevice = OpenQtAudioDevice;
  if (QCoreApplication* app = QCoreApplication::instance()) {
    sounds->KeyWatch = std::make_unique<TKeyRepeatWatch>();
    app->installEventFilter(sounds->KeyWatch.get());
    TKeyRepeatWatch* watch = sounds->KeyWatch.get();
    hooks.KeyRepeating = [watch] { return watch->Repeating; };
  }
  hooks.ShutDown = HasSwitch(swShutDown);
  sounds->Manager = std::make_unique<TSoundManager>(std::move(hooks));
  try {
    PutDefaultSchemeInPlace();
  } catch (const std::exception&) {
    // Without a documents folder there is no default scheme; sounds come from the settings only.
  }
  if (!HasSwitch(swDontLoadSettings)) {
    TSettingsStorage& store = OptionsHolder().GetStorage();
    const std::string root = store.RootPath();
    // The storage is shared with the other settings, so its root is moved just for this load and
    // then put back.
    store.SetRootPath(SoundSettingsRoot);
    sounds->Manager->Settings().Load(store);
    store.SetRootPath(root);
  }
  OptionsHolder().Participants().SoundSettings = &sounds->Writer;
  SetSoundManager(sounds->Manager.get());
  // Moving the owner does not move the object it holds, so the two pointers handed out above stay
  // good.
  Sounds() = std::move(sounds);
}

void FreeProgramSoundManager() {
  std::unique_ptr<TProgramSounds> sounds = std::move(Sounds());
  if (!sounds) return;
  SetSoundManager(nullptr);
  try {
    TSettingsParticipants& parts = OptionsHolder().Participants();
    if (parts.SoundSettings == &sounds->Writer) parts.SoundSettings = nullptr;
  } catch (const std::logic_error&) {
    // The holder is gone already: nothing points at the writer.
  }
}

void PlayProgramSound(int32_t event, bool synchronous) {
  TSoundManager* manager = SoundManager();
  if (!manager) return;
  manager->PlayEvent(event);
  if (!synchronous || !QCoreApplication::instance()) return;
  QElapsedTimer waited;
  waited.start();
  // The clock is read before each turn: a turn begun at 2999 ms still finishes, one at 3000 ms is
  // not begun. Events are handled meanwhile, so the windows keep answering.
  while (manager->AnyPlaying() && waited.elapsed() < LongestSynchronousWait) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
  }
}

}  // namespace tessarin
