/*
 * Runs the clip library against real folders in a scratch directory. A test creates files, calls
 * Rescan and then checks the folder tree, the kind of change reported or the clips a search finds.
 * The tree shows the disk as of the last Rescan, so files have to be made before it and folders
 * looked up after it. The library, the current clip path and the clip panel are shared by the
 * whole process, which is why the fixture resets them after each test.
 */
#include "tools/cliplib/ClipLibrary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/TOptions.h"
#include "support/OptionsFixture.h"
#include "tools/cliplib/InlinePreviews.h"

namespace tessarin::test {
namespace {

class TClipLibraryTest : public TOptionsFixture {
protected:
  void SetUp() override {
    TOptionsFixture::SetUp();
    Root = Scratch.Path() / "Clip Library";
    // The folder is only named here, not made, so the first test can check that Rescan creates it.
    Options().ClipLib.ClipLibraryFolder = Root;
  }
  // A panel set by a test is a local variable that is gone by now, so its pointer must not stay
  // registered for the next test.
  void TearDown() override {
    FreeClipLibrary();
    SetCurrentClipPath({});
    SetClipPanel(nullptr);
    TOptionsFixture::TearDown();
  }
  std::filesystem::path Touch(const std::filesystem::path& relative) {
    const std::filesystem::path file = Root / relative;
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of the statement, so the byte is on disk before a
    // following Rescan looks.
    std::ofstream(file, std::ios::binary) << "x";
    return file;
  }
  static std::vector<std::string> FileNames(const TClipLibFolder& folder) {
    std::vector<std::string> names;
    for (const TClipFile& file : folder.Files()) names.push_back(file.Name);
    return names;
  }
  static std::vector<std::string> ChildNames(const TClipLibFolder& folder) {
    std::vector<std::string> names;
    for (int32_t c = 0; c < folder.ChildCount(); ++c) names.push_back(folder.Child(c).Name());
    return names;
  }
  // Paths relative to the library, in the order found.
  std::vector<std::string> Relative(const std::vector<TClipMatch>& matches) {
    std::vector<std::string> paths;
    for (const TClipMatch& m : matches) paths.push_back(m.Path.lexically_relative(Root).string());
    return paths;
  }

  std::filesystem::path Root;
};

TEST_F(TClipLibraryTest, TheFirstScanMakesTheLibraryAndItsImagesFolderAndListsByNameIgnoringCase) {
  // There is no library folder yet, so this scan has to create it along with Images and counts
  // that as a folder change.
  EXPECT_EQ(ClipLibrary().Rescan(), ClipRescan::FoldersChanged);
  ASSERT_NE(ClipLibrary().Root(), nullptr);
  EXPECT_TRUE(std::filesystem::is_directory(Root / "Images"));
  EXPECT_EQ(ChildNames(*ClipLibrary().Root()), (std::vector<std::string>{"Images"}));

  Touch("b clip.rtf");
  Touch("A clip.rtf");
  Touch("c clip.txt");
  Touch(".hidden.rtf");
  Touch("symbols/heart.rtf");
  // One call makes a visible folder and a hidden one inside it: Tables must be listed while its
  // .cache must not.
  Touch("Tables/.cache/t.rtf");
  std::filesystem::create_directories(Root / ".trash");
  ClipLibrary().Rescan();
  const TClipLibFolder& root = *ClipLibrary().Root();
  EXPECT_EQ(root.Name(), "Clip Library");
  EXPECT_EQ(root.Parent(), nullptr);
  EXPECT_EQ(FileNames(root), (std::vector<std::string>{"A clip.rtf", "b clip.rtf", "c clip.txt"}));
  // Letter case is ignored in the order: by plain character codes "Tables" would come before
  // "symbols", since capitals sort first.
  EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"Images", "symbols", "Tables"}));
  EXPECT_EQ(root.Child(1).Parent(), &root);
  EXPECT_EQ(root.Child(1).Path(), Root / "symbols");
  EXPECT_EQ(root.Child(2).ChildCount(), 0) << "a hidden folder is left out";
}

TEST_F(TClipLibraryTest, RescanTellsWhatChangedAndKeepsTheFoldersWhenOnlyFilesDid) {
  Touch("Images/a.png");
  Touch("Texts/greeting.rtf");
  ClipLibrary().Rescan();
  // The pointer is kept to compare identity later: as long as no folder changes, a rescan must
  // update this object rather than build a new one.
  TClipLibFolder* texts = ClipLibrary().Root()->FindByPath(Root / "Texts");
  ASSERT_NE(texts, nullptr);

  EXPECT_EQ(ClipLibrary().Rescan(), ClipRescan::Unchanged);
  EXPECT_EQ(ClipLibrary().Root()->FindByPath(Root / "Texts"), texts) << "an unchanged library keeps its folders";

  // A rename leaves the size and the time of the file alone, so the name by itself has to give the
  // change away.
  std::filesystem::rename(Root / "Texts/greeting.rtf", Root / "Texts/hello.rtf");
  EXPECT_EQ(ClipLibrary().Rescan(), ClipRescan::FilesChanged);
  EXPECT_EQ(ClipLibrary().Root()->FindByPath(Root / "Texts"), texts) << "renaming a clip keeps the folder objects";
  EXPECT_EQ(FileNames(*texts), (std::vector<std::string>{"hello.rtf"}));

  const std::filesystem::path png = Root / "Images/a.png";
  // The time is moved back, not forward, so a clip counts as changed when its time differs and not
  // just when it is newer. Name and contents stay the same.
  std::filesystem::last_write_time(png, std::filesystem::last_write_time(png) - std::chrono::minutes(7));
  EXPECT_EQ(ClipLibrary().Rescan(), ClipRescan::FilesChanged) << "a clip written again";

  std::filesystem::create_directories(Root / "Texts/Letters");
  // An empty new folder is enough for a folder change. The old texts pointer is not used after
  // this, and the folders are looked up afresh.
  EXPECT_EQ(ClipLibrary().Rescan(), ClipRescan::FoldersChanged);
  EXPECT_NE(ClipLibrary().Root()->FindByPath(Root / "Texts/Letters"), nullptr);
}

TEST_F(TClipLibraryTest, AFolderAddedBelowAFolderWhoseFilesChangedIsNotMissed) {
  Touch("Texts/a.rtf");
  ClipLibrary().Rescan();
  Touch("Texts/b.rtf");
  std::filesystem::create_directories(Root / "Texts/Letters");
  // The same folder has a new file and a new subfolder. The folder change must win, because
  // reporting FilesChanged would hide that the tree itself is different.
  EXPECT_EQ(ClipLibrary().Rescan(), ClipRescan::FoldersChanged);
  EXPECT_NE(ClipLibrary().Root()->FindByPath(Root / "Texts/Letters"), nullptr);
}

TEST_F(TClipLibraryTest, AFolderRenamedOnlyInLetterCaseIsAFolderChange) {
  Touch("texts/a.rtf");
  ClipLibrary().Rescan();
  // Names are sorted without regard to case, but the comparison with the last scan and FindByPath
  // must both respect it, so the old spelling finds nothing.
  std::filesystem::rename(Root / "texts", Root / "Texts");
  EXPECT_EQ(ClipLibrary().Rescan(), ClipRescan::FoldersChanged);
  EXPECT_NE(ClipLibrary().Root()->FindByPath(Root / "Texts"), nullptr);
  EXPECT_EQ(ClipLibrary().Root()->FindByPath(Root / "texts"), nullptr);
}

TEST_F(TClipLibraryTest, AFolderLinkedIntoItselfIsReadOnce) {
  Touch("Loop/a.rtf");
  // Again points back to its own parent, so following it blindly would go down Loop/Again/Again
  // without end. The link is still listed as a child, but with no folders or files of its own.
  std::filesystem::create_directory_symlink(Root / "Loop", Root / "Loop/Again");
  ClipLibrary().Rescan();
  const TClipLibFolder* loop = ClipLibrary().Root()->FindByPath(Root / "Loop");
  ASSERT_NE(loop, nullptr);
  ASSERT_EQ(loop->ChildCount(), 1);
  EXPECT_EQ(loop->Child(0).ChildCount(), 0);
  EXPECT_TRUE(loop->Child(0).Files().empty());
}

TEST_F(TClipLibraryTest, AFolderKnowsWhichTopLevelFolderItLiesIn) {
  Touch("images/Animals/cat.png");
  Touch("Symbols/heart.rtf");
  Touch("Texts/Images/x.rtf");
  ClipLibrary().Rescan();
  TClipLibFolder& root = *ClipLibrary().Root();
  // Only the folder directly below the root decides, in any letter case: "images/Animals" counts
  // as Images, while "Texts/Images" does not, as its top-level folder is Texts.
  const struct {
    std::string Folder;
    bool Images, Symbols;
  } cases[] = {
      {"", false, false},
      {"images", true, false},
      {"images/Animals", true, false},
      {"Symbols", false, true},
      {"Texts/Images", false, false},
  };
  for (const auto& c : cases) {
    TClipLibFolder* folder = root.FindByPath(c.Folder.empty() ? Root : Root / c.Folder);
    ASSERT_NE(folder, nullptr) << c.Folder;
    EXPECT_EQ(folder->IsInImagesFolder(), c.Images) << c.Folder;
    EXPECT_EQ(folder->IsInSymbolsFolder(), c.Symbols) << c.Folder;
  }
  // A separator at the end of the path makes no difference to the folder found.
  EXPECT_EQ(root.FindByPath(Root.string() + "/Symbols/"), root.FindByPath(Root / "Symbols"));
  EXPECT_EQ(root.FindByPath(Root / "Nowhere"), nullptr);
}

TEST_F(TClipLibraryTest, AClipFileLiesInATopLevelFolderWithoutAScan) {
  // These files are never created, as the answer comes from the path alone. The Symbols folder
  // itself is not a clip inside it, a Symbols folder beside the library does not count, and ".."
  // is resolved before comparing.
  const struct {
    std::filesystem::path File;
    bool Symbols;
  } cases[] = {
      {Root / "Symbols/heart.rtf", true},
      {Root / "SYMBOLS/deep/spade.rtf", true},
      {Root / "Texts/Symbols/x.rtf", false},
      {Root / "Symbols", false},
      {Root.parent_path() / "Symbols/x.rtf", false},
      {Root / "../Clip Library/Symbols/x.rtf", true},
  };
  for (const auto& c : cases) EXPECT_EQ(IsClipInFolder(c.File, SymbolsFolderName), c.Symbols) << c.File;
}

TEST_F(TClipLibraryTest, ClipsMatchByTheStartOfTheirNameInAnyLetterCaseInEveryFolder) {
  Touch("Address.rtf");
  Touch("my address.rtf");
  Touch("Letters/ADDRESS home.rtf");
  Touch("Letters/Adieu.txt");
  Touch("Addresses/x.rtf");
  ClipLibrary().Rescan();
  TClipLibFolder& root = *ClipLibrary().Root();

  std::vector<TClipMatch> matches;
  root.CollectMatches("addr", ClipMatchMode::Clips, matches);
  // "my address.rtf" contains the text but does not start with it, and x.rtf is not found through
  // the name of its folder, Addresses.
  EXPECT_EQ(Relative(matches), (std::vector<std::string>{"Address.rtf", "Letters/ADDRESS home.rtf"}));
  EXPECT_EQ(matches[1].Folder, root.FindByPath(Root / "Letters"));

  matches.clear();
  root.CollectMatches("ad", ClipMatchMode::Clips, matches);
  // The root's clips come before those of its subfolders. Within Letters the sorted order is
  // ADDRESS home, Adieu, and the matches come out in reverse.
  EXPECT_EQ(Relative(matches), (std::vector<std::string>{"Address.rtf", "Letters/Adieu.txt", "Letters/ADDRESS home.rtf"}))
      << "the last file of a folder first";

  matches.clear();
  root.CollectMatches("add", ClipMatchMode::Folders, matches);
  EXPECT_EQ(Relative(matches), (std::vector<std::string>{"Addresses"}));

  matches.clear();
  root.CollectMatches("ad", ClipMatchMode::ClipsOfCurrentFolder, matches);
  EXPECT_TRUE(matches.empty()) << "no current clip, no current folder";
  // With no panel set, the current folder is the one that holds the current clip, here Letters, so
  // Address.rtf in the root drops out.
  SetCurrentClipPath(Root / "Letters/Adieu.txt");
  root.CollectMatches("ad", ClipMatchMode::ClipsOfCurrentFolder, matches);
  EXPECT_EQ(Relative(matches), (std::vector<std::string>{"Letters/Adieu.txt", "Letters/ADDRESS home.rtf"}));
}

// Stands in for the panel: a test sets the folder and preview it claims to show and counts the
// requests to forget the preview.
class TFakeClipPanel final : public IClipPanel {
public:
  TClipLibFolder* ShownFolder() override { return Shown; }
  std::filesystem::path PreviewPath() override { return Preview; }
  void ForgetPreview() override { ++Forgotten; }
  TClipLibFolder* Shown = nullptr;
  std::filesystem::path Preview;
  int32_t Forgotten = 0;
};

TEST_F(TClipLibraryTest, TheClipPanelsFolderIsTheCurrentFolderWhileItExists) {
  Touch("Address.rtf");
  Touch("Letters/ADDRESS home.rtf");
  ClipLibrary().Rescan();
  TClipLibFolder& root = *ClipLibrary().Root();
  TFakeClipPanel panel;
  panel.Shown = &root;
  SetClipPanel(&panel);
  // The current clip lies in Letters while the panel shows the root. Finding only Address.rtf
  // proves that the panel takes precedence over the clip path.
  SetCurrentClipPath(Root / "Letters/ADDRESS home.rtf");
  std::vector<TClipMatch> matches;
  root.CollectMatches("addr", ClipMatchMode::ClipsOfCurrentFolder, matches);
  EXPECT_EQ(Relative(matches), (std::vector<std::string>{"Address.rtf"}));
}

TEST_F(TClipLibraryTest, ARescanThatFindsChangesTellsThePanelToDrawItsPreviewAgain) {
  CreateInlinePreviewCache();
  const std::filesystem::path clip = Touch("Texts/a.rtf");
  ClipLibrary().Rescan();
  TFakeClipPanel panel;
  panel.Preview = clip;
  // The panel is registered after the first scan, so the changes found by that scan do not reach
  // its counter.
  SetClipPanel(&panel);
  EXPECT_EQ(ClipLibrary().Rescan(), ClipRescan::Unchanged);
  EXPECT_EQ(panel.Forgotten, 0);
  Touch("Texts/b.rtf");
  EXPECT_EQ(ClipLibrary().Rescan(), ClipRescan::FilesChanged);
  // The previewed clip a.rtf did not change itself; the new file beside it is enough to have the
  // preview forgotten, and just once.
  EXPECT_EQ(panel.Forgotten, 1);
  // The cache is shared and TearDown does not free it, so the test that created it does.
  FreeInlinePreviewCache();
}

}  // namespace
}  // namespace tessarin::test
