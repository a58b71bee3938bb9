// tessarin_rescompile — builds the program's binary resources from their text sources:
//
//   tessarin_rescompile menus <folder> <menu text>...   one <folder>/<NAME>.bin per NAME.txt
//   tessarin_rescompile hotkeys <file> <hot-key text>
//
// Every source is read before anything is written, so a wrong line leaves the earlier output as it
// was; the message names the file and line, and the exit status fails the build.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "HotKeyText.h"
#include "MenuText.h"
#include "TextSource.h"

namespace fs = std::filesystem;
using namespace tessarin::rescompile;

namespace {

void WriteFile(const fs::path& file, const std::string& data) {
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(data.data(), std::streamsize(data.size()));
  out.close();
  if (!out) throw TSourceError(file, 0, "cannot be written");
}

int Usage() {
  std::fputs("usage: tessarin_rescompile menus <folder> <menu text>...\n"
             "       tessarin_rescompile hotkeys <file> <hot-key text>\n",
             stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Usage();
  const std::string mode = argv[1];
  const fs::path target = argv[2];
  std::vector<std::pair<fs::path, std::string>> outputs;
  try {
    if (mode == "menus") {
      for (int i = 3; i < argc; ++i) {
        const fs::path source = argv[i];
        outputs.emplace_back(target / source.filename().replace_extension(".bin"), CompileMenu(TTextSource(source)));
      }
    } else if (mode == "hotkeys" && argc == 4) {
      outputs.emplace_back(target, CompileHotKeyTable(TTextSource(fs::path(argv[3]))));
    } else {
      return Usage();
    }
    for (const auto& [file, data] : outputs) WriteFile(file, data);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
