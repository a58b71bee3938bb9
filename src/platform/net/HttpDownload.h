// HttpDownload.h — fetches one file over HTTPS into a local file. Certificates are checked by
// the platform and never waived; there is no cache to fall back on. A transfer the connection
// dropped resumes only when the server proves, by the ETag or Last-Modified of the first
// response, that it still sends the same file (else it starts again), and every download is
// bounded in size and in time. A failed download leaves no file behind.
#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace tessarin {

// The caller's option bits.
namespace DownloadOption {
enum : uint32_t {
  Silent = 1,          // no question or notice
  CacheFallback = 2,   // accepted for the callers' sake; there is no cache to read
  Offline = 4,         // make no request: the download fails
  NoClosingNotice = 8,
  ProgressBar = 16,
  StatusProgress = 32,
};
}  // namespace DownloadOption

enum class TDownloadStatus : uint8_t { Complete, Refused, Failed, TooLarge, TimedOut, Aborted, WriteError };

struct TDownloadRequest {
  std::string Url;
  std::filesystem::path LocalFile;
  uint32_t Options = 0;
  int64_t MaxBytes = 64ll << 20;
  // The whole download, reconnections included; and the longest wait for the next bytes.
  int32_t TimeLimitMs = 10 * 60 * 1000;
  int32_t StallLimitMs = 60 * 1000;
  // Plain http to 127.0.0.1 only; for a loopback test server.
  bool AllowLoopbackHttp = false;
  // Received bytes and the announced total (-1 unknown), from the calling thread.
  std::function<void(int64_t received, int64_t total)> Progress;
  // The connection was lost or could not be made: true to try again. Not asked when silent.
  std::function<bool(const std::u16string& text)> AskRetry;
  // Shown when the user gave up on a connection; not when silent or with NoClosingNotice.
  std::function<void(const std::u16string& text)> Notify;
  // Polled between blocks; true stops the download (it then fails as Aborted).
  const std::atomic<bool>* Stop = nullptr;
  // Set while the user is asked something on another thread: the transfer waits.
  const std::atomic<bool>* Pause = nullptr;
};

struct TDownloadResult {
  TDownloadStatus Status = TDownloadStatus::Failed;
  int64_t Bytes = 0;
  int32_t Resumed = 0;   // reconnections that continued the transfer
  int32_t Restarted = 0; // reconnections that had to start again
  std::string Error;
  bool Ok() const { return Status == TDownloadStatus::Complete; }
};

// The URL the program's own downloads use: https, the host and the path.
std::string DownloadUrl(const std::string& host, const std::string& path);
// Whether the URL may be fetched at all: https with a host, or (allowed) http to 127.0.0.1.
bool DownloadUrlAllowed(const std::string& url, bool allowLoopbackHttp);

// Runs in a local event loop on the calling thread (which needs no running event loop of its own).
TDownloadResult DownloadFile(const TDownloadRequest& request);

}  // namespace tessarin
