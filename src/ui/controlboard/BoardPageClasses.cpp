/*
 * Fits the style panel into the Control Board as a set of callbacks and answers the command
 * layer's questions about board pages. Refresh compares the document and a signature of its style
 * names with what the panel showed last, then switches document, rebuilds the list or leaves it
 * alone before following the document. The query functions look their page up at call time and
 * give a neutral answer when it does not exist or is hidden.
 */
#include "ui/controlboard/BoardPageClasses.h"

#include <QListWidget>

#include <map>

#include "controls/TTreeViewEx.h"
#include "document/model/TDoc.h"
#include "foundation/TStyleList.h"
#include "ui/controlboard/BoardListRows.h"
#include "ui/controlboard/ControlBoardPages.h"
#include "ui/controlboard/IndexEntriesPage.h"
#include "ui/controlboard/SectionsPage.h"
#include "ui/controlboard/SelectionPage.h"
#include "ui/dialogs/styles/StylePanel.h"

namespace tessarin {

namespace {

// What the list shows of a style sheet: a change in it means the page must be rebuilt.
std::string StylesSignature(const TDoc& doc) {
  std::string signature;
  // The separators keep name and index apart: without them name "A1" with index 2 and name "A"
  // with index 12 would both add "A12".
  for (const auto& [name, index] : doc.Styles().GetDisplayNames()) {
    signature += name;
    signature += '\x01';
    signature += std::to_string(index);
    signature += '\x02';
  }
  return signature;
}

}  // namespace

TStylePanel* BoardStylesPage() {
  TControlBoard* board = ControlBoard();
  return board ? qobject_cast<TStylePanel*>(board->Page(BoardPage::Styles)) : nullptr;
}

TBoardPageClass StylesPageClass() {
  TBoardPageClass page;
  page.Create = [](QWidget* panel) -> QWidget* { return new TStylePanel(panel); };
  page.Refresh = [](QWidget& widget, TDoc* doc) {
    auto* panel = qobject_cast<TStylePanel*>(&widget);
    if (!panel) return;
    const std::string signature = doc ? StylesSignature(*doc) : std::string();
    if (panel->Doc() != doc) {
      // Each document keeps the style list's top row for its return.
      static std::map<int32_t, int32_t> topRows;
      // The old document's top row has to be read before SetDoc, which gives the list its new
      // content.
      if (panel->Doc()) topRows[panel->Doc()->SerialNumber()] = ListTopRow(*panel->List);
      panel->SetDoc(doc);
      // A document seen for the first time gets 0 from the map, so its list starts at the top.
      if (doc) RestoreListTopRow(*panel->List, topRows[doc->SerialNumber()], panel->List->currentRow());
    }
    else if (panel->property("stylesSignature").toString().toStdString() != signature) panel->Refresh();
    panel->setProperty("stylesSignature", QString::fromStdString(signature));
    panel->FollowDoc();
  };
  page.WheelTarget = [](QWidget& widget) -> QWidget* {
    auto* panel = qobject_cast<TStylePanel*>(&widget);
    if (!panel) return nullptr;
    return panel->List->isVisible() ? static_cast<QWidget*>(panel->List) : static_cast<QWidget*>(panel->Tree);
  };
  return page;
}

bool StylesPageCanRun(int32_t command) {
  TStylePanel* panel = BoardStylesPage();
  return panel && panel->isVisible() && panel->Doc() && panel->CanRun(command);
}

void StylesPageRun(int32_t command) {
  if (TStylePanel* panel = BoardStylesPage()) panel->Execute(command);
}

int32_t BoardHighlightedSection() {
  TSectionPanel* panel = BoardSectionsPage();
  return panel && panel->isVisible() ? panel->Highlighted() : -1;
}

bool BoardHighlightsLockedFragment() {
  TSelPanel* panel = BoardSelectionPage();
  return panel && panel->isVisible() && panel->Doc() && !HighlightedLockedFragments(*panel->Doc()).empty();
}

int32_t BoardSelectedIndexEntries() {
  TIndexPanel* panel = BoardIndexPage();
  return panel && panel->isVisible() ? panel->SelectedCount() : 0;
}

}  // namespace tessarin
