#include "platform/pdf/PdfFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

namespace tessarin {

namespace {

// Bytes gathered before they go to the system in one write.
constexpr size_t PdfFlushSize = 1 << 18;

// The mode a newly created file gets from the user's mask, as open() would give it.
mode_t PdfNewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

// Deflates each stream whole, in one call, with ISA-L: a printout's content streams took a
// third of its time or more through zlib, which deflates the same data several times slower.
// What it writes is a zlib stream, as FlateDecode wants.
class TPdfDeflater {
  static_assert(PdfDeflateLevel == 1, "the level buffer is sized for ISA-L's first level");

public:
  TPdfDeflater() : FLevelBuffer(std::make_unique_for_overwrite<uint8_t[]>(ISAL_DEF_LVL1_DEFAULT)) {}

  // False when the library refuses.
  bool Deflate(std::string_view data, std::string& out) {
    if (data.size() > std::numeric_limits<uint32_t>::max() / 2) return false;
    // Data that does not shrink goes into stored blocks: five bytes for each 64 KB, the block
    // header ISA-L may write first and the zlib wrapping.
    size_t bound = data.size() + 5 * (data.size() / 65535 + 1) + ISAL_DEF_MAX_HDR_SIZE + 16;
    for (int attempt = 0; attempt < 2; ++attempt, bound = 2 * bound + 4096) {
      if (out.size() < bound) out.resize(bound);
      isal_zstream& z = FStream;
      isal_deflate_stateless_init(&z);
      z.level = PdfDeflateLevel;
      z.level_buf = FLevelBuffer.get();
      z.level_buf_size = ISAL_DEF_LVL1_DEFAULT;
      z.gzip_flag = IGZIP_ZLIB;
      z.end_of_stream = 1;
      z.flush = NO_FLUSH;
      z.next_in = reinterpret_cast<uint8_t*>(const_cast<char*>(data.data()));
      z.avail_in = uint32_t(data.size());
      z.next_out = reinterpret_cast<uint8_t*>(out.data());
      z.avail_out = uint32_t(std::min<size_t>(out.size(), std::numeric_limits<uint32_t>::max()));
      const int result = isal_deflate_stateless(&z);
      if (result == COMP_OK) {
        out.resize(z.total_out);
        return true;
      }
      if (result != STATELESS_OVERFLOW) return false;
    }
    return false;
  }

private:
  isal_zstream FStream{};
  std::unique_ptr<uint8_t[]> FLevelBuffer;  // the level's hash tables and tokens
};

namespace {

// Deflates data into out with a compressor made once and used again for each stream.
bool PdfDeflateInto(std::unique_ptr<TPdfDeflater>& deflater, std::string_view data, std::string& out) {
  if (!deflater) deflater = std::make_unique<TPdfDeflater>();
  return deflater->Deflate(data, out);
}

}  // namespace

// Streams deflated beside the thread that draws, a batch at a time: the drawing of pages and
// the deflating of the ones before overlap, and the file still takes them in order. A batch of
// pages, not each page, crosses over: waking a thread costs about as much as deflating a line.
class TPdfDeflateThread {
public:
  TPdfDeflateThread() : FThread([this] { Run(); }) {}
  TPdfDeflateThread(const TPdfDeflateThread&) = delete;
  TPdfDeflateThread& operator=(const TPdfDeflateThread&) = delete;
  ~TPdfDeflateThread() {
    {
      const std::lock_guard<std::mutex> lock(FMutex);
      FQuit = true;
    }
    FWake.notify_all();
    FThread.join();
  }

  // Hands a batch over; the last one must have been taken.
  void Start(std::vector<std::string>& inputs) {
    {
      const std::lock_guard<std::mutex> lock(FMutex);
      FInputs.swap(inputs);
      FHasJob = true;
      FBusy = true;
    }
    FWake.notify_one();
  }

  // Waits for the batch handed over last: its streams deflated, in order, and its inputs
  // emptied for reuse. False when the deflater refused one.
  bool Take(std::vector<std::string>& deflated, std::vector<std::string>& spent) {
    std::unique_lock<std::mutex> lock(FMutex);
    FWake.wait(lock, [this] { return !FBusy; });
    deflated.swap(FOutputs);
    spent.swap(FInputs);
    return FOk;
  }

private:
  void Run() {
    std::unique_lock<std::mutex> lock(FMutex);
    for (;;) {
      FWake.wait(lock, [this] { return FQuit || FHasJob; });
      if (FQuit) return;
      FHasJob = false;
      std::vector<std::string> inputs, outputs;
      inputs.swap(FInputs);
      outputs.swap(FOutputs);
      lock.unlock();
      outputs.resize(inputs.size());
      bool ok = true;
      for (size_t k = 0; k < inputs.size(); ++k) {
        ok = ok && PdfDeflateInto(FDeflater, inputs[k], outputs[k]);
        inputs[k].clear();
      }
      lock.lock();
      FOutputs.swap(outputs);
      FInputs.swap(inputs);
      FOk = ok;
      FBusy = false;
      FWake.notify_one();
    }
  }

  std::mutex FMutex;
  std::condition_variable FWake;
  std::vector<std::string> FInputs;   // the batch; emptied strings once deflated
  std::vector<std::string> FOutputs;  // its streams deflated
  std::unique_ptr<TPdfDeflater> FDeflater;  // the thread's alone
  bool FHasJob = false;  // handed over, not yet taken up by the thread
  bool FBusy = false;    // handed over, not yet deflated
  bool FOk = true;
  bool FQuit = false;
  std::thread FThread;  // last: it starts running once everything else is made
};

TPdfFile::TPdfFile(std::filesystem::path target) : FTarget(std::move(target)) {
  const std::filesystem::path folder = FTarget.has_parent_path() ? FTarget.parent_path() : ".";
  std::string pattern = (folder / ("." + FTarget.filename().string() + ".XXXXXX")).string();
  FHandle = ::mkstemp(pattern.data());
  if (FHandle < 0) throw TPdfWriteError("cannot create " + pattern + ": " + std::strerror(errno));
  FTemporary = pattern;
  // Keep the mode the file had, or give the one a new file gets; mkstemp's is private.
  struct stat old {};
  ::fchmod(FHandle, ::stat(FTarget.c_str(), &old) == 0 ? (old.st_mode & 07777) : PdfNewFileMode());
  FOffsets.push_back(0);  // object 0 heads the free list
  FBuffer.reserve(PdfFlushSize + (1 << 16));
  Write("%PDF-1.6\n%\xE2\xE3\xCF\xD3\n");
}

TPdfFile::~TPdfFile() {
  if (FHandle >= 0) ::close(FHandle);
  if (!FCommitted && !FTemporary.empty()) ::unlink(FTemporary.c_str());
}

void TPdfFile::Fail(const std::string& what) {
  const std::string reason = std::strerror(errno);
  if (FHandle >= 0) ::close(FHandle);
  FHandle = -1;
  throw TPdfWriteError(what + ": " + reason);
}

void TPdfFile::Flush() {
  if (FHandle < 0) throw TPdfWriteError("the file is closed");
  size_t done = 0;
  while (done < FBuffer.size()) {
    const ssize_t n = ::write(FHandle, FBuffer.data() + done, FBuffer.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      Fail("cannot write " + FTemporary.string());
    }
    done += size_t(n);
  }
  FFlushed += FBuffer.size();
  FBuffer.clear();
}

void TPdfFile::Write(std::string_view text) {
  FBuffer.append(text);
  if (FBuffer.size() >= PdfFlushSize) Flush();
}

int32_t TPdfFile::Reserve() {
  FOffsets.push_back(0);
  return int32_t(FOffsets.size() - 1);
}

void TPdfFile::BeginObject(int32_t number) {
  WritePending();
  PlaceObject(number);
}

void TPdfFile::PlaceObject(int32_t number) {
  FOffsets.at(size_t(number)) = FFlushed + FBuffer.size();
  AppendPdfInt(FBuffer, number);
  FBuffer += " 0 obj\n";
}

void TPdfFile::EndObject() { Write("\nendobj\n"); }

void TPdfFile::WriteStream(int32_t number, std::string_view entries, std::string_view data, bool deflate) {
  WritePending();
  if (deflate) {
    // One compressor for the whole file: setting one up costs more than deflating a page.
    if (!PdfDeflateInto(FDeflater, data, FDeflated)) throw TPdfWriteError("cannot compress a stream");
    data = FDeflated;
  }
  PlaceStream(number, entries, data, deflate);
}

void TPdfFile::PlaceStream(int32_t number, std::string_view entries, std::string_view data, bool deflated) {
  PlaceObject(number);
  FBuffer += "<<\n";
  FBuffer += entries;
  if (deflated) FBuffer += "/Filter /FlateDecode\n";
  FBuffer += "/Length ";
  AppendPdfInt(FBuffer, int64_t(data.size()));
  FBuffer += "\n>>\nstream\n";
  Write(data);
  Write("\nendstream\nendobj\n");
}

std::string TPdfFile::WriteDeflatedLater(int32_t number, std::string data) {
  FQueuedBytes += data.size();
  FQueued.push_back(std::move(data));
  FQueuedNumbers.push_back(number);
  if (FQueuedBytes >= PdfDeflateBatchBytes) {
    WriteInFlight();
    if (!FThread) FThread = std::make_unique<TPdfDeflateThread>();
    FThread->Start(FQueued);
    FInFlight.swap(FQueuedNumbers);
    FQueued.clear();
    FQueuedNumbers.clear();
    FQueuedBytes = 0;
  }
  std::string spare;
  if (!FSpares.empty()) {
    spare.swap(FSpares.back());
    FSpares.pop_back();
  }
  return spare;
}

void TPdfFile::WriteInFlight() {
  if (FInFlight.empty()) return;
  std::vector<int32_t> numbers;
  numbers.swap(FInFlight);
  std::vector<std::string> spent;
  const bool ok = FThread->Take(FDeflatedBatch, spent);
  for (std::string& buffer : spent) FSpares.push_back(std::move(buffer));
  if (!ok) throw TPdfWriteError("cannot compress a stream");
  for (size_t k = 0; k < numbers.size(); ++k) PlaceStream(numbers[k], "", FDeflatedBatch[k], true);
}

void TPdfFile::WritePending() {
  WriteInFlight();
  if (FQueued.empty()) return;
  // Whatever is still queued goes now, here: nothing else may stand before it in the file.
  std::vector<std::string> queued;
  std::vector<int32_t> numbers;
  queued.swap(FQueued);
  numbers.swap(FQueuedNumbers);
  FQueuedBytes = 0;
  for (size_t k = 0; k < queued.size(); ++k) {
    if (!PdfDeflateInto(FDeflater, queued[k], FDeflated)) throw TPdfWriteError("cannot compress a stream");
    PlaceStream(numbers[k], "", FDeflated, true);
    queued[k].clear();
    FSpares.push_back(std::move(queued[k]));
  }
}

void TPdfFile::Commit(int32_t root, int32_t info) {
  WritePending();
  const uint64_t xref = FFlushed + FBuffer.size();
  std::string table = "xref\n0 " + std::to_string(FOffsets.size()) + "\n0000000000 65535 f \n";
  for (size_t i = 1; i < FOffsets.size(); ++i) {
    // An object reserved but never written is listed as free.
    if (!FOffsets[i]) {
      table += "0000000000 00001 f \n";
      continue;
    }
    const std::string offset = std::to_string(FOffsets[i]);
    table.append(offset.size() < 10 ? 10 - offset.size() : 0, '0');
    table += offset + " 00000 n \n";
  }
  table += "trailer\n<<\n/Size " + std::to_string(FOffsets.size()) + "\n/Root " + std::to_string(root) +
           " 0 R\n/Info " + std::to_string(info) + " 0 R\n>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  Write(table);
  Flush();
  if (::fsync(FHandle) != 0 && errno != EINVAL) Fail("cannot write " + FTemporary.string());
  if (::close(FHandle) != 0) {
    FHandle = -1;
    throw TPdfWriteError("cannot write " + FTemporary.string() + ": " + std::strerror(errno));
  }
  FHandle = -1;
  if (::rename(FTemporary.c_str(), FTarget.c_str()) != 0)
    throw TPdfWriteError("cannot rename to " + FTarget.string() + ": " + std::strerror(errno));
  FCommitted = true;
}

void AppendPdfInt(std::string& out, int64_t value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

void AppendPdfNumber(std::string& out, double value) {
  if (!std::isfinite(value)) value = 0;
  const double thousandths = std::round(value * 1000);
  if (std::abs(thousandths) >= 9e15) return AppendPdfInt(out, int64_t(std::round(value)));
  const int64_t whole = int64_t(thousandths);
  if (whole % 1000 == 0) return AppendPdfInt(out, whole / 1000);
  if (whole < 0) out += '-';
  const uint64_t magnitude = uint64_t(whole < 0 ? -whole : whole);
  AppendPdfInt(out, int64_t(magnitude / 1000));
  char fraction[4] = {char('0' + magnitude / 100 % 10), char('0' + magnitude / 10 % 10), char('0' + magnitude % 10), 0};
  int length = 3;
  while (fraction[length - 1] == '0') --length;
  out += '.';
  out.append(fraction, size_t(length));
}

std::string PdfTextString(std::string_view text) {
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
  if (ascii) {
    std::string literal = "(";
    for (char c : text) {
      if (c == '(' || c == ')' || c == '\\') literal += '\\';
      literal += c;
    }
    return literal + ")";
  }
  std::u32string chars;
  bool utf8 = true;
  for (size_t i = 0; i < text.size() && utf8;) {
    const uint8_t lead = uint8_t(text[i]);
    const size_t extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : 9;
    if (extra > 3 || extra >= text.size() - i) {
      utf8 = false;
      break;
    }
    char32_t ch = extra == 0 ? lead : char32_t(lead & (0x3F >> extra));
    for (size_t k = 1; k <= extra; ++k) {
      const uint8_t next = uint8_t(text[i + k]);
      if ((next & 0xC0) != 0x80) utf8 = false;
      ch = ch << 6 | (next & 0x3F);
    }
    chars.push_back(ch);
    i += extra + 1;
  }
  if (!utf8) {
    chars.clear();
    for (char c : text) chars.push_back(uint8_t(c));
  }
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string hex = "<FEFF";
  const auto unit = [&](uint32_t u) {
    for (int shift = 12; shift >= 0; shift -= 4) hex += Hex[u >> shift & 0xF];
  };
  for (char32_t ch : chars) {
    if (ch >= 0x10000 && ch <= 0x10FFFF) {
      unit(0xD800 + ((ch - 0x10000) >> 10));
      unit(0xDC00 + ((ch - 0x10000) & 0x3FF));
    } else {
      unit(ch > 0xFFFF ? 0xFFFD : uint32_t(ch));
    }
  }
  return hex + ">";
}

}  // namespace tessarin
