/*
 * A starting program looks for an instance that already runs, sends it the command line's files
 * one request at a time, and the receiving instance answers those requests through its host.
 * UserInstanceLinks supplies connectors that do nothing until called, FindRunningInstance connects
 * and questions them in turn, and HandOffToRunningInstance settles whether a hand-off is allowed
 * before it contacts anyone. TInstanceReceiver is the other end of the same request codes. Answers
 * are 32-bit numbers of which the sending side judges the low byte alone.
 */
#include "foundation/InstanceHandOff.h"

#include <unistd.h>

#include <filesystem>

#include "foundation/CommandLine.h"
#include "foundation/Paths.h"
#include "foundation/ProgramFlags.h"
#include "platform/InstanceChannel.h"

namespace tessarin {

namespace {

// Queries wait a few seconds; opening a document may ask the user (a password, a damaged file),
// so a file request waits as long as the instance is there.
constexpr int QueryTimeoutMs = 5000;

class TSocketLink final : public IInstanceLink {
public:
  explicit TSocketLink(std::unique_ptr<TInstanceConnection> connection) : FConnection(std::move(connection)) {}
  std::optional<int32_t> Request(uint8_t code, const std::string& path) override {
    return FConnection->Request(code, path, RequestTakesPath(code) ? -1 : QueryTimeoutMs);
  }

private:
  std::unique_ptr<TInstanceConnection> FConnection;
};

bool IsDocumentProject(const std::string& name) {
  return IsSameText(std::filesystem::path(name).extension().string(), ".tdpr");
}

// A missing answer counts as no. Bits above the lowest eight are ignored, so 256 reads as false
// and 257 as true.
bool LowByteSet(const std::optional<int32_t>& answer) { return answer && (*answer & 0xFF) != 0; }

}  // namespace

std::unique_ptr<IInstanceLink> FindRunningInstance(TInstanceKind kind, const TInstanceLinks& links) {
  for (const auto& connect : links()) {
    // The connection is made here, one per turn, so instances behind the first match are not
    // contacted. A link that does not fit is released at the end of its turn.
    std::unique_ptr<IInstanceLink> link = connect();
    if (!link) continue;
    switch (kind) {
      // Any asks no question: being connected is enough.
      case TInstanceKind::Any: return link;
      case TInstanceKind::TakesDocumentsToOpen:
      case TInstanceKind::TakesDocumentsToPrint:
        if (LowByteSet(link->Request(InstanceRequest::CanTakeDocuments, {}))) return link;
        break;
      case TInstanceKind::TestCopy:
        if (LowByteSet(link->Request(InstanceRequest::IsTestCopy, {}))) return link;
        break;
    }
  }
  return nullptr;
}

TInstanceLinks UserInstanceLinks(const std::filesystem::path& except) {
  // The path is copied into the function because it may be called long after the caller's argument
  // is gone. The folder is listed anew on each call, so the result shows the sockets present at
  // that moment.
  return [except] {
    std::vector<std::function<std::unique_ptr<IInstanceLink>()>> links;
    const std::filesystem::path folder = InstanceFolder();
    // An empty list makes FindRunningInstance return nullptr, and the new start then goes on by
    // itself.
    if (folder.empty()) return links;
    const uid_t user = getuid();
    for (const std::filesystem::path& socket : ListInstanceSockets(folder, user)) {
      if (!except.empty() && socket == except) continue;
      // Socket and user are captured by value, since the connectors outlive this loop.
      links.push_back([socket, user]() -> std::unique_ptr<IInstanceLink> {
        auto connection = TInstanceConnection::Connect(socket, user);
        if (!connection) return nullptr;
        return std::make_unique<TSocketLink>(std::move(connection));
      });
    }
    return links;
  };
}

bool HandOffToRunningInstance(const TInstanceLinks& links) {
  TInstanceKind kind;
  switch (StartupDocMode()) {
    case TStartupDocMode::None: return false;
    case TStartupDocMode::Open: kind = TInstanceKind::TakesDocumentsToOpen; break;
    case TStartupDocMode::Print:
      if (HasSwitch(swPrintTo) || HasSwitch(swNoPrintDialog)) return false;
      kind = TInstanceKind::TakesDocumentsToPrint;
      break;
    default: return false;
  }
  const std::vector<std::string>& files = CommandLineFiles();
  // Every file is checked before an instance is contacted, so one unsuitable file keeps the whole
  // list with the new start and the documents are not split between two instances.
  if (files.size() > size_t(MaxHandOffFiles)) return false;
  for (const std::string& file : files)
    if (IsDocumentProject(file) || !IsHandOffPath(file)) return false;

  const std::unique_ptr<IInstanceLink> instance = FindRunningInstance(kind, links);
  if (!instance) return false;
  // This must be asked before Restore, which ends the minimised state. No answer counts as not
  // minimised.
  const bool wasMinimised = (instance->Request(InstanceRequest::IsMinimised, {}).value_or(0) & 0xFF) == 1;
  instance->Request(InstanceRequest::Restore, {});
  // The answers are the receiver's business: it reports a document it cannot open itself.
  const bool printing = kind == TInstanceKind::TakesDocumentsToPrint;
  const uint8_t code = printing ? InstanceRequest::PrintFile : InstanceRequest::OpenFile;
  // A document that fails to open is reported by the receiver; one that was opened to be printed
  // and was not printed is this start's failure too, as its caller asked for a print.
  std::string notPrinted;
  for (const std::string& file : files) {
    const std::optional<int32_t> answer = instance->Request(code, file);
    // With two failures the list grows to "a", "b": the first name opens with a plain quote, later
    // ones with a comma before it.
    if (printing && !LowByteSet(answer)) notPrinted += (notPrinted.empty() ? "\"" : ", \"") + file + "\"";
  }
  // The window was restored just for the printing, so it goes back down once the last file is
  // through, and before the throw, so a failed print puts it back as well. Opened documents leave
  // the window up for the user to see.
  if (printing && wasMinimised) instance->Request(InstanceRequest::Minimise, {});
  if (!notPrinted.empty()) throw THandOffFailed("The running instance did not print " + notPrinted + ".");
  return true;
}

int32_t TInstanceReceiver::AnswerRequest(const TInstanceRequest& request) {
  // Zero also means no to the CanTakeDocuments and IsTestCopy questions, so a sender moves on to
  // the next instance. The comparison relies on the order of TStartupDocMode: Print and whatever
  // ranks after it are refused.
  if (FHost.Terminating() || ProgramFlags().EmergencySaveActive || StartupDocMode() >= TStartupDocMode::Print) return 0;
  switch (request.Code) {
    case InstanceRequest::Restore:
      FHost.RestoreAndActivate();
      return 0;
    case InstanceRequest::CanTakeDocuments: {
      const int32_t count = FHost.OpenDocumentCount();
      // With no document open there is no mouse operation to disturb, so that test is skipped.
      // With 99 documents open the answer can still be 1, with 100 it is 0.
      return FHost.MainWindowEnabled() && count < MaxOpenDocuments && (count == 0 || !FHost.ActiveDocMouseOperation());
    }
    case InstanceRequest::OpenFile:
    case InstanceRequest::PrintFile: {
      const bool opened = FHost.OpenFile(request.Path);
      FHost.BringLastPopupToFront();
      // A failed opening must end here: PrintActiveDocument prints whatever document is active,
      // which would then be a different one.
      if (!opened || request.Code != InstanceRequest::PrintFile) return opened;
      // A document that was not printed stays open, so that the user sees what was asked.
      if (!FHost.PrintActiveDocument()) return 0;
      FHost.ExecuteCommand(CloseActiveDocumentCommand);
      return 1;
    }
    case InstanceRequest::IsMinimised: return FHost.IsMinimised();
    case InstanceRequest::Minimise:
      if (!FHost.IsMinimised()) FHost.Minimise();
      return 0;
    case InstanceRequest::IsTestCopy: return HasSwitch(swDontLoadSettings) && HasSwitch(swDontSaveSettings);
    default: return 0;
  }
}

}  // namespace tessarin
