/*
 * Runs the modal dialogs that edit footnote and endnote settings and convert notes from one kind
 * to the other. The main form works on its own copy of the caller's data: a changed option control
 * reaches ControlChange, which stores the value in the option set of the checked kind, and
 * FillControls then reloads the controls from that copy. Both kinds share one group of format
 * controls, so FData.Kind decides which set they show. On Insert or Apply, Close checks the start
 * number, and after that ExecuteFootnoteDialog hands ClosingData back to the caller. Cancelling
 * leaves the caller's data as it was, but conversions already made stay in the document.
 */
#include "ui/dialogs/fields/FootnoteDialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "controls/TDlgButtons.h"
#include "document/model/FieldResults.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TField.h"
#include "document/model/TOperationType.h"
#include "foundation/LangTags.h"
#include "foundation/TOptions.h"
#include "foundation/Utf8.h"
#include "ui/dialogs/DialogLayout.h"
#include "ui/dialogs/LinkedEdit.h"
#include "ui/dialogs/format/FontFormatForm.h"

namespace tessarin {

namespace {

// The values are stored as item data, so a list position is not a format number: the sixth item,
// at index 5, stands for format 9.
constexpr int32_t NoteFormats[] = {0, 1, 2, 3, 4, 9};
constexpr int32_t MarkFontHelpTopic = 14000;
constexpr uint8_t MarkFontFlags = 1;
constexpr int32_t ClosedWithOk = 1;

// Formats 0 to 4 serve directly as the number kind of the start box; any other value, such as 7 or
// -1, becomes 9.
int32_t NumberKindOf(int32_t format) { return format >= 0 && format <= 4 ? format : 9; }

void SelectData(QComboBox* box, int32_t value) {
  // A value the list lacks shows as the first item. In FillControls this changes only the display:
  // FData keeps the unlisted value until the user picks another item.
  const int32_t at = box->findData(value);
  box->setCurrentIndex(at >= 0 ? at : 0);
}

bool HasNotes(TDoc& doc, int32_t story) {
  std::vector<TField*> list;
  ListStoryNotes(doc, list, story);
  return !list.empty();
}

// The last scope of the dialog for the program's run; 255 when none was chosen yet.
int32_t& RememberedScope() {
  static int32_t scope = 255;
  return scope;
}

}  // namespace

// One instance for the whole program, handed out by reference so that it can be filled in.
// PickSymbol has to be set before a form is constructed, because the constructor enables or
// disables the symbol button just once.
TFootnoteDialogServices& FootnoteDialogServices() {
  static TFootnoteDialogServices services;
  return services;
}

// If a format writes plain digits, the result is "1, 2, 3, 4, 5, 6, 7, ...".
std::u16string NoteFormatSample(int32_t format) {
  std::string text;
  for (int32_t n = 1; n <= 7; ++n) text += NumberToTextByFormat(n, format) + ", ";
  return Utf8ToWide(text + "...");
}

// The controls are built and laid out first, then loaded from the data, and connected last. Both
// optionsOnly and sectionMode take away Insert and the custom mark; sectionMode also hides the
// scope list and the Convert button.
TFootnoteForm::TFootnoteForm(TDoc* doc, const TNoteDialogData& data, bool optionsOnly, bool sectionMode, QWidget* parent)
    : TStdDlgForm(420, 300, parent), FDoc(doc), FData(data), FSectionMode(sectionMode) {
  setWindowTitle(QStringLiteral("Footnote & Endnote"));
  SetHelpId(FootnoteHelpTopic);
  // Without Insert, Apply takes the first place and Cancel follows it.
  DlgButtons().ButtonIndexes = optionsOnly || sectionMode ? "21" : "012";

  auto* location = new QGroupBox(QStringLiteral("Location"), this);
  FootRadBtn = new QRadioButton(QStringLiteral("&Footnotes:"), location);
  EndRadBtn = new QRadioButton(QStringLiteral("&Endnotes:"), location);
  FootLocatCmbBx = new QComboBox(location);
  FootLocatCmbBx->addItem(QStringLiteral("Bottom of page"), int32_t(NotePosition::BottomOfPage));
  FootLocatCmbBx->addItem(QStringLiteral("Below text"), int32_t(NotePosition::BeneathText));
  EndLocatCmbBx = new QComboBox(location);
  EndLocatCmbBx->addItem(QStringLiteral("End of section"), int32_t(NotePosition::EndOfSection));
  EndLocatCmbBx->addItem(QStringLiteral("End of document"), int32_t(NotePosition::EndOfDocument));
  auto* locationGrid = new QGridLayout(location);
  locationGrid->addWidget(FootRadBtn, 0, 0);
  locationGrid->addWidget(FootLocatCmbBx, 0, 1);
  locationGrid->addWidget(EndRadBtn, 1, 0);
  locationGrid->addWidget(EndLocatCmbBx, 1, 1);
  locationGrid->setColumnStretch(1, 1);

  auto* format = new QGroupBox(QStringLiteral("Format"), this);
  NumFmtCmbBx = new QComboBox(format);
  QFont arial(QStringLiteral("Arial"));
  for (int32_t f : NoteFormats) NumFmtCmbBx->addItem(QString::fromStdU16String(NoteFormatSample(f)), f);
  NumFmtCmbBx->setFont(arial);
  CustomMarkEdtW = new QLineEdit(format);
  CustomMarkLbl = new QLabel(QStringLiteral("&Custom mark:"), format);
  CustomMarkLbl->setBuddy(CustomMarkEdtW);
  SymbBtn = new QPushButton(QStringLiteral("&Symbol..."), format);
  // Push buttons in a Qt dialog are auto-default unless told otherwise, and Enter would then press
  // this one when it has the focus instead of the dialog's default button.
  SymbBtn->setAutoDefault(false);
  SymbBtn->setEnabled(static_cast<bool>(FootnoteDialogServices().PickSymbol));
  StartAtUpDnEdt = new TUpDownEdit(format);
  StartAtUpDnEdt->SetNrOfDigitsAfterSeparator(0);
  StartAtUpDnEdt->SetMin(1);
  StartAtUpDnEdt->SetMax(MaxNoteStart);
  StartAtUpDnEdt->SetIncrement(1);
  StartAtUpDnEdt->setFont(arial);
  FntBtn = new QPushButton(QStringLiteral("F&ont..."), format);
  FntBtn->setAutoDefault(false);
  NumberingCmbBx = new QComboBox(format);
  auto* formatGrid = new QGridLayout(format);
  formatGrid->addWidget(BuddyLabel(u"Number for&mat:", NumFmtCmbBx, format), 0, 0);
  formatGrid->addWidget(NumFmtCmbBx, 0, 1, 1, 2);
  formatGrid->addWidget(CustomMarkLbl, 1, 0);
  formatGrid->addWidget(CustomMarkEdtW, 1, 1);
  formatGrid->addWidget(SymbBtn, 1, 2);
  formatGrid->addWidget(BuddyLabel(u"S&tart at:", StartAtUpDnEdt, format), 2, 0);
  formatGrid->addWidget(UpDownCell(StartAtUpDnEdt, format), 2, 1);
  formatGrid->addWidget(FntBtn, 2, 2);
  formatGrid->addWidget(BuddyLabel(u"&Numbering:", NumberingCmbBx, format), 3, 0);
  formatGrid->addWidget(NumberingCmbBx, 3, 1, 1, 2);
  formatGrid->setColumnStretch(1, 1);

  ApplyCmbBx = new QComboBox(this);
  ApplyLbl = BuddyLabel(u"Appl&y changes to:", ApplyCmbBx, this);
  ConvertBtn = new QPushButton(QStringLiteral("Con&vert..."), this);
  ConvertBtn->setAutoDefault(false);

  auto* content = new QVBoxLayout;
  content->addWidget(location);
  content->addWidget(format);
  auto* applyRow = new QHBoxLayout;
  applyRow->addWidget(ApplyLbl);
  applyRow->addWidget(ApplyCmbBx, 1);
  content->addLayout(applyRow);
  LayOutStdDialog(*this, content, {ConvertBtn});

  // The kind Ok is the Insert button here. Button sets without Insert exist, so the pointer is
  // tested before each use.
  TDlgButton* insert = DlgButtons().Button(DlgButtonKind::Ok);
  TDlgButton* apply = DlgButtons().Button(DlgButtonKind::Apply);
  if (insert) insert->setText(QStringLiteral("&Insert"));
  if (apply) {
    // Only the caption changes in section mode. The button keeps its kind Apply, so the dialog
    // still answers NoteDialogResult::Apply.
    apply->setText(sectionMode ? QStringLiteral("OK") : QStringLiteral("&Apply"));
    if (optionsOnly || sectionMode) apply->setDefault(true);
  }
  // A note cannot be inserted while the selection is outside the main text, so Insert and the
  // custom mark are disabled there, while the options can still be applied.
  const bool inMainText = !doc || GetSelectionStory(*doc) == Story::Main;
  if (sectionMode || optionsOnly) {
    CustomMarkLbl->hide();
    CustomMarkEdtW->hide();
    SymbBtn->hide();
  }
  if (sectionMode) {
    ConvertBtn->hide();
    ApplyLbl->hide();
    ApplyCmbBx->hide();
  } else if (doc) {
    int32_t scope = RememberedScope();
    const std::vector<TApplyToScopeItem> scopes = doc->ListApplyToScopes(2, scope);
    for (const TApplyToScopeItem& item : scopes) ApplyCmbBx->addItem(QString::fromStdString(item.Text), item.Scope);
    // The scopes PointForward and SelectedText are not preselected: the box starts at
    // SelectedSections if the list offers it, otherwise at WholeDocument.
    if (scope == ApplyToScope::PointForward || scope == ApplyToScope::SelectedText)
      scope = ApplyCmbBx->findData(ApplyToScope::SelectedSections) >= 0 ? ApplyToScope::SelectedSections
                                                                         : ApplyToScope::WholeDocument;
    SelectData(ApplyCmbBx, scope);
    if (!inMainText) {
      CustomMarkLbl->setEnabled(false);
      CustomMarkEdtW->setEnabled(false);
      SymbBtn->setEnabled(false);
      if (insert) insert->setEnabled(false);
    }
    ConvertBtn->setEnabled(HasNotes(*doc, Story::Footnotes) || HasNotes(*doc, Story::Endnotes));
  } else {
    // The single item gives ClosingData a scope to read when there is no document.
    ApplyCmbBx->addItem(QStringLiteral("Whole document"), int32_t(ApplyToScope::WholeDocument));
    ConvertBtn->setEnabled(false);
  }
  // Tested on its own because section mode takes the first branch above without looking at doc.
  if (!doc) {
    if (insert) insert->setEnabled(false);
  }
  CustomMarkEdtW->setText(QString::fromStdU16String(FData.Mark));
  // A font name is what marks the custom mark as a symbol rather than typed text. Only the first
  // UTF-16 unit of the mark is kept as its code.
  if (!FData.MarkFont.empty()) {
    FMarkIsSymbol = true;
    CustomMarkEdtW->setFont(QFont(QString::fromStdString(FData.MarkFont)));
    if (!FData.Mark.empty()) FSymbolCode = FData.Mark.front();
  }

  (FData.Kind == 2 ? EndRadBtn : FootRadBtn)->setChecked(true);
  FillControls();
  // Connected after the first FillControls, so that loading the initial values does not count as a
  // change by the user.
  for (QComboBox* box : {FootLocatCmbBx, EndLocatCmbBx, NumFmtCmbBx, NumberingCmbBx})
    connect(box, &QComboBox::currentIndexChanged, this, [this, box] { ControlChange(box); });
  for (QRadioButton* kind : {FootRadBtn, EndRadBtn})
    connect(kind, &QRadioButton::toggled, this, [this, kind](bool on) {
      // Switching the kind toggles both buttons; only the one turned on reports, so ControlChange
      // runs once per switch.
      if (on) ControlChange(kind);
    });
  for (QRadioButton* kind : {FootRadBtn, EndRadBtn}) kind->installEventFilter(this);
  StartAtUpDnEdt->OnValueChanged = [this](QObject*) { ControlChange(StartAtUpDnEdt); };
  // textEdited reports typing only, unlike textChanged. The setText in SymbolClick therefore does
  // not come back here and reset FMarkIsSymbol.
  connect(CustomMarkEdtW, &QLineEdit::textEdited, this, [this] { ControlChange(CustomMarkEdtW); });
  connect(SymbBtn, &QPushButton::clicked, this, [this] { SymbolClick(); });
  connect(FntBtn, &QPushButton::clicked, this, [this] { FontClick(); });
  connect(ConvertBtn, &QPushButton::clicked, this, [this] { ConvertClick(); });
  (FData.Kind == 2 ? EndRadBtn : FootRadBtn)->setFocus();
}

// The first click of a double click has already checked the radio button, so the kind is settled
// when this runs. The radio button goes on as the sender, and DlgButtonClick recognises the double
// click by the sender not being a TDlgButton.
bool TFootnoteForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick && (watched == FootRadBtn || watched == EndRadBtn)) {
    DlgButtonClick(watched);
    return true;
  }
  return TStdDlgForm::eventFilter(watched, event);
}

void TFootnoteForm::FillControls() {
  // Filling the boxes raises the same signals as the user does. Without this flag, adding the
  // first item to the emptied numbering list would select it and overwrite the stored Restart
  // before it is read below.
  FFilling = true;
  const bool endnotes = FData.Kind == 2;
  SelectData(FootLocatCmbBx, FData.Footnotes.Position);
  SelectData(EndLocatCmbBx, FData.Endnotes.Position);
  FootLocatCmbBx->setEnabled(!endnotes);
  EndLocatCmbBx->setEnabled(endnotes);
  const TNoteOptions& current = endnotes ? FData.Endnotes : FData.Footnotes;
  SelectData(NumFmtCmbBx, current.NumberFormat);
  const int32_t kind = NumberKindOf(current.NumberFormat);
  // The box is emptied before its number kind changes, so no text of the old kind remains. The
  // next test then finds it empty and writes the stored number in the new kind.
  if (StartAtUpDnEdt->GetNumberKind() != kind) {
    StartAtUpDnEdt->SetEmpty(true);
    StartAtUpDnEdt->SetNumberKind(kind);
  }
  // The number is written only when it differs, because ControlChange ends here after each valid
  // edit and the user's text should stay as typed. Values outside the range are shown clamped: 0
  // as 1, 20000 as 16383.
  if (StartAtUpDnEdt->Empty() || !StartAtUpDnEdt->IsValid() || StartAtUpDnEdt->Value() != current.StartNumber)
    StartAtUpDnEdt->SetValue(std::clamp(current.StartNumber, 1, MaxNoteStart));
  NumberingCmbBx->clear();
  NumberingCmbBx->addItem(QStringLiteral("Continuous"), int32_t(NoteRestart::Continuous));
  NumberingCmbBx->addItem(QStringLiteral("Restart each section"), int32_t(NoteRestart::EachSection));
  // Endnotes have no restart by page. Stored endnote options with EachPage would show as
  // Continuous, the first item.
  if (!endnotes) NumberingCmbBx->addItem(QStringLiteral("Restart each page"), int32_t(NoteRestart::EachPage));
  SelectData(NumberingCmbBx, current.Restart);
  FFilling = false;
}

// Values go through Current() while FData.Kind still names the set on display; Kind is updated
// after that. When a radio button is the sender no option is written, and FillControls loads the
// other kind's set.
void TFootnoteForm::ControlChange(QObject* sender) {
  if (FFilling) return;
  if (sender == FootLocatCmbBx) FData.Footnotes.Position = uint8_t(FootLocatCmbBx->currentData().toInt());
  if (sender == EndLocatCmbBx) FData.Endnotes.Position = uint8_t(EndLocatCmbBx->currentData().toInt());
  if (sender == NumFmtCmbBx) Current().NumberFormat = NumFmtCmbBx->currentData().toInt();
  // Leaving early also skips FillControls, which would put the stored number over the unfinished
  // text.
  if (sender == StartAtUpDnEdt) {
    // A text that is no number yet waits for the user to finish it.
    if (StartAtUpDnEdt->Empty() || !StartAtUpDnEdt->IsValid()) return;
    Current().StartNumber = StartAtUpDnEdt->Value();
  }
  if (sender == NumberingCmbBx && NumberingCmbBx->currentIndex() >= 0)
    Current().Restart = uint8_t(NumberingCmbBx->currentData().toInt());
  FData.Kind = FootRadBtn->isChecked() ? 1 : 2;
  // Typing turns a symbol back into plain text: the dialog's font returns, and ClosingData will
  // take the text and clear MarkFont.
  if (sender == CustomMarkEdtW) {
    CustomMarkEdtW->setFont(font());
    FMarkIsSymbol = false;
  }
  FillControls();
}

void TFootnoteForm::SymbolClick() {
  const TFootnoteDialogServices& services = FootnoteDialogServices();
  if (!services.PickSymbol || !OptionsExist()) return;
  TInternalOptions& options = Options().Internal;
  // Set before the picker opens, so the language stays set even if no symbol is chosen.
  if (options.Ftn_CustomMarkLang == 0) options.Ftn_CustomMarkLang = GetUserDefaultLangId();
  // The picker works on local copies; the remembered symbol and the edit change only after a
  // choice was made.
  std::string font = options.Ftn_CustomMarkFont;
  int32_t code = options.Ftn_CustMarkSymb;
  if (!services.PickSymbol(font, code)) return;
  options.Ftn_CustomMarkFont = font;
  options.Ftn_CustMarkSymb = code;
  FSymbolCode = code;
  FMarkIsSymbol = true;
  CustomMarkEdtW->setFont(QFont(QString::fromStdString(font)));
  CustomMarkEdtW->setText(QString(QChar(char16_t(code))));
}

// The mark format is edited in place inside FData, so it reaches the caller only when this dialog
// closes with Insert or Apply.
void TFootnoteForm::FontClick() {
  TCharFormat& mark = FData.Kind == 2 ? FData.EndnoteMark : FData.FootnoteMark;
  FontPreviewText() = StartAtUpDnEdt->text().toStdU16String();
  // The preview text is shared beyond this form. The destructor clears it on every way out of the
  // method, an exception included.
  struct TClearPreview {
    ~TClearPreview() { FontPreviewText().clear(); }
  } clear;
  ExecuteFontFormatDialog(mark, MarkFontFlags, MarkFontHelpTopic, this);
}

// A conversion changes the document at once and closing does not take it back, hence the new
// caption of the Cancel button. The Convert button is then set again from the notes now present.
void TFootnoteForm::ConvertClick() {
  if (!FDoc || !ExecuteConvertNotesDialog(*FDoc, this)) return;
  if (TDlgButton* cancel = DlgButtons().Button(DlgButtonKind::Cancel)) cancel->setText(QStringLiteral("Close"));
  ConvertBtn->setEnabled(HasNotes(*FDoc, Story::Footnotes) || HasNotes(*FDoc, Story::Endnotes));
}

bool TFootnoteForm::Close(int32_t result) {
  if (!StartAtUpDnEdt->IsValid() || StartAtUpDnEdt->Empty()) {
    StartAtUpDnEdt->ShowInvalidMessage();
    return false;
  }
  // Stores what the box shows, which can differ from FData: a start number of 0 is displayed as 1
  // without any change being reported, and becomes 1 here.
  Current().StartNumber = StartAtUpDnEdt->Value();
  FResult = result;
  return true;
}

void TFootnoteForm::DlgButtonClick(QObject* sender) {
  const auto* button = qobject_cast<TDlgButton*>(sender);
  // Cancel leaves before Close, so an invalid start number does not hold it up, and FResult stays
  // Cancelled.
  if (button && button->Kind() == DlgButtonKind::Cancel) return;
  int32_t result = NoteDialogResult::Insert;
  if (button && button->Kind() == DlgButtonKind::Apply) result = NoteDialogResult::Apply;
  if (!button) {
    // A double click on a kind inserts, while inserting is possible.
    TDlgButton* insert = DlgButtons().Button(DlgButtonKind::Ok);
    if (!insert || !insert->isEnabled()) {
      SetModalResult(0);
      return;
    }
  }
  // When the number is refused, modal result 0 replaces a closing one and the user can correct the
  // entry.
  if (!Close(result)) {
    SetModalResult(0);
    return;
  }
  // Insert and Apply share this modal result; FResult tells them apart.
  SetModalResult(ClosedWithOk);
}

TNoteDialogData TFootnoteForm::ClosingData() const {
  TNoteDialogData data = FData;
  data.Kind = FootRadBtn->isChecked() ? 1 : 2;
  // In section mode the list is empty, so this gives WholeDocument, which ExecuteFootnoteDialog
  // then replaces with the caller's own scope.
  data.Scope = ApplyCmbBx->currentIndex() >= 0 ? ApplyCmbBx->currentData().toInt() : ApplyToScope::WholeDocument;
  // A symbol is written from its code and the font of the edit. Plain text leaves MarkLanguage as
  // it came in.
  if (FMarkIsSymbol && FSymbolCode != 0) {
    data.Mark = std::u16string(1, char16_t(FSymbolCode));
    data.MarkFont = CustomMarkEdtW->font().family().toStdString();
    data.MarkLanguage = OptionsExist() ? Options().Internal.Ftn_CustomMarkLang : 0;
  } else {
    data.Mark = CustomMarkEdtW->text().toStdU16String();
    data.MarkFont.clear();
  }
  return data;
}

int32_t ExecuteFootnoteDialog(TDoc* doc, TNoteDialogData& data, bool optionsOnly, bool sectionMode, QWidget* parent) {
  TFootnoteForm form(doc, data, optionsOnly, sectionMode, parent);
  form.exec();
  if (form.ModalResult() != ClosedWithOk || form.Result() == NoteDialogResult::Cancelled) return NoteDialogResult::Cancelled;
  const TNoteDialogData closing = form.ClosingData();
  // Saved before the assignment overwrites it. Section mode gives it back and leaves the
  // remembered scope alone, since the user saw no scope list.
  const int32_t scope = data.Scope;
  data = closing;
  if (sectionMode) {
    data.Scope = scope;
  } else {
    RememberedScope() = closing.Scope;
  }
  return form.Result();
}

TConvertNotesForm::TConvertNotesForm(TDoc& doc, QWidget* parent) : TStdDlgForm(300, 140, parent) {
  setWindowTitle(QStringLiteral("Convert Notes"));
  FootToEndRadBtn = new QRadioButton(QStringLiteral("Convert all &footnotes to endnotes"), this);
  EndToFootRadBtn = new QRadioButton(QStringLiteral("Convert all &endnotes to footnotes"), this);
  SwapRadBtn = new QRadioButton(QStringLiteral("&Swap footnotes and endnotes"), this);
  // Each direction needs notes of its source kind and a swap needs both. With no notes at all the
  // second choice is checked but disabled, and OK is disabled too.
  const bool footnotes = HasNotes(doc, Story::Footnotes);
  const bool endnotes = HasNotes(doc, Story::Endnotes);
  FootToEndRadBtn->setEnabled(footnotes);
  EndToFootRadBtn->setEnabled(endnotes);
  SwapRadBtn->setEnabled(footnotes && endnotes);
  (footnotes ? FootToEndRadBtn : EndToFootRadBtn)->setChecked(true);
  auto* column = new QVBoxLayout;
  for (QRadioButton* choice : {FootToEndRadBtn, EndToFootRadBtn, SwapRadBtn}) {
    column->addWidget(choice);
    choice->installEventFilter(this);
  }
  LayOutStdDialog(*this, column);
  if (TDlgButton* ok = DlgButtons().Button(DlgButtonKind::Ok)) ok->setEnabled(footnotes || endnotes);
}

bool TConvertNotesForm::eventFilter(QObject* watched, QEvent* event) {
  auto* choice = qobject_cast<QRadioButton*>(watched);
  if (event->type() == QEvent::MouseButtonDblClick && choice && choice->isEnabled() &&
      (choice == FootToEndRadBtn || choice == EndToFootRadBtn || choice == SwapRadBtn)) {
    // Checked before closing, because Choice reads the radio buttons afterwards.
    choice->setChecked(true);
    DlgButtonClick(choice);
    return true;
  }
  return TStdDlgForm::eventFilter(watched, event);
}

int32_t TConvertNotesForm::Choice() const {
  if (SwapRadBtn->isChecked()) return 2;
  return EndToFootRadBtn->isChecked() ? 1 : 0;
}

// Choice 0 takes the footnotes, 1 the endnotes and 2 both, with all footnotes ahead of all
// endnotes.
std::vector<TField*> NotesToConvert(TDoc& doc, int32_t choice) {
  std::vector<TField*> notes;
  if (choice != 1) ListStoryNotes(doc, notes, Story::Footnotes);
  if (choice != 0) {
    std::vector<TField*> endnotes;
    ListStoryNotes(doc, endnotes, Story::Endnotes);
    notes.insert(notes.end(), endnotes.begin(), endnotes.end());
  }
  return notes;
}

// Answers false when the dialog was cancelled or the choice found no notes, and the document is
// then unchanged. The operation receives the address of the local list, which lives until the call
// returns.
bool ExecuteConvertNotesDialog(TDoc& doc, QWidget* parent) {
  TConvertNotesForm form(doc, parent);
  if (form.exec() != 1) return false;
  std::vector<TField*> notes = NotesToConvert(doc, form.Choice());
  if (notes.empty()) return false;
  doc.PerformOperation(otConvertNotes, {&notes});
  return true;
}

}  // namespace tessarin
