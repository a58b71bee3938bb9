#include "ui/cliplib/VizariVevaWindow.h"

#include <QCloseEvent>
#include <QVBoxLayout>

#include <memory>

#include "document/io/DocWriters.h"
#include "document/io/TDocLoader.h"
#include "document/model/TDoc.h"
#include "tools/clipboard/ClipboardManager.h"
#include "tools/clipboard/VizariVeva.h"
#include "ui/cliplib/StandAloneDocWindows.h"
#include "ui/docwindow/DocWindowServices.h"
#include "ui/docwindow/TDocForm.h"

namespace tessarin {

namespace {

QPointer<TVizariVevaWindow> TheWindow;

// The bank's document with a window of its own: its content read into a new document that has
// one, which then becomes the bank. Nothing when the content cannot be carried over (the bank
// stays as it was).
bool GiveBankAWindow(TVizariVeva& bank) {
  TDoc& hidden = bank.Doc();
  TDocSavingOptions saving;
  saving.ToMemory = 1;
  saving.Format = int32_t(TDocFormat::Rtf);
  const int32_t last = hidden.StoryLastPar(Story::Main);
  MakeDocRange(hidden.StoryFirstPar(Story::Main), 0, last, hidden.Par(last).Length(), saving.Range);
  if (hidden.Write(saving) != 0) return false;
  std::unique_ptr<TDoc> windowed;
  {
    TStandAloneDocWindows standAlone;
    windowed = std::make_unique<TDoc>(false);
  }
  TDocOpeningOptions opening;
  opening.Source = DocSource::Memory;
  opening.Format = int32_t(TDocFormat::Rtf);
  opening.Data = saving.Output.Data();
  opening.DataSize = saving.Output.Count();
  if (!LoadDocument(*windowed, opening)) return false;
  windowed->SetModified(hidden.Modified());
  bank.ReplaceDoc(std::move(windowed));
  return true;
}

}  // namespace

TVizariVevaWindow::TVizariVevaWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName("VizariVevaWindow");
  setWindowTitle(QString::fromLatin1(VizariVevaName));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  resize(640, 480);
}

TVizariVevaWindow::~TVizariVevaWindow() {
  // The bank's document owns its window: it leaves before this window takes its children along.
  if (FForm) {
    FForm->hide();
    FForm->setParent(nullptr);
  }
}

void TVizariVevaWindow::Open() {
  FClosedWithOwner = false;
  TClipboardManager* manager = ClipboardManager();
  if (!manager) return;
  TVizariVeva& bank = manager->GetVizariVeva();
  if (!bank.Doc().Window() && !GiveBankAWindow(bank)) return;
  TDocForm* form = DocFormOf(bank.Doc());
  if (!form) return;
  if (FForm != form) {
    if (FForm) FForm->setParent(nullptr);
    FForm = form;
    form->setParent(this);
    layout()->addWidget(form);
  }
  form->show();
  show();
  raise();
  activateWindow();
  form->setFocus();
}

void TVizariVevaWindow::closeEvent(QCloseEvent* event) {
  FClosedWithOwner = isVisible() && parentWidget() && !parentWidget()->isVisible();
  event->accept();
  hide();
}

void ToggleVizariVevaWindow(QWidget* owner) {
  if (TheWindow && TheWindow->isVisible()) {
    TheWindow->hide();
    return;
  }
  if (!TheWindow) TheWindow = new TVizariVevaWindow(owner);
  TheWindow->Open();
}

// The settings ask at exit, after the program's end has closed the window.
bool VizariVevaWindowShown() { return TheWindow && (TheWindow->isVisible() || TheWindow->ClosedWithOwner()); }

void FreeVizariVevaWindow() { delete TheWindow.data(); }

}  // namespace tessarin
