/*
 * Tests the rules that translate between a field instruction's arguments and the choices of the
 * field dialog, without opening a window. FindFieldEntry picks the list entry for an instruction,
 * ReadFieldChoice fills a TFieldChoice from the arguments of one or more fields, and
 * BuildFieldArguments writes the choice back as text. The second parameter of BuildFieldArguments
 * holds the field's present arguments, which supply whatever the choice leaves open.
 * FieldOkEnabled decides whether the choice is complete enough to accept.
 */
#include "ui/dialogs/fields/FieldArgumentRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Utf8.h"

namespace tessarin::test {
namespace {

// Looks an entry up by its caption, so that the tests do not depend on the order of the list; the
// result is -1 when no caption matches.
int32_t EntryOf(const char16_t* caption) {
  for (int32_t i = 0; i < InsertableFieldCount; ++i)
    if (std::u16string_view(InsertableFields()[size_t(i)].Caption) == caption) return i;
  return -1;
}

TEST(FieldArgumentRulesTest, ArgumentsFollowTheChoicesInTheirOrder) {
  const auto choice = [](const char16_t* caption) {
    TFieldChoice c;
    c.Entry = EntryOf(caption);
    return c;
  };
  TFieldChoice page = choice(u"Current Page Number");
  // The default item writes no number format, which leaves only the closing MERGEFORMAT switch.
  page.NumberItem = DefaultNumberingItem;
  TFieldChoice pageRef = choice(u"Page Reference");
  pageRef.Bookmark = u"Intro";
  pageRef.Hyperlink = true;
  // Item 3 is lower-case roman. The expected order is the quoted target, then the field's own
  // switches, then the format, then MERGEFORMAT.
  pageRef.NumberItem = 3;
  // This entry puts \n ahead of the style name, while FromBottom adds \l after it.
  TFieldChoice styleRef = choice(u"Style Reference (numbering only)");
  styleRef.Style = u"Heading 1";
  styleRef.FromBottom = true;
  styleRef.CaseItem = 1;
  TFieldChoice path = choice(u"Document Filename (including path)");
  // The path switch \p comes from the entry itself; CaseItem 4 adds Caps.
  path.CaseItem = 4;
  TFieldChoice date = choice(u"Current Date");
  date.DatePicture = "d MMMM yyyy";
  TFieldChoice size = choice(u"Document File Size (in kilobytes)");
  // Item 0 is written out as Arabic, unlike DefaultNumberingItem, which writes nothing.
  size.NumberItem = 0;
  TFieldChoice note = choice(u"Note Reference");
  note.NoteBookmark = u"_Ref1";
  // The expected text also has \f, although it is not set here: NoteFormatted starts out true.
  note.NoteHyperlink = true;
  const struct {
    const char* name;
    TFieldChoice choice;
    std::u16string expected;
  } cases[] = {
      {"page with default numbering", page, u"\\* MERGEFORMAT"},
      {"page reference", pageRef, u"\"Intro\" \\h \\* roman \\* MERGEFORMAT"},
      {"style reference", styleRef, u"\\n \"Heading 1\" \\l \\* Upper \\* MERGEFORMAT"},
      {"file name with path", path, u"\\p \\* Caps \\* MERGEFORMAT"},
      {"date picture", date, u"\\@ \"d MMMM yyyy\" \\* MERGEFORMAT"},
      {"file size", size, u"\\k \\* Arabic \\* MERGEFORMAT"},
      {"note reference", note, u"\"_Ref1\" \\f \\h \\* MERGEFORMAT"},
  };
  // The empty second argument stands for a field that has no arguments to keep.
  for (const auto& c : cases) EXPECT_EQ(WideToUtf8(BuildFieldArguments(c.choice, u"")), WideToUtf8(c.expected)) << c.name;
}

// Names are taken into the quotes of the instruction the way the date picture is: a quote or a
// backslash in a style or bookmark name must not end the argument or start a switch.
TEST(FieldArgumentRulesTest, StyleBookmarkAndPictureAreEscapedInsideTheirQuotes) {
  TFieldChoice style;
  style.Entry = EntryOf(u"Style Reference (without numbering)");
  // In the result each quote gains a backslash and the single backslash is doubled, so style\x
  // becomes style\\x inside the outer quotes.
  style.Style = u"My \"quoted\" style\\x";
  const std::u16string styleArgs = BuildFieldArguments(style, u"");
  EXPECT_EQ(WideToUtf8(styleArgs), "\"My \\\"quoted\\\" style\\\\x\" \\* MERGEFORMAT");
  // Reading the name back must undo the escaping exactly, or the dialog could not find the style
  // again.
  EXPECT_EQ(WideToUtf8(StyleNamedBy(styleArgs)), "My \"quoted\" style\\x");

  TFieldChoice ref;
  ref.Entry = EntryOf(u"Page Reference");
  ref.Bookmark = u"a\"b";
  ref.NumberItem = DefaultNumberingItem;
  const std::u16string refArgs = BuildFieldArguments(ref, u"");
  EXPECT_EQ(WideToUtf8(refArgs), "\"a\\\"b\" \\* MERGEFORMAT");
  EXPECT_EQ(WideToUtf8(BookmarkNamedBy(FieldKind::PageRef, refArgs)), "a\"b");

  TFieldChoice time;
  time.Entry = EntryOf(u"Current Time");
  // Only the double quote is escaped; the single quotes belong to the picture and stay as they
  // are.
  time.TimePicture = "HH:mm 'h\"'";
  EXPECT_EQ(WideToUtf8(BuildFieldArguments(time, u"")), "\\@ \"HH:mm 'h\\\"'\" \\* MERGEFORMAT");
}

TEST(FieldArgumentRulesTest, ExistingInstructionsSelectTheirEntry) {
  // One field kind can serve several entries, and the switches tell them apart: kind 29 with \p is
  // the entry with the path, without it the plain file name. The switch is also found behind the
  // quoted name, as in the first case of kind 10.
  const struct {
    uint8_t kind;
    const char16_t* arguments;
    const char16_t* caption;
  } cases[] = {
      {29, u"\\p \\* MERGEFORMAT", u"Document Filename (including path)"},
      {29, u"\\* Upper", u"Document Filename"},
      {10, u"\"Heading 1\" \\n", u"Style Reference (numbering only)"},
      {10, u"\"Heading 1\"", u"Style Reference (without numbering)"},
      {69, u"\\k", u"Document File Size (in kilobytes)"},
      {33, u"", u"Current Page Number"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FindFieldEntry(c.kind, c.arguments), EntryOf(c.caption)) << WideToUtf8(c.arguments);
  // A new field and a kind that the list does not offer both give -1.
  EXPECT_EQ(FindFieldEntry(FieldKind::NewField, u""), -1);
  EXPECT_EQ(FindFieldEntry(88, u"\"http://x\""), -1);
}

// Two page references to different bookmarks: none is chosen, and each keeps its own.
TEST(FieldArgumentRulesTest, FieldsNamingDifferentBookmarksKeepTheirOwn) {
  const std::vector<std::u16string> arguments{u"\"One\" \\h", u"\"Two\" \\* roman"};
  TFieldChoice choice;
  // The entry is taken from the first field, as are the link and the numbering checked below.
  choice.Entry = FindFieldEntry(FieldKind::PageRef, arguments.front());
  ReadFieldChoice(arguments, nullptr, {}, {}, choice);
  EXPECT_TRUE(choice.Bookmark.empty());
  EXPECT_TRUE(choice.Hyperlink);
  EXPECT_EQ(choice.NumberItem, DefaultNumberingItem);
  EXPECT_EQ(WideToUtf8(BuildFieldArguments(choice, arguments[0])), "\"One\" \\h \\* MERGEFORMAT");
  // The second field keeps its bookmark "Two" but takes over the common choices: it gains \h and
  // loses its roman format.
  EXPECT_EQ(WideToUtf8(BuildFieldArguments(choice, arguments[1])), "\"Two\" \\h \\* MERGEFORMAT");

  // The fields differ only in \p, which does not stop their common bookmark from being chosen.
  const std::vector<std::u16string> same{u"\"One\"", u"\"One\" \\p"};
  TFieldChoice both;
  both.Entry = choice.Entry;
  ReadFieldChoice(same, nullptr, {}, {}, both);
  EXPECT_EQ(WideToUtf8(both.Bookmark), "One");
}

TEST(FieldArgumentRulesTest, ChoicesReadBackFromArguments) {
  TFieldChoice date;
  date.Entry = EntryOf(u"Current Date");
  // The picture is looked up among those offered, here the second of two; FirstCap is case item 3.
  ReadFieldChoice({u"\\@ \"dd/MM/yyyy\" \\* FirstCap"}, nullptr, {"d MMMM yyyy", "dd/MM/yyyy"}, {}, date);
  EXPECT_EQ(date.DatePicture, "dd/MM/yyyy");
  EXPECT_EQ(date.CaseItem, 3);

  TFieldChoice unknownPicture;
  unknownPicture.Entry = date.Entry;
  // The picture "yy" is not in the offered list, so the choice stays empty and does not fall back
  // on the first one.
  ReadFieldChoice({u"\\@ \"yy\""}, nullptr, {"d MMMM yyyy"}, {}, unknownPicture);
  EXPECT_TRUE(unknownPicture.DatePicture.empty());
  // With no picture chosen the field keeps its own.
  EXPECT_EQ(WideToUtf8(BuildFieldArguments(unknownPicture, u"\\@ \"yy\"")), "\\@ \"yy\" \\* MERGEFORMAT");

  TFieldChoice count;
  count.Entry = EntryOf(u"Page Count");
  ReadFieldChoice({u"\\* ALPHABETIC"}, nullptr, {}, {}, count);
  EXPECT_EQ(count.NumberItem, 2);
  TFieldChoice plain;
  plain.Entry = count.Entry;
  // Without a format switch a page count reads as item 0, whereas a page reference reads as
  // DefaultNumberingItem.
  ReadFieldChoice({u""}, nullptr, {}, {}, plain);
  EXPECT_EQ(plain.NumberItem, 0);

  TFieldChoice note;
  note.Entry = EntryOf(u"Note Reference");
  // The missing \f has to clear NoteFormatted, which is true by default.
  ReadFieldChoice({u"\"_Ref2\" \\h"}, nullptr, {}, {}, note);
  EXPECT_FALSE(note.NoteFormatted);
  EXPECT_TRUE(note.NoteHyperlink);
  EXPECT_EQ(WideToUtf8(note.NoteBookmark), "_Ref2");
}

TEST(FieldArgumentRulesTest, OkNeedsTheTargetOfTheEntry) {
  const int32_t pageRef = EntryOf(u"Page Reference");
  const int32_t noteRef = EntryOf(u"Note Reference");
  const int32_t title = EntryOf(u"Document Title");
  // A page reference needs a bookmark in the document and a note reference needs a chosen note.
  // With two fields selected the note may stay open, since each field can keep its own; a title
  // needs no target.
  const struct {
    int32_t entry;
    bool bookmarks, noteChosen;
    size_t fields;
    bool enabled;
  } cases[] = {
      {pageRef, false, false, 1, false}, {pageRef, true, false, 1, true},  {noteRef, true, false, 1, false},
      {noteRef, false, true, 1, true},   {noteRef, false, false, 2, true}, {title, false, false, 1, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FieldOkEnabled(c.entry, c.bookmarks, c.noteChosen, c.fields), c.enabled)
        << c.entry << " bookmarks " << c.bookmarks << " note " << c.noteChosen << " fields " << c.fields;
}

}  // namespace
}  // namespace tessarin::test
