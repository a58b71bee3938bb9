/*
 * Carries clipboard data between the program, which handles byte blocks under MIME names, and Qt.
 * The reading methods fetch the current contents anew at every call and answer with an empty
 * result or false when there are none. Plain text goes through Qt's text calls in both directions
 * and is UTF-8 on the program's side; other formats pass as raw bytes.
 */
#include "platform/qt/QtClipboard.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QString>
#include <QStringList>

namespace tessarin {

namespace {

// Qt hands plain text out under "text/plain" and decodes the charset itself; the program asks
// for UTF-8 by its full name.
bool IsPlainText(const std::string& mime) { return mime == ClipboardMime::PlainText || mime == "text/plain"; }

const QMimeData* Content() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  return clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
}

}  // namespace

std::vector<std::string> TQtClipboard::Formats() {
  std::vector<std::string> formats;
  const QMimeData* data = Content();
  if (!data) return formats;
  for (const QString& format : data->formats()) formats.push_back(format.toStdString());
  if (data->hasText()) formats.push_back(ClipboardMime::PlainText);
  if (data->hasImage() && !data->hasFormat(ClipboardMime::Png)) formats.push_back(ClipboardMime::Png);
  return formats;
}

bool TQtClipboard::HasFormat(const std::string& mime) {
  const QMimeData* data = Content();
  if (!data) return false;
  if (IsPlainText(mime)) return data->hasText();
  if (mime == ClipboardMime::Png && data->hasImage()) return true;
  return data->hasFormat(QString::fromStdString(mime));
}

std::vector<uint8_t> TQtClipboard::Data(const std::string& mime) {
  const QMimeData* data = Content();
  if (!data) return {};
  QByteArray bytes;
  if (IsPlainText(mime)) {
    bytes = data->text().toUtf8();
  } else {
    bytes = data->data(QString::fromStdString(mime));
  }
  // A format the clipboard lacks gives an empty array as well, so the result alone does not tell a
  // missing format from empty data.
  return {bytes.begin(), bytes.end()};
}

void TQtClipboard::SetData(const std::vector<TClipboardItem>& items) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return;
  auto data = new QMimeData;
  for (const auto& [mime, bytes] : items) {
    const QByteArray block(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    if (IsPlainText(mime)) {
      data->setText(QString::fromUtf8(block));
    } else {
      data->setData(QString::fromStdString(mime), block);
    }
  }
  // The clipboard takes ownership of the object, so it is not deleted here. The call replaces the
  // whole contents, which is why the items are gathered in one object first.
  clipboard->setMimeData(data, QClipboard::Clipboard);
}

}  // namespace tessarin
