// FieldResults.h — the texts fields show: numbers in number formats, dates and times, the case
// switches, field type names, note marks and the number texts of list levels; and the typed
// numbering ("1.", "(a)") that starts automatic lists.
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/model/DocPos.h"

namespace tessarin {

class IDateLocale;
class TDateTimeFormatInfo;
class TField;

// Case mapping of the alphabets of the western, Central European, Greek and Cyrillic code pages;
// other characters stay as they are.
char16_t UpperWideChar(char16_t c);
char16_t LowerWideChar(char16_t c);

// Number texts longer than this are not made: a number from a document asking for letters,
// roman numerals or note symbols far beyond any real count would otherwise allocate without
// bound. Such a number is written in decimal.
constexpr int32_t MaxNumberTextLength = 255;

// The number kinds of field switches: 0 decimal, 1 lower-case letters, 2 upper-case letters,
// 3 lower-case roman, any other upper-case roman. 8-bit text.
std::string NumberToText(int32_t n, int32_t kind);
// The page and note number formats: 0 decimal, 1 upper-case roman, 2 lower-case roman,
// 3 upper-case letters, 4 lower-case letters, any other the symbols "*", dagger, double dagger
// and section sign in turn, repeated once more every four numbers. Numbers below 1 have no
// symbol and give empty text.
std::string NumberToTextByFormat(int32_t n, int32_t format);
// The kind that the first of the words "alphabetic", "ALPHABETIC", "roman", "ROMAN" in the
// instruction asks for; else defaultKind, 255 counting as 0.
int32_t GetNumberFormatSwitch(std::u16string_view instruction, int32_t defaultKind);
// The first of the words "Upper", "Lower", "FirstCap", "Caps" in the field's instruction
// changes the text's case.
std::u16string ApplyCaseSwitch(const TField& field, std::u16string_view text);
std::u16string FormatNumberField(const TField& field, int32_t n, int32_t defaultKind);
// Empty without a value. The instruction's date picture, or the first of the language's time
// formats (TIME fields) or date formats (all others), formatted in that language.
std::u16string FormatDateField(const TField& field, int32_t language,
                               std::optional<std::chrono::sys_seconds> value, TDateTimeFormatInfo& formats,
                               const IDateLocale& locale);

// The display name of a field type code; empty when it has none.
std::string_view FieldTypeDisplayName(int32_t code);
// The display name of the field's type, or else the first word of its instruction.
std::u16string GetFieldTypeName(const TField& field);
// PAGEREF and NOTEREF fields with the \h switch.
bool HasHyperlinkSwitch(const TField& field);

// What finding the note of a NOTEREF field needs of its document.
class INoteReferenceLookup {
public:
  virtual ~INoteReferenceLookup() = default;
  virtual void UpdateFieldIndex() = 0;
  // The bookmark field of that name; nullptr when there is none.
  virtual const TField* FindBookmark(std::u16string_view name) = 0;
  // The note-reference field starting at the position; nullptr when there is none.
  virtual TField* NoteReferenceAt(const TDocPos& pos) = 0;
};
TField* FindReferencedNote(const TField& noteRefField, INoteReferenceLookup& doc);

// The note number formats of the section that holds a note reference.
struct TNoteNumberFormats {
  int32_t Footnote = 0;
  int32_t Endnote = 2;
};
// Stores n as the reference's number and makes its mark text in the format of its kind of
// note; tells whether the mark text changed.
bool UpdateNoteMarkText(TField& noteRef, const TNoteNumberFormats& formats, int32_t n);

// List number kinds: 23 and above are bullets, 255 no number.
constexpr int32_t NoNumberKind = 255;
bool IsBulletNumberKind(int32_t kind);
bool IsNumberingKind(int32_t kind);
// The RTF level-numbers string of a level text: for each level 0..8 whose placeholder (the
// UTF-16 unit of the level's value) occurs, the character whose code is its first position,
// 1-based. A position beyond 255 cannot be written in one character and is left out.
std::string BuildLevelNumbers(std::u16string_view levelText);
// Numbering typed at the start of a paragraph ("1.", "a)", "(iv)"): the list number kinds and
// start values it could mean, and the pattern with the number replaced by the placeholder
// character 0. False when the text is no such numbering.
bool RecognizeTypedNumber(std::string_view text, std::u16string& pattern, std::vector<int32_t>& kinds,
                          std::vector<int32_t>& values);

}  // namespace tessarin
