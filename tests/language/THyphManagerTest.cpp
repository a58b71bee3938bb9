/*
 * Builds hyphenation modules in memory, writes them to a temporary file and checks what the
 * manager and its language data make of them. The helpers assemble a module from the inside out: a
 * block of patterns and exceptions, its compressed form, then the file with its directory at the
 * end. Hooks collect messages in vectors and supply settings from memory, so tests can count
 * reports and preset custom words. Other tests drive the language data directly to pin down the
 * syllabifier and pattern weights, and the last one reads the module made by the build.
 */
#include "language/hyphenation/THyphManager.h"

#include <gtest/gtest.h>

#include <fstream>

#include "foundation/Errors.h"
#include "foundation/SettingsBlocks.h"
#include "language/MemorySettings.h"
#include "support/TestPaths.h"

namespace tessarin {
namespace {

// Writes the lowest byte first whatever the machine's byte order: 13 becomes 0D 00 00 00.
void PutU32(std::string& out, uint32_t v) {
  for (int k = 0; k < 4; ++k) out += char((v >> (8 * k)) & 0xFF);
}

// A language block: patterns, then front-coded exceptions with their masks.
std::string Block(const std::string& patterns, const std::string& exceptions, const std::string& masks) {
  std::string body;
  PutU32(body, uint32_t(patterns.size()));
  body += patterns;
  PutU32(body, uint32_t(exceptions.size()));
  // The masks carry no length of their own; a reader has to derive it from the exceptions, which
  // is what the "masks missing" case below relies on.
  body += exceptions + masks;
  return body;
}

std::string Packed(const std::string& body) {
  const auto packed = ZlibCompress(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
  return std::string(packed.begin(), packed.end());
}

// The tag, the blocks and the directory, as the set-up script writes the module.
std::string ModuleFile(const std::vector<std::pair<int32_t, std::string>>& packedBlocks) {
  std::string file = "\xD2\xC3\x07\xAA";
  std::string dir;
  for (const auto& [language, block] : packedBlocks) {
    PutU32(dir, uint32_t(language));
    // The offset is taken before the block is appended and counts from the start of the file, so
    // the first block lies at 4, right after the tag. Each directory entry is 12 bytes: language,
    // offset, compressed size.
    PutU32(dir, uint32_t(file.size()));
    PutU32(dir, uint32_t(block.size()));
    file += block;
  }
  file += dir;
  // The directory's size comes last, so a reader starts at the end of the file and steps back to
  // the directory.
  PutU32(file, uint32_t(dir.size()));
  return file;
}

// English: a pattern that forbids breaking "ab-c" and exceptions, the second front-coded
// against the first; a mask byte each (words of up to 8 letters).
std::string EnglishBlock() {
  // "3ulate" keeps three letters of "table" and gives "tabulate". The masks follow in the same
  // order: 0x24 has bits 2 and 5 set, 0x02 has bit 1, and bit n stands for a break after n
  // letters.
  return Block("a1b\r\n.ab4c\r\n2d1", std::string("table\r\n3ulate"), std::string("\x24\x02", 2));
}

class THyphManagerTest : public testing::Test {
protected:
  std::filesystem::path Write(const std::string& bytes) {
    const auto path = test::ProcessTempPath("Hyphenation.dat");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a manager opens the path. Every call overwrites the same file.
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return path;
  }
  // The hooks capture the fixture, so a manager made with them must not outlive it.
  THyphManagerHooks Hooks() {
    THyphManagerHooks hooks;
    hooks.DeferredMessage = [this](const std::u16string& text, int32_t, int32_t optional) {
      Deferred.push_back(text);
      Optional.push_back(optional);
    };
    hooks.ShowMessage = [this](const std::u16string& text, int32_t) { Shown.push_back(text); };
    hooks.LanguageName = [](int32_t id) { return id == 7 ? std::string("German") : std::to_string(id); };
    hooks.Store = [this] { return &Store; };
    return hooks;
  }
  std::unique_ptr<THyphManager> Open(const std::string& bytes) { return std::make_unique<THyphManager>(Write(bytes), Hooks()); }

  test::TMemorySettings Store;
  // Deferred and Optional grow together: entry k of one belongs to entry k of the other.
  std::vector<std::u16string> Deferred, Shown;
  std::vector<int32_t> Optional;
};

TEST_F(THyphManagerTest, CustomFormsWinOverExceptionsWhichWinOverPatterns) {
  Store.SetRootPath("Hyphenation\\");
  // Custom forms are stored under the primary language's number, joined by "||", with hyphens at
  // the breaks: "com-bi-na-tion" gives 3, 5 and 7. They are written before the manager exists so
  // that it finds them.
  Store.WriteLongString("9", "com-bi-na-tion||ta-ble");
  Store.SetRootPath("");
  auto manager = Open(ModuleFile({{9, Packed(EnglishBlock())}}));
  ASSERT_TRUE(manager->Open());
  TLangHyphData& english = manager->GetLangData(1033);
  // Compares addresses, not contents: both ids must lead to the same object, or a change made
  // through one would be missed through the other.
  EXPECT_EQ(&english, &manager->GetLangData(2057)) << "one set per primary language";
  const struct {
    const char* word;
    std::vector<int32_t> positions;
  } cases[] = {
      {"combination", {3, 5, 7}},  // custom, whatever the patterns say
      {"Combination", {3, 5, 7}},  // looked up without regard to case
      {"table", {2}},              // the custom form beats the exception's mask 0x24
      {"tabulate", {1}},           // the front-coded exception: "tab" + "ulate", mask 0x02
      {"abc", {}},                 // three letters: the syllabifier leaves it whole
  };
  for (const auto& c : cases) EXPECT_EQ(english.Hyphenate(c.word), c.positions) << c.word;
  EXPECT_TRUE(Deferred.empty());
}

TEST_F(THyphManagerTest, AnExceptionMaskGivesItsBits) {
  auto manager = Open(ModuleFile({{9, Packed(EnglishBlock())}}));
  EXPECT_EQ(manager->GetLangData(9).Hyphenate("TABLE"), (std::vector<int32_t>{2}))
      << "mask 0x24: bit 5 lies at the end of the five-letter word";
  TLangHyphData data(9);
  // With six letters, bit 5 of the same mask now falls inside the word, so 5 appears next to 2. A
  // mask of all ones on "ab" leaves only gap 1.
  data.AddException("tables", 0x24);
  data.AddException("ab", 0xFFFFFFFF);
  data.SortExceptions();
  EXPECT_EQ(data.Hyphenate("tables"), (std::vector<int32_t>{2, 5}));
  EXPECT_EQ(data.Hyphenate("ab"), (std::vector<int32_t>{1})) << "no gap outside the word";
}

TEST_F(THyphManagerTest, EnglishPrefixesDivideFirst) {
  TLangHyphData english(9);
  EXPECT_TRUE(english.Syllabify("understand").starts_with("un-der-"));
  // What follows the prefix is divided as if it were a word of its own.
  EXPECT_EQ(english.Syllabify("understand"), "un-der-" + english.Syllabify("stand"));
  // A prefix that is the whole word gets no hyphen, since nothing would follow it.
  EXPECT_EQ(english.Syllabify("out"), "out");
  TLangHyphData german(7);
  EXPECT_EQ(german.Syllabify("abc"), "abc");
  // The break falls after the first consonant of a cluster; no part of two letters or fewer is
  // left at the word's end.
  EXPECT_EQ(german.Syllabify("fenster"), "fen-ster");
  // A break after the first s would leave "se", which is too short, so the word stays whole.
  EXPECT_EQ(german.Syllabify("strasse"), "strasse");
  EXPECT_EQ(german.Syllabify("lehrerin"), "leh-re-rin");
}

TEST_F(THyphManagerTest, PatternsMoveOrDropTheSyllabifiersBreaks) {
  // The syllabifier gives "fen-ster"; the patterns weigh the gap before the s.
  const struct {
    // A digit weighs the gap where it stands. In "fenster" gap 2 lies before the n, gap 3 between
    // n and s, gap 4 between s and t. "n2s" gives gap 3 an even weight, which forbids it. The
    // third case shows that an unweighted gap 4 is not enough to move right; the fourth gives it
    // weight 5, and then it is taken.
    std::vector<const char*> patterns;
    std::vector<int32_t> positions;
  } cases[] = {
      {{"n5s"}, {3}},         // an odd weight keeps the break
      {{"n2s"}, {2}},         // forbidden: moved one letter left
      {{"2n2s"}, {}},         // forbidden on both sides: dropped
      {{"n2s", "s5t"}, {4}},  // forbidden, the next gap wanted: moved one letter right
      {{"n2s", "5n"}, {2}},   // forbidden, the gap before wanted strongly
  };
  for (const auto& c : cases) {
    // Patterns add up in the data, so each case starts with a fresh object.
    TLangHyphData german(7);
    for (const char* pattern : c.patterns) german.AddPattern(pattern);
    EXPECT_EQ(german.Hyphenate("fenster"), c.positions) << c.patterns.size() << " " << c.patterns[0];
  }
}

TEST_F(THyphManagerTest, WithoutTheModuleTheFirstUseSaysSoOnceAndOnlyCustomWordsBreak) {
  Store.SetRootPath("Hyphenation\\");
  Store.WriteLongString("9", "com-bi-na-tion");
  Store.SetRootPath("");
  const auto missing = test::ProcessTempPath("NoSuchModule.dat");
  // A file left behind by an earlier run would make the test open it.
  std::filesystem::remove(missing);
  THyphManager manager(missing, Hooks());
  EXPECT_FALSE(manager.Open());
  ASSERT_EQ(Deferred.size(), 1u);
  EXPECT_EQ(Optional[0], 26);
  EXPECT_NE(Deferred[0].find(u"not installed"), std::u16string::npos);
  EXPECT_EQ(manager.GetLangData(9).Hyphenate("combination"), (std::vector<int32_t>{3, 5, 7}));
  // Without patterns the syllabifier's own breaks are not used either; only the stored custom form
  // above divides.
  EXPECT_EQ(manager.GetLangData(9).Hyphenate("hyphenation"), (std::vector<int32_t>{}));
  EXPECT_EQ(manager.GetLangData(7).Hyphenate("fenster"), (std::vector<int32_t>{}));
  EXPECT_EQ(Deferred.size(), 1u);
}

TEST_F(THyphManagerTest, ALanguageWithoutABlockIsReportedOnceByName) {
  auto manager = Open(ModuleFile({{9, Packed(EnglishBlock())}}));
  manager->GetLangData(1031);
  // 2055 has the same primary language, 7, as 1031, so the second call must not add a report. The
  // name hook knows only 7 as German, so the message also proves that it was asked for the primary
  // language.
  manager->GetLangData(2055);
  ASSERT_EQ(Deferred.size(), 1u);
  EXPECT_EQ(Optional[0], 27);
  EXPECT_NE(Deferred[0].find(u"\"German\""), std::u16string::npos);
  EXPECT_FALSE(manager->GetLangData(7).HasData());
}

TEST_F(THyphManagerTest, DamagedModulesAreReportedAndNeverReadOutOfBounds) {
  const std::string good = ModuleFile({{9, Packed(EnglishBlock())}});
  const auto withDirSize = [&good](uint32_t size) {
    // Cuts off the trailing directory size and puts another in its place; the rest of the file
    // stays valid.
    std::string bytes = good.substr(0, good.size() - 4);
    PutU32(bytes, size);
    return bytes;
  };
  const auto withEntry = [&good](size_t field, uint32_t value) {
    std::string bytes = good;
    // Steps back over the 4-byte directory size and the single 12-byte entry. Field 0 is the
    // language, 1 the offset and 2 the size.
    const size_t at = bytes.size() - 4 - 12 + field * 4;
    std::string v;
    PutU32(v, value);
    bytes.replace(at, 4, v);
    return bytes;
  };
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"foreign tag", "XXXX" + good.substr(4)},
      {"too short", "\xD2\xC3\x07"},
      {"directory larger than the file", withDirSize(0x7FFFFFF0)},
      {"directory not of whole entries", withDirSize(13)},
      {"block beyond the directory", withEntry(1, uint32_t(good.size()))},
      {"block size beyond the file", withEntry(2, 0xFFFFFFF0)},
      {"block before the tag", withEntry(1, 0)},
  };
  for (const auto& c : cases) {
    Shown.clear();
    auto manager = Open(c.bytes);
    EXPECT_FALSE(manager->Open()) << c.name;
    ASSERT_EQ(Shown.size(), 1u) << c.name;
    EXPECT_NE(Shown[0].find(u"wrong version, or is corrupted"), std::u16string::npos) << c.name;
    // A refused module must leave the manager usable: lookups return no breaks instead of failing.
    EXPECT_TRUE(manager->GetLangData(9).Hyphenate("table").empty()) << c.name;
  }
}

TEST_F(THyphManagerTest, ADamagedLanguageBlockThrowsOnceThenTheLanguageHasNoData) {
  const struct {
    const char* name;
    std::string block;
  } cases[] = {
      {"not a zlib stream", "garbage!"},
      {"pattern length past the block", Packed(std::string("\xFF\xFF\xFF\x7F", 4))},
      {"exception length past the block", Packed(Block("a1b", "", "").substr(0, 7) + std::string("\xFF\xFF\x00\x00", 4))},
      {"masks missing", Packed(Block("a1b", "table\r\nchair", "\x24"))},
      {"truncated stream", Packed(EnglishBlock()).substr(0, 10)},
  };
  for (const auto& c : cases) {
    Deferred.clear();
    auto manager = Open(ModuleFile({{9, c.block}}));
    // The directory is intact in these cases, so opening succeeds; the damage only shows when the
    // language's block is unpacked.
    ASSERT_TRUE(manager->Open()) << c.name;
    EXPECT_THROW(manager->GetLangData(9), TReaderError) << c.name;
    ASSERT_EQ(Deferred.size(), 1u) << c.name;
    EXPECT_NE(Deferred[0].find(u"corrupted"), std::u16string::npos) << c.name;
    // The second request must not throw again, and nothing read before the error may remain, such
    // as the valid pattern of the third case.
    EXPECT_FALSE(manager->GetLangData(9).HasData()) << c.name;
    EXPECT_TRUE(manager->GetLangData(9).Patterns().empty()) << c.name;
  }
}

TEST_F(THyphManagerTest, CustomListsAreSavedWhenModified) {
  auto manager = Open(ModuleFile({{9, Packed(EnglishBlock())}}));
  TLangHyphData& english = manager->GetLangData(9);
  // "ap-ple" and "Ap-p-le" are the same word apart from case and hyphens, and the first form wins.
  // The empty form is dropped and the rest come out sorted.
  english.SetCustomForms({"zeb-ra", "ap-ple", "Ap-p-le", ""});
  EXPECT_EQ(english.CustomWords(), (std::vector<std::string>{"apple", "zebra"}));
  EXPECT_EQ(english.CustomForms(), (std::vector<std::string>{"ap-ple", "zeb-ra"}));
  test::TMemorySettings target;
  manager->SaveSettings(target);
  EXPECT_EQ(target.LongString("Hyphenation\\", "9"), "") << "nothing modified, nothing written";
  // Setting the forms does not mark the data as modified; the caller has to do so, or SaveSettings
  // skips the language.
  english.SetModified(true);
  manager->SaveSettings(target);
  EXPECT_EQ(target.LongString("Hyphenation\\", "9"), "ap-ple||zeb-ra");
}

// The module the build makes from the distribution's English patterns.
TEST(ShippedHyphenationTest, EnglishWordsBreakInsideThemselves) {
  const auto file = test::CompiledResourceDir() / HyphenationFileName;
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "the build made no hyphenation module";
  // Opened with no hooks at all, so nothing supplies custom words and the breaks come from the
  // module and the syllabifier.
  THyphManager manager(file, {});
  ASSERT_TRUE(manager.Open());
  TLangHyphData& english = manager.GetLangData(1033);
  ASSERT_TRUE(english.HasData());
  for (const char* word : {"hyphenation", "understanding", "computer", "documentation", "typewriter"}) {
    const std::vector<int32_t> positions = english.Hyphenate(word);
    EXPECT_FALSE(positions.empty()) << word;
    for (const int32_t p : positions) {
      // Both limits together demand at least two letters on each side of a break.
      EXPECT_GE(p, 2) << word;
      EXPECT_LE(p, int32_t(std::string(word).size()) - 2) << word;
    }
  }
  EXPECT_TRUE(english.Hyphenate("cat").empty());
}

}  // namespace
}  // namespace tessarin
