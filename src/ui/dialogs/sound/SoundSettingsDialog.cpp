/*
 * Lets the user pick a sound scheme, give single events a sound file of their own, try sounds out
 * and switch events on or off. Each edit goes straight into the sound manager's live settings, and
 * the form keeps a copy from its opening that done() puts back unless the dialog was accepted. The
 * event list stores only titles and event numbers; its delegate asks the manager for an event's
 * state at every paint. Handlers therefore change the settings first and then call Changed, which
 * repaints the list and refreshes the controls for the selected event. FReady is off during that
 * refresh, so that it doesn't count as user input.
 */
#include "ui/dialogs/sound/SoundSettingsDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "controls/MessageBoxes.h"
#include "foundation/Errors.h"
#include "foundation/GuiMetrics.h"
#include "foundation/Paths.h"
#include "foundation/SharedGlyphs.h"
#include "tools/sound/SoundEventNames.h"
#include "tools/sound/TSoundManager.h"
#include "ui/dialogs/DialogLayout.h"

namespace tessarin {

namespace {

constexpr int32_t SoundSettingsHelp = 23000;
constexpr int32_t EventItemHeight = 20;

QString PathText(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// A read-only box that shows a name in the colour of the buttons, as a label would.
QLineEdit* NameBox(QWidget* parent) {
  auto* box = new QLineEdit(parent);
  box->setReadOnly(true);
  QPalette palette = box->palette();
  palette.setColor(QPalette::Base, palette.color(QPalette::Button));
  box->setPalette(palette);
  return box;
}

// Packs the colour with red in the lowest byte, the reverse of Qt's own order: red 255, green 128,
// blue 0 gives 0x0080FF.
uint32_t ColorRefOf(const QColor& color) {
  return uint32_t(color.red()) | uint32_t(color.green()) << 8 | uint32_t(color.blue()) << 16;
}

// Draws an event's entry: its glyph, then its name, as the settings and the scheme say now.
class TEventItemDelegate final : public QStyledItemDelegate {
public:
  TEventItemDelegate(TSoundManager& manager, QObject* parent) : QStyledItemDelegate(parent), FManager(manager) {}

  // Only the width depends on the text. The fixed height suits the list's uniform item sizes,
  // where one row is measured for all.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), ScaleUI(EventItemHeight)};
  }

  // Paints the whole row itself without calling the base class, so a look the style would add,
  // such as a focus frame, doesn't appear. The glyph is worked out afresh each time, which is why
  // a plain repaint is enough after a change of settings.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const QPalette& palette = option.palette;
    const QColor back = selected ? palette.color(QPalette::Highlight) : palette.color(QPalette::Base);
    painter->fillRect(option.rect, back);
    const int32_t dpi = option.widget ? option.widget->logicalDpiY() : 96;
    const int32_t event = index.data(Qt::UserRole).toInt();
    const int32_t glyph = SoundEventGlyph(FManager.Settings(), FManager.Scheme(), event);
    const int32_t glyphLeft = option.rect.left() + ScaleUI(3);
    if (glyph >= 0 && !SharedGlyphs().Pixels.empty()) {
      TBitmap32 bitmap;
      GetSharedGlyph(glyph, bitmap, ColorRefOf(palette.color(QPalette::Base)), dpi);
      // The QImage uses the bitmap's pixels without copying them, so bitmap has to live until
      // drawImage is done.
      const QImage image(bitmap.Pixels.data(), bitmap.Width, bitmap.Height, bitmap.Stride, QImage::Format_RGB32);
      painter->drawImage(glyphLeft, option.rect.top() + (option.rect.height() - bitmap.Height) / 2, image);
    } else if (glyph >= 0) {
      // Without the program's glyph strip the desktop style's icons tell the same three states.
      const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
      // SoundEventGlyph gives 5 to 9 here: the odd ones are disabled events and get the muted
      // speaker, 8 is an event with its own file, and 6, a sound from the scheme, gets the
      // speaker.
      const QStyle::StandardPixmap kind = (glyph % 2 == 1 || glyph == 5) ? QStyle::SP_MediaVolumeMuted
                                          : glyph == 8                   ? QStyle::SP_FileIcon
                                                                         : QStyle::SP_MediaVolume;
      // The icon is 16 pixels at 96 dpi and grows with the screen, to 24 at 144 dpi.
      const int32_t size = 16 * dpi / 96;
      style->standardIcon(kind, nullptr, option.widget)
          .paint(painter, QRect(glyphLeft, option.rect.top() + (option.rect.height() - size) / 2, size, size));
    }
    // Room for the glyph is kept even when there is none, so that the names line up.
    const int32_t textLeft = 2 * ScaleUI(3) + 16 * dpi / 96;
    painter->setPen(selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text));
    painter->drawText(option.rect.adjusted(textLeft, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                      index.data(Qt::DisplayRole).toString());
  }

private:
  TSoundManager& FManager;
};

// Gives an empty path when the user cancels, which the callers take as a sign to change nothing.
std::filesystem::path ChooseFile(QWidget* parent, const QString& title, const QString& filter,
                                 const std::filesystem::path& folder) {
  // The chooser may change the current folder; the program's relative paths must not move.
  PushCurrentDir();
  const QString chosen = QFileDialog::getOpenFileName(parent, title, PathText(folder), filter, nullptr,
                                                      QFileDialog::DontUseNativeDialog);
  PopCurrentDir();
  return chosen.isEmpty() ? std::filesystem::path() : std::filesystem::path(chosen.toStdString());
}

}  // namespace

// An event's own file counts before the scheme's sound, and each case has an enabled and a
// disabled glyph: 8 or 9 for an own file, 6 or 7 for the scheme. An event without a sound shows 5
// when disabled and nothing (-1) when enabled. With no scheme loaded the answer is -1 even for an
// event that has its own file.
int32_t SoundEventGlyph(const TSoundSettings& settings, const TSoundScheme* scheme, int32_t event) {
  if (!scheme) return -1;
  const bool disabled = settings.IsDisabled(event);
  if (!settings.GetOverrideFile(event).empty()) return disabled ? 9 : 8;
  if (scheme->HasEvent(event)) return disabled ? 7 : 6;
  return disabled ? 5 : -1;
}

// FSaved is copied before anything can be edited and is what Cancel goes back to. The manager is
// held by reference, here and in the delegate, so it must outlive the form.
TSoundSettingsForm::TSoundSettingsForm(TSoundManager& manager, QWidget* parent)
    : TStdDlgForm(442, 322, parent), FManager(manager), FSaved(manager.Settings()) {
  setWindowTitle(tr("Sounds"));
  SetHelpId(SoundSettingsHelp);
  SchemeEdt = NameBox(this);
  BrowseBtn = new QPushButton(tr("&Browse..."), this);
  RmvBtn = new QPushButton(tr("&Remove"), this);
  EventLstBx = new QListWidget(this);
  EventLstBx->setItemDelegate(new TEventItemDelegate(manager, EventLstBx));
  EventLstBx->setUniformItemSizes(true);
  CustSndEdt = NameBox(this);
  CustSndBrowseBtn = new QPushButton(tr("Br&owse..."), this);
  CustSndClearBtn = new QPushButton(tr("C&lear"), this);
  PlayBtn = new QPushButton(tr("&Play"), this);
  EnableChkBx = new QCheckBox(tr("&Enabled"), this);
  EnableAllBtn = new QPushButton(tr("Enable &All"), this);
  DisableAllBtn = new QPushButton(tr("Di&sable All"), this);

  auto* schemeRow = new QHBoxLayout;
  schemeRow->addWidget(SchemeEdt, 1);
  schemeRow->addWidget(BrowseBtn);
  schemeRow->addWidget(RmvBtn);
  auto* events = new QGroupBox(tr("Events"), this);
  auto* eventGrid = new QGridLayout(events);
  eventGrid->addWidget(EventLstBx, 0, 0, 1, 4);
  eventGrid->addWidget(new QLabel(tr("Custom sound:"), events), 1, 0, 1, 4);
  eventGrid->addWidget(CustSndEdt, 2, 0, 1, 2);
  eventGrid->addWidget(CustSndBrowseBtn, 2, 2);
  eventGrid->addWidget(CustSndClearBtn, 2, 3);
  eventGrid->addWidget(PlayBtn, 3, 0);
  eventGrid->addWidget(EnableChkBx, 3, 1);
  eventGrid->addWidget(EnableAllBtn, 3, 2);
  eventGrid->addWidget(DisableAllBtn, 3, 3);
  eventGrid->setColumnStretch(1, 1);
  auto* content = new QVBoxLayout;
  content->addWidget(BuddyLabel(u"Sound sche&me:", SchemeEdt, this));
  content->addLayout(schemeRow);
  content->addWidget(events, 1);
  LayOutStdDialog(*this, content);

  // The file choosers are kept as replaceable functions, and the click handlers go through them
  // instead of opening a file dialog directly.
  Choosers.ChooseScheme = [](QWidget* owner, const std::filesystem::path& folder) {
    return ChooseFile(owner, tr("Choose Sound Scheme"), tr("Sound Schemes (*.ksm);;All Files (*)"), folder);
  };
  Choosers.ChooseWave = [](QWidget* owner) {
    return ChooseFile(owner, tr("Choose Sound File"), tr("Sound Files (*.wav);;All Files (*)"), {});
  };

  ShowScheme();
  for (const TSoundEventTitle& entry : SoundEventTitles()) {
    auto* item = new QListWidgetItem(QString::fromStdU16String(entry.Title), EventLstBx);
    // The event number travels with the row, and SelectedEvent and the delegate read it back, so
    // the order of the titles doesn't matter.
    item->setData(Qt::UserRole, entry.Event);
  }
  // The row is chosen before the signals are connected, so the first filling of the controls is
  // left to the UpdateEventControls call below.
  EventLstBx->setCurrentRow(0);
  connect(EventLstBx, &QListWidget::currentRowChanged, this, [this] {
    if (FReady) UpdateEventControls();
  });
  connect(EventLstBx, &QListWidget::itemDoubleClicked, this, [this] { PlayClick(); });
  connect(BrowseBtn, &QPushButton::clicked, this, [this] { BrowseSchemeClick(); });
  connect(RmvBtn, &QPushButton::clicked, this, [this] { RemoveSchemeClick(); });
  connect(CustSndBrowseBtn, &QPushButton::clicked, this, [this] { BrowseWaveClick(); });
  connect(CustSndClearBtn, &QPushButton::clicked, this, [this] { ClearWaveClick(); });
  connect(PlayBtn, &QPushButton::clicked, this, [this] { PlayClick(); });
  // toggled also fires when the program sets the box, for instance on moving to another event,
  // hence the FReady test.
  connect(EnableChkBx, &QCheckBox::toggled, this, [this] {
    if (FReady) EnableClick();
  });
  connect(EnableAllBtn, &QPushButton::clicked, this, [this] { SetAllEnabled(true); });
  connect(DisableAllBtn, &QPushButton::clicked, this, [this] { SetAllEnabled(false); });
  UpdateEventControls();
  EventLstBx->setFocus();
}

// 0 stands for no selected row; for that value the custom sound can't be browsed for and the
// Enabled box is greyed.
int32_t TSoundSettingsForm::SelectedEvent() const {
  const QListWidgetItem* item = EventLstBx->currentItem();
  return item ? item->data(Qt::UserRole).toInt() : 0;
}

// Every way out that isn't an acceptance undoes the edits. The scheme names must be compared
// before the settings are restored, as they are equal afterwards. The scheme is loaded again only
// if its name changed, since restoring the settings alone would leave the other scheme in the
// manager.
void TSoundSettingsForm::done(int result) {
  if (result != QDialog::Accepted && FManager.Settings() != FSaved) {
    const bool schemeChanged = FManager.Settings().SchemeFileName != FSaved.SchemeFileName;
    FManager.Settings() = FSaved;
    if (schemeChanged) FManager.LoadScheme();
  }
  TStdDlgForm::done(result);
}

// Reloads the scheme as well as showing it, so this must follow each change of SchemeFileName.
// Only the file name is shown, without its folder.
void TSoundSettingsForm::ShowScheme() {
  FManager.LoadScheme();
  const std::string& name = FManager.Settings().SchemeFileName;
  SchemeEdt->setText(name.empty() ? tr("(None)") : PathText(std::filesystem::path(name).filename()));
  RmvBtn->setEnabled(!name.empty());
}

// FReady has to be off while the box is set: EnableClick flips the stored state instead of reading
// the box, so a stray signal would switch the newly selected event on or off.
void TSoundSettingsForm::UpdateEventControls() {
  FReady = false;
  const int32_t event = SelectedEvent();
  const TSoundSettings& settings = FManager.Settings();
  const std::string own = settings.ExactOverrideFile(event);
  CustSndEdt->setText(QString::fromStdString(own));
  CustSndEdt->setEnabled(!own.empty());
  CustSndClearBtn->setEnabled(!own.empty());
  CustSndBrowseBtn->setEnabled(event != 0);
  const TSoundScheme* scheme = FManager.Scheme();
  PlayBtn->setEnabled(!own.empty() || (scheme && scheme->HasEvent(event)));
  EnableChkBx->setEnabled(event != 0);
  EnableChkBx->setChecked(!settings.IsDisabled(event));
  FReady = true;
}

// Settings aren't part of the list's model, so the list can't notice a change and has to be told
// to repaint.
void TSoundSettingsForm::Changed() {
  EventLstBx->viewport()->update();
  UpdateEventControls();
}

// ShowScheme comes before Changed because the glyphs and the Play button depend on the newly
// loaded scheme.
void TSoundSettingsForm::BrowseSchemeClick() {
  const std::filesystem::path chosen = Choosers.ChooseScheme(this, GetSpecialFolder(DocumentsFolderKind));
  if (chosen.empty()) return;
  FManager.Settings().SchemeFileName = chosen.string();
  ShowScheme();
  Changed();
}

void TSoundSettingsForm::RemoveSchemeClick() {
  FManager.Settings().SchemeFileName.clear();
  ShowScheme();
  Changed();
}

void TSoundSettingsForm::BrowseWaveClick() {
  const int32_t event = SelectedEvent();
  if (event == 0) return;
  const std::filesystem::path chosen = Choosers.ChooseWave(this);
  if (chosen.empty()) return;
  FManager.Settings().SetOverride(event, chosen.string());
  Changed();
}

void TSoundSettingsForm::ClearWaveClick() {
  FManager.Settings().RemoveOverride(SelectedEvent());
  Changed();
}

// Follows the same precedence as the glyphs: the event's own file first, then the scheme's sound.
// With neither it returns silently, which matters for double-clicks, as they get here even while
// Play is greyed. Whether the event is disabled isn't looked at here.
void TSoundSettingsForm::PlayClick() {
  const int32_t event = SelectedEvent();
  const std::string own = FManager.Settings().GetOverrideFile(event);
  bool played = false;
  if (!own.empty()) {
    played = FManager.PlaySound(own, nullptr, 0);
  } else if (TSoundScheme* scheme = FManager.Scheme(); scheme && scheme->HasEvent(event)) {
    auto wave = scheme->GetWave(event);
    // A missing wave counts as a failure to play and leads to the warning below.
    played = wave && FManager.PlaySound({}, std::move(wave), 0);
  } else {
    return;
  }
  if (!played) ShowMessageBox(u"Unable to play sound.", MsgKind::Warning, MsgSet::Ok);
  Changed();
}

void TSoundSettingsForm::EnableClick() {
  const int32_t event = SelectedEvent();
  TSoundSettings& settings = FManager.Settings();
  settings.SetDisabled(event, !settings.IsDisabled(event));
  Changed();
}

// Clearing first keeps events that were already disabled from being listed twice; for enabling,
// the empty list is the whole job.
void TSoundSettingsForm::SetAllEnabled(bool enabled) {
  TSoundSettings& settings = FManager.Settings();
  settings.DisabledEvents.clear();
  if (!enabled)
    for (const TSoundEventTitle& entry : SoundEventTitles()) settings.DisabledEvents.push_back(entry.Event);
  Changed();
}

// Throws when there is no sound manager, since the form can't work without one. On true the new
// settings are already in the manager, and the caller has nothing to copy.
bool ExecuteSoundSettingsDialog(QWidget* parent) {
  TSoundManager* manager = SoundManager();
  if (!manager) throw TNotAvailable("Sound manager");
  TSoundSettingsForm form(*manager, parent);
  return form.exec() == QDialog::Accepted;
}

}  // namespace tessarin
