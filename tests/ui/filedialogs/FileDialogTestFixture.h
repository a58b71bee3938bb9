// FileDialogTestFixture.h — the program started as for the document window's tests, so that a
// preview loads and paints real files, and a scratch folder with copies of the test documents.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "support/TestPaths.h"
#include "ui/docwindow/DocWindowTestFixture.h"
#include "ui/filedialogs/FileDialogHooks.h"

namespace tessarin::test {

class TFileDialogTest : public ::testing::Test {
protected:
  void SetUp() override {
    FEnvironment = std::make_unique<TDocWindowEnvironment>();
    Folder = std::filesystem::temp_directory_path() / ("tessarin-filedialogs-" + std::to_string(::getpid()));
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder);
  }

  void TearDown() override {
    FileDialogHooks() = {};
    std::filesystem::remove_all(Folder);
    FEnvironment.reset();
  }

  // A copy of a test document in the scratch folder, so that no other test program's lock on
  // the shared file is met.
  std::filesystem::path CopyOf(const char* name) {
    const std::filesystem::path copy = Folder / name;
    std::filesystem::copy_file(TestDataDir() / "rtf" / name, copy, std::filesystem::copy_options::overwrite_existing);
    return copy;
  }

  std::filesystem::path Folder;

private:
  std::unique_ptr<TDocWindowEnvironment> FEnvironment;
};

}  // namespace tessarin::test
