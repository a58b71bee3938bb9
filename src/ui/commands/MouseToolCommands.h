// MouseToolCommands.h — choosing the main window's mouse tool (normal selection, Rira Davo,
// Format Brush, magnifier, highlighter, font colour, pick a format), picking formats up into the
// Format Brush, and applying the brush and the colour tools to a selection just made.
#pragma once
#include <cstdint>
#include <functional>

#include "ui/commands/CommandBlockRouter.h"

namespace tessarin {

class TDoc;
struct TBrushFormat;
struct TFormatBrush;

// A range of the selection spans more than one paragraph or reaches the end of its paragraph.
bool SelectionCoversParMark(TDoc& doc);
// The Format Brush's load from the document's selection: character format, the paragraph
// format when the selection reaches a paragraph mark, and for selected cells their rows' and
// cells' formats.
void PickUpFormatBrush(TDoc& doc, TBrushFormat& brush, TFormatBrush& rows);

struct TMouseToolHooks {
  std::function<int32_t()> Tool;
  std::function<void(int32_t tool)> SetTool;
  std::function<TDoc*()> CommandDoc;
  // The format the toolbars show and change while the brush is on; nullptr without one.
  std::function<TBrushFormat*()> Brush;
  std::function<void(bool font, bool paragraph)> MarkFormatCopied;
  // Through the command manager.
  std::function<void(int32_t command)> Execute;
  std::function<void()> RefreshUI;
  std::function<void()> RepaintToolbars;
  std::function<void()> RequestRefresh;
  // The settings keep the tool, for print preview apart from the other views.
  std::function<void(TDoc* doc, int32_t tool)> StoreTool;
  // The document window's cursor follows the new tool.
  std::function<void()> CursorFollowsTool;
  std::function<void(int32_t event)> PlaySound;
  // The Format Palette is applying an item: the selection stays.
  std::function<bool()> PaletteApplying;
};

class TMouseToolCommands final : public ICommandBlockExecutor {
public:
  TMouseToolCommands(TMouseToolHooks hooks, ICommandBlockExecutor* others)
      : FHooks(std::move(hooks)), FOthers(others) {}
  void Execute(int32_t id) override;
  bool Runs(int32_t id) override;
  static bool Handles(int32_t id) { return (id >= 700 && id <= 706) || id == 15550; }
  ICommandBlockExecutor* Others() const { return FOthers; }
  // After a selection command: the brush or a colour tool acts on what was selected.
  void ApplyToSelection(TDoc& doc);

private:
  void SetMouseTool(int32_t id);
  void ApplyBrush(TDoc& doc);
  void ApplyColour(TDoc& doc, int32_t tool);

  TMouseToolHooks FHooks;
  ICommandBlockExecutor* FOthers;
};

// On the file block (the tools) and the objects block (applying the brush), over their
// executors; uninstalled before those.
void InstallMouseToolCommands(TMouseToolHooks hooks);
void UninstallMouseToolCommands();
TMouseToolCommands* InstalledMouseToolCommands();

}  // namespace tessarin
