/*
 * Creates a scratch folder and points the process's temporary, home and XDG variables into it. The
 * object must exist before those variables are read and outlive the use of the folders, because
 * the destructor deletes them without restoring the variables.
 */
#include "support/PrivateTemp.h"

#include <stdlib.h>

#include <string>
#include <system_error>

namespace tessarin::test {

TPrivateTempRoot::TPrivateTempRoot() {
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / "tessarin-run-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return;  // the shared folders serve, as before
  FFolder = pattern;
  const std::filesystem::path temp = FFolder / "tmp";
  const std::filesystem::path home = FFolder / "home";
  std::filesystem::create_directories(temp, ec);
  std::filesystem::create_directories(home / ".config", ec);
  std::filesystem::create_directories(home / ".local" / "share", ec);
  if (ec) return;
  ::setenv("TMPDIR", temp.c_str(), 1);
  // The caches (fonts above all) stay where they are: they hold nothing of a test's own.
  const char* oldHome = ::getenv("HOME");
  // HOME must still hold its old value here, or the caches would move too.
  if (::getenv("XDG_CACHE_HOME") == nullptr && oldHome != nullptr)
    ::setenv("XDG_CACHE_HOME", (std::filesystem::path(oldHome) / ".cache").c_str(), 1);
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (home / ".local" / "share").c_str(), 1);
}

TPrivateTempRoot::~TPrivateTempRoot() {
  // Empty when mkdtemp() failed, so there is nothing to remove.
  if (FFolder.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(FFolder, ec);
}

}  // namespace tessarin::test
