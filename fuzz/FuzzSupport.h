// FuzzSupport.h — what the fuzz targets of the document readers share: the services a reader
// needs when no program is around it (a few fonts, message boxes nobody answers, folders of the
// run's own), and for the package formats the stored archive made around an input and the read
// of the input as an archive.
#pragma once
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <zlib.h>

#include "FuzzRoundTrip.h"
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

namespace tessarin::fuzz {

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

// A damaged file may ask the user something; nobody answers, as when a box is cancelled.
class TSilentBoxes final : public IMessageBoxes {
public:
  int32_t ShowMessageBox(const std::u16string&, int32_t, int32_t) override { return ModalResult::Cancel; }
  int32_t ShowOptionalMessage(const std::u16string&, int32_t, int32_t) override { return ModalResult::No; }
};

// Folders of this run only, removed at exit.
inline std::filesystem::path& FuzzRoot() {
  static std::filesystem::path root;
  return root;
}

inline void RemoveFuzzRoot() {
  std::error_code ec;
  std::filesystem::remove_all(FuzzRoot(), ec);
}

// Everything a reader finds installed in the program. The caller registers its readers.
class TReaderSession {
public:
  // name tells the run's folder apart; withStyles makes a style manager too.
  TReaderSession(const char* name, bool withStyles) : FWithStyles(withStyles) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string("tessarin-fuzz-") + name + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    FuzzRoot() = pattern;
    std::atexit(RemoveFuzzRoot);
    FFolders = std::make_unique<TFakeSystemFolders>(FuzzRoot());
    SetSystemFolders(FFolders.get());
    SetMessageBoxes(&FBoxes);
    InstallPictureDecoder();
    MakeManagers();
  }

  // Called once per input. The font and tab tables only grow, by what each file names; fresh
  // ones now and then keep a long run within its memory limit.
  void NextInput() {
    if (++FRuns % 4096 != 0) return;
    if (FWithStyles) FreeStyleManager();
    FreeTabManager();
    FreeFontManager();
    MakeManagers();
  }

private:
  void MakeManagers() {
    CreateFontManager(FFonts);
    CreateTabManager();
    if (FWithStyles) CreateStyleManager(FontManager().ArialIndex());
  }

  const bool FWithStyles;
  TFuzzFonts FFonts;
  TSilentBoxes FBoxes;
  std::unique_ptr<TFakeSystemFolders> FFolders;
  int32_t FRuns = 0;
};

inline bool LoadFromMemory(TDoc& doc, const std::string& bytes, TDocFormat format) {
  TDocOpeningOptions options;
  options.Source = DocSource::Memory;
  options.Format = int32_t(format);
  options.Data = reinterpret_cast<const uint8_t*>(bytes.data());
  options.DataSize = int32_t(bytes.size());
  return LoadDocument(doc, options);
}

// The input as an archive: its members are listed and unpacked, and it is loaded as a document.
inline void ReadAsArchive(const std::string& input, TDocFormat format) {
  TUnpackedZip zip(input);
  for (const TPackedFile& entry : zip.Entries()) {
    try {
      zip.Extract(entry, 8 << 20);
    } catch (const TZipError&) {
    }
  }
  TDoc doc(true);
  LoadFromMemory(doc, input, format);
}

namespace detail {

inline void PutWord(std::string& out, uint32_t v) {
  out += char(v & 0xFF);
  out += char(v >> 8 & 0xFF);
}

inline void PutDWord(std::string& out, uint32_t v) {
  PutWord(out, v & 0xFFFF);
  PutWord(out, v >> 16);
}

}  // namespace detail

// A stored archive of the members, as the readers find them in any package: no deflated data
// hides the members' shapes from the fuzzer.
inline std::string StoredArchive(const std::vector<std::pair<std::string, std::string>>& members) {
  using detail::PutDWord;
  using detail::PutWord;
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

}  // namespace tessarin::fuzz
