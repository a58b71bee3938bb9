/*
 * Turns the text of a search or replacement into a tree of tokens and tests such a tree against
 * paragraph text at a given position. Compile resets the pattern and hands the text to a compiler
 * whose parsing methods share one read position and add tokens to the root or to an open group. A
 * find pattern has to be compiled before the replacement that refers to its groups, because the
 * replacement checks its group numbers against it and marks what it uses. MatchAt walks the tokens
 * by backtracking: Elements and Group call each other and pass along the rest of the match as a
 * continuation. A step budget and a depth limit end searches that branch too much.
 */
#include "tools/search/SearchPattern.h"

#include <algorithm>
#include <array>

#include "foundation/CharTables.h"
#include "foundation/CodePages.h"

namespace tessarin {

namespace {

// The number is a bit mask read by TPatternCompiler::Allowed: 1 for Find, 2 for Replace, 3 for
// both. Letters are compared by case, so ^l is a line break and ^L any lowercase letter.
constexpr std::array<TSpecialItem, 23> Specials = {{
    {u'p', SearchCode::ParEnd, 3, "&Paragraph End Mark"},
    {u'l', SearchCode::LineBreak, 3, "&Line Break"},
    {u'n', SearchCode::ColumnBreak, 3, "Col&umn Break"},
    {u'm', SearchCode::PageBreak, 3, "P&age Break"},
    {u'b', SearchCode::SectionBreak, 1, "Section &Break"},
    {u't', SearchCode::Tab, 3, "&Tab"},
    {u'g', SearchCode::Object, 1, "Pi&cture"},
    {u'f', SearchCode::FootnoteMark, 1, "&Footnote Mark"},
    {u'e', SearchCode::EndnoteMark, 1, "Endnote Mar&k"},
    {u'w', SearchCode::WhiteSpace, 1, "&White Space"},
    {u's', SearchCode::NoBreakSpace, 3, "Nonbreaking &Space"},
    {u'~', SearchCode::NonBreakingHyphen, 3, "Nonbreaking &Hyphen"},
    {u'-', SearchCode::OptionalHyphen, 3, "Optio&nal Hyphen"},
    {u'+', SearchCode::EmDash, 3, "Long &Dash"},
    {u'=', SearchCode::EnDash, 3, "Sho&rt Dash"},
    {u'^', u'^', 3, "L&id Symbol"},
    {u'?', SearchCode::AnyChar, 1, "An&y Character"},
    {u'#', SearchCode::AnyDigit, 1, "Any Di&git"},
    {u'$', SearchCode::AnyLetter, 1, "Any L&etter"},
    {u'U', SearchCode::AnyUpper, 1, "Any Uppercase Letter"},
    {u'L', SearchCode::AnyLower, 1, "Any Lowercase Letter"},
    {u'&', SearchCode::FoundText, 2, "Find What Text"},
    {u'c', SearchCode::Clipboard, 2, "Clipboard Contents"},
}};

// What ^w stands for. The compiler expands it into these single codes, marked special, so each is
// compared exactly and not through the look-alike groups of SameChar.
constexpr std::array<char16_t, 6> WhiteSpaceCodes = {SearchCode::Tab,    SearchCode::NoBreakSpace,
                                                     SearchCode::EnSpace, SearchCode::EmSpace,
                                                     SearchCode::QuarterEmSpace, u' '};

// Base letters of U+0100..U+017F; '*' where the letter has no plain base (its own lower case).
constexpr char16_t LatinExtendedBases[] =
    u"AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi**JjKkkLlLlLlLlLlNnNnNnn**OoOoOo**RrRrRrSsSsSsSsTtTtTtUuUuUuUuU"
    u"uUuWwYyYZzZzZzs";
// 128 letters and the terminator. SearchFold indexes the table with c - 0x100 and no further
// check, so a lost character would shift the letters behind it.
static_assert(sizeof(LatinExtendedBases) / sizeof(char16_t) == 129);

// Latin-1 letters from U+00C0, lower case without accent; '*' keeps the letter.
constexpr char16_t Latin1Bases[] = u"aaaaaa*ceeeeiiii*nooooo*ouuuuy**aaaaaa*ceeeeiiii*nooooo*ouuuuy*y";
// 64 letters and the terminator, indexed with c - 0xC0.
static_assert(sizeof(Latin1Bases) / sizeof(char16_t) == 65);

// Widens byte by byte, which is right just for ASCII; the messages passed here have to stay within
// it.
std::u16string Ascii(std::string_view text) { return std::u16string(text.begin(), text.end()); }

// Fills in the first %s; a message without one comes back unchanged.
std::u16string Format(std::string_view message, std::u16string_view arg) {
  std::u16string out = Ascii(message);
  const size_t at = out.find(u"%s");
  if (at != std::u16string::npos) out.replace(at, 2, arg);
  return out;
}

std::u16string NotAllowed(std::u16string_view what) { return Format("\"%s\" is not allowed.", what); }

bool IsPatternDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The codes from AnyChar to AnyLower count as word characters too, so this relies on their lying
// next to each other in SearchCode. Whole-word searches use it to decide which end of the pattern
// gets a word boundary.
bool IsWordCode(char16_t c) {
  return (c >= SearchCode::AnyChar && c <= SearchCode::AnyLower) || (c > 32 && SearchIsAlphaNumeric(c));
}

// Typed characters and numeric specials that the paragraph stream stores as special codes.
char16_t StreamCode(char16_t c) {
  // Pattern characters have to go through the same mapping as the text they are compared with, or
  // a typed special character would not equal its stored code.
  const uint8_t kind = SpecialCharKind(c);
  return kind == NoSpecialChar ? c : char16_t(kind);
}

}  // namespace

std::span<const TSpecialItem> SpecialItems() { return Specials; }

// A fixed classification by blocks, independent of the locale. Below 0xC0 just the ASCII letters
// and three single codes count; the multiplication and division signs are cut out of Latin-1;
// everything from 0x3040 up to the surrogates is taken as letters.
bool SearchIsLetter(char16_t c) {
  if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) return true;
  if (c < 0xAA) return false;
  if (c == 0xAA || c == 0xB5 || c == 0xBA) return true;
  if (c < 0xC0) return false;
  if (c == 0xD7 || c == 0xF7) return false;
  if (c <= 0x24F) return true;
  if (c >= 0x370 && c <= 0x3FF) return c != 0x37E && c != 0x387;
  if (c >= 0x400 && c <= 0x52F) return c < 0x482 || c > 0x489;
  return c >= 0x3040 && c < 0xD800;
}

bool SearchIsAlphaNumeric(char16_t c) { return IsPatternDigit(c) || SearchIsLetter(c); }

// Maps one code unit to one code unit, so a text keeps its length. Characters without a lower case
// come back unchanged, which CharMatches uses to recognise uppercase letters.
char16_t SearchLower(char16_t c) {
  if (c >= u'A' && c <= u'Z') return char16_t(c + 32);
  if (c < 0xC0) return c;
  if (c <= 0xDE) return c == 0xD7 ? c : char16_t(c + 32);
  // Has to stand before the block below, whose even/odd rule would turn 0x178 into 0x179.
  if (c == 0x178) return 0xFF;
  if (c >= 0x100 && c <= 0x17F) {
    // In most of this block the capital is even and its small letter the next odd code (0x100
    // gives 0x101). In these two runs it is the other way round: 0x139 gives 0x13A.
    const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (c == 0x130) return u'i';
    if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    return oddUpper ? ((c & 1) ? char16_t(c + 1) : c) : ((c & 1) ? c : char16_t(c + 1));
  }
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return char16_t(c + 32);
  if (c >= 0x410 && c <= 0x42F) return char16_t(c + 32);
  if (c >= 0x400 && c <= 0x40F) return char16_t(c + 80);
  return c;
}

char16_t SearchUpper(char16_t c) {
  if (c >= u'a' && c <= u'z') return char16_t(c - 32);
  if (c < 0xE0) return c;
  if (c <= 0xFE) return c == 0xF7 ? c : char16_t(c - 32);
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F) {
    // The same two runs as in SearchLower, where the capitals have odd codes; the two functions
    // have to agree on them.
    const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (c == 0x131) return u'I';
    if (c == 0x130 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    return oddUpper ? ((c & 1) ? c : char16_t(c - 1)) : ((c & 1) ? char16_t(c - 1) : c);
  }
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return char16_t(c - 32);
  if (c >= 0x430 && c <= 0x44F) return char16_t(c - 32);
  if (c >= 0x450 && c <= 0x45F) return char16_t(c - 80);
  return c;
}

// Drops case and accent together for comparisons that are not exact: 0xC9 and 0xE9 both give e,
// and 0x10C gives c. A letter marked with an asterisk in the tables just loses its case, so 0xC6
// gives 0xE6. Outside the Latin blocks accents stay.
char16_t SearchFold(char16_t c) {
  if (c < 0x80) return SearchLower(c);
  if (c >= 0xC0 && c <= 0xFF) {
    const char16_t base = Latin1Bases[c - 0xC0];
    return base == u'*' ? SearchLower(c) : base;
  }
  if (c >= 0x100 && c <= 0x17F) {
    const char16_t base = LatinExtendedBases[c - 0x100];
    return base == u'*' ? SearchLower(c) : SearchLower(base);
  }
  return SearchLower(c);
}

// The default rule looks at the character alone and ignores the position. Codes up to 32, special
// codes in that range included, separate words.
bool ISearchText::IsWordSeparator(int32_t, int32_t, char16_t c) const { return !(c > 32 && SearchIsAlphaNumeric(c)); }

// ---------------------------------------------------------------------------------------------
// Compiler

class TPatternCompiler {
public:
  // Keeps references and a view, not copies, of the pattern and the text, so both have to outlive
  // the compiler. The find pattern may be null; for a replacement Run writes its Referenced marks
  // into it.
  TPatternCompiler(TSearchPattern& pattern, std::u16string_view text, TPatternMode mode, const TCompileOptions& options,
                   TSearchPattern* findPattern)
      : FPattern(pattern), FText(text), FMode(mode), FOptions(options), FFind(findPattern) {}

  bool Run();

private:
  // Each returns false with FError set (possibly empty).
  bool Sequence(TToken& seq, int32_t nesting);
  bool Special(TToken& token, bool inSet);
  bool Numeric(char16_t& code, size_t begin);
  bool Set(TToken& token);
  bool Repeat(TToken& seq, bool afterBar);
  // Returns false so that callers can write "return Fail(...)". An empty message means the pattern
  // is refused without an explanation.
  bool Fail(std::u16string message = {}) {
    FPattern.FError = std::move(message);
    return false;
  }
  // False for a replacement even with wildcards on, so ? or * is plain text there. Backslash is
  // tested separately in Sequence, because \1 has to work in both modes.
  bool Wild() const { return FOptions.Wildcards && FMode == TPatternMode::Find; }
  bool Allowed(uint8_t allowed) const { return (allowed & (FMode == TPatternMode::Find ? 1 : 2)) != 0; }

  TSearchPattern& FPattern;
  std::u16string_view FText;
  TPatternMode FMode;
  TCompileOptions FOptions;
  TSearchPattern* FFind;
  // The read position shared by all parsing methods and by the nested call for a group; each
  // method leaves it behind what it has consumed.
  size_t FPos = 0;
  // Counts groups whose closing bracket has been read. FGroups already holds the group still open,
  // so its size would let a group refer to itself.
  int32_t FClosedGroups = 0;
  bool FHasGroupRef = false;
  bool FHasFoundText = false;
};

// Parses the whole text, then does the checks that need all tokens: the meaning of ^& and the
// marking of used groups for a replacement, substance and word boundaries for a search.
bool TPatternCompiler::Run() {
  // The default for each new search; Compile takes it back when the pattern itself asks for an
  // optional hyphen.
  if (FMode == TPatternMode::Find) FPattern.FSkipOptionalHyphens = true;
  if (!Sequence(FPattern.FRoot, 0)) return false;
  TToken& root = FPattern.FRoot;
  if (FMode == TPatternMode::Replace) {
    for (auto& child : root.Children) {
      if (child->Kind == TTokenKind::Char && child->Char == SearchCode::FoundText) {
        // From here on the found text is a group reference with the number -1, while \1 to \9
        // become 0 to 8. That is why the marking below tests for numbers from 0 on.
        child->Kind = TTokenKind::GroupRef;
        child->GroupNumber = -1;
        FHasFoundText = true;
      }
    }
    if (FHasFoundText && FHasGroupRef) return Fail(NotAllowed(u"^&...\\n"));
    if (FFind) {
      // Clears the marks left by an earlier replacement compiled against the same find pattern.
      // Groups cannot nest, so each one is a direct child of the root and is reached here.
      for (auto& child : FFind->FRoot.Children) child->Referenced = false;
      FFind->FRoot.Referenced = FHasFoundText;
      for (auto& child : root.Children)
        if (child->Kind == TTokenKind::GroupRef && child->GroupNumber >= 0 &&
            size_t(child->GroupNumber) < FFind->FGroups.size())
          FFind->FGroups[size_t(child->GroupNumber)]->Referenced = true;
    }
    return true;
  }
  const bool substance = std::any_of(root.Children.begin(), root.Children.end(),
                                     [](const auto& child) { return !child->IsBoundary(); });
  // A pattern of nothing but boundaries, such as "<", has no character to find. This also refuses
  // an empty list of tokens, so front() and back() below have something to return.
  if (!substance) return Fail();
  if (FOptions.WholeWords && !FOptions.Wildcards) {
    const auto wordish = [&](const TToken& t) {
      return FPattern.FFormatOnly || (t.Kind == TTokenKind::Char && IsWordCode(t.Char));
    };
    // Each end is judged by itself: "cat," gets a word start but no word end, since a comma cannot
    // end a word. Both are worked out before the insertions change what stands first and last.
    const bool atStart = wordish(*root.Children.front());
    const bool atEnd = wordish(*root.Children.back());
    if (atStart) {
      auto start = std::make_unique<TToken>();
      start->Kind = TTokenKind::WordStart;
      // Inserting at the front shifts the token indexes. This does not disturb FBar1 and FBar2,
      // because bars are read just with wildcards on, and this branch runs with them off.
      root.Children.insert(root.Children.begin(), std::move(start));
    }
    if (atEnd) {
      auto end = std::make_unique<TToken>();
      end->Kind = TTokenKind::WordEnd;
      root.Children.push_back(std::move(end));
    }
  }
  return true;
}

// Reads the number of ^nnn or ^unnnn and answers the stream code for it. The value alone is not
// enough: a leading zero chooses the code page, and a u bypasses code pages.
bool TPatternCompiler::Numeric(char16_t& code, size_t begin) {
  // FPos stands on the first character after "^" (a digit, or "u" followed by digits).
  const bool unicode = FText[FPos] == u'u';
  if (unicode) ++FPos;
  const size_t digitsAt = FPos;
  uint32_t value = 0;
  while (FPos < FText.size() && IsPatternDigit(FText[FPos])) {
    // Holds the value at 0x10000 so that a long row of digits cannot overflow: ^u99999 reaches
    // 9999, then 99999 is cut to 65536, which the check below refuses.
    value = std::min<uint32_t>(value * 10 + uint32_t(FText[FPos] - u'0'), 0x10000);
    ++FPos;
  }
  const std::u16string written(FText.substr(begin, FPos - begin));
  if (FPos == digitsAt || value > 0xFFFF) return Fail(NotAllowed(written));
  // Control codes are accepted just where they have a counterpart in the paragraph stream; the
  // others are refused with the text as written.
  if (value < 32) {
    switch (value) {
      case 1:
      case 2:
        if (FMode == TPatternMode::Replace) return Fail(NotAllowed(value == 1 ? u"^1" : u"^2"));
        // ^2 yields the bare note mark and so finds footnotes and endnotes alike, whereas ^f and
        // ^e also ask for the kind of note.
        code = value == 1 ? SearchCode::Object : SearchCode::NoteMark;
        return true;
      case 9: code = SearchCode::Tab; return true;
      case 11: code = SearchCode::LineBreak; return true;
      case 12: code = SearchCode::PageBreak; return true;
      case 13: code = SearchCode::ParEnd; return true;
      case 14: code = SearchCode::ColumnBreak; return true;
      default: return Fail(NotAllowed(written));
    }
  }
  char16_t c = char16_t(value);
  if (!unicode && value <= 255) {
    // ^0150 is looked up in the ANSI code page, ^150 in the OEM one. FPos has moved on, so the
    // first digit is read back through digitsAt.
    const bool ansi = FText[digitsAt] == u'0';
    const std::u16string wide =
        AnsiToWide(std::string(1, char(uint8_t(value))), ansi ? FOptions.AnsiCodePage : FOptions.OemCodePage);
    // When the conversion yields nothing, the number itself serves as the character code.
    if (!wide.empty()) c = wide[0];
  }
  code = StreamCode(c);
  return true;
}

// Reads one caret sequence into the token and leaves FPos behind it. With inSet true the token is
// a mere carrier of the code, which Set then adds to its ranges.
bool TPatternCompiler::Special(TToken& token, bool inSet) {
  const size_t begin = FPos;  // on the "^"
  ++FPos;
  if (FPos >= FText.size())
    return Fail(Ascii("\"^\" must be followed by a character to form a valid special character."));
  const char16_t letter = FText[FPos];
  token.Kind = TTokenKind::Char;
  // Special characters are compared exactly whatever the options say: ^s does not find an ordinary
  // space, and ^65 finds A but not a.
  token.Special = true;
  // A u without a digit behind it falls through to the table, which has no entry for it, and so is
  // refused.
  if (IsPatternDigit(letter) || (letter == u'u' && FPos + 1 < FText.size() && IsPatternDigit(FText[FPos + 1]))) {
    return Numeric(token.Char, begin);
  }
  ++FPos;
  const std::u16string written = {u'^', letter};
  for (const TSpecialItem& item : Specials) {
    if (item.Letter != letter) continue;
    if (!Allowed(item.Allowed)) return Fail(NotAllowed(written));
    if (item.Code == SearchCode::AnyChar && inSet) return Fail(NotAllowed(u"[...^?...]"));
    token.Char = item.Code;
    // Outside brackets ^w becomes a set of its own with an open upper limit, so it takes a whole
    // run of white space. Inside brackets the code is passed on and Set expands it.
    if (item.Code == SearchCode::WhiteSpace && !inSet) {
      token.Kind = TTokenKind::Set;
      for (char16_t c : WhiteSpaceCodes) {
        token.Ranges.emplace_back(c, c);
        token.RangeSpecial.push_back(true);
      }
      token.MaxRepeat = Unbounded;
      token.Greedy = true;
    }
    return true;
  }
  return Fail(NotAllowed(written));
}

// Reads up to and including the closing bracket. Ranges and RangeSpecial are parallel lists that
// CharMatches reads with one index, so whatever extends one has to extend the other.
bool TPatternCompiler::Set(TToken& token) {
  // FPos stands after "[".
  token.Kind = TTokenKind::Set;
  if (FPos >= FText.size()) return Fail(Format("Missing closing bracket \"%s\".", u"]"));
  if (FText[FPos] == u'!') {
    token.Kind = TTokenKind::NegatedSet;
    ++FPos;
  }
  bool pendingDash = false;
  bool lastWasSpecial = false;
  bool lastWasRangeEnd = false;
  // Adds a single character as a range of one, or closes the range opened by a dash.
  const auto add = [&](char16_t c, bool special) -> bool {
    if (pendingDash) {
      if (special) return Fail(NotAllowed(u"[...-^..."));
      // The last entry is a single character here, because a dash is refused after a complete
      // range and after a special character. Its low end is thus the start of the new range.
      const char16_t low = token.Ranges.back().first;
      if (c < low) return Fail(NotAllowed(u"[...z-a..."));
      token.Ranges.back().second = c;
      // The full alphabet also takes in the ligatures 230 and 339 (198 and 338 for capitals),
      // whose codes lie outside a to z. A part such as a-y does not get them.
      if (low == u'a' && c == u'z') {
        token.Ranges.emplace_back(char16_t(230), char16_t(230));
        token.Ranges.emplace_back(char16_t(339), char16_t(339));
        token.RangeSpecial.insert(token.RangeSpecial.end(), {false, false});
      } else if (low == u'A' && c == u'Z') {
        token.Ranges.emplace_back(char16_t(198), char16_t(198));
        token.Ranges.emplace_back(char16_t(338), char16_t(338));
        token.RangeSpecial.insert(token.RangeSpecial.end(), {false, false});
      }
      pendingDash = false;
      lastWasRangeEnd = true;
      lastWasSpecial = false;
      return true;
    }
    token.Ranges.emplace_back(c, c);
    token.RangeSpecial.push_back(special);
    lastWasSpecial = special;
    lastWasRangeEnd = false;
    return true;
  };
  while (true) {
    if (FPos >= FText.size()) return Fail(Format("Missing closing bracket \"%s\".", u"]"));
    const char16_t c = FText[FPos];
    if (c == u']') {
      ++FPos;
      if (pendingDash) return Fail(NotAllowed(u"...-]"));
      // An immediate closing bracket is an error, not a literal; to search for one in a set it has
      // to be written with a backslash.
      if (token.Ranges.empty()) return Fail(NotAllowed(u"[]"));
      return true;
    }
    if (c == u'-') {
      // A dash has to have a single, ordinary character on its left: it cannot come first, follow
      // another dash or a finished range such as a-z, or follow a caret code.
      if (token.Ranges.empty() && !pendingDash) return Fail(NotAllowed(u"[-"));
      if (pendingDash || lastWasRangeEnd) return Fail(NotAllowed(u"[...--"));
      if (lastWasSpecial) return Fail(NotAllowed(u"[^...-"));
      pendingDash = true;
      ++FPos;
      continue;
    }
    if (c == u'\\') {
      // Asks for two characters behind the backslash, the escaped one and at least a closing
      // bracket.
      if (FPos + 2 >= FText.size()) return Fail(Ascii("\"\\\" must be followed by a character."));
      const char16_t next = FText[FPos + 1];
      if (next < 32 && next != u'\t') return Fail();
      FPos += 2;
      if (!add(StreamCode(next), false)) return false;
      continue;
    }
    if (c == u'^') {
      TToken special;
      if (!Special(special, true)) return false;
      // One code stands for several characters here, so it cannot end a range and is spread out by
      // hand instead of going through add.
      if (special.Char == SearchCode::WhiteSpace) {
        if (pendingDash) return Fail(NotAllowed(u"[...-^..."));
        for (char16_t w : WhiteSpaceCodes) {
          token.Ranges.emplace_back(w, w);
          token.RangeSpecial.push_back(true);
        }
        lastWasSpecial = true;
        lastWasRangeEnd = false;
        continue;
      }
      if (!add(special.Char, true)) return false;
      continue;
    }
    if (c < 32 && c != u'\t') return Fail();
    ++FPos;
    if (!add(StreamCode(c), false)) return false;
  }
}

// Changes the repeat limits of the token read last and adds none of its own, so several repeats in
// a row act on the same token.
bool TPatternCompiler::Repeat(TToken& seq, bool afterBar) {
  const char16_t what = FText[FPos];
  // A bar leaves no token behind. Without this check the repeat would silently apply to the token
  // in front of the bar.
  if (afterBar) return Fail(NotAllowed(what == u'@' ? u"|@" : u"|{"));
  if (seq.Children.empty())
    return Fail(Format("\"%s\" must be preceded by a character.", what == u'@' ? u"@" : u"{"));
  TToken& prev = *seq.Children.back();
  const auto anyUnbounded = [](const TToken& t) {
    return t.Kind == TTokenKind::Char && t.Char == SearchCode::AnyChar;
  };
  if (what == u'@') {
    ++FPos;
    // Repeating a boundary that takes no text makes no difference, so it is accepted and ignored;
    // the same holds for the braces below.
    if (prev.IsBoundary()) return true;
    // Only the upper limit and the greediness change. A minimum set before stays: a{2}@ takes two
    // or more, as few as possible.
    prev.MaxRepeat = Unbounded;
    prev.Greedy = false;
    return true;
  }
  const size_t begin = FPos;
  const size_t close = FText.find(u'}', FPos);
  if (close == std::u16string_view::npos) return Fail(Format("Missing closing bracket \"%s\".", u"}"));
  FPos = close + 1;
  const std::u16string written(FText.substr(begin, FPos - begin));
  std::u16string_view inner = FText.substr(begin + 1, close - begin - 1);
  size_t i = 0;
  const auto spaces = [&] {
    while (i < inner.size() && inner[i] == u' ') ++i;
  };
  // Reads digits with spaces around them and answers false when there are none. The sum is held at
  // Unbounded in 64 bits, so a long number cannot overflow.
  const auto number = [&](int32_t& out) {
    spaces();
    const size_t from = i;
    int64_t v = 0;
    while (i < inner.size() && IsPatternDigit(inner[i])) v = std::min<int64_t>(v * 10 + (inner[i++] - u'0'), Unbounded);
    spaces();
    out = int32_t(v);
    return i > from;
  };
  int32_t low = 0;
  int32_t high = 0;
  if (!number(low)) return Fail(NotAllowed(written));
  if (i == inner.size()) {
    // {3} means exactly three, so {0} would ask for nothing and is refused.
    if (low == 0) return Fail(NotAllowed(written));
    high = low;
  } else {
    const char16_t sep = inner[i];
    // Besides the fixed separators the configured list separator is accepted, so the same pattern
    // can be written in the local manner.
    if (sep != u',' && sep != u'-' && sep != u':' && sep != u';' && sep != FOptions.ListSeparator)
      return Fail(NotAllowed(written));
    ++i;
    spaces();
    if (i == inner.size()) {
      // Nothing behind the separator leaves the upper end open: {2,} is two or more.
      high = Unbounded;
    } else {
      if (!number(high) || i != inner.size()) return Fail(NotAllowed(written));
      if (low == 0 && high == 0) return Fail(NotAllowed(u"{0,0}"));
      if (high < low) return Fail(NotAllowed(written));
    }
  }
  if (prev.IsBoundary()) return true;
  prev.MinRepeat = low;
  prev.MaxRepeat = high;
  if (prev.Kind == TTokenKind::Sequence) {
    // A group takes as much as it can when it holds something more definite than any character:
    // (a?){2,5} is greedy, (?){2,5} is not.
    prev.Greedy = std::any_of(prev.Children.begin(), prev.Children.end(),
                              [&](const auto& c) { return !c->IsBoundary() && !anyUnbounded(*c); });
  } else {
    // An open run of any characters would swallow the rest of the text, so ?{2,} takes as little
    // as possible while ?{2,5} is greedy. A search for formatting alone is the exception: its run
    // should reach as far as the format does.
    prev.Greedy = !(anyUnbounded(prev) && high == Unbounded) || FPattern.FFormatOnly;
  }
  return true;
}

// Parses the root (nesting 0) to the end of the text, or a group (nesting 1) to its closing
// bracket. Tokens are added to seq as they are read, so Repeat and the doubled < can still alter
// the last one.
bool TPatternCompiler::Sequence(TToken& seq, int32_t nesting) {
  bool afterBar = false;
  int32_t bars = 0;
  // The kind of the previous wildcard character, for the boundary rules: '<', 'P' ("<<"), '>'.
  char16_t lastBoundary = 0;
  while (FPos < FText.size()) {
    const char16_t c = FText[FPos];
    // Both memories hold for one character: they are saved, cleared, and set again just by the
    // branches that need them on the next turn.
    const bool wasAfterBar = afterBar;
    afterBar = false;
    const char16_t boundaryBefore = lastBoundary;
    lastBoundary = 0;
    auto token = std::make_unique<TToken>();
    if (c == u'^') {
      if (!Special(*token, false)) return false;
      seq.Children.push_back(std::move(token));
      continue;
    }
    if (c == u'\\' && (FOptions.Wildcards)) {
      if (FPos + 1 >= FText.size()) return Fail(Ascii("\"\\\" must be followed by a character."));
      const char16_t next = FText[FPos + 1];
      FPos += 2;
      if (IsPatternDigit(next)) {
        const int32_t n = next - u'0';
        // A search may refer to groups closed before this point, a replacement to the groups of
        // its find pattern. Without a find pattern the count is 0 and any number is refused.
        const int32_t available =
            FMode == TPatternMode::Find ? FClosedGroups : (FFind ? int32_t(FFind->FGroups.size()) : 0);
        const std::u16string name = {u'\\', next};
        if (n == 0 || n > available)
          return Fail(u"\"" + name + u"\" is not a valid group number.");
        // With bars just the middle part is replaced, so the replacement may use just groups lying
        // in it. In (a)|(b)|(c) the groups have indexes 0, 1 and 2 and the bars are 1 and 2, which
        // leaves \2.
        if (FMode == TPatternMode::Replace && FFind && FFind->FBar1 != NoBar) {
          const TToken* group = FFind->FGroups[size_t(n - 1)];
          const auto& kids = FFind->FRoot.Children;
          const auto at = std::find_if(kids.begin(), kids.end(), [&](const auto& k) { return k.get() == group; });
          const int32_t index = int32_t(at - kids.begin());
          const int32_t bar2 = FFind->FBar2 == NoBar ? int32_t(kids.size()) : FFind->FBar2;
          if (index < FFind->FBar1 || index >= bar2) return Fail(NotAllowed(name));
        }
        token->Kind = TTokenKind::GroupRef;
        token->GroupNumber = n - 1;
        FHasGroupRef = true;
      } else {
        if (next < 32 && next != u'\t') return Fail();
        token->Kind = TTokenKind::Char;
        token->Char = StreamCode(next);
      }
      seq.Children.push_back(std::move(token));
      continue;
    }
    if (Wild()) {
      switch (c) {
        case u'?':
        case u'*':
          ++FPos;
          token->Kind = TTokenKind::Char;
          token->Char = SearchCode::AnyChar;
          if (c == u'*') {
            token->MinRepeat = 0;
            token->MaxRepeat = Unbounded;
          }
          seq.Children.push_back(std::move(token));
          continue;
        case u'@':
        case u'{':
          if (!Repeat(seq, wasAfterBar)) return false;
          // A repeat after a boundary is ignored, so the boundary stays the last one seen and <@>
          // is refused like <>.
          lastBoundary = boundaryBefore;
          continue;
        case u'[':
          ++FPos;
          if (!Set(*token)) return false;
          seq.Children.push_back(std::move(token));
          continue;
        case u']':
        case u'}':
          return Fail(Format("Closing bracket \"%s\" with no opening bracket.", std::u16string(1, c)));
        case u'(': {
          if (nesting > 0) return Fail(NotAllowed(u"(...(...)...)"));
          ++FPos;
          TToken* group = token.get();
          // FGroups borrows the token; the tree owns it. Moving the pointer into the list does not
          // move the token, so the address stays good for as long as the tree does.
          FPattern.FGroups.push_back(group);
          seq.Children.push_back(std::move(token));
          if (!Sequence(*group, 1)) return false;
          if (FPos > FText.size() || FText[FPos - 1] != u')')
            return Fail(Format("Missing closing bracket \"%s\".", u")"));
          if (group->Children.empty()) return Fail();
          ++FClosedGroups;
          continue;
        }
        case u')':
          if (nesting == 0) return Fail(Format("Closing bracket \"%s\" with no opening bracket.", u")"));
          ++FPos;
          return true;
        case u'<':
          ++FPos;
          if (boundaryBefore == u'>') return Fail(NotAllowed(u"><"));
          if (boundaryBefore == u'P') return Fail(NotAllowed(u"<<<<"));
          if (boundaryBefore == u'<') {
            // The second < upgrades the word start already in the list to a paragraph start and
            // adds no token. The P makes a third < an error.
            seq.Children.back()->Kind = TTokenKind::ParStart;
            lastBoundary = u'P';
            continue;
          }
          token->Kind = TTokenKind::WordStart;
          seq.Children.push_back(std::move(token));
          lastBoundary = u'<';
          continue;
        case u'>':
          ++FPos;
          // Refuses > after a boundary of either kind, so <>, <<> and >> all fail.
          if (boundaryBefore != 0) return Fail(NotAllowed(u"<>"));
          token->Kind = TTokenKind::WordEnd;
          seq.Children.push_back(std::move(token));
          lastBoundary = u'>';
          continue;
        case u'|':
          ++FPos;
          if (nesting > 0) return Fail(NotAllowed(u"(...|...)"));
          if (wasAfterBar) return Fail(NotAllowed(u"||"));
          if (bars == 2) return Fail(NotAllowed(u"...|...|...|..."));
          (bars == 0 ? FPattern.FBar1 : FPattern.FBar2) = int32_t(seq.Children.size());
          ++bars;
          afterBar = true;
          continue;
        default: break;
      }
    }
    // Raw control characters other than tab are refused in both modes; a paragraph end has to be
    // written as ^p.
    if (c < 32 && c != u'\t') return Fail();
    ++FPos;
    token->Kind = TTokenKind::Char;
    token->Char = StreamCode(c);
    seq.Children.push_back(std::move(token));
  }
  if (nesting > 0) return Fail(Format("Missing closing bracket \"%s\".", u")"));
  return true;
}

// Can be called again on the same pattern: the old tree, groups, bars and error go first. After a
// failure the tree may be half built, and FCompiled stays false.
bool TSearchPattern::Compile(std::u16string_view text, TPatternMode mode, const TCompileOptions& options,
                             TSearchPattern* findPattern) {
  FRoot = TToken();
  FGroups.clear();
  FBar1 = FBar2 = NoBar;
  FError.clear();
  FCompiled = false;
  TCompileOptions effective = options;
  std::u16string formatPattern;
  bool formatOnly = false;
  if (mode == TPatternMode::Find && text.empty()) {
    // An empty search text means a search for formatting. With paragraph values it takes the text
    // up to and including the mark that ends it, so an empty paragraph still matches by its mark;
    // otherwise it takes a run of any characters.
    formatPattern = options.FormatHasParValues ? u"[!^p^b]{0,}[^p^b]{0,1}" : u"?{1,}";
    // The view points into the local string, which is declared outside this block so that it lives
    // until Run is done.
    text = formatPattern;
    effective.Wildcards = true;
    formatOnly = true;
  }
  // Has to be set before Run, because Repeat reads it to choose greediness. A replacement leaves
  // it alone.
  if (mode == TPatternMode::Find) FFormatOnly = formatOnly;
  TPatternCompiler compiler(*this, text, mode, effective, findPattern);
  const bool ok = compiler.Run();
  if (mode == TPatternMode::Find) {
    FFormatOnly = formatOnly;
    if (ok) {
      for (const auto& child : FRoot.Children)
        if (child->Kind == TTokenKind::Char && child->Special && child->Char == SearchCode::OptionalHyphen)
          FSkipOptionalHyphens = false;
    }
  }
  FCompiled = ok;
  return ok;
}

// ---------------------------------------------------------------------------------------------
// Matcher

// A borrowed callable: the continuation of a match, called with the position reached.
class TPatternMatcher::TCont {
public:
  // Stores just the address of the callable, so nothing is allocated per step, but the callable
  // has to outlive the continuation. The matcher passes local lambdas whose frame stays in place
  // while the call runs.
  template <typename F>
  TCont(const F& f) : FObject(&f), FCall([](const void* o, TSearchPos p) { return (*static_cast<const F*>(o))(p); }) {}
  bool operator()(TSearchPos p) const { return FCall(FObject, p); }

private:
  const void* FObject;
  bool (*FCall)(const void*, TSearchPos);
};

// Each attempt gets some free steps before it draws on the budget, 38 for a pattern of three
// tokens. Start positions that fail quickly therefore cost nothing, however long the text is.
TPatternMatcher::TPatternMatcher(const TSearchPattern& pattern, const ISearchText& text, TMatchOptions options,
                                 int64_t budget)
    : FPattern(pattern),
      FText(text),
      FOptions(options),
      FBudget(budget),
      FAllowance(32 + 2 * int32_t(pattern.Root().Children.size())) {}

// Counts one unit of work and answers false when there is none left. FExhausted is not reset
// between attempts, so from then on MatchAt answers TooComplex for this matcher.
bool TPatternMatcher::Step() {
  if (FFreeSteps > 0) {
    --FFreeSteps;
    return true;
  }
  if (--FBudget >= 0) return true;
  FExhausted = true;
  return false;
}

// Compares one pattern character with one text character. When not exact, it goes by look-alike
// groups first, then by the letter without case and accent.
bool TPatternMatcher::SameChar(char16_t a, char16_t b, bool exact) const {
  if (a == b) return true;
  if (exact) return false;
  // Rows are padded with zeros up to 11 entries; the tests against 0 below keep a zero character
  // from matching the padding.
  static constexpr char16_t Groups[][11] = {
      {32, 12, 19, 20, 21, 160, 8194, 8195, 8197},
      {45, 13, 14, 15, 173, 8208, 8209, 8211, 8212, 8213},
      {34, 171, 187, 8220, 8221, 8222},
      {39, 96, 8216, 8217},
  };
  for (const auto& group : Groups) {
    const auto* end = group + 11;
    const bool hasA = std::find(group, end, a) != end && a != 0;
    const bool hasB = std::find(group, end, b) != end && b != 0;
    // Once either character belongs to a group, that group decides: 34 matches 8220, but not 39,
    // which is in another row.
    if (hasA || hasB) return hasA && hasB;
  }
  return SearchFold(a) == SearchFold(b);
}

// Tests one character against a leaf token; the position serves just to look up the kind of a note
// mark.
bool TPatternMatcher::CharMatches(const TToken& token, char16_t t, int32_t par, int32_t offset) const {
  const auto one = [&](char16_t c, bool special) {
    switch (c) {
      case SearchCode::AnyChar: return true;
      case SearchCode::AnyDigit: return IsPatternDigit(t);
      case SearchCode::AnyLetter: return SearchIsLetter(t);
      // A letter counts as uppercase when it has a different lower case, so a character without
      // case is neither upper nor lower.
      case SearchCode::AnyUpper: return SearchLower(t) != t;
      case SearchCode::AnyLower: return SearchUpper(t) != t;
      case SearchCode::FootnoteMark:
      case SearchCode::EndnoteMark:
        // Both kinds of note share one code in the text, so the kind has to be asked for by
        // position: 1 for footnotes, 2 for endnotes.
        return t == SearchCode::NoteMark &&
               FText.NoteKindAt(par, offset) == (c == SearchCode::FootnoteMark ? 1 : 2);
      default: return SameChar(c, t, FOptions.Exact || special);
    }
  };
  switch (token.Kind) {
    case TTokenKind::Char: return one(token.Char, token.Special);
    case TTokenKind::Set:
    case TTokenKind::NegatedSet: {
      bool in = false;
      for (size_t r = 0; r < token.Ranges.size() && !in; ++r) {
        const auto [low, high] = token.Ranges[r];
        const bool special = token.RangeSpecial[r];
        // Single entries take the same path as a plain character, so codes like ^# and the
        // look-alike groups work inside a set too.
        if (low == high) {
          in = one(low, special);
        } else if (t >= low && t <= high) {
          in = true;
        } else if (!FOptions.Exact && !special) {
          // When not exact, the base letter is tried in both cases: with [A-Z], 0xE9 folds to e,
          // whose capital E lies in the range.
          const char16_t f = SearchFold(t);
          const char16_t u = SearchUpper(f);
          in = (f >= low && f <= high) || (u >= low && u <= high);
        }
      }
      return token.Kind == TTokenKind::Set ? in : !in;
    }
    default: return false;
  }
}

// Turns a position behind the last character of a paragraph into the start of the next one.
// Answers false, with p unchanged, at the last paragraph allowed, at the end of the text or where
// another story begins. It moves by one paragraph and relies on that one not being empty.
bool TPatternMatcher::Normalize(TSearchPos& p) const {
  if (p.Offset < int32_t(FText.ParText(p.Par).size())) return true;
  const int32_t next = p.Par + 1;
  const int32_t last = FOptions.LastPar < 0 ? FText.ParCount() - 1 : FOptions.LastPar;
  if (next > last || next >= FText.ParCount() || !FText.SameStory(FAttemptStart.Par, next)) return false;
  p = {next, 0};
  return true;
}

// Tests a place between characters and consumes nothing.
bool TPatternMatcher::Boundary(const TToken& token, TSearchPos p) {
  // The starts look at the character ahead, which may be in the next paragraph, so they use the
  // moved copy. The word end looks at the character behind and needs the original position.
  TSearchPos q = p;
  const bool inText = Normalize(q);
  const std::u16string_view text = FText.ParText(q.Par);
  const bool atChar = inText && q.Offset < int32_t(text.size());
  const char16_t here = atChar ? text[size_t(q.Offset)] : char16_t(SearchCode::ParEnd);
  switch (token.Kind) {
    case TTokenKind::ParStart: return inText && q.Offset == 0;
    case TTokenKind::WordStart:
      return atChar && (q.Offset == 0 || FText.IsWordSeparator(q.Par, q.Offset - 1, text[size_t(q.Offset - 1)])) &&
             !FText.IsWordSeparator(q.Par, q.Offset, here);
    case TTokenKind::WordEnd: {
      const std::u16string_view own = FText.ParText(p.Par);
      if (p.Offset == 0 || p.Offset > int32_t(own.size())) return false;
      // The end of the paragraph and the cell and row marks end a word whatever IsWordSeparator
      // says about them.
      const bool sepAfter = p.Offset >= int32_t(own.size()) ||
                            FText.IsWordSeparator(p.Par, p.Offset, own[size_t(p.Offset)]) ||
                            own[size_t(p.Offset)] == SearchCode::CellEnd ||
                            own[size_t(p.Offset)] == SearchCode::RowEnd;
      return !FText.IsWordSeparator(p.Par, p.Offset - 1, own[size_t(p.Offset - 1)]) && sepAfter;
    }
    default: return false;
  }
}

// Takes one repetition of a leaf or of a group reference at p and answers the position behind it
// in next. The selected flag says whether the format conditions apply; context parts outside the
// bars are matched by text alone.
bool TPatternMatcher::One(const TToken& token, TSearchPos p, TSearchPos& next, bool selected) {
  if (!Step()) return false;
  if (!Normalize(p)) return false;
  // Going backward, a match may not take characters from the limit on, so it cannot reach into
  // text that lies beyond it.
  if (FOptions.Backward && !(p < FOptions.BackwardLimit)) return false;
  std::u16string_view text = FText.ParText(p.Par);
  if (FPattern.SkipOptionalHyphens()) {
    // Optional hyphens in the text are stepped over before the comparison, so a word is found
    // wherever it holds them. The text view is fetched again because the step may lead into the
    // next paragraph.
    while (p.Offset < int32_t(text.size()) && text[size_t(p.Offset)] == SearchCode::OptionalHyphen) {
      ++p.Offset;
      if (!Normalize(p)) return false;
      text = FText.ParText(p.Par);
    }
  }
  // A match that began in an earlier paragraph may not run on into the first paragraph of a table.
  if (p.Offset == 0 && p.Par > FAttemptStart.Par && FText.InTable(p.Par) && p.Par > 0 && !FText.InTable(p.Par - 1))
    return false;
  if (token.Kind == TTokenKind::GroupRef) {
    if (token.GroupNumber < 0 || size_t(token.GroupNumber) >= FGroupExtents.size()) return false;
    // Compares with the text the group took in this attempt, which may span paragraphs; both
    // positions are therefore moved on separately, and each character costs a step.
    const TSearchExtent source = FGroupExtents[size_t(token.GroupNumber)];
    TSearchPos s = source.Start;
    TSearchPos d = p;
    while (s < source.End) {
      if (!Step()) return false;
      if (!Normalize(s) || !(s < source.End)) break;
      if (!Normalize(d)) return false;
      const char16_t a = FText.ParText(s.Par)[size_t(s.Offset)];
      const char16_t b = FText.ParText(d.Par)[size_t(d.Offset)];
      if (!SameChar(a, b, FOptions.Exact)) return false;
      if (selected && !FText.FormatMatches(d.Par, d.Offset)) return false;
      ++s.Offset;
      ++d.Offset;
    }
    next = d;
    return true;
  }
  const char16_t t = text[size_t(p.Offset)];
  // Refusing these marks even for "any character" keeps a match within one table cell.
  if (t == SearchCode::CellEnd || t == SearchCode::RowEnd) return false;
  if (selected && !FText.FormatMatches(p.Par, p.Offset)) return false;
  if (!CharMatches(token, t, p.Par, p.Offset)) return false;
  if (FText.OutsideScope(p.Par, p.Offset)) return false;
  next = {p.Par, p.Offset + 1};
  return true;
}

// Matches repetition number count + 1 of a group or goes on to what follows. The start stays that
// of the first repetition, cur is where the last one ended.
bool TPatternMatcher::Group(const TToken& group, int32_t count, TSearchPos start, TSearchPos cur,
                            const TCont& after) {
  if (!Step()) return false;
  const auto more = [&]() -> bool {
    if (count >= group.MaxRepeat) return false;
    if (FDepth > MaxDepth) {
      // Stopping the repetitions here would match less than the pattern asks for.
      FExhausted = true;
      return false;
    }
    ++FDepth;
    const auto repetitionDone = [&](TSearchPos q) -> bool {
      // An empty repetition can only be one the minimum asks for; more would never end.
      if (q == cur && count + 1 > group.MinRepeat) return false;
      return Group(group, count + 1, start, q, after);
    };
    const bool ok = Elements(group.Children, 0, cur, TCont(repetitionDone), false);
    --FDepth;
    return ok;
  };
  // The extent covers all repetitions together: (ab){2} on abab records four characters. It is set
  // before going on, because a later group reference reads it, and a retry overwrites it.
  const auto stop = [&]() -> bool {
    if (count < group.MinRepeat) return false;
    const auto at = std::find(FPattern.Groups().begin(), FPattern.Groups().end(), &group);
    if (at != FPattern.Groups().end()) FGroupExtents[size_t(at - FPattern.Groups().begin())] = {start, cur};
    return after(cur);
  };
  // Greediness just changes which way is tried first; the other one is the fallback when the rest
  // of the pattern fails.
  return group.Greedy ? (more() || stop()) : (stop() || more());
}

// Matches seq from index i on and calls k with the position behind it; true means that the whole
// rest matched. With top set seq is the root, the one list for which extents and bars are kept.
bool TPatternMatcher::Elements(const std::vector<std::unique_ptr<TToken>>& seq, size_t i, TSearchPos p,
                               const TCont& k, bool top) {
  if (FExhausted) return false;
  // The bars are indexes into the root's tokens and mean nothing inside a group, so there the
  // answer is yes.
  const auto selectedAt = [&](size_t at) {
    return !top || ((FPattern.Bar1() == NoBar || int32_t(at) >= FPattern.Bar1()) &&
                    (FPattern.Bar2() == NoBar || int32_t(at) < FPattern.Bar2()));
  };
  // Elements of a fixed count have nothing to give back when the rest fails: they are taken in
  // a loop, so that a long literal pattern does not nest one call per character.
  while (i < seq.size()) {
    const TToken& fixed = *seq[i];
    if (!(fixed.IsLeaf() || fixed.Kind == TTokenKind::GroupRef) || fixed.MinRepeat != fixed.MaxRepeat) break;
    TSearchPos cur = p;
    for (int32_t count = 0; count < fixed.MinRepeat; ++count) {
      TSearchPos next;
      // A step that does not advance is a failure, so repeating it cannot loop in place.
      if (!One(fixed, cur, next, selectedAt(i)) || next == cur) return false;
      cur = next;
    }
    if (top) FChildren[i] = {p, cur};
    p = cur;
    ++i;
  }
  if (i == seq.size()) return k(p);
  if (FDepth > MaxDepth) {
    FExhausted = true;
    return false;
  }
  const TToken& token = *seq[i];
  const bool selected = selectedAt(i);
  const auto record = [&](TSearchPos a, TSearchPos b) {
    if (top) FChildren[i] = {a, b};
  };
  ++FDepth;
  // Takes the depth back on whichever return leaves the function.
  struct TDepth {
    int32_t& D;
    ~TDepth() { --D; }
  } depth{FDepth};

  if (token.IsBoundary()) {
    if (!Step() || !Boundary(token, p)) return false;
    record(p, p);
    return Elements(seq, i + 1, p, k, top);
  }
  if (token.Kind == TTokenKind::Sequence) {
    // What follows the group, packed as a continuation: Group can call it for several ends until
    // one lets the rest match.
    const auto after = [&](TSearchPos q) -> bool {
      record(p, q);
      return Elements(seq, i + 1, q, k, top);
    };
    return Group(token, 0, p, p, TCont(after));
  }
  int32_t maxRepeat = token.MaxRepeat;
  // A leading run of any characters would only widen the match to the left of what the rest
  // finds from the next start; it takes exactly one character.
  if (top && i == 0 && token.Kind == TTokenKind::Char && token.Char == SearchCode::AnyChar &&
      token.MaxRepeat == Unbounded && !FPattern.FormatOnly())
    maxRepeat = 1;
  if (token.Greedy) {
    // reached[n] is the position after n repetitions. All are collected first, then given back
    // from the longest: [0-9]{1,}5 on 1255 takes four digits, finds no 5 behind them, and succeeds
    // with three.
    std::vector<TSearchPos> reached{p};
    TSearchPos cur = p;
    while (int32_t(reached.size()) - 1 < maxRepeat) {
      TSearchPos next;
      if (!One(token, cur, next, selected) || next == cur) break;
      reached.push_back(next);
      cur = next;
    }
    if (FExhausted) return false;
    // With fewer repetitions than the minimum the loop does not run at all and the attempt fails.
    for (int32_t count = int32_t(reached.size()) - 1; count >= token.MinRepeat; --count) {
      record(p, reached[size_t(count)]);
      if (Elements(seq, i + 1, reached[size_t(count)], k, top)) return true;
      if (FExhausted || !Step()) return false;
    }
    return false;
  }
  TSearchPos cur = p;
  // The sparing way: the rest is tried as soon as the minimum is reached, and one more character
  // is taken after each failure.
  for (int32_t count = 0;; ++count) {
    if (count >= token.MinRepeat) {
      record(p, cur);
      if (Elements(seq, i + 1, cur, k, top)) return true;
      if (FExhausted) return false;
    }
    if (count >= maxRepeat) return false;
    TSearchPos next;
    if (!One(token, cur, next, selected) || next == cur) return false;
    cur = next;
  }
}

// Tests for a match starting exactly at pos; moving the start is up to the caller. The result is
// written just when the answer is Match.
TMatchStatus TPatternMatcher::MatchAt(TSearchPos pos, TMatchResult& result) {
  if (FExhausted) return TMatchStatus::TooComplex;
  const TToken& root = FPattern.Root();
  // Normalize and One measure against this start to stay within the story and out of a table
  // entered midway, so it has to be set before the walk.
  FAttemptStart = pos;
  FDepth = 0;
  FFreeSteps = FAllowance;
  FChildren.assign(root.Children.size(), {pos, pos});
  FGroupExtents.assign(FPattern.Groups().size(), {pos, pos});
  TSearchPos end;
  const auto done = [&](TSearchPos q) -> bool {
    // A match of nothing is no match: the search would stand still on it.
    if (q == pos) return false;
    end = q;
    return true;
  };
  const bool found = Elements(root.Children, 0, pos, TCont(done), true);
  if (FExhausted) return TMatchStatus::TooComplex;
  if (!found) return TMatchStatus::NoMatch;
  result.Whole = {pos, end};
  result.Children = FChildren;
  result.GroupExtents = FGroupExtents;
  TSearchPos selStart = pos;
  TSearchPos selEnd = end;
  const int32_t n = int32_t(FChildren.size());
  // Cuts the selected part out of the whole match: a|b|c on abc has bars 1 and 2, so child 1 gives
  // 1 to 2 while the whole is 0 to 3. A bar behind the last token selects nothing at the end; a
  // bar in front of the first changes nothing.
  if (FPattern.Bar1() != NoBar && FPattern.Bar1() > 0)
    selStart = FPattern.Bar1() >= n ? end : FChildren[size_t(FPattern.Bar1())].Start;
  if (FPattern.Bar2() != NoBar && FPattern.Bar2() > 0) selEnd = FChildren[size_t(FPattern.Bar2() - 1)].End;
  if (selEnd < selStart) selEnd = selStart;
  result.Selected = {selStart, selEnd};
  return TMatchStatus::Match;
}

// Splits at line feeds and ends each piece with a paragraph mark, also the last. Empty text thus
// gives one paragraph with just its mark, and no paragraph is empty, as Normalize needs.
TPlainSearchText::TPlainSearchText(std::u16string_view text) {
  std::u16string current;
  for (char16_t c : text) {
    if (c == u'\n') {
      current.push_back(SearchCode::ParEnd);
      FPars.push_back(std::move(current));
      // A moved-from string has no guaranteed content, so it is emptied before the next paragraph.
      current.clear();
    } else {
      current.push_back(StreamCode(c));
    }
  }
  current.push_back(SearchCode::ParEnd);
  FPars.push_back(std::move(current));
}

}  // namespace tessarin
