/*
 * Wraps a marked-up string into rows and maps a point back to the link it hits. FormatText lays
 * out the rows, sets room aside for a scroll bar when needed and collects the links. HitTest
 * relies on those results, so Data and Measure must be set before FormatText, and a change to Data
 * needs a new run. Rows and links both refer to byte indexes in Data, which is how a hit character
 * finds its link.
 */
#include "controls/HyperBoxLayout.h"

#include <algorithm>

namespace tessarin {

// Id 7 with the caption Help gives the bytes 1, 2, '7', 3, Help, 1. A code 1 or 5 inside the
// caption would end the link early.
std::string MakeHyperBoxLink(int32_t id, std::string_view caption) {
  std::string link;
  link += char(HyperCode::Link);
  link += char(HyperCode::IdStart);
  link += std::to_string(id);
  link += char(HyperCode::IdEnd);
  link += caption;
  link += char(HyperCode::Link);
  return link;
}

namespace {

int32_t IndentWidth(const THyperBoxState& state) { return state.Indent1 ? 12 : state.Indent2 ? 22 : 0; }

}  // namespace

// Reads the decimal number from `index` up to the closing code and leaves `index` on the code.
int32_t THyperBoxLayout::ReadNumber(int32_t& index, uint8_t close) const {
  // 64 bits hold the product before it is capped at INT32_MAX. Characters other than digits are
  // skipped, no digits give 0, and a missing closing code reads to the end of Data.
  int64_t value = 0;
  bool negative = false;
  const int32_t n = int32_t(Data.size());
  for (; index < n && uint8_t(Data[size_t(index)]) != close; ++index) {
    const char c = Data[size_t(index)];
    if (c == '-' && value == 0) negative = true;
    if (c >= '0' && c <= '9' && value < INT32_MAX) value = std::min<int64_t>(value * 10 + (c - '0'), INT32_MAX);
  }
  return int32_t(negative ? -value : value);
}

// Returns the index where the next row starts, which is past start whenever start is inside Data,
// so LayRows ends. Widths gets one entry for each byte taken, markup included, as HitTest adds a
// position in it to row.Start.
int32_t THyperBoxLayout::LayRow(int32_t start, int32_t available, THyperBoxState& state, THyperBoxLine& row) const {
  const int32_t n = int32_t(Data.size());
  row = THyperBoxLine{};
  row.Start = start;
  row.State = state;
  row.Width = IndentWidth(state);
  // Until something visible or a link has come, indent, centring and background codes still shape
  // this row; afterwards they leave row.State as it is.
  bool content = false;
  struct {
    int32_t index = -1, width = 0;
    size_t widths = 0;
    THyperBoxState state;
  } lastBreak;

  const auto zero = [&row](int32_t count) { row.Widths.insert(row.Widths.end(), size_t(count), 0); };
  int32_t i = start;
  while (i < n) {
    const uint8_t c = uint8_t(Data[size_t(i)]);
    int32_t room = -1;  // -1: markup without room
    switch (c) {
      case HyperCode::Link:
      case HyperCode::PassiveLink:
        content = true;
        break;
      case HyperCode::IdStart:
      case HyperCode::Hint: {
        const uint8_t close = c == HyperCode::IdStart ? HyperCode::IdEnd : HyperCode::Hint;
        int32_t j = i + 1;
        while (j < n && uint8_t(Data[size_t(j)]) != close) ++j;
        const int32_t end = std::min(j + 1, n);
        zero(end - i);
        i = end;
        continue;
      }
      case HyperCode::Expanded:
      case HyperCode::Collapsed:
      case HyperCode::Step:
        room = FoldRoom;
        break;
      case HyperCode::Unchecked:
      case HyperCode::Checked:
        room = CheckRoom;
        break;
      case HyperCode::Bold:
        state.Bold = !state.Bold;
        break;
      case HyperCode::LineEnd:
        zero(1);
        return i + 1;
      case HyperCode::TextColor:
      case HyperCode::BackColor: {
        int32_t j = i + 1;
        // Two codes with no number between them bring the default colour back.
        const bool hasNumber = j < n && uint8_t(Data[size_t(j)]) != c;
        const int32_t value = ReadNumber(j, c);
        const int32_t end = std::min(j + 1, n);
        if (c == HyperCode::TextColor) {
          state.TextColor = hasNumber ? value : TextColor;
        } else {
          state.BackColor = hasNumber ? value : BackColor;
          if (!content) row.State.BackColor = state.BackColor;
        }
        zero(end - i);
        i = end;
        continue;
      }
      case HyperCode::Grey:
        // Turning grey off restores the default colour, not the one before grey.
        state.TextColor = state.TextColor == GreyColor ? TextColor : GreyColor;
        break;
      case HyperCode::Rule:
        // A rule takes a row of its own: in mid-row it ends the row untaken and opens the next
        // one.
        if (i == start) {
          zero(1);
          return i + 1;
        }
        return i;
      case HyperCode::Indent1:
      case HyperCode::Indent2:
      case HyperCode::Centre: {
        bool& flag = c == HyperCode::Indent1 ? state.Indent1 : c == HyperCode::Indent2 ? state.Indent2 : state.Centred;
        flag = !flag;
        if (!content) {
          row.State.Indent1 = state.Indent1;
          row.State.Indent2 = state.Indent2;
          row.State.Centred = state.Centred;
          row.Width = IndentWidth(row.State);
          for (int32_t w : row.Widths) row.Width += w;
        }
        break;
      }
      case ' ':
        row.Widths.push_back(Measure(' ', state.Bold));
        row.Width += row.Widths.back();
        ++i;
        // A blank never wraps and may hang over the edge. The state is kept with it, since bold or
        // grey codes after the break are read again in the next row and would otherwise toggle
        // twice.
        lastBreak = {i, row.Width, row.Widths.size(), state};
        continue;
      default:
        // Code 160, the no-break space, is as wide as a blank but offers no break.
        room = c == HyperCode::Glyph || c == HyperCode::Swatch ? GlyphRoom : Measure(c == 160 ? ' ' : c, state.Bold);
        break;
    }
    if (room < 0) {
      zero(1);
      ++i;
      continue;
    }
    // A character with room: it fits, or the row ends (at the last blank when there is one).
    if (row.Width + room > available && i > start && !row.Widths.empty() &&
        std::any_of(row.Widths.begin(), row.Widths.end(), [](int32_t w) { return w > 0; })) {
      // Take "ab cd" at 10 a character with 45 available: d would reach 50, so the row is cut to 3
      // characters and width 30, and the next starts at c. Without a blank the word is split, and
      // a first character that is too wide is laid anyway.
      if (lastBreak.index > start) {
        row.Widths.resize(lastBreak.widths);
        row.Width = lastBreak.width;
        state = lastBreak.state;
        return lastBreak.index;
      }
      return i;
    }
    content = true;
    row.Widths.push_back(room);
    row.Width += room;
    ++i;
    if (c == HyperCode::Glyph || c == HyperCode::Swatch) {
      int32_t j = i;
      ReadNumber(j, c);
      const int32_t end = std::min(j + 1, n);
      zero(end - i);
      i = end;
    }
  }
  return i;
}

void THyperBoxLayout::LayRows(int32_t available) {
  FRows.clear();
  THyperBoxState state;
  state.TextColor = TextColor;
  state.BackColor = BackColor;
  const int32_t n = int32_t(Data.size());
  // The state runs on from row to row, so bold lasts until toggled. Text ending in LineEnd gets no
  // empty last row, and empty text has no rows.
  for (int32_t i = 0; i < n;) {
    THyperBoxLine row;
    const int32_t next = LayRow(i, available, state, row);
    row.Length = next - i;
    FRows.push_back(std::move(row));
    i = next;
  }
  FLayoutWidth = available;
}

void THyperBoxLayout::FormatText(int32_t width, int32_t& topLine) {
  LayRows(width - 16);
  const int32_t rows = int32_t(FRows.size());
  // For a width of 300 the first try has 284, the second 267 with a bar of 17. With 30 rows and 10
  // visible, topLine is at most 20.
  if (VisibleRows < rows) {
    LayRows(width - 16 - ScrollBarWidth);
    topLine = std::max(0, std::min(topLine, int32_t(FRows.size()) - VisibleRows));
  } else if (VisibleRows != Unlimited) {
    topLine = 0;
  }
  FWidest = 0;
  for (const THyperBoxLine& row : FRows) FWidest = std::max(FWidest, row.Width);
  CollectLinks();
}

void THyperBoxLayout::CollectLinks() {
  FLinks.clear();
  const int32_t n = int32_t(Data.size());
  bool open = false;
  THyperBoxHLink link;
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t c = uint8_t(Data[size_t(i)]);
    if (c != HyperCode::Link && c != HyperCode::PassiveLink) continue;
    // Either link code closes an open link; one that is never closed is not recorded.
    if (open) {
      link.Stop = i;
      FLinks.push_back(link);
      open = false;
      continue;
    }
    open = true;
    link = THyperBoxHLink{};
    link.Passive = c == HyperCode::PassiveLink;
    link.Start = i;
    int32_t j = i + 2;  // the code and its id opener
    int64_t id = 0;
    bool negative = false;
    // The text 12:5 gives Id 12 and Id2 5.
    for (; j < n && Data[size_t(j)] != ':' && uint8_t(Data[size_t(j)]) != HyperCode::IdEnd; ++j) {
      const char d = Data[size_t(j)];
      if (d == '-' && id == 0) negative = true;
      if (d >= '0' && d <= '9') id = std::min<int64_t>(id * 10 + (d - '0'), INT32_MAX);
    }
    link.Id = int32_t(negative ? -id : id);
    if (j < n && Data[size_t(j)] == ':') {
      ++j;
      link.Id2 = ReadNumber(j, HyperCode::IdEnd);
    }
    if (j + 1 < n && uint8_t(Data[size_t(j + 1)]) == HyperCode::Hint) {
      const size_t hintStart = size_t(j + 2);
      const size_t hintEnd = Data.find(char(HyperCode::Hint), hintStart);
      link.Hint = Data.substr(hintStart, (hintEnd == std::string::npos ? Data.size() : hintEnd) - hintStart);
      j = hintEnd == std::string::npos ? n : int32_t(hintEnd);
    }
    // The header is markup; the caption starts after it, so the closing search goes on from here.
    i = std::min(j, n - 1);
  }
}

const THyperBoxHLink* THyperBoxLayout::LinkAt(int32_t index) const {
  for (auto it = FLinks.rbegin(); it != FLinks.rend(); ++it)
    if (it->Start <= index && index < it->Stop) return &*it;
  return nullptr;
}

int32_t THyperBoxLayout::RowStartX(const THyperBoxLine& row) const {
  int32_t x = 8;
  if (row.State.Indent1) x += 12;
  if (row.State.Indent2) x += 22;
  if (row.State.Centred) x += (FLayoutWidth - row.Width) / 2;
  return x;
}

const THyperBoxHLink* THyperBoxLayout::HitTest(int32_t x, int32_t y, int32_t topLine) const {
  // Tested before the division, which would round small negative values up to row 0.
  if (LineHeight <= 0 || y < TopMargin) return nullptr;
  const int64_t row = (y - TopMargin) / LineHeight + int64_t(topLine);
  // 64 bits, as topLine plus Unlimited would overflow.
  const int64_t last = std::min<int64_t>(int64_t(topLine) + VisibleRows, int64_t(FRows.size()));
  if (row < 0 || row >= last) return nullptr;
  const THyperBoxLine& line = FRows[size_t(row)];
  const int32_t target = x - ScrollX;
  int32_t left = RowStartX(line);
  for (size_t k = 0; k < line.Widths.size(); ++k) {
    const int32_t w = line.Widths[k];
    if (w > 0 && target >= left && target < left + w) return LinkAt(line.Start + int32_t(k));
    left += w;
  }
  return nullptr;
}

}  // namespace tessarin
