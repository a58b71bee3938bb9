// TestPaths.h — where tests find the sources, their fixtures and the shared corpus.
#pragma once
#include <filesystem>

namespace tessarin::test {

std::filesystem::path SourceDir();
std::filesystem::path TestDataDir();
std::filesystem::path CorpusDir();

}  // namespace tessarin::test
