// Table rows: the row and cell definitions (\trowd, \cellx and their words), borders, and the
// cell and row ends that put the definitions into the text. A file's cell ends and cell
// definitions need not agree; the row end makes them agree before the row is kept.
#include <algorithm>
#include <string_view>

#include "document/io/ReaderServices.h"
#include "document/io/rtf/RtfReader.h"
#include "document/io/TLoadContext.h"
#include "document/model/ContentTags.h"
#include "document/model/TDoc.h"
#include "document/model/TPar.h"

namespace tessarin {

namespace {

using K = TRtfKeyword;

constexpr int32_t MaxTwips = 31680;
// A cell the file ended without defining it gets this width.
constexpr int32_t DefaultCellWidth = 720;
// The width kind in which \trwWidth is a width in twips.
constexpr int32_t WidthInTwips = 2;
constexpr int32_t MaxShade = 10000;

int32_t BorderKindOfWord(K word) {
  switch (word) {
    case K::brdrs: return 1;
    case K::brdrth: return 2;
    case K::brdrdb: return 3;
    case K::brdrhair: return 5;
    case K::brdrdot: return 6;
    case K::brdrdash: return 7;
    case K::brdrdashd: return 8;
    case K::brdrdashdd: return 9;
    case K::brdrtriple: return 10;
    case K::brdrtnthsg: return 11;
    case K::brdrthtnsg: return 12;
    case K::brdrtnthtnsg: return 13;
    case K::brdrtnthmg: return 14;
    case K::brdrthtnmg: return 15;
    case K::brdrtnthtnmg: return 16;
    case K::brdrtnthlg: return 17;
    case K::brdrthtnlg: return 18;
    case K::brdrtnthtnlg: return 19;
    case K::brdrwavy: return 20;
    case K::brdrwavydb: return 21;
    case K::brdrdashsm: return 22;
    case K::brdrdashdotstr: return 23;
    case K::brdremboss: return 24;
    case K::brdrengrave: return 25;
    case K::brdroutset: return 26;
    case K::brdrinset: return 27;
    case K::brdrnone: return NoBorder;
    default: return -1;
  }
}

// A row as \trowd starts it: nothing set, borders and background automatic.
void ResetRow(TRowFormat& format) {
  format = TRowFormat{};
  for (TBorderRecord& border : format.TableBorders) border.Color = AutoColor;
  format.Shading = NoShading;
}

// The background a cell or row shows: the file's own background colour, or else the pattern
// colour (black when automatic) laid over white at the shading percentage. Without either the
// background stays automatic.
int32_t ShownBackground(int32_t background, int32_t pattern, int32_t shade) {
  if (background != AutoColor || shade <= 0) return background;
  const uint32_t over = pattern == AutoColor ? 0u : uint32_t(pattern);
  int32_t shown = 0;
  for (int32_t shift = 0; shift < 24; shift += 8) {
    const int32_t channel = int32_t((over >> shift) & 0xFF);
    shown |= ((255 * (MaxShade - shade) + channel * shade + MaxShade / 2) / MaxShade) << shift;
  }
  return shown;
}

bool IsWord(const TRtfToken& token, std::string_view word) {
  return token.LetterCount == word.size() && std::string_view(token.Start, token.LetterCount) == word;
}

}  // namespace

TRtfReader::TRowState TRtfReader::NewRowState() const {
  TRowState state;
  state.Row = std::make_unique<TTableRow>();
  ResetRow(state.Row->Format);
  ResetCellProps(state.Cell);
  return state;
}

void TRtfReader::ClearBorderTargets() {
  FBorderWidth = nullptr;
  FBorderKind = nullptr;
  FBorderColor = nullptr;
}

bool TRtfReader::ApplyRowWord(const TRtfToken& token, int32_t index) {
  const K word = K(index);
  const int32_t n = RtfParamValue(token);
  TRowFormat& row = FRowState.Row->Format;
  TCellRecord& cell = FRowState.Cell;
  const auto pointAt = [this](TBorderRecord& border) {
    FBorderWidth = &border.Width;
    FBorderKind = &border.Kind;
    FBorderColor = &border.Color;
  };
  const auto padding = [n](int32_t& target) { target = std::clamp(n, 0, MaxTwips); };
  // Takes the word and gives the background shown; a percentage out of range is not taken.
  const auto shading = [this, n](TShadingWords& words, bool background, bool pattern) {
    if (background) words.Background = ColorOfIndex(n);
    else if (pattern) words.Pattern = ColorOfIndex(n);
    else if (n >= 0 && n <= MaxShade) words.Shade = n;
    return ShownBackground(words.Background, words.Pattern, words.Shade);
  };
  switch (word) {
    case K::trowd:
      ResetRow(row);
      FRowState.RowShading = {};
      FRowWidthKind = 0;
      ClearBorderTargets();
      return true;
    case K::trleft: row.LeftEdge = std::clamp(n, -MaxTwips, MaxTwips); return true;
    case K::trrh: row.Height = std::clamp(n, -MaxTwips, MaxTwips); return true;
    case K::trgaph:
      row.MarginLeft = std::clamp(n, 0, MaxTwips);
      row.MarginRight = row.MarginLeft;
      return true;
    case K::trpaddl: padding(row.MarginLeft); return true;
    case K::trpaddt: padding(row.MarginTop); return true;
    case K::trpaddr: padding(row.MarginRight); return true;
    case K::trpaddb: padding(row.MarginBottom); return true;
    case K::trql: row.Alignment = 0; return true;
    case K::trqc: row.Alignment = 1; return true;
    case K::trqr: row.Alignment = 2; return true;
    case K::trkeep: row.KeepTogether = 1; return true;
    case K::trhdr: row.HeaderRow = 1; return true;
    case K::trftswidth: FRowWidthKind = n; return true;
    case K::trwwidth: row.PreferredWidth = FRowWidthKind == WidthInTwips ? n : 0; return true;
    case K::trcbpat:
    case K::trcfpat:
    case K::trshdng:
      row.Shading = shading(FRowState.RowShading, word == K::trcbpat, word == K::trcfpat);
      return true;
    case K::clcbpat:
    case K::clcfpat:
    case K::clshdng:
      cell.Shading = shading(FRowState.CellShading, word == K::clcbpat, word == K::clcfpat);
      return true;
    case K::trbrdrl: pointAt(row.TableBorders[0]); return true;
    case K::trbrdrt: pointAt(row.TableBorders[1]); return true;
    case K::trbrdrr: pointAt(row.TableBorders[2]); return true;
    case K::trbrdrb: pointAt(row.TableBorders[3]); return true;
    case K::trbrdrh: pointAt(row.TableBorders[4]); return true;
    case K::trbrdrv: pointAt(row.TableBorders[5]); return true;
    case K::clbrdrl: pointAt(cell.Borders[BorderSide::Left]); return true;
    case K::clbrdrt: pointAt(cell.Borders[BorderSide::Top]); return true;
    case K::clbrdrr: pointAt(cell.Borders[BorderSide::Right]); return true;
    case K::clbrdrb: pointAt(cell.Borders[BorderSide::Bottom]); return true;
    case K::brdrw:
      // Half of a border's width goes into the cells' insets on either side; a width from a
      // damaged file must not carry their sums past the integer range.
      if (FBorderWidth) *FBorderWidth = std::clamp(n, 0, MaxTwips);
      FBorderWidth = nullptr;
      return true;
    case K::brdrcf:
      if (FBorderColor) *FBorderColor = ColorOfIndex(n);
      FBorderColor = nullptr;
      return true;
    case K::clpadl: padding(cell.MarginLeft); return true;
    case K::clpadt: padding(cell.MarginTop); return true;
    case K::clpadr: padding(cell.MarginRight); return true;
    case K::clpadb: padding(cell.MarginBottom); return true;
    case K::clvertalt: cell.VAlign = 0; return true;
    case K::clvertalc: cell.VAlign = 1; return true;
    case K::clvertalb: cell.VAlign = 2; return true;
    case K::clvmgf:
      cell.VMergeFirst = 1;
      cell.VMerged = 1;
      return true;
    case K::clvmrg: cell.VMerged = 1; return true;
    case K::clrltvwdth: cell.RelativeWidth = 1; return true;
    case K::cellx:
      if (row.CellCount >= 0 && row.CellCount < MaxTableCells) {
        cell.RightEdge = std::min(n, MaxTwips);
        row.Cells[size_t(row.CellCount++)] = cell;
        ResetCellProps(cell);
        FRowState.CellShading = {};
      }
      ClearBorderTargets();
      return true;
    default: {
      const int32_t kind = BorderKindOfWord(word);
      if (kind < 0) return false;
      if (FBorderKind) *FBorderKind = kind;
      FBorderKind = nullptr;
      return true;
    }
  }
}

void TRtfReader::EndCell() {
  // A row holds at most so many cells; text beyond them stays in plain paragraphs.
  if (FRowState.CellEnds >= MaxTableCells) {
    EndParagraph(PlainCode::ParEnd);
    return;
  }
  ++FRowState.CellEnds;
  EndParagraphWith(TagKinds::CellEnd, 0, PlainCode::CellEnd);
}

void TRtfReader::EndRow() {
  TRowFormat& format = FRowState.Row->Format;
  const int32_t defined = format.ValidCellCount();
  while (FRowState.CellEnds < defined) {
    ++FRowState.CellEnds;
    EndParagraphWith(TagKinds::CellEnd, 0, PlainCode::CellEnd);
  }
  // Cells the file ended without defining them follow each other at a standard width.
  while (format.CellCount < FRowState.CellEnds) {
    const int32_t count = format.CellCount;
    const int32_t previous = count > 0 ? format.Cells[size_t(count - 1)].RightEdge : format.LeftEdge;
    TCellRecord& added = format.Cells[size_t(count)];
    ResetCellProps(added);
    added.RightEdge = previous + DefaultCellWidth;
    format.CellCount = count + 1;
  }
  TDoc& doc = FContext.Doc;
  TTableRow& finished = doc.AddTableRow(std::move(FRowState.Row));
  // Rows keep the definition of the row before them until \trowd.
  FRowState.Row = std::make_unique<TTableRow>();
  FRowState.Row->Format = finished.Format;
  FRowState.CellEnds = 0;
  ClearBorderTargets();
  EndParagraphWith(TagKinds::RowEnd, finished.TagRef(), PlainCode::RowEnd);
}

void TRtfReader::ApplyNestedTableWord(const TRtfToken& token) {
  if (IsWord(token, "nestcell") && !HasFlag(RtfReaderFlag::InFieldInstruction) && !SkippingText())
    EndParagraph(PlainCode::ParEnd);
}

bool TRtfReader::IsNoNestedTablesGroup(const TRtfToken& token) { return IsWord(token, "nonesttables"); }

}  // namespace tessarin
