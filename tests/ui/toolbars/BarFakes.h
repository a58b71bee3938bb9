// BarFakes.h — an image strip of flat colours, a toolbar host and a colour-choice context whose
// answers the tests set.
#pragma once
#include <QImage>
#include <QMenu>
#include <QPainter>

#include <map>
#include <vector>

#include <string>

#include "foundation/FormatRecords.h"
#include "foundation/UndefValue.h"
#include "ui/commands/CommandServices.h"
#include "ui/toolbars/ColorChoice.h"
#include "ui/toolbars/CommandBarServices.h"

namespace tessarin::test {

// The mouse tool, brush, selection and current format the colour and format drop-downs read;
// what they run is logged.
class TFakeColorChoice final : public IColorChoiceContext {
public:
  // The answers come from the public fields below, which a test sets before it calls the code
  // under test.
  int32_t MouseTool() override { return Tool; }
  // Hands out the fake's own brush, so what the code under test writes to it can be read from
  // Brush afterwards.
  TBrushFormat* BrushFormat() override { return &Brush; }
  bool HasSelection() override { return Selection; }
  int32_t CurrentUnderlineKind() override { return Underline; }
  void Execute(int32_t command) override { Log.push_back(std::to_string(command)); }
  // A command with a value is logged as "212500(255)", in decimal, and one without as "704". Both
  // share one log, so their order can be checked too.
  void ExecuteWithParam(int32_t command, int32_t value) override {
    Log.push_back(std::to_string(command) + "(" + std::to_string(value) + ")");
  }
  // The conditional picks which of the two fields is assigned. Nothing goes to Log, so tests check
  // these fields separately.
  void SetLastColor(bool highlight, int32_t color) override { (highlight ? LastHighlight : LastFont) = color; }
  void RepaintBars() override { ++Repaints; }
  void RefreshFormatBrush() override {}
  uint32_t PageBackgroundColor() override { return 0xF0F0F0; }
  uint32_t AutoTextColor() override { return 0x101010; }
  // Fixed answers: a colour passed to SetLastColor does not come back from here.
  int32_t LastColor(bool highlight) override { return highlight ? 0x00FFFF : 0x0000FF; }
  const TCharFormat* CurrentFormat() override { return &Current; }
  int32_t CellShading() override { return Shading; }

  int32_t Tool = MouseTool::Normal;
  TBrushFormat Brush;
  bool Selection = false;
  int32_t Underline = 0;
  std::vector<std::string> Log;
  // -1 means that no colour was set, which cannot be confused with black, 0.
  int32_t LastHighlight = -1, LastFont = -1, Repaints = 0;
  TCharFormat Current;
  int32_t Shading = UndefValue;
};

// A strip of flat images, one colour each, so that a painted button shows which image it took.
class TFakeBarImages final : public IBarImages {
public:
  // The strip is 96 by 24, four square cells side by side. QImage does not clear its pixels, but
  // the four rectangles cover the whole strip, and the painter ends with the constructor, before
  // anyone can read it.
  TFakeBarImages() : FStrip(24 * 4, 24, QImage::Format_RGB32) {
    const QRgb colors[] = {qRgb(255, 0, 255), qRgb(40, 90, 200), qRgb(0, 0, 0), qRgb(200, 40, 40)};
    QPainter painter(&FStrip);
    for (int32_t i = 0; i < 4; ++i) painter.fillRect(i * 24, 0, 24, 24, QColor(colors[i]));
  }
  int32_t ToolbarImageIndex(int32_t command) override {
    const auto it = Indexes.find(command);
    // -1 stands for a command without an image. Cell 0 is not used by the default Indexes, so
    // magenta on a button points to a wrong index.
    return it == Indexes.end() ? -1 : it->second;
  }
  const QImage& Strip() override { return FStrip; }
  const TBarImageColors& Colors() override { return BarColors; }

  std::map<int32_t, int32_t> Indexes{{3840, 1}, {151130, 2}, {150100, 2}, {3860, 3}};
  TBarImageColors BarColors;

private:
  QImage FStrip;
};

class TFakeBarHost final : public ICommandBarHost {
public:
  bool CustomizingToolbars() override { return Customizing; }
  int32_t SelectedToolbar() override { return Selected; }
  QWidget* AvailableBar() override { return Available; }
  int32_t BandPosition() override { return Position; }
  bool Banners() override { return BannersOn; }
  bool ClassicMode() override { return false; }
  bool StartupDone() override { return Started; }
  int32_t ComboBoxWidth(int32_t, int32_t) override { return 80; }
  int32_t BuiltInToolbarWidth(int32_t) override { return 150; }
  // Asking for an unknown toolbar adds an empty list to the map, and the caller gets a copy.
  std::vector<int32_t> ToolbarCommands(int32_t toolbar) override { return Lists[toolbar]; }
  // Stored gets an entry for each call, repeats included, while Lists and Grown show just the
  // latest one.
  void StoreToolbarCommands(int32_t toolbar, const std::vector<int32_t>& commands, bool grown) override {
    Lists[toolbar] = commands;
    Stored.push_back(toolbar);
    Grown = grown;
  }
  // The same menu answers for any command. The host does not delete it, so it remains the test's
  // to free, and it is null until set.
  QMenu* DropDownMenu(int32_t) override { return Menu; }
  // Keeps the last call only; {-1, -1} means none came. ResetBarRows leaves it unchanged.
  void SetBarRows(int32_t toolbar, int32_t rows) override { RowsSet = {toolbar, rows}; }
  void ResetBarRows(int32_t) override {}
  int32_t ToolbarMinWidth(int32_t) override { return MinWidth; }
  int32_t ToolBandMaxWidth() override { return BandMaxWidth; }
  void BarEdgeResized(int32_t toolbar, int32_t size) override { Edges.push_back({"bar", toolbar, size}); }
  void BarEdgeReset(int32_t toolbar) override { Edges.push_back({"bar reset", toolbar, 0}); }
  // Combo entries carry the command inside the text, as in "combo 206100", and resets have size 0.
  // Bars and combos share one list, so the order between them is kept.
  void ComboEdgeResized(int32_t toolbar, int32_t command, int32_t width) override {
    Edges.push_back({"combo " + std::to_string(command), toolbar, width});
  }
  void ComboEdgeReset(int32_t toolbar, int32_t command) override {
    Edges.push_back({"combo reset " + std::to_string(command), toolbar, 0});
  }

  bool Customizing = false;
  int32_t Selected = -1;
  QWidget* Available = nullptr;
  int32_t Position = 0;
  bool BannersOn = false;
  bool Started = true;
  std::map<int32_t, std::vector<int32_t>> Lists;
  std::vector<int32_t> Stored;
  bool Grown = false;
  std::pair<int32_t, int32_t> RowsSet{-1, -1};
  QMenu* Menu = nullptr;
  int32_t MinWidth = 60;
  int32_t BandMaxWidth = 400;
  struct TEdgeCall {
    std::string What;
    int32_t Toolbar = -1;
    int32_t Size = 0;
    // Lets a test compare the whole Edges list with an expected one.
    bool operator==(const TEdgeCall&) const = default;
  };
  std::vector<TEdgeCall> Edges;
};

}  // namespace tessarin::test
