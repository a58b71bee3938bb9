// EncryptedFormat.h — the file layout of encrypted documents, the output that enciphers what the
// RTF writer emits, and the input that gives the reader the deciphered RTF.
//
// Layout (offsets in bytes):
//   0   10  the signature "987D Ttcad"
//   10   1  the layout version, 1
//   11   4  key derivation passes (little-endian)
//   15   4  key derivation memory in KiB (little-endian)
//   19  16  the salt of the password key
//   35  24  the nonce that wraps the content key
//   59  48  the content key wrapped under the password key (XChaCha20-Poly1305, bytes 0-34 bound)
//   107 24  the header of the body stream
//   131 ... the body: the RTF text in chunks of the stream cipher, each with its own tag; every
//           chunk but the last is EncryptedChunkSize bytes, the last is shorter and marked final,
//           so that a file cut anywhere fails.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "document/io/IDocWriteOutput.h"
#include "document/io/crypt/TEncryptionManager.h"
#include "platform/IFileAccess.h"

namespace tessarin {

constexpr uint8_t EncryptedLayoutVersion = 1;
constexpr int64_t EncryptedHeaderSize = 131;
constexpr int32_t EncryptedChunkSize = 65536;
constexpr int32_t EncryptedChunkTagSize = 17;
constexpr int32_t EncryptedChunkPlain = EncryptedChunkSize - EncryptedChunkTagSize;

// What the header says, checked for shape only: whether the password fits shows when the
// content key is unwrapped.
struct TEncryptedHeader {
  std::array<uint8_t, EncryptedHeaderSize> Bytes{};
  TKdfCost Cost;
  std::array<uint8_t, KdfSaltSize> Salt{};
  int64_t FileSize = 0;
  int64_t PlainSize = 0;  // the RTF text's length
};

// Reads and checks the header: signature, version, cost within bounds and a body that splits
// into whole chunks. Throws TReaderError for a damaged file, TFileError when it cannot be read.
TEncryptedHeader ReadEncryptedHeader(IFile& file, const std::filesystem::path& name);

// The content key, or nullptr when the key does not open it (a wrong password, or a header
// changed since it was written).
std::unique_ptr<TSecret> UnwrapContentKey(const TEncryptedHeader& header, const TDocPassword& password);

// Enciphers the bytes written through it into the output behind it, header first. Finish writes
// the final chunk; output never finished is no valid file.
class TEncryptingOutput final : public IDocWriteOutput {
public:
  TEncryptingOutput(IDocWriteOutput& output, const TDocPassword& password);
  TEncryptingOutput(const TEncryptingOutput&) = delete;
  TEncryptingOutput& operator=(const TEncryptingOutput&) = delete;
  ~TEncryptingOutput() override;

  void WriteBytes(const uint8_t* data, int32_t count) override;
  // Chunk borders are fixed by size, so a flush only hands on the chunks already complete.
  void FlushWriteBuffer() override;
  void UpdateSaveProgress(int32_t par) override { FOutput.UpdateSaveProgress(par); }
  void Finish();

private:
  void PushChunk(bool final);

  IDocWriteOutput& FOutput;
  std::unique_ptr<TSecret> FState;
  // Document text, which the document itself holds in ordinary memory: wiped, not guarded, so
  // that the writers' many small writes cost no change of page protection.
  std::vector<uint8_t> FPlain;
  int32_t FPlainLevel = 0;
  std::vector<uint8_t> FCipher;
  bool FFinished = false;
};

// The deciphered body of an encrypted file, read as a file of its own. Each chunk's tag is
// checked before any of its bytes is handed out; a chunk that fails throws TReaderError. Reads
// go forward; a read before the current chunk starts the stream again from the header.
class TDecryptingFile final : public IFile {
public:
  TDecryptingFile(IFile& source, const std::filesystem::path& name, const TEncryptedHeader& header,
                  std::unique_ptr<TSecret> contentKey);
  TDecryptingFile(const TDecryptingFile&) = delete;
  TDecryptingFile& operator=(const TDecryptingFile&) = delete;
  ~TDecryptingFile() override;

  int64_t Size() override { return FHeader.PlainSize; }
  int64_t ReadAt(int64_t position, void* buffer, int64_t count) override;

  // Pulls every chunk, checking all tags and the final mark, and starts again from the header;
  // false when any check fails or a read fails. progress is told the file offsets reached.
  bool CheckAll(const std::function<void(int64_t)>& progress);

private:
  void Restart();
  // Deciphers the next chunk into FPlain; false when it failed its check.
  bool PullChunk();

  IFile& FSource;
  std::filesystem::path FName;
  TEncryptedHeader FHeader;
  std::unique_ptr<TSecret> FKey;
  std::unique_ptr<TSecret> FState;
  std::vector<uint8_t> FPlain;  // wiped, as the writer's
  std::vector<uint8_t> FCipher;
  int64_t FChunkIndex = -1;  // the chunk in FPlain; -1 none
  int32_t FPlainLevel = 0;
  bool FIoError = false;
};

}  // namespace tessarin
