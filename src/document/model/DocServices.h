// DocServices.h — what the document object asks of the subsystems around it: its window,
// the management of open documents, the Control Board, the text queries of layout and the
// files that document storage keeps open. Each is a narrow interface that its subsystem implements; the application
// installs them at start-up and tests install fakes.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "document/model/DocPos.h"

namespace tessarin {

class TDoc;

// The window that shows one visible document.
class IDocWindow {
public:
  virtual ~IDocWindow() = default;
  // The document is going while the program runs on: the window forgets it, closes, and frees
  // itself once closed. The window owns itself from this call on.
  virtual void DetachAndClose() = 0;
};

class IDocWindowFactory {
public:
  virtual ~IDocWindowFactory() = default;
  // The window for a document under construction; it must not ask the document for more than
  // its identity until the document is complete.
  virtual std::unique_ptr<IDocWindow> CreateDocWindow(TDoc& doc) = 0;
};

// The document dispatcher and the main window, as far as a document needs them.
class IDocManagement {
public:
  virtual ~IDocManagement() = default;
  virtual TDoc* ActiveDoc() = 0;
  virtual void ClearActiveDoc() = 0;
  // The program is closing: windows are freed at once rather than asked to close.
  virtual bool IsShuttingDown() = 0;
  // An open document has this file (full paths, letter case ignored).
  virtual bool IsDocOpen(const std::filesystem::path& file) = 0;
  virtual bool IsInTemplatesFolder(const std::filesystem::path& file) = 0;
  // The main window's menus, bars and status bar are refreshed at the next idle time.
  virtual void RequestRefresh() = 0;
};

// The side panel whose document map keeps a reference to a document.
class IControlBoard {
public:
  virtual ~IControlBoard() = default;
  virtual void ForgetDocument(const TDoc& doc) = 0;
};

// Sentences, the text of ranges and the character classes, as layout's queries on characters
// and words find them.
class IDocText {
public:
  virtual ~IDocText() = default;
  virtual TDocRange GetSentenceAt(TDoc& doc, const TDocPos& pos) = 0;
  virtual std::string GetRangeText(TDoc& doc, const TDocRange& range) = 0;
  virtual bool IsSentenceEnd(uint8_t ch) = 0;
  virtual bool IsFileNameSeparator(uint8_t ch) = 0;
};

// A file that document storage keeps open for a document: the lock on the document's own
// file, or a working copy read in its place. Destroying it closes it.
class IDocFileHandle {
public:
  virtual ~IDocFileHandle() = default;
  // False once the held file can no longer be read from its start: its drive went away or the
  // handle broke, so a save must open the file afresh.
  virtual bool CanPosition() { return true; }
};

// Borrowed pointers. A null one is a subsystem that does not exist: what would only be told
// to it is skipped, and what must be asked of it raises TNotAvailable.
struct TDocServices {
  IDocWindowFactory* Windows = nullptr;
  IDocManagement* Management = nullptr;
  IControlBoard* ControlBoard = nullptr;
  IDocText* Text = nullptr;
};

TDocServices& DocServices();

}  // namespace tessarin
