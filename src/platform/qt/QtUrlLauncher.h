// QtUrlLauncher.h — the desktop's handlers (QDesktopServices, which runs xdg-open with an
// argument list) for URLs and files.
#pragma once
#include "platform/IUrlLauncher.h"

namespace tessarin {

class TQtUrlLauncher final : public IUrlLauncher {
public:
  TLaunchResult OpenUrl(const std::string& url) override;
  TLaunchResult OpenFile(const std::filesystem::path& file) override;
};

}  // namespace tessarin
