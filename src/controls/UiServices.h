// UiServices.h — the user interface's answers to the engine's questions: the message dialog
// behind the engine's message boxes, the keyboard layouts as the input method reports them, and
// the GUI font that the program's own layouts scale with.
#pragma once
#include <string>

#include <QString>

#include "document/io/IMessageBoxes.h"
#include "foundation/OptionsServices.h"
#include "foundation/SharedObjects.h"
#include "foundation/TFontManager.h"
#include "foundation/TStyleList.h"

namespace tessarin {

class IPictureDecoder;

// The engine's message interfaces on the message dialog.
class TDialogMessageBoxes final : public IMessageBoxes,
                                  public IReplaceStyleQuestion,
                                  public ISettingsMessages,
                                  public IFontNameMessages {
public:
  int32_t ShowMessageBox(const std::u16string& text, int32_t kind, int32_t buttons) override;
  int32_t ShowOptionalMessage(const std::u16string& text, int32_t kind, int32_t message) override;
  // Yes, No, Cancel, No to All and Yes to All, Cancel the default and last.
  int32_t Ask(const std::string& text) override;
  void ShowError(const std::string& text) override;
  void ShowInformation(const std::string& text) override;
  bool ConfirmOptional(int32_t index, const std::string& text) override;
};
TDialogMessageBoxes& DialogMessageBoxes();

// Engine texts of 8 bits: UTF-8 when they are valid UTF-8, else the program's code page.
std::u16string MessageTextToWide(const std::string& text);
inline QString MessageQString(const std::string& text) { return QString::fromStdU16String(MessageTextToWide(text)); }

// After the options holder exists: installs the message boxes for the engine and the settings,
// the keyboard layouts with the input method's language, and the GUI font height.
void InstallUiServices();
// Takes back what InstallUiServices installed.
void UninstallUiServices();

// The shared objects' setup on this screen, with the decoder for the shared glyphs.
TSharedObjectsSetup UiSharedObjectsSetup(IPictureDecoder& decoder);

}  // namespace tessarin
