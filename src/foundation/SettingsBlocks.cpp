/*
 * Packs lists of named records into compressed blocks for the settings and unpacks them again.
 * Encoding writes each name as a length byte and a front-coded form, followed by the entry's data,
 * and compresses the whole. Decoding unpacks the block, walks it with a bounds-checked reader and
 * rebuilds each name from the one before, so records can only be read in order from the start.
 * Damage is reported by exceptions inside, which the two decoders turn into a shorter list.
 * Helpers for splitting and joining lines stand apart from this.
 */
#include "foundation/SettingsBlocks.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "foundation/Errors.h"

namespace tessarin {

namespace {
// Far above any real list of files, far below what would hurt.
constexpr size_t MaxBlockSize = 64u << 20;
// The prefix length is stored as one byte, length + 13, so 18 gives 31, the highest code
// ExpandFrontCodedName takes for a prefix.
constexpr size_t MaxSharedPrefix = 18;
}  // namespace

// CR, LF and CR LF each end one line. Empty lines between others are kept, but a break at the very
// end adds none: "a\r\n\r\nb\n" gives "a", "" and "b".
std::vector<std::string> SplitTextLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return lines;
}

std::string JoinTextLines(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Breaks stand only between lines, so the text does not end with one of its own.
    if (i > 0) text += "\r\n";
    text += lines[i];
  }
  return text;
}

std::vector<uint8_t> ZlibCompress(std::span<const uint8_t> data, int level) {
  // compressBound gives the worst case, so one call is enough; compress2 then sets size to the
  // length really used.
  uLongf size = compressBound(uLong(data.size()));
  std::vector<uint8_t> out(size);
  if (compress2(out.data(), &size, data.data(), uLong(data.size()), level) != Z_OK)
    throw std::runtime_error("The data could not be compressed.");
  out.resize(size);
  return out;
}

// Unpacks in chunks because the stream does not tell its full size beforehand. The result may be
// exactly maxSize bytes long; one more is an error.
std::vector<uint8_t> ZlibDecompress(std::span<const uint8_t> data, size_t maxSize) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) throw TReaderError("The compressed data cannot be read.", 0);
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = uInt(data.size());
  std::vector<uint8_t> out;
  uint8_t chunk[16384];
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = chunk;
    stream.avail_out = sizeof chunk;
    status = inflate(&stream, Z_NO_FLUSH);
    const size_t produced = sizeof chunk - stream.avail_out;
    // Checked before the chunk is appended, so out never grows past the limit however far the data
    // would expand. The status set here just ends the loop and leads to the exception below.
    if (out.size() + produced > maxSize) status = Z_MEM_ERROR;
    else out.insert(out.end(), chunk, chunk + produced);
    // No output and no input left means the stream stops before its end; it is treated as damaged
    // instead of being tried again.
    if (status == Z_OK && produced == 0 && stream.avail_in == 0) status = Z_BUF_ERROR;
  }
  // Taken before inflateEnd, and inflateEnd runs before the throw, so the stream's memory is
  // released on failure too.
  const auto position = int64_t(stream.total_in);
  inflateEnd(&stream);
  if (status != Z_STREAM_END) throw TReaderError("The compressed data is damaged.", position);
  return out;
}

// Each read calls this before touching the data, so a failed read leaves the position where it
// was. Comparing with what is left avoids a sum that could overflow for a huge count.
void TBlockReader::Need(size_t count) const {
  if (count > Left()) throw TReaderError("The data ends inside a record.", int64_t(FPos));
}

uint8_t TBlockReader::ReadByte() {
  Need(1);
  return FData[FPos++];
}

uint16_t TBlockReader::ReadWord() {
  Need(2);
  const uint16_t value = uint16_t(FData[FPos] | FData[FPos + 1] << 8);
  FPos += 2;
  return value;
}

int32_t TBlockReader::ReadInt() {
  Need(4);
  // The bytes are widened to unsigned before the shift, as a top byte of 128 or more would
  // otherwise run into the sign bit of an int.
  const uint32_t value = uint32_t(FData[FPos]) | uint32_t(FData[FPos + 1]) << 8 | uint32_t(FData[FPos + 2]) << 16 |
                         uint32_t(FData[FPos + 3]) << 24;
  FPos += 4;
  return int32_t(value);
}

std::string TBlockReader::ReadText(size_t length) {
  const auto bytes = ReadBytes(length);
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Returns a view and not a copy: it is good only while the bytes under the reader live.
std::span<const uint8_t> TBlockReader::ReadBytes(size_t length) {
  Need(length);
  const auto result = FData.subspan(FPos, length);
  FPos += length;
  return result;
}

void AppendWordLE(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(uint8_t(value));
  out.push_back(uint8_t(value >> 8));
}

void AppendIntLE(std::vector<uint8_t>& out, int32_t value) {
  const auto v = uint32_t(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(v >> shift));
}

void AppendText(std::vector<uint8_t>& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

std::string FrontCodeName(std::string_view previous, std::string_view name) {
  size_t shared = 0;
  const size_t limit = std::min({previous.size(), name.size(), MaxSharedPrefix});
  while (shared < limit && previous[shared] == name[shared]) ++shared;
  // Sharing one character would save nothing, since the code takes a byte itself. "chapter2.rtf"
  // after "chapter1.rtf" shares 7, so it becomes the byte 20 followed by "2.rtf".
  if (shared < 2) return std::string(name);
  std::string coded(1, char(shared + 13));
  coded.append(name.substr(shared));
  return coded;
}

std::string ExpandFrontCodedName(std::string_view previous, std::string_view coded) {
  if (coded.empty()) return {};
  const auto first = uint8_t(coded[0]);
  // Any other first byte marks a name stored in full.
  if (first < 14 || first > 31) return std::string(coded);
  // Damaged data may claim a longer prefix than the previous name has; the limit keeps the copy
  // inside it.
  const size_t shared = std::min(size_t(first - 13), previous.size());
  std::string name(previous.substr(0, shared));
  name.append(coded.substr(1));
  return name;
}

namespace {
// Three 32-bit fields: EditSeconds, Counter and LastDay.
constexpr uint16_t WritingRecordSize = 12;

// Calls add for each name in order with its front-coded form, leaving out names whose coded
// form does not fit the one length byte (they could not be read back).
template <typename Entry, typename Add>
void ForEachCodedName(const std::vector<Entry>& entries, Add add) {
  std::string previous;
  for (const auto& entry : entries) {
    std::string coded = FrontCodeName(previous, entry.Name);
    if (coded.size() > 255) continue;
    add(entry, coded);
    // Set only for names that were written, in their full form: the decoder never sees a skipped
    // name, so the next prefix must not refer to it.
    previous = entry.Name;
  }
}
}  // namespace

// The block opens with the record size, then each entry has its length byte, coded name and
// record. An empty list gives an empty block, which the decoder takes as an empty list.
std::vector<uint8_t> EncodeWritingData(const std::vector<TWritingDataEntry>& entries) {
  if (entries.empty()) return {};
  std::vector<uint8_t> raw;
  AppendWordLE(raw, WritingRecordSize);
  ForEachCodedName(entries, [&](const TWritingDataEntry& entry, const std::string& coded) {
    raw.push_back(uint8_t(coded.size()));
    AppendText(raw, coded);
    AppendIntLE(raw, entry.EditSeconds);
    AppendIntLE(raw, entry.Counter);
    AppendIntLE(raw, entry.LastDay);
  });
  return ZlibCompress(raw);
}

std::vector<TWritingDataEntry> DecodeWritingData(std::span<const uint8_t> block) {
  std::vector<TWritingDataEntry> entries;
  if (block.empty()) return entries;
  try {
    // The block is unpacked whole before the first record is read, so a damaged stream gives no
    // entries at all.
    const auto raw = ZlibDecompress(block, MaxBlockSize);
    TBlockReader reader(raw);
    const size_t recordSize = reader.ReadWord();
    std::string previous;
    while (!reader.AtEnd()) {
      const size_t nameLength = reader.ReadByte();
      // A last record that is cut short is dropped, and the complete ones before it are kept.
      if (reader.Left() < nameLength + recordSize) break;
      std::string name = ExpandFrontCodedName(previous, reader.ReadText(nameLength));
      // Zeroed so that records of another size can be read: of a 16-byte record the last 4 bytes
      // are skipped, and an 8-byte one leaves LastDay at 0.
      uint8_t record[WritingRecordSize] = {};
      const auto bytes = reader.ReadBytes(recordSize);
      std::memcpy(record, bytes.data(), std::min(bytes.size(), sizeof record));
      TBlockReader fields(record);
      TWritingDataEntry entry;
      entry.Name = name;
      entry.EditSeconds = fields.ReadInt();
      entry.Counter = fields.ReadInt();
      entry.LastDay = fields.ReadInt();
      entries.push_back(std::move(entry));
      previous = std::move(name);
    }
  } catch (const TReaderError&) {
    // Damaged settings cost the records from the damage on, never the start-up.
  }
  return entries;
}

// Has no record size in front, as each entry carries its own data length in 4 bytes. A first entry
// "book" with 10 bytes of data takes 1 + 4 + 4 + 10 = 19 bytes before compression.
std::vector<uint8_t> EncodeEbookMeta(const std::vector<TEbookMetaEntry>& entries) {
  if (entries.empty()) return {};
  std::vector<uint8_t> raw;
  ForEachCodedName(entries, [&](const TEbookMetaEntry& entry, const std::string& coded) {
    raw.push_back(uint8_t(coded.size()));
    AppendText(raw, coded);
    AppendIntLE(raw, int32_t(entry.Data.size()));
    raw.insert(raw.end(), entry.Data.begin(), entry.Data.end());
  });
  return ZlibCompress(raw);
}

std::vector<TEbookMetaEntry> DecodeEbookMeta(std::span<const uint8_t> block) {
  std::vector<TEbookMetaEntry> entries;
  if (block.empty()) return entries;
  try {
    const auto raw = ZlibDecompress(block, MaxBlockSize);
    TBlockReader reader(raw);
    std::string previous;
    while (!reader.AtEnd()) {
      const size_t nameLength = reader.ReadByte();
      if (reader.Left() < nameLength + 4) break;
      std::string name = ExpandFrontCodedName(previous, reader.ReadText(nameLength));
      // Taken as unsigned, so a negative length becomes a huge one and fails the test that
      // follows.
      const auto size = uint32_t(reader.ReadInt());
      if (reader.Left() < size) break;
      const auto data = reader.ReadBytes(size);
      // The data is copied because the unpacked buffer ends with the try block.
      entries.push_back({name, std::vector<uint8_t>(data.begin(), data.end())});
      previous = std::move(name);
    }
  } catch (const TReaderError&) {
  }
  return entries;
}

}  // namespace tessarin
