/*
 * Carries out the table, picture, line, section and similar-formatting commands. Execute passes
 * ids it does not handle to the previous executor of the block, refuses those whose required hook
 * is absent, finds the command document, and hands over to Run, after which it asks for a refresh.
 * Run either performs a document operation directly or calls a helper that first gathers rows,
 * cells, ranges or a dialog answer. Dialog answers are kept in the shared options for the next
 * time. Installation puts one static instance on the router, chained to the executor it found
 * there.
 */
#include "ui/commands/ObjectCommands.h"

#include <algorithm>
#include <memory>
#include <string>

#include "document/editing/SectionDeletion.h"
#include "document/editing/SimilarSelection.h"
#include "document/editing/TableEditing.h"
#include "document/editing/TableQueries.h"
#include "document/editing/TableTextConversion.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/ContentTags.h"
#include "document/model/TCompoundFragment.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TDocState.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "document/model/TTableRow.h"
#include "foundation/Errors.h"
#include "foundation/TOptions.h"
#include "foundation/UndefValue.h"
#include "ui/commands/CommandEnabling.h"
#include "ui/commands/TCommandManager.h"

namespace tessarin {

const char16_t* const NonContiguousSelectionText =
    u"Currently, a number of non-contiguous fragments are selected in this document. This operation cannot be "
    u"applied to such a multiple selection.\r\rPlease, select a single fragment and try again.";
const char16_t* const ComplexFieldSelectionText =
    u"This operation cannot be applied to a selection containing complex bookmarks and fields.";

namespace {

// Document state flags the commands hold while they work.
constexpr uint8_t SelectingObjectsState = 13;
constexpr uint8_t KeepSelectionState = 17;
constexpr uint8_t SelectingTableState = 147;
// "Flags" bits of the internal options: the last answers of Delete Cells and Insert Cells.
constexpr uint32_t DeleteShiftLeftFlag = 0x2000;
constexpr uint32_t InsertShiftDownFlag = 0x4000;
constexpr uint16_t GridlinesViewFlag = 0x04;
constexpr int32_t FormatBrushSound = 10080;
constexpr int32_t CopyCommand = 3340;
constexpr int32_t CaretCollapseFlag = 4;
constexpr int32_t HeaderFooterCommand = 7200;
constexpr int32_t DeleteSectionSound = 2300;

bool InObjectSpan(int32_t id, int32_t low, int32_t high) { return id >= low && id <= high; }

bool IsTableCommand(int32_t id) {
  using namespace ObjectCmd;
  return InObjectSpan(id, RowsAbove, RowsBelow) || InObjectSpan(id, ColumnsLeft, ColumnsRight) || id == ObjectCmd::InsertCells || id == InsertBox ||
         InObjectSpan(id, SelectBox, SelectTable) || id == ObjectCmd::InsertTable || id == TableProperties || id == Gridlines ||
         InObjectSpan(id, ObjectCmd::MergeCells, ObjectCmd::SplitTable) || InObjectSpan(id, AlignFirst, AlignLast) || id == DeleteCells ||
         InObjectSpan(id, DistributeRows, DistributeColumns) || id == TableToText || id == AlignBox || id == HeaderRow;
}

// The buttons whose whole face drops their menu or palette down: the command itself only refreshes.
bool IsDropDownButtonCommand(int32_t id) { return id == ObjectCmd::ReducePictureQuality || id == ObjectCmd::CellShadingColor; }

bool IsOwnObjectCommand(int32_t id) {
  using namespace ObjectCmd;
  return InObjectSpan(id, SelectPictures, DeletePicture) || id == SelectHorzLines || id == DeleteHorzLine ||
         id == ApplyFormatBrush || InObjectSpan(id, SectionBreakBox, MergePreviousSection) || InObjectSpan(id, BreakContinuous, BreakOddPage) ||
         id == InsertPageNumbers || InObjectSpan(id, MergeWithPrevious, ObjectCmd::DeleteSection) ||
         id == ObjectCmd::PictureFormat || id == HorzLineFormat || id == ObjectCmd::PageNumberFormat ||
         InObjectSpan(id, ReduceColorsFirst, ReduceColorsLast) || InObjectSpan(id, SimilarFont, SimilarFontAndParagraph) ||
         IsDropDownButtonCommand(id);
}

// Goes by the start of the first selected range, or by the caret when nothing is selected. The
// alignment and header-row commands both use it to name the table they change.
int32_t CommandTableStart(TDoc& doc) {
  TDocRange table;
  GetTableRange(doc, HasSelection(doc) ? doc.Selection().GetRange(0).Start.Par : doc.Caret().Par, table);
  return table.Start.Par;
}

void SelectDocRange(TDoc& doc, const TDocRange& range) {
  SetSelection(doc, range.Start.Par, range.Start.Offset, 0, range.Finish.Offset, range.Finish.Par);
}

}  // namespace

// Decides one header flag for all touched rows. They must be consecutive rows of this table and
// either include its top row or follow directly on a header row. With rows R0 (header), R1 and R2,
// touching R1 gives 1, touching R2 gives 0 because R1 is no header, and touching R0 gives 0
// because it is already on. The result has one entry per touched row, so it is empty for no rows.
std::vector<uint8_t> NewHeaderRowFlags(const std::vector<TTableRow*>& tableRows, const std::vector<TTableRow*>& touched) {
  std::vector<size_t> positions;
  bool qualify = !touched.empty();
  for (TTableRow* row : touched) {
    const auto it = std::find(tableRows.begin(), tableRows.end(), row);
    if (it == tableRows.end()) {
      qualify = false;
      break;
    }
    positions.push_back(size_t(it - tableRows.begin()));
  }
  if (qualify) {
    // The touched rows may come in any order, so their positions are sorted before the test for
    // gaps. Positions 3, 1, 2 qualify as a block; 1 and 3 do not, and neither does a row listed
    // twice.
    std::vector<size_t> sorted = positions;
    std::sort(sorted.begin(), sorted.end());
    for (size_t k = 1; k < sorted.size() && qualify; ++k) qualify = sorted[k] == sorted[k - 1] + 1;
    if (qualify) {
      const size_t top = sorted.front();
      qualify = top == 0 || tableRows[top - 1]->Format.HeaderRow != 0;
    }
  }
  const bool allOn = std::all_of(touched.begin(), touched.end(), [](const TTableRow* r) { return r->Format.HeaderRow != 0; });
  const uint8_t flag = qualify && !allOn ? 1 : 0;
  return std::vector<uint8_t>(touched.size(), flag);
}

TObjectCommands::TObjectCommands(TObjectCommandHooks hooks) : FHooks(std::move(hooks)) {}

bool TObjectCommands::Handles(int32_t id) { return IsTableCommand(id) || IsOwnObjectCommand(id); }

// Ties each command to the hook it cannot do without. Run calls those hooks untested, so a new
// command with a required hook needs its case here as well.
bool TObjectCommands::Runs(int32_t id) {
  using namespace ObjectCmd;
  if (!Handles(id)) return FHooks.Others != nullptr && FHooks.Others->Runs(id);
  switch (id) {
    case ObjectCmd::InsertTable: return static_cast<bool>(FHooks.InsertTableDialog);
    case ObjectCmd::InsertCells: return static_cast<bool>(FHooks.InsertCellsDialog);
    case DeleteCells: return static_cast<bool>(FHooks.DeleteCellsDialog);
    case ObjectCmd::SplitCells: return static_cast<bool>(FHooks.SplitCellsDialog);
    case TableToText: return static_cast<bool>(FHooks.TableToTextDialog);
    case TableProperties: return static_cast<bool>(FHooks.TablePropertiesDialog);
    case InsertBox:
    case SelectBox:
    case AlignBox:
    case SectionBreakBox: return static_cast<bool>(FHooks.OpenToolbarBox);
    case CopyPicture: return static_cast<bool>(FHooks.ExecuteCommand);
    case InsertPageNumbers: return static_cast<bool>(FHooks.InsertPageNumbers);
    case ObjectCmd::PictureFormat: return static_cast<bool>(FHooks.PictureFormat);
    case HorzLineFormat: return static_cast<bool>(FHooks.HorzLineFormat);
    case ObjectCmd::PageNumberFormat: return static_cast<bool>(FHooks.PageNumberFormat);
    case MergeWithPrevious:
    case MergeWithNext:
    case ObjectCmd::DeleteSection: return static_cast<bool>(FHooks.HighlightedSection);
    default:
      // The colour reductions need no hook, but they are offered only when the picture operation
      // has an implementation.
      if (InObjectSpan(id, ReduceColorsFirst, ReduceColorsLast)) return HasOperationBody(otProcessPictures);
      return true;
  }
}

void TObjectCommands::Execute(int32_t id) {
  if (!Handles(id)) {
    if (!FHooks.Others) throw TNotAvailable("command " + std::to_string(id));
    FHooks.Others->Execute(id);
    return;
  }
  // Guarantees that the hooks Run calls without a test are present.
  if (!Runs(id)) throw TNotAvailable("command " + std::to_string(id));
  TDoc* doc = FHooks.CommandDoc ? FHooks.CommandDoc() : nullptr;
  // Without a document the command ends quietly: no editing time, no refresh.
  if (!doc) return;
  if (FHooks.AddEditingTime) FHooks.AddEditingTime(*doc);
  Run(*doc, id);
  if (FHooks.RequestRefresh) FHooks.RequestRefresh();
}

void TObjectCommands::Run(TDoc& doc, int32_t id) {
  using namespace ObjectCmd;
  if (InObjectSpan(id, ReduceColorsFirst, ReduceColorsLast)) {
    // The position in the command span is the argument: the first command passes 0, the next 1.
    // Operations get pointers to their arguments, so the local has to live until the call returns.
    uint8_t depth = uint8_t(id - ReduceColorsFirst);
    doc.PerformOperation(otProcessPictures, {&depth});
    return;
  }
  if (InObjectSpan(id, SimilarFont, SimilarFontAndParagraph))
    return FindSimilarFormatting(doc, id != SimilarParagraph, id != SimilarFont);
  switch (id) {
    case SelectPictures: return SelectObjects(doc, SelectedObjects::Objects);
    case SelectHorzLines: return SelectObjects(doc, SelectedObjects::HorizontalLines);
    case DeletePicture: return DeleteObjects(doc, SelectedObjects::Objects);
    case DeleteHorzLine: return DeleteObjects(doc, SelectedObjects::HorizontalLines);
    case CopyPicture: {
      // Held until the end of this case, so it covers the temporary selection, the copy and the
      // restoring alike.
      TPushedState keep(doc.State(), KeepSelectionState);
      TCompoundFragment saved;
      // A copy of the user's selection, taken because SelectObjects overwrites it. The selection
      // and caret are put back after copying, and the current format is then worked out again for
      // them.
      saved.Assign(doc.Selection());
      const TDocPos caret = doc.Caret();
      SelectObjects(doc, SelectedObjects::Objects);
      FHooks.ExecuteCommand(CopyCommand);
      doc.Selection().Assign(saved);
      doc.Caret() = caret;
      UpdateCurrentFormat(doc);
      return;
    }
    case ApplyFormatBrush:
      doc.PerformOperation(otApplyFormatBrush, {});
      // The caret is set to where it already is, for the sake of the flag. This is left out while
      // the palette is applying an item.
      if (!(FHooks.PaletteApplying && FHooks.PaletteApplying())) doc.SetCaretPos(doc.Caret(), CaretCollapseFlag);
      if (FHooks.PlaySound) FHooks.PlaySound(FormatBrushSound);
      return;
    case InsertPageNumbers: FHooks.InsertPageNumbers(doc); return;
    case ObjectCmd::PictureFormat: FHooks.PictureFormat(doc); return;
    case HorzLineFormat: FHooks.HorzLineFormat(doc); return;
    case ObjectCmd::PageNumberFormat: FHooks.PageNumberFormat(doc); return;
    case MergeWithPrevious:
    case MergeWithNext:
    case ObjectCmd::DeleteSection: return HighlightedSectionCommand(doc, id);
    case MergeNextSection: return MergeSectionsAtCaret(doc, true);
    case MergePreviousSection: return MergeSectionsAtCaret(doc, false);
    case ObjectCmd::InsertTable: return InsertOrConvert(doc);
    case RowsAbove: doc.PerformOperation(otInsertRowsAbove, {}); return;
    case RowsBelow: doc.PerformOperation(otInsertRowsBelow, {}); return;
    case ColumnsLeft: doc.PerformOperation(otInsertColumnsLeft, {}); return;
    case ColumnsRight: doc.PerformOperation(otInsertColumnsRight, {}); return;
    case ObjectCmd::InsertCells: return InsertCellsCommand(doc);
    case InsertBox:
    case SelectBox:
    case AlignBox:
    case SectionBreakBox: FHooks.OpenToolbarBox(id); return;
    case SelectCell:
    case SelectColumn:
    case SelectRow:
    case SelectTable: return SelectTablePart(doc, id);
    case TableProperties: FHooks.TablePropertiesDialog(doc); return;
    case Gridlines:
      // Flips only the gridlines bit of the view flags. The relayout covers all documents because
      // the option is shared by them.
      if (OptionsExist()) Options().View.Flags ^= GridlinesViewFlag;
      if (FHooks.RelayoutAllDocs) FHooks.RelayoutAllDocs();
      return;
    case ObjectCmd::MergeCells: doc.PerformOperation(otMergeCells, {}); return;
    case ObjectCmd::SplitCells: return SplitCellsCommand(doc);
    case ObjectCmd::SplitTable: doc.PerformOperation(otSplitTable, {}); return;
    case DeleteCells: return DeleteCellsCommand(doc);
    case DistributeRows: doc.PerformOperation(otDistributeRowsEvenly, {}); return;
    case DistributeColumns: doc.PerformOperation(otDistributeColumnsEvenly, {}); return;
    case TableToText: return TableToTextCommand(doc);
    case HeaderRow: return HeaderRows(doc);
    // The drop-down buttons have no case, so they do nothing here and Execute just refreshes.
    // Section breaks and cell alignments are spans of ids and are handled below.
    default: break;
  }
  if (InObjectSpan(id, BreakContinuous, BreakOddPage)) {
    int32_t par = doc.Caret().Par;
    uint8_t kind = uint8_t(id - BreakContinuous);
    doc.PerformOperation(otChangeSectionBreak, {&par, &kind});
    return;
  }
  if (InObjectSpan(id, AlignFirst, AlignLast)) CellAlignment(doc, id - AlignFirst);
}

void TObjectCommands::InsertOrConvert(TDoc& doc) {
  const bool selection = HasSelection(doc);
  // Several ranges are accepted as long as together they are continuous. This and the next check
  // come before the dialog, so the user is not asked for settings that could not be used.
  if (doc.Selection().Count() > 1 && !IsSelectionContinuous(doc)) {
    if (FHooks.ShowInformation) FHooks.ShowInformation(NonContiguousSelectionText);
    return;
  }
  if (selection && SelectionCutsComplexField(doc)) {
    if (FHooks.ShowInformation) FHooks.ShowInformation(ComplexFieldSelectionText);
    return;
  }
  TInsTableAnswer answer;
  // Only the starting mode. The dialog's answer is read again below and decides between converting
  // and inserting.
  answer.Mode = selection ? InsTableMode::Convert : InsTableMode::Insert;
  const bool ok = FHooks.InsertTableDialog(doc, answer);
  if (ok && answer.Mode == InsTableMode::Convert) {
    // The argument order differs between the two operations: converting takes columns, then rows,
    // while inserting takes rows, then columns.
    doc.PerformOperation(otConvertTextToTable, {&answer.Columns, &answer.Rows, &answer.Separator});
  } else if (ok) {
    // Keeps the column count within what a row can hold: 0 becomes 1, and anything above
    // MaxTableCells becomes MaxTableCells. The clamped value is also the one remembered.
    answer.Columns = std::clamp(answer.Columns, 1, MaxTableCells);
    if (OptionsExist()) {
      Options().Internal.InsTableCols = answer.Columns;
      Options().Internal.InsTableRows = answer.Rows;
    }
    doc.PerformOperation(otInsertTable, {&answer.Rows, &answer.Columns});
  }
  // Does not depend on the dialog having been confirmed: the request to edit the default table is
  // honoured after a cancel too.
  if (answer.EditDefault && FHooks.EditDefaultTable) FHooks.EditDefaultTable(doc);
}

void TObjectCommands::SplitCellsCommand(TDoc& doc) {
  TInternalOptions& options = Options().Internal;
  int32_t columns = options.SplitCellsCols;
  int32_t rows = options.SplitCellsRows;
  if (!FHooks.SplitCellsDialog(doc, columns, rows)) return;
  // The counts go into the options before the operation, which is given no arguments. A cancelled
  // dialog leaves the options as they were.
  options.SplitCellsCols = columns;
  options.SplitCellsRows = rows;
  if (columns == 1 && rows == 1) {
    // Nothing to split; the dialog opens with two columns next time.
    options.SplitCellsCols = 2;
    return;
  }
  doc.PerformOperation(otSplitCells, {});
}

void TObjectCommands::DeleteCellsCommand(TDoc& doc) {
  int32_t mode = GetTableSelectionKind(doc);
  // Only a selection that is not whole columns, rows or the table needs the question. For the
  // others the selection kind is passed as the mode, so the numbering of TableSelectionKind and
  // DeleteCellsMode has to stay in agreement.
  if (mode == TableSelectionKind::Other) {
    uint32_t& flags = Options().Internal.Flags;
    bool left = (flags & DeleteShiftLeftFlag) != 0;
    if (!FHooks.DeleteCellsDialog(left)) return;
    // Changes one bit and keeps the rest: with flags 0x6000 and the answer "up", 0x4000 remains,
    // which is the remembered answer of Insert Cells.
    flags = left ? flags | DeleteShiftLeftFlag : flags & ~DeleteShiftLeftFlag;
    mode = left ? DeleteCellsMode::ShiftLeft : DeleteCellsMode::ShiftUp;
  }
  doc.PerformOperation(otDeleteTableCells, {&mode});
}

void TObjectCommands::InsertCellsCommand(TDoc& doc) {
  uint32_t& flags = Options().Internal.Flags;
  bool down = (flags & InsertShiftDownFlag) != 0;
  if (!FHooks.InsertCellsDialog(down)) return;
  flags = down ? flags | InsertShiftDownFlag : flags & ~InsertShiftDownFlag;
  uint8_t value = down ? 1 : 0;
  doc.PerformOperation(otInsertCells, {&value});
}

void TObjectCommands::TableToTextCommand(TDoc& doc) {
  int32_t separator = Options().Internal.TableToText_CellSep;
  if (!FHooks.TableToTextDialog(separator)) return;
  // Stored before the operation, which gets no separator argument.
  Options().Internal.TableToText_CellSep = separator;
  doc.PerformOperation(otConvertTableToText, {});
}

// The nine alignments are numbered row by row, so k / 3 is the vertical part and k % 3 the
// horizontal one: k = 5 gives VAlign 1 and Alignment 2. The vertical part is written into each
// selected cell's format, and the horizontal part is passed once for the whole record.
void TObjectCommands::CellAlignment(TDoc& doc, int32_t k) {
  TFormatTableRowsRecord record;
  record.Rows = TouchedTableRows(doc);
  if (record.Rows.empty()) return;
  const std::vector<int32_t> cells = GetSelectedCells(doc);
  for (TTableRow* row : record.Rows) {
    // A copy is edited, so the document's row stays untouched until the operation runs. Blocks
    // gets one entry per row in the order of Rows, and the two lists must stay parallel.
    TRowFormat format = row->Format;
    for (const int32_t cellPar : cells) {
      // The list has the selected cells of every touched row, so those of other rows are passed
      // over.
      if (GetTableRow(doc, cellPar) != row) continue;
      const int32_t cell = GetCellIndex(doc, cellPar);
      if (cell >= 0 && cell < format.ValidCellCount()) format.Cells[size_t(cell)].VAlign = uint8_t(k / 3);
    }
    record.Blocks.push_back(std::move(format));
  }
  record.Alignment = k % 3;
  record.TablePar = CommandTableStart(doc);
  doc.PerformOperation(otFormatTableRows, {&record});
}

void TObjectCommands::HeaderRows(TDoc& doc) {
  TFormatTableRowsRecord record;
  record.Rows = TouchedTableRows(doc);
  if (record.Rows.empty()) return;
  std::vector<TTableRow*> tableRows;
  TDocRange table;
  // Supplies both the full row list that the flags are judged against and the table's range, whose
  // start names the table for the operation.
  GetTableRows(doc, CommandTableStart(doc), tableRows, table);
  const std::vector<uint8_t> flags = NewHeaderRowFlags(tableRows, record.Rows);
  for (size_t r = 0; r < record.Rows.size(); ++r) {
    TRowFormat format = record.Rows[r]->Format;
    format.HeaderRow = flags[r];
    record.Blocks.push_back(std::move(format));
  }
  record.TablePar = table.Start.Par;
  doc.PerformOperation(otFormatTableRows, {&record});
}

// Works from the caret's paragraph, not from an existing selection. The range it finds replaces
// that selection, and the active mouse tool may then act on the new one.
void TObjectCommands::SelectTablePart(TDoc& doc, int32_t id) {
  const int32_t par = doc.Caret().Par;
  TDocRange range;
  switch (id) {
    case ObjectCmd::SelectCell:
      GetCellRange(doc, par, range);
      SelectDocRange(doc, range);
      break;
    case ObjectCmd::SelectColumn: {
      int32_t left = 0, right = 0;
      // A column is found by the left and right edges of the caret's cell, so rows with differing
      // cell counts are matched by position and not by cell number.
      GetCellEdges(doc, par, left, right);
      GetTableRange(doc, par, range);
      TFragmentPtr cells = GetColumnCells(doc, range, UndefValue, UndefValue, left, right);
      // Leaving here keeps the old selection and also skips the mouse tool at the end, which would
      // otherwise act on text the user did not just select.
      if (!cells || cells->Count() == 0) return;
      // A column is a set of separate ranges, which SelectDocRange cannot express. The
      // normalizing, format update and repaint are therefore done here.
      doc.Selection().Assign(*cells);
      NormalizeSelectionAtCells(doc);
      UpdateCurrentFormat(doc);
      doc.Repaint();
      break;
    }
    case ObjectCmd::SelectRow:
      GetRowRange(doc, par, range);
      SelectDocRange(doc, range);
      break;
    default: {
      GetTableRange(doc, par, range);
      // In force only while the table is being selected; it is released before the mouse tool is
      // applied.
      TPushedState wholeRows(doc.State(), SelectingTableState);
      SelectDocRange(doc, range);
      break;
    }
  }
  if (FHooks.ApplyMouseToolToSelection) FHooks.ApplyMouseToolToSelection(doc);
}

void TObjectCommands::SelectObjects(TDoc& doc, int32_t filter) {
  TCompoundFragment ranges;
  ranges.SetCount(0);
  // When nothing matches the filter, the selection and caret stay as they are.
  if (GetSelectedObjects(doc, nullptr, &ranges, filter) == 0 || ranges.Count() == 0) return;
  doc.Selection().Assign(ranges);
  UpdateCurrentFormat(doc);
  if (doc.Selection().ColumnFlag()) return;
  TPushedState selecting(doc.State(), SelectingObjectsState);
  // The caret moves to the first object only if the new selection does not already contain it.
  if (!IsInSelection(doc, doc.Caret())) doc.Caret() = ranges.GetRange(0).Start;
  doc.Repaint();
}

void TObjectCommands::DeleteObjects(TDoc& doc, int32_t filter) {
  {
    // The inner block releases this state before the deletion starts.
    TPushedState keep(doc.State(), KeepSelectionState);
    SelectObjects(doc, filter);
  }
  TCompoundFragment ranges;
  // A separate copy, so the ranges handed to the operation do not change if the document's
  // selection does.
  ranges.Assign(doc.Selection());
  uint16_t flags = 0;
  doc.PerformOperation(otDeleteFragments, {&ranges, nullptr, nullptr, &flags});
}

// Acts only with the caret in the last paragraph of its section, since the paragraph after it must
// belong to another one. In the document's last paragraph there is no next section and nothing
// happens. The two commands pass the same pair of sections in opposite order.
void TObjectCommands::MergeSectionsAtCaret(TDoc& doc, bool nextIntoPrevious) {
  const int32_t par = doc.Caret().Par;
  if (par + 1 >= doc.ParCount()) return;
  TSection& here = doc.SectionOfPar(par);
  TSection& next = doc.SectionOfPar(par + 1);
  if (&here == &next) return;
  if (nextIntoPrevious) doc.PerformOperation(otMergeSections, {&next, &here});
  else doc.PerformOperation(otMergeSections, {&here, &next});
}

void TObjectCommands::HighlightedSectionCommand(TDoc& doc, int32_t id) {
  const int32_t section = FHooks.HighlightedSection();
  // The sections are brought up to date before the highlighted index is checked against their
  // count. An index outside the range does nothing.
  doc.UpdateSections();
  if (section < 0 || section >= doc.SectionCount()) return;
  // The sections change under the header or footer being edited: its editing ends first.
  if (doc.EditedHeaderFooter() && FHooks.ExecuteCommand) FHooks.ExecuteCommand(HeaderFooterCommand);
  if (id == ObjectCmd::DeleteSection) {
    tessarin::DeleteSection(doc, section);
    if (FHooks.PlaySound) FHooks.PlaySound(DeleteSectionSound);
  } else {
    // The highlighted section is the first argument and its neighbour the second. For section 2,
    // merging with the previous one takes section 1, and merging with the next takes section 3.
    // The first section has no previous one and the last no next one, so nothing is merged there.
    const int32_t other = id == ObjectCmd::MergeWithPrevious ? section - 1 : section + 1;
    if (other < 0 || other >= doc.SectionCount()) return;
    doc.PerformOperation(otMergeSections, {&doc.Section(section), &doc.Section(other)});
  }
}

namespace {

std::unique_ptr<TObjectCommands>& Installed() {
  static std::unique_ptr<TObjectCommands> installed;
  return installed;
}

}  // namespace

TObjectCommands& InstallObjectCommands(TObjectCommandHooks hooks) {
  // Comes first so that the executor read from the router below is never the old instance, which
  // would be destroyed while the new one still pointed to it.
  UninstallObjectCommands();
  if (!hooks.CommandDoc) {
    // The manager is looked up at each call, so the commands can be installed before it exists.
    // Until then there is no command document and Execute does nothing for its own ids.
    hooks.CommandDoc = []() -> TDoc* { return CommandManagerExists() ? CommandManager().GetCommandDoc() : nullptr; };
  }
  if (!hooks.ExecuteCommand) {
    hooks.ExecuteCommand = [](int32_t command) {
      if (CommandManagerExists()) CommandManager().Execute(command);
    };
  }
  // Replaces whatever the caller put into Others: the chain always continues with the executor
  // that held the block.
  hooks.Others = CommandBlockRouter().Executor(TCommandBlock::Objects);
  Installed() = std::make_unique<TObjectCommands>(std::move(hooks));
  CommandBlockRouter().SetExecutor(TCommandBlock::Objects, Installed().get());
  return *Installed();
}

void UninstallObjectCommands() {
  // The router is changed back only if this instance is still the current one. Executors installed
  // over it keep a pointer to it, so they have to be uninstalled first.
  if (Installed() && CommandBlockRouter().Executor(TCommandBlock::Objects) == Installed().get())
    CommandBlockRouter().SetExecutor(TCommandBlock::Objects, Installed()->Others());
  Installed().reset();
}

TObjectCommands* InstalledObjectCommands() { return Installed().get(); }

}  // namespace tessarin
