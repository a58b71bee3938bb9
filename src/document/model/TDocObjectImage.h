// TDocObjectImage.h — the picture of an embedded object: its data in a temporary file of its
// own, held open read-only, and the decoded picture while it is loaded. The pictures of an
// encrypted document never reach the disk: their file is a sealed memory-only file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/TBitmap32.h"

namespace tessarin {

class TDocObject;

namespace ImageKind {
enum : uint8_t { Metafile = 0, Png = 1, Jpeg = 2 };
}  // namespace ImageKind

// The header values of a metafile picture, filled and used by the RTF and DOC readers and
// writers.
struct TMetafileHeader {
  int32_t MappingMode = 8;
  int32_t ExtentX = 0;
  int32_t ExtentY = 0;
  int32_t Extra = 0;
  friend bool operator==(const TMetafileHeader&, const TMetafileHeader&) = default;
};

// Picture data never stays in memory for long: the file is the picture, and a decoded copy is
// made on demand and counted against the program-wide picture budget (PictureBudget.h) for as
// long as it exists. A new image is unloaded and has no file.
//
// Invariant: Unloaded() is true exactly when nothing is decoded, and then the budget holds
// nothing of this image.
class TDocObjectImage {
public:
  explicit TDocObjectImage(TDocObject* owner);
  TDocObjectImage(const TDocObjectImage&) = delete;
  TDocObjectImage& operator=(const TDocObjectImage&) = delete;
  // Unloads, closes the file and deletes it, adopted or not.
  ~TDocObjectImage();

  TDocObject* Owner() const { return FOwner; }
  void SetOwner(TDocObject* owner) { FOwner = owner; }

  uint8_t Kind() const { return FKind; }
  void SetKind(uint8_t kind) { FKind = kind; }
  bool IsWindowsMetafile() const { return FWindowsMetafile; }
  void SetWindowsMetafile(bool on) { FWindowsMetafile = on; }
  TMetafileHeader& MetafileHeader() { return FMetafileHeader; }
  const TMetafileHeader& MetafileHeader() const { return FMetafileHeader; }

  // The picture file: a copy of the source in a new temporary file, or the source itself while
  // the adopt flag is set (PictureBudget.h). Unloads first, and replaces and deletes any earlier
  // file. Throws TFileError when the copy cannot be made; a file that then cannot be opened
  // leaves the image without a handle, so that it never decodes.
  void AssignFile(const std::filesystem::path& source);
  // The same for picture data in memory, written to a new temporary file.
  //
  // While the owner object's document is in the encrypted format, both keep the data in a
  // memory-only file instead (never adopting a source file, which is deleted when adopted):
  // its FileName() is the descriptor's name under /proc/self/fd, which reads like any file
  // for as long as the image holds it. Throws TFileError when no such file can be made: the
  // data is then not written anywhere.
  void AssignFile(const uint8_t* data, size_t size);
  // Picture data of any supported format, told by its content: PNG, JPEG and metafiles are
  // kept as they are (kind and Windows-metafile flag set to match), BMP and GIF pictures
  // become PNG. Throws TPictureError for other data, TNotAvailable without a decoder for BMP
  // and GIF, TFileError as AssignFile.
  void AssignPicture(const uint8_t* data, size_t size);
  const std::filesystem::path& FileName() const { return FFileName; }
  bool HasFile() const { return FFile >= 0; }
  bool InMemory() const { return FInMemory; }
  // The whole file, read through the open handle; throws TFileError, or TPictureError for a
  // file beyond MaxPictureFileSize.
  std::vector<uint8_t> ReadFileData() const;

  bool Unloaded() const { return FUnloaded; }
  // true unloads, false decodes; nothing when the image is in that state already. Errors are
  // swallowed: a picture that cannot be decoded stays unloaded.
  void SetUnloaded(bool unloaded);
  // The memory of the decoded picture: a metafile's bytes, a raster picture's pixel rows.
  int32_t GetDecodedSize() const;
  int32_t DecodedSize() const { return FDecodedSize; }
  void SetDecodedSize(int32_t size) { FDecodedSize = size; }

  // Decoded raster picture (kinds 1 and 2), empty while unloaded.
  const TBitmap32& Bitmap() const { return FBitmap; }
  // Metafile bytes (kind 0), empty while unloaded; drawing plays them (MetafilePlayer.h).
  const std::vector<uint8_t>& MetafileData() const { return FMetafile; }

  // Distinct colours, exact up to 256; a larger result only says "more than 256"; a metafile
  // is counted as played at its object's pixel size. Decodes when needed and unloads again
  // when picture memory is then over the limit. 0 when the picture cannot be decoded.
  int32_t GetColorCount();
  int32_t ColorCount() const { return FColorCount; }

  // A PNG rendering of a metafile at its object's pixel size for exporters, made once; nothing
  // when the metafile cannot be decoded. Throws TNotAvailable without a picture coder.
  void MakePngData();
  const std::vector<uint8_t>& PngData() const { return FPngData; }

  // Drawing statistics, kept by drawing and read by the picture budget.
  int32_t UseCount() const { return FUseCount; }
  void SetUseCount(int32_t count) { FUseCount = count; }
  int32_t SameSizeCount() const { return FSameSizeCount; }
  int32_t LastWidth() const { return FLastWidth; }
  int32_t LastHeight() const { return FLastHeight; }

private:
  void CloseFile();
  void DeleteFile();
  void OpenFile();
  bool KeepsInMemory() const;
  void AssignMemoryFile(const uint8_t* data, size_t size);
  void Decode();
  void FreeDecoded();

  int32_t FColorCount = 0;
  uint8_t FKind = ImageKind::Metafile;
  TDocObject* FOwner;
  std::filesystem::path FFileName;
  int FFile = -1;
  int32_t FDecodedSize = 0;
  int32_t FCountedBytes = 0;  // what this image added to the budget's counter
  int32_t FUseCount = 0;
  int32_t FSameSizeCount = 0;
  int32_t FLastWidth = 0;
  int32_t FLastHeight = 0;
  std::vector<uint8_t> FMetafile;
  TMetafileHeader FMetafileHeader;
  std::vector<uint8_t> FPngData;
  TBitmap32 FBitmap;
  TBitmap32 FCacheBitmap;
  bool FCacheDimmed = false;
  bool FWindowsMetafile = false;
  bool FUnloaded = true;
  bool FInMemory = false;
};

// Picture files larger than this are not read (they are damaged or not pictures of a document).
constexpr int64_t MaxPictureFileSize = int64_t(1) << 28;

}  // namespace tessarin
