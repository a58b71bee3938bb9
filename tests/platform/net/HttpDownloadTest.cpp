/*
 * Runs real downloads against a small HTTP server in the same process and checks the result, the
 * file left on disk and the requests the server saw. Server and download share one thread: the
 * server's slots run only while DownloadFile spins the event loop, so a test sets the server up
 * beforehand or changes it from the request's callbacks. The server can cut its answers short and
 * withhold length or ETag, which drives the resume, restart and failure paths.
 */
#include "platform/net/HttpDownload.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <fstream>
#include <iterator>

#include "foundation/ScratchFolders.h"

namespace tessarin::test {
namespace {

// A one-file HTTP server on 127.0.0.1, served by the event loop the download runs. It honours
// Range with If-Range against its ETag, and can cut its first answers short.
class TLoopbackServer {
public:
  TLoopbackServer() {
    // Port 0 lets the system pick a free port, so parallel test runs don't collide; Url() reads
    // the chosen one back.
    FServer.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    QObject::connect(&FServer, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = FServer.nextPendingConnection()) {
        // The socket is the context object of the connection, so the lambda and the pointer it
        // captured go when the socket is deleted.
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Serve(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(FServer.serverPort()) + "/file.bin"; }

  QByteArray Body;
  QByteArray ETag = "\"v1\"";
  bool SendLength = true;
  // Answers to cut after this many body bytes, counted down per answer.
  int32_t CutAnswers = 0;
  int32_t CutAt = 0;
  std::vector<QByteArray> Ranges;  // the Range header of each request, empty for none

private:
  void Serve(QTcpSocket* socket) {
    // A request may arrive in several pieces. They are gathered per socket until the blank line
    // that ends the header; nothing is answered before that.
    QByteArray& buffer = FBuffers[socket];
    buffer += socket->readAll();
    if (!buffer.contains("\r\n\r\n")) return;
    QByteArray range, ifRange;
    for (const QByteArray& line : buffer.split('\n')) {
      const QByteArray trimmed = line.trimmed();
      if (trimmed.toLower().startsWith("range:")) range = trimmed.mid(6).trimmed();
      if (trimmed.toLower().startsWith("if-range:")) ifRange = trimmed.mid(9).trimmed();
    }
    // From here on the reference above is dangling and must not be used. Erasing also gives a
    // later socket at the same address an empty buffer.
    FBuffers.erase(socket);
    Ranges.push_back(range);
    qint64 start = 0;
    // A range counts only when If-Range equals the current ETag; otherwise start stays 0 and the
    // whole body goes out with a 200. For "bytes=16000-" the dash is at index 11, so mid(6, 5)
    // gives 16000.
    if (range.startsWith("bytes=") && ifRange == ETag && !ETag.isEmpty()) start = range.mid(6, range.indexOf('-') - 6).toLongLong();
    const QByteArray part = Body.mid(start);
    QByteArray head = start > 0 ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 OK\r\n";
    if (!ETag.isEmpty()) head += "ETag: " + ETag + "\r\n";
    if (start > 0)
      head += "Content-Range: bytes " + QByteArray::number(start) + "-" + QByteArray::number(Body.size() - 1) + "/" +
              QByteArray::number(Body.size()) + "\r\n";
    if (SendLength) head += "Content-Length: " + QByteArray::number(part.size()) + "\r\n";
    // Without a Content-Length, the closing of the connection is what marks the end of the body.
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    if (CutAnswers > 0) {
      --CutAnswers;
      socket->write(part.left(CutAt));
      // abort() throws away what is still waiting to be written, so the cut part must be flushed
      // first or the client might receive nothing.
      socket->flush();
      socket->abort();
      return;
    }
    socket->write(part);
    // Unlike abort(), this closes only after the pending bytes have been written.
    socket->disconnectFromHost();
  }

  QTcpServer FServer;
  std::map<QTcpSocket*, QByteArray> FBuffers;
};

QByteArray Pattern(int32_t size, char seed) {
  QByteArray bytes(size, 0);
  // The pattern repeats every 251 bytes, and 16000 is no multiple of that, so a resumed part
  // joined at a wrong place would show in the comparison. Different seeds give different contents
  // at the same length.
  for (int32_t i = 0; i < size; ++i) bytes[i] = char(seed + i * 7 % 251);
  return bytes;
}

QByteArray ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return QByteArray::fromStdString(text);
}

class HttpDownloadTest : public ::testing::Test {
protected:
  TDownloadRequest Request() {
    TDownloadRequest request;
    request.Url = Server.Url();
    request.LocalFile = Scratch.Path() / "got.bin";
    request.AllowLoopbackHttp = true;
    // These limits only keep a hanging download from blocking the test run.
    request.TimeLimitMs = 20000;
    request.StallLimitMs = 5000;
    return request;
  }
  TScratchDir Scratch;
  TLoopbackServer Server;
};

TEST(DownloadUrlTest, OnlyHttpsOrLoopbackHttpWhenAllowed) {
  EXPECT_EQ(DownloadUrl("www.tessarin.org", "update_tessarin_en.txt"), "https://www.tessarin.org/update_tessarin_en.txt");
  struct TCase {
    const char* Url;
    bool Loopback;
    bool Allowed;
  };
  const TCase cases[] = {
      {"https://www.tessarin.org/a.txt", false, true},     {"http://www.tessarin.org/a.txt", false, false},
      {"http://www.tessarin.org/a.txt", true, false},      {"http://127.0.0.1:8080/a", true, true},
      {"http://127.0.0.1:8080/a", false, false},           {"ftp://www.tessarin.org/a", true, false},
      {"https://user:pw@www.tessarin.org/a", false, false}, {"file:///etc/passwd", true, false},
  };
  for (const TCase& c : cases) EXPECT_EQ(DownloadUrlAllowed(c.Url, c.Loopback), c.Allowed) << c.Url;
}

TEST_F(HttpDownloadTest, AWholeFileArrivesWithOrWithoutALength) {
  Server.Body = Pattern(5000, 3);
  for (const bool length : {true, false}) {
    Server.SendLength = length;
    std::vector<int64_t> totals;
    TDownloadRequest request = Request();
    request.Progress = [&](int64_t, int64_t total) { totals.push_back(total); };
    const TDownloadResult result = DownloadFile(request);
    ASSERT_TRUE(result.Ok()) << result.Error;
    EXPECT_EQ(ReadAll(request.LocalFile), Server.Body);
    ASSERT_FALSE(totals.empty());
    // Without an announced length, the total is reported as -1.
    EXPECT_EQ(totals.back(), length ? 5000 : -1);
  }
}

TEST_F(HttpDownloadTest, ALostConnectionResumesWhenTheValidatorMatches) {
  Server.Body = Pattern(40000, 1);
  Server.CutAnswers = 1;
  Server.CutAt = 16000;
  int32_t asked = 0;
  TDownloadRequest request = Request();
  request.AskRetry = [&](const std::u16string& text) {
    EXPECT_NE(text.find(u"has been closed"), std::u16string::npos);
    // Agrees to the first retry only, so a download that keeps breaking ends instead of asking for
    // ever.
    return ++asked == 1;
  };
  const TDownloadResult result = DownloadFile(request);
  ASSERT_TRUE(result.Ok()) << result.Error;
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(result.Resumed, 1);
  EXPECT_EQ(result.Restarted, 0);
  ASSERT_EQ(Server.Ranges.size(), 2u);
  // The second request starts at the first byte not yet received: the bytes 0 to 15999 had arrived
  // before the cut.
  EXPECT_EQ(Server.Ranges[1], "bytes=16000-");
  EXPECT_EQ(ReadAll(request.LocalFile), Server.Body);
}

TEST_F(HttpDownloadTest, AChangedFileOrAMissingValidatorStartsAgain) {
  for (const bool changeETag : {true, false}) {
    Server.Body = Pattern(30000, 2);
    Server.ETag = changeETag ? "\"v1\"" : "";
    Server.CutAnswers = 1;
    Server.CutAt = 10000;
    Server.Ranges.clear();
    TDownloadRequest request = Request();
    // The question comes between the lost answer and the next request, which makes it the moment
    // to swap the file. As the length stays the same, only the validator can reveal the change.
    request.AskRetry = [&](const std::u16string&) {
      // The file on the server changes, keeping its length.
      Server.Body = Pattern(30000, 9);
      if (changeETag) Server.ETag = "\"v2\"";
      return true;
    };
    const TDownloadResult result = DownloadFile(request);
    ASSERT_TRUE(result.Ok()) << result.Error;
    EXPECT_EQ(result.Restarted, 1);
    EXPECT_EQ(result.Resumed, 0);
    EXPECT_EQ(ReadAll(request.LocalFile), Server.Body);
    // Without a validator the second request does not even ask for a range.
    if (!changeETag) {
      EXPECT_TRUE(Server.Ranges[1].isEmpty());
    }
  }
}

TEST_F(HttpDownloadTest, FailuresLeaveNoFile) {
  Server.Body = Pattern(20000, 5);
  struct TCase {
    const char* Name;
    std::function<void(TDownloadRequest&)> Setup;
    TDownloadStatus Status;
  };
  // The setups run in order on one server and partly build on each other: SendLength stays false
  // after the second case until the third sets it again. CutAnswers is cleared after each round.
  const TCase cases[] = {
      {"announced length over the cap", [](TDownloadRequest& r) { r.MaxBytes = 10000; }, TDownloadStatus::TooLarge},
      {"unannounced length over the cap",
       [this](TDownloadRequest& r) {
         Server.SendLength = false;
         r.MaxBytes = 10000;
       },
       TDownloadStatus::TooLarge},
      {"lost and given up",
       [this](TDownloadRequest& r) {
         Server.SendLength = true;
         // Every answer is cut: the network layer may send a request again by itself when a
         // connection breaks before anything arrived, and that one must not get the file.
         Server.CutAnswers = 10;
         Server.CutAt = 100;
         r.AskRetry = [](const std::u16string&) { return false; };
       },
       TDownloadStatus::Failed},
      {"silent, lost", [this](TDownloadRequest& r) {
         Server.CutAnswers = 10;
         Server.CutAt = 100;
         r.Options = DownloadOption::Silent;
         r.AskRetry = [](const std::u16string&) -> bool { ADD_FAILURE() << "a silent download asked"; return true; };
       },
       TDownloadStatus::Failed},
      {"offline", [](TDownloadRequest& r) { r.Options = DownloadOption::Offline | DownloadOption::CacheFallback; },
       TDownloadStatus::Failed},
      {"plain http elsewhere", [](TDownloadRequest& r) { r.AllowLoopbackHttp = false; }, TDownloadStatus::Refused},
  };
  for (const TCase& c : cases) {
    // An older file stands at the target before each round, so its absence afterwards shows that
    // the failed download removed it. For the refused and offline cases only the lack of any
    // request is checked.
    std::ofstream(Scratch.Path() / "got.bin") << "old";
    TDownloadRequest request = Request();
    c.Setup(request);
    const size_t requestsBefore = Server.Ranges.size();
    const TDownloadResult result = DownloadFile(request);
    EXPECT_EQ(result.Status, c.Status) << c.Name << ": " << result.Error;
    if (c.Status == TDownloadStatus::Refused || (request.Options & DownloadOption::Offline)) {
      EXPECT_EQ(Server.Ranges.size(), requestsBefore) << c.Name;
    } else {
      EXPECT_FALSE(std::filesystem::exists(request.LocalFile)) << c.Name;
    }
    Server.CutAnswers = 0;
  }
}

TEST_F(HttpDownloadTest, AStopRequestEndsTheDownload) {
  Server.Body = Pattern(200000, 7);
  std::atomic<bool> stop{false};
  TDownloadRequest request = Request();
  request.Stop = &stop;
  request.Progress = [&](int64_t received, int64_t) {
    // Raised from within the transfer, after a little over 2 KB of 200000 bytes, so the stop meets
    // a download that is under way.
    if (received > 2048) stop = true;
  };
  const TDownloadResult result = DownloadFile(request);
  EXPECT_EQ(result.Status, TDownloadStatus::Aborted);
  EXPECT_FALSE(std::filesystem::exists(request.LocalFile));
}

}  // namespace
}  // namespace tessarin::test
