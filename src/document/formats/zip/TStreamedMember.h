// TStreamedMember.h — a large deflated member unpacked on a thread of its own while its reader
// parses what has been unpacked so far: the reader never waits for the whole member, and the
// unpacking costs it nothing on a machine with a second processor. The member is checked as
// Extract checks it; whether it was damaged is known once the unpacking ended. Where a thread is not
// worth it, the member unpacks whole before its reading starts, into a buffer that, unlike
// Extract's, is not filled with zeros first.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <thread>

#include "document/formats/xml/TXML.h"
#include "document/formats/zip/TUnpackedZip.h"

namespace tessarin {

class TStreamedMember final : public IXmlIncomingData {
public:
  // Members smaller than this unpack whole before they are read: starting a thread costs more.
  static constexpr int64_t SmallestStreamed = int64_t(1) << 20;
  // Whether the member is worth unpacking beside its reading here.
  static bool WorthStreaming(const TPackedFile& entry);

  // Where the member unpacks: on a thread of its own, or whole before the constructor returns.
  enum class TWhere : uint8_t { Beside, Here };

  // Starts the unpacking; throws TZipError for what is wrong before it starts (see
  // TUnpackedZip::PackedBytes). The archive must outlive the object.
  TStreamedMember(const TUnpackedZip& zip, const TPackedFile& entry, int64_t maxSize, TWhere where = TWhere::Beside);
  TStreamedMember(const TStreamedMember&) = delete;
  TStreamedMember& operator=(const TStreamedMember&) = delete;
  // Stops an unpacking that is not done and waits for it.
  ~TStreamedMember() override;

  const char* Bytes() const override { return FBytes.get(); }
  size_t WaitFor(size_t wanted, bool& ended) override;
  // Waits for the end of the unpacking; throws the TZipError Extract throws for a damaged member.
  void Finish();

private:
  // Hands on what was unpacked a piece at a time; nobody waits for pieces of an unpacking that
  // runs before the reading starts, and each piece costs the unpacker a copy of its window.
  void Unpack(size_t piece);
  void Publish(size_t arrived, bool ended);

  TPackedFile FEntry;
  std::string_view FPacked;
  std::unique_ptr<char[]> FBytes;
  // The bytes unpacked, times two, plus one once the unpacking ended: one value to wait on.
  std::atomic<uint64_t> FProgress{0};
  std::atomic<bool> FStop{false};
  // Set by the unpacking thread before it says it ended.
  enum class TDamage : uint8_t { None, Unpacks, Checksum };
  TDamage FDamage = TDamage::None;
  std::thread FThread;
};

}  // namespace tessarin
