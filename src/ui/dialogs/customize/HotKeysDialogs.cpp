/*
 * Builds and runs the hot-key windows: the main assignment dialog, the single-chord prompt, the
 * picker of unused chords and the list of everything assigned. In the main dialog the category
 * fills the command list, the selected line becomes a THotKeyTarget, and CmdLstBxClick reloads the
 * chord lists and buttons from the manager after a selection or an edit. Edits go straight into
 * the manager, so RunHotKeysDialog holds a backup and restores it unless the dialog is accepted.
 * System-wide hot keys are off while that dialog runs and registered again afterwards.
 */
#include "ui/dialogs/customize/HotKeysDialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

#include "controls/UiServices.h"
#include "foundation/TColorManager.h"
#include "foundation/TFontManager.h"
#include "foundation/TOptions.h"
#include "ui/commands/CommandNumbers.h"
#include "ui/commands/HotKeyManager.h"
#include "ui/commands/MenuBinding.h"
#include "ui/commands/TCommandManager.h"
#include "ui/dialogs/DialogLayout.h"
#include "ui/dialogs/TDlgFormManager.h"

namespace tessarin {
namespace {

// Two roles share one number because they are used in different lists: chord lists keep a chord
// there, the category and command lists a category number, command or item value.
constexpr int ChordRole = Qt::UserRole;
constexpr int ObjectRole = Qt::UserRole;
constexpr int TextRole = Qt::UserRole + 1;  // a font name, for the item target
// Commands from this number upwards are left out of the command list.
constexpr int32_t FirstParameterCommand = 200000;

// Lines of the Hot Keys lists: the selected one on the program's light orange with black text.
class TSelectionDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem copy = option;
    if (copy.state & QStyle::State_Selected) {
      painter->fillRect(copy.rect, QColor(0xA8, 0xCD, 0xF1));
      // With the selected state removed, the base class does not paint its own highlight over the
      // fill.
      copy.state &= ~QStyle::State_Selected;
      copy.palette.setColor(QPalette::Text, Qt::black);
    }
    QStyledItemDelegate::paint(painter, copy, index);
  }
};

void FillChordList(QListWidget& list, const std::vector<THotKeyChord>& chords) {
  list.clear();
  for (THotKeyChord chord : chords) {
    auto* item = new QListWidgetItem(MessageQString(HotKeyToText(chord)), &list);
    item->setData(ChordRole, qint64(chord));
  }
  // This line carries no chord data, which is how RmvBtnClick tells it from a real chord.
  if (chords.empty()) new QListWidgetItem(QStringLiteral("(None)"), &list);
}

// The colour has red in its lowest byte, then green, then blue: 0xFF8000 gives red 0, green 128
// and blue 255.
QIcon SwatchIcon(uint32_t color) {
  QPixmap pixmap(16, 16);
  pixmap.fill(QColor(int(color & 0xFF), int(color >> 8 & 0xFF), int(color >> 16 & 0xFF)));
  QPainter painter(&pixmap);
  painter.setPen(QColor(0xC0, 0xC0, 0xC0));
  // A one-pixel outline of width 15 covers pixels 0 to 15, which is the edge of the 16-pixel icon.
  painter.drawRect(0, 0, 15, 15);
  return QIcon(pixmap);
}

}  // namespace

// One object lives for the whole program, so hooks set once serve each later run of the dialog.
// RunHotKeysDialog skips those left unset.
THotKeysDialogHooks& HotKeysDialogHooks() {
  static THotKeysDialogHooks hooks;
  return hooks;
}

THotKeysFrm::THotKeysFrm(THotKeyManager& manager, QWidget* parent)
    : TStdDlgForm(505, 395, parent), Assigning(manager), FManager(manager) {
  setObjectName(QStringLiteral("HotKeysFrm"));
  setWindowTitle(QStringLiteral("Hot Keys"));
  SetHelpId(HotKeysHelp);
  CatLstBx = new QListWidget(this);
  CmdLstBx = new QListWidget(this);
  CmdLstBx->setItemDelegate(new TSelectionDelegate(CmdLstBx));
  CmdLstBx->setIconSize(QSize(20, 20));
  CmdLstBx->setTextElideMode(Qt::ElideRight);
  AssignedLstBx = new QListWidget(this);
  RmvBtn = new QPushButton(QStringLiteral("Remove"), this);
  HotKey = new THotKey(this);
  // The box accepts two-stroke chords here, and ChooseBtnClick offers them as well.
  HotKey->SetSupportsComplexHotKeys(true);
  ChooseBtn = new QPushButton(QStringLiteral("..."), this);
  ChooseBtn->setToolTip(QStringLiteral("Choose from the list of unused hot keys"));
  ChooseBtn->setFixedWidth(ChooseBtn->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 12);
  AssignBtn = new QPushButton(QStringLiteral("Assign"), this);
  OriginalLstBx = new QListWidget(this);
  // The defaults are for reading only, so this list stays disabled whatever is selected.
  OriginalLstBx->setEnabled(false);
  OriginalLstBx->setStyleSheet(QStringLiteral("QListWidget { background: palette(button); }"));
  RestoreBtn = new QPushButton(QStringLiteral("Restore Original Hot Keys"), this);
  RestoreAllBtn = new QPushButton(QStringLiteral("Restore All..."), this);
  ShowAllBtn = new QPushButton(QStringLiteral("Show All Assigned Hot Keys..."), this);

  for (int32_t row = 0; row <= 28; ++row) {
    // Rows 7 to 9 get no category line of their own. The row number is stored with each line,
    // since positions in the list no longer match it after the gap.
    if (row >= 7 && row <= 9) continue;
    auto* item = new QListWidgetItem(MessageQString(CommandCategoryName(row)), CatLstBx);
    item->setData(ObjectRole, row);
  }
  const struct {
    const char* name;
    int32_t object;
  } extra[] = {{"All Commands", HotKeyCategory::AllCommands}, {"Fonts", HotKeyCategory::Fonts},
               {"Font Sizes", HotKeyCategory::FontSizes}, {"Font Colors", HotKeyCategory::FontColors},
               {"Highlight Colors", HotKeyCategory::Highlights}};
  // These lines follow the command categories. Their numbers decide the path in CatLstBxClick: 0
  // or more lists commands, negative ones list items.
  for (const auto& e : extra) {
    auto* item = new QListWidgetItem(QString::fromLatin1(e.name), CatLstBx);
    item->setData(ObjectRole, e.object);
  }

  auto* grid = new QGridLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(BuddyLabel(u"Categories:", CatLstBx, this));
  left->addWidget(CatLstBx, 1);
  auto* middle = new QVBoxLayout;
  middle->addWidget(BuddyLabel(u"Commands:", CmdLstBx, this));
  middle->addWidget(CmdLstBx, 1);
  auto* right = new QVBoxLayout;
  right->addWidget(BuddyLabel(u"Assigned hot keys:", AssignedLstBx, this));
  right->addWidget(AssignedLstBx, 1);
  right->addWidget(RmvBtn);
  right->addWidget(BuddyLabel(u"New hot key:", HotKey, this));
  auto* boxRow = new QHBoxLayout;
  boxRow->addWidget(HotKey, 1);
  boxRow->addWidget(ChooseBtn);
  right->addLayout(boxRow);
  right->addWidget(AssignBtn);
  right->addWidget(BuddyLabel(u"Original hot keys:", OriginalLstBx, this));
  right->addWidget(OriginalLstBx, 1);
  right->addWidget(RestoreBtn);
  grid->addLayout(left, 0, 0);
  grid->addLayout(middle, 0, 1);
  grid->addLayout(right, 0, 2);
  grid->setColumnStretch(0, 2);
  grid->setColumnStretch(1, 3);
  grid->setColumnStretch(2, 2);
  auto* content = new QVBoxLayout;
  content->addLayout(grid, 1);
  LayOutStdDialog(*this, content, {RestoreAllBtn, ShowAllBtn});

  // Connected before the first row is selected below, so keyboard and mouse selection, and
  // SelectCategory too, take the same path.
  connect(CatLstBx, &QListWidget::currentRowChanged, this, [this] { CatLstBxClick(); });
  connect(CmdLstBx, &QListWidget::currentRowChanged, this, [this] { CmdLstBxClick(); });
  connect(HotKey, &THotKey::changed, this, [this] { UpdateAssignButton(); });
  connect(AssignBtn, &QPushButton::clicked, this, [this] { AssignBtnClick(); });
  connect(RmvBtn, &QPushButton::clicked, this, [this] { RmvBtnClick(); });
  connect(RestoreBtn, &QPushButton::clicked, this, [this] { RestoreBtnClick(); });
  connect(RestoreAllBtn, &QPushButton::clicked, this, [this] { RestoreAllBtnClick(); });
  connect(ShowAllBtn, &QPushButton::clicked, this, [this] { ShowAssignedHotKeys(this); });
  connect(ChooseBtn, &QPushButton::clicked, this, [this] { ChooseBtnClick(); });
  CatLstBx->setCurrentRow(0);
  // Called directly as well, so the lists are filled even if the line above caused no signal.
  CatLstBxClick();
}

// A number that is not in the list leaves the selection as it was.
void THotKeysFrm::SelectCategory(int32_t object) {
  for (int row = 0; row < CatLstBx->count(); ++row) {
    if (CatLstBx->item(row)->data(ObjectRole).toInt() == object) CatLstBx->setCurrentRow(row);
  }
}

// Looks only through the lines of the category now shown, so the right category has to be selected
// first. False means the command is not there and the selection is unchanged.
bool THotKeysFrm::SelectCommand(int32_t command) {
  for (int row = 0; row < CmdLstBx->count(); ++row) {
    if (CmdLstBx->item(row)->data(ObjectRole).toInt() == command) {
      CmdLstBx->setCurrentRow(row);
      return true;
    }
  }
  return false;
}

void THotKeysFrm::CatLstBxClick() {
  const QListWidgetItem* category = CatLstBx->currentItem();
  if (!category) return;
  const int32_t object = category->data(ObjectRole).toInt();
  // Clearing and refilling would otherwise call CmdLstBxClick for a half-filled list. The block
  // lasts to the end of the method, which is why CmdLstBxClick is called by hand there.
  const QSignalBlocker block(CmdLstBx);
  CmdLstBx->clear();
  IMenuItemImages* images = MenuItemImages();
  const auto addLine = [this](const QString& text, int32_t value) {
    auto* item = new QListWidgetItem(text, CmdLstBx);
    item->setData(ObjectRole, value);
    item->setToolTip(text);
    return item;
  };
  if (object >= 0) {
    std::vector<std::pair<std::string, int32_t>> commands;
    // One bit stands for each category row: row 3 gives 8. The mask for all commands has bits 0 to
    // 28 set, so it also includes rows 7 to 9, which have no line of their own.
    const uint32_t mask = object == HotKeyCategory::AllCommands ? 0x1FFFFFFFu : 1u << object;
    if (CommandManagerExists()) CommandManager().ListCategoryCommands(commands, mask);
    if (object == HotKeyCategory::AllCommands) {
      // Only the combined list is sorted by name; a single category keeps the order in which the
      // command manager returns it.
      std::stable_sort(commands.begin(), commands.end(), [](const auto& a, const auto& b) {
        return QString::fromStdString(a.first).compare(QString::fromStdString(b.first), Qt::CaseInsensitive) < 0;
      });
    }
    for (const auto& [name, id] : commands) {
      if (id >= FirstParameterCommand) continue;
      QListWidgetItem* item = addLine(MessageQString(name), id);
      if (images) item->setIcon(images->CommandImage(id));
    }
  } else if (object == HotKeyCategory::Fonts) {
    if (FontManagerExists()) {
      for (const TFontNameItem& font : FontManager().GetFontNames()) {
        // A font is identified by its name, kept under TextRole, so the number stored with the
        // line is just 0.
        QListWidgetItem* item = addLine(MessageQString(font.Name), 0);
        item->setData(TextRole, QString::fromStdString(font.Name));
      }
    }
  } else if (object == HotKeyCategory::FontSizes) {
    if (OptionsExist()) {
      for (int32_t halfPoints : Options().General.FontSizes) {
        // Sizes are in half points, and an odd one ends in .5: 21 becomes "10.5" and 24 becomes
        // "12".
        const QString size = halfPoints % 2 ? QStringLiteral("%1.5").arg(halfPoints / 2) : QString::number(halfPoints / 2);
        addLine(size + QStringLiteral(" pt"), halfPoints);
      }
    }
  } else {
    // The first line stands for the automatic entry. It reads "Auto" with a black swatch for font
    // colours and "(None)" with a white one for highlighting.
    addLine(object == HotKeyCategory::FontColors ? QStringLiteral("Auto") : QStringLiteral("(None)"), int32_t(ColPalAutoEntry))
        ->setIcon(SwatchIcon(object == HotKeyCategory::FontColors ? 0x000000 : 0xFFFFFF));
    if (OptionsExist()) {
      const std::vector<uint32_t>& colors = Options().Colors.ColPal;
      // Starts at 1, so entry 0 of the palette is not listed; the line added above leads the list.
      for (size_t i = 1; i < colors.size(); ++i) {
        addLine(MessageQString(TColorManager::GetColorName(int32_t(colors[i]))), int32_t(colors[i]))->setIcon(SwatchIcon(colors[i]));
      }
    }
  }
  CmdLstBx->setEnabled(CmdLstBx->count() > 0);
  if (CmdLstBx->count() > 0) CmdLstBx->setCurrentRow(0);
  CmdLstBxClick();
}

// Turns the two selections into a target. When either is missing it returns false and leaves
// target as it was, so callers must test the result before using it.
bool THotKeysFrm::SelectedTarget(THotKeyTarget& target) const {
  const QListWidgetItem* category = CatLstBx->currentItem();
  const QListWidgetItem* line = CmdLstBx->currentItem();
  if (!category || !line) return false;
  const int32_t object = category->data(ObjectRole).toInt();
  // A fresh target has Kind Command, so the command case needs only its number. It also clears
  // what an earlier use left behind.
  target = {};
  if (object >= 0) {
    target.CommandId = line->data(ObjectRole).toInt();
    return true;
  }
  // The item categories therefore have to run from -1 down to -4 in the order of the lists; -3,
  // for example, gives list 2.
  target.Kind = -object - 1;  // Fonts .. Highlights are the item lists 0 .. 3
  if (object == HotKeyCategory::Fonts) {
    target.Param.Text = line->data(TextRole).toString().toStdString();
  } else {
    target.Param.Value = line->data(ObjectRole).toInt();
  }
  return true;
}

// Rebuilds the right-hand side from the manager's present state. It must run after each change to
// the assignments, because the lists do not follow the manager by themselves.
void THotKeysFrm::CmdLstBxClick() {
  THotKeyTarget target;
  const bool selected = SelectedTarget(target);
  if (!selected) {
    FillChordList(*AssignedLstBx, {});
    FillChordList(*OriginalLstBx, {});
    AssignedLstBx->setEnabled(false);
    // The Assign button is not in this row: the chord is cleared below, and UpdateAssignButton
    // disables it for that reason.
    for (QWidget* control : std::initializer_list<QWidget*>{RmvBtn, HotKey, ChooseBtn, RestoreBtn}) control->setEnabled(false);
  } else {
    const std::vector<THotKeyChord> chords = Assigning.AssignedChords(target);
    FillChordList(*AssignedLstBx, chords);
    FillChordList(*OriginalLstBx, Assigning.OriginalChords(target));
    AssignedLstBx->setEnabled(!chords.empty());
    RmvBtn->setEnabled(!chords.empty());
    // Selecting the first chord lets Remove work without another click.
    if (!chords.empty()) AssignedLstBx->setCurrentRow(0);
    RestoreBtn->setEnabled(Assigning.Restorable(target));
    HotKey->setEnabled(true);
    ChooseBtn->setEnabled(true);
  }
  // A chord typed for the previous line is dropped here, so it cannot be assigned to the new one
  // by accident.
  HotKey->SetChord(0);
  // Called directly too, since AssignBtnClick blocks the box's signals while it comes through
  // here.
  UpdateAssignButton();
}

void THotKeysFrm::UpdateAssignButton() {
  THotKeyTarget target;
  const THotKeyChord chord = HotKey->Chord();
  // SelectedTarget runs only for a chord other than 0, and it fills the target that the next line
  // looks at.
  bool enabled = chord != 0 && SelectedTarget(target);
  // A command that already has the chord would gain nothing, so the button is off in that case.
  if (enabled && target.Kind == THotKeyTarget::Command) enabled = !Assigning.HasChord(target, chord);
  AssignBtn->setEnabled(enabled);
}

void THotKeysFrm::AssignBtnClick() {
  THotKeyTarget target;
  if (!SelectedTarget(target) || HotKey->Chord() == 0) return;
  const THotKeyChord chord = HotKey->Chord();
  // The same condition under which Assign refuses a two-stroke chord. It is worked out here
  // because Assign's result does not tell which reason it had.
  const bool twoStrokeRefusal = target.Kind == THotKeyTarget::Command && target.CommandId == CommandShowNextMisspelling &&
                                ChordSecondKey(chord) != 0;
  Assigning.Assign(target, chord);
  // After this refusal the chord stays in the box and the lists are not reloaded, as nothing was
  // changed.
  if (twoStrokeRefusal) {
    HotKey->setFocus();
    return;
  }
  // Reached after success, a reserved chord or a No alike; the box is emptied each time. Its
  // signals are blocked, so the Assign button is updated explicitly below.
  const QSignalBlocker block(HotKey);
  CmdLstBxClick();
  HotKey->SetChord(0);
  UpdateAssignButton();
  HotKey->setFocus();
}

void THotKeysFrm::RmvBtnClick() {
  THotKeyTarget target;
  const QListWidgetItem* line = AssignedLstBx->currentItem();
  // The "(None)" line can be the current one, but it has no chord stored and is ignored.
  if (!SelectedTarget(target) || !line || line->data(ChordRole).isNull()) return;
  Assigning.Remove(target, THotKeyChord(line->data(ChordRole).toLongLong()));
  CmdLstBxClick();
}

void THotKeysFrm::RestoreBtnClick() {
  THotKeyTarget target;
  if (!SelectedTarget(target)) return;
  Assigning.Restore(target);
  CmdLstBxClick();
}

void THotKeysFrm::RestoreAllBtnClick() {
  // After a No the lists stay as they are, including a chord already typed in the box.
  if (Assigning.RestoreAll()) CmdLstBxClick();
}

void THotKeysFrm::ChooseBtnClick() {
  THotKeyChord chord = 0;
  // SetChord emits changed, which enables the Assign button. The chosen chord is only put in the
  // box; assigning it takes another click.
  if (ChooseFreeHotKey(chord, true, this)) HotKey->SetChord(chord);
}

void THotKeysFrm::DlgButtonClick(QObject* sender) {
  ValidatedDlgButtonClick(*this, sender, [this] {
    // An enabled Assign button means that a chord was entered but not assigned, so closing would
    // lose it. With the button disabled there is nothing to ask.
    if (!AssignBtn->isEnabled()) return true;
    const QListWidgetItem* line = CmdLstBx->currentItem();
    const std::string text = "Are you sure that you want to close this dialog without assigning the \"" +
                             HotKeyToText(HotKey->Chord()) + "\" hot key to the \"" +
                             (line ? line->text().toStdString() : std::string()) + "\" command?";
    return Assigning.Ask(MessageTextToWide(text), MsgKind::Confirmation, MsgSet::YesNo) == MsgResult::Yes;
  });
}

// Edits a single chord for a named item without storing it. The chord passed in is remembered so
// that confirming it unchanged raises no question.
THotKeyForm::THotKeyForm(THotKeyManager& manager, THotKeyChord chord, const std::string& itemName,
                         bool allowTwoStroke, QWidget* parent)
    : TStdDlgForm(249, 160, parent), Assigning(manager), FPresent(chord), FItemName(itemName) {
  setObjectName(QStringLiteral("HotKeyForm"));
  setWindowTitle(QStringLiteral("Hot Key"));
  HotKey = new THotKey(this);
  HotKey->SetSupportsComplexHotKeys(allowTwoStroke);
  HotKey->SetChord(chord);
  ChooseBtn = new QPushButton(QStringLiteral("..."), this);
  ChooseBtn->setToolTip(QStringLiteral("Choose from the list of unused hot keys"));
  ChooseBtn->setFixedWidth(ChooseBtn->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 12);
  ClearBtn = new QPushButton(QStringLiteral("Clear"), this);
  auto* row = new QHBoxLayout;
  row->addWidget(HotKey, 1);
  row->addWidget(ChooseBtn);
  row->addWidget(ClearBtn);
  auto* content = new QVBoxLayout;
  content->addWidget(BuddyLabel(u"Hot key:", HotKey, this));
  content->addLayout(row);
  auto* hint = new QLabel(QStringLiteral("Click the \"Hot key\" box above, and press\nthe required hot key on your keyboard.\n"
                                         "Or click the three dots button in this dialog,\nto choose from the list of unused hot keys."),
                          this);
  content->addWidget(hint);
  LayOutStdDialog(*this, content);
  // An empty box is a valid answer: the check in DlgButtonClick lets chord 0 pass, and AskHotKey
  // returns it.
  connect(ClearBtn, &QPushButton::clicked, this, [this] { HotKey->SetChord(0); });
  connect(ChooseBtn, &QPushButton::clicked, this, [this] {
    THotKeyChord chosen = 0;
    // The list offers two-stroke chords only if the box accepts them.
    if (ChooseFreeHotKey(chosen, HotKey->SupportsComplexHotKeys(), this)) HotKey->SetChord(chosen);
  });
  HotKey->setFocus();
}

void THotKeyForm::DlgButtonClick(QObject* sender) {
  ValidatedDlgButtonClick(*this, sender, [this] {
    const THotKeyChord chord = HotKey->Chord();
    // The order of the tests matters. An unchanged chord must not reach Release, which would find
    // the item itself as the owner and ask to take it away. Release may already remove the chord
    // from another owner, before the caller has stored it.
    return chord == 0 || chord == FPresent || Assigning.Release(FItemName, chord);
  });
}

TChooseHotKeyFrm::TChooseHotKeyFrm(THotKeyManager& manager, bool allowTwoStroke, QWidget* parent)
    : TStdDlgForm(195, 267, parent) {
  setObjectName(QStringLiteral("ChooseHotKeyFrm"));
  setWindowTitle(QStringLiteral("Choose Hot Key"));
  LstBx = new QListWidget(this);
  std::vector<THotKeyChord> chords;
  // The list is read once when the window is built, and two-stroke chords are included only on
  // request.
  manager.ListFreeHotKeys(chords, allowTwoStroke);
  for (THotKeyChord chord : chords) {
    auto* item = new QListWidgetItem(MessageQString(HotKeyToText(chord)), LstBx);
    item->setData(ChordRole, qint64(chord));
  }
  if (LstBx->count() > 0) LstBx->setCurrentRow(0);
  auto* content = new QVBoxLayout;
  content->addWidget(LstBx, 1);
  LayOutStdDialog(*this, content);
  // A double click goes through DlgButtonClick as a button press does, with the list as the
  // sender.
  connect(LstBx, &QListWidget::itemDoubleClicked, this, [this] { DlgButtonClick(LstBx); });
}

// Returns 0 if no line is selected, as with an empty list; ChooseFreeHotKey treats that as no
// choice.
THotKeyChord TChooseHotKeyFrm::SelectedChord() const {
  const QListWidgetItem* item = LstBx->currentItem();
  return item ? THotKeyChord(item->data(ChordRole).toLongLong()) : 0;
}

namespace {
// The chord at the left, bold when the user made it, the name in a second column.
class TAssignedDelegate : public QStyledItemDelegate {
public:
  // The flags are matched to lines by row number, so the list must keep the order in which it was
  // filled.
  TAssignedDelegate(std::vector<bool> custom, int column, QObject* parent)
      : QStyledItemDelegate(parent), FCustom(std::move(custom)), FColumn(column) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem plain = option;
    initStyleOption(&plain, index);
    const QString text = plain.text;
    // The style draws the background and selection from an option without text; the two columns
    // are then painted by hand on top.
    plain.text.clear();
    plain.widget->style()->drawControl(QStyle::CE_ItemViewItem, &plain, painter, plain.widget);
    const QStringList parts = text.split(QLatin1Char('\t'));
    painter->save();
    painter->setPen(plain.palette.color((option.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
    QFont font = option.font;
    // The row is checked against the number of flags, so a row without one is drawn in the normal
    // weight.
    font.setBold(size_t(index.row()) < FCustom.size() && FCustom[size_t(index.row())]);
    painter->setFont(font);
    const QRect rect = option.rect.adjusted(4, 0, 0, 0);
    // QStringList::value gives an empty string for a missing part, so a line without a tab just
    // has an empty second column.
    painter->drawText(rect, Qt::AlignVCenter | Qt::AlignLeft, parts.value(0));
    painter->setFont(option.font);
    painter->drawText(rect.adjusted(FColumn, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, parts.value(1));
    painter->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // A row is at least 15 pixels high and grows with the font: a font height of 18 gives 20.
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), std::max(15, option.fontMetrics.height() + 2));
  }

private:
  std::vector<bool> FCustom;
  int FColumn;
};
}  // namespace

TAssignedHotKeysForm::TAssignedHotKeysForm(const THotKeyAssigning& assigning, QWidget* parent) : TFormEx(parent) {
  setObjectName(QStringLiteral("AssignedHotKeysForm"));
  setWindowTitle(QStringLiteral("Assigned Hot Keys"));
  resize(528, 362);
  LstBx = new QListWidget(this);
  std::vector<bool> custom;
  // Lines are added in the order of AssignedList, so each row number matches its flag in custom.
  for (const std::string& line : assigning.AssignedList(&custom)) new QListWidgetItem(MessageQString(line), LstBx);
  // The column is as wide as a long two-stroke chord in the current font, plus a gap. The heading
  // uses the same width, which places "Commands:" over the names.
  const int column = fontMetrics().horizontalAdvance(QStringLiteral("Ctrl+Shift+Alt+PgDn, W")) + 16;
  LstBx->setItemDelegate(new TAssignedDelegate(std::move(custom), column, LstBx));
  CopyBtn = new QPushButton(QStringLiteral("&Copy To Clipboard"), this);
  CloseBtn = new QPushButton(QStringLiteral("Close"), this);
  CloseBtn->setDefault(true);
  auto* captions = new QHBoxLayout;
  auto* keys = new QLabel(QStringLiteral("Hot keys:"), this);
  keys->setFixedWidth(column);
  captions->addWidget(keys);
  captions->addWidget(new QLabel(QStringLiteral("Commands:"), this), 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(CopyBtn);
  buttons->addStretch(1);
  buttons->addWidget(CloseBtn);
  auto* column1 = new QVBoxLayout(this);
  column1->addLayout(captions);
  column1->addWidget(LstBx, 1);
  column1->addLayout(buttons);
  connect(CopyBtn, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(ClipboardText()); });
  connect(CloseBtn, &QPushButton::clicked, this, [this] { reject(); });
}

// Each line keeps the tab between chord and name, so pasting into a table gives two columns. There
// is no line break after the last line.
QString TAssignedHotKeysForm::ClipboardText() const {
  QStringList lines;
  for (int row = 0; row < LstBx->count(); ++row) lines << LstBx->item(row)->text();
  return lines.join(QStringLiteral("\r\n"));
}

bool RunHotKeysDialog(QWidget* parent) {
  THotKeyManager& manager = HotKeyManager();
  // A chord registered with the system would be caught there before the capture box could see it,
  // so registration is lifted while the dialog is open.
  manager.UnregisterSystemHotKeys();
  // Taken before the form exists, as the form's buttons write straight into the manager.
  THotKeysBackup backup(manager);
  bool accepted = false;
  try {
    THotKeysFrm form(manager, parent);
    accepted = form.exec() == QDialog::Accepted;
  } catch (...) {
    // The old assignments go back before registration, so that the system-wide command is
    // registered with its earlier chords. The exception then continues to the caller.
    backup.Restore();
    manager.RegisterSystemHotKeys({CommandShowNextMisspelling});
    throw;
  }
  if (accepted) {
    // Runs only after acceptance; on Cancel the backup puts back the assignments from before the
    // dialog.
    if (HotKeysDialogHooks().BindMenus) HotKeysDialogHooks().BindMenus();
    if (HotKeysDialogHooks().RequestRefresh) HotKeysDialogHooks().RequestRefresh();
  } else {
    backup.Restore();
  }
  // Comes after the backup has been restored or the changes kept, so the assignments now in force
  // are the ones registered.
  manager.RegisterSystemHotKeys({CommandShowNextMisspelling});
  return accepted;
}

// The chord is written only on OK, and may then be 0 if the user cleared it. The caller has to
// store it.
bool AskHotKey(THotKeyChord& chord, const std::string& itemName, bool allowTwoStroke, QWidget* parent) {
  THotKeyForm form(HotKeyManager(), chord, itemName, allowTwoStroke, parent);
  if (form.exec() != QDialog::Accepted) return false;
  chord = form.HotKey->Chord();
  return true;
}

bool ChooseFreeHotKey(THotKeyChord& chord, bool allowTwoStroke, QWidget* parent) {
  TChooseHotKeyFrm form(HotKeyManager(), allowTwoStroke, parent);
  // Accepting the window with nothing selected counts as a cancel, and chord keeps its value.
  if (form.exec() != QDialog::Accepted || form.SelectedChord() == 0) return false;
  chord = form.SelectedChord();
  return true;
}

void ShowAssignedHotKeys(QWidget* parent) {
  // Reads the manager as it is now, so when opened from the Hot Keys dialog it also shows changes
  // not yet confirmed with OK.
  const THotKeyAssigning assigning(HotKeyManager());
  TAssignedHotKeysForm form(assigning, parent);
  form.exec();
}

}  // namespace tessarin
