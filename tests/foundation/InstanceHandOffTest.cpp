/*
 * Tests both ends of handing documents from a new start to an instance already running. On the
 * sending side, scripted instances write each request to one shared log, which shows who was asked
 * what and in which order. On the receiving side, requests go straight to a TInstanceReceiver and
 * the calls it makes on a scripted host are compared. The last test joins both over a real socket,
 * with the receiver on a second thread. Command line and program flags are program-wide, so a test
 * sets them with CommandLine before it hands off or questions a receiver.
 */
#include "foundation/InstanceHandOff.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "foundation/CommandLine.h"
#include "foundation/ProgramFlags.h"
#include "foundation/ScratchFolders.h"
#include "platform/InstanceChannel.h"

namespace tessarin::test {

namespace {

namespace fs = std::filesystem;

// A running instance as the sender sees it: it answers from a script and logs what it was asked.
struct TFakeInstance {
  // Leads each log entry, so that several instances can share one log.
  std::string Name;
  bool TakesDocuments = true;
  bool Minimised = false;
  bool TestCopy = false;
  // When false, the connector yields no link, and the instance leaves no trace in the log.
  bool Reachable = true;
  bool Prints = true;
  // Not owned, and written through without a check, so it must be set before the first request;
  // Instances does that.
  std::vector<std::string>* Log = nullptr;

  // Logs the code and just the file name, so expected entries do not depend on the scratch folder.
  // In the logs 0 is restore, 1 can take documents, 2 open, 3 print, 4 is minimised, 5 minimise
  // and 6 is test copy.
  int32_t Answer(uint8_t code, const std::string& path) {
    Log->push_back(Name + " " + std::to_string(code) + (path.empty() ? "" : " " + fs::path(path).filename().string()));
    switch (code) {
      // 0x101 has the low byte 1 and means yes. 0x100 has the low byte 0 and means no, though the
      // whole number is not zero: a sender that tested all of it would take this no for a yes.
      case InstanceRequest::CanTakeDocuments: return TakesDocuments ? 0x101 : 0x100;  // only the low byte counts
      case InstanceRequest::IsMinimised: return Minimised;
      case InstanceRequest::IsTestCopy: return TestCopy;
      case InstanceRequest::OpenFile: return 1;
      case InstanceRequest::PrintFile: return Prints;
      default: return 0;
    }
  }
};

// Refers to the instance without owning it, so the instance must outlive the link. It answers
// every request; the empty result that Request allows does not occur here.
class TFakeLink final : public IInstanceLink {
public:
  explicit TFakeLink(TFakeInstance& instance) : FInstance(instance) {}
  std::optional<int32_t> Request(uint8_t code, const std::string& path) override { return FInstance.Answer(code, path); }

private:
  TFakeInstance& FInstance;
};

// Gives one connector for each instance, in vector order. Nothing is connected until the sender
// calls a connector. The instances are held by reference, so changes made after this call still
// count, and the vector must not be resized or destroyed while the links are in use.
TInstanceLinks LinksTo(std::vector<TFakeInstance>& instances) {
  return [&instances] {
    std::vector<std::function<std::unique_ptr<IInstanceLink>()>> links;
    for (TFakeInstance& instance : instances) {
      // The loop variable is itself a reference, so the capture refers to the element in the
      // vector and stays valid after the loop has ended.
      links.push_back([&instance]() -> std::unique_ptr<IInstanceLink> {
        if (!instance.Reachable) return nullptr;
        return std::make_unique<TFakeLink>(instance);
      });
    }
    return links;
  };
}

class InstanceHandOffTest : public ::testing::Test {
protected:
  // The documents have to exist on disk, because a missing one keeps the whole list from being
  // handed over.
  InstanceHandOffTest() {
    A = (Scratch.Path() / "a.rtf").string();
    B = (Scratch.Path() / "b.rtf").string();
    WriteText(A, "{\\rtf1 a}");
    WriteText(B, "{\\rtf1 b}");
  }
  // Without this, a print switch or an active emergency save set by one test would still hold in
  // the next, where a receiver would then answer nothing.
  void TearDown() override {
    SetCommandLineParams({});
    ProgramFlags() = TProgramFlags{};
  }
  // May be called several times in one test. The test copy cases rely on a switch from an earlier
  // call not staying set.
  void CommandLine(std::vector<std::string> params) {
    SetCommandLineParams(std::move(params));
    ParseCommandLine({1024, 96}, 1033);
  }
  // Names run from A in the order of connection, and every instance writes to the fixture's Log.
  std::vector<TFakeInstance> Instances(int32_t count) {
    std::vector<TFakeInstance> instances(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
      instances[size_t(i)].Name = std::string(1, char('A' + i));
      instances[size_t(i)].Log = &Log;
    }
    return instances;
  }

  TScratchDir Scratch;
  // Full paths of the two documents. The "A" or "B" that opens a log entry is an instance name
  // instead.
  std::string A, B;
  std::vector<std::string> Log;
};

}  // namespace

TEST_F(InstanceHandOffTest, DocumentsGoToTheFirstInstanceThatTakesThemInCommandLineOrder) {
  auto instances = Instances(3);
  instances[0].TakesDocuments = false;  // a modal dialog is open there
  instances[1].Reachable = false;       // gone since its socket was listed
  CommandLine({B, A});
  EXPECT_TRUE(HandOffToRunningInstance(LinksTo(instances)));
  // A says no, B cannot be reached and leaves no entry, C says yes. C alone gets the rest, with
  // b.rtf before a.rtf as on the command line.
  EXPECT_EQ(Log, (std::vector<std::string>{"A 1", "C 1", "C 4", "C 0", "C 2 b.rtf", "C 2 a.rtf"}));
}

TEST_F(InstanceHandOffTest, PrintingGoesToTheInstanceAndLeavesItMinimisedAsItWas) {
  for (const bool minimised : {true, false}) {
    Log.clear();
    auto instances = Instances(1);
    instances[0].Minimised = minimised;
    CommandLine({"/p", A, B});
    EXPECT_TRUE(HandOffToRunningInstance(LinksTo(instances)));
    // Whether it is minimised (4) must be asked before the restore (0), which would change the
    // answer. Only a yes leads to the closing 5.
    std::vector<std::string> expected = {"A 1", "A 4", "A 0", "A 3 a.rtf", "A 3 b.rtf"};
    if (minimised) expected.push_back("A 5");
    EXPECT_EQ(Log, expected) << minimised;
  }
}

// The running instance cannot print: it says so to its user, and this start must not end as if
// the documents were printed.
TEST_F(InstanceHandOffTest, APrintTheInstanceCouldNotCarryOutFailsTheStartAfterTheWholeHandOff) {
  auto instances = Instances(1);
  instances[0].Prints = false;
  instances[0].Minimised = true;
  CommandLine({"/p", A, B});
  // A false result stands for a hand-off that did not take place, so a refused print is reported
  // by an exception that names each document left unprinted. ADD_FAILURE is reached only if
  // nothing was thrown.
  try {
    HandOffToRunningInstance(LinksTo(instances));
    ADD_FAILURE() << "the hand-off reported success";
  } catch (const THandOffFailed& failure) {
    EXPECT_EQ(std::string(failure.what()), "The running instance did not print \"" + A + "\", \"" + B + "\".");
  }
  EXPECT_EQ(Log, (std::vector<std::string>{"A 1", "A 4", "A 0", "A 3 a.rtf", "A 3 b.rtf", "A 5"}))
      << "every document is still handed over and the instance minimised again";
}

// The instance would take documents in every case, so the empty log matters as much as the result:
// the sender decides from its own command line, before it asks anyone. One unsuitable entry holds
// back the whole list, even with the good document A beside it.
TEST_F(InstanceHandOffTest, StartsThatKeepTheirDocumentsToThemselves) {
  const std::string project = (Scratch.Path() / "set.TDPR").string();
  // The project is a real file, so that this case does not turn into the one with a missing
  // document.
  WriteText(project, "x");
  const struct {
    const char* why;
    std::vector<std::string> params;
  } cases[] = {
      {"no documents", {}},
      {"only switches", {"-m", "-p"}},
      {"print to a named printer", {"-pt", "A", "Printer"}},
      {"print without the dialog", {"-p", "-npd", "A"}},
      {"a document project", {"A", project}},
      {"a missing document", {"A", "/nowhere/x.rtf"}},
      {"a folder", {Scratch.Path().string()}},
  };
  for (const auto& c : cases) {
    Log.clear();
    auto instances = Instances(1);
    // An "A" becomes the full path of the first document. The swap is made on a copy because the
    // table is const.
    std::vector<std::string> params = c.params;
    for (std::string& p : params)
      if (p == "A") p = A;
    CommandLine(params);
    EXPECT_FALSE(HandOffToRunningInstance(LinksTo(instances))) << c.why;
    EXPECT_TRUE(Log.empty()) << c.why;
  }
}

// The limit itself is still allowed; one more keeps all of them back. The same path is repeated,
// so duplicates count each time: folded into one, the first list would have been handed over.
TEST_F(InstanceHandOffTest, TooManyDocumentsStartANewInstance) {
  auto instances = Instances(1);
  CommandLine(std::vector<std::string>(size_t(MaxHandOffFiles) + 1, A));
  EXPECT_FALSE(HandOffToRunningInstance(LinksTo(instances)));
  CommandLine(std::vector<std::string>(size_t(MaxHandOffFiles), A));
  EXPECT_TRUE(HandOffToRunningInstance(LinksTo(instances)));
}

TEST_F(InstanceHandOffTest, NoInstanceThatTakesDocumentsMeansNoHandOff) {
  auto instances = Instances(2);
  instances[0].TakesDocuments = instances[1].TakesDocuments = false;
  CommandLine({A});
  EXPECT_FALSE(HandOffToRunningInstance(LinksTo(instances)));
  EXPECT_EQ(Log, (std::vector<std::string>{"A 1", "B 1"}));
}

// Whether an instance takes documents plays no part here, so code 1 never appears in the log. A
// test copy is searched for with code 6, one instance after the other, until C says yes.
TEST_F(InstanceHandOffTest, FindingByKind) {
  auto instances = Instances(3);
  instances[0].TakesDocuments = false;
  instances[2].TestCopy = true;
  EXPECT_EQ(FindRunningInstance(TInstanceKind::Any, LinksTo(instances)) != nullptr, true);
  EXPECT_EQ(Log, std::vector<std::string>{}) << "any instance is taken unasked";
  EXPECT_TRUE(FindRunningInstance(TInstanceKind::TestCopy, LinksTo(instances)));
  EXPECT_EQ(Log, (std::vector<std::string>{"A 6", "B 6", "C 6"}));
  std::vector<TFakeInstance> none;
  EXPECT_FALSE(FindRunningInstance(TInstanceKind::Any, LinksTo(none)));
}

namespace {

// The running instance's main window, scripted.
class TFakeHost final : public IInstanceHost {
public:
  bool Terminating() const override { return IsTerminating; }
  bool MainWindowEnabled() const override { return Enabled; }
  int32_t OpenDocumentCount() const override { return Documents; }
  bool ActiveDocMouseOperation() const override { return MouseOperation; }
  // Noted even if Opens is false, so an attempt that failed still shows in Calls.
  bool OpenFile(const std::string& path) override {
    Calls.push_back("open " + fs::path(path).filename().string());
    return Opens;
  }
  void ExecuteCommand(int32_t command) override { Calls.push_back("command " + std::to_string(command)); }
  bool PrintActiveDocument() override {
    // The separate wording tells a print that was refused from one that was never tried.
    Calls.push_back(Prints ? "print" : "print refused");
    return Prints;
  }
  void RestoreAndActivate() override { Calls.push_back("restore"); }
  void BringLastPopupToFront() override { Calls.push_back("front"); }
  bool IsMinimised() const override { return Minimised; }
  void Minimise() override { Calls.push_back("minimise"); }

  bool IsTerminating = false, Enabled = true, MouseOperation = false, Opens = true, Minimised = false, Prints = true;
  // Set by the tests alone; OpenFile does not raise it.
  int32_t Documents = 0;
  std::vector<std::string> Calls;
};

}  // namespace

// Each refusal breaks just one of the three conditions, which shows that each counts by itself:
// the main window is enabled, fewer than 100 documents are open, and no mouse operation is under
// way.
TEST_F(InstanceHandOffTest, TheReceiverTakesDocumentsOnlyWhenItCan) {
  const struct {
    const char* why;
    bool enabled;
    int32_t documents;
    bool mouse;
    int32_t answer;
  } cases[] = {
      {"idle, nothing open", true, 0, false, 1},
      {"idle, 99 open", true, 99, false, 1},
      {"100 open", true, 100, false, 0},
      {"modal dialog", false, 1, false, 0},
      {"mouse operation", true, 3, true, 0},
  };
  // A print switch on the command line would make the receiver answer 0 to everything.
  CommandLine({});
  for (const auto& c : cases) {
    TFakeHost host;
    host.Enabled = c.enabled;
    host.Documents = c.documents;
    host.MouseOperation = c.mouse;
    TInstanceReceiver receiver(host);
    EXPECT_EQ(receiver.AnswerRequest({InstanceRequest::CanTakeDocuments, {}}), c.answer) << c.why;
  }
}

TEST_F(InstanceHandOffTest, TheReceiverOpensPrintsAndClosesAndMinimises) {
  CommandLine({});
  TFakeHost host;
  TInstanceReceiver receiver(host);
  EXPECT_EQ(receiver.AnswerRequest({InstanceRequest::Restore, {}}), 0);
  EXPECT_EQ(receiver.AnswerRequest({InstanceRequest::OpenFile, A}), 1);
  EXPECT_EQ(receiver.AnswerRequest({InstanceRequest::PrintFile, B}), 1);
  host.Prints = false;
  EXPECT_EQ(receiver.AnswerRequest({InstanceRequest::PrintFile, B}), 0) << "opened but not printed";
  host.Prints = true;
  host.Opens = false;
  EXPECT_EQ(receiver.AnswerRequest({InstanceRequest::PrintFile, B}), 0);
  EXPECT_EQ(receiver.AnswerRequest({InstanceRequest::IsMinimised, {}}), 0);
  EXPECT_EQ(receiver.AnswerRequest({InstanceRequest::Minimise, {}}), 0);
  // Set by hand, because the host's Minimise only notes the call. The Minimise request that
  // follows adds nothing to Calls, since the window is already minimised.
  host.Minimised = true;
  EXPECT_EQ(receiver.AnswerRequest({InstanceRequest::IsMinimised, {}}), 1);
  EXPECT_EQ(receiver.AnswerRequest({InstanceRequest::Minimise, {}}), 0);
  // Each open is followed by "front", even the last one, which fails and so leads to no print.
  // "command 140" follows only the print that succeeded.
  EXPECT_EQ(host.Calls, (std::vector<std::string>{"restore", "open a.rtf", "front", "open b.rtf", "front", "print",
                                                  "command 140", "open b.rtf", "front", "print refused", "open b.rtf",
                                                  "front", "minimise"}))
      << "a document that was not printed stays open";
}

TEST_F(InstanceHandOffTest, AReceiverThatIsEndingSavingOrPrintingAnswersNothing) {
  const struct {
    const char* why;
    std::vector<std::string> params;
    bool terminating, emergency;
  } cases[] = {
      {"terminating", {}, true, false},
      {"emergency save", {}, false, true},
      {"started to print", {"-p", "A"}, false, false},
  };
  for (const auto& c : cases) {
    std::vector<std::string> params = c.params;
    for (std::string& p : params)
      if (p == "A") p = A;
    CommandLine(params);
    ProgramFlags().EmergencySaveActive = c.emergency;
    TFakeHost host;
    host.IsTerminating = c.terminating;
    TInstanceReceiver receiver(host);
    // The host is otherwise idle, so a receiver that missed the condition would give itself away,
    // for instance by answering 1 when asked whether it can take documents.
    for (uint8_t code = 0; code <= InstanceRequest::Last; ++code)
      EXPECT_EQ(receiver.AnswerRequest({code, RequestTakesPath(code) ? A : ""}), 0) << c.why << " " << int(code);
    EXPECT_TRUE(host.Calls.empty()) << c.why;
  }
}

TEST_F(InstanceHandOffTest, ATestCopyIsOneWithoutLoadingOrSavingSettings) {
  // Loading alone switched off is not enough. Short and long names and both switch characters are
  // accepted.
  const struct {
    std::vector<std::string> params;
    int32_t answer;
  } cases[] = {{{"-dls", "-dss"}, 1}, {{"/DontLoadSettings", "/dss"}, 1}, {{"-dls"}, 0}, {{}, 0}};
  for (const auto& c : cases) {
    CommandLine(c.params);
    TFakeHost host;
    EXPECT_EQ(TInstanceReceiver(host).AnswerRequest({InstanceRequest::IsTestCopy, {}}), c.answer);
  }
}

// The whole way: a new start hands its documents over the socket to a receiver on another thread.
TEST_F(InstanceHandOffTest, HandOffOverTheSocketReachesTheReceiver) {
  const fs::path folder = Scratch.Path() / "sockets";
  ASSERT_TRUE(PrepareInstanceFolder(folder, getuid()));
  TFakeHost host;
  TInstanceReceiver receiver(host);
  // Must exist before the sender lists the sockets, or there would be no instance to find.
  TInstanceServer server(folder, getuid());
  auto served = std::async(std::launch::async, [&] {
    int32_t total = 0;
    // One connection to find it, one to hand over: FindRunningInstance keeps the one that answered.
    total += server.ServeConnection(receiver);
    return total;
  });
  // Sender and receiver share this process and so this command line. It holds no print switch,
  // which would silence the receiver.
  CommandLine({A, B});
  const TInstanceLinks links = [&] {
    std::vector<std::function<std::unique_ptr<IInstanceLink>()>> list;
    for (const fs::path& socket : ListInstanceSockets(folder, getuid())) {
      // The path is copied into the connector, because the list it comes from is gone once the
      // loop has ended.
      list.push_back([socket]() -> std::unique_ptr<IInstanceLink> {
        struct TLink final : IInstanceLink {
          std::unique_ptr<TInstanceConnection> Connection;
          std::optional<int32_t> Request(uint8_t code, const std::string& path) override {
            return Connection->Request(code, path, 2000);
          }
        };
        auto link = std::make_unique<TLink>();
        link->Connection = TInstanceConnection::Connect(socket, getuid());
        // No connection becomes no link, which the sender treats as an instance that is gone.
        if (!link->Connection) return nullptr;
        return link;
      });
    }
    return list;
  };
  EXPECT_TRUE(HandOffToRunningInstance(links));
  // The five are: can it take documents, is it minimised, restore, and one open for each document.
  // get waits for the thread to finish, so host.Calls can then be read without a lock.
  EXPECT_EQ(served.get(), 5);
  EXPECT_EQ(host.Calls, (std::vector<std::string>{"restore", "open a.rtf", "front", "open b.rtf", "front"}));
}

}  // namespace tessarin::test
