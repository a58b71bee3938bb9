// Automatic hyphenation of the word that does not fit at the end of a line: finding the word,
// asking the language tools for its points, and starting the pass that fills the line again.
#include <algorithm>
#include <string>

#include "document/layout/IHyphenator.h"
#include "document/layout/LineBreaking.h"
#include "document/layout/LineBreakingServices.h"
#include "document/layout/TLineFiller.h"
#include "document/model/ContentTags.h"
#include "document/model/TDoc.h"
#include "document/model/TPar.h"
#include "platform/ILocale.h"

namespace tessarin {

namespace {

// Decides whether a word at the end of a line can be hyphenated and, if so, records what the
// filler needs to lay the line out again. TryHyphenation checks the settings, then walks back from
// the overflow point and lets TryWordAt judge one word per round. A word that qualifies leaves its
// span, its points and its optional hyphens in the filler's fields and sets FHyphenPass. That flag
// carries over to the next TryHyphenation call, which clears it and returns false, so one pass
// cannot start another.
constexpr int32_t PrimaryEnglish = 9;
constexpr int32_t PrimaryFrench = 12;
constexpr int32_t PrimaryItalian = 16;

// The cast matters: where char is signed, codes 145 and 146 would be negative and never match.
bool IsApostrophe(char c) {
  const uint8_t b = uint8_t(c);
  return b == 39 || b == 96 || b == 145 || b == 146;
}

// An English possessive or a dropped g does not take part in the word's hyphenation.
void TrimEnglishEnding(std::string& word) {
  // Cuts only at the end, so offsets from the word's start stay valid: "dog's" becomes "dog",
  // "runnin'" becomes "running" and "dogs'" becomes "dogs".
  const size_t n = word.size();
  if (n >= 2 && IsApostrophe(word[n - 2]) && (word[n - 1] == 'S' || word[n - 1] == 's')) {
    word.resize(n - 2);
  } else if (n >= 1 && IsApostrophe(word[n - 1])) {
    if (n >= 2 && (word[n - 2] == 'N' || word[n - 2] == 'n'))
      word[n - 1] = 'g';
    else
      word.resize(n - 1);
  }
}

}  // namespace

// A label paragraph answers with its owner's index. The stored index is trusted only if the
// document holds this very paragraph there; otherwise a search finds it and stores the corrected
// index.
int32_t TLineFiller::ParIndex() {
  TPar* par = FPar;
  if (par->HasFlag(ParFlag::IsLabel) && par->Owner()) par = par->Owner();
  const int32_t index = par->Index();
  if (index >= 0 && index < FDoc->ParCount() && &FDoc->Par(index) == par) return index;
  for (int32_t i = 0; i < FDoc->ParCount(); ++i) {
    if (&FDoc->Par(i) == par) {
      par->SetIndex(i);
      return i;
    }
  }
  return -1;
}

// Replays the content from the paragraph's start, since language changes are tags between the
// characters. The default applies until the first such tag.
int32_t TLineFiller::LanguageAt(int32_t offset) const {
  int32_t language = DefCharFormat()[CharValue::Language];
  const TMemory& content = FPar->Content();
  const uint8_t* d = content.Data();
  const int32_t n = content.Count();
  int32_t chars = 0;
  for (int32_t i = 0; i < n && chars <= offset;) {
    if (d[i] != 0) {
      // The cap stops the count just past the wanted character. For offset 3 at most four
      // characters are taken, so a language tag after the fourth has no effect.
      const int32_t run = std::min(StrLenMax(d + i, n - i), offset + 1 - chars);
      chars += run;
      i += run;
      continue;
    }
    if (n - i < TagSize) break;
    const uint8_t kind = TagKind(d + i);
    if (kind == CharValue::Language) language = TagValue(d + i);
    else if (IsCharKind(kind)) ++chars;
    i += TagSize;
  }
  return language;
}

bool TLineFiller::TryHyphenation() {
  if (FRemeasuring) return false;
  if (FHyphenPass) {
    FHyphenPass = false;  // the pass ends; the line ends at its last hyphenation item
    return false;
  }
  if (FPar->Format()[ParValue::NoHyphenation] != 0) return false;
  const THyphenationSettings& settings = FDoc->Hyphenation();
  if (!settings.Automatic && !FManualLine) return false;
  // Without the language tools' hyphenator no word has hyphenation points: it stays whole.
  if (!InstalledHyphenator()) return false;
  // Counts the unbroken run of automatically hyphenated lines directly above; a limit of 0 means
  // no limit.
  if (settings.ConsecutiveLimit != 0) {
    int32_t hyphenated = 0;
    const std::vector<TLine*>& lines = FPar->Lines();
    for (int32_t k = FLine->IndexInPar - 1; k >= 0 && lines[size_t(k)]->HasFlag(LineFlag::AutoHyphen); --k) ++hyphenated;
    if (hyphenated >= settings.ConsecutiveLimit) return false;
  }
  const int32_t endPos = FLine->PlainOffset + FCount;
  const int32_t breakPos = FLine->PlainOffset + std::max(0, FBreakCount);
  const uint8_t* plain = FPar->Plain().Data();
  int32_t pos = endPos;
  // Each round tries the word before the last one; positions only move back.
  for (int32_t round = 0; round < 64; ++round) {
    int32_t wordStart = pos;
    if (TryWordAt(pos, endPos, breakPos, wordStart)) return true;
    // In manual mode only the word at the overflow point is considered.
    if (FManual) return false;
    if (!(wordStart > breakPos && wordStart < pos + 1 && IsWordSeparatorCode(plain[wordStart - 1]))) return false;
    int32_t back = wordStart;
    while (back > breakPos && IsWordSeparatorCode(plain[back - 1])) --back;
    // The next round must start after the break point and before the current position, or the
    // search ends.
    if (back <= breakPos || back >= pos) return false;
    pos = back;
  }
  return false;
}

bool TLineFiller::TryWordAt(int32_t pos, int32_t endPos, int32_t breakPos, int32_t& wordStart) {
  const int32_t par = ParIndex();
  if (par < 0) return false;
  // The low ten bits hold the primary language, so 1033 and 2057 both give 9.
  const int32_t primary = LanguageAt(pos) & 0x3FF;
  const bool apostrophes = primary == PrimaryFrench || primary == PrimaryItalian;
  TDocPos at;
  MakeDocPos(par, pos, at);
  IWordQueries& words = LayoutWords();
  const TDocRange word = words.GetWordAt(*FDoc, at, apostrophes);
  if (word.Start.Par != par || word.Finish.Par != par) return false;
  const int32_t ws = word.Start.Offset;
  const int32_t we = word.Finish.Offset;
  // Set before the checks below so that a rejected word still tells the caller where to step back
  // from.
  wordStart = ws;
  if (!(we - ws > 1 && ws < endPos && we > breakPos)) return false;
  if (words.IsUrlOrFileNameAt(*FDoc, at)) return false;
  const uint8_t* plain = FPar->Plain().Data();
  // Outside manual mode, a word with an optional hyphen inside the part before the line's end is
  // left alone.
  if (!FManual) {
    for (int32_t k = ws + 1; k < std::min(endPos, we); ++k)
      if (plain[k] == PlainCode::OptionalHyphen) return false;
  }
  const int32_t language = LanguageAt(ws + 1);
  if (language == NotProofedLanguage) return false;

  int32_t optionalHyphens = 0;
  for (int32_t k = ws; k < we; ++k)
    if (plain[k] == PlainCode::OptionalHyphen) ++optionalHyphens;
  const int32_t wordChars = we - ws - optionalHyphens;
  const int32_t zone = FDoc->Hyphenation().Zone;
  bool offered = false;
  if (FManualLine) {
    offered = wordChars > 3 && wordChars <= MaxHyphenatedWord && endPos - ws >= 2 &&
              (zone == 0 || SpaceLeftAfterBreakPoint() > zone);
    FManual->Word = word;
    FManual->Offered = offered;
  }

  std::string text = words.GetParText(*FDoc, par, ws, we - ws);
  if ((language & 0x3FF) == PrimaryEnglish) TrimEnglishEnding(text);
  std::vector<int32_t> points;
  IHyphenator& hyphenator = Hyphenator();
  if (int32_t(text.size()) <= MaxHyphenatedWord && hyphenator.HasData(language))
    points = hyphenator.HyphenationPoints(language, text);
  bool start = false;
  if (!points.empty()) {
    // With Capitals at 0, a word that equals its own upper-case form does not start a pass by its
    // points.
    start = FDoc->Hyphenation().Capitals != 0 || LayoutLocale().UpperCase(language, text) != text;
  }
  // An offered word starts the pass even when the hyphenator gave no points.
  if (offered) start = true;
  if (!start) return false;
  std::sort(points.begin(), points.end());
  FPoints = std::move(points);
  FOptionalHyphens.clear();
  for (int32_t k = ws; k < we; ++k)
    if (plain[k] == PlainCode::OptionalHyphen) FOptionalHyphens.push_back(k);
  FWordStart = ws;
  FWordEnd = we;
  FHyphenPass = true;
  return true;
}

}  // namespace tessarin
