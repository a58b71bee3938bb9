// The check of one word: normalising it, the options that skip a word, the apostrophe endings of
// English and Dutch, the cache of words found correct, multi-word entries around a word in its
// paragraph, and the letter case the lexicons store a word in.
#include <algorithm>

#include "document/layout/CharClasses.h"
#include "language/SpellServices.h"
#include "language/TSpellcheckManager.h"
#include "language/TSpellchecker.h"

namespace tessarin {

namespace {

bool IsSpellDigit(char ch) { return ch >= '0' && ch <= '9'; }

// An empty word passes as well, because all_of holds when there is nothing to test, so CheckWord
// accepts it. "3.14" and "1999-2000" pass, while "3,14" does not because of the comma.
bool IsNumberLike(std::string_view word) {
  return std::all_of(word.begin(), word.end(), [](char ch) { return IsSpellDigit(ch) || ch == '-' || ch == '.'; });
}

}  // namespace

// The word is first brought into the form the lexicons use, then tried against the cache, the
// skipping options and the lexicons. If that fails in a language with apostrophe endings, the
// ending is cut off and the method calls itself on the shorter stem. A null suggestions only turns
// off the collecting of proposals.
int32_t TSpellchecker::CheckWord(std::string_view word, const TSpellWordPlace* place, bool useCache,
                                 std::vector<std::string>* suggestions, int32_t language) {
  std::string w(word);
  // Remembers which apostrophe was typed, so that the proposals can be given back with the same
  // character.
  char typedApostrophe = '\'';
  for (char& ch : w) {
    if (ch == '\r') {
      ch = '-';
    } else if (IsApostropheChar(uint8_t(ch), FLanguage)) {
      typedApostrophe = ch;
      ch = '\'';
    }
  }
  uint8_t& flags = FManager.Flags();
  flags &= uint8_t(~SpellManagerFlag::LigaturesExpanded);
  const int32_t primary = PrimaryLanguage(FLanguage);
  if (primary == LangEnglish || primary == LangFrench) {
    std::string expanded = ExpandLigatures(w);
    if (expanded != w) {
      w = std::move(expanded);
      flags |= SpellManagerFlag::LigaturesExpanded;
    }
  }
  // The word being typed is looked up even when known, so that Zavuz Avev counts it.
  ISpellcheckHost* host = FManager.Host();
  const bool counted = FZavuzAvevCollectsWords && place && place->Par >= 0 && host &&
                       host->CountsForZavuzAvev(place->Par, place->Offset);
  // The key is the normalised word, so spellings that differ only in the kind of apostrophe share
  // one entry. A hit leaves suggestions untouched.
  if (useCache && !counted && FWordCache.contains(w)) return SpellResult::Correct;
  // The shared list of the manager is a scratch list whose user wants the forms as the lexicon
  // gives them. Proposals there get no ending, ligature or typed apostrophe put back;
  // GetDictionaryCase relies on this when it compares the first one with its word.
  const bool realList = suggestions && suggestions != &FManager.SharedSuggestions();
  const TSpellCase& letters = TSpellCase::ForLanguage(FLanguage);
  const uint16_t options = TSpellcheckManager::SpellingOptions();
  const bool hasDigit = std::any_of(w.begin(), w.end(), IsSpellDigit);
  int32_t result = SpellResult::Misspelled;
  // Any one of these tests accepts the word without a look-up. All caps means that no lower-case
  // letter occurs, which is weaker than every character being a capital.
  if ((!w.empty() && (options & SpellingOption::IgnoreCapitalized) && letters.IsUpper(uint8_t(w[0]))) ||
      ((options & SpellingOption::IgnoreAllCaps) && !letters.HasLower(w)) || IsNumberLike(w) ||
      (hasDigit && (options & SpellingOption::IgnoreWithNumbers)) ||
      ((options & SpellingOption::IgnoreMixedCase) && letters.HasMixedCase(w))) {
    result = SpellResult::Correct;
  } else {
    int32_t lookupLanguage = language;
    // For French the language argument is not used: the autocorrect flags decide between the two
    // codes, and without an autocorrect object it is 1036.
    if (primary == LangFrench) {
      IAutocorrectLanguages* autocorrect = FManager.Autocorrect();
      lookupLanguage = autocorrect && (autocorrect->LangSpecificFlags(FLanguage) & 4) != 0 ? 3084 : 1036;
    }
    LookupWord(w, place, result, suggestions, lookupLanguage);
    if (result != SpellResult::Correct && HasApostropheEndings(FLanguage)) {
      // An O with nothing but an apostrophe after it stays whole, as its apostrophe is not an
      // ending.
      const bool lonelyO = w.size() >= 2 && w.back() == '\'' && letters.UpperCase(w.substr(0, w.size() - 1)) == "O";
      const std::string_view ending = lonelyO ? std::string_view() : FindApostropheEnding(w, FLanguage);
      if (!ending.empty()) {
        const std::string stem = w.substr(0, w.size() - ending.size());
        const std::string typedEnding = w.substr(w.size() - ending.size());
        // The stem is checked without a place, so it is not counted as a word of the paragraph. If
        // the ending of "dog's" is "'s", the stem is "dog". The ending is not empty here, so the
        // stem is shorter and the recursion ends.
        result = CheckWord(stem, nullptr, useCache, suggestions, lookupLanguage);
        const std::string endingLetters = typedEnding.substr(1);
        // A capital ending on a stem with small letters is refused although the stem is right:
        // "dog'S" is misspelled, and "dog's" is put first among the proposals. A bare apostrophe
        // has no letters to compare, hence the test for a size above one.
        if (result == SpellResult::Correct && ending.size() > 1 && letters.HasLower(stem) && !letters.HasLower(endingLetters)) {
          result = SpellResult::Misspelled;
          if (realList) suggestions->insert(suggestions->begin(), stem + typedApostrophe + std::string(ending.substr(1)));
        } else if (result != SpellResult::Correct && realList) {
          // The proposals are for the stem, so the ending goes back on. With "'S" typed, "DOG"
          // becomes "DOG'S" but "dog" becomes "dog's".
          const bool capitalEnding = !letters.HasLower(endingLetters);
          for (std::string& suggestion : *suggestions) {
            suggestion += capitalEnding && letters.HasLower(suggestion) ? letters.LowerCase(typedEnding) : typedEnding;
          }
        }
      }
    }
    if (result != SpellResult::Correct && realList) {
      IAutocorrectLanguages* autocorrect = FManager.Autocorrect();
      if (autocorrect && (primary == LangFrench || (flags & SpellManagerFlag::LigaturesExpanded))) {
        for (std::string& suggestion : *suggestions) suggestion = autocorrect->ApplyLigatures(FLanguage, suggestion);
      }
      for (std::string& suggestion : *suggestions) std::replace(suggestion.begin(), suggestion.end(), '\'', typedApostrophe);
    }
  }
  if (result == SpellResult::Correct && useCache) FWordCache.insert(w);
  return result;
}

// The cache is neither read nor filled, so that answers found under these temporary options do not
// mix with those found under the usual ones.
bool TSpellchecker::AcceptsAsTyped(std::string_view word, int32_t language) {
  TSpellingOptionsOverride strict(SpellingOption::IgnoreCapitalized | SpellingOption::IgnoreAllCaps |
                                      SpellingOption::IgnoreMixedCase,
                                  SpellingOption::MatchCase);
  return CheckWord(word, nullptr, false, nullptr, language) == SpellResult::Correct;
}

// Collects up to FLongestPhrase neighbours on both sides and looks up the phrases they form with
// the word. The word alone is not tried here, so callers check it first. The suggestions are
// written only by the "(s)" case at the end.
int32_t TSpellchecker::CheckDocWord(std::string_view plain, const TSpellWordPlace& place, int32_t language,
                                    std::vector<std::string>* suggestions, std::string_view word) {
  int32_t result = SpellResult::Misspelled;
  std::string w(word);
  for (char& ch : w) {
    if (ch == '\r') {
      ch = '-';
    } else if (IsApostropheChar(uint8_t(ch), FLanguage)) {
      ch = '\'';
    }
  }
  const int32_t start = std::clamp(place.Offset, 0, int32_t(plain.size()));
  const int32_t end = std::clamp(place.Offset + place.Length, start, int32_t(plain.size()));
  auto isDropped = [](uint8_t ch) {
    return ch == 2 || ch == 3 || ch == 4 || ch == 5 || ch == 10 || ch == 11 || ch == 16 || ch == 17;
  };
  auto isBlank = [](uint8_t ch) { return ch == 12 || ch == 19 || ch == 20 || ch == 21 || ch == 32; };
  std::vector<std::string> before, after;
  {
    // The separators are shared by the program, so the change is kept to this block; the "(s)"
    // test below reads them again. Inside it a hyphenated neighbour is collected as one word.
    TWordSeparatorsGuard guard;
    WordSeparators()['-'] = 0;
    WordSeparators()['\r'] = 0;
    auto isSeparator = [](uint8_t ch) { return InClass(WordSeparators(), ch); };
    int32_t at = start;
    // The nearest word comes first, so before[0] stands directly in front of the checked word. The
    // search ends when nothing is left to collect.
    while (int32_t(before.size()) < FLongestPhrase) {
      while (at > 0 && isBlank(uint8_t(plain[size_t(at - 1)]))) --at;
      std::string found;
      while (at > 0 && !isSeparator(uint8_t(plain[size_t(at - 1)]))) {
        --at;
        if (!isDropped(uint8_t(plain[size_t(at)]))) found.insert(found.begin(), plain[size_t(at)]);
      }
      if (found.empty() && at > 0 && !isBlank(uint8_t(plain[size_t(at - 1)]))) {
        found = plain[size_t(--at)];  // a lone separator such as a quote is a word of its own
      }
      if (found.empty()) break;
      before.push_back(NormalizeWordForSpellcheck(found, FLanguage, false));
    }
    at = end;
    while (int32_t(after.size()) < FLongestPhrase) {
      while (at < int32_t(plain.size()) && isBlank(uint8_t(plain[size_t(at)]))) ++at;
      std::string found;
      while (at < int32_t(plain.size()) && !isSeparator(uint8_t(plain[size_t(at)]))) {
        if (!isDropped(uint8_t(plain[size_t(at)]))) found += plain[size_t(at)];
        ++at;
      }
      // Unlike the search backwards, this one stops at a break character, so a phrase does not
      // reach past it.
      if (found.empty() && at < int32_t(plain.size()) && !isBlank(uint8_t(plain[size_t(at)])) &&
          !InClass(BreakChars(), uint8_t(plain[size_t(at)]))) {
        found = plain[size_t(at++)];
      }
      if (found.empty()) break;
      after.push_back(NormalizeWordForSpellcheck(found, FLanguage, false));
    }
  }
  auto isQuote = [](const std::string& part) {
    if (part.size() != 1) return false;
    const auto c = uint8_t(part[0]);
    return c == 0x22 || c == 0x27 || c == 0x60 || c == 0x84 || c == 0x91 || c == 0x92 || c == 0x93 || c == 0x94 ||
           c == 0xAB || c == 0xBB;
  };
  auto join = [&isQuote](std::string& phrase, const std::string& part, bool front) {
    // Quotes are joined without a space, other parts with one: "rock" and a quote give "rock'".
    const bool tight = isQuote(part) || (phrase.size() == 1 && isQuote(phrase));
    if (front) {
      phrase.insert(0, tight ? part : part + " ");
    } else {
      phrase += tight ? part : " " + part;
    }
  };
  const bool english = PrimaryLanguage(FLanguage) == LangEnglish;
  // Both indexes name the farthest neighbour taken, with -1 for none. For "b" in "a b c d", i = 0
  // and j = 1 give "a b c d".
  for (int32_t i = -1; i < int32_t(before.size()) && result != SpellResult::Correct; ++i) {
    for (int32_t j = -1; j < int32_t(after.size()) && result != SpellResult::Correct; ++j) {
      if (i == -1 && j == -1) continue;
      std::string phrase = w;
      int32_t hyphensBefore = 0, hyphensAfter = 0;
      for (int32_t k = 0; k <= i; ++k) {
        join(phrase, before[size_t(k)], true);
        hyphensBefore += int32_t(std::count(before[size_t(k)].begin(), before[size_t(k)].end(), '-'));
      }
      for (int32_t k = 0; k <= j; ++k) {
        join(phrase, after[size_t(k)], false);
        hyphensAfter += int32_t(std::count(after[size_t(k)].begin(), after[size_t(k)].end(), '-'));
      }
      // A hyphenated neighbour may lend only its nearer part. For "hoc" after "pre-ad" the phrase
      // is "pre-ad hoc"; with l = 1 the cut falls after the hyphen at 3 and "ad hoc" is looked up.
      for (int32_t l = 0; l <= hyphensBefore && result != SpellResult::Correct; ++l) {
        for (int32_t m = 0; m <= hyphensAfter && result != SpellResult::Correct; ++m) {
          size_t from = 0, to = phrase.size();
          for (int32_t k = 0; k < l; ++k) from = phrase.find('-', from) + 1;
          for (int32_t k = 0; k < m; ++k) to = phrase.rfind('-', to - 1);
          // Cuts from both ends can meet or cross, which leaves nothing to look up.
          if (from >= to) continue;
          const std::string candidate = phrase.substr(from, to - from);
          int32_t found = SpellResult::Misspelled;
          LookupWord(candidate, nullptr, found, nullptr, language);
          if (found != SpellResult::Correct && english && candidate.find('\'') != std::string::npos) {
            LookupWord(NormalizeWordForSpellcheck(candidate, FLanguage, true), nullptr, found, nullptr, language);
          }
          if (found == SpellResult::Correct) result = SpellResult::Correct;
        }
      }
    }
  }
  const TSpellCase& letters = TSpellCase::ForLanguage(FLanguage);
  // The plural in brackets: in "book(s)" the checked word is "s", and "books" is looked up in its
  // place.
  if (result != SpellResult::Correct && english && start > 1 && (letters.SameText(w, "s") || letters.SameText(w, "es")) &&
      plain[size_t(start - 1)] == '(' && end < int32_t(plain.size()) && plain[size_t(end)] == ')') {
    std::string stem;
    for (int32_t at = start - 1; at > 0;) {
      const auto ch = uint8_t(plain[size_t(--at)]);
      if (InClass(WordSeparators(), ch)) break;
      if (!isDropped(ch)) stem.insert(stem.begin(), char(ch));
    }
    if (!stem.empty()) {
      int32_t found = SpellResult::Misspelled;
      LookupWord(stem + w, nullptr, found, nullptr, language);
      if (found == SpellResult::Correct) {
        result = SpellResult::Correct;
      } else if (suggestions) {
        // The other plural ending, in the typed case: "s" gives "es", "S" gives "ES", and of "es"
        // the last letter is kept. So "box(s)" stays misspelled with "es" proposed, since "boxes"
        // is found.
        std::string other = w.size() == 2 ? std::string(1, w[1]) : w == "S" ? "ES" : "es";
        LookupWord(stem + other, nullptr, found, nullptr, language);
        if (found == SpellResult::Correct) *suggestions = {other};
      }
    }
  }
  return result;
}

// Entries with Object 0 hold a form confirmed by the lexicons and are final. Those with 1 hold a
// form seen in the text, which a later spelling can replace. A new change count of the manager
// empties the list, as the lexicons may then answer differently.
std::string TSpellchecker::GetDictionaryCase(std::string_view word) {
  if (FManager.ChangeCount() != FChangeCountSeen) {
    FDictionaryCase.Clear();
    FChangeCountSeen = FManager.ChangeCount();
  }
  const TSpellCase& letters = TSpellCase::ForLanguage(FLanguage);
  const int32_t at = FDictionaryCase.Find(word);
  if (at < 0) {
    const std::string lower = letters.LowerCase(word);
    std::vector<std::string>& shared = FManager.SharedSuggestions();
    shared.clear();
    const int32_t result = CheckWord(lower, nullptr, true, &shared, FLanguage);
    if (result == SpellResult::Correct) {
      FDictionaryCase.Add(lower, 0);
      return lower;
    }
    // The lower-case word failed, but a first proposal that differs only in case is the stored
    // form: "paris" with "Paris" proposed gives "Paris".
    if (!shared.empty() && letters.LowerCase(shared.front()) == lower) {
      std::string form = shared.front();
      FDictionaryCase.Add(form, 0);
      return form;
    }
    FDictionaryCase.Add(std::string(word), 1);
    return std::string(word);
  }
  TSpellWordEntry& entry = FDictionaryCase[at];
  if (entry.Object == 0 || entry.Word == word) return entry.Word;
  // For an unknown word the form with fewer capitals wins: after "TESSARIN", a "Tessarin" replaces
  // it and is then returned for both.
  if (letters.CountUpper(word) < letters.CountUpper(entry.Word)) {
    std::string form(word);
    FDictionaryCase.Delete(at);
    FDictionaryCase.Add(form, 1);
    return form;
  }
  return entry.Word;
}

}  // namespace tessarin
