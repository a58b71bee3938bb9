// ProgramSettingsDialogs.h — wires the Options dialog and the small settings dialogs (backups,
// formats and templates, zoom, About) into the running program.
#pragma once

class QWidget;

namespace tessarin {

class IFileDialogs;
class TDocDispatcher;
class TMainForm;
struct TFileCommandHooks;

// The file block's dialog hooks and the services the dialogs ask of the document management.
void InstallSettingsDialogs(TMainForm& form, TDocDispatcher& dispatcher, IFileDialogs* dialogs, TFileCommandHooks& file);
// The Zoom dialog of the view block and the update check of the help block, in front of their
// blocks' executors: after those are installed, and taken away before them.
void InstallSettingsDialogCommands(TMainForm& form);
void UninstallSettingsDialogCommands();
void ShowProgramAbout(QWidget* parent);

}  // namespace tessarin
