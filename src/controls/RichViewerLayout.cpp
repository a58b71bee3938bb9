/*
 * Breaks text with "^" codes into rows no wider than a given width, and also strips the codes or
 * applies them to a format. LayoutViewerText asks one TRowLayout for row after row, each starting
 * where the previous one ended, while a shared format carries bold, colour and the like across the
 * breaks. Within a row, characters gather as a pending word until a space, a code or the end of
 * the text, and PlaceWord then measures the word and decides whether the row goes on.
 */
#include "controls/RichViewerLayout.h"

#include <algorithm>
#include <string>

#include "document/layout/CharClasses.h"

namespace tessarin {

namespace {

// The class covers byte values only; without the range check the cast would turn U+0120 into a
// space.
bool IsSeparator(char16_t ch) { return ch < 256 && InClass(WordSeparators(), uint8_t(ch)); }

// Fills one row from `start`; the format carries over from the row before.
class TRowLayout {
public:
  TRowLayout(std::u16string_view text, int32_t width, const TViewerFormat& defaultFormat, const TViewerMeasure& measure,
             TViewerFormat& format)
      : FText(text), FWidth(width), FDefault(defaultFormat), FMeasure(measure), FFormat(format) {}

  TMessageLine Layout(int32_t start) {
    // Records the format in force before the row's own codes, so each row can be drawn without
    // replaying the earlier ones.
    FLine = TMessageLine{FFormat, start, 0};
    FX = 0;
    FPlaced = 0;
    FPending = 0;
    size_t pos = size_t(start);
    while (pos < FText.size()) {
      const char16_t ch = FText[pos];
      if (ch == u'^') {
        // The pending word must be placed before the code changes the format it is measured in. If
        // the row ends here, the code is left for the next row.
        if (FPending > 0 && PlaceWord()) return FLine;
        const bool hasCode = pos + 1 < FText.size();
        const char16_t code = hasCode ? FText[pos + 1] : 0;
        if (hasCode) ApplyViewerCode(code, FFormat, FDefault);
        // Codes count towards the row's length though they have no width, which keeps the rows
        // contiguous in the text. An unknown code takes two characters as well, a lone "^" at the
        // end one.
        FLine.Length += hasCode ? 2 : 1;
        pos += hasCode ? 2 : 1;
        if (code == u'p') return FLine;
        continue;
      }
      ++FPending;
      ++pos;
      if (ch == u' ') {
        // The result is ignored, so a space standing by itself does not end the row; the next word
        // decides that.
        PlaceWord();
      } else if (pos < FText.size() && FText[pos] == u' ') {
        // A word takes one following space with it, and that space counts in its width.
        ++FPending;
        ++pos;
        if (PlaceWord()) return FLine;
      }
    }
    if (FPending > 0) PlaceWord();
    return FLine;
  }

private:
  // Places the pending characters; true when the row ends here.
  bool PlaceWord() {
    // The pending characters are not yet in Length, so this is where they begin.
    const size_t at = size_t(FLine.Start + FLine.Length);
    const std::u16string_view word = FText.substr(at, size_t(FPending));
    const int32_t w = FMeasure(FFormat, word);
    const bool fits = FX + w <= FWidth;
    // With 10 pixels a character and width 50, "ab cd ef" places "ab " at 30; "cd " would reach
    // 60, so the row ends with length 3 and the next starts at "cd".
    if (!fits && FPlaced > 0) {
      // One separator, alone or with a space after it, may run past the edge, so that it does not
      // begin a row cut off from the word before it.
      const bool hanging = IsSeparator(word[0]) && (word.size() == 1 || (word.size() == 2 && word[1] == u' '));
      if (!hanging) return true;
    }
    FX += w;
    FPlaced += FPending;
    FLine.Length += FPending;
    FPending = 0;
    if (fits) return false;
    const size_t next = at + word.size();
    // An overflowing word ends the row unless "^p" follows directly; that code is then taken into
    // this row, as it would otherwise make an empty row of its own.
    return !(next + 1 < FText.size() && FText[next] == u'^' && FText[next + 1] == u'p');
  }

  std::u16string_view FText;
  int32_t FWidth;
  const TViewerFormat& FDefault;
  const TViewerMeasure& FMeasure;
  TViewerFormat& FFormat;
  TMessageLine FLine;
  int32_t FX = 0;
  int32_t FPlaced = 0;
  int32_t FPending = 0;
};

}  // namespace

// Red is in the low byte, so 0xED9564 is red 0x64, green 0x95, blue 0xED. Automatic and unknown
// indexes give 0.
uint32_t ViewerColorValue(int32_t colorIndex) {
  switch (colorIndex) {
    case ViewerColor::Red: return 0x0000FF;
    case ViewerColor::Blue: return 0xFF0000;
    case ViewerColor::Green: return 0x008000;
    case ViewerColor::CornflowerBlue: return 0xED9564;
    case ViewerColor::Fuchsia: return 0xFF00FF;
    default: return 0;
  }
}

bool ApplyViewerCode(char16_t code, TViewerFormat& format, const TViewerFormat& defaultFormat) {
  switch (code) {
    case u'd': format = defaultFormat; return true;
    // The style codes toggle, so a second "^b" turns bold off again, whereas a colour code simply
    // replaces the colour.
    case u'b': format.Bold ^= 1; return true;
    case u'i': format.Italic ^= 1; return true;
    case u'u': format.Underline ^= 1; return true;
    case u's': format.StrikeOut ^= 1; return true;
    case u'A': format.Color = ViewerColor::Automatic; return true;
    case u'R': format.Color = ViewerColor::Red; return true;
    case u'B': format.Color = ViewerColor::Blue; return true;
    case u'G': format.Color = ViewerColor::Green; return true;
    case u'C': format.Color = ViewerColor::CornflowerBlue; return true;
    case u'F': format.Color = ViewerColor::Fuchsia; return true;
    // Known, but without effect on the format; ending the row is left to the layout.
    case u'p': return true;
    default: return false;
  }
}

std::vector<TMessageLine> LayoutViewerText(std::u16string_view text, int32_t width, const TViewerFormat& defaultFormat,
                                           const TViewerMeasure& measure) {
  std::vector<TMessageLine> lines;
  TViewerFormat format = defaultFormat;
  TRowLayout row(text, width, defaultFormat, measure, format);
  int32_t offset = 0;
  while (size_t(offset) < text.size()) {
    lines.push_back(row.Layout(offset));
    // A row always takes something: its first word is placed even when it overflows.
    offset += std::max(lines.back().Length, 1);
  }
  return lines;
}

std::u16string ViewerPlainText(std::u16string_view text) {
  std::u16string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'^') {
      // Skips the code character along with its "^": "a^bb^b^pc" becomes "abc", with nothing put
      // in place of the paragraph end.
      ++i;
    } else {
      plain += text[i];
    }
  }
  return plain;
}

}  // namespace tessarin
