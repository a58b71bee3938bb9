#include "ui/dialogs/fields/IndexDialog.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>

#include "document/model/FieldInstructions.h"
#include "foundation/TLangManager.h"
#include "ui/dialogs/DialogLayout.h"

namespace tessarin {

namespace {

// The leader list's order and the codes its items stand for.
constexpr int32_t LeaderCodes[] = {0, 3, 1, 2};

QString IndexWiden8(const std::string& text) {
  QString result;
  for (char c : text) result += QChar(char16_t(uint8_t(c)));
  return result;
}

}  // namespace

std::u16string BuildIndexInstruction(const TIndexChoice& choice, bool columnsAllowed) {
  std::u16string text = u"INDEX";
  const auto number = [](int32_t n) {
    std::u16string digits;
    for (char c : std::to_string(n)) digits += char16_t(c);
    return digits;
  };
  if (columnsAllowed && choice.Columns > 0) text += u" \\c \"" + number(choice.Columns) + u"\"";
  if (choice.Headings) text += u" \\h \"A\"";
  if (choice.RunIn) {
    text += u" \\r";
  } else if (choice.RightAlign) {
    text += u" \\e \"\t\" \\y" + number(1 + std::clamp(choice.Leader, 0, 3));
  }
  text += u" \\z \"" + number(choice.Language) + u"\"";
  return text;
}

TIndexChoice ReadIndexChoice(std::u16string_view instruction, int32_t userLanguage, bool columnsAllowed) {
  const TIndexFieldOptions options = ParseIndexInstruction(instruction, userLanguage);
  TIndexChoice choice;
  choice.RunIn = options.RunIn;
  choice.RightAlign = options.RightAlign;
  choice.Leader = std::clamp<int32_t>(options.Leader, 0, 3);
  choice.Columns = columnsAllowed ? std::clamp(options.Columns, 0, 4) : 0;
  choice.Language = options.Language;
  choice.Headings = options.Headings;
  return choice;
}

QString TIndexColumnsBox::textFromValue(int value) const {
  return value == 0 ? QStringLiteral("Auto") : QString::number(value);
}

int TIndexColumnsBox::valueFromText(const QString& text) const {
  if (text.trimmed().compare(QStringLiteral("auto"), Qt::CaseInsensitive) == 0) return 0;
  return text.trimmed().toInt();
}

QValidator::State TIndexColumnsBox::validate(QString& text, int&) const {
  const QString trimmed = text.trimmed();
  if (trimmed.compare(QStringLiteral("auto"), Qt::CaseInsensitive) == 0) return QValidator::Acceptable;
  if (trimmed.isEmpty() || QStringLiteral("auto").startsWith(trimmed, Qt::CaseInsensitive))
    return QValidator::Intermediate;
  bool ok = false;
  const int value = trimmed.toInt(&ok);
  if (!ok) return QValidator::Invalid;
  return value >= minimum() && value <= maximum() ? QValidator::Acceptable : QValidator::Invalid;
}

TIndexForm::TIndexForm(const std::u16string& instruction, bool columnsAllowed, QWidget* parent)
    : TStdDlgForm(380, 240, parent), FColumnsAllowed(columnsAllowed) {
  setWindowTitle(QStringLiteral("Index"));
  SetHelpId(IndexHelpTopic);
  auto* type = new QGroupBox(QStringLiteral("Type:"), this);
  IndentedBtn = new QRadioButton(QStringLiteral("&indented"), type);
  RunInBtn = new QRadioButton(QStringLiteral("&run-in"), type);
  auto* typeRow = new QHBoxLayout(type);
  typeRow->addWidget(IndentedBtn);
  typeRow->addWidget(RunInBtn);
  AlignNumChkBx = new QCheckBox(QStringLiteral("Right-&align page numbers"), this);
  TabLeaderCmbBx = new QComboBox(this);
  const QString leaders[] = {QStringLiteral("(none)"), QStringLiteral("_____"), QStringLiteral(".........."),
                             QStringLiteral("----------")};
  for (int32_t i = 0; i < 4; ++i) TabLeaderCmbBx->addItem(leaders[i], LeaderCodes[i]);
  ColUpDnEdt = new TIndexColumnsBox(this);
  ColUpDnEdt->setRange(0, 4);
  ColUpDnEdt->setEnabled(columnsAllowed);
  LangCmbBx = new QComboBox(this);
  HChkBx = new QCheckBox(QStringLiteral("Index &headings"), this);

  // An instruction without a language sorts in the language used last.
  int32_t userLanguage = 1033;
  if (LangManagerExists() && !GetLangManager().LangHistory().empty()) userLanguage = GetLangManager().LangHistory().front();
  const TIndexChoice choice = ReadIndexChoice(instruction, userLanguage, columnsAllowed);
  if (LangManagerExists()) {
    const TLangManager& languages = GetLangManager();
    for (int32_t id : languages.LangHistory()) LangCmbBx->addItem(IndexWiden8(languages.GetLanguageName(id)), id);
    for (const TLanguageEntry& entry : languages.Languages()) LangCmbBx->addItem(IndexWiden8(entry.Name), entry.Id);
  }
  int32_t language = LangCmbBx->findData(choice.Language);
  if (language < 0) {
    const QString name = LangManagerExists() ? IndexWiden8(GetLangManager().GetLanguageName(choice.Language))
                                             : QStringLiteral("<Another language (ID: %1)>").arg(choice.Language);
    LangCmbBx->addItem(name, choice.Language);
    language = LangCmbBx->count() - 1;
  }
  LangCmbBx->setCurrentIndex(language);
  (choice.RunIn ? RunInBtn : IndentedBtn)->setChecked(true);
  AlignNumChkBx->setChecked(choice.RightAlign);
  for (int32_t i = 0; i < 4; ++i)
    if (LeaderCodes[i] == choice.Leader) TabLeaderCmbBx->setCurrentIndex(i);
  ColUpDnEdt->setValue(choice.Columns);
  HChkBx->setChecked(choice.Headings);

  auto* grid = new QGridLayout;
  grid->addWidget(type, 0, 0, 1, 2);
  grid->addWidget(AlignNumChkBx, 1, 0, 1, 2);
  grid->addWidget(BuddyLabel(u"&Tab leader:", TabLeaderCmbBx, this), 2, 0);
  grid->addWidget(TabLeaderCmbBx, 2, 1);
  grid->addWidget(BuddyLabel(u"&Columns:", ColUpDnEdt, this), 3, 0);
  grid->addWidget(ColUpDnEdt, 3, 1);
  grid->addWidget(BuddyLabel(u"&Language:", LangCmbBx, this), 4, 0);
  grid->addWidget(LangCmbBx, 4, 1);
  grid->addWidget(HChkBx, 5, 0, 1, 2);
  grid->setRowStretch(6, 1);
  LayOutStdDialog(*this, grid);

  for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{IndentedBtn, RunInBtn, AlignNumChkBx, HChkBx})
    connect(button, &QAbstractButton::toggled, this, [this] { ControlChange(); });
  connect(TabLeaderCmbBx, &QComboBox::currentIndexChanged, this, [this] { ControlChange(); });
  connect(LangCmbBx, &QComboBox::currentIndexChanged, this, [this] { ControlChange(); });
  connect(ColUpDnEdt, &QSpinBox::valueChanged, this, [this] { ControlChange(); });
  FReady = true;
  ControlChange();
  IndentedBtn->setFocus();
}

void TIndexForm::ControlChange() {
  if (!FReady) return;
  const bool indented = IndentedBtn->isChecked();
  AlignNumChkBx->setEnabled(indented);
  TabLeaderCmbBx->setEnabled(indented && AlignNumChkBx->isChecked());
}

TIndexChoice TIndexForm::Choice() const {
  TIndexChoice choice;
  choice.RunIn = RunInBtn->isChecked();
  choice.RightAlign = AlignNumChkBx->isChecked();
  choice.Leader = TabLeaderCmbBx->currentData().toInt();
  choice.Columns = FColumnsAllowed ? ColUpDnEdt->value() : 0;
  choice.Language = LangCmbBx->currentData().toInt();
  choice.Headings = HChkBx->isChecked();
  return choice;
}

bool ExecuteIndexDialog(std::u16string& instruction, bool columnsAllowed, QWidget* parent) {
  TIndexForm form(instruction, columnsAllowed, parent);
  if (form.exec() != 1) return false;
  instruction = form.Instruction();
  return true;
}

}  // namespace tessarin
