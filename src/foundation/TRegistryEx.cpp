/*
 * Keeps settings as a map of keys to values, with a list of the edits made since the last save. A
 * section name is first turned into a full key path, and OpenSection makes that path the current
 * key, on which the later reads, writes and deletions work. Reads look only at the map. Changes go
 * to the map and the edit list together, and UpdateFile replays that list over a fresh reading of
 * the file. Until a section is opened, reads give their defaults and writes are dropped.
 */
#include "foundation/TRegistryEx.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <vector>

#include "foundation/Paths.h"
#include "foundation/TIniFile.h"
#include "platform/ISystemFolders.h"

namespace tessarin {

namespace {

using TValues = std::map<std::string, std::string, TSettingsNameLess>;
using TKeys = std::map<std::string, TValues, TSettingsNameLess>;

// Key paths are kept as "\" followed by the key names joined by "\", without empty names.
std::string NormalKeyPath(std::string_view path) {
  // Empty names between, before or after backslashes are skipped, so "Software\\General\" becomes
  // "\Software\General". An empty path, or one of backslashes alone, gives the root "\".
  std::string normal;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) normal += "\\" + std::string(path.substr(start, end - start));
    start = end + 1;
  }
  return normal.empty() ? "\\" : normal;
}

// True only if the whole text was used: "12x" stops after two of three characters and is refused,
// as is a number too large for 64 bits, for which stoll throws. The value may have been changed
// even when the result is false, so callers test the result first.
bool ParseInteger(const std::string& text, int64_t& value) {
  if (text.empty()) return false;
  size_t used = 0;
  try {
    value = std::stoll(text, &used, 10);
  } catch (const std::exception&) {
    return false;
  }
  return used == text.size();
}

}  // namespace

// The keys as this store sees them, and the edits it made since the file was last written, so
// that they can be applied to the file as it stands then.
class TRegistryFile {
public:
  enum class TEditKind { CreateKey, SetValue, DeleteValue };
  // CreateKey uses only Key, and DeleteValue leaves Value empty.
  struct TEdit {
    TEditKind Kind;
    std::string Key;
    std::string Name;
    std::string Value;
  };

  explicit TRegistryFile(const std::filesystem::path& fileName) : FFileName(fileName) { FKeys = Load(); }

  bool KeyExists(const std::string& key) const {
    // A key exists also when only keys below it were made; those sort right after it, among
    // other names that begin with the same letters.
    for (auto it = FKeys.lower_bound(key); it != FKeys.end(); ++it) {
      const std::string& name = it->first;
      if (name.size() < key.size() || !IsSameText(std::string_view(name).substr(0, key.size()), key)) break;
      // The character after the prefix must be a backslash, so "\Software" does not make "\Soft"
      // exist. The root already ends in its backslash, so any key at all proves it.
      if (name.size() == key.size() || key == "\\" || name[key.size()] == '\\') return true;
    }
    return false;
  }

  // The pointer leads into FKeys. It goes stale when that value is deleted or when Save replaces
  // the map, so callers copy or parse the text at once.
  const std::string* Find(const std::string& key, const std::string& name) const {
    const auto keyFound = FKeys.find(key);
    if (keyFound == FKeys.end()) return nullptr;
    const auto valueFound = keyFound->second.find(name);
    return valueFound == keyFound->second.end() ? nullptr : &valueFound->second;
  }

  void Apply(TEdit edit) {
    // The map is changed first, because the edit is moved away into the list on the next line.
    ApplyTo(FKeys, edit);
    FEdits.push_back(std::move(edit));
  }

  bool Dirty() const { return !FEdits.empty(); }

  void Save() {
    if (FEdits.empty()) return;
    // Edits are replayed in the order they were made, over what the file holds now. If another
    // store has meanwhile saved A=1 and this one set B=2, both are written; if both set A, the
    // later save wins.
    TKeys keys = Load();
    for (const TEdit& edit : FEdits) ApplyTo(keys, edit);
    ForceDirectories(FFileName.parent_path());
    WriteFileAtomically(FFileName, Text(keys));
    // Memory changes only after the write has succeeded, so an exception before this point leaves
    // the edits pending for another try. Afterwards reads also see what other stores had saved.
    FKeys = std::move(keys);
    FEdits.clear();
  }

private:
  static void ApplyTo(TKeys& keys, const TEdit& edit) {
    // The lookup itself creates a key that is absent, which is all that CreateKey needs. The other
    // two kinds rely on it too, since the file may have no such key when the edits are replayed.
    TValues& values = keys[edit.Key];
    if (edit.Kind == TEditKind::SetValue) {
      values[edit.Name] = edit.Value;
    } else if (edit.Kind == TEditKind::DeleteValue) {
      values.erase(edit.Name);
    }
  }

  TKeys Load() const {
    TKeys keys;
    std::ifstream in(FFileName, std::ios::binary);
    if (!in) return keys;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const auto& [section, group] : TIniFile::ParseText(text, true)) {
      // Sections whose names come to the same path share one key: "[A]" and "[\A]" both fill "\A".
      TValues& values = keys[NormalKeyPath(section)];
      // Names are sorted with equal names in file order, so the last one read stays.
      for (const auto& name : group->Names()) values[name.Name] = group->Values()[name.ValueIndex];
    }
    return keys;
  }

  static std::string Text(const TKeys& keys) {
    std::string text;
    for (const auto& [key, values] : keys) {
      if (!text.empty()) text += "\r\n";
      // A key without values still gets its header line. The text is built from keys and values
      // alone, so nothing else the file contained is carried over.
      text += "[" + key + "]\r\n";
      for (const auto& [name, value] : values) text += name + "=" + TIniFile::EncodeValue(value) + "\r\n";
    }
    return text;
  }

  std::filesystem::path FFileName;
  TKeys FKeys;
  std::vector<TEdit> FEdits;
};

TRegistryEx::TRegistryEx() : TRegistryEx(RegistryFileName()) {}

// FFile is built from the member, as the parameter has been moved from by then; FFileName must
// therefore stay declared before FFile.
TRegistryEx::TRegistryEx(std::filesystem::path fileName)
    : FFileName(std::move(fileName)), FFile(std::make_unique<TRegistryFile>(FFileName)) {}

TRegistryEx::~TRegistryEx() {
  // A registry write that fails is lost without a word; UpdateFile is there to learn of it.
  try {
    UpdateFile();
  } catch (...) {
  }
}

std::filesystem::path TRegistryEx::RegistryFileName() { return SystemFolders().ConfigFolder() / "Settings.ini"; }

std::string TRegistryEx::ResolveKey(const std::string& section) const {
  // The root path counts in deciding whether the path is absolute. With an empty root and the
  // current key "\A", section "B" gives "\A\B", "\B" gives "\B", and an empty section gives "\A"
  // itself.
  const std::string path = RootPath() + section;
  if (!path.empty() && path.front() == '\\') return NormalKeyPath(path);
  return NormalKeyPath((FCurrentKey.empty() ? std::string() : FCurrentKey) + "\\" + path);
}

bool TRegistryEx::SectionExists(const std::string& section) { return FFile->KeyExists(ResolveKey(section)); }

void TRegistryEx::OpenSection(const std::string& section) {
  const std::string key = ResolveKey(section);
  // The check comes before the edit, so if it throws, nothing is recorded and the current key
  // stays as it was.
  TIniFile::CheckSectionName(key);
  FFile->Apply({TRegistryFile::TEditKind::CreateKey, key, {}, {}});
  FCurrentKey = key;
}

bool TRegistryEx::ReadBool(const std::string& name, bool defaultValue) {
  const std::string* text = FCurrentKey.empty() ? nullptr : FFile->Find(FCurrentKey, name);
  int64_t value = 0;
  if (!text || !ParseInteger(*text, value)) return defaultValue;
  // Any number but zero is true, so "2" reads as true, while text such as "yes" gives the default.
  return value != 0;
}

int32_t TRegistryEx::ReadInteger(const std::string& name, int32_t minimum, int32_t maximum, int32_t defaultValue) {
  const std::string* text = FCurrentKey.empty() ? nullptr : FFile->Find(FCurrentKey, name);
  int64_t value = 0;
  // A number beyond 32 bits counts as unreadable and is not clamped: for the range 0 to 100, "300"
  // gives 100 but "3000000000" gives the default.
  if (!text || !ParseInteger(*text, value) || value < INT32_MIN || value > INT32_MAX) return defaultValue;
  // std::clamp needs its upper bound not below the lower one; a reversed range thus gives the
  // minimum.
  return int32_t(std::clamp<int64_t>(value, minimum, std::max(minimum, maximum)));
}

std::string TRegistryEx::ReadString(const std::string& name, const std::string& defaultValue) {
  const std::string* text = FCurrentKey.empty() ? nullptr : FFile->Find(FCurrentKey, name);
  return text ? *text : defaultValue;
}

void TRegistryEx::WriteBool(const std::string& name, bool value) { WriteString(name, value ? "1" : "0"); }

void TRegistryEx::WriteInteger(const std::string& name, int32_t value) { WriteString(name, std::to_string(value)); }

void TRegistryEx::WriteString(const std::string& name, const std::string& value) {
  // The name is checked before the current key, so a bad name throws even when the write would be
  // dropped. WriteBool and WriteInteger get the same check by passing through here.
  if (!IsSafeValueName(name)) {
    throw std::invalid_argument("settings value name \"" + name + "\" cannot be stored in a settings file");
  }
  if (FCurrentKey.empty()) return;
  FFile->Apply({TRegistryFile::TEditKind::SetValue, FCurrentKey, name, value});
}

void TRegistryEx::DeleteValue(const std::string& name) {
  if (FCurrentKey.empty()) return;
  // The edit is recorded even if this store has no such value, so one that another store saved
  // meanwhile is removed as well.
  FFile->Apply({TRegistryFile::TEditKind::DeleteValue, FCurrentKey, name, {}});
}

void TRegistryEx::UpdateFile() { FFile->Save(); }

}  // namespace tessarin
