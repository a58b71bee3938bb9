// FormatDetection.h — telling the formats of document files apart by their content: the test
// of each format, the detection order, and the format names the messages show.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "document/io/ContainerProbes.h"
#include "foundation/TOptions.h"

namespace tessarin {

class IFile;

// Format numbers as TDocFormat counts them (DocFormatCount); any value above the last asks
// for detection.
constexpr int32_t DetectDocFormat = DocFormatCount;
// "Rich Text Format", "MS Word DOC", ...; empty for a number outside 0 to 6.
std::string_view DocFormatName(int32_t format);

// The ten bytes an encrypted document starts with, and its smallest size.
constexpr std::string_view EncryptedSignature = "987D Ttcad";
constexpr int64_t EncryptedMinSize = 59;

// The tests of one load. They look at the first fill of the read buffer and the size of the
// file; the container formats read the file itself, each container at most once per load.
class TFormatProbe {
public:
  // head is the first fill of the read buffer (count bytes); the file stays borrowed.
  TFormatProbe(IFile& file, const uint8_t* head, int32_t count, int64_t fileSize)
      : FFile(file), FHead(head), FCount(count), FFileSize(fileSize) {}
  TFormatProbe(const TFormatProbe&) = delete;
  TFormatProbe& operator=(const TFormatProbe&) = delete;

  bool Fits(int32_t format);
  // The first format that fits, in the order Write, encrypted, ODT, DOCX, DOC, RTF; plain
  // text (6) when none does.
  int32_t Detect();
  // 0 untested, 1 a compound file with a Word document stream, 2 not one.
  uint8_t DocProbeState() const { return FDocState; }

private:
  bool FitsRtf() const;
  bool FitsDoc();
  bool FitsZip(int32_t format);
  bool FitsEncrypted() const;
  bool FitsWrite() const;
  uint16_t WordAt(int32_t offset) const;

  IFile& FFile;
  const uint8_t* FHead;
  int32_t FCount;
  int64_t FFileSize;
  uint8_t FDocState = 0;
  // 0 untested, 1 opened, 2 not an archive.
  uint8_t FZipState = 0;
  TZipDirectory FZip;
};

// A byte 0 to 8 or 17 to 30 (a UTF-16 unit of those values behind a UTF-16 byte-order mark):
// such data is no plain text a user would want opened as one.
bool HasBinaryBytes(const uint8_t* data, int32_t count);

}  // namespace tessarin
