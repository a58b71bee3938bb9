/*
 * Runs the save commands from the dialog to the file on disk and checks what they leave in the
 * document, the backups and the safe copy. Each test scripts its answers first, in Host for the
 * save dialog, Prompt for passwords and Boxes for messages, then calls a command and reads the
 * written file back. The commands report 0 for a save, 1 when the user cancels a dialog and 2 when
 * the save fails or is refused. Writers, sounds and document services are global, so a test that
 * replaces one puts it back at its end.
 */
#include "document/io/SaveCommands.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "crypt/CryptTestSupport.h"
#include "document/io/PictureSaveFakes.h"
#include "document/editing/EditPrimitives.h"
#include "document/editing/Paste.h"
#include "document/io/Backups.h"
#include "document/io/DocWriters.h"
#include "document/io/TDocLoader.h"
#include "document/layout/EngineServices.h"
#include "document/io/SafeCopies.h"
#include "document/model/DocServices.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "foundation/Paths.h"
#include "foundation/SharedObjects.h"
#include "foundation/TFontManager.h"
#include "foundation/TStyleManager.h"
#include "foundation/TempFiles.h"
#include "platform/ISoundEvents.h"
#include "tools/clipboard/VizariVeva.h"

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

// The save dialog answers from a script and records what it was shown.
using TScriptedSaveHost = TScriptedDocDialog;

// Extends the crypt fixture with a scripted save dialog and with the text services that find
// sentences, which the suggested titles need.
class SaveCommandsTest : public TCryptTest {
protected:
  void SetUp() override {
    TCryptTest::SetUp();
    // Inside the scratch folder, so that Backups() counts only what the current test produced.
    Holder().BackupFolder = Scratch.Path() / "backups";
    // Titles are taken from sentences of the text.
    SetWideCharTypes(&CharTypes);
    SetInternetAddresses(&Addresses);
    SetCapitalExceptions(&Exceptions);
    // The service is shared by the whole process; the previous one is remembered here and put back
    // in TearDown, before Sentences is destroyed.
    SavedText = DocServices().Text;
    DocServices().Text = &Sentences;
  }
  void TearDown() override {
    // An answer left over means that a dialog the test expected was never shown.
    EXPECT_TRUE(Host.Answers.empty()) << "unused dialog answers";
    DocServices().Text = SavedText;
    SetCapitalExceptions(nullptr);
    SetInternetAddresses(nullptr);
    SetWideCharTypes(nullptr);
    TCryptTest::TearDown();
  }
  // The document has a file name, but its NewDocument state makes SaveDoc ask for one, so a test
  // using this helper scripts a dialog answer before calling SaveDoc.
  TDoc& Untitled(const std::string& text) {
    TDoc& doc = Document(text, Folder / "Untitled.rtf");
    doc.SetState(DocState::NewDocument, true);
    return doc;
  }
  size_t Backups() const {
    size_t count = 0;
    std::error_code ec;
    // The error code form yields the end iterator when the folder does not exist, so a test
    // without backups counts 0 instead of throwing.
    for (auto it = fs::recursive_directory_iterator(GetBackupFolder(), ec); it != fs::recursive_directory_iterator();
         ++it)
      count += it->is_regular_file() ? 1 : 0;
    return count;
  }
  TScriptedSaveHost Host;
  TFakeWideCharTypes CharTypes;
  TFakeInternetAddresses Addresses;
  TFakeCapitalExceptions Exceptions;
  TLayoutDocText Sentences;
  IDocText* SavedText = nullptr;
};

TEST_F(SaveCommandsTest, AnUntitledDocumentSavedEncryptedGetsAPasswordAKeyAndItsLock) {
  TDoc& doc = Untitled("Secret plan\n");
  const fs::path file = Folder / "plan.cod";
  // A dialog answer is a path and a format number; std::nullopt in its place stands for Cancel.
  Host.Answers = {std::make_pair(file, int32_t(TDocFormat::Encrypted))};
  Prompt.Answers = {"long enough password"};
  ASSERT_EQ(SaveDoc(doc, Host), 0);
  EXPECT_EQ(Host.Shown.at(0).Title, u"Save Document As");
  EXPECT_EQ(doc.FileName(), file);
  EXPECT_EQ(doc.Format(), TDocFormat::Encrypted);
  EXPECT_FALSE(doc.Modified());
  EXPECT_TRUE(doc.HasFileLock());
  ASSERT_TRUE(doc.Password());
  EXPECT_EQ(ReadText(file).substr(0, 10), "987D Ttcad");
  EXPECT_EQ(ReadText(file).find("Secret"), std::string::npos);

  // Save again: the document's key, no question.
  doc.SetModified(true);
  EXPECT_EQ(SaveDoc(doc, Host), 0);
  // The document holds its file after a save, so it lets go before a second document opens the
  // same file.
  doc.CloseFileHandle();
  Prompt.Answers = {"long enough password"};
  std::unique_ptr<TDoc> back = Load(file);
  ASSERT_TRUE(back);
  // Text() shows a paragraph end as a bar, hence "Secret plan\n" comes back as "Secret plan|".
  EXPECT_EQ(Text(*back), "Secret plan|");
}

TEST_F(SaveCommandsTest, AnEncryptedDocumentWithoutAKeyIsNeverWrittenWithoutAPassword) {
  TDoc& doc = Untitled("Created encrypted\n");
  doc.SetFormat(TDocFormat::Encrypted);
  const fs::path file = Folder / "new.cod";
  // The user backs out of the password question. The save must then stop with 1 and leave neither
  // a file nor a key behind.
  Prompt.Answers = {std::nullopt};
  // With false as the third argument the given path is used directly and no dialog answer is
  // needed; the calls that pass true go through the dialog.
  EXPECT_EQ(SaveDocAs(doc, file, false, Host), 1);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(doc.Password());
  Prompt.Answers = {"long enough password"};
  EXPECT_EQ(SaveDocAs(doc, file, false, Host), 0);
  EXPECT_EQ(ReadText(file).substr(0, 10), "987D Ttcad");
}

TEST_F(SaveCommandsTest, SaveKeepsTheOldFileOnAFullDiskAndBacksUpOncePerInterval) {
  const fs::path file = Folder / "report.rtf";
  std::string text;
  // 60 lines of 501 characters make 30060 characters, well over the 20000 bytes the disk is given
  // below, so the second save is bound to run out of space.
  for (int i = 0; i < 60; ++i) text += std::string(500, char('a' + i % 26)) + "\n";
  TDoc& doc = Untitled(text);
  Host.Answers = {std::make_pair(file, 0)};
  ASSERT_EQ(SaveDoc(doc, Host), 0);
  EXPECT_EQ(Backups(), 0u) << "nothing to back up before the first save";
  const std::string saved = ReadText(file);

  doc.SetModified(true);
  Files.DiskSpace = 20000;
  // Answers the message about the failed write. Cancel here gives 2, a failed save, unlike Cancel
  // in the save dialog, which gives 1.
  Boxes.Answers = {ModalResult::Cancel};
  EXPECT_EQ(SaveDoc(doc, Host), 2);
  // The old content must survive byte for byte, so the new text may not be written straight over
  // it.
  EXPECT_EQ(ReadText(file), saved);
  EXPECT_TRUE(doc.Modified());
  EXPECT_EQ(Backups(), 1u) << "the backup comes first";
  Files.DiskSpace = -1;
  EXPECT_EQ(SaveDoc(doc, Host), 0);
  // The backup made for the failed attempt counts, so the retry adds none.
  EXPECT_EQ(Backups(), 1u) << "within the interval";
}

// The file went away while the document was open (deleted, or its drive was cleaned): there is
// nothing to back up, and the save must not stop at the backup's failure to copy it.
TEST_F(SaveCommandsTest, AFileDeletedMeanwhileIsWrittenAgainWithoutABackup) {
  const fs::path file = Folder / "gone.rtf";
  TDoc& doc = Untitled("Keep this\n");
  Host.Answers = {std::make_pair(file, 0)};
  ASSERT_EQ(SaveDoc(doc, Host), 0);
  fs::remove(file);
  // Marks the document as changed again, since the first save cleared the flag.
  doc.SetModified(true);
  EXPECT_EQ(SaveDoc(doc, Host), 0);
  EXPECT_TRUE(Boxes.Asked.empty());
  EXPECT_NE(ReadText(file).find("Keep this"), std::string::npos);
  EXPECT_FALSE(doc.Modified());
  EXPECT_EQ(Backups(), 0u);
}

// The drive of a held file went away and came back: the old handle reads nothing any more, so the
// save lets it go and holds the file it writes instead.
TEST_F(SaveCommandsTest, AHeldFileThatCanNoLongerBeReadIsLetGoAndHeldAfresh) {
  class TBrokenHandle final : public IDocFileHandle {
  public:
    // The document owns the handle and destroys it, so the test can't ask the handle itself. The
    // shared flag outlives it and tells that the destructor ran.
    explicit TBrokenHandle(std::shared_ptr<bool> gone) : FGone(std::move(gone)) {}
    ~TBrokenHandle() override { *FGone = true; }
    // This answer is what makes the held file count as unusable.
    bool CanPosition() override { return false; }

  private:
    std::shared_ptr<bool> FGone;
  };
  const fs::path file = Folder / "held.rtf";
  TDoc& doc = Untitled("First\n");
  Host.Answers = {std::make_pair(file, 0)};
  ASSERT_EQ(SaveDoc(doc, Host), 0);
  ASSERT_TRUE(doc.HasFileLock());
  // Shows that a sound handle passes the check, so the result after the swap is due to the broken
  // one.
  EXPECT_TRUE(doc.HeldFileUsable());
  const auto gone = std::make_shared<bool>(false);
  doc.SetFileLock(std::make_unique<TBrokenHandle>(gone));
  doc.SetModified(true);
  EXPECT_EQ(SaveDoc(doc, Host), 0);
  EXPECT_TRUE(*gone) << "the broken handle was closed";
  EXPECT_TRUE(doc.HasFileLock());
  EXPECT_TRUE(doc.HeldFileUsable()) << "the file written is held again";
  EXPECT_NE(ReadText(file).find("First"), std::string::npos);
}

TEST_F(SaveCommandsTest, ASaveDropsTheSafeCopy) {
  const fs::path file = Folder / "a.rtf";
  TDoc& doc = Untitled("Text\n");
  // An untitled document can have a safe copy before it has a file of its own. SaveDoc is handed
  // the copy and removes it once the real file is written.
  TSafeCopy copy;
  ASSERT_TRUE(copy.Save(doc));
  // The name is taken while the copy exists, to look for the file after the save has dropped it.
  const fs::path safe = copy.FileName();
  Host.Answers = {std::make_pair(file, 0)};
  ASSERT_EQ(SaveDoc(doc, Host, &copy), 0);
  EXPECT_FALSE(copy.Exists());
  EXPECT_FALSE(fs::exists(safe));
}

TEST_F(SaveCommandsTest, DialogChoicesThatCannotBeUsedShowTheDialogAgain) {
  TDoc& doc = Untitled("Text\n");
  Host.OpenElsewhere = Folder / "open.rtf";
  // Three rounds of one dialog: a file open elsewhere, a format without a writer, and a usable
  // choice. The first two each cost one message box, and the command still ends with 0.
  Host.Answers = {std::make_pair(Folder / "open.rtf", 0), std::make_pair(Folder / "b.odt", 3),
                  std::make_pair(Folder / "b.rtf", 0)};
  Boxes.Answers = {ModalResult::Ok, ModalResult::Ok};
  EXPECT_EQ(SaveDoc(doc, Host), 0);
  ASSERT_EQ(Boxes.Asked.size(), 2u);
  // Searching backwards from position 0 can match only at the start, so this tests how the message
  // begins and leaves its remainder open.
  EXPECT_EQ(Boxes.Asked[0].Text.rfind("You cannot overwrite open documents.", 0), 0u);
  EXPECT_EQ(Boxes.Asked[1].Text, "This version of Tessarin does not support saving documents in the \"OpenDocument ODF\" "
                                 "format. Please choose another format.");
  // The last dialog proposes a name made from the rejected "b.odt": the stem is kept and the
  // extension becomes .rtf.
  EXPECT_EQ(Host.Shown.back().FileName, Folder / "b.rtf") << "the default format's extension";
  EXPECT_EQ(doc.FileName(), Folder / "b.rtf");
}

// The Save command keeps the caret's place in the file; a copy saved elsewhere does not.
TEST_F(SaveCommandsTest, TheSaveCommandKeepsTheCaretAndACopyDoesNot) {
  const fs::path file = Folder / "caret.rtf";
  TDoc& doc = Untitled("First\nSecond\n");
  // Paragraph 1, offset 2, both counted from zero. The file must carry these same numbers, as
  // \dskparnr1 and \dskcharnr2.
  MakeDocPos(1, 2, doc.Caret());
  Host.Answers = {std::make_pair(file, 0)};
  ASSERT_EQ(SaveDoc(doc, Host), 0);
  EXPECT_NE(ReadText(file).find("\\dskparnr1\\dskcharnr2"), std::string::npos) << ReadText(file);
  const fs::path copy = Folder / "copy.rtf";
  Host.Answers = {std::make_pair(copy, 0)};
  ASSERT_EQ(SaveDocCopyAs(doc, Host), 0);
  EXPECT_EQ(ReadText(copy).find("\\dskparnr"), std::string::npos) << ReadText(copy);
}

// A copy over the document's own file would replace it, maybe in a format that loses the
// formatting, while the document goes on as if its file were untouched.
TEST_F(SaveCommandsTest, SaveCopyAsRefusesTheDocumentsOwnFile) {
  RegisterPlainTextWriter();
  const fs::path own = Folder / "own.rtf";
  // The file gets content that differs from the document's text, so that any write to it would
  // show.
  WriteText(own, "{\\rtf1 original}");
  TDoc& doc = Document("Copy me\n", own);
  const fs::path copy = Folder / "copy.txt";
  // The first answer picks the document's own path with the plain text format, so the refusal has
  // to go by the path and not by the format. The second answer is accepted.
  Host.Answers = {std::make_pair(own, 6), std::make_pair(copy, 6)};
  Boxes.Answers = {ModalResult::Ok};
  EXPECT_EQ(SaveDocCopyAs(doc, Host), 0);
  ASSERT_EQ(Boxes.Asked.size(), 1u);
  EXPECT_EQ(Boxes.Asked[0].Text.rfind("You cannot overwrite open documents.", 0), 0u);
  EXPECT_EQ(ReadText(own), "{\\rtf1 original}");
  // The end of the last paragraph adds no line break to the text file.
  EXPECT_EQ(ReadText(copy), "Copy me");
  // The writer table outlives the test, so the plain text writer is taken out again.
  SetDocWriter(TDocFormat::Text, nullptr);
}

TEST_F(SaveCommandsTest, SaveCopyAsLeavesTheDocumentAsItWas) {
  const fs::path own = Folder / "own.rtf";
  TDoc& doc = Document("Copy me\n", own);
  // The document has a key of its own although it is not encrypted. The copy asks for another
  // password, and that one must not replace this key.
  const auto key = Key("document key");
  doc.SetPassword(key);
  const fs::path copy = Folder / "copy.cod";
  Host.Answers = {std::make_pair(copy, int32_t(TDocFormat::Encrypted))};
  Prompt.Answers = {"another password"};
  ASSERT_EQ(SaveDocCopyAs(doc, Host), 0);
  EXPECT_EQ(doc.FileName(), own);
  EXPECT_EQ(doc.Format(), TDocFormat::Rtf);
  EXPECT_EQ(doc.Password(), key);
  EXPECT_TRUE(doc.Modified());
  // The copy goes on the list of recent files although the document keeps its own name.
  EXPECT_EQ(Host.Recent, std::vector<fs::path>{copy});
  Prompt.Answers = {"another password"};
  std::unique_ptr<TDoc> back = Load(copy);
  ASSERT_TRUE(back);
  EXPECT_EQ(Text(*back), "Copy me|");
}

TEST_F(SaveCommandsTest, FormattingLostInPlainTextIsAskedAboutOnceForTheWholeDocument) {
  RegisterPlainTextWriter();
  TDoc& doc = Untitled("First\nSecond\n");
  // Makes paragraph 1 differ from paragraph 0 in one format value, which gives the document
  // paragraph formatting to lose. Format 0 keeps it, format 6, plain text, does not.
  doc.Par(1).Format()[0] = doc.Par(0).Format()[0] + 1;
  EXPECT_EQ(ListFormatLosses(doc, nullptr, 0), "");
  EXPECT_EQ(ListFormatLosses(doc, nullptr, 6), "\r\n* Paragraph formatting.");
  const fs::path file = Folder / "plain.txt";
  Host.Answers = {std::make_pair(file, 6)};
  Boxes.Answers = {ModalResult::Yes};
  ASSERT_EQ(SaveDoc(doc, Host), 0);
  ASSERT_EQ(Boxes.Asked.size(), 1u);
  EXPECT_EQ(Boxes.Asked[0].Text,
            "\"Untitled.rtf\" contains formatting which will be lost as a result of converting to format \"Plain Text\".\r"
            "The following formatting will be lost:\r\r\n* Paragraph formatting.\r\rPress \"Yes\" to save in format "
            "\"Plain Text\".\rPress \"No\" to select another format.");
  // Changed again, so the second save really writes, yet the answer given the first time must hold
  // without another box.
  doc.SetModified(true);
  EXPECT_EQ(SaveDoc(doc, Host), 0);
  EXPECT_EQ(Boxes.Asked.size(), 1u) << "asked once per document";
  // Paragraphs are parted by a carriage return and line feed, with none after the last.
  EXPECT_EQ(ReadText(file), "First\r\nSecond");
  SetDocWriter(TDocFormat::Text, nullptr);
}

// A text file keeps characters the system's code page lacks (it is written in UTF-8 then), so
// they are no loss to ask about.
TEST_F(SaveCommandsTest, CharactersBeyondTheCodePageAreNoLossInPlainText) {
  RegisterPlainTextWriter();
  TDoc& doc = Untitled("Smile {u+263A}\n");
  EXPECT_EQ(ListFormatLosses(doc, nullptr, 6), "");
  const fs::path file = Folder / "smile.txt";
  Host.Answers = {std::make_pair(file, 6)};
  ASSERT_EQ(SaveDoc(doc, Host), 0);
  EXPECT_TRUE(Boxes.Asked.empty());
  // The three bytes are U+263A in UTF-8, and nothing precedes the text, so the file has no byte
  // order mark.
  EXPECT_EQ(ReadText(file), "Smile \xE2\x98\xBA");
  SetDocWriter(TDocFormat::Text, nullptr);
}

// The dispatcher as far as default document names need it.
class TNoOtherDocs final : public IDocManagement {
public:
  TDoc* ActiveDoc() override { return nullptr; }
  void ClearActiveDoc() override {}
  bool IsShuttingDown() override { return false; }
  // No path counts as open, so a default name never has to make way for another document.
  bool IsDocOpen(const fs::path&) override { return false; }
  bool IsInTemplatesFolder(const fs::path&) override { return false; }
  void RequestRefresh() override {}
};

TEST_F(SaveCommandsTest, ASelectionIsWrittenToAFileOfItsOwnWithoutChangingTheDocument) {
  TNoOtherDocs management;
  DocServices().Management = &management;
  // An ASSERT that fails leaves the test at once, so the clean-up sits in a destructor. It is
  // declared after management and therefore runs first, before the service pointer could dangle.
  struct TRestore {
    ~TRestore() { DocServices().Management = nullptr; }
  } restore;
  TDoc& doc = Document("Keep this\nSave this part\n", Folder / "whole.rtf");
  // Offsets 0 to 4 of paragraph 1 cover "Save" and nothing else.
  doc.Selection().SetRange(1, 0, 1, 4);
  const fs::path file = Folder / "part.cod";
  Host.Answers = {std::make_pair(file, int32_t(TDocFormat::Encrypted))};
  Prompt.Answers = {"selection password"};
  ASSERT_EQ(SaveSelectionAs(doc, Host), 0);
  EXPECT_EQ(Host.Shown.at(0).Title, u"Save Selection As");
  EXPECT_EQ(doc.FileName(), Folder / "whole.rtf");
  EXPECT_FALSE(doc.Password()) << "the selection's password is not the document's";
  EXPECT_TRUE(doc.Modified());
  Prompt.Answers = {"selection password"};
  std::unique_ptr<TDoc> back = Load(file);
  ASSERT_TRUE(back);
  // Only the first four characters are compared, which leaves open how the written part ends.
  EXPECT_EQ(Text(*back).substr(0, 4), "Save");
  EXPECT_EQ(Text(*back).find("Keep"), std::string::npos);
}

// With the option on, Save offers the properties once per document, Save As each time; Cancel
// saves nothing. A plain-text file has no properties to offer.
TEST_F(SaveCommandsTest, ThePropertiesAreOfferedBeforeSavingWhenTheOptionIsOn) {
  constexpr uint16_t offerProperties = 0x0004;
  TDoc& doc = Document("First words here. More.\n", Folder / "props.rtf");
  doc.SetModified(true);
  doc.SetState(DocState::OfferProperties, true);
  // The document already has a name, so no dialog answer is scripted; the per-document state alone
  // must not bring up the properties.
  ASSERT_EQ(SaveDoc(doc, Host), 0);
  EXPECT_TRUE(Host.PropertiesShown.empty()) << "the option is off";

  Options().LoadSave.Flags |= offerProperties;
  Host.AcceptProperties = false;
  doc.SetModified(true);
  EXPECT_EQ(SaveDoc(doc, Host), 1);
  ASSERT_EQ(Host.PropertiesShown.size(), 1u);
  // The text "First words here. More." gives its first sentence, without the full stop.
  EXPECT_EQ(Host.PropertiesShown[0], u"First words here") << "an empty title is suggested from the text";
  EXPECT_TRUE(doc.Modified()) << "Cancel saves nothing";

  Host.AcceptProperties = true;
  // The cancelled offer counts as the one for this document: this save goes through without a
  // second.
  EXPECT_EQ(SaveDoc(doc, Host), 0);
  EXPECT_EQ(Host.PropertiesShown.size(), 1u) << "Save offers them once per document";
  EXPECT_FALSE(doc.Modified());

  Host.Answers = {std::make_pair(Folder / "props2.rtf", 0)};
  // An empty path with true as the third argument takes the name from the dialog.
  EXPECT_EQ(SaveDocAs(doc, {}, true, Host), 0);
  EXPECT_EQ(Host.PropertiesShown.size(), 2u) << "Save As offers them every time";

  doc.SetFormat(TDocFormat::Text);
  // True means that the save may go on, here without anything having been shown.
  EXPECT_TRUE(OfferPropertiesBeforeSave(doc, Host, true));
  EXPECT_EQ(Host.PropertiesShown.size(), 2u) << "not for plain text";
}

// The file of a selection carries the selection's first sentence as its title; the document's
// own properties are untouched. A written selection sounds as a saved document does.
TEST_F(SaveCommandsTest, ASelectionSavedAsAFileIsTitledByItsFirstSentence) {
  TNoOtherDocs management;
  DocServices().Management = &management;
  struct TSelectionSounds final : ISoundEvents {
    void PlayEvent(int32_t event) override { Events.push_back(event); }
    void PlayMessageSound(uint32_t) override {}
    std::vector<int32_t> Events;
  } sounds;
  SetSoundEvents(&sounds);
  struct TRestore {
    ~TRestore() {
      DocServices().Management = nullptr;
      SetSoundEvents(nullptr);
    }
  } restore;
  Options().LoadSave.Flags |= 0x0004;
  TDoc& doc = Document("Keep this\nSaved part here. And more.\n", Folder / "titled.rtf");
  doc.Props().Title = u"The whole";
  // The range ends after "Saved part", in the middle of the sentence, yet the title expected below
  // is the whole sentence, "Saved part here".
  doc.Selection().SetRange(1, 0, 1, 10);
  const fs::path file = Folder / "titled part.rtf";
  Host.Answers = {std::make_pair(file, 0)};
  ASSERT_EQ(SaveSelectionAs(doc, Host), 0);
  ASSERT_EQ(Host.PropertiesShown.size(), 1u);
  EXPECT_EQ(Host.PropertiesShown[0], u"Saved part here");
  EXPECT_EQ(doc.Props().Title, u"The whole");
  std::unique_ptr<TDoc> back = Load(file);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Props().Title, u"Saved part here");
  EXPECT_EQ(sounds.Events, std::vector<int32_t>{SavingDocumentSound});

  // Cancelling the properties comes after the file was chosen, so this checks that the name alone
  // creates no file.
  Host.AcceptProperties = false;
  Host.Answers = {std::make_pair(Folder / "not written.rtf", 0)};
  EXPECT_EQ(SaveSelectionAs(doc, Host), 1);
  EXPECT_FALSE(fs::exists(Folder / "not written.rtf"));
  EXPECT_EQ(doc.Props().Title, u"The whole");
  EXPECT_EQ(sounds.Events.size(), 1u) << "nothing written, no sound";
}

TEST_F(SaveCommandsTest, SeveralRangesAreWrittenAsParagraphsOfTheirOwnWithoutATrailingEmptyOne) {
  // Several ranges are gathered into a document of their own by pasting, so the typing and paste
  // operations, a container maker and a style manager must be in place first.
  RegisterTypingBodies();
  RegisterPasteBodies(nullptr);
  SetSelectionContainerMaker(GatherSelection);
  CreateStyleManager(FontManager().ArialIndex());
  struct TRestore {
    ~TRestore() {
      FreeStyleManager();
      SetSelectionContainerMaker(nullptr);
      // A null body removes the operation from the global table, so that later tests don't find it
      // registered.
      RegisterOperationBody(otPasteFragment, nullptr);
      RegisterOperationBody(otMoveOrCopyFragment, nullptr);
      SetPasteBody(nullptr);
    }
  } restore;
  TDoc& doc = Document("Keep this\nSave this part\nAnd that\n", Folder / "whole.rtf");
  doc.Selection().SetRange(1, 0, 1, 4);
  // Adds a second range, offsets 4 to 8 of paragraph 2, which is "that" in "And that".
  doc.Selection().Insert(1, TDocRange{TDocPos{2, 4, 0, 0}, TDocPos{2, 8, 0, 0}});
  const fs::path file = Folder / "parts.cod";
  // WriteSelection is below the dialogs and takes the key from the document, whereas
  // SaveSelectionAs asks for a password of its own.
  doc.SetPassword(Key("parts password"));
  ASSERT_TRUE(WriteSelection(doc, file, int32_t(TDocFormat::Encrypted)));
  EXPECT_EQ(doc.FileName(), Folder / "whole.rtf");
  EXPECT_TRUE(doc.Modified());
  Prompt.Answers = {"parts password"};
  std::unique_ptr<TDoc> back = Load(file);
  ASSERT_TRUE(back);
  // Two ranges must give exactly two paragraphs; an empty one at the end would make three.
  ASSERT_EQ(back->StoryCount(Story::Main), 2) << Text(*back);
  EXPECT_EQ(Text(*back), "Save|that|");
}

// A DOCX writer handed a part of a document with tables would cut its rows: such a part is
// gathered into a document of its own first, as several ranges are.
TEST_F(SaveCommandsTest, ARangeOfADocumentWithTablesReachesTheDocxWriterInADocumentOfItsOwn) {
  RegisterTypingBodies();
  RegisterPasteBodies(nullptr);
  SetSelectionContainerMaker(GatherSelection);
  CreateStyleManager(FontManager().ArialIndex());
  struct TRestore {
    ~TRestore() {
      FreeStyleManager();
      SetSelectionContainerMaker(nullptr);
      RegisterOperationBody(otPasteFragment, nullptr);
      RegisterOperationBody(otMoveOrCopyFragment, nullptr);
      SetPasteBody(nullptr);
      SetDocWriter(TDocFormat::Docx, nullptr);
    }
  } restore;
  std::vector<std::string> written;
  // Stands in for the DOCX writer: it writes no file but records which document it was handed and
  // the text of the range, then returns 0 for success.
  SetDocWriter(TDocFormat::Docx, [&](TDocWriteContext& context) {
    TDoc& target = context.Doc;
    const TDocRange& range = context.Options.Range;
    // The gathered document carries the VizariVeva state, which tells it from the original.
    std::string text = target.HasState(LoadState::VizariVeva) ? "container: " : "document: ";
    for (int32_t p = range.Start.Par; p <= range.Finish.Par; ++p) {
      const std::string par = PlainText(target.Par(p));
      // The start offset cuts just the first paragraph and the finish offset just the last; those
      // between are taken whole. When both fall in one paragraph, as with offsets 0 and 5, the
      // result is "Intro".
      const size_t from = p == range.Start.Par ? size_t(range.Start.Offset) : 0;
      const size_t to = p == range.Finish.Par ? size_t(range.Finish.Offset) : par.size();
      text += par.substr(from, to - from);
    }
    written.push_back(text);
    return uint8_t(0);
  });
  const fs::path source = Folder / "tables.rtf";
  // A paragraph, a table row of one cell and a closing paragraph, so that a range can be taken on
  // either side of the table.
  std::ofstream(source, std::ios::binary)
      << "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Intro text\\par\\trowd\\cellx1000\\intbl cell\\cell\\row End\\par}";
  std::unique_ptr<TDoc> doc = Load(source);
  ASSERT_TRUE(doc);
  // The test means nothing unless the reader really made a table of the row.
  ASSERT_GT(doc->TableRowCount(), 0);
  // This range and the one at the end lie outside the table. That the document has table rows
  // anywhere is enough for the part to be gathered.
  doc->Selection().SetRange(0, 0, 0, 5);
  ASSERT_TRUE(WriteSelection(*doc, Folder / "part.docx", int32_t(TDocFormat::Docx)));
  const int32_t last = doc->StoryLastPar(Story::Main);
  doc->Selection().SetRange(last, 0, last, 3);
  ASSERT_TRUE(WriteSelection(*doc, Folder / "end.docx", int32_t(TDocFormat::Docx)));
  EXPECT_EQ(written, (std::vector<std::string>{"container: Intro", "container: End"}));
}

TEST_F(SaveCommandsTest, ADocumentInATemporaryFolderIsSavedThroughSaveAsInTheDocumentsFolder) {
  // The document has a name and is not new, but a file in the temporary folder is no place to keep
  // it, so SaveDoc turns to the dialog.
  const fs::path temporary = GetTempFolder() / "attachment.rtf";
  TDoc& doc = Document("Mail attachment\n", temporary);
  Options().LoadSave.Flags = uint16_t(Options().LoadSave.Flags & ~0x80);
  Host.Answers = {std::nullopt};
  EXPECT_EQ(SaveDoc(doc, Host), 1);
  // The proposal keeps the file's name and changes just the folder.
  EXPECT_EQ(Host.Shown.at(0).FileName, GetSpecialFolder(DocumentsFolderKind) / "attachment.rtf");
}

// "Suggest saving documents to" sends every save dialog to that folder with the document's own
// name; without it they start beside the document.
TEST_F(SaveCommandsTest, SaveDialogsStartInTheSuggestedDocumentFolderWhileItsOptionIsOn) {
  TNoOtherDocs management;
  DocServices().Management = &management;
  struct TRestore {
    ~TRestore() { DocServices().Management = nullptr; }
  } restore;
  // Not created here: the last check of the test expects the commands to have made it.
  const fs::path suggested = Scratch.Path() / "My documents";
  Options().LoadSave.DocFolder = WithTrailingSeparator(suggested);
  TDoc& doc = Document("Report text\nSecond part\n", Folder / "report.rtf");
  doc.Selection().SetRange(1, 0, 1, 6);
  // Each command is kept as a function, so that the same checks run for all three with the option
  // on and then off.
  const struct {
    const char* name;
    std::function<uint8_t()> save;
  } commands[] = {
      {"Save As", [&] { return SaveDocAs(doc, doc.FileName(), true, Host); }},
      {"Save Copy As", [&] { return SaveDocCopyAs(doc, Host); }},
      {"Save Selection As", [&] { return SaveSelectionAs(doc, Host); }},
  };
  for (const bool on : {true, false}) {
    Options().LoadSave.Flags = uint16_t(on ? Options().LoadSave.Flags | SuggestDocFolderFlag
                                           : Options().LoadSave.Flags & ~SuggestDocFolderFlag);
    for (const auto& c : commands) {
      Host.Shown.clear();
      // Each dialog is cancelled, so no command changes the document or its name for the next one.
      Host.Answers = {std::nullopt};
      EXPECT_EQ(c.save(), 1) << c.name;
      ASSERT_EQ(Host.Shown.size(), 1u) << c.name;
      EXPECT_EQ(Host.Shown[0].FileName.parent_path(), on ? suggested : Folder) << c.name << (on ? " on" : " off");
    }
  }
  EXPECT_TRUE(fs::is_directory(suggested)) << "made when missing";
}

TEST_F(SaveCommandsTest, TemplatesAreWrittenOnlyUnderTheTemplatesFolder) {
  Host.Templates = Scratch.Path() / "templates";
  TDoc& doc = Document("Letter head\n", Folder / "letter.rtf");
  // The first path lies outside the templates folder. The second begins with it but climbs out
  // through "..", so comparing the start of the path as text would let it pass. The third, in a
  // subfolder, is accepted.
  Host.Answers = {std::make_pair(Folder / "letter template.rtf", 0),
                  std::make_pair(Scratch.Path() / "templates" / ".." / "escape.rtf", 0),
                  std::make_pair(Scratch.Path() / "templates" / "Letters" / "Letter.rtf", 0)};
  Boxes.Answers = {ModalResult::Ok, ModalResult::Ok};
  fs::create_directories(Scratch.Path() / "templates" / "Letters");
  ASSERT_EQ(SaveDocAsTemplate(doc, Host), 0);
  // The first proposal is the document's own name, moved into the templates folder.
  EXPECT_EQ(Host.Shown.at(0).FileName, Scratch.Path() / "templates" / "letter.rtf");
  EXPECT_EQ(Host.Shown.at(0).Title, u"Save Document As Template...");
  ASSERT_EQ(Boxes.Asked.size(), 2u);
  EXPECT_EQ(Boxes.Asked[1].Text, "Document templates should be stored under this folder (or any of its subfolders):\r\r" +
                                     (Scratch.Path() / "templates").string());
  EXPECT_TRUE(fs::exists(Scratch.Path() / "templates" / "Letters" / "Letter.rtf"));
  EXPECT_FALSE(fs::exists(Scratch.Path() / "escape.rtf"));
  // A template is a side product: the document keeps its file, and the template does not join the
  // recent files.
  EXPECT_EQ(doc.FileName(), Folder / "letter.rtf");
  EXPECT_TRUE(Host.Recent.empty());

  // Without a templates folder there is nowhere to store the template. The command refuses with
  // one message and 2, and no dialog answer is scripted for it.
  Host.Templates.clear();
  Boxes.Answers = {ModalResult::Ok};
  EXPECT_EQ(SaveDocAsTemplate(doc, Host), 2);
}

}  // namespace
}  // namespace tessarin::test
