/*
 * Checks the clipboard history: how a clip is captioned, which formats it keeps, how long the list
 * may grow, when clips stay off the disk and what pasting one does. The fixture puts bytes on a
 * fake clipboard, calls AddHistoryItem on a manager set as the program's current one, and reads
 * back captions, clips and the files in the temporary folder. The list runs from newest to oldest,
 * so index 0 is the latest copy. Later tests cover the question about an encrypted copy at exit
 * and, with the document readers and paste bodies registered, a real paste into a document.
 */
#include "tools/clipboard/ClipHistory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "../../document/io/rtf/RtfTestSupport.h"
#include "../../document/model/UndoTestHelpers.h"
#include "document/editing/EditPrimitives.h"
#include "document/editing/Paste.h"
#include "document/io/DocReaders.h"
#include "document/model/TDoc.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "foundation/OptionsServices.h"
#include "foundation/TempFiles.h"
#include "foundation/Utf8.h"
#include "support/FakeClipboard.h"
#include "support/TableBuilder.h"
#include "tools/clipboard/ClipboardManager.h"

namespace tessarin::test {
namespace {

// A minimal RTF document whose visible text is Rich; pasted between a and b it gives aRichb.
const std::string Rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Rich}";
// The lengths are given because the second literal starts with a zero byte: built without its
// length it would be an empty string. Both parts are 8 bytes, 16 in all, which is a PNG signature
// and the start of the first chunk, not a picture that could be decoded.
const std::string PngBytes = std::string("\x89PNG\r\n\x1a\n", 8) + std::string("\0\0\0\rIHDR", 8);

std::u16string U(const std::string& text) { return Utf8ToWide(text); }

// The files the program keeps in its temporary folder.
std::vector<std::filesystem::path> TempFiles() {
  std::vector<std::filesystem::path> files;
  // The listing does not go into subfolders, and the iterator throws if the temporary folder does
  // not exist.
  for (const auto& entry : std::filesystem::directory_iterator(GetTempFolder())) files.push_back(entry.path());
  return files;
}

// Binary mode keeps the bytes as they were written, with no line ends converted. A file that
// cannot be opened gives an empty string and no error.
std::string FileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class TClipHistoryTest : public TOptionsFixture {
protected:
  void SetUp() override {
    TOptionsFixture::SetUp();
    Manager = std::make_unique<TClipboardManager>(&Clipboard);
    SetClipboardManager(Manager.get());
    // The query reads Size at each call, so a test can change the limit between two copies without
    // telling the manager.
    Manager->SetHistorySizeQuery([this] { return Size; });
  }
  // The global pointer is cleared before the manager is destroyed, so it never points to a dead
  // object. The options fixture goes last because it was set up first.
  void TearDown() override {
    SetClipboardManager(nullptr);
    Manager.reset();
    TOptionsFixture::TearDown();
  }

  // Copies a text in another program: the clipboard holds only that text.
  void CopyText(const std::string& text) {
    // Put adds a format beside those already there, so without this a picture or rich text from an
    // earlier copy would be offered along with the new text.
    Clipboard.Items.clear();
    Clipboard.Put(ClipboardMime::PlainText, text);
    Manager->AddHistoryItem();
  }

  std::vector<std::u16string> Captions() const { return Manager->HistoryCaptions(); }

  TFakeClipboard Clipboard;
  std::unique_ptr<TClipboardManager> Manager;
  int32_t Size = 5;
};

// The caption is the first line that is not blank, trimmed at both ends, cut to 75 characters and
// put in quotes; spaces inside it stay. The dots mark that the whole text runs past 75 characters,
// not that more lines follow: line one, then line two, gets none. A zero byte ends the text, and
// text of nothing but blanks gives an empty caption.
TEST(ClipTextQuotationTest, QuotesTheFirstLineOfAtMost75Characters) {
  const std::string long200(200, 'a');
  const std::string exactly75(75, 'b');
  const struct {
    std::string Text;
    std::string Caption;
  } cases[] = {
      {long200, "\"" + std::string(75, 'a') + "...\""},
      {exactly75, "\"" + exactly75 + "\""},
      {"  Hello  world \r\nsecond line", "\"Hello  world\""},
      {"\r\n\t first\nsecond", "\"first\""},
      {"line one\nline two", "\"line one\""},
      // The text goes on beyond 75 characters, though only its short first line is quoted.
      {"ab\r\n" + std::string(80, 'c'), "\"ab...\""},
      {std::string("cut\0hidden", 10), "\"cut\""},
      {" \t\r\n ", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ClipTextQuotation(U(c.Text)), U(c.Caption)) << c.Text;
  // A character outside the basic plane that would be split at the limit is left out whole.
  const std::u16string surrogates = std::u16string(74, u'x') + u"\U0001F600" + u"tail";
  // The text is 74 + 2 + 4 = 80 UTF-16 units. A cut after 75 would keep the first half of the
  // surrogate pair, so the quote stops at 74.
  EXPECT_EQ(ClipTextQuotation(surrogates), u"\"" + std::u16string(74, u'x') + u"...\"");
}

// A clip takes a number only when it has no text to quote, so the count goes from Clip 4 to Clip 5
// across the quoted one. The limit is raised to 6 to hold all six clips.
TEST_F(TClipHistoryTest, ItemsWithoutTextAreNumberedAndPicturesSaySo) {
  Size = 6;
  // The same picture three times gives three clips: AddHistoryItem does not look for repeats,
  // which is what ContentChanged is for.
  for (int32_t i = 0; i < 3; ++i) {
    Clipboard.Items.clear();
    Clipboard.Put(ClipboardMime::Png, PngBytes);
    Manager->AddHistoryItem();
  }
  Clipboard.Items.clear();
  Clipboard.Put(ClipboardMime::Rtf, Rtf);
  // Three spaces quote to nothing, so this clip falls back to a number although plain text was
  // offered.
  Clipboard.Put(ClipboardMime::PlainText, "   ");
  Manager->AddHistoryItem();
  CopyText("Quoted text");
  Clipboard.Items.clear();
  Clipboard.Put(ClipboardMime::Rtf, Rtf);
  Manager->AddHistoryItem();
  EXPECT_EQ(Captions(), (std::vector<std::u16string>{u"Clip 5", u"\"Quoted text\"", u"Clip 4", u"Clip 3 (picture)",
                                                     u"Clip 2 (picture)", u"Clip 1 (picture)"}));
}

// Format is the one a paste would use, and Kept is what the clip holds on to. Rich text wins over
// the rest and keeps the plain text with it; a picture wins over the HTML around it, but that HTML
// stays. A file list, or text whose first byte is zero, leaves Format empty and makes the clip a
// failed one.
TEST_F(TClipHistoryTest, KeepsWhatAPasteReadsAndNothingForContentItCannotPaste) {
  const struct {
    const char* Name;
    std::vector<std::pair<std::string, std::string>> Offered;
    std::string Format;
    std::vector<std::string> Kept;
  } cases[] = {
      {"rich text beside everything else",
       {{ClipboardMime::Rtf, Rtf}, {ClipboardMime::PlainText, "Rich"}, {ClipboardMime::Html, "<b>Rich</b>"},
        {ClipboardMime::Png, PngBytes}, {ClipboardMime::NonWholeWords, "\1"}},
       ClipboardMime::Rtf,
       {ClipboardMime::Rtf, ClipboardMime::PlainText}},
      {"a picture from a web page",
       {{ClipboardMime::Html, "<img src=\"a.png\">"}, {ClipboardMime::Png, PngBytes}},
       ClipboardMime::Png,
       {ClipboardMime::Html, ClipboardMime::Png}},
      {"a picture with the address of its page",
       {{ClipboardMime::Html, "<img src=\"a.png\">"},
        {ClipboardMime::HtmlFragment, "Version:0.9\r\nSourceURL:https://example.com/p.html\r\n"},
        {ClipboardMime::BrowserSourceUrl, std::string("h\0t\0", 4)},
        {ClipboardMime::Png, PngBytes}},
       ClipboardMime::Png,
       {ClipboardMime::Html, ClipboardMime::HtmlFragment, ClipboardMime::BrowserSourceUrl, ClipboardMime::Png}},
      {"text alone", {{ClipboardMime::PlainText, "plain"}}, ClipboardMime::PlainText, {ClipboardMime::PlainText}},
      {"HTML alone", {{ClipboardMime::Html, "<p>x</p>"}}, ClipboardMime::Html, {ClipboardMime::Html}},
      {"a file list", {{ClipboardMime::FileList, "file:///tmp/a.txt\r\n"}}, "", {}},
      {"text that is empty", {{ClipboardMime::PlainText, std::string("\0rest", 5)}}, "", {}},
      {"nothing", {}, "", {}},
  };
  for (const auto& c : cases) {
    Clipboard.Items.clear();
    for (const auto& [mime, bytes] : c.Offered) Clipboard.Put(mime, bytes);
    int32_t counter = 0;
    // Each clip is built straight from the clipboard and not by the manager, so the history is
    // still empty after the loop. It is a local of one pass, and the final check on the temporary
    // folder needs any file it wrote to be gone with it.
    TClipHistoryItem item(Clipboard, counter, false);
    EXPECT_EQ(item.Format(), c.Format) << c.Name;
    EXPECT_EQ(item.Failed(), c.Format.empty()) << c.Name;
    // The whole list is compared, in order, so this also shows that the other formats were
    // dropped; the loop below then checks the bytes of those that were kept.
    EXPECT_EQ(item.Formats(), c.Kept) << c.Name;
    for (const auto& [mime, bytes] : c.Offered) {
      if (item.Content().HasFormat(mime)) {
        EXPECT_EQ(item.Content().Data(mime), Clipboard.Data(mime)) << c.Name << " " << mime;
      }
    }
  }
  Clipboard.Items.clear();
  // With an empty clipboard there is nothing to paste, so the manager adds no clip instead of a
  // failed one.
  Manager->AddHistoryItem();
  EXPECT_TRUE(Manager->History().empty());
  EXPECT_TRUE(TempFiles().empty());
}

TEST_F(TClipHistoryTest, TheSixthItemOfFivePushesTheOldestOutWithItsFile) {
  for (int32_t i = 1; i <= 5; ++i) CopyText("text " + std::to_string(i));
  ASSERT_EQ(Manager->History().size(), 5u);
  // A copy of the path, because the clip it comes from leaves the list when the sixth text
  // arrives.
  const std::filesystem::path oldest = Manager->History().back()->FileName();
  ASSERT_TRUE(std::filesystem::exists(oldest));
  // parent_path only drops the separator from a path that ends in one, so with a trailing
  // separator on GetTempFolder the right side is the temporary folder itself and not the folder
  // above it.
  EXPECT_EQ(oldest.parent_path(), GetTempFolder().parent_path());
  EXPECT_EQ(FileText(oldest), "text 1");
  CopyText("text 6");
  ASSERT_EQ(Manager->History().size(), 5u);
  EXPECT_FALSE(std::filesystem::exists(oldest));
  EXPECT_EQ(Captions().front(), u"\"text 6\"");
  EXPECT_EQ(Captions().back(), u"\"text 2\"");
  EXPECT_EQ(TempFiles().size(), 5u);

  // A lowered size trims the list, a history switched off empties it, and so does command 355.
  ClipHistoryOptionsLink().SetMaxCount(2);
  // SetMaxCount trims at once, without waiting for the next copy: of texts 6 to 2 the two newest
  // stay, and the files of the other three are deleted.
  EXPECT_EQ(Captions(), (std::vector<std::u16string>{u"\"text 6\"", u"\"text 5\""}));
  EXPECT_EQ(TempFiles().size(), 2u);
  ClipHistoryOptionsLink().Clear();
  EXPECT_TRUE(Manager->History().empty());
  EXPECT_TRUE(TempFiles().empty());
}

// A size of 0 switches the history off. While the collecting query answers true a copy is skipped
// as well, although the size is 5 again by then. Skipped copies are not added later, so the third
// text stands alone.
TEST_F(TClipHistoryTest, NothingIsTakenWhileTheHistoryIsOffOrTheBankCollects) {
  Size = 0;
  CopyText("off");
  Size = 5;
  bool collecting = true;
  Manager->SetCollectingQuery([&] { return collecting; });
  CopyText("collected");
  collecting = false;
  CopyText("kept");
  EXPECT_EQ(Captions(), (std::vector<std::u16string>{u"\"kept\""}));
}

TEST_F(TClipHistoryTest, TheSizeComesFromTheOptionsByDefault) {
  // With the fixture's query removed the manager works the size out from the options: 0 while bit
  // 0x800 of Edit.Flags is clear, and General.DocsToKeep once it is set. Four texts then leave
  // three clips.
  Manager->SetHistorySizeQuery(nullptr);
  Options().General.DocsToKeep = 3;
  Options().Edit.Flags &= ~0x800u;
  EXPECT_EQ(Manager->HistorySize(), 0);
  Options().Edit.Flags |= 0x800u;
  EXPECT_EQ(Manager->HistorySize(), 3);
  for (int32_t i = 0; i < 4; ++i) CopyText("t" + std::to_string(i));
  EXPECT_EQ(Manager->History().size(), 3u);
}

TEST_F(TClipHistoryTest, AnEncryptedDocumentsCopyNeverReachesTheDisk) {
  const std::string secret = "the secret of the encrypted document";
  const std::vector<TClipboardItem> copy{{ClipboardMime::Rtf, {Rtf.begin(), Rtf.end()}},
                                         {ClipboardMime::PlainText, {secret.begin(), secret.end()}}};
  // RecordCopy must come before AddHistoryItem: it tells the manager the format of the document
  // copied from, which decides whether the clip may be written to a file. The bytes on the
  // clipboard do not show that.
  Manager->RecordCopy(copy, int32_t(TDocFormat::Encrypted));
  Clipboard.SetData(copy);
  Manager->AddHistoryItem();
  // Another program's content may follow; it stays in memory too until a copy from a document
  // that is not encrypted is recorded.
  CopyText("from elsewhere");
  ASSERT_EQ(Manager->History().size(), 2u);
  for (const auto& item : Manager->History()) {
    EXPECT_TRUE(item->InMemory());
    EXPECT_TRUE(item->FileName().empty());
  }
  EXPECT_TRUE(TempFiles().empty());
  // Only the storage differs: a clip in memory still quotes its text in the caption and gives all
  // its bytes back.
  EXPECT_EQ(Manager->History().back()->Caption(), U("\"" + secret + "\""));
  const std::vector<uint8_t> kept = Manager->History().back()->LoadData(ClipboardMime::PlainText);
  EXPECT_EQ(std::string(kept.begin(), kept.end()), secret);

  const std::vector<TClipboardItem> plainCopy{{ClipboardMime::PlainText, {'o', 'k'}}};
  Manager->RecordCopy(plainCopy, int32_t(TDocFormat::Rtf));
  Clipboard.SetData(plainCopy);
  Manager->AddHistoryItem();
  EXPECT_FALSE(Manager->History().front()->InMemory());
  // One file for three clips: the two older ones stay in memory and are not moved to disk when a
  // plain copy follows.
  EXPECT_EQ(TempFiles().size(), 1u);
}

TEST_F(TClipHistoryTest, AFileCutShortReadsAsNothing) {
  CopyText("complete text");
  const TClipHistoryItem& item = *Manager->History().front();
  // This leaves 4 of the 13 bytes. LoadData gives nothing instead of the part it could read, so a
  // paste cannot insert a fragment as if it were the whole text. A missing file is answered the
  // same way, without an exception.
  std::filesystem::resize_file(item.FileName(), 4);
  EXPECT_TRUE(item.LoadData(ClipboardMime::PlainText).empty());
  std::filesystem::remove(item.FileName());
  EXPECT_TRUE(item.LoadData(ClipboardMime::PlainText).empty());
}

TEST_F(TClipHistoryTest, TheSameContentTwiceIsNoChangeButAFileListAlwaysIs) {
  const struct {
    const char* Mime;
    std::string Bytes;
    bool Changed;
  } steps[] = {
      {ClipboardMime::PlainText, "same", true},
      {ClipboardMime::PlainText, "same", false},
      {ClipboardMime::PlainText, "other", true},
      {ClipboardMime::Rtf, "other", true},
      {ClipboardMime::FileList, "file:///a\r\n", true},
      {ClipboardMime::FileList, "file:///a\r\n", true},
      {ClipboardMime::Png, PngBytes, true},
      {ClipboardMime::Png, PngBytes, false},
  };
  // The steps build on one another, since each call compares with what the call before it saw. The
  // format counts as well as the bytes, so the word other as RTF after the same word as plain text
  // is a change.
  for (const auto& step : steps) {
    Clipboard.Items.clear();
    Clipboard.Put(step.Mime, step.Bytes);
    EXPECT_EQ(Manager->ContentChanged(), step.Changed) << step.Mime << " " << step.Bytes;
  }
}

TEST_F(TClipHistoryTest, APastedItemStandsInForTheClipboardAndMovesToTheFront) {
  CopyText("first");
  CopyText("second");
  CopyText("third");
  std::string seen;
  // With three clips, index 2 is the oldest. During the callback PastingItem gives that clip,
  // which is how paste code can read its bytes in place of the clipboard's.
  Manager->PasteHistoryItem(2, [&] {
    EXPECT_TRUE(PastingClipHistoryItem());
    const std::vector<uint8_t> bytes = Manager->PastingItem()->Content().Data(ClipboardMime::PlainText);
    seen.assign(bytes.begin(), bytes.end());
  });
  EXPECT_EQ(seen, "first");
  EXPECT_FALSE(PastingClipHistoryItem());
  EXPECT_EQ(Captions(), (std::vector<std::u16string>{u"\"first\"", u"\"third\"", u"\"second\""}));

  // A failing paste still lets the item go and moves it up.
  EXPECT_THROW(Manager->PasteHistoryItem(2, [] { throw std::runtime_error("paste failed"); }), std::runtime_error);
  EXPECT_FALSE(PastingClipHistoryItem());
  // Before this call the list was first, third, second, so index 2 meant second. The clip moves up
  // even though the exception still reaches the caller.
  EXPECT_EQ(Captions(), (std::vector<std::u16string>{u"\"second\"", u"\"first\"", u"\"third\""}));

  bool ran = false;
  // Index 3 is one past the last of the three clips. An index out of range is ignored and the
  // callback does not run.
  Manager->PasteHistoryItem(3, [&] { ran = true; });
  Manager->PasteHistoryItem(-1, [&] { ran = true; });
  EXPECT_FALSE(ran);
}

// Answers the exit question from a script and counts the questions.
class TScriptedBoxes final : public IMessageBoxes {
public:
  int32_t ShowMessageBox(const std::u16string&, int32_t, int32_t) override { return ModalResult::Ok; }
  // The message numbers pile up in Asked, while Text keeps only the wording of the latest
  // question.
  int32_t ShowOptionalMessage(const std::u16string& text, int32_t, int32_t message) override {
    Asked.push_back(message);
    Text = text;
    return Answer;
  }
  int32_t Answer = ModalResult::Yes;
  std::vector<int32_t> Asked;
  std::u16string Text;
};

TEST_F(TClipHistoryTest, AtExitTheUserDecidesAboutAnEncryptedCopyStillOnTheClipboard) {
  TScriptedBoxes boxes;
  // The boxes are a local of this test, so the registration has to be undone before the test
  // returns, as its last line does.
  SetMessageBoxes(&boxes);
  const std::vector<TClipboardItem> copy{{ClipboardMime::PlainText, {'s', 'e', 'c'}}};
  const auto copyFrom = [&](TDocFormat format) {
    // Recording the same bytes that go on the clipboard lets the manager tell later whether its
    // own copy is still there.
    Manager->RecordCopy(copy, int32_t(format));
    Clipboard.SetData(copy);
  };
  const struct {
    const char* Name;
    TDocFormat Format;
    bool ReplacedByOtherProgram;
    int32_t Answer;
    bool Closes;
    bool Asked;
    bool Emptied;
  } cases[] = {
      {"Yes leaves the copy", TDocFormat::Encrypted, false, ModalResult::Yes, true, true, false},
      {"No empties the clipboard", TDocFormat::Encrypted, false, ModalResult::No, true, true, true},
      {"Cancel keeps the program open", TDocFormat::Encrypted, false, ModalResult::Cancel, false, true, false},
      {"another program's content", TDocFormat::Encrypted, true, ModalResult::No, true, false, false},
      {"a plain document's copy", TDocFormat::Rtf, false, ModalResult::No, true, false, false},
  };
  for (const auto& c : cases) {
    copyFrom(c.Format);
    if (c.ReplacedByOtherProgram) {
      Clipboard.Items.clear();
      // The same length as the recorded copy, with only the last byte different: a comparison by
      // size would take it for the encrypted copy and ask.
      Clipboard.Put(ClipboardMime::PlainText, "sed");
    }
    boxes.Asked.clear();
    boxes.Answer = c.Answer;
    // The result says whether the program may close. Yes and No both allow it, No after emptying
    // the clipboard; Cancel gives false and leaves the copy in place. When no question is asked,
    // Answer has no effect.
    EXPECT_EQ(Manager->ConfirmEncryptedCopyAtExit(), c.Closes) << c.Name;
    EXPECT_EQ(!boxes.Asked.empty(), c.Asked) << c.Name;
    EXPECT_EQ(Clipboard.Items.empty(), c.Emptied) << c.Name;
  }
  // Text still holds the question from the Cancel case, as the two cases after it ask nothing.
  // Only the first 34 characters are compared.
  EXPECT_EQ(boxes.Text.substr(0, 34), u"The Windows clipboard contains unc");

  // The copies' web-page folder goes at exit only once nothing is left in it for a paste.
  const std::filesystem::path htmlClips = GetTempFolder() / "HtmlClip";
  std::filesystem::create_directories(htmlClips);
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before the manager looks at the folder.
  std::ofstream(htmlClips / "picture.png") << "x";
  copyFrom(TDocFormat::Rtf);
  EXPECT_TRUE(Manager->ConfirmEncryptedCopyAtExit());
  EXPECT_TRUE(std::filesystem::exists(htmlClips / "picture.png"));
  std::filesystem::remove(htmlClips / "picture.png");
  EXPECT_TRUE(Manager->ConfirmEncryptedCopyAtExit());
  EXPECT_FALSE(std::filesystem::exists(htmlClips));
  SetMessageBoxes(nullptr);
}

// The paste command while an item is being pasted: the item's data goes in, not the clipboard's.
class TClipHistoryPasteTest : public TClipHistoryTest {
protected:
  // The paste command finds its readers and bodies through global registrations, made here once
  // the history fixture has built its manager. The bodies get the address of the same fake
  // clipboard that the history uses.
  void SetUp() override {
    TClipHistoryTest::SetUp();
    BeginRtfLoading(Fonts, &Boxes, true);
    RegisterDocReaders();
    RegisterPasteBodies(&Clipboard);
  }
  void TearDown() override {
    // What SetUp registered is withdrawn before the base fixture is torn down: the registrations
    // would outlive the test, but the fonts, boxes and clipboard they were given do not.
    for (uint8_t type : {otPasteFragment, otMoveOrCopyFragment}) RegisterOperationBody(type, nullptr);
    SetPasteBody(nullptr);
    SetPasteHost(nullptr);
    for (const TDocFormat format : {TDocFormat::Text, TDocFormat::Write}) SetDocReader(format, nullptr);
    EndRtfLoading();
    TClipHistoryTest::TearDown();
  }

  void RunPaste(TDoc& doc) {
    TPasteData data;
    data.Command = PasteMode::Paste;
    // The parameters carry the address of a local, so the operation must be finished with it when
    // PerformOperation returns.
    doc.PerformOperation(otPasteFragment, TOperationParams{&data});
  }

  // The main story's characters without the codes below 32.
  std::string MainText(TDoc& doc) {
    std::string text;
    // StoryLastPar is the index of the last paragraph and not one past it, so the loop includes
    // it.
    for (int32_t p = doc.StoryFirstPar(0); p <= doc.StoryLastPar(0); ++p) {
      const TMemory& plain = doc.Par(p).Plain();
      for (int32_t i = 0; i < plain.Count(); ++i)
        if (plain.Data()[i] >= 32) text += char(plain.Data()[i]);
    }
    return text;
  }

  TFixtureFontSystem Fonts;
  TQuietBoxes Boxes;
  TFakeLayoutUpdate Layout;
  TTableBuilder Tables;
  TFakeEditingServices Services;
};

TEST_F(TClipHistoryPasteTest, PastingAnItemInsertsItsDataAndLeavesTheClipboardAlone) {
  auto doc = Tables.Build("ab\n");
  doc->SetState(EditState::Hidden, false);
  doc->Caret() = TDocPos{0, 1, 0, 0};
  Clipboard.Items.clear();
  Clipboard.Put(ClipboardMime::Rtf, Rtf);
  Clipboard.Put(ClipboardMime::PlainText, "Rich");
  Manager->AddHistoryItem();
  CopyText("now");
  // Copying a second text moved the rich clip from index 0 to 1. The caret stands between a and b,
  // so the clip's text lands there.
  Manager->PasteHistoryItem(1, [&] { RunPaste(*doc); });
  EXPECT_EQ(MainText(*doc), "aRichb");
  EXPECT_EQ(Clipboard.Text(ClipboardMime::PlainText), "now");
  EXPECT_EQ(Captions().front(), u"\"Rich\"");
  // Without an item being pasted, the same command reads the clipboard again.
  RunPaste(*doc);
  // The first paste left the caret after Rich, so the clipboard's text goes in before b.
  EXPECT_EQ(MainText(*doc), "aRichnowb");

  // An item whose file has gone pastes nothing.
  std::filesystem::remove(Manager->History().back()->FileName());
  // The rich clip moved to the front, so index 1 holds the same text as the clipboard. The
  // unchanged document therefore also shows that a paste does not fall back to the clipboard when
  // the clip's file is missing.
  const std::string before = MainText(*doc);
  Manager->PasteHistoryItem(1, [&] { RunPaste(*doc); });
  EXPECT_EQ(MainText(*doc), before);
}

}  // namespace
}  // namespace tessarin::test
