/*
 * Routes the document map's commands. Level and font-size commands store a view option and work
 * without a map, while the others act on the map that BoardDocMap returns. Foreign ids go to the
 * next executor. The page class tells the board how to create and refresh the map, and the query
 * functions at the end serve command enabling.
 */
#include "ui/controlboard/DocMapCommands.h"

#include <QApplication>
#include <QClipboard>

#include "foundation/TOptions.h"
#include "platform/ISoundEvents.h"

namespace tessarin {

namespace {

constexpr int32_t CopySelectionSound = 2320;

bool In(int32_t id, int32_t first, int32_t last) { return id >= first && id <= last; }

}  // namespace

bool TDocMapCommands::Handles(int32_t id) {
  return In(id, 6520, 6528) || id == 6550 || id == 6551 || In(id, 6560, 6564) || id == 6570 || id == 6571 ||
         id == 6575 || In(id, 6580, 6583) || id == 6585;
}

bool TDocMapCommands::Runs(int32_t id) {
  if (!Handles(id)) return FOthers && FOthers->Runs(id);
  if (!OptionsExist()) return false;
  if (In(id, 6520, 6528) || In(id, 6560, 6564)) return true;
  return DocMapShown();
}

void TDocMapCommands::Execute(int32_t id) {
  if (!Handles(id)) {
    if (FOthers) FOthers->Execute(id);
    return;
  }
  if (!OptionsExist()) return;
  TDocMap* map = BoardDocMap();
  if (In(id, 6520, 6528)) {
    // 6520 to 6528 store levels 0 to 8, with or without a map to tell.
    Options().View.DocMap_Lvls = id - 6520;
    // The selection of every document's map was made for the old levels.
    if (map) map->LevelsChanged();
  } else if (In(id, 6560, 6564)) {
    Options().View.DocMap_FntSize = uint8_t(id - 6560);
    if (map && map->Items()) map->UpdateItems(map->Items()->Focused);
  } else if (map) {
    // The map only has to exist here; whether it is visible is for Runs to answer.
    switch (id) {
      case 6550: map->ExpandAll(true); break;
      case 6551: map->ExpandAll(false); break;
      case 6570:
      case 6571: map->DeleteHeadings(id == 6571); break;
      case 6575: map->ConvertHeadingsToBody(); break;
      case 6580:
      case 6581: map->SelectHeadings(id == 6581); break;
      case 6582:
      case 6583:
        // ApplyLevels takes no direction. The -1 or +1 goes to CanShift alone, so that call must
        // come first and succeed.
        if (map->CanShift(id == 6582 ? -1 : 1)) map->ApplyLevels();
        break;
      case 6585: {
        const QString text = QString::fromStdU16String(map->ClipboardText());
        if (QClipboard* clipboard = QApplication::clipboard()) {
          clipboard->setText(text);
          SoundEvents().PlayEvent(CopySelectionSound);
        }
        break;
      }
      default: break;
    }
  }
  if (FRefreshUI) FRefreshUI();
}

TBoardPageClass DocMapPageClass(TDocMapHooks hooks) {
  TBoardPageClass page;
  // Both functions keep their own copy of the hooks, since they run long after this call has
  // returned.
  page.Create = [hooks](QWidget* panel) -> QWidget* { return new TDocMap(panel, hooks); };
  page.Refresh = [hooks](QWidget& widget, TDoc* doc) {
    auto* map = qobject_cast<TDocMap*>(&widget);
    if (!map) return;
    if (hooks.OpenDocuments) map->KeepListsOf(hooks.OpenDocuments());
    map->RefreshFrom(doc);
  };
  return page;
}

bool DocMapShown() {
  const TDocMap* map = BoardDocMap();
  return map && map->isVisible() && map->Doc() && map->Items();
}

int32_t DocMapRowCount() { return DocMapShown() ? int32_t(BoardDocMap()->Rows().size()) : 0; }

bool DocMapCanShift(bool promote) {
  TDocMap* map = BoardDocMap();
  // DocMapShown is tested first because it is false for a null map, which keeps the call after it
  // from using one.
  return DocMapShown() && map->CanShift(promote ? -1 : 1);
}

}  // namespace tessarin
