// TAutocorrectLangOptions.h — the AutoCorrect data of one primary language (replacement pairs,
// exception lists, ordinals, quote style, smart-space tables, language flags), loaded from the
// shipped word lists merged with the user's additions and removals kept in the settings, and the
// manager that owns one set per language.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/model/DocPos.h"
#include "foundation/StringUtils.h"

namespace tessarin {

class TSettingsStorage;

constexpr int32_t NoReplaceIndex = int32_t(0x80000000);

// A part of a word in a document: where it starts and how many characters it has.
struct TWordFragment {
  TDocPos Pos;
  int32_t Length = 0;
};

struct TReplaceText_Pair {
  std::string Text;               // 8-bit, the language's code page
  std::string StoredReplacement;  // "^_#U" and the hexadecimal UTF-16
  std::u16string Replacement;
};

// Sorted lists of this set compare ignoring case, except the replacement list, which orders
// equal texts of different case lower case first.
int32_t CompareAutocorrectText(std::string_view a, std::string_view b, bool caseSensitive);

class TAutocorrectLangOptions {
public:
  // Loads the set of the primary language from the store (nullptr: the defaults alone).
  TAutocorrectLangOptions(int32_t langId, TSettingsStorage* store, int32_t systemLocale = 0);
  TAutocorrectLangOptions(const TAutocorrectLangOptions&) = delete;
  TAutocorrectLangOptions& operator=(const TAutocorrectLangOptions&) = delete;
  static std::unique_ptr<TAutocorrectLangOptions> CreateCopy(const TAutocorrectLangOptions& source);
  void Assign(const TAutocorrectLangOptions& source);

  bool OrdinalsSorted = false;
  int32_t LangId = 0;
  std::vector<std::string> CapSentEx;  // sorted, not case-sensitive
  std::vector<std::string> OtherEx;    // sorted, not case-sensitive
  std::vector<std::string> ReplaceList;  // sorted, case-sensitive, entries in stored form
  std::array<int32_t, 256> FirstIndex{};
  std::array<int32_t, 256> LastIndex{};
  int32_t LongestText = 0;
  std::vector<std::pair<std::string, int32_t>> RunDecisions;
  bool ReplaceListChanged = false;
  std::vector<std::string> Ordinals;
  bool OrdinalsEditable = false;
  int32_t LangFlagsIndex = -1;
  uint32_t LangFlags = 0;
  bool AllowQuotes = true;
  uint8_t Quotes = 0;
  std::array<uint8_t, 256> SepL{};
  std::array<uint8_t, 256> SepR{};
  bool TwoSentSpcs = true;
  bool NonbrSpcs = true;

  void RebuildReplaceIndex();
  int32_t FindReplaceEntry(std::string_view text) const;
  TReplaceText_Pair GetReplacePair(int32_t index) const;
  // The replacement is 8-bit text in the language's code page.
  void SetReplacement(std::string_view text, std::string_view replacement);
  void SaveSettings(TSettingsStorage& store) const;

  // Quotes and brackets of the language's quote style (codes of code page 1252).
  bool IsOpeningQuoteChar(uint8_t ch) const;
  bool IsClosingQuoteChar(uint8_t ch) const;
  bool IsOpeningChar(uint8_t ch) const;
  bool IsClosingChar(uint8_t ch) const;
  // The part of the word to raise when the word is an ordinal; a length of 0 when it is not.
  TWordFragment MatchOrdinal(std::string_view word, const TWordFragment& fragment);
  void SortOrdinals();
  std::string ApplyLigatures(std::string_view text) const;
  bool RemoveLigatures(std::string& word) const;

  int32_t CodePage() const;
  bool InOtherEx(std::string_view word) const;

private:
  TAutocorrectLangOptions() = default;
  void Load(TSettingsStorage* store, int32_t systemLocale);
};

struct TSplitNumber {
  bool Ok = false;
  std::string Number;
  bool Roman = false;
  std::string Suffix;
};
TSplitNumber SplitNumberAndSuffix(std::string_view word, bool romanAllowed);

// The table as the settings keep it: the characters of the set entries (indexes 14 and 15 as
// the dashes 151 and 150), only word separators above 32 and the two dashes.
std::string SeparatorTableToString(const std::array<uint8_t, 256>& table);
// The stored string over the defaults; a missing value (nullptr) takes the whole default table.
std::array<uint8_t, 256> SeparatorTableFromString(const std::string* stored, const std::array<uint8_t, 256>& defaults);

// The signs a punctuation table gives a space (entries 0 among the configurable signs), as the
// "Smart Space Management" edits show them; setting them lists exactly the signs of the text.
std::string SpacedSigns(const std::array<uint8_t, 256>& table);
void SetSpacedSigns(std::array<uint8_t, 256>& table, std::string_view signs);

// A replacement list file: UTF-8 lines of the text to replace, a Tab and the replacement.
// Reading gives the entries in stored form, sorted; lines without a text before a Tab are left
// out. Writing separates the lines by CR LF.
std::vector<std::string> ReplaceEntriesFromFile(std::string_view bytes, int32_t codePage);
std::string ReplaceEntriesToFile(const TAutocorrectLangOptions& options);

// What the exception editors accept: a capital exception is at least two characters, ends
// with . ! or ?, and holds no separator but - and . before its end; an extension is not empty
// and does not begin with ".".
bool AcceptCapitalException(std::string_view entry);
bool AcceptFileExtension(std::string_view entry);

// One set per primary language, made on first use. It answers the language flags that text
// comparisons by language ask for (French: unaccented capitals).
class TAutocorrectManager final : public IAutocorrectFlags {
public:
  // The store the sets load from; the options holder's when empty.
  explicit TAutocorrectManager(std::function<TSettingsStorage*()> store = {}, int32_t systemLocale = 0);
  TAutocorrectManager(const TAutocorrectManager&) = delete;
  TAutocorrectManager& operator=(const TAutocorrectManager&) = delete;
  TAutocorrectLangOptions& GetLangOptions(int32_t langId);
  // saveEverything: an INI file is written or the program ends with the ShutDown switch, so
  // every language with stored settings is loaded and written too.
  void SaveSettings(TSettingsStorage& target, bool saveEverything = false);
  size_t LanguageCount() const { return FLanguages.size(); }
  int32_t LangSpecificFlags(int32_t langId) const override;

private:
  std::function<TSettingsStorage*()> FStore;
  int32_t FSystemLocale;
  std::vector<std::unique_ptr<TAutocorrectLangOptions>> FLanguages;
};

}  // namespace tessarin
