// ParameterCommands.h — the commands that take a value besides their number: zoom, style, font
// values, outline level, cell shading, hyperlinks, Go To and keyboard-layout conversion. Changes
// of the document run as operations of its dispatcher, so that nothing changes without an undo
// entry and nothing is recorded when nothing changes.
#pragma once
#include <any>
#include <cstdint>
#include <string>

#include "ui/commands/CommandServices.h"
#include "ui/commands/EnablingState.h"

namespace tessarin {

class TCommandManager;
class TDoc;

constexpr int32_t OutlineLevelCommand = 209150;

extern const char* const AbsentStyleText;
extern const char* const BlankStyleNameText;
constexpr int32_t AbsentStyleMessage = 9;

// The value of the zoom command.
struct TZoomParam {
  int16_t Percent = 100;
  uint8_t Mode = 0;  // 0 free, 1 page width, 2 text width, 3 whole page, 4 two pages
};

// The value of the add-to-favorites command.
struct TAddToFavorites_Options {
  std::string Path;       // the document
  std::string Subfolder;  // inside the favorites folder; may be empty
};

// The value of the keyboard-layout conversion: the toolbar packs source × 256 + target.
struct TConvertLayoutParam {
  int32_t Selection = 2;
  int32_t Source = 0;
  int32_t Target = 0;
};

// The handlers of the parameter blocks; the plain blocks go on to the handlers installed before.
class TParameterCommands final : public ICommandHandlers {
public:
  TParameterCommands(TCommandManager& manager, IEnablingState& state, ICommandHandlers* plain);
  TParameterCommands(const TParameterCommands&) = delete;
  TParameterCommands& operator=(const TParameterCommands&) = delete;

  void Execute(TCommandBlock block, int32_t id) override;
  void ExecuteWithParam(TCommandBlock block, int32_t id, const std::any& param) override;
  // The parameter commands named in ExecuteWithParam; the plain blocks as their handlers say.
  bool Runs(TCommandBlock block, int32_t id) override;

  // Clamped to the zoom limits; a fit mode other than 0 ignores the percent.
  void SetZoom(TDoc& doc, int32_t percent, uint8_t mode);
  void ZoomAtPoint(TDoc& doc, const TZoomAtPoint& anchor);
  void ApplyStyle(TDoc& doc, const std::string& name);
  // 0-8 for the heading levels 1-9, 9 for body text.
  void SetOutlineLevel(TDoc& doc, int32_t level);
  void SetFontValue(TDoc& doc, int32_t id, const std::any& param);
  void ShadeCells(TDoc& doc, int32_t color);
  void SetTabs(TDoc& doc, int32_t position);
  void InsertPictures(TDoc& doc, const std::string& folder);
  // False, and nothing added, for a subfolder that would leave the favorites folder.
  bool AddToFavorites(const TAddToFavorites_Options& options);

private:
  TBrushFormat* Brush();
  bool BrushMode();
  void LoadBrushStyle(TBrushFormat& brush, const std::string& name);
  // Adds a style made of the current formats to the document's sheet and, when asked, applies
  // it to the selection, as one undo step.
  void AddStyleFromSelection(TDoc& doc, const std::string& name, int32_t base, bool apply);

  TCommandManager& FManager;
  IEnablingState& FState;
  ICommandHandlers* FPlain;
  bool FZoomingPartner = false;
};

}  // namespace tessarin
