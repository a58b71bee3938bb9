/*
 * Pins down the rules behind the file dialogs as tables of inputs and expected results, without
 * running a dialog. The folder history rules work as a chain: items are built as text, the chosen
 * index is classified by its place in that list, and the resulting kind is applied to a TFileList.
 * Item order and classification therefore have to change together.
 */
#include "ui/filedialogs/FileDialogRules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/RecentFiles.h"
#include "support/OptionsFixture.h"

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

// Every character 7 pixels wide.
int32_t FixedWidth(std::string_view text) { return int32_t(text.size()) * 7; }

// The step lies between 1023 and 1024 pixels, and without a preview the width plays no part.
TEST(FileDialogRulesTest, LayoutFollowsPreviewAndScreenWidth) {
  const struct {
    bool preview;
    int32_t screen;
    TFileDialogLayout layout;
  } cases[] = {{true, 800, TFileDialogLayout::OpenDoc},
               {true, 1023, TFileDialogLayout::OpenDoc},
               {true, 1024, TFileDialogLayout::OpenDocHiRes},
               {false, 1023, TFileDialogLayout::OpenDocNoPreview},
               {false, 1920, TFileDialogLayout::OpenDocNoPreview}};
  for (const auto& c : cases)
    EXPECT_EQ(FileDialogLayoutFor(c.preview, c.screen), c.layout) << c.preview << " " << c.screen;
  EXPECT_LT(PreviewPanelWidth(TFileDialogLayout::OpenDoc), PreviewPanelWidth(TFileDialogLayout::OpenDocHiRes));
  EXPECT_EQ(PreviewPanelWidth(TFileDialogLayout::OpenDocNoPreview), 0);
}

TEST(FileDialogRulesTest, WithoutFoldersTheListOffersOnlyTheEditor) {
  const TFileList empty(TFileListKind::Folders);
  // A null history and an empty one must give the same list. Its single item is also its last,
  // which is why index 0 reads as the edit command.
  for (const TFileList* history : {static_cast<const TFileList*>(nullptr), &empty}) {
    const std::vector<std::string> items = FolderHistoryItems(history, 200, 17, FixedWidth);
    EXPECT_EQ(items, std::vector<std::string>{"Edit History List..."});
    EXPECT_EQ(ClassifyHistoryChoice(0, int32_t(items.size())).Kind, THistoryChoiceKind::EditHistory);
  }
}

class FileDialogHistoryTest : public TOptionsFixture {};

TEST_F(FileDialogHistoryTest, ItemsAreFoldersSeparatorAndCommandsAndChoicesCountFromTheEnd) {
  TFileList history(TFileListKind::Folders);
  history.Add("/home/user/older");
  history.Add("/home/user/a/very/long/path/with/many/levels/of/folders/inside/it");
  const int32_t width = 200;
  // Of the 200 pixels, 200 - 17 - 13 = 170 are left for text, which is 24 characters at 7 pixels
  // each.
  const std::vector<std::string> items = FolderHistoryItems(&history, width, 17, FixedWidth);
  ASSERT_EQ(items.size(), 6u);
  // Newest first, shortened to the room left by the scroll bar and the 13-pixel slack.
  EXPECT_LE(FixedWidth(items[0]), width - 17 - 13) << items[0];
  EXPECT_NE(items[0].find("..."), std::string::npos) << items[0];
  EXPECT_EQ(items[1], "/home/user/older/");
  EXPECT_EQ(items[2].find_first_not_of('-'), std::string::npos);
  // The separator has to fill the whole width, not just the 170 pixels: 28 dashes give 196, so at
  // least 29 are needed.
  EXPECT_GE(FixedWidth(items[2]), width);
  EXPECT_EQ(items[3], "Remove Obsolete");
  EXPECT_EQ(items[4], "Remove All");
  EXPECT_EQ(items[5], "Edit History List...");

  const struct {
    int32_t index;
    THistoryChoiceKind kind;
    int32_t folder;
  } cases[] = {{0, THistoryChoiceKind::Folder, 0},          {1, THistoryChoiceKind::Folder, 1},
               {2, THistoryChoiceKind::Separator, -1},      {3, THistoryChoiceKind::RemoveObsolete, -1},
               {4, THistoryChoiceKind::RemoveAll, -1},      {5, THistoryChoiceKind::EditHistory, -1},
               {-1, THistoryChoiceKind::None, -1},          {6, THistoryChoiceKind::None, -1}};
  // The last four places are fixed, so with six items the separator is at 6 - 4 = 2 and lower
  // indexes are folders. An index outside 0 to 5 gives None, and kinds other than Folder carry -1.
  for (const auto& c : cases) {
    const THistoryChoice choice = ClassifyHistoryChoice(c.index, int32_t(items.size()));
    EXPECT_EQ(choice.Kind, c.kind) << c.index;
    EXPECT_EQ(choice.Folder, c.folder) << c.index;
  }
}

TEST_F(FileDialogHistoryTest, RemoveCommandsChangeEvenALockedHistory) {
  TFileList history(TFileListKind::Folders);
  const fs::path gone = Scratch.Path() / "gone";
  history.Add(Scratch.Path());
  history.Add(gone);
  history.SetLocked(true);

  // The lock holds back remembered folders but not the user's own removal commands. The folder
  // gone was never created, so it is the obsolete one.
  EXPECT_TRUE(ApplyHistoryCommand(THistoryChoiceKind::RemoveObsolete, history));
  EXPECT_EQ(history.Items(), std::vector<fs::path>{Scratch.Path()});
  // Choosing a folder is not a command: the answer is false and the list stays untouched.
  EXPECT_FALSE(ApplyHistoryCommand(THistoryChoiceKind::Folder, history));
  EXPECT_EQ(history.Count(), 1);

  EXPECT_TRUE(ApplyHistoryCommand(THistoryChoiceKind::RemoveAll, history));
  EXPECT_EQ(history.Count(), 0);
  EXPECT_TRUE(history.Locked());
}

TEST_F(FileDialogHistoryTest, ChosenFilesPutTheirFoldersInFrontLastOneFirstUnlessLocked) {
  TFileList history(TFileListKind::Folders);
  history.Add("/old");
  // The result is as if each file in turn moved its folder to the front: /a, then /b before /a,
  // then /a before /b again. A folder already listed moves up and is not doubled.
  RememberFolders(&history, {"/a/one.rtf", "/b/two.rtf", "/a/three.rtf"});
  EXPECT_EQ(history.Items(), (std::vector<fs::path>{"/a", "/b", "/old"}));

  history.SetLocked(true);
  RememberFolders(&history, {"/c/four.rtf"});
  EXPECT_EQ(history.Items(), (std::vector<fs::path>{"/a", "/b", "/old"}));
  // A null history must be accepted; there is nothing to check but that the call returns.
  RememberFolders(nullptr, {"/c/four.rtf"});
}

TEST(FileDialogRulesTest, InitialFolderFallsBackToTheFilesFolderThenTheCurrentOne) {
  EXPECT_EQ(InitialFolderFor("/given", "/docs/a.rtf", "/cwd"), fs::path("/given"));
  EXPECT_EQ(InitialFolderFor("", "/docs/a.rtf", "/cwd"), fs::path("/docs"));
  // A bare file name has no folder part, so the current folder is used.
  EXPECT_EQ(InitialFolderFor("", "a.rtf", "/cwd"), fs::path("/cwd"));
  EXPECT_EQ(InitialFolderFor("", "", "/cwd"), fs::path("/cwd"));
}

TEST(FileDialogRulesTest, DialogSizeIsKeptAsPercentagesOfTheScreen) {
  const struct {
    int32_t setting;
    int32_t width, height;
  } cases[] = {
      {75 << 16 | 75, 1500, 900},  // the default
      {50 << 16 | 95, 1000, 1140},
      {0, 1500, 900},                // halves out of range read as 75
      {96 << 16 | 40, 1500, 480},
  };
  // The upper 16 bits hold the width percentage, the lower 16 the height. Each half is judged
  // alone: 96 << 16 | 40 reads as 75 % and 40 %, which on 2000x1200 gives 1500x480.
  for (const auto& c : cases) {
    const TDialogSize size = DialogSizeOfSetting(c.setting, 2000, 1200);
    EXPECT_EQ(size.Width, c.width) << c.setting;
    EXPECT_EQ(size.Height, c.height) << c.setting;
  }
  EXPECT_EQ(DialogSizeSetting({1000, 600}, 2000, 1200), 50 << 16 | 50);
  // Never more than 95 % and never nothing.
  EXPECT_EQ(DialogSizeSetting({4000, 0}, 2000, 1200), 95 << 16 | 1);
  // With no screen size there is nothing to take a percentage of, so the default is stored instead
  // of dividing by zero.
  EXPECT_EQ(DialogSizeSetting({100, 100}, 0, 0), 75 << 16 | 75);
}

TEST(FileDialogRulesTest, FormatListsBecomeNameFilters) {
  const struct {
    std::string filter;
    std::vector<std::string> expected;
  } cases[] = {
      {"Rich Text Format (*.rtf)|*.rtf|All Files (*.*)|*.*", {"Rich Text Format (*.rtf)", "All Files (*)"}},
      {"All Document Types|*.rtf;*.doc;*.txt", {"All Document Types (*.rtf *.doc *.txt)"}},
      {"Web Page (*.htm; *.html)|*.htm;*.html", {"Web Page (*.htm *.html)"}},
      {"Zip Files (*.zip)|*.zip|", {"Zip Files (*.zip)"}},
      {"", {}},
  };
  // The patterns after the bar replace a bracketed list in the name, with spaces for semicolons.
  // The pattern *.* becomes *, and a closing bar adds no entry.
  for (const auto& c : cases) EXPECT_EQ(NameFiltersOf(c.filter), c.expected) << c.filter;
}

TEST(FileDialogRulesTest, TypeChangeSwapsTheExtensionOfTheFilePart) {
  const struct {
    const char* name;
    const char* ext;
    const char* expected;
  } cases[] = {{"letter.rtf", "docx", "letter.docx"},   {"letter", "txt", "letter.txt"},
               {"my.notes.doc", "rtf", "my.notes.rtf"}, {"/home/u/letter.rtf", "odt", "letter.odt"},
               {".profile", "rtf", ".profile.rtf"},     {"", "rtf", ""}};
  // Only the part after the last dot is swapped, and the folder is dropped. A leading dot belongs
  // to the name, so .profile gains an extension, while an empty name stays empty.
  for (const auto& c : cases) EXPECT_EQ(FileNameWithExtension(c.name, c.ext), c.expected) << c.name;
}

TEST(FileDialogRulesTest, AnOpenTypeNamesItsFormatOnlyForFilesOfItsExtension) {
  constexpr int32_t detect = 7;
  const struct {
    int32_t type;
    const char* file;
    int32_t format;
  } cases[] = {
      {1, "/a/letter.rtf", 0},    {2, "/a/old.DOC", 1},        {3, "/a/report.docx", 2},
      {4, "/a/minutes.odt", 3},   {7, "/a/notes.txt", 6},      {3, "/a/minutes.odt", detect},
      {1, "/a/report.docx", detect}, {3, "/a/noextension", detect}, {8, "/a/report.docx", detect},
      {9, "/a/letter.rtf", detect},  {0, "/a/letter.rtf", detect},
  };
  // Types count from 1 and formats from 0, so type 3 with a .docx file gives 2. The extension's
  // case does not matter, and a mismatch or a type outside the list gives detect.
  for (const auto& c : cases)
    EXPECT_EQ(OpenFormatOfFilter(c.type, c.file), c.format) << c.file << " under type " << c.type;
}

}  // namespace
}  // namespace tessarin::test
