/*
 * Connects menu items to the program's commands, refreshes their captions and icons, and applies a
 * language picked from a menu. BindMenu walks a menu with its submenus and hands each action to
 * BindMenuItem, which may run repeatedly: the click is connected once, the caption is rebuilt each
 * time. The image source is a single pointer shared by all menus, so it must be set before binding
 * for icons to appear.
 */
#include "ui/commands/MenuBinding.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QWidget>

#include "controls/WindowHelpers.h"
#include "foundation/FormatRecords.h"
#include "document/editing/DirectFormatting.h"
#include "document/model/TDoc.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "foundation/CodePages.h"
#include "foundation/TLangManager.h"
#include "ui/commands/MenuItemSender.h"
#include "ui/commands/TCommandManager.h"

namespace tessarin {

namespace {

// Borrowed, not deleted here; while it is null, items keep the icons they have.
IMenuItemImages* Images = nullptr;

// Marks an item whose click already goes somewhere, so that binding a menu again (or an item
// that a list fill connected itself) never runs a command twice.
constexpr const char* ClickBoundProperty = "tessarinClickBound";

// Goes from last to first, and binds a submenu's items before the item that opens it.
void BindActions(TCommandManager& manager, const QList<QAction*>& actions) {
  for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
    QAction* item = *it;
    if (const QMenu* sub = item->menu()) BindActions(manager, sub->actions());
    BindMenuItem(manager, *item);
  }
}

}  // namespace

void SetMenuItemImages(IMenuItemImages* images) { Images = images; }
IMenuItemImages* MenuItemImages() { return Images; }

QString MenuText(std::string_view ansi) { return QString::fromStdU16String(AnsiToWide(ansi, DefaultCodePage())); }

// Cuts an old hot key before adding the current one, so repeated calls do not pile them up:
// "Copy\tCtrl+C" is first cut to "Copy". Without a tab, indexOf gives -1 and left(-1) keeps the
// whole caption.
QString CaptionWithHotKey(TCommandManager& manager, const QString& caption, int32_t id) {
  QString result = caption.left(caption.indexOf(u'\t'));
  const std::string hotKey = manager.GetCommandHotKeyText(id);
  if (!hotKey.empty()) result += u'\t' + MenuText(hotKey);
  return result;
}

void BindMenuItem(TCommandManager& manager, QAction& item) {
  const int32_t tag = MenuItemTag(&item);
  if (tag == 0 || item.isSeparator()) return;
  if (!item.property(ClickBoundProperty).toBool()) {
    BindMenuItemToCommands(item);
    item.setProperty(ClickBoundProperty, true);
  }
  QString caption = item.text();
  caption = caption.left(caption.indexOf(u'\t'));
  // Tags of the window list are not looked up as commands; these items only lose the text after a
  // tab.
  if (tag < FirstWindowListItem || tag > LastWindowListItem) caption = CaptionWithHotKey(manager, caption, tag);
  item.setText(caption);
  if (tag >= FirstCellAlignItem && tag <= LastCellAlignItem && Images) {
    const QIcon icon = Images->CommandImage(tag);
    if (!icon.isNull()) {
      item.setIcon(icon);
      item.setIconVisibleInMenu(true);
    }
  }
}

// For items connected elsewhere: BindMenuItem then leaves the click alone but still updates
// caption and icon.
void MarkClickBound(QAction& item) { item.setProperty(ClickBoundProperty, true); }

// Language items carry the negated language number as their tag: -7 means language 7. Positive
// tags are ignored.
void LanguageItemClick(TCommandManager& manager, int32_t tag, bool fromSpellMenu) {
  TDoc* doc = manager.GetCommandDoc();
  if (!doc || tag > 0) return;
  const int32_t language = -tag;
  // Starts from an undefined format, so the language is the only value set for the operation.
  TCharFormat format = UndefCharFormat();
  format[CharValue::Language] = language;
  uint8_t flags = fromSpellMenu ? FormatFontFromSpellMenu : 0;
  // The override names the operation; one that no commit consumed must not rename the next.
  struct TKindOverride {
    TDoc& Doc;
    ~TKindOverride() { Doc.SetKindOverride(NoKindOverride); }
  } kindOverride{*doc};
  doc->SetKindOverride(okChangeLanguage);
  doc->PerformOperation(otFormatFont, {&doc->Selection(), nullptr, &format, &flags});
  // Comes after the operation, so a language whose change threw does not enter the history.
  GetLangManager().AddToHistory(language);
}

void BindMenu(TCommandManager& manager, QWidget& menu) { BindActions(manager, menu.actions()); }

}  // namespace tessarin
