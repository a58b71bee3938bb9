// MainWindowFixture.h — the main window and the document dispatcher as the program's start-up
// makes them, over a scratch folder, with message boxes that answer from a script.
#pragma once
#include <gtest/gtest.h>

#include <QApplication>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/ProgramParts.h"
#include "app/ProgramStartup.h"
#include "document/io/FormatDetection.h"
#include "document/io/LoadFakes.h"
#include "document/model/TDoc.h"
#include "foundation/Resources.h"
#include "foundation/ScratchFolders.h"
#include "foundation/TOptionsHolder.h"
#include "support/EndedProgram.h"
#include "support/TestPaths.h"
#include "ui/mainwindow/DocDispatcher.h"
#include "ui/mainwindow/DocDispatcherInstall.h"
#include "ui/mainwindow/MainForm.h"

namespace tessarin::test {

class TMainWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    MakeMainWindow();
    Form->show();
  }
  void TearDown() override {
    Parts->FreeDocDispatcher();
    Parts->FreeMainWindow();
    Parts.reset();
    SetMessageBoxes(nullptr);
    FProgram->Shutdown();
    FProgram.reset();
    ForgetEndedProgram();
    SetResourceFolder({});
  }

  // Everything but showing the window, for fixtures that join more parts to it first.
  void MakeMainWindow() {
    SetResourceFolder(CompiledResourceDir());
    FProgram = StartProgram({"-dls", "-dss"});
    OptionsHolder().BackupFolder = Scratch.Path() / "backups";
    Parts = std::make_unique<TProgramParts>();
    Parts->CreateMainWindow();
    Parts->CreateDocDispatcher();
    DocDispatcher().SetTemplatesFolder(Scratch.Path() / "Templates" / "");
    SetMessageBoxes(&Boxes);
    Form = Parts->MainWindow();
  }

  // The main window with its toolbars, made in the start-up's order; `beforeWindow` may change
  // the toolbar layouts before the window reads them. FreeToolbarWindow undoes it.
  void MakeMainWindowWithToolbars(const std::function<void()>& beforeWindow = {}) {
    MakeMainWindow();
    Parts->FreeDocDispatcher();
    Parts->FreeMainWindow();
    Parts->CreateToolbarManager();
    if (beforeWindow) beforeWindow();
    Parts->CreateMainWindow();
    Parts->CreateToolbarMenus();
    Parts->CreateDocDispatcher();
    DocDispatcher().SetTemplatesFolder(Scratch.Path() / "Templates" / "");
    Parts->LoadToolbarImages();
    Form = Parts->MainWindow();
  }
  void FreeToolbarWindow() {
    Parts->FreeDocDispatcher();
    Parts->FreeMainWindow();
    Parts->FreeToolbarManager();
  }

  // The toolbars read the compiled image strip and the command texts, which stay text: a folder
  // in the scratch folder that holds both becomes the resource folder.
  void UseCompiledAndTextResources() {
    const std::filesystem::path both = Scratch.Path() / "resources";
    std::filesystem::create_directories(both);
    for (const std::filesystem::path& from : {CompiledResourceDir(), SourceDir() / "resources"}) {
      for (const auto& entry : std::filesystem::directory_iterator(from)) {
        const std::filesystem::path link = both / entry.path().filename();
        if (entry.is_directory() && !std::filesystem::exists(link)) std::filesystem::create_directory_symlink(entry.path(), link);
      }
    }
    SetResourceFolder(both);
  }

  // An RTF document of one paragraph in the scratch folder.
  std::filesystem::path Document(const std::string& name, const std::string& text) {
    const std::filesystem::path file = Scratch.Path() / name;
    WriteText(file, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\f0 " + text + "\\par}");
    return file;
  }
  // Opens the file through the dispatcher; the document it added.
  TDoc& Open(const std::filesystem::path& file) {
    EXPECT_TRUE(DocDispatcher().OpenDocument(file, DetectDocFormat, 0));
    QApplication::processEvents();
    return DocDispatcher().Doc(DocDispatcher().DocCount() - 1);
  }

  TScratchDir Scratch;
  TScriptedBoxes Boxes;
  std::unique_ptr<TProgramParts> Parts;
  TMainForm* Form = nullptr;

private:
  std::unique_ptr<TProgram> FProgram;
};

}  // namespace tessarin::test
