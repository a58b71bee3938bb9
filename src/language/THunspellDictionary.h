// THunspellDictionary.h — a Hunspell dictionary (".aff" and ".dic") opened through the Hunspell
// library the program is linked with; nothing is ever loaded from a data folder but the
// dictionary's own files.
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tessarin {

class THunspellDictionary {
public:
  // nullptr when either file is missing or the library cannot open them.
  static std::unique_ptr<THunspellDictionary> Open(const std::filesystem::path& affFile,
                                                   const std::filesystem::path& dicFile);
  ~THunspellDictionary();
  THunspellDictionary(const THunspellDictionary&) = delete;
  THunspellDictionary& operator=(const THunspellDictionary&) = delete;

  // The dictionary declares UTF-8 as its encoding.
  bool IsUtf8() const { return FUtf8; }
  // Words in the dictionary's encoding.
  bool Spell(const std::string& word) const;
  std::vector<std::string> Suggest(const std::string& word) const;

private:
  explicit THunspellDictionary(void* handle);
  void* FHandle;
  bool FUtf8 = false;
};

}  // namespace tessarin
