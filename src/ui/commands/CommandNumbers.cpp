/*
 * Sorts command numbers by constant tables and range tests; the functions keep no state between
 * calls, so they can run in any order. Two groupings exist side by side and do not depend on each
 * other. The block follows from the number's range, with IsPseudoCommand asked for the numbers
 * that ranges of one width cannot describe. The category follows from a search of the rows, which
 * CommandCategoryRow first trims to their used part. A number can therefore have a block and no
 * category.
 */
#include "ui/commands/CommandNumbers.h"

#include <algorithm>

#include "foundation/CommandTexts.h"

namespace tessarin {

namespace {

// A 0 ends a row early.
constexpr std::array<std::array<int32_t, CommandCategoryRowLength>, CommandCategoryCount> CategoryRows = {{
    {{100, 105, 1000, 1001, 1002, 1006, 1004, 643, 120, 1260, 1270, 125, 15500, 180, 200, 205, 231, 230,
      202, 203, 235, 220, 225, 233, 122, 123, 240, 260, 265, 12310, 290, 280, 300, 305, 320, 325, 140, 160,
      1311, 1312, 360}},
    {{3840, 3860, 3880, 3900, 3340, 3420, 3360, 3380, 3400, 3640, 3641, 3645, 3647, 3646, 3648, 4500, 3820,
      4510, 4511, 5065, 5066, 5067, 5068, 5069, 5070, 3200, 3220, 3280, 3240, 3260, 3300, 3320, 3740, 3760,
      3785, 3780, 3800, 3805, 3810, 8050, 3500, 3745, 3680, 5250, 4040, 3980, 4000, 4020, 4025, 4030, 3920,
      3925, 3930, 3931, 3936, 3935, 3720, 3960, 3940, 6400, 3440, 3445, 3480, 3460, 3485}},
    {{212100, 12060, 212200, 12080, 12260, 12280, 12300, 12120, 12140, 12160, 12161, 12162, 12163, 12164,
      12167, 12165, 12166, 12168, 12169, 12150, 12170, 12171, 704, 705, 702, 12180, 12200, 12380, 12400,
      12215, 12210, 12285, 12360, 12340, 12240, 12220, 12020, 12040, 3510, 3511, 12320, 12000}},
    {{209050, 9060, 9310, 9080, 9081, 9082, 9083, 9320, 9321, 9322, 9120, 9100, 9170, 9140, 9160, 9235,
      9240, 9243, 9246, 9250, 9251, 9255, 9256, 9180, 9200, 9220, 9300, 9270, 9271, 9272, 9273, 9274, 9280,
      9315, 209150, 9020, 9040, 3510, 3511, 9260, 9000}},
    {{3580, 3000, 3001, 3002, 3003, 3007, 3025, 3026, 3027, 3008, 3009, 3010, 3011, 3012, 3014, 3015, 3016,
      3017, 3018, 3019, 3020, 3021, 3022, 3080, 3081, 3082, 3083, 3540, 3560, 3520, 3620, 3600, 3590, 15600,
      5050, 5051, 5052, 4540, 4531, 4538, 15900, 4600, 5300, 5303, 5295, 3630, 5000, 15750, 5100}},
    {{206100, 6160, 6172, 6173, 6170, 6171, 6174, 6195, 6196, 703, 6200, 8100, 8102, 8101, 8110, 4220, 6000,
      8120, 7000, 6071, 6070, 6072, 6500, 7200, 6060, 6065, 6020, 6080, 6081, 6100, 6140, 701, 90400, 90000,
      90020, 90040, 90060, 90080, 90100, 90105, 90106, 90107, 90108, 90109, 90110, 90111, 90112, 90113}},
    {{800, 845, 816, 12440, 12445, 870, 875, 850, 860, 863, 864, 600, 880, 890, 1200, 4120, 650, 660, 620,
      645, 642, 644, 641, 640, 647}},
    {},
    {},
    {},
    {{4546, 4547, 4548}},
    {{4541, 4545, 4550, 4555, 4560, 4561, 4565}},
    {{4601, 4620, 4630, 4640, 4645, 4650, 4655}},
    {{5330, 5331, 5332, 5333, 5334, 5335}},
    {{1311, 1312, 1313, 1314, 1315, 1316}},
    {{7400, 7401, 7350, 3570, 3571, 15700, 7340, 7300, 7410}},
    {{9560, 9562, 9564, 9370, 9371, 9380, 9340, 9341, 9535, 9530, 9531, 9532}},
    {{9561, 9563, 9565, 9372, 9373, 9381, 9342, 9343, 9536, 9350, 9351}},
    {{90405, 90401, 90402, 90403, 90406, 90407}},
    {{16000, 15950, 16100, 16170, 16180, 16110, 16111, 15940, 16150, 16156, 16155, 16190, 16112, 16160}},
    {{15000, 3700, 15045, 15046, 15049, 15047}},
    {{15110, 15115, 15120}},
    {{5074, 5075, 5080, 5085, 5058, 5063}},
    {{5074, 5076, 5081, 5086, 5057, 5064}},
    {{5074, 5059, 5080, 5085, 5081, 5086, 5062}},
    {{15640, 15641, 15642, 15643}},
    {{8121, 8122}},
    {{703, 291}},
    {{100000, 100070, 101210, 101120, 101121, 101125, 101122, 101123, 101124, 101220, 640}},
    {},
}};

// Only the scattered numbers stand here; IsPseudoCommand adds two runs and six menu items, so this
// list alone does not answer whether a number is pseudo.
constexpr std::array<int32_t, 12> PseudoCommands = {150100, 150101, 150230, 150231, 150232, 150233,
                                                    150234, 150235, 150236, 150237, 150238, 150239};

}  // namespace

// The order is not numeric, so lookups must search linearly; a binary search would miss entries.
const std::array<int32_t, 43> FormatBrushCommands = {
    702,   9000,  9080,  9081,  9082,  9083,  9180,  9200,  9220,  9270,  9271,  9272,  9273,   9274,   12000,
    704,   705,   12120, 12140, 12160, 12161, 12162, 12163, 12164, 12165, 12166, 12167, 12168,  12169,  12170,
    12171, 12180, 12200, 12210, 12215, 12520, 12150, 212100, 212200, 12285, 209050, 212400, 212500};

// Each test is half-open: Edit takes 3000 to 5999, and 6000 is already View. The ranges do not
// overlap, so at most one test succeeds for a number.
TCommandBlock CommandBlockOf(int32_t id) {
  const auto inBlock = [id](int32_t first, int32_t width) { return id >= first && id < first + width; };
  // The file block is narrower than the others, 2900 numbers from 100 to 2999. With the common
  // width it would reach 3099 and, being tested first, would take 3000 and its neighbours from
  // Edit.
  if (inBlock(CmdRangeFile, CmdRangeEdit - CmdRangeFile)) return TCommandBlock::File;
  if (inBlock(CmdRangeEdit, CmdBlockWidth)) return TCommandBlock::Edit;
  if (inBlock(CmdRangeView, CmdBlockWidth)) return TCommandBlock::View;
  if (inBlock(CmdRangeParagraph, CmdBlockWidth)) return TCommandBlock::Paragraph;
  if (inBlock(CmdRangeFont, CmdBlockWidth)) return TCommandBlock::Font;
  if (inBlock(CmdRangeObjects, CmdBlockWidth)) return TCommandBlock::Objects;
  if (inBlock(CmdRangeWindow, CmdBlockWidth)) return TCommandBlock::Window;
  if (inBlock(CmdRangeHelp, CmdBlockWidth)) return TCommandBlock::Help;
  // Not a width test, because the pseudo numbers have gaps: 150226 is Pseudo, while 150227 falls
  // through to None.
  if (IsPseudoCommand(id)) return TCommandBlock::Pseudo;
  if (inBlock(CmdRangeParamFile, CmdBlockWidth)) return TCommandBlock::ParamFile;
  if (inBlock(CmdRangeParamEdit, CmdBlockWidth)) return TCommandBlock::ParamEdit;
  if (inBlock(CmdRangeParamView, CmdBlockWidth)) return TCommandBlock::ParamView;
  if (inBlock(CmdRangeParamParagraph, CmdBlockWidth)) return TCommandBlock::ParamParagraph;
  if (inBlock(CmdRangeParamFont, CmdBlockWidth)) return TCommandBlock::ParamFont;
  if (inBlock(CmdRangeParamObjects, CmdBlockWidth)) return TCommandBlock::ParamObjects;
  // Reached for numbers below 100, in the gaps between blocks, such as 18000 to 89999, and from
  // 218000 up.
  return TCommandBlock::None;
}

// Relies on the enumeration order: every parameter block stands at or after ParamFile. A block of
// another kind added behind it would count as a parameter block.
bool IsParamBlock(TCommandBlock block) { return block >= TCommandBlock::ParamFile; }

bool IsPseudoCommand(int32_t id) {
  // Besides the named items: the object popup roots and the menu items whose visibility the
  // refresh decides or that only group a submenu.
  if (std::ranges::find(PseudoCommands, id) != PseudoCommands.end()) return true;
  // Both ends belong to the run.
  if (id >= 150200 && id <= 150226) return true;
  if (id >= 151200 && id <= 151209) return true;
  constexpr std::array<int32_t, 6> menuItems = {150310, 150311, 150315, 150320, 150330, 150333};
  return std::ranges::find(menuItems, id) != menuItems.end();
}

// The span points into the constant table, so it stays valid and nothing is copied. A row number
// outside 0 to 29 gives an empty span.
std::span<const int32_t> CommandCategoryRow(int32_t row) {
  if (row < 0 || row >= CommandCategoryCount) return {};
  const auto& r = CategoryRows[size_t(row)];
  // The unused tail of a row is filled with zeros, so the first 0 marks its end, and a row written
  // as {} comes out empty. Row 1 uses all 65 places and has no 0; the search then yields the end
  // of the array and the whole row is returned.
  const auto end = std::ranges::find(r, 0);
  return {r.begin(), end};
}

std::string CommandCategoryName(int32_t row) {
  if (row < 0 || row >= CommandCategoryCount) return {};
  // Works on a copy, so the shared caption keeps its line break for those who show it on two
  // lines.
  std::string name(CommandBarCategories[size_t(row)]);
  std::ranges::replace(name, '\r', ' ');
  return name;
}

// Rows are searched from 0 upward, so row order decides for a command listed twice: 703 stands in
// rows 5 and 27 and answers 5. Reordering rows changes such answers.
int32_t CommandCategoryOf(int32_t id) {
  for (int32_t row = 0; row < CommandCategoryCount; ++row) {
    // The two calls give spans over the same table row, which is why their iterators may be
    // compared.
    if (std::ranges::find(CommandCategoryRow(row), id) != CommandCategoryRow(row).end()) return row;
  }
  return -1;
}

// Tests membership only; whether the Format Brush mode is on is left to the caller.
bool IsFormatBrushCommand(int32_t id) {
  return std::ranges::find(FormatBrushCommands, id) != FormatBrushCommands.end();
}

int32_t UnderlineKindOfCommand(int32_t id) {
  switch (id) {
    case 12160: return 1;
    case 12161: return 2;
    case 12162: return 3;
    case 12163: return 4;
    case 12164: return 7;
    case 12165: return 9;
    case 12166: return 11;
    case 12167: return 39;
    case 12168: return 43;
    // Serves 12169, and also any number that is no underline command, so the caller must check the
    // number first.
    default: return 27;
  }
}

}  // namespace tessarin
