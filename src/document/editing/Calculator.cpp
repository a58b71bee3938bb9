/*
 * Evaluates arithmetic in document text and puts the formatted total on the clipboard. Sum splits
 * at plus and minus outside brackets, Term at multiplication and division, Factor opens brackets
 * by going back to Sum, and Number reads what is left. They share one TCalcState, which gathers
 * the currencies met, the two-decimals flag and the place of an error as an offset into the
 * evaluated text. CalculateExpression adds up the selected paragraphs and FormatCalculation
 * dresses the total, while DetectExpression runs the same evaluator on stretches around the caret
 * to find one that works.
 */
#include "document/editing/Calculator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "document/layout/SelectionQueries.h"
#include "document/layout/TextOfRanges.h"
#include "document/model/IEditingServices.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "foundation/Errors.h"
#include "foundation/StringUtils.h"
#include "platform/IClipboard.h"

namespace tessarin {

const char* const CalculationErrorText = "Calculation error: %s.";
const char* const NoExpressionSelectedText =
    "No calculable expression is currently selected in this document.\rWould you like Tessarin to try to detect, "
    "then select such an expression in the document?";
const char* const NoExpressionDetectedText =
    "Tessarin could not detect any calculable expression in this document.\rPlease, select the desired expression "
    "manually and try again.";
const char* const NeedsSelectionText =
    "The \"%s\" operation can only be applied to a selection of text.\rMake a selection and try again.";

namespace {

// In the order they are taken out of a number, longest first among related words.
const char* const CurrencyWords[] = {"dollars", "dollar", "euros", "euro", "usd", "eur", "$", "\x80", "\xA3", "\xA5"};
// Places in CurrencyWords are stored in the state's Currencies and tested by number in
// FormatCalculation, so the order of the list, this count and those numbers must change together.
constexpr int32_t CurrencyCount = 10;
constexpr uint8_t MiddleDot = 0xB7;
constexpr size_t MaxShownNumber = 64;
constexpr long double ExponentFormLimit = 1e10L;
// Brackets and percent signs nest by recursion: a selected paragraph of "(((..." must not use up
// the stack.
constexpr int32_t MaxNesting = 256;

bool IsCalcBlank(char c) { return c == ' ' || c == '\t'; }
bool IsCalcDigit(char c) { return c >= '0' && c <= '9'; }
bool IsCalcLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char CalcLower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

// Thrown once the error and its place are in the state. EvaluateExpression therefore leaves the
// state alone when it catches this one, while for other exceptions it fills in a general message.
class TCalcFailure : public std::runtime_error {
public:
  TCalcFailure() : std::runtime_error("calculation") {}
};

// A piece of the evaluated text with its offset in it.
struct TPiece {
  std::string_view Text;
  int32_t At = 0;
};

// At moves along with the cut, so an error in a nested piece still points into the whole text:
// trimming "  7" at offset 3 gives "7" at offset 5.
TPiece Trim(TPiece piece) {
  size_t start = 0;
  size_t end = piece.Text.size();
  while (start < end && IsCalcBlank(piece.Text[start])) ++start;
  while (end > start && IsCalcBlank(piece.Text[end - 1])) --end;
  return {piece.Text.substr(start, end - start), piece.At + int32_t(start)};
}

TPiece Sub(const TPiece& piece, size_t from, size_t to) {
  return {piece.Text.substr(from, to - from), piece.At + int32_t(from)};
}

class TEvaluator {
public:
  explicit TEvaluator(TCalcState& state) : FState(state) {}

  // A leading sign belongs to the first term alone: "-2+5" starts with -2, adds 5 and gives 3. Two
  // signs in a row leave an empty term between them, so "2+-3" fails with "expression expected".
  long double Sum(TPiece text) {
    text = Trim(text);
    if (text.Text.empty()) Fail("expression expected", text.At, 0);
    bool negate = false;
    if (text.Text.front() == '-' || text.Text.front() == '+') {
      negate = text.Text.front() == '-';
      text = Sub(text, 1, text.Text.size());
    }
    std::vector<std::pair<char, TPiece>> terms;
    char sign = '+';
    size_t start = 0;
    int32_t depth = 0;
    for (size_t i = 0; i < text.Text.size(); ++i) {
      const char c = text.Text[i];
      if (c == '(') ++depth;
      if (c == ')') depth = std::max(depth - 1, 0);
      if (depth != 0 || (c != '+' && c != '-')) continue;
      // Keeps the sign of an exponent inside its number: in "2e+3" the plus follows an e that has
      // a digit before it, and a digit comes next, so the text stays one term, 2000.
      const bool exponent = i >= 2 && (text.Text[i - 1] == 'E' || text.Text[i - 1] == 'e') &&
                            IsCalcDigit(text.Text[i - 2]) && i + 1 < text.Text.size() && IsCalcDigit(text.Text[i + 1]);
      if (exponent) continue;
      terms.emplace_back(sign, Sub(text, start, i));
      sign = c;
      start = i + 1;
    }
    terms.emplace_back(sign, Sub(text, start, text.Text.size()));
    long double total = 0;
    bool first = true;
    for (auto& [termSign, raw] : terms) {
      const TPiece term = Trim(raw);
      if (term.Text.empty()) Fail("expression expected", term.At, 0);
      long double value = 0;
      // A term ending in a percent sign is a share of the total reached so far: in "200+10%" the
      // total is 200, the term is 200 * 10 / 100 = 20, and the sum is 220.
      if (term.Text.back() == '%') {
        bool empty = false;
        const long double percent = Term(Sub(term, 0, term.Text.size() - 1), empty, 0);
        value = total * percent / 100;
      } else {
        bool empty = false;
        value = Term(term, empty, 0);
        if (empty) value = 0;
      }
      if (first && negate) value = -value;
      total = termSign == '-' ? total - value : total + value;
      first = false;
      Check(total);
    }
    return total;
  }

private:
  [[noreturn]] void Fail(const char* message, int32_t at, int32_t length) {
    FState.Error = message;
    FState.ErrorPos = at;
    FState.ErrorLength = length;
    throw TCalcFailure();
  }

  void Check(long double value) {
    // Infinity and NaN both count as overflow, and EvaluateExpression then gives the whole text as
    // the place of the error.
    if (!std::isfinite(value)) throw std::overflow_error("overflow");
  }

  // Factors joined by operators or by implicit multiplication, left to right.
  long double Term(TPiece text, bool& empty, long double running) {
    text = Trim(text);
    if (text.Text.empty()) Fail("expression expected", text.At, 0);
    std::vector<std::pair<char, TPiece>> factors;
    char op = '*';
    size_t start = 0;
    // A leading divider divides the initial product of 1, so "/4" gives 0.25.
    if (text.Text.front() == '/' || text.Text.front() == ':') {
      op = '/';
      start = 1;
    }
    int32_t depth = 0;
    char last = 0;
    bool blankSinceLast = false;
    bool seenNonBlank = false;
    for (size_t i = start; i < text.Text.size(); ++i) {
      const char c = text.Text[i];
      if (IsCalcBlank(c)) {
        blankSinceLast = true;
        continue;
      }
      if (depth == 0 && seenNonBlank) {
        const bool explicitOp = c == '*' || c == '/' || c == ':' || uint8_t(c) == MiddleDot;
        bool split = false;
        // Implicit multiplication starts a new factor where two pieces meet without an operator:
        // "2(3+4)" gives 14, and "5 euros" becomes 5 times the neutral 1 that Number returns for a
        // bare currency word. Digits parted by a blank are not split, so "2 3" reaches Number
        // whole and is refused.
        if (!explicitOp) {
          if (c == '(' && (last == ')' || IsCalcDigit(last) || IsCalcLetter(last))) split = true;
          if ((IsCalcLetter(c) || IsCalcDigit(c)) && last == ')') split = true;
          if (IsCalcLetter(c) && IsCalcDigit(last)) {
            // An e directly behind a digit and followed by a digit or a sign belongs to the
            // number: "5e3" stays whole, while "5euros" splits.
            const bool exponent = !blankSinceLast && (c == 'E' || c == 'e') && i + 1 < text.Text.size() &&
                                  (text.Text[i + 1] == '+' || text.Text[i + 1] == '-' || IsCalcDigit(text.Text[i + 1]));
            if (!exponent) split = true;
          }
          if ((IsCalcLetter(c) || IsCalcDigit(c)) && blankSinceLast && IsCalcLetter(last)) split = true;
        }
        if (explicitOp) {
          factors.emplace_back(op, Sub(text, start, i));
          op = uint8_t(c) == MiddleDot ? '*' : (c == ':' ? '/' : c);
          start = i + 1;
          last = c;
          blankSinceLast = false;
          // Cleared so that nothing splits right behind an operator. A second operator then falls
          // into the factor, and "2**3" ends as an invalid number.
          seenNonBlank = false;
          continue;
        }
        if (split) {
          factors.emplace_back(op, Sub(text, start, i));
          op = '*';
          start = i;
        }
      }
      if (c == '(') ++depth;
      if (c == ')') depth = std::max(depth - 1, 0);
      last = c;
      blankSinceLast = false;
      seenNonBlank = true;
    }
    factors.emplace_back(op, Sub(text, start, text.Text.size()));
    long double product = 1;
    bool allEmpty = true;
    // Works strictly from left to right, so "6/2(3)" is 6 / 2 * 3 = 9. A zero divisor is reported
    // at its own place in the text.
    for (auto& [factorOp, raw] : factors) {
      bool factorEmpty = false;
      const TPiece factor = Trim(raw);
      const long double value = Factor(factor, factorEmpty, product);
      if (!factorEmpty) allEmpty = false;
      if (factorOp == '/') {
        if (value == 0) Fail("division by zero", factor.At, int32_t(factor.Text.size()));
        product /= value;
      } else {
        product *= value;
      }
      Check(product);
    }
    (void)running;
    empty = allEmpty;
    return product;
  }

  long double Factor(TPiece text, bool& empty, long double running) {
    if (text.Text.empty()) Fail("expression expected", text.At, 0);
    // The destructor lowers the depth on the way out, also when a nested call throws, so the count
    // matches the calls of Factor still open.
    struct TLevel {
      int32_t& Depth;
      ~TLevel() { --Depth; }
    } const level{++FDepth};
    if (FDepth > MaxNesting) Fail("expression nested too deeply", text.At, int32_t(text.Text.size()));
    if (text.Text.front() == '(') {
      if (text.Text.back() != ')' || text.Text.size() < 2)
        Fail("closing bracket \")\" expected", text.At + int32_t(text.Text.size()), 0);
      return Sum(Sub(text, 1, text.Text.size() - 1));
    }
    if (text.Text.back() == '%') {
      bool inner = false;
      const long double percent = Factor(Trim(Sub(text, 0, text.Text.size() - 1)), inner, running);
      return running * percent / 100;
    }
    return Number(text, empty);
  }

  // Currency words go out first, in either case and wherever they stand, and each hit is recorded.
  // The position stays put after an erase, so a word that follows directly is found too.
  long double Number(TPiece text, bool& empty) {
    std::string number(text.Text);
    for (int32_t w = 0; w < CurrencyCount; ++w) {
      const std::string_view word = CurrencyWords[w];
      for (size_t at = 0; at + word.size() <= number.size();) {
        bool same = true;
        for (size_t k = 0; k < word.size() && same; ++k) same = CalcLower(number[at + k]) == CalcLower(word[k]);
        if (!same) {
          ++at;
          continue;
        }
        number.erase(at, word.size());
        FState.Currencies.push_back(w);
      }
    }
    size_t first = 0;
    size_t end = number.size();
    while (first < end && IsCalcBlank(number[first])) ++first;
    while (end > first && IsCalcBlank(number[end - 1])) --end;
    number = number.substr(first, end - first);
    // The 1 leaves a product as it is; empty tells Sum that the term held no number, and Sum then
    // counts the term as 0.
    if (number.empty()) {
      empty = true;
      return 1;
    }
    for (char& c : number)
      if (c == ',') c = '.';
    // A separator with two digits behind it sets the flag: "3,50" has become "3.50", and
    // FormatCalculation will keep two decimals.
    if (number.size() > 3 && number[number.size() - 3] == '.') FState.TwoDecimals = true;
    // from_chars would also read "inf" and "nan", which this test keeps out. The conversion must
    // use up the whole text as well, so "1,234.5", by now "1.234.5", is refused at the second
    // point.
    const bool plain = std::all_of(number.begin(), number.end(), [](char c) {
      return IsCalcDigit(c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
    });
    // The C library's conversion follows the process locale, which the toolkit takes from the
    // environment: under a comma locale it would stop at the '.' every separator became.
    const char* digits = number.c_str() + (number.starts_with('+') ? 1 : 0);
    const char* stop = number.c_str() + number.size();
    long double value = 0;
    const std::from_chars_result read = plain ? std::from_chars(digits, stop, value) : std::from_chars_result{};
    if (!plain || read.ec != std::errc() || read.ptr != stop) {
      std::string shown(text.Text);
      if (shown.size() > MaxShownNumber) shown = shown.substr(0, MaxShownNumber) + "...";
      FInvalid = "invalid number \"" + shown + "\"";
      FState.Error = FInvalid;
      FState.ErrorPos = text.At;
      FState.ErrorLength = int32_t(text.Text.size());
      throw TCalcFailure();
    }
    Check(value);
    return value;
  }

  TCalcState& FState;
  std::string FInvalid;
  int32_t FDepth = 0;
};

std::string ExpandMessage(const char* pattern, const std::string& text) {
  std::string message = pattern;
  const size_t at = message.find("%s");
  if (at != std::string::npos) message.replace(at, 2, text);
  return message;
}

void Inform(const std::string& text) {
  if (IEditingServices* services = EditingServices()) services->ShowInformation(text);
}

// The part of the paragraph's text between the offsets, as single-line 8-bit text.
std::string PartText(TDoc& doc, int32_t par, int32_t start, int32_t end) {
  return GetParText(doc, par, start, end - start);
}

void SelectPlace(TDoc& doc, int32_t par, int32_t start, int32_t length) {
  doc.Selection().Clear();
  doc.Selection().GetRange(0) = TDocRange{{par, start, 0, 0}, {par, start + length, 0, 0}};
  doc.Caret() = TDocPos{par, start + length, 0, 0};
  UpdateCurrentFormat(doc);
}

}  // namespace

// Resets the error fields but not the currencies or the two-decimals flag, which add to what the
// caller passes; the callers here hand in a fresh state for each text. value is written on success
// alone.
bool EvaluateExpression(std::string_view text, long double& value, TCalcState& state) {
  state.Error.clear();
  state.ErrorPos = 0;
  state.ErrorLength = int32_t(text.size());
  TEvaluator evaluator(state);
  try {
    value = evaluator.Sum({text, 0});
    return true;
  } catch (const TCalcFailure&) {
  } catch (const std::overflow_error&) {
    state.Error = "overflow";
    state.ErrorPos = 0;
    state.ErrorLength = int32_t(text.size());
  } catch (const std::exception&) {
    state.Error = "unknown error";
    state.ErrorPos = 0;
    state.ErrorLength = int32_t(text.size());
  }
  return false;
}

std::u16string FormatCalculation(long double total, const TCalcState& state) {
  // Written with '.' whatever the process locale, then given the user's separator.
  char buffer[128];
  std::string text;
  if (std::fabs(total) < ExponentFormLimit) {
    text.assign(buffer, std::to_chars(buffer, buffer + sizeof buffer, total, std::chars_format::fixed, 6).ptr);
    // The text has six decimals here, and trailing zeros go until two decimals are left with
    // TwoDecimals, none without. 12.5 starts as "12.500000" and ends as "12.50" or "12.5"; without
    // the flag 12 loses its point as well.
    const size_t keep = text.size() - (state.TwoDecimals ? 4 : 6);
    while (text.size() > keep && text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  } else {
    text.assign(buffer, std::to_chars(buffer, buffer + sizeof buffer, total, std::chars_format::scientific, 6).ptr);
    for (char& c : text)
      if (c == 'e') c = 'E';
  }
  try {
    text = LocalizeDecimalSeparator(text);
  } catch (const TNotAvailable&) {
    // No regional settings (a run without the user interface): the total keeps its '.'.
  }
  std::u16string result(text.begin(), text.end());
  const auto met = [&](std::initializer_list<int32_t> words) {
    return std::any_of(state.Currencies.begin(), state.Currencies.end(), [&](int32_t w) {
      return std::find(words.begin(), words.end(), w) != words.end();
    });
  };
  // The first match wins and nothing is converted: "5 euros + $3" adds up to 8 and shows as "$8".
  if (met({0, 1, 6})) return u"$" + result;
  if (met({4})) return u"USD" + result;
  if (met({5})) return result + u" EUR";
  if (met({2, 3, 7})) return result + u" \u20AC";
  if (met({8})) return u"\u00A3" + result;
  if (met({9})) return result + u"\u00A5";
  return result;
}

bool CalculateExpression(TDoc& doc, IClipboard& clipboard) {
  if (!HasSelection(doc)) {
    IEditingServices* services = EditingServices();
    // Detection merely selects the expression. The answer is false either way, and calculating it
    // takes another call.
    if (services && services->ConfirmOptional(DetectExpressionMessage, NoExpressionSelectedText)) {
      if (!DetectExpression(doc)) Inform(NoExpressionDetectedText);
    } else {
      Inform(ExpandMessage(NeedsSelectionText, "calculate expression"));
    }
    return false;
  }
  long double total = 0;
  TCalcState all;
  const TCompoundFragment& selection = doc.Selection();
  std::vector<TDocRange> ranges;
  for (int32_t r = 0; r < selection.Count(); ++r) ranges.push_back(selection.GetRange(r));
  for (const TDocRange& range : ranges) {
    for (int32_t p = range.Start.Par; p <= range.Finish.Par && p < doc.ParCount(); ++p) {
      const int32_t start = p == range.Start.Par ? range.Start.Offset : 0;
      // The paragraph mark is left out. Each paragraph is an expression of its own and the results
      // are added: "2+3" above "4" gives 9.
      const int32_t end = std::min(p == range.Finish.Par ? range.Finish.Offset : doc.Par(p).Length(),
                                   doc.Par(p).Length() - 1);
      if (end <= start) continue;
      const std::string text = PartText(doc, p, start, end);
      long double value = 0;
      TCalcState state;
      if (!EvaluateExpression(text, value, state)) {
        // ErrorPos counts from the start of the evaluated text, so adding start makes it a
        // paragraph offset. After an error the clipboard keeps what it had.
        if (state.ErrorLength > 0) SelectPlace(doc, p, start + state.ErrorPos, state.ErrorLength);
        Inform(ExpandMessage(CalculationErrorText, state.Error));
        return false;
      }
      total += value;
      all.Currencies.insert(all.Currencies.end(), state.Currencies.begin(), state.Currencies.end());
      all.TwoDecimals = all.TwoDecimals || state.TwoDecimals;
    }
  }
  const std::u16string result = FormatCalculation(total, all);
  std::string utf8;
  // Encodes as UTF-8, for which one char16_t needs at most three bytes: the euro sign 0x20AC
  // becomes E2 82 AC.
  for (char16_t c : result) {
    if (c < 0x80) {
      utf8 += char(c);
    } else if (c < 0x800) {
      utf8 += char(0xC0 | (c >> 6));
      utf8 += char(0x80 | (c & 0x3F));
    } else {
      utf8 += char(0xE0 | (c >> 12));
      utf8 += char(0x80 | ((c >> 6) & 0x3F));
      utf8 += char(0x80 | (c & 0x3F));
    }
  }
  clipboard.SetData({{ClipboardMime::PlainText, std::vector<uint8_t>(utf8.begin(), utf8.end())},
                     {ClipboardMime::NonWholeWords, std::vector<uint8_t>{1}}});
  if (IEditingServices* services = EditingServices()) services->RefreshUI();
  return true;
}

bool DetectExpression(TDoc& doc) {
  const TDocPos caret = doc.Caret();
  const int32_t par = caret.Par;
  const int32_t length = std::max(doc.Par(par).Length() - 1, 0);
  const int32_t at = std::clamp(caret.Offset, 0, length);
  // The window holds up to 64 characters, and a side that runs short gives its share to the other:
  // with the caret at 10 of 100, before is 10 and after grows from 32 to 54.
  int32_t before = std::min(at, 32);
  int32_t after = std::min(length - at, 32);
  if (before < 32) after = std::min(length - at, 64 - before);
  if (after < 32) before = std::min(at, 64 - after);
  const int32_t spanStart = at - before;
  const std::string text = PartText(doc, par, spanStart, at + after);
  int32_t bestStart = -1;
  int32_t bestLength = 0;
  // Tries the spans that begin at or before the caret and end at or behind it, at most 33 * 33 =
  // 1089 of them.
  for (int32_t start = 0; start <= before; ++start) {
    for (int32_t end = before; end <= before + after; ++end) {
      if (end <= start) continue;
      long double value = 0;
      TCalcState state;
      if (!EvaluateExpression(std::string_view(text).substr(size_t(start), size_t(end - start)), value, state)) continue;
      int32_t s = start;
      int32_t e = end;
      while (s < e && (IsCalcBlank(text[size_t(s)]) || text[size_t(s)] == '/' || text[size_t(s)] == ':')) ++s;
      while (e > s && IsCalcBlank(text[size_t(e - 1)])) --e;
      // Lengths are compared after blanks and leading dividers are cut off, so ": 5" counts as "5"
      // and is no longer than it. On a tie the span found first stays.
      if (e - s > bestLength) {
        bestLength = e - s;
        bestStart = s;
      }
    }
  }
  if (bestStart < 0) return false;
  SelectPlace(doc, par, spanStart + bestStart, bestLength);
  return true;
}

}  // namespace tessarin
