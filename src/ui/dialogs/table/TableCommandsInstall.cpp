/*
 * Connects the object commands to the table dialogs by filling a set of hooks and installing them,
 * and undoes that on uninstall. InstallTableCommands lends the dialogs a way to close an open
 * document and registers the reader of the default table; each hook then forwards to a dialog, to
 * the document list or to a service. EditDefaultTable, reached through one of these hooks, opens
 * or starts the default-table document and leaves its first table selected. The hooks keep a
 * pointer to the owner widget, so it must live until UninstallTableCommands runs.
 */
#include "ui/dialogs/table/TableCommandsInstall.h"

#include <QWidget>

#include <system_error>

#include "controls/MessageBoxes.h"
#include "document/editing/TableQueries.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TDocState.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "foundation/Paths.h"
#include "platform/ISoundEvents.h"
#include "foundation/TOptions.h"
#include "ui/commands/ObjectCommands.h"
#include "ui/dialogs/format/PageNumDialog.h"
#include "ui/mainwindow/DocDispatcher.h"
#include "ui/mainwindow/DocDispatcherInstall.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/UiRefresh.h"
#include "ui/dialogs/table/DefaultTableFile.h"
#include "ui/dialogs/table/TableDialogs.h"
#include "ui/dialogs/table/TablePropsForm.h"

namespace tessarin {

namespace {

constexpr int32_t DefaultTableFormat = 7;
constexpr uint8_t DefaultTableOpenFlags = 4;
constexpr int32_t DefaultTableSize = 10;

// The function-local static is built on first use and keeps its address for the program run, so
// the pointer registered as the default table reader stays good until it is unregistered.
TDefaultTableFile& DefaultTableFile() {
  static TDefaultTableFile file;
  return file;
}

void CloseOpenDocument(const std::filesystem::path& path) {
  if (!HasDocDispatcher()) return;
  if (TDoc* doc = DocDispatcher().FindDoc(path, true)) DocDispatcher().RemoveDocument(*doc, true);
}

}  // namespace

void EditDefaultTable() {
  if (!HasDocDispatcher()) return;
  TDocDispatcher& dispatcher = DocDispatcher();
  const std::filesystem::path path = GetDefaultTablePath();
  TDoc* doc = dispatcher.FindDoc(path, true);
  // A document already open under the path is reused. Otherwise an existing file is opened and
  // looked up again, and a missing one becomes a blank document that carries the path as its name.
  if (!doc) {
    std::error_code error;
    // The error_code overload does not throw; a path that cannot be examined counts as missing and
    // leads to the blank document.
    if (std::filesystem::exists(path, error)) {
      if (dispatcher.OpenDocument(path, DefaultTableFormat, DefaultTableOpenFlags)) doc = dispatcher.FindDoc(path, true);
    } else if ((doc = dispatcher.CreateBlankDocument())) {
      doc->SetFileName(path);
      doc->SetState(DocState::NewDocument, false);
      if (TMainForm* form = ProgramMainForm()) form->UpdateDocCaptions();
    }
  }
  if (!doc) return;
  if (TMainForm* form = ProgramMainForm()) form->ActivateDocWindow(*doc);
  int32_t first = -1;
  for (int32_t p = doc->StoryFirstPar(0); p <= doc->StoryLastPar(0) && first < 0; ++p)
    if (IsTablePar(*doc, p)) first = p;
  if (first < 0) {
    // With the caret at the start and no selection, the starter table of 10 by 10 goes in at the
    // top of the story. The search is then repeated, because the insertion has changed the
    // paragraphs.
    doc->Caret() = TDocPos{doc->StoryFirstPar(0), 0, 0, 0};
    ClearSelection(*doc, 0);
    int32_t rows = DefaultTableSize, columns = DefaultTableSize;
    doc->PerformOperation(otInsertTable, {&rows, &columns});
    for (int32_t p = doc->StoryFirstPar(0); p <= doc->StoryLastPar(0) && first < 0; ++p)
      if (IsTablePar(*doc, p)) first = p;
  }
  if (first >= 0) {
    TDocRange table;
    GetTableRange(*doc, first, table);
    SetSelection(*doc, table.Start.Par, table.Start.Offset, 0, table.Finish.Offset, table.Finish.Par);
    UpdateCurrentFormat(*doc);
  }
  // Done last, so that neither the inserted starter table counts as an unsaved change nor Undo can
  // take it away again.
  doc->SetModified(false);
  doc->DropUndoHistory();
  RequestUiRefresh();
  ShowInformation(
      u"Use the \"Table | Table Properties...\" menu command to specify the desired default properties (borders, "
      u"margins, align, shading, etc) for new tables.\r\rChoose the \"File | Save\" menu command to save changes to "
      u"the default table properties.");
}

void InstallTableCommands(QWidget& owner, std::function<bool(int32_t)> openToolbarBox,
                          std::function<void(TDoc&)> addEditingTime) {
  TableDialogServices().CloseDocument = CloseOpenDocument;
  SetDefaultTableReader(&DefaultTableFile());
  TObjectCommandHooks hooks;
  QWidget* parent = &owner;
  hooks.RequestRefresh = [] { RequestUiRefresh(); };
  hooks.PlaySound = [](int32_t event) { SoundEvents().PlayEvent(event); };
  hooks.ShowInformation = [](const std::u16string& text) { ShowInformation(text); };
  hooks.InsertTableDialog = [parent](TDoc& doc, TInsTableAnswer& answer) {
    return ExecuteInsTableDialog(doc, answer, parent);
  };
  hooks.SplitCellsDialog = [parent](TDoc& doc, int32_t& columns, int32_t& rows) {
    return ExecuteSplitCellsDialog(doc, columns, rows, parent);
  };
  hooks.DeleteCellsDialog = [parent](bool& left) { return ExecuteDeleteCellsDialog(left, parent); };
  hooks.InsertCellsDialog = [parent](bool& down) { return ExecuteInsertCellsDialog(down, parent); };
  hooks.TableToTextDialog = [parent](int32_t& separator) { return ExecuteTableToTextDialog(separator, parent); };
  hooks.EditDefaultTable = [](TDoc&) { EditDefaultTable(); };
  hooks.TablePropertiesDialog = [parent](TDoc& doc) { ExecuteTablePropsDialog(doc, parent); };
  hooks.InsertPageNumbers = [parent](TDoc& doc) {
    TPageNumOptions& stored = Options().PageNum;
    // The dialog edits a copy, so Cancel leaves the stored options as they were; OK stores the
    // choice first and then inserts the numbers with it.
    TPageNumOptions chosen = ClampedPageNumOptions(stored);
    if (!ExecutePageNumDialog(chosen, parent)) return;
    stored = chosen;
    doc.InsertPageNumbers(TPageNumberOptions{chosen.PageNumPos, chosen.PageNumAlign, chosen.FirstPage});
  };
  hooks.RelayoutAllDocs = [] {
    if (HasDocDispatcher()) DocDispatcher().RelayoutAllDocs();
  };
  hooks.OpenToolbarBox = std::move(openToolbarBox);
  hooks.AddEditingTime = std::move(addEditingTime);
  InstallObjectCommands(std::move(hooks));
}

void UninstallTableCommands() {
  UninstallObjectCommands();
  // Clearing the reader and the services after the commands are gone leaves no pointer or callback
  // of this block behind.
  SetDefaultTableReader(nullptr);
  TableDialogServices() = {};
}

}  // namespace tessarin
