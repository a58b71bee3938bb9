/*
 * Resolves the tests' folders and the resource compiler through one lookup: an environment
 * variable wins, then the build's key, then a fallback. The build's keys are read on the first
 * lookup that gets that far and are kept for the process. Temporary paths skip the lookup and take
 * the process id instead.
 */
#include "support/TestPaths.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

namespace tessarin::test {

namespace {
// "test-paths.txt" beside the test program holds key=value lines written by the build.
const std::map<std::string, std::string>& BuildPaths() {
  static const std::map<std::string, std::string> paths = [] {
    std::map<std::string, std::string> result;
    std::error_code ec;
    // With an error code a failed read does not throw: the path stays empty and the file is sought
    // in the current directory.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::ifstream in(exe.parent_path() / "test-paths.txt");
    std::string line;
    while (std::getline(in, line)) {
      const auto eq = line.find('=');
      // Only the first "=" splits, so "data=/x=y" gives the value "/x=y".
      if (eq != std::string::npos) result[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return result;
  }();
  return paths;
}

std::filesystem::path Lookup(const char* envName, const char* key, const std::filesystem::path& fallback) {
  // A variable set to nothing counts as unset.
  if (const char* value = std::getenv(envName); value && *value) return value;
  const auto& paths = BuildPaths();
  if (auto it = paths.find(key); it != paths.end()) return it->second;
  return fallback;
}
}  // namespace

std::filesystem::path SourceDir() { return Lookup("TESSARIN_SOURCE_DIR", "source", std::filesystem::current_path()); }
std::filesystem::path TestDataDir() { return Lookup("TESSARIN_TEST_DATA", "data", SourceDir() / "tests" / "data"); }
std::filesystem::path CorpusDir() { return Lookup("TESSARIN_CORPUS", "corpus", SourceDir() / ".." / "shared" / "corpus"); }
std::filesystem::path CompiledResourceDir() { return Lookup("TESSARIN_COMPILED_RESOURCES", "compiled", {}); }
std::filesystem::path ResourceCompiler() { return Lookup("TESSARIN_RESCOMPILE", "rescompile", {}); }

std::filesystem::path ProcessTempPath(const std::string& name) {
  return std::filesystem::path(::testing::TempDir()) / (std::to_string(::getpid()) + "-" + name);
}

}  // namespace tessarin::test
