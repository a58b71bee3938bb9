// TestPaths.h — where tests find the sources, their fixtures and the shared corpus.
#pragma once
#include <filesystem>
#include <string>

namespace tessarin::test {

std::filesystem::path SourceDir();
std::filesystem::path TestDataDir();
std::filesystem::path CorpusDir();
// The resources the build compiles from text (the program's own folder) and the compiler.
std::filesystem::path CompiledResourceDir();
std::filesystem::path ResourceCompiler();
// A path under the test temporary folder that is this process's own: the test runner starts
// the tests of one fixture as parallel processes, and other builds on the machine run them too.
std::filesystem::path ProcessTempPath(const std::string& name);

}  // namespace tessarin::test
