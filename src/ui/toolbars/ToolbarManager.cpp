/*
 * Fills the toolbar buttons' drop-down menus at the moment they open, and answers questions about
 * the bars' commands, widths and rows from the settings of the toolbar mode in use. CreateMenus
 * makes the menus; showing one runs DropDownMenuPopup, which reads the opening command from the
 * menu, keeps it in FCurrentCommand and chooses the routine that fills it. Those routines turn
 * plain item records into menu actions through AddItems, with a click handler that gets the item's
 * tag. Many services come from a hook when it is set and otherwise from the program's own
 * managers, whose existence is checked first. One settings object is held for each mode, and
 * CurrentSettings picks between them at every call, so a mode change takes effect at once.
 */
#include "ui/toolbars/ToolbarManager.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <algorithm>

#include "controls/EventFaults.h"
#include "controls/MenuResources.h"
#include "controls/WindowHelpers.h"
#include "document/model/TDoc.h"
#include "document/model/TAutoList.h"
#include "foundation/TStyle.h"
#include "foundation/UndefValue.h"
#include "ui/dialogs/lists/ListGallery.h"
#include "ui/dialogs/lists/ListPreview.h"
#include "ui/formatpalette/TFormatPalManager.h"
#include "ui/formatpalette/TFormatPalette.h"
#include "foundation/DateFormats.h"
#include "foundation/GuiMetrics.h"
#include "foundation/Paths.h"
#include "foundation/TColorManager.h"
#include "foundation/TLangManager.h"
#include "foundation/TLayoutManager.h"
#include "foundation/TOptions.h"
#include "foundation/Units.h"
#include "platform/Geometry.h"
#include "tools/clipboard/ClipboardManager.h"
#include "ui/tabbar/DocBarLayout.h"
#include "ui/commands/CommandServices.h"
#include "ui/commands/MenuBinding.h"
#include "ui/commands/MenuRefresh.h"
#include "ui/commands/ParagraphCommands.h"
#include "ui/commands/ParameterCommands.h"
#include "ui/commands/TCommandManager.h"
#include "ui/toolbars/BarButton.h"
#include "ui/toolbars/BarMetrics.h"
#include "ui/toolbars/ColorChoice.h"
#include "ui/toolbars/ColumnPresetMenu.h"
#include "ui/toolbars/CommandBar.h"
#include "ui/toolbars/CommandBarBand.h"
#include "ui/toolbars/PictureMenuItems.h"

namespace tessarin {

namespace {

constexpr int32_t SoundToolbarMenuDrop = 400;
constexpr int32_t ClearClipboardHistoryCommand = 355;
constexpr int32_t PasteClipboardCommand = 3360;
constexpr int32_t RecentDocsPlaceholder = 1300;
constexpr int32_t FavoritesPlaceholder = 1250;

// These commands open the colour palette. DropDownMenuPopup leaves early for them, so none of its
// menu filling applies.
bool IsColorCommand(int32_t command) {
  return command == 704 || command == 705 || command == 12150 || command == 16180;
}

// The position counts separators although they are never matched, so position + 1 can be used
// directly as an insertion index. Returns -1 when no item has the tag.
int32_t IndexOfTag(const QMenu& menu, int32_t tag) {
  const QList<QAction*> actions = menu.actions();
  for (qsizetype i = 0; i < actions.size(); ++i)
    if (!actions[i]->isSeparator() && actions[i]->data().toInt() == tag) return int32_t(i);
  return -1;
}

// A picture of an underline kind, for the items of the underline menu: the shapes the font
// boxes show, in the menu's text colour.
QIcon UnderlineSample(int32_t kind, const QColor& color, const QFont& font) {
  return QIcon(UnderlineSamplePixmap(kind, color, font));
}

// The running program's clipboard history; a quotation's "&" is text, not a key mark.
std::vector<QString> ProgramClipboardHistory() {
  std::vector<QString> captions;
  if (const TClipboardManager* manager = ClipboardManager())
    for (const std::u16string& caption : manager->HistoryCaptions())
      captions.push_back(QString::fromStdU16String(caption).replace(QLatin1Char('&'), QStringLiteral("&&")));
  return captions;
}

// The paste command is handed to the clipboard manager as a callback, together with the history
// index. If either manager is missing, the click does nothing.
void PasteProgramHistoryItem(int32_t index) {
  TClipboardManager* manager = ClipboardManager();
  if (manager && CommandManagerExists())
    manager->PasteHistoryItem(index, [] { CommandManager().Execute(PasteClipboardCommand); });
}

}  // namespace

// Returns nullptr for a command without a menu resource. For 120, 1260, 3360, 3600 and 3620
// DropDownMenuPopup names the same resource itself because it adds live items afterwards, so a
// renamed resource has to be changed in both places.
const char* DropDownMenuResource(int32_t command) {
  switch (command) {
    case 100: return "NEW";
    case 120: return "OPEN";
    case 200: return "SAVEDOCAS";
    case 300: return "EMAIL";
    case 640: return "SETTINGS";
    case 850: return "AUTOCORRECT";
    case 1260: return "FAVORITES";
    case 3360: return "PASTEOPTIONS";
    case 3485: return "VIZARIVEVACOLLECTSDATA";
    case 3580: return "SYMBOL";
    case 3600: return "INSPIC";
    case 3620: return "INSFILE";
    case 3740: return "SELECT";
    case 4040: return "CASE";
    case 9235: return "SPACEBEFOREAFTER";
    case 15049: return "REDUCEPICTUREQUALITY";
    case 15640: return "SECTBREAK";
    case 15670: return "INSSECTBREAK";
    case 15810: return "FMTPALEDIT";
    case 15940: return "INSERTTABLEITEM";
    case 15950: return "TABLESELECT";
    case 16170: return "CELLALIGN";
    case 100000: return "HELP";
    case 101120: return "WEB";
    default: return nullptr;
  }
}

// Both objects start out in tool-band mode. Each gets its real mode before ResetToDefaults runs,
// so the reset already sees the mode it works for.
TToolbarManager::TToolbarManager(TToolbarManagerHooks hooks)
    : FHooks(std::move(hooks)), FToolBand(std::make_unique<TToolbarSettings>()),
      FClassic(std::make_unique<TToolbarSettings>()) {
  FToolBand->Mode = tessarin::ToolBandMode;
  FToolBand->ResetToDefaults();
  FClassic->Mode = tessarin::ClassicMode;
  FClassic->ResetToDefaults();
}

TToolbarManager::~TToolbarManager() {
  // Withdraws as host only while still installed, so a manager that has since taken over the role
  // is left in place. The installed images are passed back unchanged because the call sets both
  // services together.
  if (CommandBarHost() == this) InstallCommandBarServices(BarImages(), nullptr);
}

// The hook comes before the options, and with neither the style is 0. Only style 1 selects the
// classic settings; any other value means the tool band.
TToolbarSettings& TToolbarManager::CurrentSettings() {
  uint8_t style = 0;
  if (FHooks.ToolbarStyle) style = FHooks.ToolbarStyle();
  else if (OptionsExist()) style = Options().View.ToolbarStyle;
  return style == 1 ? *FClassic : *FToolBand;
}

// The menus are children of the main window, which deletes them. The connection captures this
// manager and ends only with the menu, so the manager must live as long as a menu can still be
// shown.
void TToolbarManager::CreateMenus(QWidget& mainWindow) {
  const auto make = [&] {
    auto* menu = new QMenu(&mainWindow);
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu] { DropDownMenuPopup(*menu); });
    return menu;
  };
  FGeneric = make();
  FFormatBrush = make();
  FColumns = make();
  FQuickTables = make();
  FLanguage = make();
  FUnderline = make();
  // These four menus show pictures for as long as they exist. The generic menu is shared by many
  // commands and is switched between plain and picture items at each opening.
  UsePictureItems(*FFormatBrush);
  UsePictureItems(*FUnderline);
  UsePictureItems(*FColumns);
  UsePictureItems(*FQuickTables);
}

// Without a command manager the items stay as loaded, neither bound to commands nor refreshed.
void TToolbarManager::LoadResource(QMenu& menu, const char* name) {
  LoadMenuResource(menu, name);
  if (!CommandManagerExists()) return;
  BindMenu(CommandManager(), menu);
  RefreshMenu(CommandManager(), menu, false);
}

// Inserts the items in their given order before the action at position "at"; a negative position,
// or one past the end, appends. The anchor is fixed before the loop: with actions X, Y and at = 1,
// adding A and B gives X, A, B, Y.
void TToolbarManager::AddItems(QMenu& menu, const std::vector<TMenuDropItem>& items,
                               const std::function<void(int32_t tag)>& click, int32_t at) {
  const QList<QAction*> existing = menu.actions();
  QAction* before = at >= 0 && at < int32_t(existing.size()) ? existing[at] : nullptr;
  for (const TMenuDropItem& entry : items) {
    auto* action = new QAction(&menu);
    if (entry.Separator) {
      action->setSeparator(true);
    } else {
      action->setText(entry.Caption);
      action->setData(entry.Tag);
      action->setEnabled(entry.Enabled);
      // Only a checked entry is made checkable, so the rest carry no check state.
      if (entry.Checked) {
        action->setCheckable(true);
        action->setChecked(true);
      }
      if (entry.Default) {
        QFont font = menu.font();
        font.setBold(true);
        action->setFont(font);
      }
      // Menus here have no bar break of their own; the mark tells where a column starts.
      if (entry.ColumnBreak) action->setProperty("columnBreak", true);
      MarkClickBound(*action);
      if (click && entry.Enabled) {
        // The handler needs its own copy of the tag, because the entry belongs to the caller's
        // list, which may be gone by the time of the click.
        const int32_t tag = entry.Tag;
        QObject::connect(action, &QAction::triggered, action, [click, tag] { click(tag); });
      }
    }
    menu.insertAction(before, action);
  }
}

// Runs just before a menu is shown. A menu without the popupComponent property makes no sound and
// counts as command 0, which has no resource and so ends with the "empty" entry.
void TToolbarManager::DropDownMenuPopup(QMenu& menu) {
  const QVariant opener = menu.property("popupComponent");
  if (opener.isValid() && FHooks.PlaySound) FHooks.PlaySound(SoundToolbarMenuDrop);
  FCurrentCommand = opener.toInt();
  const int32_t command = FCurrentCommand;
  // The generic menu is emptied even when another menu is opening, so entries from its last use
  // never remain. Should it not exist, the opening menu is filled in its place.
  if (FGeneric) FGeneric->clear();
  QMenu* generic = FGeneric ? FGeneric.data() : &menu;
  // Undoes the picture drawing that a list gallery may have left on the shared menu.
  if (command < 9320 || command > 9322) UsePlainItems(*generic);

  if (IsColorCommand(command)) {
    // The palette drops down in the menu's place; the empty menu is closed at once.
    QPointer<QMenu> guarded(&menu);
    // The menu is not visible yet at this point, so hiding it now would achieve nothing. The zero
    // timer runs once the event loop has control again, and the guarded pointer covers a menu
    // deleted in between.
    QTimer::singleShot(0, &menu, [guarded] {
      if (guarded) guarded->hide();
    });
    if (FHooks.DropColorPalette) {
      IColorChoiceContext& context = FHooks.ColorChoice ? *FHooks.ColorChoice : ProgramColorChoiceContext();
      FHooks.DropColorPalette(command, CurrentDropDownButton(), PaletteSetupFor(command, context));
    }
    return;
  }
  // Cases that return fill a menu of their own and must supply their own "empty" entry if they
  // need one. Cases that break fill the generic menu and reach the check for an empty menu at the
  // end.
  switch (command) {
    case 15900: FillQuickTables(); return;
    case 702:
    case 15600: {
      QMenu* own = command == 702 ? FFormatBrush.data() : FColumns.data();
      if (!own) own = &menu;
      own->clear();
      // A hook that returns true has filled the menu and replaces the built-in content; with false
      // the built-in filling follows. The galleries below use the same rule.
      if (FHooks.FillOwnMenu && FHooks.FillOwnMenu(command, *own)) return;
      if (command == 702) {
        FillFormatBrush(*own);
      } else {
        ICommandWindows* windows = CommandManagerExists() ? CommandManager().Services().Windows : nullptr;
        FillColumnPresetMenu(*own, windows ? windows->ActiveDoc() : nullptr);
      }
      return;
    }
    case 12160: FillUnderline(); return;
    case 12440: FillLanguages(); return;
    case 9320:
    case 9321:
    case 9322:
      // Only the galleries draw the generic menu's items as pictures.
      UsePictureItems(*generic);
      if (!FHooks.FillOwnMenu || !FHooks.FillOwnMenu(command, *generic)) FillListGallery(*generic, command);
      break;
    case 3540:
    case 3560: FillDateTimes(*generic, command == 3540); break;
    case 3960: FillKeyboardLayouts(*generic); break;
    case 3360:
      LoadResource(*generic, "PASTEOPTIONS");
      FillClipboardHistory(*generic);
      break;
    case 3600:
      LoadResource(*generic, "INSPIC");
      FillInsertedFiles(*generic, true);
      break;
    case 3620: {
      // With no inserted files the resource is not loaded either. The menu then stays empty and
      // gets the entry made for command 3620 at the end.
      const bool any = FHooks.InsertedFiles && !FHooks.InsertedFiles(false).empty();
      if (any) {
        LoadResource(*generic, "INSFILE");
        FillInsertedFiles(*generic, false);
      }
      break;
    }
    case 120:
      LoadResource(*generic, "OPEN");
      // The resource holds a placeholder item that marks where the recent documents belong. Found
      // at position 4, for example, it makes the list start at 5; without it no documents are
      // added.
      if (const int32_t at = IndexOfTag(*generic, RecentDocsPlaceholder); at >= 0) FillRecentDocsMenu(*generic, at + 1);
      break;
    case 1260:
      LoadResource(*generic, "FAVORITES");
      if (const int32_t at = IndexOfTag(*generic, FavoritesPlaceholder); at >= 0) {
        FillFavoritesMenu(*generic, at + 1);
        RemoveRedundantSeparators(*generic);
      }
      break;
    default:
      if (const char* resource = DropDownMenuResource(command)) LoadResource(*generic, resource);
      break;
  }
  // An entry without a click handler keeps a menu that found no content from opening blank.
  if (generic->actions().isEmpty()) AddItems(*generic, {EmptyDropItem(command == 3620)}, nullptr);
}

// The palette reports only a colour, so the command comes from FCurrentCommand as the last opened
// drop-down left it. The colour must therefore arrive before another drop-down opens.
void TToolbarManager::ColorChosen(int32_t color) {
  ApplyChosenColor(FCurrentCommand, color, FHooks.ColorChoice ? *FHooks.ColorChoice : ProgramColorChoiceContext());
  if (FHooks.HideColorPalette) FHooks.HideColorPalette();
}

// The fixed rectangle serves only when there is neither a hook nor a screen.
QRect TToolbarManager::WorkArea() const {
  if (FHooks.WorkArea) return FHooks.WorkArea();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) return screen->availableGeometry();
  return QRect(0, 0, 1920, 1080);
}

// Gives the heights that the column planning may use under and over the open button. Without such
// a button the whole work area counts as room below and nothing as room above.
void TToolbarManager::RoomBesideOpener(int32_t& below, int32_t& above) const {
  const QRect work = WorkArea();
  below = work.height();
  above = 0;
  if (const TCommandBarButton* opener = CurrentDropDownButton()) {
    const QRect button(opener->mapToGlobal(QPoint(0, 0)), opener->size());
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 on both sides. In a work
    // area of rows 0 to 1039, a button 30 high at y = 100 ends at 129, which leaves 1040 - 130 =
    // 910 below and 100 above.
    below = work.bottom() + 1 - (button.bottom() + 1);
    above = button.top();
  }
}

// The menu must be empty on entry, since the pictures are later matched to palette items by
// position alone.
void TToolbarManager::FillFormatBrush(QMenu& menu) {
  TFormatPalette& palette = FormatPalette();
  IColorChoiceContext& context = FHooks.ColorChoice ? *FHooks.ColorChoice : ProgramColorChoiceContext();
  const bool brushOn = context.MouseTool() == MouseTool::FormatBrush;
  const TBrushFormat* brush = brushOn ? context.BrushFormat() : nullptr;
  // Item 0 ("No formatting") is what the brush is without a palette item; it is not listed.
  std::vector<TMenuDropItem> items;
  // The tag is the negated palette index: item 3 gets -3, and the click handler negates it back.
  for (int32_t i = 1; i < palette.ItemCount(); ++i) {
    TMenuDropItem item;
    item.Tag = -i;
    items.push_back(item);
  }
  int32_t below = 0, above = 0;
  RoomBesideOpener(below, above);
  // The row height of 28 passed here has to agree with the picture height further down, or the
  // breaks would be planned for a different number of rows per column.
  MarkColumnBreaks(items, ArrangeMenuColumns(int32_t(items.size()), below, above, ScaleUI(28), ScaleUI(6)));
  IColorChoiceContext* chosenContext = &context;
  AddItems(menu, items, [this, chosenContext](int32_t tag) {
    const int32_t index = -tag;
    // Read at the click, not when the menu was filled. With a selection and the brush off, the
    // item is applied to the selection; otherwise its format is picked up for the brush.
    const bool apply = chosenContext->MouseTool() != MouseTool::FormatBrush && chosenContext->HasSelection();
    const auto& chosen = apply ? FHooks.ApplyPaletteItem : FHooks.PickUpPaletteFormat;
    if (chosen) chosen(index);
  });
  const QList<QAction*> actions = menu.actions();
  // AddItems creates the actions, so the pictures can only follow now. Action 0 shows palette item
  // 1 because item 0 was left out.
  for (qsizetype n = 0; n < actions.size(); ++n) {
    const TStyle& style = palette.Item(int32_t(n) + 1);
    // The brush carries no palette index, so its item is recognised by an equal character format.
    // A brush that names a style matches no item.
    const bool brushItem = brush && brush->CharFormat == style.CharFormat && brush->StyleName.empty();
    // The width follows the item's own measure within scaled limits: at a scale of 1, 20 becomes
    // 50 and 500 becomes 300.
    const QSize size(std::clamp(PaletteItemWidth(style, menu.font()), ScaleUI(50), ScaleUI(300)), ScaleUI(28));
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setFont(menu.font());
    PaintPaletteItem(painter, QRect(QPoint(0, 0), size), style, false, brushItem);
    painter.end();
    actions[n]->setIcon(QIcon(picture));
    actions[n]->setToolTip(QString::fromStdString(style.Name));
  }
}

namespace {

// The gallery's click: the chosen entry is the kind's current one while its command runs.
void ChooseProgramGalleryEntry(int32_t command, int32_t entry) {
  if (!CommandManagerExists()) return;
  TListGallery& gallery = ListGallery();
  const int32_t type = command - 9320;
  // The gallery's index is changed only for the duration of the command and put back afterwards,
  // also when the command throws. Entry -1, the no-list item, leaves it untouched.
  const int32_t previous = gallery.DefaultIndex(type);
  if (entry >= 0) gallery.SetDefaultIndex(type, entry);
  // Not read again here, but it must stay alive until Execute has returned, as it holds the
  // choice, -1 included, while the command runs.
  TGalleryMenuChoice choice(entry);
  try {
    CommandManager().Execute(command);
  } catch (...) {
    gallery.SetDefaultIndex(type, previous);
    throw;
  }
  gallery.SetDefaultIndex(type, previous);
}

// Draws one gallery entry; a null list gives an empty page for the no-list item. The outer frame
// takes pixel 0 and the inner one pixels 1 and 2, so the preview is inset by 3 on each side.
QImage GalleryPicture(const TAutoList* list, int32_t level, const QSize& size, bool highlighted, bool current) {
  QImage image(size, QImage::Format_RGB32);
  const uint32_t background = PreviewBackgroundColor();
  // The colour value holds red in its lowest byte, then green, then blue: 0x0000FF is pure red.
  const QColor page(int(background & 0xFF), int(background >> 8 & 0xFF), int(background >> 16 & 0xFF));
  image.fill(page);
  TGenerateListPreviewOptions options;
  if (list) DrawListPreview(list, level, nullptr, image, QRect(QPoint(3, 3), size - QSize(6, 6)), FitPreviewLines, 0,
                            options, nullptr, background);
  QPainter painter(&image);
  painter.setBrush(Qt::NoBrush);
  // The inner frame is drawn in either case; in the page colour it cannot be seen, which leaves it
  // visible only on the current entry.
  painter.setPen(QPen(current ? QColor(0x00, 0xFF, 0xFF) : page, 2));
  painter.drawRect(QRectF(2, 2, size.width() - 4, size.height() - 4));
  painter.setPen(QPen(highlighted ? QColor(0x00, 0x00, 0xFF) : QColor(0xC0, 0xC0, 0xC0), 1));
  painter.drawRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1));
  return image;
}

}  // namespace

// Valid only for commands 9320 to 9322, because command - 9320 is both the list type and the index
// into the size tables. Command 9321 gives type 1 and pictures of 90 by 120 before scaling. The
// menu must be empty on entry.
void TToolbarManager::FillListGallery(QMenu& menu, int32_t command) {
  LoadListGallery(false);
  const TListGallery& gallery = ListGallery();
  const int32_t type = command - 9320;
  const std::vector<TAutoList*> entries = gallery.OfType(type);
  static constexpr int32_t Heights[] = {50, 120, 200};
  static constexpr int32_t Widths[] = {70, 90, 120};
  const QSize size(ScaleUI(Widths[type]), ScaleUI(Heights[type]));

  // The caret paragraph's list marks the entry that matches it, or the no-list item.
  ICommandWindows* windows = CommandManagerExists() ? CommandManager().Services().Windows : nullptr;
  TDoc* doc = windows ? windows->ActiveDoc() : nullptr;
  // While this stays null, the no-list item is the marked one. That is also so without a document
  // or with an undefined list value.
  const TAutoList* current = nullptr;
  int32_t level = 0;
  if (doc) {
    const TParFormat& format = doc->CurParFormat();
    if (format[ParValue::AutoList] != UndefValue) current = doc->ListOfRef(format[ParValue::AutoList]);
    level = format[ParValue::ListLevel] == UndefValue ? 0 : std::clamp(format[ParValue::ListLevel], 0, ListLevelCount - 1);
  }
  // Beyond equal lists, a bulleted entry needs a bullet at the caret's level, and a numbered entry
  // needs a defined level. A non-null current list implies a document, so doc can be used here.
  const auto matches = [&](const TAutoList& entry) {
    if (!current) return false;
    if (type == ListType::Bulleted && !current->IsBulletLevel(level)) return false;
    if (type == ListType::Numbered && doc->CurParFormat()[ParValue::ListLevel] == UndefValue) return false;
    return SameAutoList(entry, *current, 0);
  };

  std::vector<TMenuDropItem> items;
  TMenuDropItem none;
  // Tag -1 stands for no list; the entries that follow use their index in the gallery, counted
  // from 0.
  none.Tag = -1;
  items.push_back(none);
  for (size_t i = 0; i < entries.size(); ++i) {
    TMenuDropItem item;
    item.Tag = int32_t(i);
    items.push_back(item);
  }
  int32_t below = 0, above = 0;
  RoomBesideOpener(below, above);
  MarkColumnBreaks(items, ArrangeMenuColumns(int32_t(items.size()), below, above, size.height(), ScaleUI(6)));
  AddItems(menu, items, [this, command](int32_t entry) {
    if (FHooks.ChooseGalleryEntry) FHooks.ChooseGalleryEntry(command, entry);
    else ChooseProgramGalleryEntry(command, entry);
  });
  const QList<QAction*> actions = menu.actions();
  for (qsizetype n = 0; n < actions.size(); ++n) {
    // The no-list item comes first and shifts the entries by one: action 3 shows entries[2].
    const TAutoList* entry = n == 0 ? nullptr : entries[size_t(n - 1)];
    const bool marked = entry ? matches(*entry) : !current;
    // Only outline previews follow the caret's level; the other types are drawn at level 0.
    const int32_t shownLevel = type == ListType::Outline && current ? level : 0;
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(GalleryPicture(entry, shownLevel, size, false, marked)), QIcon::Normal);
    // The Active picture is the one for the item under the pointer, so highlighting swaps the
    // whole image.
    icon.addPixmap(QPixmap::fromImage(GalleryPicture(entry, shownLevel, size, true, marked)), QIcon::Active);
    actions[n]->setIcon(icon);
    if (!entry) actions[n]->setToolTip(QStringLiteral("None"));
  }
}

// Rebuilds the menu from the table files found at this opening. When there are none, or no library
// folder is set, the kept previews are dropped as well.
void TToolbarManager::FillQuickTables() {
  if (!FQuickTables) return;
  QMenu& menu = *FQuickTables;
  menu.clear();
  std::vector<TQuickTableFile> files;
  if (OptionsExist() && !Options().ClipLib.ClipLibraryFolder.empty())
    files = CollectQuickTables(Options().ClipLib.ClipLibraryFolder / "Tables");
  if (files.empty()) {
    FQuickTablePreviews.Clear();
    AddItems(menu, {EmptyDropItem(false)}, nullptr);
    return;
  }
  QColor background(Qt::white);
  if (ColorManagerExists()) {
    const auto c = uint32_t(ColorManager().ActivePalette().Color(TColorItem::PageBackground));
    background = QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF));
  }
  const QRect work = WorkArea();
  const QSize size(ScaleUI(250), ScaleUI(100));
  // The page is rendered as wide as the final picture but as high as the work area, then turned
  // into the picture. A page that could not be rendered is passed on as a null image.
  const auto render = [&](const std::filesystem::path& file) {
    if (FHooks.RenderQuickTable) return FHooks.RenderQuickTable(file);
    const QImage page = RenderQuickTablePage(file, size.width(), work.height(), background);
    return page.isNull() ? QImage() : QuickTablePicture(page, size, background);
  };
  FQuickTablePreviews.Update(files, render, size, background);
  int32_t roomBelow = 0, roomAbove = 0;
  RoomBesideOpener(roomBelow, roomAbove);
  // The plan may hold fewer tables than there are files. It decides the number listed, the column
  // breaks and whether the last entry reads "More...".
  const TQuickTablesPlan plan = PlanQuickTablesMenu(int32_t(files.size()), roomBelow, roomAbove, work.width());
  std::vector<TMenuDropItem> items;
  for (int32_t i = 0; i < plan.Tables; ++i) {
    TMenuDropItem item;
    item.Caption = QString::fromStdString(files[size_t(i)].Path.stem().string());
    item.Tag = i;
    items.push_back(item);
  }
  TMenuDropItem last;
  last.Caption = plan.More ? QStringLiteral("More...") : QStringLiteral("Edit Quick Tables...");
  last.Tag = 5260;
  last.Default = true;
  MarkColumnBreaks(items, plan.Columns);
  // The handler keeps its own copy of the file list, so an index still means the file that was
  // shown even if the folder has changed since.
  AddItems(menu, items, [files](int32_t index) {
    if (!OptionsExist() || !CommandManagerExists() || index < 0 || size_t(index) >= files.size()) return;
    // The clip library inserts its current clip; the table is that clip for this one insertion.
    std::filesystem::path& recent = Options().ClipLib.RecentClip;
    const std::filesystem::path previous = recent;
    recent = files[size_t(index)].Path;
    try {
      CommandManager().Execute(5200);
    } catch (...) {
      recent = previous;
      throw;
    }
    recent = previous;
  });
  // Added in a separate call because its tag is a command number to execute, while the tags of the
  // tables are file indexes.
  AddItems(menu, {last}, [](int32_t tag) {
    if (CommandManagerExists()) CommandManager().Execute(tag);
  });
  // The first plan.Tables actions are the tables, in file order; the closing entry lies after them
  // and gets no picture.
  const QList<QAction*> actions = menu.actions();
  for (int32_t i = 0; i < plan.Tables && i < int32_t(actions.size()); ++i)
    actions[i]->setIcon(QIcon(QPixmap::fromImage(FQuickTablePreviews.Pictures()[size_t(i)])));
}

void TToolbarManager::FillUnderline() {
  if (!FUnderline) return;
  FUnderline->clear();
  int32_t current = 0;
  if (FHooks.CurrentUnderlineKind) {
    current = FHooks.CurrentUnderlineKind();
  } else {
    // In Format Brush mode the menu shows the brush's underline, as a click sets that one.
    IColorChoiceContext& context = FHooks.ColorChoice ? *FHooks.ColorChoice : ProgramColorChoiceContext();
    const TBrushFormat* brush = context.MouseTool() == MouseTool::FormatBrush ? context.BrushFormat() : nullptr;
    current = brush ? brush->CharFormat[CharValue::Underline] : context.CurrentUnderlineKind();
  }
  // The tag is the underline kind itself, so the same number serves as the command's parameter and
  // selects the sample picture below.
  AddItems(*FUnderline, UnderlineKindItems(current), [](int32_t kind) {
    if (CommandManagerExists()) CommandManager().ExecuteWithParam(212400, kind);
  });
  const QColor text = FUnderline->palette().color(QPalette::Text);
  for (QAction* item : FUnderline->actions()) {
    const int32_t kind = item->data().toInt();
    if (FHooks.DecorateUnderlineItem) FHooks.DecorateUnderlineItem(kind, *item);
    else item->setIcon(UnderlineSample(kind, text, FUnderline->font()));
  }
}

// The history entries go above those of the resource. Without a language manager only the resource
// entries are shown.
void TToolbarManager::FillLanguages() {
  if (!FLanguage) return;
  FLanguage->clear();
  LoadResource(*FLanguage, "LNGHIST");
  if (!LangManagerExists()) return;
  const TLangManager& languages = GetLangManager();
  const std::vector<int32_t>& history = languages.LangHistory();
  std::vector<TMenuDropItem> items;
  for (const int32_t id : history) {
    TMenuDropItem item;
    item.Caption = MenuText(languages.GetLanguageName(id));
    // Language identifiers are negated, so identifier 9 becomes tag -9; LanguageItemClick gets the
    // tag in that form.
    item.Tag = -id;
    items.push_back(item);
  }
  AddItems(*FLanguage, items, [](int32_t tag) {
    if (CommandManagerExists()) LanguageItemClick(CommandManager(), tag);
  }, 0);
}

// The layouts are loaded before the names and the current index are read, so both come from the
// same list.
void TToolbarManager::FillKeyboardLayouts(QMenu& menu) {
  if (!LayoutManagerExists()) return;
  TLayoutManager& layouts = LayoutManager();
  layouts.LoadLayouts();
  std::vector<std::string> names;
  for (const auto& layout : layouts.Layouts()) names.push_back(layout->LanguageName);
  // One tag carries two numbers, the first times 256 plus the second: tag 513 gives 2 and 1. The
  // second must stay below 256.
  AddItems(menu, KeyboardLayoutItems(names, layouts.CurrentIndex()), [](int32_t tag) {
    if (CommandManagerExists()) CommandManager().ExecuteWithParam(204000, TConvertLayoutParam{2, tag / 256, tag % 256});
  });
}

// Without options or a language hook nothing is added, and DropDownMenuPopup supplies the "empty"
// entry. The format tags are command numbers and are executed as they are.
void TToolbarManager::FillDateTimes(QMenu& menu, bool dates) {
  if (!OptionsExist() || !FHooks.CurrentLanguage) return;
  const TLangDateTimeFormatInfo& info = Options().DateTimeFormats.GetLangInfo(FHooks.CurrentLanguage());
  const IDateLocale* locale = FHooks.DateLocale ? FHooks.DateLocale() : nullptr;
  const auto now = FHooks.Now ? FHooks.Now() : std::chrono::system_clock::now();
  AddItems(menu, DateTimeFormatItems(info, dates, locale, now), [](int32_t tag) {
    if (CommandManagerExists()) CommandManager().Execute(tag);
  });
}

void TToolbarManager::FillInsertedFiles(QMenu& menu, bool pictures) {
  if (!FHooks.InsertedFiles) return;
  const std::vector<std::filesystem::path> files = FHooks.InsertedFiles(pictures);
  int32_t monitorWidth = 1920;
  if (FHooks.WorkArea) monitorWidth = FHooks.WorkArea().width();
  else if (const QScreen* screen = QGuiApplication::primaryScreen()) monitorWidth = screen->geometry().width();
  const QFontMetrics metrics(menu.font());
  const int32_t width = RecentFileMenuWidth(monitorWidth);
  // Paths are cut to a pixel width measured in the menu's own font, so the limit holds whatever
  // letters they contain.
  const auto shorten = [&](const std::string& path) {
    const auto measure = [&](std::string_view text) {
      return int32_t(metrics.horizontalAdvance(QString::fromUtf8(text.data(), qsizetype(text.size()))));
    };
    return QString::fromUtf8(ShortenPathToWidth(path, measure, width, true));
  };
  // Position 0 puts the files above the resource's entries. The handler copies the list, since the
  // local one is gone by the time of a click.
  AddItems(menu, RecentFileItems(files, shorten), [this, files](int32_t index) {
    if (FHooks.PasteFile && index >= 0 && size_t(index) < files.size()) FHooks.PasteFile(files[size_t(index)]);
  }, 0);
}

// Appends the history after what the menu already holds. An empty history adds nothing at all, so
// the clear command appears only when there is something to clear.
void TToolbarManager::FillClipboardHistory(QMenu& menu) {
  const std::vector<QString> history = FHooks.ClipboardHistory ? FHooks.ClipboardHistory() : ProgramClipboardHistory();
  if (history.empty()) return;
  std::vector<TMenuDropItem> items;
  // The separator is needed only when entries stand before the history; otherwise the menu would
  // begin with a line.
  if (!menu.actions().isEmpty()) items.push_back({QString(), 0, true});
  for (size_t i = 0; i < history.size(); ++i) {
    TMenuDropItem item;
    item.Caption = history[i];
    item.Tag = int32_t(i);
    items.push_back(item);
  }
  AddItems(menu, items, [this](int32_t index) {
    if (FHooks.PasteHistoryItem) FHooks.PasteHistoryItem(index);
    else PasteProgramHistoryItem(index);
  });
  TMenuDropItem clear;
  clear.Caption = QStringLiteral("Cl&ear Clipboard History");
  clear.Tag = ClearClipboardHistoryCommand;
  // Needs its own call, because this tag is a command number and the tags above are history
  // indexes.
  AddItems(menu, {{QString(), 0, true}, clear}, [](int32_t tag) {
    ClickGuarded([tag] {
      if (CommandManagerExists()) CommandManager().MenuItemClick({tag, false, -1, false});
    });
  });
}

// Taken from the bar metrics at each call and not kept, so a width query uses the metrics of that
// moment.
TBarMeasures TToolbarManager::Measures() {
  const TCommandBarMetrics& m = CommandBarMetrics();
  TBarMeasures measures;
  measures.ButtonWidth = m.ButtonWidth;
  measures.ButtonSpacing = m.ButtonSpacing;
  measures.ArrowWidth = m.ArrowWidth;
  measures.HasDropDown = IsSplitButtonCommand;
  return measures;
}

void TToolbarManager::CreateBandBars(TCommandBarBand& band, bool extHints) {
  for (int32_t i = 0; i < ToolbarCount; ++i) {
    auto* bar = new TCommandBar(&band);
    bar->CanOverflow = true;
    bar->Customizable = true;
    bar->ExtHints = extHints;
    bar->HintBeside = !extHints;
    bar->ContextStrip = i >= 10 && i <= 27;  // the context toolbars
    // The bar must be registered with the band before the rebuild, which looks it up there by
    // index. Its flags are set earlier so that the items are built with them.
    band.SetBar(i, bar);
    RebuildBandBar(band, i);
  }
}

// Builds the bar anew from the current mode's settings, and does nothing when the band has no bar
// at this index.
void TToolbarManager::RebuildBandBar(TCommandBarBand& band, int32_t index) {
  TCommandBar* bar = band.Bar(index);
  if (!bar) return;
  TToolbarSettings& settings = CurrentSettings();
  const std::vector<int32_t> commands = ToolbarCommands(index);
  // At the top every bar has the band's rows and a width of its own; at a side every bar is as
  // wide as the band and has rows of its own.
  if (BandPosition() == tessarin::BandPosition::Top)
    bar->BuildItems(commands, 0, 0, index, settings.CommandRows, ToolbarWidth(index));
  else
    bar->BuildItems(commands, 0, 0, index, GetToolbarRowCount(settings, index), GetToolBandWidth(settings));
}

// The band may take up to a third of the client width, rounded down: 1000 gives 333.
int32_t TToolbarManager::ToolBandMaxWidth() {
  const int32_t client = FHooks.MainClientWidth ? FHooks.MainClientWidth() : WorkArea().width();
  return client / 3;
}

bool TToolbarManager::CustomizingToolbars() { return FHooks.CustomizingToolbars && FHooks.CustomizingToolbars(); }
int32_t TToolbarManager::SelectedToolbar() { return FHooks.SelectedToolbar ? FHooks.SelectedToolbar() : -1; }
QWidget* TToolbarManager::AvailableBar() { return FHooks.AvailableBar ? FHooks.AvailableBar() : nullptr; }
// Classic mode is always at the top, whatever the hook would answer.
int32_t TToolbarManager::BandPosition() {
  if (CurrentSettings().Mode == tessarin::ClassicMode) return tessarin::BandPosition::Top;
  return FHooks.BandPosition ? FHooks.BandPosition() : tessarin::BandPosition::Top;
}
bool TToolbarManager::Banners() { return CurrentSettings().Banners; }
bool TToolbarManager::ClassicMode() { return CurrentSettings().Mode == tessarin::ClassicMode; }
// Without a hook, startup counts as finished.
bool TToolbarManager::StartupDone() { return !FHooks.StartupDone || FHooks.StartupDone(); }

int32_t TToolbarManager::ComboBoxWidth(int32_t toolbar, int32_t command) {
  return GetComboBoxWidth(CurrentSettings(), toolbar, command);
}

int32_t TToolbarManager::BuiltInToolbarWidth(int32_t toolbar) {
  return GetDefaultToolbarWidth(CurrentSettings(), toolbar, Measures());
}

// Returns a copy, because the settings give only a view of a list that StoreToolbarCommands can
// replace while a caller still uses it.
std::vector<int32_t> TToolbarManager::ToolbarCommands(int32_t toolbar) {
  const auto list = CurrentSettings().ToolbarCommands(toolbar);
  return {list.begin(), list.end()};
}

// Stores the list as the toolbar's own, even when it is empty. It has to be in the settings before
// the widths are asked for, since those queries work from the settings.
void TToolbarManager::StoreToolbarCommands(int32_t toolbar, const std::vector<int32_t>& commands, bool grown) {
  if (toolbar < 0 || toolbar >= ToolbarCount) return;
  TToolbarSettings& settings = CurrentSettings();
  settings.CustomCommands[size_t(toolbar)] = commands;
  if (grown) {
    // A toolbar without a width of its own has its built-in one: it grows only when that is too
    // narrow for the new item, never shrinks to the least width.
    int32_t& width = settings.ToolbarWidths[size_t(toolbar)];
    // A stored width of 0 means none of its own. With a built-in width of 200 and a least width of
    // 230, 230 is stored; with 300 and 230 the value stays 0 and the toolbar keeps following its
    // built-in width.
    const int32_t current = width != 0 ? width : GetDefaultToolbarWidth(settings, toolbar, Measures());
    const int32_t least = GetToolbarMinWidth(settings, toolbar, Measures());
    if (current < least) width = least;
  }
  settings.Customized = true;
  if (FHooks.ToolbarsCustomized) FHooks.ToolbarsCustomized();
}

// The commands with a menu of their own must be the same ones that DropDownMenuPopup fills
// separately. If the two disagreed, one menu would open while another was filled.
QMenu* TToolbarManager::DropDownMenu(int32_t command) {
  switch (command) {
    case 702: return FFormatBrush;
    case 12160: return FUnderline;
    case 12440: return FLanguage;
    case 15600: return FColumns;
    case 15900: return FQuickTables;
    default: return FGeneric;
  }
}

// Values of 0 or less are refused, because a stored 0 means the toolbar has no row count of its
// own. When the hook is set it does the whole job, and nothing is written here.
void TToolbarManager::SetBarRows(int32_t toolbar, int32_t rows) {
  if (toolbar < 0 || toolbar >= ToolbarCount || rows <= 0) return;
  if (FHooks.Edges.SetRows) return FHooks.Edges.SetRows(toolbar, rows);
  CurrentSettings().ToolbarRows[size_t(toolbar)] = rows;
  CurrentSettings().Customized = true;
}

// Writes the 0 that SetBarRows refuses, giving up the toolbar's own row count. Customized keeps
// its value.
void TToolbarManager::ResetBarRows(int32_t toolbar) {
  if (toolbar < 0 || toolbar >= ToolbarCount) return;
  if (FHooks.Edges.ResetRows) return FHooks.Edges.ResetRows(toolbar);
  CurrentSettings().ToolbarRows[size_t(toolbar)] = 0;
}

// The document bar's least width is handed over for every index, scaled to the screen. An index
// outside the toolbars gives 0.
int32_t TToolbarManager::ToolbarMinWidth(int32_t toolbar) {
  if (toolbar < 0 || toolbar >= ToolbarCount) return 0;
  return GetToolbarMinWidth(CurrentSettings(), toolbar, Measures(), ScaleUI(TDocBarSizes{}.MinWidth));
}

int32_t TToolbarManager::ToolbarWidth(int32_t toolbar) {
  return GetToolbarWidth(CurrentSettings(), toolbar, Measures(), ScaleUI(TDocBarSizes{}.MinWidth));
}

// The hook gets the dragged size together with the width the toolbar has now. Nothing is stored
// here, so without the hook a drag has no effect.
void TToolbarManager::BarEdgeResized(int32_t toolbar, int32_t size) {
  if (toolbar < 0 || toolbar >= ToolbarCount || !FHooks.Edges.BarResized) return;
  FHooks.Edges.BarResized(toolbar, size, ToolbarWidth(toolbar));
}

void TToolbarManager::BarEdgeReset(int32_t toolbar) {
  if (toolbar < 0 || toolbar >= ToolbarCount || !FHooks.Edges.BarReset) return;
  FHooks.Edges.BarReset(toolbar, ToolbarWidth(toolbar));
}

// Only the toolbar index is checked; the command and the width reach the hook as they came.
void TToolbarManager::ComboEdgeResized(int32_t toolbar, int32_t command, int32_t width) {
  if (toolbar < 0 || toolbar >= ToolbarCount || !FHooks.Edges.ComboResized) return;
  FHooks.Edges.ComboResized(toolbar, command, width);
}

void TToolbarManager::ComboEdgeReset(int32_t toolbar, int32_t command) {
  if (toolbar < 0 || toolbar >= ToolbarCount || !FHooks.Edges.ComboReset) return;
  FHooks.Edges.ComboReset(toolbar, command);
}

}  // namespace tessarin
