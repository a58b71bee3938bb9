/*
 * Answers volume lookups from a map filled by AddVolume, taking the longest mount point that holds
 * the path, while MoveToTrash really renames files on disk.
 */
#include "platform/ISystemFolders.h"

namespace tessarin {

namespace fs = std::filesystem;

TFakeSystemFolders::TFakeSystemFolders(fs::path root)
    : FRoot(std::move(root)), FProgramFile(FRoot / "program" / "tessarin") {}

TVolumeInfo TFakeSystemFolders::VolumeOf(const fs::path& path) const {
  const std::string text = path.lexically_normal().string();
  TVolumeInfo best;
  size_t bestLength = 0;
  for (const auto& [point, volume] : FVolumes) {
    // The slash test keeps /media/usb from claiming /media/usb2; a point that itself ends in a
    // slash, such as the root, needs no such test.
    const bool holds = text == point || (text.starts_with(point) && (point.ends_with('/') || text[point.size()] == '/'));
    if (holds && point.size() >= bestLength) {
      best = volume;
      bestLength = point.size();
    }
  }
  return best;
}

bool TFakeSystemFolders::MoveToTrash(const fs::path& path) {
  std::error_code ec;
  fs::create_directories(TrashFolder(), ec);
  fs::rename(path, TrashFolder() / path.filename(), ec);
  return !ec;
}

void TFakeSystemFolders::AddVolume(const fs::path& mountPoint, bool removable, bool network) {
  FVolumes[mountPoint.lexically_normal().string()] = {mountPoint, removable, network};
}

}  // namespace tessarin
