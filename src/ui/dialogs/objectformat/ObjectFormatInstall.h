// ObjectFormatInstall.h — puts the Picture, Horizontal Line and Page Numbering Format dialogs
// behind the objects block's commands and the Insert Page Numbers dialog's Format button.
#pragma once
#include <functional>

class QWidget;

namespace tessarin {

class TDoc;

// Needs the objects block's executor installed; the dialogs open over parent.
void InstallObjectFormatDialogs(QWidget* parent, std::function<TDoc*()> activeDoc);
void UninstallObjectFormatDialogs();

}  // namespace tessarin
