/*
 * Shows one check box per status panel and writes the checked set straight into the caller's
 * integer at each change, followed by a refresh. The value found at construction is kept, so that
 * Cancel can write it back and refresh once more.
 */
#include "ui/statusbar/CustomizeStatusBar.h"

#include <QFont>
#include <QLabel>
#include <QListWidget>

#include "controls/TDlgButtons.h"
#include "foundation/TOptions.h"
#include "ui/mainwindow/UiRefresh.h"
#include "ui/statusbar/StatusBarLayout.h"

namespace tessarin {

// FSet refers to the caller's variable, which must outlive the dialog.
TCustomizeStatusBar::TCustomizeStatusBar(int32_t& set, std::function<void()> refresh, QWidget* parent)
    : TStdDlgForm(261, 341, parent), FSet(set), FRefresh(std::move(refresh)), FOriginalSet(set) {
  setObjectName(QStringLiteral("CustomizeStatusBar"));
  setWindowTitle(QStringLiteral("Status Bar"));
  SetHelpId(223150);
  auto* label = new QLabel(QStringLiteral("&Check the items that you would like to be displayed on the status bar:"), this);
  label->setWordWrap(true);
  label->setGeometry(8, 8, 245, 32);
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  ChkLstBx = new QListWidget(this);
  ChkLstBx->setObjectName(QStringLiteral("ChkLstBx"));
  ChkLstBx->setGeometry(8, 44, 245, 257);
  label->setBuddy(ChkLstBx);
  for (int32_t p = 0; p < StatusPanel::Count; ++p) {
    auto* item = new QListWidgetItem(QString::fromUtf8(StatusPanelName(p)), ChkLstBx);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(PanelInSet(uint32_t(set), p) ? Qt::Checked : Qt::Unchecked);
  }
  // Connected only once the list is full: set and FSet are the same integer, and a rebuild from a
  // half-filled list would lose the panels not yet added.
  connect(ChkLstBx, &QListWidget::itemChanged, this, [this] { ChkLstBxClickCheck(); });
  FReady = true;
}

void TCustomizeStatusBar::Refresh() {
  if (FRefresh) FRefresh();
  else RequestUiRefresh();
}

void TCustomizeStatusBar::ChkLstBxClickCheck() {
  if (!FReady) return;
  uint32_t set = 0;
  // The row index is the panel number, so the rows must stay in panel order. Rows 0 and 2 checked
  // give 1 + 4 = 5.
  for (int32_t i = 0; i < ChkLstBx->count(); ++i)
    if (ChkLstBx->item(i)->checkState() == Qt::Checked) set |= 1u << i;
  FSet = int32_t(set);
  Refresh();
}

void TCustomizeStatusBar::DlgButtonClick(QObject* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  if (DlgButtons().LastClickedKind() != DlgButtonKind::Cancel) return;
  FSet = FOriginalSet;
  Refresh();
}

bool ExecuteCustomizeStatusBar() {
  TCustomizeStatusBar form(Options().View.SBarPanels3);
  // The set is already stored by now; the result only tells how the dialog was closed.
  return form.exec() == 1;
}

}  // namespace tessarin
