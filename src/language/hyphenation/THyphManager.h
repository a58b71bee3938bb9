// THyphManager.h — where words may be broken at a line's end: the user's custom hyphenations,
// the exception words and letter patterns of the hyphenation module "Hyphenation.dat", and a
// rule-based syllabifier that the patterns correct.
#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessarin {

class TSettingsStorage;

constexpr uint32_t HyphenationFileTag = 0xAA07C3D2;
constexpr const char* HyphenationFileName = "Hyphenation.dat";
constexpr const char* HyphenationSettingsSection = "Hyphenation\\";

// The hyphenation data of one primary language.
class TLangHyphData {
public:
  explicit TLangHyphData(int32_t language) : FLanguage(language) {}
  TLangHyphData(const TLangHyphData&) = delete;
  TLangHyphData& operator=(const TLangHyphData&) = delete;

  int32_t Language() const { return FLanguage; }
  bool HasData() const { return FHasData; }
  // Patterns, or at least one custom word: the line breaker asks for points only then.
  bool HasAnything() const { return FHasData || !FCustomWords.empty(); }
  bool Modified() const { return FModified; }
  void SetModified(bool modified) { FModified = modified; }

  // Fills the data from a decompressed language block; throws TReaderError on damaged data.
  void LoadBlock(std::string_view block);
  // Adds a pattern line (tests, and LoadBlock).
  void AddPattern(std::string_view pattern);
  // The exception word (lower case) with its break mask; the list is sorted by the caller's
  // SortExceptions or by LoadBlock.
  void AddException(std::string word, uint32_t mask);
  void SortExceptions();
  // Forgets the patterns and exceptions (a block that could not be read); custom lists stay.
  void ClearModuleData();
  const std::vector<std::string>& Patterns() const { return FPatterns; }

  // The custom hyphenated forms, as typed ("com-bi-na-tion"); the words are the forms without
  // hyphens, sorted without regard to case, the forms in the same order.
  const std::vector<std::string>& CustomWords() const { return FCustomWords; }
  const std::vector<std::string>& CustomForms() const { return FCustomForms; }
  void SetCustomForms(const std::vector<std::string>& forms);
  void SetCustomLists(std::vector<std::string> words, std::vector<std::string> forms);
  void ReadCustom(TSettingsStorage& store);
  void SaveCustom(TSettingsStorage& store) const;

  // The allowed break positions of the word, each the number of characters before the break.
  void Hyphenate(std::string_view word, std::vector<int32_t>& positions) const;
  std::vector<int32_t> Hyphenate(std::string_view word) const;
  // The rule-based first division of a lower-case word, with "-" where it breaks.
  std::string Syllabify(std::string_view word) const;

private:
  struct TPattern {
    std::string Letters;
    std::vector<int8_t> Weights;  // one per gap: before each letter and after the last; -1 none
  };
  std::string PatternDivision(const std::string& word) const;
  void ApplyPatterns(const std::string& w, std::vector<int8_t>& gaps) const;

  int32_t FLanguage;
  bool FHasData = false;
  bool FModified = false;
  std::vector<std::string> FPatterns;
  std::vector<TPattern> FCompiled;
  // Patterns without "?" by their letters; those with "?" are tried one by one.
  std::unordered_map<std::string, std::vector<int32_t>> FByLetters;
  std::vector<int32_t> FWildcards;
  size_t FLongestPattern = 0;
  std::vector<std::pair<std::string, uint32_t>> FExceptions;
  std::vector<std::string> FCustomWords;
  std::vector<std::string> FCustomForms;
};

// What the manager asks of the program around it. Every hook may be left empty.
struct THyphManagerHooks {
  // A message shown once the current action is over (the optional message's number, or -1).
  std::function<void(const std::u16string& text, int32_t kind, int32_t optionalMessage)> DeferredMessage;
  std::function<void(const std::u16string& text, int32_t kind)> ShowMessage;
  std::function<std::string(int32_t language)> LanguageName;
  // The settings store the custom lists are read from; nullptr for none.
  std::function<TSettingsStorage*()> Store;
  // All settings are being saved at this moment (no "not installed" message then).
  std::function<bool()> SavingAllSettings;
  // An INI file is being written, or the program runs with the ShutDown switch.
  std::function<bool()> SavingEverything;
  bool ShutDown = false;
};

class THyphManager {
public:
  // Opens the module at the path at once; see the messages in the .cpp.
  THyphManager(std::filesystem::path file, THyphManagerHooks hooks);
  THyphManager(const THyphManager&) = delete;
  THyphManager& operator=(const THyphManager&) = delete;
  ~THyphManager();

  bool Open() const { return FOpen; }
  // The data of the primary language (id AND 0x3FF), made on first use and kept. A language
  // block that cannot be read queues the damaged-module message and throws TReaderError; the
  // language then keeps only its custom list.
  TLangHyphData& GetLangData(int32_t language);
  void SaveSettings(TSettingsStorage& store);

private:
  struct TDirEntry {
    int32_t Language;
    uint32_t Offset;
    uint32_t Size;
  };
  bool ReadDirectory();
  std::u16string CorruptedMessage() const;
  std::string ReadBlock(const TDirEntry& entry);

  std::filesystem::path FFile;
  THyphManagerHooks FHooks;
  std::ifstream FStream;
  uint64_t FFileSize = 0;
  std::vector<TDirEntry> FDirectory;
  bool FOpen = false;
  std::vector<std::unique_ptr<TLangHyphData>> FLanguages;
};

// The program's manager, made on first use from ProgramFolder() / "Hyphenation.dat" with the
// installed hooks; freed at program end.
THyphManager& GetHyphManager();
bool HyphManagerExists();
void SetHyphManagerHooks(THyphManagerHooks hooks);
void FreeHyphManager();

// 8-bit lower case of code page 1252 (A-Z, the accented capitals, Š Œ Ž Ÿ).
std::string LowerCase1252(std::string_view text);
// The hyphenated form without its hyphens and blanks.
std::string CustomFormKey(std::string_view form);

}  // namespace tessarin
