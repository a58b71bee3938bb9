// CommandFakes.h — stand-ins for the parts around the command manager, recording what is asked.
#pragma once
#include <any>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/commands/CommandServices.h"
#include "ui/commands/TCommandManager.h"

namespace tessarin::test {

// Defaulted equality compares all five fields, the document by address, so a test can compare a
// whole record at once.
struct TRanCommand {
  TCommandBlock Block;
  int32_t Id;
  bool WithParam;
  bool FromPopup;
  TDoc* Doc;
  friend bool operator==(const TRanCommand&, const TRanCommand&) = default;
};

// Logs each handler call in order. Params grows only for calls that carry a parameter, so its
// indexes do not line up with those of Ran.
class TFakeHandlers final : public ICommandHandlers {
public:
  void Execute(TCommandBlock block, int32_t id) override { Record(block, id, false); }
  void ExecuteWithParam(TCommandBlock block, int32_t id, const std::any& param) override {
    Params.push_back(param);
    Record(block, id, true);
  }
  std::vector<TRanCommand> Ran;
  std::vector<std::any> Params;
  bool Throw = false;
  // While this is null, records carry FromPopup false and a null Doc; a test that checks either
  // must set it before running commands.
  TCommandManager* Manager = nullptr;

private:
  void Record(TCommandBlock block, int32_t id, bool withParam) {
    // The flag and the document are read while the handler is running, so the record shows what a
    // handler would see at that moment.
    Ran.push_back({block, id, withParam, Manager && Manager->HasFlag(CommandFlag::FromPopupMenu),
                   Manager ? Manager->GetCommandDoc() : nullptr});
    // The throw comes after the record is stored, so a failing call still appears in Ran.
    if (Throw) throw std::runtime_error("handler failed");
  }
};

class TFakeEnabling final : public ICommandEnabling {
public:
  bool IsEnabled(int32_t id) override {
    // Every query is logged, repeated ids included.
    Asked.push_back(id);
    // Ids count as enabled unless listed, so an empty set enables everything.
    return !Disabled.contains(id);
  }
  std::string DisabledReason() override { return Reason; }
  std::set<int32_t> Disabled;
  std::string Reason = "there is no selection";
  std::vector<int32_t> Asked;
};

class TFakeHotKeys final : public ICommandHotKeys {
public:
  std::string HotKeyText(int32_t id) override {
    const auto it = Keys.find(id);
    // Looking up with find leaves Keys unchanged for an unknown id, which gets an empty text.
    return it == Keys.end() ? std::string() : it->second;
  }
  std::map<int32_t, std::string> Keys;
};

class TFakeWindows final : public ICommandWindows {
public:
  TDoc* ActiveDoc() override { return Active; }
  void HideTypingPopups() override { ++PopupsHidden; }
  int32_t MouseTool() override { return Tool; }
  // Returns the fake's own brush by reference, so changes made by the caller are visible to the
  // test in Brush.
  TBrushFormat& BrushFormat() override { return Brush; }
  // Identity is by address; while VizariVeva is null, no document matches.
  bool IsVizariVeva(const TDoc& doc) override { return &doc == VizariVeva; }
  bool VizariVevaVisible() override { return VizariVevaShown; }
  bool VizariVevaCollects() override { return Collects; }
  bool FullScreen() override { return FullScreenOn; }
  bool SideBySide() override { return SideBySideOn; }
  bool PortableInstallation() override { return Portable; }
  bool ToolbarCustomizationOpen() override { return Customizing; }
  void SelectCustomizedToolbar(int32_t bar) override { SelectedBars.push_back(bar); }
  void RepaintToolbars() override { ++Repaints; }
  bool MainTextHidden(TDoc&) override { return TextHidden; }
  bool EditedHeaderFooterInherited(TDoc&) override { return Inherited; }
  int32_t HeaderRowState(TDoc&) override { return HeaderRows; }

  TDoc* Active = nullptr;
  TDoc* VizariVeva = nullptr;
  int PopupsHidden = 0;
  int32_t Tool = 0;
  TBrushFormat Brush;
  bool VizariVevaShown = false;
  bool Collects = false;
  bool FullScreenOn = false;
  bool SideBySideOn = false;
  bool Portable = false;
  bool Customizing = false;
  std::vector<int32_t> SelectedBars;
  int Repaints = 0;
  bool TextHidden = false;
  bool Inherited = false;
  int32_t HeaderRows = -1;
};

}  // namespace tessarin::test
