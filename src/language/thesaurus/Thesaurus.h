// Thesaurus.h — meanings and synonyms of a word from the thesaurus library, bound once at start-up
// from the system's thesaurus folder. A language without thesaurus data has no thesaurus, and the
// command that needs it is disabled. Words cross this interface as UTF-8; the synonyms offered take
// the letter case of the word looked up.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tessarin {

struct TThesaurusMeaning {
  std::string Definition;  // the part of speech and the sense, as the data gives it
  std::vector<std::string> Synonyms;
  bool operator==(const TThesaurusMeaning&) const = default;
};

class IThesaurusLibrary {
public:
  virtual ~IThesaurusLibrary() = default;
  virtual bool HasLanguage(int32_t language) = 0;
  // The entries of the word exactly as given; none when it is not in the data.
  virtual std::vector<TThesaurusMeaning> Lookup(int32_t language, const std::string& word) = 0;
};

// The thesaurus data of the system ("th_" + locale name + "_v2.idx" and ".dat" in the folder),
// opened on first use per language.
class TMyThesLibrary final : public IThesaurusLibrary {
public:
  explicit TMyThesLibrary(std::filesystem::path folder = "/usr/share/mythes");
  ~TMyThesLibrary() override;
  TMyThesLibrary(const TMyThesLibrary&) = delete;
  TMyThesLibrary& operator=(const TMyThesLibrary&) = delete;

  bool HasLanguage(int32_t language) override;
  std::vector<TThesaurusMeaning> Lookup(int32_t language, const std::string& word) override;
  // The data files of the language; empty when there are none.
  std::filesystem::path IndexFile(int32_t language) const;

private:
  struct TData;
  TData* Open(int32_t language);
  std::filesystem::path FFolder;
  std::map<int32_t, std::unique_ptr<TData>> FOpened;
};

// The bound library, or nullptr when none was bound.
IThesaurusLibrary* Thesaurus();
void SetThesaurus(IThesaurusLibrary* library);

// The word's meanings, looked up as typed and else in small letters; the synonyms in the letter
// case of the word (all capitals, or a capital first letter).
std::vector<TThesaurusMeaning> LookupSynonyms(IThesaurusLibrary& library, int32_t language, const std::string& word);
// The chosen text as it replaces the word: blanks at both ends trimmed, at most 255 bytes.
std::string ThesaurusReplacement(const std::string& chosen);

}  // namespace tessarin
