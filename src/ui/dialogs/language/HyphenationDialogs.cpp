#include "ui/dialogs/language/HyphenationDialogs.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <fstream>

#include "controls/MessageBoxes.h"
#include "controls/TValidationEdit.h"
#include "foundation/CodePages.h"
#include "document/io/IMessageBoxes.h"
#include "foundation/Errors.h"
#include "foundation/OverusedWords.h"
#include "foundation/Paths.h"
#include "foundation/SettingsBlocks.h"
#include "foundation/TLangManager.h"
#include "foundation/TOptions.h"
#include "foundation/Units.h"
#include "foundation/Utf8.h"
#include "language/hyphenation/THyphManager.h"
#include "ui/dialogs/DialogLayout.h"
#include "ui/dialogs/LinkedEdit.h"

namespace tessarin {

namespace {

constexpr int32_t CustomizeHelpTopic = 37500;
constexpr int32_t OptionsHelpTopic = 37510;
constexpr int32_t MinZoneTwips = 144;
constexpr int32_t MaxZoneTwips = 31680;
constexpr int32_t ManualAndAutomaticMessage = 28;

int32_t CodePageOf(int32_t language) {
  const int32_t codePage = GetLocaleCodePage(language);
  return codePage > 0 ? codePage : 1252;
}
QString HyphenationText8(const std::string& text, int32_t codePage) { return QString::fromStdU16String(AnsiToWide(text, codePage)); }
std::string From8(const QString& text, int32_t codePage) { return WideToAnsi(text.toStdU16String(), codePage); }

QString LanguageCaption(const char16_t* pattern, int32_t language) {
  const std::string name = LangManagerExists() || OptionsExist() ? GetLangManager().GetLanguageName(language)
                                                                 : std::to_string(language);
  return QString::fromStdU16String(pattern).arg(HyphenationText8(name, SystemAnsiCodePage()));
}

int32_t Measurements() { return OptionsExist() ? Options().General.Measurements : 0; }

// The language's data; a module block that cannot be read has been reported by the manager and
// leaves the language with its custom list alone.
TLangHyphData& LangData(int32_t language) {
  try {
    return GetHyphManager().GetLangData(language);
  } catch (const TReaderError&) {
    return GetHyphManager().GetLangData(language);
  }
}

}  // namespace

std::string NormaliseHyphenationPattern(std::string_view text) {
  std::string pattern;
  for (const char ch : text) {
    if (ch == ' ') continue;
    if (ch == '-' && !pattern.empty() && pattern.back() == '-') continue;
    pattern += ch;
  }
  while (!pattern.empty() && pattern.front() == '-') pattern.erase(0, 1);
  while (!pattern.empty() && pattern.back() == '-') pattern.pop_back();
  return pattern;
}

// ---- The list ----

TCustomHyphList::TCustomHyphList(std::vector<std::string> words, std::vector<std::string> forms)
    : FWords(std::move(words)), FForms(std::move(forms)) {
  FForms.resize(FWords.size());
}

int32_t TCustomHyphList::FirstStartingWith(std::string_view key) const {
  if (key.empty()) return -1;
  for (size_t i = 0; i < FWords.size(); ++i) {
    if (FWords[i].size() >= key.size() && CompareWordsIgnoringCase(std::string_view(FWords[i]).substr(0, key.size()), key) == 0)
      return int32_t(i);
  }
  return -1;
}

TCustomHyphList::TState TCustomHyphList::StateFor(std::string_view typed, int32_t selected) const {
  TState state;
  const std::string pattern = NormaliseHyphenationPattern(typed);
  const std::string key = CustomFormKey(pattern);
  state.Selected = selected >= 0 ? selected : FirstStartingWith(key);
  state.CanAdd = !pattern.empty() && std::find(FForms.begin(), FForms.end(), pattern) == FForms.end();
  state.Replaces = state.Selected >= 0 && size_t(state.Selected) < FWords.size() &&
                   CompareWordsIgnoringCase(FWords[size_t(state.Selected)], key) == 0;
  return state;
}

int32_t TCustomHyphList::Add(std::string_view typed, int32_t selected) {
  const std::string pattern = NormaliseHyphenationPattern(typed);
  const std::string key = CustomFormKey(pattern);
  if (pattern.empty()) return selected;
  if (selected >= 0 && size_t(selected) < FWords.size() && CompareWordsIgnoringCase(FWords[size_t(selected)], key) == 0) {
    FWords[size_t(selected)] = key;
    FForms[size_t(selected)] = pattern;
    return selected;
  }
  const auto at = std::lower_bound(FWords.begin(), FWords.end(), key,
                                   [](const std::string& a, const std::string& b) { return CompareWordsIgnoringCase(a, b) < 0; });
  const size_t index = size_t(at - FWords.begin());
  if (at != FWords.end() && CompareWordsIgnoringCase(*at, key) == 0) {
    FForms[index] = pattern;
    return int32_t(index);
  }
  FWords.insert(at, key);
  FForms.insert(FForms.begin() + std::ptrdiff_t(index), pattern);
  return int32_t(index);
}

int32_t TCustomHyphList::Delete(int32_t index) {
  if (index < 0 || size_t(index) >= FWords.size()) return -1;
  FWords.erase(FWords.begin() + index);
  FForms.erase(FForms.begin() + index);
  if (FWords.empty()) return -1;
  return std::min(index, int32_t(FWords.size()) - 1);
}

void TCustomHyphList::Assign(const std::vector<std::string>& lines) {
  TLangHyphData sorter(0);
  std::vector<std::string> forms;
  for (const std::string& line : lines) forms.push_back(NormaliseHyphenationPattern(line));
  sorter.SetCustomForms(forms);
  FWords = sorter.CustomWords();
  FForms = sorter.CustomForms();
}

// ---- Customize dialog ----

TCustomizeHyphForm::TCustomizeHyphForm(std::vector<std::string> words, std::vector<std::string> forms, int32_t language,
                                       const std::optional<std::string>& pattern, QWidget* parent)
    : TStdDlgForm(420, 380, parent), FList(std::move(words), std::move(forms)), FCodePage(CodePageOf(language)) {
  setWindowTitle(LanguageCaption(u"Customize Hyphenation: %1", language));
  SetHelpId(CustomizeHelpTopic);
  auto* intro = new QLabel(Ui(u"Use this dialog to create custom lists of hyphenation patterns for specific words. The "
                              u"custom patterns found in the current list will substitute for the default patterns "
                              u"normally used or suggested by Automatic Hyphenation."),
                           this);
  intro->setWordWrap(true);
  auto* examples = new QLabel(Ui(u"Examples: com-bi-na-tion, draught."), this);
  PatternEdt = new QLineEdit(this);
  AddBtn = new QPushButton(Ui(u"&Add"), this);
  AddBtn->setDefault(true);
  AddBtn->setAutoDefault(true);
  PatternLstBx = new QListWidget(this);
  PatternLstBx->setMinimumHeight(160);
  DelBtn = new QPushButton(Ui(u"&Delete"), this);
  LoadBtn = new QPushButton(Ui(u"&Load from File..."), this);
  SaveBtn = new QPushButton(Ui(u"&Save to File..."), this);

  auto* content = new QVBoxLayout;
  content->addWidget(intro);
  content->addWidget(examples);
  content->addWidget(BuddyLabel(u"Hyphenation &pattern:", PatternEdt, this));
  auto* grid = new QGridLayout;
  grid->addWidget(PatternEdt, 0, 0);
  grid->addWidget(AddBtn, 0, 1);
  grid->addWidget(PatternLstBx, 1, 0, 4, 1);
  grid->addWidget(DelBtn, 1, 1);
  grid->addWidget(LoadBtn, 2, 1);
  grid->addWidget(SaveBtn, 3, 1);
  grid->setRowStretch(4, 1);
  content->addLayout(grid);
  LayOutStdDialog(*this, content);

  connect(PatternEdt, &QLineEdit::textChanged, this, [this] {
    if (!FUpdating) UpdateControls(false);
  });
  connect(PatternLstBx, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    FUpdating = true;
    PatternEdt->setText(item->text());
    FUpdating = false;
    UpdateControls(true);
  });
  connect(AddBtn, &QPushButton::clicked, this, [this] { AddClick(); });
  connect(DelBtn, &QPushButton::clicked, this, [this] { DeleteClick(); });
  connect(LoadBtn, &QPushButton::clicked, this, [this] { LoadClick(); });
  connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveClick(); });
  FillList(-1);
  if (pattern) PatternEdt->setText(HyphenationText8(*pattern, FCodePage));
  UpdateControls(false);
  PatternEdt->setFocus();
}

void TCustomizeHyphForm::FillList(int32_t select) {
  FUpdating = true;
  PatternLstBx->clear();
  for (const std::string& form : FList.Forms()) PatternLstBx->addItem(HyphenationText8(form, FCodePage));
  PatternLstBx->setCurrentRow(select);
  FUpdating = false;
}

void TCustomizeHyphForm::UpdateControls(bool fromClick) {
  const std::string typed = From8(PatternEdt->text(), FCodePage);
  FState = FList.StateFor(typed, fromClick ? PatternLstBx->currentRow() : -1);
  if (!fromClick) {
    FUpdating = true;
    PatternLstBx->setCurrentRow(FState.Selected);
    if (FState.Selected >= 0) PatternLstBx->scrollToItem(PatternLstBx->item(FState.Selected));
    FUpdating = false;
  }
  AddBtn->setEnabled(FState.CanAdd);
  AddBtn->setText(FState.Replaces ? Ui(u"&Replace") : Ui(u"&Add"));
  DelBtn->setEnabled(PatternLstBx->currentRow() >= 0);
}

void TCustomizeHyphForm::AddClick() {
  if (!FState.CanAdd) return;
  const int32_t index = FList.Add(From8(PatternEdt->text(), FCodePage), FState.Replaces ? FState.Selected : -1);
  FillList(index);
  UpdateControls(true);
}

void TCustomizeHyphForm::DeleteClick() {
  const int32_t next = FList.Delete(PatternLstBx->currentRow());
  FillList(next);
  FUpdating = true;
  PatternEdt->setText(next >= 0 ? PatternLstBx->item(next)->text() : QString());
  FUpdating = false;
  UpdateControls(true);
}

bool TCustomizeHyphForm::LoadFromFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(path, 16 << 20, bytes)) return false;
  FList.Assign(SplitTextLines(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
  FillList(-1);
  FUpdating = true;
  PatternEdt->clear();
  FUpdating = false;
  UpdateControls(false);
  return true;
}

bool TCustomizeHyphForm::SaveToFile(const std::string& path) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const std::string& form : FList.Forms()) out << form << "\r\n";
  return bool(out);
}

void TCustomizeHyphForm::LoadClick() {
  const QString path = QFileDialog::getOpenFileName(this, Ui(u"Load Hyphenation Patterns"),
                                                    QString::fromStdString(GetInitialFolder().string()),
                                                    Ui(u"Text Files (*.txt);;All Files (*)"), nullptr,
                                                    QFileDialog::DontUseNativeDialog);
  if (path.isEmpty()) return;
  if (!LoadFromFile(path.toStdString()))
    ShowMessageBox(Say("Cannot open file \"%s\".", {path.toStdString()}), MsgKind::Error, MsgSet::Ok);
}

void TCustomizeHyphForm::SaveClick() {
  const std::filesystem::path folder = ProgramFolder();
  std::string name;
  for (int32_t n = 1;; ++n) {
    name = "Hyphenation Patterns " + std::to_string(n) + ".txt";
    std::error_code error;
    if (!std::filesystem::exists(folder / name, error)) break;
  }
  QFileDialog dialog(this, Ui(u"Save Hyphenation Patterns"), QString::fromStdString((folder / name).string()),
                     Ui(u"Text Files (*.txt)"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("txt"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString path = dialog.selectedFiles().front();
  if (!SaveToFile(path.toStdString()))
    ShowMessageBox(Say("Cannot create file \"%s\".", {path.toStdString()}), MsgKind::Error, MsgSet::Ok);
}

void TCustomizeHyphForm::DlgButtonClick(QObject* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  if (ModalResult() != 1 || !FState.CanAdd) return;
  const std::string pattern = NormaliseHyphenationPattern(From8(PatternEdt->text(), FCodePage));
  const int32_t answer = ShowMessageBox(
      Say("Are you sure that you want to close this dialog without adding the \"%s\" pattern?", {pattern}),
      MsgKind::Confirmation, MsgSet::YesNo);
  if (answer != MsgResult::Yes) SetModalResult(0);
}

bool ShowCustomizeHyphenation(std::vector<std::string>& words, std::vector<std::string>& forms, int32_t language,
                              const std::optional<std::string>& pattern, QWidget* parent) {
  TCustomizeHyphForm form(words, forms, language, pattern, parent);
  if (form.exec() != 1) return false;
  words = form.List().Words();
  forms = form.List().Forms();
  return true;
}

// ---- Options dialog ----

bool ParseNoLimit(const std::u16string& text, int32_t& value) {
  std::u16string folded;
  for (const char16_t c : text) folded += c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
  while (!folded.empty() && folded.back() == u' ') folded.pop_back();
  while (!folded.empty() && folded.front() == u' ') folded.erase(0, 1);
  if (folded != u"no limit") return false;
  value = 0;
  return true;
}

THyphOptForm::THyphOptForm(const THyphenationSettings& options, int32_t language, QWidget* parent)
    : TStdDlgForm(360, 220, parent), FLanguage(language), FOptions(options) {
  setWindowTitle(LanguageCaption(u"Hyphenation: %1", language));
  SetHelpId(OptionsHelpTopic);
  AutoChkBx = new QCheckBox(Ui(u"&Automatically hyphenate document"), this);
  CustomizeBtn = new QPushButton(Ui(u"C&ustomize..."), this);
  CapsChkBx = new QCheckBox(Ui(u"Hyphenate words in &CAPS"), this);
  HyphZoneUpDnEdt = new TUpDownEdit(this);
  ConsecHyphLimitUpDnEdt = new TUpDownEdit(this);
  ManualBtn = new QPushButton(Ui(u"&Manual..."), this);

  const int32_t units = Measurements();
  HyphZoneUpDnEdt->SetNrOfDigitsAfterSeparator(2);
  HyphZoneUpDnEdt->SetTailString(Utf8ToWide(GetUnitSuffix(units)));
  HyphZoneUpDnEdt->SetMin(TwipsToUnits(MinZoneTwips, units));
  HyphZoneUpDnEdt->SetMax(TwipsToUnits(MaxZoneTwips, units));
  HyphZoneUpDnEdt->SetValue(TwipsToUnits(std::clamp(options.Zone, MinZoneTwips, MaxZoneTwips), units));
  FShownZone = HyphZoneUpDnEdt->Value();
  FOptions.Zone = std::clamp(options.Zone, MinZoneTwips, MaxZoneTwips);
  ConsecHyphLimitUpDnEdt->SetNrOfDigitsAfterSeparator(0);
  ConsecHyphLimitUpDnEdt->SetIncrement(1);
  ConsecHyphLimitUpDnEdt->SetMin(0);
  ConsecHyphLimitUpDnEdt->SetMax(32767);
  ConsecHyphLimitUpDnEdt->SetOnTextToValue(ParseNoLimit);
  const auto showNoLimit = [this] {
    if (ConsecHyphLimitUpDnEdt->IsValid() && ConsecHyphLimitUpDnEdt->Value() == 0)
      ConsecHyphLimitUpDnEdt->setText(Ui(u"No limit"));
  };
  ConsecHyphLimitUpDnEdt->OnStep = [showNoLimit](QObject*) { showNoLimit(); };
  connect(ConsecHyphLimitUpDnEdt, &QLineEdit::editingFinished, this, showNoLimit);
  ConsecHyphLimitUpDnEdt->SetValue(std::clamp(options.ConsecutiveLimit, 0, 32767));
  showNoLimit();
  AutoChkBx->setChecked(options.Automatic != 0);
  CapsChkBx->setChecked(options.Capitals != 0);

  auto* grid = new QGridLayout;
  grid->addWidget(AutoChkBx, 0, 0, 1, 2);
  grid->addWidget(CustomizeBtn, 0, 2);
  grid->addWidget(CapsChkBx, 1, 0, 1, 3);
  grid->addWidget(BuddyLabel(u"Hyphenation &zone:", HyphZoneUpDnEdt, this), 2, 0);
  grid->addWidget(UpDownCell(HyphZoneUpDnEdt, this), 2, 1);
  grid->addWidget(BuddyLabel(u"&Limit consecutive hyphens to:", ConsecHyphLimitUpDnEdt, this), 3, 0);
  grid->addWidget(UpDownCell(ConsecHyphLimitUpDnEdt, this), 3, 1);
  grid->setColumnStretch(1, 1);
  LayOutStdDialog(*this, grid, {ManualBtn});

  connect(CustomizeBtn, &QPushButton::clicked, this, [this] { CustomizeClick(); });
  connect(ManualBtn, &QPushButton::clicked, this, [this] { ManualClick(); });
}

bool THyphOptForm::Validate() {
  for (TUpDownEdit* edit : {HyphZoneUpDnEdt, ConsecHyphLimitUpDnEdt}) {
    if (!edit->IsValid()) {
      edit->ShowInvalidMessage();
      return false;
    }
  }
  return true;
}

THyphenationSettings THyphOptForm::Options() const {
  THyphenationSettings options = FOptions;
  options.Automatic = AutoChkBx->isChecked() ? 1 : 0;
  options.Capitals = CapsChkBx->isChecked() ? 1 : 0;
  // An untouched zone keeps its twips: the shown hundredths of a unit would round them.
  if (HyphZoneUpDnEdt->Value() != FShownZone)
    options.Zone = std::clamp(UnitsToTwips(HyphZoneUpDnEdt->Value(), Measurements()), MinZoneTwips, MaxZoneTwips);
  options.ConsecutiveLimit = ConsecHyphLimitUpDnEdt->Value();
  return options;
}

void THyphOptForm::CustomizeClick() {
  TLangHyphData& data = LangData(FLanguage);
  std::vector<std::string> words = data.CustomWords();
  std::vector<std::string> forms = data.CustomForms();
  if (!ShowCustomizeHyphenation(words, forms, FLanguage, std::nullopt, this)) return;
  data.SetCustomLists(std::move(words), std::move(forms));
  data.SetModified(true);
}

void THyphOptForm::ManualClick() {
  if (!Validate()) return;
  if (AutoChkBx->isChecked()) {
    const std::u16string question = Utf8ToWide(
        "Manual and Automatic hyphenation cannot be run concurrently. Automatic hyphenation will be switched off for "
        "this document if you choose to proceed with manual hyphenation.\r\rClick \"Yes\" if you still want to launch "
        "manual hyphenation.\r\rClick \"No\" to return to the hyphenation dialog.");
    if (ShowOptionalMessage(question, MsgKind::Confirmation, ManualAndAutomaticMessage) != MsgResult::Yes) return;
    AutoChkBx->setChecked(false);
  }
  SetModalResult(HyphOptResult::Manual + 100);
}

void THyphOptForm::DlgButtonClick(QObject* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  if (ModalResult() == 1 && !Validate()) SetModalResult(0);
}

int32_t ShowHyphenationOptions(THyphenationSettings& options, int32_t language, QWidget* parent) {
  TLangHyphData& data = LangData(language);
  const std::vector<std::string> words = data.CustomWords();
  const std::vector<std::string> forms = data.CustomForms();
  const bool modified = data.Modified();
  THyphOptForm form(options, language, parent);
  const int32_t result = form.exec();
  if (result == 1 || result == HyphOptResult::Manual + 100) {
    options = form.Options();
    return result == 1 ? HyphOptResult::Ok : HyphOptResult::Manual;
  }
  data.SetCustomLists(words, forms);
  data.SetModified(modified);
  return HyphOptResult::Cancel;
}

}  // namespace tessarin
