/*
 * Builds small documents from tagged text, where {<name} and {>name} stand for a field's start and
 * end marks, and checks what the field index makes of those marks. Most tests follow one path:
 * build, change fields directly through the builder, mark the index dirty, then query it. A query
 * on a dirty index refreshes it first, and that refresh also writes ranges and parent links back
 * into the fields. So checks that read a field's own members have to come after a query or an
 * explicit refresh. Offsets count text characters only; marks take up none.
 */
#include "document/editing/TFieldIndex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/editing/TableQueries.h"
#include "document/model/ModelHelpers.h"
#include "document/model/TDoc.h"
#include "support/DocBuilder.h"

namespace tessarin::test {
namespace {

TDocPos Pos(int32_t par, int32_t offset) { return TDocPos{par, offset, 0, 0}; }

TDocRange FieldRange(int32_t startPar, int32_t startOffset, int32_t finishPar, int32_t finishOffset) {
  TDocRange range;
  MakeDocRange(startPar, startOffset, finishPar, finishOffset, range);
  return range;
}

// The builder sets ranges and links itself; forgetting them shows what the refresh finds.
void ForgetRanges(TDoc& doc) {
  for (int32_t i = 0; i < doc.FieldCount(); ++i) {
    TField& field = doc.Field(i);
    // Neither 99 nor a field that is its own parent is a result the tests expect, so a value the
    // refresh failed to write shows up as a mismatch.
    field.Range = FieldRange(99, 99, 99, 99);
    field.Parent = field.EndParent = &field;
  }
  // The fields were overwritten directly, so the index has to be told that what it holds is stale.
  doc.FieldIndex().MarkDirty();
}

std::string Names(const std::vector<TBookmarkName>& names) {
  std::string out;
  // The comma goes in only once there is text in front of it, so three names give "A,beta,zeta"
  // with no comma at either end.
  for (const auto& entry : names) out += (out.empty() ? "" : ",") + entry.Name;
  return out;
}

TEST(TFieldIndexTest, RefreshListsFieldsInStartOrderWithRangesAndLinks) {
  TDocBuilder b;
  auto doc = b.Build("{<a}One {<b}two{>b}{par}{>a}Three {<c}x{>c}\n");
  ForgetRanges(*doc);
  TFieldIndex& index = doc->FieldIndex();
  const std::vector<TField*> expected{&b.Field("a"), &b.Field("b"), &b.Field("c")};
  // No Refresh() is called here: reading the list does it, which is why the index is clean on the
  // next line. The range and link checks below read the fields themselves and depend on this call
  // coming first.
  EXPECT_EQ(index.FieldList(), expected);
  EXPECT_FALSE(index.IsDirty());
  // "One two" fills offsets 0 to 7 and the paragraph mark is one more character. The end mark
  // right behind it is therefore reported as offset 8 of paragraph 0, not as offset 0 of paragraph
  // 1.
  EXPECT_TRUE(SameRange(b.Field("a").Range, FieldRange(0, 0, 0, 8)));
  EXPECT_TRUE(SameRange(b.Field("b").Range, FieldRange(0, 4, 0, 7)));
  EXPECT_TRUE(SameRange(b.Field("c").Range, FieldRange(1, 6, 1, 7)));
  // Parent is the field around this one's start and EndParent the field around its end. They agree
  // for properly nested fields and differ for overlapping ones.
  EXPECT_EQ(b.Field("b").Parent, &b.Field("a"));
  EXPECT_EQ(b.Field("b").EndParent, &b.Field("a"));
  EXPECT_EQ(b.Field("a").Parent, nullptr);
  EXPECT_EQ(b.Field("a").EndParent, nullptr);
  EXPECT_EQ(b.Field("c").Parent, nullptr);
  TDocRange range;
  ASSERT_TRUE(index.GetFieldRange(b.Field("c"), range));
  EXPECT_TRUE(SameRange(range, FieldRange(1, 6, 1, 7)));
}

TEST(TFieldIndexTest, MarkOrderAtOneOffsetDecidesNesting) {
  // The outer field was inserted with its start in front of and its end behind the marks
  // already at those offsets.
  TDocBuilder b;
  auto doc = b.Build("{<outer}{<inner}x{>inner}{>outer}\n");
  ForgetRanges(*doc);
  TFieldIndex& index = doc->FieldIndex();
  // The next checks read members of the fields, which does not set off a refresh by itself.
  index.Refresh();
  EXPECT_EQ(b.Field("inner").Parent, &b.Field("outer"));
  EXPECT_EQ(b.Field("inner").EndParent, &b.Field("outer"));
  // Both fields run from 0 to 1, so their positions cannot tell them apart; only the order of the
  // marks makes "inner" the innermost.
  EXPECT_EQ(index.FindFieldAt(Pos(0, 0), nullptr, {}), &b.Field("inner"));
}

TEST(TFieldIndexTest, OverlappingBookmarksAndHiddenOnes) {
  TDocBuilder b;
  auto doc = b.Build("{<A}a{<B}b{>A}c{>B}{<h}d{>h}{<zeta}e{>zeta}\n");
  for (const char* name : {"A", "B", "h", "zeta"}) {
    b.Field(name).Class = FieldClass::Bookmark;
    // The constructor taking two iterators widens each char to a char16_t; a narrow string does
    // not convert to a u16string directly.
    b.Field(name).Instruction = std::u16string(name, name + std::char_traits<char>::length(name));
  }
  // An internal bookmark stays in the field list, hence the count of 4 below, but is left out of
  // both name lists.
  b.Field("h").Flags = FieldFlags::Internal;
  b.Field("B").Instruction = u"beta";
  ForgetRanges(*doc);
  TFieldIndex& index = doc->FieldIndex();
  EXPECT_EQ(index.FieldList().size(), 4u);
  // A covers 0 to 2 and B covers 1 to 3. A's end lies inside B and B's start inside A, while A's
  // start and B's end lie in no other field.
  EXPECT_EQ(b.Field("A").EndParent, &b.Field("B"));
  EXPECT_EQ(b.Field("B").EndParent, nullptr);
  EXPECT_EQ(b.Field("B").Parent, &b.Field("A"));
  EXPECT_EQ(Names(index.BookmarkNames()), "A,beta,zeta");
  EXPECT_EQ(Names(index.SortedBookmarkNames()), "A,beta,zeta");

  // The name is taken from the instruction. "Omega" keeps its first place in document order but
  // sorts behind "beta", although a capital O has the lower character code, so the sorting does
  // not go by plain code units.
  b.Field("A").Instruction = u"Omega";
  index.MarkDirty();
  EXPECT_EQ(Names(index.BookmarkNames()), "Omega,beta,zeta");
  EXPECT_EQ(Names(index.SortedBookmarkNames()), "beta,Omega,zeta");
}

TEST(TFieldIndexTest, FindFieldAtTakesTheInnermostThatPassesTheFilters) {
  TDocBuilder b;
  // Offsets: link 2 to 6, bm 7 to 10, empty 10 to 10, toc 0 to 13.
  auto doc = b.Build("{<toc}T {<link}here{>link} {<bm}and{>bm}{<empty}{>empty} on{>toc}\n");
  b.Field("toc").Type = FieldTypeCode::Toc;
  b.Field("link").Type = FieldTypeCode::Hyperlink;
  b.Field("bm").Class = FieldClass::Bookmark;
  b.Field("empty").Type = FieldTypeCode::Page;
  TFieldIndex& index = doc->FieldIndex();
  index.MarkDirty();

  // A field that fails a filter does not end the search, which goes on outwards: at offset 3 the
  // link is innermost, but with hyperlinks skipped the toc around it is the answer.
  TFieldTypeSet skipLinks;
  skipLinks.set(FieldTypeCode::Hyperlink);
  const struct {
    int32_t offset;
    TFieldTypeSet skip;
    uint8_t type, cls;
    TField* expected;
  } cases[] = {
      {3, {}, AnyFieldType, AnyFieldClass, &b.Field("link")},
      {3, skipLinks, AnyFieldType, AnyFieldClass, &b.Field("toc")},
      {3, {}, FieldTypeCode::Toc, AnyFieldClass, &b.Field("toc")},
      {6, {}, AnyFieldType, AnyFieldClass, &b.Field("toc")},  // the field's end is outside it
      {8, {}, AnyFieldType, AnyFieldClass, &b.Field("toc")},  // bookmarks are not fields
      {8, {}, AnyFieldType, FieldClass::Bookmark, &b.Field("bm")},
      {10, {}, AnyFieldType, AnyFieldClass, &b.Field("toc")},  // an empty field holds nothing
      {13, {}, AnyFieldType, AnyFieldClass, nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(index.FindFieldAt(Pos(0, c.offset), nullptr, c.skip, c.type, c.cls), c.expected) << "offset " << c.offset;
  }

  // With this state on, a field that ends at the position counts as well. Offset 6 now gives the
  // link where the table above expects the toc, so the state must not be set before that loop has
  // run.
  TPushedState endsAtCaret(doc->State(), FieldState::FieldEndsAtCaret);
  TDocRange range;
  EXPECT_EQ(index.FindFieldAt(Pos(0, 10), &range, {}, FieldTypeCode::Page), &b.Field("empty"));
  EXPECT_TRUE(SameRange(range, FieldRange(0, 10, 0, 10)));
  EXPECT_EQ(index.FindFieldAt(Pos(0, 6), nullptr, {}), &b.Field("link"));
}

TEST(TFieldIndexTest, FieldsInRangeIncludeEnclosingFieldsOutsideTheSearch) {
  // "big" starts long before the range and many unrelated fields lie between.
  std::string text = "{<big}";
  for (int i = 0; i < 20; ++i) text += "{<f" + std::to_string(i) + "}w{>f" + std::to_string(i) + "} ";
  text += "{<mid}tail{>mid}{>big} after {<late}z{>late}\n";
  TDocBuilder b;
  auto doc = b.Build(text);
  TFieldIndex& index = doc->FieldIndex();
  index.MarkDirty();
  std::vector<TField*> list{&b.Field("late")};
  // Each of the 20 rounds adds a "w" and a space, so "tail" starts at 40. The range 41 to 43 thus
  // lies strictly inside "mid" (40 to 44), and the last of the small fields ends at 39.
  const int32_t tail = 41;
  index.GetFieldsInRange(FieldRange(0, tail, 0, tail + 2), list);
  // Only a lower bound is checked, since this query may list more than the overlapping fields; the
  // exact list is demanded of the fragment query below.
  ASSERT_GE(list.size(), 2u);
  EXPECT_EQ(list.front(), &b.Field("big"));
  EXPECT_NE(std::find(list.begin(), list.end(), &b.Field("mid")), list.end());
  EXPECT_EQ(std::find(list.begin(), list.end(), &b.Field("late")), list.end());  // cleared first

  std::vector<TField*> overlapping;
  TFragmentPtr fragment = NewCompoundFragment();
  fragment->SetRange(0, tail, 0, tail + 2);
  index.GetFieldsInFragment(*fragment, AnyFieldClass, overlapping);
  index.GetFieldsInFragment(*fragment, AnyFieldClass, overlapping);  // once each
  const std::vector<TField*> expected{&b.Field("big"), &b.Field("mid")};
  EXPECT_EQ(overlapping, expected);
}

TEST(TFieldIndexTest, EmptyFieldsNeverOverlapAFragment) {
  TDocBuilder b;
  auto doc = b.Build("ab{<e}{>e}cd{<x}ef{>x}\n");
  TFieldIndex& index = doc->FieldIndex();
  index.MarkDirty();
  TFragmentPtr fragment = NewCompoundFragment();
  // The range covers the whole text, with "e" at 2 well inside it and "x" from 4 to 6. So "e" is
  // missing from the result for being empty, not for its place.
  fragment->SetRange(0, 0, 0, 6);
  std::vector<TField*> list;
  index.GetFieldsInFragment(*fragment, AnyFieldClass, list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0], &b.Field("x"));
  list.clear();
  index.GetFieldsInFragment(*fragment, FieldClass::Bookmark, list);
  EXPECT_TRUE(list.empty());
}

TEST(TFieldIndexTest, QueriesOnAnEmptyIndexAnswerNothing) {
  TDocBuilder b;
  auto doc = b.Build("Plain text\n");
  TFieldIndex& index = doc->FieldIndex();
  // The null entry shows that the query empties the list even when it finds nothing.
  std::vector<TField*> list{nullptr};
  index.GetFieldsInRange(FieldRange(0, 0, 0, 5), list);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(index.FindFieldAt(Pos(0, 2), nullptr, {}), nullptr);
  EXPECT_TRUE(index.LockFragment().IsSingleEmpty());
  // Called without an argument, set() turns on all types, so the answer cannot be false merely
  // because a type was not asked for.
  EXPECT_FALSE(index.HeadersHaveFieldsOfKinds(TFieldTypeSet().set()));
  TField stranger;
  // The preset value shows that a failed look-up leaves the caller's range as it was.
  TDocRange range = FieldRange(1, 1, 1, 1);
  EXPECT_FALSE(index.GetFieldRange(stranger, range));
  EXPECT_TRUE(SameRange(range, FieldRange(1, 1, 1, 1)));
}

TEST(TFieldIndexTest, DamagedMarksNeitherCrashNorConfuseTheIndex) {
  TDocBuilder b;
  // "open" has no end mark, "orphan" no start mark; a third tag names no field of this
  // document, and the last paragraph ends in a truncated tag.
  TField foreign;
  auto doc = b.Build("{<open}ab{<ok}c{>ok}\nd{>orphan}e{<#" + std::to_string(foreign.TagRef()) + "}f\n");
  TPar& last = doc->Par(1);
  const uint8_t partial[3] = {0, TagKinds::FieldStart, 0};
  last.Content().AppendBuffer(partial, 3);
  // No mark stands at (5, 5), so finding this position as the finish later proves that it was kept
  // rather than read from the text.
  b.Field("open").Range = FieldRange(5, 5, 5, 5);
  TFieldIndex& index = doc->FieldIndex();
  index.MarkDirty();
  const std::vector<TField*> expected{&b.Field("open"), &b.Field("ok")};
  EXPECT_EQ(index.FieldList(), expected);
  EXPECT_TRUE(SamePos(b.Field("open").Range.Start, Pos(0, 0)));
  EXPECT_TRUE(SamePos(b.Field("open").Range.Finish, Pos(5, 5)));  // where it was last recorded
  EXPECT_EQ(b.Field("ok").Parent, &b.Field("open"));
  // The end mark behind "d" still sets the finish, but without a start mark the field does not get
  // into the index.
  EXPECT_TRUE(SamePos(b.Field("orphan").Range.Finish, Pos(1, 1)));
  EXPECT_FALSE(index.IsIndexed(b.Field("orphan")));
  EXPECT_FALSE(index.IsIndexed(foreign));
  // Unterminated, it still reaches its last recorded end.
  EXPECT_EQ(index.FindFieldAt(Pos(1, 0), nullptr, {}), &b.Field("open"));
}

TEST(TFieldIndexTest, RestrictedRefreshCorrectsPositionsOnly) {
  TDocBuilder b;
  auto doc = b.Build("{<a}one{>a}\n{<b}two{>b}\n");
  TFieldIndex& index = doc->FieldIndex();
  index.MarkDirty();
  index.Refresh();
  // Text typed in front of b: its marks move, the lists stay.
  TPar& second = doc->Par(1);
  // The text goes into both the tagged content and the plain text, which have to stay in step. At
  // 0 it stands in front of b's start mark and moves b from 0-3 to 2-5.
  second.Content().Insert("xx", 0, 2);
  second.Plain().Insert("xx", 0, 2);
  second.ExcludeFlags(ParFlag::Normalized);
  // The span starts at paragraph 1, as nothing in paragraph 0 has moved.
  index.MarkDirty(1, INT32_MAX);
  index.Refresh();
  EXPECT_TRUE(SameRange(b.Field("b").Range, FieldRange(1, 2, 1, 5)));
  EXPECT_EQ(doc->FieldRefreshRange().first, UndefValue);  // used up by the refresh
  EXPECT_EQ(index.FieldList().size(), 2u);
  // A whole refresh pending is not narrowed by a later span.
  index.MarkDirty();
  index.MarkDirty(0, 0);
  // An undefined first paragraph means that no span restricts the next refresh; had the second
  // call won, it would be 0.
  EXPECT_EQ(doc->FieldRefreshRange().first, UndefValue);
}

TEST(TFieldIndexTest, LockFragmentFollowsTheLockFields) {
  TDocBuilder b;
  auto doc = b.Build("{<l2}abc{<l1}de{>l2}fg{>l1}h\n");
  b.Field("l1").Class = FieldClass::LockedRange;
  b.Field("l2").Class = FieldClass::LockedRange;
  TFieldIndex& index = doc->FieldIndex();
  index.MarkDirty();
  // This query has to come before LockedRanges() is read, because it brings the document's list up
  // to date. That list goes by start position: l2 starts at 0 and l1 at 3, although l1 was given
  // its class first.
  ASSERT_EQ(index.LockFields().size(), 2u);
  EXPECT_EQ(doc->LockedRanges()[0], &b.Field("l2"));
  const TCompoundFragment& locks = index.LockFragment();
  ASSERT_EQ(locks.Count(), 2);
  EXPECT_TRUE(SameRange(locks.GetRange(0), FieldRange(0, 0, 0, 5)));
  EXPECT_TRUE(SameRange(locks.GetRange(1), FieldRange(0, 3, 0, 7)));
  // The plain fragment keeps one range per lock field, even where they overlap; the normalized one
  // joins 0-5 and 3-7 into 0-7.
  const TCompoundFragment& merged = index.LockFragmentNormalized();
  ASSERT_EQ(merged.Count(), 1);
  EXPECT_TRUE(SameRange(merged.GetRange(0), FieldRange(0, 0, 0, 7)));
}

class TCodeUnitCollator final : public ITextCollator {
public:
  // Comparing code units keeps the expected order independent of the system's language settings.
  int32_t Compare(std::u16string_view a, std::u16string_view b, bool) const override { return a.compare(b); }
};

TEST(TFieldIndexTest, IndexEntriesInDocumentOrAlphabeticalOrder) {
  TDocBuilder b;
  auto doc = b.Build("{<x1}{>x1}one {<x2}{>x2}two {<hl}three{>hl}{<x3}{>x3}\n");
  b.Field("x1").Instruction = u"pear";
  b.Field("x2").Instruction = u"apple";
  b.Field("x3").Instruction = u"pear";
  for (const char* name : {"x1", "x2", "x3"}) b.Field(name).Type = FieldTypeCode::IndexEntry;
  b.Field("hl").Type = FieldTypeCode::Hyperlink;
  TFieldIndex& index = doc->FieldIndex();
  index.MarkDirty();
  const TCodeUnitCollator collator;
  const std::vector<TField*> located{&b.Field("x1"), &b.Field("x2"), &b.Field("x3")};
  EXPECT_EQ(index.RefreshIndexEntryList(false, &collator), located);
  // x1 and x3 are both "pear" and stay in document order behind "apple". The hyperlink is in
  // neither list because of its type.
  const std::vector<TField*> sorted{&b.Field("x2"), &b.Field("x1"), &b.Field("x3")};
  EXPECT_EQ(index.RefreshIndexEntryList(true, &collator), sorted);
}

TEST(TFieldIndexTest, FieldsAtTheCaretAndAtTheSelection) {
  TDocBuilder b;
  // Offsets in the main text: toc 0 to 8, link 3 to 8, ref 12 to 13, pg 14 to 15. The second
  // string is the footnote text.
  auto doc = b.Build({"{<toc}Go {<link}there{>link}{>toc} ref{<ref}{note}{>ref} {<pg}7{>pg}\n",
                      "{<note}{note} Text{par}{>note}", "", ""});
  b.Field("toc").Type = FieldTypeCode::Toc;
  b.Field("link").Type = FieldTypeCode::Hyperlink;
  b.Field("pg").Type = FieldTypeCode::Page;
  b.Field("ref").Class = FieldClass::NoteReference;
  b.Field("note").Class = FieldClass::NoteText;
  // The note text is reached through this link: with the caret at the reference, the list holds
  // "note" and not "ref".
  b.Field("ref").NoteText = &b.Field("note");
  b.Field("note").NoteRef = &b.Field("ref");
  TFieldIndex& index = doc->FieldIndex();
  index.MarkDirty();

  // The caret right behind the hyperlink still counts it, through the second look-up.
  doc->Caret() = Pos(0, 8);
  const TFieldsAtSelection& atCaret = index.CollectFieldsAtSelection(FieldTypeCode::Page);
  ASSERT_EQ(atCaret.Hyperlinks.size(), 1u);
  EXPECT_EQ(atCaret.Hyperlinks[0], &b.Field("link"));
  ASSERT_EQ(atCaret.Tocs.size(), 1u);
  EXPECT_TRUE(atCaret.OfRequestedType.empty());
  EXPECT_TRUE(atCaret.Valid);

  // Valid lists are kept for a request of any type.
  doc->Caret() = Pos(0, 13);
  EXPECT_EQ(index.CollectFieldsAtSelection(AnyFieldType).Hyperlinks.size(), 1u);
  // Moving the caret by assignment does not discard the lists, as the request above shows; without
  // this call the hyperlink from offset 8 would still be reported.
  index.InvalidateSelectionFields();
  const TFieldsAtSelection& atNote = index.CollectFieldsAtSelection(AnyFieldType);
  EXPECT_TRUE(atNote.Hyperlinks.empty());
  ASSERT_EQ(atNote.Footnotes.size(), 1u);
  EXPECT_EQ(atNote.Footnotes[0], &b.Field("note"));
  EXPECT_EQ(atNote.Notes, atNote.Footnotes);

  // A changed selection gives new lists without an explicit invalidation. It ends at 14, exactly
  // where pg starts, so the page field is not yet part of it.
  doc->Selection().SetRange(0, 5, 0, 14);
  const TFieldsAtSelection& selected = index.CollectFieldsAtSelection(FieldTypeCode::Page);
  EXPECT_EQ(selected.Hyperlinks.size(), 1u);
  EXPECT_EQ(selected.Footnotes.size(), 1u);
  ASSERT_EQ(selected.Tocs.size(), 1u);  // contains the selection's start
  EXPECT_TRUE(selected.OfRequestedType.empty());
  doc->Selection().SetRange(0, 14, 0, 16);
  const TFieldsAtSelection& page = index.CollectFieldsAtSelection(FieldTypeCode::Page);
  ASSERT_EQ(page.OfRequestedType.size(), 1u);
  EXPECT_EQ(page.OfRequestedType[0], &b.Field("pg"));
  EXPECT_TRUE(page.Tocs.empty());
}

TEST(TFieldIndexTest, HeadersHaveFieldsOfKindsLooksOnlyAtTheHeaderStory) {
  TDocBuilder b;
  auto doc = b.Build({"{<date}today{>date}\n", "", "", "{<area}Page {<pg}1{>pg}{par}{>area}"});
  // The same number goes into the "date" set below. That field exists only in the main text, so
  // the false answer shows that the main text is not searched.
  b.Field("date").Type = 23;
  b.Field("pg").Type = FieldTypeCode::Page;
  b.Field("area").Class = FieldClass::HeaderFooter;
  doc->FieldIndex().MarkDirty();
  TFieldTypeSet page, date;
  page.set(FieldTypeCode::Page);
  date.set(23);
  EXPECT_TRUE(doc->FieldIndex().HeadersHaveFieldsOfKinds(page));
  EXPECT_FALSE(doc->FieldIndex().HeadersHaveFieldsOfKinds(date));
}

}  // namespace
}  // namespace tessarin::test
