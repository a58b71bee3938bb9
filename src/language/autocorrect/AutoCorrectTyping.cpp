// AutoCorrect of the text just typed. The rules read the paragraph's plain stream, whose bytes
// are the 8-bit text itself, so the keystroke path looks at a few bytes and allocates only when
// it has something to change.
#include "language/autocorrect/AutoCorrectTyping.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "document/editing/EditPrimitives.h"
#include "document/editing/Fields.h"
#include "document/editing/TextConversions.h"
#include "document/layout/TextServices.h"
#include "document/layout/WordBoundaries.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/FieldInstructions.h"
#include "document/model/TCompoundFragment.h"
#include "document/editing/TFieldIndex.h"
#include "document/model/TField.h"
#include "document/model/TOperationType.h"
#include "document/model/TPar.h"
#include "document/model/TPostActions.h"
#include "document/model/TTextSubOperations.h"
#include "foundation/CodePages.h"
#include "foundation/StringUtils.h"
#include "language/autocorrect/AutoFormatRules.h"
#include "language/autocorrect/TAutocorrectLangOptions.h"

namespace tessarin {

namespace {

// The rules share the module state declared here, so one call at a time may run.
// AutoCorrectAfterKey filters keystrokes and starts an operation whose body is AutoCorrectOnKey; a
// run over existing text enters through ApplyAutoCorrectRule instead. Both paths meet in
// RunAutoCorrect, which resets the state, tries the rules of a mask in rising order and lets each
// move the position for the next. While this pointer is null, RunAutoCorrect and both key
// functions return without touching the document.
IAutoCorrectServices* GServices = nullptr;
// RunAutoCorrect clears the rule, entry, word, superscript and quote fields before each pass.
// Matched, Replacement, Start and End keep their old values until RuleReplace writes them, so they
// mean something only when EntryIndex is not negative.
TAutoCorrectReport GReport;
// One decision per rule: 0 undecided, 1 accepted, 2 rejected. Only 2 has an effect on the rules
// here, through ChangeAllowed; the document run reads the 1 to skip its question, and sets all
// entries to 0 before and after its walk.
std::array<uint8_t, AutoCorrectRule::Count> GDecisions{};
// Set by the typed-table rule: the caret goes to the start of the position's paragraph.
bool GTableMade = false;
// Set when a rule moved the paragraph's text from its start (a typed number made a list) or
// replaced the paragraph: the words found before the rules ran are elsewhere now.
int32_t GStartShift = 0;
bool GParReplaced = false;

// Primary language numbers, the low ten bits of a language id. Comparisons mask with 0x3FF so that
// regional variants count alike: 0x040C and 0x0C0C both give 12.
constexpr int32_t FrenchLang = 12;
constexpr int32_t AcEnglishLang = 9;
// The plain stream holds a no-break space under this code, which lies below 32, so a test such as
// c >= 32 does not see it as text. Strings handed to ReplaceRange use U+00A0 for it.
constexpr uint8_t NoBreakSpaceCode = 12;

// The typographic quotes of a style: opening double, closing double, opening single, closing single.
constexpr std::array<std::array<uint8_t, 4>, 4> StyleQuotes = {{
    {147, 148, 145, 146},
    {171, 187, 145, 146},
    {132, 147, 145, 146},
    {187, 171, 145, 146},
}};

// A view of one paragraph's plain stream.
class TAcText {
public:
  // Holds a reference and copies nothing, so building a view on each keystroke is cheap. Offsets
  // worked out before an edit must be adjusted by hand after it.
  TAcText(TDoc& doc, int32_t par) : FPar(doc.Par(par)) {}
  int32_t Length() const { return FPar.Length(); }
  // The paragraph end and offsets outside the paragraph read as 0.
  uint8_t At(int32_t offset) const {
    // Length counts the paragraph end: with Length 6, offsets 0 to 4 carry text. The scans lean on
    // the 0 to look one place beyond either side without a test of their own, as in At(q - 1) when
    // q is 0.
    if (offset < 0 || offset >= FPar.Length() - 1) return 0;
    return FPar.Plain().Data()[offset];
  }
  // The end is exclusive and both bounds are clamped, so a reversed or outlying range gives an
  // empty string. The result is a copy, which is why a rule can still report the old word after it
  // has edited the paragraph.
  std::string Text(int32_t start, int32_t end) const {
    start = std::max(start, 0);
    end = std::min(end, FPar.Length() - 1);
    if (end <= start) return {};
    return std::string(reinterpret_cast<const char*>(FPar.Plain().Data()) + start, size_t(end - start));
  }

private:
  const TPar& FPar;
};

// A tab (9) is not a blank here; the rules that want to pass over tabs test for it separately.
bool IsAcBlank(uint8_t c) { return c == ' ' || c == NoBreakSpaceCode || (c >= 19 && c <= 21); }
bool IsAcWordChar(uint8_t c) { return c >= 32 && IsAlphaNumChar(c); }
bool IsAcDigit(uint8_t c) { return c >= '0' && c <= '9'; }
// A letter counts as a capital only if its lower-case form differs, so digits, signs and letters
// without a case pair are neither upper nor lower.
bool IsAcUpper(uint8_t c) { return IsLetterChar(c) && LowerChar(c) != c; }
bool IsLower(uint8_t c) { return IsLetterChar(c) && UpperChar(c) != c; }
bool IsAcApostrophe(uint8_t c) { return c == 39 || c == 96 || c == 145 || c == 146; }
bool IsQuoteChar(uint8_t c) {
  return c == 34 || c == 39 || c == 96 || c == 132 || (c >= 145 && c <= 148) || c == 171 || c == 187;
}

struct TAcWordSpan {
  int32_t Start = 0;
  int32_t End = 0;
  int32_t Length() const { return End - Start; }
};

// The word before the offset: back over separators, then over word characters.
TAcWordSpan WordBefore(const TAcText& text, int32_t offset) {
  // With "Hello, " and offset 7, end falls back to 5 and start to 0. When no word stands before
  // the offset both reach 0 and the length is 0, so callers must check the length before they use
  // the span.
  int32_t end = offset;
  while (end > 0 && !IsAcWordChar(text.At(end - 1))) --end;
  int32_t start = end;
  while (start > 0 && IsAcWordChar(text.At(start - 1))) --start;
  return {start, end};
}

std::u16string AcWide(std::string_view text) { return AnsiToWide(text, 1252); }

bool ChangeAllowed(int32_t rule) { return GDecisions[size_t(rule)] != 2; }

// In a run the changed range becomes the selection, so that the user sees what the prompt is
// asking about. While typing nothing may be selected, since the next key would then replace it.
void NoteChange(TDoc& doc, int32_t callFlags, int32_t par, int32_t start, int32_t end) {
  if (callFlags & AutoCorrectCall::FromRun) doc.CurrentPostActions().Selection->SetRange(par, start, par, end);
}

// The typing format is updated for the start of the range before the text goes in, as ReplaceRange
// gets bare text. That disturbs the format the user was typing with, so AutoCorrectOnKey saves it
// beforehand and puts it back.
void Replace(TDoc& doc, int32_t par, int32_t start, int32_t end, const std::u16string& text) {
  const TDocPos from{par, start, 0, 0};
  UpdateTypingFormat(doc, from, true);
  ReplaceRange(doc, from, TDocPos{par, end, 0, 0}, 0, text);
}

// Only the script property is set; the rest of the format stays undefined, so that font, size and
// the like are left as they are. Script 1 is raised and 2, used for fractions, is lowered.
void Superscript(TDoc& doc, int32_t par, int32_t start, int32_t end) {
  TCharFormat format = UndefCharFormat();
  format[CharValue::Script] = 1;
  SetCharFormat(doc, par, start, end, format);
}

// A field makes its own text: an update would undo a correction made inside it.
bool InField(TDoc& doc, int32_t par, int32_t offset) {
  return doc.FieldIndex().FindFieldAt(TDocPos{par, offset, 0, 0}, nullptr, {}) != nullptr;
}

// For rules that alter letters. Codes in a symbol font stand for pictures, not letters, so a
// change of case or spelling would swap one sign for another. The ordinal and fraction rules only
// format, and test just the font.
bool LeftAlone(TDoc& doc, int32_t par, int32_t offset) { return InSymbolFont(doc, par, offset) || InField(doc, par, offset); }

// --- rule 0: the replacement list ---

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerChar(uint8_t(a[i])) != LowerChar(uint8_t(b[i]))) return false;
  return true;
}
// True for any text without a capital, including an empty one or pure signs. An entry such as
// "(c)" therefore passes as lower case and matches "(C)" as well.
bool AllLower(std::string_view s) {
  return std::none_of(s.begin(), s.end(), [](char c) { return IsAcUpper(uint8_t(c)); });
}
// Needs at least one capital: "A1" passes, "12" does not.
bool AcAllUpper(std::string_view s) {
  bool letter = false;
  for (char c : s) {
    if (IsLower(uint8_t(c))) return false;
    letter = letter || IsAcUpper(uint8_t(c));
  }
  return letter;
}
// A single capital such as "A" satisfies this and AcAllUpper alike, which is why RuleReplace also
// asks for more than one character before it capitalizes a whole replacement.
bool Capitalized(std::string_view s) { return !s.empty() && IsAcUpper(uint8_t(s[0])) && AllLower(s.substr(1)); }

// French writers who leave the accents off capitals ask, through the language's third rule, for
// entries to match whatever accents the typed letters lack.
constexpr int32_t FrenchLanguage = 12;
constexpr int32_t UnaccentedCapitalsRule = 14;
bool IgnoresAccents(const TAutocorrectLangOptions& options) {
  return (options.LangId & 0x3FF) == FrenchLanguage && LanguageRuleApplies(options, UnaccentedCapitalsRule);
}
// Capitals first, then accents, so that "é", "É" and "e" all end as "E". The folding works in
// place on the same number of bytes.
std::string FoldedCapitals(std::string_view s) {
  std::string folded(s);
  for (char& c : folded) c = char(UpperChar(uint8_t(c)));
  FoldAccents(folded.data(), folded.data(), int32_t(folded.size()));
  return folded;
}
// Equal ignoring case, and ignoring accents where the language asks for it.
bool SameLetters(const TAutocorrectLangOptions& options, std::string_view a, std::string_view b) {
  // The plain comparison comes first because it allocates nothing; the folded copies are built
  // only for equal lengths and only where the language asks for them.
  if (EqualIgnoringCase(a, b)) return true;
  return a.size() == b.size() && IgnoresAccents(options) && FoldedCapitals(a) == FoldedCapitals(b);
}

// Length counts the bytes of the matched text, which equals the number of characters in the
// paragraph. Typed holds the candidate with its apostrophes already made straight, not necessarily
// the paragraph's own characters.
struct TMatch {
  int32_t Index = -1;
  int32_t Length = 0;
  bool Exact = false;
  std::string Typed;
};

// Decides whether the case typed fits the entry. A lower-case entry matches any case; a
// capitalized one, "Monday", also matches "MONDAY" but not "monday"; one of mixed case matches
// only as written. At equal length an exact match displaces an inexact one, so with "us" and "US"
// both listed each gets its own replacement.
void Evaluate(const TAutocorrectLangOptions& options, int32_t index, std::string_view candidate, TMatch& best) {
  const std::string& entry = options.ReplaceList[size_t(index)];
  const std::string_view text = std::string_view(entry).substr(0, entry.find('\t'));
  if (text.size() != candidate.size()) return;
  const bool exact = text == candidate;
  if (!exact) {
    if (!SameLetters(options, text, candidate)) return;
    if (!AllLower(text) && !(Capitalized(text) && (Capitalized(candidate) || AcAllUpper(candidate)))) return;
  }
  const int32_t length = int32_t(text.size());
  if (length > best.Length || (length == best.Length && exact && !best.Exact)) {
    best.Index = index;
    best.Length = length;
    best.Exact = exact;
    best.Typed.assign(candidate);
  }
}

// An exception protects its own endings too: with "abc.def" listed, the "def" of it is no
// candidate. Compared as replacement entries are.
bool EndsAnException(const TAutocorrectLangOptions& options, std::string_view candidate) {
  for (const std::string& entry : options.OtherEx) {
    if (entry.size() < candidate.size()) continue;
    // An entry as long as the candidate is its own ending, so the listed word itself is protected
    // too.
    const std::string_view ending = std::string_view(entry).substr(entry.size() - candidate.size());
    if (ending == candidate) return true;
    if (SameLetters(options, ending, candidate) &&
        (AllLower(ending) || (Capitalized(ending) && (Capitalized(candidate) || AcAllUpper(candidate)))))
      return true;
  }
  return false;
}

// Offers the entries with the candidate's letters to Evaluate, which keeps the best. An empty
// candidate must stop here, as the index below is read by its first character.
void Lookup(const TAutocorrectLangOptions& options, std::string_view candidate, TMatch& best) {
  if (candidate.empty()) return;
  if (IgnoresAccents(options)) {
    // The list is sorted by its accented letters, so a text without them may stand anywhere.
    for (int32_t i = 0; i < int32_t(options.ReplaceList.size()); ++i) {
      const std::string& entry = options.ReplaceList[size_t(i)];
      if (SameLetters(options, std::string_view(entry).substr(0, entry.find('\t')), candidate))
        Evaluate(options, i, candidate, best);
    }
    return;
  }
  const uint8_t first = LowerChar(uint8_t(candidate[0]));
  // Most candidates end here, with one table look-up and no search, when no entry begins with that
  // character.
  if (options.FirstIndex[first] == NoReplaceIndex) return;
  const int32_t found = options.FindReplaceEntry(candidate);
  if (found < 0) return;
  const auto same = [&](int32_t i) {
    const std::string& entry = options.ReplaceList[size_t(i)];
    return EqualIgnoringCase(std::string_view(entry).substr(0, entry.find('\t')), candidate);
  };
  // Entries that differ only in case are neighbours in the list, and the search may have landed on
  // any of them. Stepping back to the first lets Evaluate weigh the whole group.
  int32_t low = found;
  while (low > 0 && same(low - 1)) --low;
  for (int32_t i = low; i < int32_t(options.ReplaceList.size()) && same(i); ++i) Evaluate(options, i, candidate, best);
}

// Walks back from the position, widening the candidate by one word or one sign at a time, and
// keeps the longest match of all. On success pos moves by the change in length, so later rules
// still stand at the same character.
bool RuleReplace(TDoc& doc, TDocPos& pos, TAutocorrectLangOptions& options, int32_t callFlags) {
  if (options.ReplaceList.empty()) return false;
  const TAcText text(doc, pos.Par);
  const int32_t windowStart = std::max(0, pos.Offset - 64);
  // One more than the longest entry leaves room for the character that ended the word: with a
  // longest text of 3, "teh " still fits.
  const int32_t limit = options.LongestText + 1;
  TMatch best;
  int32_t bestEnd = 0;
  std::string candidate;
  int32_t start = pos.Offset;
  while (start > windowStart && pos.Offset - start < limit) {
    --start;
    const uint8_t c = text.At(start);
    // A control code that is not a blank, such as a tab, ends the search: no entry reaches across
    // it.
    if (c < 32 && !IsAcBlank(c)) break;
    if (IsAcWordChar(c)) {
      // A word is taken whole, except that a run of digits at its end is tried alone first. "x12"
      // gives the candidates "12" and then "x12", while "5km" gives only "5km".
      const bool digits = IsAcDigit(c);
      while (start > windowStart && IsAcWordChar(text.At(start - 1)) && (!digits || IsAcDigit(text.At(start - 1)))) --start;
    }
    if (pos.Offset - start > limit) break;
    candidate = text.Text(start, pos.Offset);
    // Entries written with a straight apostrophe must match curly ones in the text. The swap is
    // one character for one, so lengths still serve as paragraph offsets.
    for (char& ch : candidate)
      if (uint8_t(ch) == 96 || uint8_t(ch) == 145 || uint8_t(ch) == 146) ch = '\'';
    // Only this candidate is dropped; a longer one that begins further left may still match.
    if (EndsAnException(options, candidate)) continue;
    TMatch found;
    Lookup(options, candidate, found);
    int32_t end = pos.Offset;
    // The whole candidate goes first, so that an entry ending in a sign, such as "(c)", can match.
    // Failing that, the last character is taken as the separator just typed: "teh " is looked up
    // as "teh" and the match ends one place before pos.
    if (found.Index < 0 && !IsAcWordChar(uint8_t(candidate.back())) && candidate.size() > 1) {
      Lookup(options, std::string_view(candidate).substr(0, candidate.size() - 1), found);
      end = pos.Offset - 1;
      // A match that needs the dropped character to end it must end in a letter or digit.
      if (found.Index >= 0 && (!IsAcWordChar(uint8_t(found.Typed.back())) || EndsAnException(options, found.Typed)))
        found.Index = -1;
    }
    if (found.Index >= 0 && (found.Length > best.Length || (found.Length == best.Length && found.Exact && !best.Exact))) {
      best = found;
      bestEnd = end;
    }
  }
  if (best.Index < 0) return false;
  const TReplaceText_Pair pair = options.GetReplacePair(best.Index);
  // A run records its answers under the entry's own text, so a rejected entry is skipped here
  // whatever case it was typed in, and the user is not asked again.
  for (const auto& [decided, value] : options.RunDecisions)
    if (decided == pair.Text && value != 1) return false;

  std::u16string replacement = pair.Replacement;
  for (size_t at = replacement.find(u"^s^"); at != std::u16string::npos; at = replacement.find(u"^s^", at))
    replacement.replace(at, 3, 1, u'\u00A0');
  // The marker "^^" shows where the raised tail begins. "1^^st" gives mark 1 and the text "1st";
  // the marker itself must go before the text is compared or inserted.
  const size_t mark = replacement.find(u"^^");
  if (mark != std::u16string::npos) replacement.erase(mark, 2);
  // Carries the typed case over: "Teh" gives "The" and "TEH" gives "THE". An entry whose
  // replacement equals its own text exists to impose that spelling, so the typed case is not
  // carried: with "km" listed for "km", "KM" becomes "km". Raised entries keep their case too.
  if (!best.Exact && AcWide(pair.Text) != replacement && mark == std::u16string::npos && !replacement.empty()) {
    const std::u16string typed = AcWide(best.Typed);
    const auto upper = [](char16_t c) { return c < 256 ? char16_t(UpperChar(uint8_t(c))) : c; };
    if (AcAllUpper(best.Typed) && best.Typed.size() > 1) {
      for (char16_t& c : replacement) c = upper(c);
    } else if (IsAcUpper(uint8_t(best.Typed[0]))) {
      replacement[0] = upper(replacement[0]);
    }
  }
  // RuleQuotes looks at the place just typed, not through a replacement, so apostrophes inside one
  // have to be curled here.
  if (options.AllowQuotes) std::replace(replacement.begin(), replacement.end(), u'\'', u'\u2019');
  const int32_t rangeStart = bestEnd - best.Length;
  if (LeftAlone(doc, pos.Par, rangeStart)) return false;
  // Read from the paragraph again, since best.Typed has its apostrophes straightened and would
  // hide a difference in them.
  const std::u16string current = AcWide(text.Text(rangeStart, bestEnd));
  GReport.EntryIndex = best.Index;
  GReport.Matched = current;
  GReport.Replacement = replacement;
  GReport.Start = rangeStart;
  GReport.End = bestEnd;
  GReport.Word = best.Typed;
  GReport.Superscript = mark != std::u16string::npos;
  bool changed = false;
  int32_t change = 0;
  if (current != replacement) {
    Replace(doc, pos.Par, rangeStart, bestEnd, replacement);
    // With "(c)" replaced by a single sign the change is 1 - 3 = -2, and pos moves from 4 to 2.
    change = int32_t(replacement.size()) - best.Length;
    pos.Offset += change;
    changed = true;
  }
  // The raised tail of an entry such as "1^^st" applies even when the letters are already right.
  if (mark != std::u16string::npos && mark > 0 && mark < replacement.size()) {
    // A blank at the end of the replacement is not raised, or the text typed behind it could go on
    // in superscript.
    int32_t superEnd = rangeStart + int32_t(replacement.size());
    const char16_t last = replacement.back();
    if (last == u' ' || last == u'\u00A0') --superEnd;
    const int32_t superStart = rangeStart + int32_t(mark);
    // Without this test an entry already in place would count as changed on every pass, and a run
    // would propose it again.
    if (superEnd > superStart && CharFormatAtOffset(doc.Par(pos.Par), superStart)[CharValue::Script] != 1) {
      Superscript(doc, pos.Par, superStart, superEnd);
      changed = true;
    }
  }
  if (changed) NoteChange(doc, callFlags, pos.Par, rangeStart, bestEnd + change);
  return changed;
}

// --- rules 1 to 3: capitals ---

bool NotForCorrection(TAutocorrectLangOptions& options, int32_t language, const std::string& word) {
  // A word on the exception list or one the speller knows is right as typed. The list is asked
  // first, so the speller is spared for listed words.
  return options.InOtherEx(word) || (GServices && GServices->SpellerAccepts(language, word));
}

void InvertCase(TDoc& doc, int32_t par, int32_t start, int32_t end, uint8_t mode) {
  TDocRange range;
  MakeDocRange(par, start, par, end, range);
  UpdateTypingFormat(doc, range.Start, true);
  ConvertText(doc, &range, 0, mode);
}

// Turns "THe" into "The" by inverting the second letter alone. The word needs at least three
// characters and neither digits nor capitals after the second. "CDs" has the same shape, so only
// the exceptions or the speller keep it.
bool RuleTwoCaps(TDoc& doc, const TDocPos& pos, TAutocorrectLangOptions& options, int32_t language, int32_t callFlags) {
  const TAcText text(doc, pos.Par);
  const TAcWordSpan span = WordBefore(text, pos.Offset);
  if (span.Length() <= 2 || !IsAcUpper(text.At(span.Start)) || !IsAcUpper(text.At(span.Start + 1))) return false;
  for (int32_t i = span.Start + 2; i < span.End; ++i)
    if (IsAcDigit(text.At(i)) || IsAcUpper(text.At(i))) return false;
  const std::string word = text.Text(span.Start, span.End);
  // Capitals with a small ending can also be an ordinal in some languages, and such a word is left
  // alone.
  if (options.MatchOrdinal(word, TWordFragment{TDocPos{pos.Par, span.Start, 0, 0}, span.Length()}).Length > 0) return false;
  if (NotForCorrection(options, language, word) || LeftAlone(doc, pos.Par, span.Start)) return false;
  InvertCase(doc, pos.Par, span.Start + 1, span.Start + 2, ConvertMode::InvertCase);
  NoteChange(doc, callFlags, pos.Par, span.Start, span.End);
  GReport.Word = word;
  return true;
}

bool RuleCapsLock(TDoc& doc, const TDocPos& pos, TAutocorrectLangOptions& options, int32_t language, int32_t callFlags) {
  // While typing, the key state must confirm the mistake. A run over existing text cannot know how
  // it was typed and goes by the shape of the word.
  if ((callFlags & AutoCorrectCall::Typing) && !(GServices && GServices->CapsLockOn())) return false;
  const TAcText text(doc, pos.Par);
  const TAcWordSpan span = WordBefore(text, pos.Offset);
  if (span.Length() <= 1 || !IsLower(text.At(span.Start))) return false;
  for (int32_t i = span.Start + 1; i < span.End; ++i)
    if (!IsAcUpper(text.At(i))) return false;
  const std::string word = text.Text(span.Start, span.End);
  if (NotForCorrection(options, language, word) || LeftAlone(doc, pos.Par, span.Start)) return false;
  // Inverting every letter mends the word in one step: "hELLO" becomes "Hello".
  InvertCase(doc, pos.Par, span.Start, span.End, ConvertMode::InvertCase);
  NoteChange(doc, callFlags, pos.Par, span.Start, span.End);
  GReport.Word = word;
  // The key goes off only after the correction, so that the next word does not come out the same
  // way.
  if ((callFlags & AutoCorrectCall::Typing) && GServices) GServices->SwitchCapsLockOff();
  return true;
}

// Keeps the sentence exceptions the word walker reads in step with the language's list; the
// comparison allocates nothing while the list is unchanged.
void SyncSentenceExceptions(const TAutocorrectLangOptions& options) {
  // One slot for each primary language number, 0 to 1023. Each slot holds the list last handed
  // over.
  static std::array<std::vector<std::string>, 1024> synced;
  static std::array<bool, 1024> done{};
  const size_t slot = size_t(options.LangId & 0x3FF);
  // The flag is needed besides the comparison: an empty list equals a fresh slot, yet it still has
  // to be installed once.
  if (done[slot] && synced[slot] == options.CapSentEx) return;
  done[slot] = true;
  synced[slot] = options.CapSentEx;
  InstalledCapitalExceptions().SetList(options.LangId, options.CapSentEx);
}

// Takes a word span rather than a position because AutoCorrectOnKey calls it after the other
// rules, for a word it found before them. One capital anywhere in the word is enough to leave it
// alone.
bool RuleSentenceCap(TDoc& doc, const TAcWordSpan& span, int32_t par, TAutocorrectLangOptions& options, int32_t callFlags) {
  const TAcText text(doc, par);
  if (span.Length() <= 0 || !IsLetterChar(text.At(span.Start))) return false;
  for (int32_t i = span.Start; i < span.End; ++i)
    if (IsAcUpper(text.At(i))) return false;
  const std::string word = text.Text(span.Start, span.End);
  TSpellRange range;
  range.Pos = TDocPos{par, span.Start, 0, 0};
  range.Length = span.Length();
  if (IsLetterOrNumberWord(doc, range, word)) return false;
  if (options.InOtherEx(word) || LeftAlone(doc, par, span.Start)) return false;
  const TSpellRange url = GetUrlAt(doc, range.Pos);
  // An address longer than the word means that the word is only a part of it, and a capital would
  // alter the address.
  if (url.Length > span.Length()) return false;
  // Must come before IsSentenceStart, which reads the installed exceptions; a stale list could
  // take the dot of an abbreviation for the end of a sentence.
  SyncSentenceExceptions(options);
  if (!IsSentenceStart(doc, range.Pos)) return false;
  InvertCase(doc, par, span.Start, span.Start + 1, ConvertMode::UpperCase);
  NoteChange(doc, callFlags, par, span.Start, span.End);
  GReport.Word = word;
  return true;
}

// --- rule 4: quotes ---

void InsertSpace(TDoc& doc, int32_t par, int32_t offset, bool noBreak) {
  const TDocPos at{par, offset, 0, 0};
  UpdateTypingFormat(doc, at, true);
  ReplaceRange(doc, at, at, 0, std::u16string(1, noBreak ? u'\u00A0' : u' '));
}

// Handles two cases: an apostrophe standing before the word just finished, and a straight quote
// just typed at pos - 1. The first returns at once, so one call changes at most one quote.
bool RuleQuotes(TDoc& doc, TDocPos& pos, TAutocorrectLangOptions& options, int32_t language, uint16_t flags,
                int32_t callFlags) {
  if (!options.AllowQuotes) return false;
  const TAcText text(doc, pos.Par);
  // An elided year or "'em": the apostrophe in front of the word.
  const TAcWordSpan span = WordBefore(text, pos.Offset);
  // When "'98 " is typed, the apostrophe may already have become an opening quote (145); once the
  // word ends it is set right to 146. A closing quote directly behind the word, as in '98', shows
  // that the number is quoted, and then nothing changes here.
  if (span.Length() > 0 && span.End >= pos.Offset - 1 && (text.At(span.Start - 1) == 39 || text.At(span.Start - 1) == 145) &&
      text.At(span.End) != 39 && text.At(span.End) != 146) {
    const std::string word = text.Text(span.Start, span.End);
    const bool number = std::all_of(word.begin(), word.end(), [](char c) { return IsAcDigit(uint8_t(c)); });
    if (number || ((language & 0x3FF) == AcEnglishLang && EqualIgnoringCase(word, "em"))) {
      Replace(doc, pos.Par, span.Start - 1, span.Start, u"\u2019");
      NoteChange(doc, callFlags, pos.Par, span.Start - 1, span.Start);
      GReport.QuoteFrom = text.At(span.Start - 1);
      GReport.QuoteTo = 146;
      return true;
    }
  }
  const int32_t q = pos.Offset - 1;
  const uint8_t typed = text.At(q);
  if (typed != 34 && typed != 39) return false;
  const auto& style = StyleQuotes[options.Quotes & 3];
  const uint8_t before = text.At(q - 1);
  bool closing = false;
  // In French a quote may follow an elided article directly, as in l'"ami": it opens there,
  // although a visible character stands before it.
  if ((language & 0x3FF) == FrenchLang && (before == 39 || before == 145 || before == 146)) {
    closing = false;
  } else if (q > 0 && before >= 32 && !IsAcBlank(before) && before != '(' && before != '[' && before != '{' &&
             !options.IsOpeningQuoteChar(before)) {
    closing = true;
  } else if (before == typed) {
    closing = true;
  } else if (typed == 39) {
    // After a blank or an opening sign a single quote can still close: the scan goes back to the
    // nearest curly single quote, and if that is an opening one still waiting, this one closes it.
    for (int32_t i = q - 1; i >= 0; --i) {
      if (text.At(i) == 146) break;
      if (text.At(i) == 145) {
        closing = true;
        break;
      }
    }
  }
  // The index is 0 or 1 for double quotes and 2 or 3 for single ones, with the odd number closing.
  // A closing double quote in style 1 is entry 1, code 187.
  const uint8_t quote = style[size_t((typed == 39 ? 2 : 0) + (closing ? 1 : 0))];
  GReport.QuoteFrom = typed;
  GReport.QuoteTo = quote;
  Replace(doc, pos.Par, q, q + 1, AcWide(std::string(1, char(quote))));
  NoteChange(doc, callFlags, pos.Par, q, q + 1);
  if (flags & AutoCorrectOption::SmartSpaces) {
    // The spacing tables are read at the quote of the same role: in style 3 » opens and « closes,
    // in style 2 “ closes.
    const uint8_t tested = (options.Quotes & 3) == 0 || (options.Quotes & 3) == 2 ? (closing ? 148 : 147)
                                                                                 : (closing ? 187 : 171);
    // A 0 in the separator table asks for a space. Behind an opening quote it goes in at q + 1 and
    // pos moves past it; before a closing one it goes in at q and pushes the quote right. Single
    // quotes get none.
    if (!closing && options.SepL[tested] == 0 && typed == 34 && !IsAcBlank(text.At(q + 1))) {
      InsertSpace(doc, pos.Par, q + 1, options.NonbrSpcs);
      pos.Offset = q + 2;
    } else if (closing && options.SepR[tested] == 0 && typed == 34 && !IsAcBlank(before)) {
      InsertSpace(doc, pos.Par, q, options.NonbrSpcs);
      ++pos.Offset;
    }
  }
  return true;
}

// --- rules 5 to 7: spaces ---

bool IsSentenceEndChar(uint8_t c) { return c == '.' || c == '!' || c == '?'; }
// The punctuation whose spacing the rules manage: the signs that end or split sentences and the
// closing brackets. Symbols such as "=", "#", "(" or "-" keep the spaces the user typed, and the
// quotes take theirs when they turn typographic, by the role the style gives them.
bool IsPunctuation(uint8_t c) { return c == 133 || (c < 128 && c != 0 && std::strchr("!?:;.,)]}", c) != nullptr); }

// Removes spaces in two situations: those between a word and a sign that must stand tight against
// it, and surplus ones in a row.
bool RuleSpareSpaces(TDoc& doc, TDocPos& pos, TAutocorrectLangOptions& options, int32_t callFlags) {
  const TAcText text(doc, pos.Par);
  const uint8_t typed = text.At(pos.Offset - 1);
  // In SepR, 1 means that the sign takes no space before it and 0 that it wants one; the next
  // rules read the same table for the 0.
  if (IsPunctuation(typed) && options.SepR[typed] == 1) {
    int32_t start = pos.Offset - 1;
    while (start > 0 && (text.At(start - 1) == ' ' || text.At(start - 1) == 9)) --start;
    if (start == pos.Offset - 1 || start == 0) return false;
    // Only a word or a quote pulls the sign towards it. Behind other signs the space may be meant
    // and stays.
    if (!IsAcWordChar(text.At(start - 1)) && !IsQuoteChar(text.At(start - 1))) return false;
    DeleteRange(doc, TDocPos{pos.Par, start, 0, 0}, TDocPos{pos.Par, pos.Offset - 1, 0, 0}, 0, nullptr);
    // In "word  ," with pos 7, start is 4: offsets 4 and 5 go, the comma lands at 4 and pos
    // becomes 5.
    pos.Offset = start + 1;
    NoteChange(doc, callFlags, pos.Par, start, start);
    return true;
  }
  if (typed != ' ') return false;
  int32_t start = pos.Offset - 1;
  while (start > 0 && text.At(start - 1) == ' ') --start;
  const int32_t run = pos.Offset - start;
  // Spaces that reach the start of the paragraph are an indent the user typed, not a slip.
  if (run < 2 || start == 0) return false;
  const uint8_t left = text.At(start - 1);
  // After a sentence two spaces may stay if the language's set allows it. "end.   " with pos 7 has
  // start 4 and a run of 3, so one space goes and pos becomes 6.
  const int32_t keep = IsSentenceEndChar(left) && options.TwoSentSpcs ? 2 : 1;
  if (run <= keep) return false;
  DeleteRange(doc, TDocPos{pos.Par, start + keep, 0, 0}, TDocPos{pos.Par, pos.Offset, 0, 0}, 0, nullptr);
  pos.Offset = start + keep;
  NoteChange(doc, callFlags, pos.Par, start, start + keep);
  return true;
}

bool RuleMissingSpaces(TDoc& doc, TDocPos& pos, TAutocorrectLangOptions& options, int32_t callFlags) {
  const TAcText text(doc, pos.Par);
  const int32_t q = pos.Offset - 1;
  const uint8_t typed = text.At(q);
  if (!IsPunctuation(typed) || IsAcApostrophe(typed)) return false;
  const uint8_t before = text.At(q - 1);
  // Numbers such as 1,5 or 12:30 keep their punctuation tight.
  if (IsAcDigit(before) && (typed == '.' || typed == ',' || typed == ':')) return false;
  // A word character must touch the sign, so a space already there is not doubled. "oui!" with pos
  // 4 becomes "oui !" with pos 5 where the table asks for the space.
  if (options.SepR[typed] != 0 || !IsAcWordChar(before)) return false;
  InsertSpace(doc, pos.Par, q, options.NonbrSpcs);
  ++pos.Offset;
  NoteChange(doc, callFlags, pos.Par, q, q + 2);
  return true;
}

// Swaps the space before a closing sign for a no-break one, so that the sign cannot wrap to the
// next line alone. One character replaces one, so pos stays; a space that is already no-break
// fails the first test and is not touched again.
bool RuleNoBreakSpace(TDoc& doc, TDocPos& pos, TAutocorrectLangOptions& options, int32_t callFlags) {
  if (!options.NonbrSpcs) return false;
  const TAcText text(doc, pos.Par);
  const int32_t q = pos.Offset - 1;
  const uint8_t typed = text.At(q);
  if (text.At(q - 1) != ' ') return false;
  const uint8_t beforeSpace = text.At(q - 2);
  // At the start of the paragraph, or behind an opening sign, the space belongs to what follows
  // and must not be bound.
  if (options.IsOpeningChar(beforeSpace) || beforeSpace == 0 || options.IsOpeningChar(typed)) return false;
  if (typed == '(' || typed == '[' || typed == '{') return false;
  const bool closing = options.IsClosingQuoteChar(typed) || typed == ')' || typed == ']' || typed == '}';
  const bool spacedBefore = IsPunctuation(typed) && options.SepR[typed] == 0;
  if (!closing && !spacedBefore) return false;
  Replace(doc, pos.Par, q - 1, q, u"\u00A0");
  NoteChange(doc, callFlags, pos.Par, q - 1, q);
  return true;
}

// --- rule 8: ordinals ---

bool RuleOrdinal(TDoc& doc, const TDocPos& pos, TAutocorrectLangOptions& options, int32_t callFlags) {
  const TAcText text(doc, pos.Par);
  const TAcWordSpan span = WordBefore(text, pos.Offset);
  // Only words that begin with a digit are asked about; MatchOrdinal then names the part to raise,
  // such as the "st" of "1st".
  if (span.Length() < 2 || !IsAcDigit(text.At(span.Start))) return false;
  const std::string word = text.Text(span.Start, span.End);
  const TWordFragment raise = options.MatchOrdinal(word, TWordFragment{TDocPos{pos.Par, span.Start, 0, 0}, span.Length()});
  if (raise.Length <= 0 || InSymbolFont(doc, pos.Par, span.Start)) return false;
  const TCharFormat at = CharFormatAtOffset(doc.Par(pos.Par), raise.Pos.Offset);
  // Text already raised counts as done, so a repeated pass reports no change.
  if (at[CharValue::Script] == 1) return false;
  Superscript(doc, pos.Par, raise.Pos.Offset, raise.Pos.Offset + raise.Length);
  NoteChange(doc, callFlags, pos.Par, raise.Pos.Offset, raise.Pos.Offset + raise.Length);
  GReport.Word = word;
  return true;
}

// --- rule 9: fractions ---

bool IsFractionNeighbour(uint8_t c) {
  return c == 0 || IsAcBlank(c) || IsQuoteChar(c) || c == '(' || c == '[' || c == '{' || c == ')' || c == ',' ||
         c == ']' || c == '}' || c == 9;
}

// Formats digits around a slash and leaves the characters as typed, so offsets hold throughout. In
// "1/2 " with pos 4, end is 3, start 0 and over 1: offset 0 is raised, 1 made italic and 2
// lowered.
bool RuleFraction(TDoc& doc, const TDocPos& pos, TAutocorrectLangOptions& options, int32_t callFlags) {
  const TAcText text(doc, pos.Par);
  int32_t end = pos.Offset - 1;
  int32_t start = end;
  while (start > 0 && (IsAcDigit(text.At(start - 1)) || text.At(start - 1) == '/')) --start;
  if (start >= end) return false;
  const std::string word = text.Text(start, end);
  const size_t slash = word.find('/');
  // Exactly one slash with digits on both sides makes a fraction; "1/2/3" may be a date and is
  // left.
  if (slash == std::string::npos || slash == 0 || slash + 1 >= word.size() || word.find('/', slash + 1) != std::string::npos)
    return false;
  if (word.substr(0, slash) == "0" || options.InOtherEx(word) || InSymbolFont(doc, pos.Par, start)) return false;
  const uint8_t before = text.At(start - 1);
  // Closing signs and commas may follow a fraction but not come right before it, just as opening
  // brackets, tested next, may only come before.
  if (start > 0 && (!IsFractionNeighbour(before) || before == ')' || before == ',' || before == ']' || before == '}'))
    return false;
  if (!IsFractionNeighbour(text.At(end)) || text.At(end) == '(' || text.At(end) == '[' || text.At(end) == '{') return false;
  const int32_t over = start + int32_t(slash);
  if (CharFormatAtOffset(doc.Par(pos.Par), start)[CharValue::Script] == 1) return false;
  Superscript(doc, pos.Par, start, over);
  TCharFormat italic = UndefCharFormat();
  italic[CharValue::Italic] = 1;
  SetCharFormat(doc, pos.Par, over, over + 1, italic);
  TCharFormat subscript = UndefCharFormat();
  subscript[CharValue::Script] = 2;
  SetCharFormat(doc, pos.Par, over + 1, end, subscript);
  NoteChange(doc, callFlags, pos.Par, start, end);
  GReport.Word = word;
  return true;
}

// --- rule 10: Internet addresses ---

bool StartsWithIgnoringCase(std::string_view text, std::string_view start) {
  return text.size() >= start.size() && EqualIgnoringCase(text.substr(0, start.size()), start);
}

std::string HyperlinkTarget(const std::string& address) {
  if (StartsWithIgnoringCase(address, "www.")) return "http://" + address;
  if (address.find("://") != std::string::npos || address.find('@') != std::string::npos ||
      StartsWithIgnoringCase(address, "mailto:"))
    return address;
  for (const char* scheme : {"ftp", "http", "https", "gopher", "mailto", "news", "nntp", "telnet", "wais", "file",
                             "prospero"})
    if (StartsWithIgnoringCase(address, std::string(scheme) + ".")) return address;
  return "http://" + address;
}

bool RuleHyperlink(TDoc& doc, const TDocPos& pos, TAutocorrectLangOptions& options, int32_t callFlags) {
  const TAcText text(doc, pos.Par);
  int32_t end = pos.Offset;
  while (end > 0 && (IsAcBlank(text.At(end - 1)) || text.At(end - 1) == 9)) --end;
  if (end <= 0) return false;
  const TSpellRange url = GetUrlAt(doc, TDocPos{pos.Par, end - 1, 0, 0});
  if (url.Length <= 0 || url.Pos.Par != pos.Par) return false;
  const std::string address = text.Text(url.Pos.Offset, url.Pos.Offset + url.Length);
  if (address.empty() || options.InOtherEx(address) || InSymbolFont(doc, pos.Par, url.Pos.Offset)) return false;
  // The lines of a table of contents are made by its field, so an address in one is not turned
  // into a link.
  if (doc.FieldIndex().FindFieldAt(url.Pos, nullptr, {}, FieldTypeCode::Toc)) return false;
  TDocRange range;
  MakeDocRange(pos.Par, url.Pos.Offset, pos.Par, url.Pos.Offset + url.Length, range);
  // The hyperlink functions work on the document's selection, which has to be borrowed for the
  // address. Every way out from here must clear it and put the caret back.
  const TDocPos caret = doc.Caret();
  doc.Selection().SetRange(range.Start.Par, range.Start.Offset, range.Finish.Par, range.Finish.Offset);
  TDocRange existing;
  // An address that is a link already is not wrapped in a second field.
  if (GetHyperlinkAtSelection(doc, &existing, FieldTypeCode::Hyperlink)) {
    doc.Selection().Clear();
    doc.Caret() = caret;
    return false;
  }
  InsertHyperlink(doc, BuildHyperlinkInstruction(HyperlinkTarget(address), {}, {}), {});
  doc.Selection().Clear();
  doc.Caret() = caret;
  NoteChange(doc, callFlags, pos.Par, range.Start.Offset, range.Finish.Offset);
  GReport.Word = address;
  return true;
}

// The rules that reshape paragraphs and the language's own rules.
bool RunFormatRule(TDoc& doc, TDocPos& pos, TAutocorrectLangOptions& options, int32_t rule, int32_t callFlags) {
  const bool typing = (callFlags & AutoCorrectCall::Typing) != 0;
  TAutoFormatResult result;
  bool done = false;
  switch (rule) {
    case AutoCorrectRule::AutoList: {
      const int32_t before = doc.Par(pos.Par).Length();
      done = AutoFormatList(doc, pos, typing, result);
      // When a typed "1. " becomes a list number the paragraph loses those three characters and
      // the shift is -3. AutoCorrectOnKey adds it to the start of the word it found beforehand.
      if (done) GStartShift += doc.Par(pos.Par).Length() - before;
      break;
    }
    case AutoCorrectRule::TypedTable:
      done = AutoFormatTable(doc, pos, typing, result);
      GParReplaced = GParReplaced || done;
      break;
    case AutoCorrectRule::HyphenLine:
      done = AutoFormatHyphenLine(doc, pos, result);
      GParReplaced = GParReplaced || done;
      break;
    default:
      // The switch in the language's set is asked first, so a rule that is off never looks at the
      // text.
      done = LanguageRuleApplies(options, rule) && AutoFormatLanguageRule(doc, pos, options, rule, result);
      break;
  }
  if (!done) return false;
  GTableMade = GTableMade || result.TableMade;
  GReport.Word = result.Word;
  NoteChange(doc, callFlags, pos.Par, result.ChangeStart, result.ChangeEnd);
  return true;
}

uint32_t RuleBitsOfOptions(uint16_t flags) {
  // Quotes are let through whatever the flags say, because each language decides on them itself:
  // RuleQuotes returns at once when AllowQuotes is off.
  uint32_t bits = 1u << AutoCorrectRule::Quotes;
  if (flags & AutoCorrectOption::ReplaceText) bits |= 1u << AutoCorrectRule::Replace;
  if (flags & AutoCorrectOption::TwoInitialCaps) bits |= 1u << AutoCorrectRule::TwoInitialCaps;
  if (flags & AutoCorrectOption::CapsLock) bits |= 1u << AutoCorrectRule::CapsLock;
  if (flags & AutoCorrectOption::SentenceCaps) bits |= 1u << AutoCorrectRule::SentenceCap;
  if (flags & AutoCorrectOption::SmartSpaces)
    bits |= (1u << AutoCorrectRule::SpareSpaces) | (1u << AutoCorrectRule::MissingSpaces) | (1u << AutoCorrectRule::NoBreakSpace);
  if (flags & AutoCorrectOption::Ordinals) bits |= 1u << AutoCorrectRule::Ordinal;
  if (flags & AutoCorrectOption::Fractions) bits |= 1u << AutoCorrectRule::Fraction;
  if (flags & AutoCorrectOption::Hyperlinks) bits |= 1u << AutoCorrectRule::Hyperlink;
  if (flags & AutoCorrectOption::AutoLists) bits |= 1u << AutoCorrectRule::AutoList;
  if (flags & AutoCorrectOption::TypedTables) bits |= 1u << AutoCorrectRule::TypedTable;
  if (flags & AutoCorrectOption::HyphenLines) bits |= 1u << AutoCorrectRule::HyphenLine;
  // The language's own rules have switches of their own in its set.
  for (int32_t rule = AutoCorrectRule::LanguageFirst; rule <= AutoCorrectRule::LanguageLast; ++rule) bits |= 1u << rule;
  return bits;
}

int32_t LanguageAt(TDoc& doc) {
  // The typing format speaks for text about to be typed; a value of 0 or less means that it names
  // no language, and the document's default steps in.
  const int32_t language = doc.TypingFormats().Typing[CharValue::Language];
  return language > 0 ? language : doc.DefaultLanguage();
}

}  // namespace

void SetAutoCorrectServices(IAutoCorrectServices* services) { GServices = services; }
IAutoCorrectServices* AutoCorrectServices() { return GServices; }
const TAutoCorrectReport& LastAutoCorrectReport() { return GReport; }
// Handed out by reference so that a run can write its answers. An index outside the table throws
// std::out_of_range.
uint8_t& AutoCorrectRuleDecision(int32_t rule) { return GDecisions.at(size_t(rule)); }

// Letters and digits are no triggers, so ordinary typing stops at this test before an operation is
// started. Codes from 128 up are listed one by one.
bool IsAutoCorrectTrigger(uint8_t ch) {
  if (ch == 39 || (ch >= 2 && ch <= 15) || ch == 17 || (ch >= 19 && ch <= 21) || ch == ' ') return true;
  if (ch < 128) return std::string_view("!\"#$%()*+,-./:;<=>?@[\\]^_{|}~").find(char(ch)) != std::string_view::npos;
  for (uint8_t c : {128, 130, 132, 133, 147, 148, 153, 169, 171, 174, 187})
    if (ch == c) return true;
  return false;
}

// Tries the rules of the mask in rising order, each on the text and position the one before left
// behind. It answers whether any of them changed something.
bool RunAutoCorrect(TDoc& doc, TDocPos& pos, uint32_t ruleMask, int32_t language, int32_t callFlags) {
  if (!GServices || pos.Par < 0 || pos.Par >= doc.ParCount()) return false;
  TAutocorrectLangOptions* options = GServices->LangOptions(language);
  if (!options) return false;
  const uint16_t flags = GServices->OptionFlags();
  GReport.Rule = -1;
  GReport.EntryIndex = -1;
  GReport.Word.clear();
  GReport.Superscript = false;
  GReport.QuoteFrom = GReport.QuoteTo = 0;
  GTableMade = false;
  GStartShift = 0;
  GParReplaced = false;
  bool changed = false;
  for (int32_t rule = 0; rule < AutoCorrectRule::Count; ++rule) {
    if (!(ruleMask & (1u << rule)) || !ChangeAllowed(rule)) continue;
    // A rule may have shortened the paragraph, so the position is brought back before the
    // paragraph end each time.
    pos.Offset = std::clamp(pos.Offset, 0, std::max(doc.Par(pos.Par).Length() - 1, 0));
    bool done = false;
    switch (rule) {
      case AutoCorrectRule::Replace:
        done = RuleReplace(doc, pos, *options, callFlags);
        break;
      case AutoCorrectRule::TwoInitialCaps:
        done = RuleTwoCaps(doc, pos, *options, language, callFlags);
        break;
      case AutoCorrectRule::CapsLock:
        done = RuleCapsLock(doc, pos, *options, language, callFlags);
        break;
      case AutoCorrectRule::SentenceCap: {
        const TAcText text(doc, pos.Par);
        // The word is found again here, because an earlier rule may have moved the position or
        // replaced the word.
        done = RuleSentenceCap(doc, WordBefore(text, pos.Offset), pos.Par, *options, callFlags);
        break;
      }
      case AutoCorrectRule::Quotes:
        done = RuleQuotes(doc, pos, *options, language, flags, callFlags);
        break;
      case AutoCorrectRule::SpareSpaces:
        done = RuleSpareSpaces(doc, pos, *options, callFlags);
        break;
      case AutoCorrectRule::MissingSpaces:
        done = RuleMissingSpaces(doc, pos, *options, callFlags);
        break;
      case AutoCorrectRule::NoBreakSpace:
        done = RuleNoBreakSpace(doc, pos, *options, callFlags);
        break;
      case AutoCorrectRule::Ordinal:
        done = RuleOrdinal(doc, pos, *options, callFlags);
        break;
      case AutoCorrectRule::Fraction:
        done = RuleFraction(doc, pos, *options, callFlags);
        break;
      case AutoCorrectRule::Hyperlink:
        done = RuleHyperlink(doc, pos, *options, callFlags);
        break;
      default:
        done = RunFormatRule(doc, pos, *options, rule, callFlags);
        break;
    }
    // When several rules act in one call, the report names the last of them. A run asks for one
    // rule at a time, so there the name is exact.
    if (done) GReport.Rule = rule;
    changed = changed || done;
  }
  return changed;
}

// Runs the rules behind a typed character, then the sentence capital on its own, and at the end
// restores the typing format and the caret.
void AutoCorrectOnKey(TDoc& doc, uint8_t ch, const TDocPos& at) {
  if (!GServices) return;
  const uint16_t flags = GServices->OptionFlags();
  if (!(flags & AutoCorrectOption::AsYouType) || at.Par < 0 || at.Par >= doc.ParCount()) return;
  const bool wordEnd = ch == 9 || ch == 11 || ch == 12 || ch == 13 || ch == 15 || ch == ' ' || ch == 150 || ch == 151;
  // The two masks differ by 0x400, bit 10, the hyperlink rule. It waits for a character that ends
  // a word, since a dot or a slash may still be inside the address.
  uint32_t mask = wordEnd ? 0x1FF17u : 0x1FB17u;
  // Rules 11, 15 and 16 wait for Enter, when the line they judge is complete.
  if (ch != 13) mask &= ~((1u << 11) | (1u << 15) | (1u << 16));
  mask |= (1u << AutoCorrectRule::SpareSpaces) | (1u << AutoCorrectRule::MissingSpaces) | (1u << AutoCorrectRule::NoBreakSpace);
  mask &= RuleBitsOfOptions(flags);
  // The sentence capital is held back and applied below to the word found before the rules ran,
  // because an inserted space or sign may have moved pos away from it.
  mask &= ~(1u << AutoCorrectRule::SentenceCap);

  TDocPos pos = at;
  // Behind Enter the rules look at the end of the paragraph it has just ended.
  if (ch == 13 && at.Offset == 0 && at.Par > 0) pos = TDocPos{at.Par - 1, std::max(doc.Par(at.Par - 1).Length() - 1, 0), 0, 0};
  const TDocPos caretBefore = doc.Caret();
  const int32_t language = LanguageAt(doc);
  // Must be saved before the rules run, since their replacements change the typing format.
  const TCharFormat kept = doc.TypingFormats().Typing;
  const TAcText before(doc, pos.Par);
  TAcWordSpan word = WordBefore(before, pos.Offset);
  // An address typed so far is left to the hyperlink rule, and its dots start no sentence.
  int32_t blank = pos.Offset;
  while (blank > 0 && !IsAcBlank(before.At(blank - 1)) && before.At(blank - 1) >= 32) --blank;
  const std::string head = before.Text(blank, std::min(pos.Offset, blank + 8));
  const bool address = head.starts_with("www") || head.find("://") != std::string::npos || head.starts_with("mailto:");

  bool changed = RunAutoCorrect(doc, pos, mask, language, AutoCorrectCall::Typing);
  word.Start += GStartShift;
  if ((flags & AutoCorrectOption::SentenceCaps) && word.Length() > 0 && word.Start >= 0 && !GParReplaced && !address &&
      ch != '@' && ChangeAllowed(3)) {
    const TAcText after(doc, pos.Par);
    // A replacement may have changed the length of the word, so its end is measured again from the
    // start.
    int32_t end = word.Start;
    while (IsAcWordChar(after.At(end))) ++end;
    word.End = end;
    if (TAutocorrectLangOptions* options = GServices->LangOptions(language))
      if (RuleSentenceCap(doc, word, pos.Par, *options, 0)) {
        GReport.Rule = AutoCorrectRule::SentenceCap;
        changed = true;
      }
  }
  // With nothing changed the caret and the typing format are left exactly as the keystroke set
  // them.
  if (!changed) return;
  doc.TypingFormats().Typing = kept;
  int32_t caret = pos.Offset;
  if (ch == 11 || ch == 12 || ch == 15) ++caret;
  if (GTableMade) {
    const TDocPos start{pos.Par, 0, 0, 0};
    doc.Caret() = start;
    doc.CurrentPostActions().Caret = start;
  } else if (pos.Par == caretBefore.Par) {
    // Follows pos, which the rules have moved along with their changes, but stays before the
    // paragraph end.
    const TDocPos moved{pos.Par, std::min(caret, doc.Par(pos.Par).Length() - 1), 0, 0};
    doc.Caret() = moved;
    doc.CurrentPostActions().Caret = moved;
  } else {
    // Enter: the caret stays at the start of the new paragraph.
    doc.Caret() = caretBefore;
    doc.CurrentPostActions().Caret = caretBefore;
  }
}

void AutoCorrectAfterKey(TDoc& doc, uint8_t ch, const TDocPos& behind) {
  if (!GServices || !IsAutoCorrectTrigger(ch) || !(GServices->OptionFlags() & AutoCorrectOption::AsYouType)) return;
  TDocPos at = behind;
  doc.PerformOperation(otAutoCorrectOnKey, {&ch, &at});
}

// One rule at one place of existing text, for a run. The language comes from the character before
// the position, not from the typing format, since nothing is being typed.
bool ApplyAutoCorrectRule(TDoc& doc, const TDocPos& at, int32_t rule) {
  if (rule < 0 || rule >= AutoCorrectRule::Count || at.Par < 0 || at.Par >= doc.ParCount()) return false;
  TDocPos pos = at;
  const int32_t offset = std::clamp(at.Offset - 1, 0, std::max(doc.Par(at.Par).Length() - 1, 0));
  int32_t language = CharFormatAtOffset(doc.Par(at.Par), offset)[CharValue::Language];
  if (language <= 0) language = doc.DefaultLanguage();
  const bool changed = RunAutoCorrect(doc, pos, 1u << rule, language, AutoCorrectCall::FromRun);
  // The caret goes back to the place asked for, even if the rule moved its own position: the run
  // walks by offsets of its own.
  doc.CurrentPostActions().Caret = at;
  return changed;
}

void RegisterAutoCorrectBodies() {
  // Slot 0 the typed 8-bit character, slot 1 the position behind it.
  RegisterOperationBody(otAutoCorrectOnKey, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    AutoCorrectOnKey(doc, params.Ref<uint8_t>(0), params.Ref<TDocPos>(1));
  });
  // Slot 0 the position, slot 1 the rule.
  RegisterOperationBody(otApplyAutoCorrectRule, [](TDoc& doc, const TOperationParams& params, TBodyResult& result) {
    // The rule's answer goes back to the dispatcher through Done; the typing body above reports
    // nothing.
    result.Done = ApplyAutoCorrectRule(doc, params.Ref<TDocPos>(0), params.Ref<int32_t>(1));
  });
}

}  // namespace tessarin
