/*
 * Checks the band that holds the command toolbars: scrolling when it is too narrow, overflow
 * popups with their banner, advanced tooltips, activating a command's control and sizing at the
 * band's edge. The band gets its surroundings through hooks, and the fixture answers them from its
 * own fields, so a test moves Clock and Mouse and then calls TimerTick instead of waiting. A test
 * adds bars with AddBar, shows the window and calls ArrangeBars before it looks at positions. The
 * fake host supplies the customizing state and records the calls for sizing.
 */
#include "ui/toolbars/CommandBarBand.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>

#include <climits>

#include "controls/TRichViewer.h"
#include "foundation/GuiMetrics.h"
#include "foundation/Resources.h"
#include "support/OptionsFixture.h"
#include "support/TestPaths.h"
#include "ui/toolbars/BarButton.h"
#include "ui/toolbars/BarCombo.h"
#include "ui/toolbars/BarFakes.h"
#include "ui/toolbars/BandPosition.h"
#include "ui/toolbars/BarMetrics.h"
#include "ui/toolbars/CommandBar.h"

namespace tessarin {
namespace {

// A band in a window with a clock and a mouse the test moves.
class CommandBarBandTest : public test::TOptionsFixture {
protected:
  void SetUp() override {
    TOptionsFixture::SetUp();
    SetResourceFolder(test::SourceDir() / "resources");
    // Metrics and services are global and are in place before the band and its bars are built.
    SetCommandBarMetrics(ComputeCommandBarMetrics(ButtonSize::Normal, false, 96));
    InstallCommandBarServices(&Images, &Host);
    Host.BannersOn = true;
    TBandHooks hooks;
    // The hooks capture the fixture and read its fields at each call, so a changed Clock, Mouse or
    // DisabledCommand counts from the next tick or activation on.
    hooks.Now = [this] { return Clock; };
    hooks.MousePos = [this] { return Mouse; };
    hooks.ApplicationActive = [] { return true; };
    hooks.WorkArea = [] { return QRect(0, 0, 1600, 1000); };
    hooks.CommandEnabled = [this](int32_t command) { return command != DisabledCommand; };
    hooks.ExtHint = [](int32_t command, int32_t& helpContext) {
      // Makes the topic differ from the command but follow from it, so a test can tell whose topic
      // was set.
      helpContext = command + 1;
      return "^bSave document^d^pWrites the document to its file.";
    };
    hooks.SetHintHelpContext = [this](int32_t context) { HelpContext = context; };
    Window.resize(800, 300);
    Band = new TCommandBarBand(&Window, hooks);
    Band->setGeometry(0, 0, 800, 42);
  }
  void TearDown() override {
    // The band goes while the services it was built with are still installed. Deleting it also
    // takes it out of Window's children, so Window does not delete it again.
    delete Band;
    InstallCommandBarServices(nullptr, nullptr);
    SetResourceFolder({});
    TOptionsFixture::TearDown();
  }

  // A bar of `count` buttons (commands 10, 11, ...) of which those past `width` overflow.
  TCommandBar* AddBar(int32_t index, int32_t count, int32_t width) {
    // Every bar starts at command 10, so two bars added this way share commands. Setting the bit
    // in ShownSet marks the bar as shown, but it gets its place when the test calls ArrangeBars.
    auto* bar = new TCommandBar(Band);
    bar->CanOverflow = true;
    Band->SetBar(index, bar);
    std::vector<int32_t> commands;
    for (int32_t i = 0; i < count; ++i) commands.push_back(FirstCommand + i);
    bar->BuildItems(commands, 0, 0, index, 1, width);
    Band->ShownSet |= 1u << index;
    return bar;
  }
  QPoint Centre(const QWidget& widget) { return widget.mapToGlobal(widget.rect().center()); }
  void Tick(int64_t at) {
    // The time counts from the start of the test and not from the last tick: Tick(400) followed by
    // Tick(600) is a step of 200.
    Clock = 10000 + at;
    Band->TimerTick();
  }

  static constexpr int32_t FirstCommand = 10;
  test::TFakeBarImages Images;
  test::TFakeBarHost Host;
  QWidget Window;
  TCommandBarBand* Band = nullptr;
  int64_t Clock = 10000;
  // Outside the window, so no bar is hovered until a test moves the mouse.
  QPoint Mouse{-100, -100};
  // No command has this number, so all are enabled by default.
  int32_t DisabledCommand = -1;
  int32_t HelpContext = 0;
};

TEST_F(CommandBarBandTest, NarrowBandScrollsAndTheButtonsMoveByWholeToolbars) {
  TCommandBar* first = AddBar(0, 4, 150);
  TCommandBar* second = AddBar(3, 4, 150);
  Window.show();
  Band->ArrangeBars(false);
  EXPECT_EQ(Band->BarsHeight(), first->height());
  EXPECT_FALSE(Band->Scrolling());
  EXPECT_EQ(second->x(), 149);
  EXPECT_FALSE(Band->BackButton().isVisible());

  // 250 is too narrow for both bars. A bar that does not fit whole is hidden rather than cut off,
  // and the two scroll buttons appear.
  Band->resize(250, 42);
  Band->ArrangeBars(false);
  ASSERT_TRUE(Band->Scrolling());
  EXPECT_TRUE(Band->BackButton().isVisible());
  EXPECT_FALSE(Band->BackButton().isEnabled());
  EXPECT_TRUE(Band->ForwardButton().isEnabled());
  EXPECT_EQ(Band->ForwardButton().x(), 250 - Band->ForwardButton().width());
  EXPECT_TRUE(first->isVisible());
  EXPECT_FALSE(second->isVisible());

  Band->ScrollButtonClick(Band->ForwardButton());
  // Goes from 0 straight to 3, because no bar stands at 1 or 2.
  EXPECT_EQ(Band->FirstShownIndex, 3);
  EXPECT_FALSE(first->isVisible());
  EXPECT_TRUE(second->isVisible());
  EXPECT_EQ(second->x(), Band->BackButton().width());
  EXPECT_TRUE(Band->BackButton().isEnabled());
}

TEST_F(CommandBarBandTest, RestingOnABarOpensItsPopupWithTheBannerAndLeavingClosesIt) {
  TCommandBar* bar = AddBar(11, 8, 120);
  Window.show();
  Band->ArrangeBars(false);
  TExtCommandBarForm* popup = Band->PopupWindow(*bar);
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(popup->PopupBar().HasItems());

  Mouse = Centre(*bar);
  // The first tick on the bar starts the rest. The popup is still closed after 400 and open after
  // 600, so the delay lies between them.
  Tick(0);
  Tick(400);
  EXPECT_FALSE(bar->OverflowShown);
  Tick(600);
  ASSERT_TRUE(bar->OverflowShown);
  EXPECT_TRUE(popup->isVisible());
  const QPoint barOrigin = bar->mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(popup->geometry().topLeft(), barOrigin + QPoint(0, bar->height()));
  EXPECT_EQ(popup->width(), bar->width());
  ASSERT_NE(Band->Banner(), nullptr);
  EXPECT_TRUE(Band->Banner()->isVisible());
  EXPECT_EQ(Band->Banner()->Text, QString("Hyperlink"));
  // QRect::bottom() is the last row inside the rectangle, so + 1 puts the banner directly under
  // the popup.
  EXPECT_EQ(Band->Banner()->y(), popup->geometry().bottom() + 1);

  // Down into the popup, which continues the bar, then away for less than a fifth of a second.
  Mouse = Centre(*popup);
  Tick(700);
  Tick(1000);
  EXPECT_TRUE(bar->OverflowShown);
  Mouse = QPoint(700, 250) + Window.mapToGlobal(QPoint(0, 0));
  // The first tick away starts the count for closing, and 1250 is 150 later, too soon. Returning
  // at 1300 cancels it, so leaving at 1400 starts a new count that has run out by 1650, 250 later.
  Tick(1100);
  Tick(1250);
  EXPECT_TRUE(bar->OverflowShown);
  Mouse = Centre(*bar);
  Tick(1300);
  Mouse = QPoint(700, 250) + Window.mapToGlobal(QPoint(0, 0));
  Tick(1400);
  Tick(1650);
  EXPECT_FALSE(bar->OverflowShown);
  EXPECT_FALSE(popup->isVisible());
  EXPECT_FALSE(Band->Banner()->isVisible());
  EXPECT_EQ(Band->Banner()->Bar, nullptr);
}

TEST_F(CommandBarBandTest, BannerFollowsTheCountsAndClosingPopupsForgetsTheDropDownButton) {
  int32_t hyperlinks = 1;
  TBandHooks hooks;
  hooks.BannerCounts = [&] { return std::optional<TBannerCounts>(TBannerCounts{hyperlinks, false, 0, 0, 0, 0}); };
  hooks.WorkArea = [] { return QRect(0, 0, 1600, 1000); };
  // Replaces the fixture's band with one that has a count hook. Assigning it to Band lets AddBar
  // use it and TearDown delete it.
  delete Band;
  Band = new TCommandBarBand(&Window, hooks);
  Band->setGeometry(0, 0, 800, 42);
  TCommandBar* bar = AddBar(11, 8, 120);
  Window.show();
  Band->ArrangeBars(false);
  // Opens the popup directly, without ticks, so this band needs no clock or mouse hook.
  Band->ShowOverflowPopup(*bar);
  EXPECT_EQ(Band->Banner()->Text, QString("Hyperlink"));
  // The hook refers to this variable, and UpdateCategoryHint asks it again while the popup stays
  // open. One hyperlink shows the bare word, two show the plural with the count.
  hyperlinks = 2;
  Band->UpdateCategoryHint();
  EXPECT_EQ(Band->Banner()->Text, QString("Hyperlinks (2)"));
  EXPECT_TRUE(bar->OverflowShown);
  EXPECT_FALSE(Band->IsInactive()) << "an open popup keeps an auto-hiding band";

  QMenu menu;
  menu.addAction("x");
  auto* button = qobject_cast<TCommandBarButton*>(bar->Items().front().data());
  button->DropDownMenu = &menu;
  button->OpenDropDownMenu();
  EXPECT_EQ(CurrentDropDownButton(), button);
  menu.hide();
  // Closing the popups also clears the remembered drop-down button, and with no popup left the
  // band counts as inactive.
  Band->CloseOverflowPopups();
  EXPECT_FALSE(bar->OverflowShown);
  EXPECT_EQ(CurrentDropDownButton(), nullptr);
  EXPECT_TRUE(Band->IsInactive());
}

TEST_F(CommandBarBandTest, AdvancedTooltipShowsAfterThreeSecondsAndLeavesWithTheMouse) {
  TCommandBar* bar = AddBar(0, 3, 300);
  bar->ExtHints = true;
  Window.show();
  Band->ArrangeBars(false);
  QWidget* item = bar->Items().at(1);
  Mouse = Centre(*item);
  // The hover starts at the current Clock, so the ticks at 2900 and 3100 fall on either side of
  // the three seconds.
  bar->StartHover(*item);
  Tick(2900);
  // The window may not have been created before the first tooltip, so a null pointer also counts
  // as not showing.
  EXPECT_TRUE(Band->ExtHintWindow() == nullptr || !Band->ExtHintWindow()->isVisible());
  Tick(3100);
  ASSERT_NE(Band->ExtHintWindow(), nullptr);
  EXPECT_TRUE(Band->ExtHintWindow()->isVisible());
  EXPECT_TRUE(Band->HasExtHint(*bar));
  // Item 1 holds command 11 and the hook answers with the command plus one, so the topic is 12.
  EXPECT_EQ(HelpContext, FirstCommand + 1 + 1) << "F1 opens the topic of the hovered command";
  EXPECT_GE(Band->ExtHintWindow()->Viewer().Lines().size(), 2u);
  EXPECT_LE(Band->ExtHintWindow()->width(), ScaleUI(300) + 2);
  EXPECT_GE(Band->ExtHintWindow()->y(), bar->mapToGlobal(QPoint(0, 0)).y() + bar->height());

  // Moving to the next button is enough to end the tooltip, and the topic goes back to 0 with it.
  Mouse = Centre(*bar->Items().at(2));
  Tick(3200);
  EXPECT_FALSE(Band->ExtHintWindow()->isVisible());
  EXPECT_EQ(HelpContext, 0);

  // Not while a menu is open.
  bar->StartHover(*item);
  QMenu menu;
  menu.addAction("x");
  menu.popup(QPoint(500, 500));
  Tick(7000);
  EXPECT_FALSE(Band->ExtHintWindow()->isVisible());
  menu.hide();
}

TEST_F(CommandBarBandTest, AGuestBarOutsideTheBandShowsAdvancedTooltipsBesideItself) {
  // A list of commands in a window of its own, as the Customize Toolbars window holds.
  QWidget dialog;
  dialog.setGeometry(300, 400, 420, 240);
  auto* bar = new TCommandBar(&dialog);
  bar->HintBeside = true;
  const std::vector<int32_t> commands = {FirstCommand, FirstCommand + 1};
  bar->BuildItems(commands, 0, 3, 0, INT_MAX, 400);
  bar->ExtHints = true;
  // The bar is not a child of the band, so it has to be registered for the band's timer to serve
  // its tooltips.
  Band->SetGuestBar(bar);
  Window.show();
  dialog.show();
  ASSERT_FALSE(bar->Items().empty());
  auto* item = qobject_cast<TCommandBarButton*>(bar->Items().back().data());
  ASSERT_NE(item, nullptr);
  Mouse = Centre(*item);
  bar->StartHover(*item);
  Tick(3100);
  ASSERT_NE(Band->ExtHintWindow(), nullptr);
  EXPECT_TRUE(Band->ExtHintWindow()->isVisible());
  EXPECT_EQ(HelpContext, item->Tag + 1) << "F1 opens the topic of the hovered command";
  // HintBeside lines the tooltip up with the bar's top, whereas a bar in the band has it
  // underneath.
  EXPECT_EQ(Band->ExtHintWindow()->y(), bar->mapToGlobal(QPoint(0, 0)).y());

  // Once the window lets go of the bar, the tooltip and its topic go.
  Band->SetGuestBar(nullptr);
  EXPECT_FALSE(Band->ExtHintWindow()->isVisible());
  EXPECT_EQ(HelpContext, 0);
  bar->StartHover(*item);
  // 3900 after the hover began and with the mouse still on the item, time and position would allow
  // a tooltip. It stays away because the bar is no longer registered.
  Tick(7000);
  EXPECT_FALSE(Band->ExtHintWindow()->isVisible());
}

TEST_F(CommandBarBandTest, ActivatingACommandReachesItsControlEvenInsideThePopup) {
  TCommandBar* bar = AddBar(2, 8, 120);
  Window.show();
  Band->ArrangeBars(false);
  TCommandBar& popupBar = Band->PopupWindow(*bar)->PopupBar();
  // Eight buttons do not fit in 120, so the last one lies in the popup.
  auto* hidden = qobject_cast<TCommandBarButton*>(popupBar.Items().back().data());
  ASSERT_NE(hidden, nullptr);
  int32_t clicked = 0;
  hidden->OnClick = [&](TCommandBarButton& sender) { clicked = sender.Tag; };

  // Activation finds the bar through its popup's items, opens the popup and then clicks the
  // button.
  EXPECT_TRUE(Band->ActivateCommandControl(hidden->Tag));
  EXPECT_TRUE(bar->OverflowShown);
  EXPECT_EQ(clicked, hidden->Tag);

  EXPECT_FALSE(Band->ActivateCommandControl(99999)) << "no shown toolbar holds it";
  // The bar does hold this command, so the refusal comes from the CommandEnabled hook.
  DisabledCommand = FirstCommand;
  EXPECT_FALSE(Band->ActivateCommandControl(FirstCommand));
}

TEST_F(CommandBarBandTest, ActivatingAScrolledAwayToolbarBringsItIntoView) {
  AddBar(0, 4, 150);
  TCommandBar* far = AddBar(5, 4, 150);
  Band->resize(250, 42);
  Window.show();
  Band->ArrangeBars(false);
  ASSERT_FALSE(far->isVisible());
  // Both bars hold command 11, and the search takes the lower toolbar index first, so nothing has
  // to scroll.
  EXPECT_TRUE(Band->ActivateCommandControl(FirstCommand + 1));
  EXPECT_FALSE(far->isVisible()) << "toolbar 0 holds it first";
  auto* button = qobject_cast<TCommandBarButton*>(far->Items().front().data());
  // A tag that no other button has leaves the hidden toolbar as the single match. Activating it
  // scrolls that toolbar to the front of the band.
  button->Tag = 4242;
  button->OnClick = [](TCommandBarButton&) {};
  EXPECT_TRUE(Band->ActivateCommandControl(4242));
  EXPECT_TRUE(far->isVisible());
  EXPECT_EQ(Band->FirstShownIndex, 5);
}

}  // namespace
}  // namespace tessarin

namespace tessarin {
namespace {

TEST_F(CommandBarBandTest, WhileCustomizingOnlyTheSelectedToolbarShowsItsPopup) {
  TCommandBar* first = AddBar(0, 8, 120);
  TCommandBar* second = AddBar(1, 8, 120);
  Window.show();
  Band->ArrangeBars(false);
  Band->ShowOverflowPopup(*first);
  Host.Customizing = true;
  // The host's selection decides which popup is open: the one on toolbar 0 closes and the one on
  // toolbar 1 opens in the same tick.
  Host.Selected = 1;
  Tick(0);  // no resting needed, and the mouse is nowhere near
  EXPECT_FALSE(first->OverflowShown);
  EXPECT_TRUE(second->OverflowShown);
  Host.Customizing = false;
  // With customizing over, the mouse counts again. It is away at 100 and still away at 400, which
  // is long enough to close the popup.
  Tick(100);
  Tick(400);
  EXPECT_FALSE(second->OverflowShown) << "the mouse is away";
}

TEST_F(CommandBarBandTest, ActivatingTheZoomBoxInsideThePopupDropsItsListDown) {
  auto* bar = new TCommandBar(Band);
  bar->CanOverflow = true;
  Band->SetBar(4, bar);
  // Built by hand because AddBar can only number its commands in sequence. The last command
  // becomes a combo box, and at a width of 120 it lands in the popup.
  const std::vector<int32_t> commands{10, 11, 12, 206100};
  bar->BuildItems(commands, 0, 0, 4, 1, 120);
  Band->ShownSet |= 1u << 4;
  Window.show();
  Band->ArrangeBars(false);
  TCommandBar& popupBar = Band->PopupWindow(*bar)->PopupBar();
  auto* zoom = qobject_cast<TCommandBarComboBox*>(popupBar.Items().back().data());
  ASSERT_NE(zoom, nullptr);
  // The zoom list follows the active document, and there is none here: the list keeps these.
  zoom->addItems({"100%", "200%"});
  int32_t drops = 0;
  zoom->OnDropDown = [&](QObject*) { ++drops; };
  EXPECT_TRUE(Band->ActivateCommandControl(206100));
  EXPECT_TRUE(bar->OverflowShown);
  EXPECT_TRUE(zoom->isVisible());
  EXPECT_TRUE(Band->PopupWindow(*bar)->isVisible());
  EXPECT_EQ(drops, 0) << "the list drops down once the command's own event is over";
  // Runs the queued drop-down, which ActivateCommandControl put off instead of opening the list
  // itself.
  QApplication::processEvents();
  EXPECT_EQ(drops, 1);
  zoom->hidePopup();
}

void SendBandMouse(QWidget& widget, QEvent::Type type, QPoint point, Qt::MouseButton button, Qt::MouseButtons buttons) {
  // The point is in the widget's own coordinates and the event carries the screen position as
  // well. `button` is the one that changed and `buttons` those still held, so a move passes
  // NoButton with the left one held and a release passes the reverse.
  QMouseEvent event(type, QPointF(point), widget.mapToGlobal(QPointF(point)), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(&widget, &event);
}

std::string BandEdgeCalls(const test::TFakeBarHost& host) {
  // Each call becomes its name, toolbar and size, such as "bar 4 250;", so an empty text means
  // that the band sized nothing.
  std::string text;
  for (const auto& call : host.Edges) text += call.What + " " + std::to_string(call.Toolbar) + " " + std::to_string(call.Size) + ";";
  return text;
}

// At a side the band's sizing edge runs on below its last bar, where the band itself takes the
// mouse: a drag there sizes the band for the toolbar being customized, as beside a bar.
TEST_F(CommandBarBandTest, BelowTheLastSideBarTheBandsEdgeSizesItAsBesideABar) {
  Host.MinWidth = 60;
  // The drag changes the width of 200 at the edge facing away from the docked side. On the left,
  // 50 to the right gives 250, and 500 would give 700 but is held to 400. On the right, 30 to the
  // left widens it to 230.
  const struct {
    const char* name;
    int32_t position;
    bool customizing;
    int32_t selected;
    QPoint press;
    int32_t moveBy;
    const char* expected;
  } cases[] = {
      {"docked left, the right edge", BandPosition::Left, true, 4, {198, 250}, 50, "bar 4 250;"},
      {"docked left, at most its share", BandPosition::Left, true, 4, {199, 250}, 500, "bar 4 400;"},
      {"docked right, the left edge", BandPosition::Right, true, 4, {1, 250}, -30, "bar 4 230;"},
      {"docked left, the left edge is not it", BandPosition::Left, true, 4, {1, 250}, -30, ""},
      {"inside the band", BandPosition::Left, true, 4, {100, 250}, 50, ""},
      {"no toolbar being customized", BandPosition::Left, true, -1, {198, 250}, 50, ""},
      {"not customizing", BandPosition::Left, false, 4, {198, 250}, 50, ""},
      {"a band at the top has no such edge", BandPosition::Top, true, 4, {198, 250}, 50, ""},
  };
  AddBar(4, 2, 200);
  Window.show();
  for (const auto& c : cases) {
    Host.Edges.clear();
    Host.Position = c.position;
    Host.Customizing = c.customizing;
    Host.Selected = c.selected;
    // Starts each case from the same width of 200 and lays the bars out again for the position
    // just set.
    Band->setGeometry(0, 0, 200, 300);
    Band->ArrangeBars(false);
    if (c.position != BandPosition::Top) {
      // A press on the bar would go to the bar itself, so a side case proves something only if the
      // bar ends above the point. A band at the top is exempt.
      ASSERT_LT(Band->Bar(4)->geometry().bottom(), c.press.y()) << c.name << ": the press is below the bar";
    }
    const QPoint to = c.press + QPoint(c.moveBy, 0);
    SendBandMouse(*Band, QEvent::MouseButtonPress, c.press, Qt::LeftButton, Qt::LeftButton);
    SendBandMouse(*Band, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    SendBandMouse(*Band, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(BandEdgeCalls(Host), c.expected) << c.name;
  }
  // A double click there gives the band its built-in width back.
  Host.Edges.clear();
  Host.Position = BandPosition::Left;
  Host.Customizing = true;
  Host.Selected = 4;
  Band->ArrangeBars(false);
  // One event is enough, with no press or drag before it, and the recorded size is 0 because a
  // reset carries no width.
  SendBandMouse(*Band, QEvent::MouseButtonDblClick, {199, 250}, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(BandEdgeCalls(Host), "bar reset 4 0;");
}

}  // namespace
}  // namespace tessarin
