// AutoCorrectTyping.h — AutoCorrect of the text just typed: the replacement list, capitals,
// Caps Lock, typographic quotes, spaces around punctuation and superscript ordinals, run at one
// position of a document inside the operation that records its changes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "document/model/DocPos.h"

namespace tessarin {

class TDoc;
class TAutocorrectLangOptions;

// The program-wide AutoCorrect switches.
namespace AutoCorrectOption {
enum : uint16_t {
  AsYouType = 0x1,
  TwoInitialCaps = 0x2,
  SentenceCaps = 0x4,
  CapsLock = 0x8,
  SmartSpaces = 0x10,
  ReplaceText = 0x20,
  Ordinals = 0x40,
  Fractions = 0x80,
  Hyperlinks = 0x100,
  AutoLists = 0x200,
  ChangeAllAdds = 0x400,
  TypedTables = 0x800,
  HyphenLines = 0x1000,
};
}  // namespace AutoCorrectOption

namespace AutoCorrectRule {
enum : int32_t {
  Replace = 0,
  TwoInitialCaps = 1,
  CapsLock = 2,
  SentenceCap = 3,
  Quotes = 4,
  SpareSpaces = 5,
  MissingSpaces = 6,
  NoBreakSpace = 7,
  Ordinal = 8,
  Fraction = 9,
  Hyperlink = 10,
  AutoList = 11,
  LanguageFirst = 12,
  LanguageLast = 14,
  TypedTable = 15,
  HyphenLine = 16,
  Count = 17,
};
}  // namespace AutoCorrectRule

namespace AutoCorrectCall {
enum : int32_t {
  FromRun = 1,  // a rule applied by a range or document run: the change becomes the selection
  Typing = 2,   // rules that only make sense while typing may run
};
}  // namespace AutoCorrectCall

// What AutoCorrect needs from the rest of the program. The application installs it; without it
// AutoCorrect does nothing.
class IAutoCorrectServices {
public:
  virtual ~IAutoCorrectServices() = default;
  virtual uint16_t OptionFlags() = 0;
  // nullptr when the language has no AutoCorrect set.
  virtual TAutocorrectLangOptions* LangOptions(int32_t language) = 0;
  // Whether the language's spellchecker accepts the word exactly as typed; false when the
  // language has none.
  virtual bool SpellerAccepts(int32_t language, std::string_view word) = 0;
  virtual bool CapsLockOn() = 0;
  virtual void SwitchCapsLockOff() = 0;
};

void SetAutoCorrectServices(IAutoCorrectServices* services);
IAutoCorrectServices* AutoCorrectServices();

// The record of the last change, which a document run shows and offers to add to the exceptions.
struct TAutoCorrectReport {
  int32_t Rule = -1;
  int32_t EntryIndex = -1;
  std::u16string Matched;
  std::u16string Replacement;
  int32_t Start = 0;
  int32_t End = 0;
  std::string Word;
  bool Superscript = false;  // the replacement raised a part of itself
  uint8_t QuoteFrom = 0;     // the straight quote the quote rule replaced, and by what
  uint8_t QuoteTo = 0;
};
const TAutoCorrectReport& LastAutoCorrectReport();

// Per-rule decisions of a document run (0 none, 1 accept all, 2 reject all); all 0 otherwise.
uint8_t& AutoCorrectRuleDecision(int32_t rule);

// Whether a typed 8-bit character makes the typing code run AutoCorrect.
bool IsAutoCorrectTrigger(uint8_t ch);

// Runs every rule of the mask at the position (just behind the text to check); the position
// moves along as rules insert or delete text. Inside an operation. Answers whether anything
// changed.
bool RunAutoCorrect(TDoc& doc, TDocPos& pos, uint32_t ruleMask, int32_t language, int32_t callFlags);

// The body of the AutoCorrect operation the typing code runs after a trigger character.
void AutoCorrectOnKey(TDoc& doc, uint8_t ch, const TDocPos& pos);
// One rule at one position, for a range or document run.
bool ApplyAutoCorrectRule(TDoc& doc, const TDocPos& pos, int32_t rule);

// After a key the edit commands type themselves (Enter, Tab, dashes): runs the AutoCorrect
// operation as an undo step of its own when the key triggers it and AutoCorrect is on.
// behind: the position just behind the typed character.
void AutoCorrectAfterKey(TDoc& doc, uint8_t ch, const TDocPos& behind);

// Installs both operation bodies with the edit-action dispatcher.
void RegisterAutoCorrectBodies();

}  // namespace tessarin
