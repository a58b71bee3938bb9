#include "document/formats/zip/TStreamedMember.h"

#include <algorithm>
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

TStreamedMember::TStreamedMember(const TUnpackedZip& zip, const TPackedFile& entry, int64_t maxSize, TWhere where)
    : FEntry(entry), FPacked(zip.PackedBytes(entry, maxSize)) {
  const size_t whole = std::max<size_t>(size_t(entry.UncompressedSize), 1);
  // Not filled first: every byte is written by the unpacking before the reader may see it.
  FBytes = std::make_unique_for_overwrite<char[]>(whole);
  if (where == TWhere::Here) {
    Unpack(whole);
    return;
  }
  try {
    FThread = std::thread([this] { Unpack(PieceSize); });
  } catch (const std::system_error&) {
    // No thread to be had: the member unpacks whole here, and the reading finds it all arrived.
    Unpack(whole);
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

void TStreamedMember::Unpack(size_t piece) {
  const size_t size = size_t(FEntry.UncompressedSize);
  size_t produced = 0;
  uint32_t crc = 0;
  // As the whole unpacking demands: the data ends exactly at the size the directory states.
  bool sound = false;
  if (!FEntry.Deflated) {
    // Stored: the sizes agree, as PackedBytes checked.
    while (produced < size && !FStop.load(std::memory_order_relaxed)) {
      const size_t part = std::min(piece, size - produced);
      std::copy_n(FPacked.data() + produced, part, FBytes.get() + produced);
      crc = ZipCrc32(crc, FBytes.get() + produced, part);
      produced += part;
      Publish(produced, false);
    }
    sound = produced == size;
  } else {
    sound = InflateMember(FPacked, FBytes.get(), size, piece, crc, [this, &produced](size_t unpacked) {
      produced = unpacked;
      Publish(produced, false);
      return !FStop.load(std::memory_order_relaxed);
    });
  }
  if (!sound) FDamage = TDamage::Unpacks;
  else if (crc != FEntry.Crc) FDamage = TDamage::Checksum;
  Publish(produced, true);
}

}  // namespace tessarin
