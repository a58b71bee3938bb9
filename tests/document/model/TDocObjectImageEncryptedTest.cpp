// The memory-only pictures of encrypted documents, through the real load and save routines.
#include <gtest/gtest.h>

#include "../io/PictureSaveFakes.h"
#include "document/model/TDocObject.h"
#include "document/model/TObjectRegistry.h"
#include "foundation/TempFiles.h"

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

class TDocObjectImageEncryptedTest : public TPictureSaveTest {
protected:
  // Every file of the private temporary folder that holds the bytes.
  static std::vector<fs::path> TempFilesHolding(const std::vector<uint8_t>& bytes) {
    // Built from iterators, the string keeps zero bytes, so the whole picture is searched for.
    // Only unaltered bytes in one piece are found.
    std::vector<fs::path> found;
    const std::string needle(bytes.begin(), bytes.end());
    for (const auto& entry : fs::recursive_directory_iterator(GetTempFolder()))
      if (entry.is_regular_file() && ReadText(entry.path()).find(needle) != std::string::npos)
        found.push_back(entry.path());
    return found;
  }
};

TEST_F(TDocObjectImageEncryptedTest, AnEncryptedFileReadBackKeepsItsPicturesOutOfTemporaryFiles) {
  const auto png = Png(0xFF123456);
  TDoc& plain = DocWithPictures("Secret # picture\n", {png});
  ASSERT_EQ(plain.ObjectRegistry().Count(), 1);
  EXPECT_FALSE(plain.ObjectRegistry().Object(0).Image().InMemory());
  // This also proves that the search works; without it the empty results below would mean little.
  EXPECT_EQ(TempFilesHolding(png).size(), 1u) << "a plain document's picture has its temporary file";

  const fs::path file = Folder / "secret.cod";
  plain.SetFileName(file);
  plain.SetPassword(Key("long enough password"));
  ASSERT_EQ(Save(plain, int32_t(TDocFormat::Encrypted)), 0);
  // The plain document's own temporary file has to go first, or the search would find it. The
  // reference to that document is not used after this.
  Docs.clear();
  EXPECT_TRUE(TempFilesHolding(png).empty());

  // The answer must be in place before Load, which needs the password to open the file.
  Prompt.Answers = {"long enough password"};
  std::unique_ptr<TDoc> back = Load(file);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->ObjectRegistry().Count(), 1);
  TDocObjectImage& image = back->ObjectRegistry().Object(0).Image();
  EXPECT_TRUE(image.InMemory());
  // The bytes must come back exactly as they went in, not merely as a picture that looks the same.
  EXPECT_EQ(image.ReadFileData(), png);
  EXPECT_TRUE(TempFilesHolding(png).empty()) << "the picture of the encrypted document is in memory only";
}

}  // namespace
}  // namespace tessarin::test
