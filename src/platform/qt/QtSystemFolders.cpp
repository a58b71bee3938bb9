/*
 * Finds the user's folders, the running program's file and the volume of a path. The folder
 * queries bring Qt's locations through ToPath into std::filesystem paths. VolumeOf reads the mount
 * table below FProcRoot, keeps the deepest mount that holds the path and gives its device number
 * to IsRemovableDevice, which looks it up below FSysRoot. Nothing is cached, so each call reads
 * the system as it is then.
 */
#include "platform/qt/QtSystemFolders.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tessarin {

namespace fs = std::filesystem;

namespace {

fs::path ToPath(const QString& text) { return fs::path(QFile::encodeName(text).toStdString()); }

// Mount points in mountinfo have blanks, tabs, line breaks and backslashes as octal escapes.
std::string UnescapeMountField(const std::string& field) {
  // A backslash and three digits become one byte: \040 gives 0 * 64 + 4 * 8 + 0 = 32, a blank. The
  // first digit ends at 3 because 3 * 64 + 63 = 255 is the largest byte.
  std::string text;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3') {
      text += char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      text += field[i];
    }
  }
  return text;
}

bool IsNetworkFileSystem(const std::string& type) {
  static const std::array<std::string, 12> networkTypes = {"nfs",  "nfs4", "cifs",      "smb3",      "smbfs",    "9p",
                                                            "afs", "ceph", "glusterfs", "davfs",     "fuse.sshfs", "ncpfs"};
  for (const auto& networkType : networkTypes) {
    if (type == networkType) return true;
  }
  return false;
}

// The slash demanded after the prefix keeps /home from holding /homework. The root is a case of
// its own because its name already ends in that slash.
bool Holds(const std::string& mountPoint, const std::string& path) {
  if (mountPoint == "/") return true;
  return path == mountPoint || (path.starts_with(mountPoint) && path[mountPoint.size()] == '/');
}

std::string ReadFirstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

}  // namespace

TQtSystemFolders::TQtSystemFolders(fs::path procRoot, fs::path sysRoot)
    : FProcRoot(std::move(procRoot)), FSysRoot(std::move(sysRoot)) {}

fs::path TQtSystemFolders::ConfigFolder() const {
  return ToPath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)) / "Tessarin Word Processor";
}

fs::path TQtSystemFolders::DataHome() const {
  return ToPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

fs::path TQtSystemFolders::DocumentsFolder() const {
  return ToPath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

fs::path TQtSystemFolders::TempRoot() const { return ToPath(QDir::tempPath()); }

fs::path TQtSystemFolders::ProgramFile() const {
  std::error_code ec;
  // A link that cannot be read gives an empty path, not an exception.
  const fs::path file = fs::read_symlink(FProcRoot / "self" / "exe", ec);
  return ec ? fs::path() : file;
}

TVolumeInfo TQtSystemFolders::VolumeOf(const fs::path& path) const {
  std::error_code ec;
  // Links are resolved first because one may lead into another mount; weakly_canonical also
  // accepts a path whose last parts do not exist yet.
  fs::path absolute = fs::weakly_canonical(fs::absolute(path, ec), ec);
  if (ec) absolute = path.lexically_normal();
  const std::string text = absolute.string();

  std::ifstream in(FProcRoot / "self" / "mountinfo");
  TVolumeInfo best;
  std::string bestDevice;
  // For /media/a/x, a mount on /media/a (length 8) wins over the root (length 1), whichever line
  // comes first.
  size_t bestLength = 0;
  std::string line;
  while (std::getline(in, line)) {
    // id parent major:minor root mount-point options [optional fields] - type source options
    std::istringstream fields(line);
    std::string id, parent, device, root, mountPoint;
    if (!(fields >> id >> parent >> device >> root >> mountPoint)) continue;
    mountPoint = UnescapeMountField(mountPoint);
    std::string field, type;
    // Skips the options and the varying number of optional fields up to the lone dash; without a
    // dash the type stays empty and counts as local.
    while (fields >> field && field != "-") {
    }
    fields >> type;
    // Later mounts over the same point hide the earlier ones, hence ">=".
    if (!Holds(mountPoint, text) || mountPoint.size() < bestLength) continue;
    best = TVolumeInfo{fs::path(mountPoint), false, IsNetworkFileSystem(type)};
    bestDevice = device;
    bestLength = mountPoint.size();
  }
  // A network mount has no local disk to ask. If no mount held the path, the result keeps its
  // empty MountPoint.
  if (!best.MountPoint.empty() && !best.Network) best.Removable = IsRemovableDevice(bestDevice);
  return best;
}

bool TQtSystemFolders::IsRemovableDevice(const std::string& majorMinor) const {
  std::error_code ec;
  // An entry such as 8:1 is a link into the device tree, whose resolved path names the bus
  // searched for below. A device number without an entry counts as fixed.
  fs::path device = fs::canonical(FSysRoot / "dev" / "block" / majorMinor, ec);
  if (ec) return false;
  // A partition's flags are those of the disk that holds it.
  if (fs::exists(device / "partition", ec)) device = device.parent_path();
  if (ReadFirstLine(device / "removable") == "1") return true;
  // Disks on these buses can be unplugged even when they call themselves fixed.
  const std::string where = device.string();
  return where.find("/usb") != std::string::npos || where.find("/firewire") != std::string::npos ||
         where.find("/ieee1394") != std::string::npos;
}

bool TQtSystemFolders::MoveToTrash(const fs::path& path) {
  return QFile::moveToTrash(QFile::decodeName(QByteArray::fromStdString(path.string())));
}

}  // namespace tessarin
