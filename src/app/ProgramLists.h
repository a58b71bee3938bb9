// ProgramLists.h — the list dialogs in the program: the List dialog behind the list commands,
// the bullet choosers, the style's list format, and the List Gallery kept with the settings.
#pragma once
#include <functional>

class QWidget;

namespace tessarin {

class TFileDialogSet;
struct TParagraphCommandHooks;

// Sets the list hooks of the paragraph commands and the services of the list dialogs. The
// dialog set is looked up at each use: the main window makes it later than the commands.
void InstallListDialogs(TParagraphCommandHooks& hooks, QWidget& form, std::function<TFileDialogSet*()> dialogs);
// Takes the services back before the main window goes.
void UninstallListDialogs();

}  // namespace tessarin
