// The engine must build and run without a window system: it reaches fonts, painting,
// locale and files only through the platform layer's interfaces. And every layer includes only
// from itself and the layers below it, which also keeps a change from rebuilding what sits under it.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "support/ScratchHome.h"
#include "support/TestPaths.h"

namespace tessarin {

TEST(EngineIsolationTest, EngineFoldersIncludeNoQtHeader) {
  const std::regex qtInclude(R"(^\s*#\s*include\s*[<"](Q[A-Za-z]|Qt[A-Za-z]*/|platform/qt/))");
  const char* engineFolders[] = {"src/foundation", "src/document", "src/language", "src/export", "src/tools"};
  int filesSeen = 0;
  for (const char* folder : engineFolders) {
    const auto dir = test::SourceDir() / folder;
    if (!std::filesystem::exists(dir)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
      const auto ext = entry.path().extension();
      if (ext != ".h" && ext != ".cpp") continue;
      ++filesSeen;
      std::ifstream in(entry.path());
      std::string line;
      int lineNo = 0;
      while (std::getline(in, line)) {
        ++lineNo;
        EXPECT_FALSE(std::regex_search(line, qtInclude)) << entry.path() << ":" << lineNo << ": " << line;
      }
    }
  }
  EXPECT_GT(filesSeen, 0) << "engine folders not found under " << test::SourceDir();
}

namespace {

// Bottom to top; folders of one rank may include each other.
const std::map<std::string, int> LayerRank = {
    {"platform", 0}, {"foundation", 1}, {"document", 2}, {"export", 3}, {"language", 3},
    {"tools", 3},    {"controls", 4},   {"ui", 5},       {"app", 6},
};

int RankOf(const std::string& topFolder) {
  const auto it = LayerRank.find(topFolder);
  return it == LayerRank.end() ? -1 : it->second;
}

}  // namespace

TEST(EngineIsolationTest, NoLayerIncludesALayerAboveIt) {
  const std::regex projectInclude(R"re(^\s*#\s*include\s*"([a-z]+)/([^"]+)")re");
  const auto src = test::SourceDir() / "src";
  int filesSeen = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
    const auto ext = entry.path().extension();
    if (ext != ".h" && ext != ".cpp") continue;
    const std::string relative = std::filesystem::relative(entry.path(), src).generic_string();
    const std::string folder = relative.substr(0, relative.find('/'));
    const int rank = RankOf(folder);
    if (rank < 0) {
      ADD_FAILURE() << relative << ": the folder " << folder << " has no place among the layers";
      continue;
    }
    ++filesSeen;
    std::ifstream in(entry.path());
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
      ++lineNo;
      std::smatch match;
      if (!std::regex_search(line, match, projectInclude)) continue;
      const int includedRank = RankOf(match[1]);
      if (includedRank <= rank) continue;
      ADD_FAILURE() << relative << ":" << lineNo << ": " << folder << " includes " << match[1] << "/" << match[2]
                    << ", which lies above it";
    }
  }
  EXPECT_GT(filesSeen, 0) << "no sources under " << src;
}

// Tests read and write the program's documents, data and settings folders (default tables,
// spellcheckers, backups): every test program runs in a home of its own, never the user's.
TEST(EngineIsolationTest, TheProgramsFoldersLieInTheRunsOwnHome) { EXPECT_EQ(test::ScratchHomeProblem(), ""); }

}  // namespace tessarin
