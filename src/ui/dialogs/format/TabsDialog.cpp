/*
 * Edits the stops of one tab table in a working copy and passes the result to the tab manager only
 * when the dialog is accepted. TTabStopsEditor makes the changes on stops that pack position, kind
 * and leader into one integer. TEditTabsForm turns clicks into editor calls and then sets its
 * buttons from the selected row, while TEditTabStopForm asks for a single position. List rows
 * double as table indexes, so a change that adds, moves or removes a stop must be followed by
 * FillList and then UpdateControls.
 */
#include "ui/dialogs/format/TabsDialog.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "controls/MessageBoxes.h"
#include "controls/TDlgButtons.h"
#include "foundation/UndefValue.h"
#include "foundation/Units.h"
#include "foundation/Utf8.h"
#include "ui/dialogs/DialogLayout.h"
#include "ui/dialogs/LinkedEdit.h"
#include "ui/dialogs/TDlgFormManager.h"

namespace tessarin {

// AddClick puts MaxTabStops in place of the %d. The text must keep that marker, because the result
// of the search goes straight into replace, which throws when nothing was found.
const char16_t* const TooManyTabsText = u"The Number of Tab Positions in a Tab Table cannot exceed %d.";

namespace {

constexpr int32_t LargestTabPosition = 31680;

// The limits are kept in twips and converted here, so the permitted range is the same whichever
// unit the user works in.
void SetUpUnitEdit(TValidationEdit& edit) {
  edit.SetNrOfDigitsAfterSeparator(2);
  edit.SetTailString(Utf8ToWide(GetUnitSuffix()));
  edit.SetMin(TwipsToUnits(MinTabPosition));
  edit.SetMax(TwipsToUnits(LargestTabPosition));
}

}  // namespace

// Adds a stop with kind 0 and leader 0. If the position is already taken, the existing stop keeps
// its kind and leader and its index is returned; a full table is left unchanged.
int32_t TTabStopsEditor::Add(int32_t position) {
  const int32_t packed = PackTabStop(position, 0, 0);
  // Compares the position as unpacked from the packed stop, the same form in which the table is
  // searched afterwards.
  if (!FTable.HasTabAt(TabPosition(packed)) && !Full()) {
    FTable.AddTab(packed);
    FTable.Sort();
  }
  return FTable.IndexOfPosition(TabPosition(packed));
}

int32_t TTabStopsEditor::Modify(int32_t index, int32_t position) {
  const TTabStopInfo old = UnpackTabStop(FTable.Tab(index));
  const int32_t packed = PackTabStop(position, old.Kind, old.Leader);
  // Deleted before the duplicate test, or a stop moved to its own position would find itself. If
  // another stop is already at the target, that one stays and the moved one is gone: with stops at
  // 720 and 1440, moving the first to 1440 leaves a single stop. The index is not checked here;
  // ModifyClick does that.
  FTable.DeleteTab(old.Position);
  if (!FTable.HasTabAt(TabPosition(packed))) {
    FTable.AddTab(packed);
    FTable.Sort();
  }
  return FTable.IndexOfPosition(TabPosition(packed));
}

void TTabStopsEditor::Delete(int32_t index) {
  // A list without a current row gives -1, which is ignored here.
  if (index >= 0 && index < FTable.Count()) FTable.DeleteTab(TabPosition(FTable.Tab(index)));
}

void TTabStopsEditor::SetKindAndLeader(int32_t index, int32_t kind, int32_t leader) {
  if (index < 0 || index >= FTable.Count()) return;
  TTabStopInfo stop = UnpackTabStop(FTable.Tab(index));
  // Tests the old kind, before it is replaced. A bar shows no leader, so the leader passed in says
  // nothing about it and the stored one is kept: a stop with leader 1 turned into a bar and then
  // into a right tab still has leader 1.
  if (stop.Kind != int32_t(TTabKind::Bar)) stop.Leader = leader;
  stop.Kind = kind;
  // Replaced in place: the position, and so the order, stays.
  std::vector<int32_t> tabs = FTable.Tabs();
  // Works on a copied vector, because the table is cleared before the stops are added again in
  // their old order.
  tabs[size_t(index)] = PackTabStop(stop.Position, stop.Kind, stop.Leader);
  FTable.Clear();
  for (const int32_t tab : tabs) FTable.AddTab(tab);
}

TTabStopsEditor::TButtons TTabStopsEditor::Buttons(int32_t selected) const {
  TButtons buttons;
  const bool any = FTable.Count() > 0;
  buttons.AlignEnabled = any;
  buttons.ModifyDelete = any;
  // With stops but no valid row, the alignment and modify buttons are still enabled, while the
  // leader and checked fields keep their defaults.
  if (!any || selected < 0 || selected >= FTable.Count()) return buttons;
  const TTabStopInfo stop = UnpackTabStop(FTable.Tab(selected));
  const bool bar = stop.Kind == int32_t(TTabKind::Bar);
  buttons.LeaderEnabled = !bar;
  buttons.CheckedKind = stop.Kind;
  // A value of -1 makes UpdateControls leave the whole leader group unchecked.
  buttons.CheckedLeader = bar ? -1 : stop.Leader;
  return buttons;
}

TEditTabStopForm::TEditTabStopForm(int32_t position, QWidget* parent) : TStdDlgForm(240, 100, parent) {
  setWindowTitle(QStringLiteral("Tab position"));
  PositionEdt = new TUpDownEdit(this);
  SetUpUnitEdit(*PositionEdt);
  // Range checking is off only while the starting value, or the empty state, is put in; it is back
  // on before the user can type.
  PositionEdt->SetRangeCheck(false);
  if (position == UndefValue) PositionEdt->SetEmpty(true);
  else PositionEdt->SetValue(TwipsToUnits(TabPosition(position)));
  PositionEdt->SetRangeCheck(true);
  auto* content = new QHBoxLayout;
  content->addWidget(BuddyLabel(u"&Tab position:", PositionEdt, this));
  content->addWidget(UpDownCell(PositionEdt, this));
  LayOutStdDialog(*this, content);
  PositionEdt->setFocus();
}

void TEditTabStopForm::DlgButtonClick(QObject* sender) {
  ValidatedDlgButtonClick(*this, sender, [this] {
    if (PositionEdt->IsValid()) return true;
    PositionEdt->ShowInvalidMessage();
    return false;
  });
}

// Answers a packed stop rather than plain twips, which is why AddClick and ModifyClick take
// TabPosition of the result before selecting its row.
int32_t TEditTabStopForm::Position() const { return PackTabStop(UnitsToTwips(PositionEdt->Value()), 0, 0); }

bool ExecuteEditTabStopDialog(int32_t& position, QWidget* parent) {
  TEditTabStopForm form(position, parent);
  // Anything but 1 counts as cancelled, and the caller's position then stays as it was.
  if (form.exec() != 1) return false;
  position = form.Position();
  return true;
}

// A table index outside the manager's range, such as -1 for none, starts the editor with an empty
// table.
TEditTabsForm::TEditTabsForm(const TTabsDialogData& data, TTabManager& tabs, int32_t selectIndex, bool hideDefault,
                             QWidget* parent)
    : TStdDlgForm(420, 300, parent),
      FData(data),
      FTabs(tabs),
      FEditor(data.TabTableIndex >= 0 && data.TabTableIndex < tabs.TableCount() ? tabs.Table(data.TabTableIndex)
                                                                                 : TTabTable()),
      FHideDefault(hideDefault) {
  setWindowTitle(QStringLiteral("Tabs"));
  SetHelpId(TabsHelpTopic);
  // The question is a replaceable function, so the click handlers can run without opening the
  // modal dialog; they also test it for being empty.
  AskPosition = [this](int32_t& position) { return ExecuteEditTabStopDialog(position, this); };

  TabStopLstBx = new QListWidget(this);
  DefTabStopUpDnEdt = new TUpDownEdit(this);
  SetUpUnitEdit(*DefTabStopUpDnEdt);
  DefTabStopUpDnEdt->SetValue(TwipsToUnits(FData.DefaultTabWidth));
  DefTabStopLbl = BuddyLabel(u"Default tab &positions:", DefTabStopUpDnEdt, this);
  auto* alignment = new QGroupBox(QStringLiteral("Alignment"), this);
  auto* alignLayout = new QVBoxLayout(alignment);
  const char16_t* const alignCaptions[] = {u"&left", u"&center", u"&right", u"d&ecimal", u"&bar"};
  auto* alignGroup = new QButtonGroup(this);
  for (size_t i = 0; i < AlignRadBtns.size(); ++i) {
    AlignRadBtns[i] = new QRadioButton(Ui(alignCaptions[i]), alignment);
    alignGroup->addButton(AlignRadBtns[i]);
    alignLayout->addWidget(AlignRadBtns[i]);
    // The clicked signal comes from the user and not from setChecked, so refreshing the buttons
    // does not count as a choice.
    connect(AlignRadBtns[i], &QRadioButton::clicked, this, [this] { RadioClick(); });
  }
  auto* leader = new QGroupBox(QStringLiteral("Leader"), this);
  auto* leaderLayout = new QVBoxLayout(leader);
  const char16_t* const leaderCaptions[] = {u"&1 none", u"&2 ..........", u"&3 ----------", u"&4 _____"};
  auto* leaderGroup = new QButtonGroup(this);
  for (size_t i = 0; i < LeaderRadBtns.size(); ++i) {
    LeaderRadBtns[i] = new QRadioButton(Ui(leaderCaptions[i]), leader);
    leaderGroup->addButton(LeaderRadBtns[i]);
    leaderLayout->addWidget(LeaderRadBtns[i]);
    connect(LeaderRadBtns[i], &QRadioButton::clicked, this, [this] { RadioClick(); });
  }
  AddTabStopBtn = new QPushButton(QStringLiteral("&Add..."), this);
  EditTabStopBtn = new QPushButton(QStringLiteral("&Modify..."), this);
  DelTabStopBtn = new QPushButton(QStringLiteral("&Delete"), this);
  // Push buttons in a dialog are auto-default otherwise, and Enter would press one of these
  // instead of the dialog's default button.
  for (QPushButton* button : {AddTabStopBtn, EditTabStopBtn, DelTabStopBtn}) button->setAutoDefault(false);
  connect(AddTabStopBtn, &QPushButton::clicked, this, [this] { AddClick(); });
  connect(EditTabStopBtn, &QPushButton::clicked, this, [this] { ModifyClick(); });
  connect(DelTabStopBtn, &QPushButton::clicked, this, [this] { DeleteClick(); });
  connect(TabStopLstBx, &QListWidget::currentRowChanged, this, [this] { UpdateControls(); });
  connect(TabStopLstBx, &QListWidget::itemDoubleClicked, this, [this] { ModifyClick(); });

  auto* grid = new QGridLayout;
  grid->addWidget(BuddyLabel(u"&Tab positions:", TabStopLstBx, this), 0, 0);
  grid->addWidget(TabStopLstBx, 1, 0, 3, 1);
  grid->addWidget(DefTabStopLbl, 0, 1, 1, 2);
  grid->addWidget(UpDownCell(DefTabStopUpDnEdt, this), 1, 1, 1, 2, Qt::AlignTop);
  grid->addWidget(alignment, 2, 1);
  grid->addWidget(leader, 2, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(AddTabStopBtn);
  buttons->addWidget(EditTabStopBtn);
  buttons->addWidget(DelTabStopBtn);
  grid->addLayout(buttons, 4, 0, 1, 3);
  LayOutStdDialog(*this, grid);
  if (hideDefault) {
    DefTabStopLbl->hide();
    // Hides the edit's parent and not just the edit, so that whatever shares the cell with it
    // disappears too.
    DefTabStopUpDnEdt->parentWidget()->hide();
  }

  FillList(UndefValue);
  if (selectIndex != UndefValue && selectIndex >= 0 && selectIndex < TabStopLstBx->count())
    TabStopLstBx->setCurrentRow(selectIndex);
  // Called explicitly because FillList selects with signals blocked, and choosing the row that is
  // already current emits no signal.
  UpdateControls();
  TabStopLstBx->setFocus();
}

void TEditTabsForm::FillList(int32_t selectPosition) {
  const TTabTable& table = FEditor.Table();
  // Clearing and selecting would otherwise emit currentRowChanged and run UpdateControls while the
  // rows and the table do not match. The caller has to refresh the controls afterwards.
  TabStopLstBx->blockSignals(true);
  TabStopLstBx->clear();
  for (int32_t i = 0; i < table.Count(); ++i)
    TabStopLstBx->addItem(QString::fromStdU16String(DefTabStopUpDnEdt->FormatValue(TwipsToUnits(TabPosition(table.Tab(i))))));
  // UndefValue selects the first row, and so does a position that is not in the table. With an
  // empty table no row is selected.
  const int32_t at = selectPosition == UndefValue ? 0 : table.IndexOfPosition(selectPosition);
  if (table.Count() > 0) TabStopLstBx->setCurrentRow(at < 0 ? 0 : at);
  TabStopLstBx->blockSignals(false);
}

void TEditTabsForm::UpdateControls() {
  // While this is set RadioClick returns at once, so showing a stop's state cannot write it back
  // to the table.
  FUpdating = true;
  const TTabStopsEditor::TButtons state = FEditor.Buttons(TabStopLstBx->currentRow());
  const auto check = [](auto& buttons, int32_t checked) {
    // Unchecking one of an exclusive group needs the group's exclusivity off for a moment.
    for (QRadioButton* button : buttons) {
      auto* group = button->group();
      if (group) group->setExclusive(false);
      button->setChecked(false);
      if (group) group->setExclusive(true);
    }
    if (checked >= 0 && checked < int32_t(buttons.size())) buttons[size_t(checked)]->setChecked(true);
  };
  for (QRadioButton* button : AlignRadBtns) button->setEnabled(state.AlignEnabled);
  for (QRadioButton* button : LeaderRadBtns) button->setEnabled(state.LeaderEnabled);
  check(AlignRadBtns, state.CheckedKind);
  check(LeaderRadBtns, state.CheckedLeader);
  EditTabStopBtn->setEnabled(state.ModifyDelete);
  DelTabStopBtn->setEnabled(state.ModifyDelete);
  FUpdating = false;
}

void TEditTabsForm::RadioClick() {
  if (FUpdating) return;
  // The loops look only at the buttons before the last, so these starting values stand for the
  // last of each group. For a bar no leader is checked and 3 is passed, which SetKindAndLeader
  // ignores.
  int32_t kind = 4, leader = 3;
  for (int32_t i = 0; i < 4; ++i)
    if (AlignRadBtns[size_t(i)]->isChecked()) {
      kind = i;
      break;
    }
  for (int32_t i = 0; i < 3; ++i)
    if (LeaderRadBtns[size_t(i)]->isChecked()) {
      leader = i;
      break;
    }
  // The order of stops does not change, so the list needs no refill. The controls do, since
  // switching to or from a bar disables or enables the leaders.
  FEditor.SetKindAndLeader(TabStopLstBx->currentRow(), kind, leader);
  UpdateControls();
}

void TEditTabsForm::AddClick() {
  // Tested before asking, so the user does not enter a position that Add would then drop.
  if (FEditor.Full()) {
    std::u16string text = TooManyTabsText;
    text.replace(text.find(u"%d"), 2, Utf8ToWide(std::to_string(MaxTabStops)));
    ShowInformation(text);
    return;
  }
  int32_t position = UndefValue;
  if (AskPosition && AskPosition(position)) {
    FEditor.Add(position);
    // Selects the new stop, or the existing one when the position was already taken.
    FillList(TabPosition(position));
  }
  UpdateControls();
}

void TEditTabsForm::ModifyClick() {
  const int32_t row = TabStopLstBx->currentRow();
  if (row < 0 || row >= FEditor.Table().Count()) return;
  // The question starts from the stop's present position; kind and leader are not part of it and
  // are carried over by Modify.
  int32_t position = TabPosition(FEditor.Table().Tab(row));
  if (!AskPosition || !AskPosition(position)) return;
  FEditor.Modify(row, position);
  FillList(TabPosition(position));
  UpdateControls();
}

void TEditTabsForm::DeleteClick() {
  FEditor.Delete(TabStopLstBx->currentRow());
  // The deleted position can no longer be selected, so the selection returns to the first row.
  FillList(UndefValue);
  UpdateControls();
}

void TEditTabsForm::DlgButtonClick(QObject* sender) {
  ValidatedDlgButtonClick(*this, sender, [this] {
    // A hidden default width is neither checked nor stored, so the caller gets back the width it
    // passed in.
    if (!FHideDefault && !DefTabStopUpDnEdt->IsValid()) {
      DefTabStopUpDnEdt->ShowInvalidMessage();
      return false;
    }
    if (!FHideDefault) FData.DefaultTabWidth = UnitsToTwips(DefTabStopUpDnEdt->Value());
    // The manager is asked for the edited table's index only after validation has passed, so
    // cancelling does not reach it.
    FData.TabTableIndex = FTabs.GetTableIndex(FEditor.Table());
    return true;
  });
}

bool ExecuteTabsDialog(TTabsDialogData& data, TTabManager& tabs, int32_t selectIndex, bool hideDefault, QWidget* parent) {
  TEditTabsForm form(data, tabs, selectIndex, hideDefault, parent);
  if (form.exec() != 1) return false;
  // Copied back only on acceptance; a cancelled dialog leaves the caller's data untouched.
  data = form.Data();
  return true;
}

}  // namespace tessarin
