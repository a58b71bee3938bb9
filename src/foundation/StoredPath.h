// StoredPath.h — the form in which file names are kept in the settings and in document project
// files, so that they survive a moved documents folder or a portable drive mounted elsewhere.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace tessarin {

// What the command layer decides about stored paths. While none is installed the option is off:
// paths on the program's drive are written in the drive form.
class IStoredPathOptions {
public:
  virtual ~IStoredPathOptions() = default;
  // When on, paths on the program's drive are kept whole in portable mode.
  virtual bool KeepProgramDrivePaths() const = 0;
};

// Borrowed, not owned; nullptr uninstalls.
void SetStoredPathOptions(const IStoredPathOptions* options);
const IStoredPathOptions* InstalledStoredPathOptions();

// While one lives, the settings are being written for another copy of the program (one installed
// from a portable copy onto the PC): paths on the program's drive are written whole.
class TSettingsExportMark {
public:
  TSettingsExportMark();
  ~TSettingsExportMark();
  TSettingsExportMark(const TSettingsExportMark&) = delete;
  TSettingsExportMark& operator=(const TSettingsExportMark&) = delete;
};

// "%" + the rest for a path inside the documents folder; in portable mode "%%" + the rest for a
// path on the program's drive (the mount point of the volume that holds the program) unless a
// settings export runs; any other path as it is. Names are compared with their letter case, as the file system does.
std::string EncodeStoredPath(const std::filesystem::path& path);
// "%%" + rest gives ProgramDrive + rest, "%" + rest the documents folder + rest; other texts are
// paths as they stand.
std::filesystem::path DecodeStoredPath(std::string_view text);
// In portable mode, a path that does not exist and lies on another removable volume mounted
// beside the program's (another name under the same parent, as "/media/user/OLD") is moved onto
// the program's volume when the file is there.
void AdjustPortableDrive(std::filesystem::path& path);

}  // namespace tessarin
