/*
 * Turns an indented menu text into a flat byte string in one pass. Each line is checked in full
 * before its bytes are added: level marks where the depth changes, then the caption's length, the
 * caption in code page 1252 and the command number. The running level is the only link between one
 * item and the next.
 */
#include "MenuText.h"

namespace tessarin::rescompile {

namespace {

constexpr char OpenLevel = char(254);
constexpr char CloseLevel = char(255);
constexpr size_t IndentStep = 2;

}  // namespace

std::string CompileMenu(const TTextSource& source) {
  std::string out;
  int32_t level = 0;
  bool first = true;
  for (const TSourceLine& line : source.Lines()) {
    const std::string_view text = line.Text;
    const size_t indent = text.find_first_not_of(' ');
    // TTextSource drops blank lines, so a character other than a space is always found here.
    if (text[indent] == '\t') source.Fail(line, "indent with spaces, not tabs");
    if (indent % IndentStep != 0) source.Fail(line, "indentation is not a multiple of two spaces");
    const auto itemLevel = int32_t(indent / IndentStep);
    // The level starts at 0, so a first item at level 1 would pass the first test; the second one
    // catches it.
    if (itemLevel > level + 1 || (first && itemLevel > 0)) {
      source.Fail(line, "indented deeper than one level below the item above");
    }
    if (itemLevel > MaxMenuLevel) source.Fail(line, "sub-menus nest deeper than " + std::to_string(MaxMenuLevel) + " levels");

    std::string_view rest = text.substr(indent);
    if (rest.front() != '"') source.Fail(line, "expected a caption in double quotes");
    const size_t close = rest.find('"', 1);
    if (close == std::string_view::npos) source.Fail(line, "the caption's closing quote is missing");
    const std::optional<std::string> caption = Utf8ToWindows1252(rest.substr(1, close - 1));
    if (!caption) source.Fail(line, "the caption is not UTF-8 text that code page 1252 can store (control characters included)");
    // Counted after conversion: a euro sign takes three bytes in UTF-8 but one here.
    if (caption->size() > MaxCaptionBytes) source.Fail(line, "the caption is longer than 253 bytes");
    rest = rest.substr(close + 1);
    if (rest.empty() || (rest.front() != ' ' && rest.front() != '\t')) source.Fail(line, "expected a command number after the caption");
    const std::optional<int32_t> command = ParseInt32(TrimBlanks(rest));
    if (!command) source.Fail(line, "the command number is not a whole number in the 32-bit range");

    if (itemLevel > level) out += OpenLevel;
    // Going from level 2 back to 0 writes two closing marks; opening needs only one, as deeper
    // jumps were refused above.
    for (; level > itemLevel; --level) out += CloseLevel;
    level = itemLevel;
    out += char(caption->size());
    out += *caption;
    AppendLittleEndian(out, uint32_t(*command));
    first = false;
  }
  // The top level ends with the data itself.
  for (; level > 0; --level) out += CloseLevel;
  return out;
}

}  // namespace tessarin::rescompile
