/*
 * Looks a word up in a thesaurus library and shows its meanings, the synonyms of the selected
 * meaning and an editable replacement. LookUp fills the meaning list, whose row change runs
 * ShowSynonyms, and picking a synonym copies it into the replacement edit. Double-clicking a
 * synonym or pressing Look Up starts LookUp again. FMeanings must match the rows of the meaning
 * list, since a row number indexes it directly.
 */
#include "ui/dialogs/language/ThesaurusDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tessarin {

namespace {

QString ThesaurusText(const std::string& utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }

}  // namespace

TThesaurusForm::TThesaurusForm(IThesaurusLibrary& library, int32_t language, const std::string& word, bool replacing,
                               QWidget* parent)
    : TFormEx(parent), FLibrary(library), FLanguage(language) {
  setObjectName("ThesaurusForm");
  setWindowTitle(QStringLiteral("Thesaurus"));
  WordEdt = new QLineEdit(this);
  MeaningLstBx = new QListWidget(this);
  SynonymLstBx = new QListWidget(this);
  ReplaceEdt = new QLineEdit(this);
  LookUpBtn = new QPushButton(QStringLiteral("&Look Up"), this);
  ReplaceBtn = new QPushButton(QStringLiteral("&Replace"), this);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  ReplaceBtn->setVisible(replacing);
  ReplaceBtn->setDefault(replacing);
  auto* grid = new QGridLayout;
  const auto label = [this](const char* text, QWidget* buddy) {
    auto* l = new QLabel(QString::fromUtf8(text), this);
    l->setBuddy(buddy);
    return l;
  };
  grid->addWidget(label("&Word:", WordEdt), 0, 0);
  grid->addWidget(WordEdt, 1, 0);
  grid->addWidget(label("Replace &with:", ReplaceEdt), 0, 1);
  grid->addWidget(ReplaceEdt, 1, 1);
  grid->addWidget(label("&Meanings:", MeaningLstBx), 2, 0);
  grid->addWidget(MeaningLstBx, 3, 0);
  grid->addWidget(label("&Synonyms:", SynonymLstBx), 2, 1);
  grid->addWidget(SynonymLstBx, 3, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (QPushButton* b : {LookUpBtn, ReplaceBtn, CancelBtn}) buttons->addWidget(b);
  auto* main = new QVBoxLayout(this);
  main->addLayout(grid, 1);
  main->addLayout(buttons);
  resize(560, 360);

  // The signals are connected before the first LookUp below, because the row change that LookUp
  // causes is what fills the synonym list.
  connect(MeaningLstBx, &QListWidget::currentRowChanged, this, [this](int row) { ShowSynonyms(row); });
  connect(SynonymLstBx, &QListWidget::currentTextChanged, this, [this](const QString& text) {
    // Clearing the synonym list can report an empty text; skipping it keeps the replacement edit
    // from being wiped.
    if (!text.isEmpty()) ReplaceEdt->setText(text);
  });
  connect(SynonymLstBx, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    // toStdString makes a copy, which LookUp needs because it clears the list and so deletes item.
    LookUp(item->text().toStdString());
  });
  connect(LookUpBtn, &QPushButton::clicked, this, [this] { LookUp(ReplaceEdt->text().toStdString()); });
  connect(ReplaceBtn, &QPushButton::clicked, this, [this] { SetModalResult(1); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { SetModalResult(2); });
  LookUp(word);
}

void TThesaurusForm::LookUp(const std::string& word) {
  WordEdt->setText(ThesaurusText(word));
  FMeanings = LookupSynonyms(FLibrary, FLanguage, word);
  MeaningLstBx->clear();
  SynonymLstBx->clear();
  ReplaceEdt->setText(ThesaurusText(word));
  if (FMeanings.empty()) {
    // This placeholder row has no entry in FMeanings. The list is disabled so that the row can't
    // be picked, and ShowSynonyms would turn row 0 away anyway, since 0 >= 0.
    MeaningLstBx->addItem(QStringLiteral("(no meanings found)"));
    MeaningLstBx->setEnabled(false);
    return;
  }
  MeaningLstBx->setEnabled(true);
  for (const TThesaurusMeaning& meaning : FMeanings) MeaningLstBx->addItem(ThesaurusText(meaning.Definition));
  MeaningLstBx->setCurrentRow(0);
}

void TThesaurusForm::ShowSynonyms(int row) {
  SynonymLstBx->clear();
  if (row < 0 || row >= int(FMeanings.size())) return;
  for (const std::string& synonym : FMeanings[size_t(row)].Synonyms) SynonymLstBx->addItem(ThesaurusText(synonym));
}

std::string TThesaurusForm::Result() const { return ThesaurusReplacement(ReplaceEdt->text().toStdString()); }

bool ShowThesaurus(IThesaurusLibrary& library, int32_t language, const std::string& word, bool replacing,
                   std::string& result, QWidget* parent) {
  TThesaurusForm form(library, language, word, replacing, parent);
  if (form.exec() != 1) return false;
  // Assigned before the last test, so an empty replacement answers false and still overwrites
  // result; Cancel leaves result as it was.
  result = form.Result();
  return replacing && !result.empty();
}

}  // namespace tessarin
