// FontCommands.h — the commands of the font block (12000-14999): the Font dialog, bold, italic,
// the underline kinds, strikeouts, scripts, caps and shadow, copying and pasting character
// formats, size, spacing and offset steps, shrinking the page count, resetting to the style, the
// text language, and the colour commands of the highlighter and font-colour tools. Each fills a
// change record and applies it to the selection as one undoable operation, or, in the Format
// Brush mode, loads it into the format the brush carries.
#pragma once
#include <cstdint>
#include <functional>

#include "foundation/FormatRecords.h"
#include "ui/commands/CommandBlockRouter.h"
#include "ui/commands/CommandServices.h"

namespace tessarin {

class TDoc;

// The toggle of an on/off attribute: unset gives on; in the Format Brush mode an "off" the brush
// carries becomes unset, so the brush stops changing it; otherwise on and off swap.
int32_t ToggledAttribute(int32_t current, bool brushMode);
// The underline commands on the underline kind: the command's kind, or none when the text has
// it already (unset in the Format Brush mode when the brush carries none).
int32_t ToggledUnderline(int32_t current, int32_t kind, bool brushMode);
// Superscript (1) and subscript (2).
int32_t ToggledScript(int32_t current, int32_t script, bool brushMode);
// An attribute just switched on switches its partners off: strikeout and double strikeout,
// small caps and all caps, shadow against emboss and engrave.
void SwitchOffPartners(TCharFormat& change, int32_t index);
// The highlight (or font colour) tool's value: the last-used colour, or none (automatic) when a
// selection has it already.
int32_t ToolColor(int32_t lastUsed, int32_t current, bool hasSelection);

// Sound events of the commands.
namespace FontSound {
enum : int32_t { Bold = 4200, Italic = 4220, Underline = 4240 };
}  // namespace FontSound

// What the commands ask of the rest of the program. Each may be left empty: no sound, no
// refresh; a command whose dialog or window is missing raises TNotAvailable.
struct TFontCommandHooks {
  std::function<TDoc*()> CommandDoc;
  // The Format Brush mode is on; the format it carries (the program's format clipboard).
  std::function<bool()> BrushMode;
  std::function<TBrushFormat*()> Brush;
  // The format clipboard's character format now counts as copied.
  std::function<void()> MarkFontFormatCopied;
  std::function<void()> RequestRefresh;
  std::function<void()> RepaintToolbars;
  std::function<void()> DropBrushStyleName;
  std::function<void()> PaletteRepaintNeeded;
  std::function<void(int32_t event)> PlaySound;
  std::function<void(TDoc&)> AddEditingTime;
  std::function<void(int32_t command)> ExecuteCommand;
  // The Font dialog (mode flags and help topic); true for OK.
  std::function<bool(TCharFormat& format, uint8_t flags, int32_t helpId)> FontDialog;
  // The language chooser on a language; true when one was chosen.
  std::function<bool(int32_t& language, int32_t helpId)> ChooseLanguage;
  std::function<void()> DefaultLanguageDialog;
  // Proportional scaling: a percentage; false for Cancel.
  std::function<bool(int32_t& percent)> ScaleFontDialog;
  // Opens a box of the command band (the font or size box); false when the band is not shown.
  std::function<bool(int32_t boxCommand)> OpenToolbarBox;
  // The language history's menu empties it.
  std::function<void()> ClearLanguageHistory;
  // The last-used colours of the highlighter and the font-colour tool.
  std::function<int32_t()> LastHighlightColor;
  std::function<int32_t()> LastFontColor;
  // Numbers of the block this handler does not name (the Find/Replace format menus).
  ICommandBlockExecutor* Others = nullptr;
};

class TFontCommands final : public ICommandBlockExecutor {
public:
  explicit TFontCommands(TFontCommandHooks hooks);
  TFontCommands(const TFontCommands&) = delete;
  TFontCommands& operator=(const TFontCommands&) = delete;

  void Execute(int32_t id) override;
  // The numbers this handler runs itself; the others go to Others.
  static bool Handles(int32_t id);
  // Whether the command can run with the hooks installed: the commands whose dialog or window is
  // missing cannot (the enabling rule reads this).
  bool Runs(int32_t id) override;
  TFontCommandHooks& Hooks() { return FHooks; }

private:
  void Run(TDoc& doc, int32_t id);
  bool BrushMode() const;
  void Apply(TDoc& doc, int32_t id, TCharFormat& change, uint8_t applyOptions);
  void Adjust(TDoc& doc, int32_t attribute, int32_t step);
  void ChangeLanguage(TDoc& doc, const TCharFormat& current);
  void Sound(int32_t event);

  TFontCommandHooks FHooks;
};

// Installs the handler into the program's command router for the font block; the hooks not set
// are filled from the command manager's services.
TFontCommands& InstallFontCommands(TFontCommandHooks hooks);
void UninstallFontCommands();
TFontCommands* InstalledFontCommands();

}  // namespace tessarin
