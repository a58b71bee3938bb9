/*
 * Fetches a URL into a local file with Qt's network classes behind a blocking call. DownloadFile
 * turns away requests it must not make, then a TDownloadRun repeats attempts until one completes,
 * one fails for good or the caller declines to try again. The received count, the total and the
 * validator outlive an attempt, which lets the next one ask for just the rest. Within an attempt a
 * local event loop delivers the headers, the data and the end of the reply, and the first failure
 * noted decides the outcome.
 */
#include "platform/net/HttpDownload.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <optional>

namespace tessarin {

namespace {

constexpr const char16_t* LostConnectionText =
    u"The connection to %s has been closed.\rTessarin is unable to proceed with the updating.\r\rPlease log into the "
    u"Internet again, then click Retry in this dialog.\rTessarin will resume downloading automatically.";
constexpr const char16_t* NoConnectionText =
    u"Cannot connect to the remote host %s.\rIf you are not connected to the Internet, please connect and click Retry.";
constexpr const char16_t* GaveUpText =
    u"You just canceled updating because of connection problems. You can always choose the \"Help | Check for "
    u"Updates\" menu command at a later stage when you have restored your Internet connection.";

std::u16string WithHost(const char16_t* pattern, const QString& host) {
  std::u16string text(pattern);
  if (const size_t at = text.find(u"%s"); at != std::u16string::npos) text.replace(at, 2, host.toStdU16String());
  return text;
}

// What the first response said about the file, to recognise it on a reconnection.
struct TValidator {
  QByteArray ETag;
  QByteArray LastModified;
  int64_t Length = -1;
  // Without either value a reconnection cannot ask for the rest, and the file is fetched from its
  // start.
  bool Usable() const { return !ETag.isEmpty() || !LastModified.isEmpty(); }
};

// Lost and NoConnection may lead to another attempt; the other two end the run.
enum class TAttemptEnd : uint8_t { Complete, Lost, NoConnection, Fatal };

struct TAttempt {
  TAttemptEnd End = TAttemptEnd::Fatal;
  TDownloadStatus Status = TDownloadStatus::Failed;
  std::string Error;
};

// "bytes 100-199/200": the first byte the server sends.
std::optional<int64_t> RangeStart(const QByteArray& contentRange) {
  const QByteArray text = contentRange.trimmed();
  if (!text.startsWith("bytes ")) return std::nullopt;
  const qsizetype dash = text.indexOf('-');
  if (dash < 0) return std::nullopt;
  bool ok = false;
  const qint64 start = text.mid(6, dash - 6).toLongLong(&ok);
  return ok ? std::optional<int64_t>(start) : std::nullopt;
}

class TDownloadRun {
public:
  explicit TDownloadRun(const TDownloadRequest& request) : FRequest(request) {
    // Redirects are followed, but not from https to http.
    FManager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    FManager.setAutoDeleteReplies(false);
    // Started once for the whole run, so time spent on earlier attempts and on waiting for an
    // answer to AskRetry counts against the limit.
    FClock.start();
  }

  TDownloadResult Run() {
    TDownloadResult result;
    const QUrl url(QString::fromStdString(FRequest.Url));
    const QString host = url.host();
    FFile.setFileName(QString::fromStdString(FRequest.LocalFile.string()));
    for (;;) {
      const TAttempt attempt = Attempt(url, result);
      if (attempt.End == TAttemptEnd::Complete) {
        result.Status = TDownloadStatus::Complete;
        break;
      }
      if (attempt.End == TAttemptEnd::Fatal) {
        result.Status = attempt.Status;
        result.Error = attempt.Error;
        break;
      }
      const bool silent = (FRequest.Options & DownloadOption::Silent) != 0;
      const std::u16string question = WithHost(attempt.End == TAttemptEnd::Lost ? LostConnectionText : NoConnectionText, host);
      // The clock is tested before asking, so that no question appears when there is no time left
      // to try again.
      if (silent || !FRequest.AskRetry || TimeIsUp() || !FRequest.AskRetry(question)) {
        if (!silent && !(FRequest.Options & DownloadOption::NoClosingNotice) && FRequest.Notify) FRequest.Notify(GaveUpText);
        // Tested afresh, as the limit may have passed while the question was open.
        result.Status = TimeIsUp() ? TDownloadStatus::TimedOut : TDownloadStatus::Failed;
        result.Error = attempt.Error;
        break;
      }
    }
    FFile.close();
    result.Bytes = FReceived;
    if (!result.Ok()) QFile::remove(FFile.fileName());
    return result;
  }

private:
  bool TimeIsUp() const { return FClock.elapsed() >= FRequest.TimeLimitMs; }
  bool Stopped() const { return FRequest.Stop && FRequest.Stop->load(); }

  TAttempt Fatal(TDownloadStatus status, std::string error) { return {TAttemptEnd::Fatal, status, std::move(error)}; }

  // Makes one request and waits for its end. What it wrote stays in the file and in FReceived, for
  // the next attempt to build on.
  TAttempt Attempt(const QUrl& url, TDownloadResult& result) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Tessarin Word Processor"));
    request.setTransferTimeout(FRequest.StallLimitMs);
    const bool resuming = FReceived > 0 && FValidator.Usable();
    if (resuming) {
      // After 4096 bytes this asks for "bytes=4096-". If-Range has the server send that part only
      // while the validator still matches, and the whole file with status 200 otherwise.
      request.setRawHeader("Range", "bytes=" + QByteArray::number(qint64(FReceived)) + "-");
      request.setRawHeader("If-Range", !FValidator.ETag.isEmpty() ? FValidator.ETag : FValidator.LastModified);
    }
    QNetworkReply* reply = FManager.get(request);
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    // At least 1 ms, so that a limit already passed still fires the timer; the cap keeps the value
    // within an int.
    const int64_t left = std::max<int64_t>(1, FRequest.TimeLimitMs - FClock.elapsed());
    deadline.start(int(std::min<int64_t>(left, INT32_MAX)));
    QTimer poll;
    // Notices Stop while no data arrives, when the read loop does not run.
    poll.start(50);
    std::optional<TAttempt> failure;
    bool headersSeen = false;
    const auto fail = [&](TAttempt attempt) {
      // Only the first failure is kept, and it is stored before the abort, because aborting makes
      // the reply signal its end and an error of its own.
      if (!failure) failure = std::move(attempt);
      reply->abort();
    };
    const auto onHeaders = [&]() {
      headersSeen = true;
      const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
      const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
      const int64_t announced = length.isValid() ? length.toLongLong() : -1;
      // A partial answer counts only if one was asked for and it starts at exactly the next byte
      // wanted. Any other 206 falls through to the refusal below, since its bytes would not fit
      // the file.
      if (status == 206 && resuming && RangeStart(reply->rawHeader("Content-Range")) == FReceived) {
        ++result.Resumed;
        if (!FFile.isOpen() && !FFile.open(QIODevice::WriteOnly | QIODevice::Append))
          return fail(Fatal(TDownloadStatus::WriteError, "cannot open the local file"));
        // The announced length covers only the rest: 4096 received and 6000 announced make 10096.
        FTotal = announced >= 0 ? FReceived + announced : -1;
      } else if (status == 200) {
        // A fresh start, also when the server sends the whole file again or its validator
        // changed: what was received before is dropped, never joined to the new bytes.
        if (FReceived > 0) ++result.Restarted;
        // QFile does not open a file that is already open, and it may still be open from the
        // attempt before.
        FFile.close();
        if (!FFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
          return fail(Fatal(TDownloadStatus::WriteError, "cannot open the local file"));
        FReceived = 0;
        FTotal = announced;
        FValidator = {reply->rawHeader("ETag"), reply->rawHeader("Last-Modified"), announced};
      } else {
        return fail(Fatal(TDownloadStatus::Failed, "the server answered " + std::to_string(status)));
      }
      // Stops before any data is stored when the size is announced. An unknown total of -1 passes,
      // and the test on each block takes over.
      if (FTotal > FRequest.MaxBytes) return fail(Fatal(TDownloadStatus::TooLarge, "the file is larger than allowed"));
      if (FRequest.Progress) FRequest.Progress(FReceived, FTotal);
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
      if (!headersSeen && !failure) onHeaders();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
      if (failure) return;
      // The status must be judged before the first byte is written, as it decides whether the file
      // is continued or emptied.
      if (!headersSeen) onHeaders();
      if (failure) return;
      while (reply->bytesAvailable() > 0) {
        // Sleeping holds up this thread's event loop, so the timers wait too; the pause ends when
        // the flag clears or on Stop.
        if (FRequest.Pause)
          while (FRequest.Pause->load() && !Stopped()) QThread::msleep(20);
        if (Stopped()) return fail(Fatal(TDownloadStatus::Aborted, "stopped"));
        // Small blocks let Stop, Pause, the size limit and the progress take effect at least every
        // 1024 bytes.
        const QByteArray block = reply->read(1024);
        if (FReceived + block.size() > FRequest.MaxBytes)
          return fail(Fatal(TDownloadStatus::TooLarge, "the file is larger than allowed"));
        if (FFile.write(block) != block.size()) return fail(Fatal(TDownloadStatus::WriteError, "cannot write the local file"));
        FReceived += block.size();
        if (FRequest.Progress) FRequest.Progress(FReceived, FTotal);
      }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] { fail(Fatal(TDownloadStatus::TimedOut, "the download took too long")); });
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
      if (Stopped()) fail(Fatal(TDownloadStatus::Aborted, "stopped"));
    });
    // A reply that has already finished would not signal again, and the loop would never quit.
    if (!reply->isFinished()) loop.exec();
    // Bytes that came with the end of the reply.
    if (!failure && reply->bytesAvailable() > 0) emit reply->readyRead();
    // Copied out now, since the reply is deleted before they are used.
    const QNetworkReply::NetworkError error = reply->error();
    const std::string errorText = reply->errorString().toStdString();
    const bool sawHeaders = headersSeen;
    delete reply;
    FFile.flush();
    if (failure) return *failure;
    if (error == QNetworkReply::NoError) {
      if (!sawHeaders) return Fatal(TDownloadStatus::Failed, "no answer");
      // An end without an error but short of the announced total is treated as a lost connection,
      // so the rest can still be fetched.
      if (FTotal >= 0 && FReceived != FTotal) return {TAttemptEnd::Lost, TDownloadStatus::Failed, "the transfer ended early"};
      return {TAttemptEnd::Complete, TDownloadStatus::Complete, {}};
    }
    // Trying again would not help with these, so the caller is not asked.
    switch (error) {
      case QNetworkReply::SslHandshakeFailedError:
      case QNetworkReply::InsecureRedirectError:
      case QNetworkReply::TooManyRedirectsError:
      case QNetworkReply::ContentNotFoundError:
      case QNetworkReply::ContentAccessDenied:
      case QNetworkReply::AuthenticationRequiredError:
      case QNetworkReply::ProtocolUnknownError:
        return Fatal(TDownloadStatus::Failed, errorText);
      default: break;
    }
    // The stall limit also cancels the reply. With time left, that counts as a connection problem
    // and can be retried.
    if (error == QNetworkReply::OperationCanceledError && TimeIsUp()) return Fatal(TDownloadStatus::TimedOut, errorText);
    return {sawHeaders ? TAttemptEnd::Lost : TAttemptEnd::NoConnection, TDownloadStatus::Failed, errorText};
  }

  const TDownloadRequest& FRequest;
  QNetworkAccessManager FManager;
  QElapsedTimer FClock;
  QFile FFile;
  TValidator FValidator;
  int64_t FReceived = 0;
  int64_t FTotal = -1;
};

}  // namespace

// An empty path becomes "/", and a path without a leading slash gets one.
std::string DownloadUrl(const std::string& host, const std::string& path) {
  std::string url = "https://";
  url += host;
  if (path.empty() || path.front() != '/') url.push_back('/');
  url += path;
  return url;
}

bool DownloadUrlAllowed(const std::string& url, bool allowLoopbackHttp) {
  const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
  // A URL carrying a user name or password is refused, whatever its scheme.
  if (!parsed.isValid() || parsed.host().isEmpty() || !parsed.userInfo().isEmpty()) return false;
  if (parsed.scheme() == QLatin1String("https")) return true;
  // The host is compared as text, so "localhost" does not pass.
  return allowLoopbackHttp && parsed.scheme() == QLatin1String("http") && parsed.host() == QLatin1String("127.0.0.1");
}

TDownloadResult DownloadFile(const TDownloadRequest& request) {
  TDownloadResult result;
  // Returns before a run is made, leaving any existing local file alone, with the default status
  // Failed.
  if (request.Options & DownloadOption::Offline) {
    result.Error = "offline";
    return result;
  }
  if (!DownloadUrlAllowed(request.Url, request.AllowLoopbackHttp)) {
    result.Status = TDownloadStatus::Refused;
    result.Error = "only https addresses are fetched";
    return result;
  }
  TDownloadRun run(request);
  return run.Run();
}

}  // namespace tessarin
