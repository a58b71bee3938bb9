/*
 * Runs editing commands by number through TEditCommands on small documents and checks the text,
 * clipboard, sounds, undo steps and forwarded commands they leave behind. Doc() builds a document
 * and makes it Current, which the CommandDoc hook hands to the next command, so a command acts on
 * the document built last unless a test sets Current itself. Operation bodies, document readers
 * and services are registered outside the fixture, so they have to be in place before a command
 * runs and be taken back afterwards. Tests that need other hooks either change Hooks and build a
 * new TEditCommands or change Edit->Hooks() directly.
 */
#include "ui/filecommands/EditCommands.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QListWidget>
#include <QGuiApplication>
#include <QMimeData>

#include <cctype>
#include <fstream>
#include <iterator>
#include <set>

#include "document/editing/DirectFormatting.h"
#include "document/editing/EditTestHelpers.h"
#include "document/editing/Fields.h"
#include "document/editing/Paste.h"
#include "document/editing/ParagraphTools.h"
#include "document/editing/TableEditing.h"
#include "document/editing/TableQueries.h"
#include "document/editing/TextConversions.h"
#include "document/io/DocReaders.h"
#include "document/io/DocWriters.h"
#include "document/io/LoadFakes.h"
#include "document/io/PictureSaveFakes.h"
#include "document/layout/SelectionQueries.h"
#include "document/io/rtf/RtfTestSupport.h"
#include "document/layout/CharClasses.h"
#include "document/layout/WordBoundaries.h"
#include "document/model/DocServices.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperation.h"
#include "document/model/TOperationType.h"
#include "platform/IClipboard.h"
#include "platform/qt/QtClipboard.h"
#include "export/html/HtmlWriter.h"
#include "support/FakeClipboard.h"
#include "language/autocorrect/AutoCorrectTyping.h"
#include "support/TableBuilder.h"
#include "document/model/TDocObject.h"
#include "document/model/TDocObjectImage.h"
#include "foundation/TempFiles.h"
#include "tools/clipboard/ClipFormats.h"
#include "tools/clipboard/ClipHistory.h"
#include "tools/cliplib/ClipLibrary.h"
#include "ui/cliplib/ClipChooser.h"
#include "ui/dialogs/objectformat/ObjectFormatting.h"
#include "ui/filecommands/ClipboardCopy.h"
#include "tools/clipboard/ClipboardManager.h"
#include "tools/clipboard/VizariVeva.h"

namespace tessarin::test {
namespace {

// Word boundaries ask the locale which characters are letters (ASCII ones are enough here) and
// whether a word is an Internet address (none is).
class TLetterTypes final : public IWideCharTypes, public IInternetAddresses {
public:
  bool IsInternetAddress(std::string_view) const override { return false; }
  // The range check has to come first: std::isalnum is undefined for values that do not fit an
  // unsigned char.
  bool IsAlphaNumeric(char16_t c) const override { return c < 128 && std::isalnum(int(c)); }
  // Shifts a to z down by 32, so "a" (97) becomes "A" (65), and leaves every other character
  // alone.
  std::u16string UpperCase(std::u16string_view text) const override {
    std::u16string upper(text);
    for (char16_t& c : upper)
      if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
    return upper;
  }
};

class EditCommandsTest : public TUndoFixture {
protected:
  // Several registrations below keep the address of a fixture member, such as Clipboard or
  // Letters. The members already exist when this body runs, and the destructor withdraws those
  // addresses before they are destroyed.
  EditCommandsTest() {
    BeginRtfLoading(Fonts, &Boxes, true);
    RegisterDocReaders();
    RegisterDocWriters();
    RegisterTypingBodies();
    RegisterPasteBodies(&Clipboard);
    RegisterTableEditingBodies();
    RegisterTextConversionBody();
    RegisterParagraphToolBodies();
    // Sounds and forwarded commands are only written down here. A command that passes its work on
    // through ExecuteCommand therefore leaves the document as it was, and the test looks at
    // Commands instead.
    Hooks.PlaySound = [this](int32_t event) { Sounds.push_back(event); };
    Hooks.ExecuteCommand = [this](int32_t command) { Commands.push_back(command); };
    // Reads Current at the time of the call, so a test can switch documents without building Edit
    // again.
    Hooks.CommandDoc = [this] { return Current; };
    Hooks.Clipboard = &Clipboard;
    Edit = std::make_unique<TEditCommands>(Hooks);
    SetWideCharTypes(&Letters);
    SetInternetAddresses(&Letters);
  }
  // Runs before the members are destroyed, so nothing registered is left pointing at a dead
  // clipboard or letter table when the next test starts.
  ~EditCommandsTest() override {
    SetWideCharTypes(nullptr);
    SetInternetAddresses(nullptr);
    // A null body takes the operation out of the table again, so later tests do not find
    // operations they did not ask for.
    for (uint8_t type : {otPasteFragment, otMoveOrCopyFragment, otConvertText, otJoinParagraphs, otSplitParagraphs,
                         otSortParagraphs, otMoveParagraphs}) RegisterOperationBody(type, nullptr);
    SetPasteHost(nullptr);
    SetPasteBody(nullptr);
    SetTableEditSteps(nullptr);
    SetDocReader(TDocFormat::Text, nullptr);
    SetDocReader(TDocFormat::Write, nullptr);
    EndRtfLoading();
  }

  TDoc& Doc(const std::string& text) {
    // The documents are held by pointer, so a reference returned earlier stays valid when a later
    // call makes the vector grow.
    Docs.push_back(Tables.Build(text));
    TDoc& doc = *Docs.back();
    doc.SetState(EditState::Hidden, false);
    doc.Caret() = TDocPos{};
    Current = &doc;
    return doc;
  }
  // SetSelection takes the first paragraph, the start offset, a 0, the finish offset and then the
  // last paragraph. The finish is exclusive: 6 to 12 in "Hello brave world" is "brave " with its
  // blank.
  static void Select(TDoc& doc, int32_t par, int32_t from, int32_t to) { SetSelection(doc, par, from, 0, to, par); }
  static void PlaceCaret(TDoc& doc, int32_t par, int32_t offset) {
    // The selection goes first, or the next command would act on the old range instead of at the
    // caret.
    doc.Selection().Clear();
    doc.Caret() = TDocPos{par, offset, 0, 0};
  }
  // The main story, paragraphs parted by "|", special codes as "{n}".
  static std::string Text(const TDoc& doc) {
    std::string text;
    // Each paragraph contributes its own mark, so "One|Two|" is two paragraphs and a missing final
    // "|" would mean a lost paragraph end.
    for (int32_t p = doc.StoryFirstPar(Story::Main); p <= doc.StoryLastPar(Story::Main); ++p) text += PlainText(doc, p);
    return text;
  }

  TFixtureFontSystem Fonts;
  TLetterTypes Letters;
  TScriptedBoxes Boxes;
  TFakeEditEnvironment Environment;
  TFakeEditingServices Services;
  TFakeClipboard Clipboard;
  TTableBuilder Tables;
  std::vector<std::unique_ptr<TDoc>> Docs;
  // Points into Docs, or at the bank's document in some tests, and owns nothing. It may be null
  // for commands that need no document.
  TDoc* Current = nullptr;
  TEditCommandHooks Hooks;
  std::unique_ptr<TEditCommands> Edit;
  std::vector<int32_t> Sounds;
  std::vector<int32_t> Commands;
};

TEST_F(EditCommandsTest, CutPutsTheSelectionOnTheClipboardAndDeletesIt) {
  TDoc& doc = Doc("Hello brave world\n");
  Select(doc, 0, 6, 12);
  Edit->Execute(EditCmd::Cut);
  EXPECT_EQ(Text(doc), "Hello world|");
  EXPECT_EQ(Clipboard.Text(ClipboardMime::PlainText), "brave ");
  EXPECT_NE(Clipboard.Text(ClipboardMime::Rtf).find("brave"), std::string::npos);
  // The order matters: the deletion inside the cut sounds first, then the cut itself.
  EXPECT_EQ(Sounds, (std::vector<int32_t>{EditSound::Delete, EditSound::Cut}));

  // Undo brings the text back; the paste of the cut text puts it in again.
  Edit->Execute(EditCmd::Undo);
  EXPECT_EQ(Text(doc), "Hello brave world|");
  PlaceCaret(doc, 0, 0);
  // The clipboard still holds "brave " after the undo, since undoing the cut changes the document
  // and not the clipboard.
  Edit->Execute(EditCmd::Paste);
  EXPECT_EQ(Text(doc), "brave Hello brave world|");
}

// Cut used to delete the selection even when nothing reached the clipboard.
TEST_F(EditCommandsTest, CutKeepsTheSelectionAndShowsTheCopyErrorWhenTheCopyFails) {
  TDoc& doc = Doc("Hello brave world\n");
  Select(doc, 0, 6, 12);
  Clipboard.Broken = true;
  // The error message waits for an answer, so the scripted one must be there before the command
  // runs.
  Boxes.Answers = {ModalResult::Ok};
  Edit->Execute(EditCmd::Cut);
  ASSERT_EQ(Boxes.Asked.size(), 1u);
  EXPECT_EQ(Boxes.Asked[0].Text, CopyErrorText);
  EXPECT_EQ(Boxes.Asked[0].Kind, MessageKind::Error);
  EXPECT_EQ(Text(doc), "Hello brave world|");
  // Besides the text, the selection itself must survive at 6 to 12, so that the user can simply
  // try again.
  ASSERT_EQ(doc.Selection().Count(), 1);
  EXPECT_EQ(doc.Selection().GetRange(0).Start.Offset, 6);
  EXPECT_EQ(doc.Selection().GetRange(0).Finish.Offset, 12);
  EXPECT_TRUE(Sounds.empty());
  // The flag must be lowered on the failing road too, not just after a successful copy.
  EXPECT_FALSE(Edit->CopyingInProgress());
}

TEST_F(EditCommandsTest, CopyMarksAPartialWordSoThatItsPasteAddsNoSpacing) {
  TDoc& doc = Doc("Hello brave world\n");
  // Offsets 6 to 11 are the whole word "brave", which carries no partial-word mark. Starting at 7
  // gives "rave", which does.
  Select(doc, 0, 6, 11);
  Edit->Execute(EditCmd::Copy);
  EXPECT_FALSE(Clipboard.HasFormat(ClipboardMime::NonWholeWords));
  EXPECT_EQ(Sounds, std::vector<int32_t>{EditSound::Copy});
  Select(doc, 0, 7, 11);
  Edit->Execute(EditCmd::Copy);
  EXPECT_TRUE(Clipboard.HasFormat(ClipboardMime::NonWholeWords));
  EXPECT_EQ(Clipboard.Text(ClipboardMime::PlainText), "rave");
}

TEST_F(EditCommandsTest, CalculatePutsTheTotalOfTheSelectionOnTheClipboard) {
  TDoc& doc = Doc("Pay 12.50 + 7.50 dollars\n");
  // Offsets 4 to 24 take in "12.50 + 7.50 dollars". The two amounts add up to 20.00 and the word
  // is passed over.
  Select(doc, 0, 4, 24);
  Edit->Execute(4120);
  EXPECT_EQ(Clipboard.Text(ClipboardMime::PlainText), "$20.00");
  // The total carries the partial-word mark, so that it is pasted exactly as it stands, without
  // added spacing.
  EXPECT_TRUE(Clipboard.HasFormat(ClipboardMime::NonWholeWords));
}

TEST_F(EditCommandsTest, ACopyCarriesAnHtmlPageWhoseFragmentMarksEncloseTheBody) {
  RegisterHtmlWriter();
  TDoc& doc = Doc("Hello {b1}brave{b0} world\n");
  // The bold codes take up no offsets: "Hello " is 6 characters and "brave" 5, so 0 to 11 ends
  // right after the bold word.
  Select(doc, 0, 0, 11);
  Edit->Execute(EditCmd::Copy);
  // The writer is taken out again as soon as the copy is made, before an assertion can leave the
  // test early.
  SetHtmlWriter({});
  const std::string html = Clipboard.Text(ClipboardMime::Html);
  const size_t start = html.find("<body>\r\n<!--StartFragment-->\r\n\r\n");
  ASSERT_NE(start, std::string::npos) << html;
  const size_t end = html.find("\r\n<!--EndFragment-->\r\n</body>\r\n</html>");
  ASSERT_NE(end, std::string::npos) << html;
  // The closing piece searched for is 38 characters long, so this shows that nothing follows the
  // final html tag.
  EXPECT_EQ(end + 38, html.size()) << html;
  EXPECT_NE(html.find("<p>Hello <b>brave</b></p>", start), std::string::npos) << html;
  // The same page behind its offset header, and no page left in the temporary folder.
  const std::string block = Clipboard.Text(ClipboardMime::HtmlFragment);
  EXPECT_EQ(block.substr(0, 35), "Version:0.9\r\nStartHTML:0000000105\r\n");
  EXPECT_EQ(block.substr(105), html);
  EXPECT_FALSE(std::filesystem::exists(GetTempFolder() / "HtmlClip" / "clip.htm"));

  // An encrypted document's copy is never written to a file, so it offers no web page.
  RegisterHtmlWriter();
  TDoc& secret = Doc("Hello {b1}brave{b0} world\n");
  secret.SetFormat(TDocFormat::Encrypted);
  Select(secret, 0, 0, 11);
  Edit->Execute(EditCmd::Copy);
  SetHtmlWriter({});
  EXPECT_FALSE(Clipboard.HasFormat(ClipboardMime::Html));
  EXPECT_FALSE(Clipboard.HasFormat(ClipboardMime::HtmlFragment));
  EXPECT_TRUE(Clipboard.HasFormat(ClipboardMime::Rtf));
}

TEST_F(EditCommandsTest, ACopyTellsTheClipboardHistoryWhichKindOfDocumentItCameFrom) {
  TClipboardManager clipboards(&Clipboard);
  // The manager is a local of this test, so it must be withdrawn again at the end, before it goes
  // out of scope.
  SetClipboardManager(&clipboards);
  clipboards.SetHistorySizeQuery([] { return 5; });
  TDoc& secret = Doc("Hidden words\n");
  secret.SetFormat(TDocFormat::Encrypted);
  Select(secret, 0, 0, 6);
  Edit->Execute(EditCmd::Copy);
  EXPECT_EQ(clipboards.CopiedDocFormat(), int32_t(TDocFormat::Encrypted));
  EXPECT_TRUE(clipboards.ClipboardHoldsOwnCopy());
  clipboards.AddHistoryItem();
  ASSERT_EQ(clipboards.History().size(), 1u);
  // The history entry of a copy from an encrypted document is kept in memory. The entry from the
  // RTF document further down is not.
  EXPECT_TRUE(clipboards.History().front()->InMemory());

  TDoc& plain = Doc("Open words\n");
  Select(plain, 0, 0, 4);
  Edit->Execute(EditCmd::Copy);
  EXPECT_EQ(clipboards.CopiedDocFormat(), int32_t(TDocFormat::Rtf));
  clipboards.AddHistoryItem();
  // The front of the history is the newest entry, so this looks at the second copy and not at the
  // encrypted one.
  EXPECT_FALSE(clipboards.History().front()->InMemory());
  SetClipboardManager(nullptr);
}

TEST_F(EditCommandsTest, CutOfWholeTableRowsDeletesTheRowsThroughTheTableCommand) {
  Tables.Row("r0", {1440, 2880});
  Tables.Row("r1", {1440, 2880});
  TDoc& doc = Doc("Before\n[[A{cell}B{cell}{row r0}C{cell}D{cell}{row r1}]]After\n");
  // The range runs from offset 0 of paragraph 1 to offset 1 of paragraph 3.
  // NormalizeSelectionAtCells settles it on cells, and the assertion makes sure it counts as whole
  // rows before the cut relies on that.
  SetSelection(doc, 1, 0, 0, 1, 3);
  NormalizeSelectionAtCells(doc);
  ASSERT_EQ(GetTableSelectionKind(doc), TableSelectionKind::WholeRows);
  Edit->Execute(EditCmd::Cut);
  // The rows are removed by the command passed on to the ExecuteCommand hook. The hook only
  // records it here, so the test does not expect the table to have changed.
  EXPECT_EQ(Commands, std::vector<int32_t>{EditCmd::DeleteCells});
  // The copy says it holds whole rows, so that it pastes as rows.
  EXPECT_NE(Clipboard.Text(ClipboardMime::Rtf).find("\\tblseltype2}"), std::string::npos);
}

// AutoCorrect's options as a test sets them, counting how often they are read.
struct TAutoCorrectOptions final : IAutoCorrectServices {
  explicit TAutoCorrectOptions(uint16_t flags) : Flags(flags) {}
  uint16_t Flags;
  int32_t Asked = 0;
  // Reading the options serves as the sign that AutoCorrect ran, even when it finds nothing to
  // correct.
  uint16_t OptionFlags() override {
    ++Asked;
    return Flags;
  }
  TAutocorrectLangOptions* LangOptions(int32_t) override { return nullptr; }
  bool SpellerAccepts(int32_t, std::string_view) override { return false; }
  bool CapsLockOn() override { return false; }
  void SwitchCapsLockOff() override {}
};

// A break typed over several selected ranges has no one place where the user typed: AutoCorrect
// does not run; over one range or at a caret it does.
TEST_F(EditCommandsTest, ABreakOverSeveralRangesRunsNoAutoCorrect) {
  TAutoCorrectOptions autocorrect(AutoCorrectOption::AsYouType);
  SetAutoCorrectServices(&autocorrect);
  // The test program runs without the AutoCorrect operations unless a test brings them.
  const bool hadBodies = HasOperationBody(otAutoCorrectOnKey);
  RegisterAutoCorrectBodies();
  const struct {
    int32_t command;
    bool several;
    bool corrected;
  } cases[] = {{EditCmd::ParagraphEnd, false, true}, {EditCmd::LineBreak, false, true},
               {EditCmd::ParagraphEnd, true, false}, {EditCmd::LineBreak, true, false}};
  for (const auto& c : cases) {
    TDoc& doc = Doc("one two three\nfour five\n");
    TDocRange first, second;
    MakeDocRange(0, 0, 0, 3, first);
    MakeDocRange(1, 0, 1, 4, second);
    // SetCount(0) leaves no range at all, so the inserts alone decide whether there is one range,
    // "one", or two, "one" and "four".
    doc.Selection().SetCount(0);
    doc.Selection().Insert(0, first);
    if (c.several) doc.Selection().Insert(1, second);
    // Set back right before the command, so that reads made in earlier cases do not count for this
    // one.
    autocorrect.Asked = 0;
    Edit->Execute(c.command);
    EXPECT_EQ(autocorrect.Asked > 0, c.corrected) << c.command << (c.several ? " several" : " one");
  }
  SetAutoCorrectServices(nullptr);
  if (!hadBodies) {
    RegisterOperationBody(otAutoCorrectOnKey, nullptr);
    RegisterOperationBody(otApplyAutoCorrectRule, nullptr);
  }
}

// Deleting what stood between two tables joins them; with AutoCorrect's typed tables on, the
// lower table's cells are fitted to the one above, by each road that can join them.
TEST_F(EditCommandsTest, TablesJoinedByADeletionAreAlignedWhenTypedTablesAreOn) {
  TAutoCorrectOptions autocorrect(AutoCorrectOption::TypedTables);
  SetAutoCorrectServices(&autocorrect);
  Tables.Row("up", {1440, 2880});
  Tables.Row("down", {1500, 2950});
  const auto make = [&] {
    return &Doc("Top\n[[A{cell}B{cell}{row up}]]\n[[C{cell}D{cell}{row down}]]End\n");
  };
  // Finds the paragraph that has a table paragraph on both sides. The loop runs from 1 to the last
  // but one, so both neighbours exist, and -1 means that no such paragraph is left.
  const auto between = [](TDoc& doc) {
    for (int32_t p = 1; p + 1 < doc.ParCount(); ++p)
      if (!IsTablePar(doc, p) && IsTablePar(doc, p - 1) && IsTablePar(doc, p + 1)) return p;
    return -1;
  };
  // Walks up from the end to the last table paragraph and returns its first cell's right edge.
  // That is 1500 in the lower table as built and 1440 once it is fitted to the upper one.
  const auto lowerEdge = [](TDoc& doc) {
    for (int32_t p = doc.ParCount() - 1; p >= 0; --p)
      if (IsTablePar(doc, p)) return GetTableRow(doc, p)->Format.Cells[0].RightEdge;
    return -1;
  };
  const struct {
    const char* road;
    int32_t command;
    bool typedTables;
    int32_t edge;
  } cases[] = {
      {"Delete in the empty paragraph", EditCmd::Delete, true, 1440},
      {"Backspace at the lower table", EditCmd::Backspace, true, 1440},
      {"the paragraph selected and deleted", EditCmd::Delete, true, 1440},
  };
  for (const auto& c : cases) {
    TDoc& doc = *make();
    const int32_t p = between(doc);
    ASSERT_GT(p, 0) << c.road;
    autocorrect.Flags = c.typedTables ? uint16_t(AutoCorrectOption::TypedTables) : uint16_t(0);
    if (c.command == EditCmd::Backspace) {
      // Backspace starts from the paragraph below the gap, so it removes the gap from the other
      // side than Delete does.
      PlaceCaret(doc, p + 1, 0);
    } else if (std::string(c.road).find("selected") != std::string::npos) {
      // Ends at offset 0 of the next paragraph, so the range holds the empty paragraph's mark and
      // nothing of the lower table.
      SetSelection(doc, p, 0, 0, 0, p + 1);
    } else {
      PlaceCaret(doc, p, 0);
    }
    Edit->Execute(c.command);
    // Checked before the edge: if the tables did not meet, the alignment below would not have been
    // tested at all.
    EXPECT_EQ(between(doc), -1) << c.road << ": the tables meet";
    EXPECT_EQ(lowerEdge(doc), c.edge) << c.road;
  }
  SetAutoCorrectServices(nullptr);
}

TEST_F(EditCommandsTest, ACopyOfSeveralRangesHoldsThemOneAfterTheOther) {
  TDoc& doc = Doc("Hello brave world\n");
  TDocRange hello;
  TDocRange world;
  MakeDocRange(0, 0, 0, 5, hello);
  MakeDocRange(0, 12, 0, 17, world);
  // Clear leaves one range that can be overwritten, so Insert at 1 makes the second, as the count
  // of two confirms.
  doc.Selection().Clear();
  doc.Selection().GetRange(0) = hello;
  doc.Selection().Insert(1, world);
  ASSERT_EQ(doc.Selection().Count(), 2);
  Edit->Execute(EditCmd::Copy);
  // The ranges are parted by a line break. The copy is marked as partial words although both
  // ranges are whole words.
  EXPECT_EQ(Clipboard.Text(ClipboardMime::PlainText), "Hello\r\nworld");
  EXPECT_TRUE(Clipboard.HasFormat(ClipboardMime::NonWholeWords));
  // The ranges are gathered in a short-lived bank first, each a paragraph of its own.
  TDoc& target = Doc("\n");
  Edit->Execute(EditCmd::Paste);
  EXPECT_EQ(Text(target), "Hello|world|");
}

TEST_F(EditCommandsTest, DeletedBlanksAndLettersCarryDifferentRunMarksAndLettersAskForASpellCheck) {
  int32_t spellchecks = 0;
  Hooks.SpellcheckAtCaret = [&spellchecks](TDoc&) { ++spellchecks; };
  Edit = std::make_unique<TEditCommands>(Hooks);
  // In "ab cd" offset 2 is the blank, which gives a space step and no spell check. Offsets 0 and 1
  // are letters, which give a word step and one check each.
  const struct {
    int32_t offset;
    bool space, word;
  } cases[] = {{2, true, false}, {0, false, true}, {1, false, true}};
  for (const auto& c : cases) {
    TDoc& doc = Doc("ab cd\n");
    PlaceCaret(doc, 0, c.offset);
    // The counter runs on through all cases, so each one compares the difference with its own
    // start.
    const int32_t spellchecksBefore = spellchecks;
    Edit->Execute(EditCmd::Delete);
    EXPECT_EQ(spellchecks - spellchecksBefore, c.word ? 1 : 0) << c.offset;
    // UndoIndex is -1 when there is nothing to undo, and it is used as an index on the next line.
    ASSERT_GE(doc.UndoIndex(), 0) << c.offset;
    const TOperation& op = doc.UndoList().Operation(doc.UndoIndex());
    EXPECT_EQ(op.SpaceStep, c.space) << c.offset;
    EXPECT_EQ(op.WordStep, c.word) << c.offset;
    EXPECT_EQ(op.DeletionStep, 1) << c.offset;
  }
}

TEST_F(EditCommandsTest, BackspaceAtAParagraphStartJoinsItToThePreviousOne) {
  TDoc& doc = Doc("One\nTwo\n");
  PlaceCaret(doc, 1, 0);
  Edit->Execute(EditCmd::Backspace);
  EXPECT_EQ(Text(doc), "OneTwo|");
  // At the very start of the story there is nothing before the caret.
  PlaceCaret(doc, 0, 0);
  // An unchanged index shows that the second Backspace did not even leave an empty undo step.
  const int32_t undo = doc.UndoIndex();
  Edit->Execute(EditCmd::Backspace);
  EXPECT_EQ(doc.UndoIndex(), undo);
}

TEST_F(EditCommandsTest, APageBreakInMidParagraphStartsANewParagraphFirst) {
  // At offset 2 "He" needs a paragraph mark before the page break. At offset 0 nothing stands
  // before the caret, so no empty paragraph is made above the break.
  const struct {
    int32_t offset;
    std::string text;
  } cases[] = {{2, "He|{" + std::to_string(PlainCode::PageBreak) + "}llo|"},
               {0, "{" + std::to_string(PlainCode::PageBreak) + "}Hello|"}};
  for (const auto& c : cases) {
    TDoc& doc = Doc("Hello\n");
    PlaceCaret(doc, 0, c.offset);
    Edit->Execute(EditCmd::PageBreak);
    EXPECT_EQ(Text(doc), c.text) << c.offset;
  }
}

TEST_F(EditCommandsTest, EnterAtTheStartOfATableOpensAParagraphAboveItInsteadOfTypingIntoTheCell) {
  Tables.Row("r0", {1440, 2880});
  TDoc& doc = Doc("Before\n[[A{cell}B{cell}{row r0}]]After\n");
  const std::string before = Text(doc);
  PlaceCaret(doc, 1, 0);
  Edit->Execute(EditCmd::ParagraphEnd);
  EXPECT_EQ(Commands, std::vector<int32_t>{EditCmd::SplitTable});
  // Splitting the table is passed on to the recording hook, so unchanged text proves that Enter
  // typed nothing into the cell.
  EXPECT_EQ(Text(doc), before);

  // Further into the table Enter types a paragraph mark.
  PlaceCaret(doc, 1, 1);
  Edit->Execute(EditCmd::ParagraphEnd);
  // The count still includes the command from the first Enter. A second entry would mean that this
  // one was passed on as well.
  EXPECT_EQ(Commands.size(), 1u);
  EXPECT_NE(Text(doc), before);
}

TEST_F(EditCommandsTest, TypedCharacterCommandsTypeTheirCharacter) {
  const struct {
    int32_t command;
    uint8_t code;
  } cases[] = {{3013, '\''}, {3023, 167}, {3024, 182}, {3004, 169}};
  for (const auto& c : cases) {
    TDoc& doc = Doc("x\n");
    PlaceCaret(doc, 0, 1);
    Edit->Execute(c.command);
    // The three are "x", the typed character and the paragraph mark. Index 1 below is the place
    // right after "x".
    ASSERT_GE(doc.Par(0).Plain().Count(), 3) << c.command;
    EXPECT_EQ(doc.Par(0).Plain().Data()[1], c.code) << c.command;
  }
}

// "Hello brave" has 11 characters, so a selected paragraph ending at 12 includes its mark. The
// word around offset 8 runs from 6 to 11, without the mark.
TEST_F(EditCommandsTest, SelectionCommandsSelectTheUnitAroundTheCaret) {
  const struct {
    int32_t command;
    int32_t offset, start, finish;
  } cases[] = {{EditCmd::SelectParagraph, 3, 0, 12}, {EditCmd::SelectWord, 8, 6, 11}};
  for (const auto& c : cases) {
    TDoc& doc = Doc("Hello brave\n");
    PlaceCaret(doc, 0, c.offset);
    Edit->Execute(c.command);
    ASSERT_EQ(doc.Selection().Count(), 1) << c.command;
    EXPECT_EQ(doc.Selection().GetRange(0).Start.Offset, c.start) << c.command;
    EXPECT_EQ(doc.Selection().GetRange(0).Finish.Offset, c.finish) << c.command;
  }
}

TEST_F(EditCommandsTest, SeparatorSelectionsAndBreaksBeforeTables) {
  TDoc& doc = Doc("a, b\n");
  // In "a, b" offsets 1 to 3 are the comma and the blank. One step further takes in the letter
  // "b", and the selection is no longer separators alone.
  Select(doc, 0, 1, 3);
  EXPECT_TRUE(SelectionIsOnlySeparators(doc));
  Select(doc, 0, 1, 4);
  EXPECT_FALSE(SelectionIsOnlySeparators(doc));

  Tables.Row("r0", {1440});
  TDoc& table = Doc("Text\n[[A{cell}{row r0}]]\n");
  // "Text" has 4 letters, so a finish of 5 takes in the paragraph mark. It is drawn back to 4
  // because replacing that mark would run the text into the table.
  Select(table, 0, 1, 5);
  PrepareSelectionForBreak(table);
  EXPECT_EQ(table.Selection().GetRange(0).Finish.Offset, 4) << "the mark before the table stays";
}

TEST_F(EditCommandsTest, ClipboardRoundTripThroughTheSystemClipboard) {
  TQtClipboard system;
  Hooks.Clipboard = &system;
  Edit = std::make_unique<TEditCommands>(Hooks);
  TDoc& doc = Doc("Hello brave world\n");
  Select(doc, 0, 6, 12);
  Edit->Execute(EditCmd::Copy);
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->text(), QString("brave "));
  EXPECT_TRUE(data->data("text/rtf").contains("brave"));

  // Copying goes through Hooks.Clipboard, while pasting uses the clipboard its bodies were
  // registered with. Both have to be switched, or the paste would read the fake one.
  RegisterPasteBodies(&system);
  TDoc& target = Doc("world\n");
  PlaceCaret(target, 0, 0);
  Edit->Execute(EditCmd::Paste);
  EXPECT_EQ(Text(target), "brave world|");
}

TEST_F(EditCommandsTest, DuplicateCopiesTheSelectionBehindItselfAsOneUndoStep) {
  // Without the mark the copy follows in the same paragraph. When the range includes the mark, as
  // 0 to 6 in "Hello" does, the copy becomes a paragraph of its own.
  const struct {
    const char* text;
    int32_t par, from, to;
    const char* after;
  } cases[] = {
      {"Hello world\n", 0, 6, 11, "Hello worldworld|"},
      {"Hello\n", 0, 0, 6, "Hello|Hello|"},
      {"One\nTwo\n", 0, 0, 4, "One|One|Two|"},
  };
  for (const auto& c : cases) {
    TDoc& doc = Doc(c.text);
    const std::string before = Text(doc);
    Select(doc, c.par, c.from, c.to);
    Edit->Execute(EditCmd::DuplicateSelection);
    EXPECT_EQ(Text(doc), c.after) << c.text;
    Edit->Execute(EditCmd::Undo);
    EXPECT_EQ(Text(doc), before) << c.text;
  }
}

// The two format pastes are one undo step also when undone steps wait to be redone: their first
// commit drops that redo tail, so the undo list's size said nothing about what was added.
TEST_F(EditCommandsTest, PasteAllFormattingIsOneUndoStepAlsoAfterAnUndo) {
  RegisterDirectFormattingBodies();
  // A failed ASSERT returns from the test at once, so the bodies are removed by a destructor and
  // not by a call at the end.
  struct TUnregister {
    ~TUnregister() {
      for (uint8_t type : {otFormatParagraph, otFormatFont}) RegisterOperationBody(type, nullptr);
    }
  } unregister;
  // Each half of the paste performs its own operation, so two operations are committed and have to
  // be undone as one.
  Hooks.ExecuteCommand = [this](int32_t command) {
    TDoc& doc = *Current;
    if (command == EditCmd::PasteParagraphFormat) {
      // Starts from an undefined format, so the operation carries the alignment and no other
      // paragraph value.
      TParFormat centred = UndefParFormat();
      centred[ParValue::Alignment] = 1;
      doc.PerformOperation(otFormatParagraph, {&doc.Selection(), nullptr, &centred});
    } else if (command == EditCmd::PasteFontFormat) {
      TCharFormat bold = UndefCharFormat();
      bold[CharValue::Bold] = 1;
      doc.PerformOperation(otFormatFont, {&doc.Selection(), nullptr, &bold});
    }
  };
  Edit = std::make_unique<TEditCommands>(Hooks);
  // The tail is the number of undone steps waiting for redo. With a tail of 2 the list holds 2
  // operations. The first commit drops them and leaves 1, and the second makes it 2 again, so the
  // list's size looks unchanged although two steps were added.
  for (int32_t tail : {0, 1, 2}) {
    TDoc& doc = Doc("Hello\n");
    Select(doc, 0, 0, 5);
    for (int32_t i = 0; i < tail; ++i) {
      TCharFormat size = UndefCharFormat();
      // The sizes are 30 and 32, so each of the steps changes something.
      size[CharValue::Size] = 30 + 2 * i;
      doc.PerformOperation(otFormatFont, {&doc.Selection(), nullptr, &size});
    }
    for (int32_t i = 0; i < tail; ++i) Edit->Execute(EditCmd::Undo);
    ASSERT_EQ(doc.UndoIndex(), -1) << "redo tail " << tail;

    Edit->Execute(EditCmd::PasteAllFormatting);
    EXPECT_EQ(doc.Par(0).Format()[ParValue::Alignment], 1) << "redo tail " << tail;
    EXPECT_EQ(CharFormatAtOffset(doc.Par(0), 1)[CharValue::Bold], 1) << "redo tail " << tail;
    // A single undo must take back both halves. If they were separate steps, the alignment would
    // stay and CanUndo below would still be true.
    Edit->Execute(EditCmd::Undo);
    EXPECT_EQ(doc.Par(0).Format()[ParValue::Alignment], 0) << "redo tail " << tail;
    EXPECT_NE(CharFormatAtOffset(doc.Par(0), 1)[CharValue::Bold], 1) << "redo tail " << tail;
    EXPECT_FALSE(doc.CanUndo()) << "redo tail " << tail;
  }
}

TEST_F(EditCommandsTest, CaseCommandsConvertTheSelectionAndUndoTakesItBack) {
  const struct {
    int32_t command;
    const char* text;
    int32_t from, to;
    const char* after;
  } cases[] = {
      {EditCmd::Uppercase, "Hello brave\n", 6, 11, "Hello BRAVE|"},
      {EditCmd::Lowercase, "HELLO you\n", 0, 5, "hello you|"},
      {EditCmd::InvertCapitals, "Hello\n", 0, 5, "hELLO|"},
  };
  for (const auto& c : cases) {
    TDoc& doc = Doc(c.text);
    const std::string before = Text(doc);
    Select(doc, 0, c.from, c.to);
    Edit->Execute(c.command);
    EXPECT_EQ(Text(doc), c.after) << c.command;
    Edit->Execute(EditCmd::Undo);
    EXPECT_EQ(Text(doc), before) << c.command;
  }
}

TEST_F(EditCommandsTest, ParagraphCommandsMoveAndJoinTheSelectedParagraphs) {
  // The caret alone is enough to name the paragraph. Moving paragraph 0 down puts "Two" below
  // "One", and moving paragraph 2 up puts "Three" above "One".
  const struct {
    int32_t command;
    int32_t par;
    const char* after;
  } cases[] = {
      {EditCmd::MoveParagraphsDown, 0, "One|Two|Three|"},
      {EditCmd::MoveParagraphsUp, 2, "Two|Three|One|"},
  };
  for (const auto& c : cases) {
    TDoc& doc = Doc("Two\nOne\nThree\n");
    PlaceCaret(doc, c.par, 1);
    Edit->Execute(c.command);
    EXPECT_EQ(Text(doc), c.after) << c.command;
  }
  TDoc& doc = Doc("One\nTwo\n");
  // Runs from the start of paragraph 0 to offset 4 of paragraph 1, just past the mark of "Two".
  SetSelection(doc, 0, 0, 0, 4, 1);
  Edit->Execute(EditCmd::JoinParagraphs);
  EXPECT_EQ(doc.StoryCount(Story::Main), 1);
}

TEST_F(EditCommandsTest, LockingAndUnlockingGiveTheDocumentTheFocus) {
  RegisterFieldBodies();
  std::vector<TDoc*> focused;
  Hooks.FocusDocument = [&](TDoc& doc) { focused.push_back(&doc); };
  Edit = std::make_unique<TEditCommands>(Hooks);
  TDoc& doc = Doc("One two\n");
  Select(doc, 0, 0, 3);
  Edit->Execute(EditCmd::LockSelection);
  EXPECT_EQ(doc.LockedRanges().size(), 1u);
  // The same command unlocks what it locked. The focus must go to the document both times, hence
  // two entries below.
  Edit->Execute(EditCmd::LockSelection);
  EXPECT_EQ(focused, (std::vector<TDoc*>{&doc, &doc}));
  RegisterOperationBody(otLockUnlockSelection, nullptr);
}

TEST_F(EditCommandsTest, InstanceOptionsFlipAndSwitchingTheHighlightOffForgetsEveryDocumentsInstances) {
  TDoc& doc = Doc("Hello\n");
  int32_t clears = 0;
  // The command asks for the open documents when it has to forget their instances, so counting
  // these calls counts the clearings.
  Hooks.OpenDocs = [&] {
    ++clears;
    return std::vector<TDoc*>{&doc};
  };
  Edit = std::make_unique<TEditCommands>(Hooks);
  const uint32_t flags = Options().Edit.Flags;
  // The clears column is a running total. Switching the highlight off makes it 1 and switching it
  // on adds nothing, a change of exact matching makes it 2, and the last two options leave it
  // there.
  const struct {
    int32_t command;
    uint32_t bit;
    int32_t clears;
    bool message;
  } cases[] = {
      {EditCmd::HighlightInstances, 0x10000, 1, true},  {EditCmd::HighlightInstances, 0x10000, 1, false},
      {EditCmd::ExactInstanceMatch, 0x20000, 2, false}, {EditCmd::EnterSelectsInstances, 0x40000, 2, false},
      {EditCmd::HoverPreviews, 0x80000, 2, false},
  };
  for (const auto& c : cases) {
    const uint32_t before = Options().Edit.Flags;
    // Only the first case, which switches the highlight off, shows a message and needs an answer.
    if (c.message) Boxes.Answers = {ModalResult::Ok};
    const size_t asked = Boxes.Asked.size();
    Edit->Execute(c.command);
    // The exclusive or keeps just the bits that changed, so a command that also touched another
    // option would fail here.
    EXPECT_EQ(Options().Edit.Flags ^ before, c.bit) << c.command;
    EXPECT_EQ(clears, c.clears) << c.command;
    EXPECT_EQ(Boxes.Asked.size() - asked, c.message ? 1u : 0u) << c.command;
  }
  EXPECT_EQ(Boxes.Asked.at(0).Text, InstancesOffText);
  // The options are shared with other tests, so the flags go back to what they were.
  Options().Edit.Flags = flags;
}

class EditCommandsBankTest : public EditCommandsTest {
protected:
  EditCommandsBankTest() {
    RegisterVizariVevaBodies();
    // Manager is a member and exists before this body runs. The destructor withdraws it before it
    // is destroyed.
    SetClipboardManager(&Manager);
  }
  ~EditCommandsBankTest() override {
    SetClipboardManager(nullptr);
    RegisterOperationBody(otPasteFromClipBank, nullptr);
  }
  // GetVizariVeva makes the bank when there is none, so a test about a missing bank must not call
  // this first.
  TDoc& Bank() { return Manager.GetVizariVeva().Doc(); }

  TClipboardManager Manager{nullptr};
};

TEST_F(EditCommandsBankTest, AppendingPutsEachSelectionInAParagraphOfItsOwnUndoneWithItsMark) {
  // With key sounds switched on, a mark typed as a normal keystroke would show up in Sounds.
  Edit->Hooks().KeySoundsEnabled = [] { return true; };
  TDoc& doc = Doc("Hello brave world\n");
  Select(doc, 0, 6, 11);
  Edit->Execute(EditCmd::AppendToVizariVeva);
  EXPECT_EQ(Text(Bank()), "brave|");
  Select(doc, 0, 12, 17);
  const int32_t before = Bank().UndoIndex();
  Edit->Execute(EditCmd::AppendToVizariVeva);
  EXPECT_EQ(Text(Bank()), "brave|world|");
  EXPECT_EQ(Text(doc), "Hello brave world|");
  EXPECT_EQ(Sounds, (std::vector<int32_t>{EditSound::AppendToVizariVeva, EditSound::AppendToVizariVeva}))
      << "the paragraph mark typed into the bank makes no keystroke sound";
  // The second append adds two operations, the paragraph mark at before + 1 and the pasted text at
  // before + 2. The mark is recorded as a paste as well, and one Undo takes both back.
  ASSERT_EQ(Bank().UndoIndex(), before + 2);
  EXPECT_EQ(Bank().UndoList().Operation(before + 1).Kind, okPaste);
  Bank().Undo(false);
  EXPECT_EQ(Text(Bank()), "brave|") << "the mark goes with the text it was typed for";
}

TEST_F(EditCommandsBankTest, CutToTheBankMovesTheSelectionThere) {
  TDoc& doc = Doc("Hello brave world\n");
  Select(doc, 0, 6, 12);
  Edit->Execute(EditCmd::CutToVizariVeva);
  EXPECT_EQ(Text(doc), "Hello world|");
  EXPECT_EQ(Text(Bank()), "brave |");
  // The cut appends to the bank first and then deletes with its own sound. The plain deletion
  // sound of a normal cut is not heard.
  EXPECT_EQ(Sounds, (std::vector<int32_t>{EditSound::AppendToVizariVeva, EditSound::CutToVizariVeva}));
}

TEST_F(EditCommandsBankTest, EmptyingAndPastingFromTheBank) {
  Edit->Execute(EditCmd::EmptyVizariVeva);
  EXPECT_FALSE(Manager.HasVizariVeva()) << "emptying does not make a bank";
  EXPECT_TRUE(Sounds.empty());

  TDoc& doc = Doc("Hello brave world\n");
  Select(doc, 0, 6, 11);
  Edit->Execute(EditCmd::AppendToVizariVeva);
  PlaceCaret(doc, 0, 0);
  Edit->Execute(EditCmd::PasteFromVizariVeva);
  // The bank's text goes in as it is, with no blank put between "brave" and "Hello".
  EXPECT_EQ(Text(doc), "braveHello brave world|");
  EXPECT_EQ(doc.UndoList().Operation(doc.UndoIndex()).Kind, okPaste);

  // The bank can be emptied when no document is current.
  Current = nullptr;
  Sounds.clear();
  Edit->Execute(EditCmd::EmptyVizariVeva);
  EXPECT_TRUE(Manager.GetVizariVeva().IsEmpty());
  EXPECT_EQ(Sounds, (std::vector<int32_t>{EditSound::EmptyVizariVeva}));
}

TEST_F(EditCommandsBankTest, DeletingEverythingInTheBankEmptiesItAsItsOwnCommandDoes) {
  TDoc& doc = Doc("Hello brave world\nSecond line\n");
  // Ends after "Second" in the second paragraph, so the bank gets two paragraphs.
  SetSelection(doc, 0, 0, 0, 6, 1);
  Edit->Execute(EditCmd::AppendToVizariVeva);
  ASSERT_EQ(Text(Bank()), "Hello brave world|Second|");
  // Makes the bank's own document the one commands act on, as if the user were working in it.
  Current = &Bank();
  Sounds.clear();
  Edit->Execute(EditCmd::SelectAll);
  Edit->Execute(EditCmd::Delete);
  EXPECT_TRUE(Manager.GetVizariVeva().IsEmpty());
  EXPECT_EQ(Sounds, (std::vector<int32_t>{EditSound::Delete})) << "only the deletion's own sound";
  // The deletion stays a normal text deletion in the undo list, so it is not recorded as a command
  // of another kind.
  EXPECT_EQ(Bank().UndoList().Operation(Bank().UndoIndex()).Kind, okDeleteText);
}

TEST_F(EditCommandsBankTest, TheCollectingOptionsFlip) {
  int32_t refreshes = 0;
  int32_t tabs = 0;
  Edit->Hooks().RefreshUI = [&] { ++refreshes; };
  Edit->Hooks().UpdateVizariVevaTab = [&] { ++tabs; };
  Edit->Execute(EditCmd::VizariVevaCollects);
  EXPECT_TRUE(Manager.VizariVevaCollects());
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(tabs, 0) << "no bank, no tab";
  // Called just to bring the bank into being. The same option then updates its tab, which it did
  // not do without a bank.
  Manager.GetVizariVeva();
  Edit->Execute(EditCmd::VizariVevaCollects);
  EXPECT_FALSE(Manager.VizariVevaCollects());
  EXPECT_EQ(tabs, 1);

  const uint32_t flags = Options().Edit.Flags;
  Edit->Execute(EditCmd::VizariVevaCollectsPlainText);
  EXPECT_EQ(Options().Edit.Flags, flags ^ 0x200u);
  // Run twice, the command flips bit 0x200 back, so the shared options end as they began.
  Edit->Execute(EditCmd::VizariVevaCollectsPlainText);
  EXPECT_EQ(Options().Edit.Flags, flags);
}

TEST_F(EditCommandsTest, ACellSelectionIsProposedAsAClipOfTheTablesFolderAndTheTextClipFolderStays) {
  Tables.Row("r0", {1440, 2880});
  TDoc& doc = Doc("Before\n[[A{cell}B{cell}{row r0}]]After\n");
  // Without the dialog hosts both commands throw, so the hosts are installed on Edit->Hooks() only
  // after these checks.
  EXPECT_THROW(Edit->Execute(EditCmd::AddToClipLibrary), TNotAvailable) << "no dialogs installed";
  EXPECT_THROW(Edit->Execute(EditCmd::SavePictureAs), TNotAvailable);
  const std::filesystem::path root = Scratch.Path() / "Clip Library";
  Options().ClipLib.ClipLibraryFolder = root;
  std::filesystem::create_directories(root / "Letters");
  Options().ClipLib.AddTextClip_RecentFolder = "Letters";
  TScriptedDocDialog dialog;
  TScriptedPictureDialog pictures;
  Edit->Hooks().SaveHost = &dialog;
  Edit->Hooks().PictureSaving = &pictures;
  // Both dialogs are cancelled. The test is about the name each one proposes, not about a written
  // file.
  dialog.Answers = {std::nullopt, std::nullopt};

  SetSelection(doc, 1, 0, 0, 1, 3);
  NormalizeSelectionAtCells(doc);
  ASSERT_TRUE(IsCellSelection(doc, doc.Selection()));
  Edit->Execute(EditCmd::AddToClipLibrary);
  ASSERT_EQ(dialog.Shown.size(), 1u);
  EXPECT_EQ(dialog.Shown[0].FileName.parent_path(), root / "Tables");
  // The Tables folder was proposed for this one clip and must not become the remembered folder for
  // text clips, which the second dialog below uses.
  EXPECT_EQ(Options().ClipLib.AddTextClip_RecentFolder, "Letters");
  EXPECT_FALSE(Edit->SavingSelection());
  // 255 means no table selection. The state set up for the save has to be cleared even after a
  // cancel.
  EXPECT_EQ(Edit->TableSelectionKind(), 255);

  Select(doc, 0, 0, 6);
  Edit->Execute(EditCmd::AddToClipLibrary);
  ASSERT_EQ(dialog.Shown.size(), 2u);
  // The proposed name is the selected text, offsets 0 to 6 being "Before".
  EXPECT_EQ(dialog.Shown[1].FileName, root / "Letters" / "Before.rtf");
}

TEST_F(EditCommandsTest, SaveSelectionAsWritesOnlyTheSelectionToAFileOfItsOwn) {
  // The dispatcher as far as default document names need it.
  struct TNoOtherDocs final : IDocManagement {
    TDoc* ActiveDoc() override { return nullptr; }
    void ClearActiveDoc() override {}
    bool IsShuttingDown() override { return false; }
    bool IsDocOpen(const std::filesystem::path&) override { return false; }
    bool IsInTemplatesFolder(const std::filesystem::path&) override { return false; }
    void RequestRefresh() override {}
  } management;
  DocServices().Management = &management;
  // Puts the service back on every way out of the test, including a failed ASSERT, because the
  // object it points to lives on this stack.
  struct TRestore {
    ~TRestore() { DocServices().Management = nullptr; }
  } restore;
  TDoc& doc = Doc("Alpha beta\nGamma\n");
  EXPECT_FALSE(Edit->Runs(EditCmd::SaveSelectionAs)) << "no save dialog installed";
  TScriptedDocDialog dialog;
  Edit->Hooks().SaveHost = &dialog;
  EXPECT_TRUE(Edit->Runs(EditCmd::SaveSelectionAs));
  const std::filesystem::path file = Scratch.Path() / "part.rtf";
  const std::filesystem::path name = doc.FileName();
  // The first answer cancels and the second names a file, so the command is run twice on the same
  // selection.
  dialog.Answers = {std::nullopt, std::make_pair(file, int32_t(TDocFormat::Rtf))};
  Select(doc, 0, 6, 10);
  Edit->Execute(EditCmd::SaveSelectionAs);
  EXPECT_FALSE(std::filesystem::exists(file)) << "cancelled";
  Edit->Execute(EditCmd::SaveSelectionAs);
  ASSERT_EQ(dialog.Shown.size(), 2u);
  EXPECT_EQ(dialog.Shown[1].Title, u"Save Selection As");
  std::ifstream in(file, std::ios::binary);
  std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The file is titled by the sentence the selection starts in; the text holds the selection alone.
  const size_t title = written.find("{\\title Alpha beta}");
  ASSERT_NE(title, std::string::npos) << written;
  // The title holds the whole sentence "Alpha beta". It is cut out first, or the search for
  // "Alpha" below would find it there.
  written.erase(title, std::string_view("{\\title Alpha beta}").size());
  EXPECT_NE(written.find("beta"), std::string::npos) << written;
  EXPECT_EQ(written.find("Alpha"), std::string::npos) << written;
  EXPECT_EQ(written.find("Gamma"), std::string::npos) << written;
  EXPECT_FALSE(Edit->SavingSelection());
  EXPECT_EQ(doc.FileName(), name) << "the document keeps its own file";
  // Saving a part must not count as an edit of the document.
  EXPECT_FALSE(doc.CanUndo());
}

}  // namespace
}  // namespace tessarin::test

namespace tessarin::test {
namespace {

// What the block does not implement is not offered; a command made of two others runs only
// when both halves do, and numbers the block does not name are the other executor's to answer.
TEST_F(EditCommandsTest, TheBlockAnswersWhichCommandsThisVersionRuns) {
  // These answers belong to the fixture's own hooks. Overwriting, saving and the combined
  // formatting copy need hooks that it does not set.
  const struct {
    int32_t id;
    bool runs;
  } cases[] = {{EditCmd::Undo, true},          {EditCmd::Delete, true},         {EditCmd::Copy, true},
               {EditCmd::PasteSpecial, false}, {EditCmd::ConvertLayouts, true},  {4040, false},
               {4120, true},                   {EditCmd::SelectPage, true},     {5355, false},
               {3600, false},                  {EditCmd::ToggleOverwrite, false}, {EditCmd::SavePictureAs, false},
               {EditCmd::CopyAllFormatting, false}, {EditCmd::SaveSelectionAs, false}};
  for (const auto& c : cases) EXPECT_EQ(Edit->Runs(c.id), c.runs) << c.id;

  struct TOthers final : ICommandBlockExecutor {
    void Execute(int32_t) override {}
    bool Runs(int32_t id) override { return id == 3600; }
  } others;
  // The lambda holds this set by reference, so adding a command to it later changes the answers
  // without building Edit again.
  std::set<int32_t> running = {EditCmd::CopyParagraphFormat};
  Hooks.CommandRuns = [&running](int32_t id) { return running.count(id) > 0; };
  Hooks.ToggleOverwrite = [] {};
  Hooks.Others = &others;
  Edit = std::make_unique<TEditCommands>(Hooks);
  EXPECT_TRUE(Edit->Runs(3600));
  EXPECT_TRUE(Edit->Runs(EditCmd::ToggleOverwrite));
  // Copying all formatting consists of the paragraph and the font copy. With just the first in the
  // set it is not offered, and adding the second makes it available.
  EXPECT_FALSE(Edit->Runs(EditCmd::CopyAllFormatting));
  running.insert(EditCmd::CopyFontFormat);
  EXPECT_TRUE(Edit->Runs(EditCmd::CopyAllFormatting));
  // The set holds the two copy commands but neither of the paste ones, so the combined paste stays
  // unavailable.
  EXPECT_FALSE(Edit->Runs(EditCmd::PasteAllFormatting));

  // Change Case drops down its button's menu on the command band.
  std::vector<int32_t> opened;
  Hooks.OpenToolbarBox = [&opened](int32_t command) {
    opened.push_back(command);
    return true;
  };
  Edit = std::make_unique<TEditCommands>(Hooks);
  EXPECT_TRUE(Edit->Runs(EditCmd::ChangeCaseMenu));
  Doc("abc\n");
  Edit->Execute(EditCmd::ChangeCaseMenu);
  EXPECT_EQ(opened, std::vector<int32_t>{EditCmd::ChangeCaseMenu});
}

// A picture of 2 x 1 pixels.
const std::vector<uint8_t> TinyPng = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x7b, 0x40, 0xe8, 0xdd, 0x00, 0x00, 0x00,
    0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0x00, 0x04, 0xff, 0x01, 0x07, 0x00, 0x01, 0xff,
    0xe2, 0x23, 0x9e, 0x59, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// Joins the names in the order of the items, so one comparison checks both which forms are offered
// and their order.
std::string FormatNames(const std::vector<TClipboardItem>& items) {
  std::string names;
  for (const auto& [mime, bytes] : items) names += (names.empty() ? "" : " ") + mime;
  return names;
}

TEST_F(EditCommandsTest, EachKindOfSelectionOffersItsOwnSetOfCopyFormats) {
  // Turns paragraph 0 into "a", a picture and "b", and selects offsets 1 to 2, which is the
  // picture alone.
  const auto picture = [&](TDoc& doc, bool horizontalLine) {
    auto object = std::make_unique<TDocPicture>(&doc);
    object->Image().AssignPicture(TinyPng.data(), TinyPng.size());
    object->FormatParams().Width = 1440;
    object->FormatParams().Height = 720;
    if (horizontalLine) object->FormatParams().SetProp(ShapeProp::HorizRule, 1);
    // Read before the object is moved into the document, since the pointer is empty afterwards.
    const int32_t ref = object->TagRef();
    doc.AddObject(std::move(object));
    Tables.Docs().Pars().Fill(doc.Par(0), "a{pic " + std::to_string(ref) + "}b{par}");
    NormalizeParContent(doc.Par(0));
    Select(doc, 0, 1, 2);
  };
  const std::string rtf = ClipboardMime::Rtf, text = ClipboardMime::PlainText, png = ClipboardMime::Png;
  const std::string column = ClipboardMime::ColumnBlock, partial = ClipboardMime::NonWholeWords;
  const std::string cells = ClipboardMime::TableSelection;

  {
    TDoc& doc = Doc("Hello brave world\n");
    doc.SetFormat(TDocFormat::Text);
    Select(doc, 0, 6, 11);
    EXPECT_EQ(FormatNames(CopyFormsOfSelection(doc, 255)), text) << "a plain-text document offers text only";
    // "rave" leaves out the first letter of the word, so the partial-word mark is added after the
    // text.
    Select(doc, 0, 7, 11);
    EXPECT_EQ(FormatNames(CopyFormsOfSelection(doc, 255)), text + " " + partial);
  }
  {
    TDoc& doc = Doc("x\n");
    picture(doc, false);
    const std::vector<TClipboardItem> items = CopyFormsOfSelection(doc, 255);
    EXPECT_EQ(FormatNames(items), rtf + " " + png + " " + partial) << "a lone picture offers no text";
    ASSERT_EQ(items.size(), 3u);
    // The picture is offered with the very bytes it was given, not encoded anew.
    EXPECT_EQ(items[1].second, TinyPng);
  }
  {
    TDoc& doc = Doc("x\n");
    picture(doc, true);
    EXPECT_EQ(FormatNames(CopyFormsOfSelection(doc, 255)), rtf + " " + text + " " + partial)
        << "a horizontal line is copied as text";
  }
  {
    TDoc& doc = Doc("abcd\nefgh\n");
    TDocRange first, second;
    MakeDocRange(0, 1, 0, 3, first);
    MakeDocRange(1, 1, 1, 3, second);
    doc.Selection().Clear();
    doc.Selection().GetRange(0) = first;
    doc.Selection().Insert(1, second);
    // Only the flag makes the two ranges a column block. It adds a form of its own to the RTF and
    // text.
    doc.Selection().SetColumnFlag(true);
    const std::vector<TClipboardItem> items = CopyFormsOfSelection(doc, 255);
    EXPECT_EQ(FormatNames(items), rtf + " " + text + " " + column + " " + partial);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(std::string(items[1].second.begin(), items[1].second.end()), "bc\r\nfg") << "one line per range";
  }
  {
    Tables.Row("r0", {1440, 2880});
    Tables.Row("r1", {1440, 2880});
    TDoc& doc = Doc("Before\n[[A{cell}B{cell}{row r0}C{cell}D{cell}{row r1}]]After\n");
    SetSelection(doc, 1, 0, 0, 1, 3);
    NormalizeSelectionAtCells(doc);
    ASSERT_EQ(GetTableSelectionKind(doc), TableSelectionKind::WholeRows);
    const std::vector<TClipboardItem> items = CopyFormsOfSelection(doc, TableSelectionKind::WholeRows);
    const std::string names = FormatNames(items);
    // A search from the end limited to position 0 is a test for the beginning: the list must start
    // with RTF and text, whatever follows.
    EXPECT_EQ(names.rfind(rtf + " " + text, 0), 0u) << names;
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.back().first, cells) << names;
    // The last form holds a single byte, the kind of table selection, which tells the paste that
    // these are whole rows.
    EXPECT_EQ(items.back().second, std::vector<uint8_t>{uint8_t(TableSelectionKind::WholeRows)});
  }
}

// The real clipboard keeps the forms' names and order well enough for the kind and the paste.
TEST_F(EditCommandsTest, ALonePictureTravelsThroughTheSystemClipboard) {
  TQtClipboard system;
  Hooks.Clipboard = &system;
  Edit = std::make_unique<TEditCommands>(Hooks);
  RegisterPasteBodies(&system);
  TDoc& doc = Doc("x\n");
  auto object = std::make_unique<TDocPicture>(&doc);
  object->Image().AssignPicture(TinyPng.data(), TinyPng.size());
  object->FormatParams().Width = 1440;
  object->FormatParams().Height = 720;
  const int32_t ref = object->TagRef();
  doc.AddObject(std::move(object));
  Tables.Docs().Pars().Fill(doc.Par(0), "a{pic " + std::to_string(ref) + "}b{par}");
  NormalizeParContent(doc.Par(0));
  Select(doc, 0, 1, 2);
  Edit->Execute(EditCmd::Copy);
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_FALSE(data->hasText()) << "a lone picture offers no text";
  EXPECT_EQ(data->data(ClipboardMime::Png).size(), qsizetype(TinyPng.size()));
  EXPECT_EQ(GetContentKind(system), ClipContent::Rtf);
  // With RTF on the clipboard the paste takes that form, even though the PNG is offered too.
  EXPECT_EQ(GetPasteFormat(system, false), ClipboardMime::Rtf);

  QGuiApplication::clipboard()->clear();
  // Here there is no RTF. Text together with a picture counts as a picture, so the paste below
  // puts in the picture, shown as {10}, and not "cap".
  system.SetData({{ClipboardMime::PlainText, {'c', 'a', 'p'}}, {ClipboardMime::Png, TinyPng}});
  EXPECT_EQ(GetContentKind(system), ClipContent::Picture);
  TDoc& target = Doc("ab\n");
  PlaceCaret(target, 0, 1);
  Edit->Execute(EditCmd::Paste);
  EXPECT_EQ(Text(target), "a{10}b|");
}

// Text with a picture: a plain paste takes the picture, not its caption.
TEST_F(EditCommandsTest, APlainPasteTakesTheFormTheContentKindCallsFor) {
  TDoc& doc = Doc("ab\n");
  PlaceCaret(doc, 0, 1);
  Clipboard.Put(ClipboardMime::PlainText, "caption");
  Clipboard.Items[ClipboardMime::Png] = TinyPng;
  Edit->Execute(EditCmd::Paste);
  EXPECT_EQ(Text(doc), "a{10}b|") << "one picture, no text";
}

// The chooser puts the clip in place of the typed marker and name; one undo brings them back.
TEST_F(EditCommandsTest, AClipChosenInTheTextReplacesItsMarkerAndOneUndoBringsTheMarkerBack) {
  const std::filesystem::path root = Scratch.Path() / "Clip Library";
  Options().ClipLib.ClipLibraryFolder = root;
  std::filesystem::create_directories(root / "Letters");
  std::ofstream(root / "Letters" / "Greeting.rtf") << "{\\rtf1\\ansi Dear Sir}";
  std::ofstream(root / "Letters" / "Grey.rtf") << "{\\rtf1\\ansi grey}";
  // The library must be scanned again after the files are written, or the chooser would not know
  // them.
  ClipLibrary().Rescan();
  TClipChooser chooser(nullptr);

  // The marker stands at offset 6 and the caret at 9, after two letters. The second document has a
  // third letter and its caret at 10.
  TDoc& doc = Doc("Hello *gr\n");
  PlaceCaret(doc, 0, 9);
  EXPECT_FALSE(chooser.LookAtText(doc)) << "two letters are not enough";
  TDoc& typed = Doc("Hello *gre\n");
  PlaceCaret(typed, 0, 10);
  ASSERT_TRUE(chooser.LookAtText(typed));
  // Both clips begin with "gre" when capitals are ignored, and they come in alphabetical order.
  EXPECT_EQ(chooser.Entries(), (std::vector<std::string>{(root / "Letters" / "Greeting.rtf").string(),
                                                         (root / "Letters" / "Grey.rtf").string()}));
  // The range starts at the marker and not at the first letter, so that the marker disappears
  // along with the name.
  EXPECT_EQ(chooser.TypedRange().Start.Offset, 6);
  chooser.List()->setCurrentRow(0);
  chooser.Accept();
  EXPECT_FALSE(chooser.Shown());
  EXPECT_EQ(Text(typed), "Hello Dear Sir|");
  Edit->Execute(EditCmd::Undo);
  EXPECT_EQ(Text(typed), "Hello *gre|");

  // Esc takes the typed marker and name away.
  ASSERT_TRUE(chooser.LookAtText(typed));
  chooser.Cancel();
  EXPECT_EQ(Text(typed), "Hello |");
  FreeClipLibrary();
}

}  // namespace
}  // namespace tessarin::test

namespace tessarin::test {
namespace {

TEST_F(EditCommandsTest, PasteSpecialPastesTheFormatChosenAndCancelPastesNothing) {
  Clipboard.Put(ClipboardMime::Rtf, "{\\rtf1\\ansi Rich}");
  Clipboard.Put(ClipboardMime::PlainText, "Plain");
  std::string answer;
  // Stands in for the dialog. An empty answer means Cancel, and changing the captured string
  // before each call chooses the next format.
  Hooks.PasteSpecialDialog = [&answer](IClipboard&, std::string& mime) {
    mime = answer;
    return !answer.empty();
  };
  TEditCommands edit(Hooks);
  ASSERT_TRUE(edit.Runs(EditCmd::PasteSpecial));
  TDoc& doc = Doc("ab\n");
  PlaceCaret(doc, 0, 1);
  edit.Execute(EditCmd::PasteSpecial);
  EXPECT_EQ(Text(doc), "ab|");
  EXPECT_FALSE(doc.CanUndo());
  answer = ClipboardMime::PlainText;
  edit.Execute(EditCmd::PasteSpecial);
  EXPECT_EQ(Text(doc), "aPlainb|");
  answer = ClipboardMime::Rtf;
  // The caret stood behind "Plain" after the paste before, so "Rich" follows it and not the "a".
  edit.Execute(EditCmd::PasteSpecial);
  EXPECT_EQ(Text(doc), "aPlainRichb|");
}

TEST_F(EditCommandsTest, AHorizontalLineFitsTheNarrowestSectionAndItsUndoStepIsNamedForIt) {
  TDoc& doc = Doc("One{sect A}Two\n");
  // With margins of 1440 on each side the text widths are 9360 and 5120, so the line must be
  // offered 5120.
  const int32_t widths[] = {12240, 8000};
  for (int32_t s = 0; s < 2; ++s) {
    TPageParams& page = doc.Section(s).PageParams;
    page.PageWidth = widths[s];
    page.LeftMargin = page.RightMargin = 1440;
  }
  // Over both sections a new line must fit the narrower text.
  SetSelection(doc, 0, 1, 0, 2, 1);
  int32_t offered = 0;
  // Returning true accepts the line. The width is what the caller was offered, before any choice
  // of its own.
  ASSERT_TRUE(InsertHorizontalLine(doc, [&offered](TDocObjFormatParams&, int32_t width) {
    offered = width;
    return true;
  }));
  EXPECT_EQ(offered, 8000 - 2 * 1440);
  ASSERT_GT(doc.UndoList().Count(), 0);
  EXPECT_EQ(doc.UndoList().Operation(doc.UndoIndex()).Kind, okHorizontalLine);
  // The name was borrowed for one step only. Left in place, it would label the next operation a
  // horizontal line too.
  EXPECT_EQ(doc.KindOverride(), NoKindOverride);
}

}  // namespace
}  // namespace tessarin::test
