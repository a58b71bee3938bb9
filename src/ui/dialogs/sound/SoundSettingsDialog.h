// SoundSettingsDialog.h — the "Sounds" dialog: the scheme file, the user's own wave per event,
// which events sound, and a button to try one.
#pragma once
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <filesystem>
#include <functional>

#include "controls/FormBases.h"
#include "tools/sound/TSoundScheme.h"

namespace tessarin {

class TSoundManager;

// The glyph of the shared strip an event's entry shows, or -1: its own file (8, disabled 9),
// else a sample of the scheme (6, disabled 7), else 5 when disabled. No glyphs without a scheme.
int32_t SoundEventGlyph(const TSoundSettings& settings, const TSoundScheme* scheme, int32_t event);

// The file choosers the dialog opens; each answers the chosen file, or empty when cancelled.
struct TSoundFileChoosers {
  std::function<std::filesystem::path(QWidget* parent, const std::filesystem::path& folder)> ChooseScheme;
  std::function<std::filesystem::path(QWidget* parent)> ChooseWave;
};

// Edits the manager's settings directly, so that the list and Play follow each change; Cancel
// puts back the settings it found and reloads their scheme.
class TSoundSettingsForm : public TStdDlgForm {
  Q_OBJECT
public:
  explicit TSoundSettingsForm(TSoundManager& manager, QWidget* parent = nullptr);

  QLineEdit* SchemeEdt;
  QPushButton* BrowseBtn;
  QPushButton* RmvBtn;
  QListWidget* EventLstBx;
  QLineEdit* CustSndEdt;
  QPushButton* CustSndBrowseBtn;
  QPushButton* CustSndClearBtn;
  QPushButton* PlayBtn;
  QCheckBox* EnableChkBx;
  QPushButton* EnableAllBtn;
  QPushButton* DisableAllBtn;
  TSoundFileChoosers Choosers;

  // The event of the selected entry, or 0.
  int32_t SelectedEvent() const;
  void done(int result) override;

private:
  void ShowScheme();
  void UpdateEventControls();
  void Changed();
  void BrowseSchemeClick();
  void RemoveSchemeClick();
  void BrowseWaveClick();
  void ClearWaveClick();
  void PlayClick();
  void EnableClick();
  void SetAllEnabled(bool enabled);

  TSoundManager& FManager;
  TSoundSettings FSaved;
  bool FReady = false;
};

// Shows the dialog for the installed sound manager; true for OK.
bool ExecuteSoundSettingsDialog(QWidget* parent);

}  // namespace tessarin
