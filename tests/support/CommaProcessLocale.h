// CommaProcessLocale.h — the process locale as the toolkit sets it from a German or French
// environment, for tests of readers and writers that must not follow it.
#pragma once
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

extern char** environ;

namespace tessarin::test {

// Active while the object lives, when such a locale is installed or can be made; the locale
// before it comes back at the end.
class TCommaProcessLocale {
public:
  TCommaProcessLocale() : FSaved(std::setlocale(LC_ALL, nullptr)) {
    FActive = SetInstalled();
    // A machine without generated locales still has their sources: German is compiled once per
    // process into a folder of its own, which LOCPATH names while the object lives.
    if (!FActive && !CompiledFolder().empty()) {
      ::setenv("LOCPATH", CompiledFolder().c_str(), 1);
      FActive = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
      FLocPathSet = true;
    }
  }
  ~TCommaProcessLocale() {
    std::setlocale(LC_ALL, FSaved.c_str());
    if (FLocPathSet) ::unsetenv("LOCPATH");
  }
  TCommaProcessLocale(const TCommaProcessLocale&) = delete;
  TCommaProcessLocale& operator=(const TCommaProcessLocale&) = delete;
  bool Active() const { return FActive; }

private:
  static bool SetInstalled() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE", "fr_FR"})
      if (std::setlocale(LC_ALL, name)) return true;
    return false;
  }

  // The folder holding de_DE.UTF-8 made by localedef, removed when the process ends; empty when
  // it cannot be made.
  static const std::string& CompiledFolder() {
    struct TFolder {
      std::filesystem::path Path;
      TFolder() {
        std::error_code error;
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path(error) / ("tessarin-locale-" + std::to_string(::getpid()));
        if (error || !std::filesystem::create_directories(folder, error)) return;
        const std::string target = (folder / "de_DE.UTF-8").string();
        char* const argv[] = {const_cast<char*>("localedef"), const_cast<char*>("-i"), const_cast<char*>("de_DE"),
                              const_cast<char*>("-f"), const_cast<char*>("UTF-8"), const_cast<char*>(target.c_str()),
                              nullptr};
        pid_t child = 0;
        int status = 0;
        if (::posix_spawnp(&child, "localedef", nullptr, nullptr, argv, environ) == 0 &&
            ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
          Path = folder;
          return;
        }
        std::filesystem::remove_all(folder, error);
      }
      ~TFolder() {
        std::error_code error;
        if (!Path.empty()) std::filesystem::remove_all(Path, error);
      }
    };
    static const TFolder folder;
    static const std::string path = folder.Path.string();
    return path;
  }

  std::string FSaved;
  bool FActive = false;
  bool FLocPathSet = false;
};

}  // namespace tessarin::test
