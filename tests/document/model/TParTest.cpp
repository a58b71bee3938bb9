/*
 * Checks that a paragraph keeps its tagged byte stream, the text derived from it, its lines, notes
 * and spell marks consistent. A builder turns a short notation such as {b1}x{par} into a
 * paragraph, the call under test changes it, and the result is compared as notation, flags or
 * offsets. Fakes answer for fonts, layout and services, so a test fills them first and then makes
 * the call that asks them. Line breaking relies on normalised content, and the Normalized and
 * UnicodeValid flags mark work that need not be repeated. The last test runs without the fixture's
 * fakes and shows which calls then throw.
 */
#include "document/model/TPar.h"

#include <gtest/gtest.h>

#include "ModelFakes.h"
#include "foundation/Errors.h"
#include "support/ParBuilder.h"

namespace tessarin {

namespace {

using test::TParBuilder;

// Fakes first, so that they outlive the paragraphs and fields of a test.
class TParTest : public ::testing::Test {
protected:
  test::TModelHooksGuard Hooks;
  TParBuilder B;

  // The names are the ones the notation uses in {<name} and {>name}. Field() hands back the same
  // record when a name is asked for again, so a test can add details such as a note number or mark
  // text to a field prepared here.
  TParTest() {
    B.Field("bm").Class = FieldClass::Bookmark;
    B.Field("fld").Class = FieldClass::Field;
    B.Field("xe").Type = FieldType::IndexEntry;
    B.Field("sym").Type = FieldType::Symbol;
    B.Field("nt").Class = FieldClass::NoteText;
    B.Field("ref").Class = FieldClass::NoteReference;
    B.Field("mark").Class = FieldClass::NoteMark;
  }

  // Describe writes the stream back in the notation that Par reads, so input and result can be
  // compared as text.
  std::string Normalized(const char* notation) {
    TParPtr par = B.Par(notation);
    NormalizeParContent(*par);
    return B.Describe(*par);
  }
};

}  // namespace

// Among the format tags in front of one character only the last of each kind counts, and it stays
// at its own place: {b1}{i1}{sz30}{b0}{b1}x becomes {i1}{sz30}{b1}x. A tag that merely repeats the
// value already in force goes too, so {b1}{b0}x leaves a bare x.
TEST_F(TParTest, NormalisationKeepsOnlyFormatTagsThatChangeSomething) {
  // Format tags behind {par} are dropped. Content without a {par} keeps the first tag of its
  // trailing run, so ab{b1}{i1} becomes ab{b1}. The last row sets values that are already in force
  // at the start of a paragraph, so none of them survives.
  const struct { const char* input; const char* expected; } cases[] = {
      {"{par}", "{par}"},
      {"{b1}{b1}x{par}", "{b1}x{par}"},
      {"{sz20}{sz28}x{par}", "{sz28}x{par}"},
      {"{b1}{b0}x{par}", "x{par}"},
      {"{b0}x{par}", "x{par}"},
      {"{b1}x{b1}y{par}", "{b1}xy{par}"},
      {"{b1}x{b0}{b1}y{par}", "{b1}xy{par}"},
      {"{b1}x{b0}y{par}", "{b1}x{b0}y{par}"},
      {"{b1}{i1}{b0}x{par}", "{i1}x{par}"},
      {"{b1}{i1}{sz30}{b0}{b1}x{par}", "{i1}{sz30}{b1}x{par}"},
      {"{b1}{i1}{b0}{i0}x{par}", "x{par}"},
      {"{b1}{i1}{sz30}{b0}{i0}{sz20}x{par}", "{sz20}x{par}"},
      {"{b1}{tab}{b0}{b1}{i1}{i0}{par}", "{b1}{tab}{par}"},
      {"x{par}{b1}", "x{par}"},
      {"x{par}{b1}{i1}{sz10}", "x{par}"},
      {"x{b1}{par}{i1}", "x{b1}{par}"},
      {"{b1}", "{b1}"},
      {"{b1}{i1}", "{b1}"},
      {"x{b1}", "x{b1}"},
      {"ab{b1}{i1}", "ab{b1}"},
      {"{<fld}{b1}x{>fld}{par}", "{<fld}{b1}x{>fld}{par}"},
      {"{f0}{sz24}{lang1033}{col0xFF000000}x{par}", "x{par}"}};
  for (const auto& c : cases) EXPECT_EQ(Normalized(c.input), c.expected) << c.input;
}

// Field tags move in front of format tags standing at the same character, and the format must
// still reach the same text: in a{b1}{<bm}b{b0}{>bm} both bookmark tags move forward, yet b alone
// stays bold.
TEST_F(TParTest, NormalisationPutsFieldTagsInFrontInTheirOrder) {
  // The kind of field decides the nesting. A bookmark around a note reference ends up inside it at
  // both ends, and the start of a note text passes the end of a bookmark but not that of an
  // ordinary field. An index entry that encloses nothing but a tag is closed at once and the tag
  // follows it.
  const struct { const char* input; const char* expected; } cases[] = {
      {"{b1}{<fld}x{>fld}{par}", "{<fld}{b1}x{>fld}{par}"},
      {"{b1}{i1}{<fld}x{>fld}{par}", "{<fld}{b1}{i1}x{>fld}{par}"},
      {"a{b1}{<bm}b{b0}{>bm}{par}", "a{<bm}{b1}b{>bm}{b0}{par}"},
      {"x{<bm}{<ref}{note}{>ref}{>bm}{par}", "x{<ref}{<bm}{note}{>bm}{>ref}{par}"},
      {"x{<fld}{<bm}y{>bm}{>fld}{par}", "x{<fld}{<bm}y{>bm}{>fld}{par}"},
      {"x{>bm}{<nt}y{>nt}{par}", "x{<nt}{>bm}y{>nt}{par}"},
      {"x{>fld}{<nt}y{>nt}{par}", "x{>fld}{<nt}y{>nt}{par}"},
      {"x{<xe}{b1}{>xe}y{par}", "x{<xe}{>xe}{b1}y{par}"},
      {"x{<xe}{<bm}{>xe}y{>bm}{par}", "x{<xe}{>xe}{<bm}y{>bm}{par}"},
      {"{<fld}x{b1}{>fld}{par}", "{<fld}x{>fld}{b1}{par}"},
      {"{<#999999}{b1}{<fld}x{>fld}{>#999999}{par}", "{<#999999}{<fld}{b1}x{>fld}{>#999999}{par}"}};
  for (const auto& c : cases) EXPECT_EQ(Normalized(c.input), c.expected) << c.input;
}

TEST_F(TParTest, NormalisationIsIdempotentAndSkippedWhileFlagged) {
  const char* inputs[] = {"{b1}{<fld}{i1}x{b0}{>fld}y{par}{b1}", "{<bm}{<ref}{sz30}{note}{>bm}{>ref}{par}",
                          "{b1}{i1}{sz30}{b0}{b1}x{par}"};
  for (const char* input : inputs) {
    TParPtr par = B.Par(input);
    NormalizeParContent(*par);
    const TMemory once = par->Content();
    // Without clearing the flag the second call would return at once, and the comparison would
    // prove nothing.
    par->ExcludeFlags(ParFlag::Normalized);
    NormalizeParContent(*par);
    EXPECT_EQ(par->Content(), once) << input;
  }
  // The flag is set by hand on content that is not normalised, so the doubled {b1} that survives
  // shows that the flag alone stops the work.
  TParPtr flagged = B.Par("{b1}{b1}x{par}");
  flagged->IncludeFlags(ParFlag::Normalized);
  NormalizeParContent(*flagged);
  EXPECT_EQ(B.Describe(*flagged), "{b1}{b1}x{par}");
}

TEST_F(TParTest, NormalisationRecomputesContentFlags) {
  Hooks.Fonts.SymbolFonts = {5};
  test::TFakeObject rule(true), picture(false);
  B.Name("hr", rule);
  B.Name("p", picture);
  // These four flags are derived from the content. They are all set before the call, so a row
  // expecting 0 also proves that stale ones are cleared.
  const uint16_t all = ParFlag::HasSymbols | ParFlag::HasRaised | ParFlag::HasObjects | ParFlag::HasHorizontalLine;
  // Raised text counts in both directions, so {up-2} sets the flag as {up3} does. A horizontal
  // line is reported separately from other objects: {pic hr} alone does not set HasObjects, but
  // {pic p}{obj hr} sets both.
  const struct { const char* input; uint16_t flags; } cases[] = {
      {"plain{par}", 0},
      {"{f5}x{f0}y{par}", ParFlag::HasSymbols},
      {"{u+263A}{par}", ParFlag::HasSymbols},
      {"{<sym}x{>sym}{par}", ParFlag::HasSymbols},
      {"{<fld}x{>fld}{par}", 0},
      {"{up3}x{up0}{par}", ParFlag::HasRaised},
      {"{up-2}x{par}", ParFlag::HasRaised},
      {"{pic hr}{par}", ParFlag::HasHorizontalLine},
      {"{pic p}{obj hr}{par}", ParFlag::HasObjects | ParFlag::HasHorizontalLine},
      {"{obj 999999}{par}", ParFlag::HasObjects}};
  for (const auto& c : cases) {
    TParPtr par = B.Par(c.input);
    // UnicodeValid and WordsValid must fall because the stream they describe has been rewritten,
    // whereas IsLabel says what the paragraph is and has to survive.
    par->IncludeFlags(all | ParFlag::UnicodeValid | ParFlag::WordsValid | ParFlag::IsLabel);
    par->ExcludeFlags(ParFlag::Normalized);
    NormalizeParContent(*par);
    EXPECT_EQ(par->Flags() & all, c.flags) << c.input;
    EXPECT_FALSE(par->HasFlag(ParFlag::UnicodeValid)) << c.input;
    EXPECT_FALSE(par->HasFlag(ParFlag::WordsValid)) << c.input;
    EXPECT_TRUE(par->HasFlag(ParFlag::IsLabel)) << c.input;
    EXPECT_TRUE(par->HasFlag(ParFlag::Normalized)) << c.input;
  }
}

TEST_F(TParTest, NormalisationLeavesACutOffTailAlone) {
  TParPtr par = B.Par("{b1}{b1}x{par}");
  // The length is passed explicitly because the bytes contain zeros, at which a C string would
  // end. They begin a tag that breaks off after three of its eight bytes.
  par->Content().AppendBuffer("\0\x02\0", 3);
  NormalizeParContent(*par);
  // The doubled {b1} is still reduced to one, so the intact part is normalised while the three
  // loose bytes stay at the end unchanged.
  EXPECT_EQ(test::HexBytes(par->Content()), "00 02 00 01 00 00 00 01 78 00 17 00 02 00 00 00 01 00 02 00");
}

TEST_F(TParTest, StreamPosPointsAtTheCharacterBehindItsZeroWidthTags) {
  // A tag takes eight bytes and a letter one. Offset 0 lies behind {f3} and {<fld}, at 16; offset
  // 2 is the tab, which is itself a tag but counts as a character, at 18 + 8 = 26; offset 4 is
  // {par}, at 35 + 8 = 43.
  TParPtr par = B.Par("{f3}{<fld}ab{>fld}{tab}c{b1}{par}");
  // Offsets outside the text are clamped, so 99 gives the position of the last character and -5
  // that of the first.
  const struct { int32_t offset, pos; } cases[] = {{0, 16}, {1, 17}, {2, 26}, {3, 34}, {4, 43},
                                                   {99, 43}, {-5, 16}};
  for (const auto& c : cases) EXPECT_EQ(par->StreamPos(c.offset), c.pos) << "offset " << c.offset;
  TPar empty;
  EXPECT_EQ(empty.StreamPos(0), 0);
}

TEST_F(TParTest, UnicodeTextFollowsFontsCodePagesAndCharacterTags) {
  // Only the font in code page 1251 reaches the conversion service. The letter in the 437 font and
  // the one in the symbol font keep their codes.
  Hooks.Fonts.CodePages = {{7, 1251}, {8, 437}};
  Hooks.Fonts.SymbolFonts = {9};
  TParPtr par = B.Par("ab{emdash}{pic 1}{u+263A}{f7}cd{f8}e{f9}f{sect 1}");
  // The byte is changed in both streams, which agree at position 1 because no tag stands before
  // it.
  par->Content().Data()[1] = 0x80;  // a code 1252 maps outside Latin-1
  par->Plain().Data()[1] = 0x80;
  par->UpdateUnicodeText();
  ASSERT_TRUE(par->HasFlag(ParFlag::UnicodeValid));
  const char16_t expected[] = {u'a', 0x20AC, 14, 10, 0x263A, 0x0400 | 'c', 0x0400 | 'd', u'e', u'f', 3};
  // The count is in bytes: ten characters of two bytes each.
  ASSERT_EQ(par->UnicodeText().Count(), 20);
  for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(par->UnicodeAt(i), expected[i]) << "position " << i;
  EXPECT_EQ(Hooks.Fonts.ConversionCalls, 1);
  par->UpdateUnicodeText();
  // The count stays at 1 because UnicodeValid is set, so the second update does not convert again.
  EXPECT_EQ(Hooks.Fonts.ConversionCalls, 1);
}

// Field end tags behind the break are skipped in the search from the end, but a format tag there
// hides it, so x{sect 5}{b1} reports no section.
TEST_F(TParTest, SectionBreakIsFoundBehindTrailingFieldTagsOnly) {
  const struct { const char* notation; int32_t section; } cases[] = {
      {"x{sect 5}", 5}, {"x{sect 5}{>fld}{>bm}", 5}, {"x{par}", UndefValue},
      {"x{sect 5}{b1}", UndefValue}, {"x", UndefValue}, {"", UndefValue}};
  for (const auto& c : cases) EXPECT_EQ(B.Par(c.notation)->GetSectionBreak(), c.section) << c.notation;
}

TEST_F(TParTest, SymbolOffsetsCoverSymbolFontsUnicodeAndSymbolFields) {
  Hooks.Fonts.SymbolFonts = {5};
  // Offsets count characters and not tags: a and b are 0 and 1 in the symbol font, the Unicode
  // character is 3, and d and e are 4 and 5 in the symbol field. The g in the ordinary field, at
  // 7, is not listed.
  TParPtr par = B.Par("{f5}ab{f0}c{u+263A}{<sym}de{>sym}f{<fld}g{>fld}{par}");
  EXPECT_EQ(par->GetSymbolCharOffsets(), (std::vector<int32_t>{0, 1, 3, 4, 5}));
  EXPECT_TRUE(B.Par("abc{par}")->GetSymbolCharOffsets().empty());
}

TEST_F(TParTest, FindLinePutsSoftLineStartsAtTheEndOfTheLineAbove) {
  TParPtr soft = B.Par("abcde fghi{par}");
  TParPtr hard = B.Par("abcd{line}fghi{par}");
  // Each pair is a line's first offset and its length. In the soft paragraph f at 6 opens the
  // second line, in the hard one f at 5 does, right behind the line break at 4.
  Hooks.Layout.SetLines(*soft, {{0, 6}, {6, 5}});
  Hooks.Layout.SetLines(*hard, {{0, 5}, {5, 5}});
  const struct { bool hardBreak; int32_t offset, lowest; bool preferPrevious; int32_t line; } cases[] = {
      {false, 6, 0, false, 0}, {true, 5, 0, false, 1}, {false, 6, 1, false, 1},
      {true, 5, 0, true, 0},   {true, 5, 1, true, 1},  {false, 0, 0, false, 0},
      {false, 8, 0, false, 1}, {false, 99, 0, false, 1}, {true, 4, 0, false, 0}};
  for (const auto& c : cases) {
    const TPar& par = c.hardBreak ? *hard : *soft;
    EXPECT_EQ(par.FindLine(c.offset, c.lowest, c.preferPrevious), c.line)
        << (c.hardBreak ? "hard " : "soft ") << c.offset << " lowest " << c.lowest << " prefer " << c.preferPrevious;
  }
  EXPECT_EQ(B.Par("x{par}")->FindLine(0, 0, false), UndefValue);
}

TEST_F(TParTest, RebuildLinesNormalisesBeforeBreakingAndInvalidatesOtherwise) {
  TParPtr par = B.Par("{b1}{b1}ab{par}");
  par->RebuildLines(true, 9000);
  // The fake layout records whether the paragraph was already normalised when it was asked to
  // break lines, which fixes the order of the two steps.
  EXPECT_TRUE(Hooks.Layout.BrokenWhileNormalized);
  EXPECT_EQ(B.Describe(*par), "{b1}ab{par}");
  EXPECT_EQ(par->LineCount(), 1);
  EXPECT_TRUE(par->HasFlag(ParFlag::LinesValid));
  EXPECT_TRUE(par->IsPlaced());

  // Passing false only invalidates: the line is freed and the flags for lines and normalisation
  // fall, so that a later rebuild starts from the content again.
  par->RebuildLines(false, 0);
  EXPECT_EQ(Hooks.Layout.Freed, 1);
  EXPECT_EQ(par->LineCount(), 0);
  EXPECT_FALSE(par->HasFlag(ParFlag::LinesValid));
  EXPECT_FALSE(par->HasFlag(ParFlag::Normalized));
  EXPECT_FALSE(par->IsPlaced());
}

TEST_F(TParTest, SnapshotPutsBackLinesStreamsAndFlags) {
  TParPtr par = B.Par("abc{par}");
  par->RebuildLines(true, 9000);
  TLine* line = par->Lines().front();
  const uint16_t flags = par->Flags();
  TParSnapshot snapshot;
  par->SaveContent(snapshot);
  // Saving moves the lines into the snapshot instead of copying them, which leaves the paragraph
  // without lines and without LinesValid.
  EXPECT_EQ(par->LineCount(), 0);
  EXPECT_FALSE(par->HasFlag(ParFlag::LinesValid));

  B.Fill(*par, "trial text{par}");
  par->RebuildLines(true, 9000);
  par->RestoreContent(snapshot);
  EXPECT_EQ(Hooks.Layout.Freed, 1);  // the trial's line
  EXPECT_EQ(B.Describe(*par), "abc{par}");
  EXPECT_EQ(par->Plain().View(), "abc\x02");
  EXPECT_EQ(par->Flags(), flags);
  ASSERT_EQ(par->LineCount(), 1);
  // The very same line object returns, so pointers to it that were taken before the trial are
  // valid again after the restore.
  EXPECT_EQ(par->Lines().front(), line);
  EXPECT_EQ(snapshot.Content.Count(), 0);
  EXPECT_TRUE(snapshot.Lines.empty());
}

TEST_F(TParTest, PooledParagraphComesBackResetWithItsLabelAndLinesFreed) {
  TParPtr par = B.Par("abc{par}");
  // Raw pointers are kept only to compare identities after the paragraph has gone back to the
  // pool.
  TPar* object = par.get();
  par->RebuildLines(true, 9000);
  par->SetLabel(B.Par("{u+0031}"));
  TPar* labelObject = par->Label();
  // From here on the members are given values that differ from a fresh paragraph, so that anything
  // left over after reuse shows up below.
  par->Format()[ParValue::LeftIndent] = 720;
  par->LayoutValues() = {1, 2, 3};
  par->SetIndex(12);
  par->SetOwner(object);
  FreePar(std::move(par));
  EXPECT_EQ(Hooks.Layout.Freed, 1);

  // The pool hands out the most recently freed paragraph first, then its label.
  TParPtr again = NewPar(nullptr);
  TParPtr label = NewPar(nullptr);
  EXPECT_EQ(again.get(), object);
  EXPECT_EQ(label.get(), labelObject);
  EXPECT_EQ(again->Flags(), 0);
  EXPECT_EQ(again->Content().Count(), 0);
  EXPECT_EQ(again->Plain().Count(), 0);
  EXPECT_EQ(again->UnicodeText().Count(), 0);
  EXPECT_EQ(again->LineCount(), 0);
  EXPECT_EQ(again->Label(), nullptr);
  EXPECT_EQ(again->Owner(), nullptr);
  EXPECT_EQ(again->Index(), 0);
  EXPECT_EQ(again->LayoutValues(), (std::array<int32_t, 3>{0, 0, 0}));
  EXPECT_EQ(again->Format(), TParFormat{});
  EXPECT_EQ(again->SpellGeneration(), 0);
}

// Spans that share just an end point still join: 10-20 with 5-10 gives 5-20. With a gap, as in
// 10-20 and 40-50, the first span stays and the second is ignored, because one start and one end
// could not express the hole.
TEST_F(TParTest, CheckedSpanGrowsOnlyByTouchingSpans) {
  const struct { int32_t s1, e1, s2, e2, start, end; } cases[] = {
      {10, 20, 15, 30, 10, 30}, {10, 20, 40, 50, 10, 20}, {10, 20, 5, 10, 5, 20},
      {10, 20, 20, 25, 10, 25}, {10, 20, 0, 30, 0, 30},   {10, 20, 12, 14, 10, 20}};
  for (const auto& c : cases) {
    TPar par;
    par.AddCheckedSpan(c.s1, c.e1);
    par.AddCheckedSpan(c.s2, c.e2);
    EXPECT_EQ(par.CheckedStart(), c.start) << c.s2 << "-" << c.e2;
    EXPECT_EQ(par.CheckedEnd(), c.end) << c.s2 << "-" << c.e2;
  }
}

TEST_F(TParTest, SpellMarksAreKeptOncePerSpanAndDroppedWithTheirGeneration) {
  TPar par;
  // These values are stored before the generation changes to 3, so they must read back as zeros
  // further down.
  par.SpellArray(0) = {5, 6};
  Hooks.Services.Generation = 3;
  par.AddCheckedSpan(0, 40);
  par.AddSpellMark(2, 6, 0x0000FF);
  // The span 2-6 is already marked, so this call adds nothing and the first colour stays.
  par.AddSpellMark(2, 6, DarkBlueMark);
  par.AddSpellMark(8, 12, DarkBlueMark);
  EXPECT_EQ(par.SpellMarkCount(), 2);
  EXPECT_TRUE(par.HasRedMarks());
  EXPECT_TRUE(par.HasBlueMarks());
  // A mark is a record of twelve bytes, with the start at 0 and the colour at 8, so this reads the
  // colour of the second mark.
  EXPECT_EQ(ReadInt32(par.SpellMarks().Data() + 12 + 8), DarkBlueMark);
  EXPECT_TRUE(par.IsSpellChecked(5, 40));
  EXPECT_FALSE(par.IsSpellChecked(5, 41));
  EXPECT_EQ(par.SpellArray(0), (std::vector<int32_t>{0, 0}));

  // A new generation makes the marks and the checked span stale at once. The next mark added
  // discards them first, which is why only the one at 20 remains.
  Hooks.Services.Generation = 4;
  EXPECT_FALSE(par.IsSpellChecked(5, 40));
  par.AddSpellMark(20, 22, DarkBlueMark);
  EXPECT_EQ(par.SpellMarkCount(), 1);
  EXPECT_FALSE(par.HasRedMarks());
  EXPECT_EQ(par.CheckedEnd(), 0);
  EXPECT_EQ(ReadInt32(par.SpellMarks().Data()), 20);
}

// Footnotes and endnotes count separately, each from the number passed in. Starting at 4 and 1,
// the footnote becomes "4" and the endnote, lettered, becomes "a".
TEST_F(TParTest, RenumberNotesNumbersAutomaticReferencesByKindFromTheLine) {
  TField& foot = B.Field("ref");
  foot.Flags = FieldFlags::AutoNumbered;
  TField& footText = B.Field("nt");
  footText.Range = {{3, 0}, {4, 2}};
  foot.NoteText = &footText;
  TField& end = B.Field("ref2");
  end.Class = FieldClass::NoteReference;
  end.Flags = FieldFlags::AutoNumbered;
  TField& endText = B.Field("nt2");
  endText.Class = FieldClass::NoteText;
  endText.NoteType = 1;
  // This range lies beyond the five paragraphs registered below, so their flags can change only
  // through the footnote, whose text covers paragraphs 3 and 4.
  endText.Range = {{9, 0}, {9, 1}};
  end.NoteText = &endText;
  TField& manual = B.Field("ref3");
  manual.Class = FieldClass::NoteReference;
  // Without the AutoNumbered flag the reference keeps its own mark and uses up no number.
  manual.MarkText = "*";

  TParPtr notePars[5];
  for (int i = 0; i < 5; ++i) {
    notePars[i] = B.Par("n{par}");
    notePars[i]->IncludeFlags(ParFlag::LinesValid);
    Hooks.Services.Pars.push_back(notePars[i].get());
  }
  TParPtr par = B.Par("a{<ref}{note}{>ref}b{<ref3}*{>ref3}{<ref2}{note}{>ref2}{par}");
  EXPECT_TRUE(par->HasNoteMarkChar());
  EXPECT_TRUE(par->RenumberNotes(0, 4, 1));
  EXPECT_EQ(foot.Number, 4);
  EXPECT_EQ(foot.MarkText, "4");
  EXPECT_EQ(end.MarkText, "a");
  EXPECT_EQ(manual.MarkText, "*");
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(notePars[i]->HasFlag(ParFlag::LinesValid), i < 3) << "note paragraph " << i;

  // The same numbers again change nothing, and the return value says so.
  EXPECT_FALSE(par->RenumberNotes(0, 4, 1));
  // From the second line on only the endnote is seen.
  Hooks.Layout.SetLines(*par, {{0, 3}, {3, 5}});
  EXPECT_TRUE(par->RenumberNotes(1, 9, 2));
  EXPECT_EQ(foot.MarkText, "4");
  EXPECT_EQ(end.MarkText, "b");
  EXPECT_FALSE(B.Par("plain{par}")->HasNoteMarkChar());
}

TEST_F(TParTest, NoteMarksTakeTheirAutomaticReferencesMark) {
  TField& ref = B.Field("ref");
  TField& text = B.Field("nt");
  ref.MarkText = "7";
  // The mark is found through two links, from the note text that the service names to its
  // reference, and from there to the reference's mark text.
  text.NoteRef = &ref;
  Hooks.Services.NoteText = &text;
  TParPtr par = B.Par("{<nt}{<mark}{note}{>mark} note text{par}");
  EXPECT_FALSE(par->UpdateNoteMarks());  // the reference is not numbered automatically
  ref.Flags = FieldFlags::AutoNumbered;
  EXPECT_TRUE(par->UpdateNoteMarks());
  EXPECT_EQ(B.Field("mark").MarkText, "7");
  // The mark already reads "7", so nothing is reported as changed.
  EXPECT_FALSE(par->UpdateNoteMarks());
  Hooks.Services.NoteText = nullptr;
  EXPECT_FALSE(par->UpdateNoteMarks());
}

TEST_F(TParTest, ListLabelTextEndsWithASpaceUnlessThereIsNoText) {
  // The label ends in a tab. With Tab or Space as the follower a space takes its place, but a
  // paragraph without text of its own drops it altogether. With Nothing the label is returned
  // untouched, tab included.
  const struct { TListFollow follow; bool numbered; const char* text; std::u16string label; } cases[] = {
      {TListFollow::Tab, true, "x{par}", u"1. "},
      {TListFollow::Tab, true, "{par}", u"1."},
      {TListFollow::Space, true, "x{par}", u"1. "},
      {TListFollow::Nothing, true, "x{par}", u"1.\t"},
      {TListFollow::Tab, false, "x{par}", u""}};
  for (const auto& c : cases) {
    Hooks.Services.ListLevel = {c.numbered, c.follow};
    TParPtr par = B.Par(c.text);
    par->Format()[ParValue::AutoList] = 1;
    par->SetLabel(B.Par("{u+0031}{u+002E}{u+0009}"));
    EXPECT_EQ(par->IsNumberedListItem(), c.numbered) << c.text;
    EXPECT_EQ(par->GetListLabelText(), c.label) << c.text << " follow " << int(c.follow);
  }
  TParPtr noList = B.Par("x{par}");
  EXPECT_FALSE(noList->IsNumberedListItem());
  EXPECT_EQ(noList->GetListLabelText(), u"");
}

// A plain TEST is used so that no hooks guard exists. Breaking lines, marking spelling and asking
// for the list level each need a service and must throw.
TEST(TParWithoutServicesTest, ServicesNotBuiltYetSayWhatIsMissing) {
  TParBuilder b;
  TParPtr par = b.Par("ab{par}");
  EXPECT_THROW(par->RebuildLines(true, 100), TNotAvailable);
  EXPECT_THROW(par->AddSpellMark(0, 1, 0), TNotAvailable);
  par->Format()[ParValue::AutoList] = 3;
  EXPECT_THROW(par->IsNumberedListItem(), TNotAvailable);
  // Text in code page 1252 needs no conversion service.
  par->UpdateUnicodeText();
  EXPECT_EQ(par->UnicodeAt(1), u'b');
}

}  // namespace tessarin
