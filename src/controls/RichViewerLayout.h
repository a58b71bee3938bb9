// RichViewerLayout.h — the rows of a short marked-up text: "^" and a code letter switch bold,
// italic, underline, strike-out and colour, or end a paragraph; the words wrap to a width.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace tessarin {

namespace ViewerColor {
enum : int32_t { Automatic = 5, Red = 6, Blue = 7, Green = 8, CornflowerBlue = 9, Fuchsia = 10 };
}  // namespace ViewerColor

// The COLORREF of a colour index other than Automatic.
uint32_t ViewerColorValue(int32_t colorIndex);

struct TViewerFormat {
  int32_t Bold = 0;
  int32_t Italic = 0;
  int32_t Underline = 0;
  int32_t StrikeOut = 0;
  int32_t Color = ViewerColor::Automatic;
  friend bool operator==(const TViewerFormat&, const TViewerFormat&) = default;
};

// Changes the format for a code letter; false for a letter that is no code (it changes nothing).
// "p" is a code but changes no format.
bool ApplyViewerCode(char16_t code, TViewerFormat& format, const TViewerFormat& defaultFormat);

// One row: where it starts in the text, how many characters it takes (markup pairs included),
// and the format in force at its start, so that it can be painted alone.
struct TMessageLine {
  TViewerFormat StartFormat;
  int32_t Start = 0;
  int32_t Length = 0;
  friend bool operator==(const TMessageLine&, const TMessageLine&) = default;
};

// The width of text in a format.
using TViewerMeasure = std::function<int32_t(const TViewerFormat&, std::u16string_view)>;

// Breaks the text into rows of at most `width` pixels. A word that does not fit moves to the next
// row; a word longer than a row stands alone on one, overflowing; a lone word separator (and a
// blank after it) hangs at the end of a full row rather than begin the next.
std::vector<TMessageLine> LayoutViewerText(std::u16string_view text, int32_t width, const TViewerFormat& defaultFormat,
                                           const TViewerMeasure& measure);

// The text without its markup, as a row shows it.
std::u16string ViewerPlainText(std::u16string_view text);

}  // namespace tessarin
