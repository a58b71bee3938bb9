/*
 * Drives LoadDocument from format detection to a finished document, with scripted message boxes, a
 * file layer that can be told to fail and a host that logs its calls. A test registers readers
 * with SetDocReader, queues answers, writes a scratch file and loads it into a TDoc, then compares
 * the document, the questions asked and the results written back into Options. Several tests load
 * one file more than once, so a document holding its lock has to give it up first. The format
 * numbers 0, 2 and 6 stand for RTF, DOCX and plain text.
 */
#include "document/io/TDocLoader.h"

#include <gtest/gtest.h>

#include <string>

#include "document/io/ContainerBuilders.h"
#include "document/io/LoadFakes.h"
#include "document/model/UndoTestHelpers.h"
#include "document/model/TField.h"
#include "foundation/Errors.h"

namespace tessarin::test {
namespace {

class TDocLoaderTest : public TLoadTest {
protected:
  // Registers a reader that reads lines and records which format it ran for.
  void UseLineReader(TDocFormat format) {
    // The lambda holds this, so it must not run after the fixture is gone. A later SetDocReader
    // for the same format replaces it, which some tests rely on.
    SetDocReader(format, [this, format](TLoadContext& context) {
      ReadFor.push_back(int32_t(format));
      SeenFormat = context.Format;
      return ReadLinesAsParagraphs(context);
    });
  }
  void UseAllLineReaders() {
    for (int32_t format = 0; format < DocFormatCount; ++format) UseLineReader(TDocFormat(format));
  }

  // Format numbers in the order the line readers ran. Loads in one test add to it, so looping
  // tests that expect a single entry clear it first.
  std::vector<int32_t> ReadFor;
  int32_t SeenFormat = -2;
};

TEST_F(TDocLoaderTest, DetectsTheFormatAndRunsItsReader) {
  UseAllLineReaders();
  const struct {
    const char* name;
    std::string content;
    // Content outranks the extension when Load is given no format: c.doc holds a DOCX archive and
    // gives 2, and the empty d.wri gives 6, plain text.
    int32_t format;
  } cases[] = {{"a.rtf", "{\\rtf1 x}\n", 0}, {"b.txt", "words\n", 6}, {"c.doc", DocxArchive(), 2},
               {"d.wri", std::string(), 6}};
  for (const auto& c : cases) {
    TDoc doc(true);
    ReadFor.clear();
    ASSERT_TRUE(Load(doc, File(c.name, c.content))) << c.name;
    EXPECT_EQ(Options.Format, c.format) << c.name;
    EXPECT_EQ(int32_t(doc.Format()), c.format) << c.name;
    EXPECT_EQ(ReadFor, std::vector<int32_t>{c.format}) << c.name;
    EXPECT_EQ(doc.FileName(), Scratch.Path() / "docs" / c.name);
  }
  EXPECT_TRUE(Boxes.Asked.empty());
}

TEST_F(TDocLoaderTest, WrongExtensionAsksAndYesReadsTheRealFormat) {
  UseAllLineReaders();
  const auto file = File("letter.rtf", DocxArchive());
  TDoc doc(true);
  Boxes.Answers = {ModalResult::Yes};
  ASSERT_TRUE(Load(doc, file, 0));
  // Gives up the lock taken by the load. Otherwise the next document would meet a file in use and
  // be asked about a copy instead.
  doc.CloseFileHandle();
  EXPECT_EQ(Options.Format, 2);
  ASSERT_EQ(Boxes.Asked.size(), 1u);
  EXPECT_EQ(Boxes.Asked[0].Text, "File \"" + file.string() +
                                     "\" is not a valid file in format \"Rich Text Format\". Attempt to detect real "
                                     "format of the file?");
  EXPECT_EQ(Boxes.Asked[0].Kind, MessageKind::Warning);
  EXPECT_EQ(Boxes.Asked[0].ButtonsOrMessage, MessageButtons::YesNo);

  TDoc refused(true);
  Boxes.Answers = {ModalResult::No};
  EXPECT_FALSE(Load(refused, file, 0));
  EXPECT_EQ(Options.Format, -1);

  TDoc silent(true);
  silent.SetState(LoadState::FailOnWrongFormat, true);
  EXPECT_FALSE(Load(silent, file, 0));
  EXPECT_EQ(Boxes.Asked.size(), 2u) << "no question with fail-on-wrong-format";
  EXPECT_EQ(ReadFor, std::vector<int32_t>{2});
  EXPECT_TRUE(TempFilesLeft().empty());
}

// With no reader registered, detection still has to find the right format, since the error text
// names it; the load then fails and keeps no lock on the file.
TEST_F(TDocLoaderTest, FormatsWithoutReaderAreRefusedClearly) {
  const struct {
    const char* name;
    std::string content;
    const char* formatName;
  } cases[] = {{"a.docx", DocxArchive(), "MS Word DOCX"},
               {"b.odt", OdtArchive(), "OpenDocument ODF"},
               {"c.doc", CompoundFile(u"WordDocument", WordFib(0xA5EC, 193, 1536)), "MS Word DOC"}};
  for (const auto& c : cases) {
    TDoc doc(true);
    Boxes.Asked.clear();
    Boxes.Answers = {ModalResult::Ok};
    const auto file = File(c.name, c.content);
    EXPECT_FALSE(Load(doc, file)) << c.name;
    EXPECT_EQ(Options.Format, -1);
    ASSERT_EQ(Boxes.Asked.size(), 1u) << c.name;
    EXPECT_EQ(Boxes.Asked[0].Text, "File \"" + file.string() + "\" cannot be opened yet: reading documents in format \"" +
                                       c.formatName + "\" is not available in this version.");
    EXPECT_EQ(Boxes.Asked[0].Kind, MessageKind::Error);
    EXPECT_FALSE(doc.HasFileLock());
  }
  EXPECT_TRUE(ReadFor.empty());
}

TEST_F(TDocLoaderTest, OwnFileStaysLockedAndASecondOpenReadsAWorkingCopy) {
  UseLineReader(TDocFormat::Text);
  const auto file = File("held.txt", "first\nsecond\n");
  TDoc first(true);
  ASSERT_TRUE(Load(first, file));
  EXPECT_TRUE(first.HasFileLock());
  EXPECT_EQ(first.Props().FileSize, 13);

  // The first document's lock keeps a second one out, as another program's would.
  TDoc second(true);
  Boxes.Answers = {ModalResult::Yes};
  ASSERT_TRUE(Load(second, file));
  ASSERT_EQ(Boxes.Asked.size(), 1u);
  EXPECT_TRUE(Boxes.Asked[0].Optional);
  EXPECT_EQ(Boxes.Asked[0].ButtonsOrMessage, OptionalMessage::FileInUseMakeCopy);
  EXPECT_EQ(Boxes.Asked[0].Text, "File \"" + file.string() + "\" is used by another program. Make a copy?");
  EXPECT_TRUE(second.HasState(LoadState::OpenedThroughWorkingCopy));
  EXPECT_FALSE(second.HasFileLock());
  // A document read through a copy keeps the original name but neither its lock nor its size: 0
  // here, against the 6 + 7 = 13 bytes of the first document.
  EXPECT_EQ(second.Props().FileSize, 0);
  EXPECT_EQ(second.FileName(), file);
  // PlainText shows a paragraph mark as | and, further down, a section break as #.
  EXPECT_EQ(PlainText(second.Par(1)), "second|");
  ASSERT_EQ(Files.Copies.size(), 1u);
  EXPECT_EQ(Files.Copies[0].parent_path(), GetTempFolder().parent_path()) << "copies go to the private folder";
  EXPECT_TRUE(TempFilesLeft().empty()) << "the working copy is gone after the load";

  first.CloseFileHandle();
  TDoc third(true);
  ASSERT_TRUE(Load(third, file));
  EXPECT_TRUE(third.HasFileLock());
}

TEST_F(TDocLoaderTest, FileInUseCanBeRefusedOrCopiedWithoutAsking) {
  UseLineReader(TDocFormat::Text);
  const auto file = File("used.txt", "text\n");
  Files.Locked.insert(file);
  TDoc refused(true);
  Boxes.Answers = {ModalResult::No};
  EXPECT_FALSE(Load(refused, file));
  EXPECT_TRUE(Files.Copies.empty());

  // Each pass turns on one of two conditions and turns off the other: first QuietOpen, then
  // Host.Inserting. Either alone has to lead straight to the working copy.
  for (const bool quietFlag : {true, false}) {
    TDoc quiet(true);
    quiet.SetState(LoadState::QuietOpen, quietFlag);
    Host.Inserting = !quietFlag;
    const size_t asked = Boxes.Asked.size();
    ASSERT_TRUE(Load(quiet, file));
    EXPECT_EQ(Boxes.Asked.size(), asked);
    EXPECT_TRUE(quiet.HasState(LoadState::OpenedThroughWorkingCopy));
  }
  EXPECT_TRUE(TempFilesLeft().empty());
}

TEST_F(TDocLoaderTest, FailedCopyOffersRetryAndCancelLeavesNothingBehind) {
  UseLineReader(TDocFormat::Text);
  const auto file = File("used.txt", "text\n");
  Files.Locked.insert(file);
  Files.FailedCopies = 1;
  TDoc retried(true);
  // Yes agrees to the copy, Retry answers the failed copy, and the last Yes is there should the
  // retry bring the in-use question up again.
  Boxes.Answers = {ModalResult::Yes, ModalResult::Retry, ModalResult::Yes};
  ASSERT_TRUE(Load(retried, file));
  EXPECT_EQ(Boxes.Asked[1].Text, "Error making a copy of file \"" + file.string() + "\".");
  EXPECT_EQ(Boxes.Asked[1].ButtonsOrMessage, MessageButtons::RetryCancel);
  EXPECT_EQ(Files.Copies.size(), 2u);

  Files.FailedCopies = 1;
  TDoc cancelled(true);
  Boxes.Answers = {ModalResult::Yes, ModalResult::Cancel};
  EXPECT_FALSE(Load(cancelled, file));
  EXPECT_TRUE(TempFilesLeft().empty());
}

TEST_F(TDocLoaderTest, AccessDeniedFallsBackToReadingOnly) {
  UseLineReader(TDocFormat::Text);
  const auto file = File("locked.txt", "text\n");
  // Denied refuses the read-write open but lets a read-only one through, so the second try
  // recorded in Opens succeeds. The document is then marked read-only and holds no lock.
  Files.Denied.insert(file);
  TDoc doc(true);
  ASSERT_TRUE(Load(doc, file));
  EXPECT_TRUE(doc.HasState(LoadState::OpenedReadOnly));
  EXPECT_FALSE(doc.HasFileLock());
  EXPECT_EQ(Files.Opens, (std::vector<std::string>{"locked.txt rw", "locked.txt r"}));

  Host.ReadOnlyRequested = true;
  Files.Denied.clear();
  TDoc chosen(true);
  ASSERT_TRUE(Load(chosen, file));
  EXPECT_TRUE(chosen.HasState(LoadState::OpenedReadOnly));
  EXPECT_FALSE(chosen.HasFileLock());
}

TEST_F(TDocLoaderTest, UnopenableFileOffersRetryUntilCancelled) {
  UseLineReader(TDocFormat::Text);
  // The path is put together but no file is written, so opening fails. Retry tries once more,
  // which makes two questions before Cancel ends the load.
  const auto missing = Scratch.Path() / "docs" / "missing.txt";
  TDoc doc(true);
  Boxes.Answers = {ModalResult::Retry, ModalResult::Cancel};
  EXPECT_FALSE(Load(doc, missing));
  ASSERT_EQ(Boxes.Asked.size(), 2u);
  EXPECT_EQ(Boxes.Asked[0].Text, "Cannot open file \"" + missing.string() + "\".");
  EXPECT_EQ(Options.Format, -1);

  Files.Failing.insert(missing);
  TDoc failing(true);
  Boxes.Answers = {ModalResult::Cancel};
  EXPECT_FALSE(Load(failing, missing));
}

TEST_F(TDocLoaderTest, FinalMarkIsRepairedOrCountedAsMissing) {
  UseLineReader(TDocFormat::Text);
  // The last line has no line end, so the reader leaves its paragraph open. The document has 2
  // paragraphs while Options.ParCount is 1, since an open paragraph is not counted.
  const auto file = File("open.txt", "one\ntwo");
  TDoc plain(true);
  ASSERT_TRUE(Load(plain, file));
  plain.CloseFileHandle();
  EXPECT_EQ(plain.ParCount(), 2);
  EXPECT_EQ(PlainText(plain.Par(1)), "two");
  EXPECT_EQ(Options.ParCount, 1) << "the paragraph without mark is not counted";

  TDoc repaired(true);
  repaired.SetState(LoadState::RepairTrailingStructure, true);
  ASSERT_TRUE(Load(repaired, file));
  EXPECT_EQ(PlainText(repaired.Par(1)), "two|");
  EXPECT_EQ(Options.ParCount, 2);
  const TMemory& content = repaired.Par(1).Content();
  ASSERT_GE(content.Count(), TagSize);
  EXPECT_EQ(TagKind(content.Data() + content.Count() - TagSize), TagKinds::SpecialChar);
  EXPECT_EQ(TagValue(content.Data() + content.Count() - TagSize), PlainCode::ParEnd);

  // An empty paragraph started after the last mark is dropped, and nothing is added.
  TDoc closed(true);
  closed.SetState(LoadState::RepairTrailingStructure, true);
  ASSERT_TRUE(Load(closed, File("closed.txt", "one\ntwo\n")));
  EXPECT_EQ(closed.ParCount(), 2);
  EXPECT_EQ(PlainText(closed.Par(1)), "two|");
  EXPECT_EQ(Options.ParCount, 2);
}

TEST_F(TDocLoaderTest, TrailingSectionBreakBecomesTheFinalMark) {
  // Builds a paragraph that ends in a section break instead of a paragraph mark. The break is a
  // tag in Content but a single byte in Plain, so both have to be appended together, and the tag
  // refers to the section inserted for it.
  SetDocReader(TDocFormat::Rtf, [](TLoadContext& context) {
    TPar& par = *context.CurrentPar;
    par.Content().AppendString("end");
    par.Plain().AppendString("end");
    TSection& section = context.Doc.InsertSection(0);
    AppendTag(par.Content(), TagKinds::SectionBreak, section.TagRef());
    par.Plain().AppendByte(PlainCode::SectionBreak);
    // Puts the cursor at the fill level, so the buffer counts as read although this reader took
    // nothing from it.
    context.Buffer.SetCursor(context.Buffer.FillLevel());
    return true;
  });
  const auto file = File("sect.rtf", "{\\rtf1}");
  TDoc kept(true);
  ASSERT_TRUE(Load(kept, file));
  kept.CloseFileHandle();
  EXPECT_EQ(PlainText(kept.Par(0)), "end#");
  EXPECT_EQ(Options.ParCount, 1) << "a section break ends the paragraph";

  TDoc repaired(true);
  repaired.SetState(LoadState::RepairTrailingStructure, true);
  ASSERT_TRUE(Load(repaired, file));
  EXPECT_EQ(PlainText(repaired.Par(0)), "end|");
  EXPECT_EQ(repaired.Par(0).Content().Count(), 3 + TagSize);
  EXPECT_EQ(repaired.SectionCount(), 1) << "the section of the removed break leaves";
}

TEST_F(TDocLoaderTest, PastedFragmentLosesItsFinalMark) {
  UseLineReader(TDocFormat::Rtf);
  // With Paste set the final mark is taken away: the 9 characters of the line stay, and the
  // paragraph, now without its mark, is not counted.
  Host.Paste = true;
  TDoc doc(true);
  ASSERT_TRUE(Load(doc, File("clip.rtf", "{\\rtf1 a}\n")));
  EXPECT_EQ(PlainText(doc.Par(0)), "{\\rtf1 a}");
  EXPECT_EQ(doc.Par(0).Content().Count(), 9);
  EXPECT_EQ(Options.ParCount, 0);
}

TEST_F(TDocLoaderTest, RemovedMarksLeaveFieldEndsBehindThemInPlace) {
  // A field that ends behind the final mark: taking the mark away must not take its end.
  SetDocReader(TDocFormat::Rtf, [](TLoadContext& context) {
    TField& field = context.Doc.AddField(std::make_unique<TField>());
    TPar& par = *context.CurrentPar;
    // Content becomes field start, letter, paragraph mark, field end: 3 * TagSize + 1 bytes. Plain
    // gets a byte for the letter and the mark but none for the field tags. Cutting Content off at
    // the mark would lose the field end.
    AppendTag(par.Content(), TagKinds::FieldStart, field.TagRef());
    par.Content().AppendString("a");
    par.Plain().AppendString("a");
    AppendTag(par.Content(), TagKinds::SpecialChar, PlainCode::ParEnd);
    par.Plain().AppendByte(PlainCode::ParEnd);
    AppendTag(par.Content(), TagKinds::FieldEnd, field.TagRef());
    context.Buffer.SetCursor(context.Buffer.FillLevel());
    return true;
  });
  Host.Paste = true;
  TDoc doc(true);
  ASSERT_TRUE(Load(doc, File("field.rtf", "{\\rtf1}")));
  const TMemory& content = doc.Par(0).Content();
  // One tag less than the reader wrote. The field end moves up from 2 * TagSize + 1 to TagSize +
  // 1, directly behind the letter.
  ASSERT_EQ(content.Count(), 2 * TagSize + 1);
  EXPECT_EQ(TagKind(content.Data()), TagKinds::FieldStart);
  EXPECT_EQ(TagKind(content.Data() + TagSize + 1), TagKinds::FieldEnd);
  EXPECT_EQ(PlainText(doc.Par(0)), "a");
}

TEST_F(TDocLoaderTest, MemorySourceIsReadAsGivenWithoutQuestions) {
  UseAllLineReaders();
  const std::string bytes("\x01\x02 not rtf at all\n", 18);
  const struct {
    // The bytes are neither RTF nor DOCX, yet formats 0 and 2 are read as given, so no detection
    // overrules the caller. Format 9 falls back to 6, plain text.
    int32_t format;
    int32_t read;
  } cases[] = {{0, 0}, {2, 2}, {6, 6}, {9, 6}};
  for (const auto& c : cases) {
    TDoc doc(true);
    ReadFor.clear();
    // Starts fresh because a load writes Format and ParCount back; a 1 left by the case before
    // could hide a count that was not set.
    Options = {};
    Options.Source = DocSource::Memory;
    Options.Data = reinterpret_cast<const uint8_t*>(bytes.data());
    Options.DataSize = int32_t(bytes.size());
    Options.Format = c.format;
    ASSERT_TRUE(LoadDocument(doc, Options)) << c.format;
    EXPECT_EQ(ReadFor, std::vector<int32_t>{c.read});
    EXPECT_EQ(Options.Format, c.read);
    EXPECT_EQ(Options.ParCount, 1);
    EXPECT_TRUE(doc.FileName().empty());
  }
  EXPECT_TRUE(Boxes.Asked.empty());
  for (const std::string& entry : Host.Log) EXPECT_EQ(entry, "clear") << "no progress for memory";
  EXPECT_TRUE(Files.Opens.empty());
}

TEST_F(TDocLoaderTest, BinaryFileAsksBeforeOpeningAsPlainText) {
  UseLineReader(TDocFormat::Text);
  const auto binary = File("data.bin", std::string("ab\x02\x03", 4));
  TDoc refused(true);
  Boxes.Answers = {ModalResult::No};
  EXPECT_FALSE(Load(refused, binary));
  ASSERT_EQ(Boxes.Asked.size(), 1u);
  EXPECT_TRUE(Boxes.Asked[0].Optional);
  EXPECT_EQ(Boxes.Asked[0].ButtonsOrMessage, OptionalMessage::OpenAsPlainText);
  EXPECT_EQ(Boxes.Asked[0].Text,
            "File \"" + binary.string() +
                "\" does not seem to be a valid text document in any of the formats supported by Tessarin. Would you "
                "still like to open it in Tessarin as a plain text document?");

  TDoc accepted(true);
  Boxes.Answers = {ModalResult::Yes};
  EXPECT_TRUE(Load(accepted, binary));
  accepted.CloseFileHandle();

  // No answer is queued for the two loads from here on: a question would raise the count checked
  // at the end above the 2 from refused and accepted.
  TDoc unchecked(true);
  unchecked.SetState(LoadState::NoPlausibilityCheck, true);
  EXPECT_TRUE(Load(unchecked, binary));
  unchecked.CloseFileHandle();

  Host.PasteFragment = true;
  TDoc pasted(true);
  EXPECT_FALSE(Load(pasted, binary));
  EXPECT_EQ(Boxes.Asked.size(), 2u) << "a pasted fragment is refused without a question";
  EXPECT_TRUE(TempFilesLeft().empty());
}

TEST_F(TDocLoaderTest, StoryParagraphsFollowTheMainText) {
  SetDocReader(TDocFormat::Text, [](TLoadContext& context) {
    ReadLinesAsParagraphs(context);
    // Adds one ended paragraph to each of two stories. Options.ParCount still comes out as 1, so
    // it counts the main text alone, while StoryCount tells the stories apart.
    for (int32_t story : {Story::HeadersFooters, Story::Footnotes}) {
      TParPtr par = NewPar(&context.Doc);
      par->Plain().AppendByte(PlainCode::ParEnd);
      AppendTag(par->Content(), TagKinds::SpecialChar, PlainCode::ParEnd);
      context.AddStoryPar(story, std::move(par));
    }
    return true;
  });
  TDoc doc(true);
  ASSERT_TRUE(Load(doc, File("notes.txt", "main\n")));
  EXPECT_EQ(doc.StoryCount(Story::Main), 1);
  EXPECT_EQ(doc.StoryCount(Story::Footnotes), 1);
  EXPECT_EQ(doc.StoryCount(Story::Endnotes), 0);
  EXPECT_EQ(doc.StoryCount(Story::HeadersFooters), 1);
  EXPECT_EQ(Options.ParCount, 1);
}

TEST_F(TDocLoaderTest, ReaderFailureLoadsNothingAndCleansUp) {
  const auto file = File("bad.rtf", "{\\rtf1 broken");
  // Marked in use so that the loads below go through a working copy; otherwise there would be no
  // temporary file whose removal could be checked.
  Files.Locked.insert(file);
  SetDocReader(TDocFormat::Rtf, [](TLoadContext&) { return false; });
  TDoc failed(true);
  Boxes.Answers = {ModalResult::Yes};
  EXPECT_FALSE(Load(failed, file));
  EXPECT_EQ(Options.Format, -1);
  EXPECT_FALSE(failed.HasFileLock());
  EXPECT_TRUE(TempFilesLeft().empty());

  SetDocReader(TDocFormat::Rtf, [](TLoadContext& context) -> bool {
    // The load catches a reader error and shows it as an error message, which is why Ok is queued
    // after the Yes for the copy. The abort further down is caught too and also returns false.
    throw TReaderError("Damaged RTF at byte 7.", context.Buffer.Position() + 7);
  });
  TDoc damaged(true);
  Boxes.Answers = {ModalResult::Yes, ModalResult::Ok};
  EXPECT_FALSE(Load(damaged, file));
  EXPECT_EQ(Boxes.Asked.back().Kind, MessageKind::Error);
  EXPECT_TRUE(TempFilesLeft().empty());

  SetDocReader(TDocFormat::Rtf, [](TLoadContext&) -> bool { throw TAbort(); });
  TDoc cancelled(true);
  Boxes.Answers = {ModalResult::Yes};
  EXPECT_FALSE(Load(cancelled, file));
  // Depth back at 0 shows that state entered for the load is undone both when the reader returns
  // false and when it throws.
  EXPECT_EQ(failed.State().Depth(), 0);
  EXPECT_EQ(cancelled.State().Depth(), 0);
  EXPECT_FALSE(cancelled.HasState(LoadState::Loading));
}

TEST_F(TDocLoaderTest, ShowsProgressWhileLoadingAFile) {
  UseLineReader(TDocFormat::Text);
  const std::string text(70000, 'x');
  TDoc doc(true);
  ASSERT_TRUE(Load(doc, File("long.txt", text)));
  ASSERT_GE(Host.Log.size(), 2u);
  EXPECT_EQ(Host.Log.front(), "begin 70000 Loading document \"long.txt\" ...");
  EXPECT_EQ(Host.Log.back(), "end");
  // The first fill takes 65536 bytes. The reader asks for more with 31 unread, which are carried
  // over, so the second fill starts at 65505 and holds 31 + 4464 bytes.
  EXPECT_EQ(Host.Positions, (std::vector<int64_t>{0, 65536 - 31})) << "the second fill reads the rest whole";

  Host.Log.clear();
  Host.Silent = true;
  TDoc quiet(true);
  ASSERT_TRUE(Load(quiet, File("short.txt", "x\n")));
  EXPECT_TRUE(Host.Log.empty());
}

// Every load keeps a progress shown before it and gives it back at its end, after its own
// progress or message; a silent load touches neither.
TEST_F(TDocLoaderTest, ALoadGivesBackTheProgressShownBeforeIt) {
  UseLineReader(TDocFormat::Text);
  UseLineReader(TDocFormat::Rtf);
  Host.LogNesting = true;
  const std::string bytes = "{\\rtf1 x}\n";
  const struct {
    const char* name;
    bool memory, silent;
    // The order shows the nesting: save comes first and restore last, with the load's own entries
    // between them. A memory load has no begin or end, and a silent one logs nothing.
    std::vector<std::string> log;
  } cases[] = {
      {"file", false, false, {"save", "begin 10 Loading document \"a.rtf\" ...", "clear", "end", "restore"}},
      {"memory", true, false, {"save", "clear", "restore"}},
      {"silent", false, true, {}},
  };
  for (const auto& c : cases) {
    Host.Log.clear();
    Host.Silent = c.silent;
    TDoc doc(true);
    if (c.memory) {
      Options = {};
      Options.Source = DocSource::Memory;
      Options.Data = reinterpret_cast<const uint8_t*>(bytes.data());
      Options.DataSize = int32_t(bytes.size());
      Options.Format = int32_t(TDocFormat::Rtf);
      ASSERT_TRUE(LoadDocument(doc, Options)) << c.name;
    } else {
      ASSERT_TRUE(Load(doc, File("a.rtf", bytes))) << c.name;
    }
    EXPECT_EQ(Host.Log, c.log) << c.name;
  }
  // A load that fails gives it back too.
  Host.Log.clear();
  // The last case left Silent on, under which the log would stay empty.
  Host.Silent = false;
  SetDocReader(TDocFormat::Rtf, [](TLoadContext&) -> bool { throw TAbort(); });
  TDoc failed(true);
  EXPECT_FALSE(Load(failed, File("b.rtf", bytes)));
  ASSERT_FALSE(Host.Log.empty());
  EXPECT_EQ(Host.Log.front(), "save");
  EXPECT_EQ(Host.Log.back(), "restore");
}

TEST_F(TDocLoaderTest, TextAndWriteTakeTheirTemplate) {
  UseLineReader(TDocFormat::Text);
  TDoc model(true);
  model.View().SetZoomState({150, 0});
  Host.Template = &model;
  TDoc* seen = nullptr;
  // Replaces the line reader set above to catch the template handed to the reader; seen is
  // captured by reference, so it has to live through the load.
  SetDocReader(TDocFormat::Text, [&seen](TLoadContext& context) {
    seen = context.TemplateDoc;
    return ReadLinesAsParagraphs(context);
  });
  TDoc doc(true);
  ASSERT_TRUE(Load(doc, File("t.txt", "x\n")));
  EXPECT_EQ(Host.TemplateAsked, std::vector<int32_t>{6});
  EXPECT_EQ(seen, &model);
  EXPECT_EQ(doc.View().Zoom(), 150);

  UseLineReader(TDocFormat::Rtf);
  TDoc rtf(true);
  ASSERT_TRUE(Load(rtf, File("r.rtf", "{\\rtf1}")));
  EXPECT_EQ(Host.TemplateAsked.size(), 1u) << "only Write and plain text use a template";
}

TEST_F(TDocLoaderTest, CaretFromTheFileIsKeptInsideTheText) {
  SetDocReader(TDocFormat::Text, [](TLoadContext& context) {
    ReadLinesAsParagraphs(context);
    // Paragraph 1 is "two", so offset 99 lies beyond it and is brought back to 3, behind the last
    // letter and before the mark.
    context.Caret = {1, 99};
    return true;
  });
  const auto file = File("caret.txt", "one\ntwo\n");
  TDoc kept(true);
  // With this state the caret given by the reader is kept; without it, as in the second load, the
  // caret goes to the start.
  kept.SetState(LoadState::VizariVeva, true);
  ASSERT_TRUE(Load(kept, file));
  kept.CloseFileHandle();
  EXPECT_EQ(kept.Caret().Par, 1);
  EXPECT_EQ(kept.Caret().Offset, 3);

  TDoc reset(true);
  ASSERT_TRUE(Load(reset, file));
  EXPECT_EQ(reset.Caret().Par, 0);
  EXPECT_EQ(reset.Caret().Offset, 0);
}

TEST_F(TDocLoaderTest, HiddenDocumentEndsReadyForLayoutWithoutWindow) {
  UseLineReader(TDocFormat::Text);
  TDoc doc(true);
  // Set before the load, which has to keep the 150 and work it into the pixel measures even though
  // the document has no window.
  doc.View().SetZoomState({150, ZoomModes::Percent});
  ASSERT_TRUE(Load(doc, File("ready.txt", "one\ntwo\n")));
  doc.CloseFileHandle();
  EXPECT_EQ(doc.PageCount(), 0);
  EXPECT_FALSE(doc.HasState(DocState::PaginationComplete));
  EXPECT_TRUE(doc.HasState(DocState::Hidden)) << "no page arrangement";
  EXPECT_EQ(doc.View().Zoom(), 150);
  EXPECT_EQ(doc.View().ZoomedPixelsPerInchY(), ScreenLogPixels * 150 / 100) << "the zoom is applied";
  EXPECT_GT(doc.View().PageMetrics().PageWidth, 0) << "the page metrics are computed";
}

// A window for tests without a screen. It deletes itself on detaching, so it has to be created on
// the heap, and its owner must give up the pointer without deleting it again.
class TNoScreenWindow final : public IDocWindow {
public:
  void DetachAndClose() override { delete this; }
};

class TNoScreenWindows final : public IDocWindowFactory {
public:
  std::unique_ptr<IDocWindow> CreateDocWindow(TDoc&) override { return std::make_unique<TNoScreenWindow>(); }
};

TEST_F(TDocLoaderTest, ShownDocumentGetsItsListsNumberedAndItsPageParametersChecked) {
  SetDocReader(TDocFormat::Text, [](TLoadContext& context) {
    context.Doc.Section(0).PageParams.PageWidth = 100;  // narrower than any page
    return ReadLinesAsParagraphs(context);
  });
  // Declared outside the block below because DocServices keeps a pointer to it: the document is
  // destroyed first, then the services are reset, and the factory goes last.
  TNoScreenWindows windows;
  DocServices().Windows = &windows;
  {
    TDoc doc(false);
    doc.SetState(DocState::FreeWindowAtOnce, true);
    doc.SetState(LoadState::KeepView, true);
    // Set by hand, so that finding it cleared afterwards shows the load dealt with the lists.
    doc.SetState(EditState::ListsDirty, true);
    ASSERT_TRUE(Load(doc, File("shown.txt", "one\n")));
    doc.CloseFileHandle();
    EXPECT_FALSE(doc.HasState(EditState::ListsDirty)) << "the lists are numbered";
    EXPECT_EQ(doc.Section(0).PageParams.PageWidth, 1440) << "a page is at least an inch wide";
    EXPECT_EQ(doc.PageCount(), 0);
    EXPECT_EQ(doc.View().PageMetrics().PageWidth, 1440) << "the pages are reset for the checked parameters";
    EXPECT_FALSE(doc.HasState(DocState::HoldRepaints)) << "painting is held off only while the load finishes";
  }
  DocServices() = {};
}

// Uses no fixture, so no message boxes are installed. The missing file would raise a question, and
// with nothing to ask it through, the load throws out to the caller; the state it entered is
// undone all the same.
TEST(TDocLoaderWithoutServicesTest, QuestionsNeedMessageBoxes) {
  TScratchDir scratch;
  const auto file = scratch.Path() / "missing.txt";
  TDoc doc(true);
  TDocOpeningOptions options;
  options.FileName = file;
  EXPECT_THROW(LoadDocument(doc, options), TNotAvailable);
  EXPECT_EQ(doc.State().Depth(), 0);
}

}  // namespace
}  // namespace tessarin::test
