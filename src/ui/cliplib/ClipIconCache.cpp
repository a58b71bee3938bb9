/*
 * Answers from two maps, first by path and then by extension, and asks the file or the icon theme
 * only when both miss. The style's plain file icon is the last resort.
 */
#include "ui/cliplib/ClipIconCache.h"

#include <QApplication>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStyle>

namespace tessarin {

QIcon TClipIconCache::GetIcon(const std::filesystem::path& file) {
  const QString path = QString::fromStdString(file.string());
  const QString key = path.toLower();
  if (const auto found = FByPath.find(key); found != FByPath.end()) return found->second;
  const QString extension = QFileInfo(path).suffix().toLower();
  const bool iconFile = extension == QLatin1String("ico");
  if (!iconFile) {
    if (const auto found = FByExtension.find(extension); found != FByExtension.end()) {
      FByPath[key] = found->second;
      return found->second;
    }
  }
  ++FLookups;
  QIcon icon;
  if (iconFile) icon = QIcon(path);
  if (icon.isNull()) {
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
  }
  if (icon.isNull()) icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
  FByPath[key] = icon;
  // Icon files stay out of this map; otherwise the first one's picture would be cached for the
  // whole extension.
  if (!iconFile) FByExtension[extension] = icon;
  return icon;
}

}  // namespace tessarin
