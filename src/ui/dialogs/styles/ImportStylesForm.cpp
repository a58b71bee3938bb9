/*
 * Lets the user pick a source and some of its styles, and describes the choice for a later import.
 * Selecting a source opens it into FSource and fills the style list from its sheet; Validate then
 * builds FImport on that same sheet. ExecuteImportStylesDialog moves both out of the form, and
 * ImportStylesIntoList keeps the source open while the sheet edit copies from it.
 */
#include "ui/dialogs/styles/ImportStylesForm.h"

#include <QGridLayout>
#include <QLabel>

#include <algorithm>

#include "document/model/TDoc.h"
#include "foundation/TOptions.h"
#include "foundation/TStyleList.h"
#include "foundation/Utf8.h"
#include "ui/dialogs/DialogLayout.h"
#include "ui/dialogs/TDlgFormManager.h"
#include "ui/dialogs/styles/StyleSheetEditing.h"

namespace tessarin {

TImportStylesForm::TImportStylesForm(const TStyleList& destination, QWidget* parent) : TStdDlgForm(422, 250, parent) {
  setObjectName(QStringLiteral("ImportStylesForm"));
  setWindowTitle(QStringLiteral("Import Styles"));
  auto* intro = new QLabel(QStringLiteral("Please choose from the list below the document or template\nwhose styles "
                                          "you want to import to the active document.\nSelect the styles to import, "
                                          "then click OK."),
                           this);
  QFont bold = intro->font();
  bold.setBold(true);
  intro->setFont(bold);
  SrcStyleLstLstBx = new QListWidget(this);
  SrcStyleLstLstBx->setSelectionMode(QAbstractItemView::SingleSelection);
  StylesToImportLstBx = new QListWidget(this);
  StylesToImportLstBx->setSelectionMode(QAbstractItemView::ExtendedSelection);
  auto* grid = new QGridLayout;
  grid->addWidget(intro, 0, 0, 1, 2);
  grid->addWidget(BuddyLabel(u"&Documents && templates:", SrcStyleLstLstBx, this), 1, 0);
  grid->addWidget(BuddyLabel(u"&Styles to import:", StylesToImportLstBx, this), 1, 1);
  grid->addWidget(SrcStyleLstLstBx, 2, 0);
  grid->addWidget(StylesToImportLstBx, 2, 1);
  LayOutStdDialog(*this, grid);

  FSources = ListStyleSources(destination.Doc());
  const std::string last = OptionsExist() ? Options().Internal.ImportStyles_LastUsedFile : std::string();
  // The first source is preselected unless the one used last is still in the list.
  int32_t selected = 0;
  for (size_t i = 0; i < FSources.size(); ++i) {
    auto* item = new QListWidgetItem(QString::fromStdU16String(FSources[i].Label), SrcStyleLstLstBx);
    item->setData(Qt::UserRole, int(i));
    if (!last.empty() && FSources[i].Path.string() == last) selected = int32_t(i);
  }
  // The row is set before the signal is connected, so the source is opened once, by the direct
  // call below. That call also covers an empty source list.
  if (!FSources.empty()) SrcStyleLstLstBx->setCurrentRow(selected);
  connect(SrcStyleLstLstBx, &QListWidget::currentRowChanged, this, [this] { SrcStyleLstLstBxClick(); });
  SrcStyleLstLstBxClick();
  SrcStyleLstLstBx->setFocus();
}

void TImportStylesForm::SrcStyleLstLstBxClick() {
  StylesToImportLstBx->clear();
  // The previous source is let go before the next is opened. With no row, or a source that does
  // not open, Doc stays null and the style list empty, which Validate refuses.
  FSource = {};
  const int row = SrcStyleLstLstBx->currentRow();
  if (row < 0 || row >= int(FSources.size())) return;
  FSource = OpenStyleSource(FSources[size_t(row)]);
  if (!FSource.Doc) return;
  std::vector<std::pair<std::string, int32_t>> names = FSource.Doc->Styles().GetDisplayNames();
  for (const auto& [name, index] : names) {
    auto* item = new QListWidgetItem(QString::fromStdU16String(Utf8ToWide(name)), StylesToImportLstBx);
    // Sorting moves the rows, so each item carries its style index.
    item->setData(Qt::UserRole, index);
  }
  StylesToImportLstBx->sortItems();
}

bool TImportStylesForm::Validate() {
  std::vector<int32_t> chosen;
  // The indexes come out in the order of the rows, by name, not in sheet order.
  for (int i = 0; i < StylesToImportLstBx->count(); ++i)
    if (StylesToImportLstBx->item(i)->isSelected()) chosen.push_back(StylesToImportLstBx->item(i)->data(Qt::UserRole).toInt());
  if (chosen.empty() || !FSource.Doc) {
    AskStyleQuestion(u"Please select the styles to be imported.", MsgKind::Information, MsgSet::Ok);
    StylesToImportLstBx->setFocus();
    return false;
  }
  FImport = std::make_unique<TImportStylesInfo>(FSource.Doc->Styles());
  FImport->Selected = chosen;
  const int row = SrcStyleLstLstBx->currentRow();
  // Source rows are never sorted, so the row number is also the index into FSources. The path is
  // remembered only once a choice has been accepted.
  if (OptionsExist() && row >= 0) Options().Internal.ImportStyles_LastUsedFile = FSources[size_t(row)].Path.string();
  return true;
}

void TImportStylesForm::DlgButtonClick(QObject* sender) {
  ValidatedDlgButtonClick(*this, sender, [this] { return Validate(); });
}

std::unique_ptr<TImportStylesInfo> ExecuteImportStylesDialog(const TStyleList& destination, TSourceDoc& source,
                                                             QWidget* parent) {
  TImportStylesForm form(destination, parent);
  if (form.exec() != 1) return nullptr;
  // The source must be moved out here, because the form would destroy it on return. On Cancel the
  // caller's source is left untouched.
  source = form.TakeSource();
  return form.TakeImport();
}

bool ImportStylesIntoList(TStyleListEdit& edit, int32_t& current, QWidget* parent) {
  // Declared before the import so that it is destroyed after it; the import was built on this
  // document's sheet.
  TSourceDoc source;
  std::unique_ptr<TImportStylesInfo> import = ExecuteImportStylesDialog(edit.List(), source, parent);
  if (!import) return false;
  return edit.Import(*import, current);
}

}  // namespace tessarin
