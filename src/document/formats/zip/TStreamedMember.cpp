#include "document/formats/zip/TStreamedMember.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <limits>
#include <system_error>

#include "platform/Processors.h"

namespace tessarin {

namespace {

// What the unpacking hands on at a time: small enough that the reader starts at once, large
// enough that waking it costs nothing beside the unpacking.
constexpr size_t PieceSize = size_t(32) << 10;

}  // namespace

bool TStreamedMember::WorthStreaming(const TPackedFile& entry) {
  return entry.Deflated && entry.UncompressedSize >= SmallestStreamed && ProcessorsAvailable() >= 2;
}

TStreamedMember::TStreamedMember(const TUnpackedZip& zip, const TPackedFile& entry, int64_t maxSize)
    : FEntry(entry), FPacked(zip.PackedBytes(entry, maxSize)) {
  // Not filled first: every byte is written by the unpacking before the reader may see it.
  FBytes = std::make_unique_for_overwrite<char[]>(std::max<size_t>(size_t(entry.UncompressedSize), 1));
  try {
    FThread = std::thread([this] { Unpack(); });
  } catch (const std::system_error&) {
    // No thread to be had: the member unpacks whole here, and the reading finds it all arrived.
    Unpack();
  }
}

TStreamedMember::~TStreamedMember() {
  FStop.store(true, std::memory_order_relaxed);
  if (FThread.joinable()) FThread.join();
}

void TStreamedMember::Publish(size_t arrived, bool ended) {
  FProgress.store(uint64_t(arrived) << 1 | (ended ? 1 : 0), std::memory_order_release);
  FProgress.notify_all();
}

size_t TStreamedMember::WaitFor(size_t wanted, bool& ended) {
  uint64_t progress = FProgress.load(std::memory_order_acquire);
  while ((progress & 1) == 0 && (progress >> 1) < wanted) {
    FProgress.wait(progress, std::memory_order_acquire);
    progress = FProgress.load(std::memory_order_acquire);
  }
  ended = (progress & 1) != 0;
  return size_t(progress >> 1);
}

void TStreamedMember::Finish() {
  if (FThread.joinable()) FThread.join();
  if (FDamage == TDamage::Unpacks) throw MemberUnpacksWrong(FEntry);
  if (FDamage == TDamage::Checksum) throw MemberChecksumWrong(FEntry);
}

void TStreamedMember::Unpack() {
  const size_t size = size_t(FEntry.UncompressedSize);
  z_stream stream{};
  size_t produced = 0;
  uint32_t crc = 0;
  // As the whole unpacking demands: the data ends exactly at the size the directory states.
  bool sound = false;
  if (!FEntry.Deflated) {
    // Stored: the sizes agree, as PackedBytes checked.
    while (produced < size && !FStop.load(std::memory_order_relaxed)) {
      const size_t piece = std::min(PieceSize, size - produced);
      std::copy_n(FPacked.data() + produced, piece, FBytes.get() + produced);
      crc = uint32_t(libdeflate_crc32(crc, FBytes.get() + produced, piece));
      produced += piece;
      Publish(produced, false);
    }
    sound = produced == size;
  } else if (inflateInit2(&stream, -MAX_WBITS) == Z_OK) {
    // The packed bytes are fed in pieces too: zlib counts them in 32 bits.
    size_t consumed = 0;
    int result = Z_OK;
    while (!FStop.load(std::memory_order_relaxed)) {
      if (stream.avail_in == 0 && consumed < FPacked.size()) {
        const size_t piece = std::min<size_t>(FPacked.size() - consumed, std::numeric_limits<uInt>::max());
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(FPacked.data() + consumed));
        stream.avail_in = uInt(piece);
        consumed += piece;
      }
      // Once the size is reached, one byte more may only show that the data ends there.
      char beyond = 0;
      const size_t room = std::min(PieceSize, size - produced);
      stream.next_out = reinterpret_cast<Bytef*>(room > 0 ? FBytes.get() + produced : &beyond);
      stream.avail_out = uInt(room > 0 ? room : 1);
      result = inflate(&stream, Z_NO_FLUSH);
      if (room == 0) {
        sound = result == Z_STREAM_END && stream.avail_out == 1;
        break;
      }
      const size_t made = room - stream.avail_out;
      if (made > 0) {
        crc = uint32_t(libdeflate_crc32(crc, FBytes.get() + produced, made));
        produced += made;
        Publish(produced, false);
      }
      if (result == Z_STREAM_END) {
        sound = produced == size;
        break;
      }
      if (result != Z_OK) break;
    }
    inflateEnd(&stream);
  }
  if (!sound) FDamage = TDamage::Unpacks;
  else if (crc != FEntry.Crc) FDamage = TDamage::Checksum;
  Publish(produced, true);
}

}  // namespace tessarin
