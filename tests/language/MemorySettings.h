// MemorySettings.h — a settings store kept in a map, for the language tests that read and write
// settings: every value by root path, section and name, compared without regard to case.
#pragma once
#include <map>
#include <string>

#include "foundation/Paths.h"
#include "foundation/TSettingsStorage.h"

namespace tessarin::test {

class TMemorySettings final : public TSettingsStorage {
public:
  bool SectionExists(const std::string& section) override {
    const std::string prefix = FoldedText(RootPath() + section + "\\");
    for (const auto& [key, value] : Values)
      if (key.starts_with(prefix)) return true;
    return false;
  }
  void OpenSection(const std::string& section) override { FSection = RootPath() + section; }
  bool ReadBool(const std::string& name, bool defaultValue) override {
    const std::string* value = Find(name);
    return value ? *value != "0" : defaultValue;
  }
  int32_t ReadInteger(const std::string& name, int32_t minimum, int32_t maximum, int32_t defaultValue) override {
    const std::string* value = Find(name);
    if (!value) return defaultValue;
    const long long v = std::stoll(*value);
    return int32_t(v < minimum ? minimum : v > maximum ? maximum : v);
  }
  std::string ReadString(const std::string& name, const std::string& defaultValue) override {
    const std::string* value = Find(name);
    return value ? *value : defaultValue;
  }
  void WriteBool(const std::string& name, bool value) override { Values[Key(name)] = value ? "1" : "0"; }
  void WriteInteger(const std::string& name, int32_t value) override { Values[Key(name)] = std::to_string(value); }
  void WriteString(const std::string& name, const std::string& value) override { Values[Key(name)] = value; }

  // A long string as ReadLongString would give it back, "" when missing.
  std::string LongString(const std::string& root, const std::string& name) {
    const std::string saved = RootPath();
    SetRootPath(root);
    std::string text = ReadLongString(name, "");
    SetRootPath(saved);
    return text;
  }

  std::map<std::string, std::string> Values;

private:
  std::string Key(const std::string& name) const { return FoldedText(FSection + "\\" + name); }
  const std::string* Find(const std::string& name) const {
    const auto found = Values.find(Key(name));
    return found == Values.end() ? nullptr : &found->second;
  }
  std::string FSection;
};

}  // namespace tessarin::test
