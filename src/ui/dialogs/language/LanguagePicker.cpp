/*
 * Builds the rows of a language list, shows them in a dialog and reports the choice.
 * ChooseLanguage gathers languages and history from the language manager, LanguagePickerItems
 * turns them into ordered rows, and the form stores each row's id and history mark as item data.
 * The delegate draws from that data, and Language() reads the id back, so the row text is never
 * parsed.
 */
#include "ui/dialogs/language/LanguagePicker.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

#include "controls/LangItems.h"
#include "foundation/CodePages.h"
#include "foundation/TLangManager.h"
#include "foundation/UndefValue.h"
#include "ui/dialogs/DialogLayout.h"

namespace tessarin {

void TLangItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // The painter is shared by the rows of the view, so brush, pen and font are restored after each
  // one.
  painter->save();
  const bool selected = (option.state & QStyle::State_Selected) != 0;
  painter->setBrush(option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
  painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
  painter->setFont(option.font);
  DrawLangItem(index.data(Qt::UserRole).toInt(), *painter, index.data(HistoryEndRole).toBool(), option.rect);
  painter->restore();
}

QSize TLangItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  // Rows are at least 18 high, and the last history row gets 3 more for its separator: a hint of
  // 16 becomes 18, or 21 there.
  size.setHeight(std::max(size.height(), 18) + (index.data(HistoryEndRole).toBool() ? 3 : 0));
  return size;
}

TLanguagePickerRows LanguagePickerItems(const std::vector<TLanguageItem>& languages, const std::vector<int32_t>& history,
                                        int32_t given, uint32_t flags,
                                        const std::function<std::string(int32_t)>& nameOf) {
  TLanguagePickerRows rows;
  for (const int32_t id : history) rows.Items.push_back({nameOf(id), id});
  // Counted before the optional none row is added, so the separator stays directly under the
  // history. A language of the history appears again in the full list, as duplicates are not
  // removed.
  rows.HistoryCount = int32_t(rows.Items.size());
  if (flags & LangPickerFlag::OfferNone) rows.Items.push_back({nameOf(TLangManager::NoLanguage), TLangManager::NoLanguage});
  rows.Items.insert(rows.Items.end(), languages.begin(), languages.end());
  // Keeps a given language selectable even if the manager does not list it; its name then comes
  // from nameOf.
  const bool listed = std::any_of(rows.Items.begin(), rows.Items.end(), [given](const TLanguageItem& i) { return i.Id == given; });
  if (given != UndefValue && !listed) rows.Items.push_back({nameOf(given), given});
  return rows;
}

TLanguagePickerForm::TLanguagePickerForm(const std::u16string& caption, int32_t language, const TLanguagePickerRows& rows,
                                         int32_t helpId, QWidget* parent)
    : TStdDlgForm(300, 360, parent) {
  setWindowTitle(QString::fromStdU16String(caption));
  SetHelpId(helpId);
  LangLstBx = new QListWidget(this);
  LangLstBx->setMinimumSize(280, 300);
  // setItemDelegate does not take ownership, so the list is made the parent to have the delegate
  // deleted with it.
  LangLstBx->setItemDelegate(new TLangItemDelegate(LangLstBx));
  QListWidgetItem* selected = nullptr;
  for (size_t i = 0; i < rows.Items.size(); ++i) {
    const TLanguageItem& item = rows.Items[i];
    // Passing the list to the constructor appends the row and hands it over to the list.
    auto* row = new QListWidgetItem(QString::fromStdU16String(AnsiToWide(item.Name, SystemAnsiCodePage())), LangLstBx);
    row->setData(Qt::UserRole, item.Id);
    // HistoryCount is compared with the one-based row number: with 3 history rows, i = 2 gets the
    // mark. An empty history gives 0, which matches no row.
    row->setData(TLangItemDelegate::HistoryEndRole, int32_t(i) + 1 == rows.HistoryCount);
    // The first match wins, so a language present in both places is selected in its history row.
    if (!selected && item.Id == language) selected = row;
  }
  if (selected) {
    LangLstBx->setCurrentItem(selected);
    LangLstBx->scrollToItem(selected);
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

bool ChooseLanguage(const std::u16string& caption, int32_t& language, int32_t helpId, QWidget* parent, uint32_t flags) {
  TLangManager& manager = GetLangManager();
  std::vector<TLanguageItem> languages;
  for (const TLanguageEntry& entry : manager.Languages()) languages.push_back({entry.Name, entry.Id});
  const TLanguagePickerRows rows = LanguagePickerItems(languages, manager.LangHistory(), language, flags,
                                                       [&manager](int32_t id) { return manager.GetLanguageName(id); });
  TLanguagePickerForm form(caption, language, rows, helpId, parent);
  if (form.exec() != 1) return false;
  const int32_t chosen = form.Language();
  // Done before the comparison below, so confirming the unchanged language still updates the
  // history although the result is false.
  if (chosen != UndefValue) manager.AddToHistory(chosen);
  // With AlwaysChanged set, an accepted dialog returns true even for the same language, so a
  // caller can tell OK from Cancel.
  if (chosen == language && (flags & LangPickerFlag::AlwaysChanged) == 0) return false;
  language = chosen;
  return true;
}

}  // namespace tessarin
