/*
 * Turns document text, colours, lengths, font names, ids and addresses into the strings an HTML
 * page and its CSS are built from. UTF-16 goes through CodePointAt, which settles surrogates and
 * controls, and then AppendHtmlUtf8, which writes the bytes; EscapeHtmlText puts an entity lookup
 * in front of both. SafeLinkTarget strips an address, asks LinkScheme for its scheme and hands
 * what passes to PercentEncodeUrl. The functions share only constant tables, so no order of calls
 * is needed.
 */
#include "export/html/HtmlText.h"

#include <array>
#include <charconv>
#include <cstdio>

#include "document/model/ContentTags.h"
#include "foundation/Units.h"

namespace tessarin {

namespace {

constexpr std::array<THTML_Color, 16> HtmlColors = {{
    {0x000000, "black"},  {0x000080, "maroon"}, {0x008000, "green"}, {0x800000, "navy"},
    {0xC0C0C0, "silver"}, {0x0000FF, "red"},    {0x00FF00, "lime"},  {0xFF0000, "blue"},
    {0x808080, "gray"},   {0x800080, "purple"}, {0x008080, "olive"}, {0x808000, "teal"},
    {0xFFFFFF, "white"},  {0xFF00FF, "fuchsia"}, {0x00FFFF, "yellow"}, {0xFFFF00, "aqua"},
}};

// Sorted by code: the search stops at the first larger code.
constexpr std::array<THTML_ReservedChar, 16> ReservedChars = {{
    {34, "&quot;"},    {38, "&amp;"},     {60, "&lt;"},      {62, "&gt;"},
    {132, "&bdquo;"},  {133, "&hellip;"}, {145, "&lsquo;"},  {146, "&rsquo;"},
    {147, "&ldquo;"},  {148, "&rdquo;"},  {160, "&nbsp;"},   {8216, "&lsquo;"},
    {8217, "&rsquo;"}, {8220, "&ldquo;"}, {8221, "&rdquo;"}, {8222, "&bdquo;"},
}};

constexpr char32_t Replacement = 0xFFFD;


// C0 and C1 controls other than tab, line feed and carriage return are parse errors in a page.
bool IsControl(char32_t c) { return (c < 32 && c != 9 && c != 10 && c != 13) || (c >= 0x7F && c <= 0x9F); }

// The character at i (a pair counts as one) and how many units it took.
char32_t CodePointAt(std::u16string_view text, size_t i, size_t& units) {
  // The index must lie inside the text. Each path leaves units at 1 or 2, so a loop that steps by
  // it moves on.
  const char16_t c = text[i];
  units = 1;
  if (c >= 0xD800 && c <= 0xDBFF) {
    if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      units = 2;
      // The first unit gives the upper ten bits and the second the lower ten: 0xD83D 0xDE00 is
      // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      return 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
    }
    // The count stays 1, so the unit after a lone high surrogate is read on its own and not lost.
    return Replacement;
  }
  if (c >= 0xDC00 && c <= 0xDFFF) return Replacement;
  return IsControl(c) ? Replacement : char32_t(c);
}

const char* ReservedEntity(char32_t c) {
  for (const THTML_ReservedChar& reserved : ReservedChars) {
    if (reserved.Code < c) continue;
    // The first code not below c is either c itself or proof of a gap: "A" (65) stops at 132 and
    // has no entity.
    return reserved.Code == c ? reserved.Entity : nullptr;
  }
  return nullptr;
}

// The percent sign counts as a URL character, so an address that already holds "%20" is not
// encoded a second time.
bool IsUrlChar(uint8_t c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '-': case '.': case '_': case '~': case ':': case '/': case '?': case '#': case '[': case ']':
    case '@': case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case '+': case ',':
    case ';': case '=': case '%':
      return true;
    default:
      return false;
  }
}

}  // namespace

// The first byte tells the length and each further byte carries six bits: 0x20AC becomes E2 82 AC.
// The value is not checked here, so callers must not pass a surrogate or anything above 0x10FFFF;
// CodePointAt returns neither.
void AppendHtmlUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// Relies on the break codes standing side by side in PlainCode; a code added between ParEnd and
// PageBreak counts as a break too.
bool IsBreakCode(uint8_t code) { return code >= PlainCode::ParEnd && code <= PlainCode::PageBreak; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  // Folded by hand so that the locale has no say and bytes from 0x80 up must match exactly.
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  for (size_t i = 0; i < prefix.size(); ++i)
    if (lower(text[i]) != lower(prefix[i])) return false;
  return true;
}

// Red sits in the low byte and is printed first: 0x0000A0 gives "#a00000". A value with anything
// in its high byte matches no name and falls through to the digits.
std::string HTMLColorText(int32_t color) {
  for (const THTML_Color& named : HtmlColors)
    if (uint32_t(color) == named.Value) return named.Name;
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", unsigned(color) & 0xFF, (unsigned(color) >> 8) & 0xFF,
                (unsigned(color) >> 16) & 0xFF);
  return text;
}

std::string HtmlUtf8(std::u16string_view text) {
  std::string out;
  // Three bytes for each unit is the most that can come out, since a pair gives four bytes for two
  // units.
  out.reserve(text.size() * 3);
  for (size_t i = 0, units = 0; i < text.size(); i += units) AppendHtmlUtf8(out, CodePointAt(text, i, units));
  return out;
}

std::string EscapeHtmlText(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (size_t i = 0, units = 0; i < text.size(); i += units) {
    // The table is looked up before controls are replaced: it names a few C1 codes (the quotes
    // of the Western code page) by their entities.
    char32_t raw = text[i];
    // Looks one unit ahead: of three blanks the first two become "&nbsp;" and the last stays a
    // plain blank, where the line can still break.
    if (raw == ' ' && i + 1 < text.size() && text[i + 1] == u' ') raw = 0xA0;
    if (const char* entity = ReservedEntity(raw)) {
      out += entity;
      // CodePointAt, which otherwise sets the step, is skipped here, and every code in the table
      // is a single unit.
      units = 1;
      continue;
    }
    AppendHtmlUtf8(out, CodePointAt(text, i, units));
  }
  return out;
}

std::string EscapeHtmlAttribute8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (const char ch : utf8) {
    switch (ch) {
      case '"': out += "&quot;"; break;
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default:
        if (IsControl(uint8_t(ch))) AppendHtmlUtf8(out, Replacement);
        else out += ch;
    }
  }
  return out;
}

std::string EscapeHtmlAttribute(std::u16string_view text) { return EscapeHtmlAttribute8(HtmlUtf8(text)); }

// Numbers in CSS always take a point, whatever the user's locale says: to_chars ignores it.
std::string CssNumber(double value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 5);
  // No closing zero is written by to_chars, so the end of the text comes from the returned
  // pointer.
  return std::string(text, result.ptr);
}

std::string CssFixed2(double value) {
  char text[48];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
  std::string s(text, result.ptr);
  while (!s.empty() && s.back() == '0') s.pop_back();
  // Two decimals were written, so the loop stops at the point at the latest and cannot eat zeros
  // of the whole part: "100.00" becomes "100." and then "100".
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

std::string TwipsToCssPt(int32_t twips) { return CssNumber(TwipsToPt100(twips) / 100.0) + "pt"; }

// Changes just these two characters, unlike PercentEncodeUrl, which encodes each byte outside the
// URL characters.
std::string HtmlUrlPath(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (const char c : path) {
    if (c == ' ') out += "%20";
    else if (c == '\\') out += '/';
    else out += c;
  }
  return out;
}

std::string CssFontName(std::string_view faceName) {
  std::string out = "'";
  for (const char c : faceName) {
    const uint8_t b = uint8_t(c);
    // Bytes from 0x80 up pass, so names in other scripts keep their UTF-8 form.
    if (b < 32 || b == 0x7F || c == '<' || c == '>') continue;
    if (c == '\'' || c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += "'";
  return out;
}

std::string HtmlId(std::string_view name) {
  std::string out;
  out.reserve(name.size() + 1);
  // Works on bytes, not characters: a letter of two UTF-8 bytes becomes "__". A link matches its
  // target only if both names go through here.
  for (const char c : name) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '_' || c == '.' || c == ':';
    out += keep ? c : '_';
  }
  // Tested after the replacement: a leading blank is already "_" and gets no second one, while
  // "1a" becomes "_1a" and an empty name "_".
  if (out.empty() || !((out[0] >= 'a' && out[0] <= 'z') || (out[0] >= 'A' && out[0] <= 'Z') || out[0] == '_'))
    out.insert(out.begin(), '_');
  return out;
}

std::string LinkScheme(std::string_view address) {
  size_t i = 0;
  while (i < address.size()) {
    const char c = address[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (letter || (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))) {
      ++i;
      continue;
    }
    break;
  }
  // The scan must have stopped at a colon: "mailto:x" stops at 6 and has a scheme, "a/b:c" stops
  // at the slash and has none.
  if (i == 0 || i >= address.size() || address[i] != ':') return {};
  if (i == 1) return {};  // a drive letter
  std::string scheme(address.substr(0, i));
  for (char& c : scheme) c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return scheme;
}

std::string SafeLinkTarget(std::string_view utf8) {
  // Browsers drop tabs, line breaks and leading blanks before they look at the scheme, so the
  // check must see the address the same way.
  std::string cleaned;
  for (const char c : utf8)
    if (uint8_t(c) >= 32 && c != 0x7F) cleaned += c;
  const size_t start = cleaned.find_first_not_of(' ');
  cleaned.erase(0, start == std::string::npos ? cleaned.size() : start);
  if (cleaned.empty()) return {};
  const std::string scheme = LinkScheme(cleaned);
  // No scheme passes too, which lets through relative addresses, fragments and drive letters:
  // "C:\a" comes out as "C:/a".
  if (!scheme.empty() && scheme != "http" && scheme != "https" && scheme != "mailto" && scheme != "ftp" &&
      scheme != "file")
    return {};
  return PercentEncodeUrl(cleaned);
}

std::string PercentEncodeUrl(std::string_view utf8) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(utf8.size());
  for (const char c : utf8) {
    const uint8_t b = uint8_t(c);
    // Tested before the URL characters, to which the backslash does not belong; otherwise it would
    // come out as "%5C".
    if (c == '\\') {
      out += '/';
    } else if (IsUrlChar(b)) {
      out += c;
    } else {
      out += '%';
      out += Hex[b >> 4];
      out += Hex[b & 15];
    }
  }
  return out;
}

}  // namespace tessarin
