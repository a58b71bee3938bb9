// TSettingsStorage.h — the one abstract settings store every persistent setting passes through.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace tessarin {

// A store works on a current section: the caller opens a section by name, then reads or writes
// named values in it. The bare class is a store that remembers nothing: every read gives its
// default and every write is dropped. No store reports errors through these operations; a value
// that cannot be read gives the default.
//
// Section and value names are 8-bit text compared ignoring letter case. Concrete stores keep
// their data as lines of "name=value" text, so a value name must not begin with "[" nor hold
// "=", CR, LF or a zero byte (see IsSafeValueName); writing such a name throws
// std::invalid_argument, because it could never be read back. Values may hold any byte: the
// line-based stores escape those that would break their line (TIniFile::EncodeValue).
class TSettingsStorage {
public:
  TSettingsStorage() = default;
  TSettingsStorage(const TSettingsStorage&) = delete;
  TSettingsStorage& operator=(const TSettingsStorage&) = delete;
  virtual ~TSettingsStorage() = default;

  // Put in front of every section name; the options holder sets it to the program's root
  // "\Software\Tessarin Word Processor\" and some readers extend it for a moment.
  const std::string& RootPath() const { return FRootPath; }
  void SetRootPath(std::string rootPath) { FRootPath = std::move(rootPath); }

  virtual bool SectionExists(const std::string& section);
  virtual void OpenSection(const std::string& section);
  virtual bool ReadBool(const std::string& name, bool defaultValue);
  // A stored value is clamped to [minimum, maximum]; a missing one gives the default unchanged,
  // even when it lies outside the range, which callers use to learn that nothing was stored.
  virtual int32_t ReadInteger(const std::string& name, int32_t minimum, int32_t maximum, int32_t defaultValue);
  virtual std::string ReadString(const std::string& name, const std::string& defaultValue);
  virtual void WriteBool(const std::string& name, bool value);
  virtual void WriteInteger(const std::string& name, int32_t value);
  virtual void WriteString(const std::string& name, const std::string& value);

  // Stored as UTF-8 text in a string value.
  std::u16string ReadWideString(const std::string& name, const std::u16string& defaultValue);
  void WriteWideString(const std::string& name, const std::u16string& value);

  // A long string lives in a section of its own named after the value (under the same root
  // path), holding "Count" and the pieces "0", "1", ...; that section stays current afterwards,
  // so the caller opens its own section again. A "Count" of 0 reads as the empty text, and a
  // missing piece as empty. A "Count" above MaxLongStringPieces cannot have been written: it is
  // reported as damage and only that many pieces are read.
  static constexpr int32_t MaxLongStringPieces = 1 << 18;
  std::string ReadLongString(const std::string& name, const std::string& defaultValue);
  void WriteLongString(const std::string& name, const std::string& text);

  // Binary blocks are long strings of hexadecimal digit pairs; an empty or missing block reads
  // as an empty vector.
  std::vector<uint8_t> ReadBinary(const std::string& name);
  void WriteBinary(const std::string& name, std::span<const uint8_t> data);

  // The pieces WriteLongString cuts a text into: at most 512 characters each, except that a
  // piece never ends with, and the next never begins with, a character of code 32 or below.
  static std::vector<std::string> CutLongString(const std::string& text);

  // False for value names the line-based stores could not give back.
  static bool IsSafeValueName(const std::string& name);

private:
  std::string FRootPath;
};

// Where damage found in stored settings is told, one sentence each: the program shows it in a
// box once its window can; with no report installed, the error stream.
using TSettingsDamageReport = std::function<void(const std::string& text)>;
void SetSettingsDamageReport(TSettingsDamageReport report);
const TSettingsDamageReport& InstalledSettingsDamageReport();
void ReportSettingsDamage(const std::string& text);

}  // namespace tessarin
