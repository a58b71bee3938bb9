// MenuBinding.h — ties the items of a loaded menu to the command manager: a click runs the item's
// command, and the caption shows the command's hot key after a tab, where menus show shortcuts.
#pragma once
#include <cstdint>
#include <string_view>

#include <QString>

class QAction;
class QIcon;
class QWidget;

namespace tessarin {

class TCommandManager;

// The toolbar image of a command, for the menu items drawn as pictures (the cell alignments).
// Installed by the toolbar images once they exist; without it those items keep their text.
class IMenuItemImages {
public:
  virtual ~IMenuItemImages() = default;
  // A null icon when the command has no image.
  virtual QIcon CommandImage(int32_t id) = 0;
};
void SetMenuItemImages(IMenuItemImages* images);
IMenuItemImages* MenuItemImages();

// The commands of the cell-alignment grid, shown as pictures in three columns of three.
constexpr int32_t FirstCellAlignItem = 16120;
constexpr int32_t LastCellAlignItem = 16128;
// The items of the open-documents list, whose captions are their own.
constexpr int32_t FirstWindowListItem = 90105;
constexpr int32_t LastWindowListItem = 90113;

// Menu captions are 8-bit text in the program's code page, as the command names and hot keys are.
QString MenuText(std::string_view ansi);

// The caption up to its first tab, then a tab and the text of the command's first hot key; the
// caption alone when the command has none.
QString CaptionWithHotKey(TCommandManager& manager, const QString& caption, int32_t id);

// Binds every item of a menu tree (a QMenu or a QMenuBar), the sub-items of an item before the
// item, once per loaded menu. Items with tag 0 only open their sub-menus and stay as they are.
void BindMenu(TCommandManager& manager, QWidget& menu);
void BindMenuItem(TCommandManager& manager, QAction& item);
// For items whose click goes to a handler of their own (list items, language items): binding
// then leaves their click alone.
void MarkClickBound(QAction& item);

// The click of a language item (tag: the negated language id): the selection of the command
// document takes the language in one font operation named "change language", and the language
// moves to the front of the language history. An item of a misspelled word's menu
// (fromSpellMenu) gives the language to the word at the caret.
void LanguageItemClick(TCommandManager& manager, int32_t tag, bool fromSpellMenu = false);

}  // namespace tessarin
