/*
 * Looks for the first folder outside the scratch home and returns it as text. The environment is
 * checked before the program's own folders, which are asked for only if SystemFolders() does not
 * throw.
 */
#include "support/ScratchHome.h"

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "foundation/Errors.h"
#include "foundation/Paths.h"

namespace tessarin::test {

namespace {

namespace fs = std::filesystem;

// Resolves links in the part of the path that exists, so two routes to one folder compare equal;
// on an error the given path is used.
fs::path Normal(const fs::path& path) {
  std::error_code ec;
  const fs::path canonical = fs::weakly_canonical(path, ec);
  return (ec ? path : canonical).lexically_normal();
}

// A folder counts as inside itself. /r/a against /r/b gives ../a and is outside.
bool Inside(const fs::path& path, const fs::path& folder) {
  const fs::path relative = Normal(path).lexically_relative(Normal(folder));
  return !relative.empty() && *relative.begin() != "..";
}

std::string Variable(const char* name) {
  const char* value = ::getenv(name);
  return value ? value : "";
}

}  // namespace

std::string ScratchHomeProblem() {
  const fs::path home = Variable("HOME");
  if (home.empty()) return "HOME is not set";
  const passwd* account = ::getpwuid(::geteuid());
  if (account != nullptr && account->pw_dir != nullptr && Normal(home) == Normal(account->pw_dir))
    return "HOME is the account's own home " + home.string();
  const fs::path temp = Variable("TMPDIR");
  // With TMPDIR /r/tmp, HOME must lie under /r, as /r/home does.
  if (temp.empty() || !Inside(home, temp.parent_path()))
    return "HOME " + home.string() + " is not the run's own folder beside TMPDIR " + temp.string();
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"})
    if (!Inside(Variable(name), home)) return std::string(name) + " " + Variable(name) + " lies outside HOME";
  try {
    SystemFolders();
  } catch (const TNotAvailable&) {
    return {};  // no program started: nothing knows its folders
  }
  for (int32_t kind = 0; kind <= 5; ++kind) {
    const fs::path folder = GetSpecialFolder(kind);
    if (!Inside(folder, home))
      return "the program's folder of kind " + std::to_string(kind) + " " + folder.string() + " lies outside HOME";
  }
  return {};
}

}  // namespace tessarin::test
