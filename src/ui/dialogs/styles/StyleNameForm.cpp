/*
 * Keeps the text of the edit as the one source of the choice: a click on a row only writes that
 * row's text into the edit, and the edit's change handler finds the matching row, highlights it
 * and shows its description. The buttons and a double click go through the same validation, which
 * accepts an empty text or a listed name in any letter case. AskStyleName runs the dialog modally
 * and hands the name back when it was accepted.
 */
#include "ui/dialogs/styles/StyleNameForm.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "controls/MessageBoxes.h"
#include "document/model/TDoc.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "foundation/Utf8.h"
#include "foundation/StyleNames.h"
#include "ui/dialogs/DialogLayout.h"
#include "ui/dialogs/TDlgFormManager.h"
#include "ui/dialogs/styles/StyleSheetEditing.h"

namespace tessarin {

namespace {

// Holds the style's index in the sheet; the rows are sorted, so a row number can't stand for it.
constexpr int IndexRole = Qt::UserRole;

}  // namespace

TStyleNameForm::TStyleNameForm(TDoc& doc, const std::string& name, QWidget* parent)
    : TStdDlgForm(266, 309, parent), FDoc(doc) {
  setWindowTitle(QStringLiteral("Style"));
  Edt = new QLineEdit(this);
  LstBx = new QListWidget(this);
  LstBx->setMinimumSize(240, 150);
  DescMemo = new QPlainTextEdit(this);
  DescMemo->setReadOnly(true);
  DescMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  DescMemo->setBackgroundRole(QPalette::Button);
  DescMemo->setMaximumHeight(70);
  // Sorted as a list box sorts, letter case ignored.
  std::vector<std::pair<std::string, int32_t>> names = doc.Styles().GetDisplayNames();
  std::ranges::stable_sort(names, [](const auto& a, const auto& b) {
    return QString::compare(StyleNameText(a.first), StyleNameText(b.first), Qt::CaseInsensitive) < 0;
  });
  for (const auto& [styleName, index] : names) {
    auto* item = new QListWidgetItem(StyleNameText(styleName), LstBx);
    item->setData(IndexRole, index);
  }
  auto* content = new QVBoxLayout;
  content->addWidget(BuddyLabel(u"&Style:", Edt, this));
  content->addWidget(Edt);
  content->addWidget(LstBx, 1);
  content->addWidget(BuddyLabel(u"&Description:", DescMemo, this));
  content->addWidget(DescMemo);
  LayOutStdDialog(*this, content);
  connect(Edt, &QLineEdit::textChanged, this, &TStyleNameForm::EdtChange);
  // setText emits textChanged, so EdtChange does the highlighting and the description; nothing
  // else is needed here.
  connect(LstBx, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { Edt->setText(item->text()); });
  connect(LstBx, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { DlgButtonClick(LstBx); });
  Edt->setText(QString::fromStdU16String(Utf8ToWide(name)));
  // setText emits nothing when the text stays the same, as with an empty starting name, so the
  // first match is made by hand.
  EdtChange(Edt->text());
  Edt->setFocus();
  Edt->selectAll();
}

std::string TStyleNameForm::StyleName() const { return StyleNameFromWide(Edt->text().toStdU16String()); }

// The first row equal but for letter case wins. Setting the current item emits no itemClicked, so
// this doesn't write back into the edit and the user's own spelling stays.
void TStyleNameForm::EdtChange(const QString& text) {
  for (int row = 0; row < LstBx->count(); ++row) {
    QListWidgetItem* item = LstBx->item(row);
    if (item->text().compare(text, Qt::CaseInsensitive) != 0) continue;
    LstBx->setCurrentItem(item);
    LstBx->scrollToItem(item);
    const int32_t index = item->data(IndexRole).toInt();
    DescMemo->setPlainText(StyleDescriptionText(FDoc.Styles().Style(index).GetDescription(true)));
    return;
  }
  LstBx->setCurrentItem(nullptr);
  LstBx->clearSelection();
  DescMemo->clear();
}

// Compares as EdtChange does, so a text that has highlighted a row is also accepted. On a refusal
// the focus returns to the edit and false is returned.
bool TStyleNameForm::Validate() {
  const QString text = Edt->text();
  if (text.isEmpty()) return true;
  for (int row = 0; row < LstBx->count(); ++row)
    if (LstBx->item(row)->text().compare(text, Qt::CaseInsensitive) == 0) return true;
  AskStyleQuestion(u"The \"" + text.toStdU16String() +
                       u"\" style is not present in the active document.\r\rPlease choose a style from the list, or "
                       u"clear the \"Style\" box.",
                   MsgKind::Information, MsgSet::Ok);
  Edt->setFocus();
  return false;
}

void TStyleNameForm::DlgButtonClick(QObject* sender) {
  ValidatedDlgButtonClick(*this, sender, [this] { return Validate(); });
}

// name is written only when exec returns 1 (accepted); after Cancel the caller's string is as it
// was.
bool AskStyleName(TDoc& doc, std::string& name, QWidget* parent) {
  TStyleNameForm form(doc, name, parent);
  if (form.exec() != 1) return false;
  name = form.StyleName();
  return true;
}

}  // namespace tessarin
