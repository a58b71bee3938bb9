#pragma once

#include <filesystem>

namespace tessarin::test {

// Each test program keeps its temporary files in a folder of its own, named to the program through
// TMPDIR and removed when it ends. A run that was killed leaves the program's own run folders
// (with safe copies, perhaps) behind; the program's start-up looks for such folders beside its
// own, and another test run must not find them there and stop at the question about them.
// The program's documents, data and configuration folders move into that folder as well: tests
// write default tables, address books and backups there, and test programs running side by side
// (or a person's own files) must neither see nor change each other's.
class TPrivateTempRoot {
public:
  TPrivateTempRoot();
  ~TPrivateTempRoot();
  TPrivateTempRoot(const TPrivateTempRoot&) = delete;
  TPrivateTempRoot& operator=(const TPrivateTempRoot&) = delete;

private:
  std::filesystem::path FFolder;
};

}  // namespace tessarin::test
