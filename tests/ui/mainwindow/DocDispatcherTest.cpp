/*
 * Runs the document dispatcher through its whole working life without a screen: opening and
 * creating documents, start-up, saving, safe copies, projects, archives, mail, navigation marks
 * and drops. The fixture stands in for windows and message boxes and records what they are asked.
 * A test queues the answers first, makes the call, then compares the open documents, the files on
 * disk and the recorded questions. Documents are found by index in opening order, so removing one
 * shifts those behind it. Operation bodies, layout services, the password prompt and the current
 * folder are shared by the process.
 */
#include "ui/mainwindow/DocDispatcher.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <deque>
#include <set>

#include "document/editing/DirectFormatting.h"
#include "document/editing/EditPrimitives.h"
#include "document/formats/zip/TUnpackedZip.h"
#include "document/editing/Fields.h"
#include "document/editing/NavigationMarks.h"
#include "document/editing/Paste.h"
#include "document/editing/TFieldIndex.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/layout/PaginationFixture.h"
#include "document/io/SafeCopies.h"
#include "document/io/crypt/CryptTestSupport.h"
#include "document/model/TOperationType.h"
#include "document/model/TTextSubOperations.h"
#include "document/model/UndoTestHelpers.h"
#include "foundation/TempFiles.h"
#include "support/FakeClipboard.h"
#include "support/FakeLayoutUpdate.h"
#include "ui/dialogs/format/DefaultTemplateChanges.h"
#include "ui/docwindow/DocTyping.h"
#include "ui/docwindow/TDocForm.h"
#include "ui/mainwindow/DispatcherFakes.h"

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* LimitMessage =
    "In order to spare your system resources and to ensure that editing in Tessarin remains fluid, no more than 100 "
    "documents can be opened together. Please close some of the presently opened documents before opening or "
    "creating any new document.";

// Puts one character at the very start of the document as a recorded text input step, so Dear
// becomes XDear. The modified mark is then set explicitly, because the tests rely on it for the
// questions and saves that follow.
void TypeInto(TDoc& doc, char c) {
  Record(
      doc,
      [&] {
        TMemory content;
        content.AppendByte(uint8_t(c));
        InsertContent(doc, TDocPos{0, 0, 0, 0}, content, 0);
      },
      okTextInput);
  doc.SetModified(true);
}

class DocDispatcherTest : public TDispatcherTest {};

// The fake line layout of the layout tests, for the pagination that field updates run.
class TInstalledLayout {
public:
  // The layout services are global and take pointers to this object's members, so the object must
  // outlive each layout that uses them. Boxes is assigned after the list as a whole, which would
  // otherwise put the fake line boxes back in its place.
  TInstalledLayout() {
    CreateKerningManager(FontManager());
    LineBreakingServices() = {&FMeasurer, &FLocale, &FBoxes, &FWords, &FLabels, &FWindow};
    LineBreakingServices().Boxes = &BoxTreeLineBoxes();
    SetLineLayout(&ParagraphLineLayout());
  }
  // The line layout is taken away before the services, and these before the kerning manager. After
  // this no global pointer leads to the members, which are destroyed next.
  ~TInstalledLayout() {
    SetLineLayout(nullptr);
    LineBreakingServices() = {};
    FreeKerningManager();
  }
  // A copy would clear the global services in its destructor while the first object still counts
  // on them.
  TInstalledLayout(const TInstalledLayout&) = delete;
  TInstalledLayout& operator=(const TInstalledLayout&) = delete;

private:
  TCountingMeasurer FMeasurer;
  TFakeLocale FLocale{'.'};
  TFakeLineBoxes FBoxes;
  TFakeWordQueries FWords;
  TFakeListLabels FLabels;
  TFakeDocWindow FWindow;
};

TEST_F(DocDispatcherTest, TheHundredthDocumentOpensTheNextIsRefusedButASafeCopyStillComesBack) {
  for (int32_t i = 0; i < TDocDispatcher::MaxOpenDocs; ++i) ASSERT_TRUE(Dispatcher->NewDocument("", 0, false)) << i;
  EXPECT_EQ(Dispatcher->DocCount(), 100);

  const fs::path file = RtfFile("more.rtf", "More");
  // Two answers are queued because two calls are refused, one for a new document and one for a
  // file, and each shows its own message.
  Boxes.Answers = {ModalResult::Ok, ModalResult::Ok};
  EXPECT_FALSE(Dispatcher->NewDocument("", 0, false));
  EXPECT_FALSE(Dispatcher->OpenDocument(file, DetectDocFormat, 0));
  ASSERT_EQ(Boxes.Asked.size(), 2u);
  EXPECT_EQ(Boxes.Asked[0].Text, LimitMessage);
  EXPECT_EQ(Boxes.Asked[0].Kind, MessageKind::Information);
  EXPECT_EQ(Dispatcher->DocCount(), 100);

  // Restoring passes the limit on purpose: a refusal here would keep the user from getting unsaved
  // work back. The count therefore goes to 101.
  EXPECT_TRUE(Dispatcher->OpenDocument(file, DetectDocFormat, OpenOption::Restoring));
  EXPECT_EQ(Dispatcher->DocCount(), 101);
}

TEST_F(DocDispatcherTest, OpeningAnOpenDocumentActivatesItAndAsksOnlyWhenItHasChanges) {
  const fs::path file = RtfFile("letter.rtf", "Dear");
  ASSERT_TRUE(Dispatcher->OpenDocument(file, DetectDocFormat, 0));
  TDoc& doc = Dispatcher->Doc(0);
  EXPECT_EQ(MainText(doc), "Dear|");
  ASSERT_TRUE(Dispatcher->NewDocument("", 0, false));
  Dispatcher->RecentList(TRecentList::RecentDocs).SetMaxCount(0);

  // Unmodified: activated, false, no question, and the recent list still gets the file.
  EXPECT_FALSE(Dispatcher->OpenDocument(file, DetectDocFormat, 0));
  EXPECT_EQ(Dispatcher->ActiveDoc(), &doc);
  EXPECT_EQ(Dispatcher->RecentList(TRecentList::RecentDocs).Items().front(), file);
  EXPECT_EQ(Dispatcher->DocCount(), 2);

  // Modified, No: the changes stay.
  TypeInto(doc, 'X');
  Boxes.Answers = {ModalResult::No};
  EXPECT_FALSE(Dispatcher->OpenDocument(file, DetectDocFormat, 0));
  ASSERT_EQ(Boxes.Asked.size(), 1u);
  // Only the beginning of the text is compared; searching backwards from position 0 finds a match
  // there or nowhere.
  EXPECT_EQ(Boxes.Asked[0].Text.rfind("You are trying to open \"" + file.string() + "\". This document is", 0), 0u);
  EXPECT_TRUE(Boxes.Asked[0].Optional);
  EXPECT_EQ(MainText(Dispatcher->Doc(0)), "XDear|");

  // Yes: the file is read again.
  Boxes.Answers = {ModalResult::Yes};
  EXPECT_TRUE(Dispatcher->OpenDocument(file, DetectDocFormat, 0));
  EXPECT_EQ(Dispatcher->DocCount(), 2);
  // Reading again removes the old document and adds the new one at the end, so the file moves from
  // index 0 to 1 and the reference taken above must not be used any more.
  EXPECT_EQ(MainText(Dispatcher->Doc(1)), "Dear|");
  EXPECT_FALSE(Dispatcher->Doc(1).Modified());
}

TEST_F(DocDispatcherTest, TheStartupBlankDocumentGivesWayToTheFirstOpenedUnlessTypedInto) {
  for (bool typed : {false, true}) {
    TRecordingWindows windows;
    // Each round installs a fresh dispatcher, because only the blank document made at start-up
    // gives way. Untyped, the count goes 1, 1, 2; with a typed character it goes 1, 2, 3, since
    // the blank one then holds work of the user.
    TDocDispatcher& dispatcher = InstallDocDispatcher(windows);
    windows.Dispatcher = &dispatcher;
    dispatcher.SetDocMaker(ScreenlessDoc);
    dispatcher.OpenStartupDocuments({});
    ASSERT_EQ(dispatcher.DocCount(), 1) << "a blank document at start-up";
    // Start-up does not make the blank document behind the window's back: it goes through the same
    // command as the user's own, and exactly once.
    EXPECT_EQ(windows.Commands, std::vector<int32_t>{TDocDispatcher::NewDocumentCommand});
    TDoc& blank = dispatcher.Doc(0);
    EXPECT_TRUE(blank.HasState(DocState::NewDocument));
    if (typed) TypeInto(blank, 'a');

    ASSERT_TRUE(dispatcher.OpenDocument(RtfFile("first.rtf", "First"), DetectDocFormat, 0));
    EXPECT_EQ(dispatcher.DocCount(), typed ? 2 : 1) << "typed " << typed;
    EXPECT_EQ(MainText(dispatcher.Doc(dispatcher.DocCount() - 1)), "First|");
    ASSERT_TRUE(dispatcher.OpenDocument(RtfFile("second.rtf", "Second"), DetectDocFormat, 0));
    EXPECT_EQ(dispatcher.DocCount(), typed ? 3 : 2) << "only the first opened replaces it";
  }
}

TEST_F(DocDispatcherTest, ClosingTheLastDocumentLeavesNoActiveOneAndKeepsItsWindowState) {
  ASSERT_TRUE(Dispatcher->NewDocument("", 0, false));
  ASSERT_TRUE(Dispatcher->NewDocument("", 0, false));
  TDoc& first = Dispatcher->Doc(0);
  TDoc& second = Dispatcher->Doc(1);
  EXPECT_EQ(Windows.Log.size(), 2u);
  EXPECT_NE(Windows.Log[0].find(" max"), std::string::npos) << "the first window is maximised";
  EXPECT_EQ(Windows.Log[1].find(" max"), std::string::npos) << "later ones follow the document area";
  EXPECT_EQ(Dispatcher->ActiveDoc(), &second);

  // The option and the window state are set to opposite values, so that copying one to the other
  // can be seen. Removing the second document leaves the option true; removing the last one turns
  // it false.
  Options().NewDoc.Maximize = true;
  Windows.Maximised = false;
  Dispatcher->RemoveDocument(second, true);
  EXPECT_EQ(Dispatcher->DocCount(), 1);
  EXPECT_TRUE(Options().NewDoc.Maximize) << "only the last document's window state is kept";
  // The remaining document is made active first, so that the removal also has to clear the active
  // document.
  Dispatcher->SetActiveDoc(&first);
  Dispatcher->RemoveDocument(first, true);
  EXPECT_EQ(Dispatcher->DocCount(), 0);
  EXPECT_EQ(Dispatcher->ActiveDoc(), nullptr);
  EXPECT_FALSE(Options().NewDoc.Maximize);
}

TEST_F(DocDispatcherTest, OpenedAndNewDocumentsShowTheirMainFieldsUpdatedWithoutAChange) {
  RegisterFieldAndSectionBodies();
  TInstalledLayout layout;
  // The field carries an old result. Finding the file name in its place shows that the field was
  // worked out on opening and not merely read from the file.
  const std::string field = "{\\field{\\*\\fldinst FILENAME}{\\fldrslt stale}}";
  ASSERT_TRUE(Dispatcher->OpenDocument(RtfFile("report.rtf", "Name: " + field), DetectDocFormat, 0));
  TDoc& opened = Dispatcher->Doc(0);
  const std::string text = MainText(opened);
  EXPECT_NE(text.find("report.rtf"), std::string::npos) << text;
  EXPECT_EQ(text.find("stale"), std::string::npos) << text;
  EXPECT_FALSE(opened.Modified());
  // The update belongs to loading. If it counted as a change, closing an untouched document would
  // ask to save it, and the first undo would bring back the old field result.
  EXPECT_FALSE(opened.CanUndo());

  // A new document takes its name from the template's fields at once.
  fs::create_directories(Templates);
  WriteText(Templates / "Normal.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\f0 " + field + "\\par}");
  ASSERT_TRUE(Dispatcher->NewDocument("", 0, false));
  TDoc& fresh = Dispatcher->Doc(1);
  // The template file holds the same field, but the name shown has to be the new document's own,
  // so the update must come after the document has been named.
  EXPECT_NE(MainText(fresh).find(fresh.FileName().filename().string()), std::string::npos) << MainText(fresh);
  EXPECT_FALSE(fresh.Modified());
  EXPECT_FALSE(fresh.CanUndo());
}

TEST_F(DocDispatcherTest, NewDocumentsComeFromTheTemplateFileOrTheBuiltInOneWhenItIsMissing) {
  // No template files at all: the built-in Normal template, without a message.
  ASSERT_TRUE(Dispatcher->NewDocument("", 0, false));
  TDoc& plain = Dispatcher->Doc(0);
  EXPECT_EQ(MainText(plain), "|");
  EXPECT_TRUE(plain.HasState(DocState::NewDocument));
  EXPECT_FALSE(plain.Modified());
  EXPECT_FALSE(plain.CanUndo());
  EXPECT_EQ(plain.FileName().filename().string().substr(0, 3), "Doc");
  EXPECT_EQ(plain.FileName().extension(), ".rtf");

  // A Normal.rtf of the user's own.
  fs::create_directories(Templates);
  WriteText(Templates / "Normal.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\f0 Letterhead\\par}");
  ASSERT_TRUE(Dispatcher->NewDocument("", 0, false));
  EXPECT_EQ(MainText(Dispatcher->Doc(1)), "Letterhead|");

  // A template name that names no file: the error, then the Normal template.
  Boxes.Answers = {ModalResult::Ok};
  // The last argument differs from the calls above, and this time a name is given. A named
  // template that is missing is worth a message, but the user still gets a document.
  ASSERT_TRUE(Dispatcher->NewDocument("Gone.rtf", 0, true));
  ASSERT_EQ(Boxes.Asked.size(), 1u);
  EXPECT_EQ(Boxes.Asked[0].Text, "Cannot open file \"" + (Templates / "Gone.rtf").string() + "\".");
  EXPECT_EQ(MainText(Dispatcher->Doc(2)), "|") << "the built-in Normal template, not the user's file";
  // Asked for quietly (a template chosen for generated content), the same name gives nothing and
  // says nothing; a built-in name still gives its template without a file.
  EXPECT_EQ(Dispatcher->OpenTemplateDoc("Gone.rtf").Doc, nullptr);
  const TTemplateDoc builtIn = Dispatcher->OpenTemplateDoc("Plain.rtf");
  ASSERT_NE(builtIn.Doc, nullptr);
  EXPECT_TRUE(builtIn.Owned);
  EXPECT_EQ(Boxes.Asked.size(), 1u);

  // A template open in a window is used as it stands, unsaved changes included.
  ASSERT_TRUE(Dispatcher->OpenDocument(Templates / "Normal.rtf", DetectDocFormat, 0));
  TDoc& openTemplate = Dispatcher->Doc(3);
  TypeInto(openTemplate, 'Z');
  ASSERT_TRUE(Dispatcher->NewDocument("", 0, false));
  // The file on disk still says Letterhead without the Z, so the text can only have come from the
  // open window's document.
  EXPECT_EQ(MainText(Dispatcher->Doc(4)), "ZLetterhead|");
}

// The "Default..." buttons: No changes nothing; Yes changes the template of new documents and
// saves it; a template open in a window takes the change unsaved, for its own Save.
TEST_F(DocDispatcherTest, ADefaultChangeAsksThenChangesAndSavesTheTemplateOfNewDocuments) {
  TFakeLayoutUpdate layout;
  TInstalledLayout lines;
  // The documents go while the layout that made their lines is still there.
  struct TCloseAll {
    TDocDispatcher& Dispatcher;
    // Locals are destroyed in reverse order, so this runs before the two layout objects declared
    // above it go. Removing from the end keeps the remaining indexes valid.
    ~TCloseAll() {
      while (Dispatcher.DocCount() > 0) Dispatcher.RemoveDocument(Dispatcher.Doc(Dispatcher.DocCount() - 1), false);
    }
  } closeAll{*Dispatcher};
  RegisterDirectFormattingBodies();
  struct TUnregister {
    // Operation bodies sit in a table shared by the whole process. Setting them to null keeps
    // these from staying registered for later tests.
    ~TUnregister() {
      for (uint8_t type : {otChangeDefaultLanguage, otChangePageSettings, otFormatParagraph, otFormatFont,
                           otAdjustFontAttribute, otFormatTabs, otAdjustParagraphAttribute, otShrinkPageCount})
        RegisterOperationBody(type, nullptr);
    }
  } unregister;
  // An undefined format changes nothing by itself; only the values set on it are applied. That is
  // why the later alignment and margin changes can leave the bold in place.
  TCharFormat bold = UndefCharFormat();
  bold[CharValue::Bold] = 1;
  const auto makeBold = [&bold](TDoc& doc) { ApplyFontToWholeText(doc, bold); };
  const std::string question =
      "Make it bold?\r\rThis change will affect all new documents created from the \"Normal.rtf\" template.";

  Boxes.Answers = {ModalResult::No};
  Dispatcher->ChangeDefaultTemplate(u"Make it bold?", makeBold);
  ASSERT_EQ(Boxes.Asked.size(), 1u);
  EXPECT_EQ(Boxes.Asked[0].Text, question);
  EXPECT_FALSE(fs::exists(Templates / "Normal.rtf"));

  Boxes.Answers = {ModalResult::Yes};
  // With no Normal.rtf on disk, the change starts from the built-in template in a document without
  // a window. Saving it creates the file that later new documents are made from.
  Dispatcher->ChangeDefaultTemplate(u"Make it bold?", makeBold);
  ASSERT_TRUE(fs::exists(Templates / "Normal.rtf")) << "the built-in template, changed, is saved as the user's";
  EXPECT_EQ(Dispatcher->DocCount(), 0) << "the hidden template document is freed";
  ASSERT_TRUE(Dispatcher->NewDocument("", 0, false));
  EXPECT_EQ(GetCharFormatAt(Dispatcher->Doc(0), TDocPos{0, 0, 0, 0})[CharValue::Bold], 1);

  TParFormat centred = UndefParFormat();
  centred[ParValue::Alignment] = 1;
  // The page settings are taken from a real document and only the left margin is changed, so all
  // other values applied to the template are ones it already had.
  TPageParams page = Dispatcher->Doc(0).GetCaretPageParams();
  page.LeftMargin = 2880;
  // One answer for each of the two changes below. Each change asks, reads the template, alters it
  // and saves it, so the second has to build on the file the first one wrote.
  Boxes.Answers = {ModalResult::Yes, ModalResult::Yes};
  Dispatcher->ChangeDefaultTemplate(u"Centre?", [&centred](TDoc& doc) { ApplyParFormatToWholeText(doc, centred); });
  Dispatcher->ChangeDefaultTemplate(u"Margins?", [&page](TDoc& doc) { ApplyPageParamsToWholeDoc(doc, page); });
  ASSERT_TRUE(Dispatcher->NewDocument("", 0, false));
  TDoc& made = Dispatcher->Doc(1);
  EXPECT_EQ(made.Par(0).Format()[ParValue::Alignment], 1);
  EXPECT_EQ(made.GetCaretPageParams().LeftMargin, 2880);
  EXPECT_EQ(GetCharFormatAt(made, TDocPos{0, 0, 0, 0})[CharValue::Bold], 1) << "earlier changes stay";

  // Open in a window: changed as it stands, one undo step, left unsaved.
  const std::string saved = ReadText(Templates / "Normal.rtf");
  ASSERT_TRUE(Dispatcher->OpenDocument(Templates / "Normal.rtf", DetectDocFormat, 0));
  TDoc& open = Dispatcher->Doc(2);
  TParFormat right = UndefParFormat();
  right[ParValue::Alignment] = 2;
  Boxes.Answers = {ModalResult::Yes};
  Dispatcher->ChangeDefaultTemplate(u"Right?", [&right](TDoc& doc) { ApplyParFormatToWholeText(doc, right); });
  EXPECT_EQ(open.Par(0).Format()[ParValue::Alignment], 2);
  // Opening leaves no undo step, so a count of 1 means that the user can take the whole change
  // back with a single undo.
  EXPECT_EQ(open.UndoList().Count(), 1);
  EXPECT_EQ(ReadText(Templates / "Normal.rtf"), saved);
}

// A new encrypted document asks its password at once, so that even its safe copy is never
// written in the clear; Cancel leaves no document.
TEST_F(DocDispatcherTest, ANewEncryptedDocumentHasItsPasswordFromTheStart) {
  TScriptedPrompt prompt;
  GetEncryptionManager().SetPrompt(&prompt);
  // The lowest cost keeps deriving the key from the password quick in a test. It is a global
  // setting and is put back at the end.
  SetKdfCost(MinKdfCost);
  // The first answer stands for Cancel, the second for a password typed in. The first call must
  // therefore fail without leaving a document, and the second must succeed.
  prompt.Answers = {std::nullopt, std::string("secret")};
  EXPECT_FALSE(Dispatcher->NewDocument("", int32_t(TDocFormat::Encrypted), false));
  EXPECT_EQ(Dispatcher->DocCount(), 0);
  ASSERT_TRUE(Dispatcher->NewDocument("", int32_t(TDocFormat::Encrypted), false));
  TDoc& doc = Dispatcher->Doc(0);
  EXPECT_EQ(doc.Format(), TDocFormat::Encrypted);
  EXPECT_NE(doc.Password(), nullptr);
  // Other formats ask nothing.
  ASSERT_TRUE(Dispatcher->NewDocument("", 0, false));
  // Still two, one for each encrypted attempt: the plain document asked for nothing.
  EXPECT_EQ(prompt.Asked.size(), 2u);
  SetKdfCost(StandardKdfCost);
  // The prompt is a local object, so the manager must let go of it before the test returns.
  GetEncryptionManager().SetPrompt(nullptr);
}

TEST_F(DocDispatcherTest, MissingTemplateFilesAreWrittenAtStartupUnlessSettingsAreNotSaved) {
  TStartupRequest request;
  // No blank document is wanted, so the count at the end shows that writing the templates leaves
  // no document open.
  request.DontCreateNewDoc = true;
  request.DontSaveSettings = true;
  Dispatcher->OpenStartupDocuments(request);
  EXPECT_FALSE(fs::exists(Templates / "Normal.rtf"));

  request.DontSaveSettings = false;
  fs::create_directories(Templates);
  // This text is not a valid document on purpose: a file that exists is kept whatever it contains,
  // and is neither checked nor replaced.
  WriteText(Templates / "Plain.rtf", "mine");
  Dispatcher->OpenStartupDocuments(request);
  EXPECT_EQ(ReadText(Templates / "Normal.rtf").substr(0, 6), "{\\rtf1");
  // Both files are written from the same built-in content, so they are equal byte for byte.
  EXPECT_EQ(ReadText(Templates / "Vizari Veva.rtf"), ReadText(Templates / "Normal.rtf"));
  EXPECT_EQ(ReadText(Templates / "Plain.rtf"), "mine") << "an existing template is left alone";
  EXPECT_EQ(Dispatcher->DocCount(), 0);
}

TEST_F(DocDispatcherTest, TheFirstCommandLineDocumentThatFailsStopsTheRest) {
  TStartupRequest request;
  request.Mode = TStartupDocMode::Open;
  // The missing file stands in the middle: the one before it must stay open, and the good one
  // after it must not be opened. Without the stop the count would be 2.
  request.Files = {RtfFile("a.rtf", "A").string(), (Folder / "missing.rtf").string(), RtfFile("c.rtf", "C").string()};
  Boxes.Answers = {ModalResult::Ok};
  Dispatcher->OpenStartupDocuments(request);
  ASSERT_EQ(Dispatcher->DocCount(), 1);
  EXPECT_EQ(MainText(Dispatcher->Doc(0)), "A|");
  EXPECT_EQ(Windows.Quits, 0);
  // Start-up sets marks in the dispatcher's flags while it runs. They have to go on the failing
  // path too, or later openings would be treated as part of start-up.
  EXPECT_EQ(Dispatcher->Flags(), 0) << "the start-up marks are cleared";
}

TEST_F(DocDispatcherTest, AfterTheCommandLineDocumentsTheRememberedFolderBecomesTheCurrentOne) {
  RtfFile("a.rtf", "A");
  const fs::path work = Folder / "work";
  fs::create_directories(work);
  // The current folder belongs to the whole process. It is remembered here, the results are copied
  // to locals, and it is put back before the checks.
  const fs::path started = fs::current_path();
  fs::current_path(Folder);
  TStartupRequest request;
  request.Mode = TStartupDocMode::Open;
  request.Files = {"a.rtf"};  // relative to the folder the program was started in
  request.DontCreateNewDoc = true;
  // The relative name above has to be resolved before this folder takes effect; the other way
  // round, a.rtf would be looked for in work, where it does not exist.
  request.InitialFolder = work;
  Dispatcher->OpenStartupDocuments(request);
  const fs::path current = fs::current_path();
  // The second run opens nothing and only tries a folder that does not exist, so the current
  // folder must stay at work from the first run.
  request.Files.clear();
  request.InitialFolder = Folder / "gone";
  Dispatcher->OpenStartupDocuments(request);
  const fs::path afterGone = fs::current_path();
  fs::current_path(started);
  EXPECT_EQ(Dispatcher->DocCount(), 1);
  EXPECT_EQ(current, work) << "new documents are saved from there";
  EXPECT_EQ(afterGone, work) << "a folder that is gone leaves the current one";
}

TEST_F(DocDispatcherTest, TheVizariVevaLeftOpenAtTheLastExitIsAskedForOnceAtStart) {
  struct TCase {
    uint16_t ViewFlags;
    TStartupDocMode Mode;
    bool Asked;
  } cases[] = {{0x10, TStartupDocMode::None, true}, {0, TStartupDocMode::None, false}, {0x10, TStartupDocMode::Print, false}};
  for (const TCase& c : cases) {
    Options().View.Flags = c.ViewFlags;
    TStartupRequest request;
    request.Mode = c.Mode;
    request.DontCreateNewDoc = true;
    Dispatcher->OpenStartupDocuments(request);
    EXPECT_EQ(Dispatcher->TakeVizariVevaAtStart(), c.Asked) << c.ViewFlags;
    // Taking the answer also clears it, whatever it was, so a second caller does not act on it
    // again.
    EXPECT_FALSE(Dispatcher->TakeVizariVevaAtStart()) << "once";
  }
}

TEST_F(DocDispatcherTest, ReloadListOpensQuietlyAndActivatesTheRememberedDocument) {
  const fs::path a = RtfFile("a.rtf", "A");
  const fs::path b = RtfFile("b.rtf", "B");
  // Paths are separated by semicolons, and empty entries, such as those made by the leading and
  // the doubled semicolon, are skipped. The text holds two documents, not four.
  Dispatcher->SetDocsToReload(";" + a.string() + ";;" + b.string(), a);
  TStartupRequest request;
  Dispatcher->OpenStartupDocuments(request);
  ASSERT_EQ(Dispatcher->DocCount(), 2);
  // b.rtf is opened last and would be the active one, so a.rtf being active shows that the
  // remembered document was applied after the whole list.
  EXPECT_EQ(Dispatcher->ActiveDoc(), &Dispatcher->Doc(0));
  EXPECT_EQ(Dispatcher->RecentList(TRecentList::RecentDocs).Count(), 0) << "reopening is quiet";
  // The list is used up by the start, so the same documents are not opened a second time.
  EXPECT_FALSE(Dispatcher->HasDocumentsToReload());
}

TEST_F(DocDispatcherTest, PrintModePrintsOnlyTheCommandLineDocumentsThenQuits) {
  // A safe copy of an earlier run, restored at this start.
  const fs::path earlierRun = GetTempFolder().parent_path().parent_path() / "Tessarin-earlier";
  fs::create_directories(earlierRun);
  fs::permissions(earlierRun, fs::perms::owner_all, fs::perm_options::replace);
  WriteText(earlierRun / "~Tes1.tsq", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\f0 Rescued\\par}");
  // The search comes before start-up, as start-up only asks about the copies found earlier.
  ASSERT_TRUE(Dispatcher->FindSafeCopies());

  TStartupRequest request;
  request.Mode = TStartupDocMode::Print;
  request.Files = {RtfFile("one.rtf", "One").string(), RtfFile("two.rtf", "Two").string()};
  Boxes.Answers = {ModalResult::Yes};
  Dispatcher->OpenStartupDocuments(request);
  EXPECT_EQ(Boxes.Asked.at(0).Text, "Tessarin has found Safe Copies (1). Restore documents?");
  // One restored document and two from the command line. Only the last two may appear in the list
  // of printed ones, because the user did not ask for the restored one on paper.
  ASSERT_EQ(Dispatcher->DocCount(), 3);
  EXPECT_TRUE(Dispatcher->Doc(0).Modified()) << "the restored document";
  EXPECT_EQ(Windows.Printed, (std::vector<std::string>{"one.rtf", "two.rtf"}));
  EXPECT_EQ(Windows.Quits, 1);
  EXPECT_EQ(std::count(Windows.Commands.begin(), Windows.Commands.end(), TDocDispatcher::NewDocumentCommand), 0);
  EXPECT_EQ(Windows.Sounds, (std::vector<int32_t>{2070, 2075}));
  EXPECT_TRUE(Dispatcher->OpenDocuments().PrintingFromCommandLine) << "the settings keep the reload list as it was";
}

TEST_F(DocDispatcherTest, TheDocumentsToReopenAreTheOpenOnesWithAFile) {
  const fs::path a = RtfFile("a.rtf", "A");
  ASSERT_TRUE(Dispatcher->OpenDocument(a, DetectDocFormat, 0));
  ASSERT_TRUE(Dispatcher->NewDocument("", 0, false));
  ASSERT_TRUE(Dispatcher->OpenDocument(RtfFile("b.rtf", "B"), DetectDocFormat, 0));
  // Opening b.rtf made it the active document. Since its file is removed next, a.rtf is activated
  // so that the active document is one that can be reopened.
  Dispatcher->SetActiveDoc(&Dispatcher->Doc(0));
  fs::remove(Folder / "b.rtf");
  const TOpenDocuments open = Dispatcher->OpenDocuments();
  EXPECT_EQ(open.Files, std::vector<fs::path>{a}) << "not the untitled one, not one whose file is gone";
  EXPECT_EQ(open.Active, a);
  EXPECT_FALSE(open.PrintingFromCommandLine);
}

TEST_F(DocDispatcherTest, SafeCopiesHeldByAnotherInstanceAreSkippedEmptyOnesDeletedRefusedOnesDeleted) {
  const fs::path base = GetTempFolder().parent_path().parent_path();
  const fs::path run = base / "Tessarin-crashed";
  const fs::path foreign = base / "Tessarin-open";
  for (const auto& folder : {run, foreign}) {
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
  }
  WriteText(run / "~Tes1.tsq", "{\\rtf1 a\\par}");
  // Four kinds of file are laid out: a proper copy, an empty one, one with another extension, and,
  // in the second folder, one that is in use. Only the first may be offered.
  WriteText(run / "~Tes2.tsq", "");
  WriteText(run / "~Tes3.rtf", "{\\rtf1 not a safe copy\\par}");
  WriteText(foreign / "~Tes1.tsq", "{\\rtf1 held\\par}");
  TFileOpenResult result{};
  // An open handle plays the part of the other running program. It has to stay open to the end of
  // the test, or the copy would count as left behind and be offered or deleted.
  auto held = SystemFileAccess().Open(foreign / "~Tes1.tsq", TFileAccessMode::ReadWrite, result);
  ASSERT_TRUE(held);

  ASSERT_TRUE(Dispatcher->FindSafeCopies());
  EXPECT_EQ(Dispatcher->FoundSafeCopies(), std::vector<fs::path>{run / "~Tes1.tsq"});
  EXPECT_FALSE(fs::exists(run / "~Tes2.tsq")) << "an empty safe copy is deleted";

  Boxes.Answers = {ModalResult::No};
  TStartupRequest request;
  request.DontCreateNewDoc = true;
  Dispatcher->OpenStartupDocuments(request);
  EXPECT_FALSE(fs::exists(run / "~Tes1.tsq")) << "No deletes the copies";
  EXPECT_TRUE(fs::exists(foreign / "~Tes1.tsq"));
  // The refused copy is deleted and the other one is still held, so a new search finds nothing to
  // ask about.
  EXPECT_FALSE(Dispatcher->FindSafeCopies()) << "the question does not come again";
}

TEST_F(DocDispatcherTest, AClosingWindowSavesThroughTheDispatcherAndIsTakenOutByIt) {
  const fs::path file = RtfFile("notes.rtf", "Notes");
  ASSERT_TRUE(Dispatcher->OpenDocument(file, DetectDocFormat, 0));
  ASSERT_TRUE(Dispatcher->NewDocument("", 0, false));
  TDoc& notes = Dispatcher->Doc(0);
  TDoc& untitled = Dispatcher->Doc(1);
  TypeInto(notes, 'N');
  TypeInto(untitled, 'q');
  ASSERT_TRUE(DocFormEnvironment().Save);
  ASSERT_TRUE(DocFormEnvironment().RemoveDocument);

  EXPECT_TRUE(DocFormEnvironment().Save(notes));
  EXPECT_FALSE(notes.Modified());
  // The document keeps its file open after saving, so its handle is closed before the file is
  // loaded a second time to see what was written.
  notes.CloseFileHandle();
  EXPECT_EQ(MainText(*Load(file)), "NNotes|");

  // No file name has been set for the save dialog yet, which the recording windows treat as a
  // cancel. The document must stay modified, or the closing window would drop the text.
  EXPECT_FALSE(DocFormEnvironment().Save(untitled)) << "the save dialog was cancelled";
  EXPECT_TRUE(untitled.Modified());
  Windows.SaveAs = Folder / "kept.rtf";
  EXPECT_TRUE(DocFormEnvironment().Save(untitled));
  EXPECT_TRUE(fs::exists(Folder / "kept.rtf"));

  DocFormEnvironment().RemoveDocument(notes);
  ASSERT_EQ(Dispatcher->DocCount(), 1);
  // The document object itself stays put when an earlier one is removed; only its index moves from
  // 1 to 0.
  EXPECT_EQ(&Dispatcher->Doc(0), &untitled);
  UninstallDocDispatcher();
  // The hooks call into the dispatcher, so one left behind would lead to an object that no longer
  // exists.
  EXPECT_FALSE(DocFormEnvironment().Save) << "no hook outlives the dispatcher";
}

TEST_F(DocDispatcherTest, ARestoredSafeCopyIsTakenOverAndDroppedAfterTheSave) {
  const fs::path run = GetTempFolder().parent_path().parent_path() / "Tessarin-old";
  fs::create_directories(run);
  fs::permissions(run, fs::perms::owner_all, fs::perm_options::replace);
  const fs::path copy = run / "~Tes7.tsq";
  WriteText(copy, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\f0 Unsaved\\par}");
  ASSERT_TRUE(Dispatcher->OpenDocument(copy, DetectDocFormat, OpenOption::Restoring));
  TDoc& doc = Dispatcher->Doc(0);
  ASSERT_NE(Dispatcher->SafeCopyOf(doc), nullptr);
  // The found file becomes the document's own safe copy and is not copied to a new one. Until the
  // user saves, it is the only place where the rescued text is on disk.
  EXPECT_EQ(Dispatcher->SafeCopyOf(doc)->FileName(), copy);
  // The text exists only in the safe copy, so the document counts as modified from the start and
  // closing it will ask.
  EXPECT_TRUE(doc.Modified());

  // Saving needs a name from the dialog, as the safe copy is no file of the user's. Only after
  // that save succeeds may the copy be deleted.
  Windows.SaveAs = Folder / "rescued.rtf";
  EXPECT_EQ(Dispatcher->SaveDocument(doc), 0);
  EXPECT_FALSE(fs::exists(copy)) << "the saved document's safe copy is gone";
}

TEST_F(DocDispatcherTest, DocumentsOfTheSameNameGoIntoOneArchiveNumberedAndTemporaryFilesGo) {
  fs::create_directories(Folder / "other");
  const fs::path a = RtfFile("report.rtf", "Saved");
  WriteText(Folder / "other" / "report.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\f0 Edited\\par}");
  ASSERT_TRUE(Dispatcher->OpenDocument(a, DetectDocFormat, 0));
  ASSERT_TRUE(Dispatcher->OpenDocument(Folder / "other" / "report.rtf", DetectDocFormat, 0));
  TypeInto(Dispatcher->Doc(1), 'E');
  std::vector<TDoc*> docs{&Dispatcher->Doc(0), &Dispatcher->Doc(1)};
  // The names in the temporary folder are listed before and after, so the test notices any
  // leftover without knowing what the temporary copy is called.
  const std::set<fs::path> tempBefore{fs::directory_iterator(GetTempFolder()), fs::directory_iterator()};

  Windows.Progress.clear();
  ASSERT_TRUE(Dispatcher->SaveDocsAsZip(docs, Folder / "docs.zip"));
  EXPECT_TRUE(Boxes.Asked.empty());
  // The edited document is saved to a temporary file first, under its own name.
  EXPECT_EQ(Windows.Progress, (std::vector<std::u16string>{u"Saving document \"report.rtf\" ...",
                                                           u"Zipping file \"report.rtf\" ...",
                                                           u"Zipping file \"report (2).rtf\" ..."}));
  const TUnpackedZip zip(ReadText(Folder / "docs.zip"));
  ASSERT_EQ(zip.Entries().size(), 2u);
  ASSERT_TRUE(zip.Has("report.rtf"));
  // Numbering in an archive starts at 2 for the second file of a name, while mailed files start at
  // 1.
  ASSERT_TRUE(zip.Has("report (2).rtf"));
  EXPECT_EQ(zip.Extract(*zip.Find("report.rtf"), 1 << 20), ReadText(a)) << "a saved document goes as it is";
  WriteText(Folder / "unzipped.rtf", zip.Extract(*zip.Find("report (2).rtf"), 1 << 20));
  EXPECT_EQ(MainText(*Load(Folder / "unzipped.rtf")), "EEdited|") << "the unsaved changes are zipped";
  const std::set<fs::path> tempAfter{fs::directory_iterator(GetTempFolder()), fs::directory_iterator()};
  EXPECT_EQ(tempAfter, tempBefore) << "the temporary copy is gone";
}

TEST_F(DocDispatcherTest, AnArchiveThatCannotBeMadeIsReportedAndLeavesNoFile) {
  ASSERT_TRUE(Dispatcher->OpenDocument(RtfFile("a.rtf", "A"), DetectDocFormat, 0));
  std::vector<TDoc*> docs{&Dispatcher->Doc(0)};
  Boxes.Answers = {ModalResult::Ok};
  // The target's folder does not exist. The dispatcher reports the file and does not create the
  // folder, so a mistyped path leaves nothing on disk.
  EXPECT_FALSE(Dispatcher->SaveDocsAsZip(docs, Folder / "missing" / "docs.zip"));
  ASSERT_EQ(Boxes.Asked.size(), 1u);
  EXPECT_EQ(Boxes.Asked[0].Text, "Cannot create file \"" + (Folder / "missing" / "docs.zip").string() + "\".");
  EXPECT_FALSE(fs::exists(Folder / "missing"));
}

class TRecordingMail final : public IMailHandOff {
public:
  // The content is read during the call, not afterwards, because temporary files are deleted once
  // the hand-off is over and their paths then lead nowhere.
  bool SendFiles(const std::vector<fs::path>& files) override {
    for (const auto& file : files) Sent.push_back({file.filename().string(), ReadText(file)});
    return Succeeds;
  }
  std::vector<std::pair<std::string, std::string>> Sent;
  bool Succeeds = true;
};

TEST_F(DocDispatcherTest, MailedDocumentsOfTheSameNameArriveNumberedAndTemporaryFilesGo) {
  fs::create_directories(Folder / "other");
  const fs::path a = RtfFile("report.rtf", "Saved");
  WriteText(Folder / "other" / "report.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\f0 Edited\\par}");
  ASSERT_TRUE(Dispatcher->OpenDocument(a, DetectDocFormat, 0));
  ASSERT_TRUE(Dispatcher->OpenDocument(Folder / "other" / "report.rtf", DetectDocFormat, 0));
  TypeInto(Dispatcher->Doc(1), 'E');
  std::vector<TDoc*> docs{&Dispatcher->Doc(0), &Dispatcher->Doc(1)};

  std::vector<THandOffFile> files;
  // The first document is unchanged, so its own file is passed on directly. The second has an
  // unsaved character and is written elsewhere, leaving the user's file as it was.
  ASSERT_TRUE(Dispatcher->SaveDocsToFiles(docs, files));
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].File, a);
  EXPECT_FALSE(files[0].Temporary);
  EXPECT_TRUE(files[1].Temporary) << "a modified document is written to a temporary file";
  // Only entries marked as temporary are deleted. Going by the list alone would delete the user's
  // own report.rtf, which stands in it too.
  TDocDispatcher::DeleteTempFiles(files);
  EXPECT_FALSE(fs::exists(files[1].File));
  EXPECT_TRUE(fs::exists(a));

  TRecordingMail mail;
  Dispatcher->SendDocsByEmail(docs, mail);
  ASSERT_EQ(mail.Sent.size(), 2u);
  EXPECT_EQ(mail.Sent[0].first, "report.rtf");
  EXPECT_EQ(mail.Sent[1].first, "report (1).rtf");
  WriteText(Folder / "sent.rtf", mail.Sent[1].second);
  EXPECT_EQ(MainText(*Load(Folder / "sent.rtf")), "EEdited|") << "the unsaved changes are sent";

  mail.Succeeds = false;
  Boxes.Answers = {ModalResult::Ok};
  Dispatcher->SendDocsByEmail(docs, mail);
  EXPECT_EQ(Boxes.Asked.back().Text, "Error launching mail client.");
}

TEST_F(DocDispatcherTest, AProjectReplacesTheOpenDocumentsActivatesItsMarkedOneAndIsRewrittenOnlyWhenChanged) {
  ASSERT_TRUE(Dispatcher->OpenDocument(RtfFile("old.rtf", "Old"), DetectDocFormat, 0));
  const fs::path a = RtfFile("a.rtf", "A");
  RtfFile("b.rtf", "B");
  const fs::path project = Folder / "book.tdpr";
  // An entry without a folder lies beside the project; a missing one is reported and skipped.
  WriteText(project, a.string() + "\r\n*b.rtf\n" + (Folder / "gone.rtf").string());
  Boxes.Answers = {ModalResult::Ok};
  ASSERT_TRUE(Dispatcher->OpenFile(project));
  ASSERT_EQ(Dispatcher->DocCount(), 2);
  EXPECT_EQ(MainText(Dispatcher->Doc(0)), "A|");
  EXPECT_EQ(MainText(Dispatcher->Doc(1)), "B|");
  EXPECT_EQ(Dispatcher->ActiveDoc(), &Dispatcher->Doc(1));
  ASSERT_NE(Dispatcher->Projects().Project(), nullptr);
  EXPECT_EQ(Dispatcher->OpenDocuments().Files, std::vector<fs::path>{project}) << "the next start opens the project";
  EXPECT_FALSE(Dispatcher->OpenFile(project)) << "the open project is not opened again";

  // What is written differs from what was read: the missing file is gone, b.rtf has its full path,
  // and the entries are joined by a carriage return and line feed with none after the last.
  const std::string expected = a.string() + "\r\n*" + (Folder / "b.rtf").string();
  ASSERT_TRUE(Dispatcher->Projects().Project()->Save());
  EXPECT_EQ(ReadText(project), expected);
  // The time is set back by an hour so that a rewrite would be plain to see, even on a file system
  // that keeps times coarsely.
  fs::last_write_time(project, fs::file_time_type::clock::now() - std::chrono::hours(1));
  const auto written = fs::last_write_time(project);
  ASSERT_TRUE(Dispatcher->Projects().Project()->Save());
  EXPECT_EQ(fs::last_write_time(project), written) << "an unchanged project is not written";
  Dispatcher->RemoveDocument(Dispatcher->Doc(0), true);
  ASSERT_TRUE(Dispatcher->Projects().Project()->Save());
  // Removing a document changes the list, so this save does write. b.rtf is now the only entry and
  // keeps its star.
  EXPECT_EQ(ReadText(project), "*" + (Folder / "b.rtf").string());
}

// A project on a stick that has been pulled out cannot be written: Ignore lets the program go on
// (and close), Cancel keeps it, Retry asks again.
TEST_F(DocDispatcherTest, AProjectThatCannotBeWrittenOffersRetryCancelAndIgnore) {
  const fs::path project = Folder / "book.tdpr";
  WriteText(project, RtfFile("a.rtf", "A").string());
  ASSERT_TRUE(Dispatcher->OpenFile(project));
  ASSERT_NE(Dispatcher->Projects().Project(), nullptr);
  const fs::path gone = Folder / "stick" / "book.tdpr";
  // The new path lies in a folder that does not exist, so each attempt to write fails in the same
  // way however often it is repeated.
  Dispatcher->Projects().RenameProject(gone);
  const struct {
    std::deque<int32_t> Answers;
    bool Saved;
  } cases[] = {
      {{ModalResult::Cancel}, false},
      {{ModalResult::Ignore}, true},
      {{ModalResult::Retry, ModalResult::Ignore}, true},
      {{ModalResult::Retry, ModalResult::Cancel}, false},
  };
  for (const auto& c : cases) {
    Boxes.Asked.clear();
    Boxes.Answers = c.Answers;
    // The result tells the caller whether it may go on, not whether a file was written: Ignore
    // gives true although nothing reached the disk.
    EXPECT_EQ(Dispatcher->Projects().Project()->Save(), c.Saved) << c.Answers.size();
    // One message for each answer: with Retry and then Ignore the save fails twice and asks twice,
    // and after Cancel or Ignore it stops asking.
    ASSERT_EQ(Boxes.Asked.size(), c.Answers.size());
    EXPECT_EQ(Boxes.Asked.back().Text, "Error writing file \"" + gone.string() + "\".");
    EXPECT_EQ(Boxes.Asked.back().Kind, MessageKind::Error);
    EXPECT_EQ(Boxes.Asked.back().ButtonsOrMessage, MessageButtons::RetryCancelIgnore);
  }
  EXPECT_FALSE(fs::exists(gone));
}

// A save that fails while writing (here: the process may write no more than a few bytes per
// file) and is cancelled leaves the project as it was, not cut short.
TEST_F(DocDispatcherTest, ACancelledFailedProjectSaveKeepsTheOldProject) {
  const fs::path project = Folder / "book.tdpr";
  WriteText(project, RtfFile("a.rtf", "A").string());
  ASSERT_TRUE(Dispatcher->OpenFile(project));
  ASSERT_NE(Dispatcher->Projects().Project(), nullptr);
  const std::string before = ReadText(project);
  // The extra document changes the list, since an unchanged project would not be written at all
  // and the limit would never be met.
  ASSERT_TRUE(Dispatcher->OpenDocument(RtfFile("another-document-with-a-long-name.rtf", "B"), DetectDocFormat, 0));
  Boxes.Asked.clear();
  Boxes.Answers = {ModalResult::Cancel};
  // Starts as true, so that the false expected below can only come from the save.
  bool saved = true;
  {
    // Going over the file size limit raises this signal, which by default ends the process.
    // Ignored, it lets the write fail with an ordinary error, which is the case under test.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    // Only the soft limit drops to 8 bytes. The hard limit stays as it was, because an ordinary
    // process could not raise it again afterwards.
    const rlimit small{8, limit.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    saved = Dispatcher->Projects().Project()->Save();
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, oldHandler);
  }
  EXPECT_FALSE(saved);
  ASSERT_EQ(Boxes.Asked.size(), 1u);
  // Ignore is not offered here, unlike in the test above where the project's folder is gone.
  EXPECT_EQ(Boxes.Asked.back().ButtonsOrMessage, MessageButtons::RetryCancel);
  EXPECT_EQ(ReadText(project), before);
  // Nothing is left beside it.
  int32_t files = 0;
  // Counts each name that begins with the project's own, so a half-written file with something
  // added to its name would make it 2.
  for (const auto& entry : fs::directory_iterator(Folder))
    if (entry.path().filename().string().starts_with("book.tdpr")) ++files;
  EXPECT_EQ(files, 1);
  // Without the limit the next save writes the whole list.
  ASSERT_TRUE(Dispatcher->Projects().Project()->Save());
  EXPECT_NE(ReadText(project).find("another-document-with-a-long-name.rtf"), std::string::npos);
}

TEST_F(DocDispatcherTest, AProjectFileWithControlCharactersIsNotAProject) {
  ASSERT_TRUE(Dispatcher->OpenDocument(RtfFile("old.rtf", "Old"), DetectDocFormat, 0));
  const fs::path project = Folder / "book.tdpr";
  // One tab at the end is enough to refuse the whole file. The check has to come before the open
  // documents are closed, or a wrong file would cost the user the present set.
  WriteText(project, RtfFile("a.rtf", "A").string() + "\t");
  EXPECT_FALSE(Dispatcher->OpenFile(project));
  EXPECT_EQ(Dispatcher->DocCount(), 1) << "nothing was closed";
  EXPECT_EQ(Dispatcher->Projects().Project(), nullptr);
  EXPECT_TRUE(Boxes.Asked.empty());
}

TEST(DocProjectEntriesTest, EntriesAreCappedMarkedAndFollowAProjectCarriedToAnotherVolume) {
  const auto none = [](const fs::path&) { return false; };
  std::string many;
  // 150 entries are more than the cap, so the surplus is dropped without an error.
  for (int i = 0; i < 150; ++i) many += "/docs/d" + std::to_string(i) + ".rtf\r\n";
  EXPECT_EQ(ProjectEntries(many, "/docs/p.tdpr", none).Files.size(), MaxProjectEntries);

  const std::string text = "/media/ann/OLD/a.rtf\r\n*/media/ann/OLD/sub/b.rtf";
  // This set plays the part of the disk, so the test needs no real volumes.
  const std::set<fs::path> onNew{"/media/ann/NEW/a.rtf", "/media/ann/NEW/sub/b.rtf"};
  const auto existsOnNew = [&](const fs::path& f) { return onNew.count(f) != 0; };
  // The entries lie on /media/ann/OLD and the project now lies on /media/ann/NEW. The part after
  // the volume is kept, so OLD/sub/b.rtf becomes NEW/sub/b.rtf, and the marked entry moves with
  // it.
  TProjectEntries moved = ProjectEntries(text, "/media/ann/NEW/p.tdpr", existsOnNew);
  EXPECT_EQ(moved.Files, (std::vector<fs::path>{"/media/ann/NEW/a.rtf", "/media/ann/NEW/sub/b.rtf"}));
  EXPECT_EQ(moved.Marked, "/media/ann/NEW/sub/b.rtf");
  // One document missing from the new volume: the entries stand as written.
  const auto onlyA = [](const fs::path& f) { return f == "/media/ann/NEW/a.rtf"; };
  // The move is all or nothing: a.rtf exists on the new volume but b.rtf does not, so even a.rtf
  // keeps its old path and the project is not split over two volumes.
  EXPECT_EQ(ProjectEntries(text, "/media/ann/NEW/p.tdpr", onlyA).Files.front(), "/media/ann/OLD/a.rtf");
  EXPECT_EQ(VolumeRoot("/run/media/ann/STICK/x/y.rtf"), "/run/media/ann/STICK");
  // An empty root means that the path is on no removable volume, so there is nothing to replace.
  EXPECT_EQ(VolumeRoot("/home/ann/y.rtf"), "");
  EXPECT_TRUE(IsProjectText("a\r\nb\n"));
  EXPECT_FALSE(IsProjectText("a\tb"));
}

TEST_F(DocDispatcherTest, DroppedFilesOpenInOrderUntilTheLimit) {
  // 99 documents leave room for exactly one more. d1.rtf takes it, d2.rtf is refused with the
  // message, and d3.rtf is not tried, as it would bring a second message.
  for (int32_t i = 0; i < TDocDispatcher::MaxOpenDocs - 1; ++i) ASSERT_TRUE(Dispatcher->NewDocument("", 0, false));
  Boxes.Answers = {ModalResult::Ok};
  Dispatcher->DropFiles({RtfFile("d1.rtf", "D1"), RtfFile("d2.rtf", "D2"), RtfFile("d3.rtf", "D3")});
  EXPECT_EQ(Dispatcher->DocCount(), 100);
  EXPECT_EQ(MainText(Dispatcher->Doc(99)), "D1|");
  EXPECT_EQ(Boxes.Asked.size(), 1u) << "one message, then the drop stops";
}

TEST_F(DocDispatcherTest, FastNavigationSelectsTheMarkedRangesAndRemembersWhereTheUserWas) {
  TFakeLayoutUpdate layout;
  RegisterMarkBodies();
  ASSERT_TRUE(Dispatcher->OpenDocument(RtfFile("marked.rtf", "Marked text"), DetectDocFormat, 0));
  TDoc& marked = Dispatcher->Doc(0);
  // Offsets 7 to 11 cover the word text in the paragraph. The mark has to bring back exactly this
  // range after the selection has been in another document.
  SetSelection(marked, 0, 7, 0, 11, 0);
  int32_t slot = 3;
  marked.PerformOperation(otSetFastNavMark, {&slot});
  ASSERT_TRUE(Dispatcher->OpenDocument(RtfFile("other.rtf", "Other"), DetectDocFormat, 0));
  TDoc& other = Dispatcher->Doc(1);
  // This selection, 1 to 3, is the place the user leaves by jumping, and the one that has to be
  // remembered.
  SetSelection(other, 0, 1, 0, 3, 0);
  EXPECT_EQ(Dispatcher->ActiveDoc(), &other);

  EXPECT_FALSE(Dispatcher->GoToNavMark(5)) << "an empty mark";
  TEditPlace place;
  EXPECT_FALSE(Dispatcher->RememberedPlace(place)) << "an empty mark leaves no way back";

  ASSERT_TRUE(Dispatcher->GoToNavMark(3));
  EXPECT_EQ(Dispatcher->ActiveDoc(), &marked);
  EXPECT_EQ(Windows.Active, &marked);
  const TDocRange selected = marked.Selection().GetRange(0);
  EXPECT_EQ(selected.Start.Offset, 7);
  EXPECT_EQ(selected.Finish.Offset, 11);
  ASSERT_TRUE(Dispatcher->RememberedPlace(place));
  EXPECT_EQ(place.Doc, &other);
  EXPECT_EQ(place.Selection.Start.Offset, 1);
  EXPECT_EQ(place.Selection.Finish.Offset, 3);
  // A second jump keeps the first way back; an edit forgets it.
  ASSERT_TRUE(Dispatcher->GoToNavMark(3));
  ASSERT_TRUE(Dispatcher->RememberedPlace(place));
  EXPECT_EQ(place.Doc, &other);
  Dispatcher->ForgetNavReturn();
  EXPECT_FALSE(Dispatcher->RememberedPlace(place));

  // The bookmark removed: the mark is gone at the next jump.
  marked.FieldIndex().Refresh();
  ASSERT_EQ(FastNavSlot(3)->Marks.size(), 1u);
  TField* mark = FastNavSlot(3)->Marks.front();
  Record(marked, [&] { RemoveFieldStep(marked, *mark); }, okOperation);
  EXPECT_FALSE(Dispatcher->GoToNavMark(3));
  // The slot is emptied by the failed jump, so it does not go on pointing to a field that has been
  // removed.
  EXPECT_EQ(FastNavSlot(3)->Doc, nullptr);

  // A closed document takes its marks along.
  SetSelection(other, 0, 0, 0, 2, 0);
  slot = 4;
  other.PerformOperation(otSetFastNavMark, {&slot});
  Dispatcher->RemoveDocument(other, true);
  // The slot holds a pointer to its document, so it has to be cleared when that document is
  // removed; a later jump would otherwise follow it to a freed object.
  EXPECT_EQ(FastNavSlot(4)->Doc, nullptr);
  EXPECT_FALSE(Dispatcher->GoToNavMark(4));
  for (uint8_t type : {otMarkSelectionFragments, otSetFastNavMark}) RegisterOperationBody(type, nullptr);
}

TEST_F(DocDispatcherTest, DroppedFilesGoInAsLinksOrContentsAndAreUndoneAtOnce) {
  TFakeLayoutUpdate layout;
  TFakeClipboard clipboard;
  RegisterTypingBodies();
  RegisterFieldBodies();
  RegisterPasteBodies(&clipboard);
  const fs::path first = RtfFile("first drop.rtf", "Alpha"), second = RtfFile("second.rtf", "Beta");

  ASSERT_TRUE(Dispatcher->OpenDocument(RtfFile("target.rtf", ""), DetectDocFormat, 0));
  TDoc& doc = Dispatcher->Doc(0);
  Dispatcher->DropFiles({first, second}, TDocDispatcher::TDropMode::InsertLinks);
  // The two links are separated by one space, which is an insertion of its own and must belong to
  // the same undo step as the links.
  EXPECT_EQ(MainText(doc), first.string() + " " + second.string() + "|");
  doc.FieldIndex().Refresh();
  int32_t links = 0;
  constexpr uint8_t HyperlinkType = 88;
  for (int32_t f = 0; f < doc.FieldCount(); ++f)
    links += doc.Field(f).Class == FieldClass::Field && doc.Field(f).Type == HyperlinkType ? 1 : 0;
  EXPECT_EQ(links, 2);
  ASSERT_GE(doc.UndoIndex(), 1);
  // The last operation is tied to the one before it and the very first to none, so the drop starts
  // a group of its own and ends inside one.
  EXPECT_TRUE(doc.UndoList().Operation(doc.UndoIndex()).GroupedWithPrevious) << "one drop, one undo";
  EXPECT_FALSE(doc.UndoList().Operation(0).GroupedWithPrevious);

  // The files' contents go into the document under the drag, not the active one.
  ASSERT_TRUE(Dispatcher->OpenDocument(RtfFile("active.rtf", "Active"), DetectDocFormat, 0));
  // The target is passed explicitly, because during a drag the active document may be a different
  // one, as it is here.
  Dispatcher->DropFiles({first}, TDocDispatcher::TDropMode::InsertFiles, &doc);
  EXPECT_NE(MainText(doc).find("Alpha"), std::string::npos);
  EXPECT_EQ(MainText(Dispatcher->Doc(1)), "Active|");

  // A drop after an undo replaces the redo tail, so the list's length says nothing of what the
  // drop added: the whole drop, the space between the links too, still undoes in one step.
  ASSERT_TRUE(Dispatcher->OpenDocument(RtfFile("after undo.rtf", ""), DetectDocFormat, 0));
  TDoc& undone = Dispatcher->Doc(2);
  TypeCharacters(undone, u"a");
  // The undone character stays in the list as something to redo. The drop then overwrites it, so
  // comparing the list's length before and after would give the wrong number of steps to group.
  undone.Undo(true);
  ASSERT_EQ(MainText(undone), "|");

  Dispatcher->DropFiles({first, second}, TDocDispatcher::TDropMode::InsertLinks, &undone);
  ASSERT_EQ(MainText(undone), first.string() + " " + second.string() + "|");
  undone.Undo(true);
  EXPECT_EQ(MainText(undone), "|");
  // Redo has to treat the drop as one step as well: both links and the space come back together.
  undone.Redo();
  EXPECT_EQ(MainText(undone), first.string() + " " + second.string() + "|");
}

}  // namespace
}  // namespace tessarin::test
