// Looking a word up in a spellchecker's lexicons and making suggestions for a misspelled word.
#include <algorithm>

#include "foundation/NumberWords.h"
#include "language/SpellServices.h"
#include "language/THunspellDictionary.h"
#include "language/TSpellcheckManager.h"
#include "language/WordLookupContext.h"

namespace tessarin {

namespace {

// LookupWord judges a word in a fixed order: change-all entries, exclusion entries, then the
// lexicons with a few spelling variants. If the word still counts as misspelled and a list was
// passed, MakeSuggestions builds edited forms and keeps those the lexicons accept. One TLookup
// travels through all these steps; its switches decide whether a search stops at the first hit or
// collects every match. Two more switches live outside it, FCaseRule in the spellchecker and the
// Hole flag in the manager, so the suggestion steps that change them must put them back before
// later searches run.
constexpr int32_t MaxEditLength = 63;

// Covers the same fifteen accented capitals that FindAccentVariants tries. Small letters pass
// through unchanged, and as one byte replaces one byte the length stays the same.
std::string StripCapitalAccents(std::string_view word) {
  std::string result(word);
  for (char& ch : result) {
    switch (uint8_t(ch)) {
      case 0xC0: case 0xC1: case 0xC2: ch = 'A'; break;
      case 0xC8: case 0xC9: case 0xCA: ch = 'E'; break;
      case 0xCC: case 0xCD: case 0xCE: ch = 'I'; break;
      case 0xD2: case 0xD3: case 0xD4: ch = 'O'; break;
      case 0xD9: case 0xDA: case 0xDB: ch = 'U'; break;
      default: break;
    }
  }
  return result;
}

}  // namespace

// Only capitals qualify, so "xiv" fails here and MakeSuggestions raises the word to capitals
// before asking. The 2501 handed to RomanToInt lies just above the limit, so getting it back means
// refusal.
bool IsRomanNumeralWord(std::string_view word) {
  if (word.empty()) return false;
  for (const char ch : word) {
    if (std::string_view("CDILMVX").find(ch) == std::string_view::npos) return false;
  }
  return RomanToInt(word, 2501) <= 2500;
}

// Decides whether a typed word may use an entry that differs from it only in case. An entry
// without capitals, "house", also accepts "House" and "HOUSE". A capitalised entry, "Polish",
// accepts "POLISH" but not "polish". Any other entry with capitals accepts only its exact
// spelling, and so does a typed word in mixed case.
bool TSpellchecker::IsCaseCompatible(std::string_view word, std::string_view entry) const {
  if (word == entry) return true;
  const TSpellCase& letters = TSpellCase::ForLanguage(FLanguage);
  if (letters.HasMixedCase(word)) return false;
  if (!letters.HasUpper(entry)) return true;
  return letters.IsCapitalised(entry) && (letters.IsCapitalised(word) || !letters.HasLower(word));
}

// The result is true only when the list grew, and callers add it to Direct or Annotations, so
// duplicates do not inflate those counts. CaseSensitiveList decides whether "Polish" and "polish"
// are duplicates.
bool TSpellchecker::AddSuggestion(TLookup& c, const std::string& word) {
  if (!c.Suggestions) return false;
  std::vector<std::string>& list = *c.Suggestions;
  const TSpellCase& letters = TSpellCase::ForLanguage(FLanguage);
  const bool present = std::any_of(list.begin(), list.end(), [&](const std::string& s) {
    return c.CaseSensitiveList ? s == word : letters.SameText(s, word);
  });
  if (present) return false;
  list.push_back(word);
  return true;
}

void TSpellchecker::CountZavuzAvevWord(const std::string& word) {
  if (FZavuzAvev.CountFoundWord(word)) FSettingsChanged = true;
}

// Chooses one spelling to count, so that the forms of a word share a count. Trailing hyphens and
// periods are dropped if Hunspell still accepts the rest. Then small letters are preferred, then
// an initial capital: "House" counts as "house", while "PARIS" counts as "Paris" when Hunspell
// refuses "paris".
void TSpellchecker::CountHunspellForm(const std::string& word) {
  std::string form = word;
  while (form.size() > 2 && (form.back() == '-' || form.back() == '.')) form.pop_back();
  if (form != word && !HunspellSpell(form)) form = word;
  const TSpellCase& letters = TSpellCase::ForLanguage(FLanguage);
  if (!letters.HasUpper(form) || letters.HasMixedCase(form)) {
    CountZavuzAvevWord(form);
  } else if (const std::string lower = letters.LowerCase(form); HunspellSpell(lower)) {
    CountZavuzAvevWord(lower);
  } else if (form.size() == 1) {
    CountZavuzAvevWord(form);
  } else if (const std::string capital = letters.Capitalised(lower); HunspellSpell(capital)) {
    CountZavuzAvevWord(capital);
  } else {
    CountZavuzAvevWord(form);
  }
}

// Searches the lexicons in their open order. An ordinary search ends at the first lexicon that
// accepts the word; with Collecting set, every lexicon is searched, case is not checked and the
// matches go to the suggestions.
bool TSpellchecker::FindInLexicons(TLookup& c, const std::string& word) {
  if (word.empty()) return false;
  // Both the user's option and FCaseRule must be on. MakeSuggestions clears FCaseRule for steps
  // whose edited forms may have odd capitals.
  const bool caseRule = FCaseRule && (TSpellcheckManager::SpellingOptions() & SpellingOption::MatchCase) != 0;
  std::vector<TSpellcheckLexicon*> lexicons = FOpenLexicons;
  // The autocorrect list goes last, so an ordinary search reaches it only if no open lexicon
  // accepted the word.
  if (c.IncludeAutocorrect && FAutocorrectMisspellings && !FAutocorrectMisspellings->Words().Empty()) {
    lexicons.push_back(FAutocorrectMisspellings.get());
  }
  bool found = false;
  for (TSpellcheckLexicon* lexicon : lexicons) {
    bool hit = false;
    if (lexicon->Editable()) {
      const auto [first, last] = lexicon->Words().FindAll(word);
      if (first < last && c.Collecting) {
        for (int32_t i = first; i < last; ++i) c.Direct += AddSuggestion(c, lexicon->Words()[i].Word) ? 1 : 0;
        hit = true;
      } else if (first < last) {
        int32_t match = -1;
        for (int32_t i = first; i < last && match < 0; ++i) {
          if (!caseRule || IsCaseCompatible(word, lexicon->Words()[i].Word)) match = i;
        }
        // A match here means a known misspelling, so hit stays false: the replacement is added to
        // the suggestions, but the word is still reported as not found.
        if (match >= 0 && lexicon == FAutocorrectMisspellings.get()) {
          const TSpellWordEntry& entry = lexicon->Words()[match];
          if (c.Suggestions && entry.Object >= 0 && entry.Object < int32_t(FAutocorrectReplacements.size())) {
            std::string replacement = NormalizeQuoteChars(FAutocorrectReplacements[size_t(entry.Object)], FLanguage);
            const TSpellCase& letters = TSpellCase::ForLanguage(FLanguage);
            // The replacement follows the case typed when that differs from the entry's. With the
            // pair "teh" and "the", "TEH" gives "THE" and "Teh" gives "The". A word typed exactly
            // like the entry gets the replacement as stored.
            if (entry.Word != word && entry.Word != replacement) {
              if (!letters.HasLower(word)) {
                replacement = letters.UpperCase(replacement);
              } else if (letters.IsUpper(uint8_t(word[0]))) {
                replacement = letters.Capitalised(replacement);
              }
            }
            c.Direct += AddSuggestion(c, replacement) ? 1 : 0;
          }
        } else if (match >= 0) {
          hit = true;
          if (c.ZavuzCounting) CountZavuzAvevWord(lexicon->Words()[match].Word);
        }
      }
    } else if (lexicon->Kind() == TLexiconKind::HunspellPlaceholder) {
      // The placeholder holds Hunspell's place in the lexicon order; it has no word list of its
      // own, so the engine is asked instead.
      hit = HunspellSpell(word);
      if (hit && c.ZavuzCounting) CountHunspellForm(word);
      if (hit && c.Collecting) c.Direct += AddSuggestion(c, word) ? 1 : 0;
    } else {
      const TFixedLexiconData& data = lexicon->Fixed();
      const auto firstByte = uint8_t(word[0]);
      int32_t low = data.First[firstByte], high = data.Last[firstByte];
      // The first-byte tables narrow the binary search to one slice of the list. No entry for the
      // byte, or bounds that do not fit the list, means this lexicon is passed over.
      if (low == NoLexiconIndex || high < low || high >= data.Count()) continue;
      const TSpellCase& letters = TSpellCase::ForLanguage(data.Language);
      int32_t at = -1;
      while (low <= high) {
        const int32_t mid = low + (high - low) / 2;
        const int32_t order = letters.CompareText(word, data.Word(mid));
        if (order == 0) {
          at = mid;
          break;
        }
        if (order < 0) {
          high = mid - 1;
        } else {
          low = mid + 1;
        }
      }
      if (at < 0) continue;
      // Entries equal but for their letter case stand together ("Polish", "polish"); the one
      // the search met first need not be the one that accepts the word.
      int32_t first = at, last = at;
      while (first > 0 && letters.CompareText(word, data.Word(first - 1)) == 0) --first;
      while (last + 1 < data.Count() && letters.CompareText(word, data.Word(last + 1)) == 0) ++last;
      // An annotated entry never makes a word correct in an ordinary search. When collecting, its
      // annotations are offered in place of the entry itself and counted apart from the direct
      // matches.
      for (int32_t i = first; i <= last; ++i) {
        const bool annotated = data.IsAnnotatedEntry(i);
        if (!c.Collecting) {
          if (!annotated && (!caseRule || IsCaseCompatible(word, data.Word(i)))) {
            hit = true;
            if (c.ZavuzCounting) CountZavuzAvevWord(std::string(data.Word(i)));
            break;
          }
        } else {
          hit = true;
          if (annotated) {
            for (const std::string_view annotation : data.Annotations(i)) {
              c.Annotations += AddSuggestion(c, std::string(annotation)) ? 1 : 0;
            }
          } else {
            c.Direct += AddSuggestion(c, std::string(data.Word(i))) ? 1 : 0;
          }
        }
      }
    }
    if (hit) {
      found = true;
      if (!c.Collecting) break;
    }
  }
  return found;
}

// Puts each character of the lexicon's alphabet in place of the \x01 byte and adds the entries
// that match, in the lexicon's own spelling. Case is ignored and nothing is returned, so the
// suggestion list is the only result.
void TSpellchecker::FindHoleMatches(TLookup& c, const std::string& word) {
  const size_t hole = word.find('\x01');
  if (hole == std::string::npos) {
    FindInLexicons(c, word);
    return;
  }
  std::string candidate = word;
  auto tryChars = [&](const std::vector<uint8_t>& chars, const TSpellCase& letters, auto&& search) {
    for (const uint8_t ch : chars) {
      // Both cases of a letter give one candidate when compared ignoring case.
      if (letters.Lower(ch) != ch && std::find(chars.begin(), chars.end(), letters.Lower(ch)) != chars.end()) continue;
      candidate[hole] = char(ch);
      search();
    }
  };
  for (TSpellcheckLexicon* lexicon : FOpenLexicons) {
    if (lexicon->Editable()) {
      const TSpellCase& letters = lexicon->Words().Letters();
      tryChars(FWordCharList, letters, [&] {
        const auto [first, last] = lexicon->Words().FindAll(candidate);
        for (int32_t i = first; i < last; ++i) AddSuggestion(c, lexicon->Words()[i].Word);
      });
    } else if (lexicon->IsFixed()) {
      const TFixedLexiconData& data = lexicon->Fixed();
      if (data.Count() == 0) continue;
      // With the hole in first place the initial letter is unknown and the whole list must be
      // searched. Otherwise the slice for the first byte is enough.
      int32_t low = 0, high = data.Count() - 1;
      if (hole > 0) {
        low = data.First[uint8_t(word[0])];
        high = data.Last[uint8_t(word[0])];
        if (low == NoLexiconIndex || high < low || high >= data.Count()) continue;
      }
      const TSpellCase& letters = TSpellCase::ForLanguage(data.Language);
      tryChars(data.Characters, letters, [&] {
        int32_t lo = low, hi = high;
        while (lo <= hi) {
          const int32_t mid = lo + (hi - lo) / 2;
          const int32_t order = letters.CompareText(candidate, data.Word(mid));
          if (order == 0) {
            int32_t first = mid, last = mid;
            while (first > low && letters.CompareText(candidate, data.Word(first - 1)) == 0) --first;
            while (last < high && letters.CompareText(candidate, data.Word(last + 1)) == 0) ++last;
            for (int32_t i = first; i <= last; ++i) {
              if (!data.IsAnnotatedEntry(i)) AddSuggestion(c, std::string(data.Word(i)));
            }
            // Leaves only the lambda, so tryChars goes on with the next character.
            return;
          }
          if (order < 0) {
            hi = mid - 1;
          } else {
            lo = mid + 1;
          }
        }
      });
    }
  }
}

// While the Hole flag is set the result is false even if matches were added. Code that relies on
// the result, such as TryCandidate, must therefore run with the flag clear.
bool TSpellchecker::FindWord(TLookup& c, const std::string& word) {
  if ((FManager.Flags() & SpellManagerFlag::Hole) != 0) {
    FindHoleMatches(c, word);
    return false;
  }
  return FindInLexicons(c, word);
}

// Asks only the open lexicons, by way of a fresh TLookup: change-all entries, exclusions,
// autocorrect pairs and spelling variants play no part, and nothing is counted or suggested. The
// Hole flag has no effect because FindWord is bypassed.
bool TSpellchecker::WordFound(std::string_view word) {
  TLookup c;
  c.Word = word;
  c.Language = FLanguage;
  return FindInLexicons(c, c.Word);
}

// Finds the next plain A, E, I, O or U from the given position, tries it plain and then accented,
// and recurses for the rest; a lookup happens once no vowel or allowance is left. The first
// success ends the search. The word is edited in place and restored on every return. An allowance
// of 4 means at most 4 x 4 x 4 x 4 = 256 lookups.
bool TSpellchecker::FindAccentVariants(TLookup& c, std::string& word, size_t from, int32_t remaining) {
  static constexpr std::string_view groups[] = {"A\xC0\xC1\xC2", "E\xC8\xC9\xCA", "I\xCC\xCD\xCE", "O\xD2\xD3\xD4",
                                                "U\xD9\xDA\xDB"};
  size_t at = from;
  const std::string_view* group = nullptr;
  while (remaining > 0 && at < word.size() && !group) {
    for (const std::string_view& g : groups) {
      if (word[at] == g[0]) group = &g;
    }
    if (!group) ++at;
  }
  if (!group) return FindWord(c, word);
  const char original = word[at];
  for (const char form : *group) {
    word[at] = form;
    if (FindAccentVariants(c, word, at + 1, remaining - 1)) {
      word[at] = original;
      return true;
    }
  }
  word[at] = original;
  return false;
}

bool TSpellchecker::FindWordWithVariants(TLookup& c, const std::string& word) {
  if (FindWord(c, word)) return true;
  if (c.Language == 2055) {
    std::string form = word;
    bool replaced = false;
    // The search starts at index 1, so an "ss" at the start of the word is kept. All later pairs
    // are replaced together, giving a single extra form: "Strasse" becomes "Stra\xDFe".
    for (size_t at = form.find("ss", 1); at != std::string::npos && at >= 1; at = form.find("ss", at + 1)) {
      form.replace(at, 2, "\xDF");
      replaced = true;
    }
    if (replaced && FindWord(c, form)) return true;
  }
  const TSpellCase& letters = TSpellCase::ForLanguage(FLanguage);
  if (c.Language == 3084 && letters.HasUpper(word)) {
    std::string form = word;
    if (FindAccentVariants(c, form, 0, 4)) return true;
  }
  // Accepts names whose prefix keeps its small letters while the rest is in capitals: "McDONALD"
  // is looked up as "McDonald" and "MacDONALD" as "MacDonald".
  if (word.size() > 4 && word[0] == 'M') {
    if (word.compare(0, 2, "Mc") == 0 && !letters.HasLower(word.substr(2))) {
      if (FindWord(c, "Mc" + word.substr(2, 1) + letters.LowerCase(word.substr(3)))) return true;
    } else if (word.compare(0, 3, "Mac") == 0 && !letters.HasLower(word.substr(3))) {
      if (FindWord(c, "Mac" + word.substr(3, 1) + letters.LowerCase(word.substr(4)))) return true;
    }
  }
  return false;
}

// Rebuilds the misspelling list only when the replace list is reported as changed for this
// language. FAutocorrectReplacements receives every pair, even those not added as words, because
// each entry's Object is an index into the full list of pairs.
void TSpellchecker::RefreshAutocorrectMisspellings() {
  IAutocorrectLanguages* autocorrect = FManager.Autocorrect();
  if (!autocorrect || !autocorrect->TakeReplaceListChanged(FLanguage)) return;
  TSpellWordList& words = FAutocorrectMisspellings->Words();
  words.Clear();
  words.SetLanguage(FLanguage);
  FAutocorrectReplacements.clear();
  const std::vector<std::pair<std::string, std::string>> pairs = autocorrect->ReplacePairs(FLanguage);
  for (const auto& pair : pairs) FAutocorrectReplacements.push_back(pair.second);
  for (int32_t i = int32_t(pairs.size()) - 1; i >= 0; --i) {
    const auto& [find, replacement] = pairs[size_t(i)];
    if (!find.empty() && !replacement.empty() && replacement.find('^') == std::string::npos) words.Add(find, i);
  }
}

// A change-all match returns at once, before exclusions or lexicons are consulted. The caller's
// suggestion list is emptied first, and it is filled by MakeSuggestions only for a misspelled
// word.
void TSpellchecker::LookupWord(std::string_view word, const TSpellWordPlace* place, int32_t& result,
                               std::vector<std::string>* suggestions, int32_t language) {
  if (suggestions) suggestions->clear();
  TLookup c;
  c.Word = word;
  c.Suggestions = suggestions;
  c.Shared = suggestions == &FManager.SharedSuggestions();
  c.Language = language;
  result = SpellResult::Misspelled;
  if (const int32_t at = FChangeAll->Words().FindExact(word); at >= 0) {
    result = SpellResult::ChangeAll;
    const int32_t index = FChangeAll->Words()[at].Object;
    if (suggestions && index >= 0 && index < int32_t(FChangeAll->Replacements().size())) {
      suggestions->push_back(FChangeAll->Replacements()[size_t(index)]);
    }
    return;
  }
  for (auto it = FOpenLexicons.rbegin(); it != FOpenLexicons.rend() && !c.Excluded; ++it) {
    if (!(*it)->Editable()) continue;
    // An entry with a leading hyphen in an editable lexicon bans the word after it: "-foo" makes
    // "foo" misspelled even if another lexicon contains it. A word that already starts with a
    // hyphen is looked up as it stands.
    const std::string key = !word.empty() && word[0] == '-' ? std::string(word) : "-" + std::string(word);
    if (key.size() > 1 && (*it)->Words().Find(key) >= 0) c.Excluded = true;
  }
  RefreshAutocorrectMisspellings();
  if (!c.Excluded) {
    ISpellcheckHost* host = FManager.Host();
    // Counting needs a real place in the text that the host agrees to count. It is switched off
    // right after the search, so the candidates tried for suggestions are not counted as words
    // used.
    c.ZavuzCounting = FZavuzAvevCollectsWords && place && place->Par >= 0 && host &&
                      host->CountsForZavuzAvev(place->Par, place->Offset);
    c.IncludeAutocorrect = true;
    const bool found = FindWordWithVariants(c, c.Word);
    c.ZavuzCounting = false;
    c.IncludeAutocorrect = false;
    result = found ? SpellResult::Correct : SpellResult::Misspelled;
    // This applies only inside the branch for words not excluded, so an exclusion entry can still
    // mark a Roman numeral or "&" as misspelled.
    if (result == SpellResult::Misspelled && (IsRomanNumeralWord(word) || word == "&")) result = SpellResult::Correct;
  }
  if (result == SpellResult::Misspelled && suggestions) MakeSuggestions(c);
}

// Adds the candidate as it was built, not in the lexicon's spelling. The result says that the word
// exists, even if it was already in the list.
bool TSpellchecker::TryCandidate(TLookup& c, const std::string& candidate) {
  if (candidate.empty() || !FindWord(c, candidate)) return false;
  AddSuggestion(c, candidate);
  return true;
}

// Runs the guesses from the most direct to the most speculative. Their order matters:
// OrderSuggestions sorts stably, so suggestions of equal weight stay in the order in which they
// were added.
void TSpellchecker::MakeSuggestions(TLookup& c) {
  std::vector<std::string>& list = *c.Suggestions;
  const std::string w = c.Word;
  if (w.empty()) return;
  const TSpellCase& L = TSpellCase::ForLanguage(FLanguage);
  const int32_t primary = PrimaryLanguage(FLanguage);
  const bool english = primary == LangEnglish;
  // Edits touch only the first n bytes: a final period is left out, so "hte." has n = 3, and long
  // words are cut at MaxEditLength to bound the number of lookups.
  const int32_t n = std::min<int32_t>(MaxEditLength, int32_t(w.size()) - (w.back() == '.' ? 1 : 0));
  // Takes the letter from ch but the case from the model, so capitals stay at their position when
  // letters move.
  auto keepCase = [&L](uint8_t model, uint8_t ch) { return char(L.IsUpper(model) ? L.Upper(ch) : L.Lower(ch)); };

  if (FHunspellEngine && !FQuickSuggestions) {
    for (const std::string& suggestion : HunspellSuggest(w)) AddSuggestion(c, suggestion);
  }
  // Hunspell's suggestions were compared ignoring case. From here on spellings that differ only in
  // case may stand side by side, and the collecting search can offer "Paris" for a typed "paris".
  c.CaseSensitiveList = true;
  c.Collecting = true;
  size_t before = list.size();
  FindWord(c, w);
  if (!c.Shared && L.IsUpper(uint8_t(w[0]))) {
    for (size_t i = before; i < list.size(); ++i) {
      if (!L.HasUpper(list[i])) list[i] = L.Capitalised(list[i]);
    }
  }
  if (primary == LangFrench) {
    static constexpr std::string_view groups[] = {"\xE2\xE0" "a", "\xEB\xEA\xE9\xE8" "e", "\xEF\xEE" "i", "\xF4" "o",
                                                  "\xFC\xFB\xF9" "u"};
    FCaseRule = false;
    before = list.size();
    std::string lower = L.LowerCase(w);
    // Tries the accented forms of each plain vowel and the plain letter last, so "ete" leads to
    // "\xE9t\xE9". Unlike FindAccentVariants it does not stop at a hit, since every match is
    // wanted. Only seven vowels are varied because the lookups multiply: with five forms of "e",
    // up to 5^7 = 78,125.
    auto variants = [&](auto&& self, size_t from, int32_t remaining) -> void {
      size_t at = from;
      const std::string_view* group = nullptr;
      while (remaining > 0 && at < lower.size() && !group) {
        for (const std::string_view& g : groups) {
          if (lower[at] == g.back()) group = &g;
        }
        if (!group) ++at;
      }
      if (!group) {
        FindWord(c, lower);
        return;
      }
      const char original = lower[at];
      for (const char form : *group) {
        lower[at] = form;
        self(self, at + 1, remaining - 1);
      }
      lower[at] = original;
    };
    variants(variants, 0, 7);
    FCaseRule = true;
    for (size_t i = before; i < list.size(); ++i) {
      if (!L.HasLower(w)) {
        list[i] = L.UpperCase(list[i]);
      } else if (L.IsUpper(uint8_t(w[0])) && !L.HasUpper(list[i])) {
        list[i] = L.Capitalised(list[i]);
      }
    }
  }
  c.Collecting = false;

  // Swaps a mistaken prefix for each of the others: "unpossible" gives "impossible". The first
  // letter follows the case of the word's first letter, the rest that of its second. The word must
  // keep at least four letters after the prefix.
  if (english && n > 5) {
    static constexpr std::string_view prefixes[] = {"AB", "DIS", "IL", "IM", "IN", "IR", "NON", "UN"};
    for (const std::string_view prefix : prefixes) {
      if (n < int32_t(prefix.size()) + 4 || L.UpperCase(w.substr(0, prefix.size())) != prefix) continue;
      for (const std::string_view other : prefixes) {
        if (other == prefix) continue;
        std::string form;
        for (size_t i = 0; i < other.size(); ++i) {
          const bool upper = i == 0 ? L.IsUpper(uint8_t(w[0])) : L.IsUpper(uint8_t(w[1]));
          form += upper ? other[i] : char(L.Lower(uint8_t(other[i])));
        }
        TryCandidate(c, form + w.substr(prefix.size(), size_t(n) - prefix.size()));
      }
      break;
    }
  }
  // Repairs three endings, at most one per word: "basicly" becomes "basically", "athlety" becomes
  // "athletics" and "partys" becomes "parties". The "cly" test has to come first, as such words
  // also end in "y".
  if (english && n > 5) {
    const std::string tail = L.LowerCase(w.substr(size_t(n) - 3));
    if (tail.compare(0, 3, "cly") == 0) {
      std::string form = w;
      form.insert(size_t(n) - 2, L.HasLower(w) ? "al" : "AL");
      TryCandidate(c, form);
    } else if (w[size_t(n) - 1] == 'y' || w[size_t(n) - 1] == 'Y') {
      std::string form = w.substr(0, size_t(n) - 1);
      form += L.HasLower(form) ? "ics" : "ICS";
      TryCandidate(c, form + w.substr(size_t(n)));
    } else if (L.LowerCase(w.substr(size_t(n) - 2, 2)) == "ys") {
      std::string form = w.substr(0, size_t(n) - 2);
      form += L.HasLower(w) ? "ies" : "IES";
      TryCandidate(c, form + w.substr(size_t(n)));
    }
  }
  // Swaps neighbouring letters while the capitals stay in place: "Hte" gives "The", not "tHe".
  for (int32_t i = 0; i + 1 < n; ++i) {
    std::string form = w;
    form[size_t(i)] = keepCase(uint8_t(w[size_t(i)]), uint8_t(w[size_t(i) + 1]));
    form[size_t(i) + 1] = keepCase(uint8_t(w[size_t(i) + 1]), uint8_t(w[size_t(i)]));
    TryCandidate(c, form);
  }
  if (n > 2) {
    for (int32_t j = 0; j < n; ++j) {
      std::string form = w;
      form.erase(size_t(j), 1);
      if (TryCandidate(c, form)) continue;
      const char deleted = w[size_t(j)];
      // Where removing an apostrophe or hyphen gave no word, the letter after it is tried in the
      // case of the letter before it: "on-Line" fails as "onLine" and is tried as "online". The
      // letter after that must already have the same case, or the result would still be mixed.
      if (j >= 1 && j + 1 < n && (deleted == '\'' || deleted == '-') && L.IsLetter(uint8_t(w[size_t(j) - 1])) &&
          L.IsLetter(uint8_t(w[size_t(j) + 1]))) {
        if (j + 2 < n && !(L.IsLetter(uint8_t(w[size_t(j) + 2])) &&
                           L.IsUpper(uint8_t(w[size_t(j) + 2])) == L.IsUpper(uint8_t(w[size_t(j) - 1])))) {
          continue;
        }
        form[size_t(j)] = keepCase(uint8_t(w[size_t(j) - 1]), uint8_t(form[size_t(j)]));
        TryCandidate(c, form);
      }
    }
  }
  // With the flag set, FindWord fills the \x01 byte. Inserting it at each of the n + 1 positions
  // finds a missing letter, as in "hous" to "house"; putting it over each letter finds a wrong
  // one. The flag has to be cleared afterwards, or the later steps would never see a word as
  // found.
  FManager.Flags() |= SpellManagerFlag::Hole;
  for (int32_t j = 0; j <= n; ++j) {
    std::string form = w;
    form.insert(size_t(j), 1, '\x01');
    FindWord(c, form);
  }
  // For a single letter, replacement would match every one-letter word, so it is left out.
  if (n > 1) {
    for (int32_t k = 0; k < n; ++k) {
      std::string form = w;
      form[size_t(k)] = '\x01';
      FindWord(c, form);
    }
  }
  FManager.Flags() &= uint8_t(~SpellManagerFlag::Hole);
  // The inserted letters are always small, so "FONE" becomes "phONE", which the case rule would
  // refuse. OrderSuggestions later gives unshared lists the capitals of the typed word. The rule
  // must be restored below because the field outlives this call.
  FCaseRule = false;
  for (int32_t i = 0; i < n; ++i) {
    if (w[size_t(i)] != 'f' && w[size_t(i)] != 'F') continue;
    std::string form = w;
    form.replace(size_t(i), 1, "ph");
    TryCandidate(c, form);
  }
  if (english && n > 3) {
    const std::string head = w.substr(0, size_t(n));
    const std::string lower = L.LowerCase(head);
    // Exchanges the endings "y" and "ie" both ways: "cooky" gives "cookie" and "partie" gives
    // "party".
    if (lower.back() == 'y' && n > 4) {
      TryCandidate(c, head.substr(0, head.size() - 1) + "ie");
    } else if (lower.size() >= 2 && lower.compare(lower.size() - 2, 2, "ie") == 0 && n > 5) {
      TryCandidate(c, head.substr(0, head.size() - 2) + "y");
    }
  }
  FCaseRule = true;
  for (int32_t k = 0; k + 2 < n; ++k) {
    const uint8_t a = uint8_t(w[size_t(k)]), b = uint8_t(w[size_t(k) + 1]), d = uint8_t(w[size_t(k) + 2]);
    // Three letters have six orders. The typed one is known to fail and two are the neighbour
    // swaps tried above, which leaves these three.
    const uint8_t orders[3][3] = {{d, b, a}, {b, d, a}, {d, a, b}};
    for (const auto& order : orders) {
      std::string form = w;
      for (int32_t i = 0; i < 3; ++i) form[size_t(k + i)] = keepCase(uint8_t(w[size_t(k + i)]), order[i]);
      TryCandidate(c, form);
    }
  }
  const std::string head = w.substr(0, size_t(n));
  if (c.Annotations == 0 && head.find_first_of("'-") == std::string::npos) {
    if (english) c.SplitSkip = SuggestPrefixCompounds(*this, c);
    // Here k is the 1-based position where the second word starts, the same counting as SplitSkip:
    // for "alot", k = 2 gives "a lot". Both parts must be words, and in English the second must
    // not be among the split exclusions.
    for (int32_t k = 2; k <= n; ++k) {
      if (k == c.SplitSkip) continue;
      const std::string left = w.substr(0, size_t(k) - 1), right = w.substr(size_t(k) - 1);
      if (english && std::any_of(FSplitExclusions.begin(), FSplitExclusions.end(),
                                 [&](const std::string& e) { return L.SameText(e, right); })) {
        continue;
      }
      if (FindWord(c, left) && FindWord(c, right)) AddSuggestion(c, left + " " + right);
    }
  }
  if (n > 4 && std::count(head.begin(), head.end(), '.') == 1) {
    const int32_t m = int32_t(head.find('.')) + 1;
    // With m as the 1-based position of the period, this demands at least two characters on each
    // side. "end.then" has m = 4 and n = 8 and gives "end. Then".
    if (m > 2 && m < n - 1) {
      const std::string left = w.substr(0, size_t(m) - 1);
      std::string right = w.substr(size_t(m));
      if (FindWord(c, left) && FindWord(c, right)) {
        if (!L.HasUpper(right)) right = L.Capitalised(right);
        AddSuggestion(c, left + ". " + right);
      }
    }
  }
  if (n > 2) {
    static constexpr std::string_view marks = "!\"(),:;?\x84\x93\x94\xAB\xBB";
    int32_t count = 0, at = -1;
    for (int32_t i = 0; i < n; ++i) {
      if (marks.find(w[size_t(i)]) != std::string_view::npos) {
        ++count;
        at = i;
      }
    }
    // Handles a missing space around a single mark: "hello,world" gives "hello, world". A mark at
    // either end leaves an empty part, which FindWord refuses, so nothing is added.
    if (count == 1) {
      const std::string left = w.substr(0, size_t(at));
      std::string right = w.substr(size_t(at) + 1);
      const char mark = w[size_t(at)];
      if (FindWord(c, left) && FindWord(c, right)) {
        IAutocorrectLanguages* autocorrect = FManager.Autocorrect();
        if (mark == '!' || mark == '?') {
          if (!L.HasUpper(right)) right = L.Capitalised(right);
          // A straight quote may open the second word or close the first, so both readings are
          // offered, using the pair for the language's quote style. Without autocorrect, or where
          // it does not allow quotes, the mark is treated like a comma.
          AddSuggestion(c, left + mark + " " + right);
        } else if (mark == '"' && autocorrect && autocorrect->AllowQuotes(FLanguage)) {
          static constexpr char quotes[4][2] = {{'\x93', '\x94'}, {'\xAB', '\xBB'}, {'\x84', '\x93'}, {'\xBB', '\xAB'}};
          const int32_t style = std::clamp(autocorrect->QuoteStyle(FLanguage), 0, 3);
          AddSuggestion(c, left + " " + quotes[style][0] + right);
          AddSuggestion(c, left + quotes[style][1] + " " + right);
        } else if (mark == '(' || mark == '\x84' || mark == '\x93' || mark == '\xAB') {
          AddSuggestion(c, left + " " + mark + right);
        } else {
          AddSuggestion(c, left + mark + " " + right);
        }
      }
    }
  }
  if (L.HasLower(w)) {
    const std::string upper = L.UpperCase(w);
    if (IsRomanNumeralWord(upper)) AddSuggestion(c, upper);
  }
  if (!c.Shared) OrderSuggestions(c);
  c.CaseSensitiveList = false;
}

// Sorts, recases and trims the list. The first Direct entries keep their place and case through
// the sorting and recasing, and annotations are ranked only among themselves, ahead of the
// remaining guesses.
void TSpellchecker::OrderSuggestions(TLookup& c) {
  std::vector<std::string>& list = *c.Suggestions;
  const std::string& w = c.Word;
  const TSpellCase& L = TSpellCase::ForLanguage(FLanguage);
  const auto size = [&list] { return int32_t(list.size()); };
  const int32_t k = c.Direct + c.Annotations;
  if (!list.empty() && list.front().empty()) list.erase(list.begin());
  // Moves guesses with capitals the typed word gives no reason for, such as "Paris" or "USA" for a
  // word in small letters, to the end. Going backwards keeps the index valid, since an erase
  // shifts only entries already examined.
  for (int32_t i = size() - 2; i >= k && i >= 0; --i) {
    const std::string& s = list[size_t(i)];
    const bool capitalisedOnly = L.IsCapitalised(s) && !L.HasUpper(w);
    const bool capitalsOnly = L.HasUpper(s) && !L.HasLower(s) && L.HasLower(w);
    if (!L.SameText(s, w) && (capitalisedOnly || capitalsOnly)) {
      std::string moved = std::move(list[size_t(i)]);
      list.erase(list.begin() + i);
      list.push_back(std::move(moved));
    }
  }
  const int32_t direct = std::min(c.Direct, size());
  if (size() > direct + 1) {
    std::vector<std::pair<std::string, int32_t>> weighted;
    for (int32_t i = 0; i < size(); ++i) {
      weighted.emplace_back(list[size_t(i)], i >= direct ? FZavuzAvev.Weight(list[size_t(i)]) : 0);
    }
    auto byWeight = [](const auto& a, const auto& b) { return a.second > b.second; };
    const int32_t from = std::min(k, size());
    // Heavier words come first, and stability keeps the earlier order, including the move to the
    // end above, among equal weights.
    std::stable_sort(weighted.begin() + from, weighted.end(), byWeight);
    if (c.Annotations > 1) std::stable_sort(weighted.begin() + direct, weighted.begin() + from, byWeight);
    for (int32_t i = 0; i < size(); ++i) list[size_t(i)] = std::move(weighted[size_t(i)].first);
  }
  for (int32_t i = direct; i < size(); ++i) {
    if (!L.HasLower(w)) {
      list[size_t(i)] = L.UpperCase(list[size_t(i)]);
    } else if (L.IsUpper(uint8_t(w[0])) && !L.HasUpper(list[size_t(i)])) {
      list[size_t(i)] = L.Capitalised(list[size_t(i)]);
    }
  }
  if (c.Language == 3084) {
    for (int32_t i = 0; i < size(); ++i) {
      const std::string plain = StripCapitalAccents(list[size_t(i)]);
      // Puts the unaccented spelling directly after the accented one unless it is already listed.
      // The extra increment steps over the inserted entry; a suggestion without accented capitals
      // finds itself in the list and adds nothing.
      if (std::find(list.begin(), list.end(), plain) == list.end()) list.insert(list.begin() + ++i, plain);
    }
  }
  // Duplicates have to be removed after recasing, because that can make entries equal: for a
  // capitalised word, "house" and "House" both become "House". The first one keeps its place.
  std::vector<std::string> unique;
  for (std::string& s : list) {
    if (std::find(unique.begin(), unique.end(), s) == unique.end()) unique.push_back(std::move(s));
  }
  list = std::move(unique);
  // The collecting search ignores exclusions and can bring back the banned word or its hyphen
  // entry, so both are taken out here.
  if (c.Excluded) {
    std::erase_if(list, [&](const std::string& s) { return L.SameText(s, w) || L.SameText(s, "-" + w); });
  }
  std::erase_if(list, [](const std::string& s) { return s.empty(); });
  if (size() > MaxSuggestions) list.resize(size_t(MaxSuggestions));
}

}  // namespace tessarin
