// PlainTextWriter.h — the writer of plain text that the save routine runs: a range of a
// document as 8-bit text (files, and single-line text for one-line fields), as UTF-16
// little-endian text (the clipboard), or in the UTF-8 or UTF-16 its text file was read in.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "document/io/IDocWriteOutput.h"
#include "document/model/DocPos.h"

namespace tessarin {

class TDoc;
enum class TTextEncoding : uint8_t;

// The bits of the save options' flags that concern plain text.
namespace PlainTextFlag {
enum : uint8_t {
  SingleLine = 0x02,  // every break and tab as one space, dashes and hyphens as "-"
  Utf16 = 0x08,
};
}  // namespace PlainTextFlag

// One write of a range; the save routine makes one per call.
class TPlainTextWriter {
public:
  // toMemory: the clipboard and other memory blocks, which get no list labels and keep the
  // last paragraph's mark. File output ends without a line break and writes a no-break space
  // as the byte 160 it was read from. 8-bit file output that is not single-line text takes
  // the encoding and the byte-order mark the document's text file had.
  TPlainTextWriter(TDoc& doc, IDocWriteOutput& output, const TDocRange& range, uint8_t flags, bool toMemory);
  TPlainTextWriter(const TPlainTextWriter&) = delete;
  TPlainTextWriter& operator=(const TPlainTextWriter&) = delete;

  // 0 on success; 2 after any failure, a cancelled write error included.
  uint8_t WritePlainText(bool utf16);
  // Writes the offsets from to to of one paragraph.
  void WritePlainTextPiece(int32_t par, int32_t from, int32_t to);

private:
  std::u16string ListLabel(int32_t par);
  // Whether the system's code page holds every character of the range and its list labels.
  bool FitsCodePage(const TDocRange& range);
  void WriteListLabel(int32_t par);
  void WriteWide(const char16_t* text, size_t count);
  void WriteEightBit(int32_t par, int32_t from, int32_t to);

  TDoc& FDoc;
  IDocWriteOutput& FOutput;
  TDocRange FRange;
  uint8_t FFlags;
  bool FToMemory;
  bool FUtf16 = false;
  // The encoding of the file output; 8-bit for every other output.
  TTextEncoding FEncoding{};
  // The code page of 8-bit output: the system's.
  int32_t FCodePage = 0;
  // The range's end as written: file output stops in front of the last paragraph's mark.
  TDocPos FEnd;
  bool FShortened = false;
};

}  // namespace tessarin
