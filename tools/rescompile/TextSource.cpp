/*
 * Reads the text sources and holds the conversions that the menu and hot-key compilers share.
 * TTextSource cuts a file into lines, drops notes and blank lines, and keeps each remaining line
 * with its number, so that Fail can name the place of an error. The parsing helpers return nullopt
 * instead of throwing, which leaves the wording of the message to the caller.
 */
#include "TextSource.h"

#include <array>
#include <charconv>
#include <fstream>
#include <iterator>

namespace tessarin::rescompile {

namespace {

std::string Located(const std::filesystem::path& file, int32_t line, const std::string& message) {
  std::string text = file.string();
  if (line > 0) text += ":" + std::to_string(line);
  return text + ": error: " + message;
}

// The characters of the Windows-1252 bytes 0x80..0x9F; 0 where the byte stands for nothing.
constexpr std::array<char32_t, 32> HighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

std::optional<char> ToWindows1252(char32_t c) {
  if (c < 0x20 || c == 0x7F) return std::nullopt;
  // In these two ranges the code page and Unicode agree, so the value is the byte.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return char(c);
  for (size_t i = 0; i < HighControls.size(); ++i) {
    // The byte follows from the position: U+20AC is at index 0 and gives 0x80. The zero entries
    // are gaps and must not match.
    if (HighControls[i] != 0 && HighControls[i] == c) return char(0x80 + i);
  }
  return std::nullopt;
}

}  // namespace

TSourceError::TSourceError(const std::filesystem::path& file, int32_t line, const std::string& message)
    : std::runtime_error(Located(file, line, message)) {}

TTextSource::TTextSource(const std::filesystem::path& file) : FFile(file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw TSourceError(file, 0, "cannot be read");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  *this = TTextSource(file, text);
}

TTextSource::TTextSource(std::filesystem::path file, std::string_view text) : FFile(std::move(file)) {
  int32_t number = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Counted before notes and blank lines are skipped, so the numbers match what an editor shows.
    ++number;
    start = end + 1;
    const std::string_view content = TrimBlanks(line);
    if (content.empty() || content.front() == '#') continue;
    // The untrimmed line is stored because CompileMenu reads the level from its leading spaces.
    FLines.push_back({number, std::string(line)});
  }
}

void TTextSource::Fail(const TSourceLine& line, const std::string& message) const {
  throw TSourceError(FFile, line.Number, message);
}

std::optional<std::string> Utf8ToWindows1252(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const auto lead = uint8_t(text[i]);
    const size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    // A stray continuation byte has length 0, and a sequence cut off by the end of the text is
    // refused before its missing bytes are read.
    if (length == 0 || i + length > text.size()) return std::nullopt;
    // The shift leaves the lead byte's payload bits: E2 82 AC has length 3, so the mask is 0x0F
    // and the value grows from 0x2 through 0x82 to 0x20AC.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      const auto next = uint8_t(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      c = c << 6 | (next & 0x3F);
    }
    // Overlong forms spell a character with more bytes than it needs.
    constexpr std::array<char32_t, 5> least = {0, 0, 0x80, 0x800, 0x10000};
    if (c < least[length]) return std::nullopt;
    const std::optional<char> byte = ToWindows1252(c);
    if (!byte) return std::nullopt;
    out += *byte;
    i += length;
  }
  return out;
}

std::optional<int32_t> ParseInt32(std::string_view text) {
  int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The whole text must be used up, so "12x" fails, as do a leading "+" or blank and a number
  // beyond 32 bits; a minus sign is accepted.
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

std::string_view TrimBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

void AppendLittleEndian(std::string& out, uint32_t value) {
  // Lowest byte first: 0x594B04 becomes 04 4B 59 00, whatever the byte order of the machine
  // running the tool.
  for (int i = 0; i < 4; ++i) out += char(value >> (8 * i) & 0xFF);
}

}  // namespace tessarin::rescompile
