// The spelling menu of a marked word, with a fake spellcheck manager, and the menu key.
#include "ui/docwindow/DocSpellMenu.h"

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QMenu>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/MenuResources.h"
#include "controls/WindowHelpers.h"
#include "foundation/Resources.h"
#include "foundation/TLangManager.h"
#include "support/TestPaths.h"
#include "ui/docwindow/DocWindowTestFixture.h"

namespace tessarin::test {
namespace {

// Builds spelling menus over a real document window and checks their captions, tags, submenus and
// place on the screen. The fixture registers one fake as the spelling services, and a test changes
// the fake's word, language or lexicons before it builds a menu. The builder gets that word
// directly or through the services, and items that are triggered come back as numbers in the
// fake's click list. The fake is a member of the fixture, so it has to be unregistered before the
// fixture goes away.
class TFakeSpellMenu final : public ISpellMenuServices {
public:
  TCaretSpelling Word;
  bool AsYouType = true;
  bool Underline = true;
  // All four click handlers write here, told apart by an offset: none for a suggestion, 1000 for
  // AutoCorrect, 2000 for adding a word and 3000 for editing a lexicon. Adding to lexicon 1 is
  // thus noted as 2001.
  std::vector<int32_t> Clicks;
  QMenu Hyperlinks;
  // Every other cached popup holds one item captioned with its name.
  std::map<std::string, std::unique_ptr<QMenu>> Sections;

  bool CheckAsYouType() override { return AsYouType; }
  bool UnderlineMisspellings() override { return Underline; }
  TCaretSpelling PrepareCaretSuggestions(TDoc&) override { return Word; }
  void SuggestionClick(int32_t tag) override { Clicks.push_back(tag); }
  void AutoCorrectSuggestionClick(int32_t tag) override { Clicks.push_back(1000 + tag); }
  void AddWordClick(int32_t lexicon) override { Clicks.push_back(2000 + lexicon); }
  void EditLexiconClick(int32_t lexicon) override { Clicks.push_back(3000 + lexicon); }
  // Popups are made on first request and stay owned by the fake; callers get a bare pointer. As
  // the only item carries the requested name, a menu's captions show which section was asked for.
  QMenu* CachedPopup(const char* name) override {
    if (std::string(name) == "HLINK") return &Hyperlinks;
    std::unique_ptr<QMenu>& section = Sections[name];
    if (!section) {
      section = std::make_unique<QMenu>();
      section->addAction(QString::fromLatin1(name));
    }
    return section.get();
  }
};

class DocSpellMenuTest : public TDocWindowTest {
protected:
  void SetUp() override {
    TDocWindowTest::SetUp();
    FFolder = ResourceFolder();
    SetResourceFolder(CompiledResourceDir());
    SetSpellMenuServices(&Spelling);
    Spelling.Word.Status = CaretWordStatus::Misspelled;
    Spelling.Word.Language = 1033;
    // Paragraph 0, offsets 4 to 11: "Bad " fills 0 to 3 and the seven letters fill 4 to 10, so the
    // end lies one past the last letter.
    Spelling.Word.Word = {{0, 4, 0, 0}, {0, 11, 0, 0}};  // "speling"
    Spelling.Word.Lexicons = {"/home/u/.config/lex/Custom.lex"};
  }
  void TearDown() override {
    // The services are a global pointer to a member of this fixture; left set, it would dangle in
    // the next test.
    SetSpellMenuServices(nullptr);
    SetResourceFolder(FFolder);
    TDocWindowTest::TearDown();
  }
  // The caller owns the menu. A document must be open first, and the click is placed at {0, 0};
  // tests that need a field under the click call the builder themselves.
  std::unique_ptr<QMenu> Menu() {
    return std::unique_ptr<QMenu>(BuildSpellContextMenu(*DocFormOf(*FDoc), Spelling.Word, {0, 0}));
  }
  // Separators become "-", so one list shows both order and grouping. Texts keep their "&"
  // mnemonic marks, which expected captions must include.
  static std::vector<QString> Captions(const QMenu& menu) {
    std::vector<QString> captions;
    for (const QAction* item : menu.actions()) captions.push_back(item->isSeparator() ? "-" : item->text());
    return captions;
  }

  TFakeSpellMenu Spelling;
  std::filesystem::path FFolder;
};

TEST_F(DocSpellMenuTest, AWordWithoutSuggestionsSaysSoAndAddsToAutoCorrectDirectly) {
  Open("Bad speling here\\par");
  auto menu = Menu();
  const std::vector<QString> captions = Captions(*menu);
  ASSERT_FALSE(captions.empty());
  EXPECT_EQ(captions[0], "(no spelling suggestions)");
  const QAction* autoCorrect = FindMenuItemByTag(*menu, 819);
  ASSERT_NE(autoCorrect, nullptr);
  EXPECT_EQ(autoCorrect->menu(), nullptr);
  // The search by tag also goes down into submenus, so the parent is what proves that this item
  // lies in the menu itself.
  EXPECT_EQ(autoCorrect->parent(), menu.get());
  // One lexicon: editing it asks for more.
  EXPECT_TRUE(FindMenuItemByTag(*menu, 817)->text().endsWith("..."));
}

// The menu opens below the word's end, so that the word stays in view.
TEST_F(DocSpellMenuTest, TheMenuOpensBelowTheWordsEnd) {
  Open("Bad speling here\\par");
  TDocForm& form = *DocFormOf(*FDoc);
  ShowSpellContextMenu(form, {0, 0});
  QMenu* menu = LastSpellMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(FDoc->Caret().Offset, 11) << "the caret goes to the word's end";
  // Read only after the menu is shown, because showing it moves the caret to the word's end, from
  // which the expected place is worked out.
  const TPoint end = form.DocToWindow(FDoc->CaretRecord().Pos);
  const QPoint expected = form.mapToGlobal(QPoint(end.X + 1, end.Y + FDoc->CaretRecord().Height + 1));
  EXPECT_EQ(menu->pos(), expected);
  menu->close();
}

TEST_F(DocSpellMenuTest, SuggestionsGoFirstAndIntoTheAutoCorrectSubmenu) {
  Open("Bad speling here\\par");
  // The last suggestion is in a single-byte code page, where E9 is an accented e. The menu has to
  // convert it, and the expected caption spells the same letter as the UTF-8 bytes C3 A9.
  Spelling.Word.Suggestions = {"spelling", "spieling", "caf\xE9"};
  auto menu = Menu();
  const std::vector<QString> captions = Captions(*menu);
  ASSERT_GE(captions.size(), 4u);
  EXPECT_EQ(captions[0], "spelling");
  EXPECT_EQ(captions[1], "spieling");
  EXPECT_EQ(captions[2], QString::fromUtf8("caf\xC3\xA9"));
  EXPECT_EQ(captions[3], "-");
  menu->actions()[1]->trigger();
  QAction* autoCorrect = FindMenuItemByTag(*menu, 818);
  ASSERT_NE(autoCorrect, nullptr);
  // An action added to a menu has that menu as its parent, so the parent of the tagged item is the
  // submenu with the suggestions.
  const QMenu* sub = qobject_cast<QMenu*>(autoCorrect->parent());
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(Captions(*sub)[0], "spelling");
  sub->actions()[2]->trigger();
  // A suggestion's tag is the bitwise complement of its index, which keeps index 0 apart from the
  // tag 0 of an untagged item. The second suggestion gives ~1 = -2, and the third in the submenu
  // gives 1000 - 3 = 997.
  EXPECT_EQ(Spelling.Clicks, (std::vector<int32_t>{~1, 1000 + ~2}));
}

TEST_F(DocSpellMenuTest, TwoLexiconsMakeTheDictionaryItemsSubmenus) {
  Open("Bad speling here\\par");
  Spelling.Word.Lexicons = {"/a/Main & Co.lex", "/b/Medical.lex"};
  auto menu = Menu();
  for (const QAction* item : menu->actions()) {
    if (!item->text().contains("Dictionary")) continue;
    ASSERT_NE(item->menu(), nullptr) << item->text().toStdString();
    // With a submenu the item has no command of its own; the lexicons below it carry the clicks.
    EXPECT_EQ(MenuItemTag(item), 0);
    // Captions are file names without folder and extension. The ampersand is doubled, since Qt
    // would otherwise take it as a mnemonic mark.
    EXPECT_EQ(Captions(*item->menu()), (std::vector<QString>{"Main && Co", "Medical"}));
  }
  QAction* add = nullptr;
  for (QAction* item : menu->actions())
    if (item->text() == "&Add to Dictionary") add = item;
  ASSERT_NE(add, nullptr);
  add->menu()->actions()[1]->trigger();
  EXPECT_EQ(Spelling.Clicks, std::vector<int32_t>{2001});
}

TEST_F(DocSpellMenuTest, TheWordsLanguageIsListedAndCheckedEvenBeyondTheHistory) {
  Open("Bad speling here\\par");
  TLangManager& languages = GetLangManager();
  // The language added last comes first, so 1049 leads and 1031 ends up seventh, outside the six
  // that are listed.
  for (int32_t language : {1031, 1034, 1036, 1040, 1043, 1045, 1049}) languages.AddToHistory(language);
  const struct {
    int32_t language;
    int32_t itemsBeforePlace;
  } cases[] = {{1049, 6}, {1033, 7}};  // first of the history; not among the first six
  // 1049 is already among the six and adds no item, while 1033 is not in the history and is listed
  // as a seventh.
  for (const auto& c : cases) {
    Spelling.Word.Language = c.language;
    auto menu = Menu();
    QAction* place = FindMenuItemByTag(*menu, 820);
    ASSERT_NE(place, nullptr);
    const QList<QAction*> items = qobject_cast<QMenu*>(place->parent())->actions();
    const int32_t at = int32_t(items.indexOf(place));
    ASSERT_EQ(at, c.itemsBeforePlace) << c.language;
    int32_t checked = 0;
    for (int32_t i = 0; i < at; ++i)
      if (items[i]->isChecked()) {
        ++checked;
        // Language items carry the negated language as their tag, such as -1033 for 1033.
        EXPECT_EQ(MenuItemTag(items[i]), -c.language);
      }
    EXPECT_EQ(checked, 1) << c.language;
  }
}

TEST_F(DocSpellMenuTest, ADoubledWordGetsItsOwnMenuOnly) {
  Open("Bad bad here\\par");
  Spelling.Word.Status = CaretWordStatus::Doubled;
  // A suggestion is supplied on purpose, to show that a doubled word's menu does not begin with
  // it.
  Spelling.Word.Suggestions = {"x"};
  auto menu = Menu();
  EXPECT_EQ(Captions(*menu)[0], "Delete Dou&bled Word");
  EXPECT_EQ(FindMenuItemByTag(*menu, 820), nullptr);
}

TEST_F(DocSpellMenuTest, OnlyAMarkedWordThatIsTheSelectionCounts) {
  TDocForm& form = Open("Bad speling here\\par");
  const struct {
    const char* name;
    int32_t from, to;
    uint8_t status;
    int32_t language;
    bool asYouType;
    bool marked;
  } cases[] = {
      {"the word", 4, 11, CaretWordStatus::Misspelled, 1033, true, true},
      {"a doubled word", 4, 11, CaretWordStatus::Doubled, 1033, true, true},
      {"no spellchecker", 4, 11, CaretWordStatus::NoSpellchecker, 1033, true, true},
      {"a correct word", 4, 11, CaretWordStatus::Correct, 1033, true, false},
      {"not proofed", 4, 11, CaretWordStatus::Misspelled, 1024, true, false},
      {"part of the word", 4, 8, CaretWordStatus::Misspelled, 1033, true, false},
      {"checking off", 4, 11, CaretWordStatus::Misspelled, 1033, false, false},
  };
  for (const auto& c : cases) {
    Spelling.Word.Status = c.status;
    Spelling.Word.Language = c.language;
    Spelling.AsYouType = c.asYouType;
    // Collapsing first drops the selection of the previous row.
    FDoc->SetCaretAt(0, c.from, CaretFlag::CollapseSelection, 0);
    SetSelection(*FDoc, 0, c.from, 0, c.to, 0);
    // The caret starts at the selection's beginning, so that a move to its end can be seen.
    FDoc->Caret() = {0, c.from, 0, 0};
    EXPECT_EQ(IsMisspelledWordAtClick(form), c.marked) << c.name;
    // The query also acts: on a marked word it takes the caret to the end, 11, and otherwise it
    // leaves the caret where it was.
    EXPECT_EQ(Caret(), c.marked ? "0:11" : "0:" + std::to_string(c.from)) << c.name;
  }
}

TEST_F(DocSpellMenuTest, TheMenuKeyFirstTakesTheCaretIntoTheSelection) {
  TDocForm& form = Open("Bad speling here\\par");
  SetSelection(*FDoc, 0, 4, 0, 11, 0);
  FDoc->Caret() = {0, 2, 0, 0};
  QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(0, 0), form.mapToGlobal(QPoint(0, 0)));
  QApplication::sendEvent(&form, &key);
  // The selection runs from 4 up to but not including 11, so a caret at 2 is taken to 10, the last
  // place inside it.
  EXPECT_EQ(Caret(), "0:10");
  EXPECT_TRUE(HasSelection(*FDoc));
}

TEST_F(DocSpellMenuTest, AWordInAHyperlinkGetsTheHyperlinkSection) {
  TDocForm& form = Open("{\\field{\\*\\fldinst HYPERLINK \"http://example.com\"}{\\fldrslt Bad speling}} here\\par");
  Spelling.Hyperlinks.addAction("Edit Hyperlink")->setData(5060);
  FDoc->SetCaretAt(0, 6, CaretFlag::CollapseSelection, 0);
  FDoc->CalcCaretPos();
  const TPoint at = form.CaretPoint();
  // The point is moved slightly right and down from the caret's, so that it falls on the field's
  // text and not on its edge.
  auto menu = std::unique_ptr<QMenu>(BuildSpellContextMenu(form, Spelling.Word, {at.X + 1, at.Y + 3}));
  const std::vector<QString> captions = Captions(*menu);
  ASSERT_GE(captions.size(), 2u);
  EXPECT_EQ(captions.back(), "Edit Hyperlink");
  EXPECT_EQ(captions[captions.size() - 2], "-");
}

// The sections follow the fields at the clicked place, as the document's own context menu finds them.
TEST_F(DocSpellMenuTest, AWordInAFieldGetsTheSectionOfItsKind) {
  // TOC and INDEX have sections of their own; another field, such as QUOTE, gets the general one.
  const struct {
    const char* instruction;
    std::vector<QString> tail;
  } cases[] = {
      {"TOC", {"-", "TOC"}},
      {"INDEX", {"-", "INDEX"}},
      {"QUOTE x", {"-", "FIELD"}},
  };
  for (const auto& c : cases) {
    // Each row replaces the document and its window, so the form is fetched anew and the row's
    // menu is freed before the next one opens.
    TDocForm& form = Open(std::string("{\\field{\\*\\fldinst ") + c.instruction +
                          "}{\\fldrslt Bad speling}} here\\par");
    FDoc->SetCaretAt(0, 6, CaretFlag::CollapseSelection, 0);
    FDoc->CalcCaretPos();
    const TPoint at = form.CaretPoint();
    auto menu = std::unique_ptr<QMenu>(BuildSpellContextMenu(form, Spelling.Word, {at.X + 1, at.Y + 3}));
    const std::vector<QString> captions = Captions(*menu);
    ASSERT_GE(captions.size(), 2u) << c.instruction;
    EXPECT_EQ(std::vector<QString>(captions.end() - 2, captions.end()), c.tail) << c.instruction;
  }
}

}  // namespace
}  // namespace tessarin::test
