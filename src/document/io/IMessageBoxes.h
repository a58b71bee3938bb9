// IMessageBoxes.h — the program's message boxes as the engine asks them: a text, a kind and
// the buttons, answered with the button the user pressed. The foundation's message dialog
// implements it; tests install a fake that answers from a script.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tessarin {

namespace MessageKind {
enum : int32_t { Warning = 0, Error = 1, Information = 2, Confirmation = 3, Plain = 4 };
}  // namespace MessageKind

namespace MessageButtons {
enum : int32_t { Ok = 0, YesNo = 1, RetryCancel = 2, YesNoCancel = 3, RetryCancelIgnore = 4 };
}  // namespace MessageButtons

// The button pressed, as the modal results number them.
namespace ModalResult {
enum : int32_t { Ok = 1, Cancel = 2, Retry = 4, Ignore = 5, Yes = 6, No = 7, YesToAll = 10 };
}  // namespace ModalResult

// The optional messages whose number the storage code passes.
namespace OptionalMessage {
enum : int32_t { FileInUseMakeCopy = 0, OpenAsPlainText = 36 };
}  // namespace OptionalMessage

class IMessageBoxes {
public:
  virtual ~IMessageBoxes() = default;
  virtual int32_t ShowMessageBox(const std::u16string& text, int32_t kind, int32_t buttons) = 0;
  // A box tied to an optional message: its buttons come with the message's entry, and when
  // the user asked not to see it again the kept answer is returned without a box.
  virtual int32_t ShowOptionalMessage(const std::u16string& text, int32_t kind, int32_t message) = 0;
};

// nullptr when none is installed; asking a question then raises TNotAvailable.
IMessageBoxes* MessageBoxes();
void SetMessageBoxes(IMessageBoxes* boxes);
// The installed boxes, or TNotAvailable.
IMessageBoxes& RequireMessageBoxes();

// The message pattern with each "%s" replaced by the next argument, in the user interface's
// UTF-16; both are UTF-8.
std::u16string Say(std::string_view pattern, std::initializer_list<std::string_view> args);

}  // namespace tessarin
