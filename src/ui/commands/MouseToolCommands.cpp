/*
 * Runs the commands that switch the mouse tool and the one that applies the Format Brush, and
 * passes other ids to the executor that held the block before. SetMouseTool turns a tool on or
 * off, loads the brush when that tool is chosen, and puts a colour straight onto an existing
 * selection. ApplyBrush and ApplyToSelection use the tool later. What the brush carries lives in
 * two places, the toolbars' record and the engine's FormatBrush(), which are brought into step at
 * pick-up and again before applying. Two instances, one per command block, are owned by a single
 * static installation.
 */
#include "ui/commands/MouseToolCommands.h"

#include <memory>

#include "document/editing/FormatBrush.h"
#include "document/editing/TableQueries.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/TCompoundFragment.h"
#include "document/model/TDoc.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "document/model/TTableRow.h"
#include "foundation/Errors.h"
#include "ui/commands/CommandServices.h"

namespace tessarin {

namespace {

constexpr int32_t HighlightCommand = 12500;
constexpr int32_t FontColorCommand = 12520;
constexpr int32_t BrushAppliedSound = 10080;
constexpr int32_t CaretOnlyFlag = 4;

// Owns both executors, while the router holds plain pointers to them. They must therefore leave
// the router before they are reset.
struct TMouseToolInstallation {
  std::unique_ptr<TMouseToolCommands> File;
  std::unique_ptr<TMouseToolCommands> Objects;
};

TMouseToolInstallation& MouseToolInstallation() {
  static TMouseToolInstallation installation;
  return installation;
}

bool IsColourTool(int32_t tool) { return tool == MouseTool::Highlight || tool == MouseTool::FontColor; }

// The paragraph format the brush carries: what the paragraph looks like, not which style,
// outline level, list or table it belongs to.
TParFormat BrushParFormat(const TParFormat& format) {
  // Works on a copy, so the caller's format keeps its style, level, list and table values.
  TParFormat result = format;
  for (int32_t value : {ParValue::Style, ParValue::OutlineLevel, ParValue::AutoList, ParValue::ListLevel, ParValue::Table})
    result[value] = UndefValue;
  return result;
}

// One row record per run of cell ranges in one row; each carries the cells holding the ends of
// its ranges, in order.
std::vector<TRowFormat> PickUpRows(TDoc& doc) {
  // The selection is copied first because splitting by cells rewrites the fragment.
  TCompoundFragment cells;
  cells.Assign(doc.Selection());
  SplitFragmentByCells(doc, cells);
  std::vector<TRowFormat> rows;
  const TTableRow* current = nullptr;
  for (int32_t n = 0; n < cells.Count(); ++n) {
    const TDocRange range = cells.GetRange(n);
    const TTableRow* row = GetTableRow(doc, range.Finish.Par);
    // A range outside any table ends the run, so the next table range starts a new record even if
    // it lies in the same row.
    if (!row) {
      current = nullptr;
      continue;
    }
    const int32_t cell = GetCellIndex(doc, range.Finish.Par);
    if (row != current) {
      current = row;
      // Row-level settings come from the source row, but the cells are counted afresh. With cells
      // 1 and 2 of a five-cell row selected, the record ends with CellCount 2, and its Cells[0]
      // and Cells[1] hold the row's cells 1 and 2.
      TRowFormat record = row->Format;
      record.CellCount = 0;
      rows.push_back(record);
    }
    TRowFormat& record = rows.back();
    // A range past the row's cells (the row end) closes the run without a cell of its own.
    if (cell < 0 || cell >= row->Format.ValidCellCount() || record.CellCount >= MaxTableCells) {
      current = nullptr;
      continue;
    }
    record.Cells[size_t(record.CellCount)] = row->Format.Cells[size_t(cell)];
    ++record.CellCount;
  }
  return rows;
}

}  // namespace

bool SelectionCoversParMark(TDoc& doc) {
  const TCompoundFragment& selection = doc.Selection();
  for (int32_t n = 0; n < selection.Count(); ++n) {
    const TDocRange range = selection.GetRange(n);
    if (range.Finish.Par != range.Start.Par) return true;
    // In a paragraph of length 10, a range from 3 to 10 counts, 3 to 9 does not, and an empty
    // range at 10 does not. The ParCount test comes first because Par() is then called with that
    // index.
    if (range.Finish.Par < doc.ParCount() && range.Finish.Offset >= doc.Par(range.Finish.Par).Length() &&
        !IsEmptyRange(range))
      return true;
  }
  return false;
}

void PickUpFormatBrush(TDoc& doc, TBrushFormat& brush, TFormatBrush& rows) {
  brush.CharFormat = doc.CurCharFormat();
  brush.ParFormat = BrushParFormat(doc.CurParFormat());
  brush.StyleName.clear();
  // A selection inside one paragraph leaves only character formatting on the brush.
  if (!SelectionCoversParMark(doc)) brush.ParFormat = UndefParFormat();
  rows.StyleName.clear();
  rows.CharFormat = brush.CharFormat;
  rows.ParFormat = brush.ParFormat;
  rows.Rows.clear();
  rows.TableSelectionKind = 0;
  if (HasSelection(doc) && IsCellSelection(doc, doc.Selection())) {
    rows.TableSelectionKind = GetTableSelectionKind(doc) & 0x7F;
    rows.Rows = PickUpRows(doc);
  }
}

bool TMouseToolCommands::Runs(int32_t id) {
  if (!Handles(id)) return FOthers && FOthers->Runs(id);
  // SetMouseTool calls these three hooks without testing them, so a command must not be executed
  // when this answers false.
  if (!FHooks.Tool || !FHooks.SetTool || !FHooks.CommandDoc) return false;
  if (id == 15550) return static_cast<bool>(FHooks.Brush);
  return true;
}

void TMouseToolCommands::Execute(int32_t id) {
  if (!Handles(id)) {
    if (!FOthers) throw TNotAvailable("command " + std::to_string(id));
    FOthers->Execute(id);
    return;
  }
  if (id == 15550) {
    if (TDoc* doc = FHooks.CommandDoc ? FHooks.CommandDoc() : nullptr) ApplyBrush(*doc);
    return;
  }
  SetMouseTool(id);
}

void TMouseToolCommands::SetMouseTool(int32_t id) {
  const int32_t old = FHooks.Tool();
  TBrushFormat* brush = FHooks.Brush ? FHooks.Brush() : nullptr;
  // With the brush on, the colour tools take their colour off what the brush carries.
  if (old == MouseTool::FormatBrush && (id == 704 || id == 705)) {
    if (!brush) return;
    // A reference into the brush's own record, so unsetting it changes what the toolbars show. The
    // brush itself stays on.
    int32_t& value = brush->CharFormat[id == 704 ? CharValue::Highlight : CharValue::FontColor];
    if (value == UndefValue) return;
    value = UndefValue;
    if (FHooks.RefreshUI) FHooks.RefreshUI();
    if (FHooks.RepaintToolbars) FHooks.RepaintToolbars();
    // Once neither format has anything left, the style name goes too, and the toolbars are painted
    // again for that second change.
    if (IsCharFormatUnset(brush->CharFormat) && IsParFormatUnset(brush->ParFormat) && !brush->StyleName.empty()) {
      brush->StyleName.clear();
      if (FHooks.RepaintToolbars) FHooks.RepaintToolbars();
    }
    return;
  }
  int32_t tool = id - 700;
  // Choosing the tool that is already on turns it off: id 703 while tool 3 is on gives Normal.
  if (tool == old) tool = MouseTool::Normal;
  TDoc* doc = FHooks.CommandDoc();
  if (tool == MouseTool::FormatBrush && doc && brush) {
    PickUpFormatBrush(*doc, *brush, FormatBrush());
    if (FHooks.MarkFormatCopied) FHooks.MarkFormatCopied(true, true);
  }
  if (IsColourTool(tool) && doc && HasSelection(*doc)) {
    // With text selected the colour goes on at once and no tool stays on.
    FHooks.SetTool(MouseTool::Normal);
    ApplyColour(*doc, tool);
    // Set again after the colour command has run, so that the tool is Normal whatever that command
    // did to it.
    FHooks.SetTool(MouseTool::Normal);
    if (FHooks.RepaintToolbars) FHooks.RepaintToolbars();
    tool = MouseTool::Normal;
  } else {
    FHooks.SetTool(tool);
  }
  if (FHooks.CursorFollowsTool) FHooks.CursorFollowsTool();
  // Stores the tool that is really left on, which is Normal after a colour went onto a selection.
  // The document can be null here.
  if (FHooks.StoreTool) FHooks.StoreTool(doc, tool);
  if (FHooks.RequestRefresh) FHooks.RequestRefresh();
  if ((old == MouseTool::FormatBrush || tool == MouseTool::FormatBrush) && FHooks.RepaintToolbars) FHooks.RepaintToolbars();
}

void TMouseToolCommands::ApplyColour(TDoc& doc, int32_t tool) {
  // The override has to be in place before the colour command runs.
  doc.SetKindOverride(uint8_t(tool == MouseTool::Highlight ? okHighlight : okFontColor));
  if (FHooks.Execute) FHooks.Execute(tool == MouseTool::Highlight ? HighlightCommand : FontColorCommand);
}

void TMouseToolCommands::ApplyBrush(TDoc& doc) {
  // The toolbars may have changed what the brush carries since it was picked up.
  if (const TBrushFormat* brush = FHooks.Brush ? FHooks.Brush() : nullptr) {
    TFormatBrush& engine = FormatBrush();
    engine.CharFormat = brush->CharFormat;
    engine.ParFormat = brush->ParFormat;
    engine.StyleName = brush->StyleName;
  }
  doc.PerformOperation(otApplyFormatBrush, {});
  if (!FHooks.PaletteApplying || !FHooks.PaletteApplying()) doc.SetCaretPos(doc.Caret(), CaretOnlyFlag);
  if (FHooks.PlaySound) FHooks.PlaySound(BrushAppliedSound);
}

// Leaves the tool on, so the user can go on to select and format further places. Without a
// selection nothing happens.
void TMouseToolCommands::ApplyToSelection(TDoc& doc) {
  if (!HasSelection(doc) || !FHooks.Tool) return;
  const int32_t tool = FHooks.Tool();
  if (tool == MouseTool::FormatBrush) {
    if (FHooks.Execute) FHooks.Execute(15550);
  } else if (IsColourTool(tool)) {
    ApplyColour(doc, tool);
  }
}

void InstallMouseToolCommands(TMouseToolHooks hooks) {
  TMouseToolInstallation& installed = MouseToolInstallation();
  // Removing an earlier installation first keeps the new executors from chaining to old ones that
  // are about to be destroyed.
  UninstallMouseToolCommands();
  // The first executor copies the hooks and the second takes them by move, so this order matters.
  installed.File = std::make_unique<TMouseToolCommands>(hooks, CommandBlockRouter().Executor(TCommandBlock::File));
  installed.Objects =
      std::make_unique<TMouseToolCommands>(std::move(hooks), CommandBlockRouter().Executor(TCommandBlock::Objects));
  CommandBlockRouter().SetExecutor(TCommandBlock::File, installed.File.get());
  CommandBlockRouter().SetExecutor(TCommandBlock::Objects, installed.Objects.get());
}

void UninstallMouseToolCommands() {
  TMouseToolInstallation& installed = MouseToolInstallation();
  // The previous executor is put back only while this one is still the block's current one; an
  // executor installed later is not displaced.
  if (installed.File && CommandBlockRouter().Executor(TCommandBlock::File) == installed.File.get())
    CommandBlockRouter().SetExecutor(TCommandBlock::File, installed.File->Others());
  if (installed.Objects && CommandBlockRouter().Executor(TCommandBlock::Objects) == installed.Objects.get())
    CommandBlockRouter().SetExecutor(TCommandBlock::Objects, installed.Objects->Others());
  installed.File.reset();
  installed.Objects.reset();
}

// Null when nothing is installed. Both instances have the same hooks, so the file block's one
// serves for ApplyToSelection.
TMouseToolCommands* InstalledMouseToolCommands() { return MouseToolInstallation().File.get(); }

}  // namespace tessarin
