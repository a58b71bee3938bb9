/*
 * Turns the paragraphs of a document into the XHTML pages, style sheet and pictures of an e-book.
 * A first pass, CollectFormats, numbers fields, notes and list items and weighs the character
 * formats to pick a base look for each heading level. WritePageFile then walks a page's paragraphs
 * and tables, gathers text in FPending and flushes it as spans whose CSS is the difference from
 * that base. CSS texts are interned in lists whose indexes become class names. Page writing still
 * adds classes, so StyleSheet has to come after the last page, and links need the book's
 * paragraph-to-page table filled in beforehand.
 */
#include "export/epub/EbookPages.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "document/editing/Bookmarks.h"
#include "document/editing/TFieldIndex.h"
#include "document/editing/TableQueries.h"
#include "document/layout/TextServices.h"
#include "document/io/PictureExport.h"
#include "document/model/ContentTags.h"
#include "document/model/FieldInstructions.h"
#include "document/model/FieldResults.h"
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TField.h"
#include "document/model/TPar.h"
#include "document/model/TSection.h"
#include "document/model/TTableRow.h"
#include "document/model/TagObjects.h"
#include "export/epub/EbookPreparation.h"
#include "export/html/ContentWalk.h"
#include "export/html/HtmlStyles.h"
#include "export/html/HtmlText.h"
#include "export/html/SymbolGlyphs.h"
#include "foundation/CodePages.h"
#include "foundation/StringUtils.h"
#include "foundation/TFontManager.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "foundation/GuiMetrics.h"
#include "foundation/Units.h"
#include "foundation/Version.h"

namespace tessarin {

namespace {

// A paragraph space of exactly this value is not a length: CssParFormat replaces it with the space
// the paragraph itself reports.
constexpr int32_t EbookAutoSpace = -20;
// Encloses ready-made markup inside the pending text, so that WriteRun can tell it from characters
// to be escaped. The marks work as a toggle and must come in pairs, which is why AddText drops
// this character from ordinary text.
constexpr char16_t MarkupMark = u'\u0001';

// An undefined value counts as off here, whereas EbookIsSet below asks whether a value was given
// at all, even a zero.
bool IsOn(int32_t value) { return value != UndefValue && value != 0; }

// One shared instance, built on the first call, does the upper-casing for FlushRun and WriteRun.
const IWideCharTypes& EbookCharTypes() {
  static const TWideCharTypes types;
  return types;
}

bool EbookIsSet(int32_t value) { return value != UndefValue; }


// An index outside the font list, or a missing font manager, answers ANSI, so such text takes the
// ordinary path and not the one that draws symbol characters as pictures.
int32_t EbookFontCharset(int32_t font) {
  if (!FontManagerExists() || font < 0 || font >= FontManager().FontCount()) return CharsetAnsi;
  return FontManager().Font(font).Charset;
}

// Characters above 255 become question marks. Bookmark names go through this both when they are
// stored and when a page reference looks them up, so the loss is the same on both sides and the
// names still meet.
std::string EbookNarrow(std::u16string_view text) {
  std::string narrow;
  for (const char16_t c : text) narrow += c <= 255 ? char(uint8_t(c)) : '?';
  return narrow;
}

// Changes a to z and leaves other bytes alone, independent of the locale. The keys of FBookmarks
// are stored in this form, so a lookup must convert its name the same way.
std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return upper;
}

// The values a page can show; the rest stay with the document. Capitals are not among them:
// many readers ignore their CSS, so the text itself is written in capitals.
constexpr int32_t EbookCharValues[] = {CharValue::Font,      CharValue::Size,      CharValue::Bold,
                                       CharValue::Italic,    CharValue::Strike,    CharValue::Underline,
                                       CharValue::FontColor, CharValue::Highlight, CharValue::Script,
                                       CharValue::Spacing,   CharValue::VerticalOffset};

// A paragraph length is kept in its class text as a mark around its twips until the style sheet
// is written: only then is the level's base size known, in whose ems the reader scales it.
constexpr char EmLengthStart = '\x01';
// The two mark characters are control codes, which the CSS built here does not otherwise contain,
// so StyleSheet can find them by a plain search.
constexpr char EmLengthEnd = '\x02';

// A negative indent keeps its minus sign between the marks, and std::stoi in StyleSheet reads it
// back.
std::string EmLength(int32_t twips) { return EmLengthStart + std::to_string(twips) + EmLengthEnd; }

// The generic family a reader falls back on when it lacks the face; none for a symbol font or a
// face that is not installed.
const char* GenericFamily(int32_t font) {
  if (!FontManagerExists() || font < 0 || font >= FontManager().FontCount()) return nullptr;
  const TFontManager& fonts = FontManager();
  const TRegFont& entry = fonts.Font(font);
  if (!entry.Available || entry.FamilyIndex < 0 || entry.FamilyIndex >= fonts.FamilyCount()) return nullptr;
  const TFontFamily& family = fonts.Family(entry.FamilyIndex);
  if (family.Charset == CharsetSymbol) return nullptr;
  // The high four bits hold the Windows font family class; the low bits, which hold the pitch, are
  // masked off.
  switch (family.PitchAndFamily & 0xF0) {
    case 0x10: return "serif";
    case 0x20: return "sans-serif";
    case 0x30: return "monospace";
    case 0x40: return "cursive";
    case 0x50: return "fantasy";
    default: return nullptr;
  }
}

// Underline and strike share one CSS property, so both are looked at together. Neither set gives
// an empty text; one set but off gives "none". A span that has strike on and underline undefined
// gets "line-through".
std::string DecorationCss(const TCharFormat& f) {
  if (!EbookIsSet(f[CharValue::Underline]) && !EbookIsSet(f[CharValue::Strike])) return {};
  const bool underline = EbookIsSet(f[CharValue::Underline]) && f[CharValue::Underline] > 0;
  const bool strike = EbookIsSet(f[CharValue::Strike]) && f[CharValue::Strike] > 0;
  return std::string("text-decoration:") +
         (underline && strike ? "underline line-through" : underline ? "underline" : strike ? "line-through" : "none");
}

// Puts the semicolon between two declaration lists only when both have content, so callers can
// pass empty parts freely.
std::string JoinCss(std::string a, const std::string& b) {
  if (b.empty()) return a;
  if (!a.empty()) a += ";";
  return a + b;
}

// Builds the declarations in a fixed order, skipping undefined values. The order matters because
// the finished text is the key by which InternCss recognises an equal class. Lengths go in as
// marked twips and are not valid CSS until StyleSheet has resolved them.
std::string ParCss(const TParFormat& f) {
  std::string css;
  const auto length = [&css](const char* name, int32_t twips) { css += std::string(name) + ":" + EmLength(twips) + ";"; };
  if (EbookIsSet(f[ParValue::FirstIndent])) length("text-indent", f[ParValue::FirstIndent]);
  if (EbookIsSet(f[ParValue::LeftIndent])) length("margin-left", f[ParValue::LeftIndent]);
  // A multiple is stored in 240ths of a line, so 360 becomes 150%. Without the multiple flag a
  // negative value is a length whose sign is dropped, and any other value is written as a single
  // line.
  if (EbookIsSet(f[ParValue::LineSpacing])) {
    const int32_t spacing = f[ParValue::LineSpacing];
    if (EbookIsSet(f[ParValue::LineSpacingMultiple]) && f[ParValue::LineSpacingMultiple] != 0)
      css += "line-height:" + std::to_string(MulDiv(spacing, 100, 240)) + "%;";
    else if (spacing < 0)
      length("line-height", -spacing);
    else
      css += "line-height:1;";
  }
  if (EbookIsSet(f[ParValue::RightIndent])) length("margin-right", f[ParValue::RightIndent]);
  if (EbookIsSet(f[ParValue::Alignment])) {
    static constexpr const char* Names[] = {"left", "center", "right", "justify"};
    // A value outside 0 to 3 falls back to left, which also keeps the index within the table of
    // names.
    const int32_t a = f[ParValue::Alignment];
    css += std::string("text-align:") + Names[a >= 0 && a <= 3 ? a : 0] + ";";
  }
  if (EbookIsSet(f[ParValue::KeepWithNext]))
    css += std::string("page-break-after:") + (f[ParValue::KeepWithNext] ? "avoid" : "auto") + ";";
  if (EbookIsSet(f[ParValue::KeepTogether]))
    css += std::string("page-break-inside:") + (f[ParValue::KeepTogether] ? "avoid" : "auto") + ";";
  if (EbookIsSet(f[ParValue::WidowControl])) {
    // The stored value is one less than the line count CSS expects: 1 gives two widow and orphan
    // lines, and 0 gives one, which switches the control off.
    const std::string n = std::to_string(f[ParValue::WidowControl] + 1);
    css += "widows:" + n + ";orphans:" + n + ";";
  }
  if (EbookIsSet(f[ParValue::SpaceBefore])) length("margin-top", f[ParValue::SpaceBefore]);
  if (EbookIsSet(f[ParValue::SpaceAfter])) length("margin-bottom", f[ParValue::SpaceAfter]);
  while (!css.empty() && css.back() == ';') css.pop_back();
  // The trailing semicolon is removed because JoinCss and the style sheet add their own
  // separators.
  return css;
}

// Text sizes follow the size the reader chose: an element's as a share of 11 points, a span's in
// ems of its element's base size (smaller for raised and lowered text).
std::string EbookCharCss(TCharFormat format, bool element, int32_t baseSize) {
  // Size, spacing and vertical offset are taken out of the local copy before CharFormatToCss sees
  // it, since they are written below in relative units. The format is passed by value, so the
  // caller's stays whole.
  const int32_t size = format[CharValue::Size];
  const int32_t spacing = format[CharValue::Spacing];
  const int32_t offset = format[CharValue::VerticalOffset];
  format[CharValue::Size] = UndefValue;
  format[CharValue::Spacing] = UndefValue;
  format[CharValue::VerticalOffset] = UndefValue;
  std::string css = CharFormatToCss(format, true);
  const int32_t font = format[CharValue::Font];
  // Twelve is the length of "font-family:". The name that follows it, up to the first semicolon or
  // the end, is replaced by the name quoted for CSS plus a generic fallback.
  if (EbookIsSet(font) && css.compare(0, 12, "font-family:") == 0 && FontManagerExists() && font >= 0 &&
      font < FontManager().FontCount()) {
    const size_t end = css.find(';');
    std::string family = EbookCssFontName(FontManager().Font(font).GetFaceName(FontManager()));
    if (const char* generic = GenericFamily(font)) family += std::string(",") + generic;
    css.replace(12, (end == std::string::npos ? css.size() : end) - 12, family);
  }
  // Spacing and raised or lowered text scale with the text, in ems of the span's own size.
  const int32_t sizeTenths = [&] {
    // The size is in half points and is held in tenths so that the script reduction keeps some
    // precision. Without a size of its own the text has the base size, and without a base 24 half
    // points, which is 12 points.
    int32_t tenths = (EbookIsSet(size) && size > 0 ? size : baseSize > 0 ? baseSize : 24) * 10;
    // Raised and lowered text is drawn at 65% of its size, so 24 half points give 156 tenths. The
    // same factor is applied to the font size below; the two must agree or spacing would be
    // measured against the wrong em.
    if (format[CharValue::Script] == 1 || format[CharValue::Script] == 2) tenths = MulDiv(tenths, 65, 100);
    return tenths;
  }();
  // Spacing is in twips: 20 twips on a size of 24 half points is 20 / 24 * 0.1, written as
  // .0833em.
  if (EbookIsSet(spacing)) css = JoinCss(css, "letter-spacing:" + FormatEm(spacing, sizeTenths / 10));
  // The offset is in points, and times 20 it becomes the twips FormatEm expects. An explicit zero
  // is written as the baseline so that it can undo an inherited shift.
  if (EbookIsSet(offset))
    css = JoinCss(css, offset == 0 ? std::string("vertical-align:baseline")
                                   : "vertical-align:" + FormatEm(offset * 20, sizeTenths / 10));
  // Without a usable size there is no font-size declaration, and the element or span inherits the
  // one around it.
  if (!EbookIsSet(size) || size <= 0) return css;
  std::string sizeCss;
  if (element) {
    // 22 half points are the 11 points that count as 100%, so a 12 point element, size 24, gets
    // 109%.
    sizeCss = "font-size:" + std::to_string(MulDiv(100, size, 22)) + "%";
  } else {
    // A half point is ten twips, so size times ten is the size in twips and FormatEm yields the
    // ratio to the base. Size 28 on base 24 gives 1.167em; raised text of size 24 on the same base
    // gives .65em.
    int32_t tenths = size * 10;
    const int32_t script = format[CharValue::Script];
    if (script == 1 || script == 2) tenths = MulDiv(tenths, 65, 100);
    sizeCss = "font-size:" + FormatEm(tenths, baseSize > 0 ? baseSize : 24);
  }
  // In the order of the declarations: the size follows the family.
  if (css.compare(0, 12, "font-family:") == 0) {
    // The first semicolon ends the family name, because EbookCssFontName drops semicolons from
    // face names. The size is put between it and the remaining declarations, and the semicolon at
    // the cut serves again as the separator after the size.
    const size_t end = css.find(';');
    if (end == std::string::npos) return css + ";" + sizeCss;
    return css.substr(0, end + 1) + sizeCss + css.substr(end);
  }
  return css.empty() ? sizeCss : sizeCss + ";" + css;
}

// The result ends in a semicolon, so that several sides can be strung together; the cell class
// strips the last one. An automatic colour is left out, and CSS then draws the border in the text
// colour.
std::string EbookBorderCss(const TBorderRecord& border, const char* name) {
  // Kind 0 is a border no one set, which draws as none.
  if (border.Kind == NoBorder || border.Kind == 0 || border.Kind == UndefValue) return std::string(name) + ":none;";
  std::string css = std::string(name) + ":" + CssBorderStyle(border.Kind);
  if (border.Color != AutoColor) css += " " + HTMLColorText(border.Color);
  return css + ";";
}

// Returns the position of an equal text, or appends it. The position becomes the number in the
// class name, so these lists may only grow at the end: removing or sorting entries would make
// classes already written point at other rules.
int32_t InternCss(std::vector<std::string>& list, const std::string& css) {
  const auto found = std::find(list.begin(), list.end(), css);
  if (found != list.end()) return int32_t(found - list.begin());
  list.push_back(css);
  return int32_t(list.size()) - 1;
}

// Both an undefined reference and 0 mean the paragraph is in no list, and the result is then null.
const TAutoList* ListOfPar(const TDoc& doc, int32_t par) {
  const int32_t ref = doc.Par(par).Format()[ParValue::AutoList];
  return EbookIsSet(ref) && ref != 0 ? TagObject<TAutoList>(ref) : nullptr;
}

// A list with a single level in use puts its paragraphs at level 0 whatever they store. Other
// levels are clamped to the valid range, so the result can index the list's level array.
int32_t ListLevelOfPar(const TDoc& doc, int32_t par, const TAutoList& list) {
  const int32_t level = doc.Par(par).Format()[ParValue::ListLevel];
  return list.LevelsInUse() == 1 || !EbookIsSet(level) ? 0 : std::clamp(level, 0, ListLevelCount - 1);
}

// A bullet the reader can draw as well: one character in a symbol font, or a picture.
bool IsSimpleBulletLevel(const TListLevel& level) {
  // Longer level text needs the label written out, since a reader's list mark is a single sign.
  if (level.LevelText.size() != 1) return false;
  if (level.PictureBullet) return true;
  const int32_t font = level.NumberFormat[CharValue::Font];
  return EbookIsSet(font) && EbookFontCharset(font) == CharsetSymbol;
}

const char* ListStyleType(int32_t kind, int32_t level) {
  // Bullets repeat every three levels: 0 disc, 1 circle, 2 square, 3 disc again. The document's
  // own bullet character is not carried over.
  if (IsBulletKind(kind)) return level % 3 == 1 ? "circle" : level % 3 == 2 ? "square" : "disc";
  switch (kind) {
    case 1: return "upper-roman";
    case 2: return "lower-roman";
    case 3: return "upper-alpha";
    case 4: return "lower-alpha";
    case 22: return "decimal-leading-zero";
    default: return "decimal";
  }
}

// Heading 2 gives "h2" and body text "p". Paragraph classes append their number to this, so the
// first body class is "p0" and the first class of heading 2 is "h20".
std::string LevelTag(int32_t level) { return level == 0 ? "p" : "h" + std::to_string(level); }
// Empty for body text, so that span classes read "t0" there and "th20" under heading 2.
std::string LevelPrefix(int32_t level) { return level == 0 ? "" : "h" + std::to_string(level); }

}  // namespace

// Converts UTF-16 to UTF-8 and escapes it for both element text and quoted attributes.
std::string EbookXmlText(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    // A high and a low surrogate are joined into one code point: D83D DE00 becomes 1F600, and the
    // extra step of i skips the second half. A surrogate without its partner is dropped, as it has
    // no valid UTF-8 form.
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(text[i + 1]) - 0xDC00);
        ++i;
      } else {
        continue;
      }
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      continue;
    }
    // XML 1.0 does not allow these characters even as references, and a single one would make a
    // reader reject the whole page.
    if ((c < 0x20 && c != 9 && c != 10 && c != 13) || c == 0xFFFE || c == 0xFFFF) continue;
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: AppendHtmlUtf8(out, c); break;
    }
  }
  return out;
}

// Gives the name bare when it is a plain CSS identifier and quoted otherwise: Arial stays as it
// is, Times New Roman gets quotes.
std::string EbookCssFontName(std::string_view faceName) {
  std::string name;
  bool bare = !faceName.empty();
  for (const char c : faceName) {
    const uint8_t b = uint8_t(c);
    // Characters that could end the declaration, the block or the markup around it are dropped,
    // even though quotes may follow. EbookCharCss relies on the missing semicolon to find where
    // the family ends.
    if (b < 32 || b == 0x7F || c == '<' || c == '>' || c == '{' || c == '}' || c == ';') continue;
    if (b < 0x80 && !std::isalnum(b) && c != '-' && c != '_') bare = false;
    name += c;
  }
  // A bare name is an identifier, which a digit may not begin.
  if (bare && !name.empty() && std::isdigit(uint8_t(name.front()))) bare = false;
  if (bare && !name.empty()) return name;
  // Quotes and backslashes are escaped so that the name cannot close its own string. An empty name
  // comes out as a pair of quotes, which keeps the declaration well formed.
  std::string quoted = "\"";
  for (const char c : name) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// Expresses a length in ems of a text size. One em is the size itself, and a half point is ten
// twips, hence the factor 0.1: 300 twips at 24 half points are 1.25em.
std::string FormatEm(int32_t twips, int32_t halfPoints) {
  // Callers pass 0 when a level has no base size; 11 points then stand in and the division by zero
  // is avoided.
  if (halfPoints <= 0) halfPoints = 22;
  const double value = double(twips) / halfPoints * 0.1;
  const double magnitude = std::fabs(value);
  int32_t decimals = 3;
  // Below 1: three significant digits.
  if (magnitude > 0 && magnitude < 1) decimals = 2 - int32_t(std::floor(std::log10(magnitude)));
  std::string text = FormatPlainFixed(value, decimals);
  // Trailing zeros are cut only behind a decimal point, otherwise 10 would turn into 1.
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  // Zero is written without a unit, and a negative value that rounded to nothing loses its sign
  // here too.
  if (text == "0" || text == "-0") return "0";
  // The zero in front of the point is dropped, so 0.65 becomes .65em and -0.5 becomes -.5em.
  if (text.compare(0, 2, "0.") == 0) text.erase(0, 1);
  else if (text.compare(0, 3, "-0.") == 0) text.erase(1, 1);
  return text + "em";
}

// The counterpart of EbookXmlText for text that is UTF-8 already. Bytes from 0x80 up pass through
// untouched, which keeps multi-byte characters whole.
std::string EbookXmlText8(std::string_view utf8) {
  std::string out;
  for (const char c : utf8) {
    const uint8_t b = uint8_t(c);
    if (b < 0x20 && b != 9 && b != 10 && b != 13) continue;
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c; break;
    }
  }
  return out;
}

// With manualLists set, CollectHtmlLists stops after counting the items and IsHtmlListItem turns
// down every paragraph, so list labels are written as text in front of their paragraphs.
TEbookWriter::TEbookWriter(TDoc& doc, TEbookBook& book, bool manualLists)
    : FDoc(doc), FBook(book), FManualLists(manualLists) {}

// The collecting passes run from paragraph 0 to this index, so notes are counted and numbered
// along with the main text. The cap keeps the index within the document.
int32_t TEbookWriter::LastNotePar() const {
  return std::min(FDoc.ParCount() - 1, FDoc.StoryLastPar(Story::Endnotes));
}

// 0 means body text, including a style index outside the style list. The result indexes FLevels
// and FCharCounts and names the HTML tag, so a heading's built-in number has to stay within those
// arrays.
int32_t TEbookWriter::HeadingLevelOfPar(int32_t par) const {
  const int32_t style = FDoc.Par(par).Format()[ParValue::Style];
  if (style < 0 || style >= FDoc.Styles().Count()) return 0;
  const TStyle& s = FDoc.Styles().Style(style);
  return s.IsHeading() ? s.BuiltInId : 0;
}

// Counts from the topmost heading level the document uses, with 9 standing for no heading. If the
// topmost is heading 2, FMinHeading is 1 and a heading 3 gives 3 - 1 - 1 = 1. FMinHeading is set
// by CollectFormats, which must have run.
int32_t TEbookWriter::RelativeHeadingLevel(int32_t par) const {
  const int32_t level = HeadingLevelOfPar(par);
  return level == 0 ? 9 : level - 1 - FMinHeading;
}

// Scans the content up to the first character and answers whether strike is on at that point.
// Later formatting does not matter, and a heading without any character is not one of these.
bool TEbookWriter::IsNavigationOnlyHeading(int32_t par) const {
  if (RelativeHeadingLevel(par) == 9 || FDoc.StoryOfPar(par) != Story::Main) return false;
  // A struck-through heading only names a place in the table of contents.
  const TPar& p = FDoc.Par(par);
  const uint8_t* data = p.Content().Data();
  const int32_t count = p.Content().Count();
  int32_t strike = 0;
  for (int32_t i = 0; i < count;) {
    // A byte other than 0 is text, while a 0 byte begins a tag of TagSize bytes. The walks over
    // raw content below rely on this layout.
    if (data[i] != 0) return strike == 1;
    if (i + TagSize > count) break;
    const uint8_t kind = TagKind(data + i);
    // The last strike tag before the first character wins. A page break counts as a character
    // elsewhere but is passed over here, so a struck heading that opens with one is still
    // recognised.
    if (kind == CharValue::Strike) strike = TagValue(data + i);
    else if (kind == TagKinds::SpecialChar && TagValue(data + i) == PlainCode::PageBreak) {
    } else if (IsCharKind(kind)) return strike == 1;
    i += TagSize;
  }
  return false;
}

// True for a main text paragraph outside tables that begins with a picture set to fit the page.
// Any index may be asked about, since those outside the main text answer false. Only the first
// character is examined, so text after the picture does not change the answer.
bool TEbookWriter::IsPicturePar(int32_t par) const {
  if (par < 0 || par > std::min(FDoc.ParCount() - 1, FDoc.StoryLastPar(Story::Main))) return false;
  const TPar& p = FDoc.Par(par);
  if (p.Format()[ParValue::Table] != 0 || p.Plain().Count() == 0) return false;
  const uint8_t first = p.Plain().Data()[0];
  if (first != PlainCode::Picture && first != PlainCode::Object) return false;
  const TDocObject* object = ObjectAtPlainPos(p, 0);
  return object && !object->IsHorizontalLine() && object->FormatParams().ZoomToFitPage != 0;
}

// Prepares a paragraph's format for ParCss: automatic spaces become real lengths, and values a
// reader would apply anyway are dropped. The result depends on FOnPicturePage, so the same
// paragraph may get another class while a picture page is being written.
TParFormat TEbookWriter::CssParFormat(int32_t par) const {
  const TPar& p = FDoc.Par(par);
  TParFormat format = p.Format();
  if (format[ParValue::SpaceBefore] == EbookAutoSpace) {
    // The first paragraph of the main text or of another story has nothing above it to keep a
    // distance from, so an automatic space becomes 0.
    const bool first = par == FDoc.StoryFirstPar(FDoc.StoryOfPar(par));
    format[ParValue::SpaceBefore] = first ? 0 : std::max(0, p.SpaceBefore());
  }
  if (format[ParValue::SpaceAfter] == EbookAutoSpace) format[ParValue::SpaceAfter] = std::max(0, p.SpaceAfter());
  // On a picture's own page the spaces would push the picture past the page's end, so they are
  // removed and the paragraph is centred.
  if (FOnPicturePage) {
    format[ParValue::SpaceBefore] = 0;
    format[ParValue::SpaceAfter] = 0;
    format[ParValue::Alignment] = 1;
  }
  TParFormat css = format;
  ClearSameParValues(css, DefParFormat());
  // Indents and spaces are put back even when they equal the defaults, because readers give
  // paragraphs and headings margins of their own, which only an explicit value overrides.
  for (const int32_t keep : {int32_t(ParValue::FirstIndent), int32_t(ParValue::LeftIndent), int32_t(ParValue::RightIndent),
                             int32_t(ParValue::SpaceBefore), int32_t(ParValue::SpaceAfter)})
    css[keep] = format[keep];
  return css;
}

// Reduces a format to what a page can show, so that formats differing only in other ways count as
// one. Counting and writing both go through here; if they normalised differently, plain text would
// no longer match the base and would get needless spans.
TCharFormat TEbookWriter::NormalizedChar(const TCharFormat& format) const {
  TCharFormat normal = UndefCharFormat();
  for (const int32_t index : EbookCharValues) normal[index] = format[index];
  if (FontMode == TEbookFontMode::DontSave) normal[CharValue::Font] = UndefValue;
  // What a page cannot draw is drawn as the nearest it can: a single strike, bold for a shadow.
  if (format[CharValue::DoubleStrike] == 1) normal[CharValue::Strike] = 1;
  if (format[CharValue::Shadow] == 1) normal[CharValue::Bold] = 1;
  // Automatic colour becomes black, so that automatic and explicitly black text compare equal.
  // Embossed and engraved text, whose effect cannot be shown, also turns black.
  if (normal[CharValue::FontColor] == AutoColor || format[CharValue::Emboss] == 1 || format[CharValue::Engrave] == 1)
    normal[CharValue::FontColor] = 0;
  return normal;
}

// Registers the paragraph's class, credits its characters to their formats and numbers its
// automatic notes. Called in document order, so class numbers and note numbers both follow the
// text.
void TEbookWriter::CountPar(int32_t par) {
  const int32_t level = HeadingLevelOfPar(par);
  InternCss(FLevels[size_t(level)].ParClasses, ParCss(CssParFormat(par)));
  auto& counts = FCharCounts[size_t(level)];
  // Each paragraph starts from the default format, and its tags bring it up to date, just as
  // WriteParagraph does when it writes.
  TCharFormat state = DefCharFormat();
  int64_t weight = 0;
  // Credits the characters seen so far to the format they were in. It has to run before a format
  // tag changes the state, otherwise they would count for the following format.
  const auto count = [&]() {
    if (weight <= 0) return;
    const TCharFormat normal = NormalizedChar(state);
    // The format's values serve as the key; CollectFormats copies them back into a format later.
    counts[std::vector<int32_t>(normal.Values.begin(), normal.Values.end())] += weight;
    weight = 0;
  };
  WalkParContent(
      FDoc.Par(par),
      [&weight](std::string_view run) {
        weight += int64_t(run.size());
        return true;
      },
      [&](uint8_t kind, int32_t value) {
        if (IsFormatKind(kind)) {
          count();
          state[kind] = value;
        } else if (IsCharKind(kind)) {
          // A character stored as a tag weighs as much as one byte of text.
          ++weight;
        } else if (kind == TagKinds::FieldStart) {
          const TField* field = TagObject<TField>(value);
          if (field && field->Class == FieldClass::NoteReference && (field->Flags & FieldFlags::AutoNumbered)) {
            // Footnotes and endnotes are numbered by separate counters that run through the whole
            // document. NoteNumberText uses these numbers when ContinuousNoteNumbers is set.
            const uint8_t noteKind = field->NoteText && field->NoteText->NoteType == 1 ? 1 : 0;
            FNoteNumbers[field] = ++FNoteCounters[noteKind];
          }
        }
        return true;
      });
  // The last stretch has no format tag after it, so it is credited here.
  count();
}

// Finds out which lists can be left to the reader's own numbering. It first works out the number
// each item shows, then picks lists by the form of their labels, and finally removes those whose
// paragraphs would come out with other numbers or indents.
void TEbookWriter::CollectHtmlLists() {
  FOrderedLists.clear();
  FItemNumbers.clear();
  FListItemClasses.clear();
  const int32_t last = LastNotePar();
  // The numbers the document shows, level by level; a higher level restarts the deeper ones.
  std::map<const TAutoList*, std::array<int32_t, ListLevelCount>> counters;
  for (int32_t p = 0; p <= last; ++p) {
    const TAutoList* list = ListOfPar(FDoc, p);
    if (!list) continue;
    const int32_t level = ListLevelOfPar(FDoc, p, *list);
    auto [it, added] = counters.try_emplace(list);
    if (added) it->second.fill(0);
    auto& numbers = it->second;
    // A 0 in the counters means that the level has not started or was restarted, and the item then
    // takes the level's start number. Starting from 1, items at levels 0, 1, 1, 0, 1 get the
    // numbers 1, 1, 2, 2, 1.
    numbers[size_t(level)] = numbers[size_t(level)] == 0 ? list->Level(level).StartNumber : numbers[size_t(level)] + 1;
    for (int32_t deeper = level + 1; deeper < ListLevelCount; ++deeper)
      if (!list->Levels[size_t(deeper)].NoRestart) numbers[size_t(deeper)] = 0;
    FItemNumbers[p] = numbers[size_t(level)];
  }
  // The item numbers above are still collected, but with no ordered list on record the labels stay
  // text.
  if (FManualLists) return;
  // Numbered lists whose numbers the reader can give: "1." style labels from 1 at level 0 only.
  for (int32_t p = last; p >= 0; --p)
    if (const TAutoList* list = ListOfPar(FDoc, p); list && list->IsNumberedLevel(0) && list->Level(0).StartNumber == 1) {
      const TListLevel& level = list->Level(0);
      const int32_t kind = level.NumberKind;
      // The level text must be exactly the placeholder for level 0 and a dot. The length 2 is
      // given because the placeholder is a null character, at which a plain literal would end. The
      // accepted kinds are those ListStyleType has a name for.
      if (((kind >= 0 && kind <= 4) || kind == 22) && level.LevelText == std::u16string(u"\u0000.", 2) &&
          level.FollowChar == ListFollowChar::Tab)
        FOrderedLists.insert(list);
    }
  // One unsuitable paragraph disqualifies the whole list, so that a list does not mix reader
  // numbers with numbers written as text.
  for (int32_t p = last; p >= 0; --p) {
    const TAutoList* list = ListOfPar(FDoc, p);
    if (!list || !FOrderedLists.count(list)) continue;
    const int32_t firstIndent = FDoc.Par(p).Format()[ParValue::FirstIndent];
    // An item must be at level 0 with a hanging indent, and from number 2 on it must directly
    // follow another item of the list. An ordered list is written without a start number and so
    // begins at 1: with items 1 and 2, a text paragraph and then item 3, the last would show as 1.
    const bool keeps = ListLevelOfPar(FDoc, p, *list) == 0 && EbookIsSet(firstIndent) && firstIndent < 0 &&
                       (p == 0 || FItemNumbers[p] < 2 || ListOfPar(FDoc, p - 1) == list);
    if (!keeps) FOrderedLists.erase(list);
  }
}

// Decides between a real list element and a label written as text. Headings keep their heading tag
// and so are not items, whatever list they belong to.
bool TEbookWriter::IsHtmlListItem(int32_t par) const {
  if (FManualLists) return false;
  const TAutoList* list = ListOfPar(FDoc, par);
  if (!list || RelativeHeadingLevel(par) != 9) return false;
  const int32_t level = ListLevelOfPar(FDoc, par, *list);
  if (list->IsBulletLevel(level)) return IsSimpleBulletLevel(list->Level(level));
  return FOrderedLists.count(list) != 0;
}

// The paragraph must belong to a list, as the list is used without a check; WriteParagraph asks
// IsHtmlListItem first.
std::string TEbookWriter::ListItemClass(int32_t par) {
  const TAutoList* list = ListOfPar(FDoc, par);
  const int32_t level = ListLevelOfPar(FDoc, par, *list);
  // The list places the item; what is left of the paragraph's format is its own.
  TParFormat format = CssParFormat(par);
  // Cleared only after CssParFormat, which puts the indents back on purpose. Left in, they would
  // add to the indent the list element already gives.
  format[ParValue::FirstIndent] = UndefValue;
  format[ParValue::LeftIndent] = UndefValue;
  const std::string css =
      JoinCss(std::string("list-style-type:") + ListStyleType(list->Level(level).NumberKind, level), ParCss(format));
  return "li" + std::to_string(InternCss(FListItemClasses, css));
}

// Closes from the innermost list outwards and leaves FListDepth at -1, so a second call writes
// nothing. An inner list stands in an item of the outer one, which is closed with it: two open
// bullet lists give a list end, an item end and a list end. One kind is enough for all depths,
// because WriteParagraph closes the lists when the kind changes.
void TEbookWriter::CloseHtmlLists(std::string& out) {
  for (; FListDepth >= 0; --FListDepth) {
    out += IsBulletKind(FListKind) ? "</ul>\r\n" : "</ol>\r\n";
    if (FListDepth > 0) out += "</li>\r\n";
  }
}

// The first pass, to be run before any page is written. It fills the field and bookmark tables,
// the heading base and the list numbers, then counts the formats and settles the base look of each
// level.
void TEbookWriter::CollectFormats() {
  FFieldIndex.clear();
  FNoteNumbers.clear();
  FNoteCounters = {};
  FFieldPar.clear();
  FBookmarks.clear();
  TFieldIndex& index = FDoc.FieldIndex();
  const std::vector<TField*>& fields = index.FieldList();
  for (size_t i = 0; i < fields.size(); ++i) {
    // The position in the field list becomes the number in the anchor's id, so anchors and links
    // agree as long as the field list does not change between this pass and the pages.
    FFieldIndex[fields[i]] = int32_t(i);
    TDocRange range;
    // A field without a range stays out of the table, and FieldTarget then returns no link for it.
    if (index.GetFieldRange(*fields[i], range)) FFieldPar[fields[i]] = range.Start.Par;
    if (fields[i]->Class == FieldClass::Bookmark)
      FBookmarks.emplace(UpperAscii(EbookNarrow(fields[i]->Instruction)), fields[i]);
  }
  // Needs the bookmarks collected just above, and must come before the pages, which write anchors
  // for the targets it finds.
  FindGuideTargets();
  const int32_t last = LastNotePar();
  // One more than the deepest level, so an unchanged value means the document has no headings.
  int32_t minimum = 10;
  for (int32_t p = 0; p <= last; ++p)
    if (const int32_t level = HeadingLevelOfPar(p); level > 0) minimum = std::min(minimum, level);
  FMinHeading = minimum == 10 ? 0 : minimum - 1;
  CollectHtmlLists();
  for (int32_t p = 0; p <= last; ++p) CountPar(p);
  for (size_t level = 0; level < FLevels.size(); ++level) {
    TEbookLevelStyles& styles = FLevels[level];
    const auto& counts = FCharCounts[level];
    if (counts.empty()) continue;
    // The format that covers the most characters becomes the base. With 300 characters in 14 point
    // bold and 20 in italic, the element is bold at 14 points and the italic part becomes a span.
    const auto best = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    std::copy(best->first.begin(), best->first.end(), styles.Base.Values.begin());
    // The plain form is the base: decorated text stands out as spans.
    styles.Base[CharValue::Underline] = 0;
    styles.Base[CharValue::Strike] = 0;
    styles.Base[CharValue::Highlight] = AutoColor;
    styles.HasBase = true;
    TCharFormat element = styles.Base;
    // The defaults are normalised like the base itself; otherwise the automatic colour of one
    // would differ from the black of the other and be written needlessly.
    TCharFormat defaults = NormalizedChar(DefCharFormat());
    ClearSameCharValues(element, defaults);
    // Font and size are restored even when they equal the document's defaults, because the
    // reader's defaults are different ones.
    element[CharValue::Font] = styles.Base[CharValue::Font];
    element[CharValue::Size] = styles.Base[CharValue::Size];
    // Readers draw headings bold on their own, so a heading that is not bold has to say so.
    if (level > 0 && styles.Base[CharValue::Bold] == 0) element[CharValue::Bold] = 0;
    // Black is left out of the element, which lets the reader choose the text colour, for instance
    // on a dark page.
    if (element[CharValue::FontColor] == 0) element[CharValue::FontColor] = UndefValue;
    // A raised or lowered base is not put on the element, as it would shift the whole paragraph.
    element[CharValue::Script] = UndefValue;
    styles.ElementCss = JoinCss(EbookCharCss(element, true, 0), DecorationCss(element));
  }
}

// Finds the places for the table of contents and for the beginning of the text. Both are first
// derived from the table field itself, and bookmarks with reserved names then override the result.
void TEbookWriter::FindGuideTargets() {
  FTocTarget = FBeginning = nullptr;
  TFieldIndex& index = FDoc.FieldIndex();
  TDocRange tocRange;
  const TField* toc = FirstTableOfContents(index, tocRange);
  if (toc) {
    // The innermost bookmark around the table's start names it; without one its own start does.
    FTocTarget = toc;
    TDocRange best;
    for (const auto& [name, bookmark] : FBookmarks) {
      TDocRange range;
      if (!index.GetFieldRange(*bookmark, range)) continue;
      // The bookmark has to start at or before the table's start and end behind it; one that
      // merely touches the start does not surround it.
      if (CompareDocPos(range.Start, tocRange.Start) > 0 || CompareDocPos(range.Finish, tocRange.Start) <= 0) continue;
      // Among the surrounding bookmarks the one that starts last is the innermost. While the
      // target is still the table itself, best holds no range yet, so the first candidate is taken
      // without comparing.
      if (FTocTarget == toc || CompareDocPos(range.Start, best.Start) > 0) {
        FTocTarget = bookmark;
        best = range;
      }
    }
    // The first entry of the table leads to where the text begins.
    const TField* first = nullptr;
    TDocRange firstRange;
    // The field list is not assumed to be in text order, so the link with the earliest start
    // within the table is searched for.
    for (const TField* field : index.FieldList()) {
      TDocRange range;
      if (field->Class != FieldClass::Field || field->Type != FieldTypeCode::Hyperlink || !index.GetFieldRange(*field, range))
        continue;
      if (CompareDocPos(range.Start, tocRange.Start) < 0 || CompareDocPos(range.Start, tocRange.Finish) >= 0) continue;
      if (!first || CompareDocPos(range.Start, firstRange.Start) < 0) {
        first = field;
        firstRange = range;
      }
    }
    if (first) {
      const auto found = FBookmarks.find(UpperAscii(ParseHyperlinkInstruction(first->Instruction).Bookmark));
      if (found != FBookmarks.end()) FBeginning = found->second;
    }
  }
  if (const auto found = FBookmarks.find("TOC"); found != FBookmarks.end()) FTocTarget = found->second;
  // START is tried before TEXT, and either replaces the place found through the table's first
  // entry.
  for (const char* name : {"START", "TEXT"})
    if (const auto found = FBookmarks.find(name); found != FBookmarks.end()) {
      FBeginning = found->second;
      break;
    }
}

// Writes the rules for the classes handed out so far. Span, cell and line classes and the page
// break flag come into being while pages are written, so calling this earlier would leave classes
// in the pages without a rule.
std::string TEbookWriter::StyleSheet() const {
  // The lengths of a level's classes in ems of its base size; list items are body text.
  const auto resolved = [this](const std::string& text, size_t level) {
    const TEbookLevelStyles& styles = FLevels[level];
    const int32_t base = styles.HasBase ? styles.Base[CharValue::Size] : 0;
    std::string out;
    for (size_t at = 0; at < text.size();) {
      const size_t start = text.find(EmLengthStart, at);
      const size_t end = start == std::string::npos ? std::string::npos : text.find(EmLengthEnd, start);
      // Without a further complete pair of marks the rest of the text is copied as it is and the
      // loop ends.
      if (end == std::string::npos) {
        out.append(text, at, std::string::npos);
        break;
      }
      out.append(text, at, start - at);
      // A marked left margin of 240 on a level whose base is 24 half points becomes 1em. A level
      // without a base passes 0, for which FormatEm uses 11 points.
      out += FormatEm(std::stoi(text.substr(start + 1, end - start - 1)), EbookIsSet(base) ? base : 0);
      at = end + 1;
    }
    return out;
  };
  // Links take the colour and decoration of the text around them, so notes and references look as
  // they do in the document.
  std::string css = "a{text-decoration:inherit;color:inherit}\r\n";
  for (size_t level = 0; level < FLevels.size(); ++level) {
    const TEbookLevelStyles& styles = FLevels[level];
    // Levels that no paragraph uses are left out altogether.
    if (styles.ParClasses.empty()) continue;
    css += LevelTag(int32_t(level)) + "{" + styles.ElementCss + "}\r\n";
    if (level == 0) css += "li{" + styles.ElementCss + "}\r\n";
    // The lists' own margins are removed, and the linone class hides the mark of items that merely
    // hold a deeper list.
    if (level == 0 && !FListItemClasses.empty()) css += "ol,ul{margin:0}\r\n.linone{list-style-type:none}\r\n";
    // Appended piece by piece: GCC 12 warns falsely about joining a literal to a temporary here.
    for (size_t k = 0; k < styles.ParClasses.size(); ++k) {
      css += '.';
      css += LevelTag(int32_t(level));
      css += std::to_string(k);
      css += '{';
      css += resolved(styles.ParClasses[k], level);
      css += "}\r\n";
    }
  }
  for (size_t level = 0; level < FLevels.size(); ++level)
    for (size_t j = 0; j < FLevels[level].SpanClasses.size(); ++j)
      css += ".t" + LevelPrefix(int32_t(level)) + std::to_string(j) + "{" + FLevels[level].SpanClasses[j] + "}\r\n";
  for (size_t j = 0; j < FListItemClasses.size(); ++j)
    css += ".li" + std::to_string(j) + "{" + resolved(FListItemClasses[j], 0) + "}\r\n";
  for (size_t j = 0; j < FCellStyles.size(); ++j) css += ".td" + std::to_string(j) + "{" + FCellStyles[j] + "}\r\n";
  for (size_t j = 0; j < FHrStyles.size(); ++j) css += ".hr" + std::to_string(j) + "{" + FHrStyles[j] + "}\r\n";
  if (FUsesPageBreaks) css += ".pb{page-break-before:always}\r\n";
  return css;
}

// Reads the formats counted by CountPar, so it is empty before CollectFormats, and also when fonts
// are not to be saved, as the normalised font is then undefined. A face is listed once for each
// combination of bold and italic.
std::vector<TEbookUsedFont> TEbookWriter::UsedFonts() const {
  std::vector<TEbookUsedFont> used;
  if (!FontManagerExists()) return used;
  const TFontManager& fonts = FontManager();
  for (const auto& counts : FCharCounts)
    for (const auto& entryCount : counts) {
      const auto& values = entryCount.first;
      const int32_t font = values[size_t(CharValue::Font)];
      if (!EbookIsSet(font) || font < 0 || font >= fonts.FontCount()) continue;
      const TRegFont& entry = fonts.Font(font);
      TEbookUsedFont item;
      item.Face = entry.GetFaceName(fonts);
      // For a face that is not installed, the name the font manager answers with is recorded
      // beside the document's own.
      if (!entry.Available) item.Installed = fonts.RequestFaceName(entry);
      const auto on = [&values](int32_t index) { return EbookIsSet(values[size_t(index)]) && values[size_t(index)] != 0; };
      // Bit 1 stands for bold and bit 2 for italic, so bold italic is 3.
      item.Style = (on(CharValue::Bold) ? 1 : 0) | (on(CharValue::Italic) ? 2 : 0);
      if (std::none_of(used.begin(), used.end(), [&item](const TEbookUsedFont& u) {
            return u.Face == item.Face && u.Style == item.Style;
          }))
        used.push_back(std::move(item));
    }
  return used;
}

// -1 means the field was not in the list when CollectFormats ran.
int32_t TEbookWriter::FieldIndexOf(const TField* field) const {
  const auto found = FFieldIndex.find(field);
  return found == FFieldIndex.end() ? -1 : found->second;
}

// Gives the page's file name followed by "#a" and the field's number, the id Anchor writes for it.
// An empty result means there is no place to lead to, and callers then write the text without a
// link.
std::string TEbookWriter::FieldTarget(const TField* field) const {
  const int32_t index = FieldIndexOf(field);
  const auto par = FFieldPar.find(field);
  if (index < 0 || par == FFieldPar.end()) return {};
  const int32_t p = par->second;
  // A negative page number marks a paragraph that is on no page of the book.
  if (p < 0 || p >= int32_t(FBook.PageOfPar.size()) || FBook.PageOfPar[size_t(p)] < 0) return {};
  return FBook.Pages[size_t(FBook.PageOfPar[size_t(p)])].FileName + "#a" + std::to_string(index);
}

// Bookmark names are compared without regard to the case of ASCII letters; an unknown name gives
// an empty target.
std::string TEbookWriter::BookmarkTarget(std::string_view name) const {
  const auto found = FBookmarks.find(UpperAscii(name));
  return found == FBookmarks.end() ? std::string() : FieldTarget(found->second);
}

// Uses the number counted by CountPar when notes are numbered continuously, and otherwise, or when
// the note was not counted, the one stored in the field.
std::string TEbookWriter::NoteNumberText(const TField& reference) const {
  const auto found = ContinuousNoteNumbers ? FNoteNumbers.find(&reference) : FNoteNumbers.end();
  const int32_t number = found == FNoteNumbers.end() ? reference.Number : found->second;
  const bool endnote = reference.NoteText && reference.NoteText->NoteType == 1;
  int32_t format = endnote ? 2 : 0;
  if (FDoc.SectionCount() > 0) {
    // The first section's format serves for the whole book, so numbers look the same wherever the
    // note stands.
    const TSection& section = FDoc.SectionOfPar(0);
    format = endnote ? section.Endnotes.NumberFormat : section.Footnotes.NumberFormat;
  }
  return EbookXmlText(AnsiToWide(NumberToTextByFormat(number, format), 1252));
}

// Text is collected rather than written, so that WriteRun sees a whole stretch of one format and
// can deal with neighbouring blanks and capitals together.
void TEbookWriter::AddText(std::u16string_view text) {
  for (const char16_t c : text)
    if (c != MarkupMark) FPending += c;
}

// Each byte is widened to one character and narrowed again in WriteRun, so UTF-8 in the markup
// survives. Marked this way it is neither escaped nor turned into capitals. The markup must not
// contain the mark itself.
void TEbookWriter::AddMarkup(std::string_view markup) {
  FPending += MarkupMark;
  for (const char c : markup) FPending += char16_t(uint8_t(c));
  FPending += MarkupMark;
}

// Writes the pending text in the current format and empties it. It must be called before
// FState.Format changes and before anything is added to the output directly; otherwise text would
// get the wrong format or end up behind what follows it.
void TEbookWriter::FlushRun(std::string& out) {
  if (FPending.empty()) return;
  if (!IsOn(FState.Format[CharValue::SmallCaps])) {
    WriteRun(FState.Format, FPending, out);
    FPending.clear();
    return;
  }
  // Small capitals: letters that change in upper case are written as capitals at four fifths
  // of the size, the rest at the full size.
  TCharFormat small = FState.Format;
  // A size of 24 half points becomes 19. An undefined size stays undefined and is not scaled.
  if (EbookIsSet(small[CharValue::Size])) small[CharValue::Size] = MulDiv(small[CharValue::Size], 80, 100);
  size_t start = 0;
  // -1 means no letter has been judged yet, so the first one does not cause a split.
  int32_t answer = -1;
  bool markup = false;
  for (size_t i = 0; i < FPending.size(); ++i) {
    const char16_t c = FPending[i];
    if (c == MarkupMark) markup = !markup;
    // Markup has no case and stays with the stretch it stands in. Splits happen only at characters
    // outside it, so the marks remain paired in each part.
    if (markup || c == MarkupMark) continue;
    const int32_t changes = EbookCharTypes().UpperCase(std::u16string_view(&c, 1))[0] != c ? 1 : 0;
    // The stretch ends where the answer changes. In "Abc" the A is a capital already and is
    // written at full size, while "bc" becomes "BC" at the smaller size.
    if (answer >= 0 && changes != answer) {
      WriteRun(answer ? small : FState.Format, std::u16string_view(FPending).substr(start, i - start), out);
      start = i;
    }
    answer = changes;
  }
  // Writes the last stretch, or the whole text if nothing split it. Text without any letter judged
  // is written at full size.
  WriteRun(answer == 1 ? small : FState.Format, std::u16string_view(FPending).substr(start), out);
  FPending.clear();
}

// Turns one stretch of a single format into escaped text, and puts a span around it only if its
// look differs from the level's base.
void TEbookWriter::WriteRun(const TCharFormat& format, std::u16string_view pending, std::string& out) {
  if (pending.empty()) return;
  std::u16string text(pending);
  const bool capitals = IsOn(format[CharValue::SmallCaps]) || IsOn(format[CharValue::AllCaps]);
  bool markup = false;
  // The first pass changes characters in place, one for one, and steps over markup. Escaping has
  // to wait for the second pass, since it would otherwise be capitalised as well.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == MarkupMark) markup = !markup;
    if (markup || text[i] == MarkupMark) continue;
    // Small capitals are included, as FlushRun only chooses their sizes and leaves the letters to
    // this step.
    if (capitals) text[i] = EbookCharTypes().UpperCase(std::u16string_view(&text[i], 1))[0];
    // A reader folds a run of blanks into one: all but the last keep their width.
    if (text[i] == u' ' && i + 1 < text.size() && text[i + 1] == u' ') text[i] = u'\u00A0';
  }
  std::string body;
  size_t at = 0;
  while (at < text.size()) {
    if (text[at] == MarkupMark) {
      // If no closing mark is found, the markup is taken to reach the end of the text.
      const size_t end = std::min(text.find(MarkupMark, at + 1), text.size());
      for (size_t k = at + 1; k < end; ++k) body += char(uint8_t(text[k]));
      at = end + 1;
      continue;
    }
    const size_t end = std::min(text.find(MarkupMark, at), text.size());
    for (size_t k = at; k < end;) {
      // Text is cut at no-break spaces so that they can be written as references, visible in the
      // page's source; the pieces between them are escaped.
      const size_t blank = std::min(text.find(u'\u00A0', k), end);
      body += EbookXmlText(std::u16string_view(text).substr(k, blank - k));
      if (blank < end) body += "&#160;";
      k = blank + 1;
    }
    at = end;
  }
  const TEbookLevelStyles& styles = FLevels[size_t(FLevel)];
  // Values equal to the base are dropped, so text in the base format gives no CSS and is written
  // without a span.
  TCharFormat diff = NormalizedChar(format);
  if (styles.HasBase) ClearSameCharValues(diff, styles.Base);
  // Raised text in the base size has just lost its size as equal to the base. It is put back
  // because EbookCharCss applies the 65% only when a size is present.
  if (EbookIsSet(diff[CharValue::Script]) && diff[CharValue::Script] != 0 && !EbookIsSet(diff[CharValue::Size]))
    diff[CharValue::Size] = format[CharValue::Size];
  const std::string css =
      JoinCss(EbookCharCss(diff, false, styles.HasBase ? styles.Base[CharValue::Size] : 0), DecorationCss(diff));
  if (css.empty()) {
    out += body;
  } else {
    // The class belongs to the current level, because its sizes are ems of that level's base.
    const int32_t index = InternCss(FLevels[size_t(FLevel)].SpanClasses, css);
    out += "<span class=\"t" + LevelPrefix(FLevel) + std::to_string(index) + "\">" + body + "</span>";
  }
}

// CSS breaks pages between blocks, so the paragraph is closed and opened again with the pb class.
// An open link is closed and reopened with the same target, as an element may not reach across two
// blocks.
void TEbookWriter::BreakBlock(std::string& out) {
  FlushRun(out);
  if (FLinkOpen) out += "</a>";
  out += "</" + FBlockTag + ">\r\n<" + FBlockTag + " class=\"" + FBlockClass + " pb\">";
  if (FLinkOpen) out += "<a href=\"" + EbookXmlText8(FLinkHref) + "\">";
  // The check for visible content in WriteParagraph now looks at the new block, which would
  // otherwise stay empty if the break ends the paragraph.
  FBlockStart = out.size();
  FUsesPageBreaks = true;
}

// Pending text is written first, so that the anchor stands behind it and not in front.
void TEbookWriter::Anchor(const std::string& id, std::string& out) {
  FlushRun(out);
  // An anchor inside a link cannot be another link.
  out += FLinkOpen ? "<span id=\"" + id + "\"></span>" : "<a id=\"" + id + "\"></a>";
}

// Flushing first keeps the text before the link out of it. FLinkField is left to the caller, which
// sets it when the link is to end with a field. The caller must also make sure that no link is
// open.
void TEbookWriter::OpenLink(const std::string& href, std::string& out) {
  FlushRun(out);
  out += "<a href=\"" + EbookXmlText8(href) + "\">";
  FLinkHref = href;
  FLinkOpen = true;
}

// Does nothing without an open link, so it can be called at the end of any content. The link's
// text is still pending and must be flushed before the closing tag.
void TEbookWriter::CloseLink(std::string& out) {
  if (!FLinkOpen) return;
  FlushRun(out);
  out += "</a>";
  FLinkOpen = false;
  FLinkField = nullptr;
}

// Returns an image element for a symbol character, or an empty text if it cannot be drawn. The
// result is remembered by look and code, failures included, so a repeated character is drawn once
// and shares one image.
std::string TEbookWriter::SymbolGlyphImage(char16_t code) {
  const TCharFormat key = SymbolGlyphKey(FState.Format);
  for (const TGlyphImage& glyph : FGlyphs)
    if (glyph.Code == code && glyph.Key == key) return glyph.Element;
  std::vector<uint8_t> png;
  try {
    png = SymbolGlyphPng(key, code);
  } catch (const std::exception&) {
    // Without a way to draw it the character stays text.
    png.clear();
  }
  std::string element;
  if (!png.empty()) {
    // Numbers count the pictures other than the cover, so the names do not depend on whether the
    // cover was added first. PictureElement numbers in the same way, which keeps the names of both
    // distinct.
    int32_t number = 1;
    for (const TEbookImage& other : FBook.Images)
      if (other.Id != "cover") ++number;
    TEbookImage image;
    image.Id = "img" + std::to_string(number);
    image.Name = "images/" + image.Id + ".png";
    image.MediaType = "image/png";
    image.Data.assign(reinterpret_cast<const char*>(png.data()), png.size());
    element = "<img src=\"" + image.Name + "\" alt=\"" + image.Id + ".png\"/>";
    FBook.Images.push_back(std::move(image));
  }
  FGlyphs.push_back({key, code, element});
  return element;
}

// True means the book has a cover picture, be it new or already there. On false nothing was added,
// and PictureElement goes on to treat the object as an ordinary picture.
bool TEbookWriter::AddCoverImage(TDocObject& object) {
  for (const TEbookImage& image : FBook.Images)
    if (image.Id == "cover") return true;
  // Reading devices take a cover only as JPEG.
  std::vector<uint8_t> bytes;
  try {
    bytes = PictureFileData(object, PictureFileKind::Jpeg);
  } catch (const std::exception& error) {
    FBook.Problems.push_back(std::string("the cover picture could not be written: ") + error.what());
    return false;
  }
  if (bytes.empty()) return false;
  TEbookImage image;
  image.Id = "cover";
  image.Name = "images/cover.jpg";
  image.MediaType = "image/jpeg";
  image.Data.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  FBook.Images.push_back(std::move(image));
  return true;
}

// Adds the picture to the book if needed and returns its element. An empty text means that it
// could not be written.
std::string TEbookWriter::PictureElement(TDocObject& object) {
  if (&object == Cover.Object && AddCoverImage(object)) {
    return "<img src=\"images/cover.jpg\" alt=\"cover\" " + PictureSize(object, FOnCoverPage) + "/>";
  }
  std::vector<uint8_t> bytes;
  std::string extension = "png";
  try {
    const uint8_t kind = object.Image().Kind();
    // JPEG and PNG files go into the book byte for byte, without being compressed again; other
    // kinds are converted to PNG.
    if (kind == ImageKind::Jpeg || kind == ImageKind::Png) {
      bytes = object.Image().ReadFileData();
      extension = kind == ImageKind::Jpeg ? "jpg" : "png";
    } else {
      bytes = PictureFileData(object, PictureFileKind::Png);
    }
  } catch (const std::exception& error) {
    // A failure may leave part of the data behind, so it is cleared and the picture is handled
    // like one without data.
    bytes.clear();
    FBook.Problems.push_back(error.what());
  }
  if (bytes.empty()) {
    // A picture without data is left out with its manifest item: a package that names a
    // missing file is broken.
    if (FBook.Problems.empty()) FBook.Problems.push_back("A picture could not be written and was left out.");
    return {};
  }
  std::string data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  size_t index;
  // Pictures with identical bytes share one file, however often they occur. The stored index stays
  // valid because images are only appended.
  if (const auto found = FBook.ImageByData.find(data); found != FBook.ImageByData.end()) {
    index = found->second;
  } else {
    index = FBook.Images.size();
    int32_t number = 1;
    for (const TEbookImage& other : FBook.Images)
      if (other.Id != "cover") ++number;
    TEbookImage image;
    image.Id = "img" + std::to_string(number);
    image.Name = "images/" + image.Id + "." + extension;
    image.MediaType = extension == "jpg" ? "image/jpeg" : "image/png";
    image.Data = data;
    FBook.Images.push_back(std::move(image));
    FBook.ImageByData.emplace(std::move(data), index);
  }
  return "<img src=\"" + FBook.Images[index].Name + "\" alt=\"\" " + PictureSize(object, FOnPicturePage) + "/>";
}

// Chooses between filling the room and a fixed size in pixels. It reads FCurrentPar to learn
// whether the picture stands in a table, so WriteParagraph must have set that.
std::string TEbookWriter::PictureSize(const TDocObject& object, bool fillPage) const {
  const TDocObjFormatParams& params = object.FormatParams();
  // Sizes are scaled by their percentage and converted at 96 pixels to the inch: 1440 twips at 50%
  // are 48 pixels. At least 1 is kept so that a tiny picture does not vanish.
  const int32_t width = std::max(1, TwipsToPixels96(PercentOf(params.Width, params.HorzScale)));
  const int32_t height = std::max(1, TwipsToPixels96(PercentOf(params.Height, params.VertScale)));
  // A picture scaled to its room fills the cell it stands in, and one on a page of its own
  // the page the reader has, whatever its size.
  const bool inCell = FCurrentPar >= 0 && FCurrentPar < FDoc.ParCount() && FDoc.Par(FCurrentPar).Format()[ParValue::Table] != 0;
  if (params.ZoomToFitPage != 0 && inCell) return "style=\"width:100%;max-height:100%\"";
  // An upright picture is bound by the page's height and a wide or square one by its width; the
  // maximum keeps the other direction within the page.
  if (fillPage) return width < height ? "style=\"height:100%;max-width:100%\"" : "style=\"width:100%;max-height:100%\"";
  return "width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) + "\"";
}

std::string TEbookWriter::HorizontalLine(TDocObject& object) {
  const TDocObjFormatParams& params = object.FormatParams();
  const THorizontalLineCss css = HorizontalLineCss(params);
  // The width text may or may not end with its own semicolon, so one is added only when missing.
  const std::string style = "width:" + css.Width + (css.Width.ends_with(';') ? "" : ";") + "height:" + css.Height +
                            ";background:" + HTMLColorText(params.GetProp(ShapeProp::FillColor)) + ";border:0" + css.Align;
  return "<hr class=\"hr" + std::to_string(InternCss(FHrStyles, style)) + "\"/>";
}

// Walks the content once, as text runs and tags, and keeps FState in step with the format tags.
// Text goes to FPending, while elements go to the output after a flush. Serves for a paragraph
// and, with isLabel set, for its list label.
void TEbookWriter::WriteContent(const TPar& content, bool isLabel, std::string& out) {
  const uint8_t* data = content.Content().Data();
  const int32_t count = content.Content().Count();
  const uint8_t* plain = content.Plain().Data();
  const int32_t plainCount = content.Plain().Count();
  // The plain text has one code for each character, whether text or tag, and plainPos is the
  // position in it. Outside it the answer is 0, so the neighbours of the first and last character
  // can be asked for freely.
  const auto plainAt = [&](int32_t pos) -> uint8_t { return pos >= 0 && pos < plainCount ? plain[pos] : 0; };
  int32_t plainPos = 0;
  for (int32_t i = 0; i < count;) {
    if (data[i] != 0) {
      const int32_t end = TextRunEnd(data, i, count);
      std::string_view run(reinterpret_cast<const char*>(data + i), size_t(end - i));
      i = end;
      // Blanks at the start of a line would vanish in the reader.
      const bool lineStart = plainPos == 0 ? (isLabel || !FLabelWritten) : IsBreakCode(plainAt(plainPos - 1));
      plainPos += int32_t(run.size());
      if (lineStart)
        while (!run.empty() && run.front() == ' ') {
          AddText(u"\u00A0");
          run.remove_prefix(1);
        }
      if (EbookFontCharset(FState.Format[CharValue::Font]) == CharsetSymbol) {
        // A reader has no symbol fonts: their characters become pictures. The bullet of lists
        // has a character of its own that every reader shows.
        for (const char c : run) {
          // In a symbol font this code is the usual bullet, so it is written as an ordinary bullet
          // character instead of a picture.
          if (uint8_t(c) == 0xB7) {
            AddText(u"\u2022");
            continue;
          }
          // Symbol fonts have their characters in the private use area from F000, so byte 41 hex
          // is looked up as F041.
          const std::string glyph = SymbolGlyphImage(char16_t(0xF000 | uint8_t(c)));
          if (glyph.empty()) {
            AddText(std::u16string(1, char16_t(0xF000 | uint8_t(c))));
          } else {
            // The picture is written straight to the output, so the text before it must go first.
            FlushRun(out);
            out += glyph;
          }
        }
      } else {
        // The bytes are decoded by the code page of the last font that was not a symbol font.
        AddText(AnsiToWide(run, FState.CodePage));
      }
      continue;
    }
    // A tag cut off at the end of the content is ignored rather than read past the buffer.
    if (i + TagSize > count) break;
    const uint8_t kind = TagKind(data + i);
    const int32_t value = TagValue(data + i);
    i += TagSize;
    if (IsFormatKind(kind)) {
      // The text gathered so far belongs to the old format and is written before the new value
      // takes effect.
      FlushRun(out);
      FState.Format[kind] = value;
      if (kind == CharValue::Font && EbookFontCharset(value) != CharsetSymbol)
        FState.CodePage = CharsetToCodePage(EbookFontCharset(value));
      continue;
    }
    if (IsFieldKind(kind)) {
      TField* field = TagObject<TField>(value);
      if (!field) continue;
      const bool start = kind == TagKinds::FieldStart;
      // The same id FieldTarget builds, so links find this place.
      const std::string own = "a" + std::to_string(FieldIndexOf(field));
      switch (field->Class) {
        case FieldClass::Bookmark:
          if (start && (!(field->Flags & FieldFlags::Internal) || field == FTocTarget || field == FBeginning))
            Anchor(own, out);
          break;
        case FieldClass::NoteText:
          if (start) Anchor(own, out);
          // Remembered between the start and end of the note's text, so that a bare note mark
          // inside it knows which note it belongs to.
          FNoteText = start ? field : nullptr;
          break;
        case FieldClass::NoteReference:
        case FieldClass::NoteMark: {
          // The two ends of a note link to each other: the reference in the text leads to the
          // note, and the mark in the note leads back to the reference.
          const TField* other = field->Class == FieldClass::NoteReference ? field->NoteText : field->NoteRef;
          const TField* reference = field->Class == FieldClass::NoteReference ? field : field->NoteRef;
          if (!start) {
            // Only the field that opened the link may close it; a field nested inside another link
            // leaves that one open.
            if (FLinkField == field) CloseLink(out);
            break;
          }
          // Written before the link is opened, so it becomes an anchor of its own and the note's
          // mark can lead back to it.
          if (field->Class == FieldClass::NoteReference) Anchor(own, out);
          if (FLinkOpen || !reference) break;
          const std::string target = FieldTarget(other);
          if (target.empty()) break;
          OpenLink(target, out);
          // An automatic number is produced here and the link is closed at once. A mark typed by
          // hand follows as ordinary content, so that link stays open until the field ends.
          if (reference->Flags & FieldFlags::AutoNumbered) {
            const bool inText = field->Class == FieldClass::NoteReference;
            if (inText) AddMarkup(NoteRefPrefix);
            AddMarkup(NoteNumberText(*reference));
            if (inText) AddMarkup(NoteRefSuffix);
            CloseLink(out);
          } else {
            FLinkField = field;
          }
          break;
        }
        case FieldClass::Field:
          if (start && field == FTocTarget) Anchor(own, out);
          if (field->Type == FieldTypeCode::Hyperlink || field->Type == FieldTypeCode::PageRef ||
              field->Type == FieldTypeCode::NoteRef) {
            if (!start) {
              if (FLinkField == field) CloseLink(out);
              break;
            }
            // Links cannot be nested, so an inner field just writes its text into the outer link.
            if (FLinkOpen) break;
            std::string target;
            if (field->Type == FieldTypeCode::Hyperlink) {
              const THyperlinkInstruction link = ParseHyperlinkInstruction(field->Instruction);
              if (!link.URL.empty()) {
                std::string url = HtmlUtf8(link.URLW);
                const size_t first = url.find_first_not_of(" \t\r\n");
                url = first == std::string::npos ? std::string() : url.substr(first, url.find_last_not_of(" \t\r\n") - first + 1);
                // Addresses as people type them: a web site without its scheme, a bare e-mail
                // address.
                if (StartsWithNoCase(url, "www.")) url = "http://" + url;
                else if (LinkScheme(url).empty() && url.find('@') != std::string::npos &&
                         url.find_first_of("/\\") == std::string::npos)
                  url = "mailto:" + url;
                target = SafeLinkTarget(url);
                // A file beside the document is not in the book.
                if (LinkScheme(target).empty() || LinkScheme(target) == "file") target.clear();
              } else if (!link.Bookmark.empty()) {
                target = BookmarkTarget(link.Bookmark);
              }
            } else {
              const std::u16string bookmark = field->Type == FieldTypeCode::PageRef
                                                  ? ParseRefInstruction(field->Instruction).Bookmark
                                                  : ParseNoteRefInstruction(field->Instruction).Bookmark;
              // A book has no page numbers: a page or note reference always leads to its place.
              target = BookmarkTarget(EbookNarrow(bookmark));
            }
            // Without a target the field's result is still written, as plain text.
            if (target.empty()) break;
            OpenLink(target, out);
            FLinkField = field;
          }
          break;
        default: break;
      }
      continue;
    }
    switch (kind) {
      case TagKinds::SpecialChar:
        switch (value) {
          case PlainCode::PageBreak:
            // At the start of a paragraph the page division already begins a new page there.
            if (plainPos == 0) break;
            // A label or list item is not split, as that would produce a second item with a mark
            // of its own; the break becomes a line break there.
            if (!isLabel && FBlockTag != "li") {
              BreakBlock(out);
              break;
            }
            [[fallthrough]];
          case PlainCode::LineBreak:
          case PlainCode::ColumnBreak:
            FlushRun(out);
            out += "<br/>";
            // plainPos still points at this break, so plus one is the next character. If that is a
            // break too, the line between them would be empty and could collapse, so it gets a
            // no-break space.
            if (IsBreakCode(plainAt(plainPos + 1))) AddText(u"\u00A0");
            break;
          case PlainCode::Tab:
            // In a label the space must survive next to the text that follows, while elsewhere a
            // tab is an ordinary blank that WriteRun may widen.
            if (isLabel) AddMarkup("&#160;");
            else AddText(u" ");
            break;
          case PlainCode::NoBreakSpace: AddMarkup("&#160;"); break;
          case PlainCode::NonBreakingHyphen: AddMarkup("&#8209;"); break;
          case PlainCode::EmDash: AddMarkup("&#8212;"); break;
          case PlainCode::EnDash: AddMarkup("&#8211;"); break;
          case PlainCode::OptionalHyphen: AddMarkup("&#173;"); break;
          case PlainCode::EnSpace: AddMarkup("&#8194;"); break;
          case PlainCode::EmSpace: AddMarkup("&#8195;"); break;
          case PlainCode::QuarterEmSpace: AddMarkup("&#8197;"); break;
          case PlainCode::NoteMark:
            // Notes read from files carry their automatic mark without a mark field: it still
            // leads back to its reference.
            if (FNoteText && FNoteText->NoteRef && !FLinkOpen && (FNoteText->NoteRef->Flags & FieldFlags::AutoNumbered)) {
              const std::string target = FieldTarget(FNoteText->NoteRef);
              if (!target.empty()) OpenLink(target, out);
              AddMarkup(NoteNumberText(*FNoteText->NoteRef));
              CloseLink(out);
            }
            break;
          default: break;
        }
        break;
      case TagKinds::UnicodeChar: {
        // Neighbouring Unicode tags are taken together. The loop counts the further ones in
        // plainPos, and the first is counted at the end of the outer loop.
        std::u16string units(1, char16_t(value & 0xFFFF));
        while (i + TagSize <= count && data[i] == 0 && TagKind(data + i) == TagKinds::UnicodeChar) {
          units += char16_t(TagValue(data + i) & 0xFFFF);
          i += TagSize;
          ++plainPos;
        }
        if (EbookFontCharset(FState.Format[CharValue::Font]) == CharsetSymbol) {
          for (const char16_t unit : units) {
            // The bullet in its private use form is treated like byte B7 above.
            const std::string glyph = unit == u'\uF0B7' ? std::string() : SymbolGlyphImage(unit);
            if (glyph.empty()) {
              AddText(std::u16string(1, unit == u'\uF0B7' ? u'\u2022' : unit));
            } else {
              FlushRun(out);
              out += glyph;
            }
          }
          break;
        }
        AddText(units);
        break;
      }
      case TagKinds::Picture:
      case TagKinds::Object:
        if (auto* object = TagObject<TDocObject>(value); object && !object->IsHorizontalLine()) {
          FlushRun(out);
          out += PictureElement(*object);
        }
        break;
      default: break;
    }
    // Advanced after the tag was handled, since the break code above looks at its neighbours.
    // Format and field tags have already moved on to the next round and do not count as
    // characters.
    if (IsCharKind(kind)) ++plainPos;
  }
}

// Repeats the lookup made by CountPar and normally finds the class registered there; a paragraph
// on a picture page has a different format and may add one.
std::string TEbookWriter::ParClass(int32_t par) {
  const int32_t level = HeadingLevelOfPar(par);
  return LevelTag(level) + std::to_string(InternCss(FLevels[size_t(level)].ParClasses, ParCss(CssParFormat(par))));
}

// Writes one paragraph as a list item, heading, body text or line, opening and closing lists to
// suit. The block is built apart from the page's output, so that its visible content can be
// checked before it is added.
void TEbookWriter::WriteParagraph(int32_t par, std::string& out) {
  const TPar& p = FDoc.Par(par);
  FCurrentPar = par;
  // An anchor for each paragraph, named by its index, lets navigation lead here without a
  // bookmark.
  const std::string ncx = "<a id=\"ncx" + std::to_string(par) + "\"></a>";
  const bool item = !FOnCoverPage && IsHtmlListItem(par);
  int32_t itemLevel = -1, itemKind = 0, itemNumber = 0;
  if (item) {
    const TAutoList& list = *ListOfPar(FDoc, par);
    itemLevel = ListLevelOfPar(FDoc, par, list);
    itemKind = list.Level(itemLevel).NumberKind;
    const auto number = FItemNumbers.find(par);
    itemNumber = number == FItemNumbers.end() ? 0 : number->second;
  }
  // A list ends at other text, at another kind of number, and where the numbering restarts.
  if (FListDepth >= 0 && (!item || itemKind != FListKind || (!IsBulletKind(FListKind) && itemNumber != FLastItemNumber + 1)))
    CloseHtmlLists(out);
  // Checked after lists have been closed, so the anchors do not end up between list items.
  if (IsNavigationOnlyHeading(par)) {
    // Not shown, but links to its place still arrive.
    std::string anchors = ncx;
    const uint8_t* data = p.Content().Data();
    for (int32_t i = 0; i + TagSize <= p.Content().Count();) {
      if (data[i] != 0) {
        i = TextRunEnd(data, i, p.Content().Count());
        continue;
      }
      if (TagKind(data + i) == TagKinds::FieldStart)
        if (const TField* field = TagObject<TField>(TagValue(data + i));
            field && (field->Class == FieldClass::Bookmark || field->Class == FieldClass::NoteReference))
          anchors += "<a id=\"a" + std::to_string(FieldIndexOf(field)) + "\"></a>";
      i += TagSize;
    }
    out += "<p>" + anchors + "</p>\r\n";
    return;
  }
  // A paragraph that is only a horizontal line becomes the line.
  if (p.Content().Count() >= TagSize && p.Content().Data()[0] == 0 &&
      (TagKind(p.Content().Data()) == TagKinds::Picture || TagKind(p.Content().Data()) == TagKinds::Object))
    if (auto* object = TagObject<TDocObject>(TagValue(p.Content().Data())); object && object->IsHorizontalLine()) {
      // A line cannot stand directly in a list, so an open one ends here.
      CloseHtmlLists(out);
      out += HorizontalLine(*object) + "\r\n";
      return;
    }
  // Sets the level whose base and span classes WriteRun uses, so it must precede any text.
  FLevel = HeadingLevelOfPar(par);
  std::string tag = LevelTag(FLevel);
  if (item) {
    const char* open = IsBulletKind(itemKind) ? "<ul>\r\n" : "<ol>\r\n";
    // From no open list to level 1 this writes a list, an unmarked item and the inner list. Each
    // depth thus has an item around it, which is what the closing loops expect.
    for (int32_t level = FListDepth + 1; level <= itemLevel; ++level) {
      // A deeper level without an item of its own above it hangs in an item without a mark.
      if (level > 0) out += "<li class=\"linone\">\r\n";
      out += open;
    }
    // Going back from level 1 to level 0 closes the inner list and the unmarked item that held it,
    // and leaves the outer list open for this item.
    for (int32_t level = FListDepth; level > itemLevel; --level)
      out += std::string(IsBulletKind(FListKind) ? "</ul>\r\n" : "</ol>\r\n") + "</li>\r\n";
    FListDepth = itemLevel;
    FListKind = itemKind;
    FLastItemNumber = itemNumber;
    tag = "li";
  }
  // The cover's page has a style sheet of its own, centring the picture without margins.
  FBlockTag = tag;
  FBlockClass = FOnCoverPage ? std::string("p0") : item ? ListItemClass(par) : ParClass(par);
  std::string block = "<" + tag + " class=\"" + FBlockClass + "\">" + ncx;
  // Nothing may carry over from the paragraph before, neither pending text nor an open link.
  FPending.clear();
  FLinkOpen = false;
  FLinkField = nullptr;
  FBlockStart = block.size();
  FLabelWritten = false;
  // For a list item the reader draws the mark, so writing the label as well would show it twice.
  if (const TPar* label = item ? nullptr : p.Label()) {
    // Lists keep the numbers the document shows, as text in front of the paragraph.
    FState.Format = DefCharFormat();
    FState.CodePage = CodePageDefault;
    WriteContent(*label, true, block);
    CloseLink(block);
    FlushRun(block);
    FLabelWritten = true;
  }
  // The label has formatting of its own, which must not reach the text; the paragraph begins again
  // from the defaults.
  FState.Format = DefCharFormat();
  FState.CodePage = CodePageDefault;
  WriteContent(p, false, block);
  CloseLink(block);
  FlushRun(block);
  // A paragraph without visible content keeps its line.
  bool visible = false;
  // Starts behind the opening tag and the navigation anchor. Anything outside a tag is visible,
  // and among the tags only a picture is; anchors and line breaks are stepped over. Attribute text
  // is escaped, so the next closing bracket does end the tag.
  for (size_t k = FBlockStart; k < block.size() && !visible; ++k) {
    if (block[k] != '<') {
      visible = true;
      break;
    }
    if (block.compare(k, 4, "<img") == 0) visible = true;
    k = block.find('>', k);
    if (k == std::string::npos) break;
  }
  if (!visible) block += "&#160;";
  out += block + "</" + tag + ">\r\n";
}

// Writes the rows that begin at par and moves par past them, which is what lets the loop in
// WriteBlocks go on. Paragraphs behind last belong to another page and are not written.
void TEbookWriter::WriteTable(int32_t& par, int32_t last, std::string& out) {
  std::vector<TTableRow*> rows;
  TDocRange tableRange;
  GetTableRows(FDoc, par, rows, tableRange);
  // Without rows the paragraph is written as text, so par still advances and the caller's loop
  // cannot stall.
  if (rows.empty()) {
    WriteParagraph(par, out);
    ++par;
    return;
  }
  const int32_t tableLast = std::min(last, tableRange.Finish.Par);
  const std::vector<int32_t> edges = GetTableColumnEdges(rows, false);
  const int32_t lastEdge = int32_t(edges.size()) - 1;
  // Edges less than 4 twips apart count as the same column edge, which absorbs small rounding
  // differences between rows. -1 means the position matches no edge.
  const auto edgeIndex = [&edges](int32_t x) {
    for (int32_t i = int32_t(edges.size()) - 1; i >= 0; --i)
      if (std::abs(edges[size_t(i)] - x) < 4) return i;
    return -1;
  };
  const auto cellClass = [this](std::string style) {
    while (!style.empty() && style.back() == ';') style.pop_back();
    return " class=\"td" + std::to_string(InternCss(FCellStyles, style)) + "\"";
  };
  // Fills columns in which a row has no cell, so that the columns after them stay aligned.
  const auto emptyCells = [&](int32_t span) {
    return "<td colspan=\"" + std::to_string(span) + "\"" + cellClass("border:none") + "></td>\r\n";
  };

  // Row spans of the first cells of vertical merges; a row that holds one and has a height of
  // its own keeps that height through an extra narrow column, as a spanning cell cannot.
  std::vector<std::vector<int32_t>> rowSpans(rows.size());
  bool heightColumn = false;
  bool sizingRow = true;
  for (size_t r = 0; r < rows.size(); ++r) {
    const TRowFormat& row = rows[r]->Format;
    rowSpans[r].assign(size_t(row.ValidCellCount()), 1);
    // A row with a cell in each column gap already shows the reader all columns, and the extra row
    // at the end is not needed.
    if (row.ValidCellCount() == lastEdge) sizingRow = false;
    for (int32_t c = 0; c < row.ValidCellCount(); ++c) {
      const TCellRecord& cell = row.Cells[size_t(c)];
      if (!cell.VMergeFirst) continue;
      if (row.Height != 0) heightColumn = true;
      // Follows the merge downwards by the cell's right edge and stops at the first row that does
      // not continue it. A first cell with two continuing cells below it gets a span of 3.
      for (size_t below = r + 1; below < rows.size(); ++below) {
        bool continues = false;
        for (int32_t k = 0; k < rows[below]->Format.ValidCellCount() && !continues; ++k) {
          const TCellRecord& other = rows[below]->Format.Cells[size_t(k)];
          continues = std::abs(other.RightEdge - cell.RightEdge) < 4 && other.VMerged && !other.VMergeFirst;
        }
        if (!continues) break;
        ++rowSpans[r][size_t(c)];
      }
    }
  }

  out += "<table style=\"border-spacing:0;border-collapse:collapse\">\r\n";
  for (size_t r = 0; r < rows.size() && par <= tableLast; ++r) {
    const TRowFormat& row = rows[r]->Format;
    // The height may be stored as a negative number, and its size alone is used: 440 twips at 11
    // points are 2em.
    const int32_t height = std::abs(row.Height);
    out += height != 0 ? "<tr style=\"height:" + FormatEm(height, 22) + "\">\r\n" : std::string("<tr>\r\n");
    const int32_t leftIndex = edgeIndex(row.LeftEdge);
    // The row begins to the right of the table's first edge, so an empty cell takes up the columns
    // before it.
    if (leftIndex > 0) out += emptyCells(leftIndex);
    int32_t previousIndex = leftIndex;
    for (int32_t c = 0; c < row.ValidCellCount() && par <= tableLast; ++c) {
      const TCellRecord& cell = row.Cells[size_t(c)];
      const int32_t rightIndex = edgeIndex(cell.RightEdge);
      // The number of columns the cell covers. With edges at 0, 2000, 5000 and 8000, a first cell
      // that ends at 5000 has index 2 and spans two columns.
      const int32_t span = rightIndex - previousIndex;
      previousIndex = rightIndex;
      // A cell reaches up to and including the paragraph that ends with the cell mark, or to the
      // last paragraph of the table on this page.
      int32_t cellLast = par;
      while (cellLast < tableLast && ParEndCode(FDoc, cellLast) != PlainCode::CellEnd) ++cellLast;
      // The space of a continuing cell is already covered by the row span above, so it gets no
      // element and its paragraphs are passed over. previousIndex has been moved on, which keeps
      // the next cell's span right.
      if (cell.VMerged && !cell.VMergeFirst) {
        par = cellLast + 1;
        continue;
      }
      std::string td = "<td";
      td += cell.VAlign == 1 ? " valign=\"middle\"" : cell.VAlign == 2 ? " valign=\"bottom\"" : " valign=\"top\"";
      if (cell.VMergeFirst) td += " rowspan=\"" + std::to_string(rowSpans[r][size_t(c)]) + "\"";
      if (span > 1) td += " colspan=\"" + std::to_string(span) + "\"";
      // A margin the cell leaves undefined is taken from its row.
      const auto padding = [](int32_t own, int32_t rowValue) { return own == UndefValue ? rowValue : own; };
      const int32_t left = padding(cell.MarginLeft, row.MarginLeft);
      const int32_t top = padding(cell.MarginTop, row.MarginTop);
      const int32_t right = padding(cell.MarginRight, row.MarginRight);
      const int32_t bottom = padding(cell.MarginBottom, row.MarginBottom);
      std::string style;
      if (left == top && top == right && right == bottom) {
        style = "padding:" + FormatEm(left, 22) + ";";
      } else {
        style = "padding-left:" + FormatEm(left, 22) + ";padding-right:" + FormatEm(right, 22) +
                ";padding-top:" + FormatEm(top, 22) + ";padding-bottom:" + FormatEm(bottom, 22) + ";";
      }
      if (cell.Shading != NoShading) style += "background:" + HTMLColorText(cell.Shading) + ";";
      const auto& b = cell.Borders;
      // Four equal borders are written as one declaration, which keeps the rule short and lets
      // such cells share a class.
      if (b[BorderSide::Left] == b[BorderSide::Top] && b[BorderSide::Top] == b[BorderSide::Right] &&
          b[BorderSide::Right] == b[BorderSide::Bottom]) {
        style += EbookBorderCss(b[BorderSide::Left], "border");
      } else {
        style += EbookBorderCss(b[BorderSide::Left], "border-left") + EbookBorderCss(b[BorderSide::Right], "border-right") +
                 EbookBorderCss(b[BorderSide::Top], "border-top") + EbookBorderCss(b[BorderSide::Bottom], "border-bottom");
      }
      out += td + cellClass(style) + ">\r\n";
      for (; par <= cellLast; ++par) WriteParagraph(par, out);
      // A list opened in the cell must end before the cell does, or the elements would overlap.
      CloseHtmlLists(out);
      out += "</td>\r\n";
    }
    // A row that ends before the table's last column edge is filled up to it.
    if (previousIndex >= 0 && previousIndex < lastEdge) out += emptyCells(lastEdge - previousIndex);
    // Every row gets the extra cell once one row needs it, so that all rows have the same number
    // of columns.
    if (heightColumn)
      out += "<td" + cellClass("width:0;height:" + FormatEm(height, 22) + ";border:none") + "></td>\r\n";
    // The row's end mark belongs to the row.
    while (par <= tableLast && ParEndCode(FDoc, par) == PlainCode::RowEnd) ++par;
    out += "</tr>\r\n";
  }
  // A row with a cell in every column gap, so that the reader's layout knows every column.
  if (sizingRow && lastEdge > 0) {
    out += "<tr style=\"height:0;border:none\">\r\n";
    for (int32_t i = 0; i < lastEdge; ++i) out += "<td" + cellClass("border:none") + "></td>\r\n";
    if (heightColumn) out += "<td" + cellClass("width:0;border:none") + "></td>\r\n";
    out += "</tr>\r\n";
  }
  out += "</table>\r\n";
  // If the rows and the paragraphs did not match up, par still ends behind the table and nothing
  // is written twice.
  par = std::max(par, tableLast + 1);
}

// Writes a range of paragraphs, handing each table over as a whole. Lists are closed before a
// table and at the end, so none is left open across a table or a page.
std::string TEbookWriter::WriteBlocks(int32_t first, int32_t last) {
  std::string out;
  FListDepth = -1;
  for (int32_t par = first; par <= last;) {
    if (FDoc.Par(par).Format()[ParValue::Table] != 0) {
      CloseHtmlLists(out);
      WriteTable(par, last, out);
    } else {
      WriteParagraph(par, out);
      ++par;
    }
  }
  CloseHtmlLists(out);
  return out;
}

// Wraps the page's blocks in a complete XHTML file. A cover page links to its own style sheet
// instead of the common one.
std::string TEbookWriter::WritePageFile(const TEbookPage& page, const std::u16string& title) {
  std::string file = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                     "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" \"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">\r\n"
                     "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"" + FBook.Language + "\">\r\n<head>\r\n"
                     "<meta http-equiv=\"Content-Type\" content=\"application/xhtml+xml; charset=utf-8\"/>\r\n"
                     "<meta name=\"Generator\" content=\"Tessarin Word Processor " + std::string(ProgramVersion) + "\"/>\r\n"
                     "<link rel=\"stylesheet\" type=\"text/css\" href=\"" + (page.IsCoverPage ? "cover.css" : "style.css") + "\"/>\r\n"
                     "<title>" + EbookXmlText(title) + "</title>\r\n</head>\r\n<body>\r\n";
  // These flags steer CssParFormat, PictureSize and the choice of class while the blocks are
  // written, so they are set before and reset after. A cover that is also a picture page counts as
  // a cover alone.
  FOnCoverPage = page.IsCoverPage;
  FOnPicturePage = page.IsPicturePage && !page.IsCoverPage;
  std::string body = WriteBlocks(page.First, page.Last);
  FOnCoverPage = FOnPicturePage = false;
  // XHTML 1.1 does not allow an empty body, so a page without content gets an empty paragraph.
  file += body.empty() ? std::string("<p></p>\r\n") : body;
  file += "</body>\r\n</html>\r\n";
  return file;
}

}  // namespace tessarin
