/*
 * Runs the insert commands on a small document and checks the text, fields, undo steps and sounds
 * they leave, besides two helpers for letter case and field codes. TInsertCommands finds its
 * document through the CommandDoc hook and puts content in through operation bodies, which the
 * fixture registers globally and removes again. Dates are written as their own format picture, so
 * expected text does not depend on the clock. Tests that need more hooks set them before they
 * build their TInsertCommands.
 */
#include "ui/filecommands/InsertCommands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "document/editing/EditPrimitives.h"
#include "document/editing/EditTestHelpers.h"
#include "document/editing/Fields.h"
#include "document/editing/Paste.h"
#include "document/io/DocReaders.h"
#include "document/io/LoadFakes.h"
#include "document/io/rtf/RtfTestSupport.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TField.h"
#include "document/editing/TFieldIndex.h"
#include "document/model/TOperationType.h"
#include "foundation/DateFormats.h"
#include "foundation/Errors.h"
#include "foundation/RecentFiles.h"
#include "foundation/Utf8.h"
#include "language/autocorrect/AutoCorrectTyping.h"
#include "language/autocorrect/TAutocorrectLangOptions.h"
#include "support/FakeClipboard.h"
#include "ui/filecommands/FileCommands.h"

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

// Writes the picture itself, so that a test sees which format went in.
class TPictureEcho final : public IDateLocale {
public:
  int32_t UserDefaultLanguage() const override { return 1033; }
  std::u16string FormatDateTime(std::string_view picture, int32_t, std::chrono::system_clock::time_point) const override {
    return Utf8ToWide(picture);
  }
};

// Plays the open dialog: an unset Answer means Cancel, and a set one is given again at every run
// until the test replaces it. The other dialogs are cancelled.
class TOpenScript final : public IFileDialogs {
public:
  bool RunOpenDialog(const std::u16string& title, bool, TOpenDialogChoice& choice) override {
    Titles.push_back(title);
    if (!Answer) return false;
    choice = *Answer;
    return true;
  }
  bool RunSaveDialog(ISaveCommandHost::TSaveDialog&) override { return false; }
  bool RunTemplateDialog(const std::u16string&, fs::path&, const fs::path&) override { return false; }
  std::optional<TOpenDialogChoice> Answer;
  std::vector<std::u16string> Titles;
};

// Stands for the executor that gets the commands of this block which TInsertCommands does not run
// itself. It claims 3640 alone, so a test can see both the question and the command being passed
// on.
class TOthers final : public ICommandBlockExecutor {
public:
  void Execute(int32_t id) override { Ran.push_back(id); }
  bool Runs(int32_t id) override { return id == 3640; }
  std::vector<int32_t> Ran;
};

// Prepares loading, typing, fields and pasting for a test document. The registrations are global
// and some point at members of this fixture, so the destructor has to take back what the
// constructor put in.
class InsertCommandsTest : public TEditFixture {
protected:
  InsertCommandsTest() {
    BeginRtfLoading(Fonts, &Boxes, true);
    RegisterDocReaders();
    RegisterTypingBodies();
    RegisterFieldBodies();
    // Hands out the address of a member, so the paste registrations must not outlive the fixture.
    RegisterPasteBodies(&Clipboard);
    // The new field's result is not what these tests look at.
    RegisterOperationBody(otUpdateFields, [](TDoc&, const TOperationParams&, TBodyResult&) {});
    // Read when a command runs, so a test may build its commands before it calls Use.
    Hooks.CommandDoc = [this] { return Current; };
    Hooks.DateTimes = &Formats;
    Hooks.DateLocale = &Echo;
    Hooks.Dialogs = &Dialogs;
    Hooks.InsertedDocs = &History;
    Hooks.PlaySound = [this](int32_t event) { Sounds.push_back(event); };
    Hooks.Others = &Others;
  }
  ~InsertCommandsTest() override {
    // Every operation type registered for these tests is cleared here, so that a later test does
    // not run bodies tied to a destroyed fixture.
    for (uint8_t type : {otSetFieldCode, otRemoveHyperlink, otDeactivateHyperlinks, otInsertHyperlink,
                         otShowHyperlinkAddresses, otRemoveTocFields, otInsertEmptyField, otInsertField, otRemoveFields,
                         otLockUnlockSelection, otTypeText, otTypeFragment, otUpdateFields, otPasteFragment})
      RegisterOperationBody(type, nullptr);
    SetPasteHost(nullptr);
    SetPasteBody(nullptr);
    EndRtfLoading();
  }
  // Makes a new document the command document. The one from an earlier call is destroyed, and
  // references to it become invalid.
  TDoc& Use(const std::string& text) {
    Owned = Doc(text);
    Current = Owned.get();
    return *Current;
  }
  // Kind and instruction of every field of the document.
  std::vector<std::pair<int32_t, std::string>> Fields() {
    std::vector<std::pair<int32_t, std::string>> fields;
    for (const TField* field : Current->FieldIndex().FieldList())
      fields.emplace_back(field->Type, WideToUtf8(field->Instruction));
    return fields;
  }

  TFixtureFontSystem Fonts;
  TScriptedBoxes Boxes;
  TFakeClipboard Clipboard;
  TDateTimeFormatInfo Formats;
  TPictureEcho Echo;
  TOpenScript Dialogs;
  TFileList History{TFileListKind::Files};
  TOthers Others;
  TInsertCommandHooks Hooks;
  std::unique_ptr<TDoc> Owned;
  // Null until Use is called. Owned keeps the document alive; this is just the pointer the hook
  // hands out.
  TDoc* Current = nullptr;
  std::vector<int32_t> Sounds;
};

// Mode 0 changes nothing, 1 is all capitals and 2 all small letters. Mode 3 raises the first
// letter and leaves the rest, so MARCH stays in capitals, while mode 4 treats each word and also
// lowers the other letters. An apostrophe starts a word as a hyphen does: l'année-x becomes
// L'Année-X.
TEST(InsertDateCase, ModesChangeTheTextAsTheOptionsName) {
  struct Case {
    int32_t mode;
    std::u16string in, out;
  } cases[] = {
      {0, u"monday, 3 MARCH", u"monday, 3 MARCH"},
      {1, u"monday, 3 march", u"MONDAY, 3 MARCH"},
      {2, u"Monday, 3 MARCH", u"monday, 3 march"},
      {3, u"monday, 3 MARCH", u"Monday, 3 MARCH"},
      // Every word gets its capital and loses the others; a word after a hyphen is a word.
      {4, u"MONDAY, 3 march de l'année-x", u"Monday, 3 March De L'Année-X"},
      {4, u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(ApplyDateCaseMode(c.in, c.mode), c.out) << c.mode;
}

// Mode 0 adds no case switch, 1 adds Upper and 4 adds Caps. A quote inside the picture gets a
// backslash, since a bare one would end the quoted picture early.
TEST(InsertDateCase, FieldCodeQuotesThePictureAndNamesTheCase) {
  EXPECT_EQ(DateFieldCode("dddd, MMMM d", 0), "\\@ \"dddd, MMMM d\"");
  EXPECT_EQ(DateFieldCode("h:mm 'o\"clock'", 4), "\\@ \"h:mm 'o\\\"clock'\" \\* Caps");
  EXPECT_EQ(DateFieldCode("yyyy", 1), "\\@ \"yyyy\" \\* Upper");
}

TEST_F(InsertCommandsTest, DateAndTimeAsFieldsNameTheirFormat) {
  // Makes the date commands insert fields; with the flag left alone, as in the next test, they
  // insert plain text.
  Formats.UpdDtTm = true;
  Formats.LastUsedDateTimeCaseFormat = 2;
  TInsertCommands commands(Hooks);
  Use("ab\n");
  const TLangDateTimeFormatInfo& info = Formats.GetLangInfo(1033);
  const std::vector<TDateFormatItem> list = info.GetFormats(DateFormatKinds | TimeFormatKinds, false, &Echo);
  commands.Execute(InsertCmd::CurrentDate);
  commands.Execute(InsertCmd::CurrentTime);
  const auto fields = Fields();
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[0].first, InsertFieldKind::Date);
  // The field code is searched for instead of compared whole, because the instruction may hold
  // more than the picture and the case switch.
  EXPECT_NE(fields[0].second.find(DateFieldCode(info.Picture(info.DefDateFmt()), 2)), std::string::npos) << fields[0].second;
  EXPECT_EQ(fields[1].first, InsertFieldKind::Time);
  EXPECT_NE(fields[1].second.find(DateFieldCode(info.Picture(info.DefTimeFmt()), 2)), std::string::npos) << fields[1].second;
  // One sound for each inserted field.
  EXPECT_EQ(Sounds, (std::vector<int32_t>{2460, 2460}));
  ASSERT_FALSE(list.empty());
}

// A toolbar item stands for a position in the format list: the first number plus 3 inserts
// list[3]. The list is built here with the date and time kinds together, so both sides count the
// same way.
TEST_F(InsertCommandsTest, DateAsTextTakesTheToolbarsFormatAndTheCase) {
  Formats.LastUsedDateTimeCaseFormat = 1;
  TInsertCommands commands(Hooks);
  TDoc& doc = Use("ab\n");
  const std::vector<TDateFormatItem> list =
      Formats.GetLangInfo(1033).GetFormats(DateFormatKinds | TimeFormatKinds, false, &Echo);
  // The list needs an entry at position 3 before it is indexed below.
  ASSERT_GT(list.size(), 3u);
  commands.Execute(InsertCmd::DateTimeFormatFirst + 3);
  // Smart Cut & Paste keeps a blank between the date and the word behind it.
  EXPECT_EQ(PlainText(doc, 0), WideToUtf8(ApplyDateCaseMode(Utf8ToWide(list[3].Picture), 1)) + " ab|");
  EXPECT_TRUE(Fields().empty());
  // A toolbar item past the list (the list changed since the menu was made) puts nothing in.
  commands.Execute(InsertCmd::DateTimeFormatLast);
  EXPECT_EQ(PlainText(doc, 0), WideToUtf8(ApplyDateCaseMode(Utf8ToWide(list[3].Picture), 1)) + " ab|");
}

TEST_F(InsertCommandsTest, TheDateAndTimeDialogAndTheDefaultsGoByFormatIndex) {
  // The document's language is not the user's: its list lacks the locale's formats 0 and 1, so
  // a format index is two places further on than its position in the list.
  Formats.SetUserLanguage(1031);
  TDoc& doc = Use("ab\n");
  TLangDateTimeFormatInfo& info = Formats.GetLangInfo(1033);
  ASSERT_FALSE(info.IsUserLanguage());
  bool answer = false;
  int32_t asked = 0;
  // Sets the last used format even when it answers Cancel, so the first run shows that the answer
  // alone decides whether anything is inserted.
  Hooks.DateTimeDialog = [&](int32_t& language) {
    ++asked;
    EXPECT_EQ(language, 1033);
    // This is a format index, not a position. Without entries 0 and 1, index 5 stands at position
    // 3, so using 5 as a position would insert a different picture.
    info.SetLastDateFmt(5);
    return answer;
  };
  TInsertCommands commands(Hooks);
  ASSERT_TRUE(commands.Runs(InsertCmd::DateTimeDialog));
  commands.Execute(InsertCmd::DateTimeDialog);
  EXPECT_EQ(PlainText(doc, 0), "ab|") << "Cancel inserts nothing";
  answer = true;
  commands.Execute(InsertCmd::DateTimeDialog);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(PlainText(doc, 0), info.Picture(5) + " ab|");
  commands.Execute(InsertCmd::CurrentDate);
  // The current date takes the default format, not the one last chosen in the dialog. It goes in
  // behind the first date, where the caret was left, with a blank between them.
  EXPECT_EQ(PlainText(doc, 0), info.Picture(5) + " " + info.Picture(info.DefDateFmt()) + " ab|");
}

// Provides the language options to the autocorrect code for as long as the object lives: the
// constructor installs it and the destructor removes it.
class TSpacesAutoCorrect final : public IAutoCorrectServices {
public:
  TSpacesAutoCorrect() { SetAutoCorrectServices(this); }
  ~TSpacesAutoCorrect() override { SetAutoCorrectServices(nullptr); }
  uint16_t OptionFlags() override { return 0; }
  TAutocorrectLangOptions* LangOptions(int32_t language) override {
    Asked.push_back(language);
    // The same set is returned for whatever language is asked, and null while a test has not made
    // one. The object keeps ownership.
    return Set.get();
  }
  bool SpellerAccepts(int32_t, std::string_view) override { return false; }
  bool CapsLockOn() override { return false; }
  void SwitchCapsLockOff() override {}
  std::unique_ptr<TAutocorrectLangOptions> Set;
  std::vector<int32_t> Asked;
};

// The dialog may choose another language: the date is written in it, with the language's
// non-breaking spaces, and the document remembers it for the next dialog.
TEST_F(InsertCommandsTest, TheDateGoesInInItsLanguageWithTheLanguagesSpaces) {
  TSpacesAutoCorrect autoCorrect;
  autoCorrect.Set = std::make_unique<TAutocorrectLangOptions>(7, nullptr);
  TDoc& doc = Use("ab\n");
  const int32_t caretLanguage = GetCurrentLanguage(doc);
  // If the caret already had language 1031, the checks below would pass without the dialog's
  // choice having any effect.
  ASSERT_NE(caretLanguage, 1031);
  TLangDateTimeFormatInfo& german = Formats.GetLangInfo(1031);
  std::string picture;
  // Looks for a format with a blank in it, since without one the non-breaking option would make no
  // visible difference.
  for (const TDateFormatItem& item : german.GetFormats(DateFormatKinds, false, &Echo)) {
    if (item.Picture.find(' ') == std::string::npos) continue;
    german.SetLastDateFmt(item.Index);
    picture = item.Picture;
    break;
  }
  ASSERT_FALSE(picture.empty());
  std::vector<int32_t> asked;
  Hooks.DateTimeDialog = [&](int32_t& language) {
    asked.push_back(language);
    language = 1031;
    return true;
  };
  TInsertCommands commands(Hooks);
  for (const bool nonBreaking : {true, false}) {
    SCOPED_TRACE(nonBreaking);
    // The commands object is older than this change, so the option has to be read at each
    // insertion.
    autoCorrect.Set->NonbrSpcs = nonBreaking;
    // Takes out the date of the previous pass, so both passes start from the same text.
    doc.UndoAll();
    commands.Execute(InsertCmd::DateTimeDialog);
    std::string expected;
    // PlainText shows the non-breaking space as {12}, so with the option on "d. MMMM" is expected
    // as "d.{12}MMMM". It is still one character in the document, which is why the picture's
    // length can serve as a position below.
    for (char c : picture) expected += c == ' ' && nonBreaking ? std::string("{12}") : std::string(1, c);
    EXPECT_EQ(PlainText(doc, 0), expected + " ab|");
    EXPECT_EQ(GetLanguageAt(doc, 0, 1), 1031);
    // Together with the line above this checks both ends of the inserted date, its first and its
    // last character.
    EXPECT_EQ(GetLanguageAt(doc, 0, int32_t(picture.size())), 1031);
  }
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], caretLanguage);
  // The undo had already removed the first date, so the remembered language does not come from the
  // text at the caret.
  EXPECT_EQ(asked[1], 1031) << "the document keeps its date language";
}

// Page number and page count need neither a date format nor a dialog; the kinds of the two fields
// and their order are what is checked.
TEST_F(InsertCommandsTest, PageFieldsHaveNoCode) {
  TInsertCommands commands(Hooks);
  Use("ab\n");
  commands.Execute(InsertCmd::PageNumber);
  commands.Execute(InsertCmd::NumberOfPages);
  const auto fields = Fields();
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[0].first, InsertFieldKind::Page);
  EXPECT_EQ(fields[1].first, InsertFieldKind::NumPages);
}

TEST_F(InsertCommandsTest, InsertFilePastesEveryChosenFileAndRemembersIt) {
  // The process id keeps test runs at the same time out of each other's folder.
  const fs::path folder = fs::temp_directory_path() / ("insertcmd_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path first = folder / "one.txt", second = folder / "two.txt";
  // The unnamed stream is closed at the end of the statement, so the text is on disk before the
  // command reads it.
  std::ofstream(first) << "One";
  std::ofstream(second) << "Two";
  TInsertCommands commands(Hooks);
  TDoc& doc = Use("ab\n");

  // Cancel changes nothing.
  commands.Execute(InsertCmd::File);
  EXPECT_EQ(PlainText(doc, 0), "ab|");
  EXPECT_FALSE(doc.CanUndo());

  TOpenDialogChoice choice;
  choice.Files = {first, second};
  choice.FilterIndex = 1000;  // "All Files": the format is detected
  Dialogs.Answer = choice;
  commands.Execute(InsertCmd::File);
  // The files go in one behind the other in the chosen order, at the start of the document where
  // the caret is.
  EXPECT_EQ(PlainText(doc, 0), "OneTwoab|");
  // The history has the latest file in front, so its order is the reverse of the insertion.
  EXPECT_EQ(History.Items(), (std::vector<fs::path>{second, first}));
  EXPECT_EQ(Dialogs.Titles.back(), u"Insert Document");

  // A file that cannot be read goes into neither the document nor the history; the user is
  // told why.
  History.SetItems({});
  // The unreadable file comes first, to show that the command reports it and still goes on to the
  // next one.
  choice.Files = {folder / "missing.txt", first};
  Dialogs.Answer = choice;
  Boxes.Answers.push_back(ModalResult::Ok);
  commands.Execute(InsertCmd::File);
  ASSERT_EQ(Boxes.Asked.size(), 1u);
  EXPECT_NE(Boxes.Asked[0].Text.find("missing.txt"), std::string::npos);
  EXPECT_EQ(PlainText(doc, 0), "OneTwoOneab|");
  EXPECT_EQ(History.Items(), (std::vector<fs::path>{first}));

  // An empty file gives nothing to insert and is no file to insert again.
  const fs::path empty = folder / "empty.txt";
  std::ofstream(empty).flush();
  // Emptied first, so an entry found below could have come from nothing but the empty file.
  History.SetItems({});
  choice.Files = {empty};
  Dialogs.Answer = choice;
  commands.Execute(InsertCmd::File);
  EXPECT_EQ(PlainText(doc, 0), "OneTwoOneab|");
  EXPECT_TRUE(History.Items().empty());
  fs::remove_all(folder);
}

TEST_F(InsertCommandsTest, CommandsRunOnlyWithWhatTheyNeed) {
  Use("ab\n");
  // With the document as the single hook, every command listed below lacks a service it needs.
  TInsertCommandHooks bare;
  bare.CommandDoc = Hooks.CommandDoc;
  TInsertCommands none(bare);
  for (int32_t id : std::vector<int32_t>{InsertCmd::CurrentDate, InsertCmd::DateTimeFormatFirst, InsertCmd::Symbol, InsertCmd::Picture,
                     InsertCmd::File, 3640})
    EXPECT_FALSE(none.Runs(id)) << id;
  EXPECT_THROW(none.Execute(InsertCmd::Picture), TNotAvailable);

  std::vector<std::pair<int32_t, std::string>> params;
  Hooks.ExecuteWithParam = [&](int32_t command, const std::any& param) {
    // The cast throws unless the parameter is exactly a std::string, so it checks the type as well
    // as the value.
    params.emplace_back(command, std::any_cast<std::string>(param));
  };
  // Insert Picture is passed on as InsertPictures, so whether it runs depends on this answer about
  // another command.
  Hooks.CommandRuns = [](int32_t command) { return command == InsertCmd::InsertPictures; };
  int32_t shown = 0;
  Hooks.ShowInsertSymbol = [&] { ++shown; };
  TInsertCommands commands(Hooks);
  for (int32_t id : std::vector<int32_t>{InsertCmd::CurrentDate, InsertCmd::CurrentTime, InsertCmd::PageNumber, InsertCmd::Symbol,
                     InsertCmd::Picture, InsertCmd::File, 3640})
    EXPECT_TRUE(commands.Runs(id)) << id;
  // Numbers this version has no dialog or library for stay off.
  for (int32_t id : {3520, 3590, 3605, 3630, 5100, 5200})
    EXPECT_FALSE(commands.Runs(id)) << id;
  commands.Execute(InsertCmd::Picture);
  commands.Execute(InsertCmd::Symbol);
  commands.Execute(3640);
  // An empty string is passed along, in contrast to the clipart gallery, which names a folder.
  EXPECT_EQ(params, (std::vector<std::pair<int32_t, std::string>>{{InsertCmd::InsertPictures, ""}}));
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(Others.Ran, (std::vector<int32_t>{3640}));
}

TEST_F(InsertCommandsTest, InsertAddressesTypesEachChosenAddressWithAnEmptyParagraphBetween) {
  // Each address ends with a paragraph break, and one more stands between two addresses, which
  // gives the empty paragraph. Line ends within an address stay as they are, and nothing extra
  // follows the last one.
  EXPECT_EQ(JoinInsertedAddresses({"Jo\r\n1 Road", "Al"}), "Jo\r\n1 Road\n\r\n\rAl\n\r");
  std::vector<std::string> answer;
  int32_t managed = 0;
  Hooks.ChooseAddresses = [&](std::vector<std::string>& addresses) {
    // The lambda reads answer by reference: empty plays Cancel, and filling it later turns the
    // same hook into a choice.
    addresses = answer;
    return !answer.empty();
  };
  Hooks.ManageAddressBooks = [&] { ++managed; };
  TInsertCommands commands(Hooks);
  TDoc& doc = Use("ab\n");
  ASSERT_TRUE(commands.Runs(InsertCmd::InsertAddresses));
  ASSERT_TRUE(commands.Runs(InsertCmd::AddressBooks));
  commands.Execute(InsertCmd::InsertAddresses);
  EXPECT_FALSE(doc.CanUndo()) << "nothing chosen, nothing typed";
  answer = {"Jo\r\n1 Road", "Al"};
  commands.Execute(InsertCmd::InsertAddresses);
  // Two lines of the first address, the empty paragraph, the second address and the old text make
  // five paragraphs.
  EXPECT_EQ(StoryText(doc, 0), (std::vector<std::string>{"Jo|", "1 Road|", "|", "Al|", "ab|"}));
  doc.Undo(false);
  // One undo removes all the addresses, so they were typed as a single step.
  EXPECT_EQ(StoryText(doc, 0), (std::vector<std::string>{"ab|"}));
  commands.Execute(InsertCmd::AddressBooks);
  EXPECT_EQ(managed, 1);
}

TEST_F(InsertCommandsTest, ClipartGalleryOpensThePicturesOfTheClipLibrary) {
  const fs::path library = fs::temp_directory_path() / ("insertlib_" + std::to_string(::getpid()));
  // Starts without the library, so the Images folder found after the command must have been
  // created by it.
  fs::remove_all(library);
  std::vector<std::string> folders;
  Hooks.ExecuteWithParam = [&](int32_t, const std::any& param) { folders.push_back(std::any_cast<std::string>(param)); };
  Hooks.CommandRuns = [](int32_t command) { return command == InsertCmd::InsertPictures; };
  Hooks.ClipLibraryFolder = [&] { return library; };
  TInsertCommands commands(Hooks);
  ASSERT_TRUE(commands.Runs(InsertCmd::ClipartGallery));
  commands.Execute(InsertCmd::ClipartGallery);
  EXPECT_TRUE(fs::is_directory(library / "Images"));
  // The gallery runs the picture command with the full path of the Images folder as its parameter.
  EXPECT_EQ(folders, (std::vector<std::string>{(library / "Images").string()}));
  fs::remove_all(library);
}

}  // namespace
}  // namespace tessarin::test
