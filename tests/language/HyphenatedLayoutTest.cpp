/*
 * Runs paragraph line breaking with a real hyphenator. The fixture's Use builds a manager over a
 * module path, with its settings coming from Store, and hands a hyphenator on top of it to the
 * layout. Lay then builds a one-paragraph text with automatic hyphenation on and breaks it at a
 * given width. Use has to come before Lay, or the breaking has no such hyphenator to ask.
 */
#include <gtest/gtest.h>

#include "document/layout/LineLayoutFixture.h"
#include "language/MemorySettings.h"
#include "language/hyphenation/THyphManager.h"
#include "language/hyphenation/THyphenator.h"
#include "support/TestPaths.h"

namespace tessarin::test {
namespace {

// Line breaking with the program's hyphenator in place of the layout tests' fake.
class THyphenatedLayoutTest : public TLineLayoutTest {
protected:
  void Use(const std::filesystem::path& module) {
    THyphManagerHooks hooks;
    hooks.Store = [this] { return &Store; };
    Manager = std::make_unique<THyphManager>(module, std::move(hooks));
    Hyphenator = std::make_unique<THyphenator>(Manager.get());
    SetHyphenator(Hyphenator.get());
  }
  void TearDown() override {
    // The layout lets go of the hyphenator first, since the object itself lives on until the
    // fixture is destroyed.
    SetHyphenator(nullptr);
    TLineLayoutTest::TearDown();
  }
  TPar& Lay(const char* text, int32_t width) {
    Build(text);
    Doc().Hyphenation().Automatic = 1;
    Doc().Hyphenation().Zone = 0;
    return Break(0, width);
  }
  static int32_t HyphenatedLines(const TPar& par) {
    int32_t count = 0;
    for (const TLine* line : par.Lines()) count += line->HasFlag(LineFlag::AutoHyphen) ? 1 : 0;
    return count;
  }

  TMemorySettings Store;
  // Members are destroyed in reverse order, so the hyphenator goes before the manager it points
  // to, and the manager before the store its hook returns.
  std::unique_ptr<THyphManager> Manager;
  std::unique_ptr<THyphenator> Hyphenator;
};

TEST_F(THyphenatedLayoutTest, CustomHyphenationsBreakLongWordsInANarrowColumn) {
  Store.SetRootPath("Hyphenation\\");
  Store.WriteLongString("9", "hy-phen-a-tion||com-bi-na-tion||in-ter-na-tion-al");
  Store.SetRootPath("");
  Use(ProcessTempPath("NoModule.dat"));
  const TPar& par = Lay("{lang1033}aaaa hyphenation bb combination c international{par}", Chars(10));
  // With ten characters to a line, "aaaa hy-" fits but "aaaa hyphen-" does not, and "interna-"
  // fits but "internation-" does not.
  EXPECT_EQ(LineTexts(par), "aaaa hy|phenation |bb combi|nation c |interna|tional<2>");
  EXPECT_EQ(HyphenatedLines(par), 3);
  // Switched off, the same paragraph keeps its words whole.
  Build("{lang1033}aaaa hyphenation bb combination c international{par}");
  // Build without Lay leaves the hyphenation options at their defaults while the hyphenator stays
  // set, so the option alone makes the difference.
  EXPECT_EQ(HyphenatedLines(Break(0, Chars(10))), 0);
}

TEST_F(THyphenatedLayoutTest, TheShippedEnglishPatternsHyphenateAParagraph) {
  const auto module = CompiledResourceDir() / HyphenationFileName;
  if (!std::filesystem::exists(module)) GTEST_SKIP() << "the build made no hyphenation module";
  Use(module);
  const TPar& par = Lay("{lang1033}Internationalization documentation comprehensively characterizes "
                        "responsibilities notwithstanding extraordinary circumstances{par}",
                        Chars(14));
  EXPECT_GE(HyphenatedLines(par), 2) << LineTexts(par);
}

}  // namespace
}  // namespace tessarin::test
