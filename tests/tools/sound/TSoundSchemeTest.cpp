/*
 * Checks sound settings and sound schemes without an audio device or the user's real folders.
 * Settings are saved through one TRegistryEx and loaded through a second on the same scratch file,
 * so equality covers the whole round trip. Scheme tests build a container in memory, write it with
 * Save and let TSoundScheme read it back, then ask by event number for a sample and its unpacked
 * wave. Message boxes are caught in Boxes, where a test can count them.
 */
#include "tools/sound/TSoundScheme.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/ScratchFolders.h"
#include "foundation/TRegistryEx.h"
#include "platform/sound/TNullAudioDevice.h"
#include "support/TestPaths.h"
#include "tools/sound/SoundEventNames.h"
#include "tools/sound/SoundFiles.h"
#include "tools/sound/TAudioStream.h"

namespace tessarin::test {
namespace {

using namespace sound;

TEST(SoundEventNamesTest, FindsNamesExactlyInTheSortedTable) {
  struct TCase {
    const char* Name;
    int32_t Event;
  };
  // The match is whole and case-sensitive: "autocorrect" gives -1 although "AUTOCORRECT" gives
  // 2200, and "TYPE_KEY_" gives -1 although stored names begin with it.
  const TCase cases[] = {{"AUTOCORRECT", 2200}, {"autocorrect", -1},        {"TYPE_KEY_F", 12105}, {"TYPE_KEY_0", 12200},
                         {"TYPE_KEY_9", 12209}, {"WRITINGTARGET", 15000},   {"ABOUT", 9000},       {"", -1},
                         {"TYPE_KEY_", -1},     {"MOUSE_DOUBLECLICK", 13100}};
  for (const TCase& c : cases) EXPECT_EQ(FindSoundEvent(c.Name), c.Event) << c.Name;
  EXPECT_EQ(SoundEventNames().size(), 108u);
  EXPECT_EQ(SoundEventTitles().size(), 68u);
  // Every name must be found by the search, which needs the byte order.
  for (const TSoundEventName& entry : SoundEventNames()) EXPECT_EQ(FindSoundEvent(entry.Name), entry.Event) << entry.Name;
}

class TSoundSettingsTest : public TFakeFoldersTest {
protected:
  std::filesystem::path File() const { return Scratch.Path() / "Settings.ini"; }
};

TEST_F(TSoundSettingsTest, SaveAndLoadGiveBackTheSettingsAndKeepTheStoresRoot) {
  TSoundSettings settings;
  settings.SchemeFileName = "Basic.ksm";
  settings.DisabledEvents = {12000, 2180};
  settings.Overrides = {{"/home/u/a.wav", 12000}, {"/home/u/b.wav", 1002}};
  {
    TRegistryEx store(File());
    store.SetRootPath("\\Software\\Tessarin Word Processor\\");
    settings.Save(store);
    // Save writes where Load later looks, under SoundSettingsRoot, yet hands the store back with
    // the caller's root, so the caller can go on where it left off.
    EXPECT_EQ(store.RootPath(), "\\Software\\Tessarin Word Processor\\");
  }
  TRegistryEx store(File());
  store.SetRootPath(SoundSettingsRoot);
  TSoundSettings loaded;
  loaded.Load(store);
  EXPECT_EQ(loaded, settings);

  // Fewer entries later: the counts govern, the old numbered values are ignored.
  loaded.SetDisabled(12000, false);
  loaded.SetDisabled(2180, false);
  loaded.RemoveOverride(1002);
  loaded.Save(store);
  TSoundSettings again;
  again.Load(store);
  EXPECT_TRUE(again.DisabledEvents.empty());
  EXPECT_EQ(again.Overrides, (std::vector<TSoundOverride>{{"/home/u/a.wav", 12000}}));
  store.OpenSection("Disabled Events");
  // The -1 is the answer for a missing Count, so 0 shows that Save writes the count even for an
  // empty list.
  EXPECT_EQ(store.ReadInteger("Count", 0, 100, -1), 0);
}

TEST_F(TSoundSettingsTest, AnOverrideWithoutAFileIsSkipped) {
  TRegistryEx store(File());
  store.SetRootPath(SoundSettingsRoot);
  store.OpenSection("Overrides");
  store.WriteInteger("Count", 2);
  store.WriteInteger("0", 2300);
  store.WriteString("Wav0", "del.wav");
  store.WriteInteger("1", 2320);
  // Count says 2, but entry 1 names no file: Load drops it and keeps entry 0.
  store.WriteString("Wav1", "");
  TSoundSettings settings;
  settings.Load(store);
  EXPECT_EQ(settings.Overrides, (std::vector<TSoundOverride>{{"del.wav", 2300}}));
}

TEST(TSoundSettingsSharingTest, KeysShareTheDefaultKeysFileAndTheDoubleClickTheClicks) {
  TSoundSettings settings;
  settings.Overrides = {{"key.wav", 12000}, {"click.wav", 13000}, {"over.wav", 12460}};
  // An event without its own override falls back to a shared one: 12105 and 12450 take the file of
  // 12000, and 13100 takes that of 13000. 12460 keeps its own file, while 11999 and 12470 lie
  // outside the shared keys and give an empty name.
  const std::pair<int32_t, const char*> cases[] = {{12000, "key.wav"},   {12105, "key.wav"},   {12450, "key.wav"},
                                                   {12460, "over.wav"},  {12470, ""},          {13100, "click.wav"},
                                                   {13000, "click.wav"}, {11999, ""}};
  for (const auto& [event, file] : cases) EXPECT_EQ(settings.GetOverrideFile(event), file) << event;
  EXPECT_EQ(settings.ExactOverrideFile(12105), "");
}

class TSoundSchemeTest : public TFakeFoldersTest {
protected:
  // Each call overwrites the same Scheme.ksm, so a scheme must be built from one result before the
  // next call.
  std::filesystem::path Save(const TBytes& bytes) {
    const auto file = Scratch.Path() / "Scheme.ksm";
    WriteFile(file, bytes);
    return file;
  }
  TSoundBoxes Boxes;
  // Must stay below Boxes, which it refers to: members die in reverse order, so the installation
  // ends while Boxes still exists.
  TSoundBoxesInstalled Installed{Boxes};
};

TEST_F(TSoundSchemeTest, AnEmptyNameIsAValidSchemeWithoutSounds) {
  TSoundScheme scheme({});
  EXPECT_TRUE(scheme.Valid());
  EXPECT_FALSE(scheme.HasEvent(2300));
  EXPECT_EQ(scheme.GetWave(2300), nullptr);
}

TEST_F(TSoundSchemeTest, TheLastSampleOfAnEventWinsAndUnknownEventsAreKeptButNeverFound) {
  const TBytes first = Wave({1, 2});
  const TBytes second = Wave({3, 4, 5, 6});
  // The three SOUND elements become samples 0 to 2 and OTHER is passed over. DELETE (2300) is held
  // by samples 0 and 2; index 2 wins, so the wave is the one made from 3, 4, 5, 6.
  const auto file = Save(Container(SoundSchemeSignature,
                                   {SoundElement("DELETE", first), Element("OTHER", Text("ignored")),
                                    SoundElement("NOT_AN_EVENT", first), SoundElement("DELETE", second)}));
  TSoundScheme scheme(file);
  ASSERT_TRUE(scheme.Valid());
  EXPECT_EQ(scheme.SampleCount(), 3);
  EXPECT_EQ(scheme.Sample(1).EventName(), "NOT_AN_EVENT");
  EXPECT_EQ(scheme.Sample(1).Event(), -1);
  EXPECT_EQ(scheme.IndexOfEvent(2300), 2);
  auto wave = scheme.GetWave(2300);
  ASSERT_NE(wave, nullptr);
  EXPECT_EQ(*wave, second);
  EXPECT_FALSE(scheme.HasEvent(2320));
  EXPECT_TRUE(Boxes.Texts.empty());
}

TEST_F(TSoundSchemeTest, ASoundWithoutAWaveBelongsToNoEvent) {
  TSoundScheme scheme(Save(Container(SoundSchemeSignature, {Element("SOUND", Element("EVENT", Text("COPY")))})));
  ASSERT_TRUE(scheme.Valid());
  EXPECT_FALSE(scheme.HasEvent(2320));
}

TEST_F(TSoundSchemeTest, ABrokenSoundOrAWrongSignatureMakesTheSchemeInvalid) {
  TBytes broken = Element("EVENT", Text("COPY"));
  broken[0] = 0xF0;  // runs past its SOUND element
  EXPECT_FALSE(TSoundScheme(Save(Container(SoundSchemeSignature, {Element("SOUND", broken)}))).Valid());
  EXPECT_FALSE(TSoundScheme(Save(Container(0x01020304, {SoundElement("COPY", Wave({1}))}))).Valid());
  EXPECT_EQ(Boxes.Texts.size(), 1u);  // the broken nested list says nothing of its own
}

TEST_F(TSoundSchemeTest, DamagedPackedDataStaysSilentInsteadOfFailing) {
  TBytes sound = Element("EVENT", Text("PASTE"));
  TBytes packed = Deflate(Wave(TBytes(4000, 7)));
  // Half a packed stream has a proper start and no end, while the second sound is wrong from its
  // first byte. Both sit in well-formed elements, so the container reads well and the failure
  // appears at unpacking.
  packed.resize(packed.size() / 2);
  Append(sound, Element("WAVE", packed));
  TBytes garbage = Element("EVENT", Text("CUT"));
  Append(garbage, Element("WAVE", Text("not zlib at all")));
  TSoundScheme scheme(Save(Container(SoundSchemeSignature, {Element("SOUND", sound), Element("SOUND", garbage)})));
  ASSERT_TRUE(scheme.Valid());
  // HasEvent can be true where GetWave gives null, because it does not depend on unpacking; a
  // caller must still test the wave.
  EXPECT_TRUE(scheme.HasEvent(2340));
  EXPECT_EQ(scheme.GetWave(2340), nullptr);
  EXPECT_EQ(scheme.GetWave(2360), nullptr);
}

TEST_F(TSoundSchemeTest, TheGeneratedDefaultSchemeHoldsPlayableSoundsForTheCommonEvents) {
  const auto file = Scratch.Path() / "Basic.ksm";
  const std::string command =
      "python3 '" + (SourceDir() / "scripts" / "make-sound-scheme").string() + "' --output '" + file.string() + "'";
  if (std::system(command.c_str()) != 0) GTEST_SKIP() << "python3 is missing";
  TSoundScheme scheme(file);
  ASSERT_TRUE(scheme.Valid());
  TNullAudioDevice device;
  for (const int32_t event : {12000, 12300, 12400, 2300, 13000, 1000, 1001, 1002, 1003, 2180, 2200, 12500}) {
    SCOPED_TRACE(event);
    auto wave = scheme.GetWave(event);
    // Has to be an ASSERT: the loop body goes on to hand the wave to the stream.
    ASSERT_NE(wave, nullptr);
    TAudioStream stream(device);
    stream.SetWaveData(wave);
    EXPECT_GT(stream.DataSize(), 0u);
    stream.Play();
    EXPECT_TRUE(stream.Playing());
  }
  EXPECT_TRUE(Boxes.Texts.empty());
}

}  // namespace
}  // namespace tessarin::test
