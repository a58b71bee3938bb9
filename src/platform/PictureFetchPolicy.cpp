/*
 * Decides whether a picture reference may be fetched or opened, without touching the network
 * itself. CheckFetchUrl cuts host and port out of a web address and hands the host to
 * ParseIpLiteral; a literal then has to pass IsPublicAddress, while a host name is judged by its
 * spelling alone. ParseIpLiteral brings both address families into one 16-byte form, and
 * IsPublicAddress tells IPv4 by the mapped prefix. ResolveDocumentPicturePath stands apart: it
 * tests the path as written first, then the path the file system resolves it to. Nothing is kept
 * between calls.
 */
#include "platform/PictureFetchPolicy.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace tessarin {

namespace {

std::string Lower(std::string text) {
  // The cast is needed because tolower is undefined for negative char values.
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A part is closed at each dot and once more at the end of the text, which is why i runs up to
// size() itself. Four parts of one to three digits, none above 255, are required: "1.2.3" ends
// with index 3 and "1.2..4" meets a part without digits. After a failure out may be partly
// written.
bool ParseIpv4(const std::string& text, std::array<uint8_t, 4>& out) {
  int32_t part = 0;
  size_t digits = 0;
  int32_t index = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '.') {
      if (digits == 0 || index > 3) return false;
      out[size_t(index++)] = uint8_t(part);
      part = 0;
      digits = 0;
      continue;
    }
    if (!std::isdigit(static_cast<unsigned char>(text[i])) || ++digits > 3) return false;
    part = part * 10 + (text[i] - '0');
    if (part > 255) return false;
  }
  return index == 4;
}

// Groups before "::" collect in head, those after it in tail, and zeros fill the space between.
// "fe80::1" gives head {0xfe80} and tail {1}, so six zero groups go in. out is written only once
// the whole text has parsed.
bool ParseIpv6(const std::string& text, TIpAddress& out) {
  std::vector<uint16_t> head;
  std::vector<uint16_t> tail;
  bool gap = false;
  std::vector<uint16_t>* groups = &head;
  size_t i = 0;
  if (text.rfind("::", 0) == 0) {
    gap = true;
    groups = &tail;
    i = 2;
  }
  while (i < text.size()) {
    size_t end = text.find(':', i);
    if (end == std::string::npos) end = text.size();
    const std::string group = text.substr(i, end - i);
    if (group.find('.') != std::string::npos) {
      std::array<uint8_t, 4> v4{};
      if (end != text.size() || !ParseIpv4(group, v4)) return false;
      groups->push_back(uint16_t(v4[0] << 8 | v4[1]));
      groups->push_back(uint16_t(v4[2] << 8 | v4[3]));
      i = end;
      break;
    }
    if (group.empty() || group.size() > 4) return false;
    uint16_t value = 0;
    for (const char c : group) {
      if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
      value = uint16_t(value * 16 + (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10));
    }
    groups->push_back(value);
    if (end == text.size()) {
      i = end;
      break;
    }
    if (end + 1 < text.size() && text[end + 1] == ':') {
      if (gap) return false;
      gap = true;
      groups = &tail;
      i = end + 2;
    } else {
      i = end + 1;
      // A single colon at the end has no group after it, unlike a closing "::".
      if (i == text.size()) return false;
    }
  }
  const size_t count = head.size() + tail.size();
  // The upper limit also keeps 8 - tail.size() below from wrapping round. With eight groups
  // written out, a "::" would stand for no group, so that is refused too.
  if (count > 8 || (!gap && count != 8) || (gap && count == 8)) return false;
  std::vector<uint16_t> all = head;
  all.resize(8 - tail.size(), 0);
  all.insert(all.end(), tail.begin(), tail.end());
  for (size_t g = 0; g < 8; ++g) {
    out[2 * g] = uint8_t(all[g] >> 8);
    out[2 * g + 1] = uint8_t(all[g]);
  }
  return true;
}

}  // namespace

std::optional<TIpAddress> ParseIpLiteral(const std::string& literal) {
  std::string text = literal;
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
  TIpAddress address{};
  std::array<uint8_t, 4> v4{};
  if (ParseIpv4(text, v4)) {
    address[10] = address[11] = 0xFF;
    std::copy(v4.begin(), v4.end(), address.begin() + 12);
    return address;
  }
  if (text.find(':') != std::string::npos && ParseIpv6(text, address)) return address;
  return std::nullopt;
}

bool IsPublicAddress(const TIpAddress& a) {
  const bool mapped = std::all_of(a.begin(), a.begin() + 10, [](uint8_t b) { return b == 0; }) && a[10] == 0xFF &&
                      a[11] == 0xFF;
  if (mapped) {
    const uint8_t b0 = a[12];
    const uint8_t b1 = a[13];
    if (b0 == 0 || b0 == 10 || b0 == 127 || b0 >= 224) return false;  // this network, private, loopback, multicast, reserved
    if (b0 == 100 && b1 >= 64 && b1 < 128) return false;                // shared address space
    if (b0 == 169 && b1 == 254) return false;                           // link-local
    if (b0 == 172 && b1 >= 16 && b1 < 32) return false;
    if (b0 == 192 && b1 == 168) return false;
    if (b0 == 192 && b1 == 0 && a[14] == 0) return false;  // protocol assignments
    if (b0 == 198 && (b1 == 18 || b1 == 19)) return false;  // benchmarking
    return true;
  }
  // The unspecified address :: and the loopback ::1.
  if (std::all_of(a.begin(), a.begin() + 15, [](uint8_t b) { return b == 0; }) && a[15] <= 1) return false;
  if ((a[0] & 0xFE) == 0xFC) return false;                 // unique local
  if (a[0] == 0xFE && (a[1] & 0xC0) == 0x80) return false;  // link-local
  if (a[0] == 0xFF) return false;                          // multicast
  // IPv4-compatible, NAT64 and 6to4 forms can carry a private IPv4 address: refused whole.
  if (std::all_of(a.begin(), a.begin() + 12, [](uint8_t b) { return b == 0; })) return false;
  if (a[0] == 0x00 && a[1] == 0x64 && a[2] == 0xFF && a[3] == 0x9B) return false;
  if (a[0] == 0x20 && a[1] == 0x02) return false;
  return true;
}

std::optional<TFetchUrl> CheckFetchUrl(const std::string& url) {
  static constexpr char Scheme[] = "https://";
  // substr stops at the end of a shorter text, which then simply does not match. After a match the
  // text has at least eight characters, so the next substr cannot throw.
  if (Lower(url.substr(0, sizeof(Scheme) - 1)) != Scheme) return std::nullopt;
  const std::string rest = url.substr(sizeof(Scheme) - 1);
  const size_t end = rest.find_first_of("/?#");
  const std::string authority = rest.substr(0, end);
  if (authority.empty() || authority.find('@') != std::string::npos) return std::nullopt;
  for (const char c : authority)
    if (static_cast<unsigned char>(c) <= ' ' || c == '\\') return std::nullopt;
  TFetchUrl result;
  std::string host = authority;
  const size_t close = host.rfind(']');
  const size_t colon = host.rfind(':');
  // Colons inside brackets belong to an IPv6 address; in "[2001:4860::1]:8443" only the one after
  // ']' starts a port.
  if (colon != std::string::npos && (close == std::string::npos || colon > close)) {
    const std::string port = host.substr(colon + 1);
    if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
      return std::nullopt;
    // Five digits at most always fit an int, so stoi cannot throw here.
    result.Port = std::stoi(port);
    if (result.Port == 0 || result.Port > 65535) return std::nullopt;
    host = host.substr(0, colon);
  }
  host = Lower(host);
  if (host.empty()) return std::nullopt;
  if (const auto literal = ParseIpLiteral(host)) {
    if (!IsPublicAddress(*literal)) return std::nullopt;
    if (host.front() == '[') host = host.substr(1, host.size() - 2);
  } else {
    if (host.front() == '[') return std::nullopt;
    // With the final dot gone, "localhost." is caught by the next test as well.
    if (host.back() == '.') host.pop_back();
    if (host == "localhost" || (host.size() > 10 && host.substr(host.size() - 10) == ".localhost")) return std::nullopt;
    for (const char c : host)
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.')) return std::nullopt;
  }
  result.Host = host;
  return result;
}

std::optional<std::filesystem::path> ResolveDocumentPicturePath(const std::filesystem::path& documentFolder,
                                                                 const std::string& reference) {
  if (reference.empty() || documentFolder.empty()) return std::nullopt;
  std::string text = reference;
  // Done before any test, so that the ".." in "..\pic.png" is seen as a step of its own.
  std::replace(text.begin(), text.end(), '\\', '/');
  if (text.find(':') != std::string::npos) return std::nullopt;  // a scheme or a drive
  const std::filesystem::path relative(text);
  if (relative.is_absolute() || relative.has_root_name() || relative.has_root_directory()) return std::nullopt;
  int32_t depth = 0;
  // Normalising leaves ".." only at the front: "a/../../b" becomes "../b" and takes depth to -1,
  // while "a/../b" becomes "b" and passes.
  for (const auto& step : relative.lexically_normal()) {
    if (step == "..") {
      if (--depth < 0) return std::nullopt;
    } else if (step != "." && !step.empty()) {
      ++depth;
    }
  }
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::weakly_canonical(documentFolder, error);
  if (error) return std::nullopt;
  // weakly_canonical accepts a path whose last steps do not exist, so a missing picture is not
  // refused here.
  const std::filesystem::path full = std::filesystem::weakly_canonical(folder / relative, error);
  if (error) return std::nullopt;
  // Symbolic links must not lead out of the folder either.
  const auto [folderEnd, fullAt] = std::mismatch(folder.begin(), folder.end(), full.begin(), full.end());
  // Whole steps are compared, not characters: "/docs2/a.png" does not count as inside "/docs". The
  // folder itself is no picture.
  if (folderEnd != folder.end() || full == folder) return std::nullopt;
  (void)fullAt;
  return full;
}

}  // namespace tessarin
