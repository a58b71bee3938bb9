// SettingsBlocks.h — the packed values kept in the settings: binary blocks ("WritingData",
// "EbookMeta", the overused-words data) with the zlib streams they travel in, and the lines of
// multi-line texts.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin {

// Lines as a string list takes them from a text: CR LF, CR and LF each end a line, and a break
// at the very end gives no empty last line.
std::vector<std::string> SplitTextLines(std::string_view text);
// The lines with CR LF between them, none after the last.
std::string JoinTextLines(const std::vector<std::string>& lines);

// A zlib stream (RFC 1950) of the data.
std::vector<uint8_t> ZlibCompress(std::span<const uint8_t> data, int level = 6);
// Throws TReaderError when the data is no complete zlib stream or inflates to more than
// maxSize bytes, so damaged settings cannot make the program allocate without bound.
std::vector<uint8_t> ZlibDecompress(std::span<const uint8_t> data, size_t maxSize);

// Reads little-endian values from a block; every read checks the bytes left first and
// throws TReaderError naming the position where the data ran out.
class TBlockReader {
public:
  explicit TBlockReader(std::span<const uint8_t> data) : FData(data) {}
  bool AtEnd() const { return FPos >= FData.size(); }
  size_t Position() const { return FPos; }
  size_t Left() const { return FData.size() - FPos; }
  uint8_t ReadByte();
  uint16_t ReadWord();
  int32_t ReadInt();
  std::string ReadText(size_t length);
  std::span<const uint8_t> ReadBytes(size_t length);

private:
  void Need(size_t count) const;
  std::span<const uint8_t> FData;
  size_t FPos = 0;
};

void AppendWordLE(std::vector<uint8_t>& out, uint16_t value);
void AppendIntLE(std::vector<uint8_t>& out, int32_t value);
void AppendText(std::vector<uint8_t>& out, std::string_view text);

// Names in the blocks are front-coded against the name before them: a shared start of K
// characters (2 <= K <= 18, compared as written) becomes the one character K + 13.
std::string FrontCodeName(std::string_view previous, std::string_view name);
// The inverse; a first character of code 14..31 takes that many minus 13 characters of the
// previous expanded name (as many as it has).
std::string ExpandFrontCodedName(std::string_view previous, std::string_view coded);

// One record of "WritingData": the editing time of a file, a second counter and the day
// number of the last update. Name is the path in stored-path form.
struct TWritingDataEntry {
  std::string Name;
  int32_t EditSeconds = 0;
  int32_t Counter = 0;
  int32_t LastDay = 0;
  bool operator==(const TWritingDataEntry&) const = default;
};

// An empty list gives an empty block. Entries are written in the order given; the dispatcher
// keeps them sorted by name.
std::vector<uint8_t> EncodeWritingData(const std::vector<TWritingDataEntry>& entries);
// Reads up to the first entry that would run past the end; data that does not decompress
// gives what was read before (nothing).
std::vector<TWritingDataEntry> DecodeWritingData(std::span<const uint8_t> block);

// One record of "EbookMeta": the eBook export's data of a file.
struct TEbookMetaEntry {
  std::string Name;
  std::vector<uint8_t> Data;
  bool operator==(const TEbookMetaEntry&) const = default;
};

std::vector<uint8_t> EncodeEbookMeta(const std::vector<TEbookMetaEntry>& entries);
std::vector<TEbookMetaEntry> DecodeEbookMeta(std::span<const uint8_t> block);

}  // namespace tessarin
