// StyleNames.h — style names as the user sees and types them. Names are 8-bit text in the
// program's code page, as files carry them; what is shown and typed is converted on the way.
#pragma once
#include <string>
#include <string_view>

#include "foundation/CodePages.h"

namespace tessarin {

inline std::u16string StyleNameToWide(std::string_view name) { return AnsiToWide(name, CodePageDefault); }

inline std::string StyleNameFromWide(std::u16string_view name) { return WideToAnsi(name, CodePageDefault); }

}  // namespace tessarin
