// ApplyTemplateForm.h — the Apply Document Template dialog: applies the styles and page settings
// of a template or another open document to the active document as one undoable operation. With
// the preview on, each entry the user picks is applied at once and undone again on Cancel.
#pragma once
#include <QCheckBox>
#include <QListWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "controls/FormBases.h"
#include "ui/commands/CommandBlockRouter.h"
#include "ui/dialogs/styles/StyleSources.h"

namespace tessarin {

// The preview choice in the internal flags.
constexpr uint32_t ApplyTemplatePreview = 0x100;

class TApplyTemplateForm : public TStdDlgForm {
  Q_OBJECT
public:
  TApplyTemplateForm(TDoc& doc, QWidget* parent = nullptr);
  ~TApplyTemplateForm() override;
  void DlgButtonClick(QObject* sender) override;
  void reject() override;
  void done(int result) override;

  // A click on the list or on the check box.
  void ChoiceChanged();
  bool Pending() const { return FPending; }
  const std::vector<TStyleSource>& Sources() const { return FSources; }

  QListWidget* DocLstBx;
  QCheckBox* PreviewChkBx;

private:
  void SyncPreview();
  void ApplySelected();
  void Revert();

  TDoc& FDoc;
  std::vector<TStyleSource> FSources;
  TSourceDoc FSource;
  bool FPending = false;
  bool FSyncing = false;
};

bool ExecuteApplyTemplateDialog(TDoc& doc, QWidget* parent = nullptr);

// The command that opens the dialog, in front of the objects block's executor.
class TApplyTemplateCommand final : public ICommandBlockExecutor {
public:
  static constexpr int32_t Id = 15500;
  TApplyTemplateCommand(std::function<TDoc*()> commandDoc, std::function<void(TDoc&)> dialog,
                        ICommandBlockExecutor* others)
      : FCommandDoc(std::move(commandDoc)), FDialog(std::move(dialog)), FOthers(others) {}
  void Execute(int32_t id) override;
  bool Runs(int32_t id) override {
    return id == Id ? static_cast<bool>(FDialog) : FOthers != nullptr && FOthers->Runs(id);
  }
  ICommandBlockExecutor* Others() const { return FOthers; }

private:
  std::function<TDoc*()> FCommandDoc;
  std::function<void(TDoc&)> FDialog;
  ICommandBlockExecutor* FOthers;
};
TApplyTemplateCommand& InstallApplyTemplateCommand(std::function<void(TDoc&)> dialog);
void UninstallApplyTemplateCommand();

}  // namespace tessarin
