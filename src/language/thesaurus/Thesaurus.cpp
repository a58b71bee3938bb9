/*
 * Looks words up in MyThes data files and fits the synonyms found to the letter case of the word
 * asked for. LookupSynonyms calls the library's Lookup, which gets the language's files through
 * Open and copies the entries out of memory that MyThes allocated. Open keeps its result per
 * language, also when no files were found. The rest of the program reaches the library through one
 * global pointer, which SetThesaurus sets without taking ownership.
 */
#include "language/thesaurus/Thesaurus.h"

#include <mythes.hxx>

#include <algorithm>

#include "foundation/LangTags.h"

namespace tessarin {

namespace {

IThesaurusLibrary* GThesaurus = nullptr;

// Letter case of ASCII and of the two-byte UTF-8 Latin letters is enough for the thesaurus data
// the system ships; other characters keep their case.
bool IsUpperAscii(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLowerAscii(char c) { return c >= 'a' && c <= 'z'; }

std::string ThesaurusLower(std::string text) {
  for (char& c : text)
    if (IsUpperAscii(c)) c = char(c - 'A' + 'a');
  return text;
}

std::string ThesaurusUpper(std::string text) {
  for (char& c : text)
    if (IsLowerAscii(c)) c = char(c - 'a' + 'A');
  return text;
}

bool HasUpper(const std::string& text) { return std::any_of(text.begin(), text.end(), IsUpperAscii); }
bool HasLower(const std::string& text) { return std::any_of(text.begin(), text.end(), IsLowerAscii); }

}  // namespace

struct TMyThesLibrary::TData {
  std::unique_ptr<MyThes> Library;
};

TMyThesLibrary::TMyThesLibrary(std::filesystem::path folder) : FFolder(std::move(folder)) {}
// Defined here because destroying the unique_ptr values in FOpened needs the complete TData, which
// the header only declares.
TMyThesLibrary::~TMyThesLibrary() = default;

std::filesystem::path TMyThesLibrary::IndexFile(int32_t language) const {
  std::string tag = LangIdToTag(language);
  // The tag en-US becomes en_US, so the files sought are th_en_US_v2.idx and th_en_US_v2.dat.
  std::replace(tag.begin(), tag.end(), '-', '_');
  if (tag.empty()) return {};
  std::error_code ec;
  const std::filesystem::path index = FFolder / ("th_" + tag + "_v2.idx");
  const std::filesystem::path data = FFolder / ("th_" + tag + "_v2.dat");
  // Half a pair counts as no data. With the error code, a folder that cannot be read gives false
  // instead of an exception.
  if (!std::filesystem::is_regular_file(index, ec) || !std::filesystem::is_regular_file(data, ec)) return {};
  return index;
}

TMyThesLibrary::TData* TMyThesLibrary::Open(int32_t language) {
  auto found = FOpened.find(language);
  if (found != FOpened.end()) return found->second.get();
  auto data = std::make_unique<TData>();
  const std::filesystem::path index = IndexFile(language);
  if (!index.empty()) {
    std::filesystem::path dat = index;
    dat.replace_extension(".dat");
    data->Library = std::make_unique<MyThes>(index.c_str(), dat.c_str());
  }
  // A language without files is stored with a null Library, so later lookups do not search the
  // disk again. HasLanguage does not use this store and checks the files on each call.
  return FOpened.emplace(language, std::move(data)).first->second.get();
}

bool TMyThesLibrary::HasLanguage(int32_t language) { return !IndexFile(language).empty(); }

std::vector<TThesaurusMeaning> TMyThesLibrary::Lookup(int32_t language, const std::string& word) {
  std::vector<TThesaurusMeaning> meanings;
  TData* data = Open(language);
  if (!data || !data->Library || word.empty() || word.size() >= 200) return meanings;
  mentry* entries = nullptr;
  const int count = data->Library->Lookup(word.c_str(), int(word.size()), &entries);
  for (int i = 0; i < count && entries; ++i) {
    TThesaurusMeaning meaning;
    if (entries[i].defn) meaning.Definition = entries[i].defn;
    for (int k = 0; k < entries[i].count; ++k)
      if (entries[i].psyns[k]) meaning.Synonyms.emplace_back(entries[i].psyns[k]);
    meanings.push_back(std::move(meaning));
  }
  // The strings were copied above, so the result stays valid once MyThes has freed its entries.
  if (entries) data->Library->CleanUpAfterLookup(&entries, count);
  return meanings;
}

IThesaurusLibrary* Thesaurus() { return GThesaurus; }
void SetThesaurus(IThesaurusLibrary* library) { GThesaurus = library; }

std::vector<TThesaurusMeaning> LookupSynonyms(IThesaurusLibrary& library, int32_t language, const std::string& word) {
  std::vector<TThesaurusMeaning> meanings = library.Lookup(language, word);
  if (meanings.empty() && HasUpper(word)) meanings = library.Lookup(language, ThesaurusLower(word));
  // A single capital counts as a capitalised word, not as all capitals: for "A" a synonym "one"
  // becomes "One", for "AN" it becomes "ONE".
  const bool allCapitals = word.size() > 1 && HasUpper(word) && !HasLower(word);
  const bool capitalised = !word.empty() && IsUpperAscii(word[0]) && !allCapitals;
  for (TThesaurusMeaning& meaning : meanings) {
    for (std::string& synonym : meaning.Synonyms) {
      if (allCapitals) {
        synonym = ThesaurusUpper(synonym);
      } else if (capitalised && !HasUpper(synonym) && IsLowerAscii(synonym[0])) {
        synonym[0] = char(synonym[0] - 'a' + 'A');
      }
    }
  }
  return meanings;
}

std::string ThesaurusReplacement(const std::string& chosen) {
  std::string text = chosen.substr(0, std::min<size_t>(chosen.size(), 255));
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace tessarin
