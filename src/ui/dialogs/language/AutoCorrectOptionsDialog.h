// AutoCorrectOptionsDialog.h — the AutoCorrect options of one language: the program-wide rule
// switches, the quote style and the replacement pairs. The dialog edits the live language set and
// switches; Cancel puts back the copies taken when it opened.
#pragma once
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "controls/FormBases.h"
#include "ui/commands/CommandBlockRouter.h"

namespace tessarin {

class TAutocorrectLangOptions;

class TAutoCorrectOptionsForm : public TStdDlgForm {
  Q_OBJECT
public:
  // flags: the live rule switches.
  TAutoCorrectOptionsForm(TAutocorrectLangOptions& options, uint16_t& flags, QWidget* parent = nullptr);

  QCheckBox* AsYouTypeChkBx;
  QCheckBox* InitCapsChkBx;
  QCheckBox* CapSentChkBx;
  QCheckBox* CapsLockChkBx;
  QCheckBox* RmvSpacesChkBx;
  QCheckBox* RplcQuotesChkBx;
  std::array<QRadioButton*, 4> QuoteRadBtns{};
  QCheckBox* FmtUrlChkBx;
  QCheckBox* OrdinalChkBx;
  QCheckBox* FractChkBx;
  QCheckBox* NumberingChkBx;
  QCheckBox* HRChkBx;
  QCheckBox* RplcChkBx;
  QCheckBox* SplchkChkBx;
  QLineEdit* RplcEdt;
  QLineEdit* WithEdt;
  QTreeWidget* RplcLstBx;
  QPushButton* AddBtn;
  QPushButton* RplcBtn;
  QPushButton* DelBtn;
  QPushButton* RestoreBtn;

  void DlgButtonClick(QObject* sender) override;
  void AddClick();
  void ReplaceClick();
  void DeleteClick();
  void RestoreDefaults(bool ask);

private:
  void ControlChange();
  void ListClick();
  void FillList(int32_t select);
  void UpdateControls();
  std::string ReplaceText() const;
  TAutocorrectLangOptions& FOptions;
  uint16_t& FFlags;
  bool FReady = false;
  bool FFilling = false;
};

// Runs the dialog for the language (text: put into the Replace box, the With box focused).
// True on OK; on Cancel the language set and the switches are as before.
bool ShowAutocorrectOptions(TAutocorrectLangOptions& options, uint16_t& flags, const std::u16string& text = {},
                            QWidget* parent = nullptr);

namespace AutoCorrectCmd {
enum : int32_t { Run = 850, Options = 860 };
}  // namespace AutoCorrectCmd

class TDoc;

struct TAutoCorrectCommandHooks {
  std::function<TDoc*()> CommandDoc;
  // Runs the options dialog for the language.
  std::function<void(int32_t language)> OptionsDialog;
  // Runs AutoCorrect over the selection or the whole document, asking about each change.
  std::function<void(TDoc& doc)> DocumentRun;
  // The commands of the block this handler does not run.
  ICommandBlockExecutor* Others = nullptr;
};

// The AutoCorrect commands of the file block.
class TAutoCorrectCommands final : public ICommandBlockExecutor {
public:
  explicit TAutoCorrectCommands(TAutoCorrectCommandHooks hooks) : FHooks(std::move(hooks)) {}
  void Execute(int32_t id) override;
  bool Runs(int32_t id) override;

private:
  TAutoCorrectCommandHooks FHooks;
};

}  // namespace tessarin
