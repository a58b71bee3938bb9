// DocWindowTestFixture.h — a document window over a short RTF text, shown offscreen with the
// program's own start-up under it, and keys sent to it as Qt events.
#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include <memory>
#include <string>
#include <vector>

#include "app/ProgramServices.h"
#include "app/ProgramStartup.h"
#include "document/model/HeaderFooterMode.h"
#include "document/io/TDocLoader.h"
#include "document/layout/CaretServices.h"
#include "document/layout/LayoutUpdate.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "foundation/TCaretBitmap.h"
#include "foundation/TServiceBitmap.h"
#include "platform/ISoundEvents.h"
#include "support/EndedProgram.h"
#include "support/SoundRecorder.h"
#include "ui/docwindow/DocKeyboard.h"
#include "ui/docwindow/DocWindowServices.h"
#include "ui/docwindow/TDocForm.h"

namespace tessarin::test {

// Courier New: every character is as wide as the others, so columns are character counts.
inline constexpr const char* RtfHead = "{\\rtf1\\ansi{\\fonttbl{\\f0 Courier New;}}\\f0\\fs24 ";

// The program's own start-up with the document windows' services on top of it: what every test
// of a window over a document needs around it. Made in a test's SetUp, freed in its TearDown
// after the test's documents.
class TDocWindowEnvironment {
public:
  TDocWindowEnvironment() {
    // The user's own settings are neither read nor written.
    FProgram = StartProgram({"-dls", "-dss"});
    CreateServiceBitmap(1920, 1200);
    CreateCaretBitmap();
    FCaret = std::make_unique<TCaretServices>(&DocWindowViewServices());
    FLayout = std::make_unique<TLayoutUpdate>(FCaret.get());
    FPrevious = InstallLayoutUpdate(*FLayout);
    InstallDocWindowServices();
    DocFormEnvironment() = {};
  }
  TDocWindowEnvironment(const TDocWindowEnvironment&) = delete;
  TDocWindowEnvironment& operator=(const TDocWindowEnvironment&) = delete;
  ~TDocWindowEnvironment() {
    DocFormEnvironment() = {};
    UninstallDocWindowServices();
    SetLayoutUpdate(FPrevious);
    FLayout.reset();
    FCaret.reset();
    FreeCaretBitmap();
    FreeServiceBitmap();
    FProgram->Shutdown();
    FProgram.reset();
    ForgetEndedProgram();
  }

private:
  std::unique_ptr<TProgram> FProgram;
  std::unique_ptr<TCaretServices> FCaret;
  std::unique_ptr<TLayoutUpdate> FLayout;
  ILayoutUpdate* FPrevious = nullptr;
};

// The program's header and footer editing host while a test edits headers and footers.
class THeaderFooterHostGuard {
public:
  THeaderFooterHostGuard() { SetHeaderFooterHost(&FHost); }
  ~THeaderFooterHostGuard() { SetHeaderFooterHost(nullptr); }
  THeaderFooterHostGuard(const THeaderFooterHostGuard&) = delete;
  THeaderFooterHostGuard& operator=(const THeaderFooterHostGuard&) = delete;

private:
  TProgramHeaderFooterHost FHost;
};

// The document's window, shown at 800 x 600 with its pending events handled.
inline TDocForm& ShowDocWindow(TDoc& doc) {
  TDocForm& form = *DocFormOf(doc);
  form.resize(800, 600);
  form.show();
  QApplication::processEvents();
  return form;
}

// The window of a document loaded into doc from RTF text in memory (which must outlive the
// call), shown at 800 x 600.
inline TDocForm& ShowRtfDocument(std::unique_ptr<TDoc>& doc, const std::string& rtf, const char* fileName = "memory.rtf") {
  doc = std::make_unique<TDoc>(false);
  TDocOpeningOptions options;
  options.Source = DocSource::Memory;
  options.Format = 0;
  options.FileName = fileName;
  options.Data = reinterpret_cast<const uint8_t*>(rtf.data());
  options.DataSize = int32_t(rtf.size());
  EXPECT_TRUE(LoadDocument(*doc, options));
  return ShowDocWindow(*doc);
}

class TDocWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    FEnvironment = std::make_unique<TDocWindowEnvironment>();
    DocKeyEnvironment() = {};
  }

  void TearDown() override {
    FDoc.reset();
    DocKeyEnvironment() = {};
    FEnvironment.reset();
  }

  // The body is RTF text after the font table; paragraphs end with \par.
  TDocForm& Open(const std::string& body) {
    FRtf = std::string(RtfHead) + body + "}";
    return ShowRtfDocument(FDoc, FRtf);
  }

  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(DocFormOf(*FDoc), &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(DocFormOf(*FDoc), &release);
  }
  void Type(const std::string& text) {
    for (char c : text) Key(c >= 'a' && c <= 'z' ? Qt::Key_A + (c - 'a') : int(c), Qt::NoModifier, QString(QChar(c)));
  }
  void CaretAt(int32_t par, int32_t offset) {
    FDoc->SetCaretAt(par, offset, CaretFlag::CollapseSelection, 0);
  }
  std::string Text(int32_t par) const {
    const TMemory& plain = FDoc->Par(par).Plain();
    std::string text(reinterpret_cast<const char*>(plain.Data()), size_t(plain.Count()));
    if (!text.empty() && uint8_t(text.back()) < 32) text.pop_back();  // the paragraph's mark
    return text;
  }
  std::string Caret() const { return std::to_string(FDoc->Caret().Par) + ":" + std::to_string(FDoc->Caret().Offset); }
  std::string Selection() const {
    if (!HasSelection(*FDoc)) return "none";
    const TDocRange range = FDoc->Selection().GetRange(0);
    return std::to_string(range.Start.Par) + ":" + std::to_string(range.Start.Offset) + "-" +
           std::to_string(range.Finish.Par) + ":" + std::to_string(range.Finish.Offset);
  }

  std::string FRtf;
  std::unique_ptr<TDoc> FDoc;

private:
  std::unique_ptr<TDocWindowEnvironment> FEnvironment;
};

}  // namespace tessarin::test
