// The property lists of the DOC writer: every format of the model as Word 97 sprms, for
// character runs, paragraphs, table rows, sections, style definitions and list levels. Only
// the values given are written; the callers decide what is a difference.
#include <algorithm>
#include <set>

#include "document/formats/doc/TWordWriter.h"
#include "document/model/ContentTags.h"
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "document/model/TPar.h"
#include "document/model/TSection.h"
#include "document/model/TTableRow.h"
#include "document/model/TagObjects.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "foundation/TTabManager.h"
#include "foundation/UndefValue.h"
#include "foundation/Units.h"

namespace tessarin {

namespace {

// Builds byte strings of Word properties, each a two-byte code followed by its operand, out of the
// format records of the document model. The list builders skip undefined values and return their
// string; model indexes become file numbers through tables of the writer that must be filled
// beforehand. A table row also draws on an extent worked out over its whole table and cached by
// the table's first paragraph, so the document and the written range have to stay unchanged
// meanwhile. A list that grows too long is moved to the data stream and replaced by a reference to
// it.
bool IsGiven(int32_t value) { return value != UndefValue; }

// The set top byte keeps the automatic colour apart from real black, which is 0; Cv masks real
// colours to 24 bits, so they cannot collide with it.
constexpr uint32_t AutoCv = 0xFF000000u;

// An undefined colour is written as automatic, the same as AutoColor.
uint32_t Cv(int32_t color) { return color == AutoColor || !IsGiven(color) ? AutoCv : uint32_t(color) & 0xFFFFFFu; }

int32_t WhiteIndex() { return 8; }

// The number of the nearest of the 16 standard colours, white passed over.
int32_t NearestNotWhite(int32_t color) { return NearestStdColorIndex(color, StdColor(WhiteIndex())); }

// The size is fixed at 4 + 4 + 2 = 10 bytes, and callers write 10, or 10 times a cell count, as
// the operand length before calling it. The foreground stays automatic and the pattern word 0, so
// only the background colour shows.
void PutShading10(std::string& out, int32_t background) {
  PutDocLe(out, AutoCv, 4);
  PutDocLe(out, Cv(background), 4);
  PutDocLe(out, 0, 2);
}

// Packs a border into 32 bits: the width in the low byte, the kind in the second and the standard
// colour number in the third. A colour outside the standard set is rounded here; RowList adds the
// exact one in a separate property.
uint32_t SprmBorder4(const TBorderRecord& border) {
  // NoBorder sets all the bits, which states that there is no border, while an undefined or zero
  // kind gives 0 and states nothing. The two must stay distinct.
  if (border.Kind == NoBorder) return 0xFFFFFFFFu;
  if (!IsGiven(border.Kind) || border.Kind == 0) return 0;
  const int32_t kind = border.Kind == 26 ? 14 : border.Kind == 27 ? 15 : border.Kind;
  // Twentieths of a point become eighths of a point: a width of 10 gives 10 * 8 / 20 = 4, half a
  // point. The clamp keeps a wide border from spilling into the kind byte.
  const uint32_t width = uint32_t(std::clamp(border.Width * 8 / 20, 0, 255));
  const uint32_t color = uint32_t(NearestStdColorIndex(border.Color));
  return width | uint32_t(kind & 0xFF) << 8 | (color & 0xFF) << 16;
}

}  // namespace

// A font outside the table, or one marked there with a negative number, falls back to file font 0,
// so a property can always be written.
int32_t TWordWriter::FontNumber(int32_t font) const {
  if (font >= 0 && size_t(font) < FFontNumbers.size() && FFontNumbers[size_t(font)] >= 0) return FFontNumbers[size_t(font)];
  return 0;
}

int32_t TWordWriter::StyleNumber(int32_t style) const {
  if (style >= 0 && size_t(style) < FStyleNumbers.size()) return FStyleNumbers[size_t(style)];
  return 0;
}

// Finds the list by address, since the numbers in FSettings.ListNumbers stand in the order of the
// document's lists. The result 0 means no list, which ParList writes as such.
int32_t TWordWriter::ListNumberOfRef(int32_t listRef) const {
  const TAutoList* list = FDoc.ListOfRef(listRef);
  if (!list) return 0;
  for (int32_t i = 0; i < FDoc.ListCount() && size_t(i) < FSettings.ListNumbers.size(); ++i)
    if (&FDoc.List(i) == list) return FSettings.ListNumbers[size_t(i)];
  return 0;
}

// Writes the given values in the order of the CharValue indexes. A nonzero noteMark puts one extra
// property in front, with 12 for the value 2 and 11 for the others; because Word applies
// properties in order, the run's own values come after it and win.
std::string TWordWriter::CharList(const TCharFormat& v, int32_t noteMark) const {
  std::string out;
  if (noteMark != 0) {
    PutDocSprm(out, 0x4A30);
    PutDocLe(out, noteMark == 2 ? 12 : 11, 2);
  }
  // Any nonzero value becomes 1, so the special operands 128 and 129, which refer to the style's
  // value, do not get out through these switches.
  const auto flag = [&](uint16_t code, int32_t value) {
    PutDocSprm(out, code);
    out += char(value != 0 ? 1 : 0);
  };
  for (int32_t k = 0; k < CharValue::Count; ++k) {
    const int32_t value = v[k];
    if (!IsGiven(value)) continue;
    switch (k) {
      case CharValue::Font:
        // The same font goes out under two codes, because Word keeps separate fonts for ASCII and
        // for other characters; with one code missing, part of the text could fall back to the
        // style's font.
        PutDocSprm(out, 0x4A4F);
        PutDocLe(out, uint32_t(FontNumber(value)), 2);
        PutDocSprm(out, 0x4A51);
        PutDocLe(out, uint32_t(FontNumber(value)), 2);
        break;
      case CharValue::Size:
        PutDocSprm(out, 0x4A43);
        // The size is in half points, so the limits 2 and 3276 are 1 and 1638 points.
        PutDocLe(out, uint32_t(std::clamp(value, 2, 3276)), 2);
        break;
      case CharValue::Bold: flag(0x0835, value); break;
      case CharValue::Italic: flag(0x0836, value); break;
      case CharValue::Strike: flag(0x0837, value); break;
      case CharValue::DoubleStrike: flag(0x2A53, value); break;
      case CharValue::Underline:
        PutDocSprm(out, 0x2A3E);
        out += char(value & 0xFF);
        break;
      case CharValue::UnderlineColor:
        PutDocSprm(out, 0x6877);
        PutDocLe(out, Cv(value), 4);
        break;
      // A character style leaves no trace in this list; what the run shows must come from the
      // other values.
      case CharValue::CharStyle: break;
      case CharValue::SmallCaps: flag(0x083A, value); break;
      case CharValue::AllCaps: flag(0x083B, value); break;
      case CharValue::Shadow: flag(0x0839, value); break;
      case CharValue::Outline: flag(0x0838, value); break;
      case CharValue::Emboss: flag(0x0858, value); break;
      case CharValue::Engrave: flag(0x0854, value); break;
      case CharValue::FontColor:
        // The nearest standard colour comes first and the exact colour after it. A reader that
        // knows both ends with the exact one, an older one keeps the approximation, so the order
        // matters.
        PutDocSprm(out, 0x2A42);
        out += char(value == AutoColor ? 0 : NearestStdColorIndex(value));
        PutDocSprm(out, 0x6870);
        PutDocLe(out, Cv(value), 4);
        break;
      case CharValue::Highlight: {
        if (value == AutoColor) {
          PutDocSprm(out, 0x2A0C);
          out += char(0);
          break;
        }
        // Highlighting can hold just the standard colours. An exact match is written by its
        // number; any other colour goes out as character shading. White takes that way too: it is
        // passed over in the search, so the colour found differs from the value.
        const int32_t index = NearestNotWhite(value);
        if (index > 0 && StdColor(index) == value) {
          PutDocSprm(out, 0x2A0C);
          out += char(index);
        } else {
          PutDocSprm(out, 0xCA71);
          out += char(10);
          PutShading10(out, value);
        }
        break;
      }
      case CharValue::Script:
        PutDocSprm(out, 0x2A48);
        out += char(std::clamp(value, 0, 2));
        break;
      case CharValue::Scale:
        PutDocSprm(out, 0x4852);
        PutDocLe(out, uint32_t(value), 2);
        break;
      case CharValue::Spacing:
        PutDocSprm(out, 0x8840);
        // A negative spacing survives as the low 16 bits in two's complement: -20 is written as
        // 0xFFEC.
        PutDocLe(out, uint32_t(value), 2);
        break;
      case CharValue::VerticalOffset:
        PutDocSprm(out, 0x4845);
        // The file counts this offset in half points, so a model value of 3 is written as 6 and -3
        // as the low 16 bits of -6.
        PutDocLe(out, uint32_t(value * 2), 2);
        break;
      case CharValue::Kerning:
        PutDocSprm(out, 0x484B);
        PutDocLe(out, uint32_t(value), 2);
        break;
      case CharValue::Language:
        PutDocSprm(out, 0x486D);
        // The language is repeated under a second code, so that a reader that knows either of them
        // gets it.
        PutDocLe(out, uint32_t(value), 2);
        PutDocSprm(out, 0x4873);
        PutDocLe(out, uint32_t(value), 2);
        break;
      default: break;
    }
  }
  return out;
}

// Serves paragraphs and style definitions alike. For a definition styleIndex is the style being
// defined, for a paragraph the style it uses; the choice changes what the tab stops are compared
// with and whether a zero list number is written. With withStyle the result starts with the
// two-byte style number, ahead of the first property.
std::string TWordWriter::ParList(const TParFormat& v, bool withStyle, bool withTabs, int32_t styleIndex,
                                 bool styleDefinition) const {
  std::string out;
  if (withStyle) PutDocLe(out, uint32_t(IsGiven(v[ParValue::Style]) ? StyleNumber(v[ParValue::Style]) : 0), 2);
  if (IsGiven(v[ParValue::ListLevel])) {
    // List levels run from 0 to 8; the list and its level precede the indents, so explicit indents
    // written by the loop below come later in the list.
    PutDocSprm(out, 0x260A);
    out += char(std::clamp(v[ParValue::ListLevel], 0, 8));
  }
  // A style without a list holds 0; only a paragraph that leaves its style's list says so.
  if (IsGiven(v[ParValue::AutoList]) && (v[ParValue::AutoList] != 0 || !styleDefinition)) {
    // A paragraph with list 0 gets the number 0 written out, which cancels the list its style
    // would bring. A reference that finds no list ends as 0 as well.
    const int32_t number = v[ParValue::AutoList] != 0 ? ListNumberOfRef(v[ParValue::AutoList]) : 0;
    PutDocSprm(out, 0x460B);
    PutDocLe(out, uint32_t(number), 2);
  }
  // Writes one value under two codes, the older property and its later counterpart, so that
  // readers of either kind see the same indent.
  const auto pair = [&](uint16_t a, uint16_t b, int32_t value, int32_t bytes) {
    PutDocSprm(out, a);
    PutDocLe(out, uint32_t(value), bytes);
    PutDocSprm(out, b);
    PutDocLe(out, uint32_t(value), bytes);
  };
  const auto one = [&](uint16_t code, int32_t value) {
    PutDocSprm(out, code);
    out += char(value);
  };
  const TStyleList& styles = FDoc.Styles();
  // A heading style implies its outline level, so for such a style, and for paragraphs in it, the
  // level is not written. An index outside the style list counts as no heading.
  const bool heading = styleIndex >= 0 && styleIndex < styles.Count() && styles.Style(styleIndex).IsHeading();
  for (int32_t k = 0; k < ParValue::Count; ++k) {
    const int32_t value = v[k];
    // The tab table goes on to its own case even when undefined; both branches there then leave
    // without writing anything.
    if (!IsGiven(value) && k != ParValue::TabTable) continue;
    switch (k) {
      case ParValue::FirstIndent: pair(0x8411, 0x8460, value, 2); break;
      case ParValue::LeftIndent: pair(0x840F, 0x845E, value, 2); break;
      case ParValue::LineSpacing:
        // The operand is two words, the distance and a flag for a multiple of single spacing. An
        // undefined flag counts as 1, so a value of 240 alone means single spacing.
        PutDocSprm(out, 0x6412);
        PutDocLe(out, uint32_t(value), 2);
        PutDocLe(out, uint32_t(IsGiven(v[ParValue::LineSpacingMultiple]) ? v[ParValue::LineSpacingMultiple] : 1), 2);
        break;
      case ParValue::RightIndent: pair(0x840E, 0x845D, value, 2); break;
      case ParValue::Alignment:
        one(0x2403, std::clamp(value, 0, 3));
        one(0x2461, std::clamp(value, 0, 3));
        break;
      case ParValue::KeepWithNext: one(0x2406, value != 0); break;
      case ParValue::KeepTogether: one(0x2405, value != 0); break;
      case ParValue::PageBreakBefore: one(0x2407, value != 0); break;
      case ParValue::WidowControl: one(0x2431, value != 0); break;
      case ParValue::NoHyphenation: one(0x242A, value != 0); break;
      case ParValue::SpaceBefore:
      case ParValue::SpaceAfter: {
        const bool before = k == ParValue::SpaceBefore;
        PutDocSprm(out, before ? 0xA413 : 0xA414);
        // The value -20 stands for automatic spacing: it is written as 280 with the automatic flag
        // 1. Any other value, say 120, is written as it is with the flag 0, which also switches
        // off automatic spacing taken over from the style.
        PutDocLe(out, uint32_t(value == -20 ? 280 : value), 2);
        one(before ? 0x245B : 0x245C, value == -20 ? 1 : 0);
        break;
      }
      case ParValue::NoSpaceSameStyle: one(0x246D, value != 0); break;
      case ParValue::OutlineLevel:
        if (!heading) one(0x2640, std::clamp(value, 0, 9));
        break;
      case ParValue::TabTable: {
        if (!withTabs || !TabManagerExists()) break;
        const int32_t own = IsGiven(value) ? value : -1;
        // What the reader starts from: for a style its base's table, for a paragraph its
        // style's.
        std::vector<int32_t> deleted;
        std::vector<int32_t> added;
        const auto tableOf = [](int32_t index) -> const TTabTable* {
          return index >= 0 && index < TabManager().TableCount() ? &TabManager().Table(index) : nullptr;
        };
        const TTabTable* mine = tableOf(own);
        // A style definition deletes every position found in its chain of bases and then adds its
        // complete own table. That needs no comparison of stops, and the set lists a position
        // shared by several bases once.
        if (styleDefinition) {
          if (!IsGiven(value)) break;
          std::set<int32_t> seen;
          int32_t steps = 0;
          // The step count ends the walk even if the bases form a loop.
          for (int32_t at = styleIndex >= 0 && styleIndex < styles.Count() ? styles.Style(styleIndex).BaseIndex : -1;
               at >= 0 && at < styles.Count() && steps <= styles.Count(); at = styles.Style(at).BaseIndex, ++steps)
            if (const TTabTable* base = tableOf(styles.Style(at).ParFormat[ParValue::TabTable]))
              for (int32_t t : base->Tabs())
                if (seen.insert(TabPosition(t)).second) deleted.push_back(TabPosition(t));
          if (mine) added = mine->Tabs();
        } else {
          // A paragraph writes the difference from its style. With style stops at 720 and 1440 and
          // own stops at 720 and 2160, 1440 is deleted and 2160 added. Whole stops are compared,
          // so one that changes just its alignment or leader is deleted and added again at the
          // same position.
          const int32_t styleTabs = styleIndex >= 0 && size_t(styleIndex) < FStylePars.size()
                                        ? FStylePars[size_t(styleIndex)][ParValue::TabTable]
                                        : -1;
          const TTabTable* reference = tableOf(IsGiven(styleTabs) ? styleTabs : -1);
          if (!IsGiven(value) && !reference) break;
          if (!IsGiven(value)) break;
          if (reference)
            for (int32_t t : reference->Tabs())
              if (!mine || std::find(mine->Tabs().begin(), mine->Tabs().end(), t) == mine->Tabs().end())
                deleted.push_back(TabPosition(t));
          if (mine)
            for (int32_t t : mine->Tabs())
              if (!reference || std::find(reference->Tabs().begin(), reference->Tabs().end(), t) == reference->Tabs().end())
                added.push_back(t);
        }
        if (deleted.empty() && added.empty()) break;
        // With at most 50 entries each way the operand takes 1 + 100 + 1 + 100 + 50 = 252 bytes,
        // which fits the single length byte written below. Raising the limit would break that.
        deleted.resize(std::min<size_t>(deleted.size(), 50));
        added.resize(std::min<size_t>(added.size(), 50));
        std::string operand;
        operand += char(deleted.size());
        for (int32_t p : deleted) PutDocLe(operand, uint32_t(p), 2);
        operand += char(added.size());
        for (int32_t t : added) PutDocLe(operand, uint32_t(TabPosition(t)), 2);
        for (int32_t t : added) {
          const TTabStopInfo info = UnpackTabStop(t);
          // The kind takes the low three bits and the leader the next three: kind 2 with leader 1
          // gives 2 + 8 = 10. These bytes must follow in the order of the added positions.
          operand += char((info.Kind & 7) | (info.Leader & 7) << 3);
        }
        PutDocSprm(out, 0xC60D);
        out += char(std::min<size_t>(operand.size(), 255));
        out += operand;
        break;
      }
      case ParValue::Table:
        if (value != 0) one(0x2416, 1);
        break;
      default: break;
    }
  }
  return out;
}

namespace {

// Where the row's text starts: its left edge and its first cell's left padding, the row's own
// padding when the cell has none.
int32_t RowTextIndent(const TRowFormat& row) {
  // A row without cells has no first cell to ask, so the row's own padding is used. With a left
  // edge of -108 and a padding of 108 the text starts at 0.
  const TCellRecord* first = row.ValidCellCount() > 0 ? &row.Cells[0] : nullptr;
  return row.LeftEdge + (first && IsGiven(first->MarginLeft) ? first->MarginLeft : row.MarginLeft);
}

}  // namespace

// Finds the table around a row by walking over neighbouring table paragraphs, then collects the
// row count and leftmost text start of the part inside the written range. All rows of a table
// share one cached result; an invalid paragraph gives an empty extent.
TWordWriter::TTableExtent TWordWriter::TableExtent(int32_t rowEndPar) const {
  TTableExtent extent;
  if (rowEndPar < 0 || rowEndPar >= FDoc.ParCount()) return extent;
  const auto inTable = [this](int32_t par) { return FDoc.Par(par).Format()[ParValue::Table] != 0; };
  int32_t first = rowEndPar;
  while (first > 0 && inTable(first - 1)) --first;
  // The lookup comes before the forward walk and the content scan, so those are done once per
  // table and not once per row.
  if (const auto known = FTableExtents.find(first); known != FTableExtents.end()) return known->second;
  int32_t last = rowEndPar;
  while (last + 1 < FDoc.ParCount() && inTable(last + 1)) ++last;
  const TDocRange& range = FSettings.Range;
  // A range that stops at offset 0 of a later paragraph holds nothing of it: from paragraph 3 to
  // offset 0 of paragraph 7, the last one written is 6.
  const int32_t rangeLast =
      range.Finish.Offset == 0 && range.Finish.Par > range.Start.Par ? range.Finish.Par - 1 : range.Finish.Par;
  extent.WholeInRange = (range.Start.Par < first || (range.Start.Par == first && range.Start.Offset <= 0)) &&
                        (range.Finish.Par > last || (range.Finish.Par == last && range.Finish.Offset >= FDoc.Par(last).Length()));
  for (int32_t p = std::max(first, range.Start.Par); p <= std::min(last, rangeLast); ++p) {
    const TMemory& content = FDoc.Par(p).Content();
    const uint8_t* d = content.Data();
    // Content alternates between text runs and tags of TagSize bytes that start with a zero byte.
    // Text is skipped as a run; a tag cut off at the end stops the loop before it is read.
    for (int32_t i = 0; i + TagSize <= content.Count();) {
      if (d[i] != 0) {
        i = TextRunEnd(d, i, content.Count());
        continue;
      }
      if (TagKind(d + i) == TagKinds::RowEnd)
        if (const TTableRow* row = TagObject<TTableRow>(TagValue(d + i))) {
          const int32_t indent = RowTextIndent(row->Format);
          // The first row sets the indent and the later ones can only lower it; starting from a
          // plain 0 would hide a table whose rows all begin further right.
          extent.TextIndent = extent.Rows == 0 ? indent : std::min(extent.TextIndent, indent);
          ++extent.Rows;
        }
      i += TagSize;
    }
  }
  FTableExtents[first] = extent;
  return extent;
}

// Describes one row as table properties, beginning with the mark of a row end paragraph. If the
// range cuts through the row, a trimmed copy with just the written cells is described. A negative
// rowEndPar skips the trimming and takes the row whole.
std::string TWordWriter::RowList(const TTableRow& row, int32_t rowEndPar) const {
  const TRowFormat& whole = row.Format;
  // The cells of the row that the range holds, their edges moved left by the cells left out.
  int32_t firstCell = 0;
  int32_t lastCell = whole.ValidCellCount() - 1;
  bool wholeRow = true;
  if (rowEndPar >= 0 && rowEndPar < FDoc.ParCount() && lastCell >= 0) {
    const auto endsWithCell = [&](int32_t par) {
      const TPar& p = FDoc.Par(par);
      return p.Length() > 0 && p.Plain().Data()[p.Length() - 1] == PlainCode::CellEnd;
    };
    // Walks back to the row's first paragraph, stopping at the end mark of the row above or at the
    // edge of the table.
    int32_t rowStart = rowEndPar;
    while (rowStart > 0 && FDoc.Par(rowStart - 1).Format()[ParValue::Table] != 0) {
      const TPar& previous = FDoc.Par(rowStart - 1);
      if (previous.Length() > 0 && previous.Plain().Data()[previous.Length() - 1] == PlainCode::RowEnd) break;
      --rowStart;
    }
    // Counts cell ends before a paragraph, not paragraphs, so a cell of three paragraphs counts
    // once. The callers limit the result to the last cell, because the count at the row end
    // paragraph is one past it.
    const auto cellOf = [&](int32_t par) {
      int32_t cell = 0;
      for (int32_t p = rowStart; p < par; ++p)
        if (endsWithCell(p)) ++cell;
      return cell;
    };
    const TDocRange& range = FSettings.Range;
    const int32_t rangeFirst = std::max(range.Start.Par, 0);
    const int32_t rangeLast =
        range.Finish.Offset == 0 && range.Finish.Par > range.Start.Par ? range.Finish.Par - 1 : range.Finish.Par;
    if (rangeFirst > rowStart) firstCell = std::min(cellOf(rangeFirst), lastCell);
    if (rangeLast < rowEndPar) lastCell = std::min(cellOf(rangeLast), lastCell);
    wholeRow = firstCell == 0 && lastCell == whole.ValidCellCount() - 1;
  }
  TRowFormat f = whole;
  if (!wholeRow) {
    // Right edges are positions, not widths, so leaving out cells moves the rest. With a left edge
    // of 0, edges at 1000, 2500 and 4000 and the first cell left out, the shift is 1000 and the
    // others end at 1500 and 3000.
    const int32_t shift = firstCell > 0 ? whole.Cells[size_t(firstCell - 1)].RightEdge - whole.LeftEdge : 0;
    f.CellCount = std::max(lastCell - firstCell + 1, 0);
    for (int32_t i = 0; i < f.CellCount; ++i) {
      f.Cells[size_t(i)] = whole.Cells[size_t(firstCell + i)];
      f.Cells[size_t(i)].RightEdge -= shift;
    }
  }
  const int32_t n = f.ValidCellCount();
  std::string out;
  PutDocSprm(out, 0x2417);
  out += char(1);
  PutDocSprm(out, 0x9602);
  PutDocLe(out, uint32_t(f.MarginLeft), 2);
  // Cells: the file orders borders top, left, bottom, right.
  static constexpr int32_t sides[4] = {BorderSide::Top, BorderSide::Left, BorderSide::Bottom, BorderSide::Right};
  PutDocSprm(out, 0xD608);
  // What follows is the cell count, n + 1 edges and 20 bytes per cell, 22 * n + 3 bytes in all;
  // this property's length word counts one more. For two cells 47 bytes follow and 48 is written.
  PutDocLe(out, uint32_t(22 * n + 4), 2);
  out += char(n);
  PutDocLe(out, uint32_t(f.LeftEdge), 2);
  for (int32_t i = 0; i < n; ++i) PutDocLe(out, uint32_t(f.Cells[size_t(i)].RightEdge), 2);
  bool shaded = false, special = false, colors = false;
  int32_t lastShaded = -1;
  for (int32_t i = 0; i < n; ++i) {
    const TCellRecord& cell = f.Cells[size_t(i)];
    // The vertical alignment starts at bit 7, above the two merge bits: alignment 1 in the first
    // cell of a vertical merge gives 128 + 64 = 192.
    const uint32_t flags = uint32_t(cell.VAlign) * 128 + uint32_t(cell.VMergeFirst) * 64 + uint32_t(cell.VMerged) * 32;
    PutDocLe(out, flags, 2);
    PutDocLe(out, 0, 2);
    for (int32_t side : sides) {
      const TBorderRecord& border = cell.Borders[size_t(side)];
      PutDocLe(out, SprmBorder4(border), 4);
      // The loop also notes what the compact border form loses, the kinds 26 and 27 and
      // nonstandard colours; the extra properties further down are written when one was met.
      if (border.Kind == 26 || border.Kind == 27) special = true;
      if (IsGiven(border.Kind) && border.Kind != NoBorder && border.Kind != 0 && IsNonStandardColor(border.Color)) colors = true;
    }
    if (cell.Shading != NoShading && IsGiven(cell.Shading)) {
      shaded = true;
      lastShaded = i;
    }
  }
  PutDocSprm(out, 0x9407);
  PutDocLe(out, uint32_t(f.Height), 2);
  const TTableExtent table = TableExtent(rowEndPar);
  // A table's width belongs to the whole table: a part of it has no width of its own.
  if (f.PreferredWidth > 0 && table.WholeInRange) {
    PutDocSprm(out, 0xF614);
    out += char(2);
    PutDocLe(out, uint32_t(f.PreferredWidth), 2);
  }
  if (f.KeepTogether) {
    PutDocSprm(out, 0x3403);
    out += char(1);
  }
  if (f.HeaderRow) {
    PutDocSprm(out, 0x3404);
    out += char(1);
  }
  PutDocSprm(out, 0x5400);
  PutDocLe(out, uint32_t(f.Alignment), 2);
  PutDocSprm(out, 0x548A);
  PutDocLe(out, uint32_t(f.Alignment), 2);
  if (shaded) {
    PutDocSprm(out, 0xD609);
    // Each cell takes two bytes up to the last shaded one. Unshaded cells before it need a zero
    // entry, since the position in the operand names the cell.
    out += char(2 * (lastShaded + 1));
    for (int32_t i = 0; i <= lastShaded; ++i) {
      const int32_t shading = f.Cells[size_t(i)].Shading;
      const int32_t index = shading == NoShading || !IsGiven(shading) ? 0 : NearestNotWhite(shading);
      // The background number sits above the five foreground bits, so colour 6 is written as 6 *
      // 32 = 192.
      PutDocLe(out, uint32_t(index) * 32, 2);
    }
  }
  if (f.Shading != NoShading && IsGiven(f.Shading)) {
    PutDocSprm(out, 0xD660);
    out += char(10);
    PutShading10(out, f.Shading);
  }
  for (int32_t i = 0; i < n; ++i) {
    const TCellRecord& cell = f.Cells[size_t(i)];
    // Each given side gets a property of its own: the cell range i to i + 1 with its end excluded,
    // the side bit, the unit 3 for twips, and the width. A given 0 is written too, since it has to
    // override the row's default padding.
    const std::pair<int32_t, int32_t> paddings[4] = {{cell.MarginTop, 1}, {cell.MarginLeft, 2}, {cell.MarginBottom, 4}, {cell.MarginRight, 8}};
    for (const auto& [width, side] : paddings) {
      if (!IsGiven(width)) continue;
      PutDocSprm(out, 0xD632);
      out += char(6);
      out += char(i);
      out += char(i + 1);
      out += char(side);
      out += char(3);
      PutDocLe(out, uint32_t(width), 2);
    }
  }
  const std::pair<int32_t, int32_t> defaults[4] = {{f.MarginTop, 1}, {f.MarginLeft, 2}, {f.MarginBottom, 4}, {f.MarginRight, 8}};
  for (const auto& [width, side] : defaults) {
    if (width == 0 || !IsGiven(width)) continue;
    PutDocSprm(out, 0xD634);
    // The two-byte 6 does double duty: its low byte is the operand length and its zero high byte
    // the first cell of the range, which the next byte ends at 1. The six operand bytes are thus
    // 0, 1, side, 3 and the two of the width.
    PutDocLe(out, 6, 2);
    out += char(1);
    out += char(side);
    out += char(3);
    PutDocLe(out, uint32_t(width), 2);
  }
  {
    // One indent for the whole table: its text starts where that of its leftmost row does.
    PutDocSprm(out, 0xF661);
    out += char(3);
    // Without any counted row, as when rowEndPar is invalid, the row's own text start is used.
    PutDocLe(out, uint32_t(table.Rows > 0 ? table.TextIndent : RowTextIndent(f)), 2);
  }
  // One kind byte per side for each of the row's cells, in the same side order as the cell
  // records, so ordinary borders are repeated here beside the special ones.
  if (special) {
    PutDocSprm(out, 0xD662);
    out += char(4 * n);
    for (int32_t i = 0; i < n; ++i)
      for (int32_t side : sides) {
        const int32_t kind = f.Cells[size_t(i)].Borders[size_t(side)].Kind;
        out += char(IsGiven(kind) ? kind : 0);
      }
  }
  if (colors) {
    // Four consecutive codes, one for each side in the order of sides, carry one colour for each
    // cell. A single nonstandard colour is enough to bring out all four.
    for (int32_t s = 0; s < 4; ++s) {
      PutDocSprm(out, uint16_t(0xD61A + s));
      out += char(4 * n);
      for (int32_t i = 0; i < n; ++i) PutDocLe(out, Cv(f.Cells[size_t(i)].Borders[size_t(sides[s])].Color), 4);
    }
  }
  if (shaded) {
    // One operand holds the shadings of at most 25 cells; the cells after them keep the
    // standard colour nearest to theirs.
    const int32_t count = std::min(lastShaded + 1, 25);
    for (uint16_t code : {uint16_t(0xD612), uint16_t(0xD670)}) {
      PutDocSprm(out, code);
      out += char(10 * count);
      for (int32_t i = 0; i < count; ++i) PutShading10(out, f.Cells[size_t(i)].Shading);
    }
  }
  out += char(6);
  return out;
}

// Several settings are left out when they equal those of a fresh default section; the page size,
// margins, page number format and most of the note settings are written regardless. The section
// before is needed for the kind of break.
std::string TWordWriter::SectionList(const TSection& section, const TSection* previous) const {
  std::string out;
  TSection defaults(FDoc);
  defaults.SetDefaults();
  const TPageParams& page = section.PageParams;
  const auto word = [&](uint16_t code, int32_t value) {
    PutDocSprm(out, code);
    PutDocLe(out, uint32_t(value), 2);
  };
  const auto byte = [&](uint16_t code, int32_t value) {
    PutDocSprm(out, code);
    out += char(value);
  };
  if (page.Orientation == 1) byte(0x301D, 2);
  word(0xB01F, page.PageWidth);
  word(0xB020, page.PageHeight);
  word(0xB021, page.LeftMargin);
  word(0xB022, page.RightMargin);
  word(0x9023, page.TopMargin);
  word(0x9024, page.BottomMargin);
  if (page.HeaderDistance != defaults.PageParams.HeaderDistance) word(0xB017, page.HeaderDistance);
  if (page.FooterDistance != defaults.PageParams.FooterDistance) word(0xB018, page.FooterDistance);
  if (page.DifferentFirstPage) byte(0x300A, 1);
  if (page.SuppressEndnotes) byte(0x3012, 0);
  const TColumnSettings& columns = section.Format;
  const int32_t count = std::clamp(columns.ColumnCount, 1, MaxColumns);
  // The file stores the number of columns less one, so three columns are written as 2.
  if (count != std::max(defaults.Format.ColumnCount, 1)) word(0x500B, count - 1);
  // The model keeps the break kind with the section that ends, the file with the one that begins,
  // hence the look at the previous section; the first section uses its own. Kinds 0, 1 and 2
  // become 0, 2 and 3, others 4.
  const int32_t kind = (previous ? *previous : section).Format.SectionBreakKind;
  if (kind != defaults.Format.SectionBreakKind) byte(0x3009, kind == 0 ? 0 : kind == 1 ? 2 : kind == 2 ? 3 : 4);
  if (count > 1) {
    if (columns.EqualWidth != defaults.Format.EqualWidth) byte(0x3005, columns.EqualWidth != 0);
    if (columns.Spacing != defaults.Format.Spacing) word(0x900C, columns.Spacing);
    // Columns of unequal width are described one by one, each width and spacing preceded by the
    // column's number. The clamp of the count to MaxColumns keeps the index inside the array.
    if (!columns.EqualWidth)
      for (int32_t i = 0; i < count; ++i) {
        const TColumnBounds bounds = columns.Columns[size_t(i)];
        PutDocSprm(out, 0xF203);
        out += char(i);
        PutDocLe(out, uint32_t(bounds.Width), 2);
        PutDocSprm(out, 0xF204);
        out += char(i);
        PutDocLe(out, uint32_t(bounds.Spacing), 2);
      }
    if (columns.LineBetween != defaults.Format.LineBetween) byte(0x3019, columns.LineBetween != 0);
  }
  const int32_t format = section.PageNumberFormat;
  // The numbering formats run in opposite order: 1 to 4 become 4 to 1, and anything else becomes
  // 0.
  byte(0x300E, format >= 1 && format <= 4 ? 5 - format : 0);
  // A start of -1 means that numbering continues from the section before; otherwise the restart
  // flag is needed along with the number.
  if (section.PageNumberStart != -1) {
    byte(0x3011, 1);
    word(0x501C, section.PageNumberStart);
  }
  byte(0x303B, section.Footnotes.Position);
  word(0x5040, section.Footnotes.NumberFormat);
  word(0x503F, section.Footnotes.StartNumber);
  byte(0x303C, section.Footnotes.Restart);
  word(0x5042, section.Endnotes.NumberFormat);
  word(0x5041, section.Endnotes.StartNumber);
  byte(0x303E, section.Endnotes.Restart);
  return out;
}

// Expects a list that starts with a two-byte style number, which stays in place while the rest
// moves to the data stream. Shorter lists come back unchanged.
std::string TWordWriter::HugeChecked(std::string list) {
  if (list.size() < HugeListSize) return list;
  const std::string body = list.substr(2);
  uint32_t offset = 0;
  // Equal bodies share one copy in the data stream, so a long table of like rows does not repeat
  // them.
  const auto found = FHugeLists.find(body);
  if (found != FHugeLists.end()) {
    offset = found->second;
  } else {
    // The offset is taken before anything is appended, so it points at the length word in front of
    // the body.
    offset = uint32_t(FData.size());
    PutDocLe(FData, uint32_t(body.size()), 2);
    FData += body;
    FHugeLists.emplace(body, offset);
  }
  std::string out = list.substr(0, 2);
  PutDocSprm(out, 0x6646);
  PutDocLe(out, offset, 4);
  return out;
}

}  // namespace tessarin
