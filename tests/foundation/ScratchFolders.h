// ScratchFolders.h — a temporary directory per test, and fake system folders inside it, so that
// no test touches the real user's configuration, documents or temporary files.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/CommandLine.h"
#include "foundation/Paths.h"
#include "foundation/StoredPath.h"
#include "platform/ISystemFolders.h"

namespace tessarin::test {

class TScratchDir {
public:
  TScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessarin-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch directory");
    FPath = pattern;
  }
  TScratchDir(const TScratchDir&) = delete;
  TScratchDir& operator=(const TScratchDir&) = delete;
  ~TScratchDir() {
    std::error_code ec;
    // Tests leave read-only files behind on purpose; make them removable first.
    for (auto it = std::filesystem::recursive_directory_iterator(FPath, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                   ec);
    }
    std::filesystem::remove_all(FPath, ec);
  }
  const std::filesystem::path& Path() const { return FPath; }

private:
  std::filesystem::path FPath;
};

inline void WriteText(const std::filesystem::path& file, std::string_view text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out.write(text.data(), std::streamsize(text.size()));
}

inline std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Installs fake system folders below a scratch directory for the length of a test and takes
// every cached folder, drive answer and switch away again afterwards.
class TFakeFoldersTest : public ::testing::Test {
protected:
  TFakeFoldersTest() : Folders(Scratch.Path()) {}
  void SetUp() override { SetSystemFolders(&Folders); }
  void TearDown() override {
    SetSystemFolders(nullptr);
    SetStoredPathOptions(nullptr);
    SetCommandLineParams({});
  }
  // Puts the program on a removable volume mounted at <scratch>/media/STICK.
  void MakePortable() {
    const auto stick = Scratch.Path() / "media" / "STICK";
    std::filesystem::create_directories(stick / "Tessarin");
    Folders.AddVolume(Scratch.Path(), false);
    Folders.AddVolume(stick, true);
    Folders.SetProgramFile(stick / "Tessarin" / "tessarin");
    SetSystemFolders(&Folders);
  }

  TScratchDir Scratch;
  TFakeSystemFolders Folders;
};

}  // namespace tessarin::test
