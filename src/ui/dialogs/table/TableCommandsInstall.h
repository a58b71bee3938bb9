// TableCommandsInstall.h — puts the table dialogs behind the objects block's commands and lends
// the dialogs the document list they need.
#pragma once
#include <functional>

class QWidget;

namespace tessarin {

class TDoc;

// The program's main window owns the dialogs; openToolbarBox opens a drop-down of the band;
// addEditingTime brings a document's editing time up to date before a command.
void InstallTableCommands(QWidget& owner, std::function<bool(int32_t)> openToolbarBox,
                          std::function<void(TDoc&)> addEditingTime);
void UninstallTableCommands();

// Opens the default-table document (or starts it under that name), gives it a table when it
// has none, selects that table and tells the user how to go on.
void EditDefaultTable();

}  // namespace tessarin
