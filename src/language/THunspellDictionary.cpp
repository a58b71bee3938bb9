/*
 * Wraps one Hunspell handle for its whole life: Open checks the files and creates the handle, the
 * constructor takes it over and notes the encoding, and the destructor gives it back to the
 * library. Spell and Suggest turn away the same unusable words before calling the library, one
 * with false, the other with an empty list.
 */
#include "language/THunspellDictionary.h"

#include <hunspell/hunspell.h>

#include <cstring>

namespace tessarin {

namespace {
Hunhandle* Handle(void* handle) { return static_cast<Hunhandle*>(handle); }
// Hunspell copies a word into fixed buffers of this size; longer words are never correct.
constexpr size_t MaxHunspellWord = 360;
}  // namespace

THunspellDictionary::THunspellDictionary(void* handle) : FHandle(handle) {
  const char* encoding = Hunspell_get_dic_encoding(Handle(FHandle));
  FUtf8 = encoding && (std::strcmp(encoding, "UTF-8") == 0 || std::strcmp(encoding, "utf-8") == 0);
}

THunspellDictionary::~THunspellDictionary() { Hunspell_destroy(Handle(FHandle)); }

std::unique_ptr<THunspellDictionary> THunspellDictionary::Open(const std::filesystem::path& affFile,
                                                              const std::filesystem::path& dicFile) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(affFile, ec) || !std::filesystem::is_regular_file(dicFile, ec)) return nullptr;
  Hunhandle* handle = Hunspell_create(affFile.c_str(), dicFile.c_str());
  if (!handle) return nullptr;
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<THunspellDictionary>(new THunspellDictionary(handle));
}

bool THunspellDictionary::Spell(const std::string& word) const {
  // The library takes a C string, so a word with a zero byte inside would be judged only by the
  // part before it.
  if (word.empty() || word.size() > MaxHunspellWord || word.find('\0') != std::string::npos) return false;
  return (Hunspell_spell(Handle(FHandle), word.c_str()) & 0xFF) != 0;
}

std::vector<std::string> THunspellDictionary::Suggest(const std::string& word) const {
  std::vector<std::string> result;
  if (word.empty() || word.size() > MaxHunspellWord || word.find('\0') != std::string::npos) return result;
  char** list = nullptr;
  const int count = Hunspell_suggest(Handle(FHandle), &list, word.c_str());
  for (int i = 0; i < count && list; ++i) {
    if (list[i]) result.emplace_back(list[i]);
  }
  // The library allocated the list and must free it; the strings were copied into the result
  // before that.
  if (list) Hunspell_free_list(Handle(FHandle), &list, count);
  return result;
}

}  // namespace tessarin
