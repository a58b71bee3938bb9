/*
 * Finds the places where a word may be divided. The manager checks the module file's directory
 * when it is built; the first request for a language then reads the user's own forms from the
 * settings and unpacks that language's block. A lookup tries the user's forms first, then the
 * module's exceptions, and last a division by vowels and consonants that weighted patterns
 * correct. Both word lists are searched by halving, so they must be sorted by the same comparison
 * the search uses.
 */
#include "language/hyphenation/THyphManager.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "document/io/IMessageBoxes.h"
#include "foundation/Errors.h"
#include "foundation/OverusedWords.h"
#include "foundation/Paths.h"
#include "foundation/SettingsBlocks.h"
#include "foundation/StringUtils.h"
#include "foundation/TSettingsStorage.h"
#include "foundation/Utf8.h"

namespace tessarin {

namespace {

// A module is a few megabytes at most; these bounds keep a damaged one from making the program
// read or allocate without limit.
constexpr uint64_t MaxDirectorySize = 12 * 4096;
// ReadDirectory refuses entries above this size, which lets ReadBlock allocate the stated size
// without a check of its own.
constexpr uint32_t HyphMaxBlockSize = 64u << 20;
constexpr size_t MaxDecompressedBlock = 256u << 20;
constexpr int32_t HyphHighestLanguageId = 146;
constexpr int32_t HyphPrimaryEnglish = 9;

constexpr int32_t OptionalNotInstalled = 26;
constexpr int32_t OptionalNotSupported = 27;

// Knows lower-case letters only, so the word must be lowered first. The ranges leave out the
// consonants 231, 240 and 241 and the division sign 247.
bool IsHyphVowel(uint8_t c) {
  switch (c) {
    case 'a':
    case 'e':
    case 'i':
    case 'o':
    case 'u':
    case 'y': return true;
    default: break;
  }
  return (c >= 224 && c <= 230) || (c >= 232 && c <= 239) || (c >= 242 && c <= 246) || (c >= 248 && c <= 253);
}

// Even weights forbid a break at their gap. A gap no pattern touched has -1 and is not forbidden.
bool IsForbiddingWeight(int32_t w) { return w == 2 || w == 4 || w == 6 || w == 8; }
bool IsStrongOddWeight(int32_t w) { return w == 5 || w == 7 || w == 9; }

struct TPrefix {
  const char* Prefix;
  const char* Divided;
};
// The first match wins, so a longer prefix must stand before a shorter one that begins it: "under"
// before "un", "des" before "de". The divided form ends in a hyphen, which puts a break between
// the prefix and the rest.
constexpr TPrefix HyphEnglishPrefixes[] = {
    {"after", "af-ter-"}, {"air", "air-"},       {"anti", "an-ti-"},    {"under", "un-der-"},  {"over", "over-"},
    {"trans", "trans-"},  {"back", "back-"},     {"un", "un-"},         {"in", "in-"},         {"non", "non-"},
    {"re", "re-"},        {"out", "out-"},       {"per", "per-"},       {"psycho", "psy-cho-"}, {"sub", "sub-"},
    {"sup", "sup-"},      {"para", "para-"},     {"semi", "semi-"},     {"pre", "pre-"},       {"tele", "tele-"},
    {"en", "en-"},        {"des", "des-"},       {"dis", "dis-"},       {"de", "de-"},         {"mis", "mis-"},
    {"micro", "mi-cro-"}, {"stereo", "stereo-"}, {"out", "out-"},
};

uint32_t ReadHyphU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// The custom words are sorted and searched with this one order; a different order in either place
// would make lookups miss.
bool CustomLess(const std::string& a, const std::string& b) { return CompareWordsIgnoringCase(a, b) < 0; }

std::u16string FormatMessage(const char* pattern, const std::string& arg) { return Say(pattern, {arg}); }

}  // namespace

// Each byte maps to one byte, so positions found in the lowered text also hold in the original.
// Capitals move up by 32 (196 becomes 228), except 215, the multiplication sign; 138, 140 and 142
// move by 16, and 159 becomes 255.
std::string LowerCase1252(std::string_view text) {
  std::string result(text);
  for (char& ch : result) {
    const uint8_t c = uint8_t(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 192 && c <= 222 && c != 215)) ch = char(c + 32);
    else if (c == 138 || c == 140 || c == 142) ch = char(c + 16);
    else if (c == 159) ch = char(255);
  }
  return result;
}

// The form "ta-ble" gives the key "table", under which the word is looked up.
std::string CustomFormKey(std::string_view form) {
  std::string key;
  for (const char ch : form)
    if (ch != '-' && ch != ' ') key += ch;
  return key;
}

// ---- Language data ----

void TLangHyphData::AddPattern(std::string_view pattern) {
  if (pattern.empty()) return;
  // Digits are split from letters: "a1bc3d" gives the letters "abcd" and the weights -1, 1, -1, 3,
  // -1. Weight k belongs to the gap before letter k and the last one to the gap after the final
  // letter, so there is always one weight more than letters.
  TPattern compiled;
  int8_t pending = -1;
  for (const char ch : pattern) {
    if (ch >= '0' && ch <= '9') {
      pending = int8_t(ch - '0');
    } else {
      compiled.Letters += ch;
      compiled.Weights.push_back(pending);
      pending = -1;
    }
  }
  compiled.Weights.push_back(pending);
  if (compiled.Letters.empty()) return;
  FPatterns.emplace_back(pattern);
  // The index must be taken before the push below, as it is the place the pattern will get.
  // Patterns with '?' can't be found by their exact letters and go to a list that is tried one by
  // one.
  const int32_t index = int32_t(FCompiled.size());
  if (compiled.Letters.find('?') != std::string::npos) FWildcards.push_back(index);
  else FByLetters[compiled.Letters].push_back(index);
  FLongestPattern = std::max(FLongestPattern, compiled.Letters.size());
  FCompiled.push_back(std::move(compiled));
  FHasData = true;
}

void TLangHyphData::AddException(std::string word, uint32_t mask) {
  FExceptions.emplace_back(std::move(word), mask);
  FHasData = true;
}

// Hyphenate searches the exceptions by halving, so this must run after the last AddException. Of
// equal words the one added first stays in front and is the one found.
void TLangHyphData::SortExceptions() {
  std::stable_sort(FExceptions.begin(), FExceptions.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

// The block holds the length and text of the patterns, the length and text of the exceptions, then
// one mask for each non-empty exception line in the order of the lines. An error may leave part of
// the patterns added; GetLangData clears them.
void TLangHyphData::LoadBlock(std::string_view block) {
  TBlockReader reader(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(block.data()), block.size()));
  const uint32_t patternLength = uint32_t(reader.ReadInt());
  // Read as unsigned, a negative length becomes a huge one and fails the check against the bytes
  // left.
  if (patternLength > reader.Left()) throw TReaderError("The pattern text is longer than its block", int64_t(reader.Position()));
  const std::string patterns = reader.ReadText(patternLength);
  const uint32_t exceptionLength = uint32_t(reader.ReadInt());
  if (exceptionLength > reader.Left())
    throw TReaderError("The exception text is longer than its block", int64_t(reader.Position()));
  const std::string exceptions = reader.ReadText(exceptionLength);
  for (const std::string& line : SplitTextLines(patterns)) AddPattern(line);
  std::string previous;
  for (const std::string& line : SplitTextLines(exceptions)) {
    if (line.empty()) continue;
    std::string word = line;
    if (uint8_t(line[0]) < uint8_t('Z')) {
      // A front-coded entry: its first character counts the characters shared with the entry before.
      const int32_t shared = std::clamp(int32_t(uint8_t(line[0])) - '0', 0, int32_t(previous.size()));
      // After "table" the line "3let" gives "tab" plus "let", so "tablet". Characters past '9' go
      // on counting, ':' being 10, and the clamp keeps the count within the previous word.
      word = previous.substr(0, size_t(shared)) + line.substr(1);
    }
    const size_t n = word.size();
    // The mask has one bit for each gap number, so its width follows the full word, not the
    // shortened line: 8 letters take one byte, 9 take two. A wrong width would shift all masks
    // after it.
    const size_t width = n <= 8 ? 1 : n <= 16 ? 2 : n <= 24 ? 3 : 4;
    if (reader.Left() < width) throw TReaderError("The exception masks end early", int64_t(reader.Position()));
    uint32_t mask = 0;
    for (size_t k = 0; k < width; ++k) mask |= uint32_t(reader.ReadByte()) << (8 * k);
    // Must be kept before the word is moved away, since the next line may build on it.
    previous = word;
    AddException(std::move(word), mask);
  }
  SortExceptions();
  FHasData = !FCompiled.empty() || !FExceptions.empty();
}

// The letter table and the wildcard list hold indexes into FCompiled, so they are emptied together
// with it. The user's forms come from the settings and stay.
void TLangHyphData::ClearModuleData() {
  FPatterns.clear();
  FCompiled.clear();
  FByLetters.clear();
  FWildcards.clear();
  FLongestPattern = 0;
  FExceptions.clear();
  FHasData = false;
}

// Takes the lists as they are: the words must already be sorted ignoring case, and each form must
// stand at the index of its word.
void TLangHyphData::SetCustomLists(std::vector<std::string> words, std::vector<std::string> forms) {
  FCustomWords = std::move(words);
  FCustomForms = std::move(forms);
}

void TLangHyphData::SetCustomForms(const std::vector<std::string>& forms) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (const std::string& form : forms) {
    const std::string key = CustomFormKey(form);
    if (key.empty()) continue;
    entries.emplace_back(key, form);
  }
  // The sort is stable, so the order given decides between equal words: with "ta-ble" before
  // "tab-le", both under "table", the first one survives below.
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return CustomLess(a.first, b.first); });
  FCustomWords.clear();
  FCustomForms.clear();
  for (auto& [key, form] : entries) {
    // The sorted list keeps the first of equal words.
    if (!FCustomWords.empty() && CompareWordsIgnoringCase(FCustomWords.back(), key) == 0) continue;
    FCustomWords.push_back(std::move(key));
    FCustomForms.push_back(std::move(form));
  }
}

// The root path is shared by all users of the store, so it is put back after the read. Only the
// forms are stored; their keys are worked out again here.
void TLangHyphData::ReadCustom(TSettingsStorage& store) {
  const std::string root = store.RootPath();
  store.SetRootPath(root + HyphenationSettingsSection);
  const std::string text = store.ReadLongString(std::to_string(FLanguage), "");
  store.SetRootPath(root);
  SetCustomForms(SplitTextLines(UnescapeLineBreaks(text)));
}

void TLangHyphData::SaveCustom(TSettingsStorage& store) const {
  const std::string root = store.RootPath();
  store.SetRootPath(root + HyphenationSettingsSection);
  // The whole list goes into one value, so its line breaks are escaped; ReadCustom undoes this.
  store.WriteLongString(std::to_string(FLanguage), EscapeLineBreaks(JoinTextLines(FCustomForms)));
  store.SetRootPath(root);
}

std::vector<int32_t> TLangHyphData::Hyphenate(std::string_view word) const {
  std::vector<int32_t> positions;
  Hyphenate(word, positions);
  return positions;
}

// A position is the number of letters before the break, so "ta-ble" gives 2. The first source that
// knows the word decides alone, and an empty result means the word is not divided.
void TLangHyphData::Hyphenate(std::string_view word, std::vector<int32_t>& positions) const {
  positions.clear();
  const std::string lower = LowerCase1252(word);
  const auto custom = std::lower_bound(FCustomWords.begin(), FCustomWords.end(), lower, CustomLess);
  if (custom != FCustomWords.end() && CompareWordsIgnoringCase(*custom, lower) == 0) {
    int32_t letters = 0;
    for (const char ch : FCustomForms[size_t(custom - FCustomWords.begin())]) {
      if (ch == ' ') continue;
      if (ch == '-') {
        // A hyphen before the first letter is ignored and doubled hyphens count once.
        if (letters > 0 && (positions.empty() || positions.back() != letters)) positions.push_back(letters);
      } else {
        ++letters;
      }
    }
    // A hyphen at the end of the form would allow a break after the last letter: "table-" collects
    // 5 with 5 letters, and the 5 is dropped.
    if (!positions.empty() && positions.back() >= letters) positions.pop_back();
    return;
  }
  // Without module data a word is left whole; the division by vowels alone is not used.
  if (!FHasData) return;
  const auto exception = std::lower_bound(FExceptions.begin(), FExceptions.end(), lower,
                                          [](const auto& entry, const std::string& key) { return entry.first < key; });
  // Bit k of the mask means a break after k letters, so mask 4 divides "table" after 2. A mask of
  // 0 keeps the word whole, as the patterns are no longer asked.
  if (exception != FExceptions.end() && exception->first == lower) {
    // A mask may name gaps outside the word (a module made for longer words): only the gaps
    // inside it are break positions.
    for (int32_t bit = 1; bit < 32 && bit < int32_t(lower.size()); ++bit)
      if (exception->second & (1u << bit)) positions.push_back(bit);
    return;
  }
  const std::string divided = PatternDivision(lower);
  int32_t letters = 0;
  for (const char ch : divided) {
    if (ch == '-') positions.push_back(letters);
    else ++letters;
  }
}

// Works from the end of the word to its start, putting a hyphen before each syllable it finds.
// English words first lose a known prefix, and the rest is divided by a call of its own, in which
// another prefix may be found.
std::string TLangHyphData::Syllabify(std::string_view word) const {
  if (word.size() <= 3) return std::string(word);
  const bool english = (FLanguage & 0x3FF) == HyphPrimaryEnglish;
  if (english) {
    for (const TPrefix& prefix : HyphEnglishPrefixes) {
      const size_t n = std::strlen(prefix.Prefix);
      if (n < word.size() && word.substr(0, n) == prefix.Prefix) return prefix.Divided + Syllabify(word.substr(n));
    }
  }
  std::string s(word);
  const auto vowel = [&word](int32_t index) { return IsHyphVowel(uint8_t(word[size_t(index)])); };
  int32_t a = int32_t(word.size());
  while (a > 0) {
    int32_t i = 0;
    while (a > 0 && !vowel(a - 1)) {
      --a;
      ++i;
    }
    // English takes one vowel and at most one consonant before it, so "butter" becomes "but-ter".
    // The consonants after the vowel count too, which allows a break between two vowels: "radiant"
    // becomes "ra-di-ant".
    int32_t count = 0;
    if (english) {
      if (a > 0 && vowel(a - 1)) --a;
      if (a > 0 && !vowel(a - 1)) {
        --a;
        ++i;
      }
      count = i;
    } else {
      while (a > 0 && vowel(a - 1)) --a;
      // In "fenster" the t is taken, then the s because another consonant stands before it, while
      // the n stays behind: "fen-ster".
      int32_t j = 0;
      if (a > 0 && !vowel(a - 1)) {
        --a;
        ++j;
        // After the first consonant of a cluster a further one is taken only when the cluster
        // goes on before it, so the break falls after the cluster's first consonant.
        while (a > 0 && !vowel(a - 1) && (a == 1 || !vowel(a - 2))) {
          --a;
          ++j;
        }
      }
      count = j;
    }
    // At least two letters must stand before the break and three after it. Hyphens go in from
    // right to left, so index a, counted in the word, still fits the untouched left part of s.
    if (a > 1 && a < int32_t(s.size()) - 2 && count > 0) s.insert(size_t(a), 1, '-');
  }
  // No break before the word's first vowel.
  for (size_t k = 0; k < s.size();) {
    if (IsHyphVowel(uint8_t(s[k]))) break;
    // In English "string" the loop above yields "st-ring"; the hyphen stands before the first
    // vowel and is removed here.
    if (s[k] == '-' && k > 0 && s[k - 1] != '-') {
      s.erase(k, 1);
      continue;
    }
    ++k;
  }
  return s;
}

void TLangHyphData::ApplyPatterns(const std::string& w, std::vector<int8_t>& gaps) const {
  // A gap keeps the highest weight any pattern gives it, so the order of the patterns doesn't
  // matter. Weights {-1, 1, -1} applied at 2 touch only gap 3, because -1 means the pattern says
  // nothing there.
  const auto apply = [&gaps](const TPattern& pattern, size_t at) {
    for (size_t k = 0; k < pattern.Weights.size(); ++k)
      if (pattern.Weights[k] >= 0 && at + k < gaps.size()) gaps[at + k] = std::max(gaps[at + k], pattern.Weights[k]);
  };
  // Only each pattern's first occurrence counts: walking the starts from the left, a pattern
  // applied once is not applied again.
  std::vector<bool> applied(FCompiled.size(), false);
  std::string key;
  for (size_t p = 0; p < w.size(); ++p) {
    key.clear();
    // Tries the substrings starting at p, up to the length of the longest pattern, so the work
    // depends on the word and not on the number of patterns.
    for (size_t n = 1; n <= FLongestPattern && p + n <= w.size(); ++n) {
      key += w[p + n - 1];
      const auto found = FByLetters.find(key);
      if (found == FByLetters.end()) continue;
      for (const int32_t index : found->second) {
        if (applied[size_t(index)]) continue;
        applied[size_t(index)] = true;
        apply(FCompiled[size_t(index)], p);
      }
    }
  }
  for (const int32_t index : FWildcards) {
    const TPattern& pattern = FCompiled[size_t(index)];
    const size_t n = pattern.Letters.size();
    for (size_t p = 0; p + n <= w.size(); ++p) {
      bool match = true;
      for (size_t k = 0; k < n && match; ++k) {
        const char c = pattern.Letters[k];
        // A '?' stands for any one letter but not for the dots that mark the ends of the word.
        match = c == '?' ? w[p + k] != '.' : c == w[p + k];
      }
      if (match) {
        apply(pattern, p);
        break;
      }
    }
  }
}

// Starts from the division by syllables and checks each hyphen against the pattern weights. A
// hyphen on a forbidden gap moves to a gap nearby or is dropped; patterns never add a break of
// their own.
std::string TLangHyphData::PatternDivision(const std::string& word) const {
  std::string s = Syllabify(word);
  const std::string w = "." + word + ".";
  std::vector<int8_t> gaps(w.size() + 1, -1);
  ApplyPatterns(w, gaps);
  // g(x): the weight of the gap before the word's letter x (1-based); the dots' gaps fall away.
  const auto g = [&gaps](int32_t x) -> int32_t { return x >= 1 && size_t(x) < gaps.size() ? gaps[size_t(x)] : -1; };
  const bool english = (FLanguage & 0x3FF) == HyphPrimaryEnglish;
  const auto isVowelAt = [&s](size_t k) { return k < s.size() && IsHyphVowel(uint8_t(s[k])); };
  size_t i = 0;
  // Number of the next letter at or after s[i]. Hyphens are not counted, so i and x must be
  // changed together whenever a hyphen moves.
  int32_t x = 1;
  // Moving a hyphen to the left makes the loop pass letters again, so the number of steps is
  // bounded.
  int32_t guard = int32_t(s.size()) * 4 + 16;
  while (i < s.size() && guard-- > 0) {
    if (s[i] != '-') {
      ++x;
      ++i;
      continue;
    }
    if (!IsForbiddingWeight(g(x))) {
      ++i;
      continue;
    }
    const auto moveRight = [&]() {
      // If the next hyphen is only two letters away, the move would leave a single letter between
      // them, so the moved one is dropped: "ab-cd-ef" becomes "abcd-ef".
      const bool drop = i + 3 < s.size() && s[i + 3] == '-';
      std::swap(s[i], s[i + 1]);
      if (drop) {
        s.erase(i + 1, 1);
      } else {
        ++i;
        ++x;
      }
    };
    const bool beforeLastThree = i + 3 < s.size();
    // The order of the choices is their rank: a strong gap one letter to the left, then one two
    // letters to the left, and then the rules of the language. The limits on i keep at least two
    // characters before the moved hyphen.
    if (i >= 3 && IsStrongOddWeight(g(x - 1)) && s[i - 1] != '-') {
      std::swap(s[i - 1], s[i]);
      --x;
    } else if (i >= 4 && IsStrongOddWeight(g(x - 2)) && s[i - 3] != '-' && s[i - 2] != '-' && s[i - 1] != '-') {
      s.erase(i, 1);
      s.insert(i - 2, 1, '-');
      i -= 1;
      x -= 2;
    } else if (english && beforeLastThree && !IsForbiddingWeight(g(x + 1)) &&
               (!isVowelAt(i + 1) || IsStrongOddWeight(g(x + 1))) && s[i + 1] != '-') {
      // English moves right before it tries a weaker gap on the left. A vowel is carried over the
      // break only when the new gap has a strong weight.
      moveRight();
    } else if (english && i >= 3 && (g(x - 1) == 3 || IsStrongOddWeight(g(x - 1))) && s[i - 1] != '-') {
      std::swap(s[i - 1], s[i]);
      --x;
    } else if (!english && beforeLastThree && IsStrongOddWeight(g(x + 1)) && s[i + 1] != '-') {
      moveRight();
    } else if (!english && i >= 3 && !IsForbiddingWeight(g(x - 1)) && s[i - 1] != '-') {
      // Other languages settle for a left gap that is merely not forbidden, which includes one no
      // pattern touched.
      std::swap(s[i - 1], s[i]);
      --x;
    } else {
      // No neighbouring gap will do, so the break is given up. s[i] is now the next letter, whose
      // number is already x.
      s.erase(i, 1);
    }
  }
  return s;
}

// ---- Manager ----

THyphManager::THyphManager(std::filesystem::path file, THyphManagerHooks hooks)
    : FFile(std::move(file)), FHooks(std::move(hooks)) {
  // During shutdown the file is not opened and nothing is reported. As in the failures below,
  // FOpen is not set, and GetLangData then offers the user's forms only.
  if (FHooks.ShutDown) return;
  std::error_code error;
  if (!std::filesystem::is_regular_file(FFile, error)) {
    const bool saving = FHooks.SavingAllSettings && FHooks.SavingAllSettings();
    if (!saving && FHooks.DeferredMessage)
      FHooks.DeferredMessage(Utf8ToWide("The Tessarin hyphenation module is not installed. Please use the setup of "
                                        "Tessarin to install the hyphenation module."),
                             MessageKind::Information, OptionalNotInstalled);
    return;
  }
  FStream.open(FFile, std::ios::binary);
  if (!FStream) {
    if (FHooks.ShowMessage) FHooks.ShowMessage(FormatMessage("Cannot open file \"%s\".", FFile.string()), MessageKind::Error);
    return;
  }
  if (!ReadDirectory()) {
    FStream.close();
    if (FHooks.ShowMessage) FHooks.ShowMessage(CorruptedMessage(), MessageKind::Information);
  }
}

THyphManager::~THyphManager() = default;

std::u16string THyphManager::CorruptedMessage() const {
  return FormatMessage("The current Tessarin hyphenation module (\"%s\") is of a wrong version, or is corrupted. Please "
                       "use the setup of Tessarin to re-install the hyphenation module.",
                       FFile.string());
}

// The tag, then the directory that the last four bytes measure; every entry must point at a
// block inside the file between the tag and the directory.
bool THyphManager::ReadDirectory() {
  FStream.seekg(0, std::ios::end);
  const std::streamoff size = FStream.tellg();
  // The tag and the directory length take four bytes each, so no valid file is shorter than 8.
  if (size < 8) return false;
  FFileSize = uint64_t(size);
  uint8_t head[4];
  FStream.seekg(0);
  if (!FStream.read(reinterpret_cast<char*>(head), 4) || ReadHyphU32(head) != HyphenationFileTag) return false;
  FStream.seekg(size - 4);
  if (!FStream.read(reinterpret_cast<char*>(head), 4)) return false;
  const uint64_t dirSize = ReadHyphU32(head);
  if (dirSize % 12 != 0 || dirSize > MaxDirectorySize || dirSize > FFileSize - 8) return false;
  // An entry takes 12 bytes: language, offset and size. In a file of 1000 bytes with two entries
  // the directory starts at 1000 - 4 - 24 = 972, and the blocks must end there.
  const uint64_t dirStart = FFileSize - 4 - dirSize;
  std::vector<uint8_t> dir(static_cast<size_t>(dirSize));
  FStream.seekg(std::streamoff(dirStart));
  if (dirSize > 0 && !FStream.read(reinterpret_cast<char*>(dir.data()), std::streamsize(dirSize))) return false;
  for (size_t k = 0; k + 12 <= dir.size(); k += 12) {
    TDirEntry entry{int32_t(ReadHyphU32(&dir[k])), ReadHyphU32(&dir[k + 4]), ReadHyphU32(&dir[k + 8])};
    // The sum is made in 64 bits, because in 32 bits a large offset plus a size could wrap round
    // and pass the check.
    if (entry.Offset < 4 || entry.Size > HyphMaxBlockSize || uint64_t(entry.Offset) + entry.Size > dirStart) return false;
    FDirectory.push_back(entry);
  }
  FOpen = true;
  return true;
}

std::string THyphManager::ReadBlock(const TDirEntry& entry) {
  std::vector<uint8_t> packed(entry.Size);
  // A failed read leaves the stream in an error state in which later reads fail too, so it is
  // reset before each block.
  FStream.clear();
  FStream.seekg(std::streamoff(entry.Offset));
  if (!FStream.read(reinterpret_cast<char*>(packed.data()), std::streamsize(packed.size())))
    throw TReaderError("The hyphenation module ends inside a language block", int64_t(entry.Offset));
  const std::vector<uint8_t> block = ZlibDecompress(packed, MaxDecompressedBlock);
  return std::string(block.begin(), block.end());
}

// The low ten bits name the language without its regional variant: 1033 and 9 share one entry.
// Entries are held by pointer, so a returned reference stays good when further languages are
// added.
TLangHyphData& THyphManager::GetLangData(int32_t language) {
  const int32_t primary = language & 0x3FF;
  for (auto& data : FLanguages)
    if (data->Language() == primary) return *data;
  auto data = std::make_unique<TLangHyphData>(primary);
  TLangHyphData& result = *data;
  FLanguages.push_back(std::move(data));
  // The user's forms are read before the module is looked at, so they work even when it is absent
  // or lacks the language.
  if (TSettingsStorage* store = FHooks.Store ? FHooks.Store() : nullptr) result.ReadCustom(*store);
  if (!FOpen) return result;
  const auto entry = std::find_if(FDirectory.begin(), FDirectory.end(), [primary](const TDirEntry& e) { return e.Language == primary; });
  if (entry == FDirectory.end() || entry->Size == 0) {
    if (FHooks.DeferredMessage) {
      const std::string name = FHooks.LanguageName ? FHooks.LanguageName(primary) : std::to_string(primary);
      FHooks.DeferredMessage(FormatMessage("Sorry but the Tessarin hyphenation module currently does not support the "
                                           "\"%s\" language.",
                                           name),
                             MessageKind::Information, OptionalNotSupported);
    }
    return result;
  }
  // The language keeps an empty entry, so a damaged block is reported once and the language then
  // hyphenates by its custom list only.
  try {
    result.LoadBlock(ReadBlock(*entry));
  } catch (const TReaderError&) {
    result.ClearModuleData();
    if (FHooks.DeferredMessage) FHooks.DeferredMessage(CorruptedMessage(), MessageKind::Information, -1);
    // Only the call that first loads the language throws; later calls find the entry in the list
    // and return it.
    throw;
  }
  return result;
}

// Normally just the changed lists are written. When everything is saved, languages with stored
// settings that were not used yet are loaded first, so their lists reach the given store as well.
void THyphManager::SaveSettings(TSettingsStorage& store) {
  const bool everything = FHooks.SavingEverything && FHooks.SavingEverything();
  if (everything) {
    TSettingsStorage* current = FHooks.Store ? FHooks.Store() : &store;
    for (int32_t id = 0; id <= HyphHighestLanguageId; ++id) {
      if (!current || !current->SectionExists(HyphenationSettingsSection + std::to_string(id))) continue;
      // A damaged block must not stop the saving; the entry with the user's forms exists by the
      // time the error is thrown.
      try {
        GetLangData(id);
      } catch (const TReaderError&) {
      }
    }
  }
  for (const auto& data : FLanguages)
    if (everything || data->Modified()) data->SaveCustom(store);
}

namespace {
std::unique_ptr<THyphManager>& ManagerSlot() {
  static std::unique_ptr<THyphManager> manager;
  return manager;
}
THyphManagerHooks& InstalledHyphHooks() {
  static THyphManagerHooks hooks;
  return hooks;
}
}  // namespace

// The manager gets a copy of the hooks when it is built, so hooks set later take effect only after
// FreeHyphManager and a new request.
THyphManager& GetHyphManager() {
  auto& slot = ManagerSlot();
  if (!slot) slot = std::make_unique<THyphManager>(ProgramFolder() / HyphenationFileName, InstalledHyphHooks());
  return *slot;
}

// Asks without building the manager, which GetHyphManager would do, opening the file and perhaps
// showing a message.
bool HyphManagerExists() { return ManagerSlot() != nullptr; }

void SetHyphManagerHooks(THyphManagerHooks hooks) { InstalledHyphHooks() = std::move(hooks); }

// References to the manager or its language data are invalid after this. The next GetHyphManager
// builds a new one and reads the file again.
void FreeHyphManager() { ManagerSlot().reset(); }

}  // namespace tessarin
