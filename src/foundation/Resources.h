// Resources.h — the program's shipped data, found by name and type: pictures, templates, tables
// of texts. A resource of type T and name N is the file named N (with any extension) in the
// folder T of the resource folder, both names matched without regard to case.
#pragma once
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/TBitmap32.h"

namespace tessarin {

class IPictureDecoder;

// A resource the program needs is not among its files.
class TResourceNotFound : public std::runtime_error {
public:
  TResourceNotFound(std::string_view name, std::string_view type);
};

// The folder beside the program (ProgramFolder) unless another one is set; setting one, or the
// empty path for the default, forgets every resource read so far.
void SetResourceFolder(const std::filesystem::path& folder);
std::filesystem::path ResourceFolder();

// The bytes of a resource, read once and kept until the resource folder changes; empty when the
// resource does not exist or cannot be read.
std::string_view GetResourceData(std::string_view name, std::string_view type);
// Writes the resource's bytes as the whole file, replacing one that exists; false when the
// resource is missing or the file could not be written.
bool SaveResourceToFile(std::string_view name, std::string_view type, const std::filesystem::path& fileName);

// The picture of a resource of type "PNG" or "JPEG". Throws TResourceNotFound when it is missing
// and TPictureError when its data is not a picture of that kind.
TBitmap32 LoadPNGResource(std::string_view name, IPictureDecoder& decoder);
TBitmap32 LoadJPEGResource(std::string_view name, IPictureDecoder& decoder);

// A resource text table: the unsigned 32-bit little-endian count N, N ascending ids, N
// descriptors (bits 10-31 the offset of the text from the table's start, bits 0-9 its length),
// then the 8-bit texts. Tables are read defensively: a count or a descriptor that points outside
// the table gives empty texts, never a read beyond it.
struct TResourceText {
  std::string Text;
  uint32_t Id = 0;
  friend bool operator==(const TResourceText&, const TResourceText&) = default;
};

// Empty when the id is not in the table.
std::string FindResourceText(std::string_view table, uint32_t id);
// Clears the list and adds every text of the table with its id, in table order.
void ResourceTableToStrings(std::string_view table, std::vector<TResourceText>& strings);

}  // namespace tessarin
