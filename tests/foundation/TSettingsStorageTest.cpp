/*
 * Checks the settings interface shared by the INI file and the per-user store, mainly the value
 * kinds built on top of plain strings. A long string is cut into pieces and stored in its own
 * section under the root as Count, 0, 1 and so on; binary data becomes hex text and takes the same
 * path. Round trips go through ForEachStoreKind, which saves with one object and reads with a new
 * one. Other tests fix the cutting rule, the stored text, the limit on damaged counts and the
 * names a value may have.
 */
#include "foundation/TSettingsStorage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/ScratchFolders.h"
#include "foundation/TIniFile.h"
#include "foundation/TRegistryEx.h"

namespace tessarin {

namespace {

using test::TScratchDir;

// Writes through one store of each kind and reads back through a fresh one, so every case
// passes both the INI text and the per-user file.
void ForEachStoreKind(const std::function<void(TSettingsStorage&)>& write,
                      const std::function<void(TSettingsStorage&, const char*)>& check) {
  TScratchDir dir;
  {
    TIniFile ini(dir.Path() / "a.ini", TIniFileMode::Write);
    write(ini);
    // The save must come before the second object is opened on the file, or that one would not
    // find the values.
    ini.UpdateFile();
    TIniFile back(dir.Path() / "a.ini", TIniFileMode::Read);
    check(back, "ini");
  }
  {
    TRegistryEx registry(dir.Path() / "Settings.ini");
    write(registry);
    registry.UpdateFile();
    TRegistryEx back(dir.Path() / "Settings.ini");
    check(back, "registry");
  }
}

}  // namespace

TEST(TSettingsStorageTest, BareStoreAnswersEveryReadWithItsDefault) {
  TSettingsStorage store;
  store.OpenSection("General");
  // The bare store drops what is written: Count reads back as the default 7, which is not clamped
  // to 0 to 2 either.
  store.WriteInteger("Count", 3);
  store.WriteString("S", "x");
  store.WriteLongString("Long", "text");
  EXPECT_FALSE(store.SectionExists("General"));
  EXPECT_TRUE(store.ReadBool("B", true));
  EXPECT_EQ(store.ReadInteger("Count", 0, 2, 7), 7);
  EXPECT_EQ(store.ReadString("S", "d"), "d");
  EXPECT_EQ(store.ReadWideString("W", u"wide"), u"wide");
  EXPECT_EQ(store.ReadLongString("Long", "dflt"), "dflt");
  EXPECT_TRUE(store.ReadBinary("Bin").empty());
}

TEST(TSettingsStorageTest, LongStringsAreCutSoNoPieceEndsOrBeginsWithABlank) {
  // The 512th character is the CR. The cut moves on past LF and two blanks to just after X, which
  // gives 512 + 4 = 516 and leaves the 484 letters d.
  const std::string crLfAt512 = std::string(511, 'a') + "\r\n  X" + std::string(484, 'd');
  // Here the piece takes in the whole run of blanks and the letter after it, 510 + 600 + 1 = 1111,
  // leaving "nd". Pieces can thus be much longer than 512.
  const std::string blanks = std::string(510, 'a') + std::string(600, ' ') + "end";
  const struct {
    const char* name;
    std::string text;
    std::vector<size_t> lengths;
  } cases[] = {
      {"empty", "", {}},
      {"one letter", "a", {1}},
      {"exactly 512", std::string(512, 'a'), {512}},
      {"1000 letters", std::string(1000, 'a'), {512, 488}},
      {"CR LF at 512 and 513", crLfAt512, {516, 484}},
      {"blank run", blanks, {1111, 2}},
      {"blank at the very end", std::string(512, 'a') + " ", {513}},
  };
  for (const auto& c : cases) {
    const auto pieces = TSettingsStorage::CutLongString(c.text);
    std::vector<size_t> lengths;
    std::string joined;
    for (const auto& piece : pieces) {
      lengths.push_back(piece.size());
      joined += piece;
    }
    EXPECT_EQ(lengths, c.lengths) << c.name;
    EXPECT_EQ(joined, c.text) << c.name;
  }
  EXPECT_TRUE(TSettingsStorage::CutLongString(crLfAt512)[0].ends_with("\r\n  X"));
}

TEST(TSettingsStorageTest, LongStringsLiveInASectionOfTheirOwn) {
  TScratchDir dir;
  TIniFile ini(dir.Path() / "a.ini", TIniFileMode::Write);
  ini.SetRootPath("\\R\\");
  ini.OpenSection("General");
  // The open section General does not matter here: the long string goes to a section directly
  // under the root, and General stays empty.
  ini.WriteLongString("FontHistory", std::string(1000, 'f'));
  // An empty text still writes Count=0, which is what tells it from a missing one when it is read
  // with a default.
  ini.WriteLongString("Empty", "");
  EXPECT_EQ(ini.Text(), "[\\R\\General]\r\n\r\n[\\R\\FontHistory]\r\nCount=2\r\n0=" + std::string(512, 'f') + "\r\n1=" +
                            std::string(488, 'f') + "\r\n\r\n[\\R\\Empty]\r\nCount=0");
}

TEST(TSettingsStorageTest, LongStringsBinaryAndWideStringsSurviveBothStores) {
  const std::string longText = std::string(700, 'x') + "  tail";
  const std::vector<uint8_t> block = {0x00, 0xAB, 0x10, 0xFF};
  // The last but one character lies outside the 16-bit range and takes two units, which must come
  // back as the same pair.
  const std::u16string wide = u"\u03A9mega \u2713 \U0001D11E \u00E9";
  ForEachStoreKind(
      [&](TSettingsStorage& store) {
        store.SetRootPath("\\Software\\Tessarin Word Processor\\");
        store.WriteLongString("Long", longText);
        store.WriteLongString("EmptyLong", "");
        store.WriteBinary("Block", block);
        store.WriteBinary("NoBlock", {});
        store.OpenSection("General");
        store.WriteWideString("Wide", wide);
        store.WriteWideString("EmptyWide", u"");
      },
      [&](TSettingsStorage& store, const char* kind) {
        store.SetRootPath("\\Software\\Tessarin Word Processor\\");
        EXPECT_EQ(store.ReadLongString("Long", "d"), longText) << kind;
        EXPECT_EQ(store.ReadLongString("EmptyLong", "d"), "") << kind;
        EXPECT_EQ(store.ReadLongString("MissingLong", "d"), "d") << kind;
        EXPECT_EQ(store.ReadBinary("Block"), block) << kind;
        EXPECT_TRUE(store.ReadBinary("NoBlock").empty()) << kind;
        store.OpenSection("General");
        EXPECT_EQ(store.ReadWideString("Wide", u"d"), wide) << kind;
        EXPECT_EQ(store.ReadWideString("EmptyWide", u"d"), u"") << kind;
        EXPECT_EQ(store.ReadWideString("MissingWide", u"d"), u"d") << kind;
      });
}

// Long strings of hot keys, AutoCorrect entries and the List Gallery are lines joined by CR LF;
// a piece holding a line break used to be dropped by both stores, and the setting with it.
TEST(TSettingsStorageTest, LongStringsWithLineBreaksAndZeroBytesSurviveBothStores) {
  std::string text;
  // Backslashes and ~~ inside the text look like the escapes of the stores, so they show whether
  // ordinary text is taken for an escape.
  for (int32_t i = 0; text.size() < 2000; ++i) text += "line " + std::to_string(i) + " \\x ~~;";
  // The exact length makes the offsets below valid. Each replacement keeps it, as it puts in as
  // many characters as it takes out.
  text.resize(2000);
  text.replace(511, 2, "\r\n");  // the CR ends the first piece's 512 characters, the LF begins the next
  text.replace(1030, 2, "\r\n");
  text.replace(1300, 1, "\n");
  text.replace(1500, 1, "\r");
  text[1700] = '\0';
  text.replace(0, 2, "~~");  // the first piece begins as an escaped value does
  text.back() = '\n';
  const std::string single = std::string("a\r\n\0b") + "\\";
  ForEachStoreKind(
      [&](TSettingsStorage& store) {
        store.SetRootPath("\\Software\\Tessarin Word Processor\\");
        store.WriteLongString("ComplexCmdHotKeys0", text);
        store.OpenSection("General");
        store.WriteString("Single", single);
        // The count constructor is needed: built from a literal, the string would end before its
        // zero and be empty.
        store.WriteWideString("Nul", std::u16string(1, u'\0'));
      },
      [&](TSettingsStorage& store, const char* kind) {
        store.SetRootPath("\\Software\\Tessarin Word Processor\\");
        EXPECT_EQ(store.ReadLongString("ComplexCmdHotKeys0", "d"), text) << kind;
        store.OpenSection("General");
        EXPECT_EQ(store.ReadString("Single", "d"), single) << kind;
        EXPECT_EQ(store.ReadWideString("Nul", u"d"), std::u16string(1, u'\0')) << kind;
        EXPECT_EQ(store.ReadWideString("MissingWide", u"d"), u"d") << kind;
      });
  // At roughly 512 characters a piece, 2000 characters need four, so the breaks above fall into
  // different pieces.
  EXPECT_GT(TSettingsStorage::CutLongString(text).size(), 3u);
}

TEST(TSettingsStorageTest, BinaryIsLowerCaseHexAndDecodingStopsAtANonDigitPair) {
  TScratchDir dir;
  TIniFile ini(dir.Path() / "a.ini", TIniFileMode::Write);
  const std::vector<uint8_t> bytes = {0xAB, 0x01};
  ini.WriteBinary("B", bytes);
  // Binary data is stored as the pieces of a long string, so two bytes end up as the single piece
  // 0.
  EXPECT_TRUE(ini.Text().ends_with("0=ab01"));

  // Digits are taken in pairs and either case is accepted. A lone last digit is dropped, so "0a0"
  // gives 10 only, and nothing after a bad pair is used: the 0c behind zz is lost.
  const struct {
    const char* text;
    std::vector<uint8_t> expected;
  } cases[] = {
      {"0a0B", {10, 11}}, {"0a0Bzz", {10, 11}}, {"0a0Bzz0c", {10, 11}}, {"0a0", {10}}, {"x0", {}}, {"FFff", {255, 255}},
  };
  for (const auto& c : cases) {
    TRegistryEx store(dir.Path() / "r.ini");
    store.SetRootPath("\\T\\");
    // Written as a long string, the text reaches ReadBinary without passing the encoder, so it can
    // hold non-hex characters.
    store.WriteLongString("Bin", c.text);
    EXPECT_EQ(store.ReadBinary("Bin"), c.expected) << c.text;
  }
}

// Counts the values read, and gives up where a reader would stall the start-up.
class TCountingIni final : public TIniFile {
public:
  using TIniFile::TIniFile;
  std::string ReadString(const std::string& name, const std::string& defaultValue) override {
    // The limit is four times the number of pieces allowed. An unbounded loop over a count of
    // 2147483647 thus ends in a failed check and not in a test that hangs.
    if (++Reads > 4 * TSettingsStorage::MaxLongStringPieces) throw std::runtime_error("reading without end");
    return TIniFile::ReadString(name, defaultValue);
  }
  int64_t Reads = 0;
};

TEST(TSettingsStorageTest, ADamagedPieceCountIsBoundedAndReported) {
  TScratchDir dir;
  const struct {
    const char* name;
    const char* count;
    std::string expected;
    bool damaged;
  } cases[] = {
      {"pieces missing inside the count read as empty", "4", "abcd", false},
      {"a count no writer makes", "2147483647", "abcd", true},
      {"a count just above the bound", "262145", "abcd", true},
  };
  for (const auto& c : cases) {
    // The stream is a temporary, so the file is closed at the end of this statement, before the
    // reader opens it. Piece 1 is absent in each case, which is why the expected text is "ab"
    // joined directly to "cd".
    std::ofstream(dir.Path() / "s.ini", std::ios::binary)
        << "[\\R\\Long]\r\nCount=" << c.count << "\r\n0=ab\r\n2=cd\r\n";
    std::vector<std::string> reports;
    // The report function is set globally and refers to a local vector, so it must be taken out
    // before the vector goes. A throwing read does not skip that, because EXPECT_NO_THROW catches
    // it.
    SetSettingsDamageReport([&](const std::string& text) { reports.push_back(text); });
    TCountingIni ini(dir.Path() / "s.ini", TIniFileMode::Read);
    ini.SetRootPath("\\R\\");
    std::string text;
    EXPECT_NO_THROW(text = ini.ReadLongString("Long", "d")) << c.name;
    SetSettingsDamageReport(nullptr);
    EXPECT_EQ(text, c.expected) << c.name;
    // One read is allowed beyond the pieces, which leaves room for Count itself.
    EXPECT_LE(ini.Reads, TSettingsStorage::MaxLongStringPieces + 1) << c.name;
    // ASSERT ends the test on a wrong number, so reports[0] below is not touched when the vector
    // is empty.
    ASSERT_EQ(reports.size(), c.damaged ? 1u : 0u) << c.name;
    if (c.damaged) {
      EXPECT_NE(reports[0].find("\\R\\Long"), std::string::npos) << reports[0];
    }
  }
}

TEST(TSettingsStorageTest, UnsafeValueNames) {
  // An opening bracket matters only as the first character, where the line would look like a
  // section header; "x[" is accepted. An equals sign or line break is refused anywhere, as it
  // would split the line. The empty name is allowed.
  const struct {
    const char* name;
    bool safe;
  } cases[] = {{"A", true}, {"^", true}, {"]", true}, {"\\", true}, {"", true}, {"x[", true},
               {"[", false}, {"[A", false}, {"a=b", false}, {"a\nb", false}, {"a\rb", false}};
  for (const auto& c : cases) EXPECT_EQ(TSettingsStorage::IsSafeValueName(c.name), c.safe) << c.name;
  // The explicit length keeps the zero byte in the name; without it the string would be just "a".
  EXPECT_FALSE(TSettingsStorage::IsSafeValueName(std::string("a\0b", 3)));
}

}  // namespace tessarin
