/*
 * Turns requests and answers into bytes and back. EncodeInstanceRequest puts the payload's length
 * in front of a code byte and the path; the receiver reads the length with DecodeFrameLength and
 * hands that many bytes to DecodeInstanceRequest. Both directions apply the same rule on which
 * codes carry a path, so a frame built here also decodes here.
 */
#include "platform/InstanceProtocol.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace tessarin {

namespace {

void PutLittleEndian(std::string& out, uint32_t value) {
  for (int32_t i = 0; i < 4; ++i) out.push_back(char((value >> (8 * i)) & 0xFF));
}

// Each byte is widened before its shift, so the top one cannot run into a sign bit: 01 02 00 00
// reads as 0x0201, or 513.
uint32_t GetLittleEndian(const uint8_t* bytes) {
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

bool IsWellFormedPath(std::string_view path) {
  return !path.empty() && path.size() <= MaxInstancePathBytes && path.front() == '/' &&
         path.find('\0') == std::string_view::npos;
}

}  // namespace

bool IsHandOffPath(std::string_view path) {
  if (!IsWellFormedPath(path)) return false;
  // With an error code the lookup does not throw; a failed one counts as no regular file.
  std::error_code ec;
  return std::filesystem::is_regular_file(std::filesystem::path(path), ec);
}

std::string EncodeInstanceRequest(uint8_t code, std::string_view path) {
  if (code > InstanceRequest::Last) throw std::invalid_argument("unknown instance request " + std::to_string(code));
  if (RequestTakesPath(code) ? !IsWellFormedPath(path) : !path.empty())
    throw std::invalid_argument("instance request " + std::to_string(code) + " with a wrong path");
  std::string frame;
  // The 1 counts the code byte: a path of 5 bytes announces 6, and the frame is 10 bytes long.
  PutLittleEndian(frame, uint32_t(1 + path.size()));
  frame.push_back(char(code));
  frame.append(path);
  return frame;
}

std::optional<size_t> DecodeFrameLength(const uint8_t* header) {
  const uint32_t length = GetLittleEndian(header);
  if (length == 0 || length > MaxRequestPayload) return std::nullopt;
  return size_t(length);
}

std::optional<TInstanceRequest> DecodeInstanceRequest(std::string_view payload) {
  if (payload.empty() || payload.size() > MaxRequestPayload) return std::nullopt;
  TInstanceRequest request;
  request.Code = uint8_t(payload.front());
  const std::string_view path = payload.substr(1);
  if (request.Code > InstanceRequest::Last) return std::nullopt;
  if (RequestTakesPath(request.Code) ? !IsWellFormedPath(path) : !path.empty()) return std::nullopt;
  request.Path = std::string(path);
  return request;
}

std::string EncodeInstanceAnswer(int32_t answer) {
  std::string bytes;
  PutLittleEndian(bytes, uint32_t(answer));
  return bytes;
}

int32_t DecodeInstanceAnswer(const uint8_t* bytes) { return int32_t(GetLittleEndian(bytes)); }

}  // namespace tessarin
