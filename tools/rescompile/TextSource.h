// TextSource.h — the lines of a resource text file, and the error that names the file and line
// where the text is wrong, so that a broken source stops the build at the place to mend.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin::rescompile {

class TSourceError : public std::runtime_error {
public:
  TSourceError(const std::filesystem::path& file, int32_t line, const std::string& message);
};

struct TSourceLine {
  int32_t Number = 0;  // 1-based
  std::string Text;    // without its line break
};

class TTextSource {
public:
  // Throws TSourceError (line 0) when the file cannot be read.
  explicit TTextSource(const std::filesystem::path& file);
  TTextSource(std::filesystem::path file, std::string_view text);

  const std::filesystem::path& File() const { return FFile; }
  // The lines that hold data: blank lines and lines whose first non-blank is "#" are left out.
  const std::vector<TSourceLine>& Lines() const { return FLines; }
  [[noreturn]] void Fail(const TSourceLine& line, const std::string& message) const;

private:
  std::filesystem::path FFile;
  std::vector<TSourceLine> FLines;
};

// UTF-8 text as Windows-1252 bytes; nullopt when it is not valid UTF-8, holds a control
// character, or holds a character that code page has no byte for.
std::optional<std::string> Utf8ToWindows1252(std::string_view text);

// A whole decimal number in the signed 32-bit range, an optional "-" first; nullopt otherwise.
std::optional<int32_t> ParseInt32(std::string_view text);

std::string_view TrimBlanks(std::string_view text);

// The bytes of a 32-bit value, least significant first.
void AppendLittleEndian(std::string& out, uint32_t value);

}  // namespace tessarin::rescompile
