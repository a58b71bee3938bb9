/*
 * Finds the word, Internet address, file name or sentence around a position and steps between word
 * starts, reading one paragraph's characters through TParChars. The separator tables it tests
 * against are shared and changeable: the file name and sentence look-ups alter them under a guard
 * and then run the ordinary word search. Sentences are built from word steps, with IsSentenceStart
 * asked at each stop. Steps across paragraphs are bounded by GetWordWalkRange. The address test
 * and the capitalisation exceptions must be installed before a look-up needs them, or it throws
 * TNotAvailable.
 */
#include "document/layout/WordBoundaries.h"

#include <algorithm>

#include "document/editing/TFieldIndex.h"
#include "document/editing/TableQueries.h"
#include "document/layout/CharClasses.h"
#include "document/layout/TextOfRanges.h"
#include "document/model/ContentTags.h"
#include "foundation/FormatRecords.h"
#include "document/model/ModelHooks.h"
#include "document/model/TDoc.h"
#include "document/model/TPar.h"
#include "document/model/TTextSubOperations.h"
#include "foundation/Errors.h"
#include "foundation/FontData.h"
#include "foundation/NumberWords.h"
#include "foundation/TOptions.h"

namespace tessarin {

namespace {

constexpr uint32_t UrlsAsWordsOption = 0x100;  // "Treat Internet addresses as words"
constexpr int32_t EnglishLanguage = 9;
constexpr int32_t SpanishLanguage = 10;

const IInternetAddresses* InstalledAddresses = nullptr;
const ICapitalExceptions* InstalledExceptions = nullptr;

const IInternetAddresses& Addresses() {
  if (!InstalledAddresses) throw TNotAvailable("Internet address test");
  return *InstalledAddresses;
}

const ICapitalExceptions& CapitalExceptions() {
  if (!InstalledExceptions) throw TNotAvailable("AutoCorrect capitalisation exceptions");
  return *InstalledExceptions;
}

// Read at every call, so a changed option takes effect with the next look-up.
bool UrlsAsWords() { return (Options().Edit.Flags & UrlsAsWordsOption) != 0; }

// Setting bit 0x20 folds upper case onto lower: 'A' (0x41) becomes 0x61, while '[' (0x5B) becomes
// 0x7B, just past 'z'.
bool IsAsciiLetter(uint8_t c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
bool IsAsciiDigit(uint8_t c) { return c >= '0' && c <= '9'; }

TDocPos MakePos(int32_t par, int32_t offset) {
  TDocPos pos;
  MakeDocPos(par, offset, pos);
  return pos;
}

// The answer of a failed look-up. Callers test Length; the position still holds the clamped
// offset, from which GetSentenceAt steps on.
TSpellRange NothingAt(int32_t par, int32_t offset) { return TSpellRange{MakePos(par, offset), 0}; }

// The characters of one paragraph as the word queries test them. The separator tables are read
// at every test, as callers change them around a look-up.
class TParChars {
public:
  // The symbol offsets are fetched once here while the characters are read at each test, so an
  // object must not be kept across a change to the paragraph's text.
  TParChars(TDoc& doc, int32_t par)
      : FDoc(doc), FPar(par), FParagraph(doc.Par(par)), FSymbols(FParagraph.GetSymbolCharOffsets()) {}

  int32_t Length() const { return FParagraph.Length(); }
  // The ending character's position.
  int32_t Last() const { return Length() - 1; }
  // Length() itself is allowed: it is the position behind the ending character, where At gives 0.
  int32_t Clamp(int32_t offset) const { return std::clamp(offset, 0, std::max(Length(), 0)); }
  // 0, a member of no class, outside the paragraph.
  uint8_t At(int32_t offset) const {
    return offset >= 0 && offset < Length() ? FParagraph.Plain().Data()[offset] : uint8_t(0);
  }

  bool IsSymbol(int32_t offset) const { return std::binary_search(FSymbols.begin(), FSymbols.end(), offset); }
  // A symbol character separates words whatever its code is, so changing the tables does not make
  // it part of a word.
  bool IsSeparator(int32_t offset) const { return InClass(WordSeparators(), At(offset)) || IsSymbol(offset); }
  bool IsSeparatorNoBlank(int32_t offset) const {
    return InClass(WordSeparatorsNoBlank(), At(offset)) || IsSymbol(offset);
  }
  bool IsBreak(int32_t offset) const { return InClass(BreakChars(), At(offset)); }
  bool IsBlank(int32_t offset) const { return InClass(BlankChars(), At(offset)); }
  bool IsQuote(int32_t offset) const { return InClass(QuoteChars(), At(offset)); }
  bool IsSentenceEnd(int32_t offset) const { return InClass(SentenceEnds(), At(offset)); }

  bool IsAlphaNumeric(int32_t offset) const {
    const uint8_t c = At(offset);
    // Codes from 128 up do not tell the character by themselves, so the wide character decides.
    if (c < 128) return IsAsciiLetter(c) || IsAsciiDigit(c);
    return WideCharTypes().IsAlphaNumeric(GetWideCharAt(FDoc, FPar, offset));
  }

  int32_t LanguageOf(int32_t offset) const { return CharFormatAtOffset(FParagraph, offset)[CharValue::Language]; }
  // The low ten bits hold the primary language, so regional variants of Spanish match too.
  bool IsSpanish(int32_t offset) const { return (LanguageOf(offset) & 0x3FF) == SpanishLanguage; }
  // A quote, or in Spanish text "¡" or "¿".
  bool IsQuoteOrOpener(int32_t offset) const {
    return IsQuote(offset) || (InClass(SpanishOpeners(), At(offset)) && IsSpanish(offset));
  }

  // A "*", a private-use character or a symbol-font character, then a blank other than a break.
  bool StartsWithTypedBullet() const {
    if (Length() < 2) return false;
    const uint8_t second = At(1);
    if (!(second == PlainCode::Tab || second == PlainCode::NoBreakSpace ||
          (second >= PlainCode::EnSpace && second <= PlainCode::QuarterEmSpace) || second == ' '))
      return false;
    const uint8_t first = At(0);
    if (first == '*') return true;
    if (first == PlainCode::UnicodeChar && IsPrivateUseChar(GetWideCharAt(FDoc, FPar, 0))) return true;
    return FontFamilies().IsSymbolFont(CharFormatAtOffset(FParagraph, 0)[CharValue::Font]);
  }

private:
  TDoc& FDoc;
  int32_t FPar;
  TPar& FParagraph;
  std::vector<int32_t> FSymbols;  // ascending
};

// A range that finishes at offset 0 of a later paragraph holds none of its text: one from
// paragraph 2 to the start of paragraph 4 ends in paragraph 3.
int32_t LastParOf(const TDoc& doc, const TDocRange& range) {
  const int32_t last = range.Finish.Offset == 0 && range.Finish.Par > range.Start.Par ? range.Finish.Par - 1
                                                                                       : range.Finish.Par;
  return std::min(last, doc.ParCount() - 1);
}

// Widens from the position in both directions until a separator, leaving out the ending character.
// A position right behind a word still finds it: in "cat dog" offset 3 gives start 0 and length 3.
// Between two separators the length is 0.
TSpellRange WordAt(TDoc& doc, const TDocPos& pos, bool urlsAsWords) {
  if (urlsAsWords) {
    const TSpellRange url = GetUrlAt(doc, pos);
    if (url.Length > 0) return url;
  }
  const TParChars chars(doc, pos.Par);
  const int32_t offset = chars.Clamp(pos.Offset);
  int32_t end = offset;
  while (end < chars.Last() && !chars.IsSeparator(end)) ++end;
  int32_t start = offset;
  while (start > 0 && !chars.IsSeparator(start - 1)) --start;
  // A curly quote in front of a word is a word character only so that elisions stay whole.
  while (start < end && chars.At(start) >= 128 && !chars.IsAlphaNumeric(start)) ++start;
  // The position lies in front of the skipped quote and so outside the word.
  if (start > offset) return NothingAt(pos.Par, offset);
  return TSpellRange{MakePos(pos.Par, start), end - start};
}

// Steps back over spaces, then over either one run of punctuation or one word. In "one two" offset
// 7 leads to 4, and 4 leads to 0. From a paragraph's start the step goes to the previous
// paragraph's ending character, passing over vertically merged cells, but not beyond the first
// paragraph of the walk range.
TDocPos PrevWordStart(TDoc& doc, const TDocPos& pos, bool urlsAsWords) {
  const TParChars chars(doc, pos.Par);
  const int32_t origin = chars.Clamp(pos.Offset);
  if (origin == 0) {
    const TDocRange walk = GetWordWalkRange(doc);
    if (walk.Start.Par >= pos.Par) return MakePos(pos.Par, 0);
    int32_t par = pos.Par - 1;
    while (par > walk.Start.Par && IsVMergedCell(doc, par)) --par;
    return MakePos(par, doc.Par(par).Length() - 1);
  }
  int32_t offset = origin - 1;
  while (offset > 0 && chars.At(offset) == ' ') --offset;
  bool overPunctuation = false;
  // Adjacent punctuation counts as a single stop, except that a break ends the run, so the caret
  // halts at it.
  while (offset > 0 && chars.IsSeparatorNoBlank(offset) && chars.IsSeparatorNoBlank(offset - 1)) {
    --offset;
    overPunctuation = true;
    if (chars.IsBreak(offset)) break;
  }
  if (!overPunctuation)
    while (offset > 0 && !chars.IsSeparator(offset) && chars.IsAlphaNumeric(offset - 1)) --offset;
  // The word loop can step onto a symbol whose code counts as alphanumeric. That symbol is a
  // separator, so the word starts one further on.
  if (origin - offset > 1 && chars.IsSeparator(offset) && offset + 1 < chars.Length() &&
      !chars.IsSeparator(offset + 1))
    ++offset;
  if (urlsAsWords) {
    // A stop inside an address moves back to the address's start, as the address is one word.
    const TSpellRange url = GetUrlAt(doc, MakePos(pos.Par, offset));
    if (url.Length > 0 && url.Pos.Offset < offset) offset = url.Pos.Offset;
  }
  return MakePos(pos.Par, offset);
}

TDocPos NextWordStart(TDoc& doc, const TDocPos& pos, bool urlsAsWords) {
  const TDocRange walk = GetWordWalkRange(doc);
  const int32_t lastPar = LastParOf(doc, walk);
  int32_t par = pos.Par;
  int32_t length = doc.Par(par).Length();
  int32_t offset = std::clamp(pos.Offset, 0, length);
  // At the end of the walk range the position is returned unmoved; GetSentenceAt relies on
  // noticing such a step without progress.
  if (par >= lastPar && offset >= length - 1) return MakePos(par, offset);
  if (offset >= length - 1) {
    // At the ending character the step stops at the next paragraph's start. Behind it the position
    // already amounts to that start, so the step goes on from there to the next word.
    const bool behindMark = offset >= length;
    do {
      ++par;
    } while (par < lastPar && IsVMergedCell(doc, par));
    if (!behindMark) return MakePos(par, 0);
    offset = 0;
  }
  const TParChars chars(doc, par);
  const int32_t start = offset;
  // A word character that is not alphanumeric, such as a curly quote, is passed and then ends the
  // step, so the letters behind it become a stop of their own.
  while (offset < chars.Last() && !chars.IsSeparator(offset)) {
    ++offset;
    if (!chars.IsAlphaNumeric(offset - 1)) break;
  }
  // No word was passed, so the step began on a separator and takes the punctuation run instead. In
  // "one, two", with the comma a separator, offset 0 leads to 3 and 3 leads to 5. A break is
  // passed only as the run's first character; further on it is a stop.
  if (offset == start) {
    while (offset < chars.Last() && chars.IsSeparatorNoBlank(offset)) {
      if (chars.IsBreak(offset)) {
        if (offset == start) ++offset;
        break;
      }
      ++offset;
    }
  }
  // Spaces are passed up to the ending character, which a later step leaves for the next
  // paragraph; stopping one short of it would leave the caret unable to pass a trailing space.
  while (offset < chars.Last() && chars.At(offset) == ' ') ++offset;
  TDocPos result = MakePos(par, offset);
  if (urlsAsWords) {
    // Looked up at the original position, since the result may already lie behind the address.
    // When the address reaches further, the step is repeated from its last character, so
    // punctuation right behind it is still a stop. Passing false keeps this to one repetition.
    const TSpellRange url = GetUrlAt(doc, pos);
    if (url.Length > 0 && CompareDocPos(MakePos(url.Pos.Par, url.Pos.Offset + url.Length), result) > 0)
      result = NextWordStart(doc, MakePos(url.Pos.Par, url.Pos.Offset + url.Length - 1), false);
  }
  return result;
}

// Single characters, neither dots nor digits, each followed by a dot, at least twice: "e.g.".
bool IsDottedAbbreviation(std::string_view text) {
  // Two pairs need four characters, so "a." fails here, and "1.2." fails on its digits.
  if (text.size() < 4 || text.size() % 2 != 0) return false;
  for (size_t i = 0; i < text.size(); i += 2) {
    const uint8_t c = uint8_t(text[i]);
    if (c == '.' || IsAsciiDigit(c) || text[i + 1] != '.') return false;
  }
  return true;
}

}  // namespace

// Only the pointer is kept, so the object must outlive its installation. Ordinary word look-ups
// need it as well while addresses are treated as words.
void SetInternetAddresses(const IInternetAddresses* addresses) { InstalledAddresses = addresses; }
void SetCapitalExceptions(const ICapitalExceptions* exceptions) { InstalledExceptions = exceptions; }
const IInternetAddresses* InstalledInternetAddresses() { return InstalledAddresses; }
const ICapitalExceptions* InstalledWordCapitalExceptions() { return InstalledExceptions; }

TDocRange GetWordWalkRange(TDoc& doc) {
  TDocRange range;
  // If the field's range cannot be found, the walk falls back to the story limits below.
  if (TField* area = doc.EditedHeaderFooter())
    if (doc.FieldIndex().GetFieldRange(*area, range)) return range;
  int32_t first = 0;
  int32_t last = doc.StoryLastPar(Story::Endnotes);
  if (!doc.HasState(WordState::TextAndNotesWalk)) {
    // The story is that of the caret, not of the position being looked up, so a step from
    // elsewhere is still held to the caret's story.
    const int32_t story = doc.StoryOfPar(doc.Caret().Par);
    first = doc.StoryFirstPar(story);
    last = doc.StoryLastPar(story);
  }
  // The range finishes behind the last ending character, which makes LastParOf count that
  // paragraph as part of it.
  MakeDocRange(first, 0, last, doc.Par(last).Length(), range);
  return range;
}

TDocPos GetPrevWordStart(TDoc& doc, const TDocPos& pos) { return PrevWordStart(doc, pos, UrlsAsWords()); }
TDocPos GetNextWordStart(TDoc& doc, const TDocPos& pos) { return NextWordStart(doc, pos, UrlsAsWords()); }
TSpellRange GetWordAt(TDoc& doc, const TDocPos& pos) { return WordAt(doc, pos, UrlsAsWords()); }

// Takes the longest run of address characters around the position, trims punctuation from its ends
// and only then asks the installed test. With no such run the test is not asked, so nothing throws
// there.
TSpellRange GetUrlAt(TDoc& doc, const TDocPos& pos) {
  const TParChars chars(doc, pos.Par);
  const int32_t offset = chars.Clamp(pos.Offset);
  const TCharClass& address = AddressChars();
  const TCharClass& trim = AddressTrimChars();
  int32_t start = offset;
  while (start > 0 && InClass(address, chars.At(start - 1))) --start;
  int32_t end = offset;
  while (end < chars.Last() && InClass(address, chars.At(end))) ++end;
  while (end > start && InClass(trim, chars.At(end - 1))) --end;
  // A leading "+" belongs to a telephone-style address.
  while (start < end && InClass(trim, chars.At(start)) && chars.At(start) != '+') ++start;
  // Trimming can move an end past the position, for example when it stood behind a closing dot;
  // the address then no longer touches it. Both ends count as touching.
  if (end > start && start <= offset && offset <= end &&
      Addresses().IsInternetAddress(GetParText(doc, pos.Par, start, end - start)))
    return TSpellRange{MakePos(pos.Par, start), end - start};
  return NothingAt(pos.Par, offset);
}

// Runs the ordinary word search with the file name separators in place of the usual ones, then
// trims and tests the result as GetUrlAt does.
TSpellRange GetFileNameAt(TDoc& doc, const TDocPos& pos) {
  TSpellRange word;
  {
    TWordSeparatorsGuard guard;
    TCharClass& separators = WordSeparators();
    TCharClass& noBlank = WordSeparatorsNoBlank();
    const TCharClass& fileSeparators = FileNameSeparators();
    // Codes up to 32 keep their setting, so spaces and control characters separate as before. Both
    // tables are changed, so that they agree on what separates.
    for (size_t code = 33; code < 256; ++code) separators[code] = noBlank[code] = fileSeparators[code];
    // Without the address check, as an address found here would replace the file name being looked
    // for.
    word = WordAt(doc, pos, false);
  }
  const TParChars chars(doc, pos.Par);
  const int32_t offset = chars.Clamp(pos.Offset);
  const TCharClass& trim = FileNameTrimChars();
  int32_t start = word.Pos.Offset;
  int32_t end = start + word.Length;
  while (start < end && InClass(trim, chars.At(start))) ++start;
  while (end > start && InClass(trim, chars.At(end - 1))) --end;
  if (end > start && start <= offset && offset <= end &&
      IsFileNameText(GetParText(doc, pos.Par, start, end - start), Options().Autocorrect.FileExts))
    return TSpellRange{MakePos(pos.Par, start), end - start};
  return NothingAt(pos.Par, offset);
}

// An address wins over a file name, since text such as an address with a known extension at its
// end could pass both tests.
TSpellRange GetUrlOrFileNameAt(TDoc& doc, const TDocPos& pos) {
  const TSpellRange url = GetUrlAt(doc, pos);
  return url.Length > 0 ? url : GetFileNameAt(doc, pos);
}

TSpellRange GetWordOrUrlAt(TDoc& doc, const TDocPos& pos) {
  const TSpellRange found = GetUrlOrFileNameAt(doc, pos);
  return found.Length > 0 ? found : GetWordAt(doc, pos);
}

bool IsFileNameText(std::string_view text, const std::vector<std::string>& extensions) {
  // A drive letter with its colon, or two leading backslashes, is enough without an extension.
  // Other text needs a listed extension behind its last dot: with "doc" listed, "a.b.DOC" passes
  // and "a." does not.
  if (text.size() >= 2 && IsAsciiLetter(uint8_t(text[0])) && text[1] == ':') return true;
  if (text.starts_with("\\\\")) return true;
  const size_t dot = text.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == text.size()) return false;
  const std::string_view extension = text.substr(dot + 1);
  const auto sameIgnoringCase = [&](const std::string& known) {
    // Both ends are given, so the lengths must agree too: "do" does not match "doc". The listed
    // extensions are compared without a dot.
    return std::equal(known.begin(), known.end(), extension.begin(), extension.end(), [](char a, char b) {
      const uint8_t x = uint8_t(a), y = uint8_t(b);
      // Case is folded only between letters; otherwise '[' and '{', which differ just in bit 0x20,
      // would be equal.
      return x == y || (IsAsciiLetter(x) && IsAsciiLetter(y) && (x | 0x20) == (y | 0x20));
    });
  };
  return std::any_of(extensions.begin(), extensions.end(), sameIgnoringCase);
}

// Recognises a typed list number: at the paragraph's start or behind a break, followed by a list
// number's punctuation, and made of one letter or digit, of digits only, or of a Roman numeral.
// With ")" as follower, "a", "12" and "iv" all pass.
bool IsLetterOrNumberWord(TDoc& doc, const TSpellRange& word, std::string_view text) {
  if (word.Length <= 0 || text.empty()) return false;
  const TParChars chars(doc, word.Pos.Par);
  const int32_t start = word.Pos.Offset;
  if (start != 0 && !chars.IsBreak(start - 1)) return false;
  if (!InClass(ListNumberFollowers(), chars.At(start + word.Length))) return false;
  if (text.size() == 1 && chars.IsAlphaNumeric(start)) return true;
  if (std::all_of(text.begin(), text.end(), [](char c) { return IsAsciiDigit(uint8_t(c)); })) return true;
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return RomanToInt(upper, -1) > 0;
}

// Looks back from the position over quotes and blanks to the text before it and decides whether
// that text closes a sentence. Anything not preceded by a blank is refused early, apart from the
// paragraph's start and the text behind a typed bullet.
bool IsSentenceStart(TDoc& doc, const TDocPos& pos) {
  const int32_t par = pos.Par;
  const TParChars chars(doc, par);
  int32_t offset = chars.Clamp(pos.Offset);
  while (offset > 0 && chars.IsQuoteOrOpener(offset - 1)) --offset;
  if (offset == 0) return true;
  // The bullet and its blank fill offsets 0 and 1, so the text starts at 2.
  if (offset == 2 && chars.StartsWithTypedBullet()) return true;
  if (!chars.IsBlank(offset - 1)) return false;
  while (offset > 0 && (chars.IsBlank(offset - 1) || chars.IsQuote(offset - 1))) --offset;
  if (offset == 0) return true;

  const TDocPos prev = GetPrevWordStart(doc, MakePos(par, offset));
  // No word lies in front within this paragraph, so nothing can be running on.
  if (prev.Par < par || prev.Offset == offset) return true;
  TSpellRange word;
  {
    // Dotted abbreviations, hyphenated words and numbers with a decimal point are looked at whole.
    TWordSeparatorsGuard guard;
    for (const uint8_t code : {uint8_t('-'), uint8_t('.'), uint8_t(PlainCode::NonBreakingHyphen)})
      WordSeparators()[code] = WordSeparatorsNoBlank()[code] = 0;
    word = GetWordAt(doc, prev);
  }
  const int32_t wordStart = word.Pos.Offset;
  // The end is carried on to the next blank or sentence end and then over the whole run of
  // sentence ends, so "what?!" is taken with both marks.
  int32_t wordEnd = wordStart + word.Length;
  while (wordEnd < chars.Length() && !chars.IsBlank(wordEnd) && !chars.IsSentenceEnd(wordEnd)) ++wordEnd;
  while (wordEnd < chars.Length() && chars.IsSentenceEnd(wordEnd)) ++wordEnd;
  if (wordEnd == wordStart) return true;
  if (IsLetterOrNumberWord(doc, word, GetParText(doc, par, wordStart, word.Length))) return true;
  // The text of a note, behind its reference mark.
  if (wordStart == 0 && chars.At(0) == PlainCode::NoteMark) return true;

  // The offset now stands behind the closing mark, with blanks and closing quotes already passed.
  const uint8_t end = chars.At(offset - 1);
  if (!chars.IsSentenceEnd(offset - 1)) return false;
  // Quoted speech may run on: in "Stop!" he said, the word behind the quote continues the
  // sentence, whereas a dot inside the quotes ends it.
  if (chars.IsQuote(wordEnd) && end != '.') return false;
  // Three dots in a row are an ellipsis, after which the sentence may continue.
  if (end == '.' && offset >= 3 && chars.At(offset - 2) == '.' && chars.At(offset - 3) == '.') return false;
  // The ellipsis typed with spaces, ". . .", spans five characters and is recognised in English
  // text only.
  if (end == '.' && offset >= 5 && (chars.LanguageOf(offset - 1) & 0x3FF) == EnglishLanguage &&
      chars.At(offset - 2) == ' ' && chars.At(offset - 3) == '.' && chars.At(offset - 4) == ' ' &&
      chars.At(offset - 5) == '.')
    return false;
  const std::string text = GetParText(doc, par, wordStart, wordEnd - wordStart);
  if (IsDottedAbbreviation(text)) return false;
  // The exception list is asked only for a word that stands free on its left, so one behind a
  // bracket is not looked up.
  if ((wordStart == 0 || chars.IsBlank(wordStart - 1)) &&
      CapitalExceptions().IsCapitalException(chars.LanguageOf(wordStart), text))
    return false;
  return true;
}

// Starts from the word at the position, walks back by word starts to the nearest sentence start,
// then forward to the following one, and drops the blanks at the end. Both walks stay within the
// paragraph.
TDocRange GetSentenceAt(TDoc& doc, const TDocPos& pos) {
  const int32_t par = pos.Par;
  const TParChars chars(doc, par);
  const auto isListNumber = [&](const TSpellRange& word) {
    return IsLetterOrNumberWord(doc, word, GetParText(doc, par, word.Pos.Offset, word.Length));
  };
  TSpellRange word = GetWordAt(doc, MakePos(par, chars.Clamp(pos.Offset)));
  // On a list number the sentence behind it is meant, so the look-up moves past the number and the
  // one character that follows it.
  if (isListNumber(word)) word = GetWordAt(doc, MakePos(par, word.Pos.Offset + word.Length + 1));
  int32_t start = 0;
  int32_t end = 0;
  if (word.Length == 0) {
    const TDocPos next = GetNextWordStart(doc, word.Pos);
    // If the next word is in another paragraph, the ending character serves as the start.
    start = next.Par == par ? std::min(next.Offset, chars.Last()) : chars.Last();
    end = start + 1;
  } else {
    start = word.Pos.Offset;
    end = start + word.Length + 1;
  }
  while (start > 0 && !IsSentenceStart(doc, MakePos(par, start))) {
    const TDocPos prev = GetPrevWordStart(doc, MakePos(par, start));
    // A step that leaves the paragraph or gains nothing would otherwise keep the loop running for
    // ever.
    if (prev.Par != par || prev.Offset >= start) break;
    start = prev.Offset;
  }
  // IsSentenceStart is true right behind a list number, so the walk stops there and the number is
  // added now. In "1) Buy milk." the walk stops at 3 and the start becomes 0.
  if (start > 0) {
    const TDocPos prev = GetPrevWordStart(doc, MakePos(par, start));
    if (prev.Par == par) {
      const TSpellRange before = GetWordAt(doc, prev);
      if (isListNumber(before)) start = before.Pos.Offset;
    }
  }
  // The forward walk must begin past the start, which is itself a sentence start and would end the
  // walk at once. The quote loop below serves the same end, since IsSentenceStart looks back over
  // quotes.
  if (end <= start) end = start + 1;
  while (start > 0 && chars.IsQuoteOrOpener(start - 1)) --start;
  while (end < chars.Last() && chars.IsQuoteOrOpener(end - 1)) ++end;
  while (end < chars.Last() && !IsSentenceStart(doc, MakePos(par, end))) {
    const TDocPos next = GetNextWordStart(doc, MakePos(par, end));
    if (next.Par != par || next.Offset <= end) {
      end = chars.Last();
      break;
    }
    end = std::min(next.Offset, chars.Last());
  }
  while (end > start && chars.IsBlank(end - 1)) --end;
  TDocRange range;
  MakeDocRange(par, start, par, end, range);
  return range;
}

}  // namespace tessarin
