/*
 * Exercises hot key assignment from the raw key press up to the two dialogs. A capture object
 * turns key events into a chord, the assigning object checks that chord against commands, items,
 * palette entries and symbol lines, and the hot key manager stores the outcome. Questions to the
 * user go through a scripted hook, so a test decides the answers beforehand and compares the
 * recorded texts afterwards. The managers are global, which is why the fixture creates them before
 * each test and frees them after it.
 */
#include "ui/dialogs/customize/HotKeysDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include <memory>

#include "controls/TDlgButtons.h"
#include "document/io/rtf/RtfTestSupport.h"
#include "foundation/Resources.h"
#include "support/OptionsFixture.h"
#include "support/TestPaths.h"
#include "ui/commands/CommandFakes.h"
#include "ui/commands/HotKeyManager.h"
#include "ui/formatpalette/TFormatPalette.h"

namespace tessarin {
namespace {

using namespace ChordModifier;

constexpr int32_t Bold = 12120, Italic = 12140;
constexpr THotKeyChord CtrlB = MakeChord(Ctrl, 'B'), CtrlI = MakeChord(Ctrl, 'I');

// Answers the boxes from a script (No when it runs out) and records their texts.
struct TScriptedBoxes {
  std::vector<TModalResult> Answers;
  std::vector<std::u16string> Texts;
  void Install(THotKeyAssigning& assigning) {
    // Captures this, so the script object has to outlive the assigning object it is installed in.
    // Answers are used up from the front, one per box; the text is recorded even when the script
    // is empty.
    assigning.Ask = [this](const std::u16string& text, uint8_t, TMessageButtons) {
      Texts.push_back(text);
      if (Answers.empty()) return TModalResult(MsgResult::No);
      const TModalResult answer = Answers.front();
      Answers.erase(Answers.begin());
      return answer;
    };
  }
};

class HotKeysDialogsTest : public test::TOptionsFixture {
protected:
  void SetUp() override {
    TOptionsFixture::SetUp();
    // The hot key manager is created while the compiled resource folder is set, and the folder is
    // switched before the command manager is created. Keep both calls in this order, since the
    // setting is global and each creation runs under the one in force.
    SetResourceFolder(test::CompiledResourceDir());
    Manager = &CreateHotKeyManager();
    SetResourceFolder(test::SourceDir() / "resources");
    // The command manager receives the Manager pointer, so the hot key manager must exist by now.
    CreateCommandManager({&Handlers, &Enabling, Manager, &Windows, [] { return 0; }, [] { return '.'; },
                          [](int32_t color) { return std::to_string(color); }});
    // The second half of the test stops a lookup of chord 0 from matching while the palette item
    // has no chord. Without it, 0 == 0 would report item 3 as the owner.
    Palette.ItemOfHotKey = [this](THotKeyChord chord) { return chord == PaletteChord && PaletteChord ? 3 : -1; };
    Palette.ItemName = [](int32_t) { return std::string("Heading"); };
    Palette.ClearHotKey = [this](int32_t) { PaletteChord = 0; };
    Palette.ItemCount = [] { return 4; };
    Palette.HotKey = [this](int32_t item) { return item == 3 ? PaletteChord : 0; };
  }
  void TearDown() override {
    // Reverse of the creation order: the command manager was given a pointer to the hot key
    // manager, so it goes first.
    FreeCommandManager();
    FreeHotKeyManager();
    SetResourceFolder({});
    TOptionsFixture::TearDown();
  }
  // Gives an assigning object the fake palette and the scripted boxes. Call it before the first
  // Assign or Release, for the dialog's own assigning object as well.
  void Prepare(THotKeyAssigning& assigning) {
    assigning.Palette = Palette;
    Boxes.Install(assigning);
  }
  static THotKeyTarget CommandTarget(int32_t id) {
    THotKeyTarget target;
    target.CommandId = id;
    return target;
  }

  test::TFakeHandlers Handlers;
  test::TFakeEnabling Enabling;
  test::TFakeWindows Windows;
  THotKeyManager* Manager = nullptr;
  THotKeyPaletteAccess Palette;
  // Zero stands for no chord. Tests set it to give palette item 3 a hot key, and the ClearHotKey
  // hook sets it back.
  THotKeyChord PaletteChord = 0;
  TScriptedBoxes Boxes;
};

void Press(QWidget& box, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
  // The event is sent straight to the box and handled before the call returns, so the caller can
  // check the result on the next line without keyboard focus or an event loop.
  QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(&box, &down);
}

// The last argument of KeyDown tells whether the key press would type a character. That flag,
// together with the modifiers, decides whether the chord is taken or ignored.
TEST_F(HotKeysDialogsTest, CaptureTakesChordsThatTypeNoCharacterAndWaitsAfterAPrefix) {
  THotKeyCapture capture;
  capture.SupportsComplexHotKeys = true;
  // Modifiers alone show what is held.
  capture.KeyDown(VirtualKey::Control, Ctrl | Shift, false);
  EXPECT_EQ(capture.Text(), "Ctrl+Shift+");
  capture.KeyUp(Shift);
  EXPECT_EQ(capture.Text(), "Shift+");
  capture.KeyUp(0);
  EXPECT_EQ(capture.Text(), "");
  // A plain letter and Shift+letter would type: ignored.
  EXPECT_FALSE(capture.KeyDown('B', 0, true));
  EXPECT_FALSE(capture.KeyDown('B', Shift, true));
  EXPECT_EQ(capture.Chord(), 0u);
  // Alt+letter and Ctrl+Space are taken although they might type.
  capture.KeyDown('B', Alt, true);
  EXPECT_EQ(capture.Chord(), MakeChord(Alt, 'B'));
  capture.KeyDown(VirtualKey::Space, Ctrl, true);
  EXPECT_EQ(capture.Chord(), MakeChord(Ctrl, VirtualKey::Space));
  // Ctrl+K waits; the next key, whatever it is, becomes the second stroke.
  capture.KeyDown('K', Ctrl, false);
  EXPECT_TRUE(capture.WaitingForSecondKey());
  EXPECT_EQ(capture.Chord(), 0u);
  EXPECT_EQ(capture.Text(), "Ctrl+K, ");
  capture.KeyDown('B', 0, true);
  EXPECT_EQ(capture.Chord(), MakeChord(Ctrl, 'K', 'B'));
  EXPECT_EQ(capture.Text(), "Ctrl+K, B");
  // Esc clears; Clear is keypad 5 unless Alt alone is held.
  capture.KeyDown(VirtualKey::Escape, 0, false);
  EXPECT_EQ(capture.Chord(), 0u);
  // Keypad 5 arrives as Clear when it acts as a navigation key, so Ctrl+Clear is stored as
  // Ctrl+Numpad5, while Alt+Clear is kept as it is.
  capture.KeyDown(VirtualKey::Clear, Ctrl, false);
  EXPECT_EQ(capture.Chord(), MakeChord(Ctrl, VirtualKey::Numpad5));
  capture.KeyDown(VirtualKey::Clear, Alt, false);
  EXPECT_EQ(capture.Chord(), MakeChord(Alt, VirtualKey::Clear));

  // Without two-stroke chords a prefix leaves the box empty.
  THotKeyCapture single;
  single.KeyDown('K', Ctrl, false);
  EXPECT_EQ(single.Chord(), 0u);
  EXPECT_EQ(single.Text(), "");
  EXPECT_FALSE(single.WaitingForSecondKey());
}

TEST_F(HotKeysDialogsTest, BoxesOfBothDialogsTreatCtrlKAsTheirTwoStrokeSettingSays) {
  THotKeysFrm hotKeys(*Manager);
  // Character 11 is the control code a keyboard produces for Ctrl+K, K being the eleventh letter.
  // The chord is still incomplete here, so the Assign button has to stay disabled until the second
  // stroke.
  Press(*hotKeys.HotKey, Qt::Key_K, Qt::ControlModifier, QString(QChar(11)));
  EXPECT_EQ(hotKeys.HotKey->text(), QStringLiteral("Ctrl+K, "));
  EXPECT_FALSE(hotKeys.AssignBtn->isEnabled());
  Press(*hotKeys.HotKey, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
  EXPECT_EQ(hotKeys.HotKey->Chord(), MakeChord(Ctrl, 'K', 'B'));
  EXPECT_EQ(hotKeys.HotKey->text(), QStringLiteral("Ctrl+K, B"));
  EXPECT_TRUE(hotKeys.AssignBtn->isEnabled());
  // Tab is a key of the box, not a move to the next control.
  Press(*hotKeys.HotKey, Qt::Key_Tab, Qt::ControlModifier, QString());
  EXPECT_EQ(hotKeys.HotKey->Chord(), MakeChord(Ctrl, VirtualKey::Tab));

  // The same key press in the other dialog, whose box does not take two-stroke chords: it stays
  // empty rather than waiting for a second key.
  THotKeyForm palette(*Manager, 0, "Format Palette item (Heading)", false);
  Press(*palette.HotKey, Qt::Key_K, Qt::ControlModifier, QString(QChar(11)));
  EXPECT_EQ(palette.HotKey->Chord(), 0u);
  EXPECT_TRUE(palette.HotKey->text().isEmpty());
}

TEST_F(HotKeysDialogsTest, ReassigningAChordTakesItFromItsCommandAndRestoreGivesItBack) {
  THotKeyAssigning assigning(*Manager);
  Prepare(assigning);
  ASSERT_EQ(Manager->GetHotKeysOfCommand(Bold), std::vector<THotKeyChord>{CtrlB});
  // No leaves everything as it was.
  EXPECT_FALSE(assigning.Assign(CommandTarget(Italic), CtrlB));
  ASSERT_EQ(Boxes.Texts.size(), 1u);
  EXPECT_EQ(Boxes.Texts[0], u"The \"Ctrl+B\" hot key is already assigned to the \"Bold\" command.\r"
                            u"Would you like to reassign this hot key to the \"Italic\" command?");
  EXPECT_EQ(Manager->GetCommandOfHotKey(CtrlB), Bold);

  // One Yes is queued for the single question this reassignment raises. Ctrl+B leaves Bold and is
  // added after Italic's own Ctrl+I, so Italic ends up with two chords.
  Boxes.Answers = {MsgResult::Yes};
  EXPECT_TRUE(assigning.Assign(CommandTarget(Italic), CtrlB));
  EXPECT_TRUE(Manager->GetHotKeysOfCommand(Bold).empty());
  EXPECT_EQ(Manager->GetHotKeysOfCommand(Italic), (std::vector<THotKeyChord>{CtrlI, CtrlB}));
  EXPECT_TRUE(assigning.Restorable(CommandTarget(Bold)));

  // Restoring Bold has to take Ctrl+B away from Italic too, because a chord belongs to one command
  // at a time. Afterwards Bold is back at its defaults and no longer restorable.
  assigning.Restore(CommandTarget(Bold));
  EXPECT_EQ(Manager->GetHotKeysOfCommand(Bold), std::vector<THotKeyChord>{CtrlB});
  EXPECT_EQ(Manager->GetHotKeysOfCommand(Italic), std::vector<THotKeyChord>{CtrlI});
  EXPECT_FALSE(assigning.Restorable(CommandTarget(Bold)));
}

TEST_F(HotKeysDialogsTest, RefusedChordsLeaveTheAssignmentsAlone) {
  THotKeyAssigning assigning(*Manager);
  Prepare(assigning);
  // The table is compared as bytes at the end, which shows that a refusal writes nothing, not even
  // an override equal to the default.
  const std::vector<uint8_t> before = Manager->OverrideTable();
  // Two different refusals: this command does not accept a chord that begins with Ctrl+K, and
  // Ctrl+F4 on the next line is reserved whatever the target. Both only inform, so no answer is
  // scripted.
  EXPECT_FALSE(assigning.Assign(CommandTarget(CommandShowNextMisspelling), MakeChord(Ctrl, 'K', 'B')));
  EXPECT_FALSE(assigning.Assign(CommandTarget(Italic), MakeChord(Ctrl, VirtualKey::F4)));
  ASSERT_EQ(Boxes.Texts.size(), 2u);
  EXPECT_EQ(Boxes.Texts[0], u"The \"Show next misspelling\" operation cannot be associated with\r"
                            u"a hot key containing any of the following components:\r\r"
                            u"Ctrl+K\rCtrl+Shift+K\rShift+Alt+K");
  EXPECT_EQ(Boxes.Texts[1], u"The \"Ctrl+F4\" hot key is reserved. Please choose another hot key.");
  EXPECT_EQ(Manager->OverrideTable(), before);
}

TEST_F(HotKeysDialogsTest, ItemsHoldOneChordAndOwnersOfEveryKindAreNamed) {
  THotKeyAssigning assigning(*Manager);
  Prepare(assigning);
  THotKeyTarget arial;
  arial.Kind = HotKeyItem::Font;
  arial.Param.Text = "Arial";
  const THotKeyChord first = MakeChord(Ctrl | Alt, 'Q'), second = MakeChord(Ctrl | Alt, 'W');
  EXPECT_TRUE(assigning.Assign(arial, first));
  // Unlike a command, which can collect several chords, a font item keeps one: the second
  // assignment replaces the first instead of adding a line.
  EXPECT_TRUE(assigning.Assign(arial, second));
  EXPECT_EQ(assigning.AssignedChords(arial), std::vector<THotKeyChord>{second});
  EXPECT_EQ(Manager->ItemHotKeys(HotKeyItem::Font).size(), 1u);

  // The owner search names an item line, a palette item and a symbol line.
  PaletteChord = MakeChord(Ctrl | Alt, 'E');
  // A symbol line has three fields separated by tabs: font name, character number and the chord as
  // a decimal integer. The owner name in the question below, 'Symbol' symbol #65, is built from
  // the first two.
  Manager->SymbolList().push_back("Symbol\t65\t" + std::to_string(int32_t(MakeChord(Ctrl | Alt, 'R'))));
  // The script is empty, so these three questions are answered No and the owners keep their
  // chords; only the recorded texts matter.
  EXPECT_FALSE(assigning.Assign(CommandTarget(Italic), second));
  EXPECT_FALSE(assigning.Assign(CommandTarget(Italic), PaletteChord));
  EXPECT_FALSE(assigning.Assign(CommandTarget(Italic), MakeChord(Ctrl | Alt, 'R')));
  ASSERT_EQ(Boxes.Texts.size(), 3u);
  EXPECT_NE(Boxes.Texts[0].find(u"assigned to the \"Font (Arial)\" command"), std::u16string::npos);
  EXPECT_NE(Boxes.Texts[1].find(u"assigned to the \"Format Palette item (Heading)\" command"), std::u16string::npos);
  EXPECT_NE(Boxes.Texts[2].find(u"assigned to the \"'Symbol' symbol #65\" command"), std::u16string::npos);

  // Yes takes the palette item's chord away: the caller of the Hot Key dialog stores its own.
  Boxes.Answers = {MsgResult::Yes};
  // Release only frees a chord from its present owner and assigns nothing. True means that the
  // caller may now use the chord, false that it was refused, as for the reserved Ctrl+F4 below.
  EXPECT_TRUE(assigning.Release("'Symbol' symbol #66", MakeChord(Ctrl | Alt, 'E')));
  EXPECT_EQ(PaletteChord, 0u);
  EXPECT_FALSE(assigning.Release("'Symbol' symbol #66", MakeChord(Ctrl, VirtualKey::F4)));
}

TEST_F(HotKeysDialogsTest, CancelRestoresAssignmentsButADeletedSymbolLineStaysDeleted) {
  const THotKeyChord symbolChord = MakeChord(Ctrl | Alt, 'R');
  Manager->DeleteAllOverrides();  // the stored form of no overrides, as the settings give it
  Manager->SymbolList().push_back("Symbol\t65\t" + std::to_string(int32_t(symbolChord)));
  const std::vector<uint8_t> overrides = Manager->OverrideTable();
  // The snapshot is taken after the symbol line was added, so the line exists at the moment the
  // backup is made.
  THotKeysBackup backup(*Manager);

  THotKeyAssigning assigning(*Manager);
  Prepare(assigning);
  // One Yes for taking Ctrl+B from Bold and one for taking the symbol's chord. The font size below
  // uses a free chord; a further question would get No and make that Assign return false.
  Boxes.Answers = {MsgResult::Yes, MsgResult::Yes};
  EXPECT_TRUE(assigning.Assign(CommandTarget(Italic), CtrlB));
  EXPECT_TRUE(assigning.Assign(CommandTarget(Bold), symbolChord));
  THotKeyTarget size;
  size.Kind = HotKeyItem::FontSize;
  size.Param.Value = 24;
  EXPECT_TRUE(assigning.Assign(size, MakeChord(Ctrl | Alt, 'T')));
  EXPECT_TRUE(Manager->SymbolList().empty());

  backup.Restore();
  EXPECT_EQ(Manager->OverrideTable(), overrides);
  EXPECT_EQ(Manager->GetHotKeysOfCommand(Bold), std::vector<THotKeyChord>{CtrlB});
  EXPECT_EQ(Manager->GetHotKeysOfCommand(Italic), std::vector<THotKeyChord>{CtrlI});
  EXPECT_TRUE(Manager->ItemHotKeys(HotKeyItem::FontSize).empty());
  // Restore brings back the override table and the item chords, but not the symbol line that was
  // removed when Bold took its chord.
  EXPECT_TRUE(Manager->SymbolList().empty());
}

TEST_F(HotKeysDialogsTest, DialogAssignsThroughItsControlsAndAsksBeforeClosingWithAPendingChord) {
  THotKeysFrm form(*Manager);
  // The form owns its assigning object, so the fake palette and the scripted boxes are put into it
  // before the controls are used.
  Prepare(form.Assigning);
  // Counted from the end, so the check does not depend on how many categories come before it.
  EXPECT_EQ(form.CatLstBx->item(form.CatLstBx->count() - 5)->text(), QStringLiteral("All Commands"));
  form.SelectCategory(HotKeyCategory::AllCommands);
  ASSERT_TRUE(form.SelectCommand(Italic));
  EXPECT_EQ(form.AssignedLstBx->item(0)->text(), QStringLiteral("Ctrl+I"));
  EXPECT_FALSE(form.RestoreBtn->isEnabled());

  // Character 9 is the control code for Ctrl+I. The box accepts the chord, but the button stays
  // off because assigning it again would change nothing.
  Press(*form.HotKey, Qt::Key_I, Qt::ControlModifier, QString(QChar(9)));
  EXPECT_FALSE(form.AssignBtn->isEnabled()) << "Italic has Ctrl+I already";
  Press(*form.HotKey, Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier, QString());
  ASSERT_TRUE(form.AssignBtn->isEnabled());
  form.AssignBtn->click();
  EXPECT_EQ(form.AssignedLstBx->count(), 2);
  EXPECT_TRUE(form.RestoreBtn->isEnabled());
  EXPECT_EQ(form.HotKey->Chord(), 0u);

  // A chord left in the box: OK asks, and No keeps the dialog open.
  Press(*form.HotKey, Qt::Key_W, Qt::ControlModifier | Qt::AltModifier, QString());
  // The script is empty, so the question gets No. A modal result of 0 means the dialog has not
  // been closed.
  form.DlgButtonClick(form.DlgButtons().Button(DlgButtonKind::Ok));
  ASSERT_EQ(Boxes.Texts.size(), 1u);
  EXPECT_EQ(Boxes.Texts[0], u"Are you sure that you want to close this dialog without assigning the \"Ctrl+Alt+W\" "
                            u"hot key to the \"Italic\" command?");
  EXPECT_EQ(form.ModalResult(), 0);

  // Removes the selected line, here Ctrl+I, so only the chord added above is left. Restore then
  // drops that one too and brings back the default.
  form.RmvBtn->click();
  EXPECT_EQ(Manager->GetHotKeysOfCommand(Italic), std::vector<THotKeyChord>{MakeChord(Ctrl | Alt, 'Q')});
  form.RestoreBtn->click();
  EXPECT_EQ(Manager->GetHotKeysOfCommand(Italic), std::vector<THotKeyChord>{CtrlI});
}

TEST_F(HotKeysDialogsTest, AssignedListMarksTheUsersOwnChords) {
  THotKeyAssigning assigning(*Manager);
  Prepare(assigning);
  EXPECT_TRUE(assigning.Assign(CommandTarget(Italic), MakeChord(Ctrl | Alt, 'Q')));
  PaletteChord = MakeChord(Ctrl | Alt, 'E');
  std::vector<bool> custom;
  // Fills custom in parallel with the returned lines, so both have one entry per chord and share
  // an index.
  const std::vector<std::string> lines = assigning.AssignedList(&custom);
  ASSERT_EQ(lines.size(), custom.size());
  // Returns -1 for a line that is missing, so an absent entry fails the check instead of passing
  // as a default chord with flag 0.
  const auto flag = [&](const std::string& line) {
    const auto it = std::find(lines.begin(), lines.end(), line);
    return it == lines.end() ? -1 : int(custom[size_t(it - lines.begin())]);
  };
  EXPECT_EQ(flag("Ctrl+I\tItalic"), 0);
  EXPECT_EQ(flag("Ctrl+Alt+Q\tItalic"), 1);
  EXPECT_EQ(flag("Ctrl+Alt+E\tFormat Palette item (Heading)"), 1);
  // The comparison ignores case, so the order must be tested with the same rule; a plain string
  // comparison would put capitals before small letters.
  EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) < 0;
  }));
}

TEST_F(HotKeysDialogsTest, TheProgramsPaletteAccessFindsEveryItemTheFirstToo) {
  test::TFixtureFontSystem fonts;
  // Here the real format palette is used instead of the fixture's fake one. The fonts object is
  // passed in and stays in scope until loading has ended.
  test::BeginRtfLoading(fonts, nullptr, true);
  const THotKeyPaletteAccess access = ProgramPaletteAccess();
  const int32_t last = FormatPalette().ItemCount() - 1;
  // Item 0 is tested because it is a valid answer that must not be confused with "not found",
  // which is -1. The last item checks the other end of the search.
  for (const int32_t item : {0, last}) {
    const THotKeyChord chord = MakeChord(Ctrl | Alt, 'P');
    FormatPalette().Item(item).HotKey = int32_t(chord);
    EXPECT_EQ(access.ItemOfHotKey(chord), item);
    EXPECT_EQ(access.HotKey(item), chord);
    // Clearing also prepares the next round: both items use the same chord, and a leftover on item
    // 0 would be found before the last item.
    access.ClearHotKey(item);
    EXPECT_EQ(access.ItemOfHotKey(chord), -1) << item;
  }
  // The palette is global, so it is freed here to keep later tests from seeing it.
  FreeFormatPalette();
  test::EndRtfLoading();
}

}  // namespace
}  // namespace tessarin
