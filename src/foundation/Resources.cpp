/*
 * Finds shipped data by type and name in a two-level folder layout and keeps what it has read in
 * memory. GetResourceData is the common way in: the picture loaders and the file export start from
 * the view it returns. Pictures are checked for their format before they reach the decoder. The
 * text table functions work on bytes the caller passes in, and share one check of the table's
 * count and one routine that cuts out a text.
 */
#include "foundation/Resources.h"

#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <utility>

#include "foundation/Paths.h"
#include "platform/IPictureDecoder.h"

namespace tessarin {

namespace {

// Empty stands for the program's own folder, which ResourceFolder looks up when it is asked.
std::filesystem::path resourceFolder;
// Keyed by type and name as asked; the strings never move, so views of them stay valid.
std::map<std::pair<std::string, std::string>, std::string> loaded;

// Folds only A to Z, which is enough for a cache key: spellings that differ in other letters
// merely get entries of their own, as the folder search does the full comparison.
std::string Lower(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return result;
}

// The entry of the folder whose name matches, the first in name order when several do.
std::optional<std::filesystem::path> FindEntry(const std::filesystem::path& folder, std::string_view name,
                                               bool wantFolder) {
  std::error_code ec;
  std::optional<std::filesystem::path> found;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const bool isFolder = it->is_directory(ec);
    if (isFolder != wantFolder || (!wantFolder && !it->is_regular_file(ec))) continue;
    const std::filesystem::path& path = it->path();
    // A file matches by its full name or without its last extension, so "Table" finds both "Table"
    // and "Table.bin"; a folder has to match by its full name.
    const bool matches = IsSameText(path.filename().string(), name) ||
                         (!wantFolder && path.has_extension() && IsSameText(path.stem().string(), name));
    // The order in which a directory is listed is not defined, so the smallest path is chosen to
    // give the same answer each time.
    if (matches && (!found || path < *found)) found = path;
  }
  return found;
}

std::optional<std::string> ReadWhole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return data;
}

// Does not check the bounds: the caller makes sure that four bytes lie at offset. The step through
// uint8_t keeps bytes above 127 from being sign-extended.
uint32_t U32(std::string_view data, size_t offset) {
  const auto b = [&](size_t i) { return uint32_t(uint8_t(data[offset + i])); };
  return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
}

// The count of a table whose ids and descriptors all lie inside it, else 0.
size_t TableCount(std::string_view table) {
  if (table.size() < 4) return 0;
  const size_t count = U32(table, 0);
  // Each entry takes 8 bytes, 4 for the id and 4 for the descriptor. Dividing the size avoids an
  // overflow that multiplying a huge count could cause: 20 bytes hold at most (20 - 4) / 8 = 2
  // entries, so a count of 3 gives 0.
  return count <= (table.size() - 4) / 8 ? count : 0;
}

// Needs a count that TableCount accepted and an index below it, or the descriptor itself would be
// read outside the table.
std::string TextAt(std::string_view table, size_t count, size_t index) {
  const uint32_t descriptor = U32(table, 4 + 4 * count + 4 * index);
  // A descriptor of 0x6405 means offset 25 and length 5; ten bits limit a text to 1023 bytes.
  const size_t offset = descriptor >> 10, length = descriptor & 0x3FF;
  // The offset is tested first so that the subtraction cannot wrap around.
  if (offset > table.size() || length > table.size() - offset) return {};
  return std::string(table.substr(offset, length));
}

TBitmap32 LoadPicture(std::string_view name, std::string_view type, TPictureFormat format, IPictureDecoder& decoder) {
  const std::string_view data = GetResourceData(name, type);
  if (data.empty()) throw TResourceNotFound(name, type);
  const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
  // Judged by the bytes and not by the file's extension, which the search ignores.
  if (SniffPictureFormat(bytes, data.size()) != format)
    throw TPictureError("The resource " + std::string(name) + " is not a " + std::string(type) + " picture.");
  return decoder.Decode(bytes, data.size());
}

}  // namespace

TResourceNotFound::TResourceNotFound(std::string_view name, std::string_view type)
    : std::runtime_error("The resource " + std::string(name) + " of type " + std::string(type) + " was not found.") {}

void SetResourceFolder(const std::filesystem::path& folder) {
  resourceFolder = folder;
  // Ends the life of the cached strings, so views obtained from GetResourceData earlier must not
  // be used after this.
  loaded.clear();
}

std::filesystem::path ResourceFolder() { return resourceFolder.empty() ? ProgramFolder() : resourceFolder; }

// Looks in the cache, then for the type's folder, then for the file in it. Only successful reads
// are kept, so a resource that was missing is searched for again at the next call. An empty file
// counts as missing.
std::string_view GetResourceData(std::string_view name, std::string_view type) {
  auto key = std::make_pair(Lower(type), Lower(name));
  if (auto it = loaded.find(key); it != loaded.end()) return it->second;
  // Names are matched against what the folders hold, so no name can lead outside them.
  const auto typeFolder = FindEntry(ResourceFolder(), type, true);
  if (!typeFolder) return {};
  const auto file = FindEntry(*typeFolder, name, false);
  if (!file) return {};
  auto data = ReadWhole(*file);
  if (!data || data->empty()) return {};
  return loaded.emplace(std::move(key), std::move(*data)).first->second;
}

bool SaveResourceToFile(std::string_view name, std::string_view type, const std::filesystem::path& fileName) {
  const std::string_view data = GetResourceData(name, type);
  return !data.empty() && SaveStringToFile(fileName, data);
}

TBitmap32 LoadPNGResource(std::string_view name, IPictureDecoder& decoder) {
  return LoadPicture(name, "PNG", TPictureFormat::Png, decoder);
}

TBitmap32 LoadJPEGResource(std::string_view name, IPictureDecoder& decoder) {
  return LoadPicture(name, "JPEG", TPictureFormat::Jpeg, decoder);
}

std::string FindResourceText(std::string_view table, uint32_t id) {
  const size_t count = TableCount(table);
  if (count == 0) return {};
  // Relies on ascending ids. With ids 3, 7, 9 and 9 wanted, the middle is 7, low becomes 2 and the
  // next step finds it.
  size_t low = 0, high = count;  // the id, when present, lies in [low, high)
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    const uint32_t candidate = U32(table, 4 + 4 * middle);
    if (candidate == id) return TextAt(table, count, middle);
    if (candidate < id) low = middle + 1;
    else high = middle;
  }
  return {};
}

void ResourceTableToStrings(std::string_view table, std::vector<TResourceText>& strings) {
  strings.clear();
  const size_t count = TableCount(table);
  strings.reserve(count);
  // An entry whose descriptor points outside the table is still added, with its id and an empty
  // text, so the list has count items.
  for (size_t i = 0; i < count; ++i) strings.push_back({TextAt(table, count, i), U32(table, 4 + 4 * i)});
}

}  // namespace tessarin
