// ISystemFolders.h — the system's folders and volumes, as the program's paths are built from them.
#pragma once
#include <filesystem>
#include <map>
#include <string>

namespace tessarin {

// The volume (mounted file system) that holds a path.
struct TVolumeInfo {
  std::filesystem::path MountPoint;  // empty when the path lies on no known volume
  bool Removable = false;            // removable medium, or a disk on a USB or FireWire bus
  bool Network = false;
};

// Folders are absolute; none is created here. Tests install a fake with folders in a temporary
// directory, so no test ever touches the real user's files.
class ISystemFolders {
public:
  virtual ~ISystemFolders() = default;
  // The per-user configuration folder of the program ($XDG_CONFIG_HOME/Tessarin Word Processor).
  virtual std::filesystem::path ConfigFolder() const = 0;
  // The per-user data folder ($XDG_DATA_HOME, usually ~/.local/share).
  virtual std::filesystem::path DataHome() const = 0;
  // The user's documents folder (XDG_DOCUMENTS_DIR, usually ~/Documents).
  virtual std::filesystem::path DocumentsFolder() const = 0;
  // Where private temporary folders are made ($TMPDIR, else /tmp).
  virtual std::filesystem::path TempRoot() const = 0;
  // The running program's file, absolute.
  virtual std::filesystem::path ProgramFile() const = 0;
  virtual TVolumeInfo VolumeOf(const std::filesystem::path& path) const = 0;
  // Moves a file or folder to the desktop's trash; false when that failed.
  virtual bool MoveToTrash(const std::filesystem::path& path) = 0;
};

// Everything below one root folder: config, data, Documents, tmp, program/tessarin and trash.
// Volumes are those added with AddVolume (the longest mount point that holds a path wins).
class TFakeSystemFolders final : public ISystemFolders {
public:
  explicit TFakeSystemFolders(std::filesystem::path root);
  std::filesystem::path ConfigFolder() const override { return FRoot / "config" / "Tessarin Word Processor"; }
  std::filesystem::path DataHome() const override { return FRoot / "data"; }
  std::filesystem::path DocumentsFolder() const override { return FRoot / "Documents"; }
  std::filesystem::path TempRoot() const override { return FRoot / "tmp"; }
  std::filesystem::path ProgramFile() const override { return FProgramFile; }
  TVolumeInfo VolumeOf(const std::filesystem::path& path) const override;
  bool MoveToTrash(const std::filesystem::path& path) override;

  void SetProgramFile(std::filesystem::path file) { FProgramFile = std::move(file); }
  void AddVolume(const std::filesystem::path& mountPoint, bool removable, bool network = false);
  std::filesystem::path TrashFolder() const { return FRoot / "trash"; }

private:
  std::filesystem::path FRoot;
  std::filesystem::path FProgramFile;
  std::map<std::string, TVolumeInfo> FVolumes;
};

}  // namespace tessarin
