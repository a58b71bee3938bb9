/*
 * Exercises inserting, deleting and replacing text in documents with plain paragraphs, fields,
 * notes, sections and tables. The tests build a small document from tagged text, run an edit as a
 * recorded operation and compare the plain stream or the formats afterwards; many go through the
 * fixture's check, which also undoes and redoes the edit and compares full snapshots. Positions
 * are paragraph and offset, where a letter, a special character or an end mark counts as one and
 * format and field tags count as nothing. So in "ab\n" offset 2 is before the mark and offset 3
 * behind it. The last test chains random edits and looks for broken paragraphs and inexact undo.
 */
#include "document/editing/EditPrimitives.h"

#include <random>

#include <gtest/gtest.h>

#include "../model/PageOpsTestHelpers.h"
#include "EditTestHelpers.h"
#include "document/editing/TableQueries.h"
#include "foundation/TStyle.h"
#include "support/TableBuilder.h"

namespace tessarin::test {
namespace {

using TEditPrimitivesTest = TEditFixture;

// Sets the typing format for the position before inserting, because the new text is formatted by
// the document's current typing format rather than by an argument of the insertion.
void InsertAt(TDoc& doc, const TDocPos& pos, const TMemory& text, int32_t flags) {
  UpdateTypingFormat(doc, pos, true);
  InsertText(doc, text, pos, flags);
}

// Each case inserts between "a" and "b", so the expected text shows both the converted input and
// that its neighbours stay put. A pair of different break bytes makes one paragraph, while two
// equal ones make two: "x\r\ry" leaves an empty paragraph "|" in the middle.
TEST_F(TEditPrimitivesTest, InsertTextTurnsBreaksAndInputCodesIntoParagraphsAndSpecialCharacters) {
  const struct {
    const char* Name;
    std::string Text;
    std::vector<std::string> Main;
  } cases[] = {
      {"CR LF counts once", "x\r\ny", {"ax|", "yb|"}},
      {"LF CR counts once", "x\n\ry", {"ax|", "yb|"}},
      {"CR CR gives an empty paragraph", "x\r\ry", {"ax|", "|", "yb|"}},
      {"LF alone", "x\ny", {"ax|", "yb|"}},
      {"no-break space, optional hyphen", "\xA0\x1F", {"a{12}{16}b|"}},
      {"en and em dash", "\x96\x97", {"a{15}{14}b|"}},
      {"tab, line, page, column break", "\t\x0B\x0C\x0F", {"a{9}{7}{8}{6}b|"}},
      {"non-breaking hyphen; other control bytes dropped", "\x10\x01\x02", {"a{13}b|"}},
  };
  for (const auto& c : cases) {
    auto doc = Doc("ab\n");
    EditAndCheckUndo(*doc, [&] { InsertAt(*doc, TDocPos{0, 1, 0, 0}, Bytes(c.Text), 0); }, c.Name);
    // The check before has already undone and redone the edit once and left it redone; this second
    // round shows that the same operation can be replayed again with the same text.
    doc->Undo(false);
    doc->Redo();
    EXPECT_EQ(StoryText(*doc, Story::Main), c.Main) << c.Name;
  }
}

TEST_F(TEditPrimitivesTest, InsertTextKeepsTheFormatOfTheTextBehind) {
  auto doc = Doc("a{b1}b{b0}c\n");
  // The insertion point lies between plain "a" and bold "b". The new character takes the plain
  // format in front of it, so afterwards offset 1 is plain, the bold "b" has moved to offset 2 and
  // "c" at offset 3 is plain again.
  EditAndCheckUndo(*doc, [&] { InsertAt(*doc, TDocPos{0, 1, 0, 0}, Bytes("x"), 0); }, "before bold");
  EXPECT_EQ(PlainText(*doc, 0), "axbc|");
  EXPECT_EQ(CharFormatAtOffset(doc->Par(0), 1)[CharValue::Bold], 0);
  EXPECT_NE(CharFormatAtOffset(doc->Par(0), 2)[CharValue::Bold], 0);
  EXPECT_EQ(CharFormatAtOffset(doc->Par(0), 3)[CharValue::Bold], 0);
}

// Both cases insert a page break and a column break in front of the cell end of "A". Without the
// flag each turns into a line break, code 7; with it they keep the codes 8 and 6 that they have
// outside tables.
TEST_F(TEditPrimitivesTest, BreaksTypedIntoATableCellBecomeLineBreaksUnlessKept) {
  const struct {
    const char* Name;
    int32_t Flags;
    const char* Cell;
  } cases[] = {
      {"in a cell", 0, "A{7}{7}{4}"},
      {"kept with 0x4000", InsertFlag::KeepBreaksInTables, "A{8}{6}{4}"},
  };
  for (const auto& c : cases) {
    TTableBuilder tables;
    tables.Row("r0", {1440, 2880});
    auto doc = tables.Build("Before\n[[A{cell}B{cell}{row r0}]]After\n");
    doc->SetState(EditState::Hidden, false);
    EditAndCheckUndo(*doc, [&] { InsertAt(*doc, TDocPos{1, 1, 0, 0}, Bytes("\x0C\x0F"), c.Flags); }, c.Name);
    EXPECT_EQ(PlainText(*doc, 1), c.Cell) << c.Name;
  }
}

TEST_F(TEditPrimitivesTest, Utf16CharacterOutsideTheCodePagesIsAUnicodeTagInACoveringFont) {
  // Only the second face covers U+263A, so the fallback has exactly one right answer. The fonts
  // are declared before the document and so destroyed after it, which keeps the font manager in
  // place for the document's whole life.
  TFallbackFonts fonts({{"Arial", u""}, {"Smiley", u"\u263A"}, {"Times New Roman", u""}});
  auto doc = Doc("ab\n");
  EditAndCheckUndo(*doc, [&] {
    InsertAt(*doc, TDocPos{0, 1, 0, 0}, Utf16(u"\u00E9\u2014\u263A"), InsertFlag::Utf16);
  }, "utf16");
  // The first two characters have codes of their own in the plain stream, 0xE9 and 14. The third
  // has none, so it is stored as a tag for which the plain stream shows code 18.
  EXPECT_EQ(PlainText(*doc, 0), "a\xE9{14}{18}b|");
  const std::string described = Builder.Describe(doc->Par(0));
  // The font tag must stand directly before the character's tag, which shows that the covering
  // font is chosen for this character itself.
  const std::string smiley = "{f" + std::to_string(fonts.Index("Smiley")) + "}{u+263A}";
  EXPECT_NE(described.find(smiley), std::string::npos) << described;
  // "b" is at offset 4, behind the three inserted characters. It must have the default font again,
  // or the fallback font would run on into the old text.
  EXPECT_EQ(CharFormatAtOffset(doc->Par(0), 4)[CharValue::Font], DefCharFormat()[CharValue::Font]) << described;
}

// The first range would join body text with the inside of a cell. The second covers nothing but
// the end mark of cell "A", from offset 1 to the start of the next cell. Both must be refused as a
// whole, with no part of the range deleted.
TEST_F(TEditPrimitivesTest, RefusedDeletionsLeaveTheDocumentUnchanged) {
  TTableBuilder tables;
  tables.Row("r0", {1440, 2880});
  auto doc = tables.Build("Before\n[[A{cell}B{cell}{row r0}]]After\n");
  doc->SetState(EditState::Hidden, false);
  const std::vector<std::string> before = Snapshot(tables.Docs().Pars(), *doc);
  const struct {
    const char* Name;
    TDocPos Start, End;
  } cases[] = {
      {"from inside text into a table", {0, 3, 0, 0}, {1, 1, 0, 0}},
      {"a lone cell end by joining", {1, 1, 0, 0}, {2, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    // Starts as true so that the check below passes only when the call itself returned false. The
    // cases can share one document because a refused deletion leaves it as it was.
    bool deleted = true;
    Record(*doc, [&] { deleted = DeleteFragments(*doc, nullptr, c.Start, 0, c.End); });
    EXPECT_FALSE(deleted) << c.Name;
    EXPECT_EQ(Snapshot(tables.Docs().Pars(), *doc), before) << c.Name;
  }
}

TEST_F(TEditPrimitivesTest, DeleteFragmentsDeletesEveryRangeOfAList) {
  auto doc = Doc("one two three\nfour\n");
  TFragmentPtr ranges = NewCompoundFragment();
  // The two insertions at index 0 below go in front of this range, so the list ends up in document
  // order: "o", then " two", then "fo" of the second paragraph. Deleting one range shifts the text
  // behind it, yet the offsets of the list are all meant for the text before the edit.
  ranges->SetRange(1, 0, 1, 2);
  ranges->Insert(0, TDocRange{{0, 3, 0, 0}, {0, 7, 0, 0}});
  ranges->Insert(0, TDocRange{{0, 0, 0, 0}, {0, 1, 0, 0}});
  bool deleted = false;
  // The start and end positions are left empty here, since the ranges come from the list.
  EditAndCheckUndo(*doc, [&] { deleted = DeleteFragments(*doc, ranges.get(), TDocPos{}, 0, TDocPos{}); }, "list");
  EXPECT_TRUE(deleted);
  EXPECT_EQ(StoryText(*doc, Story::Main), (std::vector<std::string>{"ne three|", "ur|"}));
  EXPECT_EQ(doc->Caret().Offset, 0);
}

// The range runs from offset 0 to offset 4 of "Two", so it includes the paragraph's mark. The text
// goes but the mark stays, which leaves an empty last paragraph instead of a story without an end.
TEST_F(TEditPrimitivesTest, TheLastMarkOfAStoryStays) {
  auto doc = Doc("One\nTwo\n");
  EditAndCheckUndo(*doc, [&] { DeleteFragments(*doc, nullptr, TDocPos{1, 0, 0, 0}, 0, TDocPos{1, 4, 0, 0}); },
                   "last paragraph");
  EXPECT_EQ(StoryText(*doc, Story::Main), (std::vector<std::string>{"One|", "|"}));
}

// A deletion never joins the last paragraph of the text with the first one of the headers and
// footers after it: that paragraph would move into the text, its area's marks with it, and the
// area's range would outlive its paragraph.
TEST_F(TEditPrimitivesTest, ADeletionStaysInTheStoryItStartsIn) {
  const struct {
    const char* Name;
    const char* Text;
    TDocPos Start, End;
    int32_t Flags;
    std::vector<std::string> Main;
  } cases[] = {
      {"the text's last mark, as a cut of the empty last paragraph", "One\n\n", {1, 0, 0, 0}, {1, 1, 0, 0},
       DeleteFlag::MayRemoveLastMark, {"One|", "|"}},
      {"the last mark of a paragraph with text", "One\nTwo\n", {1, 1, 0, 0}, {1, 4, 0, 0},
       DeleteFlag::MayRemoveLastMark, {"One|", "T|"}},
      {"a range that ends in the headers", "One\n\n", {0, 1, 0, 0}, {2, 2, 0, 0}, 0, {"O|"}},
  };
  for (const auto& c : cases) {
    auto doc = Doc(TStoryTexts{c.Text, "", "", "{<h1}Head{par}{>h1}"});
    TField& area = HeaderFooterArea(Builder, "h1");
    doc->Section(0).HeaderFooter[HeaderFooterSlot::OddHeader] = &area;
    // The area has just been attached to the section by hand, so the field index is marked dirty
    // for it to be found at its present place.
    doc->FieldIndex().MarkDirty();
    EditAndCheckUndo(*doc, [&] { DeleteFragments(*doc, nullptr, c.Start, c.Flags, c.End); }, c.Name);
    EXPECT_EQ(StoryText(*doc, Story::Main), c.Main) << c.Name;
    EXPECT_EQ(StoryText(*doc, Story::HeadersFooters), (std::vector<std::string>{"Head|"})) << c.Name;
    TDocRange range;
    ASSERT_TRUE(doc->FieldIndex().GetFieldRange(area, range)) << c.Name;
    EXPECT_EQ(doc->StoryOfPar(range.Start.Par), Story::HeadersFooters) << c.Name;
    // A range left over from a paragraph that has gone could point behind the last paragraph of
    // the document.
    EXPECT_LT(range.Finish.Par, doc->ParCount()) << c.Name;
  }
}

// The paragraph left takes its style's formats again, in the main text (style applied again) as
// in a note (direct formatting reset), for style 0 as for another style.
TEST_F(TEditPrimitivesTest, DeletingAWholeStoryKeepsOneEmptyParagraphWithItsStyleApplied) {
  const struct {
    const char* Name;
    int32_t Story;
    bool OwnStyle;
  } cases[] = {
      {"main text, style 0", Story::Main, false},
      {"main text, another style", Story::Main, true},
      {"footnotes, another style", Story::Footnotes, true},
  };
  for (const auto& c : cases) {
    auto doc = c.Story == Story::Main ? Doc("One{b1}\nTwo{b1}\n") : Doc(TStoryTexts{"Text\n", "One{b1}\nTwo{b1}\n", {}, {}});
    // The loop below gives the paragraphs style 0 in the first case, and the next step changes
    // that style, so it has to exist.
    if (doc->Styles().Count() == 0) {
      auto normal = std::make_unique<TStyle>(&doc->Styles());
      normal->Name = "Normal";
      doc->Styles().Add(std::move(normal));
    }
    // Three different alignments tell the sources apart: 1 is set directly on the paragraphs, 2
    // comes from style 0 and 3 from the added style. A result of 1 would mean that the direct
    // formatting survived the deletion.
    doc->Styles().Style(0).ParFormat[ParValue::Alignment] = 2;
    int32_t style = 0;
    if (c.OwnStyle) {
      auto own = std::make_unique<TStyle>(&doc->Styles());
      own->Name = "Own";
      own->ParFormat[ParValue::Alignment] = 3;
      style = doc->Styles().Add(std::move(own));
    }
    const int32_t first = doc->StoryFirstPar(c.Story);
    for (int32_t p = first; p <= first + 1; ++p) {
      doc->Par(p).Format()[ParValue::Style] = style;
      doc->Par(p).Format()[ParValue::Alignment] = 1;
    }
    EditAndCheckUndo(*doc, [&] {
      // The state is pushed inside the recorded edit so that it covers this one deletion; the undo
      // and redo that follow run outside its scope.
      TPushedState wholeStory(doc->State(), PrimitiveState::DeletingStory);
      DeleteFragments(*doc, nullptr, TDocPos{first, 0, 0, 0}, DeleteFlag::MayRemoveLastMark, TDocPos{first + 1, 4, 0, 0});
    }, c.Name);
    EXPECT_EQ(StoryText(*doc, c.Story), (std::vector<std::string>{"|"})) << c.Name;
    EXPECT_EQ(doc->Par(first).Format()[ParValue::Alignment], c.OwnStyle ? 3 : 2) << c.Name;
    EXPECT_EQ(CharFormatAtOffset(doc->Par(first), 0)[CharValue::Bold], 0) << c.Name << ": the mark's bold goes";
  }
}

// The three kinds of case share one table: an insertion, a deletion, or, when both offsets are
// equal, a mere adjustment of the spaces at that point. Deleting "two" from "one two three" would
// leave two spaces, so one goes too; deleting only "tw" leaves a word part, and both spaces stay.
TEST_F(TEditPrimitivesTest, SmartSpacingAtInsertionsAndDeletions) {
  const struct {
    const char* Name;
    const char* Main;
    bool Insert;
    int32_t From, To;  // the insertion point, or the deleted range
    const char* Text;
    bool TwoSpaces;
    const char* Result;
  } cases[] = {
      {"whole middle word", "one two three\n", false, 4, 7, "", false, "one three|"},
      {"part of a word gets none", "one two three\n", false, 4, 6, "", false, "one o three|"},
      {"word behind a word", "abc\n", true, 3, 3, "def", false, "abc def|"},
      {"word before closing punctuation", "abc.\n", true, 3, 3, "def", false, "abc def.|"},
      {"word after an opening bracket", "(x\n", true, 1, 1, "def", false, "(def x|"},
      {"two spaces after a sentence end go", "One.  Two\n", false, 4, 4, "", false, "One. Two|"},
      {"two spaces after a sentence end stay", "One.  Two\n", false, 4, 4, "", true, "One.  Two|"},
  };
  for (const auto& c : cases) {
    // The fixture's environment serves all cases of this test, so the option is set anew in each
    // pass and cannot carry over from the one before.
    Environment.AutoCorrect.TwoSpaces = c.TwoSpaces;
    auto doc = Doc(c.Main);
    EditAndCheckUndo(*doc, [&] {
      if (c.Insert) {
        InsertAt(*doc, TDocPos{0, c.From, 0, 0}, Bytes(c.Text), InsertFlag::SmartSpacing);
      } else if (c.From == c.To) {
        AdjustSpacesAt(*doc, TDocPos{0, c.From, 0, 0});
      } else {
        DeleteFragments(*doc, nullptr, TDocPos{0, c.From, 0, 0}, DeleteFlag::WholeWordSpacing, TDocPos{0, c.To, 0, 0});
      }
    }, c.Name);
    EXPECT_EQ(PlainText(*doc, 0), c.Result) << c.Name;
  }
}

// A position behind a paragraph's mark is the start of the next paragraph: an edit there must
// neither join the two paragraphs with the mark left in the middle nor put text behind the mark.
TEST_F(TEditPrimitivesTest, APositionBehindAParagraphMarkIsTheNextParagraphsStart) {
  {
    // Offset 3 of "ab" is behind its mark and counts as 1,0. The deletion up to 1,2 therefore
    // takes just "cd" and leaves its paragraph empty, with "ab" untouched.
    auto doc = Doc("ab\ncd\nef\n");
    EditAndCheckUndo(*doc, [&] { DeleteFragments(*doc, nullptr, TDocPos{0, 3, 0, 0}, 0, TDocPos{1, 2, 0, 0}); },
                     "deletion from behind a mark");
    EXPECT_EQ(StoryText(*doc, Story::Main), (std::vector<std::string>{"ab|", "|", "ef|"}));
  }
  {
    TTableBuilder tables;
    tables.Row("r0", {1440, 2880});
    // Here the start lies behind the end mark of cell "A", which counts as the start of the next
    // cell. Only "B" is deleted; both cell ends and the row end, codes 4 and 5, remain.
    auto doc = tables.Build("[[A{cell}B{cell}{row r0}]]After\n");
    doc->SetState(EditState::Hidden, false);
    Record(*doc, [&] { DeleteFragments(*doc, nullptr, TDocPos{0, 2, 0, 0}, 0, TDocPos{1, 1, 0, 0}); });
    EXPECT_EQ(StoryText(*doc, Story::Main), (std::vector<std::string>{"A{4}", "{4}", "{5}", "After|"}))
        << "deletion from behind a cell end";
  }
  const struct {
    const char* Name;
    TDocPos At;
    std::vector<std::string> Main;
  } insertions[] = {
      {"behind a mark", {0, 3, 0, 0}, {"ab|", "xcd|"}},
      {"behind the story's last mark", {1, 3, 0, 0}, {"ab|", "cdx|"}},
  };
  for (const auto& c : insertions) {
    auto doc = Doc("ab\ncd\n");
    EditAndCheckUndo(*doc, [&] { InsertAt(*doc, c.At, Bytes("x"), 0); }, c.Name);
    EXPECT_EQ(StoryText(*doc, Story::Main), c.Main) << c.Name;
  }
}

// The text of a replacement goes in where the replaced text began: smart spacing around the
// deletion would move that place, and a deletion of the story's last mark would take its
// paragraph away.
TEST_F(TEditPrimitivesTest, AReplacementPutsItsTextWhereTheReplacedTextBegan) {
  const struct {
    const char* Name;
    const char* Main;
    TDocPos Start, End;
    int32_t Flags;
    std::vector<std::string> Result;
  } cases[] = {
      {"a whole word with whole-word spacing", "x two\n", {0, 2, 0, 0}, {0, 5, 0, 0}, DeleteFlag::WholeWordSpacing,
       {"x y|"}},
      {"the last paragraph with its mark", "a\nb\n", {1, 0, 0, 0}, {1, 2, 0, 0}, DeleteFlag::MayRemoveLastMark,
       {"a|", "y|"}},
  };
  for (const auto& c : cases) {
    auto doc = Doc(c.Main);
    EditAndCheckUndo(*doc, [&] { ReplaceRangeText(*doc, c.Start, c.End, c.Flags, Bytes("y")); }, c.Name);
    EXPECT_EQ(StoryText(*doc, Story::Main), c.Result) << c.Name;
  }
}

// The replaced range starts right behind a plain "a", where an ordinary insertion would give plain
// text. The new text is bold because the format comes from the replaced word. The caret ends at 3,
// the start at 1 plus the two new characters.
TEST_F(TEditPrimitivesTest, ReplaceRangeTakesTheFormatOfTheReplacedText) {
  auto doc = Doc("a{b1}bold{b0} c\n");
  EditAndCheckUndo(*doc, [&] { ReplaceRange(*doc, TDocPos{0, 1, 0, 0}, TDocPos{0, 5, 0, 0}, 0, u"XY"); }, "replace");
  EXPECT_EQ(PlainText(*doc, 0), "aXY c|");
  EXPECT_NE(CharFormatAtOffset(doc->Par(0), 1)[CharValue::Bold], 0);
  EXPECT_EQ(CharFormatAtOffset(doc->Par(0), 3)[CharValue::Bold], 0);
  EXPECT_EQ(doc->Caret().Offset, 3);
}

// The reference character is at offset 4, so the range from 2 to 5 takes "dy" and the reference.
// Its text lies in another story, outside the range, and is reached only through the link between
// the two fields.
TEST_F(TEditPrimitivesTest, DeletingANoteReferenceDeletesItsText) {
  auto doc = BuildRecordingDoc(Builder, TStoryTexts{"Body{<r}{note}{>r} end\n", "{<t}{note} See{par}{>t}", {}, {}});
  TField& ref = Builder.Field("r");
  TField& text = Builder.Field("t");
  // The reference and the note text have to point at each other before the edit, and the field
  // index is marked dirty afterwards, as the classes and links are set here by hand.
  ref.Class = FieldClass::NoteReference;
  ref.NoteText = &text;
  text.Class = FieldClass::NoteText;
  text.NoteRef = &ref;
  doc->FieldIndex().MarkDirty();
  EditAndCheckUndo(*doc, [&] { DeleteFragments(*doc, nullptr, TDocPos{0, 2, 0, 0}, 0, TDocPos{0, 5, 0, 0}); },
                   "note reference");
  EXPECT_EQ(PlainText(*doc, 0), "Bo end|");
  for (const std::string& line : StoryText(*doc, Story::Footnotes)) EXPECT_EQ(line.find("See"), std::string::npos);
}

// The section mark at offset 5 ends section A, and the section behind it survives the join. A's
// header area must pass to that section; otherwise "Head" would remain in its story without a
// section that shows it.
TEST_F(TEditPrimitivesTest, DeletingASectionBreakHandsItsHeadersToTheSurvivingSection) {
  auto doc = BuildRecordingDoc(Builder, TStoryTexts{"Intro{sect A}Body\n", {}, {}, "{<h}Head{par}{>h}"});
  TField& header = Builder.Field("h");
  header.Class = FieldClass::HeaderFooter;
  Builder.Section("A").HeaderFooter[HeaderFooterSlot::OddHeader] = &header;
  doc->FieldIndex().MarkDirty();
  EditAndCheckUndo(*doc, [&] { DeleteFragments(*doc, nullptr, TDocPos{0, 5, 0, 0}, 0, TDocPos{0, 6, 0, 0}); },
                   "section break");
  EXPECT_EQ(PlainText(*doc, 0), "IntroBody|");
  EXPECT_EQ(doc->SectionCount(), 1);
  EXPECT_EQ(doc->Section(0).HeaderFooter[HeaderFooterSlot::OddHeader], &header);
  doc->Undo(false);
  // Stops the test here if the section did not come back, because the checks below read the
  // section at index 1.
  ASSERT_EQ(doc->SectionCount(), 2);
  EXPECT_EQ(Builder.Section("A").HeaderFooter[HeaderFooterSlot::OddHeader], &header) << "undo gives the areas back";
  // Undo must also take the area away from the surviving section, or two sections would point at
  // the same one.
  EXPECT_EQ(doc->Section(1).HeaderFooter[HeaderFooterSlot::OddHeader], nullptr);
}

}  // namespace
}  // namespace tessarin::test

namespace tessarin::test {
namespace {

// Three sections; the first one's layout differs from the others'.
std::unique_ptr<TDoc> SectionsDoc(TDocBuilder& builder) {
  auto doc = BuildRecordingDoc(builder, TStoryTexts{"One{sect A}Two{sect B}Three\n", {}, {}, {}});
  // Brings the list of sections up to date before the loop goes through it by index; the test
  // below does the same after its deletion and after its undo.
  doc->UpdateSections();
  for (int32_t s = 0; s < doc->SectionCount(); ++s) {
    TPageParams& page = doc->Section(s).PageParams;
    page.PageWidth = 11906;
    page.PageHeight = 16838;
    page.LeftMargin = page.RightMargin = page.TopMargin = page.BottomMargin = 1440;
    page.HeaderDistance = page.FooterDistance = 720;
  }
  // These two values mark the first section's layout. The test looks for them to see whose layout
  // the last section has, against 1440 and 0 in the others.
  builder.Section("A").PageParams.LeftMargin = 2000;
  builder.Section("A").Format.LineBetween = 1;
  return doc;
}

// The range ends at 2,6, behind the mark of "Three", and so takes in the section breaks after its
// start. The section that remains at the end gets the first section's layout only if the deletion
// starts in the first section and the flag does not forbid it.
TEST_F(TEditPrimitivesTest, ADeletionToTheEndFromTheFirstSectionKeepsTheFirstSectionsLayout) {
  const struct {
    const char* Name;
    TDocPos Start;
    int32_t Flags;
    bool FirstLayout;
  } cases[] = {
      {"from inside the first section", {0, 1, 0, 0}, 0, true},
      {"without the header transfer", {0, 1, 0, 0}, DeleteFlag::NoHeaderTransfer, false},
      {"from the second section", {1, 1, 0, 0}, 0, false},
  };
  for (const auto& c : cases) {
    TDocBuilder builder;
    auto doc = SectionsDoc(builder);
    Record(*doc, [&] { DeleteFragments(*doc, nullptr, c.Start, c.Flags, TDocPos{2, 6, 0, 0}); });
    doc->UpdateSections();
    const TSection& last = doc->Section(doc->SectionCount() - 1);
    EXPECT_EQ(last.PageParams.LeftMargin == 2000, c.FirstLayout) << c.Name;
    EXPECT_EQ(last.Format.LineBetween == 1, c.FirstLayout) << c.Name;
    // Where no layout was handed over there is nothing for undo to give back, so the rest applies
    // to the first case alone.
    if (!c.FirstLayout) continue;
    doc->Undo(false);
    doc->UpdateSections();
    ASSERT_EQ(doc->SectionCount(), 3) << c.Name;
    EXPECT_EQ(doc->Section(2).PageParams.LeftMargin, 1440) << c.Name << ": undo";
    EXPECT_EQ(doc->Section(2).Format.LineBetween, 0) << c.Name << ": undo";
  }
}

// Joining a list item with the paragraph behind it keeps the item's paragraph format and the
// character format of its mark (which the label shows); a plain paragraph only its format.
TEST_F(TEditPrimitivesTest, AJoinKeepsTheFormatsOfTheFirstPart) {
  const struct {
    const char* Name;
    int32_t List;
    int32_t Flags;
    TDocPos Start;
    bool MarkBold;
  } cases[] = {
      {"list item", 5, 0, {0, 2, 0, 0}, true},
      {"list item from its start with the list carry", 5, DeleteFlag::ListCarry, {0, 0, 0, 0}, true},
      {"plain paragraph", 0, 0, {0, 2, 0, 0}, false},
  };
  for (const auto& c : cases) {
    auto doc = Doc("Item{b1}\nNext\n");
    doc->Par(0).Format()[ParValue::AutoList] = c.List;
    doc->Par(0).Format()[ParValue::Alignment] = 2;
    EditAndCheckUndo(*doc, [&] { DeleteFragments(*doc, nullptr, c.Start, c.Flags, TDocPos{1, 1, 0, 0}); }, c.Name);
    EXPECT_EQ(doc->Par(0).Format()[ParValue::AutoList], c.List) << c.Name;
    EXPECT_EQ(doc->Par(0).Format()[ParValue::Alignment], 2) << c.Name;
    // The mark is the last character of the paragraph, hence the length minus one.
    EXPECT_EQ(CharFormatAtOffset(doc->Par(0), doc->Par(0).Length() - 1)[CharValue::Bold] != 0, c.MarkBold) << c.Name;
  }
}

// A replacement repairs fields around its deletion; the note text that the deletion takes with
// its reference is deleted by a repair of its own all the same.
TEST_F(TEditPrimitivesTest, ReplacingANoteReferenceDeletesItsText) {
  auto doc = BuildRecordingDoc(Builder, TStoryTexts{"Body{<r}{note}{>r} end\n", "{<t}{note} See{par}{>t}", {}, {}});
  TField& ref = Builder.Field("r");
  TField& text = Builder.Field("t");
  ref.Class = FieldClass::NoteReference;
  ref.NoteText = &text;
  text.Class = FieldClass::NoteText;
  text.NoteRef = &ref;
  doc->FieldIndex().MarkDirty();
  EditAndCheckUndo(*doc, [&] { ReplaceRange(*doc, TDocPos{0, 2, 0, 0}, TDocPos{0, 5, 0, 0}, 0, u"XY"); }, "replace");
  EXPECT_EQ(PlainText(*doc, 0), "BoXY end|");
  for (const std::string& line : StoryText(*doc, Story::Footnotes)) EXPECT_EQ(line.find("See"), std::string::npos);
  // Each repair that was begun must have ended again, including the one for the note text that
  // runs within the replacement.
  EXPECT_EQ(doc->FieldIndex().RepairDepth(), 0);
}

// Every paragraph ends with exactly one paragraph, section, cell or row end; "" when so.
std::string ParagraphWithoutItsOneMark(const TDoc& doc) {
  for (int32_t p = 0; p < doc.ParCount(); ++p) {
    const TMemory& plain = doc.Par(p).Plain();
    if (plain.Count() == 0) return "paragraph " + std::to_string(p) + " is empty";
    for (int32_t i = 0; i < plain.Count(); ++i) {
      const uint8_t c = plain.Data()[i];
      // Treats the codes from paragraph end to row end as one unbroken range of marks.
      const bool mark = c >= PlainCode::ParEnd && c <= PlainCode::RowEnd;
      // One comparison finds both faults: a mark before the last position and a last position
      // without a mark. With marks at 1 and 3 of a four-character paragraph, the answer is "has a
      // mark at 1".
      if (mark != (i == plain.Count() - 1))
        return "paragraph " + std::to_string(p) + " has " + (mark ? "a mark at " : "no mark at ") + std::to_string(i);
    }
  }
  return {};
}

// Deletions, insertions and replacements at any positions of the main text, with the flags that
// move their ends, over text, fields, notes, sections and tables: no paragraph is left without
// its mark or with one inside, and undoing all of them gives back the document exactly.
TEST_F(TEditPrimitivesTest, RandomEditsKeepEveryParagraphWholeAndUndoExactly) {
  const TStoryTexts documents[] = {
      {"Intro {b1}bold{b0} text{<f} here{>f}\nSecond{sect A}Third {i1}it{i0}\nFourth line\n", {}, {}, {}},
      {"Intro{sect A}A{<r}{note}{>r}b c\nD e{<s}{note}{>s}f\nEnd\n",
       "{<t}{note} One{par}{>t}{<u}{note} Two{par}{>u}", {}, {}},
      {"one two three\n{<g}four{>g} five\nsix\n", {}, {}, {}},
      {"Before it\n[[A{cell}B b{cell}{row r0}C{cell}D{cell}{row r1}]]After {b1}x{b0}\n", {}, {}, {}},
      {"[[A{cell}B{cell}{row r0}]]Mid{sect A}\n[[C{cell}D{cell}{row r1}]]Tail\n", {}, {}, {}},
  };
  const char* const texts[] = {"x", "hello ", " w", "a\rb", "\r", ".", "\x0C", "z\r\rq"};
  const int32_t flagChoices[] = {0,
                                 DeleteFlag::SmartSpacing,
                                 DeleteFlag::WholeWordSpacing,
                                 DeleteFlag::MayRemoveLastMark,
                                 DeleteFlag::NoFormatCarry,
                                 DeleteFlag::ListCarry,
                                 DeleteFlag::NoNestedDeletes};
  for (uint32_t seed = 0; seed < 500; ++seed) {
    std::mt19937 random(seed);
    // Takes the remainder of the generator's raw output instead of using a standard distribution,
    // whose results may differ between libraries. A seed in a failure message thus gives the same
    // edits everywhere.
    const auto pick = [&](int32_t n) { return n <= 0 ? 0 : int32_t(random() % uint32_t(n)); };
    TTableBuilder tables;
    tables.Row("r0", {1440, 2880});
    tables.Row("r1", {1440, 2880});
    auto doc = tables.Build(documents[seed % std::size(documents)]);
    doc->SetState(EditState::Hidden, false);
    UpdateCurrentFormat(*doc);
    TParBuilder& pars = tables.Docs().Pars();
    const auto original = Snapshot(pars, *doc);
    std::string trail = "seed " + std::to_string(seed);
    for (int32_t step = 0; step < 8; ++step) {
      const int32_t last = doc->StoryLastPar(Story::Main);
      TDocPos a{pick(last + 1), 0, 0, 0};
      // One more than the length lets the offset fall behind the paragraph's mark, a position the
      // edits must accept as well.
      a.Offset = pick(doc->Par(a.Par).Length() + 1);
      // The end is at most two paragraphs further on and never past the main text, so ranges often
      // cross a mark but seldom swallow the whole document.
      TDocPos b{std::min(last, a.Par + pick(3)), 0, 0, 0};
      b.Offset = pick(doc->Par(b.Par).Length() + 1);
      // In the same paragraph the second offset can be the smaller one, and the edits below expect
      // the start first.
      if (CompareDocPos(b, a) < 0) std::swap(a, b);
      const int32_t kind = pick(4);
      const int32_t flags = flagChoices[pick(int32_t(std::size(flagChoices)))];
      const char* text = texts[pick(int32_t(std::size(texts)))];
      const auto at = [](const TDocPos& pos) { return std::to_string(pos.Par) + "," + std::to_string(pos.Offset); };
      // Written before the edit runs, so that the message for an exception or a failed check ends
      // with the step that caused it.
      trail += " [" + std::to_string(kind) + " " + at(a) + "-" + at(b) + " " + std::to_string(flags) + "]";
      try {
        Record(*doc, [&] {
          if (kind == 0) {
            DeleteFragments(*doc, nullptr, a, flags, b);
          } else if (kind == 1) {
            // Runs the same deletion as the kind before, but with the state for emptying whole
            // cells pushed while it lasts.
            TPushedState wholeCells(doc->State(), PrimitiveState::EmptyWholeCells);
            DeleteFragments(*doc, nullptr, a, flags, b);
          } else if (kind == 2) {
            UpdateTypingFormat(*doc, a, true);
            // The flags were drawn from those for deletions; the mask lets at most the smart
            // spacing bit through to the insertion.
            InsertText(*doc, Bytes(text), a, flags & InsertFlag::SmartSpacing);
          } else {
            ReplaceRangeText(*doc, a, b, flags, Bytes(text));
          }
        });
      } catch (const std::exception& e) {
        FAIL() << trail << " threw " << e.what();
      }
      // Checked after each step rather than at the end, since a later edit could hide the damage
      // or fail because of it.
      ASSERT_EQ(ParagraphWithoutItsOneMark(*doc), "") << trail;
    }
    const auto edited = Snapshot(pars, *doc);
    doc->UndoAll();
    ASSERT_EQ(Snapshot(pars, *doc), original) << trail;
    doc->RedoAll();
    ASSERT_EQ(Snapshot(pars, *doc), edited) << trail;
  }
}
}  // namespace
}  // namespace tessarin::test
