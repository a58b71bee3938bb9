/*
 * Checks the symbol window and the free functions beside it for codes, favourites, hot keys and
 * clip names. The fixture fills TInsertSymbolHooks with callbacks that record inserts, commands
 * and messages in its members, and Open() builds a window on them. Typing in the code box moves
 * the grid when the code is there. InsertCurrent then depends on the page in use: a symbol goes to
 * InsertSymbol, a special character to RunCommand. Run as a modal picker, the window returns the
 * chosen code instead.
 */
#include "ui/dialogs/insert/InsertSymbolForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <QKeyEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "controls/FormBases.h"
#include "controls/TCharMap.h"
#include "ui/dialogs/DialogTestSupport.h"
#include "ui/dialogs/insert/SymbolExport.h"

namespace tessarin::test {
namespace {

TEST(SymbolCodes, DecimalAndHexadecimalTexts) {
  // Blanks around the number are dropped and hexadecimal digits are read in either case. A sign,
  // an empty text or a stray character gives NoCharCell, not a partial number: "12x" is not read
  // as 0x12.
  struct Case {
    const char* text;
    bool hex;
    int32_t code;
  } cases[] = {
      {"169", false, 169}, {"a9", true, 169}, {"A9", true, 169}, {" 65 ", false, 65},
      {"", false, NoCharCell}, {"A9", false, NoCharCell}, {"-5", false, NoCharCell}, {"12x", true, NoCharCell},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseSymbolCode(c.text, c.hex), c.code) << c.text;
  // 8364 is 0x20AC; the hexadecimal text is written in capitals and without a prefix.
  EXPECT_EQ(SymbolCodeText(8364, true), "20AC");
  EXPECT_EQ(SymbolCodeText(8364, false), "8364");
}

TEST(SymbolCodes, FavoriteEntriesOutOfShapeAreDropped) {
  // An entry is a font name, one tab and a decimal code. The dropped ones lack the tab, have a
  // second one, name no font, hold no number or carry a code out of range, such as 31 or 65536;
  // 65535 is still accepted.
  const std::vector<TFavoriteSymbol> favorites = ParseFavoriteSymbols(
      {"Symbol\t169", "no tab", "A\t1\t2", "\t65", "Serif\t31", "Serif\t65536", "Serif\tx", "Sans\t65535"});
  EXPECT_EQ(favorites, (std::vector<TFavoriteSymbol>{{"Symbol", 169}, {"Sans", 65535}}));
  EXPECT_EQ(FavoriteSymbolLines(favorites), (std::vector<std::string>{"Symbol\t169", "Sans\t65535"}));
}

class InsertSymbolFormTest : public ::testing::Test {
protected:
  // Confirm and FontWithCode are left unset, so by default a code the font lacks is reported
  // without an offer to search.
  InsertSymbolFormTest() {
    Hooks.FontFamilies = [] { return std::vector<std::string>{"Serif", "Sans"}; };
    Hooks.InsertSymbol = [this](int32_t code, const std::string& font) {
      Inserted.emplace_back(code, font);
      return true;
    };
    Hooks.RunCommand = [this](int32_t command) { Commands.push_back(command); };
    Hooks.Inform = [this](const QString& text) { Told.push_back(text.toStdString()); };
    // Stored plays the part of the saved favourites: a test can fill it before Open() and read
    // there what the window wrote.
    Hooks.LoadFavorites = [this] { return Stored; };
    Hooks.SaveFavorites = [this](const std::vector<std::string>& lines) { Stored = lines; };
  }
  // The window on a grid of fixed codes, so that no installed font decides what it shows.
  std::unique_ptr<TInsertSymbolForm> Open(std::vector<int32_t> codes = {0x41, 0x42, 0x43, 0xA9, 0x3A9}) {
    auto form = std::make_unique<TInsertSymbolForm>(Hooks);
    // The codes are fixed before the selection, so that 0x42 is looked up in this grid. Tests
    // therefore start on B of Serif, code 66.
    form->CharMap().SetFixedCodes(std::move(codes));
    form->SelectSymbol("Serif", 0x42);
    return form;
  }

  // Tests that need more callbacks add them before Open(), which passes Hooks to the window.
  TInsertSymbolHooks Hooks;
  std::vector<std::pair<int32_t, std::string>> Inserted;
  std::vector<int32_t> Commands;
  std::vector<std::string> Told;
  std::vector<std::string> Stored;
};

// F1 opens the window's help topic.
TEST_F(InsertSymbolFormTest, F1OpensTheWindowsHelp) {
  struct THelp final : IHelpTopics {
    std::vector<int32_t> Shown;
    void ShowTopic(int32_t topic) override { Shown.push_back(topic); }
  } help;
  // help lives on the stack, so the former pointer is kept and put back before the test ends.
  IHelpTopics* saved = HelpTopics();
  SetHelpTopics(&help);
  auto form = Open();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
  // sendEvent delivers the key at once, so the topic is recorded before the former object is
  // restored.
  QApplication::sendEvent(form.get(), &press);
  SetHelpTopics(saved);
  EXPECT_EQ(help.Shown, (std::vector<int32_t>{7000}));
}

TEST_F(InsertSymbolFormTest, PagesAndLabelsReadAsTheUserSeesThem) {
  auto form = Open();
  EXPECT_EQ(form->Pages().tabText(0), "Character Map");
  EXPECT_EQ(form->Pages().tabText(1), "Special Characters");
  const QList<QLabel*> labels = form->findChildren<QLabel*>();
  // The label is found by its text, including the & that makes V its shortcut; its buddy is the
  // widget that the shortcut moves the focus to.
  const auto favorites = std::find_if(labels.begin(), labels.end(),
                                      [](const QLabel* label) { return label->text() == "Fa&vorite symbols:"; });
  ASSERT_NE(favorites, labels.end());
  EXPECT_EQ((*favorites)->buddy(), &form->FavCharMap()) << "Alt+V goes to the favourites";
  EXPECT_EQ(form->AddFavoriteButton().toolTip(), "Add to Favorite symbols");
  EXPECT_EQ(form->RemoveFavoriteButton().toolTip(), "Delete Favorite symbol");
}

TEST_F(InsertSymbolFormTest, InsertTakesTheCodeBoxAndReportsBadCodes) {
  auto form = Open();
  EXPECT_EQ(form->CodeEdit().text(), "66");
  // The five codes fall into three blocks: 0x41 to 0x43, 0xA9 and 0x3A9.
  EXPECT_EQ(form->SubsetBox().count(), 3);  // Basic Latin, Latin-1, Greek and Coptic
  EXPECT_EQ(form->SubsetBox().currentText(), "Basic Latin");
  form->InsertCurrent();
  form->CodeEdit().setText("937");  // typed: the grid follows
  EXPECT_EQ(form->CharMap().CurrentCode(), 937);
  EXPECT_EQ(form->SubsetBox().currentText(), "Greek and Coptic");
  form->InsertCurrent();
  EXPECT_EQ(Inserted, (std::vector<std::pair<int32_t, std::string>>{{0x42, "Serif"}, {937, "Serif"}}));

  // Neither text of this part leads to an insert: "12x" is no decimal number, and 68 (0x44) is not
  // among the fixed codes.
  form->CodeEdit().setText("12x");
  form->InsertCurrent();
  form->CodeEdit().setText("68");  // not in the font: stays in the box until the user inserts
  EXPECT_EQ(form->CharMap().CurrentCode(), 937);
  form->InsertCurrent();
  // With no Confirm hook the second message is a plain statement, without the offer to search.
  EXPECT_EQ(Told, (std::vector<std::string>{"The specified number is invalid.",
                                            "Sorry but the selected font has no character with code 68."}));
  EXPECT_EQ(Inserted.size(), 2u);
}

// A code the font lacks offers the search of the installed fonts; a font found that the box
// offers is shown with the code, else the user hears that no font has it.
TEST_F(InsertSymbolFormTest, ACodeTheFontLacksOffersTheSearchOfTheOtherFonts) {
  const std::string question =
      "Sorry but the selected font has no character with code 68.\rWould you like Tessarin to search for a "
      "character with same code in your installed fonts?";
  const std::string none = "Sorry but no font on your system has a character with code 68.";
  // FontAfter is the font the box ends on. It changes only if the user agrees and the font found
  // is one the box offers; an empty name and a font other than Serif and Sans end in the same
  // message.
  const struct {
    bool Answer;
    std::string Found;
    std::string FontAfter;
    std::vector<std::string> Told;
  } cases[] = {
      {false, "Sans", "Serif", {question}},
      {true, "Sans", "Sans", {question}},
      {true, "", "Serif", {question, none}},
      {true, "Not Installed", "Serif", {question, none}},
  };
  for (const auto& c : cases) {
    Told.clear();
    std::vector<int32_t> searched;
    // Both hooks are set again for each row and before Open(), since they capture that row and its
    // own searched list.
    Hooks.Confirm = [this, &c](const QString& text) {
      Told.push_back(text.toStdString());
      return c.Answer;
    };
    Hooks.FontWithCode = [&searched, &c](int32_t code) {
      searched.push_back(code);
      return c.Found;
    };
    auto form = Open();
    form->CodeEdit().setText("68");
    form->InsertCurrent();
    EXPECT_EQ(Told, c.Told) << c.Found;
    // A declined offer must not start a search at all.
    EXPECT_EQ(searched, c.Answer ? std::vector<int32_t>{68} : std::vector<int32_t>{}) << c.Found;
    EXPECT_EQ(form->FontBox().currentText().toStdString(), c.FontAfter) << c.Found;
    EXPECT_EQ(form->CharMap().FontName(), c.FontAfter) << c.Found;
    EXPECT_TRUE(Inserted.empty()) << "the search only shows the font";
  }
}

TEST_F(InsertSymbolFormTest, SubsetBringsItsFirstCharacter) {
  auto form = Open();
  // Index 1 is Latin-1, whose first code in this grid is 0xA9, or 169.
  form->SubsetBox().setCurrentIndex(1);
  EXPECT_EQ(form->CharMap().CurrentCode(), 0xA9);
  EXPECT_EQ(form->CodeEdit().text(), "169");
}

TEST_F(InsertSymbolFormTest, TheBaseSwitchRewritesTheCode) {
  bool hex = false;
  Hooks.SetHexadecimal = [&](bool on) { hex = on; };
  auto form = Open();
  // The symbol stays the same and only its text changes: 66 becomes 42. From then on typed text is
  // read in base 16, so "3a9" finds 0x3A9.
  form->HexButton().setChecked(true);
  EXPECT_TRUE(hex);
  EXPECT_EQ(form->CodeEdit().text(), "42");
  form->CodeEdit().setText("3a9");
  EXPECT_EQ(form->CharMap().CurrentCode(), 0x3A9);
}

TEST_F(InsertSymbolFormTest, FavoritesKeepNoDuplicatesAndRemoveToANeighbour) {
  // "broken" has no tab, so it is dropped on loading and is missing from Stored once the list has
  // been saved.
  Stored = {"Sans\t66", "broken"};
  auto form = Open();
  ASSERT_EQ(form->Favorites(), (std::vector<TFavoriteSymbol>{{"Sans", 66}}));
  // B of Serif is another symbol than B of Sans; the second add of the same one adds nothing.
  form->AddFavorite();
  form->AddFavorite();
  form->CharMap().SelectChar(0xA9, {}, NoCharCell, false);
  form->AddFavorite();
  EXPECT_EQ(form->Favorites(), (std::vector<TFavoriteSymbol>{{"Sans", 66}, {"Serif", 66}, {"Serif", 169}}));
  // The saved lines keep the order of the list, with new favourites at the end.
  EXPECT_EQ(Stored, (std::vector<std::string>{"Sans\t66", "Serif\t66", "Serif\t169"}));
  // The favourite's own font goes in with it.
  form->FavCharMap().SelectChar(66, "Sans", NoCharCell, false);
  // The selection made last, in the favourites grid, decides what goes in, not the Serif symbol in
  // the main grid.
  form->InsertCurrent();
  EXPECT_EQ(Inserted.back(), (std::pair<int32_t, std::string>{66, "Sans"}));

  form->FavCharMap().SelectChar(169, "Serif", NoCharCell, false);
  form->RemoveFavorite();  // the last: the one before it becomes current
  EXPECT_EQ(form->FavCharMap().CurrentCode(), 66);
  EXPECT_EQ(form->FavCharMap().CurrentFontName(), "Serif");
  // Removal goes on from the entry that became current: first Serif 66, then Sans 66. With the
  // list empty the button is switched off and an empty list is saved.
  form->RemoveFavorite();
  form->RemoveFavorite();
  EXPECT_TRUE(form->Favorites().empty());
  EXPECT_FALSE(form->RemoveFavoriteButton().isEnabled());
  EXPECT_TRUE(Stored.empty());
}

TEST_F(InsertSymbolFormTest, SpecialCharactersRunTheirCommands) {
  auto form = Open();
  ASSERT_EQ(SpecialCharacters().size(), 22u);
  form->Pages().setCurrentIndex(1);
  form->SpecialList().setCurrentRow(7);
  EXPECT_NE(form->SpecialList().currentItem()->text().indexOf("1/4 Em Space"), -1);
  // With the second page open the row's command runs and InsertSymbol is not called, although the
  // main grid still has a current symbol.
  form->InsertCurrent();
  EXPECT_EQ(Commands, (std::vector<int32_t>{3027}));
  EXPECT_TRUE(Inserted.empty());
}


// The window as a modal picker: OK chooses the code box's symbol and inserts nothing; the
// window keeps nothing of it; Cancel answers 0 and leaves the font alone.
TEST_F(InsertSymbolFormTest, ThePickerChoosesOneSymbolAndCancelLeavesTheFont) {
  int32_t saved = 0;
  Hooks.SaveState = [&saved](const std::string&, int32_t) { ++saved; };
  bool checked = false;
  const auto pick = [&](bool ok) {
    // ExecuteSymbolDialog blocks in its own event loop, so the checks are queued before the call
    // and run once the dialog is up. ok is copied because pick has returned by then, while checked
    // is written by reference.
    QTimer::singleShot(0, [&, ok] {
      auto* form = dynamic_cast<TInsertSymbolForm*>(QApplication::activeModalWidget());
      ASSERT_NE(form, nullptr);
      EXPECT_FALSE(form->FontBox().isVisible()) << "one font: no font choice";
      EXPECT_EQ(form->Pages().count(), 1) << "no special characters";
      EXPECT_FALSE(form->FavCharMap().isVisible());
      EXPECT_FALSE(form->ClipButton().isVisible());
      EXPECT_EQ(form->InsertButton().text(), "OK");
      const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
      // A few pixels of slack, because the centres are computed in whole numbers.
      EXPECT_LE((form->geometry().center() - screen.center()).manhattanLength(), 4) << "centred on the screen";
      EXPECT_EQ(form->CodeEdit().text(), "66");
      // Typed before either ending, so that Cancel has a changed code to throw away.
      TypeOver(form->CodeEdit(), QStringLiteral("169"));
      SaveScreenshot(*form, QStringLiteral("SymbolPicker"));
      // Proves that the queued checks ran; without it a dialog that returned at once could pass
      // unnoticed.
      checked = true;
      if (ok) PressWithSpace(form->InsertButton());
      else SendKey(*form, Qt::Key_Escape);
    });
  };
  std::string font = "Serif";
  pick(true);
  // The typed 169 is 0xA9, one of the codes passed in, and comes back as the result.
  EXPECT_EQ(ExecuteSymbolDialog(Hooks, font, 0x42, {0x41, 0x42, 0xA9}, 2), 169);
  EXPECT_TRUE(checked);
  EXPECT_EQ(font, "Serif");
  EXPECT_TRUE(Inserted.empty());
  EXPECT_EQ(saved, 0);

  // Reset, so that the second run has to prove that its checks ran too.
  checked = false;
  font = "Sans";
  pick(false);
  EXPECT_EQ(ExecuteSymbolDialog(Hooks, font, 0x42, {0x41, 0x42, 0xA9}, 2), 0);
  EXPECT_TRUE(checked);
  EXPECT_EQ(font, "Sans");
}

// A symbol's hot key replaces its own entry, a new one goes after the others, and no chord
// takes the entry away.
TEST(SymbolHotKeys, TheEntryIsReplacedAppendedOrRemoved) {
  // An entry is font, code and key, split by tabs. The index names the entry to change, with -1
  // for a symbol that has none, and a key of 0 means no chord.
  std::vector<std::string> list = {"Symbol\t169\t100", "Serif\t65\t200"};
  SetSymbolHotKey(list, 1, 65, "Serif", 300);
  SetSymbolHotKey(list, -1, 66, "Serif", 400);
  EXPECT_EQ(list, (std::vector<std::string>{"Symbol\t169\t100", "Serif\t65\t300", "Serif\t66\t400"}));
  // Removing entry 0 moves the others up. With index -1 and key 0 there is nothing to remove, and
  // nothing is added.
  SetSymbolHotKey(list, 0, 169, "Symbol", 0);
  SetSymbolHotKey(list, -1, 70, "Serif", 0);
  EXPECT_EQ(list, (std::vector<std::string>{"Serif\t65\t300", "Serif\t66\t400"}));
  EXPECT_EQ(SymbolHotKeyItemName("Symbol", 169), "'Symbol' symbol #169");
}

TEST(SymbolClipNames, NamesStayFileNamesOfTheSymbolsFolder) {
  const std::filesystem::path library = "/home/u/Clip Library";
  const std::filesystem::path symbols = library / "Symbols";
  // Slashes, backslashes, the characters : * ? " < > | and the control character each become an
  // underscore, as do dots at the very start. So "../../.config" turns into "___.._.config": the
  // two leading dots and both slashes are replaced, the later dots stay. Codes are padded to five
  // digits.
  const struct {
    std::string name;
    std::string clip;
  } cases[] = {
      {SpecialCharacterClipName("1/4 Em Space"), "1_4 Em Space.rtf"},
      {SymbolClipName("Arial", 65), "Arial (#00065).rtf"},
      {SymbolClipName("Symbol", 169), "Symbol (#00169).rtf"},
      // Font names come from documents: nothing in them may lead out of the folder.
      {SymbolClipName("../../.config/autostart/x", 65), "___.._.config_autostart_x (#00065).rtf"},
      {SymbolClipName("a\\b:c*d?e\"f<g>h|i\x01j", 66), "a_b_c_d_e_f_g_h_i_j (#00066).rtf"},
      {SymbolClipName("..", 32), "__ (#00032).rtf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.name, c.clip);
    // A name built by these functions must pass into the Symbols folder unchanged.
    EXPECT_EQ(SymbolClipFile(library, c.name), symbols / c.clip) << c.clip;
  }
  // SymbolClipFile checks names for itself: one with a separator, a bare ".." or an empty text
  // yields an empty path, not a repaired name.
  for (const char* unsafe : {"..", "../x.rtf", "a/b.rtf", ""})
    EXPECT_TRUE(SymbolClipFile(library, unsafe).empty()) << unsafe;
}

TEST_F(InsertSymbolFormTest, HotKeysShowForTheSymbolAndTheSpecialCharacters) {
  // Answers for one symbol and gives an empty text for the others, so both cases can be seen in
  // the box.
  Hooks.SymbolHotKey = [](int32_t code, const std::string& font) {
    return code == 0x42 && font == "Serif" ? std::string("Ctrl+Alt+B") : std::string();
  };
  Hooks.CommandHotKey = [](int32_t command) { return command == 3011 ? std::string("Ctrl+Alt+-") : std::string(); };
  auto form = Open();
  EXPECT_EQ(form->HotKeyEdit().text(), "Ctrl+Alt+B");
  EXPECT_FALSE(form->HotKeyEdit().isEnabled());
  // The window is not shown, so isVisible would be false in any case; isVisibleTo tells whether
  // the button would appear along with its parent.
  EXPECT_FALSE(form->HotKeyButton().isVisibleTo(form.get())) << "no way to choose a key: no button";
  // 67 is in the grid but has no key, which reads "(None)"; that differs from the empty box for a
  // code outside the grid.
  form->CodeEdit().setText("67");
  EXPECT_EQ(form->HotKeyEdit().text(), "(None)");
  form->CodeEdit().setText("68");
  EXPECT_EQ(form->HotKeyEdit().text(), "") << "a code the font lacks has no hot key";
  // Only command 3011, in the first row, has a key, so the second row must show none.
  EXPECT_NE(form->SpecialList().item(0)->text().indexOf("Ctrl+Alt+-"), -1);
  EXPECT_EQ(form->SpecialList().item(1)->text().indexOf("Ctrl"), -1);
}

TEST_F(InsertSymbolFormTest, ExportNamesTheClipAfterTheCharacterInsideTheSymbolsFolder) {
  std::vector<TSymbolExport> exported;
  // This window is built before Export is set and is destroyed at the end of the statement; the
  // one used below has the hook from the start.
  EXPECT_FALSE(Open()->CopyButton().isEnabled()) << "nothing to export with";
  Hooks.Export = [&exported](const TSymbolExport& what) {
    exported.push_back(what);
    return true;
  };
  // The folder need not exist, since Export only records what it is given.
  Hooks.ClipLibraryFolder = [] { return std::filesystem::path("/clips"); };
  auto form = Open();
  ASSERT_TRUE(form->ClipButton().isEnabled());
  form->ClipButton().click();
  // The grid lacks 68, so this copy adds a message to Told and no export.
  form->CodeEdit().setText("68");
  form->CopyButton().click();
  // On the second page the same two buttons export the row's command instead of a symbol.
  form->Pages().setCurrentIndex(1);
  form->SpecialList().setCurrentRow(7);
  form->ClipButton().click();
  form->CopyButton().click();
  ASSERT_EQ(exported.size(), 3u) << "a code the font lacks exports nothing";
  EXPECT_EQ(Told, std::vector<std::string>{"Sorry but the selected font has no character with code 68."});
  EXPECT_FALSE(exported[0].ToClipboard);
  EXPECT_EQ(exported[0].Code, 0x42);
  EXPECT_EQ(exported[0].Font, "Serif");
  EXPECT_EQ(exported[0].File, std::filesystem::path("/clips/Symbols/Serif (#00066).rtf"));
  EXPECT_EQ(exported[1].Command, 3027);
  // The slash of "1/4" becomes an underscore, which keeps the clip directly in the Symbols folder.
  EXPECT_EQ(exported[1].File, std::filesystem::path("/clips/Symbols/1_4 Em Space.rtf"));
  EXPECT_TRUE(exported[2].ToClipboard);
  EXPECT_EQ(exported[2].Command, 3027);
}

}  // namespace
}  // namespace tessarin::test
