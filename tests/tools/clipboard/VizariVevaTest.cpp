/*
 * Checks the bank, a document that collects selections from other documents and can be pasted back
 * into them. The manager makes it on the first GetVizariVeva, from the saved file if there is one
 * and otherwise from the template. AddSelection fills it, Clear empties it, the
 * otPasteFromClipBank operation inserts it into a document and SaveVizariVeva writes it. The tests
 * compare paragraph texts, where a bar stands for the paragraph end, and undo indexes, since
 * adding, clearing and pasting must each be a single step.
 */
#include "tools/clipboard/VizariVeva.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "VizariVevaTestSupport.h"
#include "document/editing/TFieldIndex.h"
#include "document/editing/TableQueries.h"
#include "document/io/IMessageBoxes.h"
#include "document/io/TDocLoader.h"
#include "document/model/TField.h"
#include "document/model/TOperation.h"
#include "document/model/TSection.h"
#include "foundation/ScratchFolders.h"
#include "foundation/TOptions.h"

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

TEST_F(TVizariVevaTest, ANewBankIsEmptyAndAWordAddedToItIsOneUndoStep) {
  TVizariVeva& bank = Manager.GetVizariVeva();
  ASSERT_TRUE(Manager.HasVizariVeva());
  EXPECT_TRUE(bank.IsEmpty());
  EXPECT_FALSE(bank.HasContent());
  EXPECT_TRUE(bank.Doc().HasState(LoadState::VizariVeva));
  EXPECT_EQ(bank.Doc().FileName(), GetVizariVevaFileName());
  EXPECT_EQ(GetVizariVevaFileName().filename(), "Vizari Veva.rtf");

  auto doc = Doc("alpha beta gamma\n");
  // A range gives the paragraph, the first character and the one after the last: 6 to 10 of this
  // text is beta.
  Select(*doc, {Range(0, 6, 10)});
  const int32_t undoBefore = bank.Doc().UndoIndex();
  bank.AddSelection(*doc);
  EXPECT_EQ(Texts(bank.Doc()), (std::vector<std::string>{"beta|"}));
  EXPECT_FALSE(bank.IsEmpty());
  EXPECT_TRUE(bank.HasContent());
  EXPECT_TRUE(bank.Doc().Modified());
  ASSERT_EQ(bank.Doc().UndoIndex(), undoBefore + 1);
  // UndoIndex is the position of the latest operation in the undo list, so the entry read here is
  // the one AddSelection made.
  EXPECT_EQ(bank.Doc().UndoList().Operation(bank.Doc().UndoIndex()).Kind, okPaste);
  bank.Doc().Undo(false);
  EXPECT_TRUE(bank.IsEmpty());
  EXPECT_EQ(Texts(*doc), (std::vector<std::string>{"alpha beta gamma|"})) << "the source is left alone";
}

TEST_F(TVizariVevaTest, EachRangeOfAMultiSelectionBecomesAParagraphOfItsOwn) {
  const struct {
    const char* Name;
    std::vector<TDocRange> Ranges;
    std::vector<std::string> Bank;
  } cases[] = {
      {"two words", {Range(0, 0, 3), Range(0, 8, 13)}, {"one|", "three|"}},
      {"three words over two paragraphs", {Range(0, 0, 3), Range(0, 4, 7), Range(1, 0, 4)}, {"one|", "two|", "four|"}},
      {"a range ending a paragraph", {Range(0, 8, 0, 14), Range(1, 5, 9)}, {"three|", "five|"}},
  };
  // In the last case the first range runs to 14, one past the 13 characters of its paragraph, and
  // so takes the paragraph end along. The bank must not add a second end, which would leave an
  // empty paragraph before five.
  for (const auto& c : cases) {
    auto doc = Doc("one two three\nfour five\n");
    // Each case gets a bank of its own, so texts do not pile up. It is declared after the document
    // it was given and is therefore destroyed before it.
    TVizariVeva bank(doc.get());
    Select(*doc, c.Ranges);
    bank.AddSelection(*doc);
    EXPECT_EQ(Texts(bank.Doc()), c.Bank) << c.Name;
  }
}

TEST_F(TVizariVevaTest, WholeColumnsOfATableGiveATableOfThoseColumns) {
  Tables.Row("r0", {500, 1000, 1500, 2000, 2500});
  Tables.Row("r1", {500, 1000, 1500, 2000, 2500});
  auto doc = Doc("[[a1{cell}a2{cell}a3{cell}a4{cell}a5{cell}{row r0}"
                 "b1{cell}b2{cell}b3{cell}b4{cell}b5{cell}{row r1}]]After\n");
  // Columns 2 to 4 of both rows.
  Select(*doc, {Range(1, 0, 3, 3), Range(7, 0, 9, 3)});
  // Each cell and each row end is a paragraph, so a2 to a4 are paragraphs 1 to 3 and b2 to b4 are
  // 7 to 9. Character 3 lies past the two letters and the cell mark. If this were not seen as
  // whole columns, the checks below would test another case.
  ASSERT_EQ(GetTableSelectionKind(*doc), TableSelectionKind::WholeColumns);
  TVizariVeva bank(doc.get());
  bank.AddSelection(*doc);
  std::vector<std::string> cells;
  // Table paragraphs start with a plus in Texts, so this drops any ordinary paragraph after the
  // table. In what is left, {4} ends a cell and {5} ends a row.
  for (const std::string& text : Texts(bank.Doc()))
    if (text.rfind("+", 0) == 0) cells.push_back(text);
  EXPECT_EQ(cells, (std::vector<std::string>{"+a2{4}", "+a3{4}", "+a4{4}", "+{5}", "+b2{4}", "+b3{4}", "+b4{4}",
                                              "+{5}"}));
  const TTableRow* row = GetTableRow(bank.Doc(), 0);
  ASSERT_NE(row, nullptr);
  // The row format has to shrink with the cells, from five to three, or it would describe columns
  // that were not copied.
  EXPECT_EQ(row->Format.ValidCellCount(), 3);
}

TEST_F(TVizariVevaTest, ClearEmptiesTheBankAsOneUndoStepAndLeavesAnEmptyBankAlone) {
  Options().General.UsrName = "Ann";
  TVizariVeva& bank = Manager.GetVizariVeva();
  const int32_t untouched = bank.Doc().UndoIndex();
  bank.Clear();
  EXPECT_EQ(bank.Doc().UndoIndex(), untouched) << "nothing to clear";

  auto doc = Doc("one two three\nfour five\n");
  Select(*doc, {Range(0, 0, 3), Range(1, 0, 4)});
  bank.AddSelection(*doc);
  // The bank's properties are cleared with its text: title and keywords become empty, and the
  // author is set from the user name in the options.
  bank.Doc().Props().Title = u"Clips";
  bank.Doc().Props().Keywords = u"words";
  const int32_t filled = bank.Doc().UndoIndex();
  bank.Clear();
  EXPECT_TRUE(bank.IsEmpty());
  EXPECT_FALSE(bank.HasContent());
  EXPECT_EQ(bank.Doc().Props().Title, u"");
  EXPECT_EQ(bank.Doc().Props().Keywords, u"");
  EXPECT_EQ(bank.Doc().Props().Author, u"Ann");
  ASSERT_EQ(bank.Doc().UndoIndex(), filled + 1);
  EXPECT_EQ(bank.Doc().UndoList().Operation(bank.Doc().UndoIndex()).Kind, okDeleteText);
  bank.Doc().Undo(false);
  EXPECT_EQ(Texts(bank.Doc()), (std::vector<std::string>{"one|", "four|"}));
}

TEST_F(TVizariVevaTest, ClearPutsBackThePageParagraphAndCharacterFormatOfTheTemplate) {
  // The template gives a page width of 11000, centred text and character size 28, the values Clear
  // has to bring back.
  VizariVevaServices().TemplateRtf = [] {
    return std::string("{\\rtf1\\ansi\\paperw11000{\\fonttbl{\\f0 Arial;}}\\f0\\fs28\\qc\\par}");
  };
  TVizariVeva& bank = Manager.GetVizariVeva();
  TDoc& doc = bank.Doc();
  // The width and the alignment are written straight into the document and add no undo step.
  // Undoing Clear must bring back this width of 5000 as well as the text.
  doc.Section(0).PageParams.PageWidth = 5000;
  doc.Par(0).Format()[ParValue::Alignment] = 2;
  auto source = Doc("one two\nthree\n");
  Select(*source, {Range(0, 0, 1, 5)});
  bank.AddSelection(*source);
  const int32_t filled = doc.UndoIndex();
  bank.Clear();
  EXPECT_TRUE(bank.IsEmpty());
  EXPECT_EQ(doc.Section(0).PageParams.PageWidth, 11000);
  EXPECT_EQ(doc.Par(0).Format()[ParValue::Alignment], 1);
  EXPECT_EQ(GetCharFormatAt(doc, TDocPos{0, 0, 0, 0})[CharValue::Size], 28);
  doc.Undo(false);
  EXPECT_EQ(doc.UndoIndex(), filled) << "one undo step";
  EXPECT_EQ(Texts(doc), (std::vector<std::string>{"one two|", "three|"}));
  EXPECT_EQ(doc.Section(0).PageParams.PageWidth, 5000);
}

// A saved bank may hold a header and a bookmark at its start (a pasted document brought them):
// emptying it takes them away with the text, and one undo brings all of it back.
TEST_F(TVizariVevaTest, ClearTakesTheHeadersAndTheFieldsAtTheStartAway) {
  std::filesystem::create_directories(GetVizariVevaFileName().parent_path());
  // The file has to be there before the first GetVizariVeva, which loads it.
  WriteText(GetVizariVevaFileName(),
            "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\header \\pard head\\par}"
            "\\pard\\f0{\\*\\bkmkstart mark}{\\*\\bkmkend mark}words\\par}");
  TVizariVeva& bank = Manager.GetVizariVeva();
  TDoc& doc = bank.Doc();
  const auto areas = [&] {
    int32_t count = 0;
    for (const TField* area : doc.Section(0).HeaderFooter) count += area != nullptr;
    return count;
  };
  // These are preconditions: had the header or the bookmark not been loaded, the checks after
  // Clear would pass without proving anything.
  ASSERT_GT(areas(), 0);
  ASSERT_GT(doc.FieldCount(), 0);
  const int32_t loaded = doc.UndoIndex();
  bank.Clear();
  EXPECT_TRUE(bank.IsEmpty());
  EXPECT_EQ(areas(), 0);
  EXPECT_EQ(doc.FieldIndex().FindFieldAt(TDocPos{doc.StoryFirstPar(Story::Main), 0, 0, 0}, nullptr, {}), nullptr);
  doc.Undo(false);
  EXPECT_EQ(doc.UndoIndex(), loaded) << "one undo step";
  EXPECT_EQ(Texts(doc), (std::vector<std::string>{"words|"}));
  EXPECT_GT(areas(), 0);
}

TEST_F(TVizariVevaTest, PastingFromTheBankReplacesEachRangeAndShowsProgressPerRange) {
  std::vector<std::string> progress;
  // The log joins the text and the step count, so the first entry expected below ends in 3, one
  // step for each selected range.
  VizariVevaServices().BeginProgress = [&](const std::u16string& text, int32_t steps) {
    progress.push_back(std::string(text.begin(), text.end()) + " " + std::to_string(steps));
  };
  VizariVevaServices().StepProgress = [&] { progress.push_back("step"); };
  VizariVevaServices().EndProgress = [&] { progress.push_back("end"); };
  TVizariVeva& bank = Manager.GetVizariVeva();
  auto source = Doc("pick X here\n");
  Select(*source, {Range(0, 5, 6)});
  bank.AddSelection(*source);

  auto doc = Doc("aa bb cc dd\n");
  Select(*doc, {Range(0, 0, 2), Range(0, 3, 5), Range(0, 9, 11)});
  const int32_t before = doc->UndoIndex();
  doc->PerformOperation(otPasteFromClipBank, {});
  // Each replacement shortens the text by one, so bb, selected at 3, starts at 2 once aa has
  // become X. The result comes out right only if later ranges are not applied at their old
  // positions.
  EXPECT_EQ(Texts(*doc), (std::vector<std::string>{"X X cc X|"}));
  ASSERT_EQ(doc->UndoIndex(), before + 1) << "one undo step";
  EXPECT_EQ(doc->UndoList().Operation(doc->UndoIndex()).Kind, okPaste);
  EXPECT_EQ(progress, (std::vector<std::string>{"Performing paste ... 3", "step", "step", "step", "end"}));
  doc->Undo(false);
  EXPECT_EQ(Texts(*doc), (std::vector<std::string>{"aa bb cc dd|"}));

  Select(*doc, {Range(0, 3, 5)});
  doc->PerformOperation(otPasteFromClipBank, {});
  EXPECT_EQ(Texts(*doc), (std::vector<std::string>{"aa X cc dd|"})) << "one range";
}

TEST_F(TVizariVevaTest, PastingFromAnEmptyOrMissingBankChangesNothing) {
  auto doc = Doc("aa bb\n");
  doc->Caret() = TDocPos{0, 2, 0, 0};
  doc->PerformOperation(otPasteFromClipBank, {});
  EXPECT_FALSE(Manager.HasVizariVeva()) << "pasting does not make the bank";
  Manager.GetVizariVeva();
  doc->PerformOperation(otPasteFromClipBank, {});
  EXPECT_EQ(Texts(*doc), (std::vector<std::string>{"aa bb|"}));
  // An index of -1 means nothing was recorded: neither the missing nor the empty bank leaves an
  // undo step that does nothing.
  EXPECT_EQ(doc->UndoIndex(), -1);
}

TEST_F(TVizariVevaTest, TheBankIsSavedWhenModifiedAndReadBackByTheNextRun) {
  EXPECT_TRUE(SaveVizariVeva()) << "no bank: nothing to save";
  TVizariVeva& bank = Manager.GetVizariVeva();
  auto doc = Doc("keep these words\n");
  Select(*doc, {Range(0, 5, 10)});
  bank.AddSelection(*doc);
  ASSERT_TRUE(SaveVizariVeva());
  // Saving clears the modified mark, which is why the second save below succeeds without writing
  // the file again.
  EXPECT_FALSE(bank.Doc().Modified());
  ASSERT_TRUE(fs::exists(GetVizariVevaFileName()));
  const auto written = fs::last_write_time(GetVizariVevaFileName());
  EXPECT_TRUE(SaveVizariVeva());
  EXPECT_EQ(fs::last_write_time(GetVizariVevaFileName()), written) << "an unmodified bank is not written";

  std::vector<std::string> calls;
  // The logging services are set after the save, so the log holds only calls made while the bank
  // is read back.
  VizariVevaServices().SetLoading = [&](bool on) { calls.push_back(on ? "loading" : "loaded"); };
  VizariVevaServices().ClearStatusMessage = [&] { calls.push_back("status cleared"); };
  // A second manager plays the next run: it has no bank yet, so it reads the file. That needs no
  // clipboard, hence the null pointer.
  TClipboardManager next(nullptr);
  TVizariVeva& again = next.GetVizariVeva();
  EXPECT_EQ(Texts(again.Doc()), (std::vector<std::string>{"these|"}));
  EXPECT_TRUE(again.Doc().HasState(LoadState::VizariVeva));
  EXPECT_FALSE(again.Doc().Modified());
  EXPECT_FALSE(again.Doc().HasFileLock()) << "the file is not kept open";
  EXPECT_EQ(calls, (std::vector<std::string>{"loading", "loaded", "status cleared"}));
}

TEST_F(TVizariVevaTest, WithoutASavedBankTheBankIsMadeFromItsTemplate) {
  // The qc in the template centres its paragraph, which the document stores as alignment 1.
  VizariVevaServices().TemplateRtf = [] { return std::string("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\qc\\par}"); };
  TVizariVeva& bank = Manager.GetVizariVeva();
  EXPECT_TRUE(bank.IsEmpty());
  EXPECT_EQ(bank.Doc().Par(0).Format()[ParValue::Alignment], 1) << "centred as the template is";
  EXPECT_TRUE(bank.Doc().HasState(LoadState::VizariVeva));
}

}  // namespace
}  // namespace tessarin::test
