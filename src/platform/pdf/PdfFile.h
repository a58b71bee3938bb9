// PdfFile.h — a PDF file written object by object: numbered objects, one cross-reference table
// and a trailer. It grows in a temporary file beside its target and takes the target's name
// only when it is complete, so the user's name never stands for a half-written file.
#pragma once
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin {

// The file could not be created or written; the message says which.
class TPdfWriteError : public std::runtime_error {
public:
  explicit TPdfWriteError(const std::string& message) : std::runtime_error(message) {}
};

// Content streams are many and rewritten at every print, so they are deflated at ISA-L's first
// level: its level 0, with one fixed code for every stream, saved a sixteenth of the time for
// files an eighth larger, and zlib's sixth took three times as long for files a tenth smaller.
inline constexpr int PdfDeflateLevel = 1;
// Streams left for later cross to the deflating thread in batches of about this many bytes.
inline constexpr size_t PdfDeflateBatchBytes = size_t(1) << 17;

class TPdfDeflateThread;
class TPdfDeflater;

class TPdfFile {
public:
  // Creates the temporary file; throws TPdfWriteError when it cannot be created.
  explicit TPdfFile(std::filesystem::path target);
  TPdfFile(const TPdfFile&) = delete;
  TPdfFile& operator=(const TPdfFile&) = delete;
  // Removes the temporary file unless Commit completed.
  ~TPdfFile();

  // A new object number, for an object written now or later.
  int32_t Reserve();
  // Writes "n 0 obj" and then whatever Write adds, up to EndObject.
  void BeginObject(int32_t number);
  void Write(std::string_view text);
  void EndObject();
  // A whole stream object; entries are the dictionary's lines without the brackets and the
  // length, which this adds.
  void WriteStream(int32_t number, std::string_view entries, std::string_view data, bool deflate);
  // The same, deflated later on the file's own thread while the caller draws the next pages: a
  // page's contents took as long to deflate as to draw. The object is written in its place
  // before anything else is, so the file reads as if it had been written at once. The data is
  // taken over; the string handed back is an emptied one of an earlier stream, when there is
  // one, for the caller to fill again without growing a new one.
  std::string WriteDeflatedLater(int32_t number, std::string data);
  // The cross-reference table and the trailer; then the file takes the target's name. Throws
  // TPdfWriteError when anything could not be written, and the target stays as it was.
  void Commit(int32_t root, int32_t info);

private:
  // Writes the streams whose deflating was left for later, in their order.
  void WritePending();
  // Writes the batch the thread deflates, once it is done.
  void WriteInFlight();
  void PlaceObject(int32_t number);
  void PlaceStream(int32_t number, std::string_view entries, std::string_view data, bool deflated);
  void Flush();
  void Fail(const std::string& what);

  std::filesystem::path FTarget;
  std::filesystem::path FTemporary;
  int FHandle = -1;
  bool FCommitted = false;
  std::string FBuffer;
  uint64_t FFlushed = 0;             // bytes already handed to the system
  std::vector<uint64_t> FOffsets;    // by object number; 0 for a number not yet written
  std::string FDeflated;             // reused between streams
  std::unique_ptr<TPdfDeflater> FDeflater;
  std::unique_ptr<TPdfDeflateThread> FThread;
  std::vector<std::string> FQueued;   // streams left for later, not yet with the thread
  std::vector<int32_t> FQueuedNumbers;
  size_t FQueuedBytes = 0;
  std::vector<int32_t> FInFlight;     // the streams the thread deflates
  std::vector<std::string> FDeflatedBatch;
  std::vector<std::string> FSpares;   // emptied streams for the caller to fill again
};

// PDF's number syntax: no exponent, at most three decimals, no trailing zeros.
void AppendPdfNumber(std::string& out, double value);
void AppendPdfInt(std::string& out, int64_t value);
// std::llround without the library call, which cost more than the rest of writing a glyph: the
// truncation and the fraction it leaves are exact, so halves round away from zero as there.
inline int64_t RoundPdfHalfAway(double value) {
  if (!(std::abs(value) < 0x1p52)) return std::llround(value);
  const int64_t whole = int64_t(value);
  const double fraction = value - double(whole);
  return whole + (fraction >= 0.5 ? 1 : fraction <= -0.5 ? -1 : 0);
}
// A text string as a document's information holds it: plain ASCII as a literal string,
// anything else as UTF-16 with its byte-order mark. The text is UTF-8, or Latin-1 where it is
// not valid UTF-8.
std::string PdfTextString(std::string_view text);

}  // namespace tessarin
