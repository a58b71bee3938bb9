// The command band of the main window as the program's start-up makes it, docked at the top or at
// the left or right of the document area.
#include "ui/mainwindow/MainForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>

#include <filesystem>

#include "app/MainWindowFixture.h"
#include "document/layout/Caret.h"
#include "document/model/TDoc.h"
#include "foundation/Resources.h"
#include "foundation/TOptions.h"
#include "support/TestPaths.h"
#include "ui/commands/TCommandManager.h"
#include "ui/mainwindow/UiRefresh.h"
#include "ui/mainwindow/UiRefreshBand.h"
#include "ui/toolbars/BarMetrics.h"
#include "ui/toolbars/BandPosition.h"
#include "ui/toolbars/CommandBar.h"
#include "ui/toolbars/CommandBarBand.h"
#include "ui/toolbars/CommandBarServices.h"
#include "ui/toolbars/ToolbarLayouts.h"
#include "ui/toolbars/ToolbarManager.h"

namespace tessarin {
namespace {

QRect InWindow(const QWidget& widget, const QWidget& window) {
  return QRect(widget.mapTo(&window, QPoint(0, 0)), widget.size());
}

// One red pixel as PNG, for a picture that the document scales up.
constexpr const char* RedPixelPngHex =
    "89504e470d0a1a0a0000000d494844520000000100000001010300000025db56ca00000003504c5445ff000019e209370000000a4944"
    "415408d76360000000020001e221bc330000000049454e44ae426082";

// The context toolbars (10-27) the band shows or has standing on it.
std::string ContextBarsOnBand(const TCommandBarBand& band) {
  std::string shown;
  for (int32_t i = 10; i <= 27; ++i)
    if ((band.ShownSet >> i & 1u) != 0 || (band.Bar(i) && band.Bar(i)->isVisibleTo(&band))) shown += std::to_string(i) + " ";
  return shown;
}

class MainFormBandTest : public test::TMainWindowTest {
protected:
  void SetUp() override {
    MakeMainWindow();
    UseCompiledAndTextResources();
    Options().View.Toolbars = 1;
    Options().View.ToolbarStyle = 0;
    Parts->CreateToolbarManager();
  }
  void TearDown() override {
    Parts->FreeDocDispatcher();
    Parts->FreeMainWindow();
    Parts->FreeToolbarManager();
    TMainWindowTest::TearDown();
  }
  // The band as start-up makes it, in a shown window.
  TCommandBarBand& StartBand() {
    Parts->LoadToolbarImages();
    Form->show();
    Form->resize(1200, 800);
    QApplication::processEvents();
    auto* band = qobject_cast<TCommandBarBand*>(Form->CommandBand());
    EXPECT_NE(band, nullptr);
    return *band;
  }
  TToolbarSettings& Layout() { return dynamic_cast<TToolbarManager&>(*CommandBarHost()).CurrentSettings(); }

  // Where the band stands against the document area, and how its shown bars lie in it.
  void ExpectDocked(TCommandBarBand& band, int32_t dock, const char* name) {
    const QRect b = InWindow(band, *Form);
    const QRect area = InWindow(*Form->DocArea(), *Form);
    const TCommandBarMetrics& m = CommandBarMetrics();
    ASSERT_TRUE(band.isVisible()) << name;
    int32_t shown = 0;
    int32_t along = -1;
    for (int32_t i = 0; i < ToolbarCount; ++i) {
      const TCommandBar* bar = band.Bar(i);
      if (!bar || !bar->isVisible()) continue;
      ++shown;
      if (dock == BandPosition::Top) {
        EXPECT_EQ(bar->height(), Layout().CommandRows * (m.ButtonWidth + m.ButtonSpacing) + m.ButtonSpacing + 2)
            << name << " bar " << i;
        EXPECT_GT(bar->x(), along) << name << " bar " << i << ": side by side";
        along = bar->x();
      } else {
        EXPECT_EQ(bar->x(), 0) << name << " bar " << i;
        EXPECT_EQ(bar->width(), band.width()) << name << " bar " << i;
        EXPECT_EQ(bar->height(),
                  GetToolbarRowCount(Layout(), i) * (m.ButtonWidth + m.ButtonSpacing) + m.ButtonSpacing + 2)
            << name << " bar " << i;
        EXPECT_GT(bar->y(), along) << name << " bar " << i << ": one under the other";
        along = bar->y();
      }
    }
    EXPECT_GT(shown, 1) << name;
    switch (dock) {
      case BandPosition::Top:
        EXPECT_LE(b.bottom(), area.top()) << name;
        EXPECT_EQ(b.width(), Form->centralWidget()->width()) << name;
        break;
      case BandPosition::Left:
        EXPECT_EQ(b.left(), 0) << name;
        EXPECT_LE(b.right(), area.left()) << name;
        EXPECT_EQ(b.width(), GetToolBandWidth(Layout())) << name;
        EXPECT_EQ(b.height(), area.height()) << name;
        break;
      default:
        EXPECT_EQ(b.right(), Form->centralWidget()->width() - 1) << name;
        EXPECT_GE(b.left(), area.right()) << name;
        EXPECT_EQ(b.width(), GetToolBandWidth(Layout())) << name;
        EXPECT_EQ(b.height(), area.height()) << name;
        break;
    }
  }
};

TEST_F(MainFormBandTest, TheToolbarPositionCommandsDockTheBandAtEachEdgeAndBack) {
  TCommandBarBand& band = StartBand();
  ExpectDocked(band, BandPosition::Top, "at start");
  const struct {
    int32_t command, dock;
    const char* name;
  } cases[] = {
      {6076, BandPosition::Left, "left"},
      {6077, BandPosition::Right, "right"},
      {6076, BandPosition::Left, "left again"},
      {6075, BandPosition::Top, "back at the top"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(CommandManager().IsEnabled(c.command)) << c.name;
    CommandManager().Execute(c.command);
    QApplication::processEvents();
    EXPECT_EQ(Options().View.ToolbarAlign, c.dock) << c.name;
    EXPECT_EQ(CommandManager().GetCheckState(c.command), 0) << c.name << ": its menu item is ticked";
    ExpectDocked(band, c.dock, c.name);
  }
}

// A panel at the same side, such as the Control Board, stands inside the band, nearer the
// documents; a band stored at a side is docked there from the start.
TEST_F(MainFormBandTest, ABandStoredAtASideStartsThereOutsideASidePanel) {
  Options().View.ToolbarAlign = BandPosition::Right;
  TCommandBarBand& band = StartBand();
  ExpectDocked(band, BandPosition::Right, "stored right");
  QWidget panel;
  panel.setFixedWidth(80);
  Form->PlaceSidePanel(&panel, 4);
  panel.show();
  QApplication::processEvents();
  EXPECT_LE(InWindow(panel, *Form).right(), InWindow(band, *Form).left());
  EXPECT_GE(InWindow(panel, *Form).left(), InWindow(*Form->DocArea(), *Form).right());
  Form->PlaceSidePanel(nullptr, 4);
}

// The context toolbars (the Table toolbar here) stand on the band only while their context
// applies at the caret, whether the band is at the top or at a side.
TEST_F(MainFormBandTest, AContextToolbarShowsOnlyWhileItsContextApplies) {
  constexpr int32_t TableToolbar = 19;
  TCommandBarBand& band = StartBand();
  TDoc& doc = Open(Document("table.rtf", "Before\\par\\trowd\\cellx3000\\cellx6000\\intbl A\\cell B\\cell\\row\\pard After"));
  ASSERT_GT(doc.ParCount(), 2);
  const auto contextBarsShown = [&band] { return ContextBarsOnBand(band); };
  for (const int32_t dock : {BandPosition::Top, BandPosition::Left, BandPosition::Right}) {
    CommandManager().Execute(6075 + dock);
    doc.SetCaretAt(0, 0, CaretFlag::CollapseSelection, 0);
    RefreshUiNow();
    QApplication::processEvents();
    EXPECT_EQ(contextBarsShown(), "") << "dock " << dock << ": no context at the first paragraph";
    EXPECT_TRUE(band.Bar(0)->isVisible()) << "dock " << dock;
    doc.SetCaretAt(1, 0, CaretFlag::CollapseSelection, 0);
    RefreshUiNow();
    QApplication::processEvents();
    EXPECT_EQ(contextBarsShown(), std::to_string(TableToolbar) + " ") << "dock " << dock << ": in the table";
    EXPECT_TRUE(band.Bar(TableToolbar)->isVisible()) << "dock " << dock << ": brought into view";
  }
}

// The Picture toolbar stands on the band while the selection holds a picture, unless the
// document's picture-format mark is set; the caret beside the picture is no such context.
TEST_F(MainFormBandTest, ThePictureToolbarShowsWhileAPictureIsSelectedAndTheMarkIsClear) {
  constexpr int32_t PictureToolbar = 20;
  TCommandBarBand& band = StartBand();
  TDoc& doc = Open(Document("picture.rtf", std::string("Before {\\pict\\pngblip\\picw1\\pich1\\picwgoal600\\pichgoal600 ") +
                                               RedPixelPngHex + "} after"));
  const struct {
    const char* name;
    int32_t from, to;
    bool mark;
    std::string shown;
  } cases[] = {
      {"the picture selected", 7, 8, false, "20 "},
      {"the picture inside a wider selection", 2, 11, false, "20 "},
      {"the caret just before the picture", 7, 7, false, ""},
      {"text selected beside it", 0, 6, false, ""},
      {"the picture selected with the mark set", 7, 8, true, ""},
  };
  for (const auto& c : cases) {
    SetPictureFormatMark(doc, c.mark);
    doc.SetCaretAt(0, c.from, CaretFlag::CollapseSelection, 0);
    if (c.to != c.from) doc.Selection().SetRange(0, c.from, 0, c.to);
    RefreshUiNow();
    QApplication::processEvents();
    EXPECT_EQ(ContextBarsOnBand(band), c.shown) << c.name;
    EXPECT_EQ(band.Bar(PictureToolbar)->isVisible(), !c.shown.empty()) << c.name;
  }
  SetPictureFormatMark(doc, false);
}

// A band that is made, or rebuilt after a toolbar change, gives each bar its final visibility at
// once: no context toolbar stands on it until the refresh takes it away again.
TEST_F(MainFormBandTest, NoContextToolbarStandsOnANewOrRebuiltBandOutsideItsContext) {
  Parts->LoadToolbarImages();
  auto* band = qobject_cast<TCommandBarBand*>(Form->CommandBand());
  ASSERT_NE(band, nullptr);
  EXPECT_EQ(ContextBarsOnBand(*band), "") << "as made";
  EXPECT_TRUE((band->ShownSet & 1u) != 0) << "the File toolbar is switched on";
  CommandManager().Execute(6075);  // the band stays at the top, its bars are made again
  EXPECT_EQ(ContextBarsOnBand(*band), "") << "rebuilt";
  Form->show();
  QApplication::processEvents();
  EXPECT_EQ(ContextBarsOnBand(*band), "") << "shown";
}

}  // namespace
}  // namespace tessarin
