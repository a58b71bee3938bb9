// SearchPattern.h — the Find and Replace pattern language: the compiler that turns a pattern
// text into a tree of tokens, and the backtracking matcher that tries a compiled Find pattern
// at one position of a text made of paragraphs.
//
// The matcher works on the paragraphs' UTF-16 texts (one unit per character position, special
// characters as their paragraph-stream codes), so it needs no strings built per attempt. Every
// attempt has a few steps of its own, what a match without backtracking takes, and draws on a
// step budget shared by a whole search beyond them: a pattern that would backtrack without end
// over a long paragraph stops with TMatchStatus::TooComplex instead of hanging, while a plain
// search runs through a text of any length.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessarin {

// Codes of characters in tokens: the paragraph stream's special characters and the classes.
namespace SearchCode {
enum : char16_t {
  ParEnd = 2,
  SectionBreak = 3,
  CellEnd = 4,
  RowEnd = 5,
  ColumnBreak = 6,
  LineBreak = 7,
  PageBreak = 8,
  Tab = 9,
  Object = 10,
  NoBreakSpace = 12,
  NonBreakingHyphen = 13,
  EmDash = 14,
  EnDash = 15,
  OptionalHyphen = 16,
  NoteMark = 17,
  EnSpace = 19,
  EmSpace = 20,
  QuarterEmSpace = 21,
  AnyChar = 22,
  AnyDigit = 23,
  AnyLetter = 24,
  AnyUpper = 25,
  AnyLower = 26,
  WhiteSpace = 27,
  FootnoteMark = 28,
  EndnoteMark = 29,
  FoundText = 30,
  Clipboard = 31,
};
}  // namespace SearchCode

constexpr int32_t Unbounded = 0x7FFFFFFF;
constexpr int32_t NoBar = int32_t(0x80000000);

enum class TTokenKind : uint8_t { Sequence, Char, Set, NegatedSet, GroupRef, WordStart, WordEnd, ParStart };
enum class TPatternMode : uint8_t { Find, Replace };

struct TToken {
  TTokenKind Kind = TTokenKind::Sequence;
  int32_t MinRepeat = 1;
  int32_t MaxRepeat = 1;
  bool Greedy = false;
  char16_t Char = 0;
  bool Special = false;  // written as a "^" special: compared exactly
  std::vector<std::pair<char16_t, char16_t>> Ranges;
  std::vector<bool> RangeSpecial;
  int32_t GroupNumber = -1;  // of a reference; -1 the whole found text
  std::vector<std::unique_ptr<TToken>> Children;
  bool Referenced = false;  // used by the Replace pattern

  bool IsBoundary() const {
    return Kind == TTokenKind::WordStart || Kind == TTokenKind::WordEnd || Kind == TTokenKind::ParStart;
  }
  bool IsLeaf() const { return Kind == TTokenKind::Char || Kind == TTokenKind::Set || Kind == TTokenKind::NegatedSet; }
};

// One item of the "^" specials, in the order of the window's menu.
struct TSpecialItem {
  char16_t Letter;
  char16_t Code;
  uint8_t Allowed;  // 1 Find, 2 Replace, 3 both
  const char* Caption;
};
std::span<const TSpecialItem> SpecialItems();

struct TCompileOptions {
  bool Wildcards = false;
  bool WholeWords = false;
  // A search by format alone over paragraph values or a style takes one paragraph at a time.
  bool FormatHasParValues = false;
  int32_t AnsiCodePage = 1252;  // of the keyboard layout's language, for "^0nnn"
  int32_t OemCodePage = 437;    // for "^nnn"
  char16_t ListSeparator = u',';
};

class TSearchPattern {
public:
  TSearchPattern() = default;
  TSearchPattern(const TSearchPattern&) = delete;
  TSearchPattern& operator=(const TSearchPattern&) = delete;

  // False leaves the error text, which is empty for the patterns that are invalid without
  // detail. A Replace pattern names the Find pattern its group references refer to, and sets
  // the Find pattern's Referenced flags.
  bool Compile(std::u16string_view text, TPatternMode mode, const TCompileOptions& options,
               TSearchPattern* findPattern = nullptr);
  const std::u16string& Error() const { return FError; }

  TToken& Root() { return FRoot; }
  const TToken& Root() const { return FRoot; }
  const std::vector<TToken*>& Groups() const { return FGroups; }
  int32_t Bar1() const { return FBar1; }
  int32_t Bar2() const { return FBar2; }
  bool FormatOnly() const { return FFormatOnly; }
  bool SkipOptionalHyphens() const { return FSkipOptionalHyphens; }
  // The Find pattern's own flag: the Replace pattern uses the found text (^&).
  bool ReferencedWhole() const { return FRoot.Referenced; }
  bool Compiled() const { return FCompiled; }

private:
  friend class TPatternCompiler;
  TToken FRoot;
  std::vector<TToken*> FGroups;
  int32_t FBar1 = NoBar;
  int32_t FBar2 = NoBar;
  bool FFormatOnly = false;
  bool FSkipOptionalHyphens = true;
  bool FCompiled = false;
  std::u16string FError;
};

struct TSearchPos {
  int32_t Par = 0;
  int32_t Offset = 0;
  friend bool operator==(const TSearchPos&, const TSearchPos&) = default;
  friend auto operator<=>(const TSearchPos&, const TSearchPos&) = default;
};

struct TSearchExtent {
  TSearchPos Start;
  TSearchPos End;
  bool Empty() const { return Start == End; }
};

// What the matcher reads of a text. Paragraph texts hold one unit per character position,
// the ending character included.
class ISearchText {
public:
  virtual ~ISearchText() = default;
  virtual int32_t ParCount() const = 0;
  virtual std::u16string_view ParText(int32_t par) const = 0;
  virtual bool SameStory(int32_t, int32_t) const { return true; }
  virtual bool InTable(int32_t) const { return false; }
  // 1 footnote, 2 endnote, 0 no note at the position.
  virtual int32_t NoteKindAt(int32_t, int32_t) const { return 0; }
  // The Find format holds at the character (only asked in the selected part of a match).
  virtual bool FormatMatches(int32_t, int32_t) const { return true; }
  // The search is restricted to a scope and the position lies outside it.
  virtual bool OutsideScope(int32_t, int32_t) const { return false; }
  // Whether the character c at the position ends words. A text without languages of its own
  // takes any character that is not a letter or a digit.
  virtual bool IsWordSeparator(int32_t par, int32_t offset, char16_t c) const;
};

// Character classes of the pattern language, without the platform's locale.
bool SearchIsLetter(char16_t c);
bool SearchIsAlphaNumeric(char16_t c);
char16_t SearchLower(char16_t c);
char16_t SearchUpper(char16_t c);
// Lower case without accents: what two characters share when case and accents are ignored.
char16_t SearchFold(char16_t c);

enum class TMatchStatus : uint8_t { NoMatch, Match, TooComplex };

struct TMatchOptions {
  bool Exact = false;
  bool Backward = false;
  TSearchPos BackwardLimit;  // a backward search fails an element that starts here or later
  int32_t LastPar = -1;      // no match runs beyond this paragraph; -1 the text's end
};

struct TMatchResult {
  TSearchExtent Whole;
  TSearchExtent Selected;
  std::vector<TSearchExtent> Children;  // of the pattern's top-level elements
  std::vector<TSearchExtent> GroupExtents;
};

// Tries a compiled Find pattern at positions of a text. The budget counts the character tests
// and backtracking steps that attempts made through this matcher take beyond their own few.
// Nesting deeper than MaxDepth (a group repeated thousands of times) stops as TooComplex.
class TPatternMatcher {
public:
  static constexpr int64_t DefaultBudget = 20'000'000;
  static constexpr int32_t MaxDepth = 3000;

  TPatternMatcher(const TSearchPattern& pattern, const ISearchText& text, TMatchOptions options,
                  int64_t budget = DefaultBudget);
  TMatchStatus MatchAt(TSearchPos pos, TMatchResult& result);
  bool Exhausted() const { return FExhausted; }
  const TMatchOptions& Options() const { return FOptions; }
  void SetOptions(const TMatchOptions& options) { FOptions = options; }

  // Character tests shared with the replacement and the instance highlight.
  bool CharMatches(const TToken& token, char16_t c, int32_t par, int32_t offset) const;
  bool SameChar(char16_t a, char16_t b, bool exact) const;

private:
  class TCont;
  bool Elements(const std::vector<std::unique_ptr<TToken>>& seq, size_t i, TSearchPos p, const TCont& k, bool top);
  bool Group(const TToken& group, int32_t count, TSearchPos start, TSearchPos cur, const TCont& after);
  // One repetition of a leaf or reference; false when it does not match.
  bool One(const TToken& token, TSearchPos p, TSearchPos& next, bool selected);
  bool Boundary(const TToken& token, TSearchPos p);
  // A position at the end of its paragraph moves to the next one when the match may go on.
  bool Normalize(TSearchPos& p) const;
  bool Step();

  const TSearchPattern& FPattern;
  const ISearchText& FText;
  TMatchOptions FOptions;
  int64_t FBudget;
  int32_t FAllowance;      // steps each attempt takes free of the budget
  int32_t FFreeSteps = 0;  // of the current attempt
  bool FExhausted = false;
  int32_t FDepth = 0;
  TSearchPos FAttemptStart;
  std::vector<TSearchExtent> FChildren;
  std::vector<TSearchExtent> FGroupExtents;
};

// One paragraph per line of a UTF-16 text, for tests and benchmarks: "\n" ends a paragraph,
// which gets the paragraph mark code.
class TPlainSearchText final : public ISearchText {
public:
  explicit TPlainSearchText(std::u16string_view text);
  int32_t ParCount() const override { return int32_t(FPars.size()); }
  std::u16string_view ParText(int32_t par) const override { return FPars.at(size_t(par)); }

private:
  std::vector<std::u16string> FPars;
};

}  // namespace tessarin
