#include "document/io/FormatDetection.h"

#include <array>
#include <cstring>

namespace tessarin {

namespace {

constexpr std::array<std::string_view, DocFormatCount> DetectFormatNames = {
    "Rich Text Format", "MS Word DOC", "MS Word DOCX", "OpenDocument ODF", "Encrypted Document", "Windows Write",
    "Plain Text"};

// Container members that decide a format are small; a larger one is not believed.
constexpr int64_t MaxProbeMember = 4 << 20;
constexpr uint32_t DetectZipLocalSignature = 0x04034B50;
constexpr std::string_view DocxMainTypes[] = {
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml",
    "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml",
    "application/vnd.ms-word.document.macroEnabled.main+xml",
    "application/vnd.ms-word.template.macroEnabledTemplate.main+xml"};
constexpr std::string_view OdtMimeType = "application/vnd.oasis.opendocument.text";
// The file information block at the start of a Word document stream.
constexpr int32_t WordFibSize = 1536;

char DetectLowerAscii(uint8_t c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); }

}  // namespace

std::string_view DocFormatName(int32_t format) {
  return format >= 0 && format < DocFormatCount ? DetectFormatNames[size_t(format)] : std::string_view();
}

uint16_t TFormatProbe::WordAt(int32_t offset) const {
  return uint16_t(FHead[offset] | FHead[offset + 1] << 8);
}

bool TFormatProbe::Fits(int32_t format) {
  switch (format) {
    case 0: return FitsRtf();
    case 1: return FitsDoc();
    case 2:
    case 3: return FitsZip(format);
    case 4: return FitsEncrypted();
    case 5: return FitsWrite();
    case 6: return true;  // any bytes can be read as text
    default: return false;
  }
}

int32_t TFormatProbe::Detect() {
  for (int32_t format : {5, 4, 3, 2, 1, 0})
    if (Fits(format)) return format;
  return 6;
}

bool TFormatProbe::FitsRtf() const {
  return FFileSize >= 6 && FCount >= 6 && FHead[0] == '{' && FHead[1] == '\\' && DetectLowerAscii(FHead[2]) == 'r' &&
         DetectLowerAscii(FHead[3]) == 't' && DetectLowerAscii(FHead[4]) == 'f';
}

bool TFormatProbe::FitsDoc() {
  if (FDocState == 0) {
    FDocState = 2;
    if (HasCompoundFileSignature(FHead, FCount)) {
      const std::optional<std::string> fib = ReadCompoundStreamStart(FFile, u"WordDocument", WordFibSize);
      if (fib && fib->size() >= 4) {
        const auto* p = reinterpret_cast<const uint8_t*>(fib->data());
        const uint16_t ident = uint16_t(p[0] | p[1] << 8);
        const uint16_t version = uint16_t(p[2] | p[3] << 8);
        if ((ident == 0xA5DC || ident == 0xA5EC) && version > 100) FDocState = 1;
      }
    }
  }
  return FDocState == 1;
}

bool TFormatProbe::FitsZip(int32_t format) {
  if (FCount < 4 || uint32_t(FHead[0] | FHead[1] << 8 | FHead[2] << 16 | uint32_t(FHead[3]) << 24) != DetectZipLocalSignature)
    return false;
  if (FZipState == 0) FZipState = FZip.Open(FFile) ? 1 : 2;
  if (FZipState != 1) return false;
  if (format == 3) {
    const std::optional<std::string> mime = FZip.Extract("mimetype", MaxProbeMember);
    return mime && *mime == OdtMimeType;
  }
  const std::optional<std::string> types = FZip.Extract("[Content_Types].xml", MaxProbeMember);
  if (!types) return false;
  for (std::string_view type : DocxMainTypes)
    if (types->find(type) != std::string::npos) return true;
  // The DOCX reader finds a main part that the content types do not name by its usual name.
  return FZip.Has("word/document.xml");
}

bool TFormatProbe::FitsEncrypted() const {
  return FFileSize >= EncryptedMinSize && FCount >= int32_t(EncryptedSignature.size()) &&
         std::memcmp(FHead, EncryptedSignature.data(), EncryptedSignature.size()) == 0;
}

bool TFormatProbe::FitsWrite() const {
  if (FFileSize <= 0 || FFileSize % 128 != 0 || FCount < 98) return false;
  const uint16_t ident = WordAt(0);
  if ((ident != 0xBE31 && ident != 0xBE32) || WordAt(4) != 0xAB00) return false;
  if (WordAt(96) != 0) return true;
  // Older writers leave the page count 0. Their files are believed when the header describes
  // them: the text ends inside the file, and the paragraph pages follow the text's character
  // pages within it.
  const int64_t textEnd = int64_t(WordAt(14)) | int64_t(WordAt(16)) << 16;
  const int64_t parPage = WordAt(18);
  return textEnd >= 128 && textEnd <= FFileSize && (textEnd + 127) / 128 <= parPage && parPage < FFileSize / 128;
}

bool HasBinaryBytes(const uint8_t* data, int32_t count) {
  const auto binary = [](uint32_t c) { return c <= 8 || (c >= 17 && c <= 30); };
  // Behind a UTF-16 byte-order mark half the bytes of ordinary text are 0: its units count.
  if (count >= 2 && ((data[0] == 0xFF && data[1] == 0xFE) || (data[0] == 0xFE && data[1] == 0xFF))) {
    const bool littleEndian = data[0] == 0xFF;
    for (int32_t i = 2; i + 1 < count; i += 2) {
      const uint32_t unit = littleEndian ? uint32_t(data[i] | data[i + 1] << 8) : uint32_t(data[i] << 8 | data[i + 1]);
      if (binary(unit)) return true;
    }
    return false;
  }
  for (int32_t i = 0; i < count; ++i)
    if (binary(data[i])) return true;
  return false;
}

}  // namespace tessarin
