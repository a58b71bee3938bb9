/*
 * Guesses the base forms of a word by stripping affixes, and uses them to decide whether two words
 * are related. RawWordForms produces unchecked candidates, many of which are not words, and
 * GetWordForms filters them. CollectRelatedForms prefers the listed inflection groups and falls
 * back on those guesses, and AreRelatedWords looks for a form that two such collections share,
 * keeping the answer in the language data. SuggestPrefixCompounds works separately: it splits a
 * known prefix off a word and, if the lexicons hold the rest, suggests the hyphenated or spaced
 * spelling.
 */
#include "language/WordForms.h"

#include <algorithm>
#include <span>

#include "foundation/OverusedWords.h"
#include "language/SpellText.h"
#include "language/TSpellcheckManager.h"
#include "language/WordLookupContext.h"

namespace tessarin {

namespace {

// Lower case, because they are compared with the lower-cased word. Each prefix that fits gives its
// own stem, so "international" yields both "ternational" and "national".
constexpr std::string_view EnglishPrefixes[] = {
    "anti", "counter", "de", "dis", "dys", "extra", "fore", "hyper", "im", "in", "inter", "ir", "mega", "micro", "mid", "mini", "mis",
    "mono", "multi", "non", "out", "over", "post", "pre", "pro", "re", "semi", "sub", "super", "tele", "trans", "ultra", "un", "under"};

// Compound endings are listed whole because an entry loses one suffix per pass: "nationalisation"
// reaches "nation" through "alisation", not by stripping step by step. A suffix listed twice
// merely repeats a candidate.
constexpr std::string_view EnglishSuffixes[] = {
    "'", "ic", "istic", "'d", "ed", "anced", "enced", "ified", "ioned", "ered", "ised", "icised", "alised", "tionised", "erised",
    "atised", "itised", "ated", "icated", "erated", "ested", "ized", "icized", "alized", "tionized", "erized", "atized", "itized",
    "hood", "ee", "ance", "ence", "icide", "age", "like", "able", "ionable", "isable", "erisable", "izable", "erizable", "ible",
    "aire", "ure", "ture", "ature", "ise", "alise", "tionise", "erise", "atise", "itise", "ate", "icate", "erate", "ite", "ive",
    "ative", "ize", "alize", "tionize", "erize", "atize", "itize", "ing", "ancing", "encing", "ioning", "ering", "ising",
    "alising", "tionising", "erising", "atising", "itising", "ating", "icating", "erating", "esting", "ifying", "izing",
    "alizing", "tionizing", "erizing", "atizing", "itizing", "ish", "al", "ical", "istical", "ial", "atorial", "ential", "inal",
    "ional", "ational", "ational", "itional", "ental", "mental", "estal", "ual", "estual", "ival", "atival", "full", "ifull",
    "ful", "ism", "alism", "entialism", "inalism", "ationalism", "ionism", "tionism", "ationism", "atism", "ivism", "ativism",
    "ian", "ician", "arian", "itarian", "ion", "tion", "ation", "cation", "ification", "isation", "icisation", "alisation",
    "erisation", "atisation", "itisation", "ization", "alization", "atization", "itization", "ition", "erisazion", "ship",
    "anceship", "atorship", "antship", "er", "eer", "ancer", "ier", "ifier", "iser", "atiser", "izer", "atizer", "or", "ator",
    "icator", "s", "'s", "ics", "istics", "ereds", "hoods", "es", "ances", "ences", "icides", "ees", "ages", "cies", "acies",
    "eracies", "ancies", "encies", "ifies", "aries", "onaries", "ionaries", "eries", "ories", "atories", "ties", "ities",
    "icities", "alities", "entialities", "inalities", "abilities", "isabilities", "izabilities", "ibilities", "arities",
    "ivities", "alties", "ables", "isables", "izables", "ibles", "aires", "ures", "tures", "atures", "ises", "ises", "alises",
    "tionises", "erises", "atises", "itises", "enses", "nesses", "ednesses", "ienesses", "ablenesses", "iblenesses",
    "atenesses", "ivenesses", "ativenesses", "ingnesses", "alnesses", "ousnesses", "ates", "icates", "erates", "ites", "entes",
    "ives", "atives", "izes", "alizes", "tionizes", "erizes", "atizes", "itizes", "ings", "ancings", "erings", "isings",
    "alisings", "atings", "ifyings", "izings", "alizings", "als", "icals", "ials", "atorials", "entials", "inals", "ionals",
    "ationals", "ationals", "itionals", "mentals", "uals", "estuals", "ivals", "ativals", "fulls", "ifulls", "fuls", "isms",
    "alisms", "inalisms", "ationalisms", "ionisms", "tionisms", "ationisms", "atisms", "ivisms", "ians", "icians", "arians",
    "itarians", "ions", "tions", "ations", "cations", "ifications", "isations", "icisations", "alisations", "erisations",
    "atisations", "itisations", "izations", "alizations", "erizations", "atizations", "itizations", "itions", "ships",
    "anceships", "atorships", "antships", "ers", "ancers", "eers", "iers", "ifiers", "isers", "atisers", "izers", "atizers",
    "ors", "ators", "icators", "less", "ateless", "iveless", "ionless", "tionless", "ness", "edness", "ieness", "ableness",
    "ibleness", "ateness", "iveness", "ativeness", "ingness", "ishness", "iness", "liness", "ariness", "itariness", "alness",
    "entialness", "fullness", "fulness", "tionness", "lessness", "ousness", "uousness", "ants", "ents", "ients", "ments",
    "isements", "izements", "ests", "iests", "ists", "alists", "entialists", "ationalists", "ionists", "tionists",
    "ationists", "erists", "atists", "us", "ous", "ious", "itious", "uous", "ivous", "ant", "ent", "ient", "ment", "isement",
    "izement", "est", "iest", "ist", "alist", "entialist", "ationalist", "ionist", "tionist", "ationist", "erist", "atist",
    "cy", "acy", "eracy", "ancy", "ency", "ify", "ly", "ably", "isably", "izably", "ibly", "edly", "atedly", "ately", "ively",
    "atively", "ingly", "atingly", "ishly", "ily", "arily", "orily", "ally", "ically", "istically", "ially", "atorially",
    "entially", "ionally", "ationally", "ationally", "entally", "estally", "ually", "estually", "fully", "ifully", "arly",
    "lessly", "ionlessly", "ousnessly", "ously", "iously", "uously", "antly", "ently", "ary", "onary", "ionary", "tionary",
    "itary", "ery", "ory", "atory", "icatory", "ty", "ity", "icity", "ality", "entiality", "inality", "ability", "isability",
    "izability", "ibility", "arity", "ivity", "alty"};

constexpr std::string_view FrenchSuffixes[] = {"s"};

// An ending that is replaced, not just cut off: "claustrophobia" becomes "claustrophobe".
struct TSpecialEnding {
  std::string_view From, To;
};
constexpr TSpecialEnding SpecialEndings[] = {{"phobiacs", "phobe"}, {"phobiac", "phobe"}, {"phobia", "phobe"}, {"men", "man"}};

struct TCompoundPrefix {
  std::string_view Prefix;
  // Also offer the prefix and the rest as two words.
  bool Spaced;
  int32_t Rule;  // 0 hyphen by the vowel test, 1 by the variety of English, 2 always
};
// The order matters. First letters must ascend, because the search stops at the first prefix whose
// letter lies beyond the word's. A longer prefix must stand before a shorter one that begins it,
// as COUNTER before CO and PROTO before PRO, because the first one that fits ends the search.
constexpr TCompoundPrefix CompoundPrefixes[] = {
    {"AGRO", false, 1},  {"ALL", true, 2},    {"ANTI", false, 1},   {"AUTO", false, 2},    {"BACK", true, 2},
    {"BIO", false, 1},   {"CON", false, 0},   {"COUNTER", true, 1}, {"CO", false, 2},      {"DE", false, 1},
    {"ECO", false, 2},   {"EX", false, 2},    {"FORE", false, 0},   {"HALF", true, 2},     {"INTER", false, 1},
    {"KILO", false, 0},  {"MICRO", false, 1}, {"MID", false, 1},    {"MINI", false, 1},    {"MONO", false, 1},
    {"MULTI", false, 1}, {"NEO", false, 1},   {"NEURO", false, 1},  {"NON", false, 1},     {"OFF", true, 2},
    {"OUT", true, 2},    {"OVER", true, 1},   {"PRE", false, 1},    {"PROTO", false, 2},   {"PRO", false, 1},
    {"PSEUDO", false, 1}, {"QUARTER", true, 2}, {"QUASI", false, 2}, {"RE", false, 1},      {"SELF", true, 2},
    {"SEMI", false, 1},  {"SUB", false, 1},   {"SUPER", false, 1},  {"TRANS", false, 1},   {"ULTRA", false, 1},
    {"UN", false, 0}};

bool FormEndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}
bool IsVowel(char ch) { return std::string_view("aeiouy").find(ch) != std::string_view::npos; }
// The letter y is missing here because IsVowel claims it. Both tests expect lower case, and bytes
// outside ASCII are neither vowel nor consonant.
bool IsConsonant(char ch) { return ch != 0 && std::string_view("bcdfghjklmnpqrstvwxz").find(ch) != std::string_view::npos; }

// Adds the stem left by removing the suffix and, for English, the spellings the stem may have had
// before the suffix changed it. The stem must keep at least three characters, which also makes the
// looks at its last two characters valid.
void AddSuffixStems(const std::string& entry, std::string_view suffix, bool english, std::vector<std::string>& work) {
  if (suffix.size() + 3 > entry.size() || !FormEndsWith(entry, suffix)) return;
  const std::string stem = entry.substr(0, entry.size() - suffix.size());
  work.push_back(stem);
  if (!english) return;
  const char c = stem.back();
  if (IsVowel(suffix[0])) {
    // Undoes a doubled consonant or an added k: "running" gives "runn" and then "run", "panicking"
    // gives "panick" and then "panic".
    if ((IsConsonant(c) && stem.size() >= 2 && stem[stem.size() - 2] == c) || FormEndsWith(stem, "ck")) {
      work.push_back(stem.substr(0, stem.size() - 1));
    }
    // "happier" without "er" is "happi", which becomes "happy".
    if (c == 'i') work.push_back(stem.substr(0, stem.size() - 1) + "y");
    // Restores a dropped final letter: "making" gives "mak" and then "make". The "y" variant
    // "maky" is pushed as well, since nothing is checked here.
    if (IsConsonant(c)) {
      work.push_back(stem + "e");
      work.push_back(stem + "y");
    }
    // "agreed" leaves "agre", one e short of "agree".
    if (suffix == "ed" && c == 'e') work.push_back(stem + "e");
    // "wolves" leaves "wolv" and needs "wolf", while "knives" leaves "kniv" and needs "knife", so
    // both endings are tried.
    if (suffix == "es" && c == 'v') {
      work.push_back(stem.substr(0, stem.size() - 1) + "f");
      work.push_back(stem.substr(0, stem.size() - 1) + "fe");
    }
  } else if (suffix.substr(0, 4) == "tion" && c == 'i') {
    // "abolition" leaves "aboli", which becomes "abolish".
    work.push_back(stem + "sh");
  }
}

}  // namespace

// Gives 0 for a word without capitals (even one without letters), 1 for a capitalised word, 2 for
// other mixtures and 3 when there is no lower-case letter. A single capital such as "I" is
// therefore 3, because that test comes before the capitalised one.
int32_t WordCaseClass(std::string_view word, int32_t language) {
  const TSpellCase& letters = TSpellCase::ForLanguage(language);
  if (!letters.HasUpper(word)) return 0;
  if (!letters.HasLower(word)) return 3;
  return letters.IsCapitalised(word) ? 1 : 2;
}

// The first element is the lower-cased word itself, which GetWordForms relies on. The rest are
// candidates in no useful order, with repeats. French loses just a final "s" and no prefixes;
// languages other than English and French get the lower-cased word alone.
std::vector<std::string> RawWordForms(std::string_view word, int32_t language, bool stripPrefixes) {
  const TSpellCase& letters = TSpellCase::ForLanguage(language);
  const std::string lower = letters.LowerCase(word);
  std::vector<std::string> output{lower};
  const int32_t primary = PrimaryLanguage(language);
  const bool english = primary == LangEnglish;
  if (english || primary == LangFrench) {
    const std::span<const std::string_view> prefixes =
        english ? std::span<const std::string_view>(EnglishPrefixes) : std::span<const std::string_view>();
    const std::span<const std::string_view> suffixes =
        english ? std::span<const std::string_view>(EnglishSuffixes) : std::span<const std::string_view>(FrenchSuffixes);
    // Prefixes are cut from the whole word and not from stems already in work, so two prefixes are
    // never removed in turn.
    auto prefixStems = [&](std::vector<std::string>& work) {
      if (!stripPrefixes || lower.empty()) return;
      for (const std::string_view prefix : prefixes) {
        // At least four characters must remain: "react" is left alone because "act" is too short.
        // The compare of first letters is a quick rejection before the full one.
        if (prefix[0] != lower[0] || prefix.size() + 4 > lower.size() || lower.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string rest = lower.substr(prefix.size());
        work.push_back(rest);
        if (!english) continue;
        if (rest.size() > 6 && rest.back() == 'e') work.push_back(rest.substr(0, rest.size() - 1));
        for (const TSpecialEnding& special : SpecialEndings) {
          if (FormEndsWith(rest, special.From) && rest.size() > special.From.size() + 2) {
            // Goes straight to output, so the suffix pass does not work on it: "nonsportsmen" adds
            // "sportsman".
            output.push_back(rest.substr(0, rest.size() - special.From.size()) + std::string(special.To));
          }
        }
      }
    };
    auto suffixStems = [&](std::vector<std::string>& work) {
      // Walks down from the last entry present at the start. Stems pushed on the way land above i
      // and are not visited, which limits each entry to one suffix and guarantees an end.
      for (int32_t i = int32_t(work.size()) - 1; i >= 0; --i) {
        // Must be a copy: the pushes below may reallocate work and would leave a reference
        // dangling.
        const std::string entry = work[size_t(i)];
        if (entry.empty()) continue;
        for (const std::string_view suffix : suffixes) {
          if (suffix.back() == entry.back()) AddSuffixStems(entry, suffix, english, work);
        }
        if (!english) continue;
        const size_t n = entry.size();
        // Counts from the end, 0 being the last character; a position before the start of the
        // entry gives false.
        auto consonantAt = [&entry](size_t back) { return entry.size() > back && IsConsonant(entry[entry.size() - 1 - back]); };
        // "noisy" gives "nois" and "noise".
        if (n > 4 && entry.back() == 'y' && consonantAt(1)) {
          work.push_back(entry.substr(0, n - 1));
          work.push_back(entry.substr(0, n - 1) + "e");
        }
        // "birdie" gives "bird", "birde" and "birdy".
        if (n > 5 && FormEndsWith(entry, "ie") && consonantAt(2)) {
          const std::string base = entry.substr(0, n - 2);
          work.push_back(base);
          work.push_back(base + "e");
          work.push_back(base + "y");
        }
        if (n > 6) {
          // "studies" gives "stud", "stude" and "study"; the wrong guesses stay in the list.
          if (FormEndsWith(entry, "ies") && consonantAt(3)) {
            const std::string base = entry.substr(0, n - 3);
            work.push_back(base);
            work.push_back(base + "e");
            work.push_back(base + "y");
          }
          // "chemistry" gives "chemist"; the plural "chemistries" is handled by the "tries" case
          // below.
          if (FormEndsWith(entry, "try")) work.push_back(entry.substr(0, n - 2));
          // Brings variant spellings together by replacing every "ph": "sulphate" becomes
          // "sulfate".
          if (entry.find("ph") != std::string::npos) {
            std::string form = entry;
            for (size_t at = form.find("ph"); at != std::string::npos; at = form.find("ph", at + 1)) form.replace(at, 2, "f");
            work.push_back(form);
          }
        }
        if (n > 8 && FormEndsWith(entry, "tries")) work.push_back(entry.substr(0, n - 4));
      }
    };
    // A longer English word ending in e also enters without it, as "organise" and "organis", so
    // that suffixes are tried on both.
    auto startWork = [&] {
      std::vector<std::string> work{lower};
      if (english && lower.size() > 6 && lower.back() == 'e') work.push_back(lower.substr(0, lower.size() - 1));
      return work;
    };
    std::vector<std::string> first = startWork();
    prefixStems(first);
    std::vector<std::string> second = startWork();
    suffixStems(second);
    // Prefixes go first so that the suffix pass sees their stems too. "unhappiness" gives
    // "happiness", then "iness" leaves "happ", from which "happy" is made.
    std::vector<std::string> third = startWork();
    prefixStems(third);
    suffixStems(third);
    output.insert(output.end(), third.begin(), third.end());
  }
  // Applies to the whole word whether or not prefixes are stripped. At least three characters must
  // stand before the ending: "firemen" gives "fireman", but "women" is too short.
  if (english) {
    for (const TSpecialEnding& special : SpecialEndings) {
      if (FormEndsWith(lower, special.From) && lower.size() > special.From.size() + 2) {
        output.push_back(lower.substr(0, lower.size() - special.From.size()) + std::string(special.To));
      }
    }
  }
  return output;
}

// Appends the word's forms to list under the given tag, without removing repeats. The lower-cased
// word goes in whatever its length; a guessed form needs at least four bytes and is dropped if the
// inflection index already knows it. With null data that index check is skipped.
void GetWordForms(std::string_view word, int32_t language, int32_t tag, TTaggedWords& list, const TOverusedWords_LangData* data,
                  bool stripPrefixes) {
  const std::vector<std::string> forms = RawWordForms(word, language, stripPrefixes);
  list.emplace_back(forms.front(), tag);
  for (size_t i = 1; i < forms.size(); ++i) {
    if (forms[i].size() < 4) continue;
    if (data && data->InflectedIndex.Find(forms[i]) >= 0) continue;
    list.emplace_back(forms[i], tag);
  }
}

// Adds the forms related to word, then the word itself. Scratch holds the forms from the custom
// groups first, up to fromUser, and the built-in ones after them. The affix rules step in when the
// built-in groups add nothing, even if the custom ones did.
void CollectRelatedForms(std::string_view word, TTaggedWords& list, TOverusedWords_LangData& data) {
  TTaggedWords scratch;
  TOverusedWords_LangData::AddRelatedWords(word, 0, scratch, data.CustomInflectedIndex, data.CustomInflected);
  const size_t fromUser = scratch.size();
  TOverusedWords_LangData::AddRelatedWords(word, 0, scratch, data.InflectedIndex, data.InflectedGroups);
  if (scratch.size() == fromUser) GetWordForms(word, data.Lang, 0, scratch, &data);
  for (size_t i = scratch.size(); i-- > 0;) {
    const std::string& form = scratch[i].first;
    if (form == word) continue;
    const bool present = std::any_of(list.begin(), list.end(), [&](const auto& entry) { return entry.first == form; });
    if (present) continue;
    list.emplace_back(form, 0);
    // Forms from custom groups are followed further, so chained groups join up. The form is put in
    // list before the call, and forms already present are skipped; this order stops groups that
    // name each other from recursing forever.
    if (i < fromUser) CollectRelatedForms(std::string(form), list, data);
  }
  // Added without a presence test, so the word can occur twice in list; the comparison in
  // AreRelatedWords is not affected by that.
  list.emplace_back(std::string(word), 0);
}

bool AreRelatedWords(std::string_view word1, std::string_view word2, TOverusedWords_LangData& data,
                     TSpellcheckManager* manager) {
  // The key depends on the order of the words, so a pair and its reverse are stored separately. A
  // stored answer is returned without consulting the lists, so a change to the inflection data
  // does not reach pairs already in the cache.
  const std::string key = std::string(word1) + "/" + std::string(word2);
  if (const auto cached = data.ResultCache.find(key); cached != data.ResultCache.end()) return cached->second != 0;
  bool result = false;
  TSpellchecker* checker = manager ? manager->GetSpellchecker(uint32_t(data.Lang), true) : nullptr;
  // Without a spellchecker there is no dictionary case to compare, so the forms are compared
  // straight away.
  bool compare = checker == nullptr;
  if (checker) {
    const int32_t language = checker->Language();
    // Words whose dictionary spellings differ in case class are not compared by their forms unless
    // an inflection list already relates them, which the next statement checks.
    compare = WordCaseClass(checker->GetDictionaryCase(word1), language) ==
              WordCaseClass(checker->GetDictionaryCase(word2), language);
  }
  compare = compare || TOverusedWords_LangData::WordsRelated(word1, word2, data.InflectedIndex) ||
            TOverusedWords_LangData::WordsRelated(word1, word2, data.CustomInflectedIndex);
  if (compare) {
    TTaggedWords forms1, forms2;
    CollectRelatedForms(word1, forms1, data);
    CollectRelatedForms(word2, forms2, data);
    // One shared form is enough, whatever its case: "walking" and "walked" meet in "walk" when the
    // rules supply it for both.
    for (const auto& entry : forms2) {
      const std::string& form = entry.first;
      if (form.empty()) continue;
      if (std::any_of(forms1.begin(), forms1.end(), [&](const auto& f) { return CompareWordsIgnoringCase(f.first, form) == 0; })) {
        result = true;
        break;
      }
    }
  }
  data.ResultCache[key] = result ? 1 : 0;
  return result;
}

// Returns the length of the first prefix that fits plus one, even when the rest is unknown and
// nothing was suggested, or -1 when no prefix fits. For "counterpart" the result is 8. At most one
// prefix is tried against the lexicons.
int32_t SuggestPrefixCompounds(TSpellchecker& checker, TSpellchecker::TLookup& c) {
  const std::string& w = c.Word;
  const TSpellCase& letters = TSpellCase::ForLanguage(checker.Language());
  const std::string upper = letters.UpperCase(w);
  if (upper.empty()) return -1;
  for (const TCompoundPrefix& entry : CompoundPrefixes) {
    if (entry.Prefix[0] > upper[0]) break;
    // The rest needs three characters. "counters" is therefore too short for COUNTER and goes on
    // to CO. The prefix is matched in upper but cut from w, so upper-casing must keep the byte
    // positions.
    if (entry.Prefix.size() + 3 > w.size() || upper.compare(0, entry.Prefix.size(), entry.Prefix) != 0) continue;
    std::string rest = w.substr(entry.Prefix.size());
    std::vector<std::string> hits;
    // A lookup of its own, with a local list for its hits, keeps the spellings found for the rest
    // apart from the suggestions for the whole word.
    TSpellchecker::TLookup probe;
    probe.Word = rest;
    probe.Suggestions = &hits;
    probe.Collecting = true;
    probe.CaseSensitiveList = true;
    probe.Language = c.Language;
    if (checker.FindInLexicons(probe, rest)) {
      // Takes over the lexicon's spelling when the typed case does not suit it. If "american" is
      // found just as "American", "antiamerican" becomes "anti-American".
      if (!hits.empty() && !checker.IsCaseCompatible(rest, hits.front())) rest = hits.front();
      const std::string p = w.substr(0, entry.Prefix.size());
      // True when the prefix ends in the vowel the rest begins with, as in "anti-inflammatory".
      // The excluded prefixes are written solid even then, as in "reenter".
      auto vowelTest = [&] {
        const char first = char(letters.Lower(uint8_t(rest[0])));
        const bool excluded = entry.Prefix == "CO" || entry.Prefix == "DE" || entry.Prefix == "PRE" ||
                              entry.Prefix == "PRO" || entry.Prefix == "RE";
        return std::string_view("aeiou").find(first) != std::string_view::npos &&
               letters.Lower(uint8_t(p.back())) == letters.Lower(uint8_t(rest[0])) && !excluded;
      };
      bool hyphen = false;
      if (entry.Rule == 2) {
        hyphen = true;
      } else if (entry.Rule == 1 && checker.Language() == 1033) {
        // In this language a hyphen is used before a capitalised rest, before one without
        // lower-case letters that is not a word when lower-cased, and between equal vowels.
        // Elsewhere rule 1 hyphenates regardless.
        hyphen = letters.IsCapitalised(rest) || (!letters.HasLower(rest) && !checker.WordFound(letters.LowerCase(rest))) ||
                 vowelTest();
      } else if (entry.Rule == 1) {
        hyphen = true;
      } else {
        // With rule 0 the vowels alone decide: "kiloohm" gives "kilo-ohm", while a rest starting
        // with another letter gets no hyphen.
        hyphen = vowelTest();
      }
      if (hyphen) checker.AddSuggestion(c, p + "-" + rest);
      // Independent of the hyphen, so "selfmade" can bring both "self-made" and "self made".
      if (entry.Spaced) checker.AddSuggestion(c, p + " " + rest);
    }
    return int32_t(entry.Prefix.size()) + 1;
  }
  return -1;
}

}  // namespace tessarin
