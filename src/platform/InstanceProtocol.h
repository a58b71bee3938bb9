// InstanceProtocol.h — what one running instance of the program and a newly started one say to
// each other: a request code, for two codes a document path, and a 32-bit answer. Each message is
// framed by its length; a frame that is too long, a code that is not known or a path that is no
// absolute name of an existing file is refused before anything acts on it.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessarin {

namespace InstanceRequest {
enum : uint8_t {
  Restore = 0,           // come to the front
  CanTakeDocuments = 1,  // 1 when documents may be handed over now
  OpenFile = 2,          // open the path; 1 when opened
  PrintFile = 3,         // open, print and close the path; 1 when opened
  IsMinimised = 4,
  Minimise = 5,
  IsTestCopy = 6,  // 1 for an instance that neither loads nor saves settings
};
inline constexpr uint8_t Last = IsTestCopy;
}  // namespace InstanceRequest

inline bool RequestTakesPath(uint8_t code) {
  return code == InstanceRequest::OpenFile || code == InstanceRequest::PrintFile;
}

// Bounds of one message: the longest path in bytes and the whole payload (code and path).
inline constexpr size_t MaxInstancePathBytes = 4096;
inline constexpr size_t MaxRequestPayload = 1 + MaxInstancePathBytes;
// How many requests one connection may make: the documents of one hand-off and the questions
// around them.
inline constexpr int32_t MaxHandOffFiles = 100;
inline constexpr int32_t MaxRequestsPerConnection = MaxHandOffFiles + 8;
inline constexpr size_t FrameHeaderBytes = 4;

struct TInstanceRequest {
  uint8_t Code = 0;
  std::string Path;  // only for OpenFile and PrintFile
};

// A path another instance may be asked to open: absolute, without NUL, at most
// MaxInstancePathBytes long, and naming an existing regular file (links followed).
bool IsHandOffPath(std::string_view path);

// Length (4 bytes, little endian) and payload. Throws std::invalid_argument for an unknown code,
// a path with a code that takes none, or a missing or too long path.
std::string EncodeInstanceRequest(uint8_t code, std::string_view path);
// The payload length a header announces, or nullopt when it is 0 or above MaxRequestPayload.
std::optional<size_t> DecodeFrameLength(const uint8_t* header);
// The request of a payload, or nullopt when the code is unknown, a path comes with a code that
// takes none, or a path is missing, too long or holds a NUL. Whether the file exists is checked
// apart (IsHandOffPath), as it may go between two requests.
std::optional<TInstanceRequest> DecodeInstanceRequest(std::string_view payload);

std::string EncodeInstanceAnswer(int32_t answer);
int32_t DecodeInstanceAnswer(const uint8_t* bytes);  // 4 bytes, little endian

// The receiving side: the running instance's answer to a request that passed every check.
class IInstanceRequestHandler {
public:
  virtual ~IInstanceRequestHandler() = default;
  virtual int32_t AnswerRequest(const TInstanceRequest& request) = 0;
};

}  // namespace tessarin
