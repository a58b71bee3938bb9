/*
 * Drives the window, side-by-side and help commands by number and checks what they do through
 * hooks that the tests supply. The first fixture puts real subwindows in an area of its own and
 * reads their state back after a command. The second keeps documents, the shown pair and the
 * picker's answer in members, and its hooks record what the commands ask for. Hooks read those
 * members when called, so a test steers a command by changing a member before Execute, while
 * replacing a hook means building the command object anew.
 */
#include "ui/commands/WindowCommands.h"

#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "document/model/TDoc.h"
#include "document/model/TDocView.h"
#include "foundation/TOptions.h"
#include "support/DocBuilder.h"
#include "support/OptionsFixture.h"

namespace tessarin {

namespace {

// A document area of its own with two or three plain windows, in the order of the documents.
class WindowCommandsTest : public ::testing::Test {
protected:
  // Appends to Windows, so a test that opens twice must first empty the list and delete the old
  // windows. The hooks look at Area and Windows on each call, which lets a test change either
  // after the commands are built.
  void Open(int32_t count) {
    Area.resize(900, 600);
    Area.show();
    for (int32_t n = 0; n < count; ++n) {
      QMdiSubWindow* window = Area.addSubWindow(new QWidget);
      window->resize(300, 200);
      window->show();
      Windows.push_back(window);
    }
    TWindowCommandHooks hooks;
    hooks.DocArea = [this] { return &Area; };
    hooks.DocWindows = [this] { return Windows; };
    hooks.CommandWindow = [this] { return Area.activeSubWindow(); };
    hooks.RefreshUI = [this] { ++Refreshes; };
    Commands = std::make_unique<TWindowCommands>(hooks);
  }
  // One DocWindowState code per window, in document order: 0 is normal, 1 minimised and 2
  // maximised.
  std::vector<int32_t> States() const {
    std::vector<int32_t> states;
    for (const QMdiSubWindow* window : Windows) states.push_back(DocWindowState(*window));
    return states;
  }

  // Declared before Commands and so destroyed after it, because the hooks held there refer to the
  // area and the list.
  QMdiArea Area;
  // Does not own the windows: they are children of Area, and a pointer left here after its window
  // is deleted would dangle.
  std::vector<QMdiSubWindow*> Windows;
  std::unique_ptr<TWindowCommands> Commands;
  int32_t Refreshes = 0;
};

TEST_F(WindowCommandsTest, TilingSharesTheAreaAcrossOrDownAndCascadeOverlaps) {
  for (int32_t count : {2, 3}) {
    // The list goes first because its pointers die with the windows. removeSubWindow takes a
    // window out of the area without deleting it, so the loop deletes it as well.
    Windows.clear();
    for (QMdiSubWindow* old : Area.subWindowList()) {
      Area.removeSubWindow(old);
      delete old;
    }
    Open(count);
    // One window starts maximised, so tiling has to bring it back to normal before it can take its
    // share of the area.
    Windows[0]->showMaximized();
    const QRect bounds = Area.viewport()->rect();
    Commands->Execute(90020);
    for (QMdiSubWindow* window : Windows) {
      EXPECT_FALSE(window->isMaximized()) << count;
      EXPECT_EQ(window->width(), bounds.width()) << count << ": horizontal tiling spans the width";
      // The division drops a remainder that tiling may spread over the windows. A height of 500
      // for three gives 166 with 2 left over, so some windows may be 167 high, hence the tolerance
      // of 1.
      EXPECT_NEAR(window->height(), bounds.height() / count, 1) << count;
    }
    Commands->Execute(90040);
    for (QMdiSubWindow* window : Windows) {
      EXPECT_EQ(window->height(), bounds.height()) << count << ": vertical tiling spans the height";
      EXPECT_NEAR(window->width(), bounds.width() / count, 1) << count;
    }
    Commands->Execute(90000);
    EXPECT_NE(Windows[0]->pos(), Windows[1]->pos()) << count << ": cascaded windows step down";
  }
  // Two passes of three commands each: every arrangement refreshes the user interface exactly
  // once.
  EXPECT_EQ(Refreshes, 6);
}

TEST_F(WindowCommandsTest, MinimizeAllAndItsUndoGiveEachWindowItsStateBack) {
  Open(3);
  // The document area keeps at most one window maximised, the active one.
  Windows[1]->showMinimized();
  Windows[2]->showMaximized();
  const std::vector<int32_t> before = States();
  // The starting point has to hold one window in each state, or the undo below would not show that
  // all three come back.
  ASSERT_EQ(before, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_FALSE(AnyMinimizedByMinimizeAll(Area));

  Commands->Execute(90060);
  EXPECT_EQ(States(), (std::vector<int32_t>{1, 1, 1}));
  EXPECT_TRUE(AnyMinimizedByMinimizeAll(Area));
  // The property marks the windows that the command itself minimised. Window 1 was minimised
  // before, so it carries no mark and the undo leaves it minimised.
  EXPECT_FALSE(Windows[1]->property(MinimizedByMinimizeAllProperty).toBool()) << "it was minimised already";

  // Undo goes by the marks: window 0 returns to normal, window 2 to maximised, and the marks are
  // cleared, so a second undo would find nothing to restore.
  Commands->Execute(90080);
  EXPECT_EQ(States(), before);
  EXPECT_FALSE(AnyMinimizedByMinimizeAll(Area));

  // A window the user restored in between keeps the user's choice.
  Commands->Execute(90060);
  // Window 2 was maximised before the command, but restoring it by hand takes it out of the undo.
  // It therefore ends as 0 and not 2, while window 0 is still brought back.
  Windows[2]->showNormal();
  Commands->Execute(90080);
  EXPECT_EQ(States(), (std::vector<int32_t>{0, 1, 0}));
  EXPECT_FALSE(AnyMinimizedByMinimizeAll(Area));
}

TEST_F(WindowCommandsTest, ActivatingByNumberAndSettingTheActiveWindowsState) {
  Open(3);
  Windows[1]->showMinimized();
  // Numbered activation counts from 90105 for the first document, so 90106 is Windows[1] and 90113
  // would be the ninth.
  Commands->Execute(90106);
  EXPECT_EQ(Area.activeSubWindow(), Windows[1]);
  EXPECT_FALSE(Windows[1]->isMinimized()) << "a minimised document comes back to be seen";
  Commands->Execute(90105);
  EXPECT_EQ(Area.activeSubWindow(), Windows[0]);
  Commands->Execute(90113);  // no ninth document: nothing happens
  EXPECT_EQ(Area.activeSubWindow(), Windows[0]);
  // The state code is added to 90160, so 90162 maximises, 90160 restores and 90161 minimises the
  // active window. In this order each step asks for a state other than the one just set.
  for (int32_t state : {2, 0, 1}) {
    Commands->Execute(90160 + state);
    EXPECT_EQ(DocWindowState(*Windows[0]), state);
  }
}

// A fake for the executor that gets the commands TWindowCommands does not handle itself. It claims
// 90404 alone and records whatever reaches it, so a test can tell a forwarded command from one
// that was dropped.
class TOthers final : public ICommandBlockExecutor {
public:
  void Execute(int32_t id) override { Ran.push_back(id); }
  bool Runs(int32_t id) override { return id == 90404; }
  std::vector<int32_t> Ran;
};

TEST_F(WindowCommandsTest, WhatTheBlocksDoNotRunGoesToOthersOrStaysUnavailable) {
  TOthers others;
  TWindowCommandHooks hooks;
  // Others is the one hook set. Commands that need another hook must report themselves
  // unavailable, and 90404 is available just because others claims it. The hook is a plain
  // pointer, so others is declared before bare and outlives it.
  hooks.Others = &others;
  TWindowCommands bare(hooks);
  EXPECT_FALSE(bare.Runs(90000)) << "no document area";
  EXPECT_TRUE(bare.Runs(90404));
  EXPECT_FALSE(bare.Runs(90406)) << "no side-by-side view to swap";
  EXPECT_FALSE(bare.Runs(90100)) << "no document picker";
  bare.Execute(90404);
  EXPECT_EQ(others.Ran, std::vector<int32_t>{90404});

  std::vector<std::string> opened;
  THelpCommandHooks help;
  help.ShowIndex = [&] { opened.push_back("index"); };
  help.ShowTopic = [&](int32_t topic) { opened.push_back(std::to_string(topic)); };
  // With a single known topic, 100070 can run and 100080 cannot, although both go through the same
  // ShowTopic hook.
  help.HasTopic = [](int32_t topic) { return topic == 100070; };
  help.About = [&] { opened.push_back("about"); };
  help.PlaySound = [&](int32_t event) { opened.push_back("sound " + std::to_string(event)); };
  THelpCommands commands(help);
  EXPECT_TRUE(commands.Runs(100000));
  EXPECT_TRUE(commands.Runs(100070));
  EXPECT_FALSE(commands.Runs(100080)) << "a topic without a page";
  // OpenAddress is left unset here, which is what makes the web page command unavailable.
  EXPECT_FALSE(commands.Runs(101120)) << "no browser to open the maker's pages in";
  EXPECT_TRUE(commands.Runs(101220));
  // Three commands leave four entries, because 101220 plays sound 9000 before it shows the about
  // box.
  for (int32_t id : {100000, 100070, 101220}) commands.Execute(id);
  EXPECT_EQ(opened, (std::vector<std::string>{"index", "100070", "sound 9000", "about"}));
}

}  // namespace

}  // namespace tessarin

// The side-by-side commands and the document picker against a recorded dispatcher.
namespace tessarin {

namespace {

// Documents are real, but the side-by-side view is just the Pair member: SetSideBySide and
// SwapSideBySide change it, and SideBySidePair reports it back to the commands. A later command
// thus sees the result of an earlier one without any window.
class SideBySideCommandsTest : public test::TOptionsFixture {
protected:
  // Builds the documents, fills the hooks and creates Commands from them last. A test that
  // replaces a hook afterwards has to create Commands again.
  void Open(int32_t count) {
    for (int32_t n = 0; n < count; ++n) Docs.push_back(Builder.Build("Text\n"));
    Hooks.OpenDocs = [this] {
      std::vector<TDoc*> docs;
      for (const auto& doc : Docs) docs.push_back(doc.get());
      return docs;
    };
    Hooks.CommandDoc = [this] { return Docs[size_t(CommandIndex)].get(); };
    Hooks.ActivateDoc = [this](TDoc& doc) { Activated = &doc; };
    Hooks.PickDocument = [this](const std::u16string& caption, int32_t help, TDoc* excluded) {
      Picks.push_back({caption, help, excluded});
      // Null plays the part of Cancel, and it is the default, so a test that wants a choice sets
      // Pick first.
      return Pick;
    };
    Hooks.SideBySidePair = [this] { return Pair; };
    Hooks.SetSideBySide = [this](TDoc* first, TDoc* second) {
      // The call is recorded before Pair changes. A null first document in the record means that
      // the view was ended.
      Shown.emplace_back(first, second);
      Pair = {first, second};
    };
    Hooks.SwapSideBySide = [this] { std::swap(Pair.first, Pair.second); };
    Hooks.RequestRefresh = [this] { ++Refreshes; };
    Commands = std::make_unique<TWindowCommands>(Hooks);
  }
  TDoc* Doc(int32_t n) { return Docs[size_t(n)].get(); }

  struct TPick {
    std::u16string Caption;
    int32_t Help;
    TDoc* Excluded;
  };
  // Declared before Docs, so the builder is destroyed after the documents it made.
  test::TDocBuilder Builder;
  std::vector<std::unique_ptr<TDoc>> Docs;
  TWindowCommandHooks Hooks;
  std::unique_ptr<TWindowCommands> Commands;
  int32_t CommandIndex = 0;
  TDoc* Pick = nullptr;
  TDoc* Activated = nullptr;
  std::pair<TDoc*, TDoc*> Pair{nullptr, nullptr};
  std::vector<std::pair<TDoc*, TDoc*>> Shown;
  std::vector<TPick> Picks;
  int32_t Refreshes = 0;
};

TEST_F(SideBySideCommandsTest, TwoDocumentsGoSideBySideAtOnceAndThreeAskWhichOne) {
  Open(3);
  // Two open documents: the command document beside the other, no question.
  Hooks.OpenDocs = [this] { return std::vector<TDoc*>{Doc(0), Doc(1)}; };
  Commands = std::make_unique<TWindowCommands>(Hooks);
  // The command document is second in the list but has to come first in the pair, so the expected
  // result is (1, 0) and not the order of the list.
  CommandIndex = 1;
  ASSERT_TRUE(Commands->Runs(90400));
  Commands->Execute(90400);
  EXPECT_TRUE(Picks.empty());
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_EQ(Shown[0], std::make_pair(Doc(1), Doc(0)));
  // On: the same command and Close Side by Side end it.
  for (int32_t id : {90400, 90407}) {
    // The pair is put back for both ids, since the command run in the previous pass ended it
    // through SetSideBySide.
    Pair = {Doc(1), Doc(0)};
    Shown.clear();
    Commands->Execute(id);
    ASSERT_EQ(Shown.size(), 1u) << id;
    EXPECT_EQ(Shown[0].first, nullptr) << id;
  }

  // Three: the picker without the command document; Cancel shows nothing.
  Hooks.OpenDocs = [this] { return std::vector<TDoc*>{Doc(0), Doc(1), Doc(2)}; };
  Commands = std::make_unique<TWindowCommands>(Hooks);
  // The loop above left Pair without a first document, so 90400 starts a new view here instead of
  // ending one.
  Shown.clear();
  CommandIndex = 0;
  Commands->Execute(90400);
  ASSERT_EQ(Picks.size(), 1u);
  EXPECT_EQ(Picks[0].Caption, u"View Side by Side With ...");
  EXPECT_EQ(Picks[0].Excluded, Doc(0));
  // Pick is still null, so the picker was asked once and cancelled, and no pair may be shown.
  EXPECT_TRUE(Shown.empty());
  Pick = Doc(2);
  Commands->Execute(90400);
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_EQ(Shown[0], std::make_pair(Doc(0), Doc(2)));
}

TEST_F(SideBySideCommandsTest, ActivateWindowPicksFromEveryDocument) {
  Open(3);
  ASSERT_TRUE(Commands->Runs(90100));
  Commands->Execute(90100);
  // The picker opened and returned null, so no document may be activated.
  EXPECT_EQ(Activated, nullptr) << "cancelled";
  Pick = Doc(1);
  Commands->Execute(90100);
  EXPECT_EQ(Activated, Doc(1));
  ASSERT_EQ(Picks.size(), 2u);
  EXPECT_EQ(Picks[0].Caption, u"Activate Window");
  EXPECT_EQ(Picks[0].Help, ActivateWindowHelpContext);
  // Nothing is excluded here, unlike in the side-by-side picker, which leaves out the command
  // document.
  EXPECT_EQ(Picks[0].Excluded, nullptr);
}

TEST_F(SideBySideCommandsTest, ScrollingTogetherKeepsTheDistanceAndTheLayoutOptionsLayOutAgain) {
  Open(2);
  // Pair is set directly and not through the hook, so Shown stays empty and later counts just the
  // layouts made by the commands.
  Pair = {Doc(0), Doc(1)};
  Doc(0)->View().SetScrollOriginDirect({0, 100});
  Doc(1)->View().SetScrollOriginDirect({0, 340});
  const uint32_t before = Options().Internal.Flags;
  Commands->Execute(90401);
  // The exclusive or leaves the bits that changed: the command flips 0x1000 and touches no other
  // flag.
  EXPECT_EQ(Options().Internal.Flags ^ before, 0x1000u);
  // Each view stores the distance to its partner as it was when the command ran: 340 - 100 = 240
  // for the first and 100 - 340 = -240 for the second.
  EXPECT_EQ(Doc(0)->View().PartnerOffset(), 240);
  EXPECT_EQ(Doc(1)->View().PartnerOffset(), -240);
  EXPECT_EQ(Refreshes, 1);

  // 90402 and 90403 set and clear the same bit, 0x80000, and both lay out the pair again. 90405
  // does so as well, which makes the three entries expected in Shown.
  Commands->Execute(90402);
  EXPECT_NE(Options().Internal.Flags & 0x80000, 0u);
  Commands->Execute(90403);
  EXPECT_EQ(Options().Internal.Flags & 0x80000, 0u);
  Commands->Execute(90405);
  EXPECT_EQ(Shown, (std::vector<std::pair<TDoc*, TDoc*>>(3, {Doc(0), Doc(1)}))) << "each lays the pair out again";
  // Swapping goes through its own hook, so Pair is reversed without another call to SetSideBySide.
  Commands->Execute(90406);
  EXPECT_EQ(Pair, std::make_pair(Doc(1), Doc(0)));
}

TEST(MakerWebPagesTest, EachPageHasItsOwnAddressAndOpensInTheBrowser) {
  std::vector<std::string> opened;
  THelpCommandHooks help;
  help.OpenAddress = [&](const std::string& address) { opened.push_back(address); };
  // HasTopic accepts every number and ShowTopic leaves a trace, so a page wrongly treated as a
  // help topic, such as 100090, would show up as "topic" in the list.
  help.ShowTopic = [&](int32_t) { opened.push_back("topic"); };
  help.HasTopic = [](int32_t) { return true; };
  THelpCommands commands(help);
  std::set<std::string> distinct;
  for (int32_t id : {100090, 101120, 101121, 101122, 101123, 101124, 101125}) {
    const std::string address(MakerWebAddress(id));
    // rfind with position 0 can match just at the start, so this is a test for the prefix.
    EXPECT_EQ(address.rfind("https://www.example.com/", 0), 0u) << id;
    distinct.insert(address);
    ASSERT_TRUE(commands.Runs(id)) << id;
    commands.Execute(id);
  }
  // The set drops duplicates, so seven entries for seven ids prove that no two commands share an
  // address.
  EXPECT_EQ(distinct.size(), 7u);
  EXPECT_EQ(opened.size(), 7u);
  EXPECT_EQ(std::count(opened.begin(), opened.end(), "topic"), 0) << "technical support is a web page, not a help topic";
  // 101126 is one past the last page command and 100070 is a help topic. For both the address is
  // empty, which tells a caller that there is no page.
  EXPECT_TRUE(MakerWebAddress(101126).empty());
  EXPECT_TRUE(MakerWebAddress(100070).empty());
}

}  // namespace

}  // namespace tessarin
