#include "tools/sound/TSoundManager.h"

#include <gtest/gtest.h>

#include "foundation/ScratchFolders.h"
#include "platform/sound/TNullAudioDevice.h"
#include "tools/sound/SoundFiles.h"

namespace tessarin::test {
namespace {

using namespace sound;

// Every sound is a second long at 8000 bytes a second, so none ends while a test runs.
TBytes Second(uint8_t value) { return Wave(TBytes(8000, value), WithBits(8)); }

class TSoundManagerTest : public TFakeFoldersTest {
protected:
  void SetUp() override {
    TFakeFoldersTest::SetUp();
    const auto scheme = Scratch.Path() / "Test.ksm";
    WriteFile(scheme, Container(SoundSchemeSignature, {SoundElement("DELETE", Second(1)), SoundElement("TYPE_KEY_F", Second(2)),
                                                       SoundElement("TYPE_DEFAULTKEY", Second(3)),
                                                       SoundElement("MISSPELLEDWORD", Second(4)),
                                                       SoundElement("UNDO", Wave(TBytes(70000, 5), WithBits(8)))}));
    KeyFile = Scratch.Path() / "key.wav";
    WriteFile(KeyFile, Second(9));
    Manager.Settings().SchemeFileName = scheme.string();
  }
  TSoundManagerHooks Hooks() {
    TSoundManagerHooks hooks;
    hooks.OpenDevice = [this]() -> std::unique_ptr<IAudioDevice> {
      ++DeviceOpens;
      if (NoDevice) return nullptr;
      auto device = std::make_unique<TNullAudioDevice>();
      Device = device.get();
      return device;
    };
    hooks.KeyRepeating = [this] { return Repeating; };
    hooks.DesktopSoundFolders = [this] { return SoundFolders; };
    hooks.Milliseconds = [this] { return Clock += PlayTakes; };
    return hooks;
  }
  // The first byte of the sound the last buffer plays.
  uint8_t LastSound() const { return Device->Buffers().back()->Ring[0]; }
  int32_t Starts() const { return Device ? Device->Log.Starts : 0; }

  TSoundBoxes Boxes;
  TSoundBoxesInstalled Installed{Boxes};
  TNullAudioDevice* Device = nullptr;
  int32_t DeviceOpens = 0;
  bool NoDevice = false;
  bool Repeating = false;
  int64_t Clock = 0;
  int64_t PlayTakes = 0;  // what one PlaySound costs: each read of the fake clock moves it on that much
  std::vector<std::filesystem::path> SoundFolders;  // the desktop's sound themes: none
  std::filesystem::path KeyFile;
  TSoundManager Manager{Hooks()};
};

TEST_F(TSoundManagerTest, ChoosesTheUsersFileThenTheSchemeThenSilence) {
  Manager.Settings().Overrides = {{KeyFile.string(), 12000}};
  Manager.PlayEvent(2300);
  EXPECT_EQ(LastSound(), 1);
  Manager.PlayEvent(12105);  // the user's keystroke file beats the scheme's own letter sound
  EXPECT_EQ(LastSound(), 9);
  Manager.Settings().Overrides.clear();
  Manager.PlayEvent(12105);
  EXPECT_EQ(LastSound(), 2);
  Manager.PlayEvent(12110);  // another letter, which the scheme lacks: silent
  Manager.PlayEvent(1002);   // the desktop has no sound for the message kind here
  EXPECT_EQ(Starts(), 3);
  EXPECT_TRUE(Boxes.Texts.empty());
}

TEST_F(TSoundManagerTest, AMessageKindWithoutASoundOfItsOwnPlaysTheDesktopsSoundOfThatKind) {
  // A desktop sound theme with wave sounds for the warning and the question kinds.
  const std::filesystem::path theme = Scratch.Path() / "share" / "sounds" / "freedesktop" / "stereo";
  WriteFile(theme / "dialog-warning.wav", Second(7));
  WriteFile(theme / "dialog-question.wav", Second(8));
  WriteFile(theme / "dialog-error.oga", Second(6));  // not a wave: nothing to play
  SoundFolders = {Scratch.Path() / "nothing", Scratch.Path() / "share" / "sounds"};
  Manager.PlayEvent(1000);
  ASSERT_EQ(Starts(), 1);
  EXPECT_EQ(LastSound(), 7);
  Manager.PlayMessageSound(32);  // the question type
  EXPECT_EQ(LastSound(), 8);
  Manager.PlayEvent(1001);
  Manager.PlayEvent(1002);
  EXPECT_EQ(Starts(), 2);
  // The user's own file and a disabled event still come first.
  Manager.Settings().Overrides = {{KeyFile.string(), 1000}};
  Manager.PlayEvent(1000);
  EXPECT_EQ(LastSound(), 9);
  Manager.Settings().Overrides.clear();
  Manager.Settings().SetDisabled(1003, true);
  Manager.PlayEvent(1003);
  EXPECT_EQ(Starts(), 3);
}

TEST_F(TSoundManagerTest, SuppressedDisabledAndShutDownEventsStaySilent) {
  Manager.Settings().Overrides = {{KeyFile.string(), 2300}};
  Manager.SuppressSounds();
  Manager.PlayEvent(2300);
  EXPECT_EQ(Starts(), 0);
  Manager.ResumeSounds();
  Manager.Settings().SetDisabled(2300, true);
  Manager.PlayEvent(2300);
  EXPECT_EQ(Starts(), 0);
  EXPECT_FALSE(Manager.HasEventSound(2300));
  Manager.Settings().SetDisabled(2300, false);
  EXPECT_TRUE(Manager.HasEventSound(2300));
  Manager.PlayEvent(2300);
  EXPECT_EQ(Starts(), 1);

  TSoundManagerHooks hooks = Hooks();
  hooks.ShutDown = true;
  TSoundManager converting(std::move(hooks));
  converting.Settings() = Manager.Settings();
  const int32_t before = Starts();
  converting.PlayEvent(2300);
  EXPECT_EQ(Starts(), before);
}

// A play that keeps the caller waiting is reported, so that typing can offer to go quiet.
TEST_F(TSoundManagerTest, APlayThatBlocksIsReportedAndTheUserMayTurnSoundsOff) {
  const struct {
    int64_t takes;
    bool slow;
  } cases[] = {{0, false}, {98, false}, {100, true}, {400, true}, {2, false}};
  for (const auto& c : cases) {
    PlayTakes = c.takes;
    Manager.PlayEvent(12000);
    EXPECT_EQ(Manager.SlowPlay(), c.slow) << c.takes << " ms";
  }
  PlayTakes = 400;
  Manager.PlayEvent(12000);
  Manager.PlayEvent(12110);  // the scheme has no sound for it
  EXPECT_FALSE(Manager.SlowPlay()) << "a slow sound before is not this event's";
  Manager.DisableBackgroundSounds(false);
  EXPECT_TRUE(Manager.Settings().IsDisabled(12000));
  EXPECT_TRUE(Manager.Settings().IsDisabled(2300));
  EXPECT_FALSE(Manager.Settings().IsDisabled(2180));
  EXPECT_FALSE(Manager.KeySoundsEnabled());
  Manager.DisableBackgroundSounds(false);
  EXPECT_EQ(Manager.Settings().DisabledEvents.size(), 2u) << "nothing twice";
  Manager.DisableBackgroundSounds(true);
  EXPECT_TRUE(Manager.Settings().IsDisabled(2180));
  for (const TSoundEventName& name : SoundEventNames()) EXPECT_TRUE(Manager.Settings().IsDisabled(name.Event)) << name.Name;
}

TEST_F(TSoundManagerTest, MoreThanFivePlayingLetOnlyPriorityEventsStart) {
  for (int i = 0; i < 6; ++i) Manager.PlayEvent(2300);
  EXPECT_EQ(Manager.PlayingCount(), 6);
  Manager.PlayEvent(12000);
  EXPECT_EQ(Starts(), 6);
  Manager.PlayEvent(2180);
  EXPECT_EQ(Starts(), 7);
  // Finished sounds are collected at the next start and make room again.
  Device->Advance(8000);
  Device->Advance(1);
  Manager.PlayEvent(12000);
  EXPECT_EQ(Manager.PlayingCount(), 1);
  EXPECT_EQ(Starts(), 8);
}

TEST_F(TSoundManagerTest, ARepeatingKeyDoesNotRestartItsOwnSoundButASinglePressDoes) {
  Manager.PlayEvent(2300);
  Manager.PlayEvent(2300);
  EXPECT_EQ(Starts(), 2);
  Repeating = true;
  Manager.PlayEvent(2300);
  EXPECT_EQ(Starts(), 2);
  Manager.PlayEvent(12000);  // the rule holds for the repeating event only
  EXPECT_EQ(Starts(), 3);
}

TEST_F(TSoundManagerTest, WithoutAnOutputTheRunStaysSilentAndOpensNothingAgain) {
  NoDevice = true;
  Manager.PlayEvent(2300);
  Manager.PlayEvent(2300);
  EXPECT_FALSE(Manager.OutputUsable());
  EXPECT_EQ(DeviceOpens, 1);
  EXPECT_FALSE(Manager.PlaySound({}, std::make_shared<const TBytes>(Second(1)), 0));
}

TEST_F(TSoundManagerTest, AMissingFileOrAnUnplayableWaveIsNotStarted) {
  EXPECT_FALSE(Manager.PlaySound(Scratch.Path() / "gone.wav", nullptr, 0));
  EXPECT_FALSE(Manager.PlaySound({}, std::make_shared<const TBytes>(Text("junk")), 0));
  EXPECT_TRUE(Manager.PlaySound(KeyFile, nullptr, 0));
  EXPECT_TRUE(Manager.OutputUsable());
}

TEST_F(TSoundManagerTest, AnInvalidSchemeAsksWhetherToKeepItsName) {
  const auto bad = Scratch.Path() / "Bad.ksm";
  WriteFile(bad, Text("not a scheme"));
  for (const int32_t answer : {ModalResult::Yes, ModalResult::No}) {
    Boxes.Texts.clear();
    Boxes.Answers = {ModalResult::Ok, answer};
    Manager.Settings().SchemeFileName = bad.string();
    Manager.LoadScheme();
    ASSERT_EQ(Boxes.Texts.size(), 2u);
    EXPECT_EQ(Boxes.Texts[1], "File \"" + bad.string() +
                                  "\" is corrupted, or is not a valid data plugin.\rDo you wish to retain this data "
                                  "plugin and make another attempt later?");
    EXPECT_EQ(Manager.Settings().SchemeFileName, answer == ModalResult::Yes ? bad.string() : "");
    ASSERT_NE(Manager.Scheme(), nullptr);
    EXPECT_TRUE(Manager.Scheme()->Valid());
    EXPECT_FALSE(Manager.Scheme()->HasEvent(2300));
  }
}

// The wave is longer than the ring, so its tail is read from the scheme's bytes after the unload.
TEST_F(TSoundManagerTest, ASoundPlaysOnAfterItsSchemeIsUnloaded) {
  Manager.PlayEvent(2540);
  Manager.UnloadScheme();
  Device->Advance(4000);
  EXPECT_EQ(Device->Buffers().back()->Ring[100], 5);
  EXPECT_EQ(Manager.PlayingCount(), 1);
}

}  // namespace
}  // namespace tessarin::test
