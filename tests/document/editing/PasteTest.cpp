/*
 * Checks what pasting, moving or copying fragments, inserting symbols and inserting library clips
 * do to a document's text, table edges, formats, fields and sections. TPasteTest registers
 * readers, writers and operation bodies globally, with its own clipboard behind them, and
 * unregisters them when it ends. Its helpers pack the content into a TPasteData, run the operation
 * and compare the document before, after, after undo and after redo, so most tests state just the
 * expected result. TClipPasteTest adds a clip library folder on top. The choice of paste mode is
 * tested apart, as a function of a plain record.
 */
#include "document/editing/Paste.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../io/rtf/RtfTestSupport.h"
#include "../model/UndoTestHelpers.h"
#include "document/editing/EditPrimitives.h"
#include "document/model/ContentTags.h"
#include "document/editing/MoveFragments.h"
#include "document/editing/TFieldIndex.h"
#include "document/editing/TableEditing.h"
#include "document/editing/TableQueries.h"
#include "document/io/DocReaders.h"
#include "document/io/FormatDetection.h"
#include "document/io/DocWriters.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TSection.h"
#include "document/model/TOperationType.h"
#include "platform/IClipboard.h"
#include "platform/IPictureFetcher.h"
#include "document/model/TDocObject.h"
#include "document/model/FieldInstructions.h"
#include "support/FakeClipboard.h"
#include "support/TableBuilder.h"
#include "document/editing/Fields.h"
#include "document/model/TDocSelection.h"
#include "foundation/TFontManager.h"
#include "tools/cliplib/ClipInsertion.h"
#include "support/TestPaths.h"

namespace tessarin::test {
namespace {

// Registers itself for as long as it exists, so as a fixture member it serves the whole test.
// Pastes run in insert mode and without an autocorrection language.
class TPasteEditEnvironment final : public IEditEnvironment {
public:
  TPasteEditEnvironment() { SetEditEnvironment(this); }
  ~TPasteEditEnvironment() override { SetEditEnvironment(nullptr); }
  bool OvertypeMode() override { return false; }
  const IAutoCorrectLang* AutoCorrectAt(TDoc&, const TDocPos&) override { return nullptr; }
  uint8_t TimeSeparator() override { return ':'; }
  void RemoveListFormatting(TDoc&, const TDocRange&) override {}
};

// The plain stream as text: codes below 32 as "{n}", the paragraph end as "|".
std::string PlainText(const TDoc& doc, int32_t par) {
  std::string text;
  const TMemory& plain = doc.Par(par).Plain();
  for (int32_t i = 0; i < plain.Count(); ++i) {
    // Held as unsigned so that a letter above 127, such as 0xE9, is appended as itself. As a
    // signed character it would be negative and fall into the branch for codes below 32.
    const uint8_t c = plain.Data()[i];
    if (c == PlainCode::ParEnd) {
      text += "|";
    } else if (c < 32) {
      text += "{" + std::to_string(c) + "}";
    } else {
      text += char(c);
    }
  }
  return text;
}

// Rows as "left edge, right edges".
std::vector<std::string> RowsText(TDoc& doc) {
  std::vector<std::string> rows;
  for (int32_t p = 0; p < doc.ParCount(); ++p) {
    // Only the paragraph that ends a row is used, so a row gives one entry however many cells and
    // paragraphs it has.
    if (!IsTablePar(doc, p) || !IsRowEndPar(doc, p)) continue;
    const TTableRow* row = GetTableRow(doc, p);
    std::string text = row ? std::to_string(row->Format.LeftEdge) : "no row";
    // The test of row also guards the loop, because a row end without a row record yields "no row"
    // and has no cells to read. Two cells of 1000 twips give "0 1000 2000".
    for (int32_t c = 0; row && c < row->Format.ValidCellCount(); ++c)
      text += " " + std::to_string(row->Format.Cells[size_t(c)].RightEdge);
    rows.push_back(text);
  }
  return rows;
}

// The main story's plain texts, "+" in front of table paragraphs.
std::vector<std::string> MainTexts(const TDoc& doc) {
  std::vector<std::string> texts;
  for (int32_t p = doc.StoryFirstPar(0); p <= doc.StoryLastPar(0); ++p)
    texts.push_back((IsTablePar(doc, p) ? "+" : "") + PlainText(doc, p));
  return texts;
}

// A table of rows x cells as RTF, each cell holding its row and column letters ("a1"), with
// the table-selection type the copy recorded (none when negative).
std::string RtfTable(int32_t rows, int32_t cells, int32_t selectionType, int32_t width = 500) {
  std::string rtf = "{\\rtf1\\ansi";
  if (selectionType >= 0) rtf += "\\tblseltype" + std::to_string(selectionType);
  rtf += "{\\fonttbl{\\f0 Arial;}}\\f0 ";
  for (int32_t r = 0; r < rows; ++r) {
    rtf += "\\trowd";
    // The RTF word takes the cell's right edge, not its width, so the widths are added up: two
    // cells of 500 give 500 and 1000.
    for (int32_t c = 0; c < cells; ++c) rtf += "\\cellx" + std::to_string((c + 1) * width);
    for (int32_t c = 0; c < cells; ++c) rtf += "\\intbl " + std::string(1, char('a' + r)) + std::to_string(c + 1) + "\\cell ";
    rtf += "\\row ";
  }
  return rtf + "}";
}

// Holds the objects that the global registrations point to: fonts, message boxes and clipboard.
// They live exactly as long as the registrations made in the constructor and undone in the
// destructor.
class TPasteTest : public TUndoFixture {
protected:
  TPasteTest() {
    BeginRtfLoading(Fonts, &Boxes, true);
    RegisterDocReaders();
    RegisterDocWriters();
    RegisterPasteBodies(&Clipboard);
    RegisterTableEditingBodies();
  }
  // A destructor's body runs before the members are destroyed, so the registrations let go of the
  // clipboard and the fonts while these still exist.
  ~TPasteTest() override {
    for (uint8_t type : {otPasteFragment, otMoveOrCopyFragment}) RegisterOperationBody(type, nullptr);
    SetPasteHost(nullptr);
    SetPasteBody(nullptr);
    SetTableEditSteps(nullptr);
    SetDocReader(TDocFormat::Text, nullptr);
    SetDocReader(TDocFormat::Write, nullptr);
    EndRtfLoading();
  }

  // Rows named in the markup have to be defined with Tables.Row before this is called. The caret
  // starts at the beginning of the document.
  std::unique_ptr<TDoc> Doc(const std::string& text) {
    auto doc = Tables.Build(text);
    doc->SetState(EditState::Hidden, false);
    doc->Caret() = TDocPos{};
    return doc;
  }

  // The row edges are added to the snapshot so that a change of cell widths alone also shows up in
  // the comparison after undo and redo.
  std::vector<std::string> Picture(TDoc& doc) {
    std::vector<std::string> lines = Snapshot(Tables.Docs().Pars(), doc);
    for (const std::string& row : RowsText(doc)) lines.push_back(row);
    return lines;
  }

  // Runs the operation; one undo step gives the streams and rows back exactly and redo the
  // pasted ones. False when nothing was recorded.
  bool PerformAndCheckUndo(TDoc& doc, uint8_t type, const TOperationParams& params, const std::string& name) {
    const std::vector<std::string> before = Picture(doc);
    const int32_t undoBefore = doc.UndoIndex();
    doc.PerformOperation(type, params);
    const std::vector<std::string> after = Picture(doc);
    // An unchanged undo index means that nothing was recorded. The document must then be unchanged
    // too, since an unrecorded change could not be undone.
    if (doc.UndoIndex() == undoBefore) {
      EXPECT_EQ(after, before) << name << ": nothing recorded, nothing changed";
      return false;
    }
    EXPECT_EQ(doc.UndoIndex(), undoBefore + 1) << name << ": one undo step";
    // Undo and redo may move the caret, so the position the paste left is kept and put back. Tests
    // that paste twice in a row rely on it: the second content goes in right behind the first.
    const TDocPos caret = doc.Caret();
    doc.Undo(false);
    EXPECT_EQ(Picture(doc), before) << name << ": undo";
    doc.Redo();
    EXPECT_EQ(Picture(doc), after) << name << ": redo";
    doc.Caret() = caret;
    doc.Selection().Clear();
    return true;
  }

  bool Paste(TDoc& doc, int32_t command, const std::string& name) {
    TPasteData data;
    data.Command = command;
    return PerformAndCheckUndo(doc, otPasteFragment, TOperationParams{&data}, name);
  }

  bool PasteRtf(TDoc& doc, const std::string& rtf, const std::string& name) {
    // TPasteData gets only a pointer to this buffer, which therefore has to outlive the call
    // below. The source kind makes the operation read the buffer instead of the clipboard.
    TMemory memory;
    memory.AppendBuffer(rtf.data(), int32_t(rtf.size()));
    TPasteData data;
    data.Kind = PasteSource::RtfText;
    data.Command = PasteMode::Paste;
    data.RtfData = &memory;
    return PerformAndCheckUndo(doc, otPasteFragment, TOperationParams{&data}, name);
  }

  std::vector<std::string> Messages() const {
    std::vector<std::string> shown;
    for (const std::string& call : Services.Calls)
      if (call.rfind("ShowInformation", 0) == 0) shown.push_back(call);
    return shown;
  }

  // The selection is cleared first, because a selection left over from an earlier step would make
  // the paste replace it.
  void PlaceCaret(TDoc& doc, int32_t par, int32_t offset) {
    doc.Selection().Clear();
    doc.Caret() = TDocPos{par, offset, 0, 0};
  }

  TFixtureFontSystem Fonts;
  TQuietBoxes Boxes;
  TFakeClipboard Clipboard;
  TTableBuilder Tables;
  TFakeEditingServices Services;
  TPasteEditEnvironment Environment;
};

TEST(TPasteModeTest, TheModeFollowsTheCopiedTableSelectionAndWhereThePasteGoes) {
  // The copied selection is given by number. According to the cases below, 0 means cells, 1
  // columns, 2 rows, 3 a whole table and 255 content that does not come from a table selection of
  // this program.
  const auto caretInTable = [](int32_t copied, bool firstRow, bool rowEnd, bool wholeTable) {
    TPasteSituation s;
    s.SelectionInOneTable = true;
    s.CaretInTable = true;
    s.ContentTableSelection = copied;
    s.CaretInFirstRow = firstRow;
    s.CaretOnRowEnd = rowEnd;
    s.IsWholeTable = wholeTable;
    return s;
  };
  TPasteSituation textInTable = caretInTable(0, false, false, false);
  textInTable.TextOnly = true;
  // Being offered a column block is enough to choose that mode in body text. While a header or
  // footer is edited the same offer is passed over and the content is pasted normally.
  TPasteSituation columnBlock;
  columnBlock.ColumnBlockOffered = true;
  TPasteSituation columnBlockInHeader = columnBlock;
  columnBlockInHeader.EditingHeaderFooter = true;
  TPasteSituation multiRange;
  multiRange.HasSelection = true;
  multiRange.RangeCount = 3;
  // Differs from multiRange in one flag, which alone turns pasting into each range into one
  // ordinary paste.
  TPasteSituation multiRangeAtCaret = multiRange;
  multiRangeAtCaret.AtCaret = true;
  // Describes a selection inside one table. For table content the result depends on whether rows
  // meet rows that end at a row end; for text it depends on whether the selection reaches from one
  // cell into another.
  const auto selectionInTable = [](bool wholeTable, int32_t copied, int32_t kind, bool endsAtRow, bool cells,
                                   bool differ) {
    TPasteSituation s;
    s.HasSelection = true;
    s.SelectionInOneTable = true;
    s.IsWholeTable = wholeTable;
    s.ContentTableSelection = copied;
    s.SelectionTableKind = kind;
    s.SingleRangeEndingAtRowEnd = endsAtRow;
    s.WholeCells = cells;
    s.FirstAndLastCellDiffer = differ;
    return s;
  };
  TPasteSituation environment = caretInTable(0, false, false, false);
  environment.Command = PasteMode::AsEnvironment;
  // NormalizeTable is expected where table content is pasted as a table or cell by cell at the
  // caret, and not for text. The cases for 255 show the split: a whole table from elsewhere
  // becomes new rows, other content goes into the cell.
  const struct {
    const char* Name;
    TPasteSituation Situation;
    int32_t Mode;
    bool Normalize;
  } cases[] = {
      {"cells copied, caret in a cell", caretInTable(0, false, false, false), PasteMode::Cells, true},
      {"columns copied, caret in the first row", caretInTable(1, true, false, false), PasteMode::AsNewColumns, true},
      {"columns copied, caret lower down", caretInTable(1, false, false, false), PasteMode::Cells, true},
      {"rows copied, caret inside a row", caretInTable(2, false, false, true), PasteMode::AsNewRows, true},
      {"rows copied, caret on a row end", caretInTable(2, false, true, true), PasteMode::Cells, true},
      {"whole table copied, caret inside a row", caretInTable(3, true, false, true), PasteMode::AsNewRows, true},
      {"a table from elsewhere", caretInTable(255, false, false, true), PasteMode::AsNewRows, true},
      {"text from elsewhere", caretInTable(255, false, false, false), PasteMode::AsCellContents, false},
      {"plain text in a table", textInTable, PasteMode::Paste, false},
      {"Paste As Environment in a table", environment, PasteMode::AsEnvironment, false},
      {"a column block", columnBlock, PasteMode::ColumnBlock, false},
      {"a column block while a header is edited", columnBlockInHeader, PasteMode::Paste, false},
      {"rows over whole rows ending at a row end", selectionInTable(true, 2, 2, true, true, true), PasteMode::Paste,
       true},
      {"rows over rows not ending at a row end", selectionInTable(true, 2, 2, false, true, true),
       PasteMode::TableIntoCells, false},
      {"a table over some cells", selectionInTable(true, 0, 0, false, true, true), PasteMode::TableIntoCells, false},
      {"text over several cells", selectionInTable(false, 255, 0, false, true, true), PasteMode::CyclicIntoCells,
       false},
      {"text over text in one cell", selectionInTable(false, 255, 0, false, false, false), PasteMode::IntoEachRange,
       false},
      {"a multi-selection outside tables", multiRange, PasteMode::IntoEachRange, false},
      {"a multi-selection pasted at the caret", multiRangeAtCaret, PasteMode::Paste, false},
      {"no table, no selection", TPasteSituation{}, PasteMode::Paste, false},
  };
  for (const auto& c : cases) {
    const TPasteDecision decision = ChoosePasteMode(c.Situation);
    EXPECT_EQ(decision.Mode, c.Mode) << c.Name;
    EXPECT_EQ(decision.NormalizeTable, c.Normalize) << c.Name;
  }
}

TEST_F(TPasteTest, RtfTextGoesInAtTheCaretAsOneUndoStep) {
  auto doc = Doc("Hello world\nEnd\n");
  // Offset 6 is between the space and "world". The blank that ends "big " belongs to the content
  // and separates the words, as the paste adds none.
  PlaceCaret(*doc, 0, 6);
  ASSERT_TRUE(PasteRtf(*doc, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 big }", "fragment"));
  EXPECT_EQ(MainTexts(*doc), (std::vector<std::string>{"Hello big world|", "End|"}));
  ASSERT_TRUE(PasteRtf(*doc, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 One\\par Two\\par}", "paragraphs"));
  // The second paste continues behind "big ". Its content ends with a paragraph end, so "world"
  // starts a paragraph of its own instead of being joined to "Two".
  EXPECT_EQ(MainTexts(*doc), (std::vector<std::string>{"Hello big One|", "Two|", "world|", "End|"}));
}

TEST_F(TPasteTest, ClipboardTextAndRtfAreChosenAsTheCommandAsks) {
  auto doc = Doc("ab\n");
  PlaceCaret(*doc, 0, 1);
  Clipboard.Put(ClipboardMime::Rtf, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 \\b R\\b0 }");
  // The two formats carry different letters, so the result tells which was taken: the ordinary
  // paste prefers the RTF, pasting as environment takes the text. The UTF-8 bytes of the accented
  // letter arrive as the single code 0xE9.
  Clipboard.Put(ClipboardMime::PlainText, "T\xc3\xa9");
  ASSERT_TRUE(Paste(*doc, PasteMode::Paste, "rich"));
  EXPECT_EQ(MainTexts(*doc), (std::vector<std::string>{"aRb|"}));
  ASSERT_TRUE(Paste(*doc, PasteMode::AsEnvironment, "as environment"));
  // The literal is split after the escape because a hexadecimal escape takes in as many hex digits
  // as follow, and "b" is one of them.
  EXPECT_EQ(MainTexts(*doc), (std::vector<std::string>{"aRT\xe9" "b|"}));
}

TEST_F(TPasteTest, NothingPasteableOrOnlyHtmlChangesNothing) {
  auto doc = Doc("ab\n");
  EXPECT_FALSE(Paste(*doc, PasteMode::Paste, "empty clipboard"));
  Clipboard.Put(ClipboardMime::Html, "<p>x</p>");
  EXPECT_FALSE(Paste(*doc, PasteMode::Paste, "html only"));
  // One message in total also shows that the empty clipboard before it was passed over silently.
  EXPECT_EQ(Messages(), (std::vector<std::string>{std::string("ShowInformation ") + HtmlPasteRefusedText}));
  Clipboard.Put(ClipboardMime::PlainText, "x");
  EXPECT_TRUE(Paste(*doc, PasteMode::Paste, "html with its text"));
  EXPECT_EQ(MainTexts(*doc), (std::vector<std::string>{"xab|"}));
}

TEST_F(TPasteTest, AContentStartingWithATableStartsOnANewParagraph) {
  auto doc = Doc("Hello\n");
  PlaceCaret(*doc, 0, 2);
  // The table cannot share a paragraph with "He", so the text before the caret is closed with its
  // own paragraph end and the first cell follows it.
  ASSERT_TRUE(PasteRtf(*doc, RtfTable(1, 2, -1) + "", "table in a paragraph"));
  const std::vector<std::string> texts = MainTexts(*doc);
  // Stops the test before the indexed reads below if the paste produced too few paragraphs.
  ASSERT_GE(texts.size(), 4u);
  EXPECT_EQ(texts[0], "He|");
  EXPECT_EQ(texts[1], "+a1{4}");
}

TEST_F(TPasteTest, CopiedCellsFillTheCaretsCellAndTheCellsRightAndBelow) {
  Tables.Row("r0", {1000, 2000, 3000});
  Tables.Row("r1", {1000, 2000, 3000});
  auto doc = Doc("[[x{cell}y{cell}z{cell}{row r0}u{cell}v{cell}w{cell}{row r1}]]After\n");
  // Paragraph 1 is the cell "y". The 2 by 2 block covers y, z, v and w, while x and u keep their
  // text. The row edges stay those of the table, although the copied cells are only 500 wide.
  PlaceCaret(*doc, 1, 0);
  Clipboard.Put(ClipboardMime::Rtf, RtfTable(2, 2, 0));
  ASSERT_TRUE(Paste(*doc, PasteMode::Paste, "cells"));
  EXPECT_EQ(MainTexts(*doc), (std::vector<std::string>{"+x{4}", "+a1{4}", "+a2{4}", "+{5}", "+u{4}", "+b1{4}", "+b2{4}",
                                                   "+{5}", "After|"}));
  EXPECT_EQ(RowsText(*doc), (std::vector<std::string>{"0 1000 2000 3000", "0 1000 2000 3000"}));
}

TEST_F(TPasteTest, CellsBeyondTheTableAppendRowsAndCells) {
  Tables.Row("r0", {1000, 2000});
  auto doc = Doc("[[x{cell}y{cell}{row r0}]]After\n");
  // The caret is in the last cell of the only row, so just one of the four copied cells has a
  // place. "a2" needs a new cell and the second copied row a new table row.
  PlaceCaret(*doc, 1, 0);
  Clipboard.Put(ClipboardMime::Rtf, RtfTable(2, 2, 0));
  ASSERT_TRUE(Paste(*doc, PasteMode::Paste, "cells"));
  // The added row starts with an empty cell under "x", so that "b1" stands below "a1".
  EXPECT_EQ(MainTexts(*doc), (std::vector<std::string>{"+x{4}", "+a1{4}", "+a2{4}", "+{5}", "+{4}", "+b1{4}", "+b2{4}",
                                                   "+{5}", "After|"}));
  // The new cell has the copied width of 500, which moves the right edge from 2000 to 2500, and
  // the added row has the same edges.
  EXPECT_EQ(RowsText(*doc), (std::vector<std::string>{"0 1000 2000 2500", "0 1000 2000 2500"}));
}

TEST_F(TPasteTest, CopiedRowsGoAboveTheCaretsRow) {
  Tables.Row("r0", {1000, 2000});
  auto doc = Doc("[[x{cell}y{cell}{row r0}]]After\n");
  PlaceCaret(*doc, 0, 0);
  // The last argument marks the table as copied rows, so it goes in as a row of its own instead of
  // overwriting "x" and "y".
  Clipboard.Put(ClipboardMime::Rtf, RtfTable(1, 2, 2));
  ASSERT_TRUE(Paste(*doc, PasteMode::Paste, "rows"));
  EXPECT_EQ(MainTexts(*doc),
            (std::vector<std::string>{"+a1{4}", "+a2{4}", "+{5}", "+x{4}", "+y{4}", "+{5}", "After|"}));
}

TEST_F(TPasteTest, NewColumnsGoBeforeTheCaretsCellUpToSixtyThreeCells) {
  const struct {
    int32_t Pasted;
    // The table has 40 cells: 24 more would make 64 and are refused, 23 more reach exactly the
    // limit of 63.
    bool Accepted;
  } cases[] = {{24, false}, {23, true}};
  for (const auto& c : cases) {
    TTableBuilder tables;
    std::vector<int32_t> edges;
    std::string text = "[[";
    for (int32_t i = 0; i < 40; ++i) {
      edges.push_back((i + 1) * 100);
      text += "{cell}";
    }
    tables.Row("r0", edges);
    auto doc = tables.Build(text + "{row r0}]]After\n");
    doc->SetState(EditState::Hidden, false);
    PlaceCaret(*doc, 1, 0);
    // Selection type 1 stands for copied columns, and the caret is in the first row, which
    // together lead to new columns being inserted rather than cells being filled.
    Clipboard.Put(ClipboardMime::Rtf, RtfTable(1, c.Pasted, 1, 100));
    Services.Calls.clear();
    TPasteData data;
    data.Command = PasteMode::Paste;
    const int32_t undo = doc->UndoIndex();
    doc->PerformOperation(otPasteFragment, TOperationParams{&data});
    const TTableRow* row = GetTableRow(*doc, 0);
    ASSERT_NE(row, nullptr);
    if (c.Accepted) {
      EXPECT_EQ(doc->UndoIndex(), undo + 1) << c.Pasted;
      EXPECT_EQ(row->Format.ValidCellCount(), 63) << c.Pasted;
      // The first pasted column stands where the caret's cell was, so it comes before that cell.
      // Its right edge is 200, the first cell's 100 plus its own 100, and the last cell ends at
      // 4000 + 2300 = 6300.
      EXPECT_EQ(PlainText(*doc, 1), "a1{4}") << c.Pasted;
      EXPECT_EQ(row->Format.Cells[1].RightEdge, 200) << c.Pasted;
      EXPECT_EQ(row->Format.Cells[62].RightEdge, 4000 + c.Pasted * 100) << c.Pasted;
    } else {
      // A refusal is complete: no undo step, still 40 cells and one message. None of the columns
      // that would have fitted is inserted.
      EXPECT_EQ(doc->UndoIndex(), undo) << c.Pasted;
      EXPECT_EQ(row->Format.ValidCellCount(), 40) << c.Pasted;
      EXPECT_EQ(Messages(), (std::vector<std::string>{std::string("ShowInformation ") + ColumnLimitText}));
    }
  }
}

TEST_F(TPasteTest, TabSeparatedValuesFillTheSelectedCellsCyclically) {
  const struct {
    const char* Name;
    const char* Format;
    const char* Content;
  } cases[] = {
      {"plain text", ClipboardMime::PlainText, "1\t2\t3"},
      {"rich text", ClipboardMime::Rtf, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 1\\tab\\b 2\\tab\\b0 3}"},
  };
  for (const auto& c : cases) {
    TTableBuilder tables;
    tables.Row("r0", {1000, 2000, 3000});
    tables.Row("r1", {1000, 2000, 3000});
    auto doc = tables.Build("[[{cell}{cell}{cell}{row r0}{cell}{cell}{cell}{row r1}]]After\n");
    doc->SetState(EditState::Hidden, false);
    // Paragraph 3 is the first row's end, so paragraph 6 is the last cell of the second row.
    // Offset 1 lies behind the cell end of that empty cell, which selects all six cells whole.
    doc->Selection().SetRange(0, 0, 6, 1);
    doc->Caret() = TDocPos{6, 1, 0, 0};
    Clipboard.Items.clear();
    Clipboard.Put(c.Format, c.Content);
    ASSERT_TRUE(Paste(*doc, PasteMode::Paste, c.Name));
    // Three values meet six cells, so they are used again from the start in the second row. The
    // row ends are not counted as places to fill.
    EXPECT_EQ(MainTexts(*doc), (std::vector<std::string>{"+1{4}", "+2{4}", "+3{4}", "+{5}", "+1{4}", "+2{4}", "+3{4}",
                                                     "+{5}", "After|"}))
        << c.Name;
    if (std::string(c.Format) == ClipboardMime::Rtf) {
      // The value "2" is bold in the content and lands in paragraphs 1 and 5, which shows that a
      // repeated value brings its formatting along too. Its neighbours 0 and 2 must stay plain.
      for (const auto& [par, bold] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{2, 0}, std::pair{5, 1}})
        EXPECT_EQ(GetCharFormatInPar(*doc, par, 1)[CharValue::Bold], bold) << c.Name << " par " << par;
    }
  }
}

TEST_F(TPasteTest, AMultiSelectionReceivesTheContentInEachRange) {
  auto doc = Doc("one two three\n");
  // The ranges are emptied and built anew: "one" at 0 to 3 and "three" at 8 to 13. Replacing "one"
  // with "X" shortens the text by two characters, and the second range still has to hit exactly
  // "three".
  doc->Selection().SetCount(0);
  TCompoundFragment& selection = doc->Selection();
  selection.SetRange(0, 0, 0, 3);
  selection.Insert(1, TDocRange{TDocPos{0, 8, 0, 0}, TDocPos{0, 13, 0, 0}});
  doc->Caret() = TDocPos{0, 13, 0, 0};
  Clipboard.Put(ClipboardMime::PlainText, "X");
  ASSERT_TRUE(Paste(*doc, PasteMode::Paste, "each range"));
  EXPECT_EQ(MainTexts(*doc), (std::vector<std::string>{"X two X|"}));
}

TEST_F(TPasteTest, ParagraphsPastedIntoACellStayInTheTable) {
  Tables.Row("r0", {1000, 2000});
  auto doc = Doc("[[abc{cell}d{cell}{row r0}]]After\n");
  // Selects the "b" of "abc". The two pasted paragraphs both stay inside the cell: the first ends
  // with an ordinary mark, and the last one takes the remaining "c" and the cell end.
  doc->Selection().SetRange(0, 1, 0, 2);
  doc->Caret() = TDocPos{0, 2, 0, 0};
  Clipboard.Put(ClipboardMime::Rtf, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 p1\\par p2}");
  ASSERT_TRUE(Paste(*doc, PasteMode::Paste, "into a cell"));
  EXPECT_EQ(MainTexts(*doc), (std::vector<std::string>{"+ap1|", "+p2c{4}", "+d{4}", "+{5}", "After|"}));
}

TEST_F(TPasteTest, APastedBookmarkWhoseNameIsTakenIsDropped) {
  // "Taken" stands in the text; "gone" stood there until it was removed. Names are compared
  // without regard to case.
  auto doc = Doc("{<t}a{>t}{<g}b{>g}\n");
  for (const auto& [name, text] : {std::pair{"t", u"Taken"}, std::pair{"g", u"gone"}}) {
    Tables.Docs().Field(name).Class = FieldClass::Bookmark;
    Tables.Docs().Field(name).Instruction = text;
  }
  // The class and name of the fields were set directly after the document was built, so the index
  // has to be told that what it knows is out of date.
  doc->FieldIndex().MarkDirty();
  // Takes away the bookmark but not its letter, which is why "b" is still in the expected text
  // while the name is free again.
  Record(*doc, [&] { RemoveField(*doc, Tables.Docs().Field("g")); });
  PlaceCaret(*doc, 0, 1);
  ASSERT_TRUE(PasteRtf(*doc,
                       "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 {\\*\\bkmkstart taken}x{\\*\\bkmkend taken}"
                       "{\\*\\bkmkstart gone}y{\\*\\bkmkend gone}{\\*\\bkmkstart fresh}z{\\*\\bkmkend fresh}}",
                       "bookmarks"));
  EXPECT_EQ(MainTexts(*doc), (std::vector<std::string>{"axyzb|"}));
  std::vector<std::string> names;
  for (const TBookmarkName& entry : doc->FieldIndex().BookmarkNames()) names.push_back(entry.Name);
  // "taken" differs from "Taken" only in case and is dropped, though its letter "x" is pasted.
  // "gone" and "fresh" are accepted.
  EXPECT_EQ(names, (std::vector<std::string>{"Taken", "gone", "fresh"}));
}

TEST_F(TPasteTest, InsertingAFileTakesPicturesByContentAndTextAsText) {
  const std::filesystem::path folder = ProcessTempPath("paste-file-test");
  std::filesystem::create_directories(folder);
  const auto write = [&](const std::string& name, const std::string& bytes) {
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before the paste reads it.
    std::ofstream(folder / name, std::ios::binary) << bytes;
    return folder / name;
  };
  // The length is passed because the bytes contain zeros; built from the pointer alone, the string
  // would end at the first of them.
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x10\0\0\0\x08\x08\x06\0\0\0\0\0\0\0", 33);
  auto doc = Doc("ab\n");
  PlaceCaret(*doc, 0, 1);
  // PNG content under a JPEG name: the file has to be recognised by what it holds, not by its
  // extension.
  const std::filesystem::path picture = write("shot.jpg", png);
  TPasteData data;
  data.Kind = PasteSource::File;
  data.Command = PasteMode::Paste;
  data.FileName = picture;
  ASSERT_TRUE(PerformAndCheckUndo(*doc, otPasteFragment, TOperationParams{&data}, "picture"));
  EXPECT_EQ(MainTexts(*doc), (std::vector<std::string>{"a{10}b|"}));
  EXPECT_EQ(doc->ObjectRegistry().Count(), 1);
  data.FileName = write("notes.txt", "one\r\ntwo");
  ASSERT_TRUE(PerformAndCheckUndo(*doc, otPasteFragment, TOperationParams{&data}, "text file"));
  // The caret is behind the picture from the paste before. The line end in the file becomes one
  // paragraph end, and the last line, which has none, is joined to "b".
  EXPECT_EQ(MainTexts(*doc), (std::vector<std::string>{"a{10}one|", "twob|"}));
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

TEST_F(TPasteTest, AStyleTheDocumentLacksIsImportedOnce) {
  auto doc = Doc("ab\n");
  // The content's style table names "Normal" as well. With that style already present, "Pasted
  // Quote" is the only one that can be added, so the count may grow by exactly one.
  StyleManager().AddNormalStyle(doc->Styles());
  const int32_t styles = doc->Styles().Count();
  const std::string rtf =
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s0 Normal;}{\\s5\\qc Pasted Quote;}}"
      "\\pard\\s5\\qc\\f0 q\\par}";
  PlaceCaret(*doc, 0, 1);
  ASSERT_TRUE(PasteRtf(*doc, rtf, "first"));
  ASSERT_TRUE(PasteRtf(*doc, rtf, "second"));
  // The second paste finds the style by its name and uses it again, so two pastes still add one
  // style.
  EXPECT_EQ(doc->Styles().Count(), styles + 1);
  const int32_t quote = doc->Styles().IndexOfName("Pasted Quote");
  ASSERT_GE(quote, 0);
  EXPECT_EQ(doc->Par(0).Format()[ParValue::Style], quote);
  EXPECT_EQ(doc->Par(1).Format()[ParValue::Style], quote);
}

TEST_F(TPasteTest, PastedFootnotesGoToTheStartOfTheFootnoteStory) {
  auto doc = Doc("ab\n");
  PlaceCaret(*doc, 0, 1);
  ASSERT_TRUE(PasteRtf(*doc,
                       "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 x{\\chftn{\\footnote \\chftn note}}y\\par}",
                       "footnote"));
  // The note leaves the code {17} in the text, and its own text goes to the footnote story, which
  // begins with the same code.
  EXPECT_EQ(MainTexts(*doc), (std::vector<std::string>{"ax{17}y|", "b|"}));
  ASSERT_EQ(doc->StoryCount(Story::Footnotes), 1);
  EXPECT_EQ(PlainText(*doc, doc->StoryFirstPar(Story::Footnotes)), "{17}note|");
  doc->FieldIndex().Refresh();
  int32_t references = 0;
  for (int32_t f = 0; f < doc->FieldCount(); ++f) {
    const TField& field = doc->Field(f);
    if (field.Class != FieldClass::NoteReference) continue;
    ++references;
    ASSERT_NE(field.NoteText, nullptr);
    bool held = false;
    // Compares addresses. The reference must point to a field that this document holds, not to one
    // of the document the RTF was read into.
    for (int32_t g = 0; g < doc->FieldCount(); ++g) held = held || &doc->Field(g) == field.NoteText;
    EXPECT_TRUE(held) << "the reference's note text belongs to the document";
  }
  EXPECT_EQ(references, 1);

  // An empty footnote story in front of the header and footer story.
  auto withHeader = Tables.Build(TStoryTexts{"ab\n", {}, {}, "Head\n"});
  withHeader->SetState(EditState::Hidden, false);
  PlaceCaret(*withHeader, 0, 1);
  ASSERT_TRUE(PasteRtf(*withHeader,
                       "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 x{\\chftn{\\footnote \\chftn note}}y\\par}",
                       "footnote before headers"));
  ASSERT_EQ(withHeader->StoryCount(Story::Footnotes), 1);
  EXPECT_EQ(PlainText(*withHeader, withHeader->StoryFirstPar(Story::Footnotes)), "{17}note|");
  // The footnotes come before the headers in the paragraph order, so the new note pushes the
  // header text back. The header story must still begin at "Head" afterwards.
  EXPECT_EQ(PlainText(*withHeader, withHeader->StoryFirstPar(Story::HeadersFooters)), "Head|");
}

// A section that comes along with pasted text keeps its header: the text is copied into the
// header/footer story and the section shows it; the last section's, which does not come along,
// stays behind.
TEST_F(TPasteTest, APastedSectionBreakBringsItsSectionsHeader) {
  auto doc = Doc("ab\n");
  PlaceCaret(*doc, 0, 1);
  ASSERT_TRUE(PasteRtf(*doc,
                       "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 {\\header Head one\\par}One\\sect\\sectd "
                       "{\\header Head two\\par}Two\\par}",
                       "section with a header"));
  // Gives one line for each section, its number followed by the texts of its header and footer
  // areas. Sections and field index are brought up to date first, as the function is also called
  // right after undo and redo.
  const auto areaTexts = [](TDoc& d) {
    d.UpdateSections();
    d.FieldIndex().Refresh();
    std::vector<std::string> texts;
    for (int32_t s = 0; s < d.SectionCount(); ++s) {
      std::string text = std::to_string(s) + ":";
      for (const TField* area : d.Section(s).HeaderFooter) {
        if (!area) continue;
        TDocRange range;
        // An area without a range is written as lost, so it fails the comparison instead of
        // passing for a section without a header.
        if (!d.FieldIndex().GetFieldRange(*area, range)) {
          text += " (lost)";
          continue;
        }
        for (int32_t p = range.Start.Par; p <= range.Finish.Par; ++p) text += " " + PlainText(d, p);
      }
      texts.push_back(text);
    }
    return texts;
  };
  ASSERT_EQ(doc->SectionCount(), 2);
  EXPECT_EQ(areaTexts(*doc), (std::vector<std::string>{"0: Head one|", "1:"}));
  // Searches the paragraphs from the header story to the document's end, because text left behind
  // there would not show in areaTexts when no section refers to it.
  for (int32_t p = doc->StoryFirstPar(Story::HeadersFooters); p < doc->ParCount(); ++p)
    EXPECT_EQ(PlainText(*doc, p).find("Head two"), std::string::npos) << p;
  doc->Undo(false);
  EXPECT_EQ(areaTexts(*doc), (std::vector<std::string>{"0:"}));
  // Undo has to remove the copied header paragraph as well as the section's reference to it.
  EXPECT_EQ(doc->StoryCount(Story::HeadersFooters), 0);
  doc->Redo();
  EXPECT_EQ(areaTexts(*doc), (std::vector<std::string>{"0: Head one|", "1:"}));
}

// Builds the start of a PNG of the given size, without pixel data. The size is what the tests
// need: it tells which of several pictures was pasted.
std::string PngBytes(uint32_t width, uint32_t height) {
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  // Both numbers are written with the highest byte first, as PNG requires, so a width of 32
  // becomes 0, 0, 0, 32.
  for (const uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) png += char(uint8_t(v >> shift));
  return png + std::string("\x08\x06\0\0\0\0\0\0\0", 9);
}

class TFakePictureFetcher final : public IPictureFetcher {
public:
  // Answers any address with the same 32 by 16 picture and notes the address. A pasted width of 32
  // pixels therefore means that the download was used.
  TFetchResult Fetch(const std::string& url) override {
    Urls.push_back(url);
    const std::string png = PngBytes(32, 16);
    return {TFetchStatus::Done, std::vector<uint8_t>(png.begin(), png.end())};
  }
  std::vector<std::string> Urls;
};

// Puts the two decisions about pictures into the hands of a test: whether downloads are allowed
// and whether a local file is confirmed. Both are refused unless the test sets them.
class TPictureHost final : public IPasteHost {
public:
  explicit TPictureHost(IClipboard& clipboard) : FClipboard(clipboard) {}
  IClipboard* Clipboard() override { return &FClipboard; }
  bool SmartCutAndPaste() override { return false; }
  bool SelectPasted() override { return false; }
  bool AllowPictureDownloads() override { return AllowDownloads; }
  IPictureFetcher* PictureFetcher() override { return &Fetcher; }
  bool ConfirmLocalPicture(const std::filesystem::path& file) override {
    // Noted before the answer is given, so a refused file is recorded too.
    Asked.push_back(file.string());
    return ConfirmLocal;
  }
  bool AllowDownloads = false;
  bool ConfirmLocal = false;
  TFakePictureFetcher Fetcher;
  std::vector<std::string> Asked;

private:
  IClipboard& FClipboard;
};

TEST_F(TPasteTest, APicturePastedWithHtmlIsFetchedOnlyWhenAllowedAndSafe) {
  const std::filesystem::path local = ProcessTempPath("paste-local-picture.png");
  std::ofstream(local, std::ios::binary) << PngBytes(64, 32);
  // One pixel is 15 twips, so the three sources give widths of 240, 480 and 960. In the cases
  // where the named picture is not used, the clipboard's own picture goes in instead, and the
  // paste still succeeds.
  const struct {
    std::string Source;
    bool Allow, Confirm;
    int32_t Width;  // twips of the picture pasted: 16 px the clipboard's, 32 the download, 64 the file
    int32_t Fetches;
  } cases[] = {
      {"http://example.com/big.png", false, false, 16 * 15, 0},
      {"http://example.com/big.png", true, false, 32 * 15, 1},
      {"https://example.com/big.png", true, false, 16 * 15, 0},
      {"http://127.0.0.1/big.png", true, false, 16 * 15, 0},
      {"http://192.168.0.10/big.png", true, false, 16 * 15, 0},
      {"file://" + local.string(), true, false, 16 * 15, 0},
      {"file://" + local.string(), false, true, 64 * 15, 0},
  };
  for (const auto& c : cases) {
    TPictureHost host(Clipboard);
    host.AllowDownloads = c.Allow;
    host.ConfirmLocal = c.Confirm;
    // The host is local to this pass of the loop, so it is installed here and taken out again at
    // the end of the pass.
    SetPasteHost(&host);
    Clipboard.Items.clear();
    Clipboard.Put(ClipboardMime::Png, PngBytes(16, 8));
    Clipboard.Put(ClipboardMime::Html, "<img alt=\"x\" src=\"" + c.Source + "\">");
    auto doc = Doc("ab\n");
    PlaceCaret(*doc, 0, 1);
    ASSERT_TRUE(Paste(*doc, PasteMode::Paste, c.Source));
    ASSERT_EQ(doc->ObjectRegistry().Count(), 1) << c.Source;
    EXPECT_EQ(doc->ObjectRegistry().Object(0).FormatParams().Width, c.Width) << c.Source;
    EXPECT_EQ(int32_t(host.Fetcher.Urls.size()), c.Fetches) << c.Source;
    SetPasteHost(nullptr);
  }
  std::error_code ignored;
  std::filesystem::remove(local, ignored);
}

// A picture address relative to the page the HTML was copied from is resolved against that page:
// the "SourceURL:" of the fragment block, or a browser's page address beside its HTML.
TEST_F(TPasteTest, ARelativePictureAddressIsTakenFromThePageTheHtmlCameFrom) {
  const std::filesystem::path folder = ProcessTempPath("paste-source-page");
  std::filesystem::create_directories(folder / "pics");
  std::ofstream(folder / "pics" / "local.png", std::ios::binary) << PngBytes(64, 32);
  const std::string page = "file://" + (folder / "page.html").string();
  std::string wide;
  // Puts a zero byte behind each character, which is the little-endian UTF-16 form of the text.
  // The cases below give the page address both in this form and as plain bytes.
  for (const char c : std::string("http://example.com/a/b.html")) wide += std::string{c, '\0'};
  // The addresses show the ways of resolving: "img/big.png" is added to the page's folder,
  // "../c.png" goes up one folder, and "/c.png" starts from the root of the host. Without a page
  // address a relative one leads nowhere and the clipboard's picture is used.
  const struct {
    std::string Mime, Source, Address;
    int32_t Width;  // twips: 16 px the clipboard's own picture, 32 the download, 64 the file
    std::string Fetched, Asked;
  } cases[] = {
      {ClipboardMime::HtmlFragment, "Version:0.9\r\nSourceURL:http://example.com/news/page.html\r\n", "img/big.png",
       32 * 15, "https://example.com/news/img/big.png", ""},
      {ClipboardMime::HtmlFragment, "Version:0.9\r\nSourceURL:" + page + "\r\n", "pics/local.png", 64 * 15, "",
       (folder / "pics" / "local.png").string()},
      {"text/x-moz-url-priv", wide, "../c.png", 32 * 15, "https://example.com/c.png", ""},
      {"text/x-moz-url-priv", "http://example.com/a/b.html\n", "/c.png", 32 * 15, "https://example.com/c.png", ""},
      // A page read over HTTPS names its pictures by secure addresses, which are never fetched.
      {"text/x-moz-url-priv", "https://example.com/a/b.html\n", "/c.png", 16 * 15, "", ""},
      {"", "", "img/big.png", 16 * 15, "", ""},
  };
  for (const auto& c : cases) {
    TPictureHost host(Clipboard);
    host.AllowDownloads = true;
    host.ConfirmLocal = true;
    SetPasteHost(&host);
    Clipboard.Items.clear();
    Clipboard.Put(ClipboardMime::Png, PngBytes(16, 8));
    Clipboard.Put(ClipboardMime::Html, "<img alt=\"x\" src=\"" + c.Address + "\">");
    if (!c.Mime.empty()) Clipboard.Put(c.Mime, c.Source);
    auto doc = Doc("ab\n");
    PlaceCaret(*doc, 0, 1);
    ASSERT_TRUE(Paste(*doc, PasteMode::Paste, c.Address));
    ASSERT_EQ(doc->ObjectRegistry().Count(), 1) << c.Address;
    EXPECT_EQ(doc->ObjectRegistry().Object(0).FormatParams().Width, c.Width) << c.Mime << " " << c.Address;
    // The whole list is compared, so a second request or one for another address fails as well.
    // The same holds for the questions about local files below.
    EXPECT_EQ(host.Fetcher.Urls, c.Fetched.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Fetched})
        << c.Address;
    EXPECT_EQ(host.Asked, c.Asked.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Asked}) << c.Address;
    SetPasteHost(nullptr);
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

TEST_F(TPasteTest, AFileListOnTheClipboardInsertsItsFilesOrElseItsPicture) {
  const std::filesystem::path folder = ProcessTempPath("paste file list");
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "a.txt", std::ios::binary) << "one";
  std::ofstream(folder / "b.png", std::ios::binary) << PngBytes(10, 10);
  const std::string a = "file://" + (folder / "a.txt").string();
  std::string b = "file://" + (folder / "b.png").string();
  // The folder's name contains spaces, which a file address writes as %20. The loop ends because
  // each pass removes one space and adds none.
  for (size_t at; (at = b.find(' ')) != std::string::npos;) b.replace(at, 1, "%20");
  std::string aEncoded = a;
  for (size_t at; (at = aEncoded.find(' ')) != std::string::npos;) aEncoded.replace(at, 1, "%20");

  auto doc = Doc("xy\n");
  PlaceCaret(*doc, 0, 1);
  // Besides the two files the list holds a comment line and a web address. Neither leaves a trace
  // in the result, "one" and a picture, when there are files to insert.
  Clipboard.Put(ClipboardMime::FileList, "# copied\r\n" + aEncoded + "\r\n" + b + "\r\nhttps://example.com/c.png\r\n");
  ASSERT_TRUE(Paste(*doc, PasteMode::Paste, "two files"));
  EXPECT_EQ(MainTexts(*doc), (std::vector<std::string>{"xone{10}y|"}));

  Clipboard.Items.clear();
  Clipboard.Put(ClipboardMime::FileList, "file:///no/such/folder/gone.rtf\n");
  Clipboard.Put(ClipboardMime::Png, PngBytes(16, 8));
  // Drops the calls recorded so far, so the empty message list below speaks for this paste: a file
  // that cannot be read causes no message when a picture can take its place.
  Services.Calls.clear();
  ASSERT_TRUE(Paste(*doc, PasteMode::Paste, "unreadable file with a picture"));
  EXPECT_EQ(MainTexts(*doc), (std::vector<std::string>{"xone{10}{10}y|"}));
  EXPECT_TRUE(Messages().empty());

  // A document file that goes into a table cell counts as inserted: the picture stays out.
  std::ofstream(folder / "c.rtf", std::ios::binary) << "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 rich}";
  std::string c = "file://" + (folder / "c.rtf").string();
  for (size_t at; (at = c.find(' ')) != std::string::npos;) c.replace(at, 1, "%20");
  Tables.Row("r0", {1000, 2000});
  auto table = Doc("[[ab{cell}d{cell}{row r0}]]After\n");
  PlaceCaret(*table, 0, 1);
  Clipboard.Items.clear();
  Clipboard.Put(ClipboardMime::FileList, c + "\r\n");
  Clipboard.Put(ClipboardMime::Png, PngBytes(16, 8));
  ASSERT_TRUE(Paste(*table, PasteMode::Paste, "a document into a cell with a picture"));
  // "rich" went in between "a" and "b". A code {10} in the cell would mean that the picture had
  // been inserted in addition to the file.
  EXPECT_EQ(MainTexts(*table), (std::vector<std::string>{"+arichb{4}", "+d{4}", "+{5}", "After|"}));
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

TEST_F(TPasteTest, ALinkFromABrowserArrivesAsAHyperlinkShowingItsAddress) {
  auto doc = Doc("xy\n");
  PlaceCaret(*doc, 0, 1);
  // Two addresses are listed, but one paste makes one link, from the first of them.
  Clipboard.Put(ClipboardMime::FileList, "https://example.com/a%20page\r\nhttps://example.com/other\r\n");
  Clipboard.Put(ClipboardMime::PlainText, "https://example.com/a%20page");
  ASSERT_TRUE(Paste(*doc, PasteMode::Paste, "a link"));
  EXPECT_EQ(MainTexts(*doc), (std::vector<std::string>{"xhttps://example.com/a%20pagey|"}));
  const std::vector<TField*>& fields = doc->FieldIndex().FieldList();
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_EQ(fields[0]->Type, FieldTypeCode::Hyperlink);
  // The %20 stays as it is, both in the address the field stores and in the text it shows.
  EXPECT_EQ(ParseHyperlinkInstruction(fields[0]->Instruction).URL, "https://example.com/a%20page");
  TDocRange range;
  ASSERT_TRUE(doc->FieldIndex().GetFieldRange(*fields[0], range));
  EXPECT_EQ(range.Start.Offset, 1);
  // The field covers the address exactly: it starts behind "x" at 1 and the address has 28
  // characters, so it ends at 29.
  EXPECT_EQ(range.Finish.Offset, 29);

  // A list of neither files nor addresses is no list to insert: its text is pasted.
  Clipboard.Items.clear();
  Clipboard.Put(ClipboardMime::FileList, "# nothing\r\n");
  Clipboard.Put(ClipboardMime::PlainText, "T");
  PlaceCaret(*doc, 0, 0);
  ASSERT_TRUE(Paste(*doc, PasteMode::Paste, "an empty list with text"));
  EXPECT_EQ(MainTexts(*doc), (std::vector<std::string>{"Txhttps://example.com/a%20pagey|"}));

  // A picture dragged from a web page names its address as well: the picture goes in.
  Clipboard.Items.clear();
  Clipboard.Put(ClipboardMime::FileList, "https://example.com/b.png\r\n");
  Clipboard.Put(ClipboardMime::Png, PngBytes(16, 8));
  PlaceCaret(*doc, 0, 0);
  ASSERT_TRUE(Paste(*doc, PasteMode::Paste, "a picture with its address"));
  EXPECT_EQ(MainTexts(*doc), (std::vector<std::string>{"{10}Txhttps://example.com/a%20pagey|"}));
  // Still the one link from the first paste, so the picture's address did not become a second one.
  EXPECT_EQ(doc->FieldIndex().FieldList().size(), 1u);
}

TEST_F(TPasteTest, MovingAWordIsOneUndoStepAndOntoItselfNothing) {
  auto doc = Doc("alpha beta gamma\n");
  // "beta" is at 6 to 10, and offset 8 lies inside it. A move to a place within the moved text has
  // to record nothing.
  TDocPos start{0, 6, 0, 0};
  TDocPos end{0, 10, 0, 0};
  TDocPos inside{0, 8, 0, 0};
  int32_t flags = MoveFlag::Move;
  EXPECT_FALSE(PerformAndCheckUndo(*doc, otMoveOrCopyFragment,
                                   TOperationParams{nullptr, &start, &flags, &inside, &end}, "onto itself"));
  TDocPos target{0, 16, 0, 0};
  ASSERT_TRUE(
      PerformAndCheckUndo(*doc, otMoveOrCopyFragment, TOperationParams{nullptr, &start, &flags, &target, &end}, "move"));
  // The word is moved without its spaces, so both of them stay behind between "alpha" and "gamma",
  // and none is added before "beta".
  EXPECT_EQ(MainTexts(*doc), (std::vector<std::string>{"alpha  gammabeta|"}));
  // The move must not leave behind a field whose instruction is the single character 1; the loop
  // looks through all fields of the document.
  for (int32_t f = 0; f < doc->FieldCount(); ++f) EXPECT_NE(doc->Field(f).Instruction, std::u16string(1, u'\1'));
  // With no flag set the operation copies. Offsets 6 to 10 now cover other text than before, "
  // gam", because the word was moved away.
  flags = 0;
  TDocPos front{0, 0, 0, 0};
  ASSERT_TRUE(
      PerformAndCheckUndo(*doc, otMoveOrCopyFragment, TOperationParams{nullptr, &start, &flags, &front, &end}, "copy"));
  EXPECT_EQ(MainTexts(*doc), (std::vector<std::string>{" gamalpha  gammabeta|"}));
}

TEST_F(TPasteTest, AMultiSelectionArrivesAsItsRangesInOrder) {
  auto doc = Doc("one two three four\nEnd\n");
  // With a fragment of several ranges the single start and end are not needed, so empty positions
  // are passed for them.
  TFragmentPtr ranges = NewCompoundFragment();
  ranges->SetRange(0, 0, 0, 3);
  ranges->Insert(1, TDocRange{TDocPos{0, 8, 0, 0}, TDocPos{0, 13, 0, 0}});
  TDocPos none{};
  TDocPos target{1, 0, 0, 0};
  int32_t flags = 0;
  ASSERT_TRUE(PerformAndCheckUndo(*doc, otMoveOrCopyFragment,
                                  TOperationParams{ranges.get(), &none, &flags, &target, &none}, "copy"));
  // The ranges are joined directly: "one" and "three" arrive without a space or paragraph end
  // between them.
  EXPECT_EQ(MainTexts(*doc), (std::vector<std::string>{"one two three four|", "onethreeEnd|"}));
  flags = MoveFlag::Move;
  TDocPos front{0, 0, 0, 0};
  // Setting the first range discards the earlier ones, so the fragment again holds just the two
  // ranges given here: "one" at 0 to 3 and "End" at 8 to 11 of the second paragraph.
  ranges->SetRange(1, 0, 1, 3);
  ranges->Insert(1, TDocRange{TDocPos{1, 8, 0, 0}, TDocPos{1, 11, 0, 0}});
  ASSERT_TRUE(PerformAndCheckUndo(*doc, otMoveOrCopyFragment,
                                  TOperationParams{ranges.get(), &none, &flags, &front, &none}, "move"));
  // Only "three" is left of the second paragraph. Both source ranges were removed, though taking
  // out the first shifts the second.
  EXPECT_EQ(MainTexts(*doc), (std::vector<std::string>{"oneEndone two three four|", "three|"}));
}

TEST_F(TPasteTest, ASymbolOfAPrivateRangeGoesInAsASymbolField) {
  auto doc = Doc("ab\n");
  PlaceCaret(*doc, 0, 1);
  const std::vector<std::string> before = Picture(*doc);
  // U+F041 lies in Unicode's private use area, so the character means something only together with
  // its font and is kept as a field that names both. The "x" below goes in as ordinary text.
  ASSERT_NE(Record(*doc, [&] { InsertSymbol(*doc, std::u16string(1, u'\uF041'), "Symbol", 0); }), nullptr);
  const std::vector<std::string> after = Picture(*doc);
  ASSERT_NE(Record(*doc, [&] { InsertSymbol(*doc, u"x", "Symbol", 0); }), nullptr);
  std::vector<std::u16string> symbols;
  for (int32_t f = 0; f < doc->FieldCount(); ++f)
    if (doc->Field(f).Type == FieldType::Symbol) symbols.push_back(doc->Field(f).Instruction);
  EXPECT_EQ(symbols, (std::vector<std::u16string>{BuildSymbolInstruction(0xF041, "Symbol")}));
  // "ab" with its mark has length 3; the symbol and the "x" add one each, so the symbol field
  // takes up a single character.
  EXPECT_EQ(doc->Par(0).Length(), 5);
  doc->Undo(false);
  // The two insertions are separate steps: the first undo removes the "x" alone, the second the
  // symbol.
  EXPECT_EQ(Picture(*doc), after);
  doc->Undo(false);
  EXPECT_EQ(Picture(*doc), before);
}

TEST_F(TPasteTest, BreaksPastedIntoAHeaderBecomeParagraphAndLineBreaks) {
  auto doc = Tables.Build(TStoryTexts{"ab\n", {}, {}, "Head\n"});
  doc->SetState(EditState::Hidden, false);
  const int32_t head = doc->StoryFirstPar(Story::HeadersFooters);
  PlaceCaret(*doc, head, 4);
  ASSERT_TRUE(PasteRtf(*doc, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 x\\page y\\column z\\sect w}", "header"));
  std::vector<std::string> texts;
  for (int32_t p = head; p <= doc->StoryLastPar(Story::HeadersFooters); ++p) texts.push_back(PlainText(*doc, p));
  // A header cannot contain page, column or section breaks. The first two become line breaks, and
  // the section break becomes a paragraph end, which is why the section count below stays at 1.
  EXPECT_EQ(texts, (std::vector<std::string>{"Headx{7}y{7}z|", "w|"}));
  EXPECT_EQ(doc->SectionCount(), 1);
}

TEST_F(TPasteTest, MovingWholeRowsMovesThemAsRows) {
  Tables.Row("r0", {1000, 2000});
  Tables.Row("r1", {1000, 2000});
  auto doc = Doc("[[a{cell}b{cell}{row r0}c{cell}d{cell}{row r1}]]After\nEnd\n");
  // The range reaches behind the row end in paragraph 2. Including the row end is what makes this
  // a selection of whole rows, which the check below confirms before the move.
  doc->Selection().SetRange(0, 0, 2, 1);
  doc->Caret() = TDocPos{2, 1, 0, 0};
  ASSERT_EQ(GetTableSelectionKind(*doc), TableSelectionKind::WholeRows);
  TDocPos start{0, 0, 0, 0};
  TDocPos end{2, 1, 0, 0};
  // Paragraph 7 is "End", so the row is to go between "After" and "End".
  TDocPos target{7, 0, 0, 0};
  int32_t flags = MoveFlag::Move;
  ASSERT_TRUE(PerformAndCheckUndo(*doc, otMoveOrCopyFragment,
                                  TOperationParams{&doc->Selection(), &start, &flags, &target, &end}, "rows"));
  const std::vector<std::string> texts = MainTexts(*doc);
  ASSERT_GE(texts.size(), 5u);
  // The rows that stay and the text behind them are compared exactly. For the moved row only its
  // presence and the unchanged last paragraph are checked.
  EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 4),
            (std::vector<std::string>{"+c{4}", "+d{4}", "+{5}", "After|"}));
  EXPECT_NE(std::find(texts.begin(), texts.end(), "+a{4}"), texts.end());
  EXPECT_EQ(texts.back(), "End|");
}

// Copied cells are the cells alone: the RTF ends with their row, without an empty paragraph after
// it, and tells once which kind of cell selection it holds.
TEST_F(TPasteTest, CopiedCellsEndWithTheirRowAndTellTheirKindOnce) {
  Tables.Row("r0", {1000, 2000});
  auto doc = Doc("[[a{cell}b{cell}{row r0}]]After\n");
  TFragmentPtr cells = NewCompoundFragment();
  // Ends behind the cell end of "b" and leaves out the row end in paragraph 2, so the writer has
  // to complete the row itself.
  cells->SetRange(0, 0, 1, 2);
  TMemory rtf;
  ASSERT_TRUE(WriteFragmentRtf(*doc, *cells, SaveFlag::Copy, TableSelectionKind::Other, rtf));
  const std::string text(reinterpret_cast<const char*>(rtf.Data()), size_t(rtf.Count()));
  const size_t row = text.rfind("\\row\\pard");
  ASSERT_NE(row, std::string::npos) << text;
  // The search starts 9 characters on, behind "\\row\\pard", because "\\pard" itself begins with
  // "\\par" and would be found otherwise.
  EXPECT_EQ(text.find("\\par", row + 9), std::string::npos) << text;
  const size_t kind = text.find("\\tblseltype");
  ASSERT_NE(kind, std::string::npos) << text;
  // The control word has 11 characters, so 12 also take in the kind, which is a single digit here.
  EXPECT_EQ(text.substr(kind, 12), "\\tblseltype" + std::to_string(TableSelectionKind::Other));
  EXPECT_EQ(text.find("\\tblseltype", kind + 1), std::string::npos) << text;
}

TEST_F(TPasteTest, PastingOverAWholeCellKeepsItsCellEnd) {
  const struct {
    const char* Name;
    const char* Format;
    const char* Content;
    int32_t Par;
    std::vector<std::string> Texts;
  } cases[] = {
      {"paragraphs over the first cell", ClipboardMime::Rtf, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 p1\\par p2}", 0,
       {"+p1|", "+p2{4}", "+d{4}", "+{5}", "After|"}},
      {"ended lines over the first cell", ClipboardMime::PlainText, "p1\r\np2\r\n", 0,
       {"+p1|", "+p2{4}", "+d{4}", "+{5}", "After|"}},
      {"a word over the first cell", ClipboardMime::PlainText, "X", 0, {"+X{4}", "+d{4}", "+{5}", "After|"}},
      {"paragraphs over the last cell", ClipboardMime::Rtf, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 p1\\par p2}", 1,
       {"+abc{4}", "+p1|", "+p2{4}", "+{5}", "After|"}},
  };
  for (const auto& c : cases) {
    TTableBuilder tables;
    tables.Row("r0", {1000, 2000});
    auto doc = tables.Build("[[abc{cell}d{cell}{row r0}]]After\n");
    doc->SetState(EditState::Hidden, false);
    // Length() counts the cell end, so the selection includes it: "abc" is selected to offset 4.
    // The paste must nevertheless leave the cell end in place, or the row would lose a cell.
    const int32_t end = doc->Par(c.Par).Length();
    doc->Selection().SetRange(c.Par, 0, c.Par, end);
    doc->Caret() = TDocPos{c.Par, end, 0, 0};
    Clipboard.Items.clear();
    Clipboard.Put(c.Format, c.Content);
    ASSERT_TRUE(Paste(*doc, PasteMode::Paste, c.Name));
    // The last pasted paragraph takes over the cell end. Text that closes with a line end does not
    // add an empty paragraph in front of it, so "p1" and "p2" give two paragraphs in both forms.
    EXPECT_EQ(MainTexts(*doc), c.Texts) << c.Name;
    EXPECT_EQ(RowsText(*doc), (std::vector<std::string>{"0 1000 2000"})) << c.Name;
  }
}

// The texts of the areas the first section shows, and a check that every header and footer area
// of the document lies inside the header and footer story.
std::vector<std::string> PastedAreaTexts(TDoc& doc, const std::string& step) {
  std::vector<std::string> texts;
  doc.UpdateSections();
  const int32_t first = doc.StoryFirstPar(Story::HeadersFooters);
  const int32_t last = doc.StoryLastPar(Story::HeadersFooters);
  // Goes through all fields, not only those a section shows, so an area that no section refers to
  // is checked as well.
  for (int32_t f = 0; f < doc.FieldCount(); ++f) {
    const TField& area = doc.Field(f);
    if (area.Class != FieldClass::HeaderFooter) continue;
    TDocRange range;
    if (!doc.FieldIndex().GetFieldRange(area, range)) {
      ADD_FAILURE() << step << ": an area without its range";
      continue;
    }
    EXPECT_GE(range.Start.Par, first) << step;
    EXPECT_LE(range.Finish.Par, last) << step;
    EXPECT_LT(range.Finish.Par, doc.ParCount()) << step;
  }
  if (doc.SectionCount() == 0) return texts;
  for (const TField* area : doc.Section(0).HeaderFooter) {
    if (!area) continue;
    TDocRange range;
    // Skips areas the loop above has already reported, and so avoids reading paragraphs beyond the
    // document's end.
    if (!doc.FieldIndex().GetFieldRange(*area, range) || range.Finish.Par >= doc.ParCount()) continue;
    for (int32_t p = range.Start.Par; p <= range.Finish.Par; ++p) texts.push_back(PlainText(doc, p));
  }
  return texts;
}

// The four margins differ from one another, so that a value stored on the wrong side is noticed.
// The word "\\sectfullsaved" marks a copy that includes its section's end.
const std::string PastedWholeDocumentRtf =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\paperw11906\\paperh16838\\margl1000\\margr1100\\margt1200"
    "\\margb1300\\sectd\\saftnstart3\\sectfullsaved{\\header\\pard\\plain\\f0 Head\\par}"
    "{\\footer\\pard\\plain\\f0 Foot\\par}\\pard\\plain\\f0 Body\\par}";

// Counts the areas the document holds, whether or not a section shows them, so replaced areas that
// were left behind are found.
int32_t AreaCount(TDoc& doc) {
  int32_t count = 0;
  for (int32_t f = 0; f < doc.FieldCount(); ++f) count += doc.Field(f).Class == FieldClass::HeaderFooter ? 1 : 0;
  return count;
}

// A copied whole document brings its page, header and note settings into an empty document; the
// areas that the empty document's section showed before go, and undo brings them back.
TEST_F(TPasteTest, AWholeDocumentPastedIntoAnEmptyOneBringsItsPageSetup) {
  std::string withoutMark = PastedWholeDocumentRtf;
  withoutMark.erase(withoutMark.find("\\sectfullsaved"), std::string("\\sectfullsaved").size());
  const struct {
    const char* name;
    const char* target;
    std::string source;
    bool adopts;
    std::vector<std::string> areasBefore;
  } cases[] = {
      {"empty", "{\\rtf1\\ansi\\pard\\par}", PastedWholeDocumentRtf, true, {}},
      {"a copy without its section's end", "{\\rtf1\\ansi\\pard\\par}", withoutMark, false, {}},
      {"empty with its own header and footer",
       "{\\rtf1\\ansi{\\header\\pard Old head\\par}{\\footer\\pard Old foot\\par}\\pard\\par}",
       PastedWholeDocumentRtf, true,
       {"Old head|", "Old foot|"}},
      {"with text", "{\\rtf1\\ansi{\\header\\pard Old head\\par}\\pard x\\par}", PastedWholeDocumentRtf, false,
       {"Old head|"}},
  };
  for (const auto& c : cases) {
    RegisterTypingBodies();
    auto doc = LoadRtfText(c.target);
    ASSERT_NE(doc, nullptr) << c.name;
    doc->SetState(EditState::Hidden, false);
    // A copy, not a reference, since the section's own values change with the paste and are
    // compared with these afterwards.
    const TPageParams before = doc->Section(0).PageParams;
    ASSERT_EQ(PastedAreaTexts(*doc, c.name), c.areasBefore) << c.name;
    doc->Caret() = TDocPos{doc->StoryFirstPar(Story::Main), 0, 0, 0};
    ASSERT_TRUE(PasteRtf(*doc, c.source, c.name));
    EXPECT_EQ(MainTexts(*doc).front(), "Body|") << c.name;
    const TSection& section = doc->Section(0);
    if (c.adopts) {
      EXPECT_EQ(section.PageParams.PageWidth, 11906) << c.name;
      EXPECT_EQ(section.PageParams.LeftMargin, 1000) << c.name;
      EXPECT_EQ(section.PageParams.RightMargin, 1100) << c.name;
      EXPECT_EQ(section.PageParams.TopMargin, 1200) << c.name;
      EXPECT_EQ(section.PageParams.BottomMargin, 1300) << c.name;
      EXPECT_EQ(section.Endnotes.StartNumber, 3) << c.name;
      EXPECT_EQ(PastedAreaTexts(*doc, c.name), (std::vector<std::string>{"Head|", "Foot|"})) << c.name;
      // The target with its own header and footer had two areas already, so a count of 2 means
      // they were replaced, not added to.
      EXPECT_EQ(AreaCount(*doc), 2) << c.name << ": the replaced areas are gone";
    } else {
      EXPECT_EQ(section.PageParams.LeftMargin, before.LeftMargin) << c.name;
      EXPECT_EQ(PastedAreaTexts(*doc, c.name), c.areasBefore) << c.name;
    }
    doc->Undo(false);
    // The section is asked for anew, as the reference taken after the paste need not outlast the
    // undo.
    EXPECT_EQ(doc->Section(0).PageParams.LeftMargin, before.LeftMargin) << c.name << ": undo";
    EXPECT_EQ(PastedAreaTexts(*doc, std::string(c.name) + ": undo"), c.areasBefore) << c.name << ": undo";
    doc->Redo();
    if (c.adopts) {
      EXPECT_EQ(PastedAreaTexts(*doc, std::string(c.name) + ": redo"), (std::vector<std::string>{"Head|", "Foot|"}))
          << c.name << ": redo";
    }
  }
}

// A document with a header and a footer: all of it copied, deleted, pasted back and deleted
// again, with undo and redo of every step, keeps its areas inside their story.
TEST_F(TPasteTest, CopyDeletePasteAndDeleteKeepTheAreasInsideTheirStory) {
  RegisterTypingBodies();
  auto doc = LoadRtfText(PastedWholeDocumentRtf);
  ASSERT_NE(doc, nullptr);
  doc->SetState(EditState::Hidden, false);
  ASSERT_EQ(PastedAreaTexts(*doc, "loaded"), (std::vector<std::string>{"Head|", "Foot|"}));
  // Worked out on each call, because deleting and pasting change the number of paragraphs. The
  // range includes the last paragraph's mark.
  const auto wholeMain = [&doc] {
    const int32_t last = doc->StoryLastPar(Story::Main);
    return TDocRange{TDocPos{doc->StoryFirstPar(Story::Main), 0, 0, 0}, TDocPos{last, doc->Par(last).Length(), 0, 0}};
  };
  TFragmentPtr all = NewCompoundFragment();
  const TDocRange range = wholeMain();
  all->SetRange(range.Start.Par, range.Start.Offset, range.Finish.Par, range.Finish.Offset);
  TMemory copied;
  ASSERT_TRUE(WriteFragmentRtf(*doc, *all, SaveFlag::Copy, -1, copied));
  const std::string rtf(reinterpret_cast<const char*>(copied.Data()), size_t(copied.Count()));
  // The rest of the test depends on this mark: it makes the paste below bring the header and
  // footer back.
  ASSERT_NE(rtf.find("sectfullsaved"), std::string::npos);

  const auto deleteAll = [&](const std::string& step) {
    const TDocRange main = wholeMain();
    TDocPos from = main.Start, to = main.Finish;
    uint16_t flags = 0;
    doc->PerformOperation(otDeleteFragments, {nullptr, &from, &to, &flags});
    // Called for the checks inside it; the returned texts are not needed here.
    PastedAreaTexts(*doc, step);
  };
  const auto deleteKey = [&](const std::string& step) {
    TDocPos from{doc->StoryFirstPar(Story::Main), 0, 0, 0};
    // At most one character, as the Delete key would take. The minimum keeps the end within the
    // paragraph.
    TDocPos to{from.Par, std::min(1, doc->Par(from.Par).Length()), 0, 0};
    uint16_t flags = 0;
    doc->PerformOperation(otDeleteFragments, {nullptr, &from, &to, &flags});
    PastedAreaTexts(*doc, step);
  };
  deleteAll("deleted");
  // Even when everything is deleted, the main story keeps one empty paragraph.
  EXPECT_EQ(MainTexts(*doc), (std::vector<std::string>{"|"}));
  doc->Caret() = TDocPos{doc->StoryFirstPar(Story::Main), 0, 0, 0};
  doc->Selection().Clear();
  ASSERT_TRUE(PasteRtf(*doc, rtf, "pasted back"));
  EXPECT_EQ(PastedAreaTexts(*doc, "pasted back"), (std::vector<std::string>{"Head|", "Foot|"}));
  EXPECT_EQ(MainTexts(*doc).front(), "Body|");
  deleteKey("delete key");
  deleteAll("deleted again");
  // Up to four steps were recorded: the first deletion, the paste, the single character and the
  // second deletion. The second condition ends the loop early if there are fewer.
  for (int32_t n = 0; n < 4 && doc->UndoIndex() > 0; ++n) {
    doc->Undo(false);
    PastedAreaTexts(*doc, "undo " + std::to_string(n));
  }
  for (int32_t n = 0; n < 4 && doc->CanRedo(); ++n) {
    doc->Redo();
    PastedAreaTexts(*doc, "redo " + std::to_string(n));
  }
  // Redoing the steps ends where the test stood before the undos, with the main story deleted.
  EXPECT_EQ(MainTexts(*doc), (std::vector<std::string>{"|"}));
}

// Clips of the clip library, written where the options keep the library.
class TClipPasteTest : public TPasteTest {
protected:
  // The base step runs first, because the options and the scratch folder used below belong to the
  // base classes. Clips in the "Symbols" subfolder are treated differently: they keep their font.
  void SetUp() override {
    TPasteTest::SetUp();
    Library = Scratch.Path() / "Clip Library";
    Options().ClipLib.ClipLibraryFolder = Library;
    std::filesystem::create_directories(Library / "Symbols");
  }
  std::filesystem::path WriteClip(const std::string& name, const std::string& rtf) {
    const std::filesystem::path file = Library / name;
    std::ofstream(file, std::ios::binary) << rtf;
    return file;
  }
  // A target whose first paragraph is indented and spaced by 1.5 lines, the caret at its start.
  std::unique_ptr<TDoc> Target() {
    auto doc = Doc("ab\n");
    TParFormat& format = doc->Par(0).Format();
    format[ParValue::LeftIndent] = 360;
    format[ParValue::FirstIndent] = 180;
    // With the multiple flag set, 240 is one line, so 360 means one and a half.
    format[ParValue::LineSpacing] = 360;
    format[ParValue::LineSpacingMultiple] = 1;
    PlaceCaret(*doc, 0, 0);
    // Comes after the indents and the caret are set, so that the current format is the one of the
    // prepared paragraph.
    UpdateCurrentFormat(*doc);
    return doc;
  }
  std::string FontName(TDoc& doc, int32_t par, int32_t offset) {
    // The character format stores a font number, which the font manager turns into the name.
    return FontManager().Font(GetCharFormatInPar(doc, par, offset)[CharValue::Font]).Name;
  }
  std::filesystem::path Library;
};

// Differs from the target in font, size, language, indents and line spacing, which a clip gives
// up, and in bold and centring, which it keeps. Sizes are in half-points, so 40 means 20 points.
const std::string ClipRtf =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\li720\\fi-360\\sl480\\slmult1\\qc\\f0\\fs40\\lang1031\\b one\\par "
    "two\\par}";

TEST_F(TClipPasteTest, AClipTakesTheDestinationsSizeLanguageIndentsAndSpacingUnlessCtrlKeepsItsOwn) {
  // The rows differ by how much is taken from the target: an ordinary clip takes all of the listed
  // values, a symbol clip all but the font, and a clip with Ctrl none, just like a plain file
  // insertion.
  const struct {
    std::string Name;
    std::string Folder;
    bool Clip, KeepFormatting;
    std::string Font;
    int32_t Size, LeftIndent, FirstIndent, LineSpacing;
    bool TargetLanguage;
  } cases[] = {
      {"clip", "", true, false, "Times New Roman", 24, 360, 180, 360, true},
      {"clip with Ctrl", "", true, true, "Arial", 40, 720, -360, 480, false},
      {"symbol clip keeps its font", "Symbols/", true, false, "Arial", 24, 360, 180, 360, true},
      {"no clip: an ordinary file insertion", "", false, false, "Arial", 40, 720, -360, 480, false},
  };
  for (const auto& c : cases) {
    auto doc = Target();
    const int32_t targetLanguage = GetCharFormatInPar(*doc, 0, 1)[CharValue::Language];
    // If the target already had the clip's language, the language checks below could not tell the
    // two apart.
    ASSERT_NE(targetLanguage, 1031);
    const std::filesystem::path file = WriteClip(c.Folder + "clip.rtf", ClipRtf);
    if (c.Clip) {
      InsertClip(*doc, file, c.KeepFormatting);
    } else {
      PasteString(*doc, file, DetectDocFormat);
    }
    ASSERT_EQ(MainTexts(*doc), (std::vector<std::string>{"one|", "two|", "ab|"})) << c.Name;
    for (int32_t par : {0, 1}) {
      const TParFormat& format = doc->Par(par).Format();
      EXPECT_EQ(format[ParValue::LeftIndent], c.LeftIndent) << c.Name << " par " << par;
      EXPECT_EQ(format[ParValue::FirstIndent], c.FirstIndent) << c.Name << " par " << par;
      EXPECT_EQ(format[ParValue::LineSpacing], c.LineSpacing) << c.Name << " par " << par;
      // What the clip sets on purpose stays in every case.
      EXPECT_EQ(format[ParValue::Alignment], 1) << c.Name << " par " << par;
      const TCharFormat chars = GetCharFormatInPar(*doc, par, 1);
      EXPECT_EQ(FontName(*doc, par, 1), c.Font) << c.Name << " par " << par;
      EXPECT_EQ(chars[CharValue::Size], c.Size) << c.Name << " par " << par;
      EXPECT_EQ(chars[CharValue::Language], c.TargetLanguage ? targetLanguage : 1031) << c.Name << " par " << par;
      EXPECT_EQ(chars[CharValue::Bold], 1) << c.Name << " par " << par;
    }
    EXPECT_EQ(doc->Par(2).Format()[ParValue::LeftIndent], 360) << c.Name << ": the paragraph after is left alone";
    EXPECT_EQ(FontName(*doc, 2, 1), "Times New Roman") << c.Name;
    // The state of a clip insertion is global, and if it stayed on, the next ordinary paste would
    // be adapted like a clip.
    EXPECT_FALSE(ClipInsertion().Inserting) << c.Name << ": the flags are put back";
  }
}

TEST_F(TClipPasteTest, AClipInsertedIntoATableCellTakesTheCellsFormatting) {
  Tables.Row("r0", {1000, 2000});
  auto doc = Doc("[[ab{cell}c{cell}{row r0}]]After\n");
  PlaceCaret(*doc, 0, 1);
  UpdateCurrentFormat(*doc);
  // Read before the insertion, from the letter "a", as the format the clip's text has to match.
  const TCharFormat target = GetCharFormatInPar(*doc, 0, 0);
  InsertClip(*doc, WriteClip("clip.rtf", ClipRtf), false);
  ASSERT_EQ(MainTexts(*doc), (std::vector<std::string>{"+aone|", "+two|", "+b{4}", "+c{4}", "+{5}", "After|"}));
  // Offset 2 of "aone" is inside the pasted word, not in the cell's own "a"; the second paragraph
  // is wholly pasted.
  for (const auto& [par, offset] : {std::pair{0, 2}, std::pair{1, 1}}) {
    const TCharFormat chars = GetCharFormatInPar(*doc, par, offset);
    EXPECT_EQ(chars[CharValue::Size], target[CharValue::Size]) << par;
    EXPECT_EQ(chars[CharValue::Language], target[CharValue::Language]) << par;
    EXPECT_EQ(chars[CharValue::Bold], 1) << par;
  }
}

TEST_F(TClipPasteTest, ClipCellsPastedIntoATableTakeTheDestinationsSize) {
  Tables.Row("r0", {1000, 2000});
  auto doc = Doc("[[ab{cell}c{cell}{row r0}]]After\n");
  PlaceCaret(*doc, 0, 0);
  UpdateCurrentFormat(*doc);
  const int32_t size = GetCharFormatInPar(*doc, 0, 1)[CharValue::Size];
  ASSERT_NE(size, 40);
  std::string rtf = RtfTable(1, 2, 0);
  // Inserts a size and bold behind each "\\intbl ", which is 7 characters long. The search then
  // moves past that match, as it would otherwise find the same one for ever.
  for (size_t at = 0; (at = rtf.find("\\intbl ", at)) != std::string::npos; at += 7) rtf.insert(at + 7, "\\fs40\\b ");
  InsertClip(*doc, WriteClip("cells.rtf", rtf), false);
  ASSERT_EQ(MainTexts(*doc), (std::vector<std::string>{"+a1{4}", "+a2{4}", "+{5}", "After|"}));
  for (int32_t par : {0, 1}) {
    EXPECT_EQ(GetCharFormatInPar(*doc, par, 1)[CharValue::Size], size) << par;
    EXPECT_EQ(GetCharFormatInPar(*doc, par, 1)[CharValue::Bold], 1) << par << ": what the clip sets on purpose stays";
  }
}

TEST_F(TClipPasteTest, AClipInAnotherCharacterSetOrASymbolFontKeepsItsFont) {
  // Only the first font may be replaced. With another character set the same codes stand for other
  // letters, so changing the font would change the text; the second case shows this with a font
  // name that is replaced in the first.
  const struct {
    std::string Font;  // in the clip's font table
    std::string Expected;
    int32_t ExpectedCharset;
  } cases[] = {
      {"\\f0\\fcharset0 Arial", "Times New Roman", CharsetAnsi},
      {"\\f0\\fcharset204 Arial", "Arial", CharsetRussian},
      {"\\f0\\fcharset2 Symbol", "Symbol", CharsetSymbol},
  };
  for (const auto& c : cases) {
    auto doc = Doc("ab\n");
    PlaceCaret(*doc, 0, 1);
    UpdateCurrentFormat(*doc);
    InsertClip(*doc, WriteClip("word.rtf", "{\\rtf1\\ansi{\\fonttbl{" + c.Font + ";}}\\f0\\fs48 xy}"), false);
    ASSERT_EQ(MainTexts(*doc), (std::vector<std::string>{"axyb|"})) << c.Font;
    const TCharFormat format = GetCharFormatInPar(*doc, 0, 2);
    EXPECT_EQ(FontName(*doc, 0, 2), c.Expected) << c.Font;
    EXPECT_EQ(FontManager().Font(format[CharValue::Font]).Charset, c.ExpectedCharset) << c.Font;
    EXPECT_EQ(format[CharValue::Size], 24) << c.Font << ": the size is the destination's whatever the font";
  }
}

TEST_F(TClipPasteTest, AClipIsOneUndoStepAndLeavesTheCaretBehindIt) {
  auto doc = Target();
  const std::filesystem::path file = WriteClip("clip.rtf", ClipRtf);
  // Marks the paste as a clip insertion until the test ends. The operation can then be run through
  // the helper that checks undo and redo, which InsertClip would not allow.
  TClipInsertionScope clip(false, false);
  TPasteData data;
  data.Kind = PasteSource::File;
  data.Command = PasteMode::Paste;
  data.FileName = file;
  data.FileFormat = DetectDocFormat;
  ASSERT_TRUE(PerformAndCheckUndo(*doc, otPasteFragment, TOperationParams{&data}, "clip"));
  // "one" and "two" went in before "ab", so the caret stands at the start of the third paragraph,
  // in front of the old text.
  EXPECT_EQ(doc->Caret().Par, 2);
  EXPECT_EQ(doc->Caret().Offset, 0);
}

// Updates nothing; it keeps the set of field types from each call so that the number of calls and
// their contents can be checked.
class TRecordingFieldUpdates final : public IFieldUpdates {
public:
  void UpdateFields(TDoc&, const TDocRange&, const TFieldTypeSet& types) override {
    Calls.push_back(types);
  }
  std::vector<TFieldTypeSet> Calls;
};

TEST_F(TClipPasteTest, TheDateFieldsOfAClipAreUpdatedOnceItWentIn) {
  TRecordingFieldUpdates updates;
  SetFieldUpdates(&updates);
  const std::filesystem::path file = WriteClip(
      "dated.rtf",
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 On {\\field{\\*\\fldinst DATE}{\\fldrslt 1.1.2000}} and "
      "{\\field{\\*\\fldinst SYMBOL 65}{\\fldrslt A}}\\par}");
  auto doc = Doc("ab\n");
  // The ordinary insertion comes first, while the list of calls is still empty, so a call it
  // caused could not be mistaken for the clip's.
  PasteString(*doc, file, DetectDocFormat);
  EXPECT_TRUE(updates.Calls.empty()) << "an ordinary file insertion updates nothing";
  InsertClip(*doc, file, false);
  ASSERT_EQ(updates.Calls.size(), 1u);
  // The clip also contains a SYMBOL field. One type in the set means that the update is limited to
  // the date.
  EXPECT_EQ(updates.Calls[0].count(), 1u);
  EXPECT_TRUE(updates.Calls[0].test(31)) << "the current date";
  // The recorder is a local, so the global pointer to it is cleared before it goes out of scope.
  SetFieldUpdates(nullptr);
}

TEST_F(TClipPasteTest, AListedClipKeepsItsListInTheDestination) {
  const std::string rtf =
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\*\\listtable{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}"
      "{\\levelnumbers\\'01;}\\fi-360\\li720}\\listid100}}{\\*\\listoverridetable{\\listoverride\\listid100"
      "\\listoverridecount0\\ls1}}\\pard\\ls1\\li720\\fi-360\\f0 one\\par\\pard\\ls1\\li720\\fi-360 two\\par}";
  const std::filesystem::path file = WriteClip("steps.rtf", rtf);
  // The destination has a bulleted list of its own already, at its end.
  std::string bullets = rtf;
  // Swaps the ten characters of "\\levelnfc0" for the bullet form. The list number 100 and the
  // override stay the same in both files, so the clip and the destination use equal numbers for
  // different lists.
  bullets.replace(bullets.find("\\levelnfc0"), 10, "\\levelnfc23");
  const std::filesystem::path bulleted = WriteClip("bullets.rtf", bullets);
  for (const bool keepFormatting : {false, true}) {
    auto doc = Target();
    PlaceCaret(*doc, 0, 2);
    PasteString(*doc, bulleted, DetectDocFormat);
    // Paragraph 1 is the "two" of the bulleted file; its list is remembered by address for the
    // comparisons below.
    TAutoList* own = doc->ListOfPar(doc->Par(1));
    ASSERT_NE(own, nullptr);
    PlaceCaret(*doc, 0, 0);
    UpdateCurrentFormat(*doc);
    InsertClip(*doc, file, keepFormatting);
    ASSERT_EQ(MainTexts(*doc), (std::vector<std::string>{"one|", "two|", "abone|", "two|", "|"})) << keepFormatting;
    TAutoList* list = doc->ListOfPar(doc->Par(0));
    ASSERT_NE(list, nullptr) << keepFormatting;
    // Equal list numbers in the two files must not merge the lists. Both clip paragraphs share one
    // new list, and the bulleted "two", now paragraph 3, still belongs to its own, with and
    // without the clip's formatting.
    EXPECT_NE(list, own) << keepFormatting << ": the clip's numbering is not the destination's bullets";
    EXPECT_EQ(doc->ListOfPar(doc->Par(1)), list) << keepFormatting;
    EXPECT_EQ(doc->ListOfPar(doc->Par(3)), own) << keepFormatting;
  }
}

}  // namespace
}  // namespace tessarin::test
