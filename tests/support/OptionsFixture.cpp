/*
 * Builds the options holder on top of the fake folders and takes both down in reverse order.
 */
#include "support/OptionsFixture.h"

#include "foundation/Paths.h"
#include "support/TestPaths.h"

namespace tessarin::test {

TFakeDocDispatcher::TFakeDocDispatcher() {
  // Pushed in enum order, because RecentList() uses the TRecentList value as the index.
  for (int32_t i = 0; i < RecentListCount; ++i) Lists.emplace_back(RecentListKind(TRecentList(i)));
}

void TOptionsFixture::SetUp() {
  TFakeFoldersTest::SetUp();
  CreateOptionsHolder();
  Holder().SetEnvironment(&Environment);
  Holder().SetOverusedWordsSources({SourceDir() / "resources" / "wordlists", CacheFolder()});
}

void TOptionsFixture::TearDown() {
  FreeOptionsHolder();
  TFakeFoldersTest::TearDown();
}

std::filesystem::path TOptionsFixture::DocumentsFolder() const { return GetSpecialFolder(DocumentsFolderKind); }

}  // namespace tessarin::test
