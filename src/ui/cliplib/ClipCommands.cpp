/*
 * Turns command numbers into work on one shared value, the library's current clip path, which each
 * action reads afresh when it starts. Execute and Runs switch over the same numbers as Handles, so
 * a new command has to be entered in all three. Delete and rename change the disk first and then
 * go through Reload, which brings the path, the remembered clip, the library and the panel back
 * into step. The surrounding program is reached through the hooks: an empty one means a desktop
 * default, a skipped step or a command that does not run.
 */
#include "ui/cliplib/ClipCommands.h"

#include <QDesktopServices>
#include <QFile>
#include <QUrl>

#include <memory>
#include <system_error>

#include "document/io/IMessageBoxes.h"
#include "document/model/TDoc.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/TDocSelection.h"
#include "foundation/Errors.h"
#include "foundation/TOptions.h"
#include "foundation/Utf8.h"
#include "tools/cliplib/ClipInsertion.h"
#include "tools/cliplib/ClipLibrary.h"
#include "ui/cliplib/ClipLibPanel.h"
#include "ui/dialogs/common/InputString.h"
#include "ui/filecommands/ClipboardCopy.h"
#include "ui/mainwindow/FileKinds.h"

namespace tessarin {

namespace fs = std::filesystem;

namespace {

constexpr int32_t DeleteClipMessage = 22;
// The kind of a cell selection that is none.
constexpr int32_t NoTableSelection = 255;

std::unique_ptr<TClipCommands> TheCommands;

std::string ClipStem(const fs::path& clip) { return clip.stem().string(); }

// Delete and rename go ahead only when this holds. It also proves that the panel exists, which
// both rely on when they use ClipLibPanel() without a null test.
bool ThePanelShowsClips() {
  TClipLibPanel* panel = ClipLibPanel();
  return panel && panel->isVisible() && panel->HasClips();
}

}  // namespace

TClipCommands::TClipCommands(TClipCommandHooks hooks) : FHooks(std::move(hooks)) {}

bool TClipCommands::Handles(int32_t id) {
  return id == ClipCmd::Insert || id == ClipCmd::Delete || id == ClipCmd::Rename || id == ClipCmd::Edit ||
         id == ClipCmd::CopyToClipboard || id == ClipCmd::Options || id == ClipCmd::QuickTables;
}

// Edit, copy, Quick Tables and options depend on their hook being set. Insert, delete and rename
// reach the default branch, where Handles answers true for them; a foreign number such as 5300 is
// answered by Others, or false without one.
bool TClipCommands::Runs(int32_t id) {
  switch (id) {
    case ClipCmd::Edit: return static_cast<bool>(FHooks.OpenDocument);
    case ClipCmd::CopyToClipboard: return FHooks.Clipboard != nullptr;
    case ClipCmd::QuickTables: return static_cast<bool>(FHooks.ShowClipLibraryPage);
    case ClipCmd::Options: return static_cast<bool>(FHooks.ShowOptions);
    default:
      if (Handles(id)) return true;
      return FHooks.Others && FHooks.Others->Runs(id);
  }
}

// Does not ask Runs itself. The four commands that Runs ties to a hook throw TNotAvailable when
// that hook is empty, so callers should ask Runs first. A foreign number without Others does
// nothing.
void TClipCommands::Execute(int32_t id) {
  switch (id) {
    case ClipCmd::Insert: InsertCurrentClip(); break;
    case ClipCmd::Delete: DeleteCurrentClip(); break;
    case ClipCmd::Rename: RenameCurrentClip(); break;
    case ClipCmd::Edit: EditCurrentClip(); break;
    case ClipCmd::CopyToClipboard: CopyCurrentClip(); break;
    case ClipCmd::Options:
      if (!FHooks.ShowOptions) throw TNotAvailable("Clip Library Options");
      FHooks.ShowOptions();
      break;
    case ClipCmd::QuickTables: ShowQuickTables(); break;
    default:
      if (FHooks.Others) FHooks.Others->Execute(id);
      break;
  }
}

// The folder open in the panel wins over the folder of the current clip, which serves only when
// there is no panel or it has no current folder.
fs::path TClipCommands::CurrentClipFolder() {
  if (TClipLibPanel* panel = ClipLibPanel())
    if (TClipLibFolder* folder = panel->GetCurrentFolder()) return folder->Path();
  return CurrentClipPath().parent_path();
}

fs::path TClipCommands::CurrentClipFile() { return CurrentClipPath(); }

// The new path is set before the rescan and the refresh, so whatever they read is no longer the
// old file. An empty path arrives here when the deleted clip had no neighbour in its folder.
void TClipCommands::Reload(const fs::path& clip) {
  SetCurrentClipPath(clip);
  if (OptionsExist()) Options().ClipLib.RecentClip = clip;
  ClipLibrary().Rescan();
  if (TClipLibPanel* panel = ClipLibPanel()) panel->RefreshFromLibrary();
  if (FHooks.RefreshUI) FHooks.RefreshUI();
}

void TClipCommands::InsertCurrentClip() {
  TDoc* doc = FHooks.CommandDoc ? FHooks.CommandDoc() : nullptr;
  const fs::path clip = CurrentClipPath();
  if (!doc || clip.empty()) return;
  InsertClip(*doc, clip, FHooks.KeepFormatting && FHooks.KeepFormatting());
  if (FHooks.FocusDocument) FHooks.FocusDocument();
}

void TClipCommands::DeleteCurrentClip() {
  const fs::path clip = CurrentClipPath();
  if (clip.empty() || !ThePanelShowsClips()) return;
  const int32_t answer = RequireMessageBoxes().ShowOptionalMessage(
      Say("Are you sure that you want to delete the \"%s\" clip?", {ClipStem(clip)}), MessageKind::Confirmation,
      DeleteClipMessage);
  if (answer != ModalResult::Yes) return;
  // The clip after it becomes the current one, or the one before it when it was the last.
  fs::path next;
  // The neighbour is picked before the file goes, while the folder's list still contains it. With
  // three files, deleting index 1 picks index 2, and deleting index 2 picks index 1; a single file
  // leaves next empty.
  if (TClipLibFolder* folder = ClipLibPanel()->GetCurrentFolder()) {
    const auto& files = folder->Files();
    for (size_t i = 0; i < files.size(); ++i) {
      if (folder->FilePath(int32_t(i)) != clip) continue;
      if (i + 1 < files.size()) next = folder->FilePath(int32_t(i + 1));
      else if (i > 0) next = folder->FilePath(int32_t(i - 1));
    }
  }
  // To the desktop's trash; without it the clip would be gone for good, which the user agreed
  // to only when asked so.
  bool deleted = FHooks.Trash ? FHooks.Trash(clip) : QFile::moveToTrash(QString::fromStdString(clip.string()));
  if (!deleted) {
    const int32_t forGood = RequireMessageBoxes().ShowMessageBox(
        Say("The \"%s\" clip cannot be moved to the trash. Do you want to delete it permanently?", {ClipStem(clip)}),
        MessageKind::Confirmation, MessageButtons::YesNo);
    if (forGood != ModalResult::Yes) return;
    std::error_code error;
    // This overload reports failure through its result instead of throwing, so a locked file leads
    // to the message below and Reload is not reached.
    deleted = fs::remove(clip, error);
  }
  if (!deleted) {
    RequireMessageBoxes().ShowMessageBox(
        Say("Unable to delete clip \"%s\". It is locked by Tessarin or by another application.", {clip.string()}),
        MessageKind::Information, MessageButtons::Ok);
    return;
  }
  Reload(next);
}

void TClipCommands::RenameCurrentClip() {
  const fs::path clip = CurrentClipPath();
  if (clip.empty() || !ThePanelShowsClips()) return;
  std::u16string name = Utf8ToWide(ClipStem(clip));
  const auto valid = [this](const std::u16string& text) { return ValidateClipName(WideToUtf8(text), *this); };
  const bool answered = FHooks.AskName ? FHooks.AskName(name, valid)
                                       : InputString(name, u"Rename Clip", valid, ClipLibPanel()->window());
  if (!answered) return;
  // The prompt edits only the stem, so folder and extension are put back here: "letter.rtf"
  // renamed to "note" becomes "note.rtf" beside it.
  const fs::path renamed = clip.parent_path() / (WideToUtf8(name) + clip.extension().string());
  // An unchanged name ends here, without touching the disk or rescanning the library.
  if (renamed == clip) return;
  std::error_code error;
  fs::rename(clip, renamed, error);
  if (error) {
    RequireMessageBoxes().ShowMessageBox(
        Say("Unable to rename clip \"%s\". It is locked by Tessarin or by another application.", {ClipStem(clip)}),
        MessageKind::Information, MessageButtons::Ok);
    return;
  }
  Reload(renamed);
}

void TClipCommands::EditCurrentClip() {
  if (!FHooks.OpenDocument) throw TNotAvailable("opening documents");
  const fs::path clip = CurrentClipPath();
  if (clip.empty()) return;
  // Documents open here; pictures and other files go to the desktop's application for them.
  if (PictureKindOfFile(clip) == NoPictureKind && HasDocumentExt(clip)) {
    FHooks.OpenDocument(clip);
    return;
  }
  const bool opened = FHooks.OpenWithDesktop ? FHooks.OpenWithDesktop(clip)
                                             : QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(clip.string())));
  if (!opened)
    RequireMessageBoxes().ShowMessageBox(Say("Unable to launch editor for clip \"%s\".", {clip.filename().string()}),
                                         MessageKind::Information, MessageButtons::Ok);
}

void TClipCommands::CopyCurrentClip() {
  if (!FHooks.Clipboard) throw TNotAvailable("Clipboard");
  const fs::path clip = CurrentClipPath();
  if (clip.empty()) return;
  // The clip goes through a document of its own that nobody sees, as it would be pasted.
  auto doc = std::make_unique<TDoc>(true);
  doc->CompleteSetup();
  try {
    InsertClip(*doc, clip, true);
  } catch (const TNotAvailable&) {
    throw;
  } catch (const std::exception&) {
    return;  // a clip that cannot be read copies nothing, as a paste of it would insert nothing
  }
  SelectAll(*doc);
  // A clip that inserted nothing leaves nothing to select, and the clipboard keeps what it had.
  if (!HasSelection(*doc)) return;
  CopySelectionToClipboard(*doc, *FHooks.Clipboard, NoTableSelection);
  if (FHooks.FocusDocument) FHooks.FocusDocument();
}

void TClipCommands::ShowQuickTables() {
  if (!FHooks.ShowClipLibraryPage) throw TNotAvailable("the Control Board's clip library page");
  FHooks.ShowClipLibraryPage();
  // The panel is asked for after the page is shown, so one created by that call is found too.
  // Without a panel or options the folder is not selected, but the message still appears.
  if (TClipLibPanel* panel = ClipLibPanel(); panel && OptionsExist())
    panel->SelectFolder(Options().ClipLib.ClipLibraryFolder / TablesFolderName);
  RequireMessageBoxes().ShowMessageBox(
      u"Quick Tables are stored under the \"Tables\" folder of the Clip Library. They can be inserted directly from the "
      u"Clip Library panel. Quick Tables can be also edited as any other clip of the Clip Library.",
      MessageKind::Information, MessageButtons::Ok);
}

TClipCommands& InstallClipCommands(TClipCommandHooks hooks) {
  // A second install replaces the object, so references and pointers handed out earlier are no
  // longer valid.
  TheCommands = std::make_unique<TClipCommands>(std::move(hooks));
  return *TheCommands;
}

void UninstallClipCommands() { TheCommands.reset(); }

TClipCommands* InstalledClipCommands() { return TheCommands.get(); }

}  // namespace tessarin
