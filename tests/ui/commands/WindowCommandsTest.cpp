#include "ui/commands/WindowCommands.h"

#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>
#include <memory>
#include <vector>

namespace tessarin {

namespace {

// A document area of its own with two or three plain windows, in the order of the documents.
class WindowCommandsTest : public ::testing::Test {
protected:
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
  std::vector<int32_t> States() const {
    std::vector<int32_t> states;
    for (const QMdiSubWindow* window : Windows) states.push_back(DocWindowState(*window));
    return states;
  }

  QMdiArea Area;
  std::vector<QMdiSubWindow*> Windows;
  std::unique_ptr<TWindowCommands> Commands;
  int32_t Refreshes = 0;
};

TEST_F(WindowCommandsTest, TilingSharesTheAreaAcrossOrDownAndCascadeOverlaps) {
  for (int32_t count : {2, 3}) {
    Windows.clear();
    for (QMdiSubWindow* old : Area.subWindowList()) {
      Area.removeSubWindow(old);
      delete old;
    }
    Open(count);
    Windows[0]->showMaximized();
    const QRect bounds = Area.viewport()->rect();
    Commands->Execute(90020);
    for (QMdiSubWindow* window : Windows) {
      EXPECT_FALSE(window->isMaximized()) << count;
      EXPECT_EQ(window->width(), bounds.width()) << count << ": horizontal tiling spans the width";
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
  EXPECT_EQ(Refreshes, 6);
}

TEST_F(WindowCommandsTest, MinimizeAllAndItsUndoGiveEachWindowItsStateBack) {
  Open(3);
  // The document area keeps at most one window maximised, the active one.
  Windows[1]->showMinimized();
  Windows[2]->showMaximized();
  const std::vector<int32_t> before = States();
  ASSERT_EQ(before, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_FALSE(AnyMinimizedByMinimizeAll(Area));

  Commands->Execute(90060);
  EXPECT_EQ(States(), (std::vector<int32_t>{1, 1, 1}));
  EXPECT_TRUE(AnyMinimizedByMinimizeAll(Area));
  EXPECT_FALSE(Windows[1]->property(MinimizedByMinimizeAllProperty).toBool()) << "it was minimised already";

  Commands->Execute(90080);
  EXPECT_EQ(States(), before);
  EXPECT_FALSE(AnyMinimizedByMinimizeAll(Area));

  // A window the user restored in between keeps the user's choice.
  Commands->Execute(90060);
  Windows[2]->showNormal();
  Commands->Execute(90080);
  EXPECT_EQ(States(), (std::vector<int32_t>{0, 1, 0}));
  EXPECT_FALSE(AnyMinimizedByMinimizeAll(Area));
}

TEST_F(WindowCommandsTest, ActivatingByNumberAndSettingTheActiveWindowsState) {
  Open(3);
  Windows[1]->showMinimized();
  Commands->Execute(90106);
  EXPECT_EQ(Area.activeSubWindow(), Windows[1]);
  EXPECT_FALSE(Windows[1]->isMinimized()) << "a minimised document comes back to be seen";
  Commands->Execute(90105);
  EXPECT_EQ(Area.activeSubWindow(), Windows[0]);
  Commands->Execute(90113);  // no ninth document: nothing happens
  EXPECT_EQ(Area.activeSubWindow(), Windows[0]);
  for (int32_t state : {2, 0, 1}) {
    Commands->Execute(90160 + state);
    EXPECT_EQ(DocWindowState(*Windows[0]), state);
  }
}

class TOthers final : public ICommandBlockExecutor {
public:
  void Execute(int32_t id) override { Ran.push_back(id); }
  bool Runs(int32_t id) override { return id == 90400; }
  std::vector<int32_t> Ran;
};

TEST_F(WindowCommandsTest, WhatTheBlocksDoNotRunGoesToOthersOrStaysUnavailable) {
  TOthers others;
  TWindowCommandHooks hooks;
  hooks.Others = &others;
  TWindowCommands bare(hooks);
  EXPECT_FALSE(bare.Runs(90000)) << "no document area";
  EXPECT_TRUE(bare.Runs(90400));
  EXPECT_FALSE(bare.Runs(90406));
  bare.Execute(90400);
  EXPECT_EQ(others.Ran, std::vector<int32_t>{90400});

  std::vector<std::string> opened;
  THelpCommandHooks help;
  help.ShowIndex = [&] { opened.push_back("index"); };
  help.ShowTopic = [&](int32_t topic) { opened.push_back(std::to_string(topic)); };
  help.HasTopic = [](int32_t topic) { return topic == 100070; };
  help.About = [&] { opened.push_back("about"); };
  help.PlaySound = [&](int32_t event) { opened.push_back("sound " + std::to_string(event)); };
  THelpCommands commands(help);
  EXPECT_TRUE(commands.Runs(100000));
  EXPECT_TRUE(commands.Runs(100070));
  EXPECT_FALSE(commands.Runs(100080)) << "a topic without a page";
  EXPECT_FALSE(commands.Runs(101120)) << "the maker's web pages are not offered";
  EXPECT_TRUE(commands.Runs(101220));
  for (int32_t id : {100000, 100070, 101220}) commands.Execute(id);
  EXPECT_EQ(opened, (std::vector<std::string>{"index", "100070", "sound 9000", "about"}));
}

}  // namespace

}  // namespace tessarin
