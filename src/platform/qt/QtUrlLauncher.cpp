/*
 * Hands URLs and local files to the desktop's handlers and reports the outcome as a TLaunchResult.
 */
#include "platform/qt/QtUrlLauncher.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace tessarin {

TLaunchResult TQtUrlLauncher::OpenUrl(const std::string& url) {
  const QUrl target = QUrl(QString::fromUtf8(url.data(), qsizetype(url.size())), QUrl::TolerantMode);
  // Text without a scheme does not say which handler is meant, so it fails before the desktop is
  // asked.
  if (!target.isValid() || target.scheme().isEmpty()) return TLaunchResult::Failed;
  return QDesktopServices::openUrl(target) ? TLaunchResult::Started : TLaunchResult::Failed;
}

TLaunchResult TQtUrlLauncher::OpenFile(const std::filesystem::path& file) {
  std::error_code error;
  // A lookup that ends in an error also counts as not existing and gives NotFound.
  if (!std::filesystem::exists(file, error)) return TLaunchResult::NotFound;
  const QUrl target = QUrl::fromLocalFile(QString::fromStdString(file.string()));
  return QDesktopServices::openUrl(target) ? TLaunchResult::Started : TLaunchResult::Failed;
}

}  // namespace tessarin
