// FileCommands.h — the commands of the file block: the life cycle of documents (new, open, close,
// the save family, templates, properties, printing, preview, mail), the recent lists, and the
// document project's close. Each command hands its work to the document dispatcher, the save
// routines or a dialog of the main window; what the handler decides itself is the order of the
// steps, the questions and which documents take part.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/io/SaveCommands.h"
#include "document/layout/TPageParams.h"
#include "document/model/DocPos.h"
#include "ui/commands/CommandBlockRouter.h"

namespace tessarin {

class IMailHandOff;
class TDoc;
class TDocDispatcher;
struct TDocProps;

// The file commands named in code.
namespace FileCmd {
enum : int32_t {
  New = 100,
  NewFromTemplate = 105,
  Open = 120,
  ViewBackups = 122,
  Templates = 125,
  Close = 140,
  CloseAll = 160,
  Save = 180,
  SaveAs = 200,
  SaveAsZip = 202,
  SaveCopyAs = 203,
  SaveAsTemplate = 205,
  SaveAll = 220,
  SaveAsWebPage = 230,
  SaveAsEbook = 231,
  SaveAllAsZip = 225,
  SaveToBackups = 235,
  Properties = 240,
  PageSettings = 260,
  PageOrientation = 265,
  Print = 280,
  PrintPreview = 290,
  ClosePrintPreview = 291,
  Email = 300,
  EmailZipped = 305,
  EmailAll = 320,
  EmailAllZipped = 325,
  RecentRemoveObsolete = 340,
  RecentRemoveAll = 343,
  InsertedRemoveObsolete = 345,
  InsertedRemoveAll = 346,
  PicturesRemoveObsolete = 349,
  PicturesRemoveAll = 350,
  FoldersRemoveObsolete = 351,
  FoldersRemoveAll = 352,
  Exit = 360,
  NewProject = 1311,
  OpenProject = 1312,
  SaveProject = 1313,
  SaveProjectAs = 1314,
  CloseProject = 1315,
  CloseProjectKeepDocs = 1316,
  ResetWritingTime = 1400,
  ResetAllWritingTimes = 1401,
  NewOfFormat = 1000,  // 1000..1099: a new document of format number − 1000
  NewOfFormatLast = 1099,
  LeaveHeaderFooter = 7200,
};
}  // namespace FileCmd

// The sound events the file commands play.
namespace FileSound {
enum : int32_t { New = 2000, Open = 2020, Close = 2040, Save = 2060, Print = 2080, Preview = 2100, Email = 2120 };
}  // namespace FileSound

// What the user chose in the Open Document dialog.
struct TOpenDialogChoice {
  std::vector<std::filesystem::path> Files;  // in the dialog's order
  int32_t FilterIndex = 1;                   // 1-based, as the dialog numbers its filters
  bool ReadOnly = false;                     // the "Open as read-only" box was ticked
  std::filesystem::path StartFile;           // the dialog opens on it (empty: no file name)
};

// The main window's file dialogs. Tests answer them from a script.
class IFileDialogs {
public:
  virtual ~IFileDialogs() = default;
  // The open dialog with an empty file name; offerReadOnly shows its read-only box.
  virtual bool RunOpenDialog(const std::u16string& title, bool offerReadOnly, TOpenDialogChoice& choice) = 0;
  // A save dialog with the suggested name; false for Cancel.
  virtual bool RunSaveDialog(ISaveCommandHost::TSaveDialog& dialog) = 0;
  // The template chooser's open dialog: file holds the preset (empty for none) and receives the
  // choice; the dialog starts in startFolder.
  virtual bool RunTemplateDialog(const std::u16string& title, std::filesystem::path& file,
                                 const std::filesystem::path& startFolder) = 0;
  // "Open Document Project" or "Save Document Project As..." with file as the preset name;
  // false for Cancel (and where there are no such dialogs).
  virtual bool RunProjectDialog(bool save, std::filesystem::path& file) {
    (void)save;
    (void)file;
    return false;
  }
};

// The active document project, as far as closing and saving it go.
class IDocProject {
public:
  virtual ~IDocProject() = default;
  virtual std::filesystem::path FileName() = 0;
  // Writes the project file under its own name; false when it was not written.
  virtual bool Save() = 0;
};

// The program's document projects: none is active until one is made or opened.
class IDocProjects {
public:
  virtual ~IDocProjects() = default;
  virtual IDocProject* ActiveProject() = 0;
  // Frees the active project; afterwards none is active.
  virtual void CloseActiveProject() = 0;
  // A new project of that name becomes the active one; its file is written by a later save.
  virtual void StartProject(const std::filesystem::path& file) = 0;
  // Renames the active project.
  virtual void RenameProject(const std::filesystem::path& file) = 0;
  // Opens a project file: the open documents close, the listed ones open.
  virtual bool OpenProject(const std::filesystem::path& file) = 0;
};

// Printing. The print engine is not part of this version: without one installed, printing is
// refused with TNotAvailable before anything happens.
class IDocPrinting {
public:
  virtual ~IDocPrinting() = default;
  virtual void PrintDocument(TDoc& doc) = 0;
};

// What the file commands ask of the main window and the rest of the program. Each hook may be
// left empty; the commands then answer as a program without that part would: no sound, no Ctrl
// key, no project, and a window that always agrees to close. A command that cannot run without
// its hook (a dialog, printing, leaving the program) raises TNotAvailable.
struct TFileCommandHooks {
  // The document the command acts on; the dispatcher's active document when empty.
  std::function<TDoc*()> CommandDoc;
  // Runs a command through the command manager (enabling included).
  std::function<void(int32_t command)> ExecuteCommand;
  // The document window's close query, which asks to save a modified document.
  std::function<bool(TDoc&)> CloseQuery;
  std::function<bool()> CtrlHeld;
  // The hot-key manager is dispatching a chord.
  std::function<bool()> HotKeyDispatching;
  std::function<void(int32_t event)> PlaySound;
  std::function<void()> RequestRefresh;
  std::function<void()> RefreshUI;
  std::function<void()> UpdateDocCaptions;
  std::function<void()> UpdateCaption;
  // The recent-documents menu must be built again.
  std::function<void()> RecentMenuStale;
  // The open dialog's preview keeps the last previewed file's password; the commands drop it.
  std::function<void()> ForgetPreviewedFile;
  // Closes the main window; its close query decides.
  std::function<void()> CloseMainWindow;
  std::function<bool(TDoc&)> IsVizariVeva;
  // The Vizari Veva's document when the bank exists.
  std::function<TDoc*()> VizariVevaDoc;
  // The document properties dialog on a copy; false for Cancel.
  std::function<bool(TDocProps&)> EditDocProperties;
  // The Page Settings dialog on the caret's page parameters: the block, the scope and the range
  // of sections to apply it to (its first value UndefValue for none); false for Cancel.
  std::function<bool(TDoc&, TPageParams&, int32_t& scope, TDocRange& range)> PageSettingsDialog;
  // File > Save As Web Page on the document.
  std::function<void(TDoc&)> SaveAsWebPage;
  // File > Save As eBook on the document.
  std::function<void(TDoc&)> SaveAsEbook;
  // Zeroes the document's writing-time and speed counters.
  std::function<void(TDoc&)> ResetWritingTime;
  // The Batch Conversion dialog and its run.
  std::function<void()> BatchConversion;
  // The Factory Settings dialog; a confirmed switch restarts the program with the defaults.
  std::function<void()> FactorySettings;
  // Add to Favorites with the file to add (the project file or the document's), and the
  // Organize Favorites dialog.
  std::function<void(const std::filesystem::path&)> AddToFavorites;
  std::function<void()> OrganizeFavorites;
  // The Envelopes dialog (1200).
  std::function<void()> Envelopes;
  // The File Associations dialog.
  std::function<void()> FileAssociations;
  // The sound settings dialog.
  std::function<void()> SoundSettings;
  // The Options dialog on its General page, the Backup Files options, the document formats and
  // templates, and the installation to another drive.
  std::function<void()> OptionsDialog;
  std::function<void()> BackupFilesDialog;
  std::function<void()> DocFormatsDialog;
  std::function<void()> InstallToDrive;
  // The Hot Keys dialog (642), the Customize Toolbars window (645, 646) and the Quick
  // Personalization wizard (620).
  std::function<void()> HotKeysDialog;
  std::function<void()> CustomizeToolbars;
  std::function<void()> QuickPersonalization;
  // The status bar's panel dialog (644).
  std::function<void()> CustomizeStatusBar;
  // Shows the folder in the desktop's file manager.
  std::function<void(const std::filesystem::path& folder)> OpenFolder;
  // The mail program the documents are handed to; the desktop's when empty.
  std::function<std::unique_ptr<IMailHandOff>()> MailHandOff;
  IFileDialogs* Dialogs = nullptr;
  // The commands of the block that other parts of the program run (the mouse tools 700-706, the
  // spelling and language commands 800-890): numbers this handler does not name go there.
  ICommandBlockExecutor* Others = nullptr;
  IDocProjects* Projects = nullptr;
  IDocPrinting* Printing = nullptr;
};

class TFileCommands final : public ICommandBlockExecutor {
public:
  TFileCommands(TDocDispatcher& dispatcher, TFileCommandHooks hooks);
  TFileCommands(const TFileCommands&) = delete;
  TFileCommands& operator=(const TFileCommands&) = delete;

  void Execute(int32_t id) override;
  // The commands Execute implements, those whose hooks are there, and what Others runs.
  bool Runs(int32_t id) override;

  // Saves every document that needs it, the Vizari Veva and the project file; false at the first
  // document that was not saved, after which nothing further is saved.
  bool SaveAllDocuments();
  // Close All: every document (but the command document with Ctrl held from a menu) must agree
  // to close before any is removed; false when one refused.
  bool CloseAllDocuments();
  TFileCommandHooks& Hooks() { return FHooks; }

private:
  TDoc* CommandDoc();
  TDoc& RequireDoc();
  IFileDialogs& Dialogs();
  void Sound(int32_t event);
  bool CloseQuery(TDoc& doc);
  bool IsVizariVeva(TDoc& doc);
  void NewDocument(const std::string& templateName, int32_t format, bool fromTemplate);
  void NewDocumentFromTemplate();
  void OpenTemplateForEditing();
  void OpenDocuments();
  void CloseDocument();
  void AskToCloseProject();
  void CloseProject(bool closeDocuments);
  void SaveProject();
  void NewProject();
  void OpenProject();
  void SaveProjectAs();
  void AddToFavorites();
  void EditDocProperties();
  void TogglePrintPreview();
  void TogglePageOrientation();
  void SaveDocsAsZip(int32_t id);
  void SaveToBackups();
  void ViewBackups();
  void SendDocsZipped(int32_t id);
  void ClearRecentList(int32_t id);
  void ResetWritingTimes(bool allDocs);
  std::vector<TDoc*> AllDocs() const;

  TDocDispatcher& FDispatcher;
  TFileCommandHooks FHooks;
};

// "name.zip" for one document, else "<count>_<plural>.zip".
std::string ZipArchiveName(const TDoc& doc, int32_t docCount, bool single, const std::string& plural);

}  // namespace tessarin
