// IUrlLauncher.h — hands a web address, a mail address or a local file to the user's own
// programs. Implementations start them with an argument list, never through a shell.
#pragma once
#include <filesystem>
#include <string>

namespace tessarin {

enum class TLaunchResult { Started, NotFound, Failed };

class IUrlLauncher {
public:
  virtual ~IUrlLauncher() = default;
  // A URL with its scheme ("https://...", "mailto:...").
  virtual TLaunchResult OpenUrl(const std::string& url) = 0;
  virtual TLaunchResult OpenFile(const std::filesystem::path& file) = 0;
};

}  // namespace tessarin
