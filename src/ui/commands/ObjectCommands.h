// ObjectCommands.h — the table, picture and section commands of the objects block
// (15000-17999): inserting a table or converting text into one, rows, columns and cells,
// merging and splitting, cell alignment, header rows, Table Properties, gridlines, selecting
// and deleting pictures and horizontal lines, the Format Brush's application, and section
// breaks, the colour reduction of the selected pictures and the selection of similarly formatted
// text. The Format Palette, the templates and the columns have executors of their own,
// reached through Others.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/commands/CommandBlockRouter.h"
#include "ui/dialogs/table/TableAnswers.h"

namespace tessarin {

class TDoc;
struct TRowFormat;
class TTableRow;

namespace ObjectCmd {
enum : int32_t {
  PictureFormat = 15000, HorzLineFormat = 15110, PageNumberFormat = 15700,
  SelectPictures = 15045, CopyPicture = 15046, DeletePicture = 15047, SelectHorzLines = 15115,
  DeleteHorzLine = 15120, ApplyFormatBrush = 15550, SectionBreakBox = 15640, MergeNextSection = 15641,
  MergePreviousSection = 15642, BreakContinuous = 15650, BreakOddPage = 15653, InsertTable = 15900,
  RowsAbove = 15910, RowsBelow = 15911, ColumnsLeft = 15920, ColumnsRight = 15921, InsertCells = 15930,
  InsertBox = 15940, SelectBox = 15950, SelectCell = 15951, SelectColumn = 15952, SelectRow = 15953,
  SelectTable = 15954, TableProperties = 16000, Gridlines = 16100, MergeCells = 16110, SplitCells = 16111,
  SplitTable = 16112, AlignFirst = 16120, AlignLast = 16128, DeleteCells = 16150, DistributeRows = 16155,
  DistributeColumns = 16156, TableToText = 16160, AlignBox = 16170, HeaderRow = 16190, InsertPageNumbers = 15750,
  MergeWithPrevious = 15662, MergeWithNext = 15663, DeleteSection = 15664, ReduceColorsFirst = 15050,
  ReduceColorsLast = 15057, ReducePictureQuality = 15049, CellShadingColor = 16180,
  SimilarFont = 17000, SimilarParagraph = 17001, SimilarFontAndParagraph = 17002
};
}  // namespace ObjectCmd

// The texts the insert command refuses a selection with.
extern const char16_t* const NonContiguousSelectionText;
extern const char16_t* const ComplexFieldSelectionText;

// The new header-row flag of each touched row (table order, one per row of `touched`): rows
// that are contiguous and start at the table's top or under a header row toggle together (on
// unless all are on already); any other set of rows is switched off.
std::vector<uint8_t> NewHeaderRowFlags(const std::vector<TTableRow*>& tableRows, const std::vector<TTableRow*>& touched);

struct TObjectCommandHooks {
  std::function<TDoc*()> CommandDoc;
  std::function<void()> RequestRefresh;
  std::function<void(TDoc&)> AddEditingTime;
  std::function<void(int32_t event)> PlaySound;
  std::function<void(const std::u16string&)> ShowInformation;
  // Dialogs: true for OK. The Insert Table dialog also answers whether the user chose to edit
  // the default table, which then runs EditDefaultTable.
  std::function<bool(TDoc&, TInsTableAnswer&)> InsertTableDialog;
  std::function<bool(TDoc&, int32_t& columns, int32_t& rows)> SplitCellsDialog;
  std::function<bool(bool& shiftLeft)> DeleteCellsDialog;
  std::function<bool(bool& shiftDown)> InsertCellsDialog;
  std::function<bool(int32_t& separator)> TableToTextDialog;
  // Table Properties on the document's table; it runs its own operation on OK.
  std::function<void(TDoc&)> TablePropertiesDialog;
  std::function<void(TDoc&)> EditDefaultTable;
  // The Insert Page Numbers dialog and, on OK, the numbers it asks for.
  std::function<void(TDoc&)> InsertPageNumbers;
  std::function<void()> RelayoutAllDocs;
  // Opens a drop-down of the command band; false when the band does not show it.
  std::function<bool(int32_t command)> OpenToolbarBox;
  // The mouse tool's follow-up once a table part is selected; optional.
  std::function<void(TDoc&)> ApplyMouseToolToSelection;
  // Runs a command of another block (Copy, for Copy Picture).
  std::function<void(int32_t command)> ExecuteCommand;
  // The section highlighted on the Control Board's Sections page, -1 for none; without it the
  // page's commands do not run.
  std::function<int32_t()> HighlightedSection;
  // The Format Palette is applying one of its items: the selection stays.
  std::function<bool()> PaletteApplying;
  // The Picture, Horizontal Line and Page Numbering Format dialogs with their operations on
  // the document; each command runs only with its hook.
  std::function<void(TDoc&)> PictureFormat;
  std::function<void(TDoc&)> HorzLineFormat;
  std::function<void(TDoc&)> PageNumberFormat;
  ICommandBlockExecutor* Others = nullptr;
};

class TObjectCommands final : public ICommandBlockExecutor {
public:
  explicit TObjectCommands(TObjectCommandHooks hooks);
  TObjectCommands(const TObjectCommands&) = delete;
  TObjectCommands& operator=(const TObjectCommands&) = delete;

  void Execute(int32_t id) override;
  bool Runs(int32_t id) override;
  static bool Handles(int32_t id);
  TObjectCommandHooks& Hooks() { return FHooks; }
  ICommandBlockExecutor* Others() const { return FHooks.Others; }

private:
  void Run(TDoc& doc, int32_t id);
  void InsertOrConvert(TDoc& doc);
  void SplitCellsCommand(TDoc& doc);
  void DeleteCellsCommand(TDoc& doc);
  void InsertCellsCommand(TDoc& doc);
  void TableToTextCommand(TDoc& doc);
  void CellAlignment(TDoc& doc, int32_t k);
  void HeaderRows(TDoc& doc);
  void SelectTablePart(TDoc& doc, int32_t id);
  void SelectObjects(TDoc& doc, int32_t filter);
  void DeleteObjects(TDoc& doc, int32_t filter);
  void MergeSectionsAtCaret(TDoc& doc, bool nextIntoPrevious);
  void HighlightedSectionCommand(TDoc& doc, int32_t id);

  TObjectCommandHooks FHooks;
};

TObjectCommands& InstallObjectCommands(TObjectCommandHooks hooks);
void UninstallObjectCommands();
TObjectCommands* InstalledObjectCommands();

}  // namespace tessarin
