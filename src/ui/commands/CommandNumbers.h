// CommandNumbers.h — the numbering of commands: the blocks that choose a command's handler, the
// categories that group commands for the command bar and the hot-key dialog, the commands that
// the Format Brush redirects, and the value record of the parameter commands.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tessarin {

// The first number of each block; the number alone selects the handler.
constexpr int32_t CmdRangeFile = 100;
constexpr int32_t CmdRangeEdit = 3000;
constexpr int32_t CmdRangeView = 6000;
constexpr int32_t CmdRangeParagraph = 9000;
constexpr int32_t CmdRangeFont = 12000;
constexpr int32_t CmdRangeObjects = 15000;
constexpr int32_t CmdRangeWindow = 90000;
constexpr int32_t CmdRangeHelp = 100000;
constexpr int32_t CmdRangePseudo = 150100;
constexpr int32_t CmdRangeParamFile = 200000;
constexpr int32_t CmdRangeParamEdit = 203000;
constexpr int32_t CmdRangeParamView = 206000;
constexpr int32_t CmdRangeParamParagraph = 209000;
constexpr int32_t CmdRangeParamFont = 212000;
constexpr int32_t CmdRangeParamObjects = 215000;
constexpr int32_t CmdBlockWidth = 3000;

enum class TCommandBlock : uint8_t {
  None,  // in no block: runs nothing, counts as enabled
  File,
  Edit,
  View,
  Paragraph,
  Font,
  Objects,
  Window,
  Help,
  Pseudo,  // menu and toolbar items that run no command
  ParamFile,
  ParamEdit,
  ParamView,
  ParamParagraph,
  ParamFont,
  ParamObjects,
};

TCommandBlock CommandBlockOf(int32_t id);
// The blocks that only ExecuteWithParam reaches.
bool IsParamBlock(TCommandBlock block);

// The pseudo block holds only these numbers; the rest of 150100-151209 belongs to no block.
bool IsPseudoCommand(int32_t id);

// The value a stored hot key or a dialog attaches to a parameter command: a font or style name in
// Text, a size in half points or a colour (0xFF000000 automatic or none) in Value.
struct TVarCommand_Param {
  std::string Text;
  int32_t Value = 0;
  friend bool operator==(const TVarCommand_Param&, const TVarCommand_Param&) = default;
};

// Kinds of GetParamDescription.
namespace ParamKind {
enum : int32_t { Font = 0, FontSize = 1, FontColor = 2, Highlight = 3 };
}  // namespace ParamKind

constexpr int32_t CommandCategoryCount = 30;
constexpr size_t CommandCategoryRowLength = 65;
// Row i holds the commands of category i (named by CommandBarCategories[i]) in display order; a
// command may stand in several rows, and the first row that holds it is its category.
std::span<const int32_t> CommandCategoryRow(int32_t row);
// The row name as a caption shows it on one line: the line break of a two-line caption is a blank.
std::string CommandCategoryName(int32_t row);
// -1 when the command is in no row.
int32_t CommandCategoryOf(int32_t id);

// The formatting commands that act on the format the brush carries while the Format Brush mode is
// on, in the order they were listed.
extern const std::array<int32_t, 43> FormatBrushCommands;
bool IsFormatBrushCommand(int32_t id);

// The character format's underline kind that an underline command (12160-12169) applies.
int32_t UnderlineKindOfCommand(int32_t id);

// Commands named by number elsewhere in the command layer.
namespace Cmd {
enum : int32_t {
  SaveDocument = 180,
  SaveAllDocuments = 220,
  PrintPreview = 290,
  ClosePrintPreview = 291,
  InstallPortable = 660,
  FormatBrush = 702,
  Highlight = 704,
  FontColor = 705,
  Delete = 3200,
  Copy = 3340,
  Paste = 3360,
  Cut = 3420,
  PreviousBrowseObject = 4225,
  NextBrowseObject = 4226,
  NewBookmark = 4531,
  NewBookmarkFromPanel = 4537,
  NewIndexEntry = 5300,
  NewIndexEntryFromPanel = 5301,
  SpecialSymbols = 6000,
  OpenZoomList = 6160,
  HeaderFooter = 7200,
  CloseHeaderFooter = 7410,
  OpenStyleList = 9060,
  OpenFontList = 12060,
  OpenFontSizeList = 12080,
  RepeatHeaderRow = 16190,
  Zoom = 206100,
  Style = 209050,
  Font = 212100,
  FontSize = 212200,
};
}  // namespace Cmd

}  // namespace tessarin
