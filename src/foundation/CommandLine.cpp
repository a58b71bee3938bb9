#include "foundation/CommandLine.h"

#include <stdexcept>

#include "foundation/Paths.h"

namespace tessarin {

namespace {

std::vector<std::string>& Params() {
  static std::vector<std::string> params;
  return params;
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

const TSwitchName& SwitchAt(int32_t index) {
  if (index < 0 || index >= int32_t(SwitchNames.size())) {
    throw std::invalid_argument("switch index " + std::to_string(index));
  }
  return SwitchNames[size_t(index)];
}

}  // namespace

void SetCommandLineParams(std::vector<std::string> params) { Params() = std::move(params); }

const std::vector<std::string>& CommandLineParams() { return Params(); }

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
  if (position <= 0 || position >= int32_t(Params().size())) return defaultValue;
  return NormalizeShellPath(Params()[size_t(position)]).string();
}

}  // namespace tessarin
