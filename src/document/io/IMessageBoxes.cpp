/*
 * Holds the one installed message-box object as a borrowed pointer, and builds message texts from
 * UTF-8 patterns.
 */
#include "document/io/IMessageBoxes.h"

#include "foundation/Errors.h"
#include "foundation/Utf8.h"

namespace tessarin {

namespace {
IMessageBoxes* InstalledBoxes = nullptr;
}  // namespace

IMessageBoxes* MessageBoxes() { return InstalledBoxes; }

void SetMessageBoxes(IMessageBoxes* boxes) { InstalledBoxes = boxes; }

IMessageBoxes& RequireMessageBoxes() {
  if (!InstalledBoxes) throw TNotAvailable("message boxes");
  return *InstalledBoxes;
}

// Inserted arguments are not scanned again for "%s". With too few arguments the left-over "%s"
// stays in the text; surplus ones are ignored.
std::u16string Say(std::string_view pattern, std::initializer_list<std::string_view> args) {
  std::string text;
  auto arg = args.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's' && arg != args.end()) {
      text += *arg++;
      ++i;
    } else {
      text += pattern[i];
    }
  }
  return Utf8ToWide(text);
}

}  // namespace tessarin
