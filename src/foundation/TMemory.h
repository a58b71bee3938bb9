// TMemory.h — the growable byte buffer under paragraph streams, range lists, undo data and writer output.
#pragma once
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

namespace tessarin {

// Capacity is 0 (no block) or a power of two of at least 128; the block only grows, except
// back to nothing when Count reaches 0. Appends do no checks: they are the hottest path of
// the engine, and positions outside the buffer are the caller's error.
class TMemory {
public:
  TMemory() = default;
  TMemory(const TMemory& other) { AppendMemory(other); }
  TMemory& operator=(const TMemory& other) {
    if (this != &other) Assign(other);
    return *this;
  }
  TMemory(TMemory&& other) noexcept;
  TMemory& operator=(TMemory&& other) noexcept;
  virtual ~TMemory();

  uint8_t* Data() { return FData; }
  const uint8_t* Data() const { return FData; }
  int32_t Count() const { return FCount; }
  int32_t Capacity() const { return FCapacity; }
  std::string_view View() const { return {reinterpret_cast<const char*>(FData), size_t(FCount)}; }

  TMemory& SetCount(int32_t newCount) {
    // Within the block, as nearly every append is: no call.
    if (newCount > 0 && newCount <= FCapacity) {
      FCount = newCount;
      return *this;
    }
    return Resize(newCount);
  }
  // Takes ownership of a block obtained with std::malloc.
  void Attach(void* block, int32_t size);
  void Clear() { SetCount(0); }

  TMemory& AppendByte(uint8_t value) {
    const int32_t at = FCount;
    SetCount(FCount + 1);
    FData[at] = value;
    return *this;
  }
  TMemory& AppendWord(uint16_t value);
  TMemory& AppendInt(int32_t value);
  TMemory& AppendBuffer(const void* source, int32_t length);
  TMemory& AppendMemory(const TMemory& other) { return AppendBuffer(other.FData, other.FCount); }
  TMemory& AppendString(std::string_view text) { return AppendBuffer(text.data(), int32_t(text.size())); }
  TMemory& AppendWideString(std::u16string_view text);
  void Insert(const void* source, int32_t position, int32_t length);
  void Delete(int32_t position, int32_t length);
  virtual void Assign(const TMemory& other);
  void SetData(const void* source, int32_t length);

  // Throws TFileError when the file cannot be read; the buffer is unchanged then.
  void LoadFromFile(const std::filesystem::path& fileName);
  void SaveToFile(const std::filesystem::path& fileName) const;

  friend bool operator==(const TMemory& a, const TMemory& b) {
    return a.FCount == b.FCount && (a.FCount == 0 || std::memcmp(a.FData, b.FData, size_t(a.FCount)) == 0);
  }

private:
  // SetCount where the block must grow, or go back to nothing.
  TMemory& Resize(int32_t newCount);

  uint8_t* FData = nullptr;
  int32_t FCount = 0;
  int32_t FCapacity = 0;
};

// Unaligned little-endian access to values stored inside byte streams.
inline int32_t ReadInt32(const uint8_t* p) {
  uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  return int32_t(v);
}
inline void WriteInt32(uint8_t* p, int32_t value) {
  const uint32_t v = uint32_t(value);
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

// A content tag: 0, kind, 0, 32-bit little-endian value, 1. The closing 1 lets a reader
// walking backwards recognise the 8 bytes in front of a position as a tag.
constexpr int32_t TagSize = 8;
inline void WriteTag(uint8_t* p, uint8_t kind, int32_t value) {
  p[0] = 0;
  p[1] = kind;
  p[2] = 0;
  WriteInt32(p + 3, value);
  p[7] = 1;
}
inline uint8_t TagKind(const uint8_t* tag) { return tag[1]; }
inline int32_t TagValue(const uint8_t* tag) { return ReadInt32(tag + 3); }

void AppendTag(TMemory& buffer, uint8_t kind, int32_t value);
void InsertTag(TMemory& buffer, int32_t position, uint8_t kind, int32_t value);

}  // namespace tessarin
