// TestPaths.h — where tests find the sources, their fixtures and the shared corpus.
#pragma once
#include <filesystem>

namespace tessarin::test {

std::filesystem::path SourceDir();
std::filesystem::path TestDataDir();
std::filesystem::path CorpusDir();
// The resources the build compiles from text (the program's own folder) and the compiler.
std::filesystem::path CompiledResourceDir();
std::filesystem::path ResourceCompiler();

}  // namespace tessarin::test
