/*
 * Answers the questions that commands, menus and hot keys ask about the main window, and carries
 * out small actions and file dialogs for them. Almost nothing is cached: each call looks up the
 * dispatcher, the managers, the panels or the document's window afresh, and where one does not
 * exist the answer is usually false, zero, null or empty, while a few actions throw TNotAvailable
 * instead. State kept between calls is small, chiefly the format picked up for the brush and the
 * flag that the style list changed. Actions that change what the window shows end by requesting a
 * refresh, and the menu state is gathered anew from the same sources whenever it is asked for.
 */
#include "tools/cliplib/ClipLibrary.h"
#include "ui/cliplib/ClipChooser.h"
#include "ui/cliplib/ClipLibPanel.h"
#include "ui/cliplib/VizariVevaWindow.h"
#include "ui/controlboard/DocMapCommands.h"
#include "ui/controlboard/ListsPage.h"
#include "ui/dialogs/styles/StylePanel.h"
#include "ui/controlboard/BookmarksPage.h"
#include "ui/dialogs/common/FavoritesDialogs.h"
#include "ui/controlboard/TControlBoard.h"
#include "ui/formatpalette/FormatPaletteCommands.h"
#include "ui/formatpalette/TFormatPalManager.h"
#include "ui/formatpalette/TFormatPalette.h"
#include "ui/mainwindow/MainFormServices.h"

#include <QListWidget>
#include <QApplication>
#include <QFileDialog>
#include <QMdiSubWindow>

#include <algorithm>

#include "controls/HyperlinkLaunching.h"
#include "controls/MessageBoxes.h"
#include "document/editing/FormatBrush.h"
#include "document/editing/MainLanguage.h"
#include "document/editing/Sections.h"
#include "document/io/FormatDetection.h"
#include "document/io/TDocLoader.h"
#include "document/layout/BoxPaint.h"
#include "document/model/TDoc.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "document/model/TTableRow.h"
#include "document/editing/TableQueries.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/TAutoList.h"
#include "document/model/TDocSelection.h"
#include "foundation/TLangManager.h"
#include "language/TSpellcheckManager.h"
#include "language/TSpellchecker.h"
#include "tools/clipboard/ClipFormats.h"
#include "foundation/Errors.h"
#include "foundation/FormatRecords.h"
#include "foundation/Paths.h"
#include "foundation/RecentFiles.h"
#include "foundation/TStyle.h"
#include "foundation/TTabManager.h"
#include "foundation/TOptions.h"
#include "foundation/Utf8.h"
#include "platform/ISoundEvents.h"
#include "tools/clipboard/ClipboardManager.h"
#include "tools/clipboard/VizariVeva.h"
#include "ui/commands/CommandEnabling.h"
#include "ui/commands/CommandNumbers.h"
#include "ui/commands/TCommandManager.h"
#include "ui/docwindow/DocTyping.h"
#include "ui/docwindow/DocWindowServices.h"
#include "ui/dialogs/format/TabsDialog.h"
#include "ui/docwindow/TDocForm.h"
#include "ui/mainwindow/DocDispatcherInstall.h"
#include "ui/filedialogs/FileDialogSet.h"
#include "ui/commands/WindowCommands.h"
#include "ui/mainwindow/FileKinds.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/UiRefresh.h"
#include "ui/docwindow/ZavuzAvevPopup.h"
#include "ui/tabbar/DocBarInstall.h"
#include "language/thesaurus/Thesaurus.h"
#include "document/model/TDoc.h"
#include "foundation/UndefValue.h"

namespace tessarin {

namespace {

// Null both when the document has no window and when its form is not sitting directly in an MDI
// subwindow, so callers must test the result.
QMdiSubWindow* FrameOf(TDoc& doc) {
  TDocForm* form = DocFormOf(doc);
  return form ? qobject_cast<QMdiSubWindow*>(form->parentWidget()) : nullptr;
}

}  // namespace

// --- IEnablingState -------------------------------------------------------------------------

bool TMainFormServices::ProjectOpen() { return HasDocDispatcher() && DocDispatcher().Projects().Project() != nullptr; }

int64_t TMainFormServices::WritingTime(TDoc& doc) { return int64_t(EditingTimeOf(doc).Milliseconds); }

// The namespace is spelled out because the plain name would find this member first and the call
// would recurse without end. The other forwards to free functions of the same name are qualified
// for the same reason.
void TMainFormServices::AddEditingTime(TDoc& doc) { tessarin::AddEditingTime(doc); }

// Records of files that are not open count: resetting all writing times forgets them too.
bool TMainFormServices::ClosedDocumentsWritingData() {
  if (!HasDocDispatcher()) return false;
  const std::vector<TDoc*> open = OpenDocuments();
  // Records are matched to open documents by the exact text of the file name, and the first
  // unmatched one settles the answer. With records for a.rtf and b.rtf and only a.rtf open, the
  // loop passes a.rtf and returns true at b.rtf.
  for (const TWritingDataEntry& entry : DocDispatcher().WritingData()) {
    const bool isOpen = std::any_of(open.begin(), open.end(), [&](TDoc* doc) { return doc->FileName().string() == entry.Name; });
    if (!isOpen) return true;
  }
  return false;
}

// The pointers are borrowed from the dispatcher and listed in its order. The vector is a snapshot,
// so it must not be kept across anything that opens or closes documents.
std::vector<TDoc*> TMainFormServices::OpenDocuments() {
  std::vector<TDoc*> docs;
  if (!HasDocDispatcher()) return docs;
  for (int32_t n = 0; n < DocDispatcher().DocCount(); ++n) docs.push_back(&DocDispatcher().Doc(n));
  return docs;
}

bool TMainFormServices::EditedHeaderFooterInherited(TDoc& doc) {
  return doc.EditedHeaderFooter() != nullptr && !EditedAreaIsOwn(doc);
}

// Returns 0 for a normal window, 1 for a minimized and 2 for a maximized one; a document without a
// frame also counts as 0. Minimized is tested first, because Qt's window states are flags that can
// be combined, and a window carrying both must report 1.
int32_t TMainFormServices::WindowState(TDoc& doc) {
  const QMdiSubWindow* frame = FrameOf(doc);
  if (!frame) return 0;
  if (frame->isMinimized()) return 1;
  return frame->isMaximized() ? 2 : 0;
}

bool TMainFormServices::HasWindowsMinimizedByMinimizeAll() {
  return FForm.DocArea() && AnyMinimizedByMinimizeAll(*FForm.DocArea());
}

// Both tests are needed: a modal dialog in Qt blocks input to the main window without disabling
// it, so isEnabled() alone would still say yes.
bool TMainFormServices::MainWindowAcceptsInput() {
  return FForm.isEnabled() && QApplication::activeModalWidget() == nullptr;
}

bool TMainFormServices::MainTextHidden(TDoc& doc) { return doc.HasState(BoxPaintState::OnlyHeadersFooters); }

bool TMainFormServices::DocumentBarEmbedded() { return DocBarEmbedded(); }

bool TMainFormServices::DocumentBarDockedSide() { return DocBarDockedSide(); }

bool TMainFormServices::ToolbarsShown() { return FForm.CommandBandVisible(); }

// In Qt isVisible() is also false when a parent is hidden, so a bar that is switched on inside a
// hidden window counts as not shown.
bool TMainFormServices::DocumentBarShown() { return FForm.DocBar() && FForm.DocBar()->isVisible(); }

int32_t TMainFormServices::TextAreaWidth(TDoc& doc) {
  TDocForm* form = DocFormOf(doc);
  return form ? form->GetTextAreaRect().Width() : 0;
}

void TMainFormServices::RequestRefresh() { RequestUiRefresh(); }

void TMainFormServices::RefreshNow() { RefreshUiNow(); }

// The manager is asked whether it has one before the getter is called, so this query does not
// reach for a document that is not there. The caller gets a borrowed pointer, or null.
TDoc* TMainFormServices::VizariVevaDoc() {
  TClipboardManager* manager = ClipboardManager();
  return manager && manager->HasVizariVeva() ? &manager->GetVizariVeva().Doc() : nullptr;
}

// Decided by the load state the document itself carries, not by comparing it with VizariVevaDoc(),
// so it works without a clipboard manager.
bool TMainFormServices::IsVizariVeva(const TDoc& doc) { return doc.HasState(LoadState::VizariVeva); }

bool TMainFormServices::VizariVevaVisible() { return VizariVevaWindowShown(); }

bool TMainFormServices::ClipLibraryPanelShown() {
  const TClipLibPanel* panel = ClipLibPanel();
  return panel && panel->isVisible();
}
// Unlike ClipLibraryPanelShown(), this does not require the panel to be visible; a hidden panel
// that holds clips still answers true.
bool TMainFormServices::ClipFolderHasClips() {
  const TClipLibPanel* panel = ClipLibPanel();
  return panel && panel->HasClips();
}
// The overload taking an error code is used so that a path that is missing or cannot be read gives
// false instead of throwing, since this is only a state query.
bool TMainFormServices::CurrentClip() {
  std::error_code error;
  return !CurrentClipPath().empty() && std::filesystem::is_regular_file(CurrentClipPath(), error);
}

// Bound, and holding data for the language at the caret.
bool TMainFormServices::ThesaurusLoaded() {
  IThesaurusLibrary* library = Thesaurus();
  TDoc* doc = ActiveDoc();
  if (!library || !doc) return false;
  // The language comes from the active document, not from the command document. An undefined
  // language is turned away before the library is asked, as it names no language to look up.
  const int32_t language = doc->CurCharFormat()[CharValue::Language];
  return language != UndefValue && library->HasLanguage(language);
}

void TMainFormServices::HideTypingPopups() {
  HideZavuzAvevList();
  if (TClipChooser* chooser = ClipChooser()) chooser->HideChooser();
}

bool TMainFormServices::VizariVevaCollects() {
  TClipboardManager* manager = ClipboardManager();
  return manager && manager->VizariVevaCollects();
}

namespace {
// The kind of cell selection a copy of table cells wrote next to the cells; 255 without one.
int32_t ClipboardTableKind(IClipboard& clipboard) {
  // Only the first byte of the data is the kind. Data that is present but empty is treated like a
  // missing format and gives 255, which also keeps front() from being called on an empty vector.
  if (!clipboard.HasFormat(ClipboardMime::TableSelection)) return 255;
  const std::vector<uint8_t> data = clipboard.Data(ClipboardMime::TableSelection);
  return data.empty() ? 255 : data.front();
}
}  // namespace

// One known format is enough for HasContent, so the loop stops at the first hit. The table
// selection format is not in the list: alone it sets TableKind but does not count as content. The
// literal text/plain is looked for besides the named constants.
TClipboardProbe TMainFormServices::ProbeClipboard() {
  TClipboardProbe probe;
  probe.Opened = true;
  probe.TableKind = ClipboardTableKind(FClipboard);
  for (const char* mime : {ClipboardMime::Rtf, ClipboardMime::PlainText, ClipboardMime::Html, ClipboardMime::FileList,
                           ClipboardMime::Png, ClipboardMime::Jpeg, "text/plain"}) {
    if (FClipboard.HasFormat(mime)) {
      probe.HasContent = true;
      break;
    }
  }
  return probe;
}

bool TMainFormServices::ControlBoardShown() {
  const TControlBoard* board = ControlBoard();
  return board && board->isVisible();
}

int32_t TMainFormServices::PaletteItemCount() { return tessarin::PaletteItemCount(); }

bool TMainFormServices::PaletteIsDefault() { return tessarin::PaletteIsDefault(); }

int32_t TMainFormServices::HighlightedBookmarks() { return HighlightedBookmarkCount(); }

bool TMainFormServices::DocMapShown() { return tessarin::DocMapShown(); }

int32_t TMainFormServices::DocMapEntryCount() { return DocMapRowCount(); }

bool TMainFormServices::DocMapCanShift(bool promote, int32_t& blockingLevel) {
  blockingLevel = 0;
  return tessarin::DocMapCanShift(promote);
}

void TMainFormServices::ShowInformation(const std::string& text) { tessarin::ShowInformation(Utf8ToWide(text)); }

// The two failures are reported differently: without options there is no favorites folder, so the
// call throws, while a favorite that cannot be made only shows an error and returns normally.
void TMainFormServices::AddFavorite(const std::filesystem::path& document, const std::filesystem::path& subfolder) {
  if (!OptionsExist()) throw TNotAvailable("favorites");
  if (!MakeFavorite(Options().Internal.FavoritesFolder, subfolder, document))
    ShowError(u"The favorite of \"" + document.filename().u16string() + u"\" could not be made.");
}

// Only an explicit Yes confirms; every other result of the message counts as a refusal. The index
// is narrowed to one byte, so it must lie within 0 to 255.
bool TMainFormServices::ConfirmOptional(int32_t index, const std::string& text) {
  return ShowOptionalMessage(Utf8ToWide(text), MsgKind::Confirmation, uint8_t(index)) == MsgResult::Yes;
}

void TMainFormServices::StyleListChanged() {
  // Set before the refresh is requested, so that the refresh finds the flag already raised
  // whenever it runs.
  FStyleListChanged = true;
  RequestUiRefresh();
}

// Only while the page is shown, as for the other panels: a hidden page highlights nothing.
std::string TMainFormServices::HighlightedStyle() {
  const TStylePanel* page = BoardStylesPage();
  if (!page || !page->isVisible() || !page->Doc()) return {};
  const int32_t style = page->Highlighted();
  const TStyleList& styles = page->Doc()->Styles();
  // The highlighted index may be negative or past the end of the document's styles, and both give
  // an empty name. The name is returned as a copy, so it stays valid if the style list changes
  // afterwards.
  return style >= 0 && style < styles.Count() ? styles.Style(style).Name : std::string();
}

bool TMainFormServices::PastingDroppedData() {
  const TClipboardManager* manager = ClipboardManager();
  return manager && manager->DroppedData() != nullptr;
}

bool TMainFormServices::ListsPanelExists() { return BoardListsPage() != nullptr; }

// The page must be visible, not merely exist, so a null result can mean a missing page, a hidden
// one or nothing highlighted.
TAutoList* TMainFormServices::HighlightedList() {
  const TListManager* page = BoardListsPage();
  return page && page->isVisible() ? page->HighlightedList() : nullptr;
}

// An empty result means the user cancelled. A folder passed in wins every time; otherwise a
// starting folder is chosen only while the dialog has none, so later openings keep the one it
// already has. Without the main window's dialog set, Qt's own dialog is used.
std::vector<std::filesystem::path> TMainFormServices::ChoosePictures(const std::string& folder) {
  // The main window's picture dialog keeps the folders pictures came from.
  if (TFileDialogSet* dialogs = FForm.FileDialogs(); dialogs && dialogs->OpenPicDlg) {
    TExOpenDialog& dialog = *dialogs->OpenPicDlg;
    if (!folder.empty()) {
      dialog.SetInitialDir(folder);
    } else if (dialog.InitialDir().empty()) {
      // The first time it opens: in the folder pictures came from last (else the documents
      // folder) rather than wherever the program was started from; the type is the one the
      // settings remember.
      const TFileList* history = HasDocDispatcher() ? &DocDispatcher().RecentList(TRecentList::InsertPictureFolders) : nullptr;
      if (history && !history->Items().empty()) dialog.SetInitialDir(history->Items().front());
      else if (OptionsExist()) dialog.SetInitialDir(Options().Internal.InitDir);
    }
    if (!dialog.Execute()) return {};
    return dialog.Files();
  }
  const QStringList names = QFileDialog::getOpenFileNames(
      &FForm, "Open Picture", QString::fromStdString(folder),
      "All Picture Types (*.bmp *.emf *.wmf *.jpg *.jpeg *.gif *.png *.tif *.tiff *.pcd *.pcx *.tga);;All Files (*)");
  std::vector<std::filesystem::path> files;
  for (const QString& name : names) files.emplace_back(name.toStdString());
  return files;
}

// This fills the list of picture files, which the menu state reads to tell whether there are
// recent pictures. It is separate from the list of picture folders that gives the picture dialog
// its starting place.
void TMainFormServices::PictureInserted(const std::filesystem::path& file) {
  if (HasDocDispatcher()) DocDispatcher().RecentList(TRecentList::InsertPictureFiles).Add(file);
}

bool TMainFormServices::ExecuteTabsDialog(TDoc& doc, int32_t position, int32_t& defaultTab, int32_t& tabTable) {
  TTabManager& tabs = TabManager();
  const int32_t current = doc.CurParFormat()[ParValue::TabTable];
  // A table index outside the manager's range goes to the dialog as -1: with three tables, 0 to 2
  // pass through and 3 becomes -1. The lookup of the pointed-at stop is then skipped, as there is
  // no table to search.
  TTabsDialogData data{defaultTab, current >= 0 && current < tabs.TableCount() ? current : -1, 0};
  // The stop the user pointed at on the ruler comes first.
  const int32_t select = data.TabTableIndex >= 0 ? tabs.Table(data.TabTableIndex).IndexOfPosition(position) : -1;
  // UndefValue tells the dialog that no stop lies at the given position. Cancelling returns here,
  // before the two reference parameters are written, so the caller keeps its old values.
  if (!tessarin::ExecuteTabsDialog(data, tabs, select >= 0 ? select : UndefValue, false, &FForm)) return false;
  defaultTab = data.DefaultTabWidth;
  tabTable = data.TabTableIndex;
  return true;
}

void TMainFormServices::FollowHyperlink(const std::string& address) { OpenHyperlink(address); }

void TMainFormServices::ShowGoTo(uint8_t targetKind) {
  // The handler is an optional callback; calling an empty std::function would throw
  // bad_function_call, so its absence is reported as an unavailable feature instead.
  if (!FShowGoTo) throw TNotAvailable("Go To");
  FShowGoTo(targetKind);
}

void TMainFormServices::FitModeChanged(TDoc& doc) {
  if (TDocForm* form = DocFormOf(doc)) form->Relayout();
}

// --- ICommandWindows ------------------------------------------------------------------------

TDoc* TMainFormServices::ActiveDoc() { return HasDocDispatcher() ? DocDispatcher().ActiveDoc() : nullptr; }

int32_t TMainFormServices::MouseTool() { return FForm.MouseTool(); }

bool TMainFormServices::FullScreen() { return FForm.FullScreen(); }

bool TMainFormServices::SideBySide() { return HasDocDispatcher() && DocDispatcher().SideBySideOn(); }

// The two references are written only while side by side is on, so a caller must not read them
// after a false result without having set them itself. True also guarantees that both are
// non-null.
bool TMainFormServices::SideBySidePair(TDoc*& first, TDoc*& second) {
  if (!SideBySide()) return false;
  first = DocDispatcher().SideBySideDoc1();
  second = DocDispatcher().SideBySideDoc2();
  return first && second;
}

bool TMainFormServices::PortableInstallation() { return PortableMode(); }

void TMainFormServices::RepaintToolbars() {
  if (QWidget* band = FForm.CommandBand()) band->update();
  // The palette marks the item the Format Brush carries, which a brush change moves.
  if (TFormatPalManager* palette = BoardPalettePage()) palette->List->viewport()->update();
}

// Copies a palette item into the Format Brush and switches the mouse to it. The format is kept in
// FBrushFormat and in the shared brush engine, which must agree. The mouse tool changes only after
// both are filled, so the brush is not active with the format of an earlier pick. An index outside
// the palette does nothing.
void TMainFormServices::PickUpPaletteFormat(int32_t item) {
  TFormatPalette& palette = FormatPalette();
  if (item < 0 || item >= palette.ItemCount()) return;
  const TStyle& style = palette.Item(item);
  FBrushFormat.CharFormat = style.CharFormat;
  FBrushFormat.ParFormat = style.ParFormat;
  // The palette's own styles and lists mean nothing in the document the brush paints.
  FBrushFormat.ParFormat[ParValue::Style] = UndefValue;
  FBrushFormat.ParFormat[ParValue::AutoList] = UndefValue;
  FBrushFormat.StyleName.clear();
  TFormatBrush& engine = FormatBrush();
  // Starting from a default brush drops whatever an earlier copy left in the fields that are not
  // assigned below.
  engine = TFormatBrush{};
  engine.CharFormat = FBrushFormat.CharFormat;
  engine.ParFormat = FBrushFormat.ParFormat;
  // Worked out after the style and list references were cleared, so an item whose paragraph part
  // held only those two is not announced as carrying paragraph formatting.
  SetFormatCopied(!IsCharFormatUnset(FBrushFormat.CharFormat), !IsParFormatUnset(FBrushFormat.ParFormat));
  FForm.SetMouseTool(tessarin::MouseTool::FormatBrush);
  RepaintToolbars();
  RequestUiRefresh();
}

// Returns -1 when no table rows are touched, the shared value 0 or 1 when the rows agree, and 2
// when they do not. Rows with 1, 1, 0 give 2 at the third row. A value above 1 also gives 2, even
// if every row has it.
int32_t TMainFormServices::HeaderRowState(TDoc& doc) {
  const std::vector<TTableRow*> rows = TouchedTableRows(doc);
  if (rows.empty()) return -1;
  const uint8_t first = rows.front()->Format.HeaderRow;
  for (const TTableRow* row : rows) {
    if (row->Format.HeaderRow != first || row->Format.HeaderRow > 1) return 2;
  }
  return first;
}

// --- Plain file dialogs --------------------------------------------------------------------

bool TMainFileDialogs::RunOpenDialog(const std::u16string& title, bool offerReadOnly, TOpenDialogChoice& choice) {
  if (TFileDialogSet* dialogs = FForm.FileDialogs()) {
    // The dialog starts in the folder the user asked documents to be kept in; without one, where
    // the user opened documents last, else in the documents folder, rather than wherever the
    // program was started from.
    if (TExOpenDialog* open = dialogs->OpenDocDlg.get(); open && open->InitialDir().empty()) {
      const TFileList& history = DocDispatcher().RecentList(TRecentList::OpenDocFolders);
      if (SuggestsDocFolder()) {
        open->SetInitialDir(GetInitialFolder());
      } else if (!history.Items().empty()) {
        open->SetInitialDir(history.Items().front());
      } else if (OptionsExist()) {
        open->SetInitialDir(Options().Internal.InitDir);
      }
    }
    std::vector<std::filesystem::path> files;
    bool readOnly = offerReadOnly;
    int32_t filterIndex = 0;
    // A start file is lent to the dialog for this run only.
    TExOpenDialog* open = dialogs->OpenDocDlg.get();
    const std::filesystem::path previous = open ? open->FileName() : std::filesystem::path();
    if (open && !choice.StartFile.empty()) open->SetFileName(choice.StartFile);
    const bool chosen = dialogs->RunOpenDialog(files, readOnly, filterIndex);
    // Done before the result is looked at, so the dialog gets its own file name back after a
    // cancel as well as after a choice.
    if (open && !choice.StartFile.empty()) open->SetFileName(previous);
    // The caller's choice is filled in only past this point; a cancelled dialog leaves it as it
    // was.
    if (!chosen) return false;
    choice.Files = std::move(files);
    choice.FilterIndex = filterIndex;
    choice.ReadOnly = readOnly;
    return true;
  }
  const QStringList filters = QtFileFilters(OpenDocumentFilter());
  // FilterIndex counts from 1 and the list from 0, so index 1 selects filters[0]. value() gives an
  // empty string for an index outside the list, so an unset index of 0 is harmless and simply
  // preselects nothing.
  QString selected = filters.value(choice.FilterIndex - 1);
  const QStringList names =
      QFileDialog::getOpenFileNames(&FForm, QString::fromStdU16String(title), QString(), filters.join(";;"), &selected);
  if (names.isEmpty()) return false;
  choice.Files.clear();
  for (const QString& name : names) choice.Files.emplace_back(name.toStdString());
  // The way back to counting from 1: the third filter is found at 2 and stored as 3. A filter that
  // is not in the list gives -1, which is raised to 0 and stored as 1, the first filter.
  choice.FilterIndex = int32_t(std::max<qsizetype>(filters.indexOf(selected), 0)) + 1;
  return true;
}

bool TMainFileDialogs::RunSaveDialog(ISaveCommandHost::TSaveDialog& dialog) { return FForm.RunSaveDialog(dialog); }

bool TMainFileDialogs::RunTemplateDialog(const std::u16string& title, std::filesystem::path& file,
                                          const std::filesystem::path& startFolder) {
  // The parameter is both input and output: a file already chosen is where the dialog starts, and
  // the start folder matters only when there is none. Cancelling leaves it unchanged.
  const QString start = file.empty() ? QString::fromStdString(startFolder.string()) : QString::fromStdString(file.string());
  const QString name =
      QFileDialog::getOpenFileName(&FForm, QString::fromStdU16String(title), start, "Rich Text Format (*.rtf);;All Files (*)");
  if (name.isEmpty()) return false;
  file = name.toStdString();
  return true;
}

bool TMainFileDialogs::RunProjectDialog(bool save, std::filesystem::path& file) {
  TFileDialogSet* dialogs = FForm.FileDialogs();
  if (!dialogs) return false;
  TExOpenDialog* dialog = save ? static_cast<TExOpenDialog*>(dialogs->SaveDocProjectDlg.get()) : dialogs->OpenDocProjectDlg.get();
  dialog->SetFileName(file);
  if (!file.empty() && file.has_parent_path()) dialog->SetInitialDir(file.parent_path());
  if (!dialog->Execute()) return false;
  // When saving, the name in the dialog is the answer, as the file need not exist yet. When
  // opening, the first chosen file is taken, with the dialog's name as the fallback if the list is
  // empty.
  file = save || dialog->Files().empty() ? dialog->FileName() : dialog->Files().front();
  return !file.empty();
}

// --- Hot keys ------------------------------------------------------------------------------

bool TMainHotKeyHost::DocWindowReady(TDoc& doc) {
  const TDocForm* form = DocFormOf(doc);
  return form && form->IsReady();
}

// By name through the style command, so that the style applies as the style box applies it.
void TMainHotKeyHost::ApplyStyle(TDoc& doc, int32_t styleIndex) {
  if (styleIndex < 0 || styleIndex >= doc.Styles().Count() || !CommandManagerExists()) return;
  TCommandManager& manager = CommandManager();
  // The style command works on the command document, so the hot key's document is made that for
  // the length of the call. Each push needs exactly one pop, which is why the catch block pops
  // before it rethrows; otherwise later commands would go to this document.
  manager.PushCommandDoc(&doc);
  try {
    manager.ExecuteWithParam(Cmd::Style, std::any(doc.Styles().Style(styleIndex).Name));
  } catch (...) {
    manager.PopCommandDoc();
    throw;
  }
  manager.PopCommandDoc();
}

void TMainHotKeyHost::InsertSymbol(TDoc& doc, int32_t code, const std::string& fontName) {
  // Codes are checked against 32..65535 where the hot-key list is read: one UTF-16 unit.
  std::u16string symbol(1, char16_t(code));
  // The operation receives its arguments as addresses, so they are local variables that live until
  // the call returns; the font name is copied because the parameter is const.
  std::string font = fontName;
  uint8_t kind = 2;
  doc.PerformOperation(otInsertSymbol, {&symbol, &font, &kind});
}

bool TMainHotKeyHost::GoToNavMark(int32_t digit) { return HasDocDispatcher() && DocDispatcher().GoToNavMark(digit); }

void TMainHotKeyHost::InsertCharByCode(const std::string& code) {
  if (!HasDocDispatcher()) return;
  if (TDoc* doc = DocDispatcher().ActiveDoc()) tessarin::InsertCharByCode(*doc, code);
}

// --- IMenuServices --------------------------------------------------------------------------

namespace {

// The spellchecker that judges the caret's language, as far as one is loaded: the forced one,
// else the one of that exact language, else one of its primary language. Looking one up never
// loads or drops a spellchecker here, since a menu refresh must not change what is loaded.
TSpellchecker* LoadedSpellcheckerFor(int32_t language) {
  if (!SpellcheckManagerExists() || language == UndefValue) return nullptr;
  TSpellcheckManager& manager = GetSpellcheckManager();
  // A forced spellchecker is returned at once, without comparing its language or asking whether it
  // is initialized.
  if (TSpellchecker* forced = manager.ForcedSpellchecker()) return forced;
  TSpellchecker* primary = nullptr;
  for (const auto& checker : manager.Spellcheckers()) {
    if (!checker->Initialized()) continue;
    if (checker->Language() == language) return checker.get();
    // The low ten bits of a Windows language identifier hold the primary language: 0x0809 and
    // 0x0409, British and American English, both give 0x009. The first such match is only
    // remembered, because an exact match later in the list must still win.
    if (!primary && (checker->Language() & 0x3FF) == (language & 0x3FF)) primary = checker.get();
  }
  return primary;
}

// The vertical alignment shared by the selected cells (or the caret's cell); -1 when they differ.
int32_t SelectedCellsVerticalAlignment(TDoc& doc) {
  int32_t shared = -1;
  // A separate flag marks the first cell, so that -1 is not needed as a sentinel inside the loop.
  // Cells aligned 1, 1 give 1, and 1, 2 give -1. No selected cells, or a cell that cannot be found
  // in its row, give -1 too.
  bool first = true;
  for (const int32_t cellPar : GetSelectedCells(doc)) {
    const TTableRow* row = GetTableRow(doc, cellPar);
    const int32_t cell = GetCellIndex(doc, cellPar);
    if (!row || cell < 0 || cell >= row->Format.ValidCellCount()) return -1;
    const int32_t align = row->Format.Cells[size_t(cell)].VAlign;
    if (first) shared = align;
    else if (align != shared) return -1;
    first = false;
  }
  return shared;
}

// The values of the menu state that the command document's caret and selection decide.
void FillSelectionMenuState(TDoc& doc, TMenuState& state) {
  // Fields whose condition does not hold are left untouched here, so the state passed in must come
  // freshly constructed, as MenuState() does it; otherwise values of an earlier selection would
  // show through.
  const bool selection = HasSelection(doc);
  const int32_t caretPar = doc.Caret().Par;
  state.SelectedObjects = GetSelectedObjects(doc, nullptr, nullptr, SelectedObjects::Objects);
  state.SelectedPictures = state.SelectedObjects;
  state.SelectedHorizontalLines = GetSelectedObjects(doc, nullptr, nullptr, SelectedObjects::HorizontalLines);
  state.Bookmarks = int32_t(doc.FieldIndex().BookmarkNames().size());
  state.CaretOnRowEnd = !selection && IsRowEndPar(doc, caretPar);
  const TParFormat& format = doc.CurParFormat();
  if (const TAutoList* list = format[ParValue::AutoList] == UndefValue ? nullptr : doc.ListOfRef(format[ParValue::AutoList]))
    state.SimpleList = (list->Kind & 0x7F) == ListKind::Simple;
  // The section is looked up only for a caret in the main story; in any other story the kind keeps
  // its default.
  if (doc.StoryOfPar(caretPar) == Story::Main) state.SectionBreakKind = doc.SectionOfPar(caretPar).Format.SectionBreakKind;
  if (IsSelectionInOneTable(doc)) {
    // Only the low seven bits are kept, so a kind of 0x83 would be stored as 3.
    state.TableSelectionKind = GetTableSelectionKind(doc) & 0x7F;
    state.CellVerticalAlignment = SelectedCellsVerticalAlignment(doc);
    const int32_t alignment = format[ParValue::Alignment];
    // An undefined alignment is turned into -1, the same mark the vertical alignment uses for
    // cells that differ, so readers of the state can treat both alike.
    state.CellParagraphAlignment = alignment == UndefValue ? -1 : alignment;
  }
  const int32_t language = doc.CurCharFormat()[CharValue::Language];
  if (language != UndefValue && LangManagerExists()) state.CaretLanguageName = GetLangManager().GetLanguageName(language);
  if (TSpellchecker* checker = LoadedSpellcheckerFor(language))
    state.IgnoredWordsEmpty = checker->IgnoreAllLexicon().Words().Empty();
}

}  // namespace

// Builds a new state on each call and changes nothing in the program, so a menu can ask as often
// as it likes. Values that need a missing manager or a command document keep the defaults of
// TMenuState.
TMenuState TMainMenuServices::MenuState() {
  TMenuState state;
  state.OverwriteMode = FForm.InsertOverwrite() != 0;
  state.DocBarEmbedded = DocBarEmbedded();
  // Without a language manager the history counts as empty rather than unknown.
  state.LanguageHistoryEmpty = !LangManagerExists() || GetLangManager().LangHistory().empty();
  state.ClipboardTableSelectionKind = ClipboardTableKind(FClipboard);
  if (HasDocDispatcher())
    state.RecentPicturesEmpty = DocDispatcher().RecentList(TRecentList::InsertPictureFiles).Items().empty();
  if (TDoc* doc = CommandManagerExists() ? CommandManager().GetCommandDoc() : nullptr) FillSelectionMenuState(*doc, state);
  if (HasDocDispatcher() && DocDispatcher().DocCount() == 2) {
    TDocDispatcher& dispatcher = DocDispatcher();
    TDoc* commandDoc = CommandManagerExists() ? CommandManager().GetCommandDoc() : dispatcher.ActiveDoc();
    // With exactly two documents open, the other one is whichever is not the command document. If
    // the command document is Doc(0), Doc(1) is named; in every other case, including no command
    // document at all, it is Doc(0).
    TDoc& other = &dispatcher.Doc(0) == commandDoc ? dispatcher.Doc(1) : dispatcher.Doc(0);
    const TDocForm* form = DocFormOf(other);
    // The file name is preferred here; a document that has none yet goes by its window title, and
    // without a window the name stays empty.
    state.OtherDocumentName = !other.FileName().empty() ? other.FileName().filename().string()
                              : form                    ? form->windowTitle().toStdString()
                                                        : std::string();
  }
  return state;
}

bool TMainMenuServices::DispatcherExists() { return HasDocDispatcher(); }

std::vector<std::filesystem::path> TMainMenuServices::RecentFiles() {
  if (!HasDocDispatcher()) return {};
  return DocDispatcher().RecentList(TRecentList::RecentDocs).Items();
}

// Item n describes the dispatcher's document n, so the order must be kept if a caller maps a menu
// position back to a document. The caption prefers the window title and falls back to the file
// name, the reverse of the order used for the other document's name.
std::vector<TOpenDocumentItem> TMainMenuServices::OpenDocuments() {
  std::vector<TOpenDocumentItem> items;
  if (!HasDocDispatcher()) return items;
  TDocDispatcher& dispatcher = DocDispatcher();
  for (int32_t n = 0; n < dispatcher.DocCount(); ++n) {
    TDoc& doc = dispatcher.Doc(n);
    TOpenDocumentItem item;
    const TDocForm* form = DocFormOf(doc);
    item.Caption = form ? form->windowTitle().toStdString() : doc.FileName().filename().string();
    item.Active = &doc == dispatcher.ActiveDoc();
    items.push_back(std::move(item));
  }
  return items;
}

// The shortcut is resolved to the document it stands for before opening. A missing dispatcher and
// a failed opening both return false, so the caller cannot tell them apart.
bool TMainMenuServices::OpenFavorite(const std::filesystem::path& shortcut) {
  return HasDocDispatcher() && DocDispatcher().OpenFile(FavoriteTarget(shortcut));
}

bool TMainMenuServices::OpenRecentDocument(const std::filesystem::path& file) {
  return HasDocDispatcher() && DocDispatcher().OpenDocument(file, DetectDocFormat, 0);
}

void TMainMenuServices::PlaySoundEvent(int32_t event) { SoundEvents().PlayEvent(event); }

}  // namespace tessarin
