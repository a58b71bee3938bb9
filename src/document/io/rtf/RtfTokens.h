// RtfTokens.h — the scanning and escaping helpers that the RTF reader and writer share: the
// control-word scanner with its numeric parameter, hexadecimal data, "\'hh" escapes and the byte
// classes that decide which bytes the writer may copy as they are.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace tessarin {

// One scanned control word. Start is its first letter (the byte after the backslash) in the
// reader's buffer; End counts the bytes from there to the first byte after the token, a
// delimiting blank included; the letters are the first LetterCount of them, the numeric
// parameter follows them.
struct TRtfToken {
  const char* Start = nullptr;
  size_t End = 0;
  size_t LetterCount = 0;
};

// What the reader takes for a backslash followed by a line break, which RTF reads as \par.
inline constexpr TRtfToken RtfParToken{"par", 3, 3};

// The reader looks ahead through these without knowing how much input is left, so each takes
// the end of the readable bytes and answers false near it.
// True when the text starts with "{\*".
bool IsRtfIgnorableDestination(const char* text, const char* end);
// True when the text is a backslash followed by an ASCII letter.
bool IsRtfControlWord(const char* text, const char* end);

// Scans the control word whose first letter is at start and folds its letters to lower case in
// the buffer itself, so the lookup needs no copy. Never reads at or past end.
void ScanRtfControlWord(char* start, const char* end, TRtfToken& token);

// Characters of the numeric parameter, a leading '-' included; 0 when there is none.
size_t RtfParamLength(const TRtfToken& token);
// The parameter, 0 when there is none or it has no digits ("\li-"). Files may carry any number
// of digits, so the value saturates at the int32 limits instead of wrapping.
int32_t RtfParamValue(const TRtfToken& token);
// The parameter, or 1 for a word without one: \b switches on, \b0 off.
int32_t RtfParamOrDefault(const TRtfToken& token);

// Decodes whole pairs of hexadecimal digits from cursor into output, at most maxCount bytes,
// and moves cursor past them; returns the bytes written. Decoding stops on a pair whose first
// character is not a digit, leaving cursor on it: the caller skips blanks and line breaks
// between pairs and ends the data at a brace. A digit whose partner does not follow at once
// stays unread too, cursor on it: writers break lines inside a pair as well as between pairs,
// so the caller takes it as the high half and pairs it with the next digit it meets (a closing
// brace must not be eaten as the second half of a pair).
size_t DecodeHexText(const char*& cursor, const char* end, uint8_t* output, size_t maxCount);

// Decodes the run of "\'hh" escapes at text in place: byte i of the result overwrites text[i].
// available is the number of readable bytes; only whole groups of four are looked at. Returns
// the count not consumed, so (available - result) / 4 escapes were decoded. A group without
// two hexadecimal digits after "\'" ends the run undecoded; the caller steps over it.
size_t DecodeRtfHexEscapes(char* text, size_t available);

// Two lower-case hexadecimal digits per byte, high nibble first: output gets 2 * count bytes.
void EncodeHexText(const uint8_t* bytes, char* output, size_t count);
// "\'hh" per byte: output gets 4 * count bytes.
void EncodeRtfHexEscapes(const uint8_t* bytes, char* output, size_t count);

// The writer's class of each byte.
namespace RtfCharClass {
enum : uint8_t {
  Control = 0,  // 0 to 31
  Plain = 1,    // 32 to 127 except the three below: copied as they are
  Special = 2,  // '\\', '{', '}': need a backslash
  High = 3,     // 128 to 255: written as "\'hh"
};
}  // namespace RtfCharClass

extern const std::array<uint8_t, 256> RtfCharClasses;

// The number of leading bytes of class Plain, or of class High, so that the writer can move a
// whole run at once; 0 when the first byte is of another class.
size_t CountRtfPlainChars(const char* text, size_t length);
size_t CountRtfHexChars(const char* text, size_t length);

}  // namespace tessarin
