// TIniFile.h — the program's own INI reader and writer ("Tessarin.ini", spellchecker settings).
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/TSettingsStorage.h"

namespace tessarin {

// One section read from a file: the value names, sorted ignoring case, each with the index of
// its value in Values, which keeps file order.
class TIniFileGroup {
public:
  struct TName {
    std::string Name;
    size_t ValueIndex = 0;
  };

  // Lines as they stood in the file; Finish splits them at the first "=", drops the lines
  // without one, restores escaped values (DecodeValue) and sorts the names.
  void AddLine(std::string line) { FNames.push_back({std::move(line), 0}); }
  void Finish();
  // The value of the name (ignoring case), or nullptr; of equal names the last in the file wins,
  // as it is the one written last.
  const std::string* Find(const std::string& name) const;
  const std::vector<TName>& Names() const { return FNames; }
  const std::vector<std::string>& Values() const { return FValues; }

private:
  std::vector<TName> FNames;
  std::vector<std::string> FValues;
};

// Orders section and value names ignoring letter case.
struct TSettingsNameLess {
  bool operator()(const std::string& a, const std::string& b) const;
};
using TIniSections = std::map<std::string, std::unique_ptr<TIniFileGroup>, TSettingsNameLess>;

enum class TIniFileMode : uint8_t { Read = 0, Write = 1 };

// In read mode a snapshot of the file taken by the constructor (a missing or unreadable file
// gives an empty store, and writes are not kept). In write mode an empty list of output lines
// that only UpdateFile puts on disk; reads give their defaults.
//
// Write mode never touches the file before UpdateFile, and the destructor never writes: a store
// dropped without UpdateFile (for example while an exception unwinds half-way through a save)
// leaves the old file as it was.
class TIniFile : public TSettingsStorage {
public:
  TIniFile(std::filesystem::path fileName, TIniFileMode mode);
  ~TIniFile() override;

  const std::filesystem::path& FileName() const { return FFileName; }
  TIniFileMode Mode() const { return FMode; }

  // Write mode: writes the lines (CR LF between them, none after the last, 8-bit text) to a new
  // file beside FileName and renames it over the old one, so a failed save never leaves a
  // half-written file. Throws TFileError. Read mode: nothing.
  void UpdateFile();
  // Write mode: the file's text as UpdateFile would write it.
  std::string Text() const;
  // Read mode: the section names as read (root path included), sorted ignoring case.
  std::vector<std::string> SectionNames() const;

  bool SectionExists(const std::string& section) override;
  void OpenSection(const std::string& section) override;
  bool ReadBool(const std::string& name, bool defaultValue) override;
  int32_t ReadInteger(const std::string& name, int32_t minimum, int32_t maximum, int32_t defaultValue) override;
  std::string ReadString(const std::string& name, const std::string& defaultValue) override;
  void WriteBool(const std::string& name, bool value) override;
  void WriteInteger(const std::string& name, int32_t value) override;
  void WriteString(const std::string& name, const std::string& value) override;

  // Parses INI text into sections as the read mode does: lines of two characters or fewer are
  // skipped, a line beginning with "[" is a header whose name drops the first and the last
  // character, a header met again continues its section, lines before the first header are lost.
  // The per-user store passes keepShortLines, as its own writer makes lines such as "A=" that
  // hold a value.
  static TIniSections ParseText(std::string_view text, bool keepShortLines = false);
  // Throws std::invalid_argument for a section name that no header line could give back.
  static void CheckSectionName(const std::string& fullName);

  // A value is one line of the file. One holding CR, LF or a zero byte, or beginning with
  // EscapedValueMarker, is written as the marker followed by the value with "\\", "\r", "\n"
  // and "\0" in place of backslash, CR, LF and zero byte; every other value is written as it
  // is, so the files stay plain INI text that other programs and people can read.
  static constexpr std::string_view EscapedValueMarker = "~~";
  static std::string EncodeValue(std::string_view value);
  // The exact value EncodeValue was given. A backslash of an escaped value that starts no
  // known pair is kept as it stands.
  static std::string DecodeValue(std::string_view text);

private:
  std::filesystem::path FFileName;
  TIniFileMode FMode;
  TIniSections FGroups;  // read mode
  const TIniFileGroup* FCurrentGroup = nullptr;
  std::vector<std::string> FLines;  // write mode
};

}  // namespace tessarin
