#include "ui/mainwindow/MainFormServices.h"

#include <QApplication>
#include <QFileDialog>
#include <QMdiSubWindow>

#include "controls/MessageBoxes.h"
#include "document/io/FormatDetection.h"
#include "document/model/TDoc.h"
#include "document/model/TTableRow.h"
#include "foundation/Errors.h"
#include "foundation/Paths.h"
#include "foundation/RecentFiles.h"
#include "foundation/Utf8.h"
#include "platform/ISoundEvents.h"
#include "ui/commands/CommandEnabling.h"
#include "ui/docwindow/DocWindowServices.h"
#include "ui/docwindow/TDocForm.h"
#include "ui/mainwindow/DocDispatcherInstall.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/UiRefresh.h"

namespace tessarin {

namespace {

QMdiSubWindow* FrameOf(TDoc& doc) {
  TDocForm* form = DocFormOf(doc);
  return form ? qobject_cast<QMdiSubWindow*>(form->parentWidget()) : nullptr;
}

}  // namespace

// --- IEnablingState -------------------------------------------------------------------------

std::vector<TDoc*> TMainFormServices::OpenDocuments() {
  std::vector<TDoc*> docs;
  if (!HasDocDispatcher()) return docs;
  for (int32_t n = 0; n < DocDispatcher().DocCount(); ++n) docs.push_back(&DocDispatcher().Doc(n));
  return docs;
}

int32_t TMainFormServices::WindowState(TDoc& doc) {
  const QMdiSubWindow* frame = FrameOf(doc);
  if (!frame) return 0;
  if (frame->isMinimized()) return 1;
  return frame->isMaximized() ? 2 : 0;
}

bool TMainFormServices::MainWindowAcceptsInput() {
  return FForm.isEnabled() && QApplication::activeModalWidget() == nullptr;
}

bool TMainFormServices::ToolbarsShown() { return FForm.CommandBandVisible(); }

bool TMainFormServices::DocumentBarShown() { return FForm.DocBar() && FForm.DocBar()->isVisible(); }

int32_t TMainFormServices::TextAreaWidth(TDoc& doc) {
  TDocForm* form = DocFormOf(doc);
  return form ? form->GetTextAreaRect().Width() : 0;
}

void TMainFormServices::RequestRefresh() { RequestUiRefresh(); }

void TMainFormServices::RefreshNow() {
  if (TUiRefresh* refresh = UiRefresh()) refresh->RefreshUI();
}

TClipboardProbe TMainFormServices::ProbeClipboard() {
  TClipboardProbe probe;
  probe.Opened = true;
  for (const char* mime : {ClipboardMime::Rtf, ClipboardMime::PlainText, ClipboardMime::Html, ClipboardMime::FileList,
                           ClipboardMime::Png, ClipboardMime::Jpeg, "text/plain"}) {
    if (FClipboard.HasFormat(mime)) {
      probe.HasContent = true;
      break;
    }
  }
  return probe;
}

bool TMainFormServices::DocMapCanShift(bool, int32_t& blockingLevel) {
  blockingLevel = 0;
  return false;
}

void TMainFormServices::ShowInformation(const std::string& text) { tessarin::ShowInformation(Utf8ToWide(text)); }

void TMainFormServices::AddFavorite(const std::filesystem::path&, const std::filesystem::path&) {
  throw TNotAvailable("favorites");
}

bool TMainFormServices::ConfirmOptional(int32_t index, const std::string& text) {
  return ShowOptionalMessage(Utf8ToWide(text), MsgKind::Confirmation, uint8_t(index)) == MsgResult::Yes;
}

void TMainFormServices::StyleListChanged() { RequestUiRefresh(); }

std::vector<std::filesystem::path> TMainFormServices::ChoosePictures(const std::string& folder) {
  const QStringList names = QFileDialog::getOpenFileNames(
      &FForm, "Open Picture", QString::fromStdString(folder),
      "All Picture Types (*.bmp *.emf *.wmf *.jpg *.jpeg *.gif *.png *.tif *.tiff);;All Files (*)");
  std::vector<std::filesystem::path> files;
  for (const QString& name : names) files.emplace_back(name.toStdString());
  return files;
}

bool TMainFormServices::ExecuteTabsDialog(TDoc&, int32_t, int32_t&, int32_t&) { throw TNotAvailable("Tabs dialog"); }

void TMainFormServices::FollowHyperlink(const std::string&) { throw TNotAvailable("following hyperlinks"); }

void TMainFormServices::ShowGoTo(uint8_t) { throw TNotAvailable("Go To"); }

void TMainFormServices::FitModeChanged(TDoc& doc) {
  if (TDocForm* form = DocFormOf(doc)) form->Relayout();
}

// --- ICommandWindows ------------------------------------------------------------------------

TDoc* TMainFormServices::ActiveDoc() { return HasDocDispatcher() ? DocDispatcher().ActiveDoc() : nullptr; }

int32_t TMainFormServices::MouseTool() { return FForm.MouseTool(); }

bool TMainFormServices::FullScreen() { return FForm.FullScreen(); }

bool TMainFormServices::PortableInstallation() { return PortableMode(); }

void TMainFormServices::RepaintToolbars() {
  if (QWidget* band = FForm.CommandBand()) band->update();
}

int32_t TMainFormServices::HeaderRowState(TDoc& doc) {
  const std::vector<TTableRow*> rows = TouchedTableRows(doc);
  if (rows.empty()) return -1;
  const uint8_t first = rows.front()->Format.HeaderRow;
  for (const TTableRow* row : rows) {
    if (row->Format.HeaderRow != first || row->Format.HeaderRow > 1) return 2;
  }
  return first;
}

// --- IMenuServices --------------------------------------------------------------------------

TMenuState TMainMenuServices::MenuState() {
  TMenuState state;
  state.OverwriteMode = FForm.InsertOverwrite() != 0;
  return state;
}

bool TMainMenuServices::DispatcherExists() { return HasDocDispatcher(); }

std::vector<std::filesystem::path> TMainMenuServices::RecentFiles() {
  if (!HasDocDispatcher()) return {};
  return DocDispatcher().RecentList(TRecentList::RecentDocs).Items();
}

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

bool TMainMenuServices::OpenFavorite(const std::filesystem::path& shortcut) {
  return HasDocDispatcher() && DocDispatcher().OpenFile(shortcut);
}

bool TMainMenuServices::OpenRecentDocument(const std::filesystem::path& file) {
  return HasDocDispatcher() && DocDispatcher().OpenDocument(file, DetectDocFormat, 0);
}

void TMainMenuServices::PlaySoundEvent(int32_t event) { SoundEvents().PlayEvent(event); }

}  // namespace tessarin
