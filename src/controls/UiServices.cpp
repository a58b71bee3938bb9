/*
 * Connects the program's services to the Qt interface: message boxes, keyboard layouts, font
 * height and screen size. InstallUiServices registers one shared message box object and
 * UninstallUiServices takes it out again, recognising it by its address. Messages that arrive as
 * bytes are converted by MessageTextToWide on their way to the dialogs.
 */
#include "controls/UiServices.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLocale>
#include <QScreen>

#include <memory>

#include "controls/MessageBoxes.h"
#include "foundation/CodePages.h"
#include "foundation/GuiMetrics.h"
#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"
#include "platform/IKeyboardLayouts.h"
#include "platform/qt/XkbKeyboardLayouts.h"

namespace tessarin {

namespace {

// An unknown value falls back to a single set, Ok.
TMessageButtons ButtonSetOf(int32_t engineButtons) {
  switch (engineButtons) {
    case MessageButtons::YesNo: return MsgSet::YesNo;
    case MessageButtons::RetryCancel: return MsgSet::RetryCancel;
    case MessageButtons::RetryCancelIgnore: return MsgSet::RetryCancelIgnore;
    case MessageButtons::YesNoCancel: return MsgSet::YesNoCancel;
    default: return MsgSet::Ok;
  }
}

// Invalid bytes decode to the replacement character, which encodes differently, so the round trip
// exposes them: a lone E9 comes back as EF BF BD.
bool IsUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size())).toUtf8() == QByteArray(text.data(), qsizetype(text.size()));
}

// Turns de_DE into de-DE. The C locale names no language and gives an empty tag.
std::string TagOfLocale(const QLocale& locale) {
  if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage) return {};
  return locale.name().replace(u'_', u'-').toStdString();
}

}  // namespace

// Valid UTF-8, which includes plain ASCII, wins over the code page; other bytes are read in the
// default code page.
std::u16string MessageTextToWide(const std::string& text) {
  if (IsUtf8(text)) return QString::fromUtf8(text.data(), qsizetype(text.size())).toStdU16String();
  return AnsiToWide(text, DefaultCodePage());
}

int32_t TDialogMessageBoxes::ShowMessageBox(const std::u16string& text, int32_t kind, int32_t buttons) {
  // The qualified name is needed, since the member hides the free function of the same name.
  return tessarin::ShowMessageBox(text, uint8_t(kind), ButtonSetOf(buttons));
}

int32_t TDialogMessageBoxes::ShowOptionalMessage(const std::u16string& text, int32_t kind, int32_t message) {
  return tessarin::ShowOptionalMessage(text, uint8_t(kind), uint8_t(message));
}

int32_t TDialogMessageBoxes::Ask(const std::string& text) {
  // The dialog parameters are shared state and have to be set before the box opens.
  MessageDlgParams().DefaultButton = MsgButton::Cancel;
  MessageDlgParams().LastButton = MsgButton::Cancel;
  return tessarin::ShowMessageBox(MessageTextToWide(text), MsgKind::Confirmation, MsgSet::ReplaceStyle);
}

void TDialogMessageBoxes::ShowError(const std::string& text) { tessarin::ShowError(MessageTextToWide(text)); }

void TDialogMessageBoxes::ShowInformation(const std::string& text) { tessarin::ShowInformation(MessageTextToWide(text)); }

bool TDialogMessageBoxes::ConfirmOptional(int32_t index, const std::string& text) {
  // Any answer other than Yes counts as a refusal.
  return tessarin::ShowOptionalMessage(MessageTextToWide(text), MsgKind::Confirmation, uint8_t(index)) == MsgResult::Yes;
}

TDialogMessageBoxes& DialogMessageBoxes() {
  static TDialogMessageBoxes boxes;
  return boxes;
}

// Needs a running QApplication for the font and input method. The options receive the message
// boxes only if they exist by now, so they should be created first.
void InstallUiServices() {
  // A run that installs its interface is not ending, whatever an earlier run in this process left.
  SetApplicationTerminating(false);
  SetMessageBoxes(&DialogMessageBoxes());
  if (OptionsExist()) OptionsHolder().Participants().Messages = &DialogMessageBoxes();
  // The input method knows the language of the layout typing now where the platform tells it;
  // where it does not, the layouts fall back to the user's language.
  auto inputLanguage = [] {
    const QInputMethod* input = QGuiApplication::inputMethod();
    return input ? TagOfLocale(input->locale()) : std::string();
  };
  // The input language is passed as a function, so it can be asked for later, when the user has
  // switched layouts.
  SetKeyboardLayouts(std::make_unique<TXkbKeyboardLayouts>(TXkbKeyboardLayouts::ConfiguredLayoutNames(), inputLanguage,
                                                           TagOfLocale(QLocale::system())));
  // The height of "A" in the dialog font, which the program's own pixel sizes scale with.
  SetGUIFontHeight(QFontMetrics(QApplication::font()).height());
}

void UninstallUiServices() {
  // Another object registered in the meantime is left in place, here and in the check below.
  if (OptionsExist() && OptionsHolder().Participants().Messages == &DialogMessageBoxes()) {
    OptionsHolder().Participants().Messages = nullptr;
  }
  if (MessageBoxes() == &DialogMessageBoxes()) SetMessageBoxes(nullptr);
  SetApplicationTerminating(true);
}

TSharedObjectsSetup UiSharedObjectsSetup(IPictureDecoder& decoder) {
  TSharedObjectsSetup setup;
  // Without a screen the setup keeps its default size.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    setup.ScreenWidth = screen->size().width();
    setup.ScreenHeight = screen->size().height();
  }
  // Stored as a pointer, so the decoder must outlive the use of the setup.
  setup.Decoder = &decoder;
  return setup;
}

}  // namespace tessarin
