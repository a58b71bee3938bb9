/*
 * Runs the form that edits one TStyle in place. Its handlers write each change into the caller's
 * working copy at once and, except for the next style, call SetDataToControls so the controls and
 * the description show the copy again. FHandlersActive holds the handlers off while code fills the
 * controls. Validate checks the name and then the hot key. ExecuteEditStyleDialog wraps the form
 * and backs up the document's lists first, because the List dialog is handed the document itself
 * and not a copy.
 */
#include "ui/dialogs/styles/EditStyleForm.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "controls/TDlgButtons.h"
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "foundation/TTabManager.h"
#include "foundation/UndefValue.h"
#include "foundation/CodePages.h"
#include "foundation/Utf8.h"
#include "foundation/StyleNames.h"
#include "platform/qt/QtVirtualKeys.h"
#include "ui/commands/HotKeyChords.h"
#include "ui/dialogs/DialogLayout.h"
#include "ui/dialogs/TDlgFormManager.h"
#include "ui/dialogs/format/FontFormatForm.h"
#include "ui/dialogs/format/ParFormatForm.h"
#include "ui/dialogs/format/TabsDialog.h"
#include "ui/dialogs/styles/StyleSheetEditing.h"

namespace tessarin {

namespace {

constexpr int32_t EditStyleHelp = 13000;
constexpr int32_t StyleFontHelp = 14000;
constexpr int32_t StyleParagraphHelp = 15000;


// The display names of the sheet's styles in name order, each with its index.
std::vector<std::pair<std::string, int32_t>> SortedNames(const TStyleList& sheet) {
  std::vector<std::pair<std::string, int32_t>> names = sheet.GetDisplayNames();
  // The sort is stable, so names that differ only in case keep the order GetDisplayNames gave
  // them.
  std::stable_sort(names.begin(), names.end(), [](const auto& a, const auto& b) {
    return QString::compare(StyleNameText(a.first), StyleNameText(b.first), Qt::CaseInsensitive) < 0;
  });
  return names;
}

}  // namespace

THotKeyBox::THotKeyBox(QWidget* parent) : QLineEdit(parent) {
  setReadOnly(true);
  SetChord(0);
}

// Chord 0 means no hot key. OnExit is not called from here, so setting the box from code never
// writes back into the style.
void THotKeyBox::SetChord(int32_t chord) {
  FChord = chord;
  setText(chord == 0 ? QStringLiteral("None") : StyleNameText(HotKeyToText(THotKeyChord(chord))));
}

void THotKeyBox::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const Qt::KeyboardModifiers mods = event->modifiers();
  const bool plain = (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)) == 0;
  // Tab with any modifier, and Escape or Enter without one, are left unaccepted so that the dialog
  // can move the focus or close. With a modifier, Escape and Enter can be part of a chord.
  if (key == Qt::Key_Tab || key == Qt::Key_Backtab || ((key == Qt::Key_Escape || key == Qt::Key_Return ||
                                                        key == Qt::Key_Enter) && plain)) {
    QLineEdit::keyPressEvent(event);
    event->ignore();
    return;
  }
  if ((key == Qt::Key_Backspace || key == Qt::Key_Delete) && plain) {
    SetChord(0);
    return;
  }
  // A modifier pressed on its own is no chord yet; the box waits for the key that goes with it.
  if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
      key == Qt::Key_AltGr)
    return;
  const uint8_t virtualKey = VirtualKeyOfQtKey(key, (mods & Qt::KeypadModifier) != 0);
  // A key without a virtual key code leaves the current chord as it was.
  if (virtualKey == 0) return;
  // The bits add up: Ctrl+Shift gives 4 | 1 = 5.
  uint32_t modifiers = 0;
  if (mods & Qt::ShiftModifier) modifiers |= 1;
  if (mods & Qt::AltModifier) modifiers |= 2;
  if (mods & Qt::ControlModifier) modifiers |= 4;
  SetChord(int32_t(MakeChord(modifiers, virtualKey)));
}

void THotKeyBox::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (OnExit) OnExit();
}

// One instance serves the whole program. ListDialog has to be set before a form is built, since
// the constructor decides then whether the List button is enabled.
TEditStyleServices& EditStyleServices() {
  static TEditStyleServices services;
  return services;
}

// The style must belong to a sheet, because Owner() is dereferenced without a test, and it must
// outlive the form, which keeps a reference to it.
TEditStyleForm::TEditStyleForm(TStyle& style, int32_t styleIndex, uint8_t flags, QWidget* parent)
    : TStdDlgForm(324, 373, parent), FStyle(style), FStyleIndex(styleIndex), FSavedHotKey(style.HotKey) {
  setObjectName(QStringLiteral("EditStyleForm"));
  setWindowTitle((flags & EditStyleFlag::New) ? QStringLiteral("New Style") : QStringLiteral("Edit Style"));
  SetHelpId(EditStyleHelp);
  const TStyleList& sheet = *style.Owner();
  sheet.GetDerivedStyles(styleIndex, FDerived, true);

  StyleNameEdt = new QLineEdit(this);
  // One character more than the limit can be typed, so an overlong name reaches the check in
  // Validate instead of being cut off silently.
  StyleNameEdt->setMaxLength(MaxStyleNameLength + 1);
  // The name of a built-in style is locked unless the caller passes NameEditable, as the style
  // list does when its own check stops at a style.
  StyleNameEdt->setEnabled(style.BuiltInId == -1 || (flags & EditStyleFlag::NameEditable));
  BasedOnCmbBx = new QComboBox(this);
  BasedOnCmbBx->addItem(QStringLiteral("(None)"), -1);
  for (const auto& [name, index] : SortedNames(sheet))
    if (index != styleIndex) BasedOnCmbBx->addItem(StyleNameText(name), index);
  // Style 0 cannot be given another base here.
  BasedOnCmbBx->setEnabled(styleIndex != 0);
  NextStyleCmbBx = new QComboBox(this);
  HotKey = new THotKeyBox(this);
  auto* formatBox = new QGroupBox(QStringLiteral("Format"), this);
  FntFmtBtn = new QPushButton(QStringLiteral("&Font..."), formatBox);
  ParFmtBtn = new QPushButton(QStringLiteral("&Paragraph..."), formatBox);
  TabsBtn = new QPushButton(QStringLiteral("&Tabs..."), formatBox);
  ListBtn = new QPushButton(QStringLiteral("&List..."), formatBox);
  ListBtn->setEnabled(static_cast<bool>(EditStyleServices().ListDialog) && sheet.Doc() != nullptr);
  // Paragraph needs the document's page measures and Tabs its default tab width, so both are off
  // for a sheet without a document.
  ParFmtBtn->setEnabled(sheet.Doc() != nullptr);
  TabsBtn->setEnabled(sheet.Doc() != nullptr);
  auto* formatLayout = new QGridLayout(formatBox);
  int32_t column = 0;
  for (QPushButton* button : {FntFmtBtn, ParFmtBtn, TabsBtn, ListBtn}) {
    // Without this, a format button that has the focus would take Enter away from the dialog's
    // default button.
    button->setAutoDefault(false);
    // Two buttons to a row: number 2, Tabs, lands in row 1, column 0.
    formatLayout->addWidget(button, column / 2, column % 2);
    ++column;
  }
  auto* descBox = new QGroupBox(QStringLiteral("Description"), this);
  DescStrLbl = new QLabel(descBox);
  DescStrLbl->setWordWrap(true);
  DescStrLbl->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  DescStrLbl->setMinimumHeight(60);
  auto* descLayout = new QVBoxLayout(descBox);
  descLayout->addWidget(DescStrLbl);

  auto* grid = new QGridLayout;
  grid->addWidget(BuddyLabel(u"&Name:", StyleNameEdt, this), 0, 0);
  grid->addWidget(StyleNameEdt, 0, 1);
  grid->addWidget(BuddyLabel(u"&Based on style:", BasedOnCmbBx, this), 1, 0);
  grid->addWidget(BasedOnCmbBx, 1, 1);
  grid->addWidget(BuddyLabel(u"Ne&xt paragraph style:", NextStyleCmbBx, this), 2, 0);
  grid->addWidget(NextStyleCmbBx, 2, 1);
  grid->addWidget(BuddyLabel(u"&Hot key:", HotKey, this), 3, 0);
  grid->addWidget(HotKey, 3, 1);
  grid->addWidget(formatBox, 4, 0, 1, 2);
  grid->addWidget(descBox, 5, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(5, 1);
  LayOutStdDialog(*this, grid);

  // The next-style entries must exist before SetDataToControls looks one up by its data. The
  // signals are connected after both.
  FillNextStyleBox();
  SetDataToControls();
  connect(StyleNameEdt, &QLineEdit::textEdited, this, [this] { StyleNameEdtChange(); });
  connect(BasedOnCmbBx, &QComboBox::activated, this, [this] { BasedOnCmbBxChange(); });
  connect(NextStyleCmbBx, &QComboBox::activated, this, [this] { NextStyleCmbBxChange(); });
  HotKey->OnExit = [this] { HotKeyExit(); };
  connect(FntFmtBtn, &QPushButton::clicked, this, [this] { FntFmtBtnClick(); });
  connect(ParFmtBtn, &QPushButton::clicked, this, [this] { ParFmtBtnClick(); });
  connect(TabsBtn, &QPushButton::clicked, this, [this] { TabsBtnClick(); });
  connect(ListBtn, &QPushButton::clicked, this, [this] { ListBtnClick(); });
  (StyleNameEdt->isEnabled() ? static_cast<QWidget*>(StyleNameEdt) : BasedOnCmbBx)->setFocus();
}

// Entries are found by style index, not by position, as the boxes are sorted by name. An index
// without an entry gives -1, which leaves the box with no selection.
void TEditStyleForm::SelectData(QComboBox* box, int32_t value) {
  const int found = box->findData(value);
  box->setCurrentIndex(found);
}

void TEditStyleForm::FillNextStyleBox() {
  const bool was = FHandlersActive;
  // The earlier state is put back at the end rather than set to true, so a call from the
  // constructor leaves the handlers off.
  FHandlersActive = false;
  NextStyleCmbBx->clear();
  std::vector<std::pair<std::string, int32_t>> names = FStyle.Owner()->GetDisplayNames();
  // A style whose index lies past the sheet's names still gets an entry, so it can be chosen as
  // its own successor.
  if (FStyleIndex >= int32_t(names.size())) names.emplace_back(FStyle.DisplayName, FStyleIndex);
  // The sheet still holds the stored name; the entry shows the one in the working copy.
  for (auto& [name, index] : names)
    if (index == FStyleIndex) name = FStyle.DisplayName;
  std::stable_sort(names.begin(), names.end(), [](const auto& a, const auto& b) {
    return QString::compare(StyleNameText(a.first), StyleNameText(b.first), Qt::CaseInsensitive) < 0;
  });
  for (const auto& [name, index] : names) NextStyleCmbBx->addItem(StyleNameText(name), index);
  FHandlersActive = was;
}

void TEditStyleForm::SetDataToControls() {
  FHandlersActive = false;
  // Text that already matches is not set again, because setText would move the cursor to the end
  // while the user types in the middle of the name.
  if (StyleNameEdt->text() != StyleNameText(FStyle.DisplayName)) StyleNameEdt->setText(StyleNameText(FStyle.DisplayName));
  SelectData(BasedOnCmbBx, FStyle.BaseIndex);
  // A negative next index is shown as the style itself.
  SelectData(NextStyleCmbBx, FStyle.NextIndex < 0 ? FStyleIndex : FStyle.NextIndex);
  HotKey->SetChord(FStyle.HotKey);
  QString description;
  try {
    description = StyleDescriptionText(FStyle.GetDescription(true));
  } catch (const std::exception&) {
    description.clear();  // no hot-key texts: the description stays empty rather than fail
  }
  DescStrLbl->setText(description);
  FHandlersActive = true;
}

void TEditStyleForm::StyleNameEdtChange() {
  if (!FHandlersActive) return;
  FStyle.Name = FStyle.DisplayName = StyleNameFromWide(StyleNameEdt->text().toStdU16String());
  // The style's own entry follows the typing. It is renamed where it stands and the box is not
  // sorted again.
  const int entry = NextStyleCmbBx->findData(FStyleIndex);
  if (entry >= 0) NextStyleCmbBx->setItemText(entry, StyleNameEdt->text());
  SetDataToControls();
}

void TEditStyleForm::BasedOnCmbBxChange() {
  if (!FHandlersActive) return;
  const int32_t chosen = BasedOnCmbBx->currentData().toInt();
  // A style derived from this one would close a circle of bases. If A is the base of B, choosing B
  // as the base of A is refused, and the refresh below puts the box back to the old base. "(None)"
  // carries -1 and skips the test.
  if (chosen >= 0 && std::find(FDerived.begin(), FDerived.end(), chosen) != FDerived.end()) {
    const std::string chosenName = FStyle.Owner()->Style(chosen).DisplayName;
    const std::u16string own = StyleNameToWide(FStyle.DisplayName);
    AskStyleQuestion(u"Style \"" + StyleNameToWide(chosenName) + u"\" is derived from style \"" + own +
                         u"\" and cannot be specified as base style for style \"" + own + u"\".",
                     MsgKind::Information, MsgSet::Ok);
  } else {
    FStyle.BaseIndex = chosen;
  }
  SetDataToControls();
}

void TEditStyleForm::NextStyleCmbBxChange() {
  if (!FHandlersActive) return;
  FStyle.NextIndex = NextStyleCmbBx->currentData().toInt();
}

// Takes over the chord when the box loses the focus; whether it is acceptable is decided in
// Validate.
void TEditStyleForm::HotKeyExit() {
  if (!FHandlersActive) return;
  FStyle.HotKey = HotKey->Chord();
  SetDataToControls();
}

void TEditStyleForm::FntFmtBtnClick() {
  if (!ExecuteFontFormatDialog(FStyle.CharFormat, 1, StyleFontHelp, this)) return;
  // Any language picked up in the Font dialog is dropped again, so the style's character format
  // leaves it undefined.
  FStyle.CharFormat[CharValue::Language] = UndefValue;
  SetDataToControls();
}

void TEditStyleForm::ParFmtBtnClick() {
  TDoc* doc = FStyle.Owner()->Doc();
  if (!doc) return;
  const int32_t saved = FStyle.ParFormat[ParValue::Style];
  // The paragraph dialog sees the built-in id in the Style slot while it runs. The real value goes
  // back on OK and on Cancel alike, before the description is refreshed.
  FStyle.ParFormat[ParValue::Style] = FStyle.BuiltInId;
  const bool ok = ExecuteParFormatDialog(FStyle.ParFormat, doc->GetCaretPageParams(), FStyle.IsHeading() ? 3 : 1,
                                         StyleParagraphHelp, this);
  FStyle.ParFormat[ParValue::Style] = saved;
  if (ok) SetDataToControls();
}

void TEditStyleForm::TabsBtnClick() {
  TDoc* doc = FStyle.Owner()->Doc();
  if (!doc) return;
  const int32_t table = FStyle.ParFormat[ParValue::TabTable];
  // The Tabs dialog writes "no table" as -1 where the format uses UndefValue, so the value is
  // translated on the way in and again on the way out.
  TTabsDialogData data{doc->DefaultTabWidth(), table == UndefValue ? -1 : table, 0};
  if (!ExecuteTabsDialog(data, TabManager(), UndefValue, true, this)) return;
  FStyle.ParFormat[ParValue::TabTable] = data.TabTableIndex == -1 ? UndefValue : data.TabTableIndex;
  SetDataToControls();
}

int32_t TEditStyleForm::StartListLevel(const TStyle& style) {
  const int32_t level = style.ParFormat[ParValue::ListLevel];
  if (level != UndefValue) return level;
  // Built-in ids of headings count from 1 and list levels from 0, so id 3 starts at level 2.
  if (style.IsHeading()) return style.BuiltInId - 1;
  const int32_t outline = style.ParFormat[ParValue::OutlineLevel];
  // Only outline levels 0 to 8 can serve as a list level; 9 or an undefined one gives 0.
  return outline != UndefValue && outline >= 0 && outline <= 8 ? outline : 0;
}

void TEditStyleForm::ListBtnClick() {
  TDoc* doc = FStyle.Owner()->Doc();
  const TEditStyleServices& services = EditStyleServices();
  if (!doc || !services.ListDialog) return;
  // An undefined list is offered to the dialog as 0, no list. The format itself changes only on
  // OK.
  int32_t list = FStyle.ParFormat[ParValue::AutoList] == UndefValue ? 0 : FStyle.ParFormat[ParValue::AutoList];
  int32_t level = StartListLevel(FStyle);
  if (!services.ListDialog(*doc, FStyle, FStyleIndex, list, level)) return;
  if (list != 0) {
    FStyle.ParFormat[ParValue::AutoList] = list;
    FStyle.ParFormat[ParValue::ListLevel] = level;
  } else {
    // Choosing no list stores an explicit 0 rather than UndefValue, and the level is cleared
    // because it means nothing without a list.
    FStyle.ParFormat[ParValue::AutoList] = 0;
    FStyle.ParFormat[ParValue::ListLevel] = UndefValue;
  }
  SetDataToControls();
}

bool TEditStyleForm::Validate() {
  // Enter can press OK while the hot key box still has the focus, so HotKeyExit may not have run
  // and the chord is read here again.
  FStyle.HotKey = HotKey->Chord();
  const std::string name = StyleNameFromWide(StyleNameEdt->text().toStdU16String());
  const std::u16string nameError = StyleNameError(*FStyle.Owner(), FStyleIndex, name);
  if (!nameError.empty()) {
    AskStyleQuestion(nameError, MsgKind::Information, MsgSet::Ok);
    StyleNameEdt->setFocus();
    return false;
  }
  if (!AcceptStyleHotKey(*FStyle.Owner(), FStyleIndex, HotKey->Chord(), FStyle.DisplayName)) {
    // A refused chord falls back to the one the style had when the form opened, not to the last
    // one tried.
    FStyle.HotKey = FSavedHotKey;
    FHandlersActive = false;
    HotKey->SetChord(FSavedHotKey);
    FHandlersActive = true;
    HotKey->setFocus();
    return false;
  }
  FStyle.HotKey = HotKey->Chord();
  return true;
}

void TEditStyleForm::DlgButtonClick(QObject* sender) {
  ValidatedDlgButtonClick(*this, sender, [this] { return Validate(); });
}

// The style is written to while the form runs and is not put back on Cancel, so callers pass a
// copy and drop it when this returns false.
bool ExecuteEditStyleDialog(TStyle& style, int32_t styleIndex, uint8_t flags, QWidget* parent) {
  TDoc* doc = style.Owner()->Doc();
  std::vector<std::unique_ptr<TAutoList>> backups;
  // The backup has to be taken before the form can run the List dialog.
  if (doc) backups = BackUpDocLists(*doc);
  TEditStyleForm form(style, styleIndex, flags, parent);
  const bool ok = form.exec() == 1;
  if (!ok && doc) RestoreDocLists(*doc, backups);
  return ok;
}

}  // namespace tessarin
