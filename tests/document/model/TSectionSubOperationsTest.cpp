/*
 * Checks that section and document-wide changes can be executed, undone and redone without leaving
 * traces. An operation holds the values that are not in the document at the moment, and each run
 * exchanges them, so the same object serves both directions. Most cases compare a textual snapshot
 * of the document's settings before and after. Separate tests cover what a snapshot cannot show,
 * such as the identity of header areas, values changed by something else in between, and changes
 * that reach beyond the given range.
 */
#include "document/model/TSectionSubOperations.h"

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "UndoTestHelpers.h"
#include "document/model/TDoc.h"
#include "document/model/TFormatSubOperations.h"
#include "document/model/TPostActions.h"

namespace tessarin::test {
namespace {

// Text is used instead of a comparison of records so that a failed test prints the values that
// differ.
std::string PageText(const TPageParams& p) {
  return std::to_string(p.PageWidth) + "x" + std::to_string(p.PageHeight) + " o" + std::to_string(p.Orientation) +
         " m" + std::to_string(p.LeftMargin) + "," + std::to_string(p.RightMargin) + "," +
         std::to_string(p.TopMargin) + "," + std::to_string(p.BottomMargin) + " hf" +
         std::to_string(p.HeaderDistance) + "," + std::to_string(p.FooterDistance) + " mirror" +
         std::to_string(p.MirrorMargins) + std::to_string(p.DifferentOddEven);
}

std::string NotesText(const TNoteOptions& n) {
  return std::to_string(n.Position) + "/" + std::to_string(n.NumberFormat) + "/" + std::to_string(n.StartNumber) +
         "/" + std::to_string(n.Restart);
}

// Every value a section or document-wide change may touch, one line per section.
std::vector<std::string> State(TDoc& doc) {
  std::vector<std::string> lines;
  for (int32_t s = 0; s < doc.SectionCount(); ++s) {
    const TSection& section = doc.Section(s);
    std::string line = "break" + std::to_string(section.Format.SectionBreakKind) + " cols" +
                       std::to_string(section.Format.ColumnCount) + " eq" + std::to_string(section.Format.EqualWidth) +
                       " w" + std::to_string(section.Format.Columns[0].Width) + " lb" +
                       std::to_string(section.Format.LineBetween) + " " + PageText(section.PageParams) + " pn" +
                       std::to_string(section.PageNumberFormat) + "," + std::to_string(section.PageNumberStart) +
                       " fn" + NotesText(section.Footnotes) + " en" + NotesText(section.Endnotes) + " hf";
    // Only the presence of an area is recorded, so replacing one area by another leaves the line
    // unchanged. A test that cares which area it is has to compare pointers.
    for (const TField* area : section.HeaderFooter) line += area ? "F" : "-";
    lines.push_back(line);
  }
  // The document-wide values follow the sections as one last line. Titles and names are narrowed
  // character by character, which is enough for the plain ASCII used here.
  lines.push_back("separators " + std::to_string(doc.NoteSeparators()) + " lang " +
                  std::to_string(doc.DefaultLanguage()) + " hyph " + std::to_string(doc.Hyphenation().Zone) +
                  " refs " + std::to_string(doc.FootnoteRefFormat()[CharValue::Script]) +
                  std::to_string(doc.EndnoteRefFormat()[CharValue::Script]) + " title " +
                  std::string(doc.Props().Title.begin(), doc.Props().Title.end()) + " saved by " +
                  std::string(doc.Props().LastAuthor.begin(), doc.Props().LastAuthor.end()));
  return lines;
}

// Two sections with different page sizes, margins and notes, built fresh for each case.
class TSectionOpsTest : public TUndoFixture {
protected:
  std::unique_ptr<TDoc> Make() {
    auto doc = Builder.Build("One{sect A}Two\nThree\n");
    for (int32_t s = 0; s < doc->SectionCount(); ++s) {
      TSection& section = doc->Section(s);
      section.SetDefaults();
      // The margins come out as 1000 and 1001, so values that end up in the wrong section are
      // noticed.
      section.PageParams.LeftMargin = 1000 + s;
      section.Endnotes.Position = NotePosition::EndOfDocument;
    }
    // The second section is landscape and the first keeps the default page, which gives exchanges
    // and toggles something to tell apart.
    doc->Section(1).PageParams.PageWidth = 16838;
    doc->Section(1).PageParams.PageHeight = 11906;
    doc->Section(1).PageParams.Orientation = 1;
    doc->Section(1).HeaderFooter[HeaderFooterSlot::OddHeader] = &Builder.Pars().Field("h");
    // Has to follow the direct edits above, which bypass the operations, so that the document
    // takes the sections as they are now.
    doc->UpdateSections();
    return doc;
  }
  // Reaches to the last paragraph of the main story and so touches both sections.
  static TDocRange All(TDoc& doc) { return {{0, 0, 0, 0}, {doc.StoryLastPar(Story::Main), 0, 0, 0}}; }
  // Stays inside paragraph 0 and therefore covers the first section alone.
  static TDocRange First() { return {{0, 0, 0, 0}, {0, 1, 0, 0}}; }
};

TEST_F(TSectionOpsTest, EveryExchangeChangesTheDocumentAndSwapTwiceIsIdentity) {
  using TMake = std::function<std::unique_ptr<TSubOperation>(TParBuilder&, TDoc&)>;
  // Each entry builds its operation from the document it is given, because the sections and
  // formats it refers to belong to that document and a fresh one is made for every case.
  const struct {
    const char* Name;
    TMake Make;
  } cases[] = {
      {"page parameters, whole record",
       [](TParBuilder&, TDoc& d) {
         auto op = std::make_unique<TChangePageParamsOperation>(d, All(d), PageParamsMode::Whole);
         // What Execute puts into the sections is taken from Stored, so the new value is written
         // there before the first run.
         for (TPageParams& p : op->Stored) p.TopMargin = 2000;
         return op;
       }},
      {"column format",
       [](TParBuilder&, TDoc& d) {
         TColumnSettings format = d.Section(0).Format;
         format.ColumnCount = 2;
         format.EqualWidth = UndefValue;
         format.LineBetween = 1;
         format.SectionBreakKind = 255;
         return std::make_unique<TFormatSectOperation>(d, format, All(d));
       }},
      {"exchange of two sections' formatting",
       [](TParBuilder&, TDoc& d) {
         return std::make_unique<TExchangeSectFormattingOperation>(d, d.Section(0), d.Section(1));
       }},
      {"header and footer areas",
       [](TParBuilder& pars, TDoc& d) {
         // The braces set every slot to null, and then one is filled. Null slots are part of the
         // new value and would remove an area that the section had.
         std::array<TField*, HeaderFooterSlot::Count> areas{};
         areas[HeaderFooterSlot::FirstFooter] = &pars.Field("f");
         return std::make_unique<TChangeSectHeadersOperation>(d, d.Section(0), areas);
       }},
      {"page numbers",
       [](TParBuilder&, TDoc& d) {
         return std::make_unique<TFormatPageNumberOperation>(d, PageNumberFormat::UpperRoman, 5, All(d));
       }},
      {"note options and reference formats",
       [](TParBuilder&, TDoc& d) {
         TCharFormat superscript = d.FootnoteRefFormat();
         superscript[CharValue::Script] = 1;
         TNoteOptions footnotes = d.Section(0).Footnotes;
         footnotes.StartNumber = 3;
         TNoteOptions endnotes = d.Section(0).Endnotes;
         // The operation is given the first section only, but this value holds for the whole
         // document, so the second section's line in the snapshot changes as well.
         endnotes.Position = NotePosition::EndOfSection;
         return std::make_unique<TFormatNotesOperation>(d, superscript, d.EndnoteRefFormat(), footnotes, endnotes,
                                                        First());
       }},
      {"section break kind",
       [](TParBuilder&, TDoc& d) { return std::make_unique<TChangeSectBreakOperation>(d, 0, uint8_t(0)); }},
      {"note separators",
       [](TParBuilder&, TDoc& d) { return std::make_unique<TNoteSeparatorOperation>(d, uint8_t(1)); }},
      {"default language",
       [](TParBuilder&, TDoc& d) { return std::make_unique<TChangeDefLangOperation>(d, 1036); }},
      {"hyphenation options",
       [](TParBuilder&, TDoc& d) {
         THyphenationSettings settings = d.Hyphenation();
         settings.Zone = 180;
         return std::make_unique<TChangeHyphOptionsOperation>(d, settings);
       }},
      {"document properties",
       [](TParBuilder&, TDoc& d) {
         TDocProps props = d.Props();
         props.Title = u"New";
         return std::make_unique<TChangeDocPropsOperation>(d, props);
       }},
  };
  for (const auto& c : cases) {
    auto doc = Make();
    // Taken before the operation is built, so a constructor that altered the document would be
    // caught by the undo check.
    const auto before = State(*doc);
    auto op = c.Make(Builder.Pars(), *doc);
    op->Execute();
    const auto after = State(*doc);
    // Guards against an operation that does nothing, which would pass the undo and redo checks
    // trivially.
    EXPECT_NE(after, before) << c.Name;
    op->Swap();
    EXPECT_EQ(State(*doc), before) << c.Name << ": undo";
    // Running it a second time must give the same state as the first, which fails if the undo did
    // not put the new values back into the operation.
    op->Execute();
    EXPECT_EQ(State(*doc), after) << c.Name << ": redo";
  }
}

TEST_F(TSectionOpsTest, OneMarginModeExchangesOnlyThatValue) {
  auto doc = Make();
  TChangePageParamsOperation op(*doc, All(*doc), PageParamsMode::RightMargin);
  // In this mode only the right margin of the stored records is used.
  for (TPageParams& p : op.Stored) p.RightMargin = 555;
  op.Execute();
  EXPECT_EQ(doc->Section(0).PageParams.RightMargin, 555);
  EXPECT_EQ(doc->Section(1).PageParams.RightMargin, 555);
  EXPECT_EQ(doc->Section(1).PageParams.LeftMargin, 1001) << "stored records carry only the one value";
  doc->Section(0).PageParams.TopMargin = 99;  // changed later by something else
  op.Swap();
  EXPECT_NE(doc->Section(0).PageParams.RightMargin, 555);
  EXPECT_EQ(doc->Section(0).PageParams.TopMargin, 99) << "the other values stay as they are now";
  // The change begins in the first section, so layout has to start again at paragraph 0.
  EXPECT_EQ(doc->CurrentPostActions().ReLayoutStart, 0);
}

TEST_F(TSectionOpsTest, OrientationTogglesAndUndoPutsEachSectionBack) {
  auto doc = Make();
  const auto before = State(*doc);
  // No new values are supplied, since this mode turns each section on its own. The portrait first
  // section becomes landscape and the landscape second one portrait, rather than both getting the
  // same orientation.
  TChangePageParamsOperation op(*doc, All(*doc), PageParamsMode::Orientation);
  op.Execute();
  EXPECT_EQ(doc->Section(0).PageParams.Orientation, 1);
  EXPECT_GT(doc->Section(0).PageParams.PageWidth, doc->Section(0).PageParams.PageHeight);
  EXPECT_EQ(doc->Section(1).PageParams.Orientation, 0);
  EXPECT_LT(doc->Section(1).PageParams.PageWidth, doc->Section(1).PageParams.PageHeight);
  const auto toggled = State(*doc);
  {
    // Marks the swap as an undo for the length of this block. The state is restored before the
    // redo below.
    TPushedState undoing(doc->State(), EditState::UndoRunning);
    op.Swap();
  }
  EXPECT_EQ(State(*doc), before);
  op.Execute();
  EXPECT_EQ(State(*doc), toggled);
}

TEST_F(TSectionOpsTest, MergingGivesTheTargetTheSourceFormattingAndUndoGivesItsOwnBack) {
  auto doc = Make();
  const auto before = State(*doc);
  // The first section is the target and the second the source.
  TAssignSectOperation op(*doc, doc->Section(0), doc->Section(1));
  op.Execute();
  // Compared by address because the snapshot shows only that some area is there. The target now
  // refers to the source's own header field, not to a duplicate.
  EXPECT_EQ(doc->Section(0).HeaderFooter[HeaderFooterSlot::OddHeader], &Builder.Pars().Field("h"));
  EXPECT_EQ(doc->Section(0).PageParams.PageWidth, 16838);
  op.Swap();
  EXPECT_EQ(State(*doc), before);
  EXPECT_EQ(doc->Section(0).HeaderFooter[HeaderFooterSlot::OddHeader], nullptr);
}

TEST_F(TSectionOpsTest, AnEndnotePositionChangedInOneSectionHoldsInEvery) {
  auto doc = Make();
  TNoteOptions endnotes = doc->Section(0).Endnotes;
  endnotes.Position = NotePosition::EndOfSection;
  // The range covers the first section only, yet the loops below expect the new position in both,
  // since endnotes cannot stand at the end of the document for one section and of the section for
  // another.
  TFormatNotesOperation op(*doc, doc->FootnoteRefFormat(), doc->EndnoteRefFormat(), doc->Section(0).Footnotes,
                           endnotes, First());
  op.Execute();
  // Tells the caller that the options given really differed from the current ones.
  EXPECT_TRUE(op.Changed);
  for (int32_t s = 0; s < doc->SectionCount(); ++s) EXPECT_EQ(doc->Section(s).Endnotes.Position, NotePosition::EndOfSection);
  op.Swap();
  for (int32_t s = 0; s < doc->SectionCount(); ++s) EXPECT_EQ(doc->Section(s).Endnotes.Position, NotePosition::EndOfDocument);
}

TEST_F(TSectionOpsTest, FieldEditsAndNoteConversionSwapBack) {
  auto doc = Make();
  TField& field = Builder.Pars().Field("x");
  field.Instruction = u"PAGE";
  field.Type = 1;
  TEditFieldOperation edit(*doc, field, u"DATE");
  edit.Execute();
  EXPECT_EQ(field.Instruction, u"DATE");
  // A changed instruction can change what the field is, so the field index has to be rebuilt.
  EXPECT_TRUE(doc->HasState(EditState::FieldIndexDirty));
  edit.Swap();
  EXPECT_EQ(field.Instruction, u"PAGE");

  // Type and instruction form one exchange, and undoing it must bring both back together.
  TChangeFieldPropsOperation props(*doc, field, 88, u"HYPERLINK \"a\"");
  props.Execute();
  EXPECT_EQ(field.Type, 88);
  props.Swap();
  EXPECT_EQ(field.Type, 1);
  EXPECT_EQ(field.Instruction, u"PAGE");

  TField& note = Builder.Pars().Field("n");
  note.NoteType = 0;
  // No target kind is passed. The conversion flips the note's type between 0 and 1, so the same
  // step also undoes it.
  TConvertNotesOperation convert(*doc, {&note});
  convert.Execute();
  EXPECT_EQ(note.NoteType, 1);
  convert.Swap();
  EXPECT_EQ(note.NoteType, 0);

  doc->SetState(FormatState::OvertypeMultiSelection, true);
  TDeactivate_OvertypeMulSelection_Operation overtype(*doc);
  // The swap alone is exercised here, and it must clear the state that was set just before.
  overtype.Swap();
  EXPECT_FALSE(doc->HasState(FormatState::OvertypeMultiSelection));
}

TEST_F(TSectionOpsTest, PropertiesOfTheFileKeepTheirCurrentValues) {
  auto doc = Make();
  doc->Props().LastAuthor = u"Ann";
  TDocProps props = doc->Props();
  props.Title = u"New";
  // The operation is handed a different author on purpose. Only the title may be taken over,
  // because the last author belongs to the saved file and not to the edit.
  props.LastAuthor = u"Bob";
  TChangeDocPropsOperation op(*doc, props);
  op.Execute();
  EXPECT_EQ(doc->Props().Title, u"New");
  EXPECT_EQ(doc->Props().LastAuthor, u"Ann");
  doc->Props().LastAuthor = u"Cid";  // saved in between
  op.Swap();
  EXPECT_EQ(doc->Props().Title, u"");
  // Had the author been part of the exchange, the undo would have written back Ann and lost the
  // value set in between.
  EXPECT_EQ(doc->Props().LastAuthor, u"Cid");
}

}  // namespace
}  // namespace tessarin::test

namespace tessarin::test {
namespace {

// The document resets its own pages after new page parameters; no service has to be installed.
TEST_F(TSectionOpsTest, NewPageParametersResetTheDocumentsPages) {
  // Makes the precondition explicit: with a service installed, the new page width could have come
  // from there.
  ASSERT_EQ(FormatChangeServices(), nullptr);
  auto doc = Make();
  // Brings the page metrics in line with the section settings first, so that the width read next
  // is a valid value to return to.
  doc->ResetPages();
  const int32_t widthBefore = doc->View().PageMetrics().PageWidth;
  auto op = std::make_unique<TChangePageParamsOperation>(*doc, All(*doc), PageParamsMode::Whole);
  for (TPageParams& p : op->Stored) p.PageWidth = 30000;
  op->Execute();
  // Ensures that the width of 30000 is really new, as the following check would otherwise succeed
  // without any reset.
  EXPECT_NE(widthBefore, 30000);
  EXPECT_EQ(doc->View().PageMetrics().PageWidth, 30000);
  op->Swap();
  EXPECT_EQ(doc->View().PageMetrics().PageWidth, widthBefore) << "undo";
}

}  // namespace
}  // namespace tessarin::test
