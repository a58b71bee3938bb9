#include "document/editing/FieldUpdate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>
#include <vector>

#include "../model/UndoTestHelpers.h"
#include "document/editing/DocStatistics.h"
#include "document/editing/EditPrimitives.h"
#include "document/layout/PaginationFixture.h"
#include "document/layout/WordBoundaries.h"
#include "document/model/ModelHooks.h"
#include "document/model/TDoc.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "document/model/TSection.h"
#include "document/model/TTextSubOperations.h"
#include "document/layout/TextOfRanges.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "foundation/DateFormats.h"
#include "foundation/TOptionsHolder.h"
#include "foundation/TStyleManager.h"
#include "document/editing/TableOfContents.h"

namespace tessarin::test {
namespace {

// Passed as the last page to Paginate, so the layout runs to the end of the document.
constexpr int32_t AllPages = std::numeric_limits<int32_t>::max();

// Pictures come out as "picture|language|seconds since the epoch".
class TFixedDates final : public IDateLocale {
public:
  int32_t UserDefaultLanguage() const override { return 1033; }
  std::u16string FormatDateTime(std::string_view picture, int32_t langId,
                                std::chrono::system_clock::time_point moment) const override {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(moment.time_since_epoch()).count();
    std::string text = std::string(picture) + "|" + std::to_string(langId) + "|" + std::to_string(seconds);
    return std::u16string(text.begin(), text.end());
  }
};

// Every word is a plain word, and every full stop ends a sentence.
class TNoAddresses final : public IInternetAddresses, public ICapitalExceptions {
public:
  bool IsInternetAddress(std::string_view) const override { return false; }
  bool IsCapitalException(int32_t, std::string_view) const override { return false; }
};

class TFakeActivity final : public IUserActivity {
public:
  // The threshold itself counts as idle. IdleMs starts at 0, so the user looks busy for any
  // positive wait until a test raises it.
  bool IdleFor(int32_t ms) override { return IdleMs >= ms; }
  int32_t IdleMs = 0;
};

// Renders a paragraph's plain bytes for comparison: the paragraph end becomes '|', other codes
// below 32 become '~', and the rest stay as they are. A contents entry with a control code before
// its page number therefore reads "One~2|".
std::string Plain(const TDoc& doc, int32_t par) {
  std::string text;
  const TMemory& plain = doc.Par(par).Plain();
  for (int32_t i = 0; i < plain.Count(); ++i) {
    const uint8_t c = plain.Data()[i];
    text += c == PlainCode::ParEnd ? '|' : c < 32 ? '~' : char(c);
  }
  return text;
}

// Holds the document together with the objects that the global hooks point to. GoogleTest builds a
// new fixture object for each test, so TearDown must clear those hooks before the members they
// point to are destroyed.
class TFieldUpdateTest : public TPaginationTest {
protected:
  void SetUp() override {
    TPaginationTest::SetUp();
    CreateOptionsHolder();
    // The environment is shared program-wide and keeps a plain pointer to Dates; TearDown assigns
    // an empty environment so that the pointer does not outlive the fixture.
    FieldUpdateEnvironment().Locale = &Dates;
    FieldUpdateEnvironment().Now = [] {
      return std::chrono::system_clock::time_point(std::chrono::seconds(1700000000));
    };
    FieldUpdateEnvironment().UserName = u"Robin";
    SetFieldUpdates(&Service);
    SetUserActivity(&Activity);
    SetInternetAddresses(&Addresses);
    SetCapitalExceptions(&Addresses);
  }
  void TearDown() override {
    SetInternetAddresses(nullptr);
    SetCapitalExceptions(nullptr);
    SetUserActivity(nullptr);
    SetFieldUpdates(nullptr);
    // Only some tests install this hook, but it is cleared here for all of them, so a test that
    // stops at a failed ASSERT does not leave its recorder or service behind.
    SetHeaderFooterFields(nullptr);
    FieldUpdateEnvironment() = {};
    // The document is released while the options holder and the base fixture's state still exist;
    // keep this order, which is the reverse of how they were set up.
    FDoc.reset();
    FreeOptionsHolder();
    TPaginationTest::TearDown();
  }

  // Builds the document that the other helpers work on. A second call replaces FDoc, so references
  // to the former document must not be used after it.
  TDoc& Make(const TStoryTexts& stories, int32_t linesPerPage = 4) {
    FDoc = BuildRecordingDoc(FBuilder, stories);
    TDoc& doc = *FDoc;
    SetPages(doc, linesPerPage);
    // Widow control would move lines across page breaks. With it off, pages break on the line
    // count alone, and the page numbers expected below can be worked out by counting lines.
    SetAll(doc, ParValue::WidowControl, 0);
    return doc;
  }

  // Turns a marked range into a field of the given type; Make must have run first. Type and
  // instruction are stored separately and nothing here checks that they agree, so callers must
  // pass a matching pair, such as 15 with TITLE. The index is marked dirty because the field's
  // class and type change behind its back.
  TField& FieldOf(const std::string& name, uint8_t type, const std::u16string& instruction) {
    TField& field = FBuilder.Field(name);
    field.Class = FieldClass::Field;
    field.Type = type;
    field.Instruction = instruction;
    FDoc->FieldIndex().MarkDirty();
    return field;
  }

  // Reads the text between the field's marks. Each UTF-16 unit is narrowed to one char, which is
  // enough for the ASCII results used here.
  std::string ResultOf(const std::string& name) {
    TDocRange range;
    EXPECT_TRUE(FDoc->FieldIndex().GetFieldRange(FBuilder.Field(name), range)) << name;
    std::u16string text = GetRangeTextW(*FDoc, range, 0);
    return std::string(text.begin(), text.end());
  }

  // Updates the whole main story as one recorded operation, then checks that undo gives the
  // streams back exactly and redo the updated ones.
  void UpdateMainAndCheckUndo(const TFieldTypeSet& types) {
    TDoc& doc = *FDoc;
    // Pages are laid out before the update and outside the recorded operation, so page fields find
    // their numbers.
    PaginateAll(doc);
    const std::vector<std::string> before = Snapshot(FBuilder.Pars(), doc);
    TDocRange range;
    const int32_t last = doc.StoryLastPar(Story::Main);
    // The range stops one short of the last paragraph's length, which leaves the closing paragraph
    // mark out of the update.
    MakeDocRange(0, 0, last, doc.Par(last).Length() - 1, range);
    Record(doc, [&] { UpdateFields(doc, nullptr, &range, types); });
    const std::vector<std::string> after = Snapshot(FBuilder.Pars(), doc);
    // When no result differs from the old text, there is no change to undo, and the undo and redo
    // checks are skipped.
    if (before == after) return;
    ASSERT_TRUE(doc.CanUndo());
    // One call has to restore every stream, so an update that spread over several undo steps would
    // fail the comparison below.
    doc.Undo(false);
    EXPECT_EQ(Snapshot(FBuilder.Pars(), doc), before) << "undo";
    doc.Redo();
    EXPECT_EQ(Snapshot(FBuilder.Pars(), doc), after) << "redo";
  }

  TFixedDates Dates;
  TNoAddresses Addresses;
  TFakeActivity Activity;
  TFieldUpdateService Service;
  TFakeLayoutUpdate Layout;
};

TEST_F(TFieldUpdateTest, PropertiesDatesAndCountsWithTheirSwitches) {
  TDoc& doc = Make({"{<t}x{>t} {<a}x{>a} {<u}x{>u} {<d}x{>d} {<n}x{>n} {<w}x{>w} {<k}x{>k} {<e}x{>e}\n", {}, {}, {}});
  doc.Props().Title = u"my title";
  doc.Props().Author = u"Ann";
  doc.Props().FileSize = 5000;
  FieldOf("t", 15, u"TITLE \\* Upper");
  FieldOf("a", 17, u"AUTHOR");
  FieldOf("u", 16, u"SUBJECT");
  FieldOf("d", 31, u"DATE \\@ \"yyyy\"");
  FieldOf("n", 26, u"NUMPAGES \\* roman");
  FieldOf("w", 27, u"NUMWORDS");
  FieldOf("k", 69, u"FILESIZE \\k");
  FieldOf("e", 32, u"TIME \\@ \"HH:mm\"");
  // Taken while each of the eight fields still holds a single "x", which makes eight words.
  // Results such as "MY TITLE" raise the count, so taking it after the update would give another
  // number.
  const int32_t words = GetStatistics(doc, nullptr).Words;
  UpdateMainAndCheckUndo(DefaultUpdateTypes());
  EXPECT_EQ(ResultOf("t"), "MY TITLE");
  EXPECT_EQ(ResultOf("a"), "Ann");
  // Subject is never set, and the empty property shows as a placeholder text instead of leaving
  // the field without content.
  EXPECT_EQ(ResultOf("u"), "(None)") << "an empty result";
  EXPECT_EQ(ResultOf("d"), "yyyy|1033|1700000000");
  EXPECT_EQ(ResultOf("n"), "i");
  // 5000 bytes are 4.88 units of 1024, and the fraction is dropped.
  EXPECT_EQ(ResultOf("k"), "4");
  EXPECT_EQ(ResultOf("e"), "HH:mm|1033|1700000000");
  EXPECT_EQ(words, 8);
  EXPECT_EQ(ResultOf("w"), "8") << "counted once, before any result changed";

  // While the program's user stands in for the author.
  TPushedState user(doc.State(), FieldUpdateState::UserAsAuthor);
  // Asks for the result without writing it into the document. The state pushed above makes AUTHOR
  // return the environment's user name, although the Author property still says "Ann".
  EXPECT_EQ(ComputeFieldResult(doc, FBuilder.Field("a"), false), u"Robin");
}

TEST_F(TFieldUpdateTest, PageFieldsFollowSectionRestartsAndFormats) {
  // Section A: two pages; section B restarts at 5 in upper roman.
  const std::string a = Lines(7) + "{<p}x{>p}{sect A}";
  TDoc& doc = Make({a + Lines(4) + "{<q}x{>q} {<s}x{>s}\n", {}, {}, {}});
  FieldOf("p", 33, u"PAGE");
  FieldOf("q", 33, u"PAGE");
  FieldOf("s", 65, u"SECTION");
  doc.Section(1).PageNumberStart = 5;
  doc.Section(1).PageNumberFormat = PageNumberFormat::UpperRoman;
  UpdateMainAndCheckUndo(DefaultUpdateTypes());
  EXPECT_EQ(ResultOf("p"), "2");
  EXPECT_EQ(ResultOf("q"), "VI");
  EXPECT_EQ(ResultOf("s"), "2");
}

TEST_F(TFieldUpdateTest, PageInAFooterShowsEachPagesNumberInItsSectionsFormat) {
  TStoryTexts stories;
  stories.Main = Lines(4) + "{sect A}" + Lines(8);
  stories.HeadersFooters = "{<h}Page {<p}1{>p}{par}{>h}";
  TDoc& doc = Make(stories);
  FBuilder.Field("h").Class = FieldClass::HeaderFooter;
  FieldOf("p", 33, u"PAGE");
  // Every section shares one footer area, so there is a single PAGE field whose text is rewritten
  // for each page.
  for (int32_t s = 0; s < doc.SectionCount(); ++s) doc.Section(s).HeaderFooter[HeaderFooterSlot::OddFooter] = &FBuilder.Field("h");
  doc.Section(1).PageNumberStart = 1;
  doc.Section(1).PageNumberFormat = PageNumberFormat::LowerLetters;
  SetHeaderFooterFields(&Service);
  std::vector<std::string> seen;
  // Wraps the real service and reads the field right after each call. This has to happen per call,
  // because the next page overwrites the same text and only the last result would be left after
  // pagination.
  class TRecorder final : public IHeaderFooterFields {
  public:
    TRecorder(IHeaderFooterFields& inner, std::vector<std::string>& seen, TField& field)
        : FInner(inner), FSeen(seen), FField(field) {}
    void UpdateFieldsForPage(TDoc& doc, TField& area, TDocRange& range) override {
      FInner.UpdateFieldsForPage(doc, area, range);
      TDocRange result;
      doc.FieldIndex().GetFieldRange(FField, result);
      const std::u16string text = GetRangeTextW(doc, result, 0);
      FSeen.emplace_back(text.begin(), text.end());
    }

  private:
    IHeaderFooterFields& FInner;
    std::vector<std::string>& FSeen;
    TField& FField;
  } recorder(Service, seen, FBuilder.Field("p"));
  SetHeaderFooterFields(&recorder);
  Paginate(doc, 0, AllPages);
  ASSERT_EQ(doc.PageCount(), 3);
  ASSERT_GE(seen.size(), 3u);
  // Layout may ask for a page's footer more than once, so only the final three calls are compared:
  // page 1 of the first section, then the second section restarting at 1 in letters, "a" and "b".
  const std::vector<std::string> last(seen.end() - 3, seen.end());
  EXPECT_EQ(last, (std::vector<std::string>{"1", "a", "b"}));
  EXPECT_FALSE(doc.CanUndo()) << "per-page results are not undo steps";
}

// Opening a document updates its main story's fields: a long document must not be laid out in
// full for that when no field there needs pages, nor when the main story holds no field at all.
TEST_F(TFieldUpdateTest, TheMainStoryUpdateLaysOutPagesOnlyForFieldsThatShowThem) {
  const struct {
    const char* Name;
    uint8_t Type;  // 0: the main story holds no field, only the footer does
    const char16_t* Instruction;
    const char* Result;
    bool Paginated;
  } cases[] = {
      {"footer fields only", 0, u"", "", false},
      {"a title", 15, u"TITLE \\* Upper", "MY TITLE", false},
      {"a page number", 33, u"PAGE", "2", true},
  };
  RegisterFieldUpdateBody();
  // Operation bodies are registered program-wide. The guard takes this one out again even when an
  // ASSERT leaves the test early.
  struct TUnregister {
    ~TUnregister() { RegisterOperationBody(otUpdateFields, nullptr); }
  } unregister;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TStoryTexts stories;
    stories.Main = Lines(7) + (c.Type != 0 ? "{<f}x{>f}\n" : "x\n");
    stories.HeadersFooters = "{<h}Page {<p}1{>p}{par}{>h}";
    TDoc& doc = Make(stories);
    doc.Props().Title = u"my title";
    FBuilder.Field("h").Class = FieldClass::HeaderFooter;
    FieldOf("p", 33, u"PAGE");
    if (c.Type != 0) FieldOf("f", c.Type, c.Instruction);
    doc.Section(0).HeaderFooter[HeaderFooterSlot::OddFooter] = &FBuilder.Field("h");
    SetHeaderFooterFields(&Service);
    // The document must start without pages, or the check after the update could not tell whether
    // the update caused the layout.
    ASSERT_EQ(doc.PageCount(), 0);
    UpdateMainStoryFields(doc);
    if (c.Type != 0) {
      EXPECT_EQ(ResultOf("f"), c.Result);
    }
    EXPECT_EQ(doc.PageCount() > 0, c.Paginated);
    SetHeaderFooterFields(nullptr);
  }
}

TEST_F(TFieldUpdateTest, PageRefGivesThePageOrTheRelativePosition) {
  // The bookmark on page 1, the references on pages 1 and 2.
  Make({"{<b}wwwwwwwwww{>b} {<r}x{>r} {<u}x{>u} " + Lines(4) + "{<o}x{>o} {<m}x{>m} {<z}x{>z}\n", {}, {}, {}});
  FBuilder.Field("b").Class = FieldClass::Bookmark;
  FBuilder.Field("b").Instruction = u"Target";
  FieldOf("r", 37, u"PAGEREF Target \\p");
  FieldOf("u", 37, u"PAGEREF target");
  FieldOf("o", 37, u"PAGEREF Target \\p");
  FieldOf("m", 37, u"PAGEREF Missing");
  FieldOf("z", 37, u"PAGEREF Target \\* roman");
  // With \p, "r" on the bookmark's own page gets a relative word, while "o" on page 2 names the
  // page. An unknown bookmark gives "?" and does not stop the other fields from updating.
  UpdateMainAndCheckUndo(DefaultUpdateTypes());
  EXPECT_EQ(ResultOf("r"), "above");
  EXPECT_EQ(ResultOf("u"), "1") << "names compare without case";
  EXPECT_EQ(ResultOf("o"), "on page 1");
  EXPECT_EQ(ResultOf("m"), "?");
  EXPECT_EQ(ResultOf("z"), "i");
}

// Note marks are the plain numbers; installed for the object's lifetime.
class TNumberedNoteMarks final : public IParServices {
public:
  // Must be built after the document, since it keeps a reference to it, and must be destroyed
  // first. The destructor clears the global hook, which would otherwise point to a dead local
  // object.
  explicit TNumberedNoteMarks(TDoc& doc) : FDoc(doc) { SetParServices(this); }
  ~TNumberedNoteMarks() override { SetParServices(nullptr); }
  TNumberedNoteMarks(const TNumberedNoteMarks&) = delete;
  TNumberedNoteMarks& operator=(const TNumberedNoteMarks&) = delete;
  // The index is looked up in the document given at construction; the paragraph passed in plays no
  // part.
  TPar* ParAt(const TPar&, int32_t index) override { return &FDoc.Par(index); }
  TField* NoteTextFieldAt(const TPar&) override { return nullptr; }
  std::string NoteMarkText(const TPar&, const TField&, int32_t number) override { return std::to_string(number); }
  TListLevelInfo ListLevelOf(const TPar&) override { return {}; }
  int32_t SpellGeneration() override { return 0; }

private:
  TDoc& FDoc;
};

TEST_F(TFieldUpdateTest, NoteRefWithFTakesTheLookOfTheNoteMark) {
  Make({"Text {<bm}{<r}{script1}{sz16}{note}{script0}{sz20}{>r}{>bm} see {<f}x{>f} and {<p}x{>p}\n",
        "{<t}{<m}{note}{>m} First{par}{>t}", {}, {}});
  FBuilder.Field("bm").Class = FieldClass::Bookmark;
  FBuilder.Field("bm").Instruction = u"Note1";
  TField& reference = FBuilder.Field("r");
  reference.Class = FieldClass::NoteReference;
  // The reference, the note text and the mark inside the note are linked by hand here, because the
  // markup only places their ranges.
  reference.Flags = FieldFlags::AutoNumbered;
  reference.NoteText = &FBuilder.Field("t");
  reference.MarkText = "1";
  FBuilder.Field("t").Class = FieldClass::NoteText;
  FBuilder.Field("t").NoteRef = &reference;
  FBuilder.Field("m").Class = FieldClass::NoteMark;
  FBuilder.Field("m").NoteRef = &reference;
  FieldOf("f", 72, u"NOTEREF Note1 \\f");
  FieldOf("p", 72, u"NOTEREF Note1");
  TNumberedNoteMarks marks(*FDoc);
  // Only type 72 is updated, so no other kind of field can affect the formats compared below.
  TFieldTypeSet types;
  types.set(72);
  UpdateMainAndCheckUndo(types);
  EXPECT_EQ(ResultOf("f"), "1");
  EXPECT_EQ(ResultOf("p"), "1");
  // Reads the character format at the start of the field's result. It looks up the range on each
  // call because the update may have moved the marks.
  const auto lookOf = [&](const std::string& name) {
    TDocRange range;
    EXPECT_TRUE(FDoc->FieldIndex().GetFieldRange(FBuilder.Field(name), range)) << name;
    return CharFormatAtOffset(FDoc->Par(range.Start.Par), range.Start.Offset);
  };
  EXPECT_EQ(lookOf("f")[CharValue::Script], 1) << "the mark's superscript";
  EXPECT_EQ(lookOf("f")[CharValue::Size], 16);
  EXPECT_NE(lookOf("p")[CharValue::Script], 1) << "without \\f the text around it";
  EXPECT_EQ(lookOf("p")[CharValue::Size], 20);
}

TEST_F(TFieldUpdateTest, StyleRefFindsTheNearestParagraphOrSaysWhyNot) {
  TDoc& doc = Make({"Heading one\nBody {<s}x{>s} {<n}x{>n} {<m}x{>m} {<x}x{>x}\n", {}, {}, {}});
  auto style = std::make_unique<TStyle>(&doc.Styles());
  style->Name = style->DisplayName = "Heading 1";
  const int32_t heading = doc.Styles().Add(std::move(style));
  // The paragraph stores the style's index in the list, so the style has to be added first.
  doc.Par(0).Format()[ParValue::Style] = heading;
  auto unused = std::make_unique<TStyle>(&doc.Styles());
  unused->Name = unused->DisplayName = "Heading 2";
  doc.Styles().Add(std::move(unused));
  FieldOf("s", 10, u"STYLEREF \"Heading 1\"");
  FieldOf("n", 10, u"STYLEREF \"Heading 1\" \\n");
  FieldOf("m", 10, u"STYLEREF \"Heading 2\"");
  FieldOf("x", 10, u"STYLEREF Nonexistent");
  // The four references take different paths: a match, a match without numbering, a style that
  // exists but is not used by a paragraph, and a name the style list does not hold. Each failure
  // writes its message into the field as the result.
  UpdateMainAndCheckUndo(DefaultUpdateTypes());
  EXPECT_EQ(ResultOf("s"), "Heading one");
  EXPECT_EQ(ResultOf("n"), "The closest paragraph with style \"Heading 1\" does not include numbering!");
  EXPECT_EQ(ResultOf("m"), "No paragraph with style \"Heading 2\" could be found!");
  EXPECT_EQ(ResultOf("x"), "(None)");
}

TEST_F(TFieldUpdateTest, ResultsAreCutAtLineEndsAndNestedFieldsAreNotWrittenTwice) {
  TDoc& doc = Make({"{<o}outer {<i}x{>i}{>o} {<l}x{>l}\n", {}, {}, {}});
  doc.Props().Title = u"first\rsecond";
  // 300 characters are more than a result may hold, so "l" has to come out at exactly
  // MaxFieldResultLength.
  doc.Props().Subject = std::u16string(300, u'a');
  FieldOf("o", 15, u"TITLE");
  FieldOf("i", 16, u"SUBJECT");
  FieldOf("l", 16, u"SUBJECT");
  UpdateMainAndCheckUndo(DefaultUpdateTypes());
  // Only the text before the carriage return is kept. The space after "first" is the one that
  // followed the outer field, so the cut takes nothing beyond the field's end.
  EXPECT_EQ(Plain(doc, 0).substr(0, 6), "first ");
  EXPECT_EQ(ResultOf("o"), "first");
  EXPECT_EQ(ResultOf("l").size(), MaxFieldResultLength);
  TDocRange inner;
  EXPECT_FALSE(doc.FieldIndex().GetFieldRange(FBuilder.Field("i"), inner)) << "the outer result replaced it";
}

// Results that grow, shrink and span paragraphs, side by side and one right behind another:
// every field keeps exactly its own new text, and the marks of touching fields do not overlap.
TEST_F(TFieldUpdateTest, NeighbouringResultsOfChangingLengthsEachKeepTheirOwnRange) {
  TDoc& doc = Make({"a{<t}x{>t}{<s}old subject{>s}b {<k}one\ntwo{>k} {<c}?{>c}\nend {<a}{>a}\n", {}, {}, {}});
  doc.Props().Title = u"Title";
  doc.Props().Subject = u"S";
  doc.Props().Keywords = u"keys";
  doc.Props().Comments = u"notes here";
  doc.Props().Author = u"Ann";
  FieldOf("t", 15, u"TITLE");
  FieldOf("s", 16, u"SUBJECT");
  FieldOf("k", 18, u"KEYWORDS");
  FieldOf("c", 19, u"COMMENTS");
  FieldOf("a", 17, u"AUTHOR");
  // "k" begins in the first paragraph and ends in the second. Replacing its content with "keys"
  // joins the two, so the paragraph starting with "end" moves from index 2 to 1. "a" starts out
  // empty and must still receive its text between its marks.
  UpdateMainAndCheckUndo(DefaultUpdateTypes());
  EXPECT_EQ(Plain(doc, 0), "aTitleSb keys notes here|");
  EXPECT_EQ(Plain(doc, 1), "end Ann|");
  const struct {
    const char* name;
    const char* result;
  } cases[] = {{"t", "Title"}, {"s", "S"}, {"k", "keys"}, {"c", "notes here"}, {"a", "Ann"}};
  for (const auto& c : cases) EXPECT_EQ(ResultOf(c.name), c.result) << c.name;
  TDocRange title, subject;
  ASSERT_TRUE(doc.FieldIndex().GetFieldRange(FBuilder.Field("t"), title));
  ASSERT_TRUE(doc.FieldIndex().GetFieldRange(FBuilder.Field("s"), subject));
  // In "aTitleSb" the title covers offsets 1 to 6 and the subject 6 to 7. The end mark of one and
  // the start mark of the other share offset 6, and their order in the stream decides whether the
  // fields are neighbours or nested.
  EXPECT_EQ(CompareDocPos(title.Finish, subject.Start), 0);
  EXPECT_EQ(FBuilder.Field("s").Parent, nullptr) << "the subject does not open inside the title";
}

TEST_F(TFieldUpdateTest, OnlyTheAskedTypesChangeAndTheCaretKeepsItsPlace) {
  TDoc& doc = Make({"{<t}x{>t} {<a}x{>a} tail\n", {}, {}, {}});
  doc.Props().Title = u"long title";
  doc.Props().Author = u"Ann";
  FieldOf("t", 15, u"TITLE");
  FieldOf("a", 17, u"AUTHOR");
  doc.Caret() = TDocPos{0, 6, 0, 0};  // in "tail"
  // AUTHOR is left out of the set, so "a" has to keep its old "x" although the Author property has
  // a value.
  TFieldTypeSet title;
  title.set(15);
  UpdateMainAndCheckUndo(title);
  EXPECT_EQ(ResultOf("t"), "long title");
  EXPECT_EQ(ResultOf("a"), "x");
}

TEST_F(TFieldUpdateTest, AutomaticUpdateOfLongDocumentsWaitsForIdleTime) {
  TStoryTexts stories;
  stories.Main = Lines(LongDocumentPages);
  stories.HeadersFooters = "{<h}of {<n}1{>n}{par}{>h}";
  // With one line per page, the page count equals the number of lines and reaches
  // LongDocumentPages exactly.
  TDoc& doc = Make(stories, 1);
  FBuilder.Field("h").Class = FieldClass::HeaderFooter;
  FieldOf("n", 26, u"NUMPAGES");
  doc.Section(0).HeaderFooter[HeaderFooterSlot::OddFooter] = &FBuilder.Field("h");
  SetHeaderFooterFields(&Service);
  Paginate(doc, 0, AllPages);
  ASSERT_EQ(doc.PageCount(), LongDocumentPages);
  doc.State().Set(EditState::FieldUpdateDue, true);
  // One millisecond below the limit the update is put off and the due flag stays set, so a later
  // call can still run it. At the limit itself it runs and clears the flag.
  Activity.IdleMs = LongDocumentIdleMs - 1;
  EXPECT_FALSE(AutoUpdateFields(doc)) << "the user is still busy";
  EXPECT_TRUE(doc.HasState(EditState::FieldUpdateDue)) << "the update still waits";
  Activity.IdleMs = LongDocumentIdleMs;
  EXPECT_TRUE(AutoUpdateFields(doc));
  EXPECT_FALSE(doc.HasState(EditState::FieldUpdateDue));
  EXPECT_EQ(StoredFieldCounts(doc).Pages, LongDocumentPages);
  EXPECT_EQ(ResultOf("n"), std::to_string(LongDocumentPages));
  // Nothing is due: nothing runs.
  EXPECT_FALSE(AutoUpdateFields(doc));
}

TEST_F(TFieldUpdateTest, InsertFieldAndChangeFieldPropertiesNowRunAndUndoAsOneStepEach) {
  RegisterTypingBodies();
  RegisterFieldAndSectionBodies();
  TDoc& doc = Make({"ab\n", {}, {}, {}});
  doc.Props().Author = u"Ann";
  doc.Props().Title = u"Tale";
  doc.Caret() = TDocPos{0, 1, 0, 0};
  const std::vector<std::string> before = Snapshot(FBuilder.Pars(), doc);
  uint8_t type = 17;
  std::string arguments;
  // Operation arguments travel as untyped pointers in a fixed order, so the variables must have
  // the exact types the body expects and live until the call returns.
  doc.PerformOperation(otInsertField, {&type, &arguments});
  EXPECT_EQ(Plain(doc, 0), "aAnnb|");
  const std::vector<std::string> inserted = Snapshot(FBuilder.Pars(), doc);

  // The inserted field is the only one in the document, so the front of the list is the one to
  // change.
  std::vector<TField*> fields = {doc.FieldIndex().FieldList().front()};
  uint8_t title = 15;
  std::vector<std::u16string> none;
  doc.PerformOperation(otChangeFieldProperties, {&fields, &title, &none});
  EXPECT_EQ(Plain(doc, 0), "aTaleb|");
  // A single undo takes back the type change together with its new result text. The loop further
  // down then takes back the insertion.
  doc.Undo(false);
  EXPECT_EQ(Snapshot(FBuilder.Pars(), doc), inserted);
  while (doc.CanUndo()) doc.Undo(false);
  EXPECT_EQ(Snapshot(FBuilder.Pars(), doc), before);
  // Bodies are program-wide: the next tests start without them.
  for (int32_t op = 0; op <= otSetFastNavMark; ++op) RegisterOperationBody(uint8_t(op), nullptr);
}

// The dispatcher fills in the page numbers of a new table as part of the same undo step.
TEST_F(TFieldUpdateTest, ATableOfContentsShowsThePagesOfItsHeadingsAndUndoesAsOneStep) {
  RegisterTypingBodies();
  RegisterFieldAndSectionBodies();
  CreateStyleManager(0);
  TDoc& doc = Make({"Start\nOne\nBody\nBody\nBody\nBody\nTwo\n", {}, {}, {}}, 4);
  doc.Styles().Assign(StyleManager().DefaultStyles());
  // Works on the default styles assigned just before, and has to run ahead of the IndexOfBuiltIn
  // calls that look a style up by its built-in number.
  StyleManager().IdentifyBuiltInStyles(doc.Styles());
  doc.Par(1).Format()[ParValue::Style] = doc.Styles().IndexOfBuiltIn(1);
  doc.Par(6).Format()[ParValue::Style] = doc.Styles().IndexOfBuiltIn(1);
  const std::vector<std::string> before = Snapshot(FBuilder.Pars(), doc);
  TTocRequest request;
  request.Options.ShowTitle = false;
  doc.PerformOperation(otBuildTableOfContents, {&request});
  // Two entries and an empty paragraph push "One" onto page 2 and "Two" onto page 3, at four
  // lines a page.
  EXPECT_EQ(Plain(doc, 0), "One~2|");
  EXPECT_EQ(Plain(doc, 1), "Two~3|");
  while (doc.CanUndo() && doc.UndoList().Operation(doc.UndoIndex()).GroupedWithPrevious) doc.Undo(false);
  // The loop stops at the first operation of the group, which is not marked as grouped with the
  // one before it; this call takes that one back as well.
  doc.Undo(false);
  EXPECT_EQ(Snapshot(FBuilder.Pars(), doc), before);
  EXPECT_FALSE(doc.CanUndo());
  for (int32_t op = 0; op <= otSetFastNavMark; ++op) RegisterOperationBody(uint8_t(op), nullptr);
  FreeStyleManager();
}

TEST_F(TFieldUpdateTest, StatisticsCountWordsOnceAcrossRanges) {
  TDoc& doc = Make({"one two{tab}three-four\nfive.  Six sentences? Yes\n", {}, {}, {}}, 20);
  TDocStatistics all = GetStatistics(doc, nullptr, TStatisticsMode::Full);
  EXPECT_EQ(all.Words, GetStatistics(doc, nullptr, TStatisticsMode::Fast).Words);
  EXPECT_EQ(all.Paragraphs, 2);
  // First paragraph: 3 + 3 + 10 letters and signs, plus one space. Second: 5 + 3 + 10 + 3, plus
  // four spaces, the double one counting twice.
  EXPECT_EQ(all.CharsNoSpaces, 16 + 21);
  EXPECT_EQ(all.CharsWithSpaces, 17 + 25) << "tabs and paragraph marks are not characters";
  EXPECT_EQ(all.Pages, 1);
  // The first paragraph has no full stop but still counts as one sentence, followed by "five.",
  // "Six sentences?" and the unfinished "Yes".
  EXPECT_EQ(all.Sentences, 4);
  // "two" is cut by two ranges of the selection: it counts once, except in the fast mode.
  TFragmentPtr fragment = NewCompoundFragment();
  fragment->SetCount(2);
  // The ranges cover "one t" and "wo". The fast mode counts each piece by itself and gets 3, while
  // the default mode sees that the second range continues a word already counted and gets 2.
  MakeDocRange(0, 0, 0, 5, fragment->GetRange(0));
  MakeDocRange(0, 5, 0, 7, fragment->GetRange(1));
  EXPECT_EQ(GetStatistics(doc, fragment.get()).Words, 2);
  EXPECT_EQ(GetStatistics(doc, fragment.get(), TStatisticsMode::Fast).Words, 3);
}

TEST_F(TFieldUpdateTest, StatisticsWithProgressStepOncePerParagraph) {
  TDoc& doc = Make({"one\ntwo\nthree\n", "{<t}{note} See{par}{>t}", {}, {}}, 20);
  TFakeEditingServices services;
  GetStatistics(doc, nullptr, TStatisticsMode::Full, true);
  EXPECT_EQ(services.Calls, (std::vector<std::string>{"BeginProgress Preparing statistics..."}));
  // Steps run from paragraph 0 to the last endnote paragraph, so they go on past the main story's
  // three paragraphs.
  EXPECT_EQ(services.ProgressSteps, doc.StoryLastPar(Story::Endnotes) + 1);
  EXPECT_EQ(services.ProgressEnds, 1);
  services.Calls.clear();
  GetStatistics(doc, nullptr, TStatisticsMode::Full);
  EXPECT_TRUE(services.Calls.empty()) << "no progress unless asked";
}

TEST(DocStatisticsTest, CharacterClasses) {
  // A code may belong to neither class, as the tab does, and then adds to neither character count.
  // 0xA0 counts as a character and not as a space.
  const struct {
    uint8_t code;
    bool counted, space;
  } cases[] = {{'a', true, false}, {' ', false, true}, {9, false, false},  {13, true, false},
               {16, false, false}, {20, false, true}, {12, false, true}, {31, false, false},
               {10, false, false}, {0xA0, true, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(IsCountedChar(c.code), c.counted) << int(c.code);
    EXPECT_EQ(IsCountedSpace(c.code), c.space) << int(c.code);
  }
  EXPECT_EQ(GroupThousands(1200000), u"1 200 000");
  EXPECT_EQ(GroupThousands(999), u"999");
}

TEST(DocStatisticsTest, MessageLinesAndCaptions) {
  TDocStatistics stats;
  stats.Pages = 2;
  stats.Words = 1234;
  TStatisticsFacts facts;
  facts.FileSize = u"(unsaved document)";
  facts.FormatName = u"Rich Text Format";
  facts.Created = u"today";
  TStatisticsMessage message = BuildStatisticsMessage(stats, facts);
  EXPECT_EQ(message.Caption, u"Document Statistics");
  // The first 24 characters are the pages line (9 with its carriage return), the words line (13)
  // and the "Se" that opens the next line. This also shows the thousands separator at work in the
  // message.
  EXPECT_EQ(message.Text.substr(0, 24), u"Pages: 2\rWords: 1 234\rSe");
  facts.PageLayoutView = false;
  facts.SelectedFragments = 2;
  message = BuildStatisticsMessage(stats, facts);
  EXPECT_EQ(message.Caption, u"Selection Statistics");
  // With page layout view off and fragments selected, the fragment count opens the message and the
  // words line follows it directly, with no pages line in between.
  EXPECT_EQ(message.Text.substr(0, 29), u"Selected fragments: 2\rWords: ");
}

}  // namespace
}  // namespace tessarin::test
