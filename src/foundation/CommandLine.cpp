/*
 * Keeps the start-up parameters and what was read from them in two function-local statics, the raw
 * list and the parsed result. SetCommandLineParams comes first, since it replaces the list and
 * puts the result back to its defaults. ParseCommandLine then sorts the parameters into documents
 * and switches in a local copy and stores it as a whole. HasSwitch and GetSwitchValue search the
 * raw list on each call and so work before parsing, while the document, switch-text and mode
 * queries give defaults until then.
 */
#include "foundation/CommandLine.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "foundation/CharTables.h"
#include "foundation/Paths.h"

namespace tessarin {

namespace {

std::vector<std::string>& Params() {
  static std::vector<std::string> params;
  return params;
}

struct TParsedCommandLine {
  std::vector<std::string> Files;
  std::string Switches;
  std::vector<std::string> SwitchArgs;
  TStartupDocMode DocMode = TStartupDocMode::None;
  int32_t PathDisplayWidth = 512;
  int32_t StatusBarPanels = 0x7C075;
};

TParsedCommandLine& Parsed() {
  static TParsedCommandLine parsed;
  return parsed;
}

// A document named relative to the folder the program was started in names the same file for an
// instance that runs elsewhere.
std::string DocumentPath(const std::string& param) {
  std::error_code ec;
  std::filesystem::path path = std::filesystem::absolute(param, ec);
  if (ec) path = param;
  return NormalizeShellPath(path).string();
}

// Switch names are ASCII, so only ASCII letters are folded.
bool SameAsciiText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char ch) { return (ch >= 'A' && ch <= 'Z') ? char(ch + 32) : ch; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool IsSwitchMark(char ch) { return ch == '-' || ch == '/'; }

// The range check also rejects NoSwitch (255), so a result of FindSwitchIndex must be compared
// with NoSwitch before it is passed on to HasSwitch or GetSwitchValue.
const TSwitchName& SwitchAt(int32_t index) {
  if (index < 0 || index >= int32_t(SwitchNames.size())) {
    throw std::invalid_argument("switch index " + std::to_string(index));
  }
  return SwitchNames[size_t(index)];
}

}  // namespace

void SetCommandLineParams(std::vector<std::string> params) {
  Params() = std::move(params);
  Parsed() = TParsedCommandLine{};
}

const std::vector<std::string>& CommandLineParams() { return Params(); }

bool IsSwitchParam(std::string_view param) {
  if (param.empty()) return false;
  if (param.front() == '-') return true;
  // "/p" is a switch, while "/home/a.rtf" matches no name and stays a document.
  return param.front() == '/' && FindSwitchIndex(param) != NoSwitch;
}

int32_t FindSwitchIndex(std::string_view word) {
  if (!word.empty() && IsSwitchMark(word.front())) word.remove_prefix(1);
  for (size_t i = 0; i < SwitchNames.size(); ++i) {
    if (SameAsciiText(word, SwitchNames[i].Short) || SameAsciiText(word, SwitchNames[i].Long)) return int32_t(i);
  }
  return NoSwitch;
}

int32_t FindSwitchParam(std::string_view name) {
  const std::vector<std::string>& params = Params();
  for (size_t i = 0; i < params.size(); ++i) {
    const std::string_view param = params[i];
    if (!param.empty() && IsSwitchMark(param.front()) && SameAsciiText(param.substr(1), name)) return int32_t(i + 1);
  }
  return 0;
}

bool HasSwitch(int32_t index) {
  const TSwitchName& names = SwitchAt(index);
  return FindSwitchParam(names.Short) != 0 || FindSwitchParam(names.Long) != 0;
}

std::string GetSwitchValue(int32_t index, const std::string& defaultValue) {
  const TSwitchName& names = SwitchAt(index);
  int32_t position = FindSwitchParam(names.Short);
  if (position == 0) position = FindSwitchParam(names.Long);
  // The 1-based position of the switch is also the zero-based index of the parameter after it.
  // With {"-sfn", "a.ini"} the position is 1 and Params()[1] is "a.ini"; a position equal to the
  // size means that nothing follows.
  if (position <= 0 || position >= int32_t(Params().size())) return defaultValue;
  return NormalizeShellPath(Params()[size_t(position)]).string();
}

void ParseCommandLine(const TScreenSize& screen, int32_t userLanguage) {
  TParsedCommandLine parsed;
  const int32_t ppi = screen.PixelsPerInch > 0 ? screen.PixelsPerInch : 96;
  // The width is scaled to 96 pixels per inch, so 1920 pixels at 144 count as 1280 and pass only
  // the first limit below. The product is taken in 64 bits so that it can't overflow.
  const int32_t width96 = int32_t(int64_t(screen.Width) * 96 / ppi);
  if (width96 >= 1200) parsed.StatusBarPanels |= 0x2 | 0x8 | 0x200;
  if (width96 >= 1400) parsed.StatusBarPanels |= 0x800 | 0x1000;
  parsed.PathDisplayWidth = std::clamp(screen.Width / 2, 300, 800);

  const std::vector<std::string>& params = Params();
  if (HasSwitch(swPrintTo)) {
    // The document is the second parameter and the printer the third; nothing else counts.
    if (params.size() >= 2 && !params[1].empty()) parsed.Files.push_back(params[1]);
  } else {
    for (size_t i = 0; i < params.size(); ++i) {
      const std::string& param = params[i];
      if (!IsSwitchParam(param)) {
        // An empty parameter names no document.
        if (!param.empty()) parsed.Files.push_back(DocumentPath(param));
        continue;
      }
      parsed.Switches += ' ' + param;
      parsed.SwitchArgs.push_back(param);
      const int32_t index = FindSwitchIndex(param);
      // The order of TSwitchIndex decides which switches take a value: those from swAssociate on.
      // A new switch without a value must stand before it. NoSwitch is the larger number 255, so
      // unknown "-" words need the second test to keep them from swallowing the next parameter.
      if (index >= swAssociate && index != NoSwitch) {
        // The value belongs to the switch even when it is empty or looks like a switch itself.
        if (i + 1 < params.size() && !params[i + 1].empty()) {
          parsed.Switches += " \"" + params[i + 1] + '"';
          parsed.SwitchArgs.push_back(params[i + 1]);
        }
        ++i;
      }
    }
  }
  if (!parsed.Files.empty()) {
    parsed.DocMode = HasSwitch(swPrint) || HasSwitch(swPrintTo) ? TStartupDocMode::Print : TStartupDocMode::Open;
  }
  Parsed() = std::move(parsed);
  BuildCharTables(userLanguage);
}

const std::vector<std::string>& CommandLineFiles() { return Parsed().Files; }
const std::string& CommandLineSwitches() { return Parsed().Switches; }
const std::vector<std::string>& CommandLineSwitchArgs() { return Parsed().SwitchArgs; }
TStartupDocMode StartupDocMode() { return Parsed().DocMode; }
int32_t PathDisplayWidth() { return Parsed().PathDisplayWidth; }
int32_t StatusBarPanelsDefault() { return Parsed().StatusBarPanels; }

}  // namespace tessarin
