/*
 * Finds the stretch of a paragraph around a position that spell checking should take as one unit.
 * Run looks for an address first, then settles the language and lets Delimit take the word with
 * its hyphens and dots, trim or split it by what the spellchecker accepts, and join neighbours
 * that touch it through punctuation; last, the unit is cut back at fields. The range leads and its
 * text is derived from it, so a step that moves one must renew the other before the text is read
 * again. Verdicts on compounds are cached per spellchecker.
 */
#include "language/SpellUnits.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "document/editing/SpellHooks.h"
#include "document/editing/TFieldIndex.h"
#include "document/layout/CharClasses.h"
#include "document/model/ContentTags.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TField.h"
#include "foundation/CodePages.h"
#include "foundation/Errors.h"
#include "foundation/NumberWords.h"
#include "foundation/TOptions.h"
#include "language/SpellText.h"
#include "language/TSpellcheckManager.h"
#include "language/TSpellchecker.h"

namespace tessarin {

namespace {

constexpr uint32_t UrlsAsWordsFlag = 0x100;
constexpr uint8_t UnitState = 90;  // the field-edge correction of the format queries is off

// Byte 180 is missing on purpose of the callers' logic: whether it is an apostrophe depends on the
// code page, so Delimit and Split ask IsApostropheChar about it.
bool IsUnitQuote(uint8_t c) {
  switch (c) {
    case 34: case 39: case 96: case 132: case 145: case 146: case 147: case 148: case 171: case 187: return true;
    default: return false;
  }
}
bool IsApostropheA(uint8_t c) { return c == 39 || c == 96 || c == 145 || c == 146; }
// Characters Widen may step over to reach a neighbouring word. Blanks and hyphens are not among
// them, so a blank always ends the unit.
bool IsGlue(uint8_t c) {
  switch (c) {
    case 33: case 40: case 41: case 44: case 46: case 58: case 59: case 63: return true;
    default: return IsUnitQuote(c);
  }
}
// A dot is trimmed in front but not behind, because a final dot may belong to an abbreviation;
// TrimBack uses this wider test when dots must go as well.
bool InFrontTrim(uint8_t c) { return c == '-' || c == '.' || IsUnitQuote(c); }
bool InBackTrim(uint8_t c) { return c == '-' || IsUnitQuote(c); }

// The compounds a spellchecker has decided, whole (true) or split, until the results go stale.
struct TCompoundCache {
  int32_t Generation = -1;
  std::map<std::string, bool> Decided;
};
// Shared by all look-ups without a lock, so they must not run on several threads at once.
std::map<const TSpellchecker*, TCompoundCache>& CompoundCaches() {
  static std::map<const TSpellchecker*, TCompoundCache> caches;
  return caches;
}

// The field kinds whose results hold page numbers and counts, possibly in Roman numerals.
const TFieldTypeSet& NumberFieldSkips() {
  static const TFieldTypeSet skips = [] {
    TFieldTypeSet set;
    // The set names the kinds to pass over, so it starts full and the wanted kinds are taken out
    // of it.
    set.set();
    for (uint8_t type : {26, 27, 28, 33, 37, 65, 66, 69, 72}) set.reset(type);
    return set;
  }();
  return skips;
}

// One look-up; every change of the unit's range recomputes its text.
class TUnitFinder {
public:
  TUnitFinder(TSpellcheckManager& manager, TDoc& doc, const TDocPos& pos) : FManager(manager), FDoc(doc), FPos(pos) {}

  TSpellUnit Run();

private:
  // Gives 0 outside the paragraph, so callers may look one place past either end; 0 counts as
  // neither glue, quote nor apostrophe.
  uint8_t Plain(int32_t offset) const {
    const TPar& par = FDoc.Par(FR.Pos.Par);
    return offset >= 0 && offset < par.Length() ? par.Plain().Data()[offset] : 0;
  }
  int32_t ParLength() const { return FDoc.Par(FR.Pos.Par).Length(); }
  // Optional hyphens are left out of the text, so FW can be shorter than FR.Length and an index
  // into FW is not an offset into the paragraph.
  void Retext() { FW = FR.Length > 0 ? GetRangeTextForLanguage(FDoc, FR, FLang) : std::string(); }
  // Both ends count: a word at offset 5 with length 4 is still touched by position 9, just behind
  // its last character.
  bool Touches() const {
    return FR.Pos.Par == FPos.Par && FR.Pos.Offset <= FPos.Offset && FPos.Offset <= FR.Pos.Offset + FR.Length;
  }
  // Empty text and a missing spellchecker both count as not accepted.
  bool Accepted(std::string_view text) {
    return !text.empty() && FSC && FSC->CheckWord(text, nullptr, true, nullptr, int32_t(FLang)) == SpellResult::Correct;
  }
  TSpellRange WordAt(int32_t offset) { return GetWordAt(FDoc, TDocPos{FR.Pos.Par, offset, 0, 0}); }
  void Delimit();
  void TrimFront();
  void TrimBack(bool withDots);
  bool CompoundTest();
  bool AllPartsAccepted(std::string_view text);
  void Split(bool hyphens, int32_t count);
  void Widen();

  TSpellcheckManager& FManager;
  TDoc& FDoc;
  TDocPos FPos;
  TSpellRange FR;
  // The range as it was before Widen joined neighbours to it; length 0 when nothing was joined.
  // Run goes back to it when a field lies at the end of the unit.
  TSpellRange FS;
  std::string FW;
  uint32_t FLang = 0;
  TSpellchecker* FSC = nullptr;
};

void TUnitFinder::TrimFront() {
  while (!FW.empty() && InFrontTrim(uint8_t(FW.front()))) {
    ++FR.Pos.Offset;
    --FR.Length;
    // Optional hyphens are invisible in FW, so the outer test cannot see them. Dropping them here
    // keeps the range from starting with one.
    while (FR.Length > 0 && Plain(FR.Pos.Offset) == PlainCode::OptionalHyphen) {
      ++FR.Pos.Offset;
      --FR.Length;
    }
    Retext();
  }
}

void TUnitFinder::TrimBack(bool withDots) {
  while (!FW.empty() && (withDots ? InFrontTrim(uint8_t(FW.back())) : InBackTrim(uint8_t(FW.back())))) {
    --FR.Length;
    while (FR.Length > 0 && Plain(FR.Pos.Offset + FR.Length - 1) == PlainCode::OptionalHyphen) --FR.Length;
    Retext();
  }
}

// A doubled, leading or trailing hyphen leaves an empty part, which Accepted refuses, so
// "well--known" fails whatever its words are.
bool TUnitFinder::AllPartsAccepted(std::string_view text) {
  size_t start = 0;
  while (true) {
    const size_t hyphen = text.find('-', start);
    const std::string_view part = text.substr(start, hyphen == std::string_view::npos ? std::string_view::npos : hyphen - start);
    if (!Accepted(part)) return false;
    if (hyphen == std::string_view::npos) return true;
    start = hyphen + 1;
  }
}

// True means the compound stays one unit, false that its parts are to be judged singly.
bool TUnitFinder::CompoundTest() {
  if (FW.size() < 3) return Accepted(FW);
  // A compound that starts where the pending misspelling does, or that holds the caret during a
  // caret check, stays whole. These answers depend on the moment and not on the text, so they
  // return before the cache is touched.
  const TPendingMisspelling& pending = DocSpellcheck(FDoc).Misspelling;
  if (pending.Pending && pending.Word.Pos.Par == FR.Pos.Par && pending.Word.Pos.Offset == FR.Pos.Offset) return true;
  const TDocPos& caret = FDoc.Caret();
  if (FDoc.HasState(SpellState::CaretCheck) && caret.Par == FR.Pos.Par && FR.Pos.Offset <= caret.Offset &&
      caret.Offset <= FR.Pos.Offset + FR.Length)
    return true;
  TCompoundCache& cache = CompoundCaches()[FSC];
  // A new change count makes all verdicts of this spellchecker stale, since a word may have become
  // accepted or refused meanwhile.
  if (cache.Generation != FManager.ChangeCount()) {
    cache.Decided.clear();
    cache.Generation = FManager.ChangeCount();
  }
  if (const auto known = cache.Decided.find(FW); known != cache.Decided.end()) return known->second;
  if (FManager.ForcedSpellchecker() && FSC->IsHunspell()) return false;

  std::vector<std::string>& suggestions = FManager.SharedSuggestions();
  // The list is shared through the manager, and any entry left over from an earlier check could be
  // taken for a suggestion below.
  suggestions.clear();
  bool answer = false;
  {
    // The whole compound is judged without the options that would pass it unseen.
    TOptions* options = OptionsExist() ? &Options() : nullptr;
    const uint16_t saved = options ? options->Spellcheck.Flags2 : 0;
    if (options) options->Spellcheck.Flags2 = uint16_t(saved & ~0x0F);
    // Whether any suggestion is left decides, not which: the quick ones keep a slice in budget.
    struct TQuick {
      TSpellchecker& SC;
      explicit TQuick(TSpellchecker& sc) : SC(sc) { SC.SetQuickSuggestions(true); }
      ~TQuick() { SC.SetQuickSuggestions(false); }
    } quick(*FSC);
    try {
      const int32_t r = FSC->CheckWord(FW, nullptr, false, &suggestions, int32_t(FLang));
      if (r == SpellResult::Correct) {
        answer = true;
      } else {
        const int32_t scLang = PrimaryLanguage(FSC->Language());
        const TSpellCase& letters = TSpellCase::ForLanguage(FSC->Language());
        const bool like = scLang == LangEnglish && FW.size() >= 6 && letters.LowerCase(FW.substr(FW.size() - 5)) == "-like";
        // For English words in "-like" and for French compounds, good parts outweigh any
        // suggestion: the emptied list makes the answer false and the compound is split.
        if ((like || scLang == LangFrench) && AllPartsAccepted(FW)) {
          suggestions.clear();
        } else {
          std::string joined = FW;
          joined.erase(std::remove(joined.begin(), joined.end(), '-'), joined.end());
          // For "week-end" this looks for "weekend". If both parts are accepted, the closed
          // spelling alone is no reason to keep the compound whole, but any other suggestion still
          // is.
          const auto plain = std::find(suggestions.begin(), suggestions.end(), joined);
          if (scLang == LangEnglish && plain != suggestions.end()) {
            if (AllPartsAccepted(FW)) suggestions.erase(plain);
          } else {
            // Drops suggestions that differ from the compound only in case or in what stands at
            // its hyphens, such as "well known" for "well-known", provided the parts are good.
            // Going backwards keeps the indexes still to be visited valid after an erase.
            for (size_t i = suggestions.size(); i-- > 0;) {
              std::string s = suggestions[i];
              if (s.size() != FW.size()) continue;
              for (size_t k = 0; k < FW.size(); ++k)
                if (FW[k] == '-') s[k] = '-';
              if (letters.SameText(s, FW) && AllPartsAccepted(FW)) suggestions.erase(suggestions.begin() + ptrdiff_t(i));
            }
          }
        }
        // A suggestion that survives speaks for a misspelling of the compound as a whole.
        answer = !suggestions.empty();
      }
    } catch (...) {
      if (options) options->Spellcheck.Flags2 = saved;
      throw;
    }
    if (options) options->Spellcheck.Flags2 = saved;
  }
  // With no suggestion left, two or more refused parts also keep the compound whole, so it is
  // reported once and not piece by piece. One refused part among good ones leads to a split that
  // singles it out.
  if (!answer && !FW.empty() && FW.back() != '.') {
    int32_t wrong = 0;
    size_t start = 0;
    while (start <= FW.size()) {
      size_t hyphen = FW.find('-', start);
      if (hyphen == std::string::npos) hyphen = FW.size();
      const std::string part = FW.substr(start, hyphen - start);
      if (!part.empty() && !Accepted(part)) ++wrong;
      start = hyphen + 1;
    }
    if (wrong >= 2) answer = true;
  }
  cache.Decided[FW] = answer;
  return answer;
}

// Narrows the range to the part that touches the position. For "mother-in-law" at offset 0 and
// position 8, the hyphen at 6 moves the start to 7 and the one at 9 cuts the length to 2, leaving
// "in". A position right on a separator belongs to the part before it.
void TUnitFinder::Split(bool hyphens, int32_t count) {
  int32_t skipped = 0;
  for (int32_t x = FR.Pos.Offset; x < FR.Pos.Offset + FR.Length; ++x) {
    const uint8_t c = Plain(x);
    if (c == PlainCode::OptionalHyphen) {
      ++skipped;
      continue;
    }
    // This reads raw paragraph bytes, where a non-breaking hyphen has its own code, although FW
    // shows it as "-".
    const bool separator = hyphens ? (c == '-' || c == PlainCode::NonBreakingHyphen)
                                   : (IsApostropheA(c) || (c == 180 && IsApostropheChar(180, int32_t(FLang))));
    if (!separator) continue;
    if (x < FPos.Offset) {
      const int32_t end = FR.Pos.Offset + FR.Length;
      FR.Pos.Offset = x + 1;
      FR.Length = end - FR.Pos.Offset;
      skipped = 0;
      Retext();
      if (--count <= 0) return;
    } else {
      FR.Length = x - FR.Pos.Offset;
      Retext();
      return;
    }
  }
}

// Joins words that follow or precede without a blank. FR moves but FW is not renewed, so the text
// must be recomputed before it is used again. Integers are not widened.
void TUnitFinder::Widen() {
  if (FR.Length <= 0 || IsIntegerText(FW)) return;
  FS = FR;
  if (IsOptionalEndingInParens(FDoc, FR, FW, FLang)) return;
  const bool elision = IsElisionLanguage(int32_t(FLang));
  // An apostrophe right behind the unit marks an elided article such as the "l" of "l'eau", which
  // must stay apart from its noun.
  if (elision && IsApostropheChar(Plain(FR.Pos.Offset + FR.Length), int32_t(FLang))) return;
  const auto usable = [&](const TSpellRange& n, std::string& text) {
    if (n.Length <= 0) return false;
    text = GetSpellText(FDoc, n);
    return !text.empty() && !IsIntegerText(text) && !IsApostropheChar(uint8_t(text.front()), int32_t(FLang));
  };
  // In "end.Next" the range starts as 0 to 3; q steps over the dot to 4, finds a word of 4 there
  // and the length becomes 8. Glue with no usable word directly behind it stays outside the unit.
  int32_t q = FR.Pos.Offset + FR.Length;
  while (true) {
    const int32_t before = q;
    while (q < ParLength() - 2 && IsGlue(Plain(q))) ++q;
    if (q == before) break;
    const TSpellRange n = WordAt(q);
    std::string text;
    if (n.Pos.Offset != q || !usable(n, text)) break;
    if (IsOptionalEndingInParens(FDoc, n, text, FLang)) break;
    FR.Length = n.Pos.Offset + n.Length - FR.Pos.Offset;
    q += n.Length;
  }
  q = FR.Pos.Offset;
  while (true) {
    const int32_t before = q;
    while (q > 1 && IsGlue(Plain(q - 1))) --q;
    if (q == before) break;
    const TSpellRange n = WordAt(q - 1);
    std::string text;
    if (n.Pos.Offset + n.Length != q || !usable(n, text)) break;
    if (IsOptionalEndingInParens(FDoc, n, text, FLang)) break;
    // Going backwards, a neighbour that ends in an apostrophe is an elided article and is not
    // taken in.
    if (elision && IsApostropheChar(uint8_t(text.back()), int32_t(FLang))) break;
    FR.Length += FR.Pos.Offset - n.Pos.Offset;
    FR.Pos.Offset = n.Pos.Offset;
    q = n.Pos.Offset;
  }
  // The range can only grow here, so an equal length means nothing was joined.
  if (FR.Length == FS.Length) FS.Length = 0;
}

void TUnitFinder::Delimit() {
  FS.Length = 0;
  FSC = FManager.GetSpellchecker(FLang, true);
  if (!FSC) {
    FR = GetWordAt(FDoc, FPos);
    Retext();
    return;
  }
  {
    // Hyphens and dots stop being separators for this one query, so "well-known" or "e.g." arrives
    // in one piece. The inner block confines the change, because Widen needs words found by the
    // usual separators.
    TWordSeparatorsGuard guard;
    TCharClass& separators = WordSeparators();
    TCharClass& noBlank = WordSeparatorsNoBlank();
    for (uint8_t c : {uint8_t('-'), uint8_t(PlainCode::NonBreakingHyphen), uint8_t('.')}) separators[c] = noBlank[c] = 0;
    FR = GetWordAt(FDoc, FPos);
  }
  if (FR.Length <= 0) return;
  Retext();
  // Lasts only until the next Retext, which reads the paragraph again.
  if (IsApostropheChar(180, int32_t(FLang))) std::replace(FW.begin(), FW.end(), char(180), '\'');
  if (std::all_of(FW.begin(), FW.end(), [](char c) { return c == '-' || c == '.'; })) {
    FW.clear();
    FR.Length = 0;
  }
  // The whole text is tried before any piece of it, so an accepted abbreviation or compound is
  // never taken apart.
  if (FW.empty() || Accepted(FW)) return Widen();
  // In English an "O" with its closing quote or apostrophe is kept; trimming would reduce it to
  // the bare letter.
  if (PrimaryLanguage(int32_t(FLang)) == LangEnglish && FW.size() >= 2 &&
      (FW.back() == 34 || IsApostropheA(uint8_t(FW.back()))) &&
      TSpellCase::ForLanguage(int32_t(FLang)).UpperCase(FW.substr(0, FW.size() - 1)) == "O")
    return Widen();
  const size_t l0 = FW.size();
  TrimFront();
  TrimBack(false);
  if (FW.empty() || !Touches() || (FW.size() < l0 && Accepted(FW))) return Widen();
  // Keeps an abbreviation written without its final dot, if the spellchecker knows it with one.
  if (Accepted(FW + ".")) return Widen();
  const auto count = [&](auto pred) { return int32_t(std::count_if(FW.begin(), FW.end(), pred)); };
  const int32_t d = count([](char c) { return c == '.'; });
  const int32_t h = count([](char c) { return c == '-'; });
  const int32_t a = count([](char c) { return IsApostropheA(uint8_t(c)); });
  // Tries the text without its final dots and puts range and text back together if that fails.
  // With requireHyphen, a remainder without a hyphen is not checked at all.
  const auto tryTrimmedDot = [&](bool requireHyphen) {
    const TSpellRange savedR = FR;
    const std::string savedW = FW;
    TrimBack(true);
    if (!FW.empty()) {
      const bool hyphen = FW.find('-') != std::string::npos;
      if (hyphen ? CompoundTest() : (!requireHyphen && Accepted(FW))) return true;
    }
    FR = savedR;
    FW = savedW;
    return false;
  };
  // Apostrophes go before hyphens: "l'arc-en-ciel", if not kept whole, first becomes
  // "arc-en-ciel", which then gets its own compound test below.
  if (a > 0 && IsElisionLanguage(int32_t(FLang))) {
    if (d > 0 && FW.back() == '.') {
      if (tryTrimmedDot(false)) return Widen();
    } else if (h > 0 && CompoundTest()) {
      return Widen();
    }
    Split(false, a);
  }
  if (d == 0 && h == 0) return Widen();
  if (h > 0) {
    if (d > 0 && !FW.empty() && FW.back() == '.') {
      if (tryTrimmedDot(true)) return Widen();
    } else if (CompoundTest()) {
      return Widen();
    }
    Split(true, h);
  }
  if (d > 0) {
    // Counted afresh, because a split may have left some of the dots outside.
    const int32_t d2 = count([](char c) { return c == '.'; });
    if (d2 == 1 && !FW.empty() && FW.back() == '.' && !Accepted(FW)) {
      TrimBack(true);
    } else if (d2 > 1 && !Accepted(FW)) {
      // An ellipsis divides words, so the word is taken again with dots as separators. This
      // returns without Widen, which would treat the dots as glue and join the words again.
      if (d2 >= 3 && FW.find("...") != std::string::npos) {
        TWordSeparatorsGuard guard;
        TCharClass& separators = WordSeparators();
        TCharClass& noBlank = WordSeparatorsNoBlank();
        for (uint8_t c : {uint8_t('-'), uint8_t(PlainCode::NonBreakingHyphen)}) separators[c] = noBlank[c] = 0;
        if (IsElisionLanguage(int32_t(FLang))) ExcludeApostrophesFromWords();
        FR = GetWordAt(FDoc, FPos);
        Retext();
        if (FW.size() == 1 && IsUnitQuote(uint8_t(FW[0]))) {
          FR.Length = 0;
          FW.clear();
        }
        return;
      }
      const TSpellRange savedR = FR;
      const std::string savedW = FW;
      TrimBack(true);
      // "foo.bar." stays without its last dot even if refused, while a pattern such as "e.g." gets
      // its dots back when the trimmed form is not accepted.
      if (!FW.empty() && (Accepted(FW) || !IsDottedAbbreviation(savedW))) return Widen();
      FR = savedR;
      FW = savedW;
    }
  }
  TrimFront();
  Widen();
}

TSpellUnit TUnitFinder::Run() {
  TSpellUnit unit;
  FR = TSpellRange{FPos, 0};
  if (FPos.Par < 0 || FPos.Par >= FDoc.ParCount()) return unit;
  if (TSpellcheckManager::SpellingOptions() & SpellSwitch::IgnoreAddresses) {
    try {
      FR = GetUrlOrFileNameAt(FDoc, FPos);
    } catch (const TNotAvailable&) {
      FR.Length = 0;  // without the address test no text counts as an address
    }
    if (FR.Length > 0) {
      unit.Range = FR;
      unit.IsAddress = true;
      return unit;
    }
  }
  uint32_t savedEdit = 0;
  const bool options = OptionsExist();
  if (options) {
    savedEdit = Options().Edit.Flags;
    Options().Edit.Flags &= ~UrlsAsWordsFlag;
  }
  // The destructor puts the edit flags back on every way out, including an exception from a
  // spellchecker.
  struct TRestore {
    bool On;
    uint32_t Saved;
    ~TRestore() {
      if (On) Options().Edit.Flags = decltype(Options().Edit.Flags)(Saved);
    }
  } restore{options, savedEdit};
  TPushedState state(FDoc.State(), UnitState);

  TSpellchecker* forced = FManager.ForcedSpellchecker();
  FLang = forced ? uint32_t(forced->Language()) : uint32_t(GetLanguageAt(FDoc, FPos.Par, FPos.Offset));
  Delimit();
  // At a border between languages the position may belong to the neighbouring text. The language
  // just behind the unit's first character decides, and the unit is delimited a second time if it
  // differs, but not a third.
  if (FR.Length > 0 && !forced) {
    const uint32_t lang2 = uint32_t(GetLanguageAt(FDoc, FR.Pos.Par, FR.Pos.Offset + 1));
    if (lang2 != FLang) {
      FLang = lang2;
      Delimit();
    }
  }
  // Trimming can move the range away from the position, and then there is no unit here.
  if (FR.Length > 0 && !Touches()) FR.Length = 0;
  if (FR.Length > 0) {
    // Needed because Widen leaves the text of the narrower range behind.
    Retext();
    TFieldIndex& fields = FDoc.FieldIndex();
    std::string upper = FW;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return char(c >= 'a' && c <= 'z' ? c - 32 : c); });
    // A Roman numeral such as "xiv" inside one of the number fields is a page number or count, not
    // a word to check.
    if (RomanToInt(upper, 0) != 0 && fields.FindFieldAt(FR.Pos, nullptr, NumberFieldSkips(), AnyFieldType, FieldClass::Field)) {
      FR.Length = 0;
    } else {
      const TDocPos last{FR.Pos.Par, FR.Pos.Offset + FR.Length - 1, 0, 0};
      const int32_t story = FDoc.StoryOfPar(FR.Pos.Par);
      const uint8_t noteClass = story == 1 || story == 2 ? FieldClass::NoteMark : FieldClass::NoteReference;
      TDocRange fieldRange;
      TField* field = fields.FindFieldAt(last, &fieldRange, TFieldTypeSet(), AnyFieldType, noteClass);
      if (!field) field = fields.FindFieldAt(last, &fieldRange, TFieldTypeSet(), AnyFieldType, FieldClass::Field);
      if (field) {
        // The field may lie in a joined neighbour, so the narrow range is taken up again before
        // cutting. A unit at 10 with length 6 and a field from 14 keeps 4 characters; one that
        // starts inside the field keeps none.
        if (FS.Length > 0) FR = FS;
        if (fieldRange.Start.Par == FR.Pos.Par && fieldRange.Start.Offset > FR.Pos.Offset)
          FR.Length = std::min(FR.Length, fieldRange.Start.Offset - FR.Pos.Offset);
        else
          FR.Length = 0;
      }
    }
  }
  unit.Range = FR;
  unit.Language = FLang;
  return unit;
}

}  // namespace

// Returns the unit at the position itself, whether spelled right or wrong, and does not search
// onwards. A range of length 0 means there is nothing to check.
TSpellUnit FindNextMisspelling(TSpellcheckManager& manager, TDoc& doc, const TDocPos& pos) {
  return TUnitFinder(manager, doc, pos).Run();
}

namespace {

// The characters a spellchecker sees of part of a paragraph: optional hyphens left out, and a
// non-breaking hyphen as a plain one. `emit(i, hyphen)` gets each character's offset.
template <typename TEmit>
void EachSpellChar(const TPar& p, int32_t offset, int32_t length, TEmit emit) {
  // Clamping lets callers pass ranges that reach past the paragraph; a negative length yields
  // nothing.
  const int32_t from = std::clamp(offset, 0, p.Length());
  const int32_t to = std::clamp(offset + length, from, p.Length());
  const uint8_t* plain = p.Plain().Data();
  for (int32_t i = from; i < to; ++i)
    if (plain[i] != PlainCode::OptionalHyphen) emit(i, plain[i] == PlainCode::NonBreakingHyphen);
}

}  // namespace

std::string GetSpellText(TDoc& doc, int32_t par, int32_t offset, int32_t length) {
  std::string text;
  if (par < 0 || par >= doc.ParCount()) return text;
  const TPar& p = doc.Par(par);
  const uint8_t* plain = p.Plain().Data();
  text.reserve(size_t(std::clamp(length, 0, p.Length())));
  EachSpellChar(p, offset, length, [&](int32_t i, bool hyphen) { text += hyphen ? '-' : char(plain[i]); });
  return text;
}

std::string GetRangeTextForLanguage(TDoc& doc, const TSpellRange& range, uint32_t language) {
  const int32_t primary = PrimaryLanguage(int32_t(language));
  if (primary != LangTurkish && primary != LangLatvian && primary != LangLithuanian) return GetSpellText(doc, range);
  // Their letters are spread over fonts of several character sets, so the bytes of the
  // paragraph are not in the page their spellcheckers read: go through the wide text.
  const int32_t par = range.Pos.Par;
  if (par < 0 || par >= doc.ParCount()) return std::string();
  TPar& p = doc.Par(par);
  // The wide text must be brought up to date before UnicodeAt reads it below.
  p.UpdateUnicodeText();
  std::u16string wide;
  wide.reserve(size_t(std::clamp(range.Length, 0, p.Length())));
  EachSpellChar(p, range.Pos.Offset, range.Length, [&](int32_t i, bool hyphen) { wide += hyphen ? u'-' : p.UnicodeAt(i); });
  return WideToAnsi(wide, GetLocaleCodePage(int32_t(language)));
}

bool IsOptionalEndingInParens(TDoc& doc, const TSpellRange& range, std::string_view text, uint32_t language) {
  const int32_t primary = PrimaryLanguage(int32_t(language));
  if (range.Length <= 0 || (primary != LangEnglish && primary != LangFrench)) return false;
  const TPar& p = doc.Par(range.Pos.Par);
  const uint8_t* plain = p.Plain().Data();
  const int32_t end = range.Pos.Offset + range.Length;
  const auto at = [&](int32_t i) -> uint8_t { return i >= 0 && i < p.Length() ? plain[i] : 0; };
  // English writes "(s)" and "(es)", French "(e)" and "(s)", in any case.
  const auto isEnding = [primary](std::string_view t) {
    std::string lower(t);
    for (char& c : lower) c = char(std::tolower(uint8_t(c)));
    if (primary == LangFrench) return lower == "e" || lower == "s";
    return lower == "s" || lower == "es";
  };
  // Here the unit is itself the ending, as the "s" in "word(s)".
  if (isEnding(text) && at(range.Pos.Offset - 1) == '(' && at(end) == ')') return true;
  // A word with the ending glued after it.
  if (at(end) == '(') {
    // For "word(s)" at 0, end is 4 and close stops at 6, so one character is read from 5. The
    // search gives up after three characters between the parentheses.
    int32_t close = end + 1;
    while (close < p.Length() && close - end <= 3 && at(close) != ')') ++close;
    if (at(close) == ')' && isEnding(GetSpellText(doc, range.Pos.Par, end + 1, close - end - 1))) return true;
  }
  return false;
}

// True for single characters each followed by dots or hyphens, with a dot at the end: "e.g." and
// "J.-P." pass, while "Ph.D." fails because "h" follows "P" directly.
bool IsDottedAbbreviation(std::string_view text) {
  size_t from = 0;
  size_t to = text.size();
  while (from < to && InFrontTrim(uint8_t(text[from]))) ++from;
  while (to > from && InBackTrim(uint8_t(text[to - 1]))) --to;
  const std::string_view t = text.substr(from, to - from);
  if (t.empty() || t.back() != '.') return false;
  size_t i = 0;
  while (i < t.size()) {
    if (t[i] == '-' || t[i] == '.') return false;
    ++i;
    if (i >= t.size() || (t[i] != '-' && t[i] != '.')) return false;
    while (i < t.size() && (t[i] == '-' || t[i] == '.')) ++i;
  }
  return true;
}

bool IsIntegerText(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  // A sign alone, like empty text, is not a number.
  if (i >= text.size()) return false;
  return std::all_of(text.begin() + ptrdiff_t(i), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace tessarin
