// CommandServices.h — what the command manager asks of the parts of the program that stand
// around it: the handlers of the command blocks, the enabling tests, the hot keys, and the state
// of the main window and the document dispatcher. Each is installed by the part that implements
// it; tests install fakes. Where one is missing the manager answers what holds without it (no
// document, no hot key) or, where nothing sound can be answered, treats the command as
// unavailable or raises TNotAvailable; it never pretends that a command ran.
#pragma once
#include <any>
#include <cstdint>
#include <string>

#include "foundation/FormatRecords.h"
#include "ui/commands/CommandNumbers.h"

namespace tessarin {

class TDoc;

// The handlers of the command blocks. A parameter command's value is the record that command
// expects (a TVarCommand_Param, an int32_t, a std::string or the record of its own), owned by the
// caller for the call.
class ICommandHandlers {
public:
  virtual ~ICommandHandlers() = default;
  virtual void Execute(TCommandBlock block, int32_t id) = 0;
  virtual void ExecuteWithParam(TCommandBlock block, int32_t id, const std::any& param) = 0;
  // Whether the handler implements the command; the enabling reports every command it does not
  // as "not available in this version". Handlers that take whatever they are given say so.
  virtual bool Runs(TCommandBlock, int32_t) { return true; }
};

// Whether a command can run now, and if not, why. IsEnabled records the reason that
// DisabledReason then gives as the end of "... is currently unavailable because %s.".
class ICommandEnabling {
public:
  virtual ~ICommandEnabling() = default;
  virtual bool IsEnabled(int32_t id) = 0;
  virtual std::string DisabledReason() = 0;
};

// The display text of the first chord assigned to a command; empty when it has none.
class ICommandHotKeys {
public:
  virtual ~ICommandHotKeys() = default;
  virtual std::string HotKeyText(int32_t id) = 0;
};

// The main window's mouse tools; the check state of 700-706 compares with number − 700.
namespace MouseTool {
enum : int32_t { Normal = 0, RiraDavo = 1, FormatBrush = 2, Magnifier = 3, Highlight = 4, FontColor = 5,
                 PickFormat = 6 };
}  // namespace MouseTool

// The format the Format Brush carries: the program's format clipboard.
struct TBrushFormat {
  TCharFormat CharFormat;
  TParFormat ParFormat;
  std::string StyleName;
};

// The main window, the document dispatcher and the tool windows, as far as commands read them.
class ICommandWindows {
public:
  virtual ~ICommandWindows() = default;
  // The document dispatcher's active document; nullptr when none is open.
  virtual TDoc* ActiveDoc() = 0;
  // The in-text clip chooser and the Zavuz Avev completion list.
  virtual void HideTypingPopups() = 0;
  virtual int32_t MouseTool() = 0;
  virtual TBrushFormat& BrushFormat() = 0;
  virtual bool IsVizariVeva(const TDoc& doc) = 0;
  virtual bool VizariVevaVisible() = 0;
  // The clipboard history's option to collect what is copied.
  virtual bool VizariVevaCollects() = 0;
  virtual bool FullScreen() = 0;
  virtual bool SideBySide() = 0;
  // Whether the program runs from a portable installation.
  virtual bool PortableInstallation() = 0;
  virtual bool ToolbarCustomizationOpen() = 0;
  // The customization dialog's bar (0-29) becomes the one being customized.
  virtual void SelectCustomizedToolbar(int32_t bar) = 0;
  // The command band and the Format Palette's list.
  virtual void RepaintToolbars() = 0;
  // The document hides its main text while its headers and footers are edited.
  virtual bool MainTextHidden(TDoc& doc) = 0;
  // The header or footer edited in the document is inherited from a previous section.
  virtual bool EditedHeaderFooterInherited(TDoc& doc) = 0;
  // The header-row flag of every table row the selection (or the caret) touches: 0 or 1 when
  // they agree, 2 when they differ or a flag is neither 0 nor 1, -1 outside a table.
  virtual int32_t HeaderRowState(TDoc& doc) = 0;
};

}  // namespace tessarin
