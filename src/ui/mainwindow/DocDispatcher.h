// DocDispatcher.h — the one owner of the open documents: where they are opened, made from
// templates, restored from safe copies, counted against the open-document limit and taken out
// again; and the start-up opening of the safe copies, the reload list and the command line.
// It drives the main window only through IDispatcherWindows, so its rules are tested without one.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/editing/EditPrimitives.h"
#include "document/io/IDocLoadHost.h"
#include "document/io/SaveCommands.h"
#include "document/io/TDocSaver.h"
#include "document/model/DocServices.h"
#include "foundation/CommandLine.h"
#include "foundation/OptionsServices.h"
#include "foundation/RecentFiles.h"
#include "foundation/SettingsBlocks.h"
#include "ui/mainwindow/DocProject.h"

namespace tessarin {

class TDoc;
class TSafeCopy;

// A document window's state (0 normal, 1 minimised, 2 maximised) and its normal-position
// rectangle in the document area.
struct TDocPlacement {
  int32_t State = 0;
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  bool operator==(const TDocPlacement&) const = default;
};

// The main window and its document area as the dispatcher drives them.
class IDispatcherWindows {
public:
  virtual ~IDispatcherWindows() = default;
  // The document's window becomes a child of the document area and is shown; maximised when asked.
  virtual void ShowDocWindow(TDoc& doc, bool maximise) = 0;
  virtual void ActivateDocWindow(TDoc& doc) = 0;
  virtual bool IsDocWindowMaximised(TDoc& doc) = 0;
  virtual void UpdateDocCaptions() = 0;
  virtual void RequestRefresh() = 0;
  virtual void ClearStatusMessage() = 0;
  // The status bar's progress while a document loads.
  virtual void BeginProgress(int64_t maximum, const std::u16string& text) = 0;
  virtual void SetProgress(int64_t position) = 0;
  virtual void EndProgress(bool completed) = 0;
  // Keep a shown progress across a nested one; each save is followed by one restore.
  virtual void SaveProgressState() = 0;
  virtual void RestoreProgressState() = 0;
  // Through the command manager, for the active document.
  virtual void ExecuteCommand(int32_t command) = 0;
  virtual void PlaySoundEvent(int32_t event) = 0;
  virtual bool RunSaveDialog(ISaveCommandHost::TSaveDialog& dialog) = 0;
  // The Document Properties dialog before a save; false for Cancel. Without windows there is
  // nothing to offer.
  virtual bool RunPropertiesDialog(TDoc&) { return true; }
  // Ends the message loop once the events queued so far are handled.
  virtual void PostQuit() = 0;

  // Side by side: window placements, the document area, zoom through the Zoom command with the
  // document as command document, bringing a window forward and scrolling a document. A
  // dispatcher without windows (tests of its other rules) has none of these.
  virtual bool GetDocPlacement(TDoc&, TDocPlacement&) { return false; }
  virtual void SetDocPlacement(TDoc&, const TDocPlacement&) {}
  virtual TDocPlacement DocAreaRect() { return {}; }
  virtual void ZoomDoc(TDoc&, int32_t /*zoom*/, uint8_t /*kind*/) {}
  virtual void RaiseDocWindow(TDoc&) {}
  // To the left edge and to y.
  virtual void ScrollDocTo(TDoc&, int32_t /*y*/) {}
  // The document window's question about unsaved changes; false when the user keeps it open.
  virtual bool DocCloseQuery(TDoc&) { return true; }
  // The main window's caption names the open document project.
  virtual void UpdateMainCaption() {}
};

// The options of OpenDocument.
namespace OpenOption {
enum : uint8_t { Restoring = 2, Quiet = 4 };
}  // namespace OpenOption

// Activity marks of the dispatcher; other bits belong to other activities.
namespace DispatcherFlag {
enum : uint16_t { StartupOpening = 1, LoadingDoc = 2, OpeningReloadList = 4, FetchingTemplate = 0x20, SideBySide = 0x800 };
}  // namespace DispatcherFlag

// What the command line asks of the start-up opening.
struct TStartupRequest {
  TStartupDocMode Mode = TStartupDocMode::None;
  std::vector<std::string> Files;
  bool DontSaveSettings = false;
  bool DontCreateNewDoc = false;
  // Made the current folder once the named documents are open: where the user worked last.
  std::filesystem::path InitialFolder;
  // From the command line as parsed at start-up.
  static TStartupRequest FromCommandLine();
};

// Files made for handing documents on: each with whether it is a temporary file of this operation
// (deleted afterwards) or the document's own file.
struct THandOffFile {
  std::filesystem::path File;
  bool Temporary = false;
};

// Hands a set of files to the desktop's mail program; answers false when it could not be started.
class IMailHandOff {
public:
  virtual ~IMailHandOff() = default;
  virtual bool SendFiles(const std::vector<std::filesystem::path>& files) = 0;
};

// An open document with the safe copy kept for it.
struct TDispatcherDoc {
  std::unique_ptr<TDoc> Doc;
  std::unique_ptr<TSafeCopy> SafeCopy;
};

class TDocDispatcher final : public IDocManagement,
                             public ISaveCommandHost,
                             public IDocLoadHost,
                             public IDocSaveHost,
                             public IDocDispatcher,
                             public IEditPlaces {
public:
  static constexpr int32_t MaxOpenDocs = 100;
  static constexpr int32_t PrintDocumentCommand = 280;
  static constexpr int32_t NewDocumentCommand = 100;
  static constexpr int32_t CentreParagraphCommand = 9081;
  static constexpr int32_t CentreWindowCommand = 4220;

  explicit TDocDispatcher(IDispatcherWindows& windows);
  TDocDispatcher(const TDocDispatcher&) = delete;
  TDocDispatcher& operator=(const TDocDispatcher&) = delete;
  // Takes out every document, last first.
  ~TDocDispatcher() override;

  int32_t DocCount() const { return int32_t(FDocs.size()); }
  TDoc& Doc(int32_t index) const { return *FDocs.at(size_t(index)).Doc; }
  int32_t CreatedCount() const { return FCreatedCount; }
  uint16_t Flags() const { return FFlags; }
  // The loading flag, raised while a document is read (the clipboard history's saved bank too).
  void SetLoading(bool loading) {
    FFlags = loading ? uint16_t(FFlags | DispatcherFlag::LoadingDoc) : uint16_t(FFlags & ~DispatcherFlag::LoadingDoc);
  }
  // The document windows say which one is active.
  void SetActiveDoc(TDoc* doc) { FActive = doc; }
  TSafeCopy* SafeCopyOf(const TDoc& doc) const;
  // Where templates are looked for; the program's own folder unless set (tests).
  const std::filesystem::path& GetTemplatesFolder() const { return FTemplatesFolder; }
  void SetTemplatesFolder(const std::filesystem::path& folder) { FTemplatesFolder = folder; }
  bool ForceTemplatesFolder();
  // How a document with a window is made; tests make theirs without a screen.
  using TDocMaker = std::function<std::unique_ptr<TDoc>()>;
  void SetDocMaker(TDocMaker maker) { FDocMaker = std::move(maker); }

  // Shows why and answers false at the limit.
  bool CanOpenMoreDocs();
  TDoc* FindDoc(const std::filesystem::path& name, bool expand);
  // Document projects.
  TDocProjects& Projects() { return FProjects; }
  bool StartupOpening() const { return (FFlags & DispatcherFlag::StartupOpening) != 0; }
  bool DocCloseQuery(TDoc& doc) { return FWindows.DocCloseQuery(doc); }
  void SetDocToActivate(const std::filesystem::path& file) { FDocToActivate = file; }
  void ProjectChanged();
  bool OpenDocument(const std::filesystem::path& name, int32_t format, uint8_t options);
  // By kind: a document project, else a document.
  bool OpenFile(const std::filesystem::path& name);
  bool NewDocument(const std::string& templateName, int32_t format, bool fromTemplateFile);
  // Through the New command without the template question; the new document or nullptr.
  TDoc* CreateBlankDocument();
  bool OpenPictureFile(const std::filesystem::path& name);
  // After the document's window closed, and at shutdown: the document leaves the list and is freed.
  void RemoveDocument(TDoc& doc, bool markRemoved);
  // The document takes place index of the list (the order of the tab bar and the window list);
  // false when it is not open or the index is outside the list.
  bool MoveDocument(TDoc& doc, int32_t index);
  // Told of each open document just before RemoveDocument takes it out (the tab bar, the
  // background jobs), in the order they were added.
  void AddRemoveListener(std::function<void(TDoc&)> listener) { FRemoveListeners.push_back(std::move(listener)); }
  void ClearRemoveListeners() { FRemoveListeners.clear(); }
  // Dropped files, in order: opened while the limit allows (mode Open), pasted into the target
  // document (InsertFiles) or put there as links to them (InsertLinks). The target is the
  // document under the drag, else the active one; a new document is made when none is open. A
  // drop that inserts is undone at once.
  enum class TDropMode : uint8_t { Open = 0, InsertFiles = 1, InsertLinks = 2 };
  void DropFiles(const std::vector<std::filesystem::path>& files, TDropMode mode = TDropMode::Open,
                 TDoc* target = nullptr);
  // The periodic safe copies of the open documents.
  void SaveSafeCopies();
  uint8_t SaveDocument(TDoc& doc);
  uint8_t SaveDocumentAs(TDoc& doc);

  // Templates: an open document of that name or path, else one loaded for the caller (who owns
  // it when Owned is set); Doc nullptr when the file does not load.
  TTemplateDoc GetTemplateDoc(const std::string& name) override;
  // The same without the message and the Normal template in place of a missing file.
  TTemplateDoc OpenTemplateDoc(const std::string& name) override;
  // Makes a setting the default of new documents: asks with the text, hands the template of the
  // default document format to the change, then saves and frees that template unless it is open
  // in a window (an open one keeps its changes for its own Save).
  void ChangeDefaultTemplate(const std::u16string& text, const std::function<void(TDoc&)>& change);

  // Safe copies of documents of an earlier run that no running instance holds.
  bool FindSafeCopies();
  const std::vector<std::filesystem::path>& FoundSafeCopies() const { return FSafeCopies; }
  bool HasDocumentsToReload() const { return !FDocsToReload.empty(); }
  void OpenStartupDocuments(const TStartupRequest& request);
  // The Vizari Veva was shown when the program last ended: the start-up opening asks for it once
  // (true once, then false).
  bool TakeVizariVevaAtStart() { return std::exchange(FVizariVevaAtStart, false); }
  // The document the reload list or the command line named last comes to the front again.
  void ActivateRememberedDoc();

  // Files for the documents: their own where they are saved as they stand, else temporary ones.
  bool SaveDocsToFiles(const std::vector<TDoc*>& docs, std::vector<THandOffFile>& files);
  static void DeleteTempFiles(const std::vector<THandOffFile>& files);
  // Each document's file under its own name (duplicates numbered); false, and no archive, when
  // a document could not be written or packed, which a message has said.
  bool SaveDocsAsZip(const std::vector<TDoc*>& docs, const std::filesystem::path& zipFile);
  void SendDocsByEmail(const std::vector<TDoc*>& docs, IMailHandOff& mail);

  // IDocManagement
  TDoc* ActiveDoc() override { return FActive; }
  void ClearActiveDoc() override { FActive = nullptr; }
  bool IsShuttingDown() override { return FShuttingDown; }
  bool IsDocOpen(const std::filesystem::path& file) override { return FindDoc(file, true) != nullptr; }
  bool IsInTemplatesFolder(const std::filesystem::path& file) override;
  void RequestRefresh() override { FWindows.RequestRefresh(); }

  // ISaveCommandHost
  bool RunSaveDialog(TSaveDialog& dialog) override { return FWindows.RunSaveDialog(dialog); }
  bool RunPropertiesDialog(TDoc& doc) override { return FWindows.RunPropertiesDialog(doc); }
  bool IsOtherDocOpen(const TDoc& doc, const std::filesystem::path& file) override;
  int32_t DefaultSaveFormat() override;
  void AddRecentDocument(const std::filesystem::path& file) override;
  bool ForceTemplatesFolder(std::filesystem::path& folder) override;

  // IDocLoadHost
  bool RunsSilently() override { return FShuttingDown; }
  bool OpenReadOnlyRequested() override { return FOpenReadOnly; }
  // While the files chosen with "Open as read-only" are opened.
  void SetOpenReadOnly(bool on) { FOpenReadOnly = on; }
  bool InsertingFile() override { return false; }
  bool Pasting() override { return false; }
  bool PastingFragment() override { return false; }
  bool LoadingTemplate() override { return (FFlags & DispatcherFlag::FetchingTemplate) != 0; }
  bool StatusBarBusy() override { return false; }
  TTemplateDoc GetFormatTemplateDoc(int32_t format) override;
  std::u16string ShortenFileName(const std::filesystem::path& file) override;
  void BeginProgress(int64_t maximum, const std::u16string& text) override { FWindows.BeginProgress(maximum, text); }
  void SetProgress(int64_t position) override { FWindows.SetProgress(position); }
  void EndProgress(bool completed) override { FWindows.EndProgress(completed); }
  void SaveProgressState() override { FWindows.SaveProgressState(); }
  void RestoreProgressState() override { FWindows.RestoreProgressState(); }
  void ClearStatusMessage() override { FWindows.ClearStatusMessage(); }
  // The document writer's questions.
  bool QuietSaving() override { return false; }
  void ClipLibraryChanged() override;
  std::filesystem::path VizariVevaFileName() override;

  // IDocDispatcher
  TFileList& RecentList(TRecentList list) override;
  // A file inserted into a document joins the pictures' or the documents' list of inserted files.
  void RememberInsertedFile(const std::filesystem::path& file);
  TOpenDocuments OpenDocuments() const override;
  void SetDocsToReload(const std::string& docs, const std::filesystem::path& activate) override;
  std::filesystem::path TemplatesFolder() const override { return FTemplatesFolder; }
  std::vector<TWritingDataEntry> WritingData() const override { return FWritingData; }
  // The document's editing time joins the kept records under its file name.
  void SaveEditingTimeRecord(TDoc& doc);
  void SetWritingData(std::vector<TWritingDataEntry> entries) override { FWritingData = std::move(entries); }
  // Shows the pair side by side (doc2 beside doc1); with doc1 nullptr ends side-by-side view and
  // gives both windows their earlier placement and zoom back.
  void SetSideBySide(TDoc* doc1, TDoc* doc2);
  bool SideBySideOn() const { return (FFlags & DispatcherFlag::SideBySide) != 0; }
  TDoc* SideBySideDoc1() const { return FSideBySide[0]; }
  TDoc* SideBySideDoc2() const { return FSideBySide[1]; }
  // The two windows exchange places, and with them what each gets back when side by side ends.
  void SwapSideBySide();
  // The other document of the pair, or nullptr when the document is not shown side by side.
  TDoc* SideBySidePartner(const TDoc& doc) const;

  // Fast navigation: marks whose document closed, whose bookmarks went or lost their mark flag,
  // or all of them while fast navigation is switched off, are cleared.
  void ValidateNavMarks();
  // Selects the mark's ranges in its document, which becomes the active one; the first jump
  // remembers where the user was, for going back to the last edit position. False when the mark
  // is empty.
  bool GoToNavMark(int32_t index);
  // An edit forgets the place to go back to.
  void ForgetNavReturn() { FReturnDoc = nullptr; }

  // IEditPlaces
  bool RememberedPlace(TEditPlace& place) override;
  void ForgetPlace() override { FReturnDoc = nullptr; }
  void ActivateDoc(TDoc& doc) override { FWindows.ActivateDocWindow(doc); }

  // The rulers, scroll bars, status bar and mouse tool kept for the mode the document is in
  // (print preview or editing) become the current ones; true when that changed a bar.
  bool ApplyViewOptions(TDoc* doc);

  // After option changes: every shown window lays out its rulers, scroll bars and zoom again.
  void RelayoutAllDocs() override;
  void ReformatAllDocs();

private:
  struct TSideBySideSaved {
    TDocPlacement Placement;
    int32_t Zoom = 100;
    uint8_t ZoomKind = 0;
  };
  bool IsOpen(const TDoc* doc) const;
  // Ends side-by-side view; the leaving document (closing) gets nothing restored.
  void EndSideBySide(const TDoc* leaving);

  void AddToDocs(std::unique_ptr<TDoc> doc, std::unique_ptr<TSafeCopy> safeCopy, bool hadActive);
  void NoteOpened(const std::filesystem::path& name);
  void BuildDocFromTemplate(TDoc& doc, std::string templateName, int32_t format, bool fromTemplateFile);
  TTemplateDoc TemplateDoc(const std::string& name, bool standIn);

  IDispatcherWindows& FWindows;
  TDocMaker FDocMaker;
  std::vector<std::function<void(TDoc&)>> FRemoveListeners;
  std::vector<TDispatcherDoc> FDocs;
  TDoc* FActive = nullptr;
  int32_t FCreatedCount = 0;
  uint16_t FFlags = 0;
  bool FShuttingDown = false;
  bool FPrinting = false;
  bool FOpenReadOnly = false;
  std::filesystem::path FTemplatesFolder;
  std::vector<std::filesystem::path> FSafeCopies;
  std::string FDocsToReload;
  std::filesystem::path FDocToActivate;
  bool FVizariVevaAtStart = false;
  TDocProjects FProjects{*this};
  std::vector<TFileList> FLists;
  std::vector<TWritingDataEntry> FWritingData;
  TDoc* FSideBySide[2] = {nullptr, nullptr};
  // Where the first fast-navigation jump left from.
  TDoc* FReturnDoc = nullptr;
  TDocPos FReturnCaret;
  TDocRange FReturnSelection;
  bool FSideBySideShown = false;
  TSideBySideSaved FSideBySideSaved[2];
};

}  // namespace tessarin
