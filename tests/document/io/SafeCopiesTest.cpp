/*
 * Exercises the life of a safe copy: when TSafeCopy::Save writes one, when it declines, what a
 * full disk leaves behind and how an encrypted document is kept. The tests edit the modified flag
 * and the safe-copy save point of a document by hand, call Save, and then read the resulting file
 * back from disk. Disk space and message box answers come from the Files and Boxes fakes of the
 * fixture, so they have to be set before the Save they are meant for.
 */
#include "document/io/SafeCopies.h"

#include <gtest/gtest.h>

#include <string>

#include "crypt/CryptTestSupport.h"
#include "document/io/crypt/EncryptedFormat.h"
#include "platform/ISoundEvents.h"

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

class SafeCopiesTest : public TCryptTest {};

// Each safe copy written sounds; one not written does not.
struct TSafeCopySounds final : ISoundEvents {
  // Registers itself globally for as long as it lives. Copying is ruled out because the end of a
  // copy would unregister the original too.
  TSafeCopySounds() { SetSoundEvents(this); }
  TSafeCopySounds(const TSafeCopySounds&) = delete;
  TSafeCopySounds& operator=(const TSafeCopySounds&) = delete;
  ~TSafeCopySounds() override { SetSoundEvents(nullptr); }
  void PlayEvent(int32_t event) override { Events.push_back(event); }
  void PlayMessageSound(uint32_t) override {}
  std::vector<int32_t> Events;
};

TEST_F(SafeCopiesTest, MadeWhileModifiedRefreshedOnlyWhenChangedAndDeletedAfterTheSave) {
  TSafeCopySounds sounds;
  const fs::path file = Folder / "letter.rtf";
  TDoc& doc = Document("Dear reader\n", file);
  TSafeCopy copy;
  doc.SetModified(false);
  EXPECT_FALSE(copy.Save(doc)) << "nothing to keep for an unmodified document";
  doc.SetModified(true);
  ASSERT_TRUE(copy.Save(doc));
  ASSERT_TRUE(copy.Exists());
  EXPECT_EQ(copy.FileName().extension(), ".tsq");
  EXPECT_EQ(doc.FileName(), file) << "the document keeps its own name";
  EXPECT_TRUE(doc.Modified());
  const std::string first = ReadText(copy.FileName());
  EXPECT_EQ(first.substr(0, 5), "{\\rtf");
  EXPECT_NE(first.find("Dear reader"), std::string::npos);
  // The document is still modified here, so the flag alone does not call for a copy; there must
  // also be a change since the last one.
  EXPECT_FALSE(copy.Save(doc)) << "unchanged since the last safe copy";
  // Three calls of Save, one file written, one sound.
  EXPECT_EQ(sounds.Events, std::vector<int32_t>{2065});

  const fs::path name = copy.FileName();
  copy.Discard(doc);
  EXPECT_FALSE(copy.Exists());
  EXPECT_FALSE(fs::exists(name));
}

TEST_F(SafeCopiesTest, AFailedRefreshKeepsTheLastGoodCopy) {
  TSafeCopySounds sounds;
  TDoc& doc = Document("Version one\n", Folder / "a.rtf");
  TSafeCopy copy;
  ASSERT_TRUE(copy.Save(doc));
  const std::string good = ReadText(copy.FileName());
  // Without this Save would return false simply because nothing changed, and the full disk would
  // never be tried.
  doc.SavePoints().SafeCopy = -5;  // as after an edit
  Files.DiskSpace = 10;
  Boxes.Answers = {ModalResult::Cancel};
  EXPECT_FALSE(copy.Save(doc));
  EXPECT_TRUE(copy.Exists());
  EXPECT_EQ(ReadText(copy.FileName()), good);
  EXPECT_EQ(sounds.Events.size(), 1u) << "the failed refresh wrote nothing";
  // Lifts the limit. The failed attempt must not have marked the document as copied, or this Save
  // would find nothing to do.
  Files.DiskSpace = -1;
  EXPECT_TRUE(copy.Save(doc));
}

TEST_F(SafeCopiesTest, AFirstCopyThatFailsLeavesNoFileBehind) {
  TDoc& doc = Document("Text\n", Folder / "a.rtf");
  TSafeCopy copy;
  Files.DiskSpace = 10;
  Boxes.Answers = {ModalResult::Cancel};
  EXPECT_FALSE(copy.Save(doc));
  EXPECT_FALSE(copy.Exists());
  // Searches the whole folder by extension, since a copy that does not exist has no name to look
  // for.
  for (const auto& entry : fs::directory_iterator(GetTempFolder()))
    EXPECT_NE(entry.path().extension(), ".tsq") << entry.path();
}

TEST_F(SafeCopiesTest, EncryptedDocumentsAreKeptEncryptedUnderTheirKey) {
  TDoc& doc = Document("Private words\n", Folder / "secret.cod");
  doc.SetFormat(TDocFormat::Encrypted);
  doc.SetPassword(Key("correct horse"));
  TSafeCopy copy;
  ASSERT_TRUE(copy.Save(doc));
  const std::string bytes = ReadText(copy.FileName());
  EXPECT_EQ(bytes.substr(0, 10), "987D Ttcad");
  EXPECT_EQ(bytes.find("Private"), std::string::npos);
  // The copy opens with the document's key and no question.
  std::unique_ptr<TDoc> restored = std::make_unique<TDoc>(true);
  // The key has to be in place before loading, as no password answer is scripted for this test.
  restored->SetPassword(doc.Password());
  restored->SetState(LoadState::QuietOpen, true);  // the copy stays locked while it is read
  TDocOpeningOptions options;
  options.FileName = copy.FileName();
  EXPECT_TRUE(LoadDocument(*restored, options));
  EXPECT_EQ(Text(*restored).substr(0, 13), "Private words");
  copy.Discard(doc);
}

}  // namespace
}  // namespace tessarin::test
