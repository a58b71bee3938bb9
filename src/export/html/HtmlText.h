// HtmlText.h — the text pieces every HTML page is made of: colours by name, escaped text and
// attribute values, lengths in points, CSS font names, element ids and link addresses. The
// HTML and eBook writers share them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tessarin {

struct THTML_Color {
  uint32_t Value;  // red in the low byte
  const char* Name;
};

struct THTML_ReservedChar {
  char16_t Code;
  const char* Entity;
};

// A plain-stream code that ends a line where it stands: a paragraph, section, cell, row, column,
// line or page break.
bool IsBreakCode(uint8_t code);
// Whether text begins with prefix, ASCII letters compared without case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// A named colour when the whole 32-bit value is one of the 16, else "#rrggbb" of the low three
// bytes (so the automatic colour gives "#000000").
std::string HTMLColorText(int32_t color);

// Document text as escaped UTF-8: runs of blanks keep their width (all but the last become
// no-break spaces), markup characters and typographic quotes become entities. A surrogate pair
// is one character; a lone surrogate and a control character other than tab, line feed and
// carriage return become U+FFFD, so the page stays valid UTF-8 that parsers accept.
std::string EscapeHtmlText(std::u16string_view text);
// A value between double quotes: "&", "<", ">" and the double quote are escaped, control
// characters become U+FFFD.
std::string EscapeHtmlAttribute(std::u16string_view text);
std::string EscapeHtmlAttribute8(std::string_view utf8);

// One Unicode character as UTF-8.
void AppendHtmlUtf8(std::string& out, char32_t c);
// UTF-16 as UTF-8 with the same surrogate rules as above.
std::string HtmlUtf8(std::u16string_view text);

// Twips as points kept to tenths, up to 5 significant digits: 1440 "72pt", 270 "13.5pt".
std::string TwipsToCssPt(int32_t twips);
// A number in general format with at most 5 significant digits and a point as separator.
std::string CssNumber(double value);
// At most two decimals, trailing zeros dropped: 33.333 "33.33", 50 "50".
std::string CssFixed2(double value);

// Blanks as "%20", backslashes as "/".
std::string HtmlUrlPath(std::string_view path);

// A font name as a quoted CSS string: quote and backslash escaped, control characters, "<" and
// ">" left out, so the name can end neither the declaration nor a style element.
std::string CssFontName(std::string_view faceName);

// An element id from a bookmark name: letters, digits, "-", "_", "." and ":" stay, every other
// byte becomes "_"; a name that does not begin with a letter or "_" gets "_" in front.
std::string HtmlId(std::string_view name);

// A link address fit for href: only http, https, mailto, ftp and file addresses, relative
// addresses and "#fragment" pass (empty otherwise); bytes outside the URL characters are
// percent-encoded as UTF-8. The address is UTF-8.
std::string SafeLinkTarget(std::string_view utf8);
// Bytes outside the URL characters as %XX; nothing is refused (for the page's own file names).
std::string PercentEncodeUrl(std::string_view utf8);
// The scheme of an address in lower case ("" for none, also for a drive letter "C:").
std::string LinkScheme(std::string_view address);

}  // namespace tessarin
