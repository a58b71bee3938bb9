// WindowBench.h — a document window over a generated document of a thousand pages and more:
// the program's own start-up runs headless, with the document window's services on top, made
// by each window benchmark and shut down when it ends. The application lives for the whole run,
// since a program has one.
#pragma once
#include <QApplication>

#include <memory>
#include <string>

#include "BenchState.h"
#include "BenchText.h"
#include "ModalGuard.h"
#include "app/ProgramStartup.h"
#include "document/io/TDocLoader.h"
#include "document/layout/CaretServices.h"
#include "document/layout/LayoutUpdate.h"
#include "document/layout/Pagination.h"
#include "document/model/TDoc.h"
#include "foundation/TCaretBitmap.h"
#include "foundation/TServiceBitmap.h"
#include "ui/docwindow/DocWindowServices.h"
#include "ui/docwindow/TDocForm.h"

namespace tessarin::bench {


// Paragraphs of some 600 characters, six and a half to a page: a thousand pages and more.
inline int32_t ParagraphCount() { return Sized(6500); }

inline std::string GenerateRtf(int32_t paragraphs = ParagraphCount()) {
  uint32_t seed = 7;
  std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\fs24 ";
  for (int32_t p = 0; p < paragraphs; ++p) {
    size_t length = 0;
    while (length < 600) {
      const int32_t letters = 1 + int32_t(Next(seed) % 12);
      for (int32_t k = 0; k < letters; ++k) rtf += char('a' + Next(seed) % 26);
      rtf += Next(seed) % 15 == 0 ? ". " : " ";
      length += size_t(letters) + 2;
    }
    rtf += "\\par\n";
  }
  return rtf + "}";
}

inline int ArgCount = 1;
inline char ArgName[] = "tessarin_bench";
inline char* Args[] = {ArgName, nullptr};

inline void MakeApplication() {
  static QApplication* application = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto* made = new QApplication(ArgCount, Args);
    GuardModalWindows();
    return made;
  }();
  (void)application;
}

class TWindowBench {
public:
  TWindowBench() {
    MakeApplication();
    Program = StartProgram({"-dls", "-dss"});
    CreateServiceBitmap(1920, 1200);
    CreateCaretBitmap();
    Caret = std::make_unique<TCaretServices>(&DocWindowViewServices());
    Layout = std::make_unique<TLayoutUpdate>(Caret.get());
    FPrevious = InstallLayoutUpdate(*Layout);
    InstallDocWindowServices();
    Rtf = GenerateRtf();
    Doc = std::make_unique<TDoc>(false);
    TDocOpeningOptions options;
    options.Source = DocSource::Memory;
    options.Format = 0;
    options.FileName = "bench.rtf";
    options.Data = reinterpret_cast<const uint8_t*>(Rtf.data());
    options.DataSize = int32_t(Rtf.size());
    Loaded = LoadDocument(*Doc, options);
    // Laid out in full first, so that every scroll costs the same.
    if (Loaded) {
      PaginateAll(*Doc);
      Doc->ArrangePages();
    }
    Form = DocFormOf(*Doc);
    Form->resize(1200, 900);
    Form->show();
    QApplication::processEvents();
  }
  TWindowBench(const TWindowBench&) = delete;
  TWindowBench& operator=(const TWindowBench&) = delete;
  ~TWindowBench() {
    Form = nullptr;
    Doc.reset();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    UninstallDocWindowServices();
    SetLayoutUpdate(FPrevious);
    Layout.reset();
    Caret.reset();
    FreeCaretBitmap();
    FreeServiceBitmap();
    Program->Shutdown();
    Program.reset();
  }

  std::unique_ptr<TProgram> Program;
  std::unique_ptr<TCaretServices> Caret;
  std::unique_ptr<TLayoutUpdate> Layout;
  std::string Rtf;
  std::unique_ptr<TDoc> Doc;
  TDocForm* Form = nullptr;
  bool Loaded = false;

private:
  ILayoutUpdate* FPrevious = nullptr;
};

}  // namespace tessarin::bench
