// The ODT reader reads packages from files and drops: outside input of every shape. Each input
// is read two ways: as the archive itself, whose members are listed and unpacked and which is
// loaded as a document, and as the body of the content member in a package made around it (also
// as the styles, master pages and settings), so that the XML tree and the reader see shapes that
// deflated data would hide. What the second read made is written as RTF and read again.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <zlib.h>

#include "FuzzRoundTrip.h"
#include "document/formats/odt/OdtReader.h"
#include "document/formats/zip/TUnpackedZip.h"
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

void PutWord(std::string& out, uint32_t v) {
  out += char(v & 0xFF);
  out += char(v >> 8 & 0xFF);
}
void PutDWord(std::string& out, uint32_t v) {
  PutWord(out, v & 0xFFFF);
  PutWord(out, v >> 16);
}

// A stored archive of the members, as the reader finds them in any package.
std::string StoredArchive(const std::vector<std::pair<std::string, std::string>>& members) {
  std::string out;
  std::string directory;
  for (const auto& [name, data] : members) {
    const auto crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
    const auto offset = uint32_t(out.size());
    for (std::string* record : {&out, &directory}) {
      const bool central = record == &directory;
      PutDWord(*record, central ? 0x02014B50 : 0x04034B50);
      if (central) PutWord(*record, 20);
      PutWord(*record, 20);
      PutWord(*record, 0);
      PutWord(*record, 0);
      PutDWord(*record, 0);
      PutDWord(*record, crc);
      PutDWord(*record, uint32_t(data.size()));
      PutDWord(*record, uint32_t(data.size()));
      PutWord(*record, uint16_t(name.size()));
      PutWord(*record, 0);
      if (central) {
        PutWord(*record, 0);
        PutWord(*record, 0);
        PutWord(*record, 0);
        PutDWord(*record, 0);
        PutDWord(*record, offset);
      }
      *record += name;
      if (!central) *record += data;
    }
  }
  const auto directoryOffset = uint32_t(out.size());
  out += directory;
  PutDWord(out, 0x06054B50);
  PutDWord(out, 0);
  PutWord(out, uint16_t(members.size()));
  PutWord(out, uint16_t(members.size()));
  PutDWord(out, uint32_t(directory.size()));
  PutDWord(out, directoryOffset);
  PutWord(out, 0);
  return out;
}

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
    std::string pattern = (std::filesystem::temp_directory_path() / "tessarin-fuzz-odt-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    FuzzRoot() = pattern;
    std::atexit(RemoveFuzzRoot);
    Folders = std::make_unique<TFakeSystemFolders>(FuzzRoot());
    SetSystemFolders(Folders.get());
    SetMessageBoxes(&Boxes);
    RegisterOdtReader();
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

bool LoadPackage(TDoc& doc, const std::string& package) {
  TDocOpeningOptions options;
  options.Source = DocSource::Memory;
  options.Format = int32_t(TDocFormat::Odt);
  options.Data = reinterpret_cast<const uint8_t*>(package.data());
  options.DataSize = int32_t(package.size());
  return LoadDocument(doc, options);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFuzzSetup setup;
  if (size > (4u << 20)) return 0;
  if (++setup.Runs % 4096 == 0) setup.RenewManagers();
  const std::string input(reinterpret_cast<const char*>(data), size);
  {
    TUnpackedZip zip(input);
    for (const TPackedFile& entry : zip.Entries()) {
      try {
        zip.Extract(entry, 8 << 20);
      } catch (const TZipError&) {
      }
    }
    TDoc doc(true);
    LoadPackage(doc, input);
  }
  {
    // The input is the body; the styles, master pages and settings are cut from it too.
    const std::string office = "<office:document-content><office:automatic-styles>" + input +
                               "</office:automatic-styles><office:body><office:text>" + input +
                               "</office:text></office:body></office:document-content>";
    const std::string styles = "<office:document-styles><office:styles>" + input + "</office:styles><office:automatic-styles>" +
                               input + "</office:automatic-styles><office:master-styles>" + input +
                               "</office:master-styles></office:document-styles>";
    const std::string settings = "<office:document-settings><office:settings>" + input + "</office:settings></office:document-settings>";
    const std::string package = StoredArchive({{"mimetype", "application/vnd.oasis.opendocument.text"},
                                               {"content.xml", office},
                                               {"styles.xml", styles},
                                               {"settings.xml", settings},
                                               {"meta.xml", "<office:document-meta><office:meta>" + input + "</office:meta></office:document-meta>"},
                                               {"Pictures/a.png", input}});
    TDoc doc(true);
    if (LoadPackage(doc, package)) fuzz::WriteAndReadAgain(doc);
  }
  return 0;
}
