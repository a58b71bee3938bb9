// InstanceHandOff.h — handing the documents of a new start to the instance that already runs, so
// that documents opened from the desktop gather in one main window, and the running instance's
// answers to such a start.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/InstanceProtocol.h"

namespace tessarin {

// One running instance, found and connected.
class IInstanceLink {
public:
  virtual ~IInstanceLink() = default;
  // The answer, or nullopt when the instance did not answer.
  virtual std::optional<int32_t> Request(uint8_t code, const std::string& path) = 0;
};

// What FindRunningInstance looks for.
enum class TInstanceKind : int32_t { Any = 0, TakesDocumentsToOpen = 1, TakesDocumentsToPrint = 2, TestCopy = 3 };

// The running instances in the order they are to be asked; each is connected when it is reached.
using TInstanceLinks = std::function<std::vector<std::function<std::unique_ptr<IInstanceLink>()>>()>;

// The first running instance that fits the kind: any, one that answers CanTakeDocuments with a
// non-zero low byte, or one that answers IsTestCopy so. nullptr when there is none.
std::unique_ptr<IInstanceLink> FindRunningInstance(TInstanceKind kind, const TInstanceLinks& links);

// The running instances of this user, through their sockets in InstanceFolder(); a running
// instance leaves out its own socket (except), which it could not answer while it waits.
TInstanceLinks UserInstanceLinks(const std::filesystem::path& except = {});

// A print hand-off that the running instance took but could not carry out for every document: it
// told its own user why, and this start ends reporting the failure rather than success.
class THandOffFailed : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The sending side at start-up, after ParseCommandLine: hands CommandLineFiles to a running
// instance that can take them and answers true when it did, so that this start ends silently.
// Not for printing to a named printer or without the print dialog, nor for a document project
// (it replaces the open documents, so a new instance opens it), nor when a document is no
// existing file (the new instance then says so itself) or there are more than MaxHandOffFiles.
// Throws THandOffFailed, after the whole hand-off, when a document handed over for printing was
// not printed.
bool HandOffToRunningInstance(const TInstanceLinks& links);

// The running instance's side, as its main window answers it.
class IInstanceHost {
public:
  virtual ~IInstanceHost() = default;
  virtual bool Terminating() const = 0;
  // No modal dialog is open.
  virtual bool MainWindowEnabled() const = 0;
  virtual int32_t OpenDocumentCount() const = 0;
  // The active document has a mouse operation in progress (false when none is open).
  virtual bool ActiveDocMouseOperation() const = 0;
  // Through the document dispatcher; true when the document was opened.
  virtual bool OpenFile(const std::string& path) = 0;
  virtual void ExecuteCommand(int32_t command) = 0;
  // Prints the active document (the one just opened); false when it was not printed, after
  // telling the user why.
  virtual bool PrintActiveDocument() = 0;
  // Restores the application when it is minimised and brings its last active window to the front.
  virtual void RestoreAndActivate() = 0;
  virtual void BringLastPopupToFront() = 0;
  virtual bool IsMinimised() const = 0;
  virtual void Minimise() = 0;
};

// Answers the requests of other instances for the host; ignores them all while the program ends,
// saves in an emergency or was started only to print.
class TInstanceReceiver final : public IInstanceRequestHandler {
public:
  explicit TInstanceReceiver(IInstanceHost& host) : FHost(host) {}
  int32_t AnswerRequest(const TInstanceRequest& request) override;

private:
  IInstanceHost& FHost;
};

inline constexpr int32_t MaxOpenDocuments = 100;
inline constexpr int32_t PrintDocumentCommand = 280;
inline constexpr int32_t CloseActiveDocumentCommand = 140;

}  // namespace tessarin
