// CommandLine.h — the switches of the program's command line and the queries every part uses.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin {

struct TSwitchName {
  std::string_view Short;
  std::string_view Long;
};

// Indexes into SwitchNames.
enum TSwitchIndex : int32_t {
  swPrint = 0,
  swPrintTo = 1,
  swNoPrintDialog = 2,
  swDontCreateNewDoc = 3,
  swRestored = 4,
  swMaximized = 5,
  swDontLoadSettings = 6,
  swLoadSettingsFromIni = 7,
  swLoadSettingsFromReg = 8,
  swDontSaveSettings = 9,
  swSaveSettingsToIni = 10,
  swSaveSettingsToReg = 11,
  swFullScreen = 12,
  swAssociate = 13,
  swSettingsFileName = 14,
  swShutDown = 15,
  swUninstall = 16,
};

inline constexpr std::array<TSwitchName, 17> SwitchNames = {{
    {"p", "Print"},
    {"pt", "PrintTo"},
    {"npd", "NoPrintDialog"},
    {"n", "DontCreateNewDoc"},
    {"r", "Restored"},
    {"m", "Maximized"},
    {"dls", "DontLoadSettings"},
    {"lsi", "LoadSettingsFromIni"},
    {"lsr", "LoadSettingsFromReg"},
    {"dss", "DontSaveSettings"},
    {"ssi", "SaveSettingsToIni"},
    {"ssr", "SaveSettingsToReg"},
    {"fs", "FullScreen"},
    {"assoc", "Associate"},
    {"sfn", "SettingsFileName"},
    {"sd", "ShutDown"},
    {"ui", "Uninstall"},
}};

inline constexpr int32_t NoSwitch = 255;

// The parameters after the program's name, as main received them; tests set their own.
void SetCommandLineParams(std::vector<std::string> params);
const std::vector<std::string>& CommandLineParams();

// A switch is a parameter of "-" or "/" followed by a short or long name, letter case ignored.
// The index of such a word (one leading "-" or "/" removed), or NoSwitch.
int32_t FindSwitchIndex(std::string_view word);
// The 1-based number of the first parameter that is the switch of that name; 0 when none is.
int32_t FindSwitchParam(std::string_view name);
bool HasSwitch(int32_t index);
// The parameter after the switch (short name looked for first), through NormalizeShellPath;
// the default when the switch is missing or the last parameter.
std::string GetSwitchValue(int32_t index, const std::string& defaultValue);

// Whether a parameter is a switch rather than a document. "-" always marks one; "/" only when a
// known switch name follows, since on this system "/" also begins every absolute path.
bool IsSwitchParam(std::string_view param);

// What the command line asks the start-up to do with its documents.
enum class TStartupDocMode : int32_t { None = 0, Open = 1, Print = 2 };

// The primary screen as the screen-dependent defaults need it.
struct TScreenSize {
  int32_t Width = 1024;  // pixels
  int32_t PixelsPerInch = 96;
};

// Reads the command line set by SetCommandLineParams once, at start-up: fills the document list,
// the switch text and the start-up mode and the two screen-dependent defaults below, then builds
// the character tables for the user's language (a Windows language id) before any document is read.
void ParseCommandLine(const TScreenSize& screen, int32_t userLanguage);
// The documents named on the command line, each an absolute path with "." and ".." resolved
// (relative names are taken in the folder the program was started in).
const std::vector<std::string>& CommandLineFiles();
// Every switch parameter after a blank, a value switch's value after a blank and in double
// quotes; empty with PrintTo.
const std::string& CommandLineSwitches();
// The same as an argument list, for starting the program again.
const std::vector<std::string>& CommandLineSwitchArgs();
TStartupDocMode StartupDocMode();
// Half the screen width in pixels, kept within 300..800: how wide a shortened path may be shown.
int32_t PathDisplayWidth();
// The default set of status-bar panels: more of them on a wide screen.
int32_t StatusBarPanelsDefault();

}  // namespace tessarin
