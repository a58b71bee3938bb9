/*
 * Enciphers a byte stream into a header and a chain of authenticated chunks, and reads such a file
 * back as plain bytes. A random content key enciphers the body, and the password key merely wraps
 * that content key in the header. Reading goes in a fixed order: ReadEncryptedHeader checks the
 * shape, UnwrapContentKey tests the password, and TDecryptingFile pulls the chunks. The cipher
 * state runs on from chunk to chunk, so chunks can be opened only in sequence, and going back
 * means starting again at the stream header. Writer and reader share the offsets below and the
 * chunk size.
 */
#include "document/io/crypt/EncryptedFormat.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "document/io/FormatDetection.h"
#include "foundation/Errors.h"

namespace tessarin {

namespace {

constexpr size_t VersionAt = 10;
constexpr size_t PassesAt = 11;
constexpr size_t MemoryAt = 15;
constexpr size_t SaltAt = 19;
constexpr size_t NonceAt = 35;
constexpr size_t WrappedKeyAt = 59;
constexpr size_t StreamHeaderAt = 107;
// The bytes the wrapped key is bound to: all that the password key depends on.
constexpr size_t BoundBytes = NonceAt;

// These tie the offsets to the field sizes of the cipher library: 35 - 19 = 16 for the salt, 59 -
// 35 = 24 for the nonce, 107 - 59 = 48 for a 32-byte key with its 16-byte tag, and 131 - 107 = 24
// for the stream header. An offset that no longer matches stops the build instead of changing the
// layout.
static_assert(NonceAt - SaltAt == KdfSaltSize);
static_assert(WrappedKeyAt - NonceAt == crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
static_assert(StreamHeaderAt - WrappedKeyAt ==
              crypto_secretstream_xchacha20poly1305_KEYBYTES + crypto_aead_xchacha20poly1305_ietf_ABYTES);
static_assert(EncryptedHeaderSize - StreamHeaderAt == crypto_secretstream_xchacha20poly1305_HEADERBYTES);
static_assert(EncryptedChunkTagSize == crypto_secretstream_xchacha20poly1305_ABYTES);
static_assert(DocKeySize == crypto_aead_xchacha20poly1305_ietf_KEYBYTES);

void PutU32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = uint8_t(value >> (8 * i));
}

uint32_t GetU32(const uint8_t* at) {
  // Each byte is widened before the shift; otherwise a top byte of 128 or more would be shifted
  // into the sign bit of an int.
  return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

auto* StreamState(TSecret::TView& view) {
  // The pointer leads into the view's memory, so it may be used only while the view exists.
  return reinterpret_cast<crypto_secretstream_xchacha20poly1305_state*>(view.Data());
}

[[noreturn]] void Damaged(const std::filesystem::path& name, int64_t position) {
  throw TReaderError("File \"" + name.string() + "\" is damaged: its encrypted contents do not pass their check.",
                     position);
}

}  // namespace

TEncryptedHeader ReadEncryptedHeader(IFile& file, const std::filesystem::path& name) {
  TEncryptedHeader header;
  header.FileSize = file.Size();
  if (header.FileSize < 0) throw TFileError(TFileError::Kind::Read, name);
  const int64_t body = header.FileSize - EncryptedHeaderSize;
  if (body < EncryptedChunkTagSize) Damaged(name, header.FileSize);
  const int64_t got = file.ReadAt(0, header.Bytes.data(), EncryptedHeaderSize);
  if (got < 0) throw TFileError(TFileError::Kind::Read, name);
  if (got != EncryptedHeaderSize) Damaged(name, got);
  const uint8_t* bytes = header.Bytes.data();
  if (std::memcmp(bytes, EncryptedSignature.data(), EncryptedSignature.size()) != 0) Damaged(name, 0);
  if (bytes[VersionAt] != EncryptedLayoutVersion)
    throw TReaderError("File \"" + name.string() + "\" was written by a newer version of the encrypted format.",
                       int64_t(VersionAt));
  header.Cost = {GetU32(bytes + PassesAt), GetU32(bytes + MemoryAt)};
  // The cost comes from the file and later sets the time and memory of the key derivation, so
  // values out of bounds are refused before any derivation starts.
  if (header.Cost.Passes < MinKdfCost.Passes || header.Cost.Passes > MaxKdfCost.Passes ||
      header.Cost.MemoryKiB < MinKdfCost.MemoryKiB || header.Cost.MemoryKiB > MaxKdfCost.MemoryKiB)
    Damaged(name, int64_t(PassesAt));
  std::copy(bytes + SaltAt, bytes + SaltAt + KdfSaltSize, header.Salt.begin());
  // Every chunk but the last is full; the last holds at least its tag and is never full.
  const int64_t last = body % EncryptedChunkSize;
  // A remainder of 0 is refused as well, since the writer ends even a text that fills its chunks
  // exactly with a further chunk that holds nothing but a tag.
  if (last < EncryptedChunkTagSize) Damaged(name, header.FileSize);
  const int64_t chunks = body / EncryptedChunkSize + 1;
  // For a body of 100,000 bytes, last is 34,464 and chunks is 2, so the text has 100,000 - 34 =
  // 99,966 bytes: 65,519 in the first chunk and 34,447 in the second.
  header.PlainSize = body - chunks * EncryptedChunkTagSize;
  return header;
}

std::unique_ptr<TSecret> UnwrapContentKey(const TEncryptedHeader& header, const TDocPassword& password) {
  auto contentKey = std::make_unique<TSecret>(crypto_secretstream_xchacha20poly1305_KEYBYTES);
  TSecret::TView out = contentKey->Write();
  TSecret::TView key = password.Key().Read();
  const uint8_t* bytes = header.Bytes.data();
  unsigned long long length = 0;
  // Opening the wrapped key is itself the password test: its tag matches only under the same
  // password key and with header bytes 0 to 34 unchanged. The stream header from offset 107 on is
  // not covered here; a change there shows when the first chunk is pulled.
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(out.Data(), &length, nullptr, bytes + WrappedKeyAt,
                                                 StreamHeaderAt - WrappedKeyAt, bytes, BoundBytes, bytes + NonceAt,
                                                 key.Data()) != 0 ||
      length != crypto_secretstream_xchacha20poly1305_KEYBYTES)
    return nullptr;
  return contentKey;
}

TEncryptingOutput::TEncryptingOutput(IDocWriteOutput& output, const TDocPassword& password)
    : FOutput(output),
      FState(std::make_unique<TSecret>(crypto_secretstream_xchacha20poly1305_statebytes())),
      FPlain(size_t(EncryptedChunkPlain)) {
  std::array<uint8_t, EncryptedHeaderSize> header{};
  uint8_t* bytes = header.data();
  std::memcpy(bytes, EncryptedSignature.data(), EncryptedSignature.size());
  bytes[VersionAt] = EncryptedLayoutVersion;
  PutU32(bytes + PassesAt, password.Cost().Passes);
  PutU32(bytes + MemoryAt, password.Cost().MemoryKiB);
  std::copy(password.Salt().begin(), password.Salt().end(), bytes + SaltAt);
  // Filled after the signature, version, cost and salt, which must all be in place before the
  // encrypt call below because it binds them as additional data. Nonce and content key are drawn
  // anew for every output, even when the password key is the same.
  randombytes_buf(bytes + NonceAt, WrappedKeyAt - NonceAt);
  {
    TSecret contentKey(crypto_secretstream_xchacha20poly1305_KEYBYTES);
    TSecret::TView plainKey = contentKey.Write();
    crypto_secretstream_xchacha20poly1305_keygen(plainKey.Data());
    TSecret::TView key = password.Key().Read();
    unsigned long long length = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(bytes + WrappedKeyAt, &length, plainKey.Data(), plainKey.Size(),
                                               bytes, BoundBytes, nullptr, bytes + NonceAt, key.Data());
    TSecret::TView state = FState->Write();
    crypto_secretstream_xchacha20poly1305_init_push(StreamState(state), bytes + StreamHeaderAt, plainKey.Data());
  }
  FCipher.resize(EncryptedChunkSize);
  // The header goes out during construction, so the output behind must already accept bytes and
  // must hold nothing else in front of them.
  FOutput.WriteBytes(bytes, int32_t(header.size()));
}

TEncryptingOutput::~TEncryptingOutput() { sodium_memzero(FPlain.data(), FPlain.size()); }

void TEncryptingOutput::WriteBytes(const uint8_t* data, int32_t count) {
  while (count > 0) {
    const int32_t piece = std::min(count, EncryptedChunkPlain - FPlainLevel);
    std::memcpy(FPlain.data() + FPlainLevel, data, size_t(piece));
    FPlainLevel += piece;
    data += piece;
    count -= piece;
    // A chunk is sent the moment it is full, and never as the final one. The level is therefore
    // below 65,519 whenever Finish runs: a text of exactly 65,519 bytes becomes one full chunk and
    // a final chunk of 17 bytes.
    if (FPlainLevel == EncryptedChunkPlain) PushChunk(false);
  }
}

void TEncryptingOutput::FlushWriteBuffer() { FOutput.FlushWriteBuffer(); }

void TEncryptingOutput::Finish() {
  if (FFinished) return;
  // Pushes even when no text is waiting, because the reader demands a chunk marked final. Nothing
  // may be written afterwards, and flushing the output behind is left to the caller.
  PushChunk(true);
  FFinished = true;
}

void TEncryptingOutput::PushChunk(bool final) {
  unsigned long long length = 0;
  {
    TSecret::TView state = FState->Write();
    crypto_secretstream_xchacha20poly1305_push(StreamState(state), FCipher.data(), &length, FPlain.data(),
                                               size_t(FPlainLevel), nullptr, 0,
                                               final ? crypto_secretstream_xchacha20poly1305_TAG_FINAL
                                                     : crypto_secretstream_xchacha20poly1305_TAG_MESSAGE);
  }
  FPlainLevel = 0;
  FOutput.WriteBytes(FCipher.data(), int32_t(length));
}

TDecryptingFile::TDecryptingFile(IFile& source, const std::filesystem::path& name, const TEncryptedHeader& header,
                                 std::unique_ptr<TSecret> contentKey)
    : FSource(source),
      FName(name),
      FHeader(header),
      FKey(std::move(contentKey)),
      FState(std::make_unique<TSecret>(crypto_secretstream_xchacha20poly1305_statebytes())),
      FPlain(size_t(EncryptedChunkPlain)),
      FCipher(EncryptedChunkSize) {
  // Needs the key, the state and the header copy, all initialized above. The source is held by
  // reference and must outlive this object.
  Restart();
}

TDecryptingFile::~TDecryptingFile() { sodium_memzero(FPlain.data(), FPlain.size()); }

void TDecryptingFile::Restart() {
  TSecret::TView state = FState->Write();
  TSecret::TView key = FKey->Read();
  if (crypto_secretstream_xchacha20poly1305_init_pull(StreamState(state), FHeader.Bytes.data() + StreamHeaderAt,
                                                      key.Data()) != 0)
    Damaged(FName, int64_t(StreamHeaderAt));
  // With -1, the next PullChunk takes chunk 0, in step with the fresh cipher state.
  FChunkIndex = -1;
  FPlainLevel = 0;
}

bool TDecryptingFile::PullChunk() {
  const int64_t body = FHeader.FileSize - EncryptedHeaderSize;
  const int64_t lastIndex = body / EncryptedChunkSize;
  const int64_t index = FChunkIndex + 1;
  if (index > lastIndex) return false;
  const int64_t offset = EncryptedHeaderSize + index * EncryptedChunkSize;
  const int64_t length = index < lastIndex ? EncryptedChunkSize : body % EncryptedChunkSize;
  FIoError = false;
  const int64_t got = FSource.ReadAt(offset, FCipher.data(), length);
  // The read comes before the cipher state is touched, so after an I/O error the same chunk can be
  // tried again. FIoError tells callers this case from a chunk that failed its check.
  if (got < 0) {
    FIoError = true;
    return false;
  }
  if (got != length) return false;
  unsigned long long plainLength = 0;
  unsigned char tag = 0;
  TSecret::TView state = FState->Write();
  if (crypto_secretstream_xchacha20poly1305_pull(StreamState(state), FPlain.data(), &plainLength, &tag, FCipher.data(),
                                                 size_t(length), nullptr, 0) != 0)
    return false;
  // The final mark must stand on the last chunk and on no other. When a chunk opens but carries
  // the wrong mark, the cipher state has already moved on while FChunkIndex has not, so the caller
  // must call Restart, as ReadAt and CheckAll do.
  const unsigned char expected = index == lastIndex ? crypto_secretstream_xchacha20poly1305_TAG_FINAL
                                                    : crypto_secretstream_xchacha20poly1305_TAG_MESSAGE;
  if (tag != expected) return false;
  FChunkIndex = index;
  FPlainLevel = int32_t(plainLength);
  return true;
}

int64_t TDecryptingFile::ReadAt(int64_t position, void* buffer, int64_t count) {
  if (position < 0 || count < 0) return -1;
  int64_t done = 0;
  auto* out = static_cast<uint8_t*>(buffer);
  while (done < count && position + done < FHeader.PlainSize) {
    const int64_t at = position + done;
    const int64_t chunk = at / EncryptedChunkPlain;
    // Position 70,000 lies in chunk 1 at byte 4,481. From a fresh start chunks 0 and 1 are both
    // pulled; if chunk 2 were loaded, the stream would first go back to its header.
    if (chunk < FChunkIndex) Restart();
    while (FChunkIndex < chunk) {
      if (PullChunk()) continue;
      if (FIoError) {
        // The stream stays where it was, so a retried read goes on from here.
        return done > 0 ? done : -1;
      }
      // Worked out before Restart, which sets the index back to -1. If chunk 0 was the last good
      // one, the position reported is 131 + 65,536 = 65,667.
      const int64_t failedAt = EncryptedHeaderSize + (FChunkIndex + 1) * EncryptedChunkSize;
      Restart();
      Damaged(FName, failedAt);
    }
    const int32_t within = int32_t(at - chunk * EncryptedChunkPlain);
    const int64_t piece = std::min<int64_t>(count - done, FPlainLevel - within);
    if (piece <= 0) break;
    std::memcpy(out + done, FPlain.data() + within, size_t(piece));
    done += piece;
  }
  return done;
}

bool TDecryptingFile::CheckAll(const std::function<void(int64_t)>& progress) {
  Restart();
  const int64_t lastIndex = (FHeader.FileSize - EncryptedHeaderSize) / EncryptedChunkSize;
  bool ok = true;
  while (FChunkIndex < lastIndex) {
    if (!PullChunk()) {
      ok = false;
      break;
    }
    // The last chunk is shorter than a full one, so its computed end would pass the end of the
    // file; the minimum caps it there.
    if (progress) progress(std::min(FHeader.FileSize, EncryptedHeaderSize + (FChunkIndex + 1) * EncryptedChunkSize));
  }
  // Done after success and failure alike, so a later ReadAt begins with a matching state and
  // index.
  Restart();
  return ok;
}

}  // namespace tessarin
