/*
 * Checks that settings survive a save and a load, and that the holder picks the right store for
 * them. The round-trip tests change the options or the fakes, write them with SaveToIniFile, read
 * the file into fresh objects with LoadSettings and compare the two. State owned by other parts,
 * such as recent files, find history or the list gallery, reaches the holder through the pointers
 * in Participants(), which a test sets before it saves or loads. The store to load from follows
 * the command line and is then kept by the holder, so trying several choices takes a new holder
 * for each.
 */
#include "foundation/TOptionsHolder.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include "foundation/CommandLine.h"
#include "foundation/OptionsSections.h"
#include "foundation/Paths.h"
#include "foundation/TIniFile.h"
#include "foundation/TRegistryEx.h"
#include "foundation/TSettingsStorage.h"
#include "support/OptionsFixture.h"

namespace tessarin {

namespace fs = std::filesystem;

namespace {

class TFakeMessages final : public ISettingsMessages {
public:
  void ShowError(const std::string& text) override { Shown.push_back(text); }
  std::vector<std::string> Shown;
};

class TFakeFindReplace final : public IFindReplaceWindow {
public:
  TFindReplaceState State() const override { return Current; }
  void SetState(const TFindReplaceState& state) override { Current = state; }
  // The size is tested first because resize would also lengthen a short history, filling it with
  // empty strings.
  void CutHistories(int32_t count) override {
    if (Current.FindHistory.size() > size_t(count)) Current.FindHistory.resize(size_t(count));
    if (Current.ReplaceHistory.size() > size_t(count)) Current.ReplaceHistory.resize(size_t(count));
  }
  TFindReplaceState Current;
};

class TFakeClipboardHistory final : public IClipboardHistory {
public:
  void SetMaxCount(int32_t count) override { MaxCount = count; }
  void Clear() override { Cleared = true; }
  int32_t MaxCount = -1;
  bool Cleared = false;
};

class TFakeListGallery final : public IListGallery {
public:
  bool IsLoaded() const override { return true; }
  // Notes whether bit 1 of the load/save flags is set at the moment of writing, as the caller is
  // expected to set it just for this call. The text mixes plain line ends with a backslash before
  // CR LF and before a lone CR, so that each form has to be handled when it is put on one line.
  std::string WriteRtf() override {
    CompactWhileWriting = (Options().LoadSave.Flags & 1) != 0;
    return "{\\rtf1\r\n{\\b x}\\\r\ny\\\rz}\r\n";
  }
  bool CompactWhileWriting = false;
};

class TFakeEbookMeta final : public IEbookMetaStore {
public:
  std::vector<TEbookMetaEntry> EbookMeta() const override { return Entries; }
  void SetEbookMeta(std::vector<TEbookMetaEntry> entries) override { Entries = std::move(entries); }
  std::vector<TEbookMetaEntry> Entries;
};

class TOptionsHolderTest : public test::TOptionsFixture {
protected:
  // The folder the file dialogs start in is saved as the current directory; the round trip
  // works in the folder that is also its default.
  void WorkInDefaultFolder() {
    const auto folder = DocumentsFolder() / "Documents/";
    fs::create_directories(folder);
    FSavedCurrent = fs::current_path();
    fs::current_path(folder);
  }
  // FSavedCurrent is empty in tests that never called WorkInDefaultFolder, and those leave the
  // current directory alone. It is put back before the base fixture's own TearDown runs.
  void TearDown() override {
    if (!FSavedCurrent.empty()) fs::current_path(FSavedCurrent);
    test::TOptionsFixture::TearDown();
  }

private:
  fs::path FSavedCurrent;
};

}  // namespace

TEST_F(TOptionsHolderTest, DefaultOptionsRoundTripThroughAnIniFile) {
  WorkInDefaultFolder();
  TOptions first;
  // The plain base class serves as a store with nothing in it, so loading from it gives the
  // default options.
  TSettingsStorage bare;
  Holder().LoadSettings(first, bare);
  // These values live in the holder and not in TOptions. The second load overwrites them, so they
  // are noted here for the comparison at the end.
  const auto docViewFlags = Holder().DocViewFlags;
  const auto previewFlags = Holder().PreviewViewFlags;
  const auto backup = Holder().BackupFolder;

  const auto file = Scratch.Path() / "Tessarin.ini";
  Holder().SaveToIniFile(first, file);
  EXPECT_EQ(Holder().Flags(), 0);
  TIniFile store(file, TIniFileMode::Read);
  TOptions second;
  Holder().LoadSettings(second, store);
  first.Internal.RunCount = 1;  // every save counts a run
  EXPECT_TRUE(second == first);
  EXPECT_EQ(second.Internal, first.Internal);
  EXPECT_EQ(second.View, first.View);
  EXPECT_EQ(second.LoadSave, first.LoadSave);
  EXPECT_EQ(Holder().DocViewFlags, docViewFlags);
  EXPECT_EQ(Holder().PreviewViewFlags, previewFlags);
  EXPECT_EQ(Holder().BackupFolder, backup);
}

TEST_F(TOptionsHolderTest, ChangedOptionsRoundTripWithTheObjectsOfOtherParts) {
  WorkInDefaultFolder();
  test::TFakeDocDispatcher dispatcher;
  TFakeFindReplace findReplace;
  TFakeEbookMeta ebook;
  Holder().Participants().Dispatcher = &dispatcher;
  Holder().Participants().FindReplace = &findReplace;
  Holder().Participants().EbookMeta = &ebook;
  TOptions o;
  TSettingsStorage bare;
  Holder().LoadSettings(o, bare);
  o.General.DocsToKeep = 30;
  o.Internal.TOC.TitleW = u"Inhalt \u00FCber \u4E2D";
  o.Internal.Envelopes.AddrFont = std::string(700, 'f');
  o.Colors.ColorScheme.LoadFromString("00FF0000");
  TColorScheme mine;
  mine.Name = "Mine";
  mine.LoadFromString("0000FF00FFFFFFFF");
  o.Colors.UsrSchemes = {mine};
  o.Colors.ColPal.push_back(0x123456);
  o.General.FontSizes = {20, 24};
  o.DateTimeFormats.GetLangInfo(1031).SetStored(true);
  o.OverusedWords.x = 10;
  o.OverusedWords.y = 20;
  Options().General.DocsToKeep = 30;
  auto& recent = dispatcher.RecentList(TRecentList::RecentDocs);
  // Adding from 29 down to 0 leaves doc0 at the front and doc29 at the end. The entry names run
  // from A to Z and go on with AA, so the thirtieth entry is AD, and the documents folder is
  // shortened to "%": hence "AD=%doc29.rtf" below.
  for (int32_t i = 29; i >= 0; --i) recent.Add(DocumentsFolder() / ("doc" + std::to_string(i) + ".rtf"));
  // The names of the find history do not go on with AA: they simply take the next character code
  // after Z. With 28 entries the last two are "Find_[" and "Find_\", which are checked in the file
  // below, as a reader of ini files has to cope with such names.
  for (int32_t i = 0; i < 28; ++i) findReplace.Current.FindHistory.push_back(u"find " + std::u16string(1, char16_t(u'a' + i)));
  findReplace.Current.x = 5;
  const auto existing = Scratch.Path() / "book.rtf";
  test::WriteText(existing, "x");
  ebook.Entries = {{existing.string(), {1, 2}}};

  const auto file = Scratch.Path() / "Tessarin.ini";
  Holder().SaveToIniFile(o, file);
  const std::string text = test::ReadText(file);
  EXPECT_NE(text.find("Find_[="), std::string::npos);
  EXPECT_NE(text.find("Find_\\="), std::string::npos);
  EXPECT_NE(text.find("AD=%doc29.rtf"), std::string::npos);

  // Empty fakes take the place of the filled ones before loading, so whatever they hold afterwards
  // can have come from the file alone.
  test::TFakeDocDispatcher dispatcher2;
  TFakeFindReplace findReplace2;
  TFakeEbookMeta ebook2;
  Holder().Participants().Dispatcher = &dispatcher2;
  Holder().Participants().FindReplace = &findReplace2;
  Holder().Participants().EbookMeta = &ebook2;
  TIniFile store(file, TIniFileMode::Read);
  TOptions back;
  Holder().LoadSettings(back, store);
  o.Internal.RunCount = 1;
  EXPECT_TRUE(back == o);
  EXPECT_EQ(back.Internal.TOC.TitleW, o.Internal.TOC.TitleW);
  EXPECT_EQ(dispatcher2.Lists[0], recent);
  EXPECT_EQ(findReplace2.Current, findReplace.Current);
  EXPECT_EQ(ebook2.Entries, ebook.Entries);
}

TEST_F(TOptionsHolderTest, TheStoreFollowsTheCommandLine) {
  TFakeMessages messages;
  // Each case gives the switches, whether the ini file exists, the type of store expected and the
  // number of error messages. Asking for an ini file that is missing gives one message and the
  // plain store, not the registry.
  const struct {
    std::vector<std::string> params;
    bool iniExists;
    const std::type_info& store;
    size_t messages;
  } cases[] = {
      {{"-dls"}, true, typeid(TSettingsStorage), 0},
      {{"/LSI"}, true, typeid(TIniFile), 0},
      {{"-LoadSettingsFromIni"}, false, typeid(TSettingsStorage), 1},
      {{"-lsr"}, true, typeid(TRegistryEx), 0},
      {{}, true, typeid(TRegistryEx), 0},
  };
  for (const auto& c : cases) {
    // GetStorage keeps the store it made first, so without a new holder each later case would get
    // the store of the first one.
    FreeOptionsHolder();
    CreateOptionsHolder();
    Holder().Participants().Messages = &messages;
    messages.Shown.clear();
    SetCommandLineParams(c.params);
    const auto file = DocumentsFolder() / "Tessarin.ini";
    if (c.iniExists) test::WriteText(file, "");
    else fs::remove(file);
    TSettingsStorage& store = Holder().GetStorage();
    EXPECT_EQ(typeid(store), c.store) << (c.params.empty() ? "" : c.params[0]);
    EXPECT_EQ(messages.Shown.size(), c.messages);
    if (c.messages) {
      EXPECT_EQ(messages.Shown[0], "Cannot open file \"" + file.string() + "\".");
    }
  }
  // A name without a folder is looked for in the documents folder.
  FreeOptionsHolder();
  CreateOptionsHolder();
  SetCommandLineParams({"-lsi", "-sfn", "other.ini"});
  EXPECT_EQ(TOptionsHolder::SettingsFileName(), DocumentsFolder() / "other.ini");
}

TEST_F(TOptionsHolderTest, GetStorageGivesTheSameStoreWithItsRootReset) {
  SetCommandLineParams({"-dls"});
  TSettingsStorage& store = Holder().GetStorage();
  // Moves the root into a subsection, as a reader of nested settings might leave it; the next
  // GetStorage has to undo that and still return the same object.
  store.SetRootPath(std::string(SettingsRootPath) + "Internal\\Envelopes\\");
  EXPECT_EQ(&Holder().GetStorage(), &store);
  EXPECT_EQ(store.RootPath(), SettingsRootPath);
}

TEST_F(TOptionsHolderTest, PortableWithoutAnIniFileLoadsFromTheRegistryAndSavesToTheIniFile) {
  MakePortable();
  class TKeepPaths final : public IStoredPathOptions {
  public:
    bool KeepProgramDrivePaths() const override { return false; }
  } keep;
  SetStoredPathOptions(&keep);
  FreeOptionsHolder();
  CreateOptionsHolder();
  Holder().SetEnvironment(&Environment);
  EXPECT_EQ(typeid(Holder().GetStorage()), typeid(TRegistryEx));
  Holder().LoadAllSettings();
  Holder().SaveSettings();
  EXPECT_TRUE(fs::exists(ProgramFolder() / "Tessarin.ini"));
  // The registry file may be absent altogether. If it is there, it must not hold LastRunVer, which
  // would show that the save went to the registry after all.
  if (fs::exists(TRegistryEx::RegistryFileName())) {
    EXPECT_EQ(test::ReadText(TRegistryEx::RegistryFileName()).find("LastRunVer"), std::string::npos);
  }
}

// Nothing installs the command layer's stored-path option yet: its default (drive form) holds,
// and the save writes the file instead of failing half-way.
TEST_F(TOptionsHolderTest, PortableSaveFromAFolderOnTheProgramsDriveWritesTheDriveForm) {
  MakePortable();
  SetStoredPathOptions(nullptr);
  FreeOptionsHolder();
  CreateOptionsHolder();
  Holder().SetEnvironment(&Environment);
  const fs::path folder = Scratch.Path() / "media/STICK/Letters";
  fs::create_directories(folder);
  PushCurrentDir();
  fs::current_path(folder);
  // The current directory belongs to the whole process, so it is put back on a throw too;
  // otherwise later tests would run in the scratch folder.
  try {
    Holder().SaveSettings();
  } catch (...) {
    PopCurrentDir();
    throw;
  }
  PopCurrentDir();
  const std::string ini = test::ReadText(ProgramFolder() / "Tessarin.ini");
  // "%%" stands for the root of the program's drive, here the STICK folder, so the current folder
  // STICK/Letters is stored as "%%/Letters".
  EXPECT_NE(ini.find("InitDir=%%/Letters"), std::string::npos) << ini.substr(0, 400);
}

TEST_F(TOptionsHolderTest, SaveSettingsWritesWhereTheSwitchesSay) {
  const struct {
    std::vector<std::string> params;
    bool ini, registry;
  } cases[] = {
      {{"-dss"}, false, false},
      {{"-ssi"}, true, false},
      {{"-dls", "-ssr"}, false, true},
      {{"-dls"}, false, true},  // settings not loaded are still saved
  };
  for (const auto& c : cases) {
    // Both files are removed before each case, so one that exists afterwards was written by this
    // very save.
    fs::remove(DocumentsFolder() / "Tessarin.ini");
    fs::remove(TRegistryEx::RegistryFileName());
    SetCommandLineParams(c.params);
    Holder().SaveSettings();
    EXPECT_EQ(fs::exists(DocumentsFolder() / "Tessarin.ini"), c.ini) << c.params.back();
    EXPECT_EQ(fs::exists(TRegistryEx::RegistryFileName()), c.registry) << c.params.back();
  }
}

TEST_F(TOptionsHolderTest, ApplyChangesCutsTheListsToTheNumberToKeep) {
  test::TFakeDocDispatcher dispatcher;
  TFakeFindReplace findReplace;
  TFakeClipboardHistory clipboard;
  auto& parts = Holder().Participants();
  parts.Dispatcher = &dispatcher;
  parts.FindReplace = &findReplace;
  parts.ClipboardHistory = &clipboard;
  // The limit is 10 while eight entries go in, and drops to 3 just before ApplyChanges, which then
  // has to cut both lists from 8 to 3.
  Options().General.DocsToKeep = 10;
  for (int32_t i = 0; i < 8; ++i) dispatcher.Lists[3].Add(Scratch.Path() / std::to_string(i));
  findReplace.Current.FindHistory.assign(8, u"x");
  Options().General.DocsToKeep = 3;
  // Bit 2048 of the edit flags decides what happens to the clipboard history: with the bit clear
  // it is emptied, with the bit set it is given the number to keep as its maximum.
  Options().Edit.Flags &= ~2048u;
  Holder().ApplyChanges();
  EXPECT_EQ(dispatcher.Lists[3].Count(), 3);
  EXPECT_EQ(findReplace.Current.FindHistory.size(), 3u);
  EXPECT_TRUE(clipboard.Cleared);
  EXPECT_EQ(dispatcher.Relayouts, 1);
  Options().Edit.Flags |= 2048u;
  Holder().ApplyChanges();
  EXPECT_EQ(clipboard.MaxCount, 3);
}

TEST_F(TOptionsHolderTest, WritingDataDropsOldEntriesAndFilesGoneFromTheProgramDrive) {
  test::TFakeDocDispatcher dispatcher;
  Holder().Participants().Dispatcher = &dispatcher;
  Folders.AddVolume(Scratch.Path(), false);
  Folders.AddVolume("/elsewhere", false);
  SetSystemFolders(&Folders);
  const auto kept = DocumentsFolder() / "kept.rtf";
  test::WriteText(kept, "x");
  const int32_t today = TodayDayNumber();
  // Just two of the four entries may come back. A missing file is dropped when its drive is there
  // to be looked at, but kept when the drive is away, as the file may still be on it. An entry ten
  // days old stays, one of 181 days goes. The names are sorted in their stored form, where '%'
  // comes before '/'.
  dispatcher.Writing = {
      {kept.string(), 100, 1, today},
      {(DocumentsFolder() / "gone.rtf").string(), 100, 1, today},       // gone from the program's drive
      {"/elsewhere/away.rtf", 50, 2, today - 10},                        // on a drive not mounted now
      {kept.string() + ".old", 1, 1, today - 181},                       // too old
  };
  const auto file = Scratch.Path() / "w.ini";
  Holder().SaveToIniFile(Options(), file);
  test::TFakeDocDispatcher back;
  Holder().Participants().Dispatcher = &back;
  TIniFile store(file, TIniFileMode::Read);
  TOptions o;
  Holder().LoadSettings(o, store);
  // Sorted by the names as stored: "%kept.rtf" before "/elsewhere/away.rtf".
  ASSERT_EQ(back.Writing.size(), 2u);
  EXPECT_EQ(back.Writing[0], dispatcher.Writing[0]);
  EXPECT_EQ(back.Writing[1].Name, "/elsewhere/away.rtf");
}

TEST_F(TOptionsHolderTest, TheListGalleryIsStoredAsRtfOnOneLine) {
  TFakeListGallery gallery;
  Holder().Participants().ListGallery = &gallery;
  // The bit is cleared first, so when the gallery sees it set, the save itself has set it. The
  // check after saving shows that the flags were put back.
  const uint16_t flags = Options().LoadSave.Flags & ~1;
  Options().LoadSave.Flags = flags;
  const auto file = Scratch.Path() / "g.ini";
  Holder().SaveToIniFile(Options(), file);
  EXPECT_TRUE(gallery.CompactWhileWriting);
  EXPECT_EQ(Options().LoadSave.Flags, flags);
  TIniFile store(file, TIniFileMode::Read);
  store.SetRootPath(SettingsRootPath);
  // Plain line ends vanish, while a backslash before a line end becomes "\par ", whether the end
  // is CR LF or a lone CR. An ini value has to fit on one line, so no line end may remain.
  EXPECT_EQ(store.ReadLongString("ListGallery", "missing"), "{\\rtf1{\\b x}\\par y\\par z}");
}

TEST_F(TOptionsHolderTest, TheOverusedWordsBlockIsWrittenAsReadUntilItIsUnpacked) {
  // The data is kept by primary language: 1031 is 0x407, whose low ten bits give 7. The request
  // for 1031 further down therefore reaches this same entry.
  TOverusedWords_LangData german(7);
  german.CustomInflected = {"gut,besser"};
  TOverusedWordsLangList list;
  list.LoadLangData(std::make_unique<TOverusedWords_LangData>(std::move(german)), Holder().OverusedWordsSources());
  Options().OverusedWords.LangCustomData = list.Pack();
  const auto asRead = Options().OverusedWords.LangCustomData;
  const auto file = Scratch.Path() / "o.ini";
  Holder().SaveToIniFile(Options(), file);
  {
    // The inner block closes the store before the same file is written again.
    TIniFile store(file, TIniFileMode::Read);
    TOptions o;
    Holder().LoadSettings(o, store);
    EXPECT_EQ(o.OverusedWords.LangCustomData, asRead);
  }
  // Asking for the data unpacks the block into a list, and the packed copy in the options is
  // emptied so that two versions cannot drift apart. The next save has to pack the list again.
  Holder().GetOverusedWordsData(1031).CustomHomophones = {"Lied,Lid"};
  EXPECT_TRUE(Options().OverusedWords.LangCustomData.empty());
  Holder().SaveToIniFile(Options(), file);
  TIniFile store(file, TIniFileMode::Read);
  TOptions o;
  Holder().LoadSettings(o, store);
  TOverusedWordsLangList back;
  back.Unpack(o.OverusedWords.LangCustomData, Holder().OverusedWordsSources());
  // One entry holding both lists shows that the new homophones were added to the stored data and
  // did not replace it or open a second entry.
  ASSERT_EQ(back.Items().size(), 1u);
  EXPECT_EQ(back.Items()[0]->CustomHomophones, (std::vector<std::string>{"Lied,Lid"}));
  EXPECT_EQ(back.Items()[0]->CustomInflected, (std::vector<std::string>{"gut,besser"}));
}

}  // namespace tessarin
