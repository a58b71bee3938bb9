// The RTF reader reads files, the clipboard and dropped text: outside input of every shape.
// Each input is read twice: as a memory block, as the clipboard hands it over, and as a file
// behind a filler long enough that the input straddles a refill of the read buffer. What the
// memory read made is written back and read again.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "document/io/ContainerProbes.h"
#include "document/io/rtf/RtfReader.h"
#include "document/io/TDocLoader.h"
#include "document/io/TReadBuffer.h"
#include "document/model/TDoc.h"
#include "platform/IFileAccess.h"

namespace {

using namespace tessarin;

// One file, the current input, under any name.
class TInputFiles final : public IFileAccess {
public:
  std::unique_ptr<IFile> Open(const std::filesystem::path&, TFileAccessMode, TFileOpenResult& result) override {
    result = TFileOpenResult::Ok;
    return std::make_unique<TMemoryFile>(reinterpret_cast<const uint8_t*>(Bytes.data()), int64_t(Bytes.size()));
  }
  bool CopyInto(const std::filesystem::path&, const std::filesystem::path&) override { return false; }
  bool Delete(const std::filesystem::path&) override { return true; }
  std::string Bytes;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::TReaderSession session("rtf", false);
  static TInputFiles files;
  static const bool registered = [] {
    RegisterRtfReader();
    return true;
  }();
  (void)registered;
  // Large enough for inputs whose cost grows per paragraph, row or note to show it.
  if (size > (4u << 20)) return 0;
  session.NextInput();
  {
    TDoc doc(true);
    TDocOpeningOptions options;
    options.Source = DocSource::Memory;
    options.Format = 0;
    options.Data = data;
    options.DataSize = int32_t(size);
    if (LoadDocument(doc, options)) fuzz::WriteAndReadAgain(doc);
  }
  {
    // The first byte moves the input against the refill, so that words, escapes and groups
    // are cut at every place.
    const size_t shift = size > 0 ? data[0] % 64 : 0;
    std::string& bytes = files.Bytes;
    bytes = "{\\rtf1{\\*\\filler ";
    bytes.append(size_t(ReadBlockData) - bytes.size() - 40 + shift, 'x');
    bytes += "}";
    bytes.append(reinterpret_cast<const char*>(data), size);
    bytes += "}";
    DocLoadServices().Files = &files;
    TDoc doc(true);
    doc.SetState(LoadState::FailOnWrongFormat, true);
    TDocOpeningOptions options;
    options.FileName = "fuzz.rtf";
    options.Format = 0;
    LoadDocument(doc, options);
    DocLoadServices().Files = nullptr;
  }
  return 0;
}
