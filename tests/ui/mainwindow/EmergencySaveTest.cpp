/*
 * Checks what the user sees and what becomes of the document when an exception reaches
 * HandleApplicationException. Outside a sensitive operation there is just a message; inside one,
 * the document is announced as closing, a modified one is offered a rescue copy in RTF, and it is
 * then removed unless that copy fails. The fixture supplies hooks that count calls and remove
 * documents through the dispatcher, while scripted boxes give the answers in order and record each
 * text. The exception hooks and the naming of copies are tested separately at the end.
 */
#include "ui/mainwindow/EmergencySave.h"

#include <gtest/gtest.h>

#include "document/model/TDoc.h"
#include "foundation/ProgramFlags.h"
#include "ui/mainwindow/DispatcherFakes.h"
#include "ui/mainwindow/ExceptionHook.h"
#include "ui/mainwindow/MainForm.h"

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

class EmergencySaveTest : public TDispatcherTest {
protected:
  void SetUp() override {
    TDispatcherTest::SetUp();
    // Minimising returns the function that undoes it, so equal counts of Minimised and Restored
    // show that the window came back.
    Hooks.MinimiseMainWindow = [this] {
      ++Minimised;
      return std::function<void()>([this] { ++Restored; });
    };
    Hooks.RemoveDocument = [this](TDoc& doc) { Dispatcher->RemoveDocument(doc, true); };
    Hooks.ResetStatusMessages = [this] { ++StatusResets; };
    Hooks.FallbackFolder = Folder;
  }
  // The sensitive operation depth and the emergency flag belong to the whole process, not to the
  // fixture. They are cleared here so that a test which leaves them set cannot change the next
  // one.
  void TearDown() override {
    ResetSensitiveOperation();
    ProgramFlags().EmergencySaveActive = false;
    TDispatcherTest::TearDown();
  }

  // An open, modified document named file in the middle of a sensitive operation.
  TDoc& BrokenDoc(const fs::path& file, TDocFormat format) {
    // EXPECT is used because ASSERT cannot return from a function that has a result.
    EXPECT_TRUE(Dispatcher->OpenDocument(RtfFile("source.rtf", "Precious words"), DetectDocFormat, 0));
    TDoc& doc = Dispatcher->Doc(Dispatcher->DocCount() - 1);
    // The name is changed only after loading, so the document has real content while its new path
    // need not exist on disk.
    doc.SetFileName(file);
    doc.SetFormat(format);
    doc.SetModified(true);
    // No matching end follows: the handler under test has to bring the depth back to 0.
    doc.BeginSensitiveOperation();
    return doc;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& asked : Boxes.Asked) texts.push_back(asked.Text);
    return texts;
  }

  TEmergencyHooks Hooks;
  int32_t Minimised = 0;
  int32_t Restored = 0;
  int32_t StatusResets = 0;
};

TEST_F(EmergencySaveTest, OutsideASensitiveOperationOrDuringAnEmergencySaveTheMessageIsOnlyShown) {
  ASSERT_TRUE(Dispatcher->OpenDocument(RtfFile("plain.rtf", "Text"), DetectDocFormat, 0));
  // The second pass leaves the flag set, and TearDown clears it.
  for (const bool emergency : {false, true}) {
    ProgramFlags().EmergencySaveActive = emergency;
    // Emptying the record makes Texts hold just the message of this pass.
    Boxes.Asked.clear();
    Boxes.Answers = {ModalResult::Ok};
    HandleApplicationException(u"boom", Hooks);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Exception:\rboom"}) << emergency;
    EXPECT_EQ(Boxes.Asked[0].Kind, MessageKind::Error);
    EXPECT_EQ(Dispatcher->DocCount(), 1);
    EXPECT_EQ(Minimised, 0);
  }
}

TEST_F(EmergencySaveTest, AModifiedDocumentIsSavedAsRtfUnderAFreeNameAndThenClosed) {
  // An OpenDocument text cannot be written in its own format; the copy is RTF all the same, and
  // an emergency copy from an earlier failure is kept as it is.
  WriteText(Folder / "Report_Emergency saving.rtf", "older copy");
  TDoc& doc = BrokenDoc(Folder / "Report.odt", TDocFormat::Odt);
  // The answers follow the order of the boxes: Ok to the exception, Yes to saving a copy, Ok to
  // the report of where it went.
  Boxes.Answers = {ModalResult::Ok, ModalResult::Yes, ModalResult::Ok};
  HandleApplicationException(u"index out of range", Hooks);

  // The first name is taken by the older copy, so the second attempt adds " (2)".
  const fs::path copy = Folder / "Report_Emergency saving (2).rtf";
  const std::vector<std::string> expected = {
      "Exception with message\r\"index out of range\"\rraised while executing sensitive operation. Document \"" +
          (Folder / "Report.odt").string() + "\" will be closed.",
      "Document \"" + (Folder / "Report.odt").string() +
          "\" was modified. Tessarin could try to save it under a different name. Would you like to save this "
          "document under a different name?",
      "Document \"" + (Folder / "Report.odt").string() + "\" was saved as \"" + copy.string() + "\"."};
  EXPECT_EQ(Texts(), expected);
  EXPECT_EQ(ReadText(Folder / "Report_Emergency saving.rtf"), "older copy");
  ASSERT_TRUE(fs::exists(copy));
  // Searching backwards from position 0 can match only at the start, so a result of 0 means the
  // file begins with the RTF header.
  EXPECT_EQ(ReadText(copy).rfind("{\\rtf1", 0), 0u);
  EXPECT_NE(ReadText(copy).find("Precious words"), std::string::npos);
  // Only the address of doc is printed, because the document itself has been removed by now.
  EXPECT_EQ(Dispatcher->DocCount(), 0) << &doc;
  EXPECT_EQ(SensitiveOperationDepth(), 0);
  EXPECT_FALSE(ProgramFlags().EmergencySaveActive);
  EXPECT_EQ(Minimised, 1);
  EXPECT_EQ(Restored, 1);
  EXPECT_EQ(StatusResets, 1);
}

TEST_F(EmergencySaveTest, WhenTheCopyCannotBeWrittenTheUserIsToldAndTheDocumentStaysOpen) {
  // The folder "gone" is never created, so a copy placed beside the document cannot be written.
  TDoc& doc = BrokenDoc(Folder / "gone" / "Report.rtf", TDocFormat::Rtf);
  Boxes.Answers = {ModalResult::Ok, ModalResult::Yes, ModalResult::Ok};
  HandleApplicationException(u"boom", Hooks);
  ASSERT_EQ(Boxes.Asked.size(), 3u);
  EXPECT_EQ(Boxes.Asked[2].Text, "Document \"" + (Folder / "gone" / "Report.rtf").string() +
                                     "\" could not be saved under a different name. It stays open: save it yourself "
                                     "before you go on working.");
  ASSERT_EQ(Dispatcher->DocCount(), 1);
  EXPECT_EQ(&Dispatcher->Doc(0), &doc);
  EXPECT_TRUE(doc.Modified());
  // The sensitive operation is ended even though the document stays open, so the user can go on to
  // save it.
  EXPECT_EQ(SensitiveOperationDepth(), 0);
  EXPECT_FALSE(ProgramFlags().EmergencySaveActive);
  EXPECT_EQ(Restored, 1);
}

TEST_F(EmergencySaveTest, DecliningTheSaveOrAnUnmodifiedDocumentClosesItWithoutACopy) {
  // A modified document brings two boxes, the exception and the save question, here answered No.
  // An unmodified one brings the exception alone. Each pass ends with no documents, so the next
  // starts afresh.
  for (const bool modified : {true, false}) {
    Boxes.Asked.clear();
    TDoc& doc = BrokenDoc(Folder / "Notes.rtf", TDocFormat::Rtf);
    doc.SetModified(modified);
    Boxes.Answers = modified ? std::deque<int32_t>{ModalResult::Ok, ModalResult::No} : std::deque<int32_t>{ModalResult::Ok};
    HandleApplicationException(u"boom", Hooks);
    EXPECT_EQ(Boxes.Asked.size(), modified ? 2u : 1u);
    EXPECT_EQ(Dispatcher->DocCount(), 0) << modified;
    EXPECT_FALSE(fs::exists(Folder / "Notes_Emergency saving.rtf"));
  }
}

TEST_F(EmergencySaveTest, TheHookReportsWhatAGuardedCallThrowsButNotAnAbort) {
  InstallExceptionHooks(&Hooks);
  // Two answers are enough for three exceptions, as the abort shows no box.
  Boxes.Answers = {ModalResult::Ok, ModalResult::Ok};
  EXPECT_FALSE(CallGuarded([] { throw std::runtime_error("disk on fire"); }));
  // The abort still makes the guarded call return false; it is merely not reported.
  EXPECT_FALSE(CallGuarded([] { throw TAbort(); }));
  EXPECT_TRUE(CallGuarded([] {}));
  // What the application's event delivery catches goes the same way.
  ASSERT_TRUE(ApplicationExceptionHandler());
  ApplicationExceptionHandler()(std::runtime_error("in a handler"));
  // Passing null takes the hooks out again, before the fixture that owns them is destroyed.
  InstallExceptionHooks(nullptr);
  EXPECT_FALSE(ApplicationExceptionHandler());
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Exception:\rdisk on fire", "Exception:\rin a handler"}));
}

// The original extension gives way to .rtf, and a number appears only when the attempt is above 1.
// A name without a folder goes to the fallback folder, and an empty name becomes "Document".
TEST(EmergencyCopyNameTest, NamesSitBesideTheDocumentOrInTheFallbackFolder) {
  const struct {
    const char* doc;
    int32_t attempt;
    const char* name;
  } cases[] = {
      {"/docs/Report.rtf", 1, "/docs/Report_Emergency saving.rtf"},
      {"/docs/Report.docx", 3, "/docs/Report_Emergency saving (3).rtf"},
      {"Untitled 1", 1, "/home/u/Untitled 1_Emergency saving.rtf"},
      {"", 1, "/home/u/Document_Emergency saving.rtf"},
  };
  for (const auto& c : cases) EXPECT_EQ(EmergencyCopyName(c.doc, "/home/u", c.attempt), fs::path(c.name)) << c.doc;
}

}  // namespace
}  // namespace tessarin::test
