// CheckUpdateForm.h — Check for Updates: fetches the release list of the program's web site over
// HTTPS and tells what newer versions bring. On this system the check only informs: it opens
// pages of the program's own site and never downloads or runs a setup program.
#pragma once
#include <QPointer>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>

#include "controls/FormBases.h"
#include "controls/MessageBoxes.h"
#include "tools/update/UpdateList.h"

namespace tessarin {

struct TCheckUpdateHooks {
  // Fetches the list into the file; false when it could not (the user has been told). While it
  // runs, a raised stop asks it to give up: the user closed the dialog.
  std::function<bool(const std::string& url, const std::filesystem::path& file, const std::atomic<bool>& stop)> Fetch;
  std::function<void(const std::string& url)> OpenLink;
  std::function<TModalResult(const std::u16string& text, uint8_t kind, TMessageButtons buttons)> Ask;
  std::function<std::filesystem::path()> TemporaryFile;
  // Plays a sound event of the program's sounds.
  std::function<void(int32_t event)> PlaySound;
};

// The small window that says whom the program is contacting while the update list is fetched.
class TContactingForm : public QWidget {
  Q_OBJECT
public:
  TContactingForm(const QString& caption, const QString& host, QWidget* parent = nullptr);
  QLabel* Label;

protected:
  // The fetch ends it, not the user.
  void closeEvent(QCloseEvent* event) override;
};

class TCheckUpdateForm : public TFormEx {
  Q_OBJECT
public:
  TCheckUpdateForm(bool autoCheck, TCheckUpdateHooks hooks, QWidget* parent = nullptr);
  bool AutoCheck() const { return AutoCheckChkBx->isChecked(); }
  const TUpdateInfo& Info() const { return FInfo; }
  // The contacting window while the list is being fetched, else nullptr.
  TContactingForm* ContactingWindow() const { return FContacting; }
  // The sound event that greets a new version.
  static constexpr int32_t NewVersionSound = 1002;

  // Fetches and reads the list; shows what is new or ends the dialog.
  void Continue();
  void Update();

  QLabel* IntroLbl;
  QCheckBox* AutoCheckChkBx;
  QLabel* NewVerFoundLbl;
  QPlainTextEdit* DetailsMemo;
  QLabel* UpdtPromptLbl;
  QPushButton* ContinueBtn;
  QPushButton* MoreDetailsBtn;
  QPushButton* UpdtBtn;
  QPushButton* CloseBtn;

private:
  void Open(const std::string& url);
  TModalResult Ask(const std::u16string& text, uint8_t kind, TMessageButtons buttons);
  TCheckUpdateHooks FHooks;
  TUpdateInfo FInfo;
  // The list is being fetched: Continue does not start another fetch.
  bool FFetching = false;
  // Shown while the list is fetched.
  QPointer<TContactingForm> FContacting;
  // The dialog was closed while fetching: the fetch stops and what it brings is not shown.
  std::atomic<bool> FStopFetch{false};
};

// Runs the dialog, then keeps the automatic-check switch and today as the day of the last check.
void ExecuteCheckForUpdateDialog(TCheckUpdateHooks hooks, QWidget* parent = nullptr);
// Automatic checks are on and the last check is 30 days or more behind.
bool UpdateCheckDue();

}  // namespace tessarin
