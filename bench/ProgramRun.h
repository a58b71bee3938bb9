// ProgramRun.h — the whole program started headless for one benchmark, with a document opened
// from a file of the run's own folder as the user opens one.
#pragma once
#include <QApplication>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "WindowBench.h"
#include "app/ProgramParts.h"
#include "app/ProgramStartup.h"
#include "document/io/FormatDetection.h"
#include "document/model/TDoc.h"
#include "foundation/Resources.h"
#include "foundation/TOptionsHolder.h"
#include "ui/mainwindow/DocDispatcher.h"
#include "ui/mainwindow/DocDispatcherInstall.h"

namespace tessarin::bench {

// The program started headless as its own start-up starts it: the units, the main window and
// the document dispatcher, whose open command reads the document from a file of the run's own
// folder, for one benchmark.
class TProgramRun {
public:
  TProgramRun() {
    bench::MakeApplication();
    std::string pattern = (std::filesystem::temp_directory_path() / "tessarin-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data())) Folder = pattern;
    // The benchmark runs in the build tree, where the program's resources are compiled into the
    // folder of the program's sources beside it.
    std::error_code ec;
    SetResourceFolder(std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "src");
    Program = StartProgram({"-dls", "-dss"});
    OptionsHolder().BackupFolder = Folder / "backups";
    Parts = std::make_unique<TProgramParts>();
    Parts->CreateMainWindow();
    Parts->CreateDocDispatcher();
    DocDispatcher().SetTemplatesFolder(Folder / "Templates" / "");
  }
  TProgramRun(const TProgramRun&) = delete;
  TProgramRun& operator=(const TProgramRun&) = delete;
  ~TProgramRun() {
    Close();
    Parts->FreeDocDispatcher();
    Parts->FreeMainWindow();
    Parts.reset();
    Program->Shutdown();
    Program.reset();
    SetResourceFolder({});
    std::error_code ec;
    if (!Folder.empty()) std::filesystem::remove_all(Folder, ec);
  }

  // The file the document is opened from.
  bool Write(const std::string& data, TDocFormat format) {
    if (Folder.empty()) return false;
    File = Folder / (format == TDocFormat::Docx  ? "long.docx"
                     : format == TDocFormat::Odt ? "long.odt"
                     : format == TDocFormat::Doc ? "long.doc"
                                                 : "long.rtf");
    std::ofstream out(File, std::ios::binary);
    out.write(data.data(), std::streamsize(data.size()));
    return bool(out);
  }

  // Opened as the user opens a file; nullptr when it did not. The idle work it posts (the
  // menus, the status bar) is left waiting: it is not the opening's.
  TDoc* Open() {
    if (!DocDispatcher().OpenDocument(File, DetectDocFormat, 0)) return nullptr;
    Doc = &DocDispatcher().Doc(DocDispatcher().DocCount() - 1);
    return Doc;
  }

  void Close() {
    if (Doc) DocDispatcher().RemoveDocument(*Doc, true);
    Doc = nullptr;
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  std::filesystem::path Folder;
  std::filesystem::path File;
  std::unique_ptr<TProgram> Program;
  std::unique_ptr<TProgramParts> Parts;
  TDoc* Doc = nullptr;
};

}  // namespace tessarin::bench
