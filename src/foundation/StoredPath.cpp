/*
 * Turns file paths into a form relative to the documents folder or the program's drive, and back.
 * EncodeStoredPath tries the documents folder first, then the drive, and StripFolder does the
 * prefix test for both. The installed options and the count of living export marks are static
 * state that only affects the drive form. AdjustPortableDrive is a separate step for whole paths
 * whose volume now has another name.
 */
#include "foundation/StoredPath.h"

#include "foundation/Paths.h"

namespace tessarin {

namespace fs = std::filesystem;

namespace {

const IStoredPathOptions*& InstalledPathOptions() {
  static const IStoredPathOptions* options = nullptr;
  return options;
}

// A count and not a flag, so that marks may overlap and the export lasts until the last one is
// gone.
int& ExportMarks() {
  static int marks = 0;
  return marks;
}

// The text after a folder prefix, which must end at a component boundary.
bool StripFolder(const std::string& path, const std::string& folder, std::string& rest) {
  if (folder.empty() || !path.starts_with(folder)) return false;
  // Keeps out a sibling that merely starts alike: for the folder "/home/u/Docs", "/home/u/Docs/a"
  // leaves "/a", but "/home/u/Docs2/a" fails.
  if (folder.back() != '/' && path.size() > folder.size() && path[folder.size()] != '/') return false;
  rest = path.substr(folder.size());
  return true;
}

}  // namespace

void SetStoredPathOptions(const IStoredPathOptions* options) { InstalledPathOptions() = options; }
const IStoredPathOptions* InstalledStoredPathOptions() { return InstalledPathOptions(); }

TSettingsExportMark::TSettingsExportMark() { ++ExportMarks(); }
TSettingsExportMark::~TSettingsExportMark() { --ExportMarks(); }

std::string EncodeStoredPath(const fs::path& path) {
  const std::string text = path.string();
  std::string rest;
  if (StripFolder(text, GetSpecialFolder(DocumentsFolderKind).string(), rest)) return "%" + rest;
  // The extra test on rest matters when the drive ends in a slash: with "/", the path "/opt/a"
  // leaves "opt/a" and is stored whole.
  if (PortableMode() && !ProgramDrive().empty() && StripFolder(text, ProgramDrive(), rest) &&
      (rest.empty() || rest.front() == '/')) {
    // Without the command layer's option the drive form is written, as the option's default says.
    const bool keep = ExportMarks() > 0 || (InstalledPathOptions() && InstalledPathOptions()->KeepProgramDrivePaths());
    if (!keep) return "%%" + rest;
  }
  return text;
}

fs::path DecodeStoredPath(std::string_view text) {
  // Must come before the test for a single "%", which these texts would pass as well.
  if (text.starts_with("%%")) return fs::path(ProgramDrive() + std::string(text.substr(2)));
  if (text.starts_with("%")) return fs::path(GetSpecialFolder(DocumentsFolderKind).string() + std::string(text.substr(1)));
  return fs::path(text);
}

void AdjustPortableDrive(fs::path& path) {
  if (!PortableMode() || path.empty() || ProgramDrive().empty()) return;
  std::error_code ec;
  if (fs::exists(path, ec)) return;
  const fs::path drive(ProgramDrive());
  const std::string parent = WithTrailingSeparator(drive.parent_path()).string();
  const std::string text = path.string();
  std::string rest;
  if (!StripFolder(text, parent, rest)) return;
  const size_t slash = rest.find('/');
  // With the program on "/media/user/NEW", "/media/user/OLD/a.txt" becomes
  // "/media/user/NEW/a.txt". A path directly under the parent, or already on the program's volume,
  // is left alone.
  if (slash == std::string::npos || rest.substr(0, slash) == drive.filename().string()) return;
  const fs::path moved = fs::path(ProgramDrive() + rest.substr(slash));
  if (fs::exists(moved, ec)) path = moved;
}

}  // namespace tessarin
