#include "app/ProgramSystemSettings.h"
#include "controls/MessageBoxes.h"

#include "document/io/rtf/RtfShapeProperties.h"
#include "document/model/TDocObjFormatParams.h"
#include "document/model/TDocSelection.h"
#include "foundation/FormatRecords.h"
#include "foundation/TOptions.h"
#include "foundation/TSettingsStorage.h"
#include "foundation/Utf8.h"
#include "foundation/UndefValue.h"
#include "ui/commands/CommandServices.h"
#include "ui/commands/TCommandManager.h"

namespace tessarin {

namespace {

// The main window's mouse tool as the commands see it; Normal while there is no main window.
ICommandWindows* CommandWindows() { return CommandManagerExists() ? CommandManager().Services().Windows : nullptr; }

// Typed text takes what the chosen tool would give it: the Format Brush's format, the
// highlighter's or the font colour tool's colour (the colour the tool applies, kept in the
// options).
class TProgramTypingModes final : public ITypingModes {
public:
  int32_t MouseMode() override {
    ICommandWindows* windows = CommandWindows();
    return windows ? windows->MouseTool() : MouseMode::Normal;
  }
  TCharFormat FormatBrushFormat() override {
    ICommandWindows* windows = CommandWindows();
    return windows ? windows->BrushFormat().CharFormat : UndefCharFormat();
  }
  int32_t ModeColor() override {
    if (!OptionsExist()) return UndefValue;
    const int32_t tool = MouseMode();
    return tool == MouseMode::Highlight ? Options().Internal.HiliteCol : Options().Internal.FontCol;
  }
};

TProgramTypingModes& ProgramTypingModes() {
  static TProgramTypingModes modes;
  return modes;
}

TRtfShapePropertyParser& ProgramShapePropertyParser() {
  static TRtfShapePropertyParser parser;
  return parser;
}

}  // namespace

void InstallProgramSystemSettings() {
  SetTypingModes(&ProgramTypingModes());
  SetShapePropertyParser(&ProgramShapePropertyParser());
  // Settings are read before the main window exists: the user is told once it can show a box.
  SetSettingsDamageReport([](const std::string& text) {
    PostDeferredMessage(Utf8ToWide(text), MsgKind::Warning, MsgSet::Ok, NoOptionalMessage);
  });
}

void UninstallProgramSystemSettings() {
  SetSettingsDamageReport(nullptr);
  SetShapePropertyParser(nullptr);
  SetTypingModes(nullptr);
}

}  // namespace tessarin
