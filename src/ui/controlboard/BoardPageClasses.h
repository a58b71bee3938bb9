// BoardPageClasses.h — the pages of the Control Board this version has, as the board makes and
// refreshes them.
#pragma once
#include <cstdint>
#include <string>

#include "ui/controlboard/TControlBoard.h"

namespace tessarin {

class TStylePanel;

// The Styles page: the page of the styles dialog's panel, following the active document.
TBoardPageClass StylesPageClass();
// The Styles page once it exists, else nullptr.
TStylePanel* BoardStylesPage();
// The page's commands for the command layer: whether one runs now, and running it.
bool StylesPageCanRun(int32_t command);
void StylesPageRun(int32_t command);

// What the command enabling asks of the Sections and Index pages: the section the shown
// Sections page highlights (-1 none), and the rows selected on the shown Index page.
int32_t BoardHighlightedSection();
int32_t BoardSelectedIndexEntries();
// Whether the shown Selection page highlights a locked fragment of its document.
bool BoardHighlightsLockedFragment();

}  // namespace tessarin
