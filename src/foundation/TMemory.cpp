/*
 * Manages a byte buffer in a single malloc block that appends, edits and file loading share.
 * Changes of length go through SetCount, which calls Resize only when the block must grow or be
 * released. Growing may move the block, so pointers from Data must be fetched again after it; the
 * methods here keep offsets across SetCount for that reason.
 */
#include "foundation/TMemory.h"

#include <cstdlib>
#include <fstream>
#include <new>
#include <utility>

#include "foundation/Errors.h"

namespace tessarin {

TMemory::TMemory(TMemory&& other) noexcept
    : FData(std::exchange(other.FData, nullptr)),
      FCount(std::exchange(other.FCount, 0)),
      FCapacity(std::exchange(other.FCapacity, 0)) {}

TMemory& TMemory::operator=(TMemory&& other) noexcept {
  if (this != &other) {
    std::free(FData);
    FData = std::exchange(other.FData, nullptr);
    FCount = std::exchange(other.FCount, 0);
    FCapacity = std::exchange(other.FCapacity, 0);
  }
  return *this;
}

TMemory::~TMemory() { std::free(FData); }

TMemory& TMemory::Resize(int32_t newCount) {
  if (newCount == FCount) return *this;
  if (newCount <= 0) {
    std::free(FData);
    FData = nullptr;
    FCount = 0;
    FCapacity = 0;
    return *this;
  }
  if (newCount > FCapacity) {
    // Doubling in 64 bits cannot overflow before the cap applies. A count of 300 gives a capacity
    // of 512, and one above 2^30 gives INT32_MAX.
    int64_t capacity = 128;
    while (capacity < newCount) capacity *= 2;
    if (capacity > INT32_MAX) capacity = INT32_MAX;
    // On failure the buffer keeps its old block, Count and Capacity.
    void* block = std::realloc(FData, size_t(capacity));
    if (!block) throw std::bad_alloc();
    FData = static_cast<uint8_t*>(block);
    FCapacity = int32_t(capacity);
  }
  FCount = newCount;
  return *this;
}

void TMemory::Attach(void* block, int32_t size) {
  // Attaching the block already held only sets its size; freeing it first would destroy the data
  // being attached.
  if (block == FData) {
    FCount = FCapacity = size;
    return;
  }
  std::free(FData);
  FData = static_cast<uint8_t*>(block);
  FCount = FCapacity = size;
}

TMemory& TMemory::AppendWord(uint16_t value) {
  const int32_t at = FCount;
  SetCount(FCount + 2);
  FData[at] = uint8_t(value);
  FData[at + 1] = uint8_t(value >> 8);
  return *this;
}

TMemory& TMemory::AppendInt(int32_t value) {
  const int32_t at = FCount;
  SetCount(FCount + 4);
  WriteInt32(FData + at, value);
  return *this;
}

TMemory& TMemory::AppendBuffer(const void* source, int32_t length) {
  if (length <= 0) return *this;
  const int32_t at = FCount;
  SetCount(FCount + length);
  // The source must not lie in this buffer if the append makes it grow, since the old block may be
  // gone by now.
  std::memcpy(FData + at, source, size_t(length));
  return *this;
}

TMemory& TMemory::AppendWideString(std::u16string_view text) {
  const int32_t at = FCount;
  SetCount(FCount + int32_t(text.size() * 2));
  uint8_t* p = FData + at;
  for (char16_t c : text) {
    *p++ = uint8_t(c);
    *p++ = uint8_t(c >> 8);
  }
  return *this;
}

void TMemory::Insert(const void* source, int32_t position, int32_t length) {
  if (length <= 0) return;
  const int32_t oldCount = FCount;
  SetCount(FCount + length);
  // The tail may overlap its new place, hence memmove. Inserting 3 bytes at 4 into 10 moves 6
  // bytes from 4 to 7. Position must be within 0 to the old count, and the source outside this
  // buffer.
  std::memmove(FData + position + length, FData + position, size_t(oldCount - position));
  std::memcpy(FData + position, source, size_t(length));
}

void TMemory::Delete(int32_t position, int32_t length) {
  if (length <= 0) return;
  // The tail moves before the count shrinks, because deleting everything releases the block.
  // Removing 3 bytes at 2 from 10 moves 5 bytes from 5 to 2.
  std::memmove(FData + position, FData + position + length, size_t(FCount - position - length));
  SetCount(FCount - length);
}

void TMemory::Assign(const TMemory& other) {
  if (this == &other) return;
  SetData(other.FData, other.FCount);
}

void TMemory::SetData(const void* source, int32_t length) {
  SetCount(length);
  if (length > 0) std::memmove(FData, source, size_t(length));
}

void TMemory::LoadFromFile(const std::filesystem::path& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw TFileError(TFileError::Kind::Open, fileName);
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0 || size > INT32_MAX) throw TFileError(TFileError::Kind::Read, fileName);
  in.seekg(0, std::ios::beg);
  // Reading into a separate buffer leaves this one unchanged if the read fails.
  TMemory loaded;
  loaded.SetCount(int32_t(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(loaded.FData), size))
    throw TFileError(TFileError::Kind::Read, fileName);
  *this = std::move(loaded);
}

void TMemory::SaveToFile(const std::filesystem::path& fileName) const {
  std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
  if (!out) throw TFileError(TFileError::Kind::Create, fileName);
  if (FCount > 0) out.write(reinterpret_cast<const char*>(FData), FCount);
  // Flushing first brings delayed write errors into the check below; the destructor would not
  // report them.
  out.flush();
  if (!out) throw TFileError(TFileError::Kind::Write, fileName);
}

void AppendTag(TMemory& buffer, uint8_t kind, int32_t value) {
  const int32_t at = buffer.Count();
  buffer.SetCount(at + TagSize);
  // Data is fetched after SetCount, which may have moved the block. Kind 5 with value 258 is
  // written as 0, 5, 0, 2, 1, 0, 0, 1.
  WriteTag(buffer.Data() + at, kind, value);
}

void InsertTag(TMemory& buffer, int32_t position, uint8_t kind, int32_t value) {
  // Built outside the buffer, as Insert moves bytes before it copies the source.
  uint8_t tag[TagSize];
  WriteTag(tag, kind, value);
  buffer.Insert(tag, position, TagSize);
}

}  // namespace tessarin
