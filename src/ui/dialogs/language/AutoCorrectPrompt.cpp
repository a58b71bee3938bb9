#include "ui/dialogs/language/AutoCorrectPrompt.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

#include "document/model/TDoc.h"
#include "foundation/CodePages.h"
#include "foundation/TLangManager.h"
#include "foundation/TOptions.h"
#include "foundation/Utf8.h"
#include "language/autocorrect/AutoCorrectTyping.h"
#include "ui/commands/MenuBinding.h"
#include "ui/commands/TCommandManager.h"
#include "ui/dialogs/DialogLayout.h"
#include "ui/dialogs/language/AutoCorrectOptionsDialog.h"

namespace tessarin {

namespace {
constexpr int32_t PromptHelpTopic = 20100;
constexpr int32_t BlinkMilliseconds = 200;
}  // namespace

TAutocorrectForm::TAutocorrectForm(QWidget* parent) : TFormEx(parent) {
  SetHelpId(PromptHelpTopic);
  setModal(false);
  auto* caption = new QLabel(Ui(u"Suggested correction:"), this);
  Correct2Lbl = new QLabel(this);
  Correct2Lbl->setFrameShape(QFrame::Panel);
  Correct2Lbl->setFrameShadow(QFrame::Sunken);
  Correct2Lbl->setMinimumHeight(52);
  Correct2Lbl->setAlignment(Qt::AlignCenter);
  QFont bold = Correct2Lbl->font();
  bold.setBold(true);
  Correct2Lbl->setFont(bold);
  static const char16_t* const captions[] = {u"&Accept", u"Accept A&ll", u"A&utoCorrect All",
                                             u"&Reject", u"R&eject All", u"Cancel"};
  auto* grid = new QGridLayout;
  for (size_t i = 0; i < Buttons.size(); ++i) {
    Buttons[i] = new QPushButton(Ui(captions[i]), this);
    grid->addWidget(Buttons[i], int(i / 3), int(i % 3));
    const int32_t answer = int32_t(i) + 1;
    connect(Buttons[i], &QPushButton::clicked, this, [this, answer] { FAnswer = answer; });
  }
  Buttons[0]->setDefault(true);
  ExceptionBtn = new QPushButton(Ui(u"+"), this);
  connect(ExceptionBtn, &QPushButton::clicked, this, [this] {
    if (AddException) AddException(FWord, FLanguage);
    FAnswer = AutoCorrectAnswer::Reject;
  });
  OptionsBtn = new QPushButton(this);
  const QIcon optionsImage = MenuItemImages() ? MenuItemImages()->CommandImage(AutoCorrectCmd::Options) : QIcon();
  if (optionsImage.isNull())
    OptionsBtn->setText(Ui(u"\u2026"));
  else
    OptionsBtn->setIcon(optionsImage);
  const std::string optionsName =
      CommandManagerExists() ? CommandManager().GetCommandName(AutoCorrectCmd::Options) : std::string();
  OptionsBtn->setToolTip(optionsName.empty() ? Ui(u"AutoCorrect options") : QString::fromStdString(optionsName));
  OptionsBtn->setVisible(false);
  connect(OptionsBtn, &QPushButton::clicked, this, [this] {
    if (ShowOptions) ShowOptions(FLanguage);
  });
  // Small square buttons as tall as the answer buttons.
  const int side = std::max(Buttons[0]->sizeHint().height(), 20 * logicalDpiX() / 96);
  for (QPushButton* button : {ExceptionBtn, OptionsBtn}) button->setFixedSize(side, side);
  auto* top = new QHBoxLayout;
  top->addWidget(caption, 1);
  top->addWidget(ExceptionBtn);
  top->addSpacing(3);
  top->addWidget(OptionsBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(Correct2Lbl);
  layout->addLayout(grid);
  FBlink.setInterval(BlinkMilliseconds);
  connect(&FBlink, &QTimer::timeout, this, [this] { Tick(); });
  SetAnswering(false);
}

void TAutocorrectForm::SetAnswering(bool answering) {
  for (size_t i = 0; i + 1 < Buttons.size(); ++i) Buttons[i]->setEnabled(answering);
  ExceptionBtn->setEnabled(answering);
  OptionsBtn->setEnabled(answering);
}

void TAutocorrectForm::Tick() {
  if (!FDoc) return;
  FTicks = (FTicks + 1) % 7;
  // Visible for six ticks, hidden for one, so that the eye finds the change.
  if (FTicks == 0 && FHidden && FDoc->CanRedo()) {
    FDoc->Redo();
    FHidden = false;
  } else if (FTicks == 6 && !FHidden && FDoc->CanUndo()) {
    FDoc->Undo(true);
    FHidden = true;
  }
}

int32_t TAutocorrectForm::Ask(TDoc& doc, const std::u16string& description, const std::string& word,
                              int32_t language) {
  FDoc = &doc;
  FWord = word;
  FLanguage = language;
  const std::string name = LangManagerExists() || OptionsExist() ? GetLangManager().GetLanguageName(language)
                                                                 : std::to_string(language);
  setWindowTitle(Ui(u"AutoCorrect: %1").arg(QString::fromStdU16String(AnsiToWide(name, SystemAnsiCodePage()))));
  ExceptionBtn->setToolTip(Ui(u"Add \"%1\" to the exceptions").arg(QString::fromStdU16String(AnsiToWide(word, 1252))));
  ExceptionBtn->setVisible(!word.empty());
  OptionsBtn->setVisible(static_cast<bool>(ShowOptions));
  Correct2Lbl->setText(QString::fromStdU16String(description));
  FAnswer = 0;
  SetAnswering(true);
  const bool appearing = !isVisible();
  if (appearing && Place) {
    adjustSize();
    Place(*this);
  }
  show();
  // Placed again with the size the shown window took, the buttons of this question included.
  if (appearing && Place) Place(*this);
  raise();
  FBlink.start();
  QEventLoop loop;
  while (FAnswer == 0) loop.processEvents(QEventLoop::WaitForMoreEvents);
  FBlink.stop();
  SetAnswering(false);
  if (FHidden && doc.CanRedo()) doc.Redo();
  FHidden = false;
  FDoc = nullptr;
  const int32_t answer = FAnswer;
  FAnswer = 0;
  return answer;
}

bool TAutocorrectForm::CancelledBetween() {
  if (!isVisible()) return FAnswer == AutoCorrectAnswer::Cancel;
  QCoreApplication::processEvents();
  return FAnswer == AutoCorrectAnswer::Cancel;
}

void TAutocorrectForm::closeEvent(QCloseEvent* event) {
  if (FAnswer == 0) FAnswer = AutoCorrectAnswer::Cancel;
  event->accept();
}

void TAutocorrectForm::reject() {
  if (FAnswer == 0) FAnswer = AutoCorrectAnswer::Cancel;
  TFormEx::reject();
}

namespace {

// The main window is marked while the prompt lets input run, and the mark goes however that ends.
class TPromptWaitingMark {
public:
  explicit TPromptWaitingMark(const std::function<void(bool)>& mark) : FMark(mark) {
    if (FMark) FMark(true);
  }
  ~TPromptWaitingMark() {
    if (FMark) FMark(false);
  }
  TPromptWaitingMark(const TPromptWaitingMark&) = delete;
  TPromptWaitingMark& operator=(const TPromptWaitingMark&) = delete;

private:
  const std::function<void(bool)>& FMark;
};

}  // namespace

TAutoCorrectPromptHost::TAutoCorrectPromptHost(QWidget* mainWindow, QWidget* statusBar)
    : FMainWindow(mainWindow), FStatusBar(statusBar) {
  ShowOptions = [this](int32_t language) {
    IAutoCorrectServices* services = AutoCorrectServices();
    TAutocorrectLangOptions* options = services ? services->LangOptions(language) : nullptr;
    if (!options || !OptionsExist()) return;
    ShowAutocorrectOptions(*options, Options().Autocorrect.Flags, {}, FForm ? static_cast<QWidget*>(FForm.get()) : FMainWindow);
  };
}

int32_t TAutoCorrectPromptHost::Ask(TDoc& doc, const std::u16string& description, const std::string& word,
                                    int32_t language) {
  if (!FForm) {
    FForm = std::make_unique<TAutocorrectForm>(FMainWindow);
    FForm->setWindowModality(Qt::ApplicationModal);
    FForm->AddException = AddException;
    if (ShowOptions) {
      FForm->ShowOptions = [this](int32_t language) {
        // The options' own line stands in the status bar while they are open.
        if (PushStatusMessage) {
          int32_t help = 0;
          std::string hint = CommandManagerExists() ? CommandManager().GetCommandExtHint(AutoCorrectCmd::Options, help)
                                                    : std::string();
          if (hint.empty() && CommandManagerExists()) hint = CommandManager().GetCommandName(AutoCorrectCmd::Options);
          PushStatusMessage(hint.empty() ? u"AutoCorrect options" : Utf8ToWide(hint));
        }
        ShowOptions(language);
        if (PopStatusMessage) PopStatusMessage();
      };
    }
    FForm->Place = [this](QWidget& window) { PlaceOnBottomEdge(window, FMainWindow, FStatusBar); };
  }
  const TPromptWaitingMark waiting(MarkWaiting);
  return FForm->Ask(doc, description, word, language);
}

bool TAutoCorrectPromptHost::CancelledBetween() {
  if (!FForm) return false;
  const TPromptWaitingMark waiting(MarkWaiting);
  return FForm->CancelledBetween();
}

void TAutoCorrectPromptHost::Hide() {
  if (FForm) FForm->hide();
}

}  // namespace tessarin
