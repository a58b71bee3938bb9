/*
 * Builds and shows the context menu for a word the spelling services report on, and answers
 * whether such a word is at the caret or selection. The services return a TCaretSpelling, whose
 * status and suggestions pick a menu resource; helpers then fill it around tagged items, append
 * popups for the clicked place, and bind and refresh commands. Clicks go back through the
 * installed services pointer or the command manager. Much of this works by moving the document's
 * caret, so the word must be checked before the menu is positioned or built. The keyboard path
 * only sends the form a right-button press.
 */
#include "ui/docwindow/DocSpellMenu.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>

#include <algorithm>
#include <filesystem>

#include "controls/MenuResources.h"
#include "controls/WindowHelpers.h"
#include "document/editing/TFieldIndex.h"
#include "document/layout/KeyNavigation.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TField.h"
#include "foundation/CodePages.h"
#include "foundation/TLangManager.h"
#include "ui/commands/MenuBinding.h"
#include "ui/commands/MenuRefresh.h"
#include "ui/commands/TCommandManager.h"
#include "ui/docwindow/TDocForm.h"

namespace tessarin {

namespace {

// Borrowed, never deleted here. The click handlers read it again when they run instead of
// capturing it, because the services may be uninstalled while a menu is still open.
ISpellMenuServices* InstalledServices = nullptr;
// A QPointer, so it turns null by itself when the menu deletes itself on closing or goes down with
// its parent form.
QPointer<QMenu> LastMenu;

// Tags looked up in the loaded menu. Those named Place mark an item that new items are inserted in
// front of; when a resource lacks the tag, the matching group is left out.
constexpr int32_t SuggestionsPlace = 812;
constexpr int32_t AddWordItem = 816;
constexpr int32_t EditLexiconItem = 817;
constexpr int32_t AutoCorrectPlace = 818;
constexpr int32_t LanguagePlace = 820;
constexpr int32_t NoSpellcheckerItem = 811;
constexpr int32_t LanguageItemsShown = 6;
constexpr int32_t EditCommands[] = {3420, 3340, 3360, 3200};  // Cut, Copy, Paste, Delete

// A single ampersand in a QMenu caption marks a mnemonic and is not drawn, so a literal one has to
// be doubled.
QString Escaped(QString text) { return text.replace(QLatin1Char('&'), QLatin1String("&&")); }

// The bytes are decoded with the code page of the given language, so the caller must pass the
// language the text belongs to.
QString FromCodePage(const std::string& text, int32_t language) {
  const std::u16string wide = AnsiToWide(text, GetLocaleCodePage(language));
  return QString::fromUtf16(wide.data(), qsizetype(wide.size()));
}

// Falls back to the bare language number when there is no language manager.
QString LanguageName(int32_t language) {
  return LangManagerExists() ? MenuText(GetLangManager().GetLanguageName(language)) : QString::number(language);
}

// A new item in the item's own menu, before it.
QAction* InsertBefore(QAction& place, const QString& caption, int32_t tag) {
  // The place must have its QMenu as parent, since that is how the menu to insert into is found.
  auto* owner = qobject_cast<QMenu*>(place.parent());
  auto* item = new QAction(caption, owner);
  item->setData(tag);
  MarkClickBound(*item);
  if (owner) owner->insertAction(&place, item);
  return item;
}

// With several lexicons, the add and edit items each become a submenu with one entry per lexicon,
// tagged with its index. With exactly one, they stay plain items and only the edit item gains an
// ellipsis; with none, both are left as loaded.
void AddLexiconItems(QMenu& menu, const TCaretSpelling& word) {
  for (QAction* item : menu.actions()) {
    const int32_t tag = MenuItemTag(item);
    if (tag != AddWordItem && tag != EditLexiconItem) continue;
    if (word.Lexicons.size() > 1) {
      auto* sub = new QMenu(&menu);
      for (size_t i = 0; i < word.Lexicons.size(); ++i) {
        // Only the file name without folder and extension is shown; the click passes the index, so
        // two lexicons with equal names still stay distinct.
        const std::string name = std::filesystem::path(word.Lexicons[i]).stem().string();
        QAction* lexicon = sub->addAction(Escaped(MenuText(name)));
        lexicon->setData(int32_t(i));
        MarkClickBound(*lexicon);
        // The tag is captured by value because the parent item's own tag is cleared below; it
        // still tells adding from editing.
        QObject::connect(lexicon, &QAction::triggered, [tag, i] {
          if (!InstalledServices) return;
          if (tag == AddWordItem) {
            InstalledServices->AddWordClick(int32_t(i));
          } else {
            InstalledServices->EditLexiconClick(int32_t(i));
          }
        });
      }
      item->setMenu(sub);
      // The item now only opens the submenu, so it gives up its tag and is no longer found as the
      // add or edit item.
      item->setData(0);
    } else if (word.Lexicons.size() == 1 && tag == EditLexiconItem) {
      item->setText(item->text() + QStringLiteral("..."));
    }
  }
}

void AddSuggestionItems(QMenu& menu, const TCaretSpelling& word) {
  QAction* place = FindMenuItemByTag(menu, SuggestionsPlace);
  if (!place) return;
  for (size_t i = 0; i < word.Suggestions.size(); ++i) {
    // The complement keeps suggestion tags negative and so apart from the positive item tags
    // above: suggestion 0 becomes -1, suggestion 1 becomes -2. The handler gets this tag, not the
    // index.
    const int32_t tag = ~int32_t(i);
    // Each item goes directly before the same place, so the suggestions keep their order.
    QAction* item = InsertBefore(*place, FromCodePage(word.Suggestions[i], word.Language), tag);
    QObject::connect(item, &QAction::triggered, [tag] {
      if (InstalledServices) InstalledServices->SuggestionClick(tag);
    });
  }
}

void AddAutoCorrectItems(QMenu& menu, const TCaretSpelling& word) {
  QAction* place = FindMenuItemByTag(menu, AutoCorrectPlace);
  if (!place) return;
  for (size_t i = 0; i < word.Suggestions.size(); ++i) {
    const int32_t tag = ~int32_t(i);
    QAction* item = InsertBefore(*place, MenuText(word.Suggestions[i]), tag);
    QObject::connect(item, &QAction::triggered, [tag] {
      if (InstalledServices) InstalledServices->AutoCorrectSuggestionClick(tag);
    });
  }
}

void AddLanguageItem(QAction& place, int32_t language, bool checked) {
  // The language travels as a negated tag, and the click passes the same negated value to the
  // command code.
  QAction* item = InsertBefore(place, Escaped(LanguageName(language)), -language);
  item->setCheckable(true);
  item->setChecked(checked);
  QObject::connect(item, &QAction::triggered, [language] {
    if (CommandManagerExists()) LanguageItemClick(CommandManager(), -language, true);
  });
}

void AddLanguageItems(QMenu& menu, const TCaretSpelling& word) {
  QAction* place = FindMenuItemByTag(menu, LanguagePlace);
  if (!place) return;
  bool listed = false;
  if (LangManagerExists()) {
    const std::vector<int32_t>& history = GetLangManager().LangHistory();
    // Only the first six history entries are offered. If the word's language is seventh, it is not
    // seen here and is added after the loop, giving seven items.
    for (size_t i = 0; i < history.size() && i < size_t(LanguageItemsShown); ++i) {
      AddLanguageItem(*place, history[i], history[i] == word.Language);
      listed = listed || history[i] == word.Language;
    }
  }
  // Guarantees that the word's own language is present and checked, also when the history is empty
  // or there is no language manager.
  if (!listed) AddLanguageItem(*place, word.Language, true);
}

void AddEditItems(QMenu& menu) {
  menu.addSeparator();
  for (int32_t command : EditCommands) {
    QAction* item = menu.addAction(QString());
    item->setData(command);
    if (CommandManagerExists()) {
      item->setText(CaptionWithHotKey(CommandManager(), MenuText(CommandManager().GetCommandName(command, false, false, true)), command));
      BindMenuItem(CommandManager(), *item);
    }
  }
}

void AppendSection(QMenu& menu, const char* name) {
  QMenu* popup = InstalledServices ? InstalledServices->CachedPopup(name) : nullptr;
  if (!popup) return;
  // The cached popup is not shown itself, so the signal is sent by hand to let whatever prepares
  // it on opening run before its items are copied.
  emit popup->aboutToShow();
  CopyMenuItems(menu, *popup);
}

// The sections of the document's usual context menu for the fields, notes and list at the
// clicked place: the same lists of fields at the selection that the commands' states use.
void AppendContextSections(TDocForm& form, QMenu& menu, TPoint clicked) {
  TDoc& doc = *form.Doc();
  THitTestInfo info;
  form.HitTest(clicked.X, clicked.Y, info, 0);
  // The caret follows the click, since the fields and paragraph looked up below depend on where
  // the selection is. A hit outside the document's paragraphs leaves the caret alone.
  if (info.Pos.Par >= 0 && info.Pos.Par < doc.ParCount()) TKeyNavigation::MoveCaretTo(doc, info.Pos);
  // A symbol field under the click counts as no particular field, so it brings no field section.
  const uint8_t requested = info.Field && info.Field->Type != FieldType::Symbol ? info.Field->Type : AnyFieldType;
  // Drops the fields collected for the earlier caret position before collecting again.
  doc.FieldIndex().InvalidateSelectionFields();
  const TFieldsAtSelection& fields = doc.FieldIndex().CollectFieldsAtSelection(requested);
  const bool ofRequested = requested != AnyFieldType && !fields.OfRequestedType.empty();
  if (ofRequested || !fields.Hyperlinks.empty() || !fields.Tocs.empty() || !fields.Indexes.empty()) {
    menu.addSeparator();
    if (ofRequested) AppendSection(menu, "FIELD");
    if (!fields.Hyperlinks.empty()) AppendSection(menu, "HLINK");
    if (!fields.Tocs.empty()) AppendSection(menu, "TOC");
    if (!fields.Indexes.empty()) AppendSection(menu, "INDEX");
  }
  const bool footnotes = !fields.Footnotes.empty(), endnotes = !fields.Endnotes.empty();
  if (footnotes || endnotes) {
    menu.addSeparator();
    // When both kinds of note are present, one combined popup replaces the two separate ones.
    AppendSection(menu, footnotes && endnotes ? "FOOTENDNOTE" : footnotes ? "FOOTNOTE" : "ENDNOTE");
  }
  const int32_t first = GetSelectionStartPar(doc);
  if (first >= 0 && first < doc.ParCount()) {
    const TPar& par = doc.Par(first);
    if (const TAutoList* list = doc.ListOfPar(par)) {
      menu.addSeparator();
      // A list with one level in use is always read at level 0, whatever the paragraph stores;
      // otherwise the stored level is held within 0 to 8 before it is used as an index.
      const int32_t level = list->LevelsInUse() == 1 ? 0 : std::clamp(par.Format()[ParValue::ListLevel], 0, 8);
      AppendSection(menu, list->IsBulletLevel(level) ? "BLIST" : "NLIST");
    }
  }
}

// The caret's rectangle in window pixels at a position, for the placement below the word.
QRect CaretRectAt(TDocForm& form, const TDocPos& pos) {
  TDoc& doc = *form.Doc();
  // This is a lasting side effect: the caret is left at the position and is not put back.
  TKeyNavigation::MoveCaretTo(doc, pos);
  doc.CalcCaretPos();
  // From the caret record just computed: the window's caret moves only when it is placed.
  const TPoint at = form.DocToWindow(doc.CaretRecord().Pos);
  return QRect(at.X, at.Y, 1, std::max(1, doc.CaretRecord().Height));
}

}  // namespace

ISpellMenuServices* SpellMenuServices() { return InstalledServices; }
void SetSpellMenuServices(ISpellMenuServices* services) { InstalledServices = services; }
QMenu* LastSpellMenu() { return LastMenu; }

bool IsMisspelledWordAtClick(TDocForm& form) {
  ISpellMenuServices* services = InstalledServices;
  TDoc& doc = *form.Doc();
  if (!services || !form.IsReady() || doc.Selection().Count() > 1) return false;
  const bool selection = HasSelection(doc);
  // Without a selection the range is empty at the caret, which lets the single-paragraph test
  // below serve both cases.
  const TDocRange range = selection ? doc.Selection().GetRange(0) : TDocRange{doc.Caret(), doc.Caret()};
  if (range.Start.Par != range.Finish.Par || !services->CheckAsYouType() || !services->UnderlineMisspellings())
    return false;
  const TDocPos caret = doc.Caret();
  // The services judge the word at the caret, so for a selection the caret must stand at its end
  // before they are asked.
  if (selection) TKeyNavigation::MoveCaretTo(doc, range.Finish);
  const TCaretSpelling word = services->PrepareCaretSuggestions(doc);
  // Any status but Correct qualifies, including NoSpellchecker, unlike the two enabling tests
  // below. A selection must match the word exactly, while a bare caret may touch either end of it.
  const bool marked = word.Status != CaretWordStatus::Correct && word.Language != NotProofedLanguage &&
                      !IsEmptyRange(word.Word) &&
                      (selection ? SameRange(word.Word, range) : PosInRangeIncl(caret, word.Word));
  if (!marked && selection) TKeyNavigation::MoveCaretTo(doc, caret);
  return marked;
}

bool MisspelledWordAtCaret(TDoc& doc) {
  ISpellMenuServices* services = InstalledServices;
  if (!services || doc.ParCount() == 0) return false;
  const TCaretSpelling word = services->JudgeCaretWord(doc);
  // A missing spellchecker does not count here; only a misspelled or doubled word does.
  return (word.Status == CaretWordStatus::Misspelled || word.Status == CaretWordStatus::Doubled) &&
         !IsEmptyRange(word.Word);
}

bool MisspelledSelection(TDoc& doc) {
  ISpellMenuServices* services = InstalledServices;
  if (!services || doc.Selection().Count() != 1) return false;
  const TDocRange range = doc.Selection().GetRange(0);
  if (range.Start.Par != range.Finish.Par) return false;
  const TDocPos caret = doc.Caret();
  // The caret is set directly and restored right after the check, so this query leaves it where it
  // was.
  doc.Caret() = range.Finish;
  const TCaretSpelling word = services->JudgeCaretWord(doc);
  doc.Caret() = caret;
  return (word.Status == CaretWordStatus::Misspelled || word.Status == CaretWordStatus::Doubled) &&
         SameRange(word.Word, range);
}

QMenu* BuildSpellContextMenu(TDocForm& form, const TCaretSpelling& word, TPoint clicked) {
  auto* menu = new QMenu(&form);
  // The order decides: a doubled word gets its own resource even if it has suggestions, and an
  // empty suggestion list matters only once a missing spellchecker is ruled out.
  const char* resource = word.Status == CaretWordStatus::Doubled          ? "DBLDWRD"
                         : word.Status == CaretWordStatus::NoSpellchecker ? "NOSPELLCHECKER"
                         : word.Suggestions.empty()                       ? "MSPLTWRD_NOSUGG"
                                                                          : "MSPLTWRD";
  LoadMenuResource(*menu, resource);
  if (QAction* none = FindMenuItemByTag(*menu, NoSpellcheckerItem))
    none->setText(none->text().replace(QLatin1String("%s"), LanguageName(word.Language)));
  AddLexiconItems(*menu, word);
  if (word.Status != CaretWordStatus::Doubled) {
    AddSuggestionItems(*menu, word);
    if (InstalledServices && InstalledServices->AutoCorrectAvailable()) AddAutoCorrectItems(*menu, word);
    AddLanguageItems(*menu, word);
  }
  if (HasSelection(*form.Doc())) AddEditItems(*menu);
  // Binding happens before the context sections are appended, refreshing after them, so the
  // refresh covers the finished menu and sees the caret where the click put it.
  if (CommandManagerExists()) BindMenu(CommandManager(), *menu);
  AppendContextSections(form, *menu, clicked);
  if (CommandManagerExists()) RefreshMenu(CommandManager(), *menu, false);
  return menu;
}

void ShowSpellContextMenu(TDocForm& form, TPoint clicked) {
  ISpellMenuServices* services = InstalledServices;
  if (!services || !form.IsReady()) return;
  TDoc& doc = *form.Doc();
  // Must come first: the positioning and building below move the caret away from the word being
  // asked about.
  const TCaretSpelling word = services->PrepareCaretSuggestions(doc);
  // Below the word's last line and one pixel right of its end, so that the menu leaves the
  // word in view.
  CaretRectAt(form, word.Word.Start);
  const QRect end = CaretRectAt(form, word.Word.Finish);
  // QRect::bottom() is the last row inside the rectangle. For a caret at top 100 with height 16 it
  // is 115, so the menu starts at 117 and leaves row 116 free.
  const QPoint anchor = form.mapToGlobal(QPoint(end.left() + 1, end.bottom() + 2));
  // At most one spelling menu exists at a time; deleting through an empty pointer does nothing.
  delete LastMenu.data();
  QMenu* menu = BuildSpellContextMenu(form, word, clicked);
  // popup() returns at once and the menu outlives this function, so it has to delete itself when
  // closed.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  LastMenu = menu;
  if (!HasSelection(doc)) form.ShowCaretIfMarked();
  menu->popup(anchor);
}

bool ShowDocContextMenu(TDocForm& form, QContextMenuEvent& event) {
  if (event.reason() != QContextMenuEvent::Keyboard || !form.IsReady()) return false;
  const TDocFormEnvironment& env = DocFormEnvironment();
  // While customizing, the key is reported as handled but no press is sent, so no menu comes from
  // here.
  if (env.Customizing && env.Customizing()) return true;
  TDoc& doc = *form.Doc();
  if (HasSelection(doc) && !IsInSelection(doc, doc.Caret())) {
    // The menu is for the selection: the caret goes just inside its end.
    const TCompoundFragment& selection = doc.Selection();
    TDocPos end = selection.GetRange(selection.Count() - 1).Finish;
    doc.PrevCharPos(end);
    TKeyNavigation::MoveCaretTo(doc, end);
  }
  // The caret record must be current before its point and height are read for the click position.
  doc.CalcCaretPos();
  const TPoint caret = form.CaretPoint();
  // Half the caret's height puts the click within the line: a height of 16 gives 8 pixels down.
  // The lower bound of 1 covers very small heights.
  const QPoint point(caret.X + 1, caret.Y + std::max(1, doc.CaretRecord().Height / 2));
  form.SetFlag(DocFormFlag::HitTestAtCaret, true);
  QMouseEvent press(QEvent::MouseButtonPress, point, form.mapToGlobal(point), Qt::RightButton, Qt::RightButton,
                    Qt::NoModifier);
  // sendEvent runs the form's handler before returning, so the hit-test flag is set for exactly
  // this press and can be cleared right after.
  QApplication::sendEvent(&form, &press);
  form.SetFlag(DocFormFlag::HitTestAtCaret, false);
  return true;
}

}  // namespace tessarin
