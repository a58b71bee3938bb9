// DocSpellMenu.h — the context-menu key of the document window: it reaches the right-button
// handling, which builds the menu, with a right click just below the caret.
#pragma once

class QContextMenuEvent;

namespace tessarin {

class TDocForm;

// True when the event was the keyboard's and was turned into the right click.
bool ShowDocContextMenu(TDocForm& form, QContextMenuEvent& event);

}  // namespace tessarin
