// QtSystemFolders.h — the XDG folders of the user, the running program's file, and the volumes
// of the system as /proc and /sys describe them.
#pragma once
#include <filesystem>

#include "platform/ISystemFolders.h"

namespace tessarin {

class TQtSystemFolders final : public ISystemFolders {
public:
  // The roots of proc and sysfs; tests pass folders that imitate them.
  explicit TQtSystemFolders(std::filesystem::path procRoot = "/proc", std::filesystem::path sysRoot = "/sys");

  std::filesystem::path ConfigFolder() const override;
  std::filesystem::path DataHome() const override;
  std::filesystem::path DocumentsFolder() const override;
  std::filesystem::path TempRoot() const override;
  std::filesystem::path ProgramFile() const override;
  // The mount of the system whose mount point is the longest that holds the path; removable
  // when the block device's "removable" flag says so or the disk hangs on a USB or FireWire bus.
  TVolumeInfo VolumeOf(const std::filesystem::path& path) const override;
  bool MoveToTrash(const std::filesystem::path& path) override;

private:
  bool IsRemovableDevice(const std::string& majorMinor) const;

  std::filesystem::path FProcRoot;
  std::filesystem::path FSysRoot;
};

}  // namespace tessarin
