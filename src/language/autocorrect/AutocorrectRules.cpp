// The language-dependent answers AutoCorrect and the spellchecker ask of a language's set:
// quotation characters, ordinals and the French ligatures.
#include <algorithm>
#include <array>
#include <string>

#include "foundation/CodePages.h"
#include "foundation/NumberWords.h"
#include "foundation/OverusedWords.h"
#include "foundation/StringUtils.h"
#include "foundation/Utf8.h"
#include "language/autocorrect/TAutocorrectLangOptions.h"
#include "language/hyphenation/THyphManager.h"

namespace tessarin {

namespace {

// Text is handled here as single bytes in Windows-1252, so quotation marks and ligatures appear as
// byte codes. A word's ordinal ending is found by splitting the word and each stored ordinal into
// number and suffix, then comparing the two; the stored list is sorted on first use, and the
// search relies on that order. Ligatures are written run by run between control characters and
// taken apart again by a separate backward walk.
constexpr int32_t English = 9;
constexpr int32_t French = 12;

struct TQuoteStyle {
  std::array<uint8_t, 3> Opening;
  std::array<uint8_t, 3> Closing;  // 0 fills
};
// Indexed by the low two bits of Quotes. One code can change sides between styles: 147 opens in
// the first two and closes in the third.
constexpr std::array<TQuoteStyle, 4> QuoteStyles = {{
    {{132, 147, 171}, {148, 187, 0}},
    {{132, 147, 171}, {148, 187, 0}},
    {{132, 171, 0}, {148, 147, 187}},
    {{132, 147, 187}, {148, 171, 0}},
}};

// The test for 0 keeps a zero byte from matching the filler in the shorter sets.
bool InSet(const std::array<uint8_t, 3>& set, uint8_t ch) { return ch != 0 && std::find(set.begin(), set.end(), ch) != set.end(); }

// Words in which "ae" or "oe" never is a ligature.
constexpr const char* FrenchLigatureExceptionsUtf8[] = {
    "autoextinguibilité", "autoextinguibilités", "autoextinguible", "autoextinguibles", "boer", "boers", "caen",
    "coempereur", "coempereurs", "coemption", "coemptions", "coentreprise", "coentreprises", "coenzyme", "coenzymes",
    "coercibilité", "coercibilités", "coercible", "coercibles", "coercitif", "coercitifs", "coercition", "coercitions",
    "coercitive", "coercitives", "coexista", "coexistai", "coexistaient", "coexistais", "coexistait", "coexistâmes",
    "coexistant", "coexistante", "coexistantes", "coexistants", "coexistas", "coexistasse", "coexistassent",
    "coexistasses", "coexistassiez", "coexistassions", "coexistât", "coexistâtes", "coexiste", "coexisté",
    "coexistence", "coexistences", "coexistent", "coexister", "coexistera", "coexisterai", "coexisteraient",
    "coexisterais", "coexisterait", "coexisteras", "coexistèrent", "coexisterez", "coexisteriez", "coexisterions",
    "coexisterons", "coexisteront", "coexistes", "coexistez", "coexistiez", "coexistions", "coexistons", "defoe",
    "électroencéphalogramme", "électroencéphalogrammes", "électroencéphalographie", "électroencéphalographies",
    "foehn", "foehns", "gastroentérite", "gastroentérites", "gastroentéropathie", "gastroentéropathies", "goethe",
    "groenland", "groenlandais", "groenlandaise", "groenlandaises", "hypoesthésie", "hypoesthésies", "hypoeutectique",
    "hypoeutectiques", "incoercibilité", "incoercibilités", "incoercible", "incoercibles", "incoercitif",
    "incoercitifs", "incoercition", "incoercitions", "incoercitive", "incoercitives", "maelström", "maerl", "maestoso",
    "maestria", "maestro", "maestros", "minoens", "neuroendocrinologie", "neuroendocrinologies", "paella", "paellas",
    "paléoethnologiste", "paléoethnologistes", "reggae", "roentgen", "roentgens",
};

const std::vector<std::string>& FrenchLigatureExceptions() {
  static const std::vector<std::string> words = [] {
    std::vector<std::string> result;
    // The list is converted once, on first use, because the words compared with it are in code
    // page 1252, where an accented letter is one byte.
    for (const char* word : FrenchLigatureExceptionsUtf8) result.push_back(WideToAnsi(Utf8ToWide(word), 1252));
    return result;
  }();
  return words;
}

char RuleUpperAscii(char ch) { return ch >= 'a' && ch <= 'z' ? char(ch - 32) : ch; }

bool HasUpperCase(std::string_view text) { return LowerCase1252(text) != text; }

// Joins "ae" and "oe" in one run of text; the first letter's case decides the ligature's case. A
// French exception must equal the whole run to leave it untouched.
std::string RewriteLigatureWord(std::string word, int32_t language) {
  bool doubledException = true;
  if (language == French) {
    for (const std::string& exception : FrenchLigatureExceptions())
      if (SameTextForLang(language, word, exception)) return word;
    // These two have the doubled "s" that would otherwise keep "oe" apart, so the test below is
    // switched off for them.
    if (SameTextForLang(language, word, "loess") || SameTextForLang(language, word, "loessique")) doubledException = false;
  }
  // Going backwards, an erase shifts only the part already examined, so the positions still to
  // come stay valid.
  for (size_t p = word.size(); p >= 2; --p) {
    const char e = word[p - 1];
    if (e != 'e' && e != 'E') continue;
    const char before = word[p - 2];
    if (RuleUpperAscii(before) == 'A') {
      word.erase(p - 1, 1);
      word[p - 2] = before == 'A' ? char(198) : char(230);
    } else if (RuleUpperAscii(before) == 'O') {
      // An "oe" before a doubled L, F, T, S, N or M stays as two letters, in any language:
      // "moelle" is kept, while "coeur" has "ur" after it and gets the ligature. "ae" has no such
      // test.
      if (doubledException && p + 2 <= word.size()) {
        const char c1 = RuleUpperAscii(word[p]);
        const char c2 = RuleUpperAscii(word[p + 1]);
        if (c1 == c2 && std::string_view("LFTSNM").find(c1) != std::string_view::npos) continue;
      }
      word.erase(p - 1, 1);
      word[p - 2] = before == 'O' ? char(140) : char(156);
    }
  }
  return word;
}

}  // namespace

bool TAutocorrectLangOptions::IsOpeningQuoteChar(uint8_t ch) const { return InSet(QuoteStyles[Quotes & 3].Opening, ch); }
bool TAutocorrectLangOptions::IsClosingQuoteChar(uint8_t ch) const { return InSet(QuoteStyles[Quotes & 3].Closing, ch); }
bool TAutocorrectLangOptions::IsOpeningChar(uint8_t ch) const {
  return IsOpeningQuoteChar(ch) || ch == '(' || ch == '[' || ch == '{';
}
bool TAutocorrectLangOptions::IsClosingChar(uint8_t ch) const {
  return IsClosingQuoteChar(ch) || ch == ')' || ch == ']' || ch == '}';
}

// Ok needs both parts, so "21" or "st" alone fails. Roman numbers count only in capitals and are
// stored in decimal: "XIe" gives "11" and "e", which lets them be compared with typed digits.
TSplitNumber SplitNumberAndSuffix(std::string_view word, bool romanAllowed) {
  TSplitNumber result;
  if (word.empty()) return result;
  constexpr std::string_view RomanLetters = "CDILMVX";
  size_t run = 0;
  if (romanAllowed && RomanLetters.find(word[0]) != std::string_view::npos) {
    while (run < word.size() && RomanLetters.find(word[run]) != std::string_view::npos) ++run;
    const int32_t value = RomanToInt(word.substr(0, run), -1);
    if (value > 0) {
      result.Number = std::to_string(value);
      result.Roman = true;
    }
  } else {
    while (run < word.size() && word[run] >= '0' && word[run] <= '9') ++run;
    result.Number = std::string(word.substr(0, run));
  }
  result.Suffix = std::string(word.substr(run));
  result.Ok = !result.Number.empty() && !result.Suffix.empty();
  return result;
}

void TAutocorrectLangOptions::SortOrdinals() {
  // Longer numbers come first, so that MatchOrdinal meets "11th" before "1st" and can stop early.
  std::stable_sort(Ordinals.begin(), Ordinals.end(), [](const std::string& a, const std::string& b) {
    const TSplitNumber sa = SplitNumberAndSuffix(a, true);
    const TSplitNumber sb = SplitNumberAndSuffix(b, true);
    if (sa.Number.size() == sb.Number.size()) return CompareWordsIgnoringCase(a, b) < 0;
    return sa.Number.size() > sb.Number.size();
  });
  // Code that changes Ordinals must clear this flag, or the next search runs on an unsorted list.
  OrdinalsSorted = true;
}

// Returns the range of the suffix alone; Length 0 means no match. The word must be the text of the
// fragment, since the offset is counted back from the fragment's end: "21st" at offset 10 gives
// offset 12, length 2.
TWordFragment TAutocorrectLangOptions::MatchOrdinal(std::string_view word, const TWordFragment& fragment) {
  TWordFragment result = fragment;
  result.Length = 0;
  if (Ordinals.empty()) return result;
  if (!OrdinalsSorted) SortOrdinals();
  const TSplitNumber w = SplitNumberAndSuffix(word, LangId == English || LangId == French);
  if (!w.Ok) return result;
  // Roman numbers above 30, or with a capital in the suffix, are not taken as ordinals.
  if (w.Roman && (std::stoi(w.Number) > 30 || HasUpperCase(w.Suffix))) return result;
  size_t best = 0;
  for (const std::string& entry : Ordinals) {
    const TSplitNumber e = SplitNumberAndSuffix(entry, true);
    // An entry stands for all numbers ending in its digits: "1st" also serves "21st".
    if (!e.Ok || w.Number.size() < e.Number.size() || !w.Number.ends_with(e.Number)) continue;
    // Once a longer number has fitted, shorter ones no longer count. With "11th" and "1st" stored,
    // "111st" fits "11" but not "th", and the search ends before "1st" could accept it.
    if (e.Number.size() < best) break;
    // French also demands the same case in the suffix.
    const bool same = CompareWordsIgnoringCase(w.Suffix, e.Suffix) == 0 && (LangId != French || w.Suffix == e.Suffix);
    if (same && !InOtherEx(word)) {
      const int32_t suffix = int32_t(w.Suffix.size());
      result.Pos.Offset = fragment.Pos.Offset + (fragment.Length - suffix);
      result.Length = suffix;
      return result;
    }
    best = e.Number.size();
  }
  return result;
}

std::string TAutocorrectLangOptions::ApplyLigatures(std::string_view text) const {
  // Only French depends on the flag; text in another language is always rewritten.
  if (LangId == French && (LangFlags & 1) == 0) return std::string(text);
  std::string result;
  size_t i = 0;
  while (i < text.size()) {
    const size_t start = i;
    // Without the cast, accented letters would be negative where char is signed and pass for
    // control characters.
    if (uint8_t(text[i]) < 32) {
      while (i < text.size() && uint8_t(text[i]) < 32) ++i;
      result.append(text.substr(start, i - start));
    } else {
      while (i < text.size() && uint8_t(text[i]) >= 32) ++i;
      result += RewriteLigatureWord(std::string(text.substr(start, i - start)), LangId);
    }
  }
  return result;
}

bool TAutocorrectLangOptions::RemoveLigatures(std::string& word) const {
  const size_t before = word.size();
  // Each replacement adds a byte, so walking from the end leaves the unread positions in place,
  // and a changed length at the end proves a change.
  for (size_t k = word.size(); k-- > 0;) {
    const uint8_t c = uint8_t(word[k]);
    // Tells a capitalised word from one in capitals: a leading 140 before "uvre" becomes "Oe",
    // before "UVRE" or with nothing after it "OE".
    const auto restLower = [&word, k] {
      const std::string rest = word.substr(k + 1);
      return !rest.empty() && LowerCase1252(rest) == rest;
    };
    if (c == 140) word.replace(k, 1, k == 0 && restLower() ? "Oe" : "OE");
    else if (c == 156) word.replace(k, 1, "oe");
    else if (c == 198) word.replace(k, 1, k == 0 && restLower() ? "Ae" : "AE");
    else if (c == 230) word.replace(k, 1, "ae");
  }
  return word.size() != before;
}

}  // namespace tessarin
