// LinkCommandsInstall.h — makes the browse, bookmark and hyperlink commands with the program's
// windows behind their hooks: the Find/Replace window, the writing analysis, the bookmark name
// prompt, the hyperlink dialog, the browse-object chooser and the message boxes.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "ui/commands/LinkCommands.h"

class QWidget;

namespace tessarin {

class TFindReplaceFlow;

struct TLinkCommandsSetup {
  QWidget* Parent = nullptr;
  // The Find/Replace window's flow; nullptr: browsing by find opens the Find window.
  std::function<TFindReplaceFlow*()> FindFlow;
  // Shows the writing analysis window (the overused-words command).
  std::function<void()> ShowWritingAnalysis;
  // The hyperlink dialog's way to other documents and its file dialog.
  std::function<void(TDoc& doc, int32_t mode)> HyperlinkDialog;
  ICommandBlockExecutor* Others = nullptr;
};

std::unique_ptr<TLinkCommands> MakeLinkCommands(TLinkCommandsSetup setup);

}  // namespace tessarin
