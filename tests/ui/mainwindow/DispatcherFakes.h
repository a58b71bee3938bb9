// DispatcherFakes.h — a main window that records what the dispatcher asks of it, windows that
// need no screen, and a fixture with the real RTF reader and writer around a dispatcher.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "document/io/crypt/CryptTestSupport.h"
#include "document/model/DocServices.h"
#include "foundation/Resources.h"
#include "foundation/TStyleManager.h"
#include "support/TestPaths.h"
#include "ui/mainwindow/DocDispatcher.h"
#include "ui/mainwindow/DocDispatcherInstall.h"

namespace tessarin::test {

// Stands in for the main window: what the tests look at is appended to lists, and requests they do
// not examine are ignored. The public fields also serve as inputs, such as the file name that the
// save dialog returns.
class TRecordingWindows final : public IDispatcherWindows {
public:
  void ShowDocWindow(TDoc& doc, bool maximise) override {
    Log.push_back("show " + doc.FileName().filename().string() + (maximise ? " max" : ""));
  }
  // Passes the activation back to the dispatcher, so that its active document and Active here stay
  // the same.
  void ActivateDocWindow(TDoc& doc) override {
    Active = &doc;
    if (Dispatcher) Dispatcher->SetActiveDoc(&doc);
  }
  bool IsDocWindowMaximised(TDoc&) override { return Maximised; }
  void UpdateDocCaptions() override {}
  void RequestRefresh() override {}
  void ClearStatusMessage() override {}
  void BeginProgress(int64_t, const std::u16string& text) override { Progress.push_back(text); }
  void SetProgress(int64_t) override {}
  void EndProgress(bool) override {}
  void SaveProgressState() override {}
  void RestoreProgressState() override {}
  // Each command is recorded, but only two have an effect: a new document is made through the
  // dispatcher, and printing notes the file name of the active document.
  void ExecuteCommand(int32_t command) override {
    Commands.push_back(command);
    if (command == TDocDispatcher::NewDocumentCommand && Dispatcher) Dispatcher->NewDocument("", 0, false);
    if (command == TDocDispatcher::PrintDocumentCommand && Active) Printed.push_back(Active->FileName().filename().string());
  }
  void PlaySoundEvent(int32_t event) override { Sounds.push_back(event); }
  bool RunSaveDialog(ISaveCommandHost::TSaveDialog& dialog) override {
    // An empty SaveAs plays the part of a cancelled dialog: the result is false and the dialog
    // data is left as it was.
    if (SaveAs.empty()) return false;
    dialog.FileName = SaveAs;
    dialog.Format = 0;
    return true;
  }
  void PostQuit() override { ++Quits; }
  // Side by side: placements kept per document, zooms applied to the view.
  bool GetDocPlacement(TDoc& doc, TDocPlacement& placement) override {
    // A document without a stored placement gives false, and the caller's placement is not
    // touched.
    const auto it = Placements.find(&doc);
    if (it == Placements.end()) return false;
    placement = it->second;
    return true;
  }
  void SetDocPlacement(TDoc& doc, const TDocPlacement& placement) override { Placements[&doc] = placement; }
  TDocPlacement DocAreaRect() override { return Area; }
  void ZoomDoc(TDoc& doc, int32_t zoom, uint8_t kind) override {
    doc.View().SetZoomState({zoom, kind});
    // Zoom 100 of kind 1 on a.rtf is logged as "zoom a.rtf 100/1". The kind is a byte, but
    // to_string writes it as a number and not as a character.
    Log.push_back("zoom " + doc.FileName().filename().string() + " " + std::to_string(zoom) + "/" + std::to_string(kind));
  }
  void RaiseDocWindow(TDoc& doc) override { Log.push_back("raise " + doc.FileName().filename().string()); }
  void ScrollDocTo(TDoc& doc, int32_t y) override {
    Log.push_back("scroll " + doc.FileName().filename().string() + " " + std::to_string(y));
  }

  // Not owned, and null until the fixture sets it, because the dispatcher needs this object first.
  // The calls back into it are therefore guarded.
  TDocDispatcher* Dispatcher = nullptr;
  TDoc* Active = nullptr;
  bool Maximised = true;
  std::filesystem::path SaveAs;
  std::vector<std::string> Log;
  std::vector<int32_t> Commands;
  std::vector<std::string> Printed;
  std::vector<int32_t> Sounds;
  std::vector<std::u16string> Progress;
  int32_t Quits = 0;
  std::map<const TDoc*, TDocPlacement> Placements;
  TDocPlacement Area{0, 0, 0, 1004, 604};
};

class TScreenlessWindow final : public IDocWindow {
public:
  // The window deletes itself here, so the caller must have released its unique_ptr before and
  // must not use the window afterwards.
  void DetachAndClose() override { delete this; }
};

class TScreenlessWindows final : public IDocWindowFactory {
public:
  std::unique_ptr<IDocWindow> CreateDocWindow(TDoc&) override { return std::make_unique<TScreenlessWindow>(); }
};

// Sets up a dispatcher with real documents and files but with recorded windows, on top of the base
// fixture's folder and text helpers.
class TDispatcherTest : public TCryptTest {
protected:
  void SetUp() override {
    TCryptTest::SetUp();
    CreateStyleManager(FontManager().ArialIndex());
    SetResourceFolder(SourceDir() / "resources");
    // In place before the dispatcher is installed, so the first document it makes already gets a
    // window without a screen.
    DocServices().Windows = &WindowFactory;
    Dispatcher = &InstallDocDispatcher(Windows);
    // Closes the circle: the dispatcher was given Windows on the line above, and Windows can now
    // call back into it.
    Windows.Dispatcher = Dispatcher;
    Dispatcher->SetDocMaker(ScreenlessDoc);
    Templates = Dispatcher->GetTemplatesFolder();
  }
  void TearDown() override {
    // The dispatcher goes first, while the services and windows it uses still exist. Resetting the
    // services then drops the pointer to WindowFactory, a member that dies with the fixture.
    UninstallDocDispatcher();
    DocServices() = {};
    SetResourceFolder({});
    FreeStyleManager();
    TCryptTest::TearDown();
  }

  // A document with a window whose view is left alone: no screen measures it.
  static std::unique_ptr<TDoc> ScreenlessDoc() {
    auto doc = std::make_unique<TDoc>(false);
    doc->SetState(DocState::FreeWindowAtOnce, true);
    doc->SetState(LoadState::KeepView, true);
    return doc;
  }

  // Wraps the text in a minimal document with one Arial paragraph. The text goes in unescaped, so
  // control words in it take effect and literal braces or backslashes must be escaped by the test.
  std::filesystem::path RtfFile(const std::string& name, const std::string& text) {
    const std::filesystem::path file = Folder / name;
    WriteText(file, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\f0 " + text + "\\par}");
    return file;
  }
  std::string MainText(const TDoc& doc) { return Text(doc); }

  TRecordingWindows Windows;
  TScreenlessWindows WindowFactory;
  TDocDispatcher* Dispatcher = nullptr;
  std::filesystem::path Templates;
};

}  // namespace tessarin::test
