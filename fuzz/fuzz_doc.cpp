// The DOC reader reads Word binary files from files and drops: outside input of every shape.
// Each input is read two ways: as the compound file itself, and as the WordDocument and table
// streams of a compound file made around it, so that the file information block, the piece
// table, the property pages and the style, font and list tables see shapes a damaged container
// would hide. What the second read made is written as RTF and read again.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FuzzRoundTrip.h"
#include "document/formats/doc/DocReader.h"
#include "document/formats/doc/cfb/CompoundFile.h"
#include "document/io/IMessageBoxes.h"
#include "document/io/TDocLoader.h"
#include "document/model/TDoc.h"
#include "foundation/Paths.h"
#include "foundation/TFontManager.h"
#include "foundation/TStyleManager.h"
#include "foundation/TTabManager.h"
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
    std::string pattern = (std::filesystem::temp_directory_path() / "tessarin-fuzz-doc-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    FuzzRoot() = pattern;
    std::atexit(RemoveFuzzRoot);
    Folders = std::make_unique<TFakeSystemFolders>(FuzzRoot());
    SetSystemFolders(Folders.get());
    SetMessageBoxes(&Boxes);
    RegisterDocReader();
    RegisterRtfReader();
    fuzz::InstallPictureDecoder();
    MakeManagers();
  }
  // The font and tab tables only grow, by what each file names; fresh ones now and then keep
  // a long run within its memory limit.
  void MakeManagers() {
    CreateFontManager(Fonts);
    CreateTabManager();
    CreateStyleManager(FontManager().ArialIndex());
  }
  void RenewManagers() {
    FreeStyleManager();
    FreeTabManager();
    FreeFontManager();
    MakeManagers();
  }
  TFuzzFonts Fonts;
  TSilentBoxes Boxes;
  std::unique_ptr<TFakeSystemFolders> Folders;
  int32_t Runs = 0;
};

bool LoadBytes(TDoc& doc, const std::string& bytes) {
  TDocOpeningOptions options;
  options.Source = DocSource::Memory;
  options.Format = int32_t(TDocFormat::Doc);
  options.Data = reinterpret_cast<const uint8_t*>(bytes.data());
  options.DataSize = int32_t(bytes.size());
  return LoadDocument(doc, options);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFuzzSetup setup;
  if (size > (4u << 20)) return 0;
  if (++setup.Runs % 4096 == 0) setup.RenewManagers();
  const std::string input(reinterpret_cast<const char*>(data), size);
  {
    TDoc doc(true);
    LoadBytes(doc, input);
  }
  {
    // The input is the WordDocument stream and, from its middle on, the table stream as well;
    // the FIB's flags decide which table stream is read, so both names carry it.
    TCompoundFileWriter writer;
    writer.SetStream(u"WordDocument", input);
    const std::string table = input.substr(input.size() / 2);
    writer.SetStream(u"1Table", table);
    writer.SetStream(u"0Table", table);
    writer.SetStream(u"Data", input);
    TDoc doc(true);
    if (LoadBytes(doc, writer.Build())) fuzz::WriteAndReadAgain(doc);
  }
  return 0;
}
