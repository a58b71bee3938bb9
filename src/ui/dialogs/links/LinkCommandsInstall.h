// LinkCommandsInstall.h — makes the browse, bookmark and hyperlink commands with the program's
// windows behind their hooks: the Find/Replace window, the writing analysis, the bookmark name
// prompt, the hyperlink dialog, the browse-object chooser and the message boxes.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "ui/commands/LinkCommands.h"

class QWidget;

namespace tessarin {

class IFileDialogs;
class TFindReplaceFlow;

struct TLinkCommandsSetup {
  QWidget* Parent = nullptr;
  // The Find/Replace window's flow; nullptr: browsing by find opens the Find window.
  std::function<TFindReplaceFlow*()> FindFlow;
  // Shows the writing analysis window (the overused-words command).
  std::function<void()> ShowWritingAnalysis;
  // The hyperlink dialog's way to other documents: the main window's open dialog and the
  // open document of a file (nullptr when it is not open).
  IFileDialogs* Dialogs = nullptr;
  std::function<TDoc*(const std::filesystem::path& file)> FindOpenDoc;
  std::function<void()> UpdateDocCaptions;
  ICommandBlockExecutor* Others = nullptr;
};

std::unique_ptr<TLinkCommands> MakeLinkCommands(TLinkCommandsSetup setup);

}  // namespace tessarin
