/*
 * Exercises a document object without the application around it: how it is built and torn down,
 * how its paragraphs divide into stories, its stacked state flags, the sensitive-operation mark
 * and the names it offers for saving. Fakes replace the window, management, control board and text
 * services, and a guard puts them into the global service table for the length of a test. A test
 * drives the document and then reads either the document or what the fakes recorded. Text comes
 * from a builder that parses a compact notation, and the naming tests add a fixture with options
 * and a scratch folder.
 */
#include "document/model/TDoc.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "foundation/Errors.h"
#include "foundation/TOptions.h"
#include "foundation/TStyleManager.h"
#include "support/DocBuilder.h"
#include "support/OptionsFixture.h"

namespace tessarin::test {
namespace {

// Writes its end into a log that outlives it, so a test can still tell how the window went: a
// plain delete leaves "freed", DetachAndClose leaves "detached" and then "closed".
class TFakeDocWindow final : public IDocWindow {
public:
  explicit TFakeDocWindow(std::vector<std::string>& log) : FLog(log) {}
  ~TFakeDocWindow() override { FLog.push_back(FDetached ? "closed" : "freed"); }
  // Stands for a window that closes later and frees itself then.
  void DetachAndClose() override {
    // Has to be set before the delete below, because the destructor picks its word by this flag.
    FDetached = true;
    FLog.push_back("detached");
    // The caller must have given up its unique_ptr by now, or the window would be deleted twice.
    // No member may be touched after this line.
    delete this;
  }

private:
  // Refers to the factory's log, so the factory has to live longer than its windows.
  std::vector<std::string>& FLog;
  bool FDetached = false;
};

class TFakeWindows final : public IDocWindowFactory {
public:
  std::unique_ptr<IDocWindow> CreateDocWindow(TDoc& doc) override {
    // Sampled during the call, since the flag is off again once the document's constructor has
    // returned and could not be checked afterwards.
    UnderConstruction = doc.HasState(DocState::UnderConstruction);
    return std::make_unique<TFakeDocWindow>(Log);
  }
  std::vector<std::string> Log;
  bool UnderConstruction = false;
};

// Answers from public fields that a test sets beforehand, and counts refresh requests so that a
// real change can be told from a repeated call.
class TFakeManagement final : public IDocManagement {
public:
  TDoc* ActiveDoc() override { return Active; }
  void ClearActiveDoc() override { Active = nullptr; }
  bool IsShuttingDown() override { return ShuttingDown; }
  // Compares the bare file name, so entries in OpenFiles carry an extension but no folder.
  bool IsDocOpen(const std::filesystem::path& file) override { return OpenFiles.count(file.filename().string()) != 0; }
  bool IsInTemplatesFolder(const std::filesystem::path& file) override {
    // Matches only files directly in the folder: "/templates/Letter.rtf" does, a file in a
    // subfolder of it does not.
    return file.parent_path() == std::filesystem::path("/templates");
  }
  void RequestRefresh() override { ++Refreshes; }

  TDoc* Active = nullptr;
  bool ShuttingDown = false;
  std::set<std::string> OpenFiles;
  int32_t Refreshes = 0;
};

class TFakeControlBoard final : public IControlBoard {
public:
  // Keeps the address only. The document is being destroyed, so tests compare the pointer and
  // never follow it.
  void ForgetDocument(const TDoc& doc) override { Forgotten = &doc; }
  const TDoc* Forgotten = nullptr;
};

// Sentences end at the first ".", "!" or "?" (which they include) or at the paragraph's end;
// the file-name separators are the usual ones.
class TFakeDocText final : public IDocText {
public:
  // Searches forward from the given offset and does not look back for the sentence's beginning, so
  // callers get the rest of the sentence from that position on.
  TDocRange GetSentenceAt(TDoc& doc, const TDocPos& pos) override {
    const TPar& par = doc.Par(pos.Par);
    const uint8_t* plain = par.Plain().Data();
    int32_t end = pos.Offset;
    while (end < par.Length() - 1 && !IsSentenceEnd(plain[end])) ++end;
    // Steps over the terminator only if one was found. In "New plans: 2024? More text." the loop
    // stops at 15, the "?", and the end becomes 16; without a terminator the end stays on the
    // paragraph-end code, which is left out.
    if (end < par.Length() - 1) ++end;
    TDocRange range;
    MakeDocRange(pos.Par, pos.Offset, pos.Par, end, range);
    return range;
  }
  std::string GetRangeText(TDoc& doc, const TDocRange& range) override {
    // Reads from the start paragraph alone, which suffices because GetSentenceAt never makes a
    // range across paragraphs. The finish offset is exclusive.
    const auto* plain = reinterpret_cast<const char*>(doc.Par(range.Start.Par).Plain().Data());
    return std::string(plain + range.Start.Offset, size_t(range.Finish.Offset - range.Start.Offset));
  }
  bool IsSentenceEnd(uint8_t ch) override { return ch == '.' || ch == '!' || ch == '?'; }
  bool IsFileNameSeparator(uint8_t ch) override { return std::string_view("\"*/:<>?\\|").find(char(ch)) != std::string_view::npos; }
};

// Installs the fakes for one test and takes them away again.
class TDocServicesGuard {
public:
  // The table receives the addresses of this object's own members, hence the deleted copy
  // operations. Declare the guard before the documents of a test, so that their destructors still
  // find the services.
  TDocServicesGuard() { DocServices() = {&Windows, &Management, &Board, &Text}; }
  TDocServicesGuard(const TDocServicesGuard&) = delete;
  TDocServicesGuard& operator=(const TDocServicesGuard&) = delete;
  ~TDocServicesGuard() {
    // The body runs before the members are destroyed, so the table is empty before the fakes it
    // pointed to are gone.
    DocServices() = {};
    // Some tests leave an operation open on purpose. Its depth and mark are global and would leak
    // into the next test.
    ResetSensitiveOperation();
  }

  TFakeWindows Windows;
  TFakeManagement Management;
  TFakeControlBoard Board;
  TFakeDocText Text;
};

// Reports its release through a flag of the caller, as the handle itself cannot be asked once its
// owner has destroyed it.
class TFakeFileHandle final : public IDocFileHandle {
public:
  explicit TFakeFileHandle(bool& closed) : FClosed(closed) {}
  ~TFakeFileHandle() override { FClosed = true; }

private:
  bool& FClosed;
};

// Compares the two ways to construct a document: a visible one gets its window while still under
// construction, a hidden one gets none and is marked to do no window work.
TEST(TDocTest, NewVisibleAndHiddenDocuments) {
  TDocServicesGuard services;
  TDoc visible(false);
  EXPECT_TRUE(services.Windows.UnderConstruction);
  EXPECT_NE(visible.Window(), nullptr);
  EXPECT_EQ(visible.ParCount(), 1);
  EXPECT_EQ(visible.StoryCount(Story::Main), 1);
  EXPECT_EQ(visible.Par(0).Format(), DefParFormat());
  EXPECT_EQ(visible.Par(0).Doc(), &visible);
  EXPECT_EQ(visible.SectionCount(), 1);
  EXPECT_EQ(visible.Section(0).Format.ColumnCount, 1);
  EXPECT_EQ(visible.View().Zoom(), 100);
  EXPECT_EQ(visible.UndoIndex(), -1);
  // The file's save point starts equal to the undo index, both -1, while safe copy and backup
  // start at UndefValue.
  EXPECT_EQ(visible.SavePoints().File, -1);
  EXPECT_EQ(visible.SavePoints().SafeCopy, UndefValue);
  EXPECT_EQ(visible.SavePoints().Backup, UndefValue);
  EXPECT_FALSE(visible.HasState(DocState::NoWindowWork));
  EXPECT_TRUE(visible.HasState(DocState::CreatedWithWindow));
  EXPECT_FALSE(visible.HasState(DocState::Hidden));
  EXPECT_FALSE(visible.HasState(DocState::UnderConstruction));
  for (uint8_t flag : {DocState::SectionsDirty, DocState::ColumnsToFit, DocState::FieldIndexDirty,
                       DocState::HeadingsChanged})
    EXPECT_TRUE(visible.HasState(flag)) << "flag " << int(flag);
  EXPECT_EQ(visible.CurCharFormat(), DefCharFormat());
  EXPECT_EQ(visible.FootnoteRefFormat()[CharValue::Script], 1);
  EXPECT_EQ(visible.EndnoteRefFormat()[CharValue::Size], UndefValue);
  EXPECT_TRUE(visible.Selection().IsSingleEmpty());

  TDoc hidden(true);
  EXPECT_EQ(hidden.Window(), nullptr);
  EXPECT_TRUE(hidden.IsHidden());
  EXPECT_TRUE(hidden.HasState(DocState::NoWindowWork));
  EXPECT_FALSE(hidden.HasState(DocState::CreatedWithWindow));
  // Only the order is checked, because the actual numbers depend on how many documents were
  // created before.
  EXPECT_GT(hidden.SerialNumber(), visible.SerialNumber());
  // The pixel metrics were computed for the default page at 100 %.
  EXPECT_EQ(hidden.Section(0).PageParams.PageWidthPx, hidden.Section(0).PageParams.PageWidth * 96 / 1440);
}

TEST(TDocTest, VisibleDocumentNeedsTheWindowService) {
  // No guard is used here: the table has to be empty so that the missing window factory is
  // noticed. A hidden document must get by without it.
  DocServices() = {};
  EXPECT_THROW(TDoc(false), TNotAvailable);
  TDoc hidden(true);
  EXPECT_EQ(hidden.ParCount(), 1);
}

TEST(TDocTest, DestroyDealsWithWindowActiveDocumentAndFiles) {
  TDocServicesGuard services;
  // The window is left to close itself only in the first case; shutdown or the flag alone is
  // enough to have it freed directly.
  const struct {
    bool shuttingDown, freeAtOnce;
    const char* expected;
  } cases[] = {{false, false, "detached,closed"}, {true, false, "freed"}, {false, true, "freed"}};
  for (const auto& c : cases) {
    // The three rounds share one factory, so the previous round's entries must go first.
    services.Windows.Log.clear();
    services.Management.ShuttingDown = c.shuttingDown;
    auto doc = std::make_unique<TDoc>(false);
    doc->SetState(DocState::FreeWindowAtOnce, c.freeAtOnce);
    services.Management.Active = doc.get();
    // Taken while the document lives, for comparison with what the control board was told.
    const TDoc* address = doc.get();
    doc.reset();
    std::string log;
    for (const auto& entry : services.Windows.Log) log += (log.empty() ? "" : ",") + entry;
    EXPECT_EQ(log, c.expected) << "shutting down " << c.shuttingDown << ", flag 129 " << c.freeAtOnce;
    EXPECT_EQ(services.Management.Active, nullptr);
    EXPECT_EQ(services.Board.Forgotten, address);
  }

  TScratchDir scratch;
  const auto copy = scratch.Path() / "~Tes1.rtf";
  WriteText(copy, "{\\rtf1}");
  // The handles write into these when they are destroyed, so they are declared ahead of the
  // document that owns the handles.
  bool lockClosed = false, copyClosed = false;
  auto doc = std::make_unique<TDoc>(true);
  doc->SetFileLock(std::make_unique<TFakeFileHandle>(lockClosed));
  doc->SetWorkingFile(copy, std::make_unique<TFakeFileHandle>(copyClosed));
  TDoc other(true);
  // Another document is active this time, so destroying this one must leave the active document
  // alone.
  services.Management.Active = &other;
  doc.reset();
  EXPECT_TRUE(lockClosed);
  EXPECT_TRUE(copyClosed);
  // The working copy itself is deleted from disk, not just its handle closed.
  EXPECT_FALSE(std::filesystem::exists(copy));
  EXPECT_EQ(services.Management.Active, &other);
}

// All stories share one paragraph list, one behind the other: 10 + 2 + 0 + 3 = 15 paragraphs,
// numbered through from 0.
TEST(TDocTest, StoriesFollowEachOther) {
  TDocBuilder builder;
  auto doc = builder.Build(TStoryTexts{"0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n", "f0\nf1\n", "", "h0\nh1\nh2\n"});
  ASSERT_EQ(doc->ParCount(), 15);
  // Paragraph 12 belongs to story 3 because story 2 is empty. Numbers past the end, 15 and 1000,
  // are answered with the last story instead of being refused.
  const struct {
    int32_t par, story;
  } cases[] = {{0, 0}, {9, 0}, {10, 1}, {11, 1}, {12, 3}, {14, 3}, {15, 3}, {1000, 3}};
  for (const auto& c : cases) EXPECT_EQ(doc->StoryOfPar(c.par), c.story) << "paragraph " << c.par;
  // The last paragraph is the first plus the count less one. For the empty story 2 that is 12 + 0
  // - 1 = 11, so a loop from first to last does not run at all.
  const struct {
    int32_t story, first, last;
  } bounds[] = {{0, 0, 9}, {1, 10, 11}, {2, 12, 11}, {3, 12, 14}};
  for (const auto& b : bounds) {
    EXPECT_EQ(doc->StoryFirstPar(b.story), b.first) << "story " << b.story;
    EXPECT_EQ(doc->StoryLastPar(b.story), b.last) << "story " << b.story;
  }
  EXPECT_EQ(builder.Describe(doc->Par(13)), "h1{par}");
}

// In the builder's notation {<a} opens a field and {>a} closes it. Field a spans both paragraphs
// and encloses b, while h lies in the headers and footers.
TEST(TDocTest, BuilderPlacesFieldsAsTheFieldIndexWould) {
  TDocBuilder builder;
  auto doc = builder.Build({"{<a}One {<b}two{par}{>b}Three{>a}\n", "", "", "{<h}Head{par}{>h}"});
  ASSERT_EQ(doc->FieldCount(), 3);
  // Compares addresses, so the builder must hand out the very field that the document holds, and
  // the field that starts first must come first.
  EXPECT_EQ(&doc->Field(0), &builder.Field("a"));
  const TField& a = builder.Field("a");
  const TField& b = builder.Field("b");
  EXPECT_TRUE(SamePos(a.Range.Start, TDocPos{0, 0, 0, 0}));
  EXPECT_TRUE(SamePos(a.Range.Finish, TDocPos{1, 5, 0, 0}));
  EXPECT_TRUE(SamePos(b.Range.Start, TDocPos{0, 4, 0, 0}));
  // "One " puts the start at 4, "two" takes 4 to 6 and the paragraph end 7, so the finish is 8,
  // still in paragraph 0.
  EXPECT_TRUE(SamePos(b.Range.Finish, TDocPos{0, 8, 0, 0}));
  EXPECT_EQ(b.Parent, &a);
  EXPECT_EQ(b.EndParent, &a);
  EXPECT_EQ(a.Parent, nullptr);
  EXPECT_EQ(a.EndParent, nullptr);
  // Positions count paragraphs through the whole document, not within the story.
  EXPECT_EQ(builder.Field("h").Range.Start.Par, doc->StoryFirstPar(Story::HeadersFooters));
  // The end of b stays behind the paragraph end it follows.
  EXPECT_EQ(doc->StoryCount(Story::Main), 2);
}

TEST(TDocTest, ViewServicesOfMissingSubsystemsAreNotAvailable) {
  TDocServicesGuard services;
  TDoc doc(false);
  EXPECT_THROW(doc.View().SetZoom(doc.ViewHost(), 150), TNotAvailable);
  // The refused call must leave the old zoom in force.
  EXPECT_EQ(doc.View().Zoom(), 100);
  EXPECT_EQ(doc.ViewHost().CurrentPage(), UndefValue);
}

TEST(TDocTest, ParagraphsJoinAndLeaveTheirStories) {
  TDocBuilder builder;
  auto doc = builder.Build(TStoryTexts{"a\nb\nc\n", "f0\nf1\n", "e0\n", "h0\n"});
  // Cleared first, so that the check after the removal shows that RemovePars sets it again.
  doc->SetState(DocState::SectionsDirty, false);

  // Across the border of two stories each keeps count of what it lost.
  std::vector<TParPtr> removed = doc->RemovePars(2, 3);
  ASSERT_EQ(removed.size(), 3u);
  EXPECT_EQ(builder.Describe(*removed[0]), "c{par}");
  EXPECT_EQ(doc->StoryCount(Story::Main), 2);
  EXPECT_EQ(doc->StoryCount(Story::Footnotes), 0);
  EXPECT_EQ(doc->StoryCount(Story::Endnotes), 1);
  EXPECT_EQ(doc->StoryCount(Story::HeadersFooters), 1);
  EXPECT_TRUE(doc->HasState(DocState::SectionsDirty));

  // Inserting at a story's end joins that story, not the next one.
  std::vector<TParPtr> back;
  back.push_back(std::move(removed[1]));
  // Position 2 is the end of the main story and also the start of the empty footnotes and of the
  // endnotes, so only the story argument can decide who gets the paragraph.
  doc->InsertPars(Story::Footnotes, 2, std::move(back));
  EXPECT_EQ(doc->StoryCount(Story::Footnotes), 1);
  EXPECT_EQ(doc->StoryOfPar(2), Story::Footnotes);
  EXPECT_EQ(doc->Par(2).Doc(), doc.get());

  std::vector<TParPtr> misplaced;
  misplaced.push_back(std::move(removed[2]));
  // The main story holds paragraphs 0 and 1, so it accepts positions 0 to 2 only.
  EXPECT_THROW(doc->InsertPars(Story::Main, 3, std::move(misplaced)), std::out_of_range);
  EXPECT_THROW(doc->RemovePars(3, 5), std::out_of_range);
  // Both refused calls changed nothing: 2 + 1 + 1 + 1 paragraphs remain.
  EXPECT_EQ(doc->ParCount(), 5);
}

// The emergency save names the document whose operation failed: an inner operation on another
// document hands the mark back when it ends, and a failure leaves the mark on its document.
TEST(TDocTest, ASensitiveOperationOnAnotherDocumentHandsTheMarkBack) {
  TDoc outer(true);
  {
    TSensitiveOperation operation(outer);
    {
      TDoc inner(true);
      // Declared after its document, so the operation ends first and can hand the mark back while
      // both documents exist.
      TSensitiveOperation nested(inner);
      EXPECT_EQ(DocInSensitiveOperation(), &inner);
    }
    EXPECT_EQ(DocInSensitiveOperation(), &outer);
    // Lives outside the try block, because a document takes the mark with it when it is destroyed.
    TDoc failing(true);
    try {
      TSensitiveOperation nested(failing);
      throw std::runtime_error("failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(DocInSensitiveOperation(), &failing);
    // Clears the state while the outer operation is still open. Its destructor then runs on the
    // cleared state and must not bring a mark back.
    ResetSensitiveOperation();
  }
  EXPECT_EQ(DocInSensitiveOperation(), nullptr);
}

TEST(TDocTest, PushedFlagsComeBackInReverseOrder) {
  TDoc doc(true);
  // Read rather than assumed, since a new document sets some flags itself.
  const bool before = doc.HasState(13);
  doc.PushState(13);
  doc.PushState(13);
  // Each push saved the value it found. The second push found the flag on, so the first pop leaves
  // it on, and the next one brings back the original value.
  doc.PopState();
  EXPECT_TRUE(doc.HasState(13));
  doc.PopState();
  EXPECT_EQ(doc.HasState(13), before);

  doc.SetState(40, true);
  doc.PushStateOff(40);
  doc.PushState(41);
  EXPECT_FALSE(doc.HasState(40));
  EXPECT_TRUE(doc.HasState(41));
  EXPECT_EQ(doc.State().Depth(), 2);
  // Undoes the newest entry first: 41 goes off again, then 40 returns to on.
  doc.PopStates(2);
  EXPECT_TRUE(doc.HasState(40));
  EXPECT_FALSE(doc.HasState(41));

  // Popping what was not pushed is refused and changes nothing.
  doc.PushState(42);
  // One entry is on the stack and two are asked for. The count has to be checked before anything
  // is popped, or flag 42 would already be off.
  EXPECT_THROW(doc.PopStates(2), std::logic_error);
  EXPECT_TRUE(doc.HasState(42));
  doc.PopState();
  EXPECT_THROW(doc.PopState(), std::logic_error);
  EXPECT_FALSE(doc.HasState(42));
}

TEST(TDocTest, PushedStateGuardRestoresOnEveryExit) {
  TDoc doc(true);
  doc.SetState(17, false);
  try {
    // The guard has to take off everything above its own entry as well. A single pop would remove
    // only the entry for 38 and leave 17 on.
    TPushedState guard(doc.State(), 17);
    doc.PushState(38);  // left on the stack by inner code
    EXPECT_TRUE(doc.HasState(17));
    throw std::runtime_error("inside");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(doc.HasState(17));
  EXPECT_FALSE(doc.HasState(38));
  EXPECT_EQ(doc.State().Depth(), 0);

  doc.SetState(13, true);
  {
    // With false the guard pushes the flag off, and the earlier value comes back just the same.
    TPushedState guard(doc.State(), 13, false);
    EXPECT_FALSE(doc.HasState(13));
  }
  EXPECT_TRUE(doc.HasState(13));
}

TEST(TDocTest, SensitiveOperationStaysOpenWhenAnExceptionLeavesIt) {
  TDocServicesGuard services;
  auto doc = std::make_unique<TDoc>(true);
  {
    TSensitiveOperation outer(*doc);
    // Operations nest on one document: each adds to the depth, and the mark goes only when the
    // outermost ends normally.
    TSensitiveOperation inner(*doc);
    EXPECT_EQ(SensitiveOperationDepth(), 2);
    EXPECT_EQ(DocInSensitiveOperation(), doc.get());
  }
  EXPECT_EQ(SensitiveOperationDepth(), 0);
  EXPECT_EQ(DocInSensitiveOperation(), nullptr);

  try {
    TSensitiveOperation operation(*doc);
    throw std::runtime_error("failed edit");
  } catch (const std::runtime_error&) {
  }
  // The guard was left by an exception, so it did not count down. The depth and the mark stay for
  // whoever handles the failure.
  EXPECT_EQ(SensitiveOperationDepth(), 1);
  EXPECT_EQ(DocInSensitiveOperation(), doc.get());

  // A document that goes is no longer offered for the emergency save.
  doc.reset();
  EXPECT_EQ(DocInSensitiveOperation(), nullptr);
  ResetSensitiveOperation();
  EXPECT_EQ(SensitiveOperationDepth(), 0);

  TDoc other(true);
  EXPECT_THROW(other.EndSensitiveOperation(), std::logic_error);
}

// Three calls make two changes, from off to on and from on to off; the repeated true must not ask
// for a refresh.
TEST(TDocTest, ModifiedFlagRefreshesOnlyWhenItChanges) {
  TDocServicesGuard services;
  TDoc doc(true);
  doc.SetModified(true);
  doc.SetModified(true);
  doc.SetModified(false);
  EXPECT_EQ(services.Management.Refreshes, 2);
  EXPECT_FALSE(doc.Modified());
}

TEST(TDocTest, SaveNeededForModifiedNewAndTemplateDocuments) {
  TDocServicesGuard services;
  TDoc doc(true);
  EXPECT_FALSE(doc.CanSave());
  doc.SetFileName("/templates/Letter.rtf");
  EXPECT_TRUE(doc.IsTemplateDocument());
  // Nothing was modified, yet a template opened as such can be saved.
  EXPECT_TRUE(doc.CanSave());
  doc.SetState(DocState::NewDocument, true);
  // The same path no longer counts as a template once the document is new, but being new is itself
  // a reason to save.
  EXPECT_FALSE(doc.IsTemplateDocument());
  EXPECT_TRUE(doc.CanSave());
  doc.SetState(DocState::NewDocument, false);
  doc.SetFileName("/home/ann/Letter.rtf");
  EXPECT_FALSE(doc.CanSave());
  doc.SetModified(true);
  EXPECT_TRUE(doc.CanSave());
}

TEST(TDocTest, InactiveParagraphsAreThoseOfTheOtherLayer) {
  TDocBuilder builder;
  auto doc = builder.Build(TStoryTexts{"Body\n", "", "", "{<h}Header{par}{>h}"});
  const int32_t body = 0, header = doc->StoryFirstPar(Story::HeadersFooters);
  EXPECT_FALSE(doc->IsParInactive(body));
  EXPECT_TRUE(doc->IsParInactive(header));
  // Editing the header swaps the roles of the two layers.
  doc->SetEditedHeaderFooter(&builder.Field("h"), 0);
  EXPECT_TRUE(doc->IsParInactive(body));
  EXPECT_FALSE(doc->IsParInactive(header));
  // While printing the body counts as active, although the header is still set as the edited one.
  doc->PushState(DocState::Printing);
  EXPECT_FALSE(doc->IsParInactive(body));
}

class TDocNamesTest : public TOptionsFixture {
protected:
  void SetUp() override {
    TOptionsFixture::SetUp();
    // Only names the folder. The first naming test checks that it exists once a name has been
    // asked for.
    Options().LoadSave.DocFolder = Scratch.Path() / "Documents";
  }
  std::filesystem::path InFolder(const char* name) const { return Scratch.Path() / "Documents" / name; }

  TDocServicesGuard Services;
};

// The number is padded to two digits and the counter moves one past the number used: 7 gives Doc07
// and leaves 8, 99 gives Doc99 and wraps to 1. The extension follows the document's format.
TEST_F(TDocNamesTest, DefaultNameCountsThroughTheNewDocumentCounter) {
  TDoc doc(true);
  Options().NewDoc.NewDoc_Index = 7;
  EXPECT_EQ(doc.GetDefaultDocName(), InFolder("Doc07.rtf"));
  EXPECT_EQ(Options().NewDoc.NewDoc_Index, 8);
  EXPECT_TRUE(std::filesystem::is_directory(Scratch.Path() / "Documents"));

  Options().NewDoc.NewDoc_Index = 99;
  doc.SetFormat(TDocFormat::Text);
  EXPECT_EQ(doc.GetDefaultDocName(), InFolder("Doc99.txt"));
  EXPECT_EQ(Options().NewDoc.NewDoc_Index, 1);

  // Names that open documents have are passed over.
  Services.Management.OpenFiles = {"Doc01.docx", "Doc02.docx"};
  doc.SetFormat(TDocFormat::Docx);
  EXPECT_EQ(doc.GetDefaultDocName(), InFolder("Doc03.docx"));
  // The counter follows the number really used, 3, not the number it started from.
  EXPECT_EQ(Options().NewDoc.NewDoc_Index, 4);
}

TEST_F(TDocNamesTest, DefaultNameUsesTheTryCountOnceAllNumbersAreTaken) {
  TDoc doc(true);
  doc.SetFormat(TDocFormat::Encrypted);
  // Takes 100 and 101 as well, so the fallback past the two-digit numbers must go on checking for
  // open documents until it reaches 102.
  for (int32_t i = 1; i <= 101; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Doc%02d.cod", int(i));
    Services.Management.OpenFiles.insert(name);
  }
  EXPECT_EQ(doc.GetDefaultDocName(), InFolder("Doc102.cod"));
}

TEST_F(TDocNamesTest, DefaultNameStartsInTheCurrentFolderWhenTheOptionIsOff) {
  TDoc doc(true);
  // Clears this one bit and keeps the others. The cast is needed because the complement is
  // computed as a negative int.
  Options().LoadSave.Flags &= uint16_t(~0x80);
  Options().NewDoc.NewDoc_Index = 1;
  EXPECT_EQ(doc.GetDefaultDocName(), GetCurrentFolder() / "Doc01.rtf");
}

TEST_F(TDocNamesTest, SuggestedNameComesFromTheFirstSentence) {
  TDocBuilder builder;
  // The empty first paragraph is passed over and the closing "?" is dropped. As a title the text
  // stays as it is; as a file name the colon becomes a blank, which gives two blanks in a row, and
  // the default name's extension is added.
  auto doc = builder.Build("{par}\nNew plans: 2024? More text.\n");
  const std::string defaultName = (Scratch.Path() / "Doc01.rtf").string();
  EXPECT_EQ(doc->SuggestFileName(defaultName, true), "New plans: 2024");
  EXPECT_EQ(doc->SuggestFileName(defaultName, false), "New plans  2024.rtf");

  auto empty = builder.Build("{par}\n{par}\n");
  // Without any text the default name comes back whole, folder included.
  EXPECT_EQ(empty->SuggestFileName(defaultName, true), defaultName);
  EXPECT_EQ(empty->SuggestFileName(defaultName, false), defaultName);
}

TEST_F(TDocNamesTest, LongSuggestedFileNamesAreCut) {
  TDocBuilder builder;
  // 98 letters stay two below the limit of 100, so the blanks and the separator around them come
  // into play at the cut and must not end up in the name.
  const std::string words(98, 'w');
  auto doc = builder.Build("  " + words + " | tail\n");
  // Only the last extension, ".gz", is taken over.
  const std::string name = doc->SuggestFileName("Doc01.tar.gz", false);
  // Cut to 100 characters, then the blanks at the cut are cleaned away.
  EXPECT_EQ(name, words + ".gz");
  // A dot in a folder name is no extension.
  EXPECT_EQ(doc->SuggestFileName("/docs.d/Doc01", false), words);
}

TEST_F(TDocNamesTest, CompleteSetupFinishesANewDocument) {
  CreateStyleManager(0);
  Options().General.UsrName = "Ann";
  TDoc doc(true);
  doc.CompleteSetup();
  // Freed before the checks, so the styles they read must be the document's own.
  FreeStyleManager();

  EXPECT_EQ(doc.Props().Author, u"Ann");
  EXPECT_EQ(doc.Props().LastAuthor, u"Ann");
  EXPECT_GT(doc.Props().Created, 0);
  EXPECT_EQ(doc.Props().Modified, doc.Props().Created);
  TDocBuilder builder;
  EXPECT_EQ(builder.Describe(doc.Par(0)), "{sz20}{par}");
  EXPECT_EQ(doc.Par(0).Length(), 1);
  EXPECT_EQ(doc.Par(0).Plain().Data()[0], PlainCode::ParEnd);
  EXPECT_GE(doc.Styles().IndexOfName("Normal"), 0);
  for (uint8_t flag : {DocState::ResetScrollBars, DocState::ScrollCaretAtIdle, DocState::FollowChanges,
                       DocState::UnchangedSinceLoad, DocState::NewDocument, DocState::OfferProperties})
    EXPECT_TRUE(doc.HasState(flag)) << "flag " << int(flag);
  // The hidden constructor had set NoWindowWork; finishing the setup must take it off, along with
  // the flags that hold back repaints and scrolling.
  for (uint8_t flag : {DocState::HoldRepaints, DocState::KeepWindowMeasures, DocState::NoZoomRepaint,
                       DocState::NoWindowWork, DocState::NoCaretScroll, DocState::PaginationComplete})
    EXPECT_FALSE(doc.HasState(flag)) << "flag " << int(flag);
  // The view keeps its own copy of the page measures, which must match the section's.
  EXPECT_EQ(doc.View().PageMetrics().PageWidth, doc.Section(0).PageParams.PageWidth);
}

}  // namespace
}  // namespace tessarin::test
