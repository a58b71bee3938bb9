// The RTF reader reads files, the clipboard and dropped text: outside input of every shape.
// Each input is read twice: as a memory block, as the clipboard hands it over, and as a file
// behind a filler long enough that the input straddles a refill of the read buffer. What the
// memory read made is written back and read again.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FuzzRoundTrip.h"
#include "document/io/ContainerProbes.h"
#include "document/io/IMessageBoxes.h"
#include "document/io/rtf/RtfReader.h"
#include "document/io/TDocLoader.h"
#include "document/io/TReadBuffer.h"
#include "document/model/TDoc.h"
#include "foundation/Paths.h"
#include "foundation/TFontManager.h"
#include "foundation/TTabManager.h"
#include "platform/IFileAccess.h"
#include "platform/IFontSystem.h"
#include "platform/ISystemFolders.h"

namespace {

using namespace tessarin;

class TFuzzFonts final : public IFontSystem {
public:
  std::vector<TFontFaceInfo> EnumerateFaces() override {
    const int32_t scalable = PitchVector | PitchTrueType | PitchVariable;
    return {{"Arial", CharsetAnsi, scalable},
            {"Courier New", CharsetAnsi, PitchVector | PitchTrueType | FamilyModern},
            {"Symbol", CharsetSymbol, scalable},
            {"Times New Roman", CharsetAnsi, scalable}};
  }
  std::string FontTable(const TFontRequest&, uint32_t) override { return {}; }
  std::vector<std::filesystem::path> InstalledFontFiles() override { return {}; }
  bool AddFontFile(const std::filesystem::path&) override { return false; }
  void RemoveFontFile(const std::filesystem::path&) override {}
  void Refresh() override {}
};

class TSilentBoxes final : public IMessageBoxes {
public:
  int32_t ShowMessageBox(const std::u16string&, int32_t, int32_t) override { return ModalResult::Cancel; }
  int32_t ShowOptionalMessage(const std::u16string&, int32_t, int32_t) override { return ModalResult::No; }
};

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

// Folders of this run only, removed at exit.
std::filesystem::path& FuzzRoot() {
  static std::filesystem::path root;
  return root;
}

void RemoveFuzzRoot() {
  std::error_code ec;
  std::filesystem::remove_all(FuzzRoot(), ec);
}

struct TFuzzSetup {
  TFuzzSetup() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessarin-fuzz-rtf-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    FuzzRoot() = pattern;
    std::atexit(RemoveFuzzRoot);
    Folders = std::make_unique<TFakeSystemFolders>(FuzzRoot());
    SetSystemFolders(Folders.get());
    SetMessageBoxes(&Boxes);
    RegisterRtfReader();
    fuzz::InstallPictureDecoder();
    MakeManagers();
  }
  // The font and tab tables only grow, by what each file names; fresh ones now and then keep
  // a long run within its memory limit.
  void MakeManagers() {
    CreateFontManager(Fonts);
    CreateTabManager();
  }
  void RenewManagers() {
    FreeTabManager();
    FreeFontManager();
    MakeManagers();
  }
  TFuzzFonts Fonts;
  TSilentBoxes Boxes;
  TInputFiles Files;
  std::unique_ptr<TFakeSystemFolders> Folders;
  int32_t Runs = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFuzzSetup setup;
  // Large enough for inputs whose cost grows per paragraph, row or note to show it.
  if (size > (4u << 20)) return 0;
  if (++setup.Runs % 4096 == 0) setup.RenewManagers();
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
    std::string& bytes = setup.Files.Bytes;
    bytes = "{\\rtf1{\\*\\filler ";
    bytes.append(size_t(ReadBlockData) - bytes.size() - 40 + shift, 'x');
    bytes += "}";
    bytes.append(reinterpret_cast<const char*>(data), size);
    bytes += "}";
    DocLoadServices().Files = &setup.Files;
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
