// Write files come from outside: every byte sequence must load from memory without a crash, a
// hang or a read outside the data, and every sequence of a whole header page must load. What
// loaded is written as RTF and read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <stdlib.h>

#include "FuzzRoundTrip.h"
#include "document/io/IMessageBoxes.h"
#include "document/io/TDocLoader.h"
#include "document/io/write/WriteReader.h"
#include "document/model/TDoc.h"
#include "foundation/Paths.h"
#include "foundation/TFontManager.h"
#include "foundation/TTabManager.h"
#include "platform/IFontSystem.h"
#include "platform/ISystemFolders.h"

namespace {

using namespace tessarin;

// A memory block has no file name to show, so any message is a fault.
class TNoMessages final : public IMessageBoxes {
public:
  int32_t ShowMessageBox(const std::u16string&, int32_t, int32_t) override { std::abort(); }
  int32_t ShowOptionalMessage(const std::u16string&, int32_t, int32_t) override { std::abort(); }
};

// Pictures are kept in temporary files; they go to a folder of this run, removed at exit.
std::filesystem::path& FuzzRoot() {
  static std::filesystem::path root;
  return root;
}

void RemoveFuzzRoot() {
  std::error_code ec;
  std::filesystem::remove_all(FuzzRoot(), ec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TNoMessages messages;
  static TFakeFontSystem fonts;
  static std::unique_ptr<TFakeSystemFolders> folders;
  static const bool ready = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessarin-fuzz-write-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    FuzzRoot() = pattern;
    std::atexit(RemoveFuzzRoot);
    folders = std::make_unique<TFakeSystemFolders>(FuzzRoot());
    SetSystemFolders(folders.get());
    SetMessageBoxes(&messages);
    fonts.Faces = {{"Arial", CharsetAnsi, PitchVector | PitchTrueType | PitchVariable},
                   {"Times New Roman", CharsetAnsi, PitchVector | PitchTrueType | PitchVariable}};
    RegisterWriteReader();
    RegisterRtfReader();
    fuzz::InstallPictureDecoder();
    return true;
  }();
  (void)ready;
  // Large enough for inputs whose cost grows per paragraph to show it.
  if (size > (4u << 20)) return 0;
  // The font and tab tables only grow, by what each file names: every input starts with fresh
  // ones, so that one input's cost does not depend on those before it.
  CreateFontManager(fonts);
  CreateTabManager();
  struct TFreeTables {
    ~TFreeTables() {
      FreeTabManager();
      FreeFontManager();
    }
  } freeTables;
  TDoc doc(true);
  TDocOpeningOptions options;
  options.Source = DocSource::Memory;
  options.Format = int32_t(TDocFormat::Write);
  options.Data = data;
  options.DataSize = int32_t(size);
  const bool read = LoadDocument(doc, options);
  if (read != (size >= 128)) std::abort();
  // The text lies inside the data, so no paragraph can hold more characters than it has bytes.
  for (int32_t i = 0; i < doc.ParCount(); ++i)
    if (doc.Par(i).Length() > int32_t(size) + 1) std::abort();
  if (read) fuzz::WriteAndReadAgain(doc);
  return 0;
}
