/*
 * Edits a recent-folders list on a copy that is written back only after OK. TFolderHistoryEdit
 * holds the sorted folders, the selected index and the lock, and TEdtFldrHistoryLstFrm shows them.
 * After an add or remove the form refills the whole list box from that copy, and row changes in
 * the box flow back through Select. Box rows and folder indexes therefore have to match one to
 * one.
 */
#include "ui/dialogs/common/FolderHistoryForm.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

#include "controls/HyperlinkLaunching.h"
#include "foundation/Paths.h"
#include "foundation/RecentFiles.h"
#include "ui/dialogs/DialogLayout.h"

namespace tessarin {

namespace {

constexpr int32_t HelpContext = 37400;

// Folds A to Z only. Other letters compare by their code unit, so folders that differ only in the
// case of an accented letter count as two.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

// The list box's own order: alphabetical, letter case ignored.
bool FolderLess(const std::u16string& a, const std::u16string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char16_t x, char16_t y) { return Lower(x) < Lower(y); });
}

bool SameFolder(const std::u16string& a, const std::u16string& b) {
  return std::ranges::equal(a, b, [](char16_t x, char16_t y) { return Lower(x) == Lower(y); });
}

}  // namespace

TFolderHistoryEdit::TFolderHistoryEdit(const TFileList& history) : Locked(history.Locked()) {
  for (const std::filesystem::path& folder : history.Items()) FFolders.push_back(folder.u16string());
  // Add searches for its insert position by halving, which needs this order from the start. The
  // stable sort keeps folders that differ only in case in the order the history had them.
  std::ranges::stable_sort(FFolders, FolderLess);
  FSelected = FFolders.empty() ? -1 : 0;
}

void TFolderHistoryEdit::Add(std::u16string folder) {
  if (folder.empty()) return;
  // The separator goes on before the search, so "C:/Docs" finds a listed "C:/Docs/" instead of
  // being added beside it.
  if (folder.back() != u'/' && folder.back() != u'\\') folder.push_back(u'/');
  const auto listed = std::ranges::find_if(FFolders, [&folder](const std::u16string& f) { return SameFolder(f, folder); });
  if (listed != FFolders.end()) {
    FSelected = int32_t(listed - FFolders.begin());
    return;
  }
  const auto at = std::ranges::upper_bound(FFolders, folder, FolderLess);
  // The index is taken before the insert, which invalidates the iterator. Adding "b/" to "a/" and
  // "c/" selects index 1.
  FSelected = int32_t(at - FFolders.begin());
  FFolders.insert(at, std::move(folder));
}

void TFolderHistoryEdit::Remove() {
  if (FSelected < 0 || FSelected >= int32_t(FFolders.size())) return;
  FFolders.erase(FFolders.begin() + FSelected);
  // Removing index 2 of three folders gives min(2, 1) = 1, the new last one. Removing the only
  // folder gives min(0, -1) = -1, which means no selection.
  FSelected = std::min(FSelected, int32_t(FFolders.size()) - 1);
}

void TFolderHistoryEdit::ApplyTo(TFileList& history) const {
  std::vector<std::filesystem::path> items;
  for (const std::u16string& folder : FFolders) items.emplace_back(folder);
  history.SetItems(std::move(items));
  history.SetLocked(Locked);
}

TEdtFldrHistoryLstFrm::TEdtFldrHistoryLstFrm(const TFileList& history,
                                             std::function<bool(std::filesystem::path&)> chooseFolder, QWidget* parent)
    : TStdDlgForm(488, 239, parent), FEdit(history), FChooseFolder(std::move(chooseFolder)) {
  setWindowTitle(QStringLiteral("Edit Folder History List"));
  SetHelpId(HelpContext);
  // EditFolderHistory passes an empty function and so gets this picker, which opens at the current
  // folder. The path serves as both the starting point and the result.
  if (!FChooseFolder) {
    FChooseFolder = [](std::filesystem::path& folder) {
      folder = GetCurrentFolder();
      return BrowseForFolder(u"Choose a folder to add to the history list:", folder);
    };
  }
  LstBx = new QListWidget(this);
  LstBx->setMinimumSize(470, 186);
  A = new QPushButton(QStringLiteral("&Add..."), this);
  DelBtn = new QPushButton(QStringLiteral("&Remove"), this);
  LockChkBx = new QCheckBox(QStringLiteral("&Locked"), this);
  LockChkBx->setChecked(FEdit.Locked);
  auto* content = new QVBoxLayout;
  content->addWidget(LstBx);
  LayOutStdDialog(*this, content, {A, DelBtn});
  // The check box stands in the row of the buttons, after Remove.
  if (auto* row = qobject_cast<QHBoxLayout*>(layout()->itemAt(layout()->count() - 1)->layout()))
    row->insertWidget(2, LockChkBx);
  connect(A, &QPushButton::clicked, this, &TEdtFldrHistoryLstFrm::AddBtnClick);
  connect(DelBtn, &QPushButton::clicked, this, &TEdtFldrHistoryLstFrm::DelBtnClick);
  connect(LockChkBx, &QCheckBox::toggled, this, [this](bool on) { FEdit.Locked = on; });
  connect(LstBx, &QListWidget::currentRowChanged, this, [this](int row) { FEdit.Select(row); });
  setTabOrder(LstBx, A);
  setTabOrder(A, DelBtn);
  setTabOrder(DelBtn, LockChkBx);
  ShowList();
}

void TEdtFldrHistoryLstFrm::ShowList() {
  // Read before the box is refilled, because clearing and filling can fire currentRowChanged,
  // whose handler overwrites the selected index.
  const int32_t selected = FEdit.Selected();
  LstBx->clear();
  for (const std::u16string& folder : FEdit.Folders()) LstBx->addItem(QString::fromStdU16String(folder));
  LstBx->setCurrentRow(selected);
  // setCurrentRow sends no signal when that row is already current, so the index is put back by
  // hand.
  FEdit.Select(selected);
  DelBtn->setEnabled(FEdit.CanRemove());
}

void TEdtFldrHistoryLstFrm::AddBtnClick() {
  std::filesystem::path folder;
  if (!FChooseFolder(folder)) return;
  FEdit.Add(folder.u16string());
  ShowList();
}

void TEdtFldrHistoryLstFrm::DelBtnClick() {
  FEdit.Remove();
  ShowList();
}

bool EditFolderHistory(TFileList& history, QWidget* parent) {
  TEdtFldrHistoryLstFrm form(history, {}, parent);
  // A result other than 1 drops the form together with its copy, and the history stays untouched.
  if (form.exec() != 1) return false;
  form.Edit().ApplyTo(history);
  return true;
}

}  // namespace tessarin
