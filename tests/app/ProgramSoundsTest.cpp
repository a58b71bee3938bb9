#include "app/ProgramSounds.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "MainWindowFixture.h"
#include "tools/sound/TSoundManager.h"
#include "ui/commands/TCommandManager.h"
#include "ui/dialogs/sound/SoundSettingsDialog.h"

namespace tessarin::test {
namespace {

// The start-up makes the sound manager before the windows, so the Sounds command finds it.
class ProgramSoundsTest : public TMainWindowTest {
protected:
  void SetUp() override {
    MakeMainWindow();
    Parts->FreeDocDispatcher();
    Parts->CreateSoundManager();
    Parts->CreateDocDispatcher();
    Form->show();
  }
  void TearDown() override {
    TMainWindowTest::TearDown();
    FreeProgramSoundManager();
  }
};

TEST_F(ProgramSoundsTest, TheSoundsCommandRunsItsDialogOnTheProgramsManager) {
  ASSERT_NE(SoundManager(), nullptr);
  TCommandManager& manager = CommandManager();
  ASSERT_TRUE(manager.IsEnabled(641)) << manager.GetDisabledReason();
  bool shown = false;
  QTimer::singleShot(0, [&] {
    auto* form = qobject_cast<TSoundSettingsForm*>(QApplication::activeModalWidget());
    shown = form != nullptr;
    if (!form) return;
    form->DisableAllBtn->click();
    form->reject();
  });
  manager.Execute(641);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(SoundManager()->Settings().DisabledEvents.empty()) << "Cancel put the settings back";
}

// Without a sound server (as here) a sound neither blocks nor fails, and the output is not
// asked again for every later sound.
TEST_F(ProgramSoundsTest, WithoutASoundDeviceTheProgramRunsSilently) {
  TSoundManager& sounds = *SoundManager();
  const auto own = Scratch.Path() / "own.wav";
  const std::string wave = std::string("RIFF\x2C\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1F\0\0\x40\x1F\0\0\x01\0\x08\0data\x08\0\0\0",
                                       44) + std::string(8, '\x80');
  WriteText(own, wave);
  sounds.Settings().Overrides = {{own.string(), 2300}};
  Parts->PlaySoundEvent(2300, false);
  Parts->PlaySoundEvent(220, true);
  if (sounds.OutputUsable()) GTEST_SKIP() << "this machine has a sound device";
  EXPECT_EQ(sounds.PlayingCount(), 0);
  EXPECT_TRUE(Boxes.Asked.empty());
}

}  // namespace
}  // namespace tessarin::test
