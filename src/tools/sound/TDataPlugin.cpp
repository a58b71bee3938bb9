/*
 * Reads a container file: a 32-bit signature, then a chain of elements that reaches the end of the
 * file. An element is a length, a flag byte, a name length, the name and the data, and the length
 * counts everything after itself. Open checks the signature and has TDPElementList walk the chain,
 * which records names and offsets but no data. The same list class can walk one element's data to
 * find elements nested in it. Data is fetched later through the one shared stream, so a reader has
 * to seek before it reads.
 */
#include "tools/sound/TDataPlugin.h"

#include <system_error>

#include "document/io/IMessageBoxes.h"
#include "foundation/Paths.h"

namespace tessarin {

namespace {

// Element header: the 32-bit length, the flag byte and the name length.
constexpr uint32_t ElementHeaderSize = 6;

std::string PluginPathText(const std::filesystem::path& path) { return path.string(); }

uint32_t PluginReadUInt32(TDataPlugin& plugin) {
  uint8_t bytes[4];
  plugin.Read(bytes, 4);
  // Lowest byte first whatever the host's byte order: 2C 01 00 00 gives 300.
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

}  // namespace

void TDPElement::SeekData() { FPlugin->Seek(FDataStart); }

uint32_t TDPElement::ReadData(uint8_t* buffer) {
  SeekData();
  FPlugin->Read(buffer, GetSize());
  return GetSize();
}

std::string TDPElement::ReadString() {
  std::string text(GetSize(), '\0');
  if (!text.empty()) ReadData(reinterpret_cast<uint8_t*>(text.data()));
  return text;
}

TDPElementList::TDPElementList(uint32_t start, uint32_t end, TDataPlugin& plugin) : FPlugin(&plugin) {
  if (start > end || end > plugin.FileSize()) throw TDataPluginError("element range outside the file");
  uint64_t position = start;
  while (position < end) {
    // A length that is negative or shorter than the header would walk backwards or in place;
    // one that runs past the range would read another element's bytes.
    if (end - position < ElementHeaderSize)
      throw TDataPluginError("element header at " + std::to_string(position) + " runs past its range");
    // The stream stands behind the previous element's name, not behind its data, so each header
    // needs its own seek.
    plugin.Seek(uint32_t(position));
    const int32_t length = int32_t(PluginReadUInt32(plugin));
    uint8_t head[2];
    plugin.Read(head, 2);
    const uint8_t nameLength = head[1];
    if (length < 2 + int32_t(nameLength))
      throw TDataPluginError("element at " + std::to_string(position) + " is shorter than its header");
    // In 64 bits the sum cannot wrap past the check below. At position 4 with length 10 and a
    // 4-byte name, next is 18 and the data is bytes 14 to 17.
    const uint64_t next = position + 4 + uint64_t(length);
    if (next > end) throw TDataPluginError("element at " + std::to_string(position) + " runs past its range");
    auto element = std::make_unique<TDPElement>(plugin);
    element->FFlag = head[0];
    element->FName.resize(nameLength);
    if (nameLength) plugin.Read(reinterpret_cast<uint8_t*>(element->FName.data()), nameLength);
    element->FDataStart = uint32_t(position + ElementHeaderSize + nameLength);
    element->FDataEnd = uint32_t(next);
    FItems.push_back(std::move(element));
    position = next;
  }
}

TDPElement* TDPElementList::Find(const std::string& name) const {
  for (const auto& item : FItems)
    if (item->Name() == name) return item.get();
  return nullptr;
}

std::string TDPElementList::ReadString(const std::string& name, const std::string& defaultValue) const {
  TDPElement* element = Find(name);
  return element ? element->ReadString() : defaultValue;
}

TDataPlugin::~TDataPlugin() = default;

bool TDataPlugin::Open(const std::filesystem::path& fileName, uint32_t signature) {
  FFileName = fileName;
  // Dropped before anything can fail, so a failed Open never leaves the elements of an earlier
  // file behind.
  FElements.reset();
  for (;;) {
    FStream = std::ifstream(fileName, std::ios::binary);
    std::error_code error;
    // On some platforms a directory opens as a stream without error, so it is ruled out
    // separately.
    if (FStream && !std::filesystem::is_directory(fileName, error)) break;
    IMessageBoxes* boxes = MessageBoxes();
    if (!boxes || boxes->ShowMessageBox(Say("Cannot open file \"%s\".", {PluginPathText(fileName)}), MessageKind::Error,
                                        MessageButtons::RetryCancel) != ModalResult::Retry)
      return false;
  }
  try {
    FStream.seekg(0, std::ios::end);
    const std::streamoff size = FStream.tellg();
    // Element offsets are 32-bit; a larger file cannot be a container.
    if (size < 4 || size > std::streamoff(INT32_MAX)) throw TDataPluginError("size");
    // Must be set before the list is built, because its constructor checks the range against
    // FileSize. A file of just the signature gives an empty list and is valid.
    FFileSize = uint32_t(size);
    Seek(0);
    if (PluginReadUInt32(*this) != signature) throw TDataPluginError("signature");
    FElements = std::make_unique<TDPElementList>(4, FFileSize, *this);
    return true;
  } catch (const TDataPluginError&) {
    FElements.reset();
    if (IMessageBoxes* boxes = MessageBoxes())
      boxes->ShowMessageBox(Say("File \"%s\" is not a valid data plugin", {PluginPathText(fileName)}), MessageKind::Error,
                            MessageButtons::Ok);
    return false;
  }
}

void TDataPlugin::Seek(uint32_t position) {
  // A failed state left by an earlier read would make seekg fail as well.
  FStream.clear();
  FStream.seekg(std::streamoff(position));
  if (!FStream) throw TDataPluginError("cannot seek to " + std::to_string(position));
}

void TDataPlugin::Read(uint8_t* buffer, uint32_t count) {
  FStream.read(reinterpret_cast<char*>(buffer), std::streamsize(count));
  // A short read throws rather than returning a partial count, so callers can use the whole buffer
  // afterwards.
  if (FStream.gcount() != std::streamsize(count)) {
    FStream.clear();
    throw TDataPluginError("data plugin read past the end of " + PluginPathText(FFileName));
  }
}

std::filesystem::path ResolveDataPluginPath(const std::filesystem::path& path) {
  std::error_code error;
  if (std::filesystem::is_regular_file(path, error)) return path;
  // Only the file name is looked up there; the folders of the given path are dropped. If that
  // fails too, the given path is returned, so Open's message names the file as the settings do.
  const std::filesystem::path inDocuments = GetSpecialFolder(DocumentsFolderKind) / path.filename();
  return std::filesystem::is_regular_file(inDocuments, error) ? inDocuments : path;
}

}  // namespace tessarin
