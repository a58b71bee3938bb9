// PictureFetchPolicy.h — which picture addresses named by outside content (pasted HTML, opened
// documents) the program may read. Downloads happen only when the user allows them, over
// HTTPS, from public addresses; local files only inside the document's own folder, unless the
// user confirms another one.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tessarin {

// Limits of one download.
constexpr int64_t MaxFetchedPictureBytes = int64_t(16) << 20;
constexpr int32_t PictureFetchTimeoutMs = 15000;

// An address as 16 bytes; IPv4 addresses are IPv4-mapped (::ffff:a.b.c.d).
using TIpAddress = std::array<uint8_t, 16>;
// False for loopback, private, link-local, unique-local, unspecified, multicast, broadcast and
// other special-purpose ranges.
bool IsPublicAddress(const TIpAddress& address);
// Parses a dotted IPv4 or an IPv6 literal (brackets allowed); nullopt for anything else.
std::optional<TIpAddress> ParseIpLiteral(const std::string& text);

struct TFetchUrl {
  std::string Host;  // lower case, without brackets
  int32_t Port = 443;
};
// An "https://" address without user information, with a host that is not "localhost" and,
// when it is an address literal, a public one; nullopt otherwise.
std::optional<TFetchUrl> CheckFetchUrl(const std::string& url);

// A picture path a document names, resolved inside the document's folder: relative, no ".."
// step leaving the folder, no other root. nullopt when it is anything else (the caller may ask
// the user about it).
std::optional<std::filesystem::path> ResolveDocumentPicturePath(const std::filesystem::path& documentFolder,
                                                                 const std::string& reference);

}  // namespace tessarin
