// CodePageSplitting.h — splitting text by code page into runs that a reader keeps from call to
// call, so that splitting the text of each run of a long document allocates nothing once the
// buffers have grown.
#pragma once
#include <string_view>

#include "foundation/CodePages.h"

namespace tessarin {

// The same runs as SplitByCodePage gives, in place of what the runs held.
void SplitByCodePage(std::u16string_view text, TCodePageRuns& runs);

}  // namespace tessarin
