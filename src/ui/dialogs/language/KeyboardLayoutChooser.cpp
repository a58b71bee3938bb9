/*
 * Two list boxes over the same layouts let the user pick a source and a target layout, and picking
 * one may move the other. FSource and FTarget hold the state: a row change writes the pointer,
 * OtherLayout resolves a clash, and ShowChoices writes both pointers back to the lists. The
 * caller's pointers change only when the dialog is accepted.
 */
#include "ui/dialogs/language/KeyboardLayoutChooser.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

#include "foundation/CodePages.h"
#include "foundation/TLayoutManager.h"
#include "ui/dialogs/DialogLayout.h"

namespace tessarin {

const TLayout* OtherLayout(const std::vector<const TLayout*>& layouts, const TLayout* chosen) {
  for (const TLayout* layout : layouts)
    if (layout != chosen) return layout;
  return nullptr;
}

// The row signals are connected before ShowChoices first runs, so its FUpdating guard is already
// needed while the initial rows are being set.
TChooseKeyLayoutForm::TChooseKeyLayoutForm(std::vector<const TLayout*> layouts, const TLayout* source,
                                           const TLayout* target, QWidget* parent)
    : TStdDlgForm(320, 360, parent), FLayouts(std::move(layouts)), FSource(source), FTarget(target) {
  setWindowTitle(Ui(u"Convert Between Keyboard Layouts"));
  SrcLayoutLstBx = new QListWidget(this);
  DestLayoutLstBx = new QListWidget(this);
  for (QListWidget* list : {SrcLayoutLstBx, DestLayoutLstBx}) {
    list->setMinimumSize(280, 120);
    for (const TLayout* layout : FLayouts)
      list->addItem(QString::fromStdU16String(AnsiToWide(layout->LanguageName, SystemAnsiCodePage())));
    connect(list, &QListWidget::itemDoubleClicked, this, [this, list] { DlgButtonClick(list); });
  }
  connect(SrcLayoutLstBx, &QListWidget::currentRowChanged, this, [this] { SourceChosen(); });
  connect(DestLayoutLstBx, &QListWidget::currentRowChanged, this, [this] { TargetChosen(); });
  auto* content = new QVBoxLayout;
  content->addWidget(BuddyLabel(u"Keyboard layout &wrongly used to type text:", SrcLayoutLstBx, this));
  content->addWidget(SrcLayoutLstBx);
  content->addWidget(BuddyLabel(u"Keyboard layout to be u&sed to type text:", DestLayoutLstBx, this));
  content->addWidget(DestLayoutLstBx);
  LayOutStdDialog(*this, content);
  ShowChoices();
  SrcLayoutLstBx->setFocus();
}

void TChooseKeyLayoutForm::ShowChoices() {
  // Gives -1, which leaves the list without a current row, for a null layout or one that is not in
  // FLayouts.
  const auto rowOf = [this](const TLayout* layout) {
    const auto found = std::find(FLayouts.begin(), FLayouts.end(), layout);
    return found == FLayouts.end() || !layout ? -1 : int32_t(found - FLayouts.begin());
  };
  // setCurrentRow emits currentRowChanged synchronously. Without the flag, SourceChosen and
  // TargetChosen would run again halfway through and act on a list not yet brought up to date.
  FUpdating = true;
  SrcLayoutLstBx->setCurrentRow(rowOf(FSource));
  DestLayoutLstBx->setCurrentRow(rowOf(FTarget));
  FUpdating = false;
}

void TChooseKeyLayoutForm::SourceChosen() {
  if (FUpdating) return;
  const int32_t row = SrcLayoutLstBx->currentRow();
  FSource = row >= 0 ? FLayouts[size_t(row)] : nullptr;
  // With layouts A, B, C and the pair A to B, choosing B as the source makes the target A, the
  // first layout that is not B. With a single layout the target becomes null and its list shows no
  // current row.
  if (FSource && FSource == FTarget) FTarget = OtherLayout(FLayouts, FSource);
  ShowChoices();
}

void TChooseKeyLayoutForm::TargetChosen() {
  if (FUpdating) return;
  const int32_t row = DestLayoutLstBx->currentRow();
  FTarget = row >= 0 ? FLayouts[size_t(row)] : nullptr;
  if (FTarget && FTarget == FSource) FSource = OtherLayout(FLayouts, FTarget);
  ShowChoices();
}

bool ChooseKeyboardLayouts(const TLayout*& source, const TLayout*& target, QWidget* parent) {
  std::vector<const TLayout*> layouts;
  // Raw pointers only: the layout manager keeps ownership, so the results are valid only as long
  // as its layouts are.
  for (const auto& layout : LayoutManager().Layouts()) layouts.push_back(layout.get());
  TChooseKeyLayoutForm form(std::move(layouts), source, target, parent);
  if (form.exec() != 1) return false;
  source = form.Source();
  target = form.Target();
  return true;
}

}  // namespace tessarin
