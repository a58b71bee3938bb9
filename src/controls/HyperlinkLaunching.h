// HyperlinkLaunching.h — following hyperlinks from the user interface: the questions in the
// message dialog, the clipboard for an address the browser could not take, the desktop's handlers.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "foundation/HyperlinkOpener.h"

namespace tessarin {

class IUrlLauncher;

class TDialogHyperlinkPrompts final : public IHyperlinkPrompts {
public:
  bool Confirm(const std::u16string& text) override;
  void ShowError(const std::u16string& text) override;
  void CopyToClipboard(const std::string& text) override;
};

// The document dispatcher installs itself here when it exists; nullptr takes it back.
void SetHyperlinkDocuments(IHyperlinkDocuments* documents);
IHyperlinkDocuments* InstalledHyperlinkDocuments();
// For tests: the launcher that stands in for the desktop's; nullptr goes back to the desktop.
void SetHyperlinkLauncher(IUrlLauncher* launcher);

void OpenHyperlink(std::string_view target, const std::filesystem::path& baseFolder = {});

// The folder picker; the start folder is the folder part of `folder` (the text before its last
// "/", or the folder itself when it ends with "/"). True and the chosen folder when confirmed.
bool BrowseForFolder(const std::u16string& title, std::filesystem::path& folder);

}  // namespace tessarin
