#include "ui/dialogs/language/LanguagePicker.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

#include "foundation/UndefValue.h"
#include "foundation/TLangManager.h"
#include "ui/dialogs/DialogLayout.h"

namespace tessarin {

std::vector<TLanguageItem> LanguagePickerItems(const std::vector<TLanguageItem>& languages,
                                               const std::vector<int32_t>& history) {
  std::vector<TLanguageItem> items;
  for (const int32_t id : history) {
    const auto found = std::find_if(languages.begin(), languages.end(), [id](const TLanguageItem& l) { return l.Id == id; });
    if (found != languages.end()) items.push_back(*found);
  }
  for (const TLanguageItem& language : languages) {
    if (std::find(history.begin(), history.end(), language.Id) == history.end()) items.push_back(language);
  }
  return items;
}

TLanguagePickerForm::TLanguagePickerForm(const std::u16string& caption, int32_t language, std::vector<TLanguageItem> items,
                                         int32_t helpId, QWidget* parent)
    : TStdDlgForm(300, 360, parent) {
  setWindowTitle(QString::fromStdU16String(caption));
  SetHelpId(helpId);
  LangLstBx = new QListWidget(this);
  LangLstBx->setMinimumSize(280, 300);
  for (const TLanguageItem& item : items) {
    auto* row = new QListWidgetItem(QString::fromLocal8Bit(item.Name.c_str()), LangLstBx);
    row->setData(Qt::UserRole, item.Id);
    if (item.Id == language) LangLstBx->setCurrentItem(row);
  }
  connect(LangLstBx, &QListWidget::itemDoubleClicked, this, [this] { DlgButtonClick(LangLstBx); });
  auto* content = new QVBoxLayout;
  content->addWidget(BuddyLabel(u"&Language:", LangLstBx, this));
  content->addWidget(LangLstBx);
  LayOutStdDialog(*this, content);
  LangLstBx->setFocus();
}

int32_t TLanguagePickerForm::Language() const {
  const QListWidgetItem* item = LangLstBx->currentItem();
  return item ? item->data(Qt::UserRole).toInt() : UndefValue;
}

bool ChooseLanguage(const std::u16string& caption, int32_t& language, int32_t helpId, QWidget* parent) {
  std::vector<TLanguageItem> languages;
  std::vector<int32_t> history;
  const TLangManager& manager = GetLangManager();
  for (const TLanguageEntry& entry : manager.Languages()) languages.push_back({entry.Name, entry.Id});
  history = manager.LangHistory();
  TLanguagePickerForm form(caption, language, LanguagePickerItems(languages, history), helpId, parent);
  if (form.exec() != 1) return false;
  const int32_t chosen = form.Language();
  if (chosen == UndefValue || chosen == language) return false;
  language = chosen;
  return true;
}

}  // namespace tessarin
