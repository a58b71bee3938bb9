// TRegistryEx.h — the per-user settings store that stands where the system registry would.
#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "foundation/TSettingsStorage.h"

namespace tessarin {

class TRegistryFile;

// Keys and values live in one per-user file in the program's INI format (RegistryFileName,
// under the configuration folder), one section per key named by its full path from the root,
// e.g. "[\Software\Tessarin Word Processor\General]". Key and value names ignore case.
// A section path beginning with "\" is taken from the root; one without it is taken relative
// to the key that is current.
//
// The file is read when the store is made. Changes are kept as a list of edits and applied to
// the file as it then stands by UpdateFile, so two stores never undo each other's values. The
// destructor applies pending changes too, but swallows a failure: a lost registry write is not
// reported, as the store's contract says; call UpdateFile to learn of it.
class TRegistryEx : public TSettingsStorage {
public:
  // The per-user file of the program (RegistryFileName); throws TNotAvailable when no system
  // folders are installed.
  TRegistryEx();
  explicit TRegistryEx(std::filesystem::path fileName);
  ~TRegistryEx() override;

  const std::filesystem::path& FileName() const { return FFileName; }

  // Opening a section creates its key, also when the store is only read.
  bool SectionExists(const std::string& section) override;
  void OpenSection(const std::string& section) override;
  bool ReadBool(const std::string& name, bool defaultValue) override;
  int32_t ReadInteger(const std::string& name, int32_t minimum, int32_t maximum, int32_t defaultValue) override;
  std::string ReadString(const std::string& name, const std::string& defaultValue) override;
  void WriteBool(const std::string& name, bool value) override;
  void WriteInteger(const std::string& name, int32_t value) override;
  void WriteString(const std::string& name, const std::string& value) override;

  // Removes a value from the current key; a missing value is no error.
  void DeleteValue(const std::string& name);
  // The full path of the current key ("" before any section was opened).
  const std::string& CurrentKey() const { return FCurrentKey; }

  // Applies the pending changes to the file (atomically: a new file renamed over the old).
  // Throws TFileError; the changes stay pending then.
  void UpdateFile();

  // "Settings.ini" in the configuration folder of ISystemFolders.
  static std::filesystem::path RegistryFileName();

private:
  std::string ResolveKey(const std::string& section) const;

  std::filesystem::path FFileName;
  std::unique_ptr<TRegistryFile> FFile;
  std::string FCurrentKey;
};

}  // namespace tessarin
