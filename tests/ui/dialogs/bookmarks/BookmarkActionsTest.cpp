/*
 * Tests the operations behind the bookmark windows: checking and cleaning names, listing, renaming
 * with its effect on links, deleting, type-ahead search and linking a selection. The document
 * tests build text with field marks, turn those fields into bookmarks or links, run one operation
 * and then inspect the field instructions or the list of names. Undo is part of the contract, so
 * several tests step back and compare. Message boxes and optional questions are answered by
 * scripted fakes, which also record what was asked.
 */
#include "ui/dialogs/bookmarks/BookmarkActions.h"

#include <gtest/gtest.h>

#include "document/editing/EditTestHelpers.h"
#include "document/editing/Fields.h"
#include "document/editing/TFieldIndex.h"
#include "document/io/LoadFakes.h"
#include "document/model/FieldInstructions.h"
#include "document/model/TEditDispatcher.h"
#include "foundation/TOptions.h"

namespace tessarin::test {
namespace {

class BookmarkActionsTest : public TEditFixture {
protected:
  BookmarkActionsTest() {
    RegisterFieldAndSectionBodies();
    // The boxes are installed through a plain pointer to a member of this fixture, so the
    // destructor has to clear it before the member goes away.
    SetMessageBoxes(&Boxes);
  }
  ~BookmarkActionsTest() override { SetMessageBoxes(nullptr); }

  // "{<a}..{>a}" marks in the text become bookmarks and links of the given codes.
  std::unique_ptr<TDoc> Doc(const std::string& text, const std::vector<std::pair<std::string, std::u16string>>& fields) {
    // The builder makes the fields from the marks, and the loop then gives each its meaning. A
    // code starting with HYPERLINK makes a link; anything else makes a bookmark whose instruction
    // is simply its name.
    auto doc = TEditFixture::Doc(text);
    for (const auto& [mark, code] : fields) {
      TField& field = Builder.Field(mark);
      const bool link = code.starts_with(u"HYPERLINK");
      field.Class = link ? FieldClass::Field : FieldClass::Bookmark;
      if (link) field.Type = FieldTypeCode::Hyperlink;
      field.Instruction = code;
    }
    // The fields were changed directly, behind the back of the index. Without this it could go on
    // answering from what it knew before.
    doc->FieldIndex().MarkDirty();
    return doc;
  }

  static std::vector<std::string> Names(TDoc& doc) {
    std::vector<std::string> names;
    for (const TListedBookmark& entry : ListBookmarks(doc)) names.push_back(entry.Name);
    return names;
  }

  // Counts how often the optional question about broken links was put, by finding its number in
  // the recorded calls.
  int32_t BrokenLinkQuestions() const {
    return int32_t(std::ranges::count(Services.Calls, "ConfirmOptional " + std::to_string(BrokenBookmarkLinksMessage)));
  }

  TScriptedBoxes Boxes;
};

// The typed name is cleaned before it is compared, and the comparison ignores case. "My-Name"
// becomes "My_Name", which clashes with "my_name", and the message shows the cleaned form. An
// empty result means that the name is accepted.
TEST_F(BookmarkActionsTest, RenameRefusals) {
  const std::vector<std::string> others = {"Intro", "my_name"};
  const struct {
    const char* typed;
    const char* refusal;
  } cases[] = {
      {"", "Please specify a name for the bookmark."},
      {"2nd", "Sorry but bookmark names must begin with a letter."},
      {"INTRO", "Bookmark \"INTRO\" already exists. Please choose another name."},
      {"my name", "Bookmark \"my_name\" already exists. Please choose another name."},
      {"My-Name", "Bookmark \"My_Name\" already exists. Please choose another name."},
      {"Summary", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(RenameRefusal(c.typed, others), c.refusal) << c.typed;
}

TEST_F(BookmarkActionsTest, DelimitersAndQuotesBecomeUnderscores) {
  EXPECT_EQ(ReplaceBookmarkNameChars("a b-c\"d'e.f"), "a_b_c_d_e_f");
  EXPECT_EQ(ReplaceBookmarkNameChars("Chapter2_end"), "Chapter2_end");
  // The two escapes are single-byte quotation marks, one curly and one angled, so the replacement
  // covers more than the plain ASCII quotes.
  EXPECT_EQ(ReplaceBookmarkNameChars("x\x93y\xABz"), "x_y_z");
}

TEST_F(BookmarkActionsTest, TheReservedNameIsRefusedInAnyCase) {
  Boxes.Answers = {ModalResult::Ok};
  // The check itself shows the message, so callers need not add one. Only the whole name is
  // reserved: the longer name below, which starts with it, is free.
  EXPECT_TRUE(IsReservedBookmarkName("_PICTUREbullets"));
  ASSERT_EQ(Boxes.Asked.size(), 1u);
  EXPECT_EQ(Boxes.Asked[0].Text, "\"_PICTUREbullets\" is a reserved bookmark name. Please choose another name.");
  EXPECT_FALSE(IsReservedBookmarkName("_PictureBullets2"));
  EXPECT_EQ(Boxes.Asked.size(), 1u) << "no message for a free name";
}

TEST_F(BookmarkActionsTest, TheListFollowsTheSortOption) {
  auto doc = Doc("{<a}x{>a} {<b}y{>b} {<c}z{>c}\n", {{"a", u"zeta"}, {"b", u"Alpha"}, {"c", u"mid"}});
  // The sort option is shared state, not part of the document. Tests that depend on the order set
  // it themselves.
  SetBookmarksSortedByName(false);
  EXPECT_EQ(Names(*doc), (std::vector<std::string>{"zeta", "Alpha", "mid"}));
  SetBookmarksSortedByName(true);
  EXPECT_TRUE(BookmarksSortedByName());
  EXPECT_EQ(Names(*doc), (std::vector<std::string>{"Alpha", "mid", "zeta"}));
}

TEST_F(BookmarkActionsTest, RenamingUpdatesTheLinksToTheOldNameWhenAskedTo) {
  // Three links for three outcomes: "l" points to the bookmark within this document, though in
  // another case, and is updated; "m" names the same bookmark but in another file; "n" points to a
  // different bookmark.
  auto doc = Doc("{<a}target{>a} {<e}else{>e} {<l}one{>l} {<m}two{>m} {<n}three{>n}\n",
                 {{"a", u"Old"},
                  {"e", u"Else"},
                  {"l", uR"(HYPERLINK \l "old" \o "tip")"},
                  {"m", uR"(HYPERLINK "other.rtf" \l "Old")"},
                  {"n", uR"(HYPERLINK \l "Else")"}});
  int32_t asked = 0;
  // The callback decides whether links are updated. It is asked once for the whole rename, and the
  // function returns the name actually given, with the space replaced.
  const std::string name = RenameBookmark(*doc, Builder.Field("a"), "New name", [&] {
    ++asked;
    return true;
  });
  EXPECT_EQ(name, "New_name");
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Builder.Field("a").Instruction, u"New_name");
  const THyperlinkInstruction updated = ParseHyperlinkInstruction(Builder.Field("l").Instruction);
  EXPECT_EQ(updated.Bookmark, "New_name");
  EXPECT_EQ(updated.Tooltip, u"tip") << "the tooltip stays";
  EXPECT_EQ(ParseHyperlinkInstruction(Builder.Field("m").Instruction).Bookmark, "Old") << "a link into another file";
  EXPECT_EQ(ParseHyperlinkInstruction(Builder.Field("n").Instruction).Bookmark, "Else");
  EXPECT_EQ(BrokenLinkQuestions(), 0) << "no link is broken";

  // The rename and the link update are separate undo steps. The links were changed last, so the
  // first undo restores them and leaves the bookmark renamed; the second restores its name.
  doc->Undo(false);
  EXPECT_EQ(ParseHyperlinkInstruction(Builder.Field("l").Instruction).Bookmark, "old") << "one undo for the links";
  EXPECT_EQ(Builder.Field("a").Instruction, u"New_name");
  doc->Undo(false);
  EXPECT_EQ(Builder.Field("a").Instruction, u"Old");
}

TEST_F(BookmarkActionsTest, DecliningTheUpdateLeavesTheLinksAndOffersTheBrokenOnes) {
  auto doc = Doc("{<a}target{>a} {<l}one{>l}\n", {{"a", u"Old"}, {"l", uR"(HYPERLINK \l "Old")"}});
  // Declines the optional question about broken links, which is separate from the callback that
  // asks about updating them.
  Services.Answer = false;
  // The link still says "Old" while no bookmark has that name any more, so it is now broken and
  // the question must come exactly once.
  RenameBookmark(*doc, Builder.Field("a"), "Fresh", [] { return false; });
  EXPECT_EQ(ParseHyperlinkInstruction(Builder.Field("l").Instruction).Bookmark, "Old");
  EXPECT_EQ(BrokenLinkQuestions(), 1);
}

TEST_F(BookmarkActionsTest, RenamingToTheSameNameChangesNothing) {
  auto doc = Doc("{<a}target{>a}\n", {{"a", u"Same"}});
  // An unchanged index proves that not even an empty undo step was recorded.
  const int32_t undo = doc->UndoIndex();
  RenameBookmark(*doc, Builder.Field("a"), "Same", [] {
    ADD_FAILURE() << "nothing to ask";
    return false;
  });
  EXPECT_EQ(doc->UndoIndex(), undo);
}

TEST_F(BookmarkActionsTest, ADeletionOfSeveralBookmarksIsUndoneAtOnce) {
  auto doc = Doc("{<a}x{>a} {<b}y{>b} {<c}z{>c}\n", {{"a", u"one"}, {"b", u"two"}, {"c", u"three"}});
  SetBookmarksSortedByName(false);
  DeleteBookmarks(*doc, {"one", "three"});
  EXPECT_EQ(Names(*doc), std::vector<std::string>{"two"});
  doc->Undo(false);
  EXPECT_EQ(Names(*doc), (std::vector<std::string>{"one", "two", "three"}));
}

// The result is an index in the list as it was before the deletion, or -1 when no item remains.
// The search goes down from the focused item to the first unselected one and turns upwards only
// when there is none: with items 2 and 3 selected and 3 focused, it ends at 1.
TEST_F(BookmarkActionsTest, TheHighlightAfterADeletion) {
  const struct {
    std::vector<bool> selected;
    int32_t focused;
    int32_t expected;
  } cases[] = {
      {{false, true, false}, 1, 2},               // the next one moves up
      {{false, true, true}, 2, 0},                // the last items: the nearest one above
      {{true, false, true, false}, 0, 1},         // the first unselected after the focused
      {{false, false, true, true}, 3, 1},         // from the end backwards
      {{true, true}, 0, -1},                      // nothing left
  };
  for (const auto& c : cases)
    EXPECT_EQ(ItemAfterDeletion(c.selected, c.focused), c.expected) << "focused " << c.focused;
}

// The function returns the index to move to, or -1 for staying put. That covers two cases: the
// current item still matches the longer prefix, as "Apple" does for "aP", or nothing matches even
// after a restart, as with "x". Matching ignores case, while the prefix keeps the letters as
// typed.
TEST_F(BookmarkActionsTest, TypeAheadExtendsThePrefixAndRestartsWhenNothingMatches) {
  const std::vector<std::string> names = {"Apple", "apricot", "Banana", "berry"};
  TBookmarkTypeAhead search;
  EXPECT_EQ(search.Type('a', names, -1), 0);
  EXPECT_EQ(search.Type('P', names, 0), -1) << "the selected item still matches \"aP\"";
  EXPECT_EQ(search.Type('r', names, 0), 1);
  EXPECT_EQ(search.Prefix(), "aPr");
  // Of the two names starting with "b" the first in the list is taken.
  EXPECT_EQ(search.Type('b', names, 1), 2) << "\"aPrb\" matches nothing: the search restarts with \"b\"";
  EXPECT_EQ(search.Prefix(), "b");
  EXPECT_EQ(search.Type('x', names, 2), -1);
  EXPECT_EQ(search.Prefix(), "x");
  search.Clear();
  // After clearing, the prefix is empty, and an empty prefix matches nothing here rather than
  // everything.
  EXPECT_FALSE(search.Matches("x"));
}

// An empty range has nothing to show, so it grows by one character on each side as far as the
// paragraph allows. In "abc" position 1 becomes 0 to 2; at the end of "xy" position 2 can only
// grow backwards, to 1.
TEST_F(BookmarkActionsTest, AnEmptyBookmarkIsWidenedWithinItsParagraph) {
  auto doc = Doc("abc\nxy\n", {});
  const auto range = [](int32_t par, int32_t start, int32_t finish) {
    TDocRange r;
    MakeDocRange(par, start, par, finish, r);
    return r;
  };
  const auto text = [](const TDocRange& r) {
    return std::to_string(r.Start.Offset) + "-" + std::to_string(r.Finish.Offset);
  };
  EXPECT_EQ(text(VisibleBookmarkRange(*doc, range(0, 1, 1))), "0-2");
  EXPECT_EQ(text(VisibleBookmarkRange(*doc, range(0, 0, 0))), "0-1") << "not before the line's start";
  EXPECT_EQ(text(VisibleBookmarkRange(*doc, range(1, 2, 2))), "1-2") << "not over the paragraph's end";
  EXPECT_EQ(text(VisibleBookmarkRange(*doc, range(0, 1, 2))), "1-2") << "a bookmark with text stays";
}

TEST_F(BookmarkActionsTest, LinkingTheSelectionToABookmarkIsOneUndoStep) {
  auto doc = Doc("{<a}target{>a} see here\n", {{"a", u"Goal"}});
  // Selects "here". The field marks take up no positions: "target see " is eleven characters, so
  // the word runs from 11 to 15.
  doc->Selection().SetRange(0, 11, 0, 15);
  const int32_t undo = doc->UndoIndex();
  LinkSelectionToBookmark(*doc, "Goal");
  // The lookup finds the link although the name is given in another case.
  std::vector<TField*> found = LinksToBookmark(*doc, "goal");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->Instruction, BuildHyperlinkInstruction("", "Goal", u""));
  doc->Undo(false);
  EXPECT_TRUE(LinksToBookmark(*doc, "Goal").empty());
  // Back at the starting index after one undo: inserting the link and giving it its instruction
  // were recorded together.
  EXPECT_EQ(doc->UndoIndex(), undo);
}

}  // namespace
}  // namespace tessarin::test
