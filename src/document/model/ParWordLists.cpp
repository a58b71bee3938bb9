/*
 * Cuts a paragraph into words and multi-word phrases, with the position and sentence number of
 * each, and caches the result in the paragraph. BuildWordList runs a TWordListBuilder over the
 * paragraph's content; the builder collects the words of one sentence with the separators between
 * them, and at the sentence end turns them into list entries. The lists are then put into text
 * order and given an alphabetical index. Language decisions go to the installed IWordListLanguage,
 * without which building raises TNotAvailable.
 */
#include "document/model/ParWordLists.h"

#include <algorithm>
#include <cctype>
#include <numeric>

#include "document/model/ContentTags.h"
#include "document/model/DocServices.h"
#include "document/model/TDoc.h"
#include "document/model/TPar.h"
#include "document/model/TTextSubOperations.h"
#include "foundation/Errors.h"
#include "foundation/TFontManager.h"
#include "platform/IFontSystem.h"

namespace tessarin {
namespace {

IWordListLanguage*& InstalledLanguage() {
  static IWordListLanguage* language = nullptr;
  return language;
}

IWordListLanguage& Language() {
  if (IWordListLanguage* language = InstalledLanguage()) return *language;
  throw TNotAvailable("Word lists");
}

constexpr uint8_t Apostrophe = 39;
constexpr uint8_t DoubleQuote = 34;
// Plain codes of the non-breaking hyphen, the em and en dashes and the optional hyphen.
bool IsHyphenCode(uint8_t code) { return code >= PlainCode::NonBreakingHyphen && code <= PlainCode::OptionalHyphen; }
bool IsQuotationMark(uint8_t ch) { return ch == 132 || ch == 147 || ch == 148 || ch == 171 || ch == 187; }
bool IsDigit(uint8_t ch) { return ch >= '0' && ch <= '9'; }

bool IsSymbolFont(int32_t font) {
  return FontManagerExists() && font >= 0 && font < FontManager().FontCount() &&
         FontManager().Font(font).Charset == CharsetSymbol;
}

// Separators between the words of a phrase read with single spaces; an empty one is a space.
std::string CleanSeparator(std::string text) {
  for (size_t p; (p = text.find("  ")) != std::string::npos;) text.erase(p, 1);
  return text.empty() ? " " : text;
}

struct TSentenceItem {
  std::string Text;  // empty: a word that is not listed, which phrases pass over
  TWordSpan Span;
};

// A word goes into FItems when it ends, but its separator is added only when the next word or the
// sentence end shows where it stops. FSeparators is therefore at most one entry shorter than
// FItems.
class TWordListBuilder {
public:
  TWordListBuilder(TPar& par, int32_t index, TParWordLists& lists)
      : FPar(par), FIndex(index), FLists(lists), FLanguage(Language()), FLang(DefCharFormat()[CharValue::Language]) {}

  void Run();

private:
  int32_t SentenceFinish(int32_t offset);
  void TextByte(uint8_t ch);
  void EndWord();
  void TestSentenceEnd();
  void EndSentence();
  void AddPhrases();

  TPar& FPar;
  int32_t FIndex;
  TParWordLists& FLists;
  IWordListLanguage& FLanguage;
  int32_t FLang;
  int32_t FOffset = 0;
  int32_t FSentenceEnd = 0;
  int32_t FSentence = 0;
  bool FSymbolFont = false;
  std::string FWord;
  int32_t FWordStart = 0;
  int32_t FWordLang = 0;  // the language in effect where the word began
  std::string FSeparator;
  std::vector<TSentenceItem> FItems;
  std::vector<std::string> FSeparators;  // after each item
};

// A sentence that finishes in another paragraph is taken to run to the end of this one.
int32_t TWordListBuilder::SentenceFinish(int32_t offset) {
  IDocText* text = DocServices().Text;
  TDoc* doc = FPar.Doc();
  if (!text || !doc) throw TNotAvailable("Sentences");
  const TDocRange sentence = text->GetSentenceAt(*doc, TDocPos{FIndex, offset, 0, 0});
  if (sentence.Finish.Par != FIndex) return FPar.Length();
  return std::clamp(sentence.Finish.Offset, 0, FPar.Length());
}

void TWordListBuilder::Run() {
  if (FPar.Length() <= 1) return;
  FSentenceEnd = SentenceFinish(0);
  if (FSentenceEnd <= 0) return;
  const TMemory& content = FPar.Content();
  const uint8_t* d = content.Data();
  const int32_t n = content.Count();
  // Two positions advance here: i counts content bytes, FOffset counts characters. A tag takes
  // TagSize bytes but moves FOffset by one only if it stands for a character; font and language
  // tags just change the state for the text that follows.
  for (int32_t i = 0; i < n && FOffset < FPar.Length();) {
    if (d[i] != 0) {
      TextByte(d[i]);
      ++i;
      continue;
    }
    // A tag cut short by the end of the content is not read.
    if (n - i < TagSize) break;
    const uint8_t kind = d[i + 1];
    const int32_t value = TagValue(d + i);
    i += TagSize;
    if (kind == CharValue::Font) {
      FSymbolFont = IsSymbolFont(value);
    } else if (kind == CharValue::Language) {
      FLang = value;
    } else if (IsCharKind(kind)) {
      EndWord();
      FSeparator += IsHyphenCode(PlainCodeOfTag(kind, value)) ? '-' : ' ';
      ++FOffset;
      TestSentenceEnd();
    }
  }
}

void TWordListBuilder::TextByte(uint8_t ch) {
  if (FSymbolFont) {
    EndWord();
    FSeparator += ' ';
  } else {
    // The variants of apostrophes and quotation marks are reduced to one code each, so that the
    // later tests and the listed words know a single form.
    if (FLanguage.IsApostropheChar(ch, FLang)) ch = Apostrophe;
    if (IsQuotationMark(ch)) ch = DoubleQuote;
    // In a language with elision the apostrophe separates: "l'homme" gives the words "l" and
    // "homme" with the apostrophe between them.
    if (FLanguage.IsWordSeparator(ch) || (ch == Apostrophe && FLanguage.IsElisionLanguage(FLang))) {
      const uint8_t* plain = FPar.Plain().Data();
      // Punctuation between two digits stays in the word, so "3.14" is one word, while the full
      // stop in "3. " ends it.
      const bool joinsNumber = !FWord.empty() && IsDigit(uint8_t(FWord.back())) &&
                               (ch == ',' || ch == '.' || ch == '/' || ch == ':') && FOffset + 1 < FPar.Length() &&
                               IsDigit(plain[FOffset + 1]);
      if (joinsNumber) {
        FWord += char(ch);
      } else {
        EndWord();
        if (ch != '#' && ch != '$' && ch != 128) FSeparator += char(ch);
      }
    } else {
      // The first character of a new word closes the separator of the word before it. Separators
      // ahead of a sentence's first word have no item to belong to and are dropped in EndWord.
      if (FItems.size() > FSeparators.size()) {
        FSeparators.push_back(CleanSeparator(FSeparator));
        FSeparator.clear();
      }
      if (FWord.empty()) {
        FWordStart = FOffset;
        FWordLang = FLang;
      }
      FWord += char(ch);
    }
  }
  ++FOffset;
  TestSentenceEnd();
}

void TWordListBuilder::EndWord() {
  if (FWord.empty()) return;
  std::string word = std::move(FWord);
  FWord.clear();
  // Text that is not proofed leaves no item at all, so the words on either side of it become
  // neighbours in phrases.
  if (FWordLang == NotProofedLanguage) {
    FSeparator.clear();
    return;
  }
  TWordSpan span{FIndex, FWordStart, FOffset, 0, 0, 0};
  // An address or file name still becomes an item, but with empty text: it is not listed, and
  // phrases run across it.
  if (TDoc* doc = FPar.Doc(); doc && FLanguage.IsAddressOrFileNameAt(*doc, FIndex, FWordStart)) word.clear();
  if (!word.empty()) {
    // Leading apostrophes are removed until the spellchecker accepts the word, so an opening quote
    // goes while an accepted form that begins with one stays. The start moves along with each.
    while (!word.empty() && uint8_t(word.front()) == Apostrophe && FLanguage.HasSpellchecker(FWordLang) &&
           !FLanguage.SpellcheckerAccepts(FWordLang, word)) {
      word.erase(0, 1);
      ++span.Start;
    }
    if (word.find(char(Apostrophe)) != std::string::npos) {
      if (uint8_t(word.back()) == Apostrophe) {
        word.pop_back();
        --span.End;
      } else {
        // The span shrinks by as much as the word does: if "John's" at 0 to 6 becomes "John", the
        // end moves to 4.
        const std::string normal = FLanguage.NormalizeWordForSpellcheck(FWordLang, word);
        span.End += int32_t(normal.size()) - int32_t(word.size());
        word = normal;
      }
    }
    if (word == "&") word.clear();
    if (!word.empty() && FLanguage.IsNumberWithSuffix(word)) span.IsNumber = 1;
    if (!word.empty()) word = FLanguage.GetWordInDictionaryCase(FWordLang, word);
  }
  FItems.push_back({std::move(word), span});
  FSeparator.clear();
}

void TWordListBuilder::TestSentenceEnd() {
  if (FOffset < FSentenceEnd) return;
  EndSentence();
  if (FOffset < FPar.Length() - 1) {
    // The next sentence is looked up from the old end, and its finish must lie beyond the current
    // offset.
    const int32_t next = SentenceFinish(FSentenceEnd);
    // A sentence that does not reach past the walk would end at every character.
    FSentenceEnd = next > FOffset ? next : FPar.Length();
  } else {
    FSentenceEnd = FPar.Length();
  }
}

void TWordListBuilder::EndSentence() {
  EndWord();
  if (!FItems.empty()) {
    // The last word has no successor to close its separator, so it is closed here; AddPhrases
    // relies on one separator per item.
    while (FSeparators.size() < FItems.size()) {
      FSeparators.push_back(CleanSeparator(FSeparator));
      FSeparator.clear();
    }
    for (const TSentenceItem& item : FItems) {
      if (item.Text.empty()) continue;
      FLists.Words.emplace_back(item.Text, FSentence);
      FLists.WordSpans.push_back(item.Span);
    }
    AddPhrases();
    ++FSentence;
  }
  FItems.clear();
  FSeparators.clear();
  FSeparator.clear();
}

// Starts at every listed word and extends to the right, recording each length: "a b c" gives "a
// b", "a b c" and "b c". CleanSeparator never returns an empty text, so reading a separator's
// first or last character is valid.
void TWordListBuilder::AddPhrases() {
  constexpr int32_t MaxFurtherWords = 32;
  for (size_t w = 0; w + 1 < FItems.size(); ++w) {
    if (FItems[w].Text.empty()) continue;
    // A phrase may not start or stop inside a hyphenated compound. "well-known fact" yields
    // "well-known" and "well-known fact", but not "known fact".
    if (w > 0 && FSeparators[w - 1].back() == '-') continue;
    std::string phrase = FItems[w].Text;
    TWordSpan span = FItems[w].Span;
    std::string between = FSeparators[w];
    int32_t added = 0;
    for (size_t m = w + 1; m < FItems.size() && added < MaxFurtherWords; ++m) {
      if (SeparatorBreaksPhrase(between)) break;
      if (FItems[m].Text.empty()) {
        // The separators on both sides of an unlisted word are merged, so a bracket or quote on
        // either side still ends the phrase.
        between = CleanSeparator(between + FSeparators[m]);
        continue;
      }
      phrase += between + FItems[m].Text;
      span.End = FItems[m].Span.End;
      span.IsNumber = uint8_t(span.IsNumber | FItems[m].Span.IsNumber);
      span.IsPhrase = 1;
      ++added;
      between = FSeparators[m];
      if (between.front() != '-') {
        FLists.Words.emplace_back(phrase, FSentence);
        FLists.WordSpans.push_back(span);
      }
    }
  }
}

}  // namespace

void SetWordListLanguage(IWordListLanguage* language) { InstalledLanguage() = language; }
IWordListLanguage* InstalledWordListLanguage() { return InstalledLanguage(); }
bool WordListLanguageInstalled() { return InstalledLanguage() != nullptr; }

bool SeparatorBreaksPhrase(std::string_view text) { return text.find_first_of("\"()[]{}") != std::string_view::npos; }

bool IsWordBreakChar(const TPar& par, uint8_t ch, int32_t offset) {
  IWordListLanguage& language = Language();
  if (language.IsWordSeparator(ch)) return true;
  const int32_t lang = CharFormatAtOffset(par, offset)[CharValue::Language];
  return language.IsApostropheChar(ch, lang) && language.IsElisionLanguage(lang);
}

void BuildWordList(TPar& par, int32_t index) {
  NormalizeParContent(par);
  TParWordLists& lists = par.WordLists();
  if (!par.HasFlag(ParFlag::WordsValid)) {
    // The valid flag is set only after everything is built, so if a language call throws, the next
    // call starts again from empty lists.
    lists = TParWordLists{};
    TWordListBuilder(par, index, lists).Run();
    if (lists.Words.size() > 1) {
      std::vector<size_t> order(lists.Words.size());
      std::iota(order.begin(), order.end(), size_t(0));
      // The builder adds a sentence's words before its phrases. Sorting by sentence and start
      // brings them into text order, and the stable sort keeps a word ahead of the phrases that
      // begin with it, shorter ones first.
      std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (lists.Words[a].second != lists.Words[b].second) return lists.Words[a].second < lists.Words[b].second;
        return lists.WordSpans[a].Start < lists.WordSpans[b].Start;
      });
      TParWordLists sorted;
      for (size_t i : order) {
        sorted.Words.push_back(lists.Words[i]);
        sorted.WordSpans.push_back(lists.WordSpans[i]);
      }
      lists.Words = std::move(sorted.Words);
      lists.WordSpans = std::move(sorted.WordSpans);
    }
    IWordListLanguage& language = Language();
    // These entries hold positions in Words, so they can be made only once Words has its final
    // order.
    for (size_t i = 0; i < lists.Words.size(); ++i) lists.SortedWords.emplace_back(lists.Words[i].first, int32_t(i));
    std::stable_sort(lists.SortedWords.begin(), lists.SortedWords.end(), [&](const auto& a, const auto& b) {
      return language.CompareIgnoringCase(a.first, b.first) < 0;
    });
    par.IncludeFlags(ParFlag::WordsValid);
  }
  // Done for cached lists too, because the paragraph's index may differ from the one they were
  // built with.
  for (TWordSpan& span : lists.WordSpans) span.Par = index;
}

}  // namespace tessarin
