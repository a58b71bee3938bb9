// CompoundFile.h — structured storage files (the container of DOC files): a reader that loads
// the streams of a file it trusts in nothing, and a writer that builds a new file from streams.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin {

class IFile;

// One entry of the directory as the reader keeps it. Path names the storages above the entry
// and the entry itself, separated by "/".
struct TCompoundEntry {
  std::u16string Path;
  uint8_t Type = 0;  // 1 storage, 2 stream, 5 root
  uint32_t Start = 0;
  uint64_t Size = 0;
};

// Reads a compound file. Every sector number, chain and size is checked against the file:
// a chain that loops, leaves the allocation table or ends early, a directory that refers to
// itself, or a stream longer than its chain makes Open or ReadStream throw a TReaderError that
// says what is damaged, never a read out of bounds.
class TCompoundFileReader {
public:
  // Entries beyond this are not followed: a directory of a real document has a few dozen.
  static constexpr size_t MaxEntries = 65536;

  explicit TCompoundFileReader(IFile& file) : FFile(file) {}
  TCompoundFileReader(const TCompoundFileReader&) = delete;
  TCompoundFileReader& operator=(const TCompoundFileReader&) = delete;

  // False when the file is no compound file (no signature, too short); throws on damage.
  bool Open();
  const std::vector<TCompoundEntry>& Entries() const { return FEntries; }
  // The whole stream at that path, names compared without regard to ASCII case; nothing when
  // there is no such stream.
  std::optional<std::string> ReadStream(std::u16string_view path);
  bool HasStream(std::u16string_view path) const { return Find(path) != nullptr; }

private:
  const TCompoundEntry* Find(std::u16string_view path) const;
  std::vector<uint32_t> Chain(const std::vector<uint32_t>& table, uint32_t start, const char* what) const;
  void ReadSector(uint32_t sector, uint8_t* out, int32_t count) const;
  std::string ReadChain(const std::vector<uint32_t>& chain, uint64_t size) const;
  void ReadDirectory();

  IFile& FFile;
  int64_t FFileSize = 0;
  int32_t FSectorShift = 9;
  int32_t FSectorSize = 512;
  int32_t FMiniSectorSize = 64;
  uint32_t FMiniCutoff = 4096;
  std::vector<uint32_t> FFat;
  std::vector<uint32_t> FMiniFat;
  std::string FMiniStream;
  bool FMiniStreamRead = false;
  uint32_t FRootStart = 0;
  uint64_t FRootSize = 0;
  std::vector<TCompoundEntry> FEntries;
};

// Builds a version 3 compound file (512-byte sectors) in memory. Streams below the mini
// stream cutoff go to the mini stream, as readers expect. Storages are made for every folder
// a stream path names.
class TCompoundFileWriter {
public:
  TCompoundFileWriter() = default;
  TCompoundFileWriter(const TCompoundFileWriter&) = delete;
  TCompoundFileWriter& operator=(const TCompoundFileWriter&) = delete;

  // path: storage names and the stream name separated by "/"; a stream written twice (names
  // compare without regard to ASCII case, as readers look them up) keeps the last data. Names
  // longer than 31 characters are cut.
  void SetStream(std::u16string_view path, std::string data);
  // Position and length of a stream's data as the writer holds it; for writers that patch a
  // header after the rest (nullptr when the stream was not set).
  std::string* Stream(std::u16string_view path);
  std::string Build() const;

private:
  struct TNameLess {
    bool operator()(const std::u16string& a, const std::u16string& b) const;
  };
  std::map<std::u16string, std::string, TNameLess> FStreams;
};

// The four bytes of a little-endian number at p.
inline uint32_t CfbDWord(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint16_t CfbWord(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace tessarin
