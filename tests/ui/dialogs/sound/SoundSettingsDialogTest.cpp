/*
 * Drives the sound settings form against a real sound manager whose schemes, wave files and audio
 * device are made for the test. The form edits the manager's settings directly, so tests read the
 * manager at once, and cancelling has to restore both the settings and the loaded scheme. Which
 * sound was played is told from the first byte in the device's buffer. File choosers and message
 * boxes are replaced, so no test waits for a user.
 */
#include "ui/dialogs/sound/SoundSettingsDialog.h"

#include <gtest/gtest.h>

#include "../DialogTestSupport.h"
#include "foundation/ScratchFolders.h"
#include "platform/sound/TNullAudioDevice.h"
#include "tools/sound/SoundFiles.h"
#include "tools/sound/TSoundManager.h"

namespace tessarin::test {
namespace {

using namespace sound;

// Each wave is 8000 equal 8-bit samples, so the value identifies its source: 1 and 2 come from the
// basic scheme, 3 from the other one and 9 from the user's own file.
TBytes Click(uint8_t value) { return Wave(TBytes(8000, value), WithBits(8)); }

class SoundSettingsDialogTest : public TFakeFoldersTest {
protected:
  void SetUp() override {
    TFakeFoldersTest::SetUp();
    Scheme = Scratch.Path() / "Basic.ksm";
    WriteFile(Scheme, Container(SoundSchemeSignature, {SoundElement("DELETE", Click(1)), SoundElement("COPY", Click(2))}));
    Other = Scratch.Path() / "Other.ksm";
    WriteFile(Other, Container(SoundSchemeSignature, {SoundElement("PASTE", Click(3))}));
    OwnWave = Scratch.Path() / "own.wav";
    WriteFile(OwnWave, Click(9));
    // This only names the scheme and does not load it. The glyph test depends on that when it
    // expects no glyph before LoadScheme().
    Manager.Settings().SchemeFileName = Scheme.string();
    SetSoundManager(&Manager);
  }
  void TearDown() override {
    SetSoundManager(nullptr);
    TFakeFoldersTest::TearDown();
  }
  // Rows are found by the event number stored with each item, since the row index is a different
  // number. The assertion ends only this helper, not the calling test.
  static void Select(TSoundSettingsForm& form, int32_t event) {
    for (int row = 0; row < form.EventLstBx->count(); ++row)
      if (form.EventLstBx->item(row)->data(Qt::UserRole).toInt() == event) form.EventLstBx->setCurrentRow(row);
    ASSERT_EQ(form.SelectedEvent(), event);
  }
  int32_t Starts() const { return Device ? Device->Log.Starts : 0; }
  TSoundManagerHooks Hooks() {
    TSoundManagerHooks hooks;
    // The manager owns the device; the fixture keeps a plain pointer to read its log, which is
    // valid only while the manager holds that device. Returning null imitates a machine that
    // cannot open one.
    hooks.OpenDevice = [this]() -> std::unique_ptr<IAudioDevice> {
      if (NoDevice) return nullptr;
      auto device = std::make_unique<TNullAudioDevice>();
      Device = device.get();
      return device;
    };
    return hooks;
  }

  TSoundBoxes Boxes;
  TSoundBoxesInstalled Installed{Boxes};
  TNullAudioDevice* Device = nullptr;
  bool NoDevice = false;
  std::filesystem::path Scheme, Other, OwnWave;
  // Declared last, so the members its hook uses through this are initialised before it and outlive
  // it.
  TSoundManager Manager{Hooks()};
};

TEST_F(SoundSettingsDialogTest, ListsTheEventsAndFollowsTheSchemeAndTheUsersFiles) {
  Manager.Settings().Overrides = {{OwnWave.string(), 2540}};
  TSoundSettingsForm form(Manager);
  ASSERT_EQ(form.EventLstBx->count(), 68);
  EXPECT_EQ(form.EventLstBx->item(0)->text(), "Program start");
  EXPECT_EQ(form.SchemeEdt->text(), "Basic.ksm");
  EXPECT_TRUE(form.RmvBtn->isEnabled());
  struct TCase {
    int32_t Event;
    bool Play;
    const char* Own;
  };
  // Event 2300 is sounded by the scheme, 2360 by nothing, and 2540 by the own file although the
  // scheme lacks it. Every text ends with an empty string, so for the first two rows the clear
  // button is the check that no own file is set.
  const TCase cases[] = {{2300, true, ""}, {2360, false, ""}, {2540, true, "own.wav"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Event);
    Select(form, c.Event);
    EXPECT_EQ(form.PlayBtn->isEnabled(), c.Play);
    EXPECT_EQ(form.CustSndEdt->text().endsWith(c.Own), true);
    EXPECT_EQ(form.CustSndClearBtn->isEnabled(), *c.Own != 0);
    EXPECT_TRUE(form.EnableChkBx->isChecked());
  }
  form.RmvBtn->click();
  EXPECT_EQ(form.SchemeEdt->text(), "(None)");
  EXPECT_FALSE(form.RmvBtn->isEnabled());
  EXPECT_TRUE(form.PlayBtn->isEnabled());  // the own file still plays
  // Unlike 2540, this event had its sound from the scheme alone, so removing the scheme silences
  // it.
  Select(form, 2300);
  EXPECT_FALSE(form.PlayBtn->isEnabled());
}

TEST_F(SoundSettingsDialogTest, OwnFilesAreChosenAndClearedForTheSelectedEventOnly) {
  TSoundSettingsForm form(Manager);
  form.Choosers.ChooseWave = [this](QWidget*) { return OwnWave; };
  Select(form, 12000);
  form.CustSndBrowseBtn->click();
  EXPECT_EQ(Manager.Settings().ExactOverrideFile(12000), OwnWave.string());
  EXPECT_TRUE(form.PlayBtn->isEnabled());
  form.PlayBtn->click();
  EXPECT_EQ(Starts(), 1);
  EXPECT_EQ(Device->Buffers().back()->Ring[0], 9);
  form.CustSndClearBtn->click();
  EXPECT_TRUE(Manager.Settings().Overrides.empty());
  EXPECT_FALSE(form.PlayBtn->isEnabled());
}

TEST_F(SoundSettingsDialogTest, DisableAllThenEnablingOneLeavesOnlyThatEventSounding) {
  TSoundSettingsForm form(Manager);
  form.DisableAllBtn->click();
  EXPECT_EQ(Manager.Settings().DisabledEvents.size(), 68u);
  Select(form, 2320);
  EXPECT_FALSE(form.EnableChkBx->isChecked());
  form.EnableChkBx->click();
  EXPECT_FALSE(Manager.Settings().IsDisabled(2320));
  form.accept();
  // Event 2300 is in the scheme but still disabled, so only the second call starts a buffer. Its
  // first byte, 2, is the COPY sound.
  Manager.PlayEvent(2300);
  Manager.PlayEvent(2320);
  EXPECT_EQ(Starts(), 1);
  EXPECT_EQ(Device->Buffers().back()->Ring[0], 2);
}

TEST_F(SoundSettingsDialogTest, CancelPutsBackTheSettingsAndReloadsTheirScheme) {
  TSoundSettingsForm form(Manager);
  form.Choosers.ChooseScheme = [this](QWidget*, const std::filesystem::path&) { return Other; };
  form.BrowseBtn->click();
  EXPECT_EQ(form.SchemeEdt->text(), "Other.ksm");
  ASSERT_NE(Manager.Scheme(), nullptr);
  EXPECT_TRUE(Manager.Scheme()->HasEvent(2340));
  // Enabling and then disabling everything leaves a full list of disabled events, which gives the
  // cancel something to undo besides the scheme.
  form.EnableAllBtn->click();
  form.DisableAllBtn->click();
  form.reject();
  EXPECT_EQ(Manager.Settings().SchemeFileName, Scheme.string());
  EXPECT_TRUE(Manager.Settings().DisabledEvents.empty());
  ASSERT_NE(Manager.Scheme(), nullptr);
  EXPECT_TRUE(Manager.Scheme()->HasEvent(2300));
  EXPECT_FALSE(Manager.Scheme()->HasEvent(2340));
}

TEST_F(SoundSettingsDialogTest, AnInvalidSchemeIsReportedAndLeavesNoSchemeGlyphs) {
  const auto bad = Scratch.Path() / "Bad.ksm";
  WriteFile(bad, Text("nonsense"));
  TSoundSettingsForm form(Manager);
  // The first answer closes the error report, the second declines to keep the invalid scheme.
  Boxes.Answers = {ModalResult::Ok, ModalResult::No};
  form.Choosers.ChooseScheme = [bad](QWidget*, const std::filesystem::path&) { return bad; };
  form.BrowseBtn->click();
  ASSERT_EQ(Boxes.Texts.size(), 2u);
  EXPECT_EQ(Boxes.Texts[0], "File \"" + bad.string() + "\" is not a valid data plugin");
  EXPECT_EQ(form.SchemeEdt->text(), "(None)");  // the user chose not to keep it
  EXPECT_EQ(SoundEventGlyph(Manager.Settings(), Manager.Scheme(), 2300), -1);
}

TEST_F(SoundSettingsDialogTest, ASoundThatCannotPlaySaysSo) {
  NoDevice = true;
  TSoundSettingsForm form(Manager);
  Select(form, 2300);
  EXPECT_EQ(MessageDuring([&] { form.PlayBtn->click(); }), u"Unable to play sound.");
}

TEST_F(SoundSettingsDialogTest, GlyphsShowOwnFilesSamplesAndDisabledEventsOnlyWithAScheme) {
  TSoundSettings& settings = Manager.Settings();
  settings.Overrides = {{"key.wav", 12000}};
  settings.DisabledEvents = {12470, 12105, 2320};
  EXPECT_EQ(SoundEventGlyph(settings, Manager.Scheme(), 12000), -1);  // no scheme loaded yet
  Manager.LoadScheme();
  struct TCase {
    int32_t Event;
    int32_t Glyph;
  };
  // Being disabled changes the glyph: 2300 and 2320 both sound from the scheme, but the disabled
  // one shows 7 instead of 6. An event with no sound that is not disabled, 2360, has none.
  const TCase cases[] = {{12000, 8}, {12105, 9}, {2300, 6}, {2320, 7}, {12470, 5}, {2360, -1}};
  for (const TCase& c : cases) EXPECT_EQ(SoundEventGlyph(settings, Manager.Scheme(), c.Event), c.Glyph) << c.Event;
}

}  // namespace
}  // namespace tessarin::test
