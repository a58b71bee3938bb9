#include "platform/qt/QtPictureDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>

#include <jpeglib.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

namespace tessarin {

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return; it jumps back to
// the phase function below that armed the jump. Every phase function keeps its state in the
// job (addressed through a pointer), so nothing it holds is clobbered by the jump, and no C++
// object lives in the frames that the jump crosses.
struct TJpegErrorManager {
  jpeg_error_mgr Base;
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
};

// A progressive JPEG may carry any number of scans, each a full pass over the coefficients;
// real pictures have about ten.
constexpr int MaxJpegScans = 1000;

struct TJpegJob {
  jpeg_decompress_struct Info;
  TJpegErrorManager Error;
  jpeg_progress_mgr Progress;
  bool Created = false;
  bool Cmyk = false;
  uint8_t* Pixels = nullptr;  // the output bitmap's rows, allocated between the phases
  size_t Stride = 0;
};

[[noreturn]] void JpegErrorExit(j_common_ptr info) {
  auto* error = reinterpret_cast<TJpegErrorManager*>(info->err);
  (*info->err->format_message)(info, error->Message);
  std::longjmp(error->Jump, 1);
}

// Warnings (corrupt data that libjpeg works around) are not shown to anyone.
void JpegOutputMessage(j_common_ptr) {}

void JpegProgress(j_common_ptr info) {
  if (!info->is_decompressor) return;
  auto* d = reinterpret_cast<j_decompress_ptr>(info);
  if (d->input_scan_number > MaxJpegScans) {
    auto* error = reinterpret_cast<TJpegErrorManager*>(info->err);
    std::snprintf(error->Message, sizeof error->Message, "too many scans");
    std::longjmp(error->Jump, 1);
  }
}

// Reads the header and chooses the output colours; false with Error.Message set on failure.
bool JpegStart(TJpegJob* job, const uint8_t* data, size_t size) {
  if (setjmp(job->Error.Jump)) return false;
  jpeg_create_decompress(&job->Info);
  job->Created = true;
  // Creating the decompressor clears every field but the error manager.
  job->Info.progress = &job->Progress;
  // Progressive pictures keep all their coefficients; within the size limits this bounds them.
  job->Info.mem->max_memory_to_use = 512L << 20;
  jpeg_mem_src(&job->Info, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(&job->Info, TRUE) != JPEG_HEADER_OK) {
    std::snprintf(job->Error.Message, sizeof job->Error.Message, "no picture in the JPEG data");
    return false;
  }
  if (!PictureSizeAllowed(job->Info.image_width, job->Info.image_height)) {
    std::snprintf(job->Error.Message, sizeof job->Error.Message, "JPEG picture too large");
    return false;
  }
  job->Cmyk = job->Info.jpeg_color_space == JCS_CMYK || job->Info.jpeg_color_space == JCS_YCCK;
  job->Info.out_color_space = job->Cmyk ? JCS_CMYK : JCS_RGB;
  return true;
}

bool JpegReadPixels(TJpegJob* job) {
  if (setjmp(job->Error.Jump)) return false;
  jpeg_start_decompress(&job->Info);
  const size_t width = job->Info.output_width;
  const int components = job->Info.output_components;
  if (job->Info.output_width != job->Info.image_width || job->Info.output_height != job->Info.image_height ||
      components != (job->Cmyk ? 4 : 3)) {
    std::snprintf(job->Error.Message, sizeof job->Error.Message, "unexpected JPEG output");
    return false;
  }
  JSAMPARRAY row = (*job->Info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&job->Info), JPOOL_IMAGE,
                                                  JDIMENSION(width * size_t(components)), 1);
  // Adobe writes CMYK inverted; a file without its marker is taken as plain CMYK.
  const bool inverted = job->Info.saw_Adobe_marker;
  while (job->Info.output_scanline < job->Info.output_height) {
    const size_t y = job->Info.output_scanline;
    if (jpeg_read_scanlines(&job->Info, row, 1) != 1) {
      std::snprintf(job->Error.Message, sizeof job->Error.Message, "JPEG data cut short");
      return false;
    }
    uint8_t* out = job->Pixels + y * job->Stride;
    const uint8_t* in = row[0];
    for (size_t x = 0; x < width; ++x) {
      uint32_t r, g, b;
      if (job->Cmyk) {
        uint32_t c = in[0], m = in[1], ye = in[2], k = in[3];
        if (!inverted) c = 255 - c, m = 255 - m, ye = 255 - ye, k = 255 - k;
        r = c * k / 255, g = m * k / 255, b = ye * k / 255;
        in += 4;
      } else {
        r = in[0], g = in[1], b = in[2];
        in += 3;
      }
      const uint32_t pixel = 0xFF000000u | r << 16 | g << 8 | b;
      std::memcpy(out + x * 4, &pixel, 4);
    }
  }
  jpeg_finish_decompress(&job->Info);
  return true;
}

class TJpegJobGuard {
public:
  explicit TJpegJobGuard(TJpegJob& job) : FJob(job) {}
  TJpegJobGuard(const TJpegJobGuard&) = delete;
  TJpegJobGuard& operator=(const TJpegJobGuard&) = delete;
  ~TJpegJobGuard() {
    if (FJob.Created) jpeg_destroy_decompress(&FJob.Info);
  }

private:
  TJpegJob& FJob;
};

TBitmap32 FromImage(const QImage& source) {
  if (!PictureSizeAllowed(source.width(), source.height())) throw TPictureError("picture too large");
  const QImage image = source.convertToFormat(QImage::Format_ARGB32);
  if (image.isNull()) throw TPictureError("out of memory for the picture");
  TBitmap32 bitmap = TBitmap32::Make(image.width(), image.height());
  for (int32_t y = 0; y < bitmap.Height; ++y)
    std::memcpy(bitmap.Pixels.data() + size_t(y) * size_t(bitmap.Stride), image.constScanLine(y), size_t(bitmap.Stride));
  return bitmap;
}

TBitmap32 DecodeWithQt(const uint8_t* data, size_t size, const char* format) {
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  reader.setDecideFormatFromContent(false);
  // The header's size is checked before any pixel is allocated.
  const QSize declared = reader.size();
  if (!declared.isValid()) throw TPictureError(std::string("damaged ") + format + " picture");
  if (!PictureSizeAllowed(declared.width(), declared.height()))
    throw TPictureError(std::string(format) + " picture too large");
  QImage image;
  if (!reader.read(&image) || image.isNull())
    throw TPictureError(std::string("damaged ") + format + " picture: " + reader.errorString().toStdString());
  return FromImage(image);
}

}  // namespace

TBitmap32 DecodeJpeg(const uint8_t* data, size_t size) {
  if (size > std::numeric_limits<unsigned long>::max()) throw TPictureError("JPEG data too large");
  TJpegJob job{};
  job.Info.err = jpeg_std_error(&job.Error.Base);
  job.Error.Base.error_exit = JpegErrorExit;
  job.Error.Base.output_message = JpegOutputMessage;
  job.Progress.progress_monitor = JpegProgress;
  TJpegJobGuard guard(job);
  if (!JpegStart(&job, data, size)) throw TPictureError(std::string("damaged JPEG picture: ") + job.Error.Message);
  TBitmap32 bitmap = TBitmap32::Make(int32_t(job.Info.image_width), int32_t(job.Info.image_height));
  job.Pixels = bitmap.Pixels.data();
  job.Stride = size_t(bitmap.Stride);
  if (!JpegReadPixels(&job)) throw TPictureError(std::string("damaged JPEG picture: ") + job.Error.Message);
  return bitmap;
}

TBitmap32 TQtPictureDecoder::Decode(const uint8_t* data, size_t size) {
  switch (SniffPictureFormat(data, size)) {
    case TPictureFormat::Jpeg:
      return DecodeJpeg(data, size);
    case TPictureFormat::Png:
      return DecodeWithQt(data, size, "png");
    case TPictureFormat::Bmp:
      return DecodeWithQt(data, size, "bmp");
    case TPictureFormat::Gif:
      return DecodeWithQt(data, size, "gif");
    default:
      throw TPictureError("not a PNG, JPEG, BMP or GIF picture");
  }
}

std::vector<uint8_t> TQtPictureDecoder::EncodePng(const TBitmap32& bitmap) {
  if (bitmap.Empty() || bitmap.Stride < bitmap.Width * 4 ||
      bitmap.Pixels.size() < size_t(bitmap.Stride) * size_t(bitmap.Height))
    throw TPictureError("no picture to write");
  bool opaque = true;
  for (int32_t y = 0; y < bitmap.Height && opaque; ++y)
    for (int32_t x = 0; x < bitmap.Width && opaque; ++x) opaque = (bitmap.Pixel(x, y) >> 24) == 0xFF;
  // An opaque picture is written without its alpha channel, as 24-bit colour.
  const QImage image(bitmap.Pixels.data(), bitmap.Width, bitmap.Height, bitmap.Stride,
                     opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (!writer.write(image)) throw TPictureError("the PNG picture could not be written");
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace tessarin
