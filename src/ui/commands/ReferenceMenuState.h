// ReferenceMenuState.h — the part of the menu state the field, link and note menus read: the fields
// of the kind at the selection with the first one's name, reference and abilities, and the
// hyperlinks and notes at the selection. It wraps the main window's menu services and adds these
// counts to its state.
#pragma once
#include "ui/commands/MenuRefresh.h"

namespace tessarin {

class TDoc;

// The field and note values of the state for the document's selection.
void FillReferenceMenuState(TDoc& doc, TMenuState& state);

class TReferenceMenuServices final : public IMenuServices {
public:
  // inner is borrowed; the command document comes from the command manager.
  explicit TReferenceMenuServices(IMenuServices& inner) : FInner(inner) {}
  TMenuState MenuState() override;
  bool DispatcherExists() override { return FInner.DispatcherExists(); }
  std::vector<std::filesystem::path> RecentFiles() override { return FInner.RecentFiles(); }
  std::vector<TOpenDocumentItem> OpenDocuments() override { return FInner.OpenDocuments(); }
  bool OpenFavorite(const std::filesystem::path& shortcut) override { return FInner.OpenFavorite(shortcut); }
  bool OpenRecentDocument(const std::filesystem::path& file) override { return FInner.OpenRecentDocument(file); }
  void PlaySoundEvent(int32_t event) override { FInner.PlaySoundEvent(event); }

private:
  IMenuServices& FInner;
};

}  // namespace tessarin
