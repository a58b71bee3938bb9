/*
 * Runs a modeless window that edits the toolbar layouts while the real bars show the result. The
 * controls' signals end in ControlChange, which hands the new value to the TToolbarCustomizer and,
 * where other controls may depend on it, calls RefreshControls to reload them from the layout.
 * FReady is off while code sets controls, so that their signals are not taken for user input.
 * Clicks and rebuild requests from the bars are picked up by a timer in IdleUpdate. Finish settles
 * the layouts once, guarded by FFinished; the destructor does a smaller version if Finish has not
 * run.
 */
#include "ui/dialogs/customize/CustomizeToolbarsForm.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <climits>

#include "controls/TDlgButtons.h"
#include "controls/UiServices.h"
#include "ui/commands/CommandNumbers.h"
#include "ui/commands/HotKeyChords.h"
#include "ui/commands/HotKeyManager.h"
#include "ui/dialogs/DialogLayout.h"
#include "ui/dialogs/customize/BarColorPicker.h"
#include "ui/toolbars/CommandBar.h"

namespace tessarin {
namespace {

// A QPointer turns null when the form is deleted, so ShowCustomizeToolbars cannot raise a window
// that is gone.
QPointer<TCustomizeToolbarsForm> GForm;
constexpr int ToolbarRole = Qt::UserRole;

// A state other than Checked or Grayed is shown as unchecked.
Qt::CheckState QtCheck(int32_t state) {
  return state == ListCheck::Checked ? Qt::Checked : state == ListCheck::Grayed ? Qt::PartiallyChecked : Qt::Unchecked;
}

}  // namespace

TCustomizeToolbarsForm* CustomizeToolbarsForm() { return GForm; }

TCustomizeToolbarsForm::TCustomizeToolbarsForm(TCustomizeToolbarsHooks hooks, QWidget* parent)
    : TStdDlgForm(620, 497, parent), FHooks(std::move(hooks)) {
  setObjectName(QStringLiteral("CustomizeToolbarsForm"));
  setWindowTitle(QStringLiteral("Customize Toolbars"));
  // The user works on the bars of the main window while this one is open, so it stays on top and
  // is not modal.
  setWindowFlags((windowFlags() | Qt::WindowStaysOnTopHint) & ~Qt::WindowContextHelpButtonHint);
  SetHelpId(CustomizeToolbarsHelp);
  setModal(false);
  if (FHooks.HideToolWindows) FHooks.HideToolWindows();
  if (FHooks.MaximizeMainWindow) FHooks.MaximizeMainWindow();
  FCustomizer = std::make_unique<TToolbarCustomizer>(FHooks.Customizer);

  QFont bold = font();
  bold.setBold(true);
  BandBtn = new QRadioButton(QStringLiteral("Tool b&ands"), this);
  ClassicBtn = new QRadioButton(QStringLiteral("C&lassic toolbars"), this);
  BandBtn->setFont(bold);
  ClassicBtn->setFont(bold);
  EnabledListBox = new QListWidget(this);
  EnabledListBox->setMinimumSize(178, 100);
  CustomizeContextChkBx = new QCheckBox(QStringLiteral("customize conte&xt toolbars"), this);
  BtnSizeCmbBx = new QComboBox(this);
  BtnSizeCmbBx->addItems({QStringLiteral("Small"), QStringLiteral("Normal"), QStringLiteral("Large")});
  CompactChkBx = new QCheckBox(QStringLiteral("Compact button &spacing"), this);
  CatNamesChkBx = new QCheckBox(QStringLiteral("Toolbar &banners"), this);
  ExtHintsChkBx = new QCheckBox(QStringLiteral("Advanced &tooltips"), this);
  RowEdt = new QSpinBox(this);
  RowEdt->setRange(1, 5);
  RowLbl = BuddyLabel(u"Command &rows:", RowEdt, this);
  BrightnessTrackBar = new QSlider(Qt::Horizontal, this);
  BrightnessTrackBar->setRange(0, 4);
  BrightnessTrackBar->setPageStep(1);
  BrightnessTrackBar->setTickPosition(QSlider::TicksBelow);
  ColorCmbBx = new TGUIColorPalComboBox(this);
  // Asks for the layout at each call, so the picker follows whichever layout the customizer holds
  // at that moment.
  ColorCmbBx->Choice.Layout = [this] { return &FCustomizer->Layout(); };
  ColorCmbBx->Choice.Apply = [this] {
    if (FHooks.Customizer.ApplyToolbarChanges) FHooks.Customizer.ApplyToolbarChanges();
  };
  // The picker writes the colour and the Customized flag straight into the layout; this call lets
  // the window catch up, including the state of Restore Default.
  ColorCmbBx->Choice.Changed = [this] { ControlChange(ColorCmbBx); };
  InfoLbl2 = new QLabel(QStringLiteral("To resize the toolbar, grab && drag its red border.").replace(QStringLiteral("&&"), QStringLiteral("&")), this);
  InfoLbl3 = new QLabel(QStringLiteral("Use drag & drop to reorder icons on the toolbar."), this);
  InfoLbl4 = new QLabel(QStringLiteral("Drag icon off the toolbar to remove command from the toolbar."), this);
  InfoLbl5 = new QLabel(QStringLiteral("Use the list of available commands to grab and drag icons onto the toolbar."), this);
  CatCmbBx = new QComboBox(this);
  // Rows 7 to 9 are left out, so an item's index is not its category: category 10 sits at index 7.
  // The number is stored as item data and must be read from there.
  for (int32_t row = 0; row <= 28; ++row) {
    if (row >= 7 && row <= 9) continue;
    CatCmbBx->addItem(MessageQString(CommandCategoryName(row)), row);
  }
  CatLbl = BuddyLabel(u"Command &category:", CatCmbBx, this);
  CmdLbl = new QLabel(QStringLiteral("Available commands:"), this);
  DefBtn = new QPushButton(QStringLiteral("Restore &Default"), this);
  AvailableBar = new TCommandBar(this);
  AvailableBar->Edges = 15;
  AvailableBar->HintBeside = true;
  AvailableBar->setMinimumSize(402, 223);
  if (FHooks.ShowTooltipsOf) FHooks.ShowTooltipsOf(AvailableBar);

  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(QStringLiteral("Toolbar style:"), this));
  left->addWidget(BandBtn);
  left->addWidget(ClassicBtn);
  left->addWidget(BuddyLabel(u"&Enabled toolbars:", EnabledListBox, this));
  left->addWidget(EnabledListBox, 1);
  left->addWidget(CustomizeContextChkBx);
  auto* options = new QGroupBox(QStringLiteral("Options"), this);
  auto* grid = new QGridLayout(options);
  grid->addWidget(BuddyLabel(u"Button &size:", BtnSizeCmbBx, options), 0, 0);
  grid->addWidget(BtnSizeCmbBx, 0, 1);
  grid->addWidget(CompactChkBx, 1, 0, 1, 2);
  grid->addWidget(CatNamesChkBx, 2, 0, 1, 2);
  grid->addWidget(ExtHintsChkBx, 3, 0, 1, 2);
  grid->addWidget(RowLbl, 4, 0);
  grid->addWidget(RowEdt, 4, 1);
  grid->addWidget(BuddyLabel(u"Icon &brightness:", BrightnessTrackBar, options), 5, 0);
  grid->addWidget(BrightnessTrackBar, 5, 1);
  grid->addWidget(BuddyLabel(u"Back&ground color:", ColorCmbBx, options), 6, 0);
  grid->addWidget(ColorCmbBx, 6, 1);
  left->addWidget(options);
  auto* right = new QVBoxLayout;
  right->addWidget(new QLabel(QStringLiteral("Click actual toolbar (or enabled toolbar name on the left) to customize it."), this));
  for (QLabel* info : {InfoLbl2, InfoLbl3, InfoLbl4, InfoLbl5}) right->addWidget(info);
  auto* category = new QHBoxLayout;
  category->addWidget(CatLbl);
  category->addWidget(CatCmbBx, 1);
  right->addLayout(category);
  right->addWidget(CmdLbl);
  right->addWidget(AvailableBar, 1);
  auto* content = new QHBoxLayout;
  content->addLayout(left);
  content->addLayout(right, 1);
  LayOutStdDialog(*this, content, {DefBtn});

  // clicked, like activated on the combo boxes below, does not fire when code sets the control.
  // The list, spin box and slider signals do, which is why RefreshControls blocks them or relies
  // on FReady.
  for (QRadioButton* button : {BandBtn, ClassicBtn})
    connect(button, &QRadioButton::clicked, this, [this, button] { ControlChange(button); });
  // A changed check mark and a changed current row share one handler, which passes on both the
  // states and the selection.
  connect(EnabledListBox, &QListWidget::itemChanged, this, [this] { ControlChange(EnabledListBox); });
  connect(EnabledListBox, &QListWidget::currentRowChanged, this, [this] { ControlChange(EnabledListBox); });
  for (QCheckBox* box : {CustomizeContextChkBx, CompactChkBx, CatNamesChkBx, ExtHintsChkBx})
    connect(box, &QCheckBox::clicked, this, [this, box] { ControlChange(box); });
  connect(BtnSizeCmbBx, &QComboBox::activated, this, [this] { ControlChange(BtnSizeCmbBx); });
  connect(CatCmbBx, &QComboBox::activated, this, [this] { ControlChange(CatCmbBx); });
  connect(RowEdt, &QSpinBox::valueChanged, this, [this] { ControlChange(RowEdt); });
  connect(BrightnessTrackBar, &QSlider::valueChanged, this, [this] { ControlChange(BrightnessTrackBar); });
  connect(DefBtn, &QPushButton::clicked, this, [this] { ControlChange(DefBtn); });

  // The main window's idle time, as the window sees it: drops on the band and clicks on its bars
  // are taken up a moment after they happen.
  auto* idle = new QTimer(this);
  connect(idle, &QTimer::timeout, this, [this] { IdleUpdate(); });
  idle->start(100);

  // Set before the first apply, so that code looking up the window during the rebuild finds it.
  GForm = this;
  RefreshControls();
  // RefreshControls applies a changed selection only if FReady was on when it began, so the first
  // build of the bars is done here, once the selected toolbar is known.
  if (FHooks.Customizer.ApplyToolbarChanges) FHooks.Customizer.ApplyToolbarChanges();
  FReady = true;
}

// Freed without closing (the main window is going): the layouts go back, but nothing around the
// window is touched any more.
TCustomizeToolbarsForm::~TCustomizeToolbarsForm() {
  // The combo box is a child and dies after this body. Its picker then flushes a pending change,
  // and these callbacks would run into a form already partly destroyed.
  ColorCmbBx->Choice.Apply = nullptr;
  ColorCmbBx->Choice.Changed = nullptr;
  if (!FFinished) {
    FFinished = true;
    FCustomizer->Close(FAccepted, false);
  }
  if (GForm == this) GForm = nullptr;
}

// Changing the row emits currentRowChanged, and through it ControlChange takes up the selection. A
// toolbar that is not listed leaves the row as it is.
void TCustomizeToolbarsForm::SelectListed(int32_t toolbar) {
  for (int row = 0; row < EnabledListBox->count(); ++row) {
    if (EnabledListBox->item(row)->data(ToolbarRole).toInt() == toolbar) EnabledListBox->setCurrentRow(row);
  }
}

// Loads the controls from the customizer and works out which toolbar is selected. FReady is saved
// and restored rather than simply turned on, so a call made during construction leaves it off.
void TCustomizeToolbarsForm::RefreshControls() {
  const bool wasReady = FReady;
  FReady = false;
  TToolbarCustomizer& c = *FCustomizer;
  TToolbarSettings& layout = c.Layout();
  BandBtn->setChecked(c.Mode() == ToolBandMode);
  ClassicBtn->setChecked(c.Mode() == ClassicMode);

  const std::vector<int32_t> listed = c.ListedToolbars();
  // The list is rebuilt only if a toolbar, its name or its check state differs; otherwise the
  // items and the current row stay untouched.
  bool same = EnabledListBox->count() == int(listed.size());
  for (int row = 0; same && row < EnabledListBox->count(); ++row) {
    const QListWidgetItem* item = EnabledListBox->item(row);
    const int32_t toolbar = listed[size_t(row)];
    same = item->data(ToolbarRole).toInt() == toolbar && item->checkState() == QtCheck(c.ToolbarCheckState(toolbar)) &&
           item->text() == MessageQString(c.ToolbarName(toolbar));
  }
  if (!same) {
    const int selected = EnabledListBox->currentRow();
    // clear and setCurrentRow would report row changes for a half-filled list.
    const QSignalBlocker block(EnabledListBox);
    EnabledListBox->clear();
    for (int32_t toolbar : listed) {
      auto* item = new QListWidgetItem(MessageQString(c.ToolbarName(toolbar)), EnabledListBox);
      item->setData(ToolbarRole, toolbar);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(QtCheck(c.ToolbarCheckState(toolbar)));
    }
    // The selection is kept by row number, not by toolbar. If that row no longer exists, the first
    // toolbar that is not unchecked is taken, or row 0 if there is none.
    if (selected >= 0 && selected < EnabledListBox->count()) {
      EnabledListBox->setCurrentRow(selected);
    } else {
      int first = 0;
      for (int row = 0; row < EnabledListBox->count(); ++row) {
        if (EnabledListBox->item(row)->checkState() != Qt::Unchecked) {
          first = row;
          break;
        }
      }
      EnabledListBox->setCurrentRow(first);
    }
  }
  const QListWidgetItem* current = EnabledListBox->currentItem();
  // An unchecked toolbar may be current in the list but counts as no selection, -1, which hides
  // the hints and the command list below.
  const int32_t selected =
      current && current->checkState() != Qt::Unchecked ? current->data(ToolbarRole).toInt() : -1;
  // Comparing first avoids rebuilding the bars at each refresh.
  if (ToolbarCustomizing().SelectedToolbar != selected) {
    ToolbarCustomizing().SelectedToolbar = selected;
    // The bars take their drag modes and sizing edges from the selected toolbar when built.
    if (wasReady && FHooks.Customizer.ApplyToolbarChanges) FHooks.Customizer.ApplyToolbarChanges();
  }

  // Without the hook the band is taken to be at the top.
  const bool bandAtTop = !FHooks.BandAtTop || FHooks.BandAtTop();
  InfoLbl2->setVisible(selected >= 0 && !(selected == HelpToolbarIndex && bandAtTop && c.Mode() == ToolBandMode));
  const bool items = selected >= 0 && selected != DocumentBarIndex;
  for (QLabel* info : {InfoLbl3, InfoLbl4, InfoLbl5}) info->setVisible(items);
  if (items) {
    int32_t category = selected;
    // Toolbars 7 to 9 let the user pick the category, and they are the rows missing from CatCmbBx.
    // Others offer the category with their own number: toolbar 3 lists category 3, while toolbar 8
    // lists what the combo box says. In classic mode ClassicToolbarIndex also uses its own number.
    const bool custom = selected >= 7 && selected <= 9 && !(selected == ClassicToolbarIndex && c.Mode() == ClassicMode);
    CatLbl->setVisible(custom);
    CatCmbBx->setVisible(custom);
    if (custom) {
      if (CatCmbBx->currentIndex() < 0) CatCmbBx->setCurrentIndex(0);
      category = CatCmbBx->currentData().toInt();
    }
    CmdLbl->show();
    const std::vector<int32_t> available = c.AvailableCommands(selected, category);
    // The bar may not have been laid out yet, so its minimum width of 402 is the least used for
    // arranging the buttons.
    AvailableBar->BuildItems(available, 0, 3, category, INT_MAX, std::max(AvailableBar->width(), 402));
    AvailableBar->ExtHints = category != HelpToolbarIndex;
    AvailableBar->show();
    AvailableBar->update();
  } else {
    CatLbl->hide();
    CatCmbBx->hide();
    CmdLbl->hide();
    AvailableBar->hide();
  }

  CustomizeContextChkBx->setChecked(layout.CustomizeContext);
  BtnSizeCmbBx->setCurrentIndex(layout.ButtonSize);
  CompactChkBx->setChecked(layout.CompactSpacing);
  CatNamesChkBx->setChecked(layout.Banners);
  ExtHintsChkBx->setChecked(layout.AdvancedTooltips);
  {
    // valueChanged also fires for values set by code. A layout value outside 1 to 5 is shown at
    // the nearest end without being written back.
    const QSignalBlocker block(RowEdt);
    RowEdt->setValue(layout.CommandRows);
  }
  RowEdt->setVisible(bandAtTop);
  RowLbl->setVisible(bandAtTop);
  {
    const QSignalBlocker block(BrightnessTrackBar);
    BrightnessTrackBar->setValue(layout.IconBrightness);
  }
  ColorCmbBx->update();
  DefBtn->setEnabled(layout.Customized);
  // Back to the state on entry, not plainly true.
  FReady = wasReady;
}

// Takes one user change to the customizer. FReady goes off first, so signals caused on the way
// return at the first line; each path out must turn it on again or the window stops reacting.
void TCustomizeToolbarsForm::ControlChange(QObject* sender) {
  if (!FReady) return;
  FReady = false;
  TToolbarCustomizer& c = *FCustomizer;
  // Stays true where other controls depend on the change, such as the mode, which can alter the
  // listed toolbars. A new category changes no layout at all and needs just the refresh, which
  // refills the available commands.
  bool refresh = true;
  if (sender == BandBtn || sender == ClassicBtn) {
    c.SetMode(sender == BandBtn ? ToolBandMode : ClassicMode);
  } else if (sender == EnabledListBox) {
    std::vector<std::pair<int32_t, bool>> states;
    for (int row = 0; row < EnabledListBox->count(); ++row) {
      const QListWidgetItem* item = EnabledListBox->item(row);
      // A grayed toolbar is passed on as enabled, the same as a checked one.
      states.emplace_back(item->data(ToolbarRole).toInt(), item->checkState() != Qt::Unchecked);
    }
    const QListWidgetItem* current = EnabledListBox->currentItem();
    c.ToolbarsChecked(states, current ? current->data(ToolbarRole).toInt() : -1);
  } else if (sender == CustomizeContextChkBx) {
    c.SetCustomizeContext(CustomizeContextChkBx->isChecked());
  } else if (sender == BtnSizeCmbBx) {
    // A combo box without a current item gives -1, which becomes 0.
    c.SetButtonSize(std::max(0, BtnSizeCmbBx->currentIndex()));
  } else if (sender == CatCmbBx) {
  } else if (sender == CompactChkBx) {
    c.SetCompactSpacing(CompactChkBx->isChecked());
  } else if (sender == CatNamesChkBx) {
    c.SetBanners(CatNamesChkBx->isChecked());
    refresh = false;
  } else if (sender == ExtHintsChkBx) {
    c.SetAdvancedTooltips(ExtHintsChkBx->isChecked());
    refresh = false;
  } else if (sender == RowEdt) {
    c.SetCommandRows(RowEdt->value());
    refresh = false;
  } else if (sender == BrightnessTrackBar) {
    c.SetIconBrightness(BrightnessTrackBar->value());
    AvailableBar->update();
    refresh = false;
  } else if (sender == ColorCmbBx) {
    // The colour is in the layout and on the bars by now, so repainting is enough.
    ColorCmbBx->update();
    AvailableBar->update();
    refresh = false;
  } else if (sender == DefBtn) {
    // On false the controls are left as they are and no refresh follows.
    if (!c.RestoreDefaults()) {
      FReady = true;
      return;
    }
  }
  DefBtn->setEnabled(c.Layout().Customized);
  // Must come before RefreshControls, which applies a newly selected toolbar to the bars only if
  // FReady is on when it starts.
  FReady = true;
  if (refresh) RefreshControls();
}

// Polls what the bars left behind since the last tick. A clicked toolbar is selected if it is
// listed, and the click is then forgotten either way, so it cannot override a later choice in the
// list.
void TCustomizeToolbarsForm::IdleUpdate() {
  TToolbarCustomizingState& state = ToolbarCustomizing();
  if (state.ClickedToolbar >= 0 && state.ClickedToolbar != state.SelectedToolbar) {
    const std::vector<int32_t> listed = FCustomizer->ListedToolbars();
    if (std::find(listed.begin(), listed.end(), state.ClickedToolbar) != listed.end()) SelectListed(state.ClickedToolbar);
  }
  state.ClickedToolbar = -1;
  if (FRebuildPending) {
    // Cleared before the rebuild, so a request raised while it runs is kept for the next tick.
    FRebuildPending = false;
    if (FHooks.Customizer.ApplyToolbarChanges) FHooks.Customizer.ApplyToolbarChanges();
    RefreshControls();
  }
}

void TCustomizeToolbarsForm::DlgButtonClick(QObject* sender) {
  const auto* button = qobject_cast<TDlgButton*>(sender);
  // Recorded before the base handles the click, since that may close the window and Finish reads
  // the flag. Other senders give a null cast and leave it alone.
  if (button && button->Kind() == DlgButtonKind::Ok) FAccepted = true;
  TStdDlgForm::DlgButtonClick(sender);
}

// Both done and closeEvent come here, and one close may pass through both; the first call does the
// work.
void TCustomizeToolbarsForm::Finish() {
  if (FFinished) return;
  FFinished = true;
  // The colour picker's last change goes to the layout before the layouts may be put back.
  ColorCmbBx->Choice.Flush();
  // FAccepted must be final by now, as it tells the customizer how the dialog ended.
  FCustomizer->Close(FAccepted);
  // Withdraws AvailableBar, which the constructor registered, before the bar is destroyed.
  if (FHooks.ShowTooltipsOf) FHooks.ShowTooltipsOf(nullptr);
  if (FHooks.RestoreMainWindow) FHooks.RestoreMainWindow();
}

void TCustomizeToolbarsForm::done(int result) {
  // Covers acceptance that did not come through the OK button.
  if (result == QDialog::Accepted) FAccepted = true;
  Finish();
  TStdDlgForm::done(result);
}

// HotKeyManagerExists is tested before the manager is used. F1 without a tooltip topic, or one the
// manager does not take, goes on to the dialog's normal key handling.
void TCustomizeToolbarsForm::keyPressEvent(QKeyEvent* event) {
  // F1 over a button whose advanced tooltip shows opens the tooltip's topic, as it does outside
  // the dialog; the hot-key manager knows the topic.
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier && HotKeyManagerExists() &&
      HotKeyManager().HintHelpContext() != 0 &&
      HotKeyManager().DispatchHotKey(MakeChord(0, VirtualKey::F1))) {
    event->accept();
    return;
  }
  TStdDlgForm::keyPressEvent(event);
}

void TCustomizeToolbarsForm::closeEvent(QCloseEvent* event) {
  // The base goes first because it may ignore the event; the window then stays open and the
  // layouts must not be settled yet.
  TStdDlgForm::closeEvent(event);
  if (event->isAccepted()) Finish();
}

// Keeps to one window: if one is open it is brought forward and returned, and the hooks passed in
// are dropped in favour of those it was made with.
TCustomizeToolbarsForm* ShowCustomizeToolbars(TCustomizeToolbarsHooks hooks, QWidget* parent) {
  if (GForm) {
    GForm->raise();
    GForm->activateWindow();
    return GForm;
  }
  auto* form = new TCustomizeToolbarsForm(std::move(hooks), parent);
  // The window deletes itself on close, so the caller does not own the returned pointer and must
  // not keep it past that. CustomizeToolbarsForm() gives null once the window is gone.
  form->setAttribute(Qt::WA_DeleteOnClose);
  form->show();
  return form;
}

}  // namespace tessarin
