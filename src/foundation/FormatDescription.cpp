/*
 * Puts a character format and a paragraph format into words, one part for each value worth
 * telling. DescribeFormat creates a TDescription, which carries the growing text, the separator
 * and the flags, and passes it first through the character values and then through the paragraph
 * values. A value equal to UndefValue normally adds nothing. Names of fonts and colors and the tab
 * stops come from their managers; list types come from the object given to SetAutoListInfo, which
 * must be installed before a format with a list is described.
 */
#include "foundation/FormatDescription.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "foundation/Errors.h"
#include "foundation/StringUtils.h"
#include "foundation/TColorManager.h"
#include "foundation/TFontManager.h"
#include "foundation/TTabManager.h"
#include "foundation/Units.h"

namespace tessarin {

namespace {

// Borrowed; it must outlive its use here. Null until SetAutoListInfo is called.
const IAutoListInfo* InstalledListInfo = nullptr;

constexpr char ColorMarker = '\x13';
// The no-break space of code page 1252, one byte like the blank it replaces, so the text keeps its
// length.
constexpr char NonBreakingSpace = '\xA0';
// A reserved value of space before and after, shown as "Auto" and not as a distance.
constexpr int32_t AutoSpacing = -20;

// The general floating-point format of the program's texts: up to 15 significant digits, no
// trailing zeros, the locale's decimal separator.
std::string General(double value) {
  return LocalizeDecimalSeparator(FormatPlainGeneral(value, 15));
}

// The lower bound is one above the smallest 32-bit value, so the result can still be negated.
int32_t Clamp32(int64_t value) { return int32_t(std::clamp<int64_t>(value, INT32_MIN + 1, INT32_MAX)); }

// Keeps a part on one line where the text is wrapped.
std::string Nbsp(std::string text) {
  std::replace(text.begin(), text.end(), ' ', NonBreakingSpace);
  return text;
}

// Changes only A to Z, whatever the locale; accented letters of the code page stay as they are.
std::string LowerCase(std::string text) {
  for (char& ch : text)
    if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
  return text;
}

class TDescription {
public:
  TDescription(std::string_view separator, int32_t flags) : FSeparator(separator), FFlags(flags) {}

  bool Has(int32_t flag) const { return (FFlags & flag) != 0; }

  // The separator goes in front of every part but the first, so the text neither begins nor ends
  // with one.
  void Add(const std::string& part) {
    if (!FText.empty()) FText += FSeparator;
    FText += part;
  }

  // Any value other than 0 and UndefValue counts as on.
  void AddBool(int32_t value, const char* on, const char* off) {
    if (value != UndefValue) Add(value != 0 ? on : off);
  }

  std::string ApplyNbsp(std::string text) const { return Has(DescribeFlag::NonBreaking) ? Nbsp(std::move(text)) : text; }
  std::string PointSuffix() const { return ApplyNbsp(" pt"); }
  std::string Points(int32_t twips) const { return General(TwipsToPt100(twips) / 100.0) + PointSuffix(); }

  // label + colour name, lower-cased; with markers the name is preceded by a swatch marker and
  // the part keeps its blanks together.
  void AddColor(const char* label, int32_t color) {
    std::string name = TColorManager::GetColorName(color);
    // AutoColor gets its name alone, with no marker. For another color the number stands between
    // two markers: color 255 gives marker, 255, marker, blank, name.
    if (Has(DescribeFlag::ColorMarkers) && color != AutoColor)
      name = ColorMarker + std::to_string(color) + ColorMarker + ' ' + name;
    // Lower-casing comes after the marker is added; it leaves the digits and marker characters
    // unchanged.
    std::string part = LowerCase(label + name);
    if (Has(DescribeFlag::ColorMarkers)) part = Nbsp(std::move(part));
    Add(part);
  }

  std::string Text() const { return FText; }

private:
  std::string FText;
  // Only a view: the separator's characters must live as long as the description, which
  // DescribeFormat ensures by using it within one call.
  std::string_view FSeparator;
  int32_t FFlags;
};

// For a font that is not available this gives the name stored in the entry, so the reader sees the
// font that was asked for.
std::string FaceName(int32_t fontIndex) {
  const TFontManager& fonts = FontManager();
  const TRegFont& entry = fonts.Font(fontIndex);
  return entry.Available ? fonts.Family(entry.FamilyIndex).Name : entry.Name;
}

void DescribeCharValues(const TCharFormat& format, TDescription& d) {
  using namespace CharValue;
  int32_t font = format[Font];
  int32_t size = format[Size];
  // With this flag, font and size are told even when the format leaves them open; the default
  // format supplies them.
  if (d.Has(DescribeFlag::DefaultFontAndSize)) {
    if (font == UndefValue) font = DefCharFormat()[Font];
    if (size == UndefValue) size = DefCharFormat()[Size];
  }
  if (font != UndefValue) d.Add("font: " + d.ApplyNbsp(FaceName(font)));
  // The size is in half points: 21 reads as 10.5 pt.
  if (size != UndefValue) d.Add("font size: " + General(size / 2.0) + d.PointSuffix());
  d.AddBool(format[Bold], "bold", "not bold");
  d.AddBool(format[Italic], "italic", "not italic");
  // The two strike values are told together. Both 0 without NegativeStates gives a single "not
  // strike"; with the flag both negatives appear. Strike 0 beside DoubleStrike 1 gives only
  // "double strike" without the flag.
  if (const int32_t strike = format[Strike]; strike != UndefValue) {
    if (strike == 1)
      d.Add("strike");
    else if (d.Has(DescribeFlag::NegativeStates) || format[DoubleStrike] == 0)
      d.Add("not strike");
  }
  if (const int32_t doubleStrike = format[DoubleStrike]; doubleStrike != UndefValue) {
    if (doubleStrike == 1)
      d.Add("double strike");
    else if (d.Has(DescribeFlag::NegativeStates))
      d.Add("not double strike");
  }
  if (format[Underline] != UndefValue) {
    const int32_t kind = UnderlineKindIndex(format[Underline]);
    // A value that has no row in the table of underline kinds has a negative index and is left
    // out.
    if (kind >= 0) d.Add(UnderlineKinds()[size_t(kind)].Name);
  }
  if (format[UnderlineColor] != UndefValue) d.AddColor("underline color: ", format[UnderlineColor]);
  d.AddBool(format[SmallCaps], "small caps", "no small caps");
  d.AddBool(format[AllCaps], "all caps", "no all caps");
  d.AddBool(format[Shadow], "shadow", "no shadow");
  d.AddBool(format[Outline], "outline", "no outline");
  d.AddBool(format[Emboss], "emboss", "no emboss");
  d.AddBool(format[Engrave], "engrave", "no engrave");
  if (format[FontColor] != UndefValue) d.AddColor("font color: ", format[FontColor]);
  // For a highlight, AutoColor means none, so it and AnyHighlight must be caught before AddColor
  // would look up a color name.
  if (const int32_t highlight = format[Highlight]; highlight != UndefValue) {
    if (highlight == AnyHighlight)
      d.Add("highlight color: (Any)");
    else if (highlight == AutoColor)
      d.Add("highlight color: (None)");
    else
      d.AddColor("highlight color: ", highlight);
  }
  // UndefValue reaches the default branch and adds nothing.
  switch (format[Script]) {
    case 0: d.Add("no scripts"); break;
    case 1: d.Add("superscript"); break;
    case 2: d.Add("subscript"); break;
    default: break;
  }
  if (const int32_t scale = format[Scale]; scale != UndefValue)
    d.Add(scale == 100 ? std::string("no character scaling") : "character scale: " + std::to_string(scale) + "%");
  if (const int32_t spacing = format[Spacing]; spacing != UndefValue)
    d.Add(spacing == 0 ? std::string("normal character spacing") : "character spacing: " + d.Points(spacing));
  // The sign turns into the word down or up: -3 reads "vertical offset down: 3 pt". Widening to 64
  // bits first keeps abs defined for the smallest 32-bit value.
  if (const int32_t offset = format[VerticalOffset]; offset != UndefValue) {
    if (offset == 0)
      d.Add("no vertical offset");
    else
      d.Add(std::string(offset < 0 ? "vertical offset down: " : "vertical offset up: ") +
            std::to_string(std::abs(int64_t(offset))) + d.PointSuffix());
  }
  if (const int32_t kerning = format[Kerning]; kerning != UndefValue)
    d.Add(kerning == 0 ? std::string("no kerning")
                       : "kerning: " + std::to_string(kerning / 2) + d.PointSuffix() + " and greater");
}

// Kind 0 gets no word, and neither does a kind outside 0 to 4; the range test also protects the
// array access.
std::string TabStopText(int32_t packed, const TDescription& d) {
  static constexpr const char* KindPatterns[] = {"", " centered", " right", " decimal", " bar"};
  const TTabStopInfo stop = UnpackTabStop(packed);
  const char* kind = stop.Kind >= 0 && stop.Kind <= 4 ? KindPatterns[stop.Kind] : "";
  return d.ApplyNbsp(FormatMeasurement(stop.Position)) + kind;
}

void DescribeParValues(const TParFormat& format, TDescription& d) {
  using namespace ParValue;
  // Read outside the block because the left indent below depends on it too.
  const int32_t first = format[FirstIndent];
  if (first != UndefValue) {
    if (first == 0)
      d.Add("no first line indent/outdent");
    else
      d.Add(std::string(first < 0 ? "first line outdent: " : "first line indent: ") +
            d.ApplyNbsp(FormatMeasurement(Clamp32(std::abs(int64_t(first))))));
  }
  if (const int32_t left = format[LeftIndent]; left != UndefValue) {
    // A hanging first line starts left of the paragraph's left indent; the user thinks of the
    // body's indent.
    const int32_t shown = first != UndefValue && first < 0 ? Clamp32(int64_t(left) + first) : left;
    d.Add("left indent: " + FormatMeasurement(shown));
  }
  const int32_t spacing = format[LineSpacing];
  const int32_t multiple = format[LineSpacingMultiple];
  // The meaning of the spacing depends on the multiple flag, so neither is told unless both are
  // defined.
  if (spacing != UndefValue && multiple != UndefValue) {
    if (multiple != 0) {
      // Here 240 stands for one line: 360 is 1.5 lines, and 600 falls to the default branch as
      // multiple 2.5.
      switch (spacing) {
        case 240: d.Add("single line spacing"); break;
        case 360: d.Add("1.5 lines spacing"); break;
        case 480: d.Add("double line spacing"); break;
        default: d.Add("single line spacing multiple: " + General(spacing / 240.0)); break;
      }
    } else {
      // Without the flag the value is a distance in twips whose sign selects the rule: -240 reads
      // as exactly 12 pt, 240 as at least 12 pt.
      d.Add(std::string(spacing <= 0 ? "line spacing exactly: " : "line spacing at least: ") +
            d.Points(Clamp32(std::abs(int64_t(spacing)))));
    }
  }
  if (const int32_t right = format[RightIndent]; right != UndefValue)
    d.Add("right indent: " + d.ApplyNbsp(FormatMeasurement(right)));
  switch (const int32_t alignment = format[Alignment]; alignment) {
    case UndefValue: break;
    case 0: d.Add("left alignment"); break;
    case 1: d.Add("centered alignment"); break;
    case 2: d.Add("right alignment"); break;
    // Any defined value other than 0 to 2 counts as justified.
    default: d.Add("justified alignment"); break;
  }
  d.AddBool(format[KeepWithNext], "keep with next paragraph", "do not keep with next paragraph");
  d.AddBool(format[KeepTogether], "keep paragraph lines together", "do not keep paragraph lines together");
  d.AddBool(format[PageBreakBefore], "page break before", "no page break before");
  d.AddBool(format[WidowControl], "widow/orphan control", "no widow/orphan control");
  d.AddBool(format[NoHyphenation], "do not hyphenate", "\"do not hyphenate\" turned off");
  for (const auto& [index, label] : {std::pair{SpaceBefore, "spacing before: "}, std::pair{SpaceAfter, "spacing after: "}}) {
    const int32_t space = format[index];
    // The reserved value must be tested before Points, which would print it as -1 pt.
    if (space != UndefValue) d.Add(label + (space == AutoSpacing ? std::string("Auto") : d.Points(space)));
  }
  d.AddBool(format[NoSpaceSameStyle], "don't add space between paragraphs of the same style",
            "\"don't add space between paragraphs of the same style\" turned off");
  // Levels are stored from 0 and shown from 1, so 0 reads as 1 and 8 as 9; 9 is body text.
  if (const int32_t level = format[OutlineLevel]; level != UndefValue)
    d.Add("outline level: " + (level == 9 ? std::string("body text") : std::to_string(int64_t(level) + 1)));
  if (const int32_t table = format[TabTable]; table != UndefValue) {
    // -1 means that there are no tab stops, which is told only when negative states are wanted.
    if (table != -1) {
      std::string stops;
      for (const int32_t tab : TabManager().Table(table).Tabs()) {
        // The stops are joined with a comma whatever separator the caller chose, so they stay one
        // part.
        if (!stops.empty()) stops += ", ";
        stops += TabStopText(tab, d);
      }
      d.Add("tab stops: " + stops);
    } else if (d.Has(DescribeFlag::NegativeStates)) {
      d.Add("no tab stops");
    }
  }
  // List 0 means no list. Testing it first keeps AutoListInfo from throwing for plain paragraphs
  // when nothing is installed.
  if (const int32_t list = format[AutoList]; list != UndefValue && list != 0) {
    switch (AutoListInfo().ListType(list)) {
      case 0: d.Add("simple bulleted list"); break;
      case 1: d.Add("simple numbered list"); break;
      default: {
        // An undefined level counts as 0 and is shown as level 1.
        const int32_t level = format[ListLevel] == UndefValue ? 0 : format[ListLevel];
        d.Add("outline list (level " + std::to_string(int64_t(level) + 1) + ")");
        break;
      }
    }
  }
}

}  // namespace

// Passing null removes the object again, after which AutoListInfo throws.
void SetAutoListInfo(const IAutoListInfo* info) { InstalledListInfo = info; }

const IAutoListInfo& AutoListInfo() {
  if (!InstalledListInfo) throw TNotAvailable("Automatic lists");
  return *InstalledListInfo;
}

// The character parts come first. When nothing is told, the result is an empty string.
std::string DescribeFormat(const TCharFormat& charFormat, const TParFormat& parFormat, std::string_view separator,
                           int32_t flags) {
  TDescription description(separator, flags);
  DescribeCharValues(charFormat, description);
  DescribeParValues(parFormat, description);
  return description.Text();
}

}  // namespace tessarin
