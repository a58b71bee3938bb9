/*
 * Checks how bookmarks are named, inserted, removed and visited, and how index entry fields are
 * put in, on small documents built from markup strings. Editing tests go through
 * PerformAndCheckUndo, which runs an operation by its type and compares paragraphs and fields
 * before it, after it, after undo and after redo. This needs the operation bodies that SetUp
 * registers and TearDown takes away again. Tests that turn markup fields into bookmarks or index
 * entries write to the fields directly, so they mark the field index dirty before using it.
 */
#include "document/editing/Bookmarks.h"

#include <gtest/gtest.h>

#include "EditTestHelpers.h"
#include "document/editing/IndexEntries.h"
#include "document/layout/CharClasses.h"
#include "../layout/TextQueryFixture.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"

namespace tessarin::test {
namespace {

// Letters and digits of ASCII are alphanumeric, as the user's locale has them.
class TAsciiCharTypes final : public IWideCharTypes {
public:
  // The object registers its own address for as long as it lives. Copying is deleted because the
  // end of a copy would clear the registration under the first object.
  TAsciiCharTypes() { SetWideCharTypes(this); }
  ~TAsciiCharTypes() override { SetWideCharTypes(nullptr); }
  TAsciiCharTypes(const TAsciiCharTypes&) = delete;
  TAsciiCharTypes& operator=(const TAsciiCharTypes&) = delete;
  bool IsAlphaNumeric(char16_t c) const override {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
  }
  // Returns the text unchanged, so a name match that ignores case, such as "BOOKMARK_1" with
  // "bookmark_1", can't come from here.
  std::u16string UpperCase(std::u16string_view text) const override { return std::u16string(text); }
};

class TBookmarksTest : public TEditFixture {
protected:
  void SetUp() override {
    TEditFixture::SetUp();
    RegisterBookmarkBodies();
    RegisterIndexEntryBodies();
  }
  void TearDown() override {
    // Clears the entries before the base fixture is torn down, so that a later test doesn't find
    // bodies it never registered.
    for (uint8_t type : {otInsertBookmark, otRemoveBookmark, otInsertIndexEntry, otAddIndexEntriesForWords})
      RegisterOperationBody(type, nullptr);
    TEditFixture::TearDown();
  }

  // The field lines are appended so that a change in a field's class, type, range or instruction
  // shows as a difference, whatever the paragraph snapshot holds.
  std::vector<std::string> Picture(TDoc& doc) {
    std::vector<std::string> lines = Snapshot(Builder.Pars(), doc);
    for (const std::string& field : FieldsText(doc)) lines.push_back(field);
    return lines;
  }

  // Gives one line per field in index order, as class/type, start-finish and instruction. A
  // bookmark "name" over the first three characters reads "1/0 0,0-0,3 name".
  std::vector<std::string> FieldsText(TDoc& doc) {
    std::vector<std::string> lines;
    for (TField* field : doc.FieldIndex().FieldList()) {
      TDocRange range;
      doc.FieldIndex().GetFieldRange(*field, range);
      std::string code;
      // Narrows each character to one byte, so instructions must be ASCII to read back correctly.
      for (char16_t c : field->Instruction) code += char(c);
      lines.push_back(std::to_string(field->Class) + "/" + std::to_string(field->Type) + " " +
                      std::to_string(range.Start.Par) + "," + std::to_string(range.Start.Offset) + "-" +
                      std::to_string(range.Finish.Par) + "," + std::to_string(range.Finish.Offset) + " " + code);
    }
    return lines;
  }

  // The outcome picks the check: equal pictures demand an unmoved undo index, different ones
  // exactly one more entry that undoes and redoes cleanly. A changed document is left in its
  // redone state, so callers can go on to check the result.
  void PerformAndCheckUndo(TDoc& doc, uint8_t type, const TOperationParams& params, const std::string& name) {
    const std::vector<std::string> before = Picture(doc);
    const int32_t undoBefore = doc.UndoIndex();
    doc.PerformOperation(type, params);
    const std::vector<std::string> after = Picture(doc);
    if (before == after) {
      EXPECT_EQ(doc.UndoIndex(), undoBefore) << name << ": nothing changed, nothing recorded";
      return;
    }
    // A fatal failure leaves this helper but not the calling test; it keeps Undo from running
    // without the expected entry.
    ASSERT_EQ(doc.UndoIndex(), undoBefore + 1) << name << ": one undo step";
    doc.Undo(false);
    EXPECT_EQ(Picture(doc), before) << name << ": undo";
    doc.Redo();
    EXPECT_EQ(Picture(doc), after) << name << ": redo";
  }

  // Puts the caret at the finish of the first range listed, so the list must not be empty.
  void Select(TDoc& doc, std::initializer_list<TDocRange> ranges) {
    doc.Selection().SetCount(int32_t(ranges.size()));
    int32_t i = 0;
    for (const TDocRange& range : ranges) doc.Selection().GetRange(i++) = range;
    doc.Caret() = doc.Selection().GetRange(0).Finish;
  }

  static TDocRange R(int32_t sp, int32_t so, int32_t fp, int32_t fo) {
    TDocRange range;
    MakeDocRange(sp, so, fp, fo, range);
    return range;
  }

  // Turns a field that the markup has already placed into a bookmark. Build the document first,
  // and mark its field index dirty afterwards.
  TField& Bookmark(const std::string& name, const std::u16string& text) {
    TField& field = Builder.Field(name);
    field.Class = FieldClass::Bookmark;
    field.Instruction = text;
    return field;
  }

  // As a fixture member it is registered before SetUp runs and stays so until after TearDown.
  TAsciiCharTypes CharTypes;
};

// A leading digit gets an underscore in front, and spaces become underscores. The long heading is
// cut at a word end: the expected name has 39 characters, and "_and" would bring it to 43.
TEST_F(TBookmarksTest, SuggestedNamesFromTheSelectedText) {
  const struct {
    const char* text;
    std::string name;
  } cases[] = {
      {"2nd try\n", "_2nd_try"},
      {"hello world\n", "hello_world"},
      {"\"'?!\"\n", "Bookmark_1"},
      {"Taken\n", "Taken_2"},  // "Taken" and "taken_1" are in use
      {"a very long heading that goes on and on and on\n", "a_very_long_heading_that_goes_on_and_on"},
  };
  for (const auto& c : cases) {
    auto doc = Doc(std::string(c.text) + "{<u}x{>u}{<v}y{>v}\n");
    Bookmark("u", u"taken");
    Bookmark("v", u"TAKEN_1");
  doc->FieldIndex().MarkDirty();
    // The range stops before the paragraph mark, which Length() counts: "hello world" has length
    // 12 and is selected from 0 to 11.
    const std::string name = SuggestBookmarkName(*doc, R(0, 0, 0, doc->Par(0).Length() - 1));
    EXPECT_EQ(name, c.name) << c.text;
  }
}

// Offset 18 is the start of "part", after "First one. " (11) and "Second " (7). The name stops at
// the end of that sentence, so "Third" stays out.
TEST_F(TBookmarksTest, WithoutASelectionTheNameComesFromTheCaretToTheSentenceEnd) {
  TFakeInternetAddresses addresses;
  TFakeCapitalExceptions exceptions;
  SetInternetAddresses(&addresses);
  SetCapitalExceptions(&exceptions);
  auto doc = Doc("First one. Second part here. Third\n");
  doc->Caret() = TDocPos{0, 18, 0, 0};
  EXPECT_EQ(SuggestBookmarkName(*doc, R(0, 18, 0, 18)), "part_here");
  // The fakes are locals, so both registrations must end before they go out of scope.
  SetInternetAddresses(nullptr);
  SetCapitalExceptions(nullptr);
}

TEST_F(TBookmarksTest, EmptyTextSuggestsTheFirstFreeNumber) {
  auto doc = Doc("!!\n{<u}x{>u}\n");
  Bookmark("u", u"bookmark_1");
  doc->FieldIndex().MarkDirty();
  EXPECT_EQ(SuggestBookmarkName(*doc, R(0, 0, 0, 2)), "Bookmark_2");
  EXPECT_TRUE(IsBookmarkNameUsed(*doc, "BOOKMARK_1", nullptr));
  // Names in the extra list count as used too, again ignoring case; with null just the document's
  // own bookmarks count.
  const std::vector<std::string> extra{"Other"};
  EXPECT_TRUE(IsBookmarkNameUsed(*doc, "other", &extra));
  EXPECT_FALSE(IsBookmarkNameUsed(*doc, "other", nullptr));
}

// The first range gets the plain name. The second would be name_2, which the other paragraph
// already uses in this document, so the numbers go on with name_3 and name_4.
TEST_F(TBookmarksTest, BookmarksOverAMultipleSelectionNumberFromTwo) {
  auto doc = Doc("one two three\n{<u}x{>u}\n");
  Bookmark("u", u"name_2");
  doc->FieldIndex().MarkDirty();
  Select(*doc, {R(0, 0, 0, 3), R(0, 4, 0, 7), R(0, 8, 0, 13)});
  std::string name = "name";
  PerformAndCheckUndo(*doc, otInsertBookmark, {&name}, "bookmarks");
  EXPECT_EQ(FieldsText(*doc), (std::vector<std::string>{"1/0 0,0-0,3 name", "1/0 0,4-0,7 name_3",
                                                        "1/0 0,8-0,13 name_4", "1/0 1,0-1,1 name_2"}));
  EXPECT_EQ(RangesText(doc->Selection()), "0,0-0,3 0,4-0,7 0,8-0,13") << "the selection stays";

  std::string gone = "NAME_3";
  PerformAndCheckUndo(*doc, otRemoveBookmark, {&gone}, "remove");
  EXPECT_EQ(FieldsText(*doc).size(), 3u);
}

TEST_F(TBookmarksTest, BookmarkAtTheCaretEnclosesTheFieldsThere) {
  auto doc = Doc("ab{<e}{>e}cd\n");
  doc->Caret() = TDocPos{0, 2, 0, 0};
  std::string name = "here";
  PerformAndCheckUndo(*doc, otInsertBookmark, {&name}, "caret");
  // Looked up after the helper's undo and redo, so the nesting checked is the one that redo
  // restored.
  TField* bookmark = doc->FieldIndex().BookmarkNames().front().Field;
  EXPECT_EQ(Builder.Field("e").Parent, bookmark);
}

// Without the markup the line reads "x aa y bb z cc w", so A covers 2-4, B 7-9 and C 12-14. Next
// goes by where bookmarks start, previous by where they end.
TEST_F(TBookmarksTest, PreviousAndNextWrapAround) {
  auto doc = Doc("x {<a}aa{>a} y {<b}bb{>b} z {<c}cc{>c} w\n");
  Bookmark("a", u"A");
  Bookmark("b", u"B");
  Bookmark("c", u"C");
  doc->FieldIndex().MarkDirty();
  const struct {
    int32_t caret;
    bool next;
    std::string target;
  } cases[] = {
      {0, false, "C"},   // before the first: the last
      {0, true, "A"},
      {5, true, "B"},    // between a and b
      {5, false, "A"},
      {7, true, "C"},    // at b's start: b does not start after the caret
      {12, false, "B"},  // at c's start: c ends behind the caret, so the one before it
      {20, true, "A"},   // behind the last: the first
      {20, false, "C"},
  };
  for (const auto& c : cases) {
    // One document serves all cases, so whatever the last jump left selected is cleared before the
    // caret is placed.
    doc->Selection().Clear();
    doc->Caret() = TDocPos{0, c.caret, 0, 0};
    if (c.next) {
      GoToNextBookmark(*doc);
    } else {
      GoToPreviousBookmark(*doc);
    }
    EXPECT_EQ(doc->CurrentBookmark(), c.target) << c.caret << (c.next ? " next" : " previous");
  }
}

// The name is found ignoring case, but CurrentBookmark reports the bookmark's own spelling. The
// caret goes to the start, 2, though the selection runs to 4, and an unknown name leaves the
// current bookmark alone.
TEST_F(TBookmarksTest, GoingToABookmarkSelectsItWhenAsked) {
  auto doc = Doc("x {<a}aa{>a} y\n");
  Bookmark("a", u"Mark");
  doc->FieldIndex().MarkDirty();
  GoToBookmark(*doc, "mark", true, nullptr);
  EXPECT_EQ(RangesText(doc->Selection()), "0,2-0,4");
  EXPECT_EQ(doc->Caret().Offset, 2);
  EXPECT_EQ(doc->CurrentBookmark(), "Mark");
  GoToBookmark(*doc, "none", false, nullptr);
  EXPECT_EQ(doc->CurrentBookmark(), "Mark");
}

TEST_F(TBookmarksTest, IndexEntriesStandAtTheStartOfEachRange) {
  auto doc = Doc("one two three\n");
  Select(*doc, {R(0, 0, 0, 3), R(0, 8, 0, 13)});
  std::u16string code = u"\"entry\"";
  PerformAndCheckUndo(*doc, otInsertIndexEntry, {&code}, "entries");
  EXPECT_EQ(FieldsText(*doc), (std::vector<std::string>{"0/4 0,0-0,0 \"entry\"", "0/4 0,8-0,8 \"entry\""}));
}

// Paragraph by paragraph: "catalog" and the second "cat" are passed over; the entry already at
// offset 4 isn't doubled; "concat" doesn't count, so the mark goes to 7; text inside the index
// field is left out; the last paragraph is marked at 0.
TEST_F(TBookmarksTest, WordListMarksTheFirstWholeWordOfEachParagraph) {
  auto doc = Doc("cat catalog cat\nthe {<x}{>x}cat and cat\nconcat cat\n{<i}cat{>i}\ncat\n");
  Builder.Field("x").Type = FieldTypeCode::IndexEntry;
  Builder.Field("x").Instruction = u"\"Cat\"";
  Builder.Field("i").Type = FieldTypeCode::Index;
  doc->FieldIndex().MarkDirty();
  std::vector<std::u16string> words{u"cat"};
  std::vector<std::u16string> entries{u"\"Cat\""};
  // The entry texts come first in the parameters and the words second; swapping them would still
  // compile.
  PerformAndCheckUndo(*doc, otAddIndexEntriesForWords, {&entries, &words}, "words");
  EXPECT_EQ(FieldsText(*doc), (std::vector<std::string>{"0/4 0,0-0,0 \"Cat\"", "0/4 1,4-1,4 \"Cat\"",
                                                        "0/4 2,7-2,7 \"Cat\"", "0/8 3,0-3,3 ",
                                                        "0/4 4,0-4,0 \"Cat\""}));
}

}  // namespace
}  // namespace tessarin::test
