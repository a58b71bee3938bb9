// Smart spacing: one space between words at the edges of an insertion or a deletion, none
// beside brackets, quotes and punctuation that sit against a word.
#include <algorithm>
#include <vector>

#include "document/editing/EditPrimitives.h"
#include "document/model/ContentTags.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "foundation/Errors.h"

namespace tessarin {

namespace {

// The byte codes that lookupChar returns in place of a straight quote, or of code 145 or 146, so
// that the language's tables are asked about one opening and one closing mark.
constexpr uint8_t OpeningCurlyQuote = 147;
constexpr uint8_t ClosingCurlyQuote = 148;

// The match is on these codes alone: a tab or any other control code is no blank here.
bool IsSpacingBlankCode(uint8_t c) {
  return c == ' ' || c == PlainCode::NoBreakSpace || c == PlainCode::EnSpace || c == PlainCode::EmSpace ||
         c == PlainCode::QuarterEmSpace;
}

bool IsSpacingDigit(uint8_t c) { return c >= '0' && c <= '9'; }

bool IsQuote(uint8_t c) { return c == '"' || c == '\'' || c == 145; }

// Reads the language's tables with its quote style applied.
class TSeparators {
public:
  // With no options every query answers false, so each character that is neither blank nor a time
  // separator is classed as part of a word.
  explicit TSeparators(const IAutoCorrectLang* options) : FOptions(options) {}

  bool Left(uint8_t c) const { return FOptions && FOptions->SepL(Mapped(c)); }
  bool Right(uint8_t c) const { return FOptions && FOptions->SepR(Mapped(c)); }
  bool IsOpeningQuote(uint8_t c) const { return FOptions && FOptions->IsOpeningQuoteChar(c); }

private:
  // Style 2 looks the closing curly quote up as the opening one, and style 3 swaps 171 and 187;
  // other codes and styles pass unchanged. IsOpeningQuote asks with the raw byte instead.
  uint8_t Mapped(uint8_t c) const {
    if (!FOptions) return c;
    const int32_t style = FOptions->QuoteStyle();
    if (style == 2 && c == ClosingCurlyQuote) return OpeningCurlyQuote;
    if (style == 3 && c == 171) return 187;
    if (style == 3 && c == 187) return 171;
    return c;
  }

  const IAutoCorrectLang* FOptions;
};

// A field that merely spans the position does not count: its start or its finish has to lie
// exactly there.
bool HasFieldMarkAt(TDoc& doc, const TDocPos& pos) {
  if (doc.FieldCount() == 0) return false;
  std::vector<TField*> around;
  doc.FieldIndex().GetFieldsInRange(TDocRange{pos, pos}, around);
  for (const TField* field : around)
    if (SamePos(field->Range.Start, pos) || SamePos(field->Range.Finish, pos)) return true;
  return false;
}

// Throws when no edit environment is installed. The options themselves may be null, which
// TSeparators and AdjustSpacesAt both allow for.
const IAutoCorrectLang* OptionsAt(TDoc& doc, const TDocPos& pos) {
  IEditEnvironment* environment = EditEnvironment();
  if (!environment) throw TNotAvailable("AutoCorrect language options");
  return environment->AutoCorrectAt(doc, pos);
}

}  // namespace

// Bytes[0] classes the character before the offset and Bytes[1] the one at it; Bytes[2] to
// Bytes[4] are flags about the latter. Nothing in the document changes.
TSpacingClasses GetSpacingClasses(TDoc& doc, int32_t par, int32_t offset, const IAutoCorrectLang* options) {
  TSpacingClasses result;
  const TMemory& plain = doc.Par(par).Plain();
  const uint8_t* p = plain.Data();
  const int32_t length = plain.Count();
  const TSeparators separators(options);
  const uint8_t timeSeparator = EditEnvironment() ? EditEnvironment()->TimeSeparator() : 0;
  // In 10:30 with ':' as the separator, the colon is Closing when it follows the position and
  // Opening when it precedes it, so no space is put on either side. The bounds tests keep both
  // neighbour reads inside the text.
  const auto isTimeSeparator = [&](int32_t at) {
    return timeSeparator != 0 && at > 0 && at + 1 < length && p[at] == timeSeparator && IsSpacingDigit(p[at - 1]) &&
           IsSpacingDigit(p[at + 1]);
  };
  // A straight quote reads as closing behind a word, closing character or quote.
  const auto lookupChar = [&](int32_t at) -> uint8_t {
    const uint8_t c = p[at];
    if (c == '"' || c == '\'') {
      const uint8_t before = at > 0 ? p[at - 1] : 0;
      // In say "hi" the first quote follows a blank and becomes the opening mark, the second
      // follows a letter and becomes the closing one. Codes below 32 do not count as a word before
      // the quote.
      const bool closes = (at > 0 && !IsSpacingBlankCode(before) && before >= 32 && !separators.Left(before)) ||
                          separators.Right(before) || IsQuote(before) || separators.IsOpeningQuote(before);
      return closes ? ClosingCurlyQuote : OpeningCurlyQuote;
    }
    if (c == 145) return OpeningCurlyQuote;
    if (c == 146) return ClosingCurlyQuote;
    return c;
  };

  uint8_t& before = result.Bytes[0];
  if (offset <= 0) {
    before = SpacingClass::Opening;
  } else {
    const int32_t at = std::min(offset, length) - 1;
    const uint8_t c = lookupChar(at);
    // Blanks are tested on the raw byte, before any table is consulted, so a table entry for a
    // blank cannot change its class.
    if (IsSpacingBlankCode(p[at])) {
      before = SpacingClass::Blank;
    } else if (separators.Left(c) || isTimeSeparator(at)) {
      before = SpacingClass::Opening;
    } else if (separators.Right(c)) {
      before = SpacingClass::Closing;
    } else {
      before = SpacingClass::Word;
    }
  }
  // Right is asked first here, while Left is asked first for the character before. A character in
  // both tables is therefore Closing after and Opening before, and neither class lets a space in.
  uint8_t& after = result.Bytes[1];
  // The last byte of the plain text counts as the end of the paragraph, so it is not classed as a
  // following character.
  const bool atEnd = offset >= length - 1;
  bool afterLeft = false;
  bool afterRight = false;
  if (atEnd) {
    after = SpacingClass::Closing;
  } else {
    const uint8_t c = lookupChar(offset);
    afterLeft = separators.Left(c);
    afterRight = separators.Right(c);
    if (IsSpacingBlankCode(p[offset])) {
      after = SpacingClass::Blank;
    } else if (afterRight || isTimeSeparator(offset)) {
      after = SpacingClass::Closing;
    } else if (afterLeft) {
      after = SpacingClass::Opening;
    } else {
      after = SpacingClass::Word;
    }
  }
  // Bytes[2] and Bytes[3] may both be set for a character in both tables; Bytes[4] is set only
  // when neither is.
  result.Bytes[2] = afterLeft ? 1 : 0;
  result.Bytes[3] = atEnd || afterRight ? 1 : 0;
  result.Bytes[4] = !result.Bytes[2] && !result.Bytes[3] ? 1 : 0;
  return result;
}

// Either inserts one space or trims the spaces around the position, never both. The result tells
// how many were inserted, or removed on each side, and stays zero when nothing was done.
TSpacingResult AdjustSpacesAt(TDoc& doc, const TDocPos& pos) {
  TPushedState running(doc.State(), PrimitiveState::SmartSpacingRuns);
  TSpacingResult result;
  doc.CurrentPostActions().Caret = pos;
  if (pos.Par < 0 || pos.Par >= doc.ParCount()) return result;
  const IAutoCorrectLang* options = OptionsAt(doc, pos);
  // True where two words would run together: foo|bar is Word and Word and gets a space, foo|) has
  // Closing behind it and gets none.
  const auto joins = [](const TSpacingClasses& classes) {
    const uint8_t b = classes.Bytes[0];
    const uint8_t a = classes.Bytes[1];
    return (b == SpacingClass::Closing || b == SpacingClass::Word) &&
           (a == SpacingClass::Opening || a == SpacingClass::Word);
  };
  if (joins(GetSpacingClasses(doc, pos.Par, pos.Offset, options)) && !HasFieldMarkAt(doc, pos)) {
    UpdateTypingFormat(doc, pos, true);
    TMemory space;
    space.AppendByte(' ');
    InsertText(doc, space, pos, 0);
    result.Inserted = 1;
    return result;
  }
  // Only plain spaces are counted, and the forward count stops short of the paragraph's last byte.
  const TMemory& plain = doc.Par(pos.Par).Plain();
  const int32_t length = plain.Count();
  int32_t before = 0;
  while (pos.Offset - before - 1 >= 0 && plain.Data()[pos.Offset - before - 1] == ' ') ++before;
  int32_t after = 0;
  while (pos.Offset + after < length - 1 && plain.Data()[pos.Offset + after] == ' ') ++after;
  const int32_t first = pos.Offset - before;
  const int32_t last = pos.Offset + after;
  // The classes are taken at the outer edges of the run of spaces, so the run itself is not seen.
  // Another blank at an edge, such as a no-break space, gives Blank, and then the whole run goes.
  const uint8_t classBefore = GetSpacingClasses(doc, pos.Par, first, options).Bytes[0];
  const uint8_t classAfter = GetSpacingClasses(doc, pos.Par, last, options).Bytes[1];
  const bool oneStays = (classBefore == SpacingClass::Closing || classBefore == SpacingClass::Word) &&
                        (classAfter == SpacingClass::Opening || classAfter == SpacingClass::Word);
  // From here the counts mean spaces to delete, not spaces found. With one before and two after,
  // before drops to 0 and both after go, which leaves one. When no space may stay, the counts are
  // left whole.
  if (oneStays && before + after > 0) {
    const auto twoStay = [&](int32_t at) {
      if (at < 0 || !options || !options->TwoSentenceSpaces()) return false;
      const uint8_t c = plain.Data()[at];
      return c == '.' || c == '!' || c == '?';
    };
    // Two spaces after a sentence end stay when the language asks for it. With two before the
    // position, the character to test is three back: in "End.  |Next" that is the full stop, and
    // before becomes 0.
    if (before == 0 && after == 2) {
      after = twoStay(pos.Offset - 1) ? 0 : 1;
    } else if (before == 2) {
      before = twoStay(pos.Offset - 3) ? before - 2 : before - 1;
    } else if (before > 0) {
      --before;
    } else {
      --after;
    }
  }
  // A field mark at either edge of the stretch cancels the whole deletion, and the result then
  // reports nothing removed.
  if (before + after > 0 && !HasFieldMarkAt(doc, TDocPos{pos.Par, pos.Offset - before, 0, 0}) &&
      !HasFieldMarkAt(doc, TDocPos{pos.Par, pos.Offset + after, 0, 0})) {
    DeleteFragments(doc, nullptr, TDocPos{pos.Par, pos.Offset - before, 0, 0}, 0,
                    TDocPos{pos.Par, pos.Offset + after, 0, 0});
    result.RemovedBefore = before;
    result.RemovedAfter = after;
  }
  return result;
}

}  // namespace tessarin
