/*
 * Offers the documents and templates whose styles can be applied to a document, and previews the
 * chosen one by really applying it. FPending marks an applied operation not yet confirmed: Revert
 * undoes it, while DlgButtonClick clears the mark and so keeps it. The preview choice lives in the
 * options, from which SyncPreview sets the check box and then applies or reverts. The command at
 * the end opens the dialog and passes other ids to the executor it replaced.
 */
#include "ui/dialogs/styles/ApplyTemplateForm.h"

#include <QLabel>
#include <QVBoxLayout>

#include <optional>

#include "controls/TDlgButtons.h"
#include "document/editing/DocTemplates.h"
#include "document/model/ILayoutUpdate.h"
#include "document/model/TDoc.h"
#include "foundation/Errors.h"
#include "foundation/TOptions.h"
#include "ui/commands/TCommandManager.h"
#include "ui/dialogs/DialogLayout.h"

namespace tessarin {

namespace {

// Where the dialog was last closed, for this run of the program; centred the first time.
std::optional<QPoint>& LastTemplateDialogPos() {
  static std::optional<QPoint> position;
  return position;
}

// Without options the preview counts as off, and SyncPreview then clears a tick the user has just
// set.
bool PreviewChosen() { return OptionsExist() && (Options().Internal.Flags & ApplyTemplatePreview) != 0; }

}  // namespace

TApplyTemplateForm::TApplyTemplateForm(TDoc& doc, QWidget* parent) : TStdDlgForm(380, 300, parent), FDoc(doc) {
  setObjectName(QStringLiteral("ApplyTemplateForm"));
  setWindowTitle(QStringLiteral("Apply Document Template"));
  auto* intro = new QLabel(QStringLiteral("Please choose from the list below the &document or template whose styles "
                                          "and page settings you wish to apply to the active document:"),
                           this);
  intro->setWordWrap(true);
  QFont bold = intro->font();
  bold.setBold(true);
  intro->setFont(bold);
  DocLstBx = new QListWidget(this);
  intro->setBuddy(DocLstBx);
  PreviewChkBx = new QCheckBox(QStringLiteral("Enable &preview"), this);
  auto* content = new QVBoxLayout;
  content->addWidget(intro);
  content->addWidget(DocLstBx, 1);
  content->addWidget(PreviewChkBx);
  LayOutStdDialog(*this, content);
  intro->setMaximumWidth(DocLstBx->sizeHint().width() * 2);

  FSources = ListStyleSources(&doc);
  for (size_t i = 0; i < FSources.size(); ++i) {
    auto* item = new QListWidgetItem(QString::fromStdU16String(FSources[i].Label), DocLstBx);
    // The index into FSources, by which ApplySelected finds the entry's source.
    item->setData(Qt::UserRole, int(i));
  }
  // Selected before the signals are connected; the first preview comes from SyncPreview below, so
  // with preview on the document changes before the dialog is shown.
  if (!FSources.empty()) DocLstBx->setCurrentRow(0);
  if (LastTemplateDialogPos()) move(*LastTemplateDialogPos());
  connect(DocLstBx, &QListWidget::currentRowChanged, this, [this] { ChoiceChanged(); });
  // The list is no TDlgButton, so DlgButtonClick treats the double click like OK.
  connect(DocLstBx, &QListWidget::itemDoubleClicked, this, [this] { DlgButtonClick(DocLstBx); });
  connect(PreviewChkBx, &QCheckBox::clicked, this, [this] { ChoiceChanged(); });
  SyncPreview();
  DocLstBx->setFocus();
}

TApplyTemplateForm::~TApplyTemplateForm() { LastTemplateDialogPos() = pos(); }

void TApplyTemplateForm::ChoiceChanged() {
  if (FSyncing) return;
  if (OptionsExist()) {
    uint32_t& flags = Options().Internal.Flags;
    flags = PreviewChkBx->isChecked() ? flags | ApplyTemplatePreview : flags & ~ApplyTemplatePreview;
  }
  SyncPreview();
}

void TApplyTemplateForm::SyncPreview() {
  FSyncing = true;
  // Resets the flag even when opening or applying a source throws; left set, it would make
  // ChoiceChanged ignore every later choice.
  struct TDone {
    bool& Flag;
    ~TDone() { Flag = false; }
  } done{FSyncing};
  PreviewChkBx->setChecked(PreviewChosen());
  if (PreviewChkBx->isChecked()) ApplySelected();
  else Revert();
}

void TApplyTemplateForm::ApplySelected() {
  const QListWidgetItem* item = DocLstBx->currentItem();
  if (!item) return;
  const size_t index = size_t(item->data(Qt::UserRole).toInt());
  if (index >= FSources.size()) return;
  FSource = {};
  FSource = OpenStyleSource(FSources[index]);
  // The entry chosen now decides what is applied: one that cannot be read leaves none applied,
  // not the one chosen before, which OK would then confirm.
  Revert();
  if (!FSource.Doc) return;
  const int32_t before = FDoc.UndoIndex();
  ApplyDocTemplate(FDoc, *FSource.Doc);
  // A template that changes nothing adds no undo step. Index 5 before and after leaves FPending
  // false; otherwise Revert would undo the user's own last step.
  FPending = FDoc.UndoIndex() != before;
}

void TApplyTemplateForm::Revert() {
  if (!FPending) return;
  FDoc.Undo(true);
  // The undone application is no step the user took: nothing to redo.
  FDoc.DropRedoHistory();
  FPending = false;
  // The undo repaints with the rulers held, so they would keep the previewed template's margins.
  if (ILayoutUpdate* layout = LayoutUpdate()) layout->RefreshRulers(FDoc);
}

void TApplyTemplateForm::DlgButtonClick(QObject* sender) {
  const auto* button = qobject_cast<TDlgButton*>(sender);
  if (button && button->Kind() == DlgButtonKind::Cancel) return;
  // Needed when preview is off; a pending preview is already the operation to keep, and applying
  // it again would add a second one.
  if (!FPending) ApplySelected();
  FPending = false;  // confirmed: the operation stays in the undo list
  SetModalResult(1);
}

void TApplyTemplateForm::reject() {
  Revert();
  TStdDlgForm::reject();
}

// The Cancel button ends the dialog here without passing reject().
void TApplyTemplateForm::done(int result) {
  // After reject() this does nothing more, since Revert has already cleared FPending.
  if (result != 1) Revert();
  TStdDlgForm::done(result);
}

bool ExecuteApplyTemplateDialog(TDoc& doc, QWidget* parent) {
  TApplyTemplateForm form(doc, parent);
  return form.exec() == 1;
}

void TApplyTemplateCommand::Execute(int32_t id) {
  if (id != Id) {
    if (!FOthers) throw TNotAvailable("command " + std::to_string(id));
    FOthers->Execute(id);
    return;
  }
  if (!FDialog) throw TNotAvailable("Apply Document Template dialog");
  // The document is looked up on each call; without one the command does nothing.
  if (TDoc* doc = FCommandDoc ? FCommandDoc() : nullptr) FDialog(*doc);
}

namespace {

std::unique_ptr<TApplyTemplateCommand>& InstalledApplyTemplate() {
  static std::unique_ptr<TApplyTemplateCommand> installed;
  return installed;
}

}  // namespace

TApplyTemplateCommand& InstallApplyTemplateCommand(std::function<void(TDoc&)> dialog) {
  // Must come first: otherwise the executor read below could be the earlier command, which the
  // assignment then destroys, leaving the new one with a dangling pointer.
  UninstallApplyTemplateCommand();
  ICommandBlockExecutor* before = CommandBlockRouter().Executor(TCommandBlock::Objects);
  InstalledApplyTemplate() = std::make_unique<TApplyTemplateCommand>(
      []() -> TDoc* { return CommandManagerExists() ? CommandManager().GetCommandDoc() : nullptr; }, std::move(dialog),
      before);
  CommandBlockRouter().SetExecutor(TCommandBlock::Objects, InstalledApplyTemplate().get());
  return *InstalledApplyTemplate();
}

void UninstallApplyTemplateCommand() {
  // Puts the earlier executor back only while the router still points to this command, so one set
  // later stays. The router is changed before reset() destroys the command.
  if (InstalledApplyTemplate() && CommandBlockRouter().Executor(TCommandBlock::Objects) == InstalledApplyTemplate().get())
    CommandBlockRouter().SetExecutor(TCommandBlock::Objects, InstalledApplyTemplate()->Others());
  InstalledApplyTemplate().reset();
}

}  // namespace tessarin
