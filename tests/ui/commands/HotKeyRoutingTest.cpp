/*
 * Sends made-up Qt key events to plain widgets and checks which commands they run. The fixture
 * creates the command manager over fakes, installs the hot key manager on top of it and marks one
 * widget as offering its keys; a child of that widget shares the mark, an unrelated widget does
 * not. A key travels from the widget through the hot key manager to the command manager and ends
 * as an id in the fake handlers. The tests read that list, the accepted state of the event, or the
 * codes a recording host was given.
 */
#include "ui/commands/HotKeyRouting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QWidget>

#include "document/model/TDoc.h"
#include "foundation/Resources.h"
#include "support/DocBuilder.h"
#include "support/OptionsFixture.h"
#include "support/TestPaths.h"
#include "ui/commands/CommandFakes.h"

namespace tessarin {

namespace {

// Keeps the codes to insert in the order they arrive and ignores the other requests. The false and
// -1 answers claim neither a mark nor a palette item.
class TCodeHost final : public IHotKeyHost {
public:
  bool GoToNavMark(int32_t) override { return false; }
  bool DocWindowReady(TDoc&) override { return true; }
  void ApplyStyle(TDoc&, int32_t) override {}
  void InsertSymbol(TDoc&, int32_t, const std::string&) override {}
  void InsertCharByCode(const std::string& code) override { Codes.push_back(code); }
  int32_t PaletteItemOfHotKey(THotKeyChord) override { return -1; }
  void ApplyPaletteItem(int32_t) override {}
  void PickUpPaletteFormat(int32_t) override {}
  void CancelAllBarHover() override {}
  void NoteUserActivity() override {}
  std::vector<std::string> Codes;
};

class HotKeyRoutingTest : public test::TOptionsFixture {
protected:
  void SetUp() override {
    TOptionsFixture::SetUp();
    // The hot key source stays unset here; installing the hot key manager below supplies it.
    TCommandManagerServices services;
    services.Handlers = &Handlers;
    services.Enabling = &Enabling;
    services.Windows = &Windows;
    CreateCommandManager(services);
    SetResourceFolder(test::CompiledResourceDir());
    InstallHotKeyManager();
    SetOffersHotKeys(&Offering, true);
  }
  // Takes things down in the reverse order of SetUp, so the hot key manager goes while the command
  // manager it feeds still exists.
  void TearDown() override {
    UninstallHotKeyManager();
    FreeCommandManager();
    SetResourceFolder({});
    TOptionsFixture::TearDown();
  }

  std::vector<int32_t> Ran() const {
    std::vector<int32_t> ids;
    for (const test::TRanCommand& ran : Handlers.Ran) ids.push_back(ran.Id);
    return ids;
  }
  static bool Send(QWidget& widget, int key, Qt::KeyboardModifiers modifiers, const QString& text = {},
                   QEvent::Type type = QEvent::KeyPress) {
    QKeyEvent event(type, key, modifiers, text);
    // A new Qt event starts out accepted. Clearing that first makes a true result mean that
    // something on the way really took the key.
    event.ignore();
    QCoreApplication::sendEvent(&widget, &event);
    return event.isAccepted();
  }

  test::TFakeHandlers Handlers;
  test::TFakeEnabling Enabling;
  test::TFakeWindows Windows;
  QWidget Offering;
  // Has to stay declared after Offering: it is built with Offering as parent, and being destroyed
  // first it leaves the parent's child list before the parent would delete it.
  QWidget Child{&Offering};
  QWidget Other;
};

TEST_F(HotKeyRoutingTest, InstallMakesTheManagerTheSourceOfHotKeyTexts) {
  EXPECT_EQ(CommandManager().GetCommandHotKeyText(180), "Ctrl+S");
  EXPECT_EQ(OptionsHolder().Participants().HotKeys, &HotKeyManager());
  // TearDown uninstalls once more after this, so a second call has to be harmless.
  UninstallHotKeyManager();
  EXPECT_EQ(CommandManager().GetCommandHotKeyText(180), "");
  EXPECT_EQ(OptionsHolder().Participants().HotKeys, nullptr);
}

TEST_F(HotKeyRoutingTest, KeysOfOfferingWidgetsReachTheManagerFirst) {
  EXPECT_TRUE(Send(Child, Qt::Key_K, Qt::ControlModifier));
  EXPECT_TRUE(Send(Child, Qt::Key_Y, Qt::ShiftModifier, "Y"));
  // With Shift held Qt reports the shifted symbol, so the event carries the asterisk and not the
  // digit of the chord.
  EXPECT_TRUE(Send(Offering, Qt::Key_Asterisk, Qt::ControlModifier | Qt::ShiftModifier, "*"));  // Ctrl+Shift+8
  EXPECT_TRUE(Send(Offering, Qt::Key_Equal, Qt::AltModifier, "="));
  EXPECT_TRUE(Send(Offering, Qt::Key_Return, Qt::ControlModifier));
  // Five presses were accepted but four commands ran. Acceptance alone does not prove that a
  // command ran, which is why the ids are compared too.
  EXPECT_EQ(Ran(), (std::vector<int32_t>{3280, 6000, 4120, 3002}));
}

TEST_F(HotKeyRoutingTest, PlainEnterAndDeleteAndOtherWidgetsAreNotOffered) {
  Send(Offering, Qt::Key_Return, Qt::NoModifier);
  Send(Offering, Qt::Key_Delete, Qt::NoModifier);
  Send(Other, Qt::Key_B, Qt::ControlModifier);
  Send(Offering, Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier, "Q");
  EXPECT_TRUE(Ran().empty());
}

// The dialog is a child object of the offering widget but a window of its own, so the search for
// an offering ancestor must stop at the window. Otherwise Ctrl+O typed in the name box would run a
// command.
TEST_F(HotKeyRoutingTest, AWindowOwnedByAnOfferingWindowKeepsItsKeys) {
  QDialog dialog(&Offering);
  QWidget nameBox(&dialog);
  EXPECT_FALSE(OffersHotKeys(&nameBox));
  Send(nameBox, Qt::Key_O, Qt::ControlModifier);
  EXPECT_TRUE(Ran().empty());
  EXPECT_TRUE(OffersHotKeys(&Child));
}

// Qt sends ShortcutOverride before it tries its own shortcuts; accepting it makes the key arrive
// as an ordinary key press. The question must not run the command itself, so the list stays empty.
TEST_F(HotKeyRoutingTest, OwnedChordsHoldBackTheWindowsShortcuts) {
  const auto overridden = [](QWidget& widget, int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent event(QEvent::ShortcutOverride, key, modifiers);
    event.ignore();
    QCoreApplication::sendEvent(&widget, &event);
    return event.isAccepted();
  };
  EXPECT_TRUE(overridden(Child, Qt::Key_B, Qt::ControlModifier));
  EXPECT_FALSE(overridden(Child, Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier));
  EXPECT_FALSE(overridden(Other, Qt::Key_B, Qt::ControlModifier));
  EXPECT_TRUE(Ran().empty());
}

TEST_F(HotKeyRoutingTest, SystemHotKeysWorkInEveryWidgetWhileRegistered) {
  HotKeyManager().SetHotKeysOfCommand(CommandShowNextMisspelling, {MakeChord(ChordModifier::Ctrl | ChordModifier::Alt, 'N')});
  RegisterProgramSystemHotKeys();
  EXPECT_TRUE(Send(Other, Qt::Key_N, Qt::ControlModifier | Qt::AltModifier));
  // Escape is registered for one press: using it ends the registration, and it adds no id to the
  // list checked below.
  HotKeyManager().RegisterEscapeHotKey();
  EXPECT_TRUE(Send(Other, Qt::Key_Escape, Qt::NoModifier));
  EXPECT_FALSE(HotKeyManager().EscRegistered());
  HotKeyManager().UnregisterSystemHotKeys();
  EXPECT_FALSE(Send(Other, Qt::Key_N, Qt::ControlModifier | Qt::AltModifier));
  EXPECT_EQ(Ran(), std::vector<int32_t>{845});
}

TEST_F(HotKeyRoutingTest, AltWithKeypadDigitsTypesTheCodeWhenAltIsReleased) {
  TCodeHost host;
  HotKeyManager().SetHost(&host);
  test::TDocBuilder builder;
  const std::unique_ptr<TDoc> doc = builder.Build("Hello\n");
  Windows.Active = doc.get();
  Send(Offering, Qt::Key_Alt, Qt::AltModifier);
  EXPECT_TRUE(Send(Offering, Qt::Key_2, Qt::AltModifier | Qt::KeypadModifier));
  EXPECT_TRUE(Send(Offering, Qt::Key_3, Qt::AltModifier | Qt::KeypadModifier));
  // Releasing a digit is taken as well but does not end the code. The release of Alt does, and
  // hands over the digits 2 and 3 as the text "23".
  EXPECT_TRUE(Send(Offering, Qt::Key_3, Qt::AltModifier | Qt::KeypadModifier, {}, QEvent::KeyRelease));
  Send(Offering, Qt::Key_Alt, Qt::NoModifier, {}, QEvent::KeyRelease);
  // With Num Lock off (the keypad gave a movement key), Alt+X is no code.
  Send(Offering, Qt::Key_Home, Qt::KeypadModifier);
  Send(Offering, Qt::Key_X, Qt::AltModifier, "x");
  EXPECT_FALSE(HotKeyManager().CollectingCode());
  EXPECT_EQ(host.Codes, std::vector<std::string>{"23"});
  // The document and the host are locals that die before TearDown runs, so the longer-lived
  // fixture and manager must let go of them here.
  Windows.Active = nullptr;
  HotKeyManager().SetHost(nullptr);
}

}  // namespace

}  // namespace tessarin
