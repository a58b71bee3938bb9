/*
 * Looks for a newer release on the program's site once the user agrees, and shows what it finds.
 * Continue fetches the update list into a temporary file, parses it, and then either turns the
 * dialog into its second stage with the release notes or reports the result in a message and
 * closes. Network access, links, sound and message boxes come through hooks, of which a missing
 * one is tolerated. Addresses leave through Open, which passes on only links to the own site.
 * ExecuteCheckForUpdateDialog stores the reminder flag and the day that UpdateCheckDue reads
 * later.
 */
#include "ui/dialogs/options/CheckUpdateForm.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QFont>
#include <QHBoxLayout>
#include <QLocale>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

#include "foundation/GuiMetrics.h"
#include "foundation/OptionsSections.h"
#include "foundation/TIniFile.h"
#include "foundation/TOptions.h"
#include "foundation/Utf8.h"
#include "foundation/Version.h"

namespace tessarin {

namespace {

// The version is appended directly, so the slash at the end is needed.
constexpr const char* ReleaseNotesPath = "/en/releases/";

// Starts from the label's own font and changes only the weight, so family and size stay those of
// the interface.
QLabel* BoldLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  label->setWordWrap(true);
  return label;
}

}  // namespace

// The window hints leave a title bar without a close button, and the fixed size constraint keeps
// the window fitted to its label.
TContactingForm::TContactingForm(const QString& caption, const QString& host, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
  setWindowTitle(caption);
  Label = new QLabel(QStringLiteral("Contacting remote host %1. Please wait...").arg(host), this);
  auto* layout = new QVBoxLayout(this);
  const int32_t margin = ScaleUI(15);
  layout->setContentsMargins(margin, margin, margin, margin);
  layout->addWidget(Label);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// A close request from the keyboard or the system is refused too; the window goes away when
// Continue leaves the block that owns it.
void TContactingForm::closeEvent(QCloseEvent* event) { event->ignore(); }

// Creates the controls of both stages at once. Those of the second stay hidden until Continue
// finds a new version, and the layout gives hidden widgets no room.
TCheckUpdateForm::TCheckUpdateForm(bool autoCheck, TCheckUpdateHooks hooks, QWidget* parent)
    : TFormEx(parent), FHooks(std::move(hooks)) {
  setWindowTitle(QStringLiteral("Check for Updates"));
  IntroLbl = new QLabel(QStringLiteral("When you press the Continue button below, Tessarin will attempt to connect to our Web "
                                       "server to check for newer releases of Tessarin.\n\n\n\nClick Continue to check for "
                                       "updates now,\nor click Close if you do not wish to do the checking at present."),
                        this);
  IntroLbl->setWordWrap(true);
  AutoCheckChkBx = new QCheckBox(QStringLiteral("&Remind me to check for updates on a monthly basis"), this);
  QFont bold = AutoCheckChkBx->font();
  bold.setBold(true);
  AutoCheckChkBx->setFont(bold);
  AutoCheckChkBx->setChecked(autoCheck);
  NewVerFoundLbl = BoldLabel({}, this);
  DetailsMemo = new QPlainTextEdit(this);
  DetailsMemo->setReadOnly(true);
  UpdtPromptLbl = BoldLabel(QStringLiteral("Click Update to continue."), this);
  ContinueBtn = new QPushButton(QStringLiteral("Continue >"), this);
  ContinueBtn->setDefault(true);
  MoreDetailsBtn = new QPushButton(QStringLiteral("More Details..."), this);
  UpdtBtn = new QPushButton(QStringLiteral("Update >"), this);
  CloseBtn = new QPushButton(QStringLiteral("Close"), this);
  for (QWidget* hidden : std::initializer_list<QWidget*>{NewVerFoundLbl, DetailsMemo, UpdtPromptLbl, MoreDetailsBtn, UpdtBtn})
    hidden->hide();
  connect(ContinueBtn, &QPushButton::clicked, this, [this] { Continue(); });
  connect(UpdtBtn, &QPushButton::clicked, this, [this] { Update(); });
  connect(MoreDetailsBtn, &QPushButton::clicked, this,
          [this] { Open(OwnSiteAddress(std::string(ReleaseNotesPath) + std::string(ProgramVersion))); });
  connect(CloseBtn, &QPushButton::clicked, this, [this] { SetModalResult(MsgResult::Cancel); });
  // Closing the dialog during the fetch only raises the flag, because Continue is still running
  // further up the call stack. It sees the flag when the fetch returns and stops there.
  connect(this, &QDialog::finished, this, [this] {
    if (FFetching) FStopFetch = true;
  });
  auto* layout = new QVBoxLayout(this);
  for (QWidget* widget : std::initializer_list<QWidget*>{IntroLbl, AutoCheckChkBx, NewVerFoundLbl, DetailsMemo, UpdtPromptLbl})
    layout->addWidget(widget);
  auto* row = new QHBoxLayout;
  row->addWidget(MoreDetailsBtn);
  row->addStretch(1);
  row->addWidget(ContinueBtn);
  row->addWidget(UpdtBtn);
  row->addWidget(CloseBtn);
  layout->addLayout(row);
  resize(477, 280);
}

// A hook takes the place of the real message box when one is set.
TModalResult TCheckUpdateForm::Ask(const std::u16string& text, uint8_t kind, TMessageButtons buttons) {
  if (FHooks.Ask) return FHooks.Ask(text, kind, buttons);
  return ShowMessageBox(text, kind, buttons);
}

// A link to another site, or a missing hook, makes this do nothing, without a message.
void TCheckUpdateForm::Open(const std::string& url) {
  if (IsOwnSiteLink(url) && FHooks.OpenLink) FHooks.OpenLink(url);
}

void TCheckUpdateForm::Continue() {
  // The fetch serves the window's events meanwhile, a second click on Continue among them.
  if (FFetching) return;
  CloseBtn->setText(QStringLiteral("Cancel"));
  ContinueBtn->setEnabled(false);
  // Without a hook the list goes to a fixed name in the current working directory.
  const std::filesystem::path file = FHooks.TemporaryFile ? FHooks.TemporaryFile() : std::filesystem::path("update_list.tmp");
  // Removes the temporary file on every way out of Continue, whether cancelled, failed or
  // finished. It is declared before the list that reads the file, so it is destroyed after it. The
  // error_code overload keeps a file that was never created from throwing in the destructor.
  struct TRemoveList {
    std::filesystem::path File;
    ~TRemoveList() {
      std::error_code error;
      std::filesystem::remove(File, error);
    }
  } removeList{file};
  // Cleared before FFetching goes up, so that a stop left from an earlier run cannot end this one.
  FStopFetch = false;
  FFetching = true;
  const std::string url = OwnSiteAddress(UpdateListPath);
  bool fetched = false;
  {
    // The fetch runs here and keeps the window's events going: the user sees whom it waits for.
    TContactingForm contacting(windowTitle(), QUrl(QString::fromStdString(url)).host(), this);
    // Points to a window on the stack, so it is set back to null before the block ends.
    FContacting = &contacting;
    contacting.adjustSize();
    if (const QScreen* screen = this->screen()) {
      const QRect area = screen->availableGeometry();
      // Centers the window on the available area of the dialog's screen: 1920 wide with a window
      // of 400 gives an offset of 760 from the left edge.
      contacting.move(area.left() + (area.width() - contacting.width()) / 2,
                      area.top() + (area.height() - contacting.height()) / 2);
    }
    contacting.show();
    // Gets the window drawn before the fetch starts; otherwise it could stay blank while the host
    // is slow to answer.
    contacting.repaint();
    QCoreApplication::processEvents();
    // A missing fetch hook counts as a failed fetch.
    fetched = FHooks.Fetch && FHooks.Fetch(url, file, FStopFetch);
    FContacting = nullptr;
  }
  // Lowered before any of the returns below, so that closing the dialog later is no longer taken
  // for stopping a fetch.
  FFetching = false;
  // Closed meanwhile: the user asked for nothing more.
  if (FStopFetch) return;
  // A failed fetch closes the dialog without a message from here.
  if (!fetched) {
    SetModalResult(MsgResult::Cancel);
    return;
  }
  TIniFile list(file, TIniFileMode::Read);
  // A list that cannot be parsed arrives as a runtime_error; its text is shown and the dialog
  // closes. The callback writes dates in the short format of the user's locale.
  try {
    FInfo = ParseUpdateList(list, VersionToNumber(ProgramVersion), [](int32_t y, int32_t m, int32_t d) {
      return QLocale().toString(QDate(y, m, d), QLocale::ShortFormat).toStdU16String();
    });
  } catch (const std::runtime_error& error) {
    ShowError(Utf8ToWide(error.what()));
    SetModalResult(MsgResult::Cancel);
    return;
  }
  // Turns the dialog into its second stage: the introduction and Continue give way to the notes
  // and Update, which becomes the default button. The return keeps the dialog open for the user's
  // choice.
  if (FInfo.NewVersionFound) {
    IntroLbl->hide();
    AutoCheckChkBx->hide();
    ContinueBtn->hide();
    // The version comes from the downloaded list: shown as it is, never as markup.
    NewVerFoundLbl->setTextFormat(Qt::PlainText);
    NewVerFoundLbl->setText(QStringLiteral("Version %1 of Tessarin is available.\nCompared to your current version of Tessarin, "
                                           "this latest version of Tessarin contains the following changes:")
                                .arg(QString::fromStdString(FInfo.NewVersion)));
    // Windows line ends are reduced to a single line feed, so each break in the notes counts once.
    DetailsMemo->setPlainText(QString::fromStdU16String(FInfo.Notes).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    for (QWidget* shown : std::initializer_list<QWidget*>{NewVerFoundLbl, DetailsMemo, UpdtPromptLbl, MoreDetailsBtn, UpdtBtn})
      shown->show();
    UpdtBtn->setDefault(true);
    UpdtBtn->setFocus();
    CloseBtn->setText(QStringLiteral("Close"));
    if (FHooks.PlaySound) FHooks.PlaySound(NewVersionSound);
    return;
  }
  // Reached only without a new public version. The beta is compared with the running version, and
  // the dialog closes after either message, whatever the answer.
  if (!BetaIsNewer(FInfo.BetaVersion, VersionToNumber(ProgramVersion))) {
    Ask(u"You are using the latest version of Tessarin.\r\rPlease try checking at a later date.", MsgKind::Information, MsgSet::Ok);
  } else if (Ask(u"You are using the latest public version of Tessarin.\r\rBut a new beta version of Tessarin - " +
                     Utf8ToWide(FInfo.BetaVersion) +
                     u" - is available for download from our site.\r\rWould you like to visit the Betatesting page of the "
                     u"Tessarin site for information on this new beta version?",
                 MsgKind::Confirmation, MsgSet::YesNo) == MsgResult::Yes) {
    Open(FInfo.BetaUrl);
  }
  SetModalResult(MsgResult::Cancel);
}

void TCheckUpdateForm::Update() {
  // The new version is installed from the site's download page by the user; nothing fetched
  // here is ever run.
  Open(FInfo.UpdateUrl.rfind("https://", 0) == 0 ? FInfo.UpdateUrl : OwnSiteAddress(FInfo.UpdateUrl));
  SetModalResult(MsgResult::Ok);
}

// The reminder flag and the day are stored however the dialog ends. Opening it and pressing Close
// therefore also counts as a check and starts the waiting time anew.
void ExecuteCheckForUpdateDialog(TCheckUpdateHooks hooks, QWidget* parent) {
  TInternalOptions& internal = Options().Internal;
  {
    TCheckUpdateForm form((internal.Flags & AutoUpdateCheckFlag) != 0, std::move(hooks), parent);
    form.exec();
    // Changes the one bit only, since the other bits of Flags hold unrelated options.
    internal.Flags = form.AutoCheck() ? internal.Flags | AutoUpdateCheckFlag : internal.Flags & ~AutoUpdateCheckFlag;
  }
  internal.LastChkForUpd = TodayDayNumber();
}

// Needs the options to exist. It only answers the question and stores nothing, so it stays true
// until the dialog has run or the options change.
bool UpdateCheckDue() {
  const TInternalOptions& internal = Options().Internal;
  return IsUpdateCheckDue(internal.Flags, internal.LastChkForUpd, TodayDayNumber());
}

}  // namespace tessarin
