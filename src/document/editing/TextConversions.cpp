/*
 * Converts the letter case of text, retypes it from one keyboard layout to another, or moves it to
 * fonts of another character set. ConvertText, also reached through the registered operation body,
 * takes the ranges one by one, clips them and walks their paragraphs: ConvertPart replaces the
 * characters, then MoveFontsToCharset adjusts the fonts, and a retyped range finally gets the
 * target layout's language. Characters are replaced one for one, which keeps the offsets valid
 * from step to step. Changes are carried out first and then handed to the document as
 * sub-operations.
 */
#include "document/editing/TextConversions.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "document/editing/DirectFormatting.h"
#include "document/editing/EditPrimitives.h"
#include "document/layout/SelectionQueries.h"
#include "document/layout/WordBoundaries.h"
#include "document/model/ContentTags.h"
#include "document/model/FieldResults.h"
#include "document/model/ParWordLists.h"
#include "document/model/TCompoundFragment.h"
#include "document/model/TDoc.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/IEditingServices.h"
#include "document/model/TOperationType.h"
#include "document/model/TParFormatSubOperations.h"
#include "document/model/TTextSubOperations.h"
#include "foundation/CodePages.h"
#include "foundation/Errors.h"
#include "foundation/TFontManager.h"
#include "foundation/TLayoutManager.h"
#include "foundation/TOptions.h"
#include "foundation/UndefValue.h"

namespace tessarin {

const char* const NeedsTwoLayoutsText =
    "The \"convert between keyboard layouts\" operation requires at least two keyboard layouts to be installed.";

namespace {

// Both pointers are borrowed from the layout manager's list and stay null until ChooseLayouts
// succeeds. Just the keyboard layout mode dereferences them.
struct TRetyping {
  const TLayout* Source = nullptr;
  const TLayout* Target = nullptr;
};

// With this bit set in the edit options, an empty range converts the sentence or word around it;
// without it, the range is skipped.
constexpr uint32_t FormatWithoutSelectionOption = 128;

// The capitals of code page 1252 above 127 whose small letters are not 32 above them.
constexpr std::pair<uint8_t, uint8_t> OddPairs[] = {{0x8A, 0x9A}, {0x8C, 0x9C}, {0x8E, 0x9E}, {0x9F, 0xFF}};

constexpr int32_t WesternCodePage = 1252;

// Letter case of the 8-bit characters of one code page, made once per page: the western page
// from its table, another through the Unicode letters its characters stand for.
class TCaseTable {
public:
  explicit TCaseTable(int32_t codePage) {
    for (int32_t c = 0; c < 256; ++c) {
      FUpper[size_t(c)] = Mapped(uint8_t(c), codePage, true);
      FLower[size_t(c)] = Mapped(uint8_t(c), codePage, false);
    }
    FWestern = codePage == WesternCodePage;
  }
  uint8_t Upper(uint8_t c) const { return FUpper[c]; }
  uint8_t Lower(uint8_t c) const { return FLower[c]; }
  // A character counts as a letter when it has a partner in the other case. The two letters of the
  // western page that have none are named outright.
  bool IsLetter(uint8_t c) const {
    return Upper(c) != c || Lower(c) != c || (FWestern && (c == 0xDF || c == 0x83));
  }
  bool IsUpper(uint8_t c) const { return IsLetter(c) && Lower(c) != c; }
  bool IsAlphaNum(uint8_t c) const { return (c >= '0' && c <= '9') || IsLetter(c); }

private:
  // Goes from the character to Unicode, changes the case there and comes back: on page 1251, 0xE0
  // becomes U+0430, then U+0410, then 0xC0. The character stays as it is when it does not decode
  // to a single unit, has no other case, or its partner is not on the page.
  static uint8_t Mapped(uint8_t c, int32_t codePage, bool upper) {
    if (codePage == WesternCodePage || c < 0x80) return upper ? UpperChar(c) : LowerChar(c);
    const std::u16string wide = AnsiToWide(std::string(1, char(c)), codePage);
    if (wide.size() != 1) return c;
    const std::u16string mapped(1, upper ? UpperWideChar(wide[0]) : LowerWideChar(wide[0]));
    if (mapped == wide) return c;
    const std::string back = WideToAnsi(mapped, codePage);
    // Decoding the result once more catches a partner that the page lacks and for which the
    // conversion put in a substitute character.
    return back.size() == 1 && AnsiToWide(back, codePage) == mapped ? uint8_t(back[0]) : c;
  }

  std::array<uint8_t, 256> FUpper{};
  std::array<uint8_t, 256> FLower{};
  bool FWestern = true;
};

// The case tables of one conversion, by code page. Languages without an 8-bit code page of
// their own are written in the western one.
class TCaseTables {
public:
  const TCaseTable& OfLanguage(int32_t language) {
    int32_t codePage = language == UndefValue ? WesternCodePage : GetLocaleCodePage(language & 0xFFFF);
    if (codePage == 0) codePage = WesternCodePage;
    // The map holds pointers, so a table keeps its address and the returned reference stays good
    // while tables for other languages are added. ConvertPart relies on this when it stores one
    // table pointer per character.
    std::unique_ptr<TCaseTable>& table = FTables[codePage];
    if (!table) table = std::make_unique<TCaseTable>(codePage);
    return *table;
  }

private:
  std::map<int32_t, std::unique_ptr<TCaseTable>> FTables;
};

// A run of characters with the extent it was cut from: the sentence and word tests look
// beyond the converted part only as far as the part itself reaches.
struct TPart {
  // Offsets count from the start of the paragraph, and End is one past the last character.
  int32_t Par;
  int32_t Start;
  int32_t End;
};

// Each character of the text with the case table of its language.
bool AllUpper(const std::string& text, const std::vector<const TCaseTable*>& cases, int32_t from, int32_t to) {
  // The bounds are indexes into the text, not paragraph offsets. Digits, blanks and signs do not
  // count against capitals, so "A4" passes, and so does a run that is empty or has no letters.
  for (int32_t i = std::max(from, 0); i < std::min(to, int32_t(text.size())); ++i) {
    const uint8_t c = uint8_t(text[size_t(i)]);
    if (cases[size_t(i)]->IsLetter(c) && !cases[size_t(i)]->IsUpper(c)) return false;
  }
  return true;
}

// In a language whose words take elided articles ("l'Europe") the apostrophes part words, so
// that the capital after one is the first letter of its word.
void SplitAtElision(const TPar& par, int32_t language, int32_t offset, int32_t& wordFrom, int32_t& wordTo) {
  // Expects wordFrom <= offset < wordTo and narrows the word around the offset. For "l'Europe",
  // offset 0 gives the word "l", offset 1 the apostrophe alone, and offset 2 "Europe". ConvertPart
  // asks again whenever it passes wordTo, so it meets the three pieces in turn.
  IWordListLanguage* words = InstalledWordListLanguage();
  if (!words || language == UndefValue || !words->IsElisionLanguage(language)) return;
  const uint8_t* plain = par.Plain().Data();
  const auto apostrophe = [&](int32_t at) {
    const uint8_t c = plain[at];
    return c == 39 || c == 96 || c == 145 || c == 146;
  };
  if (apostrophe(offset)) {
    wordFrom = offset;
    wordTo = offset + 1;
    return;
  }
  for (int32_t at = offset; at > wordFrom; --at) {
    if (apostrophe(at - 1)) {
      wordFrom = at;
      break;
    }
  }
  for (int32_t at = offset + 1; at < wordTo; ++at) {
    if (apostrophe(at)) {
      wordTo = at;
      break;
    }
  }
}

// Judges characters by the original text and writes to a copy, so letters already converted do not
// sway the tests on later ones. The sentence and word found for one character are kept until the
// offset reaches their end. Codes below 32 are never changed, in any mode.
void ConvertPart(TDoc& doc, const TPart& part, uint8_t mode, const TRetyping& retyping, TCaseTables& tables) {
  std::vector<const TCaseTable*> cases;
  std::vector<int32_t> languages;
  if (mode != ConvertMode::KeyboardLayout) {
    // Languages are indexed from the start of the paragraph, the case tables from the start of the
    // part. A character without a language value gets the western table.
    languages = ValuesPerChar(doc.Par(part.Par), CharValue::Language);
    for (int32_t i = part.Start; i < part.End; ++i)
      cases.push_back(&tables.OfLanguage(size_t(i) < languages.size() ? languages[size_t(i)] : UndefValue));
  }
  const TPar& par = doc.Par(part.Par);
  const std::string original(reinterpret_cast<const char*>(par.Plain().Data()) + part.Start,
                             size_t(part.End - part.Start));
  std::string text = original;
  // Turns a paragraph offset into an index into the part's text; sentence and word ends outside
  // the part are pulled to its edges.
  const auto local = [&](int32_t offset) { return std::clamp(offset - part.Start, 0, part.End - part.Start); };
  // The sentence starts out empty and wordTo at -1, so the first character in sentence or heading
  // case looks up both.
  TDocRange sentence{{part.Par, part.Start, 0, 0}, {part.Par, part.Start, 0, 0}};
  bool sentenceUpper = false;
  bool sentenceStarted = false;
  TSpellRange word;
  int32_t wordFrom = -1;
  int32_t wordTo = -1;
  bool wordUpper = false;
  bool headingStarted = false;
  for (int32_t i = 0; i < int32_t(text.size()); ++i) {
    const uint8_t c = uint8_t(original[size_t(i)]);
    if (mode == ConvertMode::KeyboardLayout) {
      if (c >= 32) text[size_t(i)] = LayoutManager().RetypeChar(char(c), *retyping.Source, *retyping.Target);
      continue;
    }
    const TCaseTable& table = *cases[size_t(i)];
    if (mode == ConvertMode::UpperCase) {
      if (c >= 32) text[size_t(i)] = char(table.Upper(c));
      continue;
    }
    if (mode == ConvertMode::LowerCase) {
      if (c >= 32) text[size_t(i)] = char(table.Lower(c));
      continue;
    }
    if (mode == ConvertMode::InvertCase) {
      // A character that has a small form takes it; otherwise it takes its capital, which is the
      // character itself when it has no case.
      if (c >= 32) text[size_t(i)] = char(table.Lower(c) != c ? table.Lower(c) : table.Upper(c));
      continue;
    }
    const int32_t offset = part.Start + i;
    if (offset >= sentence.Finish.Offset) {
      sentence = GetSentenceAt(doc, TDocPos{part.Par, offset, 0, 0});
      // A sentence that ends in another paragraph, or not after this offset, is taken to run to
      // the end of the part, so the lookup is not repeated for each character.
      if (sentence.Finish.Par != part.Par || sentence.Finish.Offset <= offset) {
        sentence.Finish = TDocPos{part.Par, part.End, 0, 0};
      }
      sentenceUpper = AllUpper(original, cases, local(sentence.Start.Offset), local(sentence.Finish.Offset));
      sentenceStarted = false;
    }
    if (offset >= wordTo) {
      word = GetWordAt(doc, TDocPos{part.Par, offset, 0, 0});
      wordFrom = word.Pos.Offset;
      wordTo = word.Pos.Offset + word.Length;
      // When the lookup returns no word that covers the offset, the character becomes a word of
      // its own; wordTo then lies past the offset and the scan moves on.
      if (word.Pos.Par != part.Par || wordTo <= offset || wordFrom > offset) {
        wordFrom = offset;
        wordTo = offset + 1;
      }
      if (mode == ConvertMode::SentenceCase && size_t(offset) < languages.size())
        SplitAtElision(par, languages[size_t(offset)], offset, wordFrom, wordTo);
      wordUpper = AllUpper(original, cases, local(wordFrom), local(wordTo));
      headingStarted = false;
    }
    if (c < 32) continue;
    if (mode == ConvertMode::SentenceCase) {
      // The first letter or digit opens the sentence. A digit uses up the capital, so "3 apples"
      // keeps its small a.
      if (!sentenceStarted && table.IsAlphaNum(c)) {
        sentenceStarted = true;
        text[size_t(i)] = char(table.Upper(c));
      } else if (sentenceStarted && (sentenceUpper || (offset != wordFrom && !wordUpper))) {
        text[size_t(i)] = char(table.Lower(c));
      }
    } else if (mode == ConvertMode::HeadingCase) {
      // A word in capitals is kept as an abbreviation unless the whole sentence is in capitals:
      // "the NATO plan" gives "The NATO Plan", but "THE NATO PLAN" gives "The Nato Plan".
      if (wordUpper && !sentenceUpper) continue;
      if (!headingStarted && table.IsAlphaNum(c)) {
        headingStarted = true;
        text[size_t(i)] = char(table.Upper(c));
      } else if (headingStarted) {
        text[size_t(i)] = char(table.Lower(c));
      }
    }
  }
  // Text that comes out the same adds no sub-operation.
  if (text == original) return;
  auto op = std::make_unique<TFastReplaceTextOperation>(doc, part.Par, part.Start, text);
  op->Swap();
  doc.AddSubOperation(std::move(op));
}

// The range without the paragraph mark at its end; false when nothing is left.
bool ClipToText(const TDoc& doc, TDocRange& range) {
  // Length counts the paragraph mark, so Length() - 1 is the end of the text. A range that
  // finishes at offset 0 of a later paragraph goes back to the text end of the one before: from
  // 4:2 to 5:0, with a length of 10 in paragraph 4, it ends at 4:9. A paragraph that holds nothing
  // but its mark leaves an empty range.
  TDocPos& end = range.Finish;
  if (end.Offset >= doc.Par(end.Par).Length()) {
    end.Offset = doc.Par(end.Par).Length() - 1;
  } else if (end.Offset == 0 && end.Par > range.Start.Par) {
    --end.Par;
    end.Offset = doc.Par(end.Par).Length() - 1;
  }
  return CompareDocPos(range.Start, end) < 0;
}

}  // namespace

uint8_t UpperChar(uint8_t c) {
  // Small letters lie 32 above their capitals, as 0xE9 does above 0xC9. 0xF7 is the division sign
  // and has no case; 0xFF is left to the pair table, since its capital is 0x9F.
  if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return uint8_t(c - 32);
  for (const auto& [upper, lower] : OddPairs)
    if (c == lower) return upper;
  return c;
}

uint8_t LowerChar(uint8_t c) {
  // Mirrors UpperChar: 0xD7 is the multiplication sign, and the range stops before 0xDF, which
  // plus 32 would give 0xFF, the small letter of 0x9F.
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return uint8_t(c + 32);
  for (const auto& [upper, lower] : OddPairs)
    if (c == upper) return lower;
  return c;
}

// 0xDF and 0x83 map to themselves in both directions, so the case tests alone would miss them.
bool IsLetterChar(uint8_t c) { return UpperChar(c) != c || LowerChar(c) != c || c == 0xDF || c == 0x83; }

bool IsAlphaNumChar(uint8_t c) { return (c >= '0' && c <= '9') || IsLetterChar(c); }

namespace {

// False when fewer than two layouts are installed: the user is told and nothing changes.
bool ChooseLayouts(TDoc& doc, const TKeyboardConversion* request, TRetyping& retyping) {
  // Without a request, the source is the current layout and the target the one before it in the
  // list, wrapping round: of 4 layouts, current 2 gives target 1 and current 0 gives target 3.
  // Selection 1 lets the user choose, and selection 2 takes the indexes from the request.
  TLayoutManager& manager = LayoutManager();
  manager.LoadLayouts();
  const auto& layouts = manager.Layouts();
  const int32_t count = int32_t(layouts.size());
  if (count < 2) {
    IEditingServices* services = EditingServices();
    if (!services) throw TNotAvailable("message boxes");
    services->ShowInformation(NeedsTwoLayoutsText);
    return false;
  }
  int32_t source = std::clamp(manager.CurrentIndex(), 0, count - 1);
  int32_t target = source == 0 ? count - 1 : source - 1;
  if (request && request->Selection == 1) {
    // The language of the current character format presets the source for the dialog. The first
    // layout with that language wins; if there is none, the current layout remains the preset.
    const int32_t language = doc.CurCharFormat()[CharValue::Language];
    if (language != UndefValue) {
      for (int32_t i = 0; i < count; ++i) {
        if (layouts[size_t(i)]->LangId() != (language & 0xFFFF)) continue;
        source = i;
        target = source == 0 ? count - 1 : source - 1;
        break;
      }
    }
    if (!KeyboardLayoutChoice()) throw TNotAvailable("keyboard layout dialog");
    if (!KeyboardLayoutChoice()(source, target)) return false;
    // A choice outside the list, or the same layout twice, ends the conversion just as a cancelled
    // dialog does. Bad indexes in a request throw instead.
    if (source < 0 || source >= count || target < 0 || target >= count || source == target) return false;
  }
  if (request && request->Selection == 2) {
    if (request->Source < 0 || request->Source >= count || request->Target < 0 || request->Target >= count)
      throw std::invalid_argument("keyboard layout index out of range");
    source = request->Source;
    target = request->Target;
  }
  retyping.Source = layouts[size_t(source)].get();
  retyping.Target = layouts[size_t(target)].get();
  return true;
}

// Text in another character set shows only in a font of that set: every run of the part whose
// font is not in it takes the same family's font of the set.
void MoveFontsToCharset(TDoc& doc, const TPart& part, int32_t charset) {
  if (!FontManagerExists()) return;
  TFontManager& fonts = FontManager();
  // The fonts are read and cut into runs before the first operation executes, so the changes made
  // below do not affect the runs still to come.
  const std::vector<int32_t> values = ValuesPerChar(doc.Par(part.Par), CharValue::Font);
  const int32_t stop = std::min(part.End, int32_t(values.size()));
  std::vector<std::pair<int32_t, int32_t>> runs;
  for (int32_t from = part.Start; from < stop;) {
    int32_t to = from + 1;
    while (to < stop && values[size_t(to)] == values[size_t(from)]) ++to;
    runs.emplace_back(from, to);
    from = to;
  }
  for (const auto& [from, to] : runs) {
    const int32_t font = values[size_t(from)];
    // Font values that are not indexes into the font list are passed over, as are fonts already in
    // the wanted set.
    if (font < 0 || font >= fonts.FontCount() || fonts.Font(font).Charset == charset) continue;
    const int32_t moved = FontWithCharset(font, charset);
    if (moved == font) continue;
    auto op = std::make_unique<TFormatFontOperation>(doc);
    op->FirstPar = op->LastPar = part.Par;
    op->StartOffset = from;
    op->EndOffset = to;
    op->NewValues.Values[CharValue::Font] = moved;
    op->FontOwnCharset = true;
    op->Execute();
    doc.AddSubOperation(std::move(op));
  }
}

int32_t TargetCharset(int32_t charsetOf) {
  // A negative value is a code page with its sign changed, so -1251 asks for the set of page 1251;
  // otherwise the low 16 bits name a language.
  return charsetOf < 0 ? CodePageToCharset(-charsetOf) : GetLocaleCharset(charsetOf & 0xFFFF, false);
}

void SetLanguage(TDoc& doc, const TDocRange& range, int32_t language) {
  // One operation covers the whole range, even across paragraphs.
  auto op = std::make_unique<TFormatFontOperation>(doc);
  op->FirstPar = range.Start.Par;
  op->StartOffset = range.Start.Offset;
  op->LastPar = range.Finish.Par;
  op->EndOffset = range.Finish.Offset;
  op->NewValues.Values[CharValue::Language] = language;
  op->Execute();
  doc.AddSubOperation(std::move(op));
}

}  // namespace

// Returns a reference so that the dialog can be installed by assignment. The function receives the
// preset layout indexes, may change them, and returns false to cancel. While it is empty, a
// request that needs the dialog throws.
std::function<bool(int32_t& source, int32_t& target)>& KeyboardLayoutChoice() {
  static std::function<bool(int32_t& source, int32_t& target)> choice;
  return choice;
}

// A null range means the selection, whose ranges are copied because the loop reorders, widens and
// clips them. The layouts matter in keyboard layout mode alone, charsetOf in font character set
// mode alone. An unknown mode throws before anything is changed.
void ConvertText(TDoc& doc, const TDocRange* range, uint16_t flags, uint8_t mode, const TKeyboardConversion* layouts,
                 int32_t charsetOf) {
  if (mode > ConvertMode::FontCharset) throw std::invalid_argument("unknown text conversion");
  std::vector<TDocRange> ranges;
  if (range) {
    ranges.push_back(*range);
  } else {
    for (int32_t r = 0; r < doc.Selection().Count(); ++r) ranges.push_back(doc.Selection().GetRange(r));
  }
  // Caret and selection are noted before the edits and handed to the post actions at the end.
  const TDocPos caret = doc.Caret();
  TCompoundFragment saved;
  saved.Assign(doc.Selection());
  TRetyping retyping;
  TCaseTables cases;
  // An undefined character set means that fonts are left alone, which holds for the case modes.
  // Keyboard layout mode fills it in once the target layout is known.
  int32_t charset = mode == ConvertMode::FontCharset ? TargetCharset(charsetOf) : UndefValue;
  bool first = true;
  for (TDocRange& r : ranges) {
    if (CompareDocPos(r.Finish, r.Start) < 0) std::swap(r.Start, r.Finish);
    if (IsEmptyRange(r)) {
      if ((Options().Edit.Flags & FormatWithoutSelectionOption) == 0) continue;
      if (mode == ConvertMode::SentenceCase) {
        TDocPos at = r.Start;
        // Steps back one character, so a caret just behind a sentence picks that sentence and not
        // the next.
        at.Offset = std::max(at.Offset - 1, 0);
        r = GetSentenceAt(doc, at);
      } else {
        const TSpellRange word = GetWordAt(doc, r.Start);
        if (word.Length == 0) continue;
        r.Start = word.Pos;
        r.Finish = word.Pos;
        r.Finish.Offset += word.Length;
        // The word was not selected by the user, so the selection is cleared at the end. The flag
        // stays off for the ranges that follow as well.
        flags &= uint16_t(~ConvertFlag::RestoreSelection);
      }
    }
    // Layouts are chosen once, at the first range that was not skipped, so the user is not asked
    // when there is nothing to convert. Returning here leaves text and post actions untouched.
    if (first) {
      first = false;
      if (mode == ConvertMode::KeyboardLayout) {
        if (!ChooseLayouts(doc, layouts, retyping)) return;
        charset = retyping.Target->Charset;
      }
    }
    if (!ClipToText(doc, r)) continue;
    for (int32_t p = r.Start.Par; p <= r.Finish.Par; ++p) {
      const int32_t start = p == r.Start.Par ? r.Start.Offset : 0;
      // Stops before the paragraph mark; a paragraph without text gives start == end and is
      // skipped.
      const int32_t end = p == r.Finish.Par ? r.Finish.Offset : doc.Par(p).Length() - 1;
      if (start >= end) continue;
      if (mode != ConvertMode::FontCharset) ConvertPart(doc, TPart{p, start, end}, mode, retyping, cases);
      // Runs after the text replacement and can use the same offsets, since the length has not
      // changed.
      if (charset != UndefValue) MoveFontsToCharset(doc, TPart{p, start, end}, charset);
    }
    if (mode == ConvertMode::KeyboardLayout) SetLanguage(doc, r, retyping.Target->LangId());
  }
  TPostActions& actions = doc.CurrentPostActions();
  actions.Caret = caret;
  if (flags & ConvertFlag::RestoreSelection) {
    actions.Selection->Assign(saved);
  } else {
    actions.Selection->Clear();
  }
}

void RegisterTextConversionBody() {
  // Slots: the selection (unused: the document's own is converted), the range or nothing, the
  // mode, the mode's parameter (the layouts, or for mode 6 the language or negated code page),
  // the flags.
  RegisterOperationBody(otConvertText, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    // Missing flags count as 0, which clears the selection after the conversion.
    const uint16_t* flags = params.Get<uint16_t>(4);
    const uint8_t mode = params.Ref<uint8_t>(2);
    // This mode must branch off first, because its slot 3 holds a number where the other modes
    // read a layout request.
    if (mode == ConvertMode::FontCharset) {
      ConvertText(doc, params.Get<TDocRange>(1), flags ? *flags : 0, mode, nullptr, params.Ref<int32_t>(3));
      return;
    }
    ConvertText(doc, params.Get<TDocRange>(1), flags ? *flags : 0, mode, params.Get<TKeyboardConversion>(3));
  });
}

}  // namespace tessarin
