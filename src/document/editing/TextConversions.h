// TextConversions.h — rewriting the characters of selected text: retyping it on another keyboard
// layout, upper, lower and inverted case, sentence and heading case, and moving its fonts to
// another character set. Characters map one to one, so each paragraph part is rewritten in
// place and its formatting, fields and objects stay where they are.
#pragma once
#include <cstdint>
#include <functional>

namespace tessarin {

class TCompoundFragment;
class TDoc;
struct TDocRange;

namespace ConvertMode {
enum : uint8_t {
  KeyboardLayout = 0,
  UpperCase = 1,
  LowerCase = 2,
  InvertCase = 3,
  SentenceCase = 4,
  HeadingCase = 5,
  FontCharset = 6,
};
}  // namespace ConvertMode

namespace ConvertFlag {
enum : uint16_t { RestoreSelection = 2 };
}  // namespace ConvertFlag

// The layouts of a keyboard-layout conversion. Selection 0 retypes from the current layout to the
// one before it in the installed list (the last when the current is the first); 1 starts the same
// way from the layout of the language at the caret (the current layout when the language is
// mixed) and lets the user confirm or change the pair (KeyboardLayoutChoice); 2 takes Source and
// Target as indexes in that list.
struct TKeyboardConversion {
  uint8_t Selection = 0;
  int32_t Source = 0;
  int32_t Target = 0;
};

extern const char* const NeedsTwoLayoutsText;

// Shows the two layouts (indexes in the layout manager's list) for the user to confirm or change;
// false when the user cancels. The program installs it.
std::function<bool(int32_t& source, int32_t& target)>& KeyboardLayoutChoice();

// Case of the program's 8-bit code page (1252).
uint8_t UpperChar(uint8_t c);
uint8_t LowerChar(uint8_t c);
bool IsLetterChar(uint8_t c);
bool IsAlphaNumChar(uint8_t c);

// Converts the range, or without one every range of the selection. Mode 0 takes a
// TKeyboardConversion (nullptr: selection 0) and gives the converted text the target layout's
// language and fonts of its character set. Mode 6 changes no character: it moves the fonts to
// the character set of charsetOf, a language, or a code page given negated.
void ConvertText(TDoc& doc, const TDocRange* range, uint16_t flags, uint8_t mode,
                 const TKeyboardConversion* layouts = nullptr, int32_t charsetOf = 0);

// Installs the conversion body with the edit-action dispatcher.
void RegisterTextConversionBody();

}  // namespace tessarin
