/*
 * Turns a 32-bit bitmap into the bytes of a picture file, through libjpeg for JPEG and Qt's image
 * writers for BMP, GIF and TIFF. Those paths first check that the pixel buffer covers the stated
 * size, and all but TIFF then flatten transparency onto white. PNG is handed on to EncodePng.
 * Failures reach the caller as TPictureError; libjpeg's fatal errors are first carried out of the
 * library by a long jump and thrown only after its memory is released.
 */
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include "platform/qt/QtPictureDecoder.h"

namespace tessarin {

namespace {

// Stride counts bytes and may include padding: a picture 100 pixels wide needs at least 400 per
// row. The product is taken in size_t so that a large stride and height do not overflow 32 bits.
void CheckBitmap(const TBitmap32& bitmap) {
  if (bitmap.Empty() || bitmap.Stride < bitmap.Width * 4 ||
      bitmap.Pixels.size() < size_t(bitmap.Stride) * size_t(bitmap.Height))
    throw TPictureError("no picture to write");
}

// The colour a pixel shows on a white page, opaque.
uint32_t OnWhite(uint32_t argb) {
  const uint32_t a = argb >> 24;
  if (a == 0xFF) return argb;
  // Adding 127 rounds to nearest. Black at alpha 128 gives (0 + 255 * 127 + 127) / 255 = 127, so
  // 0x80000000 becomes 0xFF7F7F7F; a fully transparent pixel becomes white whatever its colour.
  auto blend = [a](uint32_t c) { return (c * a + 255 * (255 - a) + 127) / 255; };
  return 0xFF000000u | blend(argb >> 16 & 0xFF) << 16 | blend(argb >> 8 & 0xFF) << 8 | blend(argb & 0xFF);
}

// The bitmap as it shows on white, for the formats without transparency.
QImage OpaqueImage(const TBitmap32& bitmap) {
  QImage image(bitmap.Width, bitmap.Height, QImage::Format_RGB32);
  if (image.isNull()) throw TPictureError("out of memory for the picture");
  for (int32_t y = 0; y < bitmap.Height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
    for (int32_t x = 0; x < bitmap.Width; ++x)
      row[x] = bitmap.Opaque ? bitmap.Pixel(x, y) | 0xFF000000u : OnWhite(bitmap.Pixel(x, y));
  }
  return image;
}

std::vector<uint8_t> WriteWithQt(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (!writer.write(image)) throw TPictureError(std::string("the ") + format + " picture could not be written");
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// GIF and TIFF depend on the installed Qt plugins, so the answer is looked up at run time.
bool QtWrites(const char* format) { return QImageWriter::supportedImageFormats().contains(QByteArray(format)); }

// As with reading: a fatal libjpeg error jumps back to the phase function that armed the jump,
// which keeps everything it holds in the job.
struct TJpegWriteJob {
  jpeg_compress_struct Info;
  jpeg_error_mgr Error;
  std::jmp_buf Jump;
  // Tells EncodeJpeg whether there is a compressor to destroy after a failure.
  bool Created = false;
  unsigned char* Output = nullptr;
  unsigned long OutputSize = 0;
};

// libjpeg requires that this handler never returns; its default one would end the process.
[[noreturn]] void JpegWriteErrorExit(j_common_ptr info) {
  auto* job = static_cast<TJpegWriteJob*>(info->client_data);
  std::longjmp(job->Jump, 1);
}

// A jump skips C++ destructors, so this function keeps no local that owns anything: the image
// belongs to the caller and the row buffer to libjpeg's pool.
bool JpegCompress(TJpegWriteJob* job, const QImage* image, int quality) {
  if (setjmp(job->Jump)) return false;
  jpeg_create_compress(&job->Info);
  job->Created = true;
  job->Info.client_data = job;
  // libjpeg allocates the output with malloc and enlarges it as needed; the caller must free it,
  // since destroying the compressor does not.
  jpeg_mem_dest(&job->Info, &job->Output, &job->OutputSize);
  job->Info.image_width = JDIMENSION(image->width());
  job->Info.image_height = JDIMENSION(image->height());
  job->Info.input_components = 3;
  job->Info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&job->Info);
  jpeg_set_quality(&job->Info, quality, TRUE);
  jpeg_start_compress(&job->Info, TRUE);
  JSAMPARRAY row = (*job->Info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&job->Info), JPOOL_IMAGE,
                                                  JDIMENSION(image->width() * 3), 1);
  while (job->Info.next_scanline < job->Info.image_height) {
    // Each 32-bit pixel is unpacked to three bytes in red, green, blue order by shifts, which
    // works for either byte order; 0xFF102030 becomes 10 20 30. next_scanline is advanced by
    // jpeg_write_scanlines, which is what ends the loop.
    const auto* in = reinterpret_cast<const uint32_t*>(image->constScanLine(int(job->Info.next_scanline)));
    uint8_t* out = row[0];
    for (int x = 0; x < image->width(); ++x) {
      *out++ = uint8_t(in[x] >> 16);
      *out++ = uint8_t(in[x] >> 8);
      *out++ = uint8_t(in[x]);
    }
    jpeg_write_scanlines(&job->Info, row, 1);
  }
  jpeg_finish_compress(&job->Info);
  return true;
}

}  // namespace

std::vector<uint8_t> EncodeJpeg(const TBitmap32& bitmap, int quality) {
  CheckBitmap(bitmap);
  const QImage image = OpaqueImage(bitmap);
  TJpegWriteJob job{};
  // jpeg_std_error fills in the whole handler table, so the exit is replaced after it, and both
  // come before the compressor is created, which can already fail.
  job.Info.err = jpeg_std_error(&job.Error);
  job.Error.error_exit = JpegWriteErrorExit;
  const bool done = JpegCompress(&job, &image, quality);
  if (job.Created) jpeg_destroy_compress(&job.Info);
  std::vector<uint8_t> data;
  // The size is final only after jpeg_finish_compress, so output of a failed run is dropped. The
  // exception waits until both the compressor and the buffer are released.
  if (done && job.Output) data.assign(job.Output, job.Output + job.OutputSize);
  std::free(job.Output);
  if (!done) throw TPictureError("the JPEG picture could not be written");
  return data;
}

bool TQtPictureDecoder::CanEncode(TPictureFormat format) {
  switch (format) {
    case TPictureFormat::Png:
    case TPictureFormat::Bmp:
    case TPictureFormat::Jpeg: return true;
    case TPictureFormat::Gif: return QtWrites("gif");
    case TPictureFormat::Tiff: return QtWrites("tiff");
    default: return false;
  }
}

std::vector<uint8_t> TQtPictureDecoder::Encode(const TBitmap32& bitmap, TPictureFormat format) {
  if (!CanEncode(format)) throw TPictureError("no writer for pictures of this kind");
  switch (format) {
    case TPictureFormat::Jpeg: return EncodeJpeg(bitmap);
    case TPictureFormat::Bmp: CheckBitmap(bitmap); return WriteWithQt(OpaqueImage(bitmap), "bmp");
    case TPictureFormat::Gif: CheckBitmap(bitmap); return WriteWithQt(OpaqueImage(bitmap), "gif");
    case TPictureFormat::Tiff: {
      CheckBitmap(bitmap);
      // This image borrows the bitmap's pixels without copying, so it must not outlive the bitmap.
      // Transparency is kept here; for an opaque bitmap, RGB32 makes Qt ignore the alpha byte.
      const QImage image(bitmap.Pixels.data(), bitmap.Width, bitmap.Height, bitmap.Stride,
                         bitmap.Opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
      return WriteWithQt(image, "tiff");
    }
    default: return EncodePng(bitmap);
  }
}

}  // namespace tessarin
