/*
 * Downloads one picture per call and blocks the caller until there is a result. The URL is checked
 * first, then the addresses its host resolves to, and a refusal at either step returns before any
 * request is made. The wait is a nested event loop, so other events of the thread are handled
 * while a download runs. Callbacks only record why they stopped the transfer; the status is chosen
 * once the loop has ended.
 */
#include "platform/qt/QtPictureFetcher.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include "platform/PictureFetchPolicy.h"

namespace tessarin {

namespace {

// One non-public address among several rejects the whole host, as does a failed or empty lookup.
bool AllAddressesPublic(const QHostInfo& info) {
  if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) return false;
  for (const QHostAddress& address : info.addresses()) {
    const auto parsed = ParseIpLiteral(address.toString().toStdString());
    if (!parsed || !IsPublicAddress(*parsed)) return false;
  }
  return true;
}

}  // namespace

TFetchResult TQtPictureFetcher::Fetch(const std::string& url) {
  TFetchResult result;
  const auto checked = CheckFetchUrl(url);
  if (!checked) {
    result.Status = TFetchStatus::Refused;
    return result;
  }
  if (!ParseIpLiteral(checked->Host) && !AllAddressesPublic(QHostInfo::fromName(QString::fromStdString(checked->Host)))) {
    result.Status = TFetchStatus::Refused;
    return result;
  }
  QNetworkAccessManager manager;
  manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
  QNetworkRequest request(QUrl(QString::fromStdString(url)));
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  // This limit is on a transfer without progress; the timer below bounds the whole download,
  // however steadily bytes arrive.
  request.setTransferTimeout(PictureFetchTimeoutMs);
  QNetworkReply* reply = manager.get(request);
  QEventLoop loop;
  QTimer timer;
  timer.setSingleShot(true);
  // abort() also ends in the finished signal, so these flags are what tells a stopped transfer
  // from other errors.
  bool timedOut = false;
  bool tooLarge = false;
  QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
    timedOut = true;
    reply->abort();
  });
  QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64 total) {
    // total is -1 while the length is unknown, and then only received can exceed the limit.
    if (received > MaxFetchedPictureBytes || total > MaxFetchedPictureBytes) {
      tooLarge = true;
      reply->abort();
    }
  });
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  timer.start(PictureFetchTimeoutMs);
  loop.exec();
  if (tooLarge) {
    result.Status = TFetchStatus::TooLarge;
  } else if (timedOut) {
    result.Status = TFetchStatus::TimedOut;
  } else if (reply->error() == QNetworkReply::NoError &&
             reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200) {
    const QByteArray bytes = reply->readAll();
    if (bytes.size() > MaxFetchedPictureBytes) {
      result.Status = TFetchStatus::TooLarge;
    } else {
      result.Data.assign(bytes.begin(), bytes.end());
      result.Status = TFetchStatus::Done;
    }
  }
  reply->deleteLater();
  return result;
}

}  // namespace tessarin
