// Favorites: the folder list of the tree, links to documents and removing those whose document is
// gone.
#include "ui/dialogs/common/FavoritesDialogs.h"

#include <gtest/gtest.h>

#include "foundation/ScratchFolders.h"

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

TEST(FavoritesDialogsTest, TheTreeIsListedDepthFirstAndIndentedByLevel) {
  TScratchDir scratch;
  const fs::path root = scratch.Path() / "Favorites";
  fs::create_directories(root / "Work" / "Reports");
  fs::create_directories(root / "Home");
  // Paths are relative to the root, which is itself the empty first entry. A parent comes directly
  // before its children, and Home before Work.
  EXPECT_EQ(ListFavoritesFolders(root), (std::vector<std::string>{"", "Home", "Work", "Work/Reports"}));
  EXPECT_EQ(FavoritesFolderCaption(root, ""), "Favorites");
  // Five spaces per level and only the last path component: Work is at level 1, Work/Reports at
  // level 2 and gets ten.
  EXPECT_EQ(FavoritesFolderCaption(root, "Work"), "     Work");
  EXPECT_EQ(FavoritesFolderCaption(root, "Work/Reports"), "          Reports");
}

TEST(FavoritesDialogsTest, AFavoriteLinksItsDocumentAndGoesWhenTheDocumentIsGone) {
  TScratchDir scratch;
  const fs::path root = scratch.Path() / "Favorites";
  WriteText(scratch.Path() / "a" / "Plan.rtf", "{\\rtf1 a}");
  WriteText(scratch.Path() / "b" / "Plan.rtf", "{\\rtf1 b}");
  ASSERT_TRUE(MakeFavorite(root, "Work", scratch.Path() / "a" / "Plan.rtf"));
  // Repeating a favorite succeeds without a second link. Otherwise "Plan (2)" would already point
  // to a/Plan.rtf in the check below.
  ASSERT_TRUE(MakeFavorite(root, "Work", scratch.Path() / "a" / "Plan.rtf")) << "the same document again";
  // Another document with the same file name must not replace the first link, so it gets a number
  // before the extension.
  ASSERT_TRUE(MakeFavorite(root, "Work", scratch.Path() / "b" / "Plan.rtf"));
  EXPECT_EQ(FavoriteTarget(root / "Work" / "Plan.rtf.lnk"), scratch.Path() / "a" / "Plan.rtf");
  EXPECT_EQ(FavoriteTarget(root / "Work" / "Plan (2).rtf.lnk"), scratch.Path() / "b" / "Plan.rtf");
  fs::remove(scratch.Path() / "b" / "Plan.rtf");
  // Both links are offered, but only the one whose target was deleted goes; the result counts the
  // links removed.
  EXPECT_EQ(RemoveObsoleteFavorites({root / "Work" / "Plan.rtf.lnk", root / "Work" / "Plan (2).rtf.lnk"}), 1);
  EXPECT_TRUE(fs::is_symlink(root / "Work" / "Plan.rtf.lnk"));
  // symlink_status looks at the link itself. exists on the plain path would follow it and answer
  // false for a dangling link that was still there.
  EXPECT_FALSE(fs::exists(fs::symlink_status(root / "Work" / "Plan (2).rtf.lnk")));
}

}  // namespace
}  // namespace tessarin::test
