// The hyphenation module "Hyphenation.dat" lies beside the program and may be damaged or replaced:
// its directory, its language blocks and their texts and masks must be refused or read as far as
// they are sound, never crash, hang or allocate without bound. Every language the directory names
// is loaded and asked for a few words; the input is also read as one decompressed block.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "foundation/Errors.h"
#include "language/hyphenation/THyphManager.h"

namespace {

constexpr const char* Words[] = {"hyphenation", "abc", "international", "", "a-b", "\xE9t\xE9"};

void AskWords(tessarin::TLangHyphData& data) {
  for (const char* word : Words) (void)data.Hyphenate(word);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tessarin;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  {
    TLangHyphData block(9);
    try {
      block.LoadBlock(bytes);
    } catch (const TReaderError&) {
    }
    AskWords(block);
  }
  static const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("fuzz-hyphenation-" + std::to_string(getpid()) + ".dat");
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
  }
  THyphManager manager(file, {});
  if (manager.Open()) {
    for (const int32_t language : {7, 9, 10, 12, 16, 0, 146}) {
      try {
        AskWords(manager.GetLangData(language));
      } catch (const TReaderError&) {
        AskWords(manager.GetLangData(language));
      }
    }
  }
  return 0;
}
