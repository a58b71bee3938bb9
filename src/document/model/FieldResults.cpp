/*
 * Turns numbers, dates and level texts into the strings that fields, note marks and lists use, and
 * reads typed numbering back into possible number kinds. Number fields take a kind from their
 * instruction, become 8-bit text, are widened and then pass through the case switch; date fields
 * find a picture first and end in the same case step. Note marks go another way: a lookup
 * interface leads from a bookmark to the note field, and the mark text is stored in the reference
 * itself. Two number codings are in use, one for field switches and one for page, note and list
 * formats, so a code from one must not be passed to a function of the other.
 */
#include "document/model/FieldResults.h"

#include <array>
#include <cstdint>

#include "document/model/FieldInstructions.h"
#include "document/model/TField.h"
#include "foundation/CodePages.h"
#include "foundation/DateFormats.h"
#include "foundation/NumberWords.h"

namespace tessarin {

// Maps one UTF-16 unit to one unit, so the length of a text never changes. Characters without a
// single-unit capital in these ranges, such as sharp s (0xDF), come back unchanged.
char16_t UpperWideChar(char16_t c) {
  if (c >= u'a' && c <= u'z') return char16_t(c - 32);
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return char16_t(c - 32);
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F) {
    // Capital and small letter are neighbours here, but the parity of the capital depends on the
    // block: even up to 0x137 and from 0x14A, odd in the other two ranges. So 0x101 becomes 0x100,
    // while 0x142 becomes 0x141. 0x138, 0x149 and 0x17F lie in neither set and stay as they are.
    const bool pairedOnEven = (c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
    const bool pairedOnOdd = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (pairedOnEven && (c & 1) == 1) return char16_t(c - 1);
    if (pairedOnOdd && (c & 1) == 0) return char16_t(c - 1);
    return c;
  }
  // Final sigma (0x3C2) is left out because subtracting 32 would give 0x3A2, which is no
  // character.
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return char16_t(c - 32);
  if (c >= 0x430 && c <= 0x44F) return char16_t(c - 32);
  if (c >= 0x450 && c <= 0x45F) return char16_t(c - 80);
  return c;
}

char16_t LowerWideChar(char16_t c) {
  if (c >= u'A' && c <= u'Z') return char16_t(c + 32);
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return char16_t(c + 32);
  // Has to come before the block test below, which would return 0x178 unchanged: its small letter
  // lies outside that block, at 0xFF.
  if (c == 0x178) return 0xFF;
  if (c >= 0x100 && c <= 0x17F) {
    const bool pairedOnEven = (c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
    const bool pairedOnOdd = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (pairedOnEven && (c & 1) == 0) return char16_t(c + 1);
    if (pairedOnOdd && (c & 1) == 1) return char16_t(c + 1);
    return c;
  }
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return char16_t(c + 32);
  if (c >= 0x410 && c <= 0x42F) return char16_t(c + 32);
  if (c >= 0x400 && c <= 0x40F) return char16_t(c + 80);
  return c;
}

namespace {

// These codes are compared with TField::Type and are also indexes into FieldTypeNames, so the two
// must stay in step.
constexpr uint8_t TimeField = 32;
constexpr uint8_t PageRefField = 37;
constexpr uint8_t NoteRefField = 72;

constexpr int32_t FieldTypeNameCount = 92;

// Indexed directly by type code. Codes not assigned here keep an empty view, which
// GetFieldTypeName takes as the sign to fall back on the instruction's keyword.
constexpr std::array<std::string_view, FieldTypeNameCount> FieldTypeNames = [] {
  std::array<std::string_view, FieldTypeNameCount> names{};
  names[10] = "Style Reference";
  names[13] = "TOC";
  names[15] = "Document Title";
  names[16] = "Document Subject";
  names[17] = "Document Author";
  names[18] = "Document Keywords";
  names[19] = "Document Comments";
  names[20] = "Last Saved By";
  names[21] = "Creation Date";
  names[22] = "Last Save Date";
  names[23] = "Print Date";
  names[26] = "Page Count";
  names[27] = "Word Count";
  names[28] = "Character Count";
  names[29] = "Document Filename";
  names[31] = "Current Date";
  names[32] = "Current Time";
  names[33] = "Current Page Number";
  names[37] = "Page Reference";
  names[57] = "Symbol";
  names[65] = "Number of Current Section";
  names[66] = "Section Page Count";
  names[69] = "Document File Size";
  names[72] = "Note Reference";
  names[88] = "Hyperlink";
  names[90] = "List Element";
  return names;
}();

// "*", dagger, double dagger, section sign in code page 1252.
constexpr std::array<char, 4> NoteSymbols = {'*', char(134), char(135), char(167)};

std::string LowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return text;
}

// Letter numbering repeats one letter, adding one more every 26 numbers, so the length is (n - 1)
// / 26 + 1. 6630 still fits with 255 letters; 6631 would need 256 and is written in decimal.
bool LettersFit(int32_t n) { return n <= 0 || (n - 1) / 26 + 1 <= MaxNumberTextLength; }
// Thousands are written as that many "M", and the rest takes at most 12 characters.
bool RomanFits(int32_t n) { return n <= 0 || n / 1000 + 12 <= MaxNumberTextLength; }

std::string Letters(int32_t n, bool upper) {
  if (!LettersFit(n)) return std::to_string(n);
  return upper ? IntToLetters(n) : LowerAscii(IntToLetters(n));
}

std::string Roman(int32_t n, bool upper) {
  if (!RomanFits(n)) return std::to_string(n);
  return upper ? IntToRoman(n) : LowerAscii(IntToRoman(n));
}

// For ASCII only. Where char is signed, a byte above 127 is negative and would widen to a unit
// such as 0xFF86, so the note symbols must not pass through here.
std::u16string Widen(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// Recognises a letter by its having a case partner in the two mapping functions; letters without
// one have to be listed by hand.
bool IsLetterOrDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return true;
  if (c == 0xDF || c == 0xAA || c == 0xBA) return true;  // sharp s and the ordinal indicators
  return UpperWideChar(c) != c || LowerWideChar(c) != c;
}

std::u16string MapCase(std::u16string_view text, char16_t (*map)(char16_t)) {
  std::u16string result(text);
  for (char16_t& c : result) c = map(c);
  return result;
}

bool Contains(std::u16string_view text, std::u16string_view word) {
  return text.find(word) != std::u16string_view::npos;
}

bool IsAsciiDigits(std::string_view text) {
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return !text.empty();
}

}  // namespace

std::string NumberToText(int32_t n, int32_t kind) {
  switch (kind) {
    case 0: return std::to_string(n);
    case 1: return Letters(n, false);
    case 2: return Letters(n, true);
    case 3: return Roman(n, false);
    default: return Roman(n, true);
  }
}

std::string NumberToTextByFormat(int32_t n, int32_t format) {
  switch (format) {
    case 0: return std::to_string(n);
    case 1: return Roman(n, true);
    case 2: return Roman(n, false);
    case 3: return Letters(n, true);
    case 4: return Letters(n, false);
    default: break;
  }
  if (n <= 0) return {};
  // Rounds n / 4 up without adding to n first, which could overflow near INT32_MAX. For 6 the
  // count is 2 and the symbol index 5 % 4 = 1, giving two daggers. Above 1020 the count passes 255
  // and the number is written in decimal.
  const int32_t count = n / 4 + (n % 4 != 0 ? 1 : 0);
  if (count > MaxNumberTextLength) return std::to_string(n);
  return std::string(size_t(count), NoteSymbols[size_t((n - 1) % 4)]);
}

// Searches the whole instruction for the words, case-sensitively, instead of splitting it into
// switches. A mixed-case "Roman" matches none of them and leaves the default kind.
int32_t GetNumberFormatSwitch(std::u16string_view instruction, int32_t defaultKind) {
  if (Contains(instruction, u"alphabetic")) return 1;
  if (Contains(instruction, u"ALPHABETIC")) return 2;
  if (Contains(instruction, u"roman")) return 3;
  if (Contains(instruction, u"ROMAN")) return 4;
  return defaultKind == 255 ? 0 : defaultKind;
}

std::u16string ApplyCaseSwitch(const TField& field, std::u16string_view text) {
  const std::u16string_view instruction = field.Instruction;
  // Also guarantees that result[0] exists in the branch for "FirstCap".
  if (text.empty()) return {};
  if (Contains(instruction, u"Upper")) return MapCase(text, UpperWideChar);
  if (Contains(instruction, u"Lower")) return MapCase(text, LowerWideChar);
  if (Contains(instruction, u"FirstCap")) {
    std::u16string result = MapCase(text, LowerWideChar);
    result[0] = UpperWideChar(result[0]);
    return result;
  }
  if (Contains(instruction, u"Caps")) {
    std::u16string result = MapCase(text, LowerWideChar);
    bool inRun = false;
    for (char16_t& c : result) {
      // Digits count as part of a run, so a letter right after one stays small: "2ND HALF-YEAR"
      // becomes "2nd Half-Year".
      const bool part = IsLetterOrDigit(c);
      if (part && !inRun) c = UpperWideChar(c);
      inRun = part;
    }
    return result;
  }
  return std::u16string(text);
}

// The case switch works on the finished number text, so it can override the kind: 4 as lower-case
// roman is "iv", and "Upper" makes it "IV".
std::u16string FormatNumberField(const TField& field, int32_t n, int32_t defaultKind) {
  return ApplyCaseSwitch(field, Widen(NumberToText(n, GetNumberFormatSwitch(field.Instruction, defaultKind))));
}

std::u16string FormatDateField(const TField& field, int32_t language,
                               std::optional<std::chrono::sys_seconds> value, TDateTimeFormatInfo& formats,
                               const IDateLocale& locale) {
  if (!value) return {};
  std::string picture = GetDatePicture(field.Instruction);
  if (picture.empty()) {
    const int32_t kinds = field.Type == TimeField ? TimeFormatKinds : DateFormatKinds;
    // When the language offers no formats, the picture stays empty and is passed on like that.
    const std::vector<TDateFormatItem> list = formats.GetLangInfo(language).GetFormats(kinds, false, &locale);
    if (!list.empty()) picture = list.front().Picture;
  }
  return ApplyCaseSwitch(field, locale.FormatDateTime(picture, language, *value));
}

std::string_view FieldTypeDisplayName(int32_t code) {
  if (code < 0 || code >= FieldTypeNameCount) return {};
  return FieldTypeNames[size_t(code)];
}

std::u16string GetFieldTypeName(const TField& field) {
  const std::string_view name = FieldTypeDisplayName(field.Type);
  if (!name.empty()) return Widen(name);
  // Instructions read from files often start with a blank; the word after it is the keyword.
  std::u16string_view instruction = field.Instruction;
  const size_t start = instruction.find_first_not_of(u' ');
  // An instruction that is empty or all blanks has no keyword and is returned as it is.
  if (start == std::u16string_view::npos) return std::u16string(instruction);
  instruction.remove_prefix(start);
  return std::u16string(instruction.substr(0, instruction.find(u' ')));
}

bool HasHyperlinkSwitch(const TField& field) {
  if (field.Type != PageRefField && field.Type != NoteRefField) return false;
  if (field.Type == PageRefField) return ParseRefInstruction(field.Instruction).Hyperlink;
  return ParseNoteRefInstruction(field.Instruction).Hyperlink;
}

// Returns nullptr when the bookmark is missing or no note reference is found at either end of it.
// The field index is updated before both lookups.
TField* FindReferencedNote(const TField& noteRefField, INoteReferenceLookup& doc) {
  doc.UpdateFieldIndex();
  const TNoteRefInstruction instruction = ParseNoteRefInstruction(noteRefField.Instruction);
  const TField* bookmark = doc.FindBookmark(instruction.Bookmark);
  if (!bookmark) return nullptr;
  const TDocRange range = bookmark->Range;
  TField* note = doc.NoteReferenceAt(range.Start);
  // A bookmark may cover text with the note reference as its last character. Finish lies just
  // behind the range, so the position before it is tried: for offsets 3 to 8, first 3, then 7. At
  // offset 0 there is no earlier position in the same item to step to.
  if (!note && !IsEmptyRange(range) && range.Finish.Offset > 0) {
    TDocPos before = range.Finish;
    --before.Offset;
    note = doc.NoteReferenceAt(before);
  }
  return note;
}

// The number is stored even when the text stays the same and the result is false. A reference
// without note text is formatted as a footnote.
bool UpdateNoteMarkText(TField& noteRef, const TNoteNumberFormats& formats, int32_t n) {
  noteRef.Number = n;
  const bool endnote = noteRef.NoteText && noteRef.NoteText->NoteType == 1;
  std::string text = NumberToTextByFormat(n, endnote ? formats.Endnote : formats.Footnote);
  if (text == noteRef.MarkText) return false;
  noteRef.MarkText = std::move(text);
  return true;
}

bool IsBulletNumberKind(int32_t kind) { return kind >= 23 && kind != NoNumberKind; }
// The plain opposite of the bullet test, so it is also true for NoNumberKind.
bool IsNumberingKind(int32_t kind) { return !IsBulletNumberKind(kind); }

std::string BuildLevelNumbers(std::u16string_view levelText) {
  std::string result;
  // The result is ordered by level, not by position: a text of placeholder 1, a dot and
  // placeholder 0 gives the characters 3 and 1. Only the first occurrence of each level counts.
  for (char16_t level = 0; level <= 8; ++level) {
    const size_t position = levelText.find(level);
    if (position != std::u16string_view::npos && position + 1 <= 255) result += char(position + 1);
  }
  return result;
}

// Kinds and values run in parallel, one pair for each reading, and use the coding of
// NumberToTextByFormat for letters and roman numerals. On failure both are empty and the pattern
// is untouched.
bool RecognizeTypedNumber(std::string_view text, std::u16string& pattern, std::vector<int32_t>& kinds,
                          std::vector<int32_t>& values) {
  kinds.clear();
  values.clear();
  // One character cannot hold both a number and its closing mark; this also keeps the length
  // subtraction below from wrapping for a lone "(".
  if (text.size() < 2) return false;
  const char last = text.back();
  if (last != ')' && last != '.') return false;
  const bool opened = text.front() == '(';
  if (opened && last != ')') return false;
  const std::string_view core = text.substr(opened ? 1 : 0, text.size() - (opened ? 2 : 1));
  if (core.empty()) return false;

  if (IsAsciiDigits(core)) {
    int64_t n = 0;
    for (const char c : core) {
      n = n * 10 + (c - '0');
      // Checked after each digit, so the 64-bit sum cannot overflow however long the digit string
      // is.
      if (n > INT32_MAX) return false;
    }
    // "05" is read as kind 22 only, "5" as kind 0 only, and "12" as kind 0 followed by kind 22,
    // because its digits suit both.
    if (core.size() == 2 && core[0] == '0') {
      kinds.push_back(22);
      values.push_back(int32_t(n));
    } else {
      kinds.push_back(0);
      values.push_back(int32_t(n));
      if (core.size() > 1) {
        kinds.push_back(22);
        values.push_back(int32_t(n));
      }
    }
  } else {
    std::string upper(core);
    bool allLower = true;
    for (char& c : upper) {
      if (c >= 'a' && c <= 'z') {
        c = char(c - 'a' + 'A');
      } else if (c >= 'A' && c <= 'Z') {
        allLower = false;
      }
    }
    // Roman and letter readings are both kept, roman first: "(i)" yields kind 2 with value 1 and
    // kind 4 with value 9.
    const int32_t roman = RomanToInt(upper, 0);
    if (roman > 0) {
      kinds.push_back(allLower ? 2 : 1);
      values.push_back(roman);
    }
    const char first = core.front();
    const bool letter = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z');
    // Accepts one letter repeated in the same case, the reverse of the letter numbering above:
    // "cc" is 3 + 26 = 29, while "ab" is no number.
    if (letter && core.find_first_not_of(first) == std::string_view::npos) {
      const int64_t value = (upper.front() - 'A' + 1) + 26 * int64_t(core.size() - 1);
      if (value <= INT32_MAX) {
        kinds.push_back(first >= 'a' ? 4 : 3);
        values.push_back(int32_t(value));
      }
    }
  }
  if (kinds.empty()) return false;
  const size_t start = opened ? 1 : 0;
  pattern.clear();
  for (size_t i = 0; i < start; ++i) pattern += char16_t(uint8_t(text[i]));
  // A real character inside the string, not a terminator, so the pattern must be handled by its
  // length. "(iv)" becomes "(", 0, ")", in which BuildLevelNumbers finds level 0 at position 2.
  pattern += char16_t(0);
  for (size_t i = start + core.size(); i < text.size(); ++i) pattern += char16_t(uint8_t(text[i]));
  return true;
}

}  // namespace tessarin
