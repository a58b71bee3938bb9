// SpellUnits.h — the stretch of text at a document position that the spellchecker judges, in
// its language: the word without the quotes and stray punctuation around it, abbreviations with
// their full stops and accepted hyphenated compounds kept whole, other compounds and apostrophe
// forms cut down to the part that holds the position, and words glued by punctuation without a
// blank taken together. Web and e-mail addresses, page numbers in Roman numerals and the text of
// certain fields give nothing to check. Every spellcheck of the program asks this one question.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "document/layout/WordBoundaries.h"
#include "document/model/DocPos.h"

namespace tessarin {

class TDoc;
class TSpellcheckManager;
class TSpellchecker;

// Length 0: nothing to check at the position. An address unit is to be passed over.
struct TSpellUnit {
  TSpellRange Range;
  bool IsAddress = false;
  uint32_t Language = 0;
};

// The bits of the options' spelling switches read by the word and pass logic.
namespace SpellSwitch {
enum : uint16_t { IgnoreAddresses = 0x10, ReportDoubled = 0x40, AsYouType = 0x80, Underline = 0x100 };
}  // namespace SpellSwitch

// The language of text that is never proofed.
constexpr uint32_t NoProofingLanguage = 1024;

TSpellUnit FindNextMisspelling(TSpellcheckManager& manager, TDoc& doc, const TDocPos& pos);

// The unit's text as the spellchecker reads it: an optional hyphen is left out and a hard hyphen
// reads as "-".
std::string GetSpellText(TDoc& doc, int32_t par, int32_t offset, int32_t length);
inline std::string GetSpellText(TDoc& doc, const TSpellRange& range) {
  return GetSpellText(doc, range.Pos.Par, range.Pos.Offset, range.Length);
}

// An optional plural ending in parentheses after a word ("word(s)"): the ending is not a unit of
// its own and is not glued to the word.
// The 8-bit text a spellchecker of the language reads: Turkish, Latvian and Lithuanian take the
// wide text in their own code page, every other language the paragraph's bytes.
std::string GetRangeTextForLanguage(TDoc& doc, const TSpellRange& range, uint32_t language);
bool IsOptionalEndingInParens(TDoc& doc, const TSpellRange& range, std::string_view text, uint32_t language);

// "e.g.", "U.S.A.": single characters each followed by full stops or hyphens, after trimming.
bool IsDottedAbbreviation(std::string_view text);

// A text that parses as an integer number, with an optional sign.
bool IsIntegerText(std::string_view text);

}  // namespace tessarin
