// DocBarInstall.h — the tab bar in the main window: made once, placed in the window's bar slot,
// shown or hidden at every refresh of the window's parts, rebuilt when the documents or the
// bar's settings changed, and told of each document the dispatcher takes out.
#pragma once
#include <cstdint>
#include <functional>

class QWidget;

namespace tessarin {

class TDoc;
class TDocBar;
class TDocDispatcher;
class TMainForm;

// What the bar hands on to the background jobs; either may be empty.
struct TDocBarJobLinks {
  // A dragged item rests on an inactive tab (nullptr: it left); the drag timer's business.
  std::function<void(TDoc*)> DragRestsOn;
  // Something other than files was dropped on a tab.
  std::function<void()> DroppedOnTab;
};

// The bar lives as long as the window, which owns it.
TDocBar& InstallDocBar(TMainForm& form, TDocDispatcher& dispatcher, TDocBarJobLinks links = {});

// Where the bar stands follows "DocBarAlign": the window moves it when the position changed; an
// embedded bar goes into the band's "Document Bar" toolbar.
void PlaceDocBar(TMainForm& form, TDocBar& bar);
QWidget* EmbeddedDocBarHost(TMainForm& form);
// The position the user chose: in the toolbars, or docked at the left or right window edge.
bool DocBarEmbedded();
bool DocBarDockedSide();

// Whether the refresh shows the bar, by the view options.
bool DocBarWanted(int32_t openDocuments, bool hasActiveDoc, bool fullScreen, bool customizing);

// The refresh's decision for the bar, apart from the window: shown, rebuilt when its documents or
// settings differ from what it shows, with the active tab marked.
void RefreshDocBar(TDocBar& bar, TDocDispatcher& dispatcher, bool fullScreen, bool customizing);

}  // namespace tessarin
