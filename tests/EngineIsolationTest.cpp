// The engine must build and run without a window system: it reaches fonts, painting,
// locale and files only through the platform layer's interfaces.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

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

}  // namespace tessarin
