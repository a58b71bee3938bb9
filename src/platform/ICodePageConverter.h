// ICodePageConverter.h — conversion between UTF-16 and the bytes of the Windows code pages.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tessarin {

// Code pages are Windows code page numbers. The callers resolve the program's default and the
// pages with their own tables (Mac Roman, Symbol) before they get here.
class ICodePageConverter {
public:
  virtual ~ICodePageConverter() = default;
  virtual bool IsSupported(int32_t codePage) = 0;
  // The text of the bytes, one character per byte in a single-byte page. A byte the page leaves
  // undefined gives the character of the same number, as the system does for the holes of its
  // own tables; in a multi-byte page a broken or cut-off sequence gives U+FFFD per byte.
  virtual std::u16string ToWide(std::string_view bytes, int32_t codePage) = 0;
  // Exactly one byte per UTF-16 unit, so that byte positions stay those of the text. A unit the
  // page cannot write as one byte (not in the page, two bytes in a double-byte page, half of a
  // surrogate pair) becomes defaultChar.
  virtual std::string ToSingleBytes(std::u16string_view text, int32_t codePage, char defaultChar) = 0;
};

// The converter the program uses. Until one is installed it is the system's, made on first use
// by the platform library, so the engine never names an implementation.
ICodePageConverter& CodePageConverter();
// nullptr goes back to the system's converter.
void SetCodePageConverter(std::unique_ptr<ICodePageConverter> converter);

}  // namespace tessarin
