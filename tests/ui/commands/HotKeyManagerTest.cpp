/*
 * Checks how THotKeyManager turns key presses into commands, how users' own chords override the
 * default table, and how those settings are stored. The fixture joins a real manager and a real
 * command manager to fakes that record calls. Tests feed keys through HandleKey or the WM/CN
 * message methods, then read the fakes to see what ran. The manager carries state from one key to
 * the next, such as a pending first stroke or a half-typed character code, so the order of presses
 * within a test matters. The fakes accumulate records too, so later expectations often include the
 * results of earlier presses.
 */
#include "ui/commands/HotKeyManager.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/IProgramParts.h"
#include "document/io/IMessageBoxes.h"
#include "document/model/TDoc.h"
#include "foundation/Resources.h"
#include "foundation/StringUtils.h"
#include "foundation/TIniFile.h"
#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "support/DocBuilder.h"
#include "support/OptionsFixture.h"
#include "support/TestPaths.h"
#include "ui/commands/CommandFakes.h"

namespace tessarin {

namespace {

using namespace ChordModifier;

constexpr THotKeyChord CtrlK = MakeChord(Ctrl, 'K');
constexpr THotKeyChord CtrlS = MakeChord(Ctrl, 'S');
// Function keys have consecutive codes, so F1 + 1 is F2, code 0x71. The same byte appears in the
// raw override blocks further down.
constexpr THotKeyChord F2 = MakeChord(0, VirtualKey::F1 + 1);

class TFakeHost final : public IHotKeyHost {
public:
  // Records the attempt even when the mark is missing. The return value tells the manager whether
  // the jump happened or the chord should go on to its command.
  bool GoToNavMark(int32_t digit) override {
    Jumps.push_back(digit);
    return MarksSet.contains(digit);
  }
  bool DocWindowReady(TDoc&) override { return Ready; }
  void ApplyStyle(TDoc&, int32_t styleIndex) override { Styles.push_back(styleIndex); }
  // Joins font and code into one string, so code 74 in Wingdings is recorded as "Wingdings/74".
  void InsertSymbol(TDoc&, int32_t code, const std::string& fontName) override {
    Symbols.push_back(fontName + "/" + std::to_string(code));
  }
  void InsertCharByCode(const std::string& code) override { Codes.push_back(code); }
  // Item 3 is an arbitrary hit and -1 means that no palette item has the chord. PaletteChord
  // starts at 0, so a test must set it before a real chord can match.
  int32_t PaletteItemOfHotKey(THotKeyChord chord) override { return chord == PaletteChord ? 3 : -1; }
  void ApplyPaletteItem(int32_t item) override { Palette.push_back("apply " + std::to_string(item)); }
  void PickUpPaletteFormat(int32_t item) override { Palette.push_back("pick up " + std::to_string(item)); }
  void CancelAllBarHover() override { ++HoverEnds; }
  void NoteUserActivity() override { ++Activity; }

  std::set<int32_t> MarksSet;
  std::vector<int32_t> Jumps;
  bool Ready = true;
  std::vector<int32_t> Styles;
  std::vector<std::string> Symbols;
  std::vector<std::string> Codes;
  THotKeyChord PaletteChord = 0;
  std::vector<std::string> Palette;
  int HoverEnds = 0;
  int Activity = 0;
};

class TFakeSystemHotKeys final : public ISystemHotKeys {
public:
  // Stores the chord by id before refusing. Tests can therefore see what was requested and also
  // check that the manager copes with a refusal. A second request with the same id overwrites the
  // first.
  bool RegisterHotKey(int32_t id, uint32_t modifiers, uint8_t key) override {
    Registered[id] = MakeChord(modifiers, key);
    return false;  // a failure changes nothing
  }
  void UnregisterHotKey(int32_t id) override { Registered.erase(id); }
  std::map<int32_t, THotKeyChord> Registered;
};

class TFakeBoxes final : public IMessageBoxes {
public:
  int32_t ShowMessageBox(const std::u16string& text, int32_t, int32_t) override {
    Shown.push_back(text);
    return 0;
  }
  // Packs both numbers into one value so that a single comparison covers them: kind 2 with message
  // 52 becomes 2052.
  int32_t ShowOptionalMessage(const std::u16string& text, int32_t kind, int32_t message) override {
    Shown.push_back(text);
    Kinds.push_back(kind * 1000 + message);
    return 0;
  }
  std::vector<std::u16string> Shown;
  std::vector<int32_t> Kinds;
};

class HotKeyManagerTest : public test::TOptionsFixture {
protected:
  void SetUp() override {
    TOptionsFixture::SetUp();
    // The manager is constructed while the compiled resources are the current folder, and only
    // afterwards does the folder move to the source texts. Keep these steps in this order.
    SetResourceFolder(test::CompiledResourceDir());
    Manager = std::make_unique<THotKeyManager>();
    // The command names come from the shipped texts.
    SetResourceFolder(test::SourceDir() / "resources");
    // The command manager receives raw pointers to fixture members, so those members must outlive
    // it. TearDown frees it while they still exist.
    CreateCommandManager({&Handlers, &Enabling, Manager.get(), &Windows, [] { return 0; }, [] { return '.'; },
                          [](int32_t color) { return std::to_string(color); }});
    // CommandManager() can be asked for its object only once CreateCommandManager has run, so this
    // link cannot be made earlier.
    Handlers.Manager = &CommandManager();
    Manager->SetHost(&Host);
    Manager->SetSystemHotKeys(&System);
    SetMessageBoxes(&Boxes);
  }
  void TearDown() override {
    // The global message box pointer is cleared first because Boxes dies with the fixture. The
    // base class is torn down last, mirroring SetUp.
    SetMessageBoxes(nullptr);
    FreeCommandManager();
    SetResourceFolder({});
    TOptionsFixture::TearDown();
  }

  // Reduces the recorded runs to their ids, in the order they ran, so that one vector comparison
  // checks both which commands ran and their sequence.
  std::vector<int32_t> Ran() const {
    std::vector<int32_t> ids;
    for (const test::TRanCommand& ran : Handlers.Ran) ids.push_back(ran.Id);
    return ids;
  }
  // Makes the document the active one. Tests that skip this call run without a document, which
  // changes how keypad digits and unassigned chords are treated.
  void OpenDocument() {
    Doc = Builder.Build("Hello world\n");
    Windows.Active = Doc.get();
  }
  bool Press(uint32_t modifiers, uint8_t key) { return Manager->HandleKey(modifiers, key); }
  // The handler writes its answer into the message, so the message is returned for the caller to
  // read Result. A Result of 1 means the key was consumed, 0 that it was left alone.
  TKeyMessage SysKeyDown(uint8_t key, uint32_t modifiers = Alt, bool keypad = false) {
    TKeyMessage message{key, modifiers, keypad};
    Manager->WMSysKeyDown(message);
    return message;
  }
  TKeyMessage SysKeyUp(uint8_t key) {
    TKeyMessage message{key, 0};
    Manager->WMSysKeyUp(message);
    return message;
  }

  test::TFakeHandlers Handlers;
  test::TFakeEnabling Enabling;
  test::TFakeWindows Windows;
  TFakeHost Host;
  TFakeSystemHotKeys System;
  TFakeBoxes Boxes;
  test::TDocBuilder Builder;
  std::unique_ptr<TDoc> Doc;
  // Members are destroyed in reverse order of declaration. Manager therefore goes before Host and
  // System, to which it was given pointers, and Doc goes before the Builder that made it.
  std::unique_ptr<THotKeyManager> Manager;
};

TEST_F(HotKeyManagerTest, DefaultTableGivesCommandsAndPrefixes) {
  // The lookup has three kinds of answer: a command id, 0 for a chord that is only the first
  // stroke of longer ones, and -1 for a chord nobody uses. Ctrl+K gives 0, Ctrl+K then Y gives
  // 3280, and Ctrl+K then Q gives -1.
  const struct {
    THotKeyChord chord;
    int32_t command;
  } cases[] = {
      {CtrlS, 180},
      {F2, 180},
      {CtrlK, 0},
      {MakeChord(Ctrl, 'K', 'Y'), 3280},
      {MakeChord(Shift | Alt, 'K', 'V'), 3511},
      {MakeChord(Alt, 0x3D), 4120},
      {MakeChord(Ctrl, VirtualKey::Numpad5), 3740},
      {MakeChord(Ctrl, 'K', 'Q'), -1},
      {MakeChord(Ctrl | Alt, 'Q'), -1},
  };
  for (const auto& c : cases) EXPECT_EQ(Manager->GetCommandOfHotKey(c.chord), c.command) << std::hex << c.chord;
  // The order of the chords counts as well as their number, since the first one is what system
  // registration uses.
  EXPECT_EQ(Manager->GetHotKeysOfCommand(180), (std::vector<THotKeyChord>{CtrlS, F2}));
  EXPECT_EQ(Manager->GetHotKeysOfCommand(3860).size(), 3u);
  EXPECT_TRUE(Manager->GetHotKeysOfCommand(181).empty());

  // A prefix is matched with its exact modifiers: K is one with Ctrl, Ctrl+Shift or Shift+Alt, but
  // not with Alt alone. A complete two-stroke chord and the empty chord 0 are not prefixes.
  const struct {
    THotKeyChord chord;
    bool prefix;
  } prefixes[] = {{CtrlK, true}, {MakeChord(Ctrl | Shift, 'K'), true}, {MakeChord(Shift | Alt, 'K'), true},
                  {MakeChord(Ctrl, 'K', 'Y'), false}, {MakeChord(Alt, 'K'), false}, {0, false}};
  for (const auto& c : prefixes) EXPECT_EQ(Manager->IsChordPrefix(c.chord), c.prefix) << std::hex << c.chord;
}

TEST_F(HotKeyManagerTest, TwoStrokeChordWaitsForOneMoreKeyWhateverItsModifiers) {
  // Ctrl+K then Y; then Shift held with Y; then Shift alone before Y.
  for (uint32_t held : {0u, uint32_t(Shift)}) {
    Handlers.Ran.clear();
    EXPECT_TRUE(Press(Ctrl, 'K'));
    EXPECT_EQ(Manager->PendingChord(), CtrlK);
    // A modifier key on its own is reported as unhandled and must leave the first stroke pending.
    // Otherwise a user could not reach for Shift between the two strokes.
    EXPECT_FALSE(Press(held, VirtualKey::Shift));
    EXPECT_EQ(Manager->PendingChord(), CtrlK);
    EXPECT_TRUE(Press(held, 'Y'));
    EXPECT_EQ(Ran(), std::vector<int32_t>{3280}) << held;
    EXPECT_EQ(Manager->PendingChord(), 0u);
  }
}

TEST_F(HotKeyManagerTest, UnassignedSecondStrokeIsSwallowedAndTheNextKeyIsNormal) {
  OpenDocument();
  EXPECT_TRUE(Press(Ctrl, 'K'));
  // The same key gives two results: true here because it completes a pending chord, false three
  // lines later because nothing is pending any more.
  EXPECT_TRUE(Press(0, 'Q'));  // not typed
  EXPECT_TRUE(Ran().empty());
  EXPECT_EQ(Manager->PendingChord(), 0u);
  EXPECT_FALSE(Press(0, 'Q'));  // typed as usual
  EXPECT_TRUE(Press(Ctrl, 'B'));
  EXPECT_EQ(Ran(), std::vector<int32_t>{12120});
  // Four keys were pressed, and the handled and the unhandled ones alike are expected to end
  // hovering. The bound is a minimum, so extra calls are allowed.
  EXPECT_GE(Host.HoverEnds, 4);
}

TEST_F(HotKeyManagerTest, ModifierKeysAndAltGrAreNotChords) {
  for (uint8_t key : {VirtualKey::Shift, VirtualKey::Control, VirtualKey::Menu}) EXPECT_FALSE(Press(Ctrl, key));
  // AltGr+Q arrives with Ctrl and Alt on some layouts; it types a character.
  Manager->AddHotKey(100, MakeChord(Ctrl | Alt, 'Q'));
  // The third argument marks the press as AltGr. It wins over the assignment just made to command
  // 100, while the same chord without the mark runs that command.
  EXPECT_FALSE(Manager->HandleKey(Ctrl | Alt, 'Q', true));
  EXPECT_TRUE(Ran().empty());
  EXPECT_TRUE(Press(Ctrl | Alt, 'Q'));
  EXPECT_EQ(Ran(), std::vector<int32_t>{100});
}

// Commands that read a held Ctrl as a modifier ask whether a chord runs them; a failing command
// leaves neither the flag nor a half chord behind.
TEST_F(HotKeyManagerTest, RunningFlagHoldsWhileAChordRunsItsCommand) {
  // This handler reads RunningHotKey from inside Execute, the moment at which the flag has to be
  // true. After Press returns it would already be false.
  struct TProbe final : ICommandHandlers {
    THotKeyManager* Manager = nullptr;
    std::vector<bool> Seen;
    void Execute(TCommandBlock, int32_t) override { Seen.push_back(Manager->RunningHotKey()); }
    void ExecuteWithParam(TCommandBlock, int32_t, const std::any&) override {}
  } probe;
  probe.Manager = Manager.get();
  // Services() gives access to the live settings, so this swaps the handler in place. The probe is
  // a local object, so the pointer is set back to Handlers before the test ends.
  CommandManager().Services().Handlers = &probe;
  EXPECT_TRUE(Press(Ctrl, 'W'));
  EXPECT_EQ(probe.Seen, std::vector<bool>{true});
  EXPECT_FALSE(Manager->RunningHotKey());

  CommandManager().Services().Handlers = &Handlers;
  Handlers.Throw = true;
  // The exception must reach the caller, and the manager has to reset its state while it unwinds.
  // A flag left set would make later menu commands look as if a chord had started them.
  EXPECT_THROW(Press(Ctrl, 'B'), std::runtime_error);
  EXPECT_FALSE(Manager->RunningHotKey());
  EXPECT_EQ(Manager->PendingChord(), 0u);
}

TEST_F(HotKeyManagerTest, ClearIsKeypadFiveExceptWithAltAlone) {
  // The Clear key with Ctrl is looked up as Numpad5, which gives 3740. With Alt alone it keeps its
  // own code and finds 4220.
  EXPECT_TRUE(Press(Ctrl, VirtualKey::Clear));  // Ctrl+Num 5: select all
  EXPECT_TRUE(Press(Alt, VirtualKey::Clear));   // Alt+Clear
  EXPECT_EQ(Ran(), (std::vector<int32_t>{3740, 4220}));
}

TEST_F(HotKeyManagerTest, CtrlDigitJumpsToASetMarkAndOtherwiseRunsItsCommand) {
  // With mark 1 set, the jump succeeds and no command runs. Once it is cleared, the same chord
  // falls through to 9180. Jumps holds two entries because the host is asked first both times.
  Host.MarksSet = {1};
  EXPECT_TRUE(Press(Ctrl, '1'));
  EXPECT_TRUE(Ran().empty());
  Host.MarksSet.clear();
  EXPECT_TRUE(Press(Ctrl, '1'));
  EXPECT_EQ(Ran(), std::vector<int32_t>{9180});
  EXPECT_EQ(Host.Jumps, (std::vector<int32_t>{1, 1}));
}

TEST_F(HotKeyManagerTest, DisabledCommandExplainsWhyExceptTheQuietOnes) {
  Enabling.Disabled = {12120, 3840};
  Enabling.Reason = "there is no document";
  // Press returns true even though the command is disabled: the chord belongs to a command, so the
  // key must not go on to be typed.
  EXPECT_TRUE(Press(Ctrl, 'B'));
  EXPECT_TRUE(Press(Ctrl, 'Z'));  // Undo with nothing to undo: no message
  EXPECT_TRUE(Ran().empty());
  // Two disabled commands were tried but one message is expected, so Undo (3840) stayed silent.
  // The text joins the command's name with the reason given by Enabling.
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0], u"The \"Bold\" command is currently unavailable because there is no document.");
  EXPECT_EQ(Boxes.Kinds, std::vector<int32_t>{2052});
}

TEST_F(HotKeyManagerTest, UserRecordReplacesTheDefaultsAndTheMenuText) {
  Manager->SetHotKeysOfCommand(180, {F2});
  // A record is a command id, a chord count and then the chords, as 32-bit little-endian numbers.
  // Here 0xB4 is 180, the count is 1, and 0x7100 is F2 with its key code in the second byte.
  const std::vector<uint8_t> block = {0xB4, 0, 0, 0, 1, 0, 0, 0, 0x00, 0x71, 0, 0};
  EXPECT_EQ(Manager->OverrideTable(), block);
  // Setting the chords of a command replaces its whole default list, so Ctrl+S no longer saves
  // although only F2 was mentioned.
  EXPECT_FALSE(Press(Ctrl, 'S'));
  EXPECT_EQ(Manager->HotKeyText(180), "F2");
  EXPECT_EQ(Manager->GetMenuCaptionWithHotKey(180, "&Save"), "&Save\tF2");
  EXPECT_EQ(CommandManager().GetCommandHotKeyText(180), "F2");

  // An empty record leaves the command without chords; rewriting keeps one record, in front.
  Manager->SetHotKeysOfCommand(3420, {});
  Manager->SetHotKeysOfCommand(180, {CtrlS});
  EXPECT_EQ(Manager->GetCommandOfHotKey(MakeChord(Ctrl, 'X')), -1);
  EXPECT_EQ(Manager->GetMenuCaptionWithHotKey(3420, "Cu&t"), "Cu&t");
  // The record of 180 takes 12 bytes with its one chord, and the empty record of 3420 takes 8:
  // just the id and a count of 0. A duplicate record for 180 would make the block longer.
  EXPECT_EQ(Manager->OverrideTable().size(), 12u + 8u);
  EXPECT_EQ(Manager->OverrideTable()[0], 0xB4);
}

TEST_F(HotKeyManagerTest, ReassignedDefaultChordRunsTheNewCommandUntilBothAreRestored) {
  const THotKeyChord ctrlB = MakeChord(Ctrl, 'B');
  // Adding a chord starts from the command's current ones, so Ctrl+N is kept and Ctrl+B follows
  // it. Removing the sole chord of 12120 leaves an empty record, which hides its default.
  Manager->AddHotKey(100, ctrlB);
  Manager->RemoveHotKey(12120, ctrlB);
  EXPECT_EQ(Manager->GetHotKeysOfCommand(100), (std::vector<THotKeyChord>{MakeChord(Ctrl, 'N'), ctrlB}));
  EXPECT_TRUE(Manager->GetHotKeysOfCommand(12120).empty());
  EXPECT_TRUE(Press(Ctrl, 'B'));
  EXPECT_EQ(Ran(), std::vector<int32_t>{100});

  // The default entry counts only while the command's own chords still hold it.
  Manager->DeleteOverride(100);
  // Command 100 is back to its defaults, but the empty record of 12120 still exists, so Ctrl+B
  // belongs to nobody until that record is deleted too.
  EXPECT_EQ(Manager->GetCommandOfHotKey(ctrlB), -1);
  Manager->DeleteOverride(12120);
  EXPECT_EQ(Manager->GetCommandOfHotKey(ctrlB), 12120);

  Manager->AddHotKey(100, ctrlB);
  Manager->DeleteAllOverrides();
  // An empty table is four zero bytes, not an empty vector. Setting an empty block gives the same
  // form.
  EXPECT_EQ(Manager->OverrideTable(), std::vector<uint8_t>(4, 0));
  EXPECT_EQ(Manager->GetCommandOfHotKey(ctrlB), 12120);
}

TEST_F(HotKeyManagerTest, DamagedOverrideBlockIsReadUpToItsLastWholeRecord) {
  THotKeySettings settings;
  // 180 with F2, then a record claiming more chords than the block holds.
  settings.Overrides = {0xB4, 0, 0, 0, 1, 0, 0, 0, 0x00, 0x71, 0, 0, 0x64, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0x00, 0x42, 0, 0};
  Manager->SetHotKeys(settings);
  EXPECT_EQ(Manager->GetHotKeysOfCommand(180), std::vector<THotKeyChord>{F2});
  EXPECT_EQ(Manager->GetHotKeysOfCommand(100), std::vector<THotKeyChord>{MakeChord(Ctrl, 'N')});
  settings.Overrides.clear();
  Manager->SetHotKeys(settings);
  EXPECT_EQ(Manager->OverrideTable(), std::vector<uint8_t>(4, 0));
}

TEST_F(HotKeyManagerTest, SettingsRoundTripThroughTheStore) {
  const THotKeyChord ctrlAltF = MakeChord(Ctrl | Alt, 'F');
  Manager->SetHotKeysOfCommand(180, {F2});
  Manager->AddItemHotKey(HotKeyItem::Font, {"Courier New", 0}, MakeChord(Ctrl | Shift | Alt, 'C'));
  Manager->AddItemHotKey(HotKeyItem::FontSize, {"", 24}, MakeChord(Ctrl | Shift | Alt, 'S'));
  // The colour has its top bit set, so it becomes a negative number as int32_t and must come back
  // as -16777216. This covers the sign in the text form of an item.
  Manager->AddItemHotKey(HotKeyItem::Highlight, {"", int32_t(0xFF000000)}, MakeChord(Ctrl | Shift | Alt, 'H'));
  Manager->SymbolList() = {"Symbol\t169\t" + std::to_string(ctrlAltF)};
  // The holder writes the chords of whichever manager is registered here. The pointer is withdrawn
  // right after saving, so that the holder does not keep it beyond this manager's life.
  Holder().Participants().HotKeys = Manager.get();
  const auto file = Scratch.Path() / "Tessarin.ini";
  Holder().SaveToIniFile(Options(), file);
  Holder().Participants().HotKeys = nullptr;

  // Read back as start-up reads it.
  TIniFile store(file, TIniFileMode::Read);
  store.SetRootPath(SettingsRootPath);
  store.OpenSection("General");
  THotKeySettings settings;
  settings.Overrides = store.ReadBinary("HotKeyOverridesEx");
  // The four item lists are stored under numbered names, ComplexCmdHotKeys0 to ComplexCmdHotKeys3.
  // A list is one string with its line breaks escaped, so it has to be unescaped before it is
  // handed over.
  for (size_t n = 0; n < 4; ++n) settings.ComplexCommands[n] = UnescapeLineBreaks(store.ReadLongString("ComplexCmdHotKeys" + std::to_string(n), ""));
  settings.Symbols = UnescapeLineBreaks(store.ReadLongString("SymbolHotKeys", ""));
  // A second manager receives the settings, so what it reports can only come from the store and
  // not from state left in the first one.
  THotKeyManager back;
  back.SetHotKeys(settings);
  EXPECT_EQ(back.OverrideTable(), Manager->OverrideTable());
  for (int32_t list = 0; list < 4; ++list) EXPECT_EQ(back.CommandChords(list), Manager->CommandChords(list)) << list;
  EXPECT_EQ(back.SymbolHotKeys(), Manager->SymbolHotKeys());
  EXPECT_EQ(back.CommandChords(HotKeyItem::Highlight), std::vector<std::string>{"-16777216\t" + std::to_string(MakeChord(Ctrl | Shift | Alt, 'H'))});
  int32_t index = 0;
  EXPECT_EQ(back.FindItemHotKey(HotKeyItem::FontSize, {"", 24}, index), MakeChord(Ctrl | Shift | Alt, 'S'));
  EXPECT_EQ(index, 0);
}

TEST_F(HotKeyManagerTest, ItemListsLowerListWinsLaterLineWinsAndAnItemKeepsOneChord) {
  const THotKeyChord chord = MakeChord(Ctrl | Shift | Alt, 'J');
  const std::string text = std::to_string(chord);
  // An item line is the value, a tab and the chord as a decimal number. The same chord stands on
  // three lines here to show which one is chosen.
  Manager->ItemHotKeys(HotKeyItem::FontSize) = {"20\t" + text, "22\t" + text};
  Manager->ItemHotKeys(HotKeyItem::FontColor) = {"255\t" + text};
  int32_t kind = -1;
  TVarCommand_Param param;
  // The result 1 is the position of the line within its list. Size 22 beats size 20 because it
  // comes later, and beats colour 255 because the size list is consulted before the colour list.
  EXPECT_EQ(Manager->FindItemOfHotKey(chord, kind, param), 1);
  EXPECT_EQ(kind, HotKeyItem::FontSize);
  EXPECT_EQ(param.Value, 22);

  // Size 22 already has a line, so its chord is replaced in place. Size 20 keeps the old chord,
  // and no third line appears.
  Manager->AddItemHotKey(HotKeyItem::FontSize, {"", 22}, MakeChord(Ctrl | Shift | Alt, 'Y'));
  EXPECT_EQ(Manager->ItemHotKeys(HotKeyItem::FontSize),
            (std::vector<std::string>{"20\t" + text, "22\t" + std::to_string(MakeChord(Ctrl | Shift | Alt, 'Y'))}));
  // Font names compare with case.
  Manager->AddItemHotKey(HotKeyItem::Font, {"Arial", 0}, chord + 0x10000000);
  int32_t index = 0;
  // A missing item is reported twice: the chord is 0 and the index becomes -1, overwriting the 0
  // it was given.
  EXPECT_EQ(Manager->FindItemHotKey(HotKeyItem::Font, {"arial", 0}, index), 0u);
  EXPECT_EQ(index, -1);
}

TEST_F(HotKeyManagerTest, DocumentChordsRunStylesSymbolsItemsAndPaletteInThatOrder) {
  OpenDocument();
  const THotKeyChord chord = MakeChord(Ctrl | Shift | Alt, 'J');
  const std::string text = std::to_string(chord);
  // The last three lines cannot be used: one has no font name, one has a code that is not a
  // number, and one lacks its chord. They stand at the end so that the backward search meets them
  // before the Wingdings line.
  Manager->SymbolList() = {"Symbol\t20\t" + text, "Wingdings\t74\t" + text, "\t65\t1", "Symbol\tx\t1", "Symbol\t70"};
  Manager->ItemHotKeys(HotKeyItem::Font) = {"Arial\t" + text};
  // One chord is now assigned to a style, a symbol, a font and a palette item. The test removes
  // the current winner before each further press, which uncovers the next in line.
  Host.PaletteChord = chord;
  auto style = std::make_unique<TStyle>(&Doc->Styles());
  style->Name = "Quote";
  style->HotKey = int32_t(chord);
  const int32_t styleIndex = Doc->Styles().Add(std::move(style));

  EXPECT_TRUE(Press(Ctrl | Shift | Alt, 'J'));
  EXPECT_EQ(Host.Styles, std::vector<int32_t>{styleIndex});
  Doc->Styles().Style(styleIndex).HotKey = 0;
  EXPECT_TRUE(Press(Ctrl | Shift | Alt, 'J'));
  EXPECT_EQ(Host.Symbols, std::vector<std::string>{"Wingdings/74"});
  // Unusable lines met on the way are deleted; the search stops at the first match from the end.
  EXPECT_EQ(Manager->SymbolList(), (std::vector<std::string>{"Symbol\t20\t" + text, "Wingdings\t74\t" + text}));
  // With the Wingdings line gone, the search reaches code 20 and deletes that line as well. The
  // same press then carries on to the font list and runs Cmd::Font with "Arial".
  Manager->SymbolList().pop_back();
  EXPECT_TRUE(Press(Ctrl | Shift | Alt, 'J'));
  EXPECT_TRUE(Manager->SymbolList().empty());  // code 20 is no symbol
  EXPECT_EQ(Ran(), std::vector<int32_t>{Cmd::Font});
  EXPECT_EQ(std::any_cast<TVarCommand_Param>(Handlers.Params.at(0)).Text, "Arial");
  Manager->ItemHotKeys(HotKeyItem::Font).clear();
  EXPECT_TRUE(Press(Ctrl | Shift | Alt, 'J'));
  EXPECT_EQ(Host.Palette, std::vector<std::string>{"pick up 3"});  // no selection
  // Four presses have found a target so far: style, symbol, font and palette. Each of them counts
  // once as user activity.
  EXPECT_EQ(Host.Activity, 4);

  // Unassigned: a single chord goes on to the window, a two-stroke one is swallowed, but only
  // by a document window that is ready.
  EXPECT_FALSE(Press(Ctrl | Shift | Alt, 'Q'));
  Press(Ctrl, 'K');
  EXPECT_TRUE(Press(0, 'Q'));
  Host.Ready = false;
  // The first stroke is pending again, but the window is not ready this time. The unassigned
  // second key is therefore passed on instead of being swallowed.
  Press(Ctrl, 'K');
  EXPECT_FALSE(Press(0, 'Q'));
}

TEST_F(HotKeyManagerTest, ColourItemsRememberTheColourAndApplyItByTheMouseTool) {
  OpenDocument();
  const THotKeyChord chord = MakeChord(Ctrl | Shift | Alt, 'J');
  Manager->ItemHotKeys(HotKeyItem::FontColor) = {"255\t" + std::to_string(chord)};
  Manager->ItemHotKeys(HotKeyItem::Highlight) = {"65280\t" + std::to_string(MakeChord(Ctrl | Shift | Alt, 'K'))};
  EXPECT_TRUE(Press(Ctrl | Shift | Alt, 'J'));
  // While the font colour tool is active, the colour chord is still consumed but runs nothing
  // without a selection. The highlight chord is not affected by this tool, so the list of runs
  // holds two entries for three presses.
  Windows.Tool = MouseTool::FontColor;
  EXPECT_TRUE(Press(Ctrl | Shift | Alt, 'J'));  // no selection: nothing to colour
  EXPECT_TRUE(Press(Ctrl | Shift | Alt, 'K'));
  EXPECT_EQ(Ran(), (std::vector<int32_t>{Cmd::FontColor, Cmd::Highlight}));
  // The item's own colour is written to the options as the current one: 255 for text and 65280 for
  // highlighting.
  EXPECT_EQ(Options().Internal.FontCol, 255);
  EXPECT_EQ(Options().Internal.HiliteCol, 65280);
}

TEST_F(HotKeyManagerTest, AltKeypadEntryCollectsTheCodeUntilAltIsReleased) {
  OpenDocument();
  // The digits 2, 3 and 3 build up the text "233". Each key is consumed, so it cannot also act as
  // a chord with Alt.
  for (uint8_t digit : {2, 3, 3}) EXPECT_EQ(SysKeyDown(VirtualKey::Numpad0 + digit, Alt, true).Result, 1);
  EXPECT_TRUE(Manager->AltKeypadKey());
  EXPECT_EQ(Manager->CollectedCode(), "233");
  EXPECT_EQ(SysKeyUp(VirtualKey::Numpad0 + 3).Result, 1);  // swallowed while collecting
  // Releasing Alt ends the entry and hands the collected code to the host, which the Codes check
  // below confirms.
  EXPECT_EQ(SysKeyUp(VirtualKey::Menu).Result, 1);
  EXPECT_FALSE(Manager->CollectingCode());

  EXPECT_EQ(SysKeyDown('X').Result, 1);
  EXPECT_TRUE(Manager->HotKeyUsed());  // the X typed as a character is not inserted
  // After Alt+X the code is hexadecimal, so letters may continue it. The X stays in front, giving
  // "X20AC", which lets the host tell it from a decimal code such as "233".
  for (uint8_t key : {uint8_t(VirtualKey::Numpad0 + 2), uint8_t(VirtualKey::Numpad0), uint8_t('A'), uint8_t('C')}) {
    // Keypad codes lie above 'Z', so this condition sets the keypad flag for the two digits and
    // leaves it off for the letters A and C.
    EXPECT_EQ(SysKeyDown(key, Alt, key < 'A' || key > 'Z').Result, 1);
  }
  SysKeyUp(VirtualKey::Menu);
  EXPECT_EQ(Host.Codes, (std::vector<std::string>{"233", "X20AC"}));
  EXPECT_TRUE(Ran().empty());
}

TEST_F(HotKeyManagerTest, AltKeypadEntryEndsWithAnyOtherKey) {
  OpenDocument();
  SysKeyDown(VirtualKey::Numpad0 + 6);
  SysKeyDown('A');  // a letter continues only a hexadecimal code
  EXPECT_FALSE(Manager->CollectingCode());
  // The entry was already abandoned at the letter, so releasing Alt must not insert the partial
  // code 6.
  SysKeyUp(VirtualKey::Menu);
  EXPECT_TRUE(Host.Codes.empty());
  // Alt with the keypad's Home key (Num Lock off) is such a key, but no digit.
  SysKeyDown(VirtualKey::Home, Alt, true);
  EXPECT_TRUE(Manager->AltKeypadKey());
  EXPECT_FALSE(Manager->CollectingCode());
  SysKeyDown(VirtualKey::Home, Alt, false);
  EXPECT_FALSE(Manager->AltKeypadKey());
  // With Num Lock off, Alt+X is a chord like any other.
  TKeyMessage x{'X', Alt};
  x.NumLock = false;
  Manager->WMSysKeyDown(x);
  EXPECT_FALSE(Manager->CollectingCode());
  // Without a document, keypad digits are chords like any others.
  Windows.Active = nullptr;
  SysKeyDown(VirtualKey::Numpad0 + 6);
  EXPECT_FALSE(Manager->CollectingCode());
}

TEST_F(HotKeyManagerTest, SysCharReachesTheEqualsChordUnlessTheKeyWasUsed) {
  TKeyMessage down{'5', Alt};  // Alt+5: window 5
  Manager->WMSysKeyDown(down);
  TKeyMessage character{'5', Alt};
  // The key press already ran command 90109, so the character that follows it must be left alone.
  // Otherwise one keystroke could act twice.
  Manager->WMSysChar(character);
  EXPECT_EQ(character.Result, 0);
  // Only the character chord left: the key itself is not assigned, its character is.
  Manager->SetHotKeysOfCommand(4120, {MakeChord(Alt, 0x3D)});
  TKeyMessage plusKey{VirtualKey::OemPlus, Alt};
  Manager->WMSysKeyDown(plusKey);
  EXPECT_EQ(plusKey.Result, 0);
  TKeyMessage equals{'=', Alt};
  Manager->WMSysChar(equals);
  EXPECT_EQ(equals.Result, 1);
  EXPECT_EQ(Ran(), (std::vector<int32_t>{90109, 4120}));
}

TEST_F(HotKeyManagerTest, EscInFullScreenLeavesIt) {
  Windows.FullScreenOn = true;
  TKeyMessage esc{VirtualKey::Escape, 0};
  // Escape goes in through CNKeyDown here rather than HandleKey. With full screen on it is
  // consumed and runs command 7000.
  Manager->CNKeyDown(esc);
  EXPECT_EQ(esc.Result, 1);
  EXPECT_EQ(Ran(), std::vector<int32_t>{7000});
}

TEST_F(HotKeyManagerTest, ReservedChords) {
  // The exact modifiers matter: Ctrl+F4 is reserved but Ctrl+Shift+F4 is not, and Shift+F10 is but
  // plain F10 is not. As a second stroke F4 remains reserved, whereas Home becomes available.
  const struct {
    THotKeyChord chord;
    bool reserved;
  } cases[] = {
      {MakeChord(0, VirtualKey::Escape), true},          {MakeChord(Ctrl | Shift, VirtualKey::Home), true},
      {MakeChord(Shift, VirtualKey::Down), true},        {MakeChord(Alt, VirtualKey::Left), false},
      {MakeChord(Alt, VirtualKey::F4), true},            {MakeChord(Alt, VirtualKey::Space), true},
      {MakeChord(Ctrl, VirtualKey::F4), true},           {MakeChord(Ctrl, VirtualKey::F6), true},
      {MakeChord(Shift, VirtualKey::F10), true},         {MakeChord(Ctrl, 'K', VirtualKey::F4), true},
      {MakeChord(Ctrl | Shift, VirtualKey::F4), false},  {MakeChord(Ctrl, 'K', 'Y'), false},
      {MakeChord(Ctrl, 'K', VirtualKey::Home), false},   {MakeChord(0, VirtualKey::F10), false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsReservedHotKey(c.chord), c.reserved) << HotKeyToText(c.chord);
}

TEST_F(HotKeyManagerTest, FreeChordsLeaveOutWhatIsUsedOrReserved) {
  Manager->ItemHotKeys(HotKeyItem::Font) = {"Arial\t" + std::to_string(MakeChord(Ctrl | Shift, 'A'))};
  std::vector<THotKeyChord> single;
  // The flag chooses whether two-stroke chords are listed too. Both lists are taken from the same
  // state so that they can be compared.
  Manager->ListFreeHotKeys(single, false);
  std::vector<THotKeyChord> all;
  Manager->ListFreeHotKeys(all, true);
  const std::set<THotKeyChord> singles(single.begin(), single.end());
  // A set drops duplicates, so equal sizes prove that no chord is offered twice.
  EXPECT_EQ(singles.size(), single.size());
  EXPECT_EQ(single.front(), MakeChord(0, VirtualKey::F1 + 3));  // F1, F2 and F3 are taken
  const struct {
    THotKeyChord chord;
    bool free;
  } cases[] = {
      {MakeChord(0, 'A'), false},                 // typing
      {MakeChord(Ctrl | Alt, 'Q'), false},        // AltGr on many layouts
      {MakeChord(Ctrl, '3'), true},
      {MakeChord(Ctrl | Shift, '3'), false},
      {MakeChord(Ctrl | Shift, 'A'), false},      // a font's chord
      {MakeChord(Ctrl | Shift, 'Q'), true},
      {MakeChord(Shift, VirtualKey::F10), false},  // reserved
      {MakeChord(Ctrl | Shift | Alt, 'Q'), true},
  };
  for (const auto& c : cases) EXPECT_EQ(singles.contains(c.chord), c.free) << HotKeyToText(c.chord);
  // The longer list may exceed the shorter one by exactly its two-stroke chords, so the flag must
  // not change which single chords are offered.
  EXPECT_EQ(all.size() - single.size(), size_t(std::count_if(all.begin(), all.end(), [](THotKeyChord c) { return ChordSecondKey(c) != 0; })));
  EXPECT_NE(std::find(all.begin(), all.end(), MakeChord(Ctrl, 'K', 'Q')), all.end());
  EXPECT_EQ(std::find(all.begin(), all.end(), MakeChord(Ctrl, 'K', 'Y')), all.end());
}

TEST_F(HotKeyManagerTest, ChordTexts) {
  // Modifiers are written in the fixed order Ctrl, Shift, Alt, and a second stroke follows after a
  // comma. Keypad keys are marked, so that Ctrl+5 on the keypad differs from the digit row.
  const struct {
    THotKeyChord chord;
    const char* text;
  } cases[] = {
      {CtrlS, "Ctrl+S"},
      {MakeChord(Ctrl | Shift | Alt, VirtualKey::F1 + 11), "Ctrl+Shift+Alt+F12"},
      {MakeChord(Ctrl, 'K', VirtualKey::Back), "Ctrl+K, BkSp"},
      {MakeChord(Shift | Alt, VirtualKey::Up), "Shift+Alt+Up"},
      {MakeChord(Ctrl, VirtualKey::Multiply), "Ctrl+* (NumPad)"},
      {MakeChord(Ctrl, VirtualKey::Numpad5), "Ctrl+5 (NumPad)"},
      {MakeChord(Alt, VirtualKey::Clear), "Alt+5 (NumPad)"},
      {MakeChord(Ctrl, VirtualKey::Decimal), "Ctrl+. (NumPad)"},
      {MakeChord(Ctrl, VirtualKey::OemMinus), "Ctrl+-"},
      {MakeChord(Ctrl, VirtualKey::Oem4), "Ctrl+["},
      {MakeChord(Alt, 0x3D), "Alt+="},
      {MakeChord(0, VirtualKey::Prior), "PgUp"},
      {MakeChord(0, VirtualKey::Insert), "Ins"},
  };
  for (const auto& c : cases) EXPECT_EQ(HotKeyToText(c.chord), c.text);
}

TEST_F(HotKeyManagerTest, SystemHotKeysUseTheFirstChordAndAreRememberedEvenWhenRefused) {
  // The first chord has two strokes, but the system gets just its first stroke, Ctrl+Alt+N. F2 is
  // ignored as the second chord, and 181 is skipped because it has no chords.
  Manager->SetHotKeysOfCommand(CommandShowNextMisspelling, {MakeChord(Ctrl | Alt, 'N', 'M'), F2});
  Manager->RegisterSystemHotKeys({CommandShowNextMisspelling, 181});
  EXPECT_EQ(System.Registered, (std::map<int32_t, THotKeyChord>{{845, MakeChord(Ctrl | Alt, 'N')}}));
  // The fake refused the registration, yet the id is kept, so that unregistering still covers it.
  // Registering again must not list it twice.
  EXPECT_EQ(Manager->RegisteredIds(), std::vector<int32_t>{845});
  Manager->RegisterSystemHotKeys({CommandShowNextMisspelling});
  EXPECT_EQ(Manager->RegisteredIds(), std::vector<int32_t>{845});
  Manager->UnregisterSystemHotKeys();
  EXPECT_TRUE(System.Registered.empty());
  EXPECT_TRUE(Manager->RegisteredIds().empty());

  Manager->RegisterEscapeHotKey();
  // The repeated call checks that one unregistration is enough afterwards: the flag is off and
  // nothing stays registered.
  Manager->RegisterEscapeHotKey();
  EXPECT_EQ(System.Registered, (std::map<int32_t, THotKeyChord>{{50, MakeChord(0, VirtualKey::Escape)}}));
  Manager->UnregisterEscapeHotKey();
  EXPECT_FALSE(Manager->EscRegistered());
  EXPECT_TRUE(System.Registered.empty());
}

// Every default chord's keys can be pressed: the key table gives each a Qt key.
TEST_F(HotKeyManagerTest, EveryDefaultKeyHasAQtKey) {
  // Command 0 stands for the first strokes of two-stroke chords, so keys such as the K of Ctrl+K
  // are looked up as well.
  for (int32_t command : {0, 180, 3003, 3008, 3740, 4120, 4510, 6195, 12220, 12260}) {
    for (THotKeyChord chord : Manager->GetDefaultHotKeysOfCommand(command)) {
      if (ChordKey(chord) == 0x3D) continue;  // reached as the "=" character
      EXPECT_NE(QtKeyOfVirtualKey(ChordKey(chord)).Key, 0) << HotKeyToText(chord);
    }
  }
}

}  // namespace

}  // namespace tessarin
