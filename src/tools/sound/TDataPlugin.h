// TDataPlugin.h — the read-only container files of named elements that hold sound schemes.
#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessarin {

class TDataPlugin;

// Raised when the elements of a range do not fill it exactly.
class TDataPluginError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// One element: its name, its flag byte and where its data lies in the file. The data is never
// kept here; every read goes to the plugin's file.
class TDPElement {
public:
  explicit TDPElement(TDataPlugin& plugin) : FPlugin(&plugin) {}

  const std::string& Name() const { return FName; }
  uint8_t Flag() const { return FFlag; }
  uint32_t DataStart() const { return FDataStart; }
  uint32_t DataEnd() const { return FDataEnd; }
  uint32_t GetSize() const { return FDataEnd - FDataStart; }

  void SeekData();
  // Reads the whole data into buffer (which must hold GetSize bytes); the bytes read.
  uint32_t ReadData(uint8_t* buffer);
  std::string ReadString();

private:
  friend class TDPElementList;
  std::string FName;
  uint8_t FFlag = 0;
  uint32_t FDataStart = 0;
  uint32_t FDataEnd = 0;
  TDataPlugin* FPlugin;
};

// The elements that fill one byte range of a plugin's file, in file order.
class TDPElementList {
public:
  // Throws TDataPluginError when an element is shorter than its header, runs past the range or
  // the elements do not end exactly at its end.
  TDPElementList(uint32_t start, uint32_t end, TDataPlugin& plugin);
  TDPElementList(const TDPElementList&) = delete;
  TDPElementList& operator=(const TDPElementList&) = delete;

  int32_t Count() const { return int32_t(FItems.size()); }
  TDPElement& Item(int32_t index) const { return *FItems.at(size_t(index)); }
  // The first element whose name equals name byte for byte, or nullptr.
  TDPElement* Find(const std::string& name) const;
  std::string ReadString(const std::string& name, const std::string& defaultValue) const;

private:
  std::vector<std::unique_ptr<TDPElement>> FItems;
  TDataPlugin* FPlugin;
};

class TDataPlugin {
public:
  TDataPlugin() = default;
  TDataPlugin(const TDataPlugin&) = delete;
  TDataPlugin& operator=(const TDataPlugin&) = delete;
  ~TDataPlugin();

  // Opens the file and lists its top-level elements. A file that cannot be opened asks Retry or
  // Cancel; a wrong signature or a broken element chain says so. False when the container is
  // not usable.
  bool Open(const std::filesystem::path& fileName, uint32_t signature);

  const std::filesystem::path& FileName() const { return FFileName; }
  // nullptr until Open succeeded.
  TDPElementList* Elements() const { return FElements.get(); }
  uint32_t FileSize() const { return FFileSize; }

  // The shared stream every element read seeks; throws TDataPluginError when a read falls short.
  void Seek(uint32_t position);
  void Read(uint8_t* buffer, uint32_t count);

private:
  std::filesystem::path FFileName;
  std::ifstream FStream;
  uint32_t FFileSize = 0;
  std::unique_ptr<TDPElementList> FElements;
};

// Where a data file named in the settings is opened: the path itself when a file is there or the
// documents folder has no file of that name, otherwise the file of that name in the documents
// folder.
std::filesystem::path ResolveDataPluginPath(const std::filesystem::path& path);

}  // namespace tessarin
