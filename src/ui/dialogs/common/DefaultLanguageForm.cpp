/*
 * Lets the user pick the language for new text in a document, or none. The constructor reads the
 * document's current language and fills the combo box from the language manager, with the history
 * rows first. Language() turns the state of the controls into an id, which both the "Default..."
 * button and the OK path use. The form itself never changes the document: ChangeDefaultLanguage
 * does that after OK.
 */
#include "ui/dialogs/common/DefaultLanguageForm.h"

#include <QVBoxLayout>

#include "document/model/TDoc.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "foundation/CodePages.h"
#include "foundation/LangTags.h"
#include "foundation/TLangManager.h"
#include "ui/dialogs/DialogLayout.h"
#include "ui/dialogs/language/LanguagePicker.h"

namespace tessarin {

TDefLangForm::TDefLangForm(TDoc& doc, TDefaultTemplateLanguage toTemplate, QWidget* parent)
    : TStdDlgForm(292, 107, parent), FToTemplate(std::move(toTemplate)) {
  setWindowTitle(QStringLiteral("Default Language"));
  DefLangChkBx = new QCheckBox(QStringLiteral("Associate all new text with the following &language:"), this);
  LangCmbBx = new QComboBox(this);
  LangCmbBx->setItemDelegate(new TLangItemDelegate(LangCmbBx));
  LangCmbBx->setMaxVisibleItems(16);
  DefBtn = new QPushButton(QStringLiteral("&Default..."), this);
  DefBtn->setEnabled(static_cast<bool>(FToTemplate));

  const int32_t current = doc.DefaultLanguage();
  TLangManager& manager = GetLangManager();
  std::vector<TLanguageItem> languages;
  for (const TLanguageEntry& entry : manager.Languages()) languages.push_back({entry.Name, entry.Id});
  const TLanguagePickerRows rows =
      LanguagePickerItems(languages, manager.LangHistory(), current != 0 ? current : GetUserDefaultLangId(),
                          LangPickerFlag::OfferNone, [&manager](int32_t id) { return manager.GetLanguageName(id); });
  // A document without a default language gets the user's own language preselected, ready for when
  // the box is checked.
  const int32_t wanted = current != 0 ? current : GetUserDefaultLangId();
  int32_t selected = -1;
  for (size_t i = 0; i < rows.Items.size(); ++i) {
    const TLanguageItem& item = rows.Items[i];
    LangCmbBx->addItem(QString::fromStdU16String(AnsiToWide(item.Name, SystemAnsiCodePage())), item.Id);
    // Marks the last history row: with a HistoryCount of 3 that is row 2, and with 0 no row is
    // marked.
    LangCmbBx->setItemData(int(i), int32_t(i) + 1 == rows.HistoryCount, TLangItemDelegate::HistoryEndRole);
    // The first match wins, so a language listed both in the history and further down is selected
    // in the history. Without a match, selected stays -1 and Language() answers 0.
    if (selected < 0 && item.Id == wanted) selected = int32_t(i);
  }
  LangCmbBx->setCurrentIndex(selected);
  DefLangChkBx->setChecked(current != 0);
  // Set by hand because the toggled signal is connected only further down, after setChecked.
  LangCmbBx->setEnabled(current != 0);

  auto* content = new QVBoxLayout;
  content->addWidget(DefLangChkBx);
  content->addWidget(LangCmbBx);
  LayOutStdDialog(*this, content, {DefBtn});
  connect(DefLangChkBx, &QCheckBox::toggled, LangCmbBx, &QComboBox::setEnabled);
  connect(DefBtn, &QPushButton::clicked, this, [this] {
    FToTemplate(u"Do you want the current default language to become that of your default document template?", Language());
  });
}

int32_t TDefLangForm::Language() const {
  if (!DefLangChkBx->isChecked() || LangCmbBx->currentIndex() < 0) return 0;
  return LangCmbBx->currentData().toInt();
}

void ChangeDefaultLanguage(TDoc& doc, int32_t language) {
  doc.PerformOperation(otChangeDefaultLanguage, {&language});
  // 0 means no language and must not enter the history.
  if (language != 0) GetLangManager().AddToHistory(language);
}

bool ExecuteDefaultLanguageDialog(TDoc& doc, const TDefaultTemplateLanguage& toTemplate, QWidget* parent) {
  TDefLangForm form(doc, toTemplate, parent);
  if (form.exec() != 1) return false;
  ChangeDefaultLanguage(doc, form.Language());
  return true;
}

}  // namespace tessarin
