/*
 * These tests write small containers to a scratch folder, open them with TDataPlugin and check the
 * element list or the message box that results. Open checks the signature and the top-level
 * elements and reports failure through a box; a nested list is built by hand over one element's
 * data range and throws instead. The fixture installs scripted boxes for each test, so every
 * report can be counted and compared. The last test covers how a plugin's path is resolved.
 */
#include "tools/sound/TDataPlugin.h"

#include <gtest/gtest.h>

#include "foundation/Paths.h"
#include "foundation/ScratchFolders.h"
#include "tools/sound/SoundFiles.h"

namespace tessarin::test {
namespace {

using namespace sound;

constexpr uint32_t Signature = 0x12345678;

class TDataPluginTest : public TFakeFoldersTest {
protected:
  // Files saved under the default name replace one another, so a test that needs two at once must
  // name them.
  std::filesystem::path Save(const TBytes& bytes, const std::string& name = "plugin.dat") {
    const std::filesystem::path file = Scratch.Path() / "data" / name;
    WriteFile(file, bytes);
    return file;
  }
  TSoundBoxes Boxes;
  // Must follow Boxes: members are destroyed in reverse order, so the installed pointer is cleared
  // before the boxes go.
  TSoundBoxesInstalled Installed{Boxes};
};

TEST_F(TDataPluginTest, ListsElementsAndReadsNestedListsByExactName) {
  TBytes inner = Element("A", Text("first"));
  // The second "A" shows that a duplicate name is kept in the count while a lookup returns the
  // first.
  Append(inner, Element("A", Text("second")));
  Append(inner, Element("EMPTY", {}));
  const auto file = Save(Container(Signature, {Element("NODE", inner, 0x5A), Element("sound", Text("x"))}));
  TDataPlugin plugin;
  ASSERT_TRUE(plugin.Open(file, Signature));
  TDPElementList& top = *plugin.Elements();
  ASSERT_EQ(top.Count(), 2);
  EXPECT_EQ(top.Item(0).Flag(), 0x5A);
  EXPECT_EQ(top.Find("SOUND"), nullptr);
  EXPECT_EQ(top.ReadString("sound", "?"), "x");

  TDPElement& node = *top.Find("NODE");
  TDPElementList nested(node.DataStart(), node.DataEnd(), plugin);
  EXPECT_EQ(nested.Count(), 3);
  EXPECT_EQ(nested.ReadString("A", "?"), "first");
  EXPECT_EQ(nested.ReadString("EMPTY", "?"), "");
  EXPECT_EQ(nested.ReadString("MISSING", "default"), "default");
  EXPECT_TRUE(Boxes.Texts.empty());
}

TEST_F(TDataPluginTest, AFileOfOnlyTheSignatureHasNoElements) {
  TDataPlugin plugin;
  ASSERT_TRUE(plugin.Open(Save(Container(Signature, {})), Signature));
  EXPECT_EQ(plugin.Elements()->Count(), 0);
}

// Each of these once looped, walked backwards or read another element's bytes.
TEST_F(TDataPluginTest, RejectsBrokenFilesWithItsBox) {
  const TBytes good = Element("NAME", Text("data"));
  // Puts a false length on a copy of the good element, whose true length is 10, and places it
  // after an intact one, so the reader has to step over a valid element first. Negative values
  // keep their two's complement bytes: -10 becomes F6 FF FF FF.
  auto withLength = [&](int32_t length) {
    TBytes element = good;
    element[0] = uint8_t(length);
    element[1] = uint8_t(length >> 8);
    element[2] = uint8_t(length >> 16);
    element[3] = uint8_t(length >> 24);
    return Container(Signature, {good, element});
  };
  struct TCase {
    const char* Name;
    TBytes Bytes;
  };
  TBytes truncatedHeader = Container(Signature, {good});
  // Two of the four length bytes that a further element would start with.
  truncatedHeader.insert(truncatedHeader.end(), {1, 0});
  // The lengths sit at the edges: 2 + 4 + 5 claims one byte more than the file holds, 2 + 3 has no
  // room for the four-letter name, and -4 counted from the end of the length field leads back to
  // the element's own start.
  const TCase cases[] = {
      {"shorter than the signature", {0x78, 0x56, 0x34}},
      {"wrong signature", Container(Signature + 1, {good})},
      {"last element past the end", withLength(2 + 4 + 5)},
      {"negative length", withLength(-10)},
      {"length pointing back at itself", withLength(-4)},
      {"zero length", withLength(0)},
      {"length shorter than the name", withLength(2 + 3)},
      {"header cut off", truncatedHeader},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Boxes.Texts.clear();
    const auto file = Save(c.Bytes);
    TDataPlugin plugin;
    EXPECT_FALSE(plugin.Open(file, Signature));
    EXPECT_EQ(plugin.Elements(), nullptr);
    ASSERT_EQ(Boxes.Texts.size(), 1u);
    EXPECT_EQ(Boxes.Texts[0], "File \"" + file.string() + "\" is not a valid data plugin");
  }
}

TEST_F(TDataPluginTest, ANestedListThatDoesNotFillItsRangeThrows) {
  TBytes inner = Element("A", Text("abc"));
  inner.push_back(0);  // one byte left over: no room for a header
  const auto file = Save(Container(Signature, {Element("NODE", inner)}));
  TDataPlugin plugin;
  // Open succeeds because the outer length includes the stray byte; the fault shows only when the
  // nested range is parsed.
  ASSERT_TRUE(plugin.Open(file, Signature));
  TDPElement& node = plugin.Elements()->Item(0);
  EXPECT_THROW(TDPElementList(node.DataStart(), node.DataEnd(), plugin), TDataPluginError);
}

TEST_F(TDataPluginTest, AFileThatCannotBeOpenedOffersRetryUntilCancelled) {
  // Retry leads to a second attempt and a second box, and Cancel ends the loop, hence two texts.
  Boxes.Answers = {ModalResult::Retry, ModalResult::Cancel};
  const auto file = Scratch.Path() / "missing.dat";
  TDataPlugin plugin;
  EXPECT_FALSE(plugin.Open(file, Signature));
  ASSERT_EQ(Boxes.Texts.size(), 2u);
  EXPECT_EQ(Boxes.Texts[0], "Cannot open file \"" + file.string() + "\".");
  EXPECT_EQ(Boxes.Buttons[0], MessageButtons::RetryCancel);
}

TEST_F(TDataPluginTest, ResolvesANameToTheDocumentsFolderOnlyWhenTheFileIsNotWhereItSays) {
  const std::filesystem::path documents = GetSpecialFolder(DocumentsFolderKind);
  WriteFile(documents / "Basic.ksm", {1});
  // The same name now exists in both folders, so the first check proves that an existing path
  // wins. For a missing path only the file name is looked up in the documents folder, and a name
  // found nowhere comes back unchanged.
  const auto elsewhere = Save({1}, "Basic.ksm");
  EXPECT_EQ(ResolveDataPluginPath(elsewhere), elsewhere);
  EXPECT_EQ(ResolveDataPluginPath("Basic.ksm"), documents / "Basic.ksm");
  EXPECT_EQ(ResolveDataPluginPath(Scratch.Path() / "gone" / "Basic.ksm"), documents / "Basic.ksm");
  EXPECT_EQ(ResolveDataPluginPath("Other.ksm"), std::filesystem::path("Other.ksm"));
}

}  // namespace
}  // namespace tessarin::test
