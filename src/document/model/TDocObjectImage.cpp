/*
 * Keeps one picture's bytes in a file and turns them into pixels or metafile bytes on demand. An
 * assignment unloads the old picture, puts the new bytes into a temporary, adopted or memory-only
 * file and keeps a handle for reading; SetUnloaded(false) later runs Decode, which reads through
 * that handle. Decode adds to the picture budget's count and FreeDecoded subtracts, with
 * FCountedBytes tying the two together. Where a new file is written, it is finished before the old
 * one is closed and deleted, so a failed copy leaves the old file in place.
 */
#include "document/model/TDocObjectImage.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <system_error>

#include "document/model/PictureBudget.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "foundation/Errors.h"
#include "foundation/TempFiles.h"
#include "document/layout/LineBreakingServices.h"
#include "document/pictures/ColorReduction.h"
#include "platform/IPictureDecoder.h"
#include "platform/MetafilePlayer.h"

namespace tessarin {

namespace fs = std::filesystem;

namespace {

// Closes a descriptor when the scope ends.
class TFd {
public:
  explicit TFd(int fd) : FFd(fd) {}
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  ~TFd() {
    if (FFd >= 0) ::close(FFd);
  }
  int Get() const { return FFd; }
  // The descriptor is the caller's from now on.
  void Release() { FFd = -1; }
  // Closes now and tells whether the data reached the file.
  bool Close() {
    // The member is cleared before the call, so the destructor cannot close the number a second
    // time, even after a failed close; by then another open may have been given the same number.
    const int fd = FFd;
    FFd = -1;
    return ::close(fd) == 0;
  }

private:
  int FFd;
};

// write may take fewer bytes than asked, so the loop moves on by what was taken: if 60 of 100
// bytes go out, data advances by 60 and 40 remain. An interrupted call is repeated; a result of 0
// counts as failure, since repeating it might not end.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= size_t(n);
  }
  return true;
}

// Writes into a file that MakeTempFileNameOfKind made for us alone.
void WriteTempFile(const fs::path& name, const uint8_t* data, size_t size) {
  // There is no O_CREAT, so the file must exist already, and O_NOFOLLOW makes the open fail when
  // the name is a symbolic link.
  TFd fd(::open(name.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC));
  if (fd.Get() < 0) throw TFileError(TFileError::Kind::Create, name);
  // The close is part of the check because some file systems report a failed write only there.
  if (!WriteAll(fd.Get(), data, size) || !fd.Close()) throw TFileError(TFileError::Kind::Write, name);
}

// Hands the source's bytes to the sink block by block; throws TFileError.
void ReadBlocks(const fs::path& source, const std::function<void(const uint8_t*, size_t)>& sink) {
  TFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.Get() < 0) throw TFileError(TFileError::Kind::Open, source);
  uint8_t buffer[65536];
  for (;;) {
    const ssize_t n = ::read(in.Get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw TFileError(TFileError::Kind::Read, source);
    if (n == 0) break;
    sink(buffer, size_t(n));
  }
}

// Blocks of at most 64 KiB pass through, so the whole picture is not held in memory. A throw from
// the lambda leaves through ReadBlocks, and both TFd objects close their descriptors on the way.
void CopyToTempFile(const fs::path& source, const fs::path& target) {
  TFd out(::open(target.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC));
  if (out.Get() < 0) throw TFileError(TFileError::Kind::Create, target);
  ReadBlocks(source, [&](const uint8_t* data, size_t size) {
    if (!WriteAll(out.Get(), data, size)) throw TFileError(TFileError::Kind::Write, target);
  });
  if (!out.Close()) throw TFileError(TFileError::Kind::Write, target);
}

// Removes a temporary file made for an assignment that then failed.
class TTempFileGuard {
public:
  explicit TTempFileGuard(fs::path name) : FName(std::move(name)) {}
  TTempFileGuard(const TTempFileGuard&) = delete;
  TTempFileGuard& operator=(const TTempFileGuard&) = delete;
  ~TTempFileGuard() {
    std::error_code ignored;
    // An empty name means the file is kept. The error code overload keeps the destructor from
    // throwing when the file cannot be removed.
    if (!FName.empty()) fs::remove(FName, ignored);
  }
  void Keep() { FName.clear(); }

private:
  fs::path FName;
};

// Reads little-endian whatever the machine's own order: the bytes 58 02 00 00 (hex) give 600. Each
// byte is widened before its shift, since shifting p[3] by 24 as a plain int could run into the
// sign bit.
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// A metafile is kept as its bytes and played whenever it is drawn; its header is checked so
// that a damaged one stays unloaded.
std::vector<uint8_t> CheckedMetafile(std::vector<uint8_t> data) {
  switch (SniffPictureFormat(data.data(), data.size())) {
    case TPictureFormat::Emf: {
      // nBytes, the length of the whole metafile, follows the signature and version.
      constexpr size_t MinHeaderSize = 88;
      // Data shorter than the header gives 0, which the next line turns down, so the field is not
      // read past the end. Of 1000 bytes with a stated length of 900 the first 900 are kept; a
      // stated length of 1200 throws.
      const uint32_t length = data.size() >= MinHeaderSize ? U32(data.data() + 48) : 0;
      if (length < MinHeaderSize || length > data.size()) throw TPictureError("damaged enhanced metafile");
      data.resize(length);
      ReadMetafileInfo(data.data(), data.size());
      return data;
    }
    case TPictureFormat::Wmf:
      ReadMetafileInfo(data.data(), data.size());
      return data;
    default:
      throw TPictureError("not a metafile");
  }
}

// A metafile's pixels at its object's size, or at its own size without an object.
TBitmap32 PlayedMetafile(const std::vector<uint8_t>& metafile, const TDocObject* owner) {
  int32_t width = 0, height = 0;
  if (owner) {
    // Each side is at least 1, because 0 by 0 asks for the metafile's own size, which an object
    // shrunk to nothing would otherwise get.
    const TPixelSize size = owner->GetPixelSize();
    width = std::max(1, size.Width);
    height = std::max(1, size.Height);
  }
  return MetafileToBitmap(metafile.data(), metafile.size(), width, height, LineBreakingServices().Measurer);
}

}  // namespace

TDocObjectImage::TDocObjectImage(TDocObject* owner) : FOwner(owner) {}

TDocObjectImage::~TDocObjectImage() {
  FreeDecoded();
  CloseFile();
  DeleteFile();
}

void TDocObjectImage::CloseFile() {
  if (FFile >= 0) ::close(FFile);
  FFile = -1;
}

void TDocObjectImage::DeleteFile() {
  std::error_code ignored;
  // A memory-only file has no directory entry to remove; its name merely leads to the descriptor.
  if (!FFileName.empty() && !FInMemory) fs::remove(FFileName, ignored);
  FFileName.clear();
  FInMemory = false;
}

// Asked at each assignment: a later change of the document's format does not move data that is
// already stored. Without an owner or a document the answer is no.
bool TDocObjectImage::KeepsInMemory() const {
  return FOwner && FOwner->Owner() && FOwner->Owner()->Format() == TDocFormat::Encrypted;
}

void TDocObjectImage::AssignMemoryFile(const uint8_t* data, size_t size) {
  const fs::path name = "picture";
  TFd fd(::memfd_create(name.c_str(), MFD_CLOEXEC | MFD_ALLOW_SEALING));
  if (fd.Get() < 0) throw TFileError(TFileError::Kind::Create, name);
  if (!WriteAll(fd.Get(), data, size)) throw TFileError(TFileError::Kind::Write, name);
  // Sealed, the data is as fixed as a file held open read-only.
  ::fcntl(fd.Get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
  // The old file goes only now that the new data is complete; a throw further up leaves it and its
  // handle as they were.
  CloseFile();
  DeleteFile();
  FFile = fd.Get();
  // Without this the local TFd would close the descriptor just stored in FFile when the function
  // ends.
  fd.Release();
  FFileName = "/proc/self/fd/" + std::to_string(FFile);
  FInMemory = true;
}

void TDocObjectImage::OpenFile() {
  // A file that cannot be opened leaves no handle; the picture then never decodes.
  FFile = ::open(FFileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (FFile >= 0) ::posix_fadvise(FFile, 0, 0, POSIX_FADV_SEQUENTIAL);
}

void TDocObjectImage::AssignFile(const fs::path& source) {
  // Unloading comes before the file changes, so that decoded data of the old picture cannot pass
  // for the new one's. The colour count and the PNG rendering describe the old picture too and go
  // with it.
  SetUnloaded(true);
  FColorCount = 0;
  FPngData.clear();
  if (KeepsInMemory()) {
    std::vector<uint8_t> data;
    ReadBlocks(source, [&](const uint8_t* block, size_t size) {
      if (int64_t(data.size() + size) > MaxPictureFileSize) throw TPictureError("picture file too large");
      data.insert(data.end(), block, block + size);
    });
    AssignMemoryFile(data.data(), data.size());
    std::error_code ignored;
    if (PictureBudget().AdoptFiles() && source != FFileName) fs::remove(source, ignored);
    return;
  }
  if (PictureBudget().AdoptFiles()) {
    CloseFile();
    // An image given its own present file keeps it; deleting here would remove the very file that
    // is opened below.
    if (source != FFileName) DeleteFile();
    FFileName = source;
  } else {
    const fs::path name = MakeTempFileNameOfKind(0);
    TTempFileGuard guard(name);
    CopyToTempFile(source, name);
    guard.Keep();
    CloseFile();
    DeleteFile();
    FFileName = name;
  }
  OpenFile();
}

void TDocObjectImage::AssignFile(const uint8_t* data, size_t size) {
  SetUnloaded(true);
  FColorCount = 0;
  FPngData.clear();
  if (KeepsInMemory()) {
    AssignMemoryFile(data, size);
    return;
  }
  const fs::path name = MakeTempFileNameOfKind(0);
  TTempFileGuard guard(name);
  WriteTempFile(name, data, size);
  guard.Keep();
  CloseFile();
  DeleteFile();
  FFileName = name;
  OpenFile();
}

void TDocObjectImage::AssignPicture(const uint8_t* data, size_t size) {
  const TPictureFormat format = SniffPictureFormat(data, size);
  switch (format) {
    case TPictureFormat::Png:
    case TPictureFormat::Jpeg:
    case TPictureFormat::Emf:
    case TPictureFormat::Wmf:
      // The kind is set after the assignment, so a throw leaves it as it was. Decode refuses a
      // file whose content does not match the kind, so the two must change together.
      AssignFile(data, size);
      FKind = format == TPictureFormat::Png ? ImageKind::Png
              : format == TPictureFormat::Jpeg ? ImageKind::Jpeg
                                               : ImageKind::Metafile;
      FWindowsMetafile = format == TPictureFormat::Wmf;
      return;
    case TPictureFormat::Bmp:
    case TPictureFormat::Gif: {
      // Documents keep raster pictures as PNG or JPEG only.
      IPictureDecoder* decoder = InstalledPictureDecoder();
      if (decoder == nullptr) throw TNotAvailable("Decoding pictures");
      // Decoding and encoding run before AssignFile, so data that makes either throw leaves the
      // present picture untouched.
      const std::vector<uint8_t> png = ReducedPng(decoder->Decode(data, size), *decoder);
      AssignFile(png.data(), png.size());
      FKind = ImageKind::Png;
      FWindowsMetafile = false;
      return;
    }
    default:
      throw TPictureError("not a picture of a supported kind");
  }
}

std::vector<uint8_t> TDocObjectImage::ReadFileData() const {
  if (FFile < 0) throw TFileError(TFileError::Kind::Open, FFileName);
  struct stat info{};
  if (::fstat(FFile, &info) != 0) throw TFileError(TFileError::Kind::Read, FFileName);
  if (info.st_size > MaxPictureFileSize) throw TPictureError("picture file too large");
  std::vector<uint8_t> data(size_t(info.st_size));
  size_t done = 0;
  while (done < data.size()) {
    // Reading at explicit offsets does not depend on the descriptor's position, which stands at
    // the end of a memory-only file after it was written, and lets the file be read again and
    // again.
    const ssize_t n = ::pread(FFile, data.data() + done, data.size() - done, off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw TFileError(TFileError::Kind::Read, FFileName);
    if (n == 0) break;  // the file shrank since; what is there is all there is
    done += size_t(n);
  }
  data.resize(done);
  return data;
}

void TDocObjectImage::SetUnloaded(bool unloaded) {
  // Returning here when nothing changes also keeps one picture from being added to the budget
  // twice.
  if (unloaded == FUnloaded) return;
  if (unloaded) {
    FreeDecoded();
    return;
  }
  try {
    Decode();
  } catch (const std::exception&) {
    // Damaged, missing or unsupported: the picture stays unloaded and draws as nothing.
    FreeDecoded();
  }
}

void TDocObjectImage::Decode() {
  std::vector<uint8_t> data = ReadFileData();
  if (FKind == ImageKind::Metafile) {
    FMetafile = CheckedMetafile(std::move(data));
  } else {
    const TPictureFormat expected = FKind == ImageKind::Png ? TPictureFormat::Png : TPictureFormat::Jpeg;
    if (SniffPictureFormat(data.data(), data.size()) != expected) throw TPictureError("picture of another kind");
    IPictureDecoder* decoder = InstalledPictureDecoder();
    if (decoder == nullptr) throw TNotAvailable("Decoding pictures");
    FBitmap = decoder->Decode(data.data(), data.size());
    // Checks the decoder's numbers against each other before they are used: 100 by 50 pixels need
    // a stride of at least 400 and, at that stride, 20000 bytes. A throw leaves FBitmap filled,
    // and SetUnloaded then clears it through FreeDecoded.
    if (FBitmap.Empty() || !PictureSizeAllowed(FBitmap.Width, FBitmap.Height) || FBitmap.Stride < FBitmap.Width * 4 ||
        FBitmap.Pixels.size() < size_t(FBitmap.Stride) * size_t(FBitmap.Height))
      throw TPictureError("damaged picture");
  }
  // This has to come first, as GetDecodedSize answers 0 while the flag is set. The amount added is
  // kept apart from FDecodedSize, which SetDecodedSize can overwrite, so that FreeDecoded
  // subtracts exactly what was added.
  FUnloaded = false;
  FDecodedSize = GetDecodedSize();
  FCountedBytes = FDecodedSize;
  PictureBudget().AddDecoded(FCountedBytes);
}

void TDocObjectImage::FreeDecoded() {
  FMetafile = {};
  FPngData = {};
  FBitmap = {};
  FCacheBitmap = {};
  FCacheDimmed = false;
  // For an image already unloaded the count is 0, so a repeated call, as from the destructor,
  // takes nothing off the budget.
  PictureBudget().SubtractDecoded(FCountedBytes);
  FCountedBytes = 0;
  FUnloaded = true;
}

int32_t TDocObjectImage::GetDecodedSize() const {
  if (FUnloaded) return 0;
  // Both sizes are bounded by the picture limits, far below 2 GiB.
  if (FKind == ImageKind::Metafile) return int32_t(FMetafile.size());
  return FBitmap.Stride * FBitmap.Height;
}

int32_t TDocObjectImage::GetColorCount() {
  // 0 also means not counted yet, so a picture that could not be decoded is tried again at the
  // next call.
  if (FColorCount != 0) return FColorCount;
  SetUnloaded(false);
  if (FUnloaded) return 0;
  TBitmap32 played;
  if (FKind == ImageKind::Metafile) {
    try {
      played = PlayedMetafile(FMetafile, FOwner);
    } catch (const TPictureError&) {
      return 0;
    }
  }
  // Refers to FBitmap without copying it, so it must not be read after the unloading below.
  const TBitmap32& picture = FKind == ImageKind::Metafile ? played : FBitmap;
  std::vector<uint32_t> colors;
  if (!picture.Empty()) CollectBitmapColors(DibFromBitmap32(picture), colors);
  FColorCount = int32_t(colors.size());
  if (PictureBudget().OverLimit()) SetUnloaded(true);
  return FColorCount;
}

void TDocObjectImage::MakePngData() {
  if (FKind != ImageKind::Metafile || !FPngData.empty()) return;
  IPictureDecoder* coder = InstalledPictureDecoder();
  if (coder == nullptr) throw TNotAvailable("Encoding pictures");
  SetUnloaded(false);
  if (FUnloaded) return;
  // The rendering lasts no longer than the loaded metafile: FreeDecoded drops both, and a later
  // call makes it anew.
  FPngData = coder->EncodePng(PlayedMetafile(FMetafile, FOwner));
}

}  // namespace tessarin
