// FileDialogTestFixture.h — the program started as for the document window's tests, so that a
// preview loads and paints real files, and a scratch folder with copies of the test documents.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/ProgramStartup.h"
#include "document/layout/CaretServices.h"
#include "document/layout/LayoutUpdate.h"
#include "foundation/TCaretBitmap.h"
#include "foundation/TServiceBitmap.h"
#include "support/TestPaths.h"
#include "ui/docwindow/DocWindowServices.h"
#include "ui/filedialogs/FileDialogHooks.h"

namespace tessarin::test {

class TFileDialogTest : public ::testing::Test {
protected:
  void SetUp() override {
    FProgram = StartProgram({"-dls", "-dss"});
    CreateServiceBitmap(1920, 1200);
    CreateCaretBitmap();
    FCaret = std::make_unique<TCaretServices>(&DocWindowViewServices());
    FLayout = std::make_unique<TLayoutUpdate>(FCaret.get());
    FPrevious = InstallLayoutUpdate(*FLayout);
    InstallDocWindowServices();
    Folder = std::filesystem::temp_directory_path() / ("tessarin-filedialogs-" + std::to_string(::getpid()));
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder);
  }

  void TearDown() override {
    FileDialogHooks() = {};
    std::filesystem::remove_all(Folder);
    UninstallDocWindowServices();
    SetLayoutUpdate(FPrevious);
    FLayout.reset();
    FCaret.reset();
    FreeCaretBitmap();
    FreeServiceBitmap();
    FProgram->Shutdown();
    FProgram.reset();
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
  std::unique_ptr<TProgram> FProgram;
  std::unique_ptr<TCaretServices> FCaret;
  std::unique_ptr<TLayoutUpdate> FLayout;
  ILayoutUpdate* FPrevious = nullptr;
};

}  // namespace tessarin::test
