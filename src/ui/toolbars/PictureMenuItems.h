// PictureMenuItems.h — menus whose items are pictures rather than words (the underline kinds, the
// column presets). Qt draws a menu item's icon at the small icon size; these items show their
// picture at its own size, with the usual highlight and check mark around it.
#pragma once
#include <QIcon>

class QMenu;

namespace tessarin {

// Lets every item of the menu that has an icon and no caption show the icon at the size of its
// pixmap. The style belongs to the menu.
void UsePictureItems(QMenu& menu);
bool UsesPictureItems(const QMenu& menu);
// The menu's items are drawn as words again (a menu that lists pictures only at times).
void UsePlainItems(QMenu& menu);

// The size of an item's picture: that of its largest pixmap.
QSize PictureSize(const QIcon& icon);

}  // namespace tessarin
