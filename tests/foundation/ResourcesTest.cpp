/*
 * Checks the lookup of resources by type and name in a folder, the reading of packed text tables,
 * and the loading of pictures from resources. Helpers build tables and files byte by byte, so each
 * test knows exactly what should come back. The fixture points the process-wide resource folder at
 * a scratch directory, while the table tests work on strings in memory. Missing texts and data
 * come back empty, a failed save returns false, and a failed picture load throws.
 */
#include "foundation/Resources.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/ScratchFolders.h"
#include "platform/IPictureDecoder.h"
#include "platform/qt/QtPictureDecoder.h"

namespace tessarin {

namespace {

void Put32(std::string& out, uint32_t value) {
  // The lowest byte goes first, whatever the byte order of the machine running the test.
  for (int shift = 0; shift < 32; shift += 8) out += char(value >> shift & 0xFF);
}

// A text table as the resource compiler lays it out: count, ids, descriptors, texts.
std::string TextTable(const std::vector<std::pair<uint32_t, std::string>>& entries) {
  std::string table;
  Put32(table, uint32_t(entries.size()));
  for (const auto& e : entries) Put32(table, e.first);
  // The texts start after the count and, for each entry, four bytes of id and four of descriptor.
  // A descriptor holds the offset above its low ten bits, which hold the length. For the single
  // text "only" that is 12 << 10 | 4, or 12292.
  uint32_t offset = uint32_t(4 + 8 * entries.size());
  for (const auto& e : entries) {
    Put32(table, offset << 10 | uint32_t(e.second.size()));
    offset += uint32_t(e.second.size());
  }
  for (const auto& e : entries) table += e.second;
  return table;
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Resources of a scratch folder, so that no test depends on what the program ships.
class ResourcesTest : public ::testing::Test {
protected:
  ResourcesTest() { SetResourceFolder(Scratch.Path()); }
  // Runs before the member Scratch is destroyed, so the setting does not outlast the directory it
  // names.
  ~ResourcesTest() override { SetResourceFolder({}); }

  test::TScratchDir Scratch;
};

}  // namespace

TEST(ResourceTextTableTest, FindsTextsByIdAndNothingElse) {
  // The longest text whose length fits into ten bits.
  const std::string longest(1023, 'x');
  // The ids ascend. The lookups below try ids before, between and after them, and id 30 shows that
  // an empty text reads the same as a missing one.
  const std::string table = TextTable({{10, "ten"}, {20, "twenty"}, {30, ""}, {40, longest}, {7000, "last"}});
  const struct {
    uint32_t id;
    std::string text;
  } cases[] = {
      {10, "ten"}, {20, "twenty"}, {30, ""}, {40, longest}, {7000, "last"},
      {9, ""},     {15, ""},       {41, ""}, {7001, ""},    {0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FindResourceText(table, c.id), c.text) << "id " << c.id;
  EXPECT_EQ(FindResourceText(TextTable({{5, "only"}}), 5), "only");
  EXPECT_EQ(FindResourceText(TextTable({}), 5), "");

  // The old entry must be gone afterwards: the call replaces the list and does not append to it.
  std::vector<TResourceText> list{{"stale", 1}};
  ResourceTableToStrings(TextTable({{3, "three"}, {8, "eight"}}), list);
  EXPECT_EQ(list, (std::vector<TResourceText>{{"three", 3}, {"eight", 8}}));
}

TEST(ResourceTextTableTest, DamagedTablesNeverReadOutsideThemselves) {
  std::string countTooLarge = TextTable({{1, "one"}});
  countTooLarge[0] = char(0xFF), countTooLarge[3] = char(0x7F);
  std::string textOutside = TextTable({{1, "one"}, {2, "two"}});
  // Skips the count and two ids. The descriptor 0x5003 becomes 0xFFFF, meaning offset 63 and
  // length 1023 in a table of 26 bytes. The entry is still listed, but its text reads as empty.
  textOutside[4 + 8] = char(0xFF);  // the first descriptor, now pointing past the end
  textOutside[4 + 8 + 1] = char(0xFF);
  std::vector<TResourceText> list;
  const struct {
    const char* name;
    std::string table;
    std::string textOfOne;
    size_t listed;
  } cases[] = {
      {"empty", "", "", 0},
      {"cut inside the count", std::string("\x01\x00", 2), "", 0},
      {"count beyond the data", countTooLarge, "", 0},
      {"ids cut short", TextTable({{1, "one"}}).substr(0, 6), "", 0},
      {"text beyond the data", textOutside, "", 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindResourceText(c.table, 1), c.textOfOne) << c.name;
    ResourceTableToStrings(c.table, list);
    EXPECT_EQ(list.size(), c.listed) << c.name;
  }
  EXPECT_EQ(FindResourceText(textOutside, 2), "two") << "the sound entry stays readable";
}

TEST_F(ResourcesTest, AreFoundByTypeAndNameIgnoringCaseAndNeverOutsideTheFolder) {
  WriteFile(Scratch.Path() / "DocTemplate" / "IndexPreview.rtf", "{\\rtf1 index}");
  WriteFile(Scratch.Path() / "lstgal" / "LSTGAL", "gallery");
  WriteFile(Scratch.Path() / "secret.rtf", "not a resource");
  // The extension may be given or left out, but the rest of the name must match in full, so
  // "INDEX" finds nothing. The last three rows would reach "secret.rtf" if the type or name could
  // lead out of a type's folder.
  const struct {
    const char* name;
    const char* type;
    std::string data;
  } cases[] = {
      {"INDEXPREVIEW", "DOCTEMPLATE", "{\\rtf1 index}"},
      {"indexpreview.rtf", "doctemplate", "{\\rtf1 index}"},
      {"LSTGAL", "LSTGAL", "gallery"},
      {"INDEX", "DOCTEMPLATE", ""},
      {"IndexPreview", "LSTGAL", ""},
      {"../secret", "DOCTEMPLATE", ""},
      {"secret", ".", ""},
      {"secret", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(GetResourceData(c.name, c.type), c.data) << c.type << "/" << c.name;
}

TEST_F(ResourcesTest, SaveWritesTheBytesOverAnyFileAndFailsWithoutThem) {
  // The explicit length of nine keeps the zero byte inside the text, so a copy that stopped at a
  // zero would be noticed.
  WriteFile(Scratch.Path() / "DOCTEMPLATE" / "Letter.rtf", std::string("{\\rtf1\0x}", 9));
  const auto target = Scratch.Path() / "out.rtf";
  // Longer than the resource, so any tail left from the old content would show in the comparison.
  WriteFile(target, "an older and longer file");
  EXPECT_TRUE(SaveResourceToFile("letter", "doctemplate", target));
  EXPECT_EQ(ReadFile(target), std::string("{\\rtf1\0x}", 9));
  // A missing resource must fail before the target is created, as the next line checks.
  EXPECT_FALSE(SaveResourceToFile("missing", "doctemplate", Scratch.Path() / "missing.rtf"));
  EXPECT_FALSE(std::filesystem::exists(Scratch.Path() / "missing.rtf"));
  EXPECT_FALSE(SaveResourceToFile("letter", "doctemplate", Scratch.Path() / "no such folder" / "x.rtf"));
}

TEST_F(ResourcesTest, PicturesLoadOnlyFromResourcesOfTheirKind) {
  TQtPictureDecoder decoder;
  TBitmap32 source = TBitmap32::Make(2, 1);
  source.SetPixel(0, 0, 0xFFFF0000);
  source.SetPixel(1, 0, 0xFF0000FF);
  const std::vector<uint8_t> png = decoder.EncodePng(source);
  const std::string pngBytes(png.begin(), png.end());
  WriteFile(Scratch.Path() / "PNG" / "Personalize.png", pngBytes);
  // The same PNG bytes under the other type: the resource's folder says what it should be, and
  // content of another kind is refused.
  WriteFile(Scratch.Path() / "JPEG" / "Personalize.jpg", pngBytes);

  const TBitmap32 loaded = LoadPNGResource("PERSONALIZE", decoder);
  ASSERT_EQ(loaded.Width, 2);
  EXPECT_EQ(loaded.Pixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(loaded.Pixel(1, 0), 0xFF0000FFu);
  EXPECT_THROW(LoadJPEGResource("PERSONALIZE", decoder), TPictureError) << "PNG data in a JPEG resource";
  // An absent resource raises a different exception from one whose data cannot be used, so callers
  // can tell the two apart.
  EXPECT_THROW(LoadPNGResource("NAVBTNS", decoder), TResourceNotFound);
}

}  // namespace tessarin
