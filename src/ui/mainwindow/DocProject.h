// DocProject.h — document projects: a small text file that lists a set of documents, one path a
// line in the stored-path form, the active one marked with "*". Opening one closes the open
// documents and opens the listed ones; while it is open, saving all and leaving the program
// write it again with the documents then open.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/filecommands/FileCommands.h"

namespace tessarin {

class TDocDispatcher;

constexpr size_t MaxProjectEntries = 100;

// A project file is text: no byte below 32 other than CR and LF.
bool IsProjectText(std::string_view text);

// The documents a project lists, as they will be opened, and the one to activate.
struct TProjectEntries {
  std::vector<std::filesystem::path> Files;
  std::filesystem::path Marked;
};
// The first 100 lines; an entry without a folder is relative to the project's folder. When some
// file is missing and every one exists on the project's own volume, the project was carried to
// another volume with its documents and the entries move there.
TProjectEntries ProjectEntries(std::string_view text, const std::filesystem::path& projectFile,
                               const std::function<bool(const std::filesystem::path&)>& exists);
// The root of the removable volume a path lies on ("/media/user/STICK", "/run/media/user/STICK",
// "/mnt/STICK"), empty for any other path: Linux has no drive letters, and only such volumes
// change their place between machines.
std::filesystem::path VolumeRoot(const std::filesystem::path& path);
// The file's text for the documents (the active one marked), lines joined by CR LF.
std::string ProjectText(const std::vector<std::filesystem::path>& files, const std::filesystem::path& active);

class TDocProject final : public IDocProject {
public:
  TDocProject(TDocDispatcher& dispatcher, std::filesystem::path file) : FDispatcher(dispatcher), FFileName(std::move(file)) {}
  std::filesystem::path FileName() override { return FFileName; }
  void SetFileName(std::filesystem::path file) { FFileName = std::move(file); }
  // Writes the open documents under the project's own name; a file that would not change is
  // left alone. False when it could not be written and the user did not choose Ignore.
  bool Save() override;
  // The whole file, or false after the user gave up on a file that cannot be read.
  static bool Read(const std::filesystem::path& file, std::string& text);

private:
  TDocDispatcher& FDispatcher;
  std::filesystem::path FFileName;
};

// The program's one open project.
class TDocProjects final : public IDocProjects {
public:
  explicit TDocProjects(TDocDispatcher& dispatcher) : FDispatcher(dispatcher) {}
  IDocProject* ActiveProject() override { return FProject.get(); }
  void CloseActiveProject() override;
  TDocProject* Project() const { return FProject.get(); }
  // A new project of that name becomes the open one (written by a later save).
  void StartProject(const std::filesystem::path& file) override;
  void RenameProject(const std::filesystem::path& file) override;
  bool OpenProject(const std::filesystem::path& file) override;
  // Closes the open documents (each may refuse) and opens the project's; false when nothing
  // was opened.
  bool Open(const std::filesystem::path& file);
  bool Opening() const { return FOpening; }

private:
  TDocDispatcher& FDispatcher;
  std::unique_ptr<TDocProject> FProject;
  bool FOpening = false;
};

}  // namespace tessarin
