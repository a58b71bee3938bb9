// HyperBoxLayout.h — the hyperlink text box's text: one 8-bit string with inline control codes
// for links, bold, colours, rules, fold marks, check boxes, glyphs and swatches, wrapped into
// rows for a width, its links collected, and the link under a point found. Measuring goes
// through a callback so that the layout is tested without fonts.
#pragma once
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin {

namespace HyperCode {
enum : uint8_t {
  Link = 1, IdStart = 2, IdEnd = 3, Hint = 4, PassiveLink = 5, Expanded = 6, Collapsed = 7, Unchecked = 8,
  Checked = 9, Step = 11, Bold = 12, LineEnd = 13, TextColor = 14, Grey = 15, BackColor = 16, Rule = 17,
  Glyph = 18, Swatch = 19, Indent1 = 20, Indent2 = 21, Centre = 22
};
}  // namespace HyperCode

// The link markup: code 1, code 2, the decimal id, code 3, the caption, code 1.
std::string MakeHyperBoxLink(int32_t id, std::string_view caption);

struct THyperBoxState {
  bool Bold = false;
  int32_t TextColor = 0;
  int32_t BackColor = 0;
  bool Indent1 = false, Indent2 = false, Centred = false;
  bool operator==(const THyperBoxState&) const = default;
};

struct THyperBoxLine {
  int32_t Start = 0;   // index of its first character in the text
  int32_t Length = 0;  // characters it takes, markup included
  std::vector<int32_t> Widths;  // the room of each character, 0 for markup
  int32_t Width = 0;   // pixels, indent included
  THyperBoxState State;  // at its start; its background is the row's
};

struct THyperBoxHLink {
  bool Passive = false;
  int32_t Start = 0;  // index of the opening code
  int32_t Stop = 0;   // index of the closing code
  int32_t Id = 0, Id2 = 0;
  std::string Hint;
};

class THyperBoxLayout {
public:
  // Width of an 8-bit character in the normal or bold face.
  using TMeasure = std::function<int32_t(uint8_t ch, bool bold)>;
  static constexpr int32_t Unlimited = INT32_MAX;

  std::string Data;
  TMeasure Measure;
  int32_t TextColor = 0;
  int32_t BackColor = 0xFFFFFF;
  int32_t GreyColor = 0xA0A0A0;
  int32_t FoldRoom = 13;    // ScaleUI(4) + 9
  int32_t CheckRoom = 18;   // ScaleUI(5) + 13
  int32_t GlyphRoom = 16;   // 16 pixels at the screen's dpi
  int32_t TopMargin = 4;
  int32_t LineHeight = 14;
  int32_t ScrollBarWidth = 17;
  int32_t VisibleRows = Unlimited;
  int32_t ScrollX = 0;

  // Lays the rows out for a box `width` wide (8 pixels of margin each side), with room for a
  // scroll bar when not all rows are visible; keeps topLine within the rows and collects the links.
  void FormatText(int32_t width, int32_t& topLine);
  // The rows for an available width, without the margins.
  void LayRows(int32_t available);
  void CollectLinks();

  const std::vector<THyperBoxLine>& Rows() const { return FRows; }
  const std::vector<THyperBoxHLink>& Links() const { return FLinks; }
  int32_t LayoutWidth() const { return FLayoutWidth; }
  int32_t WidestRow() const { return FWidest; }
  bool NeedsScrollBar() const { return VisibleRows < int32_t(FRows.size()); }

  // The link with Start <= index < Stop, the last such; nullptr.
  const THyperBoxHLink* LinkAt(int32_t index) const;
  // The link under a client point; nullptr.
  const THyperBoxHLink* HitTest(int32_t x, int32_t y, int32_t topLine) const;
  // Where a row's first character begins, indent and centring included.
  int32_t RowStartX(const THyperBoxLine& row) const;

private:
  int32_t LayRow(int32_t start, int32_t available, THyperBoxState& state, THyperBoxLine& row) const;
  int32_t ReadNumber(int32_t& index, uint8_t close) const;

  std::vector<THyperBoxLine> FRows;
  std::vector<THyperBoxHLink> FLinks;
  int32_t FLayoutWidth = 0;
  int32_t FWidest = 0;
};

}  // namespace tessarin
