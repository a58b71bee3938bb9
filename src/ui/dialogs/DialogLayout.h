// DialogLayout.h — how the program's dialogs put their controls in Qt layouts, so that they
// grow with the desktop's font and the lengths of their texts: the content above, the row of
// the form's own buttons at the left and the standard OK/Cancel row at the right below it.
#pragma once
#include <QString>

#include <initializer_list>

class QLabel;
class QLayout;
class QPushButton;
class QWidget;

namespace tessarin {

class TStdDlgForm;

void LayOutStdDialog(TStdDlgForm& form, QLayout* content, std::initializer_list<QPushButton*> leftButtons = {});
// A label whose accelerator focuses the buddy.
QLabel* BuddyLabel(const char16_t* text, QWidget* buddy, QWidget* parent);
inline QString Ui(const char16_t* text) { return QString::fromStdU16String(text); }
// Centres a window over the main window with its bottom on the main window's bottom edge, or on
// the status bar while that shows, so that it stays readable; never above the main window's top.
void PlaceOnBottomEdge(QWidget& window, const QWidget* mainWindow, const QWidget* statusBar);

}  // namespace tessarin
