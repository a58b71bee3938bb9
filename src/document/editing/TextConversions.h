// TextConversions.h — rewriting the characters of selected text: upper, lower and inverted case,
// sentence and heading case. Characters map one to one, so each paragraph part is rewritten in
// place and its formatting, fields and objects stay where they are.
#pragma once
#include <cstdint>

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

// Case of the program's 8-bit code page (1252).
uint8_t UpperChar(uint8_t c);
uint8_t LowerChar(uint8_t c);
bool IsLetterChar(uint8_t c);
bool IsAlphaNumChar(uint8_t c);

// Converts the range, or without one every range of the selection. Modes 0 and 6 raise
// TNotAvailable.
void ConvertText(TDoc& doc, const TDocRange* range, uint16_t flags, uint8_t mode);

// Installs the conversion body with the edit-action dispatcher.
void RegisterTextConversionBody();

}  // namespace tessarin
