// The value rules of the settings sections: defaults of an empty store, ranges, flag sets and
// the values that are read or written in a way of their own.
#include "foundation/OptionsSections.h"

#include <gtest/gtest.h>

#include <climits>

#include "foundation/CodePages.h"
#include "foundation/GuiMetrics.h"
#include "foundation/TIniFile.h"
#include "foundation/TSettingsStorage.h"
#include "support/OptionsFixture.h"

namespace tessarin {

namespace fs = std::filesystem;

namespace {

// Loads and saves go through real INI files in the scratch folder, so the tests cover the text
// form of a value as well as its rules. SaveText returns the raw file, which lets a test look for
// exact lines.
class OptionsSectionsTest : public test::TOptionsFixture {
protected:
  // Loads a record from INI text whose sections are named without the program's root.
  void LoadText(TOptions& record, const std::string& text) {
    // Test texts use plain \n and short section names. Each line is rewritten with \r\n, and a
    // header such as [View] gets the root directly after its bracket. No separator is added
    // between the two.
    std::string full;
    for (const auto& line : SplitTextLines(text)) {
      if (!line.empty() && line[0] == '[') full += "[" + std::string(SettingsRootPath) + line.substr(1) + "\r\n";
      else full += line + "\r\n";
    }
    const auto file = Scratch.Path() / "load.ini";
    test::WriteText(file, full);
    // The store is opened only after the file has been written, since each call replaces the same
    // load.ini.
    TIniFile store(file, TIniFileMode::Read);
    Holder().LoadSettings(record, store);
  }
  std::string SaveText(const TOptions& record) {
    const auto file = Scratch.Path() / "save.ini";
    Holder().SaveToIniFile(record, file);
    return test::ReadText(file);
  }
};

}  // namespace

TEST_F(OptionsSectionsTest, AnEmptyStoreGivesTheDefaultsOfTheRecord) {
  // The screen and the measurement system must be set before loading, because several defaults are
  // worked out from them: the width of 600 gives the document bar 600 / 4 = 150.
  Environment.USMeasurement = true;
  Environment.Width = 600;
  Environment.Height = 400;
  TOptions loaded;
  TSettingsStorage bare;
  Holder().LoadSettings(loaded, bare);

  // What a new record cannot know: the folders, the system's answers and today.
  TOptions expected;
  // The expected folders are built from the same DocumentsFolder() the program uses, so the test
  // holds wherever that folder lies.
  const auto docs = DocumentsFolder();
  expected.Internal.InitDir = docs / "Documents/";
  expected.Internal.FavoritesFolder = docs / "Favorites";
  expected.Internal.Envelopes.AddrBookFolder = docs / "Address Books";
  expected.Internal.PasteSpec_Fmt = Environment.RtfFormat;
  expected.Internal.LastChkForUpd = TodayDayNumber();
  expected.General.Measurements = 1;
  expected.General.UsrName = GetWindowsUserName();
  expected.SaveAsWeb.Author = GetWindowsUserName();
  expected.View.DocBarWidth = 150;                             // a quarter of the screen, below 170
  // 72 is scaled as the interface is, so the expectation follows the scaling in force and stops at
  // 400, the same number as the screen height above.
  expected.View.SpotlightH = std::min(ScaleUI(72), 400);
  expected.View.Toolbars = 2;                                  // a first run on a small screen
  expected.LoadSave.DocFolder = docs / "Documents/";
  expected.ClipLib.ClipLibraryFolder = docs / "Clip Library";
  expected.Spellcheck.Flags2 = 496;
  // Taken over from the loaded record, so the comparison below says nothing about this language
  // and can't fail on it.
  expected.DateTimeFormats.SetUserLanguage(loaded.DateTimeFormats.UserLanguage());
  // This covers the whole record but can only report true or false. The comparisons after it
  // repeat some sections one by one, so that a failure points to the section at fault.
  EXPECT_TRUE(loaded == expected);
  EXPECT_EQ(loaded.Internal, expected.Internal);
  EXPECT_EQ(loaded.General, expected.General);
  EXPECT_EQ(loaded.View, expected.View);
  EXPECT_EQ(loaded.LoadSave, expected.LoadSave);
  EXPECT_EQ(loaded.Colors.ColPal.size(), 73u);
  EXPECT_EQ(loaded.Colors.ColPal[0], ColPalAutoEntry);
  EXPECT_EQ(loaded.Autocorrect.FileExts.size(), 55u);
  // The backup folder and the two sets of view flags belong to the holder, not to the record, so
  // the comparison of records above does not reach them.
  EXPECT_EQ(Holder().BackupFolder, docs / "Backup");
  EXPECT_TRUE(fs::is_directory(Holder().BackupFolder));
  EXPECT_EQ(Holder().DocViewFlags, (TViewFlags{true, true, 3, true, 0}));
  EXPECT_EQ(Holder().PreviewViewFlags, (TViewFlags{false, false, 2, true, 3}));
}

TEST_F(OptionsSectionsTest, StoredValuesAreClampedIntoTheirRanges) {
  TOptions o;
  // Most of these values lie outside their range and must land on the nearer bound: 45 documents
  // become 30, and -3 becomes 0. FS_GUI and Spotlight are different: they are cut to the width of
  // their field, not clamped, so 300 becomes 44 and 70000 becomes 4464.
  LoadText(o,
           "[Internal]\nSideBySide_Zoom=5\nInsTableRows=99999\nSavePict_Digits=0\nTabLeader=9\nOpenDlgSize=9999999\n"
           "[Internal\\TOC]\nTabLeader=-5\nLevels=12\n"
           "[Internal\\Envelopes]\nDA_Top=100\nWidth=40000\n"
           "[General]\nDocsToKeep=45\nMeasurements=-3\n"
           "[View]\nDocBarWidth=5000\nDocMap_Lvls=-1\nFS_GUI=300\nSpotlight=70000\n"
           "[Edit]\nZavuzAvev_SuggAddedLength=0\n"
           "[LoadSave]\nAutoSave=500\nBackup_MaxFiles=12\n"
           "[OverusedWords]\nMinDistance=0\nSentSize=900\nx=-20\n");
  const struct {
    const char* what;
    // 64 bits hold the values of signed and unsigned fields alike, so one table can compare fields
    // of different widths without a change of sign.
    int64_t value, expected;
  } cases[] = {
      {"SideBySide_Zoom", o.Internal.SideBySide_Zoom, 10},
      {"InsTableRows", o.Internal.InsTableRows, 16384},
      {"SavePict_Digits", o.Internal.SavePict_Digits, 1},
      {"OpenDlgSize", o.Internal.OpenDlgSize, 6226015},
      {"TOC TabLeader", o.Internal.TOC.TabLeader, -1},
      {"TOC Levels", o.Internal.TOC.Levels, 9},
      {"DA_Top", o.Internal.Envelopes.DA_Top, 4000},
      {"Width", o.Internal.Envelopes.Width, 31680},
      {"DocsToKeep", o.General.DocsToKeep, 30},
      {"Measurements", o.General.Measurements, 0},
      {"DocBarWidth", o.View.DocBarWidth, 640},
      {"DocMap_Lvls", o.View.DocMap_Lvls, 0},
      {"FS_GUI kept in a byte", o.View.FS_GUI, 300 & 255},
      {"Spotlight kept in 16 bits", o.View.Spotlight, 70000 & 0xFFFF},
      {"ZavuzAvev", o.Edit.ZavuzAvev_SuggAddedLength, 1},
      {"AutoSave", o.LoadSave.AutoSave, 120},
      {"Backup_MaxFiles", o.LoadSave.Backup_MaxFiles, 9},
      {"MinDistance", o.OverusedWords.MinDistance, 1},
      {"SentSize", o.OverusedWords.SentSize, 500},
      {"OverusedWords x", o.OverusedWords.x, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value, c.expected) << c.what;
}

TEST_F(OptionsSectionsTest, TheSmallestIntegerStandsForTheDefaultFlagSet) {
  // INT32_MIN serves as the mark for "use the default", so each section must replace it with its
  // own set of flags and not keep it as a bit pattern.
  const std::string minimum = std::to_string(INT32_MIN);
  TOptions o;
  LoadText(o, "[Internal]\nFlags=" + minimum + "\n[General]\nFlags=" + minimum + "\n[View]\nFlags=" + minimum +
                  "\n[Edit]\nFlags=" + minimum + "\n[LoadSave]\nFlags=" + minimum + "\n[Print]\nFlags=" + minimum +
                  "\n[Autocorrect]\nFlags=" + minimum + "\n[ClipLib]\nFlags=" + minimum +
                  "\n[OverusedWords]\nFlags=" + minimum + "\n");
  const struct {
    const char* what;
    uint32_t value, expected;
  } cases[] = {{"Internal", o.Internal.Flags, 80368}, {"General", o.General.Flags, 37},
               {"View", o.View.Flags, 806},           {"Edit", o.Edit.Flags, 38335},
               {"LoadSave", o.LoadSave.Flags, 6835},  {"Print", o.Print.Flags, 5},
               {"Autocorrect", o.Autocorrect.Flags, 7167}, {"ClipLib", o.ClipLib.Flags, 3},
               {"OverusedWords", o.OverusedWords.Flags, 91}};
  for (const auto& c : cases) EXPECT_EQ(c.value, c.expected) << c.what;
  TOptions stored;
  // Other unusual numbers are real values. -1 is kept as 32 set bits, and 0 means that no flag is
  // set, not that the default applies.
  LoadText(stored, "[Edit]\nFlags=-1\n[General]\nFlags=0\n");
  EXPECT_EQ(stored.Edit.Flags, 0xFFFFFFFFu);
  EXPECT_EQ(stored.General.Flags, 0);
}

TEST_F(OptionsSectionsTest, ContinuousNumberingDecidesHowTheCountersAreRead) {
  // 33 and 37 differ only in the bit of value 4. Without it both counters start again at 1; with
  // it the stored 7 and 9 are kept.
  const struct {
    int32_t flags, newDocIndex, savePictIndex;
  } cases[] = {{33, 1, 1}, {37, 7, 9}};
  for (const auto& c : cases) {
    TOptions o;
    // The picture counter is stored under [Internal] but depends on the flags of [General], which
    // come later in this text. Loading must therefore not decide on the counter before it knows
    // those flags.
    LoadText(o, "[Internal]\nSavePict_Index=9\n[General]\nFlags=" + std::to_string(c.flags) + "\nNewDoc_Index=7\n");
    EXPECT_EQ(o.NewDoc.NewDoc_Index, c.newDocIndex) << c.flags;
    EXPECT_EQ(o.Internal.SavePict_Index, c.savePictIndex) << c.flags;
  }
}

TEST_F(OptionsSectionsTest, ValuesWithRulesOfTheirOwn) {
  // Font sizes: 12, 12, 1, 3000, 10 as 4-byte groups, low byte first.
  const std::string sizes = "0c0000000c00000001000000b80b00000a000000";
  TOptions o;
  LoadText(o,
           "[General]\nFontSizes=" + sizes +
               "\n[Print]\nBookletSize=30\n[View]\nDefZoom=5\nSpotlightH=10\nControlBoardTab=7\n"
               "DisabledControlBoardTabs=1023\n[Internal]\nSaveSelAs_DefDocFmt=DOCX\nNoteKind=1\nOptMsgs=80ff\n"
               "[DefDocTemplates]\nDefDocFmt=ODT\nTemplate_TXT=brouillon.RTF\nTemplate_DOC=Letter.rtf\n"
               "[ColorScheme]\nColPal=?\nColDlg_CustCols=0102\n[Spellcheck]\nFlags2=0\n[Edit]\nFlags=4096\n");
  // The five stored sizes shrink to two: the second 12 is a duplicate, 1 and 3000 are out of
  // range, and the rest is sorted. The list is later saved in this cleaned form.
  EXPECT_EQ(o.General.FontSizes, (std::vector<int32_t>{10, 12}));
  // Booklet sizes are rounded down to a multiple of 4, so 30 becomes 28.
  EXPECT_EQ(o.Print.BookletSize, 28);
  EXPECT_EQ(o.View.DefZoom, 0);
  EXPECT_EQ(o.View.SpotlightH, 0);
  EXPECT_EQ(o.View.ControlBoardTab, 2);                // code 7 is the third page
  EXPECT_EQ(o.View.DisabledControlBoardTabs, 1022);    // all ten disabled: the first comes back
  EXPECT_EQ(o.Internal.SaveSelAs_DefDocFmt, 2);
  EXPECT_EQ(o.Internal.NoteKind, 2);
  // The text gives just two bytes, but the array keeps its fixed length and the remaining entries
  // are zero.
  ASSERT_EQ(o.Internal.OptMsgs.Count(), OptionalMessageCount);
  EXPECT_EQ(o.Internal.OptMsgs.Data()[0], 0x80);
  EXPECT_EQ(o.Internal.OptMsgs.Data()[1], 0xFF);
  EXPECT_EQ(o.Internal.OptMsgs.Data()[2], 0);
  EXPECT_EQ(o.General.Templates.DefDocFmt, 0);         // ODT cannot be saved
  EXPECT_EQ(o.General.Templates.Files[4], "Plain.rtf"); // no such file in the templates folder
  EXPECT_EQ(o.General.Templates.Files[1], "Letter.rtf");
  // A single question mark stands for a palette with nothing but the automatic entry, and it is
  // written back the same way below.
  EXPECT_EQ(o.Colors.ColPal, std::vector<uint32_t>{ColPalAutoEntry});
  EXPECT_EQ(o.Colors.ColDlg_CustCols[0], 0xFFFFFFFFu);  // not 128 digits
  EXPECT_EQ(o.Spellcheck.Flags2, 32);
  EXPECT_EQ(o.Edit.Flags, 8192u);                       // completion rests while spelling is not checked

  // Saving must turn the values back into their stored form: page 2 is written as code 7 again,
  // and the font sizes as 4-byte groups. The searches include the line end, so that RunCount=1
  // can't match a longer number such as 10.
  const std::string saved = SaveText(o);
  EXPECT_NE(saved.find("ColPal=?\r\n"), std::string::npos);
  EXPECT_NE(saved.find("FontSizes=0a0000000c000000\r\n"), std::string::npos);
  EXPECT_NE(saved.find("ControlBoardTab=7\r\n"), std::string::npos);
  EXPECT_NE(saved.find("DisabledControlBoardTabs=1022\r\n"), std::string::npos);
  EXPECT_NE(saved.find("LastRunVer=30213005\r\n"), std::string::npos);
  EXPECT_NE(saved.find("RunCount=1\r\n"), std::string::npos);

  const struct {
    const char* stored;
    int32_t booklet;
  } booklets[] = {{"100", 64}, {"4", 4}, {"63", 60}, {"2147483647", INT32_MAX}, {"2", 4}};
  // The limits are 4 and 64: 2 is raised to 4, 100 is cut to 64, and 63 is rounded down to 60.
  // INT32_MAX is a value of its own and passes unchanged.
  for (const auto& c : booklets) {
    TOptions p;
    LoadText(p, std::string("[Print]\nBookletSize=") + c.stored + "\n");
    EXPECT_EQ(p.Print.BookletSize, c.booklet) << c.stored;
  }
  const struct {
    const char* stored;
    int32_t format;
  } formats[] = {{"RTF", 0}, {"DOC", 1}, {"DOCX", 2}, {"docx", 0}, {"COD", 4}, {"WRI", 0}, {"TXT", 6}, {"PDF", 0}};
  // Names are compared with regard to case, so "docx" is not "DOCX". Names that are not accepted
  // give 0, the same number as RTF.
  for (const auto& c : formats) EXPECT_EQ(DocFormatFromName(c.stored), c.format) << c.stored;
}

TEST_F(OptionsSectionsTest, OldSettingsOnSmallOrWideScreensGetTheirBarsReplaced) {
  // The version limits are tested from both sides: 29999999 against 30000000 for the toolbars,
  // 30001999 against 30002000 for the document bar. Width is judged together with the pixel
  // density: 1920 pixels count as wide at 96 per inch but not at 192, where they cover half the
  // space.
  const struct {
    int32_t lastRun, width, height, ppi;
    uint8_t toolbars, docBarAlign;
  } cases[] = {
      {29999999, 1024, 700, 96, 2, 1},   // small screen before 3.0: compact toolbars
      {30000000, 1024, 700, 96, 0, 1},
      {30001999, 1920, 1080, 96, 0, 0},  // wide screen before 3.0.2: the document bar on top
      {30001999, 1920, 1080, 192, 0, 1},
      {30002000, 1920, 1080, 96, 0, 1},
  };
  for (const auto& c : cases) {
    Environment.Width = c.width;
    Environment.Height = c.height;
    Environment.PixelsPerInch = c.ppi;
    TOptions o;
    // The last version is set in the record and left out of the text. The text stores 0 and 1 for
    // the two bars, so a different result shows that loading replaced the stored value.
    o.Internal.LastRunVer = c.lastRun;
    LoadText(o, "[View]\nToolbars=0\nDocBarAlign=1\n");
    EXPECT_EQ(o.View.Toolbars, c.toolbars) << c.lastRun << " " << c.width;
    EXPECT_EQ(o.View.DocBarAlign, c.docBarAlign) << c.lastRun << " " << c.width;
  }
}

TEST_F(OptionsSectionsTest, FoldersThatAreGoneFallBackToTheDefault) {
  TOptions o;
  const auto existing = Scratch.Path() / "mine";
  fs::create_directories(existing);
  // 128 is 1 << 7, the flag that has the default folder created when it is missing.
  LoadText(o, "[LoadSave]\nDocFolder=" + (Scratch.Path() / "gone").string() + "\nFlags=128\n");
  EXPECT_EQ(o.LoadSave.DocFolder, DocumentsFolder() / "Documents/");
  EXPECT_TRUE(fs::is_directory(o.LoadSave.DocFolder));  // made because of flag 7
  LoadText(o, "[LoadSave]\nDocFolder=" + existing.string() + "\n");
  // Appending an empty name adds a trailing separator. Paths with and without one compare as
  // different, so this checks that the loaded folder ends in a separator.
  EXPECT_EQ(o.LoadSave.DocFolder, existing / "");
  // Written empty while it is the default, as the backup folder is.
  o.LoadSave.DocFolder = DocumentsFolder() / "Documents/";
  const std::string saved = SaveText(o);
  EXPECT_NE(saved.find("DocFolder=\r\n"), std::string::npos);
  EXPECT_NE(saved.find("BackupFolder=\r\n"), std::string::npos);
}

TEST_F(OptionsSectionsTest, MultiLineValuesSurviveTheStore) {
  TOptions o;
  // An INI value occupies one line, so the line breaks inside these texts have to be encoded when
  // written and restored when read.
  o.Internal.Envelopes.RetAddr = "Jane Doe\r\n1 Main Street\r\nSpringfield";
  o.Internal.Envelopes.CSVNames = "Name\r\nStreet";
  o.Autocorrect.FileExts = {"abc", "xyz"};
  const auto file = Scratch.Path() / "save.ini";
  Holder().SaveToIniFile(o, file);
  // The saved file already has the full section names. LoadText would put the root in front of
  // them a second time, so the store is opened directly.
  TIniFile store(file, TIniFileMode::Read);
  TOptions back;
  Holder().LoadSettings(back, store);
  EXPECT_EQ(back.Internal.Envelopes.RetAddr, o.Internal.Envelopes.RetAddr);
  EXPECT_EQ(back.Internal.Envelopes.CSVNames, o.Internal.Envelopes.CSVNames);
  EXPECT_EQ(back.Autocorrect.FileExts, o.Autocorrect.FileExts);
}

TEST_F(OptionsSectionsTest, ControlBoardPagesAreKeptByTheirCodes) {
  // The index is the page and the value its stored code, so page 2 has code 7 and page 3 has code
  // 2. Both directions are checked, as saved settings depend on this mapping staying as it is.
  const uint8_t codes[] = {0, 1, 7, 2, 3, 4, 9, 8, 5, 6};
  for (uint8_t page = 0; page < 10; ++page) {
    EXPECT_EQ(ControlBoardCodeOfPage(page), codes[page]);
    EXPECT_EQ(ControlBoardPageOfCode(codes[page]), page);
  }
  // 255 is the answer for a code that belongs to no page.
  EXPECT_EQ(ControlBoardPageOfCode(10), 255);
}

}  // namespace tessarin
