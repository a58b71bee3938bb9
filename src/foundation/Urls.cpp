/*
 * Splits URL text into a TURLComponents record, resolves a relative URL against a base, and pulls
 * addresses out of shortcut files and HTML blocks. ParseURL takes the text apart by cutting pieces
 * off a working copy, so its steps depend on their order. CombineURL parses both texts, fills gaps
 * in the relative one from the base, tidies a merged path with CleanPath and joins the parts again
 * with Assemble. The remaining functions are independent text helpers that keep no state.
 */
#include "foundation/Urls.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "foundation/InternetAddresses.h"

namespace tessarin {

// Entries must stay lower case: ParseURL copies the matching entry into Scheme and compares it
// with "file". "http" may stand before "https" because a match also needs the ":" straight after
// the name.
const std::vector<std::string_view> KnownUrlSchemes = {"ftp",    "http", "https", "gopher", "mailto",  "news",
                                                       "nntp",   "telnet", "wais", "file", "prospero"};

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (Lower(text[i]) != Lower(prefix[i])) return false;
  return true;
}

bool EqualNoCase(std::string_view a, std::string_view b) { return a.size() == b.size() && StartsWithNoCase(a, b); }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The start of the segment that ends just before `slash`.
size_t SegmentStart(const std::string& path, size_t slash) {
  // Without this test slash - 1 would wrap round and rfind would search the whole path.
  if (slash == 0) return 0;
  const size_t previous = path.rfind('/', slash - 1);
  return previous == std::string::npos ? 0 : previous + 1;
}

// Expects a path without its leading "/". "a/b/../d" becomes "a/d", and ".." steps that climb
// above the root are dropped.
void CleanPath(std::string& path, bool hasHost) {
  for (bool again = true; again;) {
    again = false;
    // The search starts afresh after each removal, since another "./" may have slid into the same
    // place. The check of the preceding character keeps the "./" inside "../" from matching.
    for (size_t p = path.find("./"); p != std::string::npos; p = path.find("./", p + 1)) {
      if (p == 0 || path[p - 1] == '/') {
        path.erase(p, 2);
        again = true;
        break;
      }
    }
  }
  if (path == ".")
    path.clear();
  else if (path.size() >= 2 && path.ends_with("/."))
    path.pop_back();
  // The "./" segments must be gone by now: in "a/./../b" the ".." would otherwise cancel the "."
  // and leave "a/b" instead of "b".
  for (size_t p = path.find("/../"); p != std::string::npos; p = path.find("/../")) {
    path.erase(SegmentStart(path, p), p + 4 - SegmentStart(path, p));
  }
  if (path.empty() && hasHost) path = "/";
  // A trailing ".." removes the segment before it but keeps that segment's leading slash, so
  // "a/b/.." gives "a/".
  while (path.size() >= 3 && path.ends_with("/..")) {
    const size_t p = path.size() - 3;
    path.erase(SegmentStart(path, p));
  }
  if (path.empty() && hasHost) path = "/";
  while (path.starts_with("../")) path.erase(0, 3);
}

std::string Assemble(const TURLComponents& c) {
  std::string result;
  if (!c.Scheme.empty()) result += c.Scheme + ":";
  if (!c.Host.empty()) result += "//" + c.Host;
  // Path is held without its leading slash, which is put back here. CleanPath's "/" for an empty
  // path is written as it is, or it would come out doubled.
  if (c.Path == "/")
    result += "/";
  else if (!c.Path.empty())
    result += "/" + c.Path;
  if (!c.Params.empty()) result += ";" + c.Params;
  if (!c.Query.empty()) result += "?" + c.Query;
  if (!c.Fragment.empty()) result += "#" + c.Fragment;
  return result;
}

// Bytes that may stand in an address: printable ASCII less the brackets, braces, bar, caret and
// grave accent, and the upper half less the typographic quotes and the low quote.
bool IsUrlByte(uint8_t c) {
  // A space is not accepted here, so ReadSourceUrl has to admit it separately.
  if (c >= 33 && c <= 126) return c != '[' && c != ']' && c != '^' && c != '`' && c != '{' && c != '|' && c != '}';
  if (c >= 128) return c != 132 && c != 147 && c != 148 && c != 171 && c != 187;
  return false;
}

}  // namespace

void ParseURL(std::string_view input, TURLComponents& components) {
  std::string text(input);
  for (size_t p = text.find("///"); p != std::string::npos; p = text.find("///")) text.erase(p, 1);
  components = TURLComponents{};
  text = std::string(TrimBlanks(text));

  if (text.size() >= 2 && text[1] == ':') {
    components.Scheme = text.substr(0, 1);
    text.erase(0, 2);
  } else {
    for (const std::string_view scheme : KnownUrlSchemes) {
      if (text.size() > scheme.size() && text[scheme.size()] == ':' && StartsWithNoCase(text, scheme)) {
        components.Scheme = std::string(scheme);
        text.erase(0, scheme.size() + 1);
        if (scheme == "file") {
          components.IsFileScheme = true;
          std::replace(text.begin(), text.end(), '\\', '/');
        }
        break;
      }
    }
  }

  const auto cutAt = [&text](char mark, std::string& part) {
    const size_t p = text.find(mark);
    if (p == std::string::npos) return;
    part = text.substr(p + 1);
    text.erase(p);
  };
  // The order matters: a "?" or ";" after "#" belongs to the fragment, and a ";" after "?" to the
  // query. Cutting these off before the host search also keeps a "//" inside a query from being
  // taken for a host.
  cutAt('#', components.Fragment);
  cutAt('?', components.Query);
  cutAt(';', components.Params);

  if (const size_t p = text.find("//"); p != std::string::npos) {
    // The host ends at the next slash or, without one, at the end of the text. That slash stays in
    // place, so the following test sets AbsolutePath.
    size_t end = text.find('/', p + 2);
    if (end == std::string::npos) end = text.size();
    components.Host = text.substr(p + 2, end - p - 2);
    text.erase(p, end - p);
  }
  if (!text.empty() && text.front() == '/') {
    components.AbsolutePath = true;
    text.erase(0, 1);
  }
  components.Path = std::move(text);
}

std::string CombineURL(std::string_view baseText, std::string_view relativeText, TURLComponents& components) {
  const std::string_view base = TrimBlanks(baseText);
  const std::string_view relative = TrimBlanks(relativeText);
  ParseURL(relative, components);
  // A drive letter counts as a scheme here, so "C:\x" is returned as it stands apart from outer
  // spaces. The second parse is needed because components may still hold the parts of an empty
  // relative.
  if (base.empty() || relative.empty() || !components.Scheme.empty()) {
    const std::string_view result = base.empty() || !components.Scheme.empty() ? relative : base;
    ParseURL(result, components);
    return std::string(result);
  }

  TURLComponents b;
  ParseURL(base, b);
  components.Scheme = b.Scheme;
  components.IsFileScheme = b.IsFileScheme;
  // A relative URL with its own host takes only the scheme from the base.
  if (components.Host.empty()) {
    components.Host = b.Host;
    if (!components.AbsolutePath) {
      if (!components.Path.empty()) {
        // The relative path replaces whatever follows the base's last slash: "a/b/c" with "../d"
        // gives "a/b/../d", which is cleaned to "a/d".
        const size_t slash = b.Path.rfind('/');
        std::string path = slash == std::string::npos ? std::string() : b.Path.substr(0, slash + 1);
        path += components.Path;
        CleanPath(path, !components.Host.empty());
        components.Path = std::move(path);
      } else {
        components.Path = b.Path;
        components.AbsolutePath = b.AbsolutePath;
        if (components.Params.empty()) {
          components.Params = b.Params;
          if (components.Query.empty()) components.Query = b.Query;
        }
      }
    }
  }
  return Assemble(components);
}

std::string PercentDecoded(std::string_view text) {
  // Valid only for characters that passed isHex; setting bit 0x20 folds "A" to "F" onto lower
  // case.
  const auto hex = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  const auto isHex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
  std::string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Decoded bytes are not scanned again, so "%2541" gives "%41" and not "A".
    if (text[i] == '%' && i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2])) {
      result += char(hex(text[i + 1]) * 16 + hex(text[i + 2]));
      i += 2;
    } else {
      result += text[i];
    }
  }
  return result;
}

std::string AddHttpPrefix(std::string_view text) {
  if (HasSchemeOrWWW(text)) return std::string(text);
  return "http://" + std::string(text);
}

bool IsShortcutFile(std::string_view fileName) {
  // The length test comes first because size() - 4 would wrap round for a shorter name and make
  // substr throw.
  return fileName.size() >= 4 && EqualNoCase(fileName.substr(fileName.size() - 4), ".lnk");
}

std::string ReadInternetShortcutURL(std::string_view text) {
  size_t start = 0;
  while (start < text.size()) {
    // A CR LF pair yields an extra empty line between two real ones, which cannot match "URL=".
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    if (line.starts_with("URL=")) return std::string(line.substr(4));
    start = end + 1;
  }
  return std::string(text);
}

std::string ReadSourceUrl(std::string_view block) {
  static constexpr std::string_view Key = "SourceURL:";
  const size_t at = block.find(Key);
  if (at == std::string_view::npos) return {};
  // A line break is neither a space nor an address byte, so the value cannot run on into the next
  // line.
  size_t end = at + Key.size();
  while (end < block.size() && (block[end] == ' ' || IsUrlByte(uint8_t(block[end])))) ++end;
  std::string_view value = block.substr(at + Key.size(), end - at - Key.size());
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
  return std::string(value);
}

}  // namespace tessarin
