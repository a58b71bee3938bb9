// Urls.h — URLs split into their parts and resolved against a base. Whether a text is an
// Internet address at all is decided with the layout's word rules (TextServices.h). 8-bit text, as hyperlink targets are kept in documents.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tessarin {

struct TURLComponents {
  std::string Scheme;  // as in KnownUrlSchemes (lower case), or a drive letter
  std::string Host;
  std::string Path;  // without its leading "/"
  std::string Params;
  std::string Query;
  std::string Fragment;
  bool AbsolutePath = false;
  bool IsFileScheme = false;
  bool operator==(const TURLComponents&) const = default;
};

// In the order they are tried.
extern const std::vector<std::string_view> KnownUrlSchemes;

// Accepts any text. "///" is read as "//"; a second character ":" makes the first a drive letter.
void ParseURL(std::string_view text, TURLComponents& components);
// The relative URL resolved against the base; components receives the parts of the result. An
// empty base, an empty relative or a relative with a scheme gives that text unchanged.
std::string CombineURL(std::string_view base, std::string_view relative, TURLComponents& components);

// "http://" in front unless the text starts with a known scheme and ":" or with "www".
std::string AddHttpPrefix(std::string_view text);

// Every "%" followed by two hexadecimal digits replaced by the byte they name; a "%" without
// them stands as it is. The result may hold a zero byte, which a path must refuse.
std::string PercentDecoded(std::string_view text);

// The upper-cased extension is ".LNK".
bool IsShortcutFile(std::string_view fileName);
// The rest of the first line that begins with "URL="; without one, the text itself.
std::string ReadInternetShortcutURL(std::string_view text);

// The "SourceURL:" value of an HTML block with an offset header: the characters that may stand
// in an address, and spaces, up to the first other character, without the spaces at both ends.
// Empty when none.
std::string ReadSourceUrl(std::string_view block);

}  // namespace tessarin
