/*
 * Checks how window captions are composed, first by calling the text functions directly and then
 * through a fake set of windows that records what it is given. The update functions ask that
 * interface for the documents or the project and hand the finished captions back to it. Updating
 * document captions also marks the menus that list documents as stale and requests a refresh.
 */
#include "ui/mainwindow/Captions.h"

#include <gtest/gtest.h>

#include <map>

#include "foundation/ProgramFlags.h"
#include "ui/commands/TCommandManager.h"
#include "ui/mainwindow/UiRefresh.h"

namespace tessarin {

namespace {

TEST(CaptionsTest, DocumentCaptionsTellHowTheDocumentIsOpen) {
  // The three state flags are ranked, and only the first one set is shown: with all three on the
  // caption says "(copy)", with the last two "(read-only)". The full path replaces only the name,
  // not the suffix.
  const struct {
    TDocCaptionState state;
    bool fullPath;
    const char* caption;
  } cases[] = {
      {{}, false, "Letter.rtf"},
      {{}, true, "/home/ann/Letter.rtf"},
      {{true, true, true}, false, "Letter.rtf (copy)"},
      {{false, true, true}, false, "Letter.rtf (read-only)"},
      {{false, false, true}, true, "/home/ann/Letter.rtf (restored)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DocumentWindowCaption("/home/ann/Letter.rtf", c.state, c.fullPath), c.caption) << c.caption;
  }
}

TEST(CaptionsTest, MainCaptionNamesTheOpenProject) {
  // An empty path means that no project is open, and the base caption stays as it is.
  EXPECT_EQ(MainWindowCaption(u"Tessarin", {}), u"Tessarin");
  EXPECT_EQ(MainWindowCaption(u"Tessarin", "/home/ann/Book.tdpr"), u"Tessarin - [Project \"Book\"]");
}

// Supplies the inputs from public fields and keeps the results, so no real window is needed.
class TFakeCaptionWindows final : public ICaptionWindows {
public:
  std::filesystem::path ProjectFile() override { return Project; }
  void SetMainCaption(const std::u16string& caption) override { MainCaption = caption; }
  bool ShowFullPaths() override { return FullPaths; }
  std::vector<TCaptionDocument> Documents() override { return Docs; }
  void SetDocumentCaption(size_t index, const std::string& caption) override { Captions[index] = caption; }

  std::filesystem::path Project;
  std::u16string MainCaption;
  bool FullPaths = false;
  std::vector<TCaptionDocument> Docs;
  // Keyed by document index, so a caption given to the wrong window shows up in the comparison.
  std::map<size_t, std::string> Captions;
};

TEST(CaptionsTest, NewDocumentCaptionsMarkTheirMenusAndAskForARefresh) {
  TFakeCaptionWindows windows;
  windows.Docs = {{"/d/a.rtf", {}}, {"/d/b.doc", {false, true, false}}};
  TCommandManager manager;
  // Cleared first, so finding the flags set later proves that UpdateDocCaptions set them.
  manager.SetFlag(CommandFlag::RecentStale | CommandFlag::OpenDocumentsStale, false);
  TUiRefresh& refresh = InstallUiRefresh(manager, nullptr);
  UpdateDocCaptions(windows, &manager);
  EXPECT_EQ(windows.Captions, (std::map<size_t, std::string>{{0, "a.rtf"}, {1, "b.doc (read-only)"}}));
  EXPECT_TRUE(manager.HasFlag(CommandFlag::RecentStale));
  EXPECT_TRUE(manager.HasFlag(CommandFlag::OpenDocumentsStale));
  EXPECT_TRUE(refresh.RefreshNeeded());
  // The installed refresh was given the local manager, so it is removed before that goes out of
  // scope, and the reference is not used afterwards.
  UninstallUiRefresh();

  // UpdateCaption takes the program name from this shared setting, which is emptied again at the
  // end for other tests.
  ProgramFlags().BaseMainCaption = u"Tessarin";
  windows.Project = "/p/Thesis.tdpr";
  UpdateCaption(windows);
  EXPECT_EQ(windows.MainCaption, u"Tessarin - [Project \"Thesis\"]");
  ProgramFlags().BaseMainCaption.clear();
}

}  // namespace

}  // namespace tessarin
