#include "document/editing/TextConversions.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "document/layout/SelectionQueries.h"
#include "document/layout/WordBoundaries.h"
#include "document/model/ContentTags.h"
#include "document/model/TCompoundFragment.h"
#include "document/model/TDoc.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/IEditingServices.h"
#include "document/model/TOperationType.h"
#include "document/model/TParFormatSubOperations.h"
#include "document/model/TTextSubOperations.h"
#include "foundation/Errors.h"
#include "foundation/TLayoutManager.h"
#include "foundation/TOptions.h"

namespace tessarin {

const char* const NeedsTwoLayoutsText =
    "The \"convert between keyboard layouts\" operation requires at least two keyboard layouts to be installed.";

namespace {

struct TRetyping {
  const TLayout* Source = nullptr;
  const TLayout* Target = nullptr;
};

constexpr uint32_t FormatWithoutSelectionOption = 128;

// The capitals of code page 1252 above 127 whose small letters are not 32 above them.
constexpr std::pair<uint8_t, uint8_t> OddPairs[] = {{0x8A, 0x9A}, {0x8C, 0x9C}, {0x8E, 0x9E}, {0x9F, 0xFF}};

bool IsUpperChar(uint8_t c) { return IsLetterChar(c) && LowerChar(c) != c; }

// A run of characters with the extent it was cut from: the sentence and word tests look
// beyond the converted part only as far as the part itself reaches.
struct TPart {
  int32_t Par;
  int32_t Start;
  int32_t End;
};

bool AllUpper(const std::string& text, int32_t from, int32_t to) {
  for (int32_t i = std::max(from, 0); i < std::min(to, int32_t(text.size())); ++i)
    if (IsLetterChar(uint8_t(text[size_t(i)])) && !IsUpperChar(uint8_t(text[size_t(i)]))) return false;
  return true;
}

void ConvertPart(TDoc& doc, const TPart& part, uint8_t mode, const TRetyping& retyping) {
  const TPar& par = doc.Par(part.Par);
  const std::string original(reinterpret_cast<const char*>(par.Plain().Data()) + part.Start,
                             size_t(part.End - part.Start));
  std::string text = original;
  const auto local = [&](int32_t offset) { return std::clamp(offset - part.Start, 0, part.End - part.Start); };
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
    if (mode == ConvertMode::UpperCase) {
      if (c >= 32) text[size_t(i)] = char(UpperChar(c));
      continue;
    }
    if (mode == ConvertMode::LowerCase) {
      if (c >= 32) text[size_t(i)] = char(LowerChar(c));
      continue;
    }
    if (mode == ConvertMode::InvertCase) {
      if (c >= 32) text[size_t(i)] = char(LowerChar(c) != c ? LowerChar(c) : UpperChar(c));
      continue;
    }
    const int32_t offset = part.Start + i;
    if (offset >= sentence.Finish.Offset) {
      sentence = GetSentenceAt(doc, TDocPos{part.Par, offset, 0, 0});
      if (sentence.Finish.Par != part.Par || sentence.Finish.Offset <= offset) {
        sentence.Finish = TDocPos{part.Par, part.End, 0, 0};
      }
      sentenceUpper = AllUpper(original, local(sentence.Start.Offset), local(sentence.Finish.Offset));
      sentenceStarted = false;
    }
    if (offset >= wordTo) {
      word = GetWordAt(doc, TDocPos{part.Par, offset, 0, 0});
      wordFrom = word.Pos.Offset;
      wordTo = word.Pos.Offset + word.Length;
      if (word.Pos.Par != part.Par || wordTo <= offset || wordFrom > offset) {
        wordFrom = offset;
        wordTo = offset + 1;
      }
      wordUpper = AllUpper(original, local(wordFrom), local(wordTo));
      headingStarted = false;
    }
    if (c < 32) continue;
    if (mode == ConvertMode::SentenceCase) {
      if (!sentenceStarted && IsAlphaNumChar(c)) {
        sentenceStarted = true;
        text[size_t(i)] = char(UpperChar(c));
      } else if (sentenceStarted && (sentenceUpper || (offset != wordFrom && !wordUpper))) {
        text[size_t(i)] = char(LowerChar(c));
      }
    } else if (mode == ConvertMode::HeadingCase) {
      if (wordUpper && !sentenceUpper) continue;
      if (!headingStarted && IsAlphaNumChar(c)) {
        headingStarted = true;
        text[size_t(i)] = char(UpperChar(c));
      } else if (headingStarted) {
        text[size_t(i)] = char(LowerChar(c));
      }
    }
  }
  if (text == original) return;
  auto op = std::make_unique<TFastReplaceTextOperation>(doc, part.Par, part.Start, text);
  op->Swap();
  doc.AddSubOperation(std::move(op));
}

// The range without the paragraph mark at its end; false when nothing is left.
bool ClipToText(const TDoc& doc, TDocRange& range) {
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
  if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return uint8_t(c - 32);
  for (const auto& [upper, lower] : OddPairs)
    if (c == lower) return upper;
  return c;
}

uint8_t LowerChar(uint8_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return uint8_t(c + 32);
  for (const auto& [upper, lower] : OddPairs)
    if (c == upper) return lower;
  return c;
}

bool IsLetterChar(uint8_t c) { return UpperChar(c) != c || LowerChar(c) != c || c == 0xDF || c == 0x83; }

bool IsAlphaNumChar(uint8_t c) { return (c >= '0' && c <= '9') || IsLetterChar(c); }

namespace {

// False when fewer than two layouts are installed: the user is told and nothing changes.
bool ChooseLayouts(const TKeyboardConversion* request, TRetyping& retyping) {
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
  if (request && request->Selection == 1) throw TNotAvailable("keyboard layout dialog");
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

void SetLanguage(TDoc& doc, const TDocRange& range, int32_t language) {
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

void ConvertText(TDoc& doc, const TDocRange* range, uint16_t flags, uint8_t mode, const TKeyboardConversion* layouts) {
  if (mode >= ConvertMode::FontCharset)
    throw TNotAvailable("conversion of font character sets");
  std::vector<TDocRange> ranges;
  if (range) {
    ranges.push_back(*range);
  } else {
    for (int32_t r = 0; r < doc.Selection().Count(); ++r) ranges.push_back(doc.Selection().GetRange(r));
  }
  const TDocPos caret = doc.Caret();
  TCompoundFragment saved;
  saved.Assign(doc.Selection());
  TRetyping retyping;
  bool first = true;
  for (TDocRange& r : ranges) {
    if (CompareDocPos(r.Finish, r.Start) < 0) std::swap(r.Start, r.Finish);
    if (IsEmptyRange(r)) {
      if ((Options().Edit.Flags & FormatWithoutSelectionOption) == 0) continue;
      if (mode == ConvertMode::SentenceCase) {
        TDocPos at = r.Start;
        at.Offset = std::max(at.Offset - 1, 0);
        r = GetSentenceAt(doc, at);
      } else {
        const TSpellRange word = GetWordAt(doc, r.Start);
        if (word.Length == 0) continue;
        r.Start = word.Pos;
        r.Finish = word.Pos;
        r.Finish.Offset += word.Length;
        flags &= uint16_t(~ConvertFlag::RestoreSelection);
      }
    }
    if (first) {
      first = false;
      if (mode == ConvertMode::KeyboardLayout && !ChooseLayouts(layouts, retyping)) return;
    }
    if (!ClipToText(doc, r)) continue;
    for (int32_t p = r.Start.Par; p <= r.Finish.Par; ++p) {
      const int32_t start = p == r.Start.Par ? r.Start.Offset : 0;
      const int32_t end = p == r.Finish.Par ? r.Finish.Offset : doc.Par(p).Length() - 1;
      if (start < end) ConvertPart(doc, TPart{p, start, end}, mode, retyping);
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
  // mode, the mode's parameter, the flags.
  RegisterOperationBody(otConvertText, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    const uint16_t* flags = params.Get<uint16_t>(4);
    ConvertText(doc, params.Get<TDocRange>(1), flags ? *flags : 0, params.Ref<uint8_t>(2),
                params.Get<TKeyboardConversion>(3));
  });
}

}  // namespace tessarin
