/*
 * Checks the local socket through which a second start of the program hands requests to the
 * running instance. PrepareInstanceFolder must come first, then TInstanceServer places its socket
 * in that folder and TInstanceConnection connects to it by path. ServeOnce runs the server on
 * another thread while the test plays the client, and the handler records what gets through. Both
 * ends are given a user id, and passing getuid() + 1 stands in for another user without needing a
 * second account.
 */
#include "platform/InstanceChannel.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

namespace tessarin {

namespace {

namespace fs = std::filesystem;

// Answers every request with its code plus 10 and keeps what it was asked.
class TRecordingHandler final : public IInstanceRequestHandler {
public:
  int32_t AnswerRequest(const TInstanceRequest& request) override {
    // This runs on the serving thread without a lock, so tests look at Requests only after the
    // future's get() has returned.
    Requests.push_back(request);
    return request.Code + 10;
  }
  std::vector<TInstanceRequest> Requests;
};

class InstanceChannelTest : public ::testing::Test {
protected:
  InstanceChannelTest() {
    // mkdtemp writes the chosen name over the X's, so it needs a buffer of its own that can be
    // changed.
    std::string pattern = (fs::temp_directory_path() / "tessarin-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch directory");
    Scratch = pattern;
    // The folder is only named here; each test has PrepareInstanceFolder create it. The document
    // does exist, because a request for a missing file does not reach the handler.
    Folder = Scratch / "tessarin";
    Document = Scratch / "a.rtf";
    std::ofstream(Document) << "{\\rtf1}";
  }
  ~InstanceChannelTest() override { fs::remove_all(Scratch); }

  // Serves one connection on another thread, as the running instance's event loop would.
  std::future<int32_t> ServeOnce(TInstanceServer& server, int timeoutMs = 2000) {
    // launch::async forces a real thread; a deferred call would start only at get(), after the
    // client had already waited for its answer. The server is captured by reference and must
    // outlive the future, which holds in the tests because the future is declared after it and its
    // destructor waits for the thread.
    return std::async(std::launch::async, [&server, this, timeoutMs] {
      return server.ServeConnection(Handler, timeoutMs);
    });
  }

  fs::path Scratch;
  fs::path Folder;
  fs::path Document;
  TRecordingHandler Handler;
};

}  // namespace

TEST_F(InstanceChannelTest, TheFolderAndTheSocketAreTheUsersAlone) {
  ASSERT_TRUE(PrepareInstanceFolder(Folder, getuid()));
  struct stat st {};
  ASSERT_EQ(stat(Folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  TInstanceServer server(Folder, getuid());
  ASSERT_EQ(lstat(server.SocketPath().c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 077, 0u);
  EXPECT_EQ(ListInstanceSockets(Folder, getuid()), std::vector<fs::path>{server.SocketPath()});

  // A folder others may enter, a link in its place or one of another user is not used.
  const fs::path open = Scratch / "open";
  fs::create_directory(open);
  // The mode is set separately because the umask would take bits away from a newly created folder.
  fs::permissions(open, fs::perms::all);
  EXPECT_FALSE(PrepareInstanceFolder(open, getuid()));
  fs::create_directory_symlink(Folder, Scratch / "link");
  EXPECT_FALSE(PrepareInstanceFolder(Scratch / "link", getuid()));
  EXPECT_FALSE(PrepareInstanceFolder(Folder, getuid() + 1));
}

TEST_F(InstanceChannelTest, RequestsAreAnsweredInTheOrderSent) {
  ASSERT_TRUE(PrepareInstanceFolder(Folder, getuid()));
  TInstanceServer server(Folder, getuid());
  auto served = ServeOnce(server);
  {
    // The client lives in an inner block so that its destructor closes the connection. That ends
    // the serving before get() is called, without waiting for the time-out.
    auto client = TInstanceConnection::Connect(server.SocketPath(), getuid());
    ASSERT_TRUE(client);
    EXPECT_EQ(client->Request(InstanceRequest::CanTakeDocuments, {}, 2000), 11);
    EXPECT_EQ(client->Request(InstanceRequest::OpenFile, Document.string(), 2000), 12);
    // A file that went after the sender looked is answered 0 and never reaches the handler.
    EXPECT_EQ(client->Request(InstanceRequest::PrintFile, (Scratch / "gone.rtf").string(), 2000), 0);
    EXPECT_EQ(client->Request(InstanceRequest::PrintFile, Document.string(), 2000), 13);
  }
  // Four requests were sent but three are counted: the one for the missing file was answered
  // without the handler.
  EXPECT_EQ(served.get(), 3);
  ASSERT_EQ(Handler.Requests.size(), 3u);
  EXPECT_EQ(Handler.Requests[1].Path, Document.string());
  EXPECT_EQ(Handler.Requests[2].Code, InstanceRequest::PrintFile);
}

TEST_F(InstanceChannelTest, APeerOfAnotherUserIsRefused) {
  ASSERT_TRUE(PrepareInstanceFolder(Folder, getuid()));
  // The server answers only a user this test does not run as.
  TInstanceServer server(Folder, getuid() + 1);
  auto served = ServeOnce(server);
  // Connecting still succeeds, since the socket belongs to this user. The refusal comes from the
  // server's check of its peer and shows at the first request.
  auto client = TInstanceConnection::Connect(server.SocketPath(), getuid());
  ASSERT_TRUE(client);
  EXPECT_FALSE(client->Request(InstanceRequest::OpenFile, Document.string(), 2000));
  // -1 tells a refused peer from a connection that was accepted but brought no valid request,
  // which gives 0.
  EXPECT_EQ(served.get(), -1);
  EXPECT_TRUE(Handler.Requests.empty());
}

TEST_F(InstanceChannelTest, TheClientTrustsOnlyTheUsersOwnSocket) {
  ASSERT_TRUE(PrepareInstanceFolder(Folder, getuid()));
  TInstanceServer server(Folder, getuid());
  EXPECT_FALSE(TInstanceConnection::Connect(server.SocketPath(), getuid() + 1));
  EXPECT_TRUE(ListInstanceSockets(Folder, getuid() + 1).empty());
  // A plain file under a socket's name is no instance.
  std::ofstream(Folder / "instance-1") << "x";
  EXPECT_FALSE(TInstanceConnection::Connect(Folder / "instance-1", getuid()));
  EXPECT_EQ(ListInstanceSockets(Folder, getuid()), std::vector<fs::path>{server.SocketPath()});
}

TEST_F(InstanceChannelTest, AMalformedFrameEndsTheConnectionUnanswered) {
  ASSERT_TRUE(PrepareInstanceFolder(Folder, getuid()));
  TInstanceServer server(Folder, getuid());
  // A frame is a four-byte length, lowest byte first, then the code and the path: 06 00 00 00, 02,
  // "a.rtf" is six bytes of payload. The explicit string lengths keep the zero bytes. "\x02"
  // stands apart from "a.rtf" because the a would otherwise be read as another hexadecimal digit.
  const struct {
    const char* why;
    std::string bytes;
  } cases[] = {
      {"unknown code", std::string("\x01\x00\x00\x00\x09", 5)},
      {"oversized frame", std::string("\xFF\xFF\x00\x00", 4) + std::string(100, 'x')},
      {"empty frame", std::string("\x00\x00\x00\x00", 4)},
      {"path with a query", std::string("\x03\x00\x00\x00\x01/a", 7)},
      {"relative path", std::string("\x06\x00\x00\x00\x02" "a.rtf", 10)},
  };
  for (const auto& c : cases) {
    // The same server serves every case in turn, so a bad frame must end only its own connection.
    auto served = ServeOnce(server);
    auto client = TInstanceConnection::Connect(server.SocketPath(), getuid());
    ASSERT_TRUE(client) << c.why;
    ASSERT_TRUE(client->SendRaw(c.bytes)) << c.why;
    // Nothing comes back and the connection is closed: a following request is not answered.
    EXPECT_FALSE(client->Request(InstanceRequest::Restore, {}, 2000)) << c.why;
    EXPECT_EQ(served.get(), 0) << c.why;
  }
  EXPECT_TRUE(Handler.Requests.empty());
}

TEST_F(InstanceChannelTest, ASilentPeerIsDroppedAfterTheTimeOut) {
  ASSERT_TRUE(PrepareInstanceFolder(Folder, getuid()));
  TInstanceServer server(Folder, getuid());
  auto served = ServeOnce(server, 100);
  auto client = TInstanceConnection::Connect(server.SocketPath(), getuid());
  ASSERT_TRUE(client);
  // The client stays open until the test ends, so only the 100 ms time-out can end the serving.
  ASSERT_TRUE(client->SendRaw(std::string("\x01\x00", 2)));  // half a header, then nothing
  EXPECT_EQ(served.get(), 0);
}

TEST_F(InstanceChannelTest, TheSocketGoesWithTheServer) {
  ASSERT_TRUE(PrepareInstanceFolder(Folder, getuid()));
  fs::path socket;
  {
    TInstanceServer server(Folder, getuid());
    socket = server.SocketPath();
    EXPECT_TRUE(fs::exists(fs::symlink_status(socket)));
  }
  // symlink_status looks at the entry itself without following a link, so it shows whether
  // anything is left under the name.
  EXPECT_FALSE(fs::exists(fs::symlink_status(socket)));
  EXPECT_FALSE(TInstanceConnection::Connect(socket, getuid()));
}

TEST_F(InstanceChannelTest, ASocketLeftByAnInstanceThatDiedIsRemoved) {
  ASSERT_TRUE(PrepareInstanceFolder(Folder, getuid()));
  const fs::path stale = Folder / "instance-1";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", stale.c_str());
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  // bind creates the socket's file, and closing the descriptor does not remove it.
  ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  close(fd);  // never listened, never removed: as after a crash
  // The listing goes by type and owner and still shows the dead socket. Only a failed connection
  // reveals that nobody listens, and Connect then deletes the file.
  ASSERT_EQ(ListInstanceSockets(Folder, getuid()), std::vector<fs::path>{stale});
  EXPECT_FALSE(TInstanceConnection::Connect(stale, getuid()));
  EXPECT_FALSE(fs::exists(fs::symlink_status(stale)));
}

}  // namespace tessarin
