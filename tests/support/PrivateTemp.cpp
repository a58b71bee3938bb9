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
  if (::mkdtemp(pattern.data()) == nullptr) return;  // the shared folder serves, as before
  FFolder = pattern;
  ::setenv("TMPDIR", pattern.c_str(), 1);
}

TPrivateTempRoot::~TPrivateTempRoot() {
  if (FFolder.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(FFolder, ec);
}

}  // namespace tessarin::test
