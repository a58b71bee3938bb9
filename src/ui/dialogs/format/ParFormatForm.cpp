/*
 * Edits a paragraph format through two tabs of controls and hands it back only when OK accepts it.
 * FFormat is the one copy being edited: FManager has GetDataFromControls read the controls into it
 * and SetDataToControls show it again, and the buttons work on the same copy. Lengths are kept in
 * twips and converted at the edits to display units or hundredths of a point. UndefValue marks a
 * value left open, shown as an empty edit or a blank list. FManager.Active is false while the code
 * itself writes to the controls, so that its own changes are not taken for input.
 */
#include "ui/dialogs/format/ParFormatForm.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

#include "foundation/UndefValue.h"
#include "foundation/Units.h"
#include "foundation/Utf8.h"
#include "ui/dialogs/DialogLayout.h"
#include "ui/dialogs/LinkedEdit.h"

namespace tessarin {

namespace {

// Follows the levels 0 to 8 as item data, although Body text is the first item of the list. The
// outline list is therefore read and set by data, not by position.
constexpr int32_t BodyTextLevel = 9;
// Line-spacing modes of the amount edit.
constexpr int32_t PointsMode = 0;
constexpr int32_t LinesMode = 1;

// Values the Paste button never takes over: which style, outline level, list and table the
// paragraphs belong to.
constexpr int32_t KeptOnPaste[] = {ParValue::Style, ParValue::OutlineLevel, ParValue::AutoList, ParValue::ListLevel,
                                   ParValue::Table};

bool Set(int32_t value) { return value != UndefValue; }

// An undefined value blanks the list, and so does a value no item carries, because findData then
// answers -1.
void SelectData(QComboBox& box, int32_t value) { box.setCurrentIndex(Set(value) ? box.findData(value) : -1); }

}  // namespace

TParDialogServices& ParDialogServices() {
  static TParDialogServices services;
  return services;
}

TParFormatForm::TParFormatForm(const TParFormat& format, const TPageParams& page, uint8_t flags, int32_t helpId,
                               QWidget* parent)
    : TStdDlgForm(500, 400, parent), FFormat(format), FPage(page), FFlags(flags) {
  setWindowTitle(QStringLiteral("Paragraph Format"));
  SetHelpId(helpId);
  BuildControls();
  // Both handlers and the registered edits have to be in place before Fill, which shows the format
  // for the first time.
  FManager.OnGetDataFromControls = [this](QObject* sender) { GetDataFromControls(sender); };
  FManager.OnSetDataToControls = [this](QObject*) { SetDataToControls(); };
  TUpDownEdit* const edits[] = {LIUpDnEdt, RIUpDnEdt, FIUpDnEdt, SpaceBeforeUpDnEdt, SpaceAfterUpDnEdt,
                                LineSpacingValUpDnEdt};
  for (TUpDownEdit* edit : edits) FManager.RegisterEdit(edit);
  // A stored value outside the limits is still shown, and then reported at OK.
  for (TUpDownEdit* edit : edits) edit->SetRangeCheck(false);
  FManager.Fill();
  for (TUpDownEdit* edit : edits) edit->SetRangeCheck(true);
}

void TParFormatForm::BuildControls() {
  Pages = new QTabWidget(this);
  auto* indents = new QWidget;
  AlignCmbBx = new QComboBox(indents);
  OutlineLvlCmbBx = new QComboBox(indents);
  LIUpDnEdt = new TUpDownEdit(indents);
  RIUpDnEdt = new TUpDownEdit(indents);
  FICmbBx = new QComboBox(indents);
  FIUpDnEdt = new TUpDownEdit(indents);
  SpaceBeforeUpDnEdt = new TUpDownEdit(indents);
  SpaceAfterUpDnEdt = new TUpDownEdit(indents);
  LineSpacingCmbBx = new QComboBox(indents);
  LineSpacingValUpDnEdt = new TUpDownEdit(indents);
  ContextSpaceChkBx = new TCheckBoxEx(Ui(u"Don't add space between paragraphs of the same st&yle"), indents);
  auto* breaks = new QWidget;
  KeepWithNextChkBx = new TCheckBoxEx(Ui(u"Keep with &next paragraph"), breaks);
  KeepIntactChkBx = new TCheckBoxEx(Ui(u"Keep lines &together"), breaks);
  PageBreakChkBx = new TCheckBoxEx(Ui(u"Page &break before"), breaks);
  WidowOrphanChkBx = new TCheckBoxEx(Ui(u"&Widow/Orphan control"), breaks);
  DontHyphChkBx = new TCheckBoxEx(Ui(u"Do not &hyphenate"), breaks);

  int32_t index = 0;
  // Item data equals the position here. For the first-line and spacing lists below, the order must
  // also match TFirstLineKind and TLineSpacingKind, since the index is cast straight to the kind.
  for (const char* name : {"Left", "Centered", "Right", "Justified"}) AlignCmbBx->addItem(QString::fromLatin1(name), index++);
  OutlineLvlCmbBx->addItem(QStringLiteral("Body text"), BodyTextLevel);
  for (int32_t level = 0; level < 9; ++level) OutlineLvlCmbBx->addItem(QStringLiteral("Level %1").arg(level + 1), level);
  index = 0;
  for (const char* name : {"(none)", "Indent", "Outdent"}) FICmbBx->addItem(QString::fromLatin1(name), index++);
  index = 0;
  for (const char* name : {"Single", "1.5 lines", "Double", "At least", "Exactly", "Multiple"})
    LineSpacingCmbBx->addItem(QString::fromLatin1(name), index++);

  // A negative text width counts as 0, which keeps the lower limit of the indents from rising
  // above the upper one.
  const int32_t width = TwipsToUnits(std::max(FPage.TextWidth, 0));
  const std::u16string unit = Utf8ToWide(GetUnitSuffix());
  for (TUpDownEdit* edit : {LIUpDnEdt, RIUpDnEdt, FIUpDnEdt}) {
    edit->SetNrOfDigitsAfterSeparator(2);
    edit->SetTailString(unit);
    // The first-line amount is a size without a sign; the Indent or Outdent item beside it gives
    // the direction. The left and right indents may be negative and reach into the margins.
    edit->SetMin(edit == FIUpDnEdt ? 0 : -width);
    edit->SetMax(width);
  }
  for (TUpDownEdit* edit : {SpaceBeforeUpDnEdt, SpaceAfterUpDnEdt}) {
    edit->SetNrOfDigitsAfterSeparator(2);
    edit->SetTailString(u" pt");
    // Values are hundredths of a point, so one step is 1 pt.
    edit->SetIncrement(100);
    // The automatic spacing value is the bottom of the range, so stepping down can reach it;
    // OnStep then replaces its number with the word Auto.
    edit->SetMin(TwipsToPt100(AutoSpacingTwips));
    edit->SetMax(std::max(TwipsToPt100(FPage.PageHeight), 0));
    edit->SetOnTextToValue(ParseAutoSpacing);
    edit->OnStep = [edit](QObject*) {
      if (edit->Value() == TwipsToPt100(AutoSpacingTwips)) edit->setText(QStringLiteral("Auto"));
    };
  }
  LineSpacingValUpDnEdt->SetNrOfDigitsAfterSeparator(2);
  SetLineSpacingMode(LinesMode);

  auto* grid = new QGridLayout(indents);
  grid->addWidget(BuddyLabel(u"&Alignment:", AlignCmbBx, indents), 0, 0);
  grid->addWidget(AlignCmbBx, 0, 1);
  grid->addWidget(BuddyLabel(u"&Outline level:", OutlineLvlCmbBx, indents), 0, 2);
  grid->addWidget(OutlineLvlCmbBx, 0, 3);
  grid->addWidget(new QLabel(QStringLiteral("Indentation"), indents), 1, 0, 1, 4);
  grid->addWidget(BuddyLabel(u"&Left:", LIUpDnEdt, indents), 2, 0);
  grid->addWidget(UpDownCell(LIUpDnEdt, indents), 2, 1);
  grid->addWidget(BuddyLabel(u"&First line:", FICmbBx, indents), 2, 2);
  grid->addWidget(FICmbBx, 2, 3);
  grid->addWidget(BuddyLabel(u"&Right:", RIUpDnEdt, indents), 3, 0);
  grid->addWidget(UpDownCell(RIUpDnEdt, indents), 3, 1);
  grid->addWidget(BuddyLabel(u"a&t:", FIUpDnEdt, indents), 3, 2);
  grid->addWidget(UpDownCell(FIUpDnEdt, indents), 3, 3);
  grid->addWidget(new QLabel(QStringLiteral("Spacing"), indents), 4, 0, 1, 4);
  grid->addWidget(BuddyLabel(u"&Before:", SpaceBeforeUpDnEdt, indents), 5, 0);
  grid->addWidget(UpDownCell(SpaceBeforeUpDnEdt, indents), 5, 1);
  grid->addWidget(BuddyLabel(u"Line &spacing:", LineSpacingCmbBx, indents), 5, 2);
  grid->addWidget(LineSpacingCmbBx, 5, 3);
  grid->addWidget(BuddyLabel(u"Aft&er:", SpaceAfterUpDnEdt, indents), 6, 0);
  grid->addWidget(UpDownCell(SpaceAfterUpDnEdt, indents), 6, 1);
  grid->addWidget(UpDownCell(LineSpacingValUpDnEdt, indents), 6, 3);
  grid->addWidget(ContextSpaceChkBx, 7, 0, 1, 4);
  grid->setRowStretch(8, 1);
  auto* column = new QVBoxLayout(breaks);
  for (QCheckBox* box : {KeepWithNextChkBx, KeepIntactChkBx, PageBreakChkBx, WidowOrphanChkBx, DontHyphChkBx})
    column->addWidget(box);
  column->addStretch(1);
  Pages->addTab(indents, QStringLiteral("  Indents && Intervals  "));
  Pages->addTab(breaks, QStringLiteral("  Line && Page Breaks  "));

  const struct {
    QCheckBox* Box;
    int32_t Index;
  } checks[] = {{ContextSpaceChkBx, ParValue::NoSpaceSameStyle}, {KeepWithNextChkBx, ParValue::KeepWithNext},
                {KeepIntactChkBx, ParValue::KeepTogether},       {PageBreakChkBx, ParValue::PageBreakBefore},
                {WidowOrphanChkBx, ParValue::WidowControl},      {DontHyphChkBx, ParValue::NoHyphenation}};
  for (const auto& check : checks) {
    // The third state is offered only where a value can be open. A box that starts with a definite
    // value in a format that is not mixed can only be switched on or off.
    check.Box->setTristate(Mixed() || FFormat[check.Index] == UndefValue);
    FManager.Watch(check.Box);
  }
  for (QComboBox* box : {AlignCmbBx, OutlineLvlCmbBx, FICmbBx, LineSpacingCmbBx}) FManager.Watch(box);
  for (TUpDownEdit* edit : {LIUpDnEdt, RIUpDnEdt, SpaceBeforeUpDnEdt, SpaceAfterUpDnEdt, LineSpacingValUpDnEdt})
    FManager.Watch(edit);
  // The first-line amount rewrites only its kind, so the left edge keeps what was typed.
  FIUpDnEdt->OnValueChanged = [this](QObject*) { FirstLineAmountChanged(); };
  if (Mixed()) {
    const struct {
      QWidget* Control;
      int32_t Index;
    } undefinable[] = {{AlignCmbBx, ParValue::Alignment},
                       {OutlineLvlCmbBx, ParValue::OutlineLevel},
                       {LIUpDnEdt, ParValue::LeftIndent},
                       {RIUpDnEdt, ParValue::RightIndent},
                       {FICmbBx, ParValue::FirstIndent},
                       {FIUpDnEdt, ParValue::FirstIndent},
                       {SpaceBeforeUpDnEdt, ParValue::SpaceBefore},
                       {SpaceAfterUpDnEdt, ParValue::SpaceAfter},
                       {LineSpacingCmbBx, ParValue::LineSpacingMultiple},
                       {LineSpacingValUpDnEdt, ParValue::LineSpacing}};
    // The index tells SetUndefined which value to clear. The first-line list and its amount share
    // one index, while the spacing list and its amount have one each, so clearing from the spacing
    // list has to take the amount along.
    for (const auto& control : undefinable)
      TDlgFormManager::AddUndefinedStateMenu(control.Control, control.Index, [this](int32_t i) { SetUndefined(i); });
  }

  const TParDialogServices& services = ParDialogServices();
  DefaultBtn = new QPushButton(QStringLiteral("&Default..."), this);
  TabsBtn = new QPushButton(QStringLiteral("Tabs..."), this);
  CopyBtn = new QPushButton(QStringLiteral("Copy"), this);
  PasteBtn = new QPushButton(QStringLiteral("Paste"), this);
  // Fixed for the life of the form, unlike Paste, whose state SetDataToControls works out at each
  // refresh.
  DefaultBtn->setEnabled(static_cast<bool>(services.ChangeDefaultTemplate));
  TabsBtn->setEnabled(static_cast<bool>(services.TabsDialog));
  CopyBtn->setEnabled(static_cast<bool>(services.CopyParFormat));
  connect(DefaultBtn, &QPushButton::clicked, this, [this] { DefaultClick(); });
  connect(TabsBtn, &QPushButton::clicked, this, [this] { TabsClick(); });
  connect(CopyBtn, &QPushButton::clicked, this, [this] { CopyClick(); });
  connect(PasteBtn, &QPushButton::clicked, this, [this] { PasteClick(); });
  // Keeps Enter from pressing one of these buttons when it has the focus.
  for (QPushButton* button : {DefaultBtn, TabsBtn, CopyBtn, PasteBtn}) button->setAutoDefault(false);
  auto* content = new QVBoxLayout;
  content->addWidget(Pages);
  LayOutStdDialog(*this, content, {DefaultBtn, TabsBtn, CopyBtn, PasteBtn});
  AlignCmbBx->setFocus();
}

TFirstLineKind TParFormatForm::ShownFirstKind() const {
  const int32_t index = FICmbBx->currentIndex();
  return index < 0 ? TFirstLineKind::Unset : TFirstLineKind(index);
}

TLineSpacingKind TParFormatForm::ShownSpacingKind() const {
  const int32_t index = LineSpacingCmbBx->currentIndex();
  return index < 0 ? TLineSpacingKind::Unset : TLineSpacingKind(index);
}

// Switches the limits and suffix of the amount edit between points and multiples of a line. It has
// to run before a value of the new mode is written, because the same number means different
// things: 150 is 1.50 pt in one mode and 1.5 lines in the other.
void TParFormatForm::SetLineSpacingMode(int32_t mode) {
  if (mode == FSpacingMode) return;
  FSpacingMode = mode;
  if (mode == PointsMode) {
    // One twip is the smallest amount, 5 hundredths of a point; it is also the least upper limit,
    // so a page height of 0 still leaves a valid range.
    LineSpacingValUpDnEdt->SetMin(TwipsToPt100(1));
    LineSpacingValUpDnEdt->SetMax(std::max(TwipsToPt100(FPage.PageHeight), TwipsToPt100(1)));
    LineSpacingValUpDnEdt->SetTailString(u" pt");
  } else {
    // Hundredths of a line: 0.10 to 20.00.
    LineSpacingValUpDnEdt->SetMin(10);
    LineSpacingValUpDnEdt->SetMax(2000);
    LineSpacingValUpDnEdt->SetTailString(u"");
  }
}

// Reads the controls into FFormat. Edits without a usable value leave their stored value alone,
// except that an emptied one in a mixed format makes it undefined. The sender matters only for the
// two kind lists, whose new choice is applied last, after the amounts have been read.
void TParFormatForm::GetDataFromControls(QObject* sender) {
  FManager.SkipInvalidEdits();
  TParFormat& f = FFormat;
  const bool mixed = Mixed();
  // Only empty text clears a value. Text that cannot be read keeps the previous value, and so does
  // an empty edit when the format is not mixed.
  const auto undefinedWhenEmpty = [&](const TValidationEdit* edit, int32_t index) {
    if (mixed && edit->text().isEmpty()) f[index] = UndefValue;
  };
  if (AlignCmbBx->currentIndex() >= 0) f[ParValue::Alignment] = AlignCmbBx->currentData().toInt();
  else if (mixed) f[ParValue::Alignment] = UndefValue;
  // A fixed outline level is never written from its list, which is also disabled, so the stored
  // level passes through unchanged.
  if ((FFlags & ParDlgFlag::FixedOutline) == 0) {
    if (OutlineLvlCmbBx->currentIndex() >= 0) f[ParValue::OutlineLevel] = OutlineLvlCmbBx->currentData().toInt();
    else if (mixed) f[ParValue::OutlineLevel] = UndefValue;
  }
  if (FManager.HasValue(FIUpDnEdt)) {
    const int32_t amount = UnitsToTwips(FIUpDnEdt->Value());
    // An amount of 500 twips is stored as -500 under Outdent and as 500 under the other kinds.
    // This comes before the left indent, whose stored value is worked out from the first-line
    // indent.
    f[ParValue::FirstIndent] = ShownFirstKind() == TFirstLineKind::Outdent ? -amount : amount;
  }
  if (FManager.HasValue(LIUpDnEdt)) f[ParValue::LeftIndent] = StoredLeftIndent(UnitsToTwips(LIUpDnEdt->Value()), f[ParValue::FirstIndent]);
  else undefinedWhenEmpty(LIUpDnEdt, ParValue::LeftIndent);
  if (FManager.HasValue(RIUpDnEdt)) f[ParValue::RightIndent] = UnitsToTwips(RIUpDnEdt->Value());
  else undefinedWhenEmpty(RIUpDnEdt, ParValue::RightIndent);
  if (FManager.HasValue(SpaceBeforeUpDnEdt)) f[ParValue::SpaceBefore] = SpacingTwips(SpaceBeforeUpDnEdt->Value());
  else undefinedWhenEmpty(SpaceBeforeUpDnEdt, ParValue::SpaceBefore);
  if (FManager.HasValue(SpaceAfterUpDnEdt)) f[ParValue::SpaceAfter] = SpacingTwips(SpaceAfterUpDnEdt->Value());
  else undefinedWhenEmpty(SpaceAfterUpDnEdt, ParValue::SpaceAfter);
  // Without a kind shown (mixed spacing) the edit is in multiples of a line, so that is what a
  // typed amount means.
  if (FManager.HasValue(LineSpacingValUpDnEdt))
    TypeLineSpacingAmount(f,
                          ShownSpacingKind() == TLineSpacingKind::Unset ? TLineSpacingKind::Multiple : ShownSpacingKind(),
                          LineSpacingValUpDnEdt->Value());
  f[ParValue::NoSpaceSameStyle] = CheckBoxValue(*ContextSpaceChkBx);
  f[ParValue::KeepWithNext] = CheckBoxValue(*KeepWithNextChkBx);
  f[ParValue::KeepTogether] = CheckBoxValue(*KeepIntactChkBx);
  f[ParValue::PageBreakBefore] = CheckBoxValue(*PageBreakChkBx);
  f[ParValue::WidowControl] = CheckBoxValue(*WidowOrphanChkBx);
  f[ParValue::NoHyphenation] = CheckBoxValue(*DontHyphChkBx);

  if (sender == LineSpacingCmbBx && ShownSpacingKind() != TLineSpacingKind::Unset) {
    // Runs after the typed amount was taken over, so the chosen kind has the last word on the
    // spacing. Unskip lets the next refresh rewrite the amount even if its text was invalid.
    ChooseLineSpacingKind(f, ShownSpacingKind());
    FManager.Unskip(LineSpacingValUpDnEdt);
  }
  if (sender == FICmbBx && ShownFirstKind() != TFirstLineKind::Unset) {
    // Here -1 stands for no amount, the same code FirstLineAmountChanged uses for an empty edit.
    const int32_t amount = FManager.HasValue(FIUpDnEdt) ? UnitsToTwips(FIUpDnEdt->Value()) : -1;
    ChooseFirstLineKind(f, ShownFirstKind(), amount);
    FManager.Unskip(FIUpDnEdt);
  }
}

// Takes over a typed first-line amount without the full read and refresh. Two codes lie below the
// real amounts, which start at 0: -1 is an empty edit and is passed on to TypeFirstLineAmount, -2
// is unreadable text and changes nothing. Active is off meanwhile because setting the kind list
// would otherwise count as a choice by the user.
void TParFormatForm::FirstLineAmountChanged() {
  if (!FManager.Active) return;
  FManager.Active = false;
  int32_t amount = -2;
  if (FIUpDnEdt->IsValid() && !FIUpDnEdt->text().isEmpty()) amount = UnitsToTwips(FIUpDnEdt->Value());
  else if (FIUpDnEdt->text().isEmpty()) amount = -1;
  if (amount != -2) {
    const TFirstLineKind kind = TypeFirstLineAmount(FFormat, ShownFirstKind(), amount);
    FICmbBx->setCurrentIndex(int32_t(kind));
    if (amount == -1) FIUpDnEdt->SetEmpty(true);
  }
  FManager.Active = true;
}

// Shows FFormat in all controls and brings the Paste button up to date. Active stays false from
// the first write to the last.
void TParFormatForm::SetDataToControls() {
  FManager.Active = false;
  const TParFormat& f = FFormat;
  const bool mixed = Mixed();
  // An edit being skipped keeps its text, so the user can correct what was typed. An undefined
  // value in a mixed format overrides this, since its edit has to become empty.
  const auto usable = [&](const QObject* edit, int32_t index) {
    return FManager.IsUsable(edit) || (mixed && !Set(f[index]));
  };
  SelectData(*AlignCmbBx, f[ParValue::Alignment]);
  OutlineLvlCmbBx->setEnabled((FFlags & ParDlgFlag::FixedOutline) == 0);
  SelectData(*OutlineLvlCmbBx, f[ParValue::OutlineLevel]);
  if (usable(LIUpDnEdt, ParValue::LeftIndent)) {
    // The left edge shown depends on the first-line indent as well, the reverse of the conversion
    // made when the edit is read.
    if (!Set(f[ParValue::LeftIndent])) LIUpDnEdt->SetEmpty(true);
    else LIUpDnEdt->SetValue(TwipsToUnits(ShownLeftIndent(f)));
  }
  FICmbBx->setCurrentIndex(int32_t(FirstLineKindOf(f[ParValue::FirstIndent])));
  if (usable(FIUpDnEdt, ParValue::FirstIndent)) {
    // No first-line indent shows as an empty amount and not as 0; the sign is dropped because the
    // kind list already shows it.
    if (Set(f[ParValue::FirstIndent]) && f[ParValue::FirstIndent] != 0)
      FIUpDnEdt->SetValue(TwipsToUnits(std::abs(f[ParValue::FirstIndent])));
    else
      FIUpDnEdt->SetEmpty(true);
  }
  if (usable(RIUpDnEdt, ParValue::RightIndent)) {
    if (!Set(f[ParValue::RightIndent])) RIUpDnEdt->SetEmpty(true);
    else RIUpDnEdt->SetValue(TwipsToUnits(f[ParValue::RightIndent]));
  }
  for (const auto& [edit, index] : {std::pair{SpaceBeforeUpDnEdt, int32_t(ParValue::SpaceBefore)},
                                    std::pair{SpaceAfterUpDnEdt, int32_t(ParValue::SpaceAfter)}}) {
    if (!usable(edit, index)) continue;
    if (!Set(f[index])) {
      edit->SetEmpty(true);
      continue;
    }
    // The number goes in first and the word then replaces its text; in the other order SetValue
    // would overwrite Auto.
    edit->SetValue(TwipsToPt100(f[index]));
    if (f[index] == AutoSpacingTwips) edit->setText(QStringLiteral("Auto"));
  }
  // Has to run before the list is changed below, because it is told whether Multiple is showing at
  // this moment.
  const TLineSpacingKind kind = LineSpacingKindOf(f, ShownSpacingKind() == TLineSpacingKind::Multiple);
  const bool amountUsable = usable(LineSpacingValUpDnEdt, ParValue::LineSpacing);
  if (kind == TLineSpacingKind::Unset) {
    LineSpacingCmbBx->setCurrentIndex(-1);
    // With no kind shown, the edit offers multiples of a line, which is how GetDataFromControls
    // reads an amount typed in that state.
    SetLineSpacingMode(LinesMode);
    if (amountUsable) LineSpacingValUpDnEdt->SetEmpty(true);
  } else {
    const bool points = kind == TLineSpacingKind::AtLeast || kind == TLineSpacingKind::Exactly;
    SetLineSpacingMode(points ? PointsMode : LinesMode);
    LineSpacingCmbBx->setCurrentIndex(int32_t(kind));
    // Single, 1.5 lines and Double say their amount by name, so the edit beside them stays empty.
    const bool named = kind == TLineSpacingKind::Single || kind == TLineSpacingKind::OneAndHalf ||
                       kind == TLineSpacingKind::Double;
    if (amountUsable) {
      if (named) LineSpacingValUpDnEdt->SetEmpty(true);
      else LineSpacingValUpDnEdt->SetValue(LineSpacingAmount(f));
    }
  }
  SetCheckBoxValue(*ContextSpaceChkBx, f[ParValue::NoSpaceSameStyle]);
  SetCheckBoxValue(*KeepWithNextChkBx, f[ParValue::KeepWithNext]);
  SetCheckBoxValue(*KeepIntactChkBx, f[ParValue::KeepTogether]);
  SetCheckBoxValue(*PageBreakChkBx, f[ParValue::PageBreakBefore]);
  SetCheckBoxValue(*WidowOrphanChkBx, f[ParValue::WidowControl]);
  SetCheckBoxValue(*DontHyphChkBx, f[ParValue::NoHyphenation]);
  const TParDialogServices& services = ParDialogServices();
  // Needs both a copied format and a way to fetch it, the same conditions PasteClick tests again.
  PasteBtn->setEnabled(services.ParFormatCopied && services.ParFormatCopied() && services.CopiedParFormat);
  FManager.Active = true;
}

// Makes one value undefined at the request of a control's menu and shows the result.
void TParFormatForm::SetUndefined(int32_t valueIndex) {
  // The kind of spacing cannot be open while an amount remains, so clearing the kind clears both
  // values.
  if (valueIndex == ParValue::LineSpacingMultiple) FFormat[ParValue::LineSpacing] = UndefValue;
  // An outdent is folded into the left indent before it is lost: a left indent of 1000 with a
  // first line of -500 becomes 500. The sum needs both values, as UndefValue is a marker and not a
  // length.
  if (valueIndex == ParValue::FirstIndent && ShownFirstKind() == TFirstLineKind::Outdent &&
      Set(FFormat[ParValue::LeftIndent]) && Set(FFormat[ParValue::FirstIndent]))
    FFormat[ParValue::LeftIndent] += FFormat[ParValue::FirstIndent];
  FFormat[valueIndex] = UndefValue;
  FManager.Fill();
}

// Hands on a copy in which the values listed in KeptOnPaste are undefined; FFormat itself keeps
// them. Invalid edits stop the copying. The Fill afterwards lets Paste become enabled now that
// there is something to paste.
void TParFormatForm::CopyClick() {
  TParDialogServices& services = ParDialogServices();
  if (!services.CopyParFormat || !FManager.ValidateAll()) return;
  TParFormat copied = FFormat;
  for (const int32_t index : KeptOnPaste) copied[index] = UndefValue;
  services.CopyParFormat(copied);
  FManager.Fill();
  if (services.PaletteRepaintNeeded) services.PaletteRepaintNeeded();
}

void TParFormatForm::PasteClick() {
  const TParDialogServices& services = ParDialogServices();
  if (!services.ParFormatCopied || !services.ParFormatCopied() || !services.CopiedParFormat) return;
  // The whole format is replaced first and the listed values are then put back, so the paragraphs
  // keep their own style, outline level, list and table.
  const TParFormat kept = FFormat;
  FFormat = services.CopiedParFormat();
  for (const int32_t index : KeptOnPaste) FFormat[index] = kept[index];
  FManager.RefreshEverything();
}

void TParFormatForm::DefaultClick() {
  const TParDialogServices& services = ParDialogServices();
  if (!services.ChangeDefaultTemplate || !FManager.ValidateAll()) return;
  TParFormat format = FFormat;
  // The style is left open, so the question is about the settings alone and not about which style
  // the paragraph has.
  format[ParValue::Style] = UndefValue;
  services.ChangeDefaultTemplate(u"Do you want the current paragraph settings to become the default paragraph settings?",
                                 format);
}

void TParFormatForm::TabsClick() {
  const TParDialogServices& services = ParDialogServices();
  if (!services.TabsDialog) return;
  // The tabs dialog gets -1 when no table is defined. It works on a local variable, so a refused
  // dialog leaves FFormat as it was.
  int32_t table = Set(FFormat[ParValue::TabTable]) ? FFormat[ParValue::TabTable] : -1;
  if (services.TabsDialog(table)) FFormat[ParValue::TabTable] = table;
}

void TParFormatForm::DlgButtonClick(QObject* sender) {
  // The edits are validated as the condition for accepting the dialog.
  ValidatedDlgButtonClick(*this, sender, [this] { return FManager.ValidateAll(); });
}

bool ExecuteParFormatDialog(TParFormat& format, const TPageParams& page, uint8_t flags, int32_t helpId, QWidget* parent) {
  TParFormatForm form(format, page, flags, helpId, parent);
  // Unless the form is accepted, the caller's format stays unchanged, including what Paste or Tabs
  // altered in the form's copy.
  if (form.exec() != 1) return false;
  format = form.Format();
  return true;
}

}  // namespace tessarin
