/*
 * Runs whole saves and loads through the password dialogue: a document gets a key, is written to
 * the scratch folder and is loaded again while scripted prompts and message boxes answer. The
 * tests count the questions as well as checking the text, because asking once too often is an
 * error too. They also cover the remembered passwords, damaged files, and saves that fail without
 * touching the file already there.
 */
#include "document/io/crypt/PasswordLoop.h"

#include <gtest/gtest.h>

#include <string>

#include "CryptTestSupport.h"
#include "document/io/crypt/EncryptedFormat.h"
#include "foundation/TOptions.h"

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

// Compared as a whole with the message box's text, so a change to the wording in the program has
// to be made here too.
const char* const IncorrectPassword =
    "Incorrect password. Would you like to try opening this encrypted document with another password?";

class PasswordLoopTest : public TCryptTest {
protected:
  // An encrypted file of two paragraphs under the password.
  fs::path SavedFile(const std::string& password, const std::string& name = "secret.cod",
                     const std::string& text = "Secret text\nSecond line\n") {
    const fs::path file = Folder / name;
    TDoc& doc = Document(text, file);
    // The key must be set before saving: an encrypted save of a document without one is refused,
    // as the last test shows.
    doc.SetPassword(Key(password));
    EXPECT_EQ(Save(doc, int32_t(TDocFormat::Encrypted)), 0);
    return file;
  }
  // Gives the message boxes' texts in the order shown. It reads the Boxes log, not the password
  // prompts, which are kept in Prompt.Asked.
  std::vector<std::string> Questions() const {
    std::vector<std::string> texts;
    for (const auto& asked : Boxes.Asked) texts.push_back(asked.Text);
    return texts;
  }
};

TEST_F(PasswordLoopTest, SavedDocumentsComeBackWithTheirTextAndKeepTheKeyForTheNextSave) {
  const fs::path file = SavedFile("correct horse");
  EXPECT_EQ(ReadText(file).find("Secret"), std::string::npos);
  Prompt.Answers = {"correct horse"};
  std::unique_ptr<TDoc> doc = Load(file);
  ASSERT_TRUE(doc);
  EXPECT_EQ(Text(*doc), "Secret text|Second line|");
  // The text inside is read as RTF, yet the document must keep the outer format, so that the next
  // save is encrypted again.
  EXPECT_EQ(doc->Format(), TDocFormat::Encrypted);
  EXPECT_EQ(doc->Props().FileSize, int32_t(fs::file_size(file))) << "the size of the file, not of its text";
  ASSERT_TRUE(doc->Password());
  // The load host's log must hold a progress step for the check, with the size of the whole
  // encrypted file as its length.
  EXPECT_TRUE(std::find(LoadHost.Log.begin(), LoadHost.Log.end(), "begin " + std::to_string(fs::file_size(file)) +
                                                                        " CRC check ...") != LoadHost.Log.end());

  // Saved again under the key it was opened with: no question, another file, the same text.
  const std::string before = ReadText(file);
  // The flags are 0 here, not the default Copy. The prompt's script is empty at this point, so a
  // password question would fail the test.
  EXPECT_EQ(Save(*doc, int32_t(TDocFormat::Encrypted), 0), 0);
  // Text and password are the same, but two writes under one key differ, so equal bytes would mean
  // that nothing was written.
  EXPECT_NE(ReadText(file), before);
  doc.reset();
  Prompt.Answers = {"correct horse"};
  std::unique_ptr<TDoc> again = Load(file);
  ASSERT_TRUE(again);
  EXPECT_EQ(Text(*again), "Secret text|Second line|");
}

TEST_F(PasswordLoopTest, AWrongPasswordAsksAgainOrEndsTheLoadWithoutReadingAnything) {
  const fs::path file = SavedFile("correct horse");
  int32_t reads = 0;
  // Stands in for the RTF reader and counts its calls. It reports success without reading, so Load
  // returns a document whenever the password was accepted.
  SetDocReader(TDocFormat::Rtf, [&reads](TLoadContext&) {
    ++reads;
    return true;
  });
  Prompt.Answers = {"wrong horse", "correct horse"};
  // Yes to the question after the wrong password brings the second prompt, which gets the right
  // one. The reader runs once, not once per attempt.
  Boxes.Answers = {ModalResult::Yes};
  EXPECT_TRUE(Load(file));
  EXPECT_EQ(Questions(), std::vector<std::string>{IncorrectPassword});
  EXPECT_EQ(reads, 1);

  Boxes.Asked.clear();
  Prompt.Answers = {"wrong horse"};
  Boxes.Answers = {ModalResult::No};
  EXPECT_FALSE(Load(file));
  EXPECT_EQ(Questions(), std::vector<std::string>{IncorrectPassword});
  // Cancel is not a wrong password: the load ends at the prompt and the reader's count stays at 1.
  Prompt.Answers = {std::nullopt};
  EXPECT_FALSE(Load(file)) << "Cancel in the prompt";
  EXPECT_EQ(reads, 1) << "nothing of a file is parsed before its key is proven";
}

TEST_F(PasswordLoopTest, TheLastPasswordIsTriedOnAllDocumentsOnlyWhenTheOptionSaysSo) {
  const fs::path file = SavedFile("correct horse");
  GetEncryptionManager().SetLastOpeningPassword(TSecret::FromText(u"correct horse"));
  // The remembered password would fit, but without the option it must not be tried, so the prompt
  // has to use up this answer.
  Prompt.Answers = {"correct horse"};
  EXPECT_TRUE(Load(file)) << "without the option the prompt is asked";
  EXPECT_EQ(Prompt.Asked.size(), 1u);

  Options().LoadSave.ReuseEncPass = ReuseEncPass::TryForAll;
  EXPECT_TRUE(Load(file));
  // The count covers the whole test: 1 from the first load, still 1 after this one, and 2 after
  // the next, whose remembered password is wrong.
  EXPECT_EQ(Prompt.Asked.size(), 1u) << "the last password fits: no prompt";

  // A remembered password that does not fit is not reported: the prompt simply comes.
  GetEncryptionManager().SetLastOpeningPassword(TSecret::FromText(u"another one"));
  Prompt.Answers = {"correct horse"};
  EXPECT_TRUE(Load(file));
  EXPECT_EQ(Prompt.Asked.size(), 2u);
  EXPECT_TRUE(Boxes.Asked.empty());
}

TEST_F(PasswordLoopTest, TheSaveDialogsPreviewOpensItsOwnDocumentWithoutAQuestion) {
  const fs::path file = Folder / "Shown.cod";
  TDoc& doc = Document("Preview me\n", file);
  doc.SetPassword(Key("correct horse"));
  ASSERT_EQ(Save(doc, int32_t(TDocFormat::Encrypted)), 0);
  // Remembered under another letter case than the file's name, so this also checks that the two
  // paths are matched without regard to case.
  GetEncryptionManager().RememberForPreview(Folder / "SHOWN.cod", doc.Password());
  std::unique_ptr<TDoc> preview = Load(file);
  ASSERT_TRUE(preview);
  EXPECT_EQ(Text(*preview), "Preview me|");
  EXPECT_TRUE(Prompt.Asked.empty());
}

TEST_F(PasswordLoopTest, DamagedAndTruncatedFilesAreRefusedWithAClearMessageAndNoSecondQuestion) {
  // Long enough for the encrypted body to reach beyond its first chunk, which the third damaged
  // version needs.
  const std::string text = std::string(70000, 'x') + "\nend\n";
  const fs::path file = SavedFile("correct horse", "long.cod", text);
  const std::string bytes = ReadText(file);
  const std::string damagedMessage =
      "File \"" + file.string() + "\" is damaged: its encrypted contents do not pass their check.";
  std::string flipped = bytes;
  flipped[bytes.size() - 40] ^= 0x20;
  // One bit changed 40 bytes before the end, the last byte cut off, and a cut 17 bytes into the
  // second chunk. The password given is right each time, so the message must come from the check
  // of the contents.
  for (const std::string& damaged : {flipped, bytes.substr(0, bytes.size() - 1),
                                     bytes.substr(0, size_t(EncryptedHeaderSize + EncryptedChunkSize + 17))}) {
    WriteText(file, damaged);
    Boxes.Asked.clear();
    Prompt.Answers = {"correct horse"};
    Boxes.Answers = {ModalResult::Ok};
    EXPECT_FALSE(Load(file));
    ASSERT_EQ(Questions().size(), 1u);
    // Position 0 as the limit makes rfind a test for the beginning, so the message may go on after
    // this sentence.
    EXPECT_EQ(Questions()[0].rfind(damagedMessage, 0), 0u) << Questions()[0];
  }
  // A header cut short is refused before any password is asked.
  WriteText(file, bytes.substr(0, 100));
  Boxes.Asked.clear();
  // No password is scripted, so a prompt for the shortened header would be reported as unexpected.
  Boxes.Answers = {ModalResult::Ok};
  EXPECT_FALSE(Load(file));
  ASSERT_EQ(Questions().size(), 1u);
  EXPECT_EQ(Questions()[0].rfind(damagedMessage, 0), 0u) << Questions()[0];
}

TEST_F(PasswordLoopTest, EncryptedSavesWithoutAKeyAreRefusedAndFailedSavesLeaveTheOldFileAsItWas) {
  const fs::path file = SavedFile("correct horse");
  const std::string old = ReadText(file);
  // Named after the existing file, so each failed save below would have replaced it.
  TDoc& doc = Document(std::string(200000, 'n') + "\n", file);
  Boxes.Answers = {ModalResult::Ok};
  EXPECT_EQ(Save(doc, int32_t(TDocFormat::Encrypted)), 2);
  ASSERT_EQ(Boxes.Asked.size(), 1u);
  EXPECT_NE(Boxes.Asked[0].Text.find("no password"), std::string::npos);
  EXPECT_EQ(ReadText(file), old);

  doc.SetPassword(Key("correct horse"));
  Boxes.Asked.clear();
  // The document has 200000 characters, more than fit, so the writing starts and then breaks off
  // partway. Cancel answers the write error.
  Files.DiskSpace = 100000;
  Boxes.Answers = {ModalResult::Cancel};
  EXPECT_EQ(Save(doc, int32_t(TDocFormat::Encrypted)), 2) << "disk full, the write error cancelled";
  EXPECT_EQ(ReadText(file), old);
  // The limit is lifted so that all the writes succeed and the failure comes from the final move
  // alone.
  Files.DiskSpace = -1;
  Files.FailCommit = true;
  Boxes.Answers = {ModalResult::Ok};
  EXPECT_EQ(Save(doc, int32_t(TDocFormat::Encrypted)), 2) << "the final move fails";
  EXPECT_EQ(ReadText(file), old);
  // After three failed saves the folder must hold the old file and nothing else, so no replacement
  // file may stay behind.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(Folder)) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"secret.cod"});
}

}  // namespace
}  // namespace tessarin::test
