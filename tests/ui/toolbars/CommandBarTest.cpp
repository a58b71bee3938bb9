/*
 * Builds real command bars on top of a fake host and fake images and checks their items, states,
 * pictures and reactions to the mouse. BuildItems turns a command list into child widgets, and
 * what does not fit goes on to the popup bar if one is set. Drags are played with synthetic mouse
 * events or with direct calls to AcceptsDrop, DropItem and EndItemDrag, and their results are read
 * from what the fake host recorded. The metrics and services are global, so the fixture installs
 * them before a test builds a bar and clears the services afterwards.
 */
#include "ui/toolbars/CommandBar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QPainter>
#include <QStyle>

#include <map>

#include "document/model/TOperation.h"
#include "document/model/TOperationType.h"
#include "document/model/TSubOperation.h"
#include "foundation/UndefValue.h"
#include "foundation/Errors.h"
#include "foundation/Resources.h"
#include "support/DocBuilder.h"
#include "support/OptionsFixture.h"
#include "support/TestPaths.h"
#include "ui/commands/CommandFakes.h"
#include "ui/toolbars/BarButton.h"
#include "ui/toolbars/BarCombo.h"
#include "ui/toolbars/BarFakes.h"

namespace tessarin {
namespace {

using test::TFakeBarHost;
using test::TFakeBarImages;

class CommandBarTest : public test::TOptionsFixture {
protected:
  // The metrics are fixed to normal buttons at 96 dpi because the tests compare exact pixels: 32
  // wide buttons, 13 wide arrows, 4 between items and a margin of 5. The services receive the
  // addresses of this fixture's own members.
  void SetUp() override {
    TOptionsFixture::SetUp();
    SetResourceFolder(test::SourceDir() / "resources");
    SetCommandBarMetrics(ComputeCommandBarMetrics(ButtonSize::Normal, false, 96));
    InstallCommandBarServices(&Images, &Host);
  }
  // The services are cleared while Images and Host still exist, so no global pointer outlives
  // them. Only some tests create a command manager, and one frees it itself, hence the check. Bars
  // that are members of a derived fixture are destroyed after this, with no services installed.
  void TearDown() override {
    InstallCommandBarServices(nullptr, nullptr);
    if (CommandManagerExists()) FreeCommandManager();
    SetResourceFolder({});
    TOptionsFixture::TearDown();
  }

  // The index counts items, not list entries: a split button takes two. An index past the end
  // throws, and an item that is not a button, such as a combo box, gives null.
  TCommandBarButton* Button(TCommandBar& bar, size_t index) {
    return qobject_cast<TCommandBarButton*>(bar.Items().at(index).data());
  }

  TFakeBarImages Images;
  TFakeBarHost Host;
};

TEST_F(CommandBarTest, BuildsButtonsSplitHalvesSeparatorsAndComboBoxesInTheirSlots) {
  TCommandBar bar;
  // One of each kind: a plain button, a split button, a separator, a combo box and a row-break
  // marker. The zero ends the list, so 3860 is not built; the split button counts twice, which
  // makes six items.
  const std::vector<int32_t> commands{3840, 100, 150100, 209150, 150101, 0, 3860};
  // The last three arguments are the toolbar, the allowed rows and the width.
  bar.BuildItems(commands, 0, 0, 2, 3, 400);
  ASSERT_EQ(bar.Items().size(), 6u);
  EXPECT_EQ(bar.Items()[0]->geometry(), QRect(5, 5, 32, 32));
  EXPECT_EQ(Button(bar, 0)->ImageIndex, 1);
  TCommandBarButton* split = Button(bar, 1);
  TCommandBarButton* arrow = Button(bar, 2);
  // The arrow half touches the main half without spacing, at 41 + 32 = 73. The separator follows
  // at 73 + 13 + 4 = 90 and the combo box at 90 + 13 + 4 = 107.
  EXPECT_EQ(split->geometry(), QRect(41, 5, 32, 32));
  EXPECT_EQ(arrow->geometry(), QRect(73, 5, 13, 32));
  EXPECT_TRUE(split->HasArrowPart && arrow->IsArrowPart);
  EXPECT_EQ(split->Partner, arrow);
  EXPECT_EQ(arrow->Partner, split);
  EXPECT_EQ(arrow->ImageIndex, 2);
  EXPECT_EQ(split->ImageIndex, 0) << "a command without an image shows image 0";
  // Both halves belong to list entry 1, so from here on item indexes run ahead of list indexes.
  EXPECT_EQ(arrow->ListIndex, 1);
  TCommandBarButton* separator = Button(bar, 3);
  EXPECT_EQ(separator->geometry(), QRect(90, 5, 13, 32));
  EXPECT_EQ(separator->ImageWidth, 9);
  auto* combo = qobject_cast<TCommandBarComboBox*>(bar.Items()[4].data());
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->Tag, 209150);
  EXPECT_EQ(combo->x(), 107);
  EXPECT_EQ(combo->width(), 80);
  EXPECT_EQ(combo->count(), 10) << "Body text and nine levels";
  EXPECT_FALSE(Button(bar, 5)->isVisibleTo(&bar)) << "row-break markers show only while customizing";
  EXPECT_EQ(bar.RowCount(), 2) << "the marker ends its row even where nothing follows";
  EXPECT_EQ(bar.height(), 114) << "three rows allowed";
  EXPECT_EQ(bar.width(), 400);
}

TEST_F(CommandBarTest, WhatDoesNotFitGoesToThePopupBarAndLeavesItWhenTheListShrinks) {
  TCommandBar bar;
  TCommandBar popup;
  bar.CanOverflow = true;
  bar.SetPopupBar(&popup);
  const std::vector<int32_t> commands{10, 11, 12, 13};
  // Buttons at 5 and 41 fit into 100 pixels. A third would end at 77 + 32 = 109, and with one row
  // allowed it goes to the popup together with the fourth.
  bar.BuildItems(commands, 0, 0, 2, 1, 100);
  ASSERT_EQ(bar.Items().size(), 2u);
  ASSERT_EQ(popup.Items().size(), 2u);
  // The popup's items keep their index in the whole list, so its first item is entry 2 and not 0.
  EXPECT_EQ(Button(popup, 0)->ListIndex, 2);
  EXPECT_EQ(popup.Items()[0]->geometry(), QRect(5, 0, 32, 32)) << "a top band's popup has no top margin";
  EXPECT_EQ(popup.Edges, BarEdge::Left | BarEdge::Right | BarEdge::Bottom);
  EXPECT_EQ(bar.height(), 42);

  const std::vector<int32_t> fewer{10};
  // The second build must also empty the popup, or it would go on showing commands the list no
  // longer has.
  bar.BuildItems(fewer, 0, 0, 2, 1, 100);
  EXPECT_EQ(bar.Items().size(), 1u);
  EXPECT_FALSE(popup.HasItems());
  EXPECT_EQ(popup.height(), 0);
}

TEST_F(CommandBarTest, SideBandPopupTakesTheBuiltInWidthAndShrinksToItsItems) {
  Host.Position = BandPosition::Left;
  TCommandBar bar;
  TCommandBar popup;
  bar.CanOverflow = true;
  bar.SetPopupBar(&popup);
  const std::vector<int32_t> commands{10, 11, 12};
  // At a width of 60 only the first button fits, since the second would end at 41 + 32 = 73.
  bar.BuildItems(commands, 0, 0, 2, 1, 60);
  ASSERT_EQ(popup.Items().size(), 2u);
  // Built 150 wide (two buttons in a row), then lowered to the right edge of its last item.
  EXPECT_EQ(popup.width(), 41 + 32 + 4 + 1);
  EXPECT_EQ(popup.Edges, BarEdge::Left | BarEdge::Right | BarEdge::Top | BarEdge::Bottom);

  // With banners the popup stays as wide as the caption under it, never wider than built.
  Host.BannersOn = true;
  bar.Tag = 2;
  bar.BuildItems(commands, 0, 0, 2, 1, 60);
  // The caption's width depends on the font, so the expected width below is computed from it. With
  // no caption the result would be 78 again, the same as without banners, and the check would show
  // nothing.
  ASSERT_GT(bar.BannerTextWidth(), 0);
  EXPECT_EQ(popup.width(), std::min(150, std::max(41 + 32 + 4 + 1, bar.BannerTextWidth() + 30)));
}

TEST_F(CommandBarTest, RebuildFreesItsOwnItemsAndOnlyTakesOffOthers) {
  TCommandBar bar;
  const std::vector<int32_t> commands{10, 11};
  bar.BuildItems(commands, 0, 0, 2, 1, 200);
  QPointer<QWidget> own = bar.Items()[0].data();
  // This child lives on the stack and was not made by the bar. A rebuild may only detach it;
  // deleting it would destroy an object the bar does not own.
  QWidget foreign(&bar);
  bar.BuildItems(commands, 0, 0, 2, 1, 200);
  // The old item loses its parent at once but is destroyed later, when its deferred delete event
  // arrives. That lets a rebuild start from a handler of the item itself.
  EXPECT_EQ(own->parentWidget(), nullptr);
  // No event loop runs here, so the pending deletions are delivered by hand. The QPointer then
  // turns null and proves that the item was destroyed.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(own.isNull());
  EXPECT_EQ(foreign.parentWidget(), nullptr);
}

TEST_F(CommandBarTest, ItemStatesFollowTheCommandLayerExceptWhileCustomizing) {
  test::TFakeEnabling enabling;
  enabling.Disabled = {3860};
  // Created before the bar, because BuildItems already asks for the item states. The first four
  // places take the handlers, the enabling, the hot keys and the windows; a test fills in those it
  // needs.
  CreateCommandManager({nullptr, &enabling, nullptr, nullptr, {}, {}, {}});
  TCommandBar bar;
  const std::vector<int32_t> commands{3840, 3860, 1260};
  bar.BuildItems(commands, 0, 0, 2, 1, 400);
  EXPECT_TRUE(Button(bar, 0)->isEnabled());
  EXPECT_FALSE(Button(bar, 1)->isEnabled());
  // Changing the set does not reach the buttons by itself; they follow at the next
  // UpdateItemStates. Command 1260 is a split button, so items 2 and 3 are its main and arrow
  // halves.
  enabling.Disabled = {1260};
  bar.UpdateItemStates();
  EXPECT_TRUE(Button(bar, 1)->isEnabled());
  EXPECT_FALSE(Button(bar, 2)->isEnabled());
  EXPECT_TRUE(Button(bar, 3)->isEnabled()) << "the favorites menu opens while Add to Favorites is disabled";
  enabling.Disabled = {3840, 3860, 1260};
  Host.Customizing = true;
  bar.UpdateItemStates();
  for (size_t i = 0; i < bar.Items().size(); ++i) EXPECT_TRUE(Button(bar, i)->isEnabled()) << i;
}

// Prepares toolbar 4 as the one being customized, with five plain buttons in a single row wide
// enough for all. The host holds the same list under the same number, and the tests read the
// outcome of a drop from Host.Lists[4].
class CommandBarDragTest : public CommandBarTest {
protected:
  void SetUp() override {
    CommandBarTest::SetUp();
    Host.Customizing = true;
    Host.Selected = 4;
    Host.Lists[4] = Commands;
    Bar.Tag = 4;
    Bar.Customizable = true;
    Bar.CanOverflow = true;
    Bar.SetPopupBar(&Popup);
    Bar.BuildItems(Commands, 0, 0, 4, 1, 1000);
  }
  // Uses the item's index as its list index too. This holds only because Commands has neither
  // split buttons nor empty slots, so items and entries run in step.
  TBarDragSource Source(size_t item) {
    return {&Bar, Bar.Items()[item].data(), Commands[item], int32_t(item)};
  }
  // Left part of an item: insert before it.
  QPoint Before(size_t item) { return Bar.Items()[item]->geometry().topLeft() + QPoint(2, 10); }

  std::vector<int32_t> Commands{10, 11, 12, 13, 14};
  TCommandBar Bar;
  TCommandBar Popup;
};

TEST_F(CommandBarDragTest, DroppingAtItsOwnPlaceIsRefusedAndTwoOnMovesOneRight) {
  EXPECT_FALSE(Bar.AcceptsDrop(Source(2), Before(2)));
  EXPECT_FALSE(Bar.AcceptsDrop(Source(2), Before(3)));
  // The drop point names entry 4 as counted before the move. Once 12 has been taken out, it lands
  // between 13 and 14, one place to the right of where it was.
  ASSERT_TRUE(Bar.AcceptsDrop(Source(2), Before(4)));
  ASSERT_TRUE(Bar.DropItem(Source(2), Before(4)));
  EXPECT_EQ(Host.Lists[4], (std::vector<int32_t>{10, 11, 13, 12, 14}));
  // A move keeps the number of commands. Compare the insertion from the available list, where
  // Grown is true.
  EXPECT_FALSE(Host.Grown);
}

TEST_F(CommandBarDragTest, OnlyTheSelectedToolbarAcceptsDrops) {
  Host.Selected = 5;
  EXPECT_FALSE(Bar.AcceptsDrop(Source(2), Before(0)));
  // The two conditions are broken one at a time: first another toolbar is selected, then the right
  // one is selected but customizing is off.
  Host.Selected = 4;
  Host.Customizing = false;
  EXPECT_FALSE(Bar.AcceptsDrop(Source(2), Before(0)));
}

TEST_F(CommandBarDragTest, CommandsFromTheAvailableListAreInserted) {
  TCommandBar available;
  // Names the bar the item comes from as the list of available commands. That makes the drop an
  // insertion, and the source index 0 is not taken for an entry of toolbar 4.
  Host.Available = &available;
  const std::vector<int32_t> offered{99};
  available.BuildItems(offered, 0, BuildFlag::ListMode, -1, MaxRows, 300);
  const TBarDragSource source{&available, available.Items()[0].data(), 99, 0};
  ASSERT_TRUE(Bar.AcceptsDrop(source, Before(1)));
  ASSERT_TRUE(Bar.DropItem(source, Before(1)));
  EXPECT_EQ(Host.Lists[4], (std::vector<int32_t>{10, 99, 11, 12, 13, 14}));
  EXPECT_TRUE(Host.Grown);
  // Released anywhere else, an item of the list is never removed from anything.
  TCommandBar::EndItemDrag(source, false, QPoint(-5000, -5000));
  // Still the single change stored by the drop above.
  EXPECT_EQ(Host.Stored.size(), 1u);
}

TEST_F(CommandBarDragTest, DraggedOffTheToolbarRemovesTheCommandButOverItsPopupKeepsIt) {
  Bar.show();
  Popup.show();
  // EndItemDrag gets the source, whether some target took the drop, and the release point. Three
  // releases follow: over the popup, taken elsewhere, and neither of the two. Only the last may
  // remove command 11.
  TCommandBar::EndItemDrag(Source(1), false, Popup.mapToGlobal(QPoint(2, 2)));
  EXPECT_TRUE(Host.Stored.empty());
  TCommandBar::EndItemDrag(Source(1), true, QPoint(-5000, -5000));
  EXPECT_TRUE(Host.Stored.empty()) << "a drop somewhere took it";
  TCommandBar::EndItemDrag(Source(1), false, QPoint(-5000, -5000));
  EXPECT_EQ(Host.Lists[4], (std::vector<int32_t>{10, 12, 13, 14}));
}

TEST_F(CommandBarDragTest, ChangingAToolbarWithoutSettingsFailsLoudly) {
  // The bar was built in SetUp with a host, so only the drop meets the missing one. It must throw,
  // since a change that cannot be stored would otherwise be lost silently.
  InstallCommandBarServices(&Images, nullptr);
  EXPECT_THROW(Bar.DropItem(Source(2), Before(4)), TNotAvailable);
}

// Drops the alpha byte, so expected colours made with qRgb, which sets it to opaque, need the same
// mask before they can be compared.
QRgb Pixel(const QImage& image, int32_t x, int32_t y) { return image.pixel(x, y) & 0xFFFFFF; }

TEST_F(CommandBarTest, SelectedToolbarShowsItsMarksInsideTheBorderLines) {
  Images.BarColors.Edge = QColor(100, 100, 100);
  Images.BarColors.BarBackground = QColor(239, 239, 239);
  const QRgb edge = qRgb(100, 100, 100) & 0xFFFFFF, back = qRgb(239, 239, 239) & 0xFFFFFF;
  const QRgb blue = 0x0000FF, red = 0xFF0000;
  TCommandBar bar;
  bar.Tag = 3;
  bar.Customizable = true;
  bar.Edges = BarEdge::Left | BarEdge::Right | BarEdge::Top | BarEdge::Bottom;
  // Columns run from 0 to 99 and rows from 0 to 40, so row 40 is the bottom border line. The bar
  // is never shown; RenderBackground paints into an image.
  bar.resize(100, 41);
  QImage image = bar.RenderBackground();
  EXPECT_EQ(Pixel(image, 0, 20), edge);
  EXPECT_EQ(Pixel(image, 50, 0), edge);
  EXPECT_EQ(Pixel(image, 50, 40), edge);
  EXPECT_EQ(Pixel(image, 1, 20), back);

  // From here only the host changes, not the bar: the background asks the host for the selection
  // and the band's position at each rendering.
  Host.Customizing = true;
  Host.Selected = 3;
  image = bar.RenderBackground();
  EXPECT_EQ(Pixel(image, 0, 20), edge);
  EXPECT_EQ(Pixel(image, 2, 20), blue) << "left mark";
  EXPECT_EQ(Pixel(image, 98, 20), red) << "right mark, the resizable edge";
  EXPECT_EQ(Pixel(image, 50, 1), blue);
  EXPECT_EQ(Pixel(image, 50, 38), blue) << "two rows above the bottom line";
  // The marks form a frame only, so the middle keeps the background colour.
  EXPECT_EQ(Pixel(image, 50, 20), back);

  Host.Position = BandPosition::Left;
  image = bar.RenderBackground();
  EXPECT_EQ(Pixel(image, 50, 2), blue);
  EXPECT_EQ(Pixel(image, 50, 39), red) << "the row-resize handle";
  EXPECT_EQ(Pixel(image, 2, 20), blue);
  EXPECT_EQ(Pixel(image, 98, 20), red) << "outer side of a left band";
  EXPECT_EQ(Pixel(image, 50, 20), back);
}

TEST_F(CommandBarTest, ContextToolbarsCarryAStripOnTheBandSide) {
  TCommandBar bar;
  bar.ContextStrip = true;
  bar.resize(100, 41);
  const QRgb strip = qRgb(255, 128, 144) & 0xFFFFFF;
  EXPECT_EQ(Pixel(bar.RenderBackground(), 50, 2), strip);
  Host.Position = BandPosition::Right;
  EXPECT_EQ(Pixel(bar.RenderBackground(), 98, 20), strip);
  // The strip has moved from the top to the right side, not been added there.
  EXPECT_NE(Pixel(bar.RenderBackground(), 50, 2), strip);
  Host.Customizing = true;
  EXPECT_NE(Pixel(bar.RenderBackground(), 98, 20), strip) << "no strip while customizing";
}

TEST_F(CommandBarTest, ButtonsShowTheirImageFilteredByState) {
  TCommandBar bar;
  const std::vector<int32_t> commands{3840};
  bar.BuildItems(commands, 0, 0, 2, 1, 200);
  TCommandBarButton* button = Button(bar, 0);
  Images.BarColors.IconBrightness = 4;
  button->setEnabled(true);
  EXPECT_EQ(button->Render().pixel(16, 16), qRgb(40, 90, 200));
  button->setEnabled(false);
  // Only equal red, green and blue are required, so the exact shade of a disabled image is left
  // open.
  const QRgb grey = button->Render().pixel(16, 16);
  EXPECT_EQ(qRed(grey), qGreen(grey));
  EXPECT_EQ(qGreen(grey), qBlue(grey));
  // The button is still disabled here; only its drawing changes.
  Host.Started = false;
  EXPECT_EQ(button->Render().pixel(16, 16), qRgb(40, 90, 200)) << "drawn enabled while the program starts";
}

// Not a check: a picture of a bar in the build tree for a person to look at.
TEST_F(CommandBarTest, ScreenshotOfABar) {
  Images.BarColors.BarBackground = QColor(239, 239, 239);
  Images.BarColors.BackgroundColor = QColor(192, 192, 192);
  Images.BarColors.BarDarkness = 1.0f - 576.0f / 765.0f;
  Images.BarColors.Edge = QColor(160, 160, 160);
  test::TFakeEnabling enabling;
  enabling.Disabled = {3860};
  CreateCommandManager({nullptr, &enabling, nullptr, nullptr, {}, {}, {}});
  TCommandBar bar;
  bar.Edges = BarEdge::Left | BarEdge::Right | BarEdge::Top | BarEdge::Bottom;
  // Besides buttons, separators and a combo box, the list holds an empty slot (-1) and a row break
  // (-2), so the picture shows those gaps as well.
  const std::vector<int32_t> commands{3840, 3860, 150100, 100, 209150, 150100, 3840, -1, 3860, -2, 3860, 3840};
  bar.BuildItems(commands, 0, 0, 2, MaxRows, 420);
  Button(bar, 2)->State = 1;
  bar.show();
  // Lets the shown bar handle its pending events before it is grabbed.
  QApplication::processEvents();
  const QString path = QCoreApplication::applicationDirPath() + "/CommandBar.png";
  EXPECT_TRUE(bar.grab().save(path));
}


// Delivers the event straight to the widget and returns once it is handled, so it also works on
// bars that were never shown. The last argument is the set of buttons held after the event: the
// left one for a press or a move, none for a release.
void SendMouse(QWidget& widget, QEvent::Type type, QPoint point, Qt::MouseButton button, Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(point), widget.mapToGlobal(QPointF(point)), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(&widget, &event);
}

TEST_F(CommandBarTest, DraggingTheRedHandleOfASideBandBarSetsItsRows) {
  Host.Customizing = true;
  Host.Selected = 6;
  Host.Position = BandPosition::Left;
  const struct {
    int32_t releaseY;
    int32_t rows;
  } cases[] = {{91, 2}, {5, 1}, {150, 4}};  // 2.4 rows, 0 rows, 4.05 rows
  for (const auto& c : cases) {
    TCommandBar bar;
    bar.Tag = 6;
    bar.Customizable = true;
    const std::vector<int32_t> commands{10, 11, 12};
    bar.BuildItems(commands, 0, 0, 6, 3, 60);
    ASSERT_EQ(bar.height(), 114);
    // The bar is 114 high, so y 112 lies on the handle along its lower edge. The release point
    // decides the rows: 91 gives (91 - 4) / 36, about 2.4, and so 2. The result never goes below
    // one row.
    SendMouse(bar, QEvent::MouseButtonPress, {30, 112}, Qt::LeftButton, Qt::LeftButton);
    SendMouse(bar, QEvent::MouseMove, {30, c.releaseY}, Qt::NoButton, Qt::LeftButton);
    SendMouse(bar, QEvent::MouseButtonRelease, {30, c.releaseY}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(Host.RowsSet, std::make_pair(6, c.rows)) << c.releaseY;
  }
  // Outside the handle, or on a bar that is not being customized, a press resizes nothing.
  Host.RowsSet = {-1, -1};
  TCommandBar other;
  // The press is at the same point as before, but toolbar 6 is the selected one. The pair of -1
  // stored above would be overwritten by a call to the host.
  other.Tag = 7;
  other.Customizable = true;
  const std::vector<int32_t> commands{10};
  other.BuildItems(commands, 0, 0, 7, 3, 60);
  SendMouse(other, QEvent::MouseButtonPress, {30, 112}, Qt::LeftButton, Qt::LeftButton);
  SendMouse(other, QEvent::MouseButtonRelease, {30, 40}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(Host.RowsSet, std::make_pair(-1, -1));
}


// Joins the recorded calls into one string, so an empty result means that the host was not called,
// and an unwanted second call makes the comparison fail as well.
std::string EdgeCalls(const TFakeBarHost& host) {
  std::string text;
  for (const auto& call : host.Edges) text += call.What + " " + std::to_string(call.Toolbar) + " " + std::to_string(call.Size) + ";";
  return text;
}

// A band bar of one row for the toolbar, as the customization sees it.
void BuildCustomizable(TCommandBar& bar, int32_t toolbar, const std::vector<int32_t>& commands, int32_t width) {
  // The toolbar's number goes in twice, as the bar's Tag and as an argument of BuildItems.
  bar.Tag = toolbar;
  bar.Customizable = true;
  bar.BuildItems(commands, 0, 0, toolbar, 1, width);
}

// Presses the left button at the point, moves by dx and releases there.
void DragBy(QWidget& widget, QPoint from, int32_t dx) {
  const QPoint to = from + QPoint(dx, 0);
  SendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  SendMouse(widget, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
  SendMouse(widget, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

TEST_F(CommandBarTest, DraggingTheRedEdgeOfTheCustomizedToolbarStoresItsWidth) {
  Host.Customizing = true;
  Host.MinWidth = 60;
  // Each bar starts 200 wide, and what counts is the distance moved, not the point pressed: 198
  // moved by 50 gives 250. At the near edge the sign turns, so -30 gives 230. The host's least
  // width lifts 200 - 190 = 10 to 60, and at a side 700 is cut to 400.
  const struct {
    const char* name;
    int32_t toolbar, selected, position;
    bool nearEdge, popup;
    int32_t pressX, moveBy;
    const char* expected;
  } cases[] = {
      {"wider", 4, 4, BandPosition::Top, false, false, 198, 50, "bar 4 250;"},
      {"down to the least width", 4, 4, BandPosition::Top, false, false, 199, -190, "bar 4 60;"},
      {"near edge grows leftwards", 29, 29, BandPosition::Top, true, false, 1, -30, "bar 29 230;"},
      {"the popup bar continues the edge", 4, 4, BandPosition::Top, false, true, 198, 20, "bar 4 220;"},
      {"inside the bar", 4, 4, BandPosition::Top, false, false, 100, 50, ""},
      {"the near edge is not the far one", 4, 4, BandPosition::Top, false, false, 1, -30, ""},
      {"a toolbar not being customized", 4, 5, BandPosition::Top, false, false, 198, 50, ""},
      {"the Help toolbar ends the band", 28, 28, BandPosition::Top, false, false, 198, 50, ""},
      {"at a side the edge sizes the band", 4, 4, BandPosition::Left, false, false, 198, 50, "bar 4 250;"},
      {"a band at a side takes at most its share", 4, 4, BandPosition::Left, false, false, 198, 500, "bar 4 400;"},
      {"docked right the band grows leftwards", 4, 4, BandPosition::Right, true, false, 1, -30, "bar 4 230;"},
      {"the Help toolbar sizes a band at a side", 28, 28, BandPosition::Left, false, false, 198, 50, "bar 28 250;"},
      {"at a side the popup does not continue the edge", 4, 4, BandPosition::Left, false, true, 198, 50, ""},
      // At a side the edge runs down the whole band: beside any bar it sizes the band for the
      // toolbar being customized.
      {"at a side beside another bar", 5, 4, BandPosition::Left, false, false, 198, 50, "bar 4 250;"},
      {"docked right beside another bar", 28, 4, BandPosition::Right, true, false, 1, -30, "bar 4 230;"},
      {"at a side with no toolbar being customized", 5, -1, BandPosition::Left, false, false, 198, 50, ""},
  };
  for (const auto& c : cases) {
    Host.Edges.clear();
    Host.Selected = c.selected;
    Host.Position = c.position;
    TCommandBar bar;
    // Both flags are set before the build, so the bar has its role when its items are made.
    bar.IsPopupBar = c.popup;
    bar.SizedAtNearEdge = c.nearEdge;
    BuildCustomizable(bar, c.toolbar, {10, 11}, 200);
    ASSERT_EQ(bar.width(), 200);
    DragBy(bar, {c.pressX, 20}, c.moveBy);
    EXPECT_EQ(EdgeCalls(Host), c.expected) << c.name;
  }
  // A double click on the edge gives the toolbar its built-in width back.
  Host.Edges.clear();
  Host.Selected = 4;
  Host.Position = BandPosition::Top;
  TCommandBar bar;
  BuildCustomizable(bar, 4, {10}, 200);
  SendMouse(bar, QEvent::MouseButtonDblClick, {199, 20}, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(EdgeCalls(Host), "bar reset 4 0;");
  // At a side a double click beside another bar gives the band its built-in width back.
  Host.Edges.clear();
  Host.Position = BandPosition::Left;
  TCommandBar other;
  BuildCustomizable(other, 6, {10}, 200);
  SendMouse(other, QEvent::MouseButtonDblClick, {199, 20}, Qt::LeftButton, Qt::LeftButton);
  // The double click hits bar 6, yet the call names toolbar 4, the selected one.
  EXPECT_EQ(EdgeCalls(Host), "bar reset 4 0;");
}

TEST_F(CommandBarTest, DraggingTheRightEdgeOfAComboBoxOnTheCustomizedToolbarStoresItsWidth) {
  Host.Customizing = true;
  Host.Position = BandPosition::Top;
  // Taken from the current style, because the width of a scroll bar differs between styles and
  // platforms.
  const int32_t least = 2 * QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const struct {
    const char* name;
    int32_t selected, pressX, moveBy;
    std::string expected;
  } cases[] = {
      {"wider", 4, 78, 20, "combo 206100 4 100;"},
      {"down to twice a scroll bar", 4, 79, -79, "combo 206100 4 " + std::to_string(least) + ";"},
      {"inside the box is the item, not the edge", 4, 40, 2, ""},
      {"a toolbar not being customized", 5, 78, 20, ""},
  };
  for (const auto& c : cases) {
    Host.Edges.clear();
    Host.Selected = c.selected;
    TCommandBar bar;
    BuildCustomizable(bar, 4, {206100}, 300);
    auto* combo = qobject_cast<TCommandBarComboBox*>(bar.Items().at(0).data());
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->width(), 80);
    // The events go to the combo box itself, in its own coordinates. It is 80 wide, so a press at
    // 78 moved by 20 gives 100, and one moved by -79 would leave 1 pixel and is raised to the
    // least width.
    DragBy(*combo, {c.pressX, 5}, c.moveBy);
    EXPECT_EQ(EdgeCalls(Host), c.expected) << c.name;
  }
  Host.Edges.clear();
  Host.Selected = 4;
  TCommandBar bar;
  BuildCustomizable(bar, 4, {206100}, 300);
  SendMouse(*bar.Items().at(0), QEvent::MouseButtonDblClick, {79, 5}, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(EdgeCalls(Host), "combo reset 206100 4 0;");
}

TEST_F(CommandBarTest, UndoHintNamesTheOperationItWouldUndo) {
  test::TDocBuilder builder;
  std::unique_ptr<TDoc> doc = builder.Build("Hello\n");
  auto operation = std::make_unique<TOperation>(*doc, okFontFormat);
  // An operation with a null step is enough to give the undo list an entry; the hint needs only
  // the operation's type, so no text has to change.
  operation->AddSubOperation(std::make_unique<TNullOperation>(*doc, 0));
  doc->UndoList().Commit(*doc, std::move(operation));
  test::TFakeEnabling enabling;
  test::TFakeHotKeys hotKeys;
  hotKeys.Keys[3840] = "Ctrl+Z";
  test::TFakeWindows windows;
  windows.Active = doc.get();
  CreateCommandManager({nullptr, &enabling, &hotKeys, &windows, {}, {}, {}});
  const std::vector<int32_t> commands{3840, 3860};
  // With extHints the button shows the bare command name, without it the name as GetCommandName
  // returns it, including the hot key. The operation to undo is appended in both cases, but not
  // while customizing.
  const struct {
    bool extHints, customizing;
    QString undo;
  } cases[] = {
      {true, false, "Undo font format"},
      {false, false, QString::fromStdString(CommandManager().GetCommandName(3840, true)) + " font format"},
      {true, true, "Undo"},
  };
  for (const auto& c : cases) {
    Host.Customizing = c.customizing;
    TCommandBar bar;
    bar.ExtHints = c.extHints;
    bar.BuildItems(commands, 0, 0, 2, 1, 400);
    EXPECT_EQ(Button(bar, 0)->toolTip(), c.undo) << c.extHints << c.customizing;
    EXPECT_EQ(Button(bar, 1)->toolTip(), c.extHints ? "Redo" : QString::fromStdString(CommandManager().GetCommandName(3860, true)))
        << "nothing to redo";
  }
  // Guards the second case above: if the name came without its hot key, both kinds of hint would
  // be equal and the cases could not tell them apart.
  EXPECT_NE(CommandManager().GetCommandName(3840, true), "Undo") << "the hot key shows without advanced tooltips";
  // Freed here and not left to TearDown, because the document that windows.Active points to is
  // released next. TearDown then finds no manager and skips it.
  FreeCommandManager();
  doc.reset();
}

}  // namespace
}  // namespace tessarin

namespace tessarin {
namespace {

void Click(QWidget& widget) {
  const QPoint centre(widget.width() / 2, widget.height() / 2);
  SendMouse(widget, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
  SendMouse(widget, QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
}

TEST_F(CommandBarTest, TheMainHalfRunsTheCommandAndTheArrowHalfOpensItsMenu) {
  test::TFakeHandlers handlers;
  test::TFakeEnabling enabling;
  CreateCommandManager({&handlers, &enabling, nullptr, nullptr, {}, {}, {}});
  QMenu menu;
  menu.addAction("Item");
  Host.Menu = &menu;
  TCommandBar bar;
  bar.Tag = 2;
  int32_t cancels = 0;
  // The callback counts how often the bar ends a hover. It is set before the build so that the
  // rebuild counts too.
  bar.OnCancelHover = [&](TCommandBar&) { ++cancels; };
  const std::vector<int32_t> commands{100};
  bar.BuildItems(commands, 0, 0, 2, 1, 400);
  bar.show();
  Click(*Button(bar, 0));
  ASSERT_EQ(handlers.Ran.size(), 1u);
  EXPECT_EQ(handlers.Ran[0].Id, 100);
  EXPECT_FALSE(menu.isVisible());
  EXPECT_GE(cancels, 2) << "the rebuild and the press end the hover";

  // Item 1 is the arrow half of the same command. The click returns with the menu open, so the
  // menu does not block the test while it is shown.
  Click(*Button(bar, 1));
  EXPECT_EQ(handlers.Ran.size(), 1u) << "the arrow half runs nothing";
  EXPECT_TRUE(menu.isVisible());
  // The menu opens with its top left corner at the lower left corner of the arrow half.
  EXPECT_EQ(menu.pos(), Button(bar, 1)->mapToGlobal(QPoint(0, Button(bar, 1)->height())));
  menu.hide();
}

}  // namespace
}  // namespace tessarin

namespace tessarin {
namespace {

TEST_F(CommandBarTest, CheckedCommandsShowCheckedButtonsButNotWhileCustomizing) {
  test::TFakeEnabling enabling;
  test::TFakeWindows windows;
  // The tool is set before the build, so the states are right without a call to UpdateItemStates.
  // Item 0 is command 700, and items 1 and 2 are the two halves of 702.
  windows.Tool = MouseTool::FormatBrush;
  CreateCommandManager({nullptr, &enabling, nullptr, &windows, {}, {}, {}});
  TCommandBar bar;
  const std::vector<int32_t> commands{700, 702};
  bar.BuildItems(commands, 0, 0, 2, 1, 400);
  EXPECT_EQ(Button(bar, 0)->State, 0);
  EXPECT_EQ(Button(bar, 1)->State, 1) << "the Format Brush tool is on";
  EXPECT_EQ(Button(bar, 2)->State, 0) << "its arrow half keeps its own state";
  Host.Customizing = true;
  bar.UpdateItemStates();
  // The tool is still on; customizing alone clears the checked state.
  EXPECT_EQ(Button(bar, 1)->State, 0);
}

}  // namespace
}  // namespace tessarin

namespace tessarin {
namespace {

TEST_F(CommandBarTest, HighlightButtonShowsTheBrushColourOrADitherWhenMixed) {
  test::TFakeEnabling enabling;
  test::TFakeWindows windows;
  windows.Tool = MouseTool::FormatBrush;
  // An undefined highlight stands for a mixed one, which the button shows as a pattern of two
  // colours instead of a single one. The pixels at 6 and 8 in the same row check both colours.
  windows.Brush.CharFormat[CharValue::Highlight] = UndefValue;
  CreateCommandManager({nullptr, &enabling, nullptr, &windows, {}, {}, {}});
  TCommandBar bar;
  const std::vector<int32_t> commands{704};
  bar.BuildItems(commands, 0, 0, 2, 1, 400);
  QImage image = Button(bar, 0)->Render();
  EXPECT_EQ(image.pixel(6, 22), qRgb(200, 223, 247));
  EXPECT_EQ(image.pixel(8, 22), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(5, 21), qRgb(226, 226, 226));
  EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0)) << "Format Brush marks";
  windows.Brush.CharFormat[CharValue::Highlight] = 0x00FF00;
  // Rendering reads the brush again, so the new colour appears without a rebuild or a state
  // update.
  image = Button(bar, 0)->Render();
  EXPECT_EQ(image.pixel(10, 23), qRgb(0, 255, 0));
  EXPECT_EQ(Button(bar, 1)->Render().pixel(6, 22), Button(bar, 1)->Render().pixel(7, 22)) << "no stripe on the arrow";
}

// While an item is dragged the cursor tells what letting go does: the drop is taken, the
// command leaves its toolbar, or nothing happens (over the bars it came from, or for a command
// from the available list).
TEST(CommandBarDragCursorTest, TheCursorTellsWhatLettingGoDoes) {
  // An accepted drop wins whatever the other two flags say. Without one, only a command that came
  // from a toolbar and is away from its bars gives Remove.
  const struct {
    bool accepted, fromList, overSource;
    TBarDragCursor cursor;
  } cases[] = {
      {true, false, false, TBarDragCursor::Accepted}, {true, true, true, TBarDragCursor::Accepted},
      {false, false, false, TBarDragCursor::Remove},  {false, false, true, TBarDragCursor::Refused},
      {false, true, false, TBarDragCursor::Refused},  {false, true, true, TBarDragCursor::Refused},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BarDragCursor(c.accepted, c.fromList, c.overSource), c.cursor)
        << c.accepted << c.fromList << c.overSource;
  // Three pictures that differ, each with the arrow's tip at the hot spot.
  const QImage accepted = BarDragCursorPixmap(TBarDragCursor::Accepted).toImage();
  const QImage remove = BarDragCursorPixmap(TBarDragCursor::Remove).toImage();
  const QImage refused = BarDragCursorPixmap(TBarDragCursor::Refused).toImage();
  EXPECT_NE(accepted, remove);
  EXPECT_NE(remove, refused);
  EXPECT_NE(accepted, refused);
  for (const QImage* image : {&accepted, &remove, &refused}) EXPECT_GT(qAlpha(image->pixel(0, 1)), 0);
}

}  // namespace
}  // namespace tessarin
