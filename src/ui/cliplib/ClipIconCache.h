// ClipIconCache.h — the small icons of clip files, taken from the desktop's icon theme by the
// file's MIME type. Files of one extension share one icon, except icon files, which are their
// own picture.
#pragma once
#include <QIcon>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <map>

namespace tessarin {

class TClipIconCache {
public:
  QIcon GetIcon(const std::filesystem::path& file);
  // How many icons were looked up in the theme (or read from the file), for tests.
  int32_t Lookups() const { return FLookups; }

private:
  std::map<QString, QIcon> FByPath;       // lower-case path
  std::map<QString, QIcon> FByExtension;  // lower-case extension
  int32_t FLookups = 0;
};

}  // namespace tessarin
