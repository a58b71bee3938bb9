/*
 * Translates field instruction text into option records and builds such text from options. Most
 * parsers let SplitFieldInstruction drop the field keyword and cut the rest into unquoted
 * arguments, then walk these in order; a switch with a value moves the index past it, so the value
 * is not read as an argument of its own. ParseSymbolInstruction scans the raw text instead. The
 * hyperlink and TOC builders escape their free text, so that splitting gives it back unchanged.
 */
#include "document/model/FieldInstructions.h"

#include <algorithm>
#include <cstdio>

#include "foundation/CodePages.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"

namespace tessarin {

namespace {

using TArgs = std::vector<std::u16string>;

// A Separator is a blank that belongs to no piece. A SeparatorAfter is a closing quote that ends
// its piece but still belongs to it, until FinishPiece removes it.
enum : uint8_t { NoMark = 0, Separator = 1, SeparatorAfter = 2 };

std::string ToAnsi(std::u16string_view text) { return WideToAnsi(text, CodePageDefault); }
std::u16string ToWide(std::string_view text) { return AnsiToWide(text, CodePageDefault); }

// An odd run of backslashes in front escapes the character at index.
bool IsEscaped(std::u16string_view text, size_t index) {
  // Three backslashes before a quote escape it; two are one escaped backslash, and the quote keeps
  // its meaning.
  size_t count = 0;
  while (index > count && text[index - count - 1] == u'\\') ++count;
  return count % 2 == 1;
}

std::u16string Unescape(std::u16string_view piece) {
  std::u16string result;
  result.reserve(piece.size());
  for (size_t i = 0; i < piece.size(); ++i) {
    // Only an escaped backslash or quote loses its backslash, so a switch such as \o comes through
    // whole.
    if (piece[i] == u'\\' && i + 1 < piece.size() && (piece[i + 1] == u'\\' || piece[i + 1] == u'"')) ++i;
    result += piece[i];
  }
  return result;
}

// The outer quotes must go before unescaping; afterwards an escaped quote at the end would look
// like a closing one.
std::u16string FinishPiece(std::u16string_view piece) {
  if (!piece.empty() && piece.front() == u'"') piece.remove_prefix(1);
  if (!piece.empty() && piece.back() == u'"' && !IsEscaped(piece, piece.size() - 1)) piece.remove_suffix(1);
  return Unescape(piece);
}

// The next argument when there is one; i moves onto it.
bool TakeNext(const TArgs& args, size_t& i, std::u16string& value) {
  // When the switch is the last argument, both i and value stay as they were.
  if (i + 1 >= args.size()) return false;
  value = args[++i];
  return true;
}

void SkipNext(const TArgs& args, size_t& i) {
  if (i + 1 < args.size()) ++i;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A decimal number with nothing else (blanks around it allowed); fallback for anything else,
// an overflow included.
int32_t ParseDecimal(std::u16string_view text, int32_t fallback) {
  while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
  if (text.empty()) return fallback;
  int64_t value = 0;
  for (const char16_t c : text) {
    if (!IsDigit(c)) return fallback;
    value = value * 10 + (c - u'0');
    // Checking after each digit keeps the 64-bit value from overflowing, however long the text is.
    if (value > INT32_MAX) return fallback;
  }
  return int32_t(value);
}

// The digit of a three-character switch such as \r2, minus one; a non-digit counts as 0.
int8_t SwitchDigitMinusOne(std::u16string_view arg) { return int8_t((IsDigit(arg[2]) ? arg[2] - u'0' : 0) - 1); }

// The length test also guarantees the arg[2] that SwitchDigitMinusOne reads without checking.
bool IsThreeCharSwitch(std::u16string_view arg, char16_t letter) {
  return arg.size() == 3 && arg[0] == u'\\' && arg[1] == letter;
}

// Trims every code up to 32, control characters included. The cast to unsigned turns a negative
// char into a large number, so ANSI letters above 127 are kept.
template <class Text>
Text TrimBlanks(Text text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && unsigned(text[first]) <= 32) ++first;
  while (last > first && unsigned(text[last - 1]) <= 32) --last;
  return text.substr(first, last - first);
}

std::u16string Quoted(std::u16string_view text) { return u"\"" + std::u16string(text) + u"\""; }

}  // namespace

// Marks the cuts from right to left, then cuts from left to right. HYPERLINK "a b"\o "t" gives
// three arguments: a b, \o and t. The blank inside the quotes is no separator, and the quote
// behind b ends its piece although no blank follows.
std::vector<std::u16string> SplitFieldInstruction(std::u16string_view text) {
  const size_t n = text.size();
  std::vector<uint8_t> marks(n, NoMark);
  bool inQuotes = false;
  for (size_t i = n; i-- > 0;) {
    const char16_t c = text[i];
    if (c == u'"' && !IsEscaped(text, i)) {
      // Going backwards, a quote met outside quotes is a closing one. It needs a mark only when no
      // separator follows, as a blank there ends the piece already.
      if (!inQuotes && i + 1 < n && marks[i + 1] != Separator) marks[i] = SeparatorAfter;
      inQuotes = !inQuotes;
    } else if (c == u' ' && !inQuotes) {
      marks[i] = Separator;
    }
  }

  std::vector<std::u16string> pieces;
  size_t start = 0;
  const auto endPiece = [&](size_t end) {
    std::u16string piece = FinishPiece(text.substr(start, end - start));
    // Double blanks and empty quotes leave no piece, so no argument is empty and the parsers may
    // call front() on each.
    if (!piece.empty()) pieces.push_back(std::move(piece));
  };
  for (size_t i = 0; i < n; ++i) {
    if (marks[i] == Separator) {
      endPiece(i);
      start = i + 1;
    } else if (marks[i] == SeparatorAfter) {
      endPiece(i + 1);
      start = i + 1;
    }
  }
  endPiece(n);
  // The first piece is the field keyword, such as TOC.
  if (!pieces.empty()) pieces.erase(pieces.begin());
  return pieces;
}

// The inverse of Unescape: C:\a becomes C:\\a.
std::u16string EscapeFieldArgument(std::u16string_view text) {
  std::u16string result;
  result.reserve(text.size());
  for (const char16_t c : text) {
    if (c == u'"' || c == u'\\') result += u'\\';
    result += c;
  }
  return result;
}

THyperlinkInstruction ParseHyperlinkInstruction(std::u16string_view instruction) {
  const TArgs args = SplitFieldInstruction(instruction);
  THyperlinkInstruction result;
  bool haveUrl = false;
  std::u16string value;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == u"\\l") {
      if (TakeNext(args, i, value)) {
        // The ANSI copy can lose characters that the code page lacks; the wide one keeps them.
        result.Bookmark = ToAnsi(value);
        result.BookmarkW = value;
      }
    } else if (args[i] == u"\\o") {
      if (TakeNext(args, i, value)) result.Tooltip = value;
    } else if (!haveUrl) {
      result.URL = ToAnsi(args[i]);
      result.URLW = args[i];
      haveUrl = true;
    }
  }
  return result;
}

std::u16string BuildHyperlinkInstruction(std::string_view url, std::string_view bookmark, std::u16string_view tooltip) {
  return BuildHyperlinkInstructionW(ToWide(url), bookmark, tooltip);
}

std::u16string BuildHyperlinkInstructionW(std::u16string_view url, std::string_view bookmark,
                                         std::u16string_view tooltip) {
  // The view points into a temporary that lives until the call returns, which is enough because
  // the result is a new string.
  return BuildHyperlinkInstructionW(url, std::u16string_view(ToWide(bookmark)), tooltip);
}

std::u16string BuildHyperlinkInstructionW(std::u16string_view url, std::u16string_view bookmark,
                                         std::u16string_view tooltip) {
  std::u16string address(url);
  // An "@" alone marks a mail address. With "//" it may be part of a URL, and an existing mailto:
  // must not be doubled.
  if (address.find(u'@') != std::u16string::npos && address.find(u"//") == std::u16string::npos &&
      address.find(u"mailto:") == std::u16string::npos)
    address = u"mailto:" + address;
  const std::u16string escapedUrl = EscapeFieldArgument(address);
  std::u16string result = u"HYPERLINK ";
  if (!bookmark.empty()) {
    // A link to a bookmark alone has no address argument; without a bookmark the address is
    // written even when empty.
    if (!escapedUrl.empty()) result += Quoted(escapedUrl) + u" ";
    result += u"\\l " + Quoted(EscapeFieldArgument(bookmark));
  } else {
    result += Quoted(escapedUrl);
  }
  if (!tooltip.empty()) result += u" \\o " + Quoted(EscapeFieldArgument(tooltip));
  return result;
}

// The values set here hold when the matching switch is missing, so an instruction without \o
// covers three levels.
TGenerateTOC_Options ParseTocInstruction(std::u16string_view instruction) {
  TGenerateTOC_Options options;
  options.PageNum = true;
  options.RightAlign = false;
  options.TabLeader = 0;
  options.Levels = 3;
  options.ShowTitle = false;
  options.TitleW.clear();
  const TArgs args = SplitFieldInstruction(instruction);
  std::u16string value;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::u16string& arg = args[i];
    if (arg == u"\\e") {
      if (TakeNext(args, i, value)) {
        options.TitleW = value;
        options.ShowTitle = true;
      }
    } else if (arg == u"\\n") {
      options.PageNum = false;
    } else if (arg == u"\\o") {
      // A value that does not begin with 1 is not consumed; the next pass looks at it as an
      // argument.
      if (i + 1 < args.size() && args[i + 1].front() == u'1') {
        const std::u16string& range = args[++i];
        // The last digit is the deepest level: "1-3" gives 3, and "1" alone gives 1.
        const auto digit = std::find_if(range.rbegin(), range.rend(), IsDigit);
        options.Levels = std::clamp(*digit - u'0', 1, 9);  // the leading "1" is a digit
      }
    } else if (arg == u"\\p") {
      // The value of \p is not kept, but it must be stepped over.
      SkipNext(args, i);
    } else if (IsThreeCharSwitch(arg, u'r')) {
      options.RightAlign = true;
      // \r4 gives leader 3, and \r0 gives -1.
      options.TabLeader = SwitchDigitMinusOne(arg);
    }
  }
  return options;
}

std::u16string BuildTocInstruction(const TGenerateTOC_Options& options) {
  // The clamp keeps the level to the single digit written below.
  const int32_t levels = std::clamp(options.Levels, 1, 9);
  std::u16string result = u"TOC \\h \\o \"1-" + std::u16string(1, char16_t(u'0' + levels)) + u"\"";
  if (!options.PageNum) {
    result += u" \\n";
  } else if (options.RightAlign) {
    // The reverse of SwitchDigitMinusOne: leader 3 is written as \r4. Right alignment is written
    // only when page numbers are shown.
    result += u" \\r" + std::u16string(1, char16_t(u'0' + std::clamp(options.TabLeader + 1, 0, 9)));
  } else {
    result += u" \\p \" \"";
  }
  if (options.ShowTitle) result += u" \\e " + Quoted(EscapeFieldArgument(options.TitleW));
  return result;
}

TXEOptions ParseXEInstruction(std::u16string_view instruction) {
  const TArgs args = SplitFieldInstruction(instruction);
  TXEOptions options;
  std::u16string value;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::u16string& arg = args[i];
    if (arg == u"\\t") {
      if (TakeNext(args, i, value)) options.CrossRef = value;
    } else if (arg == u"\\r") {
      if (TakeNext(args, i, value)) options.Bookmark = ToAnsi(value);
    } else if (arg == u"\\b") {
      options.Bold = true;
    } else if (arg == u"\\i") {
      options.Italic = true;
    } else if (arg == u"\\y") {
      // The value of \y is stepped over, or it would replace the entry text.
      SkipNext(args, i);
    } else {
      // Each further plain argument overwrites the text, so the last one counts.
      options.Text = arg;
    }
  }
  options.Text = TrimBlanks(options.Text);
  options.Bookmark = TrimBlanks(options.Bookmark);
  return options;
}

TIndexFieldOptions ParseIndexInstruction(std::u16string_view instruction, int32_t userLanguage) {
  const TArgs args = SplitFieldInstruction(instruction);
  TIndexFieldOptions options;
  std::u16string value;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::u16string& arg = args[i];
    if (arg == u"\\c") {
      // Text that is no number gives 0 columns, and 7 is cut to 4.
      if (TakeNext(args, i, value)) options.Columns = std::clamp(ParseDecimal(value, 0), 0, 4);
    } else if (arg == u"\\e") {
      // Only a value of exactly one tab means right alignment.
      if (TakeNext(args, i, value) && value == u"\t") options.RightAlign = true;
    } else if (arg == u"\\h") {
      options.Headings = true;
    } else if (arg == u"\\r") {
      options.RunIn = true;
    } else if (arg == u"\\z") {
      if (TakeNext(args, i, value)) options.Language = ParseDecimal(value, 0);
    } else if (IsThreeCharSwitch(arg, u'y')) {
      options.Leader = SwitchDigitMinusOne(arg);
    }
  }
  // A missing \z and one with an unreadable number both end up as 0 and take the user's language.
  if (options.Language == 0) options.Language = userLanguage;
  return options;
}

// SYMBOL 183 \f "Symbol" gives code 183 and font Symbol. A keyword with no blank behind it gives a
// question mark as the code; a blank followed by no digit gives 0.
TSymbolInstruction ParseSymbolInstruction(std::u16string_view instruction) {
  const std::string text = ToAnsi(instruction);
  TSymbolInstruction result;
  const size_t keyword = text.find_first_not_of(' ');
  const size_t blank = keyword == std::string::npos ? std::string::npos : text.find(' ', keyword);
  if (blank == std::string::npos) {
    result.Code = '?';
  } else {
    size_t p = text.find_first_not_of(' ', blank);
    int64_t code = 0;
    // Nine digits keep the number inside 32 bits; further digits are not part of any code.
    for (int digits = 0; p < text.size() && text[p] >= '0' && text[p] <= '9' && digits < 9; ++p, ++digits)
      code = code * 10 + (text[p] - '0');
    result.Code = int32_t(code);
  }
  const size_t fontSwitch = text.find("\\f ");
  if (fontSwitch != std::string::npos) {
    size_t start = text.find_first_not_of(' ', fontSwitch + 3);
    if (start != std::string::npos) {
      char end = ' ';
      if (text[start] == '"') {
        ++start;
        end = '"';
      }
      const size_t stop = text.find(end, start);
      // An unquoted font name ends at the next blank, a quoted one at the next quote; without
      // either, the rest of the text is taken.
      result.Font = text.substr(start, stop == std::string::npos ? std::string::npos : stop - start);
    }
  }
  return result;
}

std::u16string BuildSymbolInstruction(int32_t code, std::string_view font) {
  char number[16];
  std::snprintf(number, sizeof number, "%d", code);
  std::u16string result = u"SYMBOL " + ToWide(number) + u" \\f " + Quoted(ToWide(font));
  if (code > 255) result += u" \\u";
  return result;
}

TStyleRefInstruction ParseStyleRefInstruction(const TStyleList& styles, std::u16string_view instruction) {
  const TArgs args = SplitFieldInstruction(instruction);
  TStyleRefInstruction result;
  bool haveName = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::u16string& arg = args[i];
    if (arg == u"\\l") {
      result.FromBottom = true;
    } else if (arg == u"\\n") {
      result.NumberOnly = true;
    } else if (arg == u"\\*") {
      // The word behind \* must be skipped, or it could be taken for the style name.
      SkipNext(args, i);
    } else if (!haveName && arg.front() != u'\\') {
      result.StyleName = ToAnsi(arg);
      haveName = true;
    }
  }
  // Only the part before a comma is looked up: "Heading 1,h1" becomes "Heading 1".
  const size_t comma = result.StyleName.find(',');
  if (comma != std::string::npos) result.StyleName.resize(comma);

  // The lookup goes from the style's name to its display name, and last to the standard name
  // belonging to a French one.
  int32_t index = styles.IndexOfName(result.StyleName);
  if (index < 0) index = styles.IndexOfDisplayName(result.StyleName);
  if (index < 0) {
    const std::string standard = GetStdStyleNameFromFrench(result.StyleName);
    if (!standard.empty()) index = styles.IndexOfName(standard);
  }
  result.StyleIndex = index;
  // A style that is found replaces the typed name by its display name; otherwise the typed name
  // stays and the index is negative.
  if (index >= 0) result.StyleName = styles.Style(index).DisplayName;
  return result;
}

TRefInstruction ParseRefInstruction(std::u16string_view instruction) {
  const TArgs args = SplitFieldInstruction(instruction);
  TRefInstruction result;
  bool haveBookmark = false;
  for (const std::u16string& arg : args) {
    if (arg == u"\\h") {
      result.Hyperlink = true;
    } else if (arg == u"\\p") {
      result.RelativePosition = true;
    } else if (!haveBookmark) {
      // Only the first argument that is not \h or \p is kept as the bookmark.
      result.Bookmark = arg;
      haveBookmark = true;
    }
  }
  return result;
}

TNoteRefInstruction ParseNoteRefInstruction(std::u16string_view instruction) {
  const TArgs args = SplitFieldInstruction(instruction);
  TNoteRefInstruction result;
  bool haveBookmark = false;
  for (const std::u16string& arg : args) {
    if (arg == u"\\f") {
      // \f only sets a flag and takes no value, so the argument behind it can still be the
      // bookmark.
      result.NoteMarkFormat = true;
    } else if (arg == u"\\h") {
      result.Hyperlink = true;
    } else if (!haveBookmark) {
      result.Bookmark = arg;
      haveBookmark = true;
    }
  }
  return result;
}

std::string GetDatePicture(std::u16string_view instruction) {
  const TArgs args = SplitFieldInstruction(instruction);
  // The search runs from the end, so the last \@ that has a value wins; DATE \@ "d.M.yyyy" gives
  // d.M.yyyy. A \@ with nothing behind it does not count.
  for (size_t i = args.size(); i-- > 1;)
    if (args[i - 1] == u"\\@") return ToAnsi(args[i]);
  return {};
}

}  // namespace tessarin
