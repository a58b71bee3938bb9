/*
 * Drives the clip library panel and its commands against a small library on disk. Selecting a
 * folder in the tree fills the list and sets the program-wide current clip path; TClipCommands
 * works on that path and the panel follows. The panel itself only reports command numbers through
 * its hooks, so tests of clicks and keys change no files. Tests of the commands build their own
 * TClipCommands with hooks in place of prompts, trash and editors. The preview layout and the icon
 * cache are tested without the panel.
 */
#include "ui/cliplib/ClipLibPanel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "document/io/LoadFakes.h"
#include "foundation/TOptions.h"
#include "foundation/Utf8.h"
#include "platform/ISoundEvents.h"
#include "support/OptionsFixture.h"
#include "tools/cliplib/InlinePreviews.h"
#include "ui/cliplib/ClipChooser.h"
#include "ui/cliplib/ClipCommands.h"
#include "ui/docwindow/DocDragDrop.h"

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

class ClipLibPanelTest : public TOptionsFixture {
protected:
  // Files, preview cache, message boxes and the command hook are all ready before the panel is
  // built, because the panel is handed Hooks on construction and fills itself from the library at
  // the end.
  void SetUp() override {
    TOptionsFixture::SetUp();
    Root = Scratch.Path() / "Clip Library";
    Options().ClipLib.ClipLibraryFolder = Root;
    Options().ClipLib.Flags = ClipPanelOption::Thumbnails | ClipPanelOption::ShowPreview;
    Touch("Images/Leaf.png");
    Touch("Images/Sunset.png");
    Touch("Letters/Address.txt");
    Touch("Letters/Greeting.rtf");
    Touch("Letters/Signature with a rather long name that cannot fit in the list.rtf");
    Touch("Symbols/Heart.rtf");
    fs::create_directories(Root / "Empty");
    fs::create_directories(Root / "Letters" / "Old");
    CreateInlinePreviewCache();
    SetMessageBoxes(&Boxes);
    Hooks.ExecuteCommand = [this](int32_t command) { Commands.push_back(command); };
    Panel = std::make_unique<TClipLibPanel>(nullptr, Hooks);
    Panel->resize(220, 700);
    Panel->show();
    Panel->RefreshFromLibrary();
  }
  // Everything released here is shared by the whole program. The panel goes before the library and
  // cache it shows, and the current clip path is cleared so that the next test does not start on a
  // clip of this one's folder.
  void TearDown() override {
    Panel.reset();
    SetMessageBoxes(nullptr);
    FreeInlinePreviewCache();
    FreeClipLibrary();
    SetCurrentClipPath({});
    TOptionsFixture::TearDown();
  }
  // One byte is enough, since the tests go by names, extensions and row heights and not by the
  // content of a clip.
  fs::path Touch(const fs::path& relative) {
    const fs::path file = Root / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << "x";
    return file;
  }
  void Show(const fs::path& relative) {
    // An empty path selects the library root. A failed ASSERT leaves only this helper, so the
    // calling test runs on with the old folder selected.
    ASSERT_TRUE(Panel->SelectFolder(relative.empty() ? Root : Root / relative)) << relative;
  }
  std::vector<std::string> ListTexts() const {
    std::vector<std::string> texts;
    for (int32_t row = 0; row < Panel->List()->count(); ++row) texts.push_back(Panel->List()->item(row)->text().toStdString());
    return texts;
  }
  static void Mouse(QWidget* widget, QEvent::Type type, const QPoint& at) {
    // Qt's list of buttons still held no longer includes the one just released, hence NoButton for
    // a release.
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
  }
  static void DoubleClick(QWidget* widget, const QPoint& at) {
    // Qt sends a double click as press, release, double-click and release; the first press is what
    // makes the row under the mouse current.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease})
      Mouse(widget, type, at);
  }
  static void Key(QWidget* widget, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
  }
  // The point is in viewport coordinates, so mouse events built from it must go to the list's
  // viewport and not to the list.
  QPoint RowCentre(int32_t row) const { return Panel->List()->visualItemRect(Panel->List()->item(row)).center(); }

  fs::path Root;
  TScriptedBoxes Boxes;
  TClipPanelHooks Hooks;
  std::vector<int32_t> Commands;
  std::unique_ptr<TClipLibPanel> Panel;
};

TEST_F(ClipLibPanelTest, TheTreeShowsEveryFolderUnderAnExpandedRootAndTheListFollowsTheSelection) {
  QTreeWidget* tree = Panel->Tree();
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  QTreeWidgetItem* root = tree->topLevelItem(0);
  EXPECT_EQ(root->text(0).toStdString(), "Clip Library");
  EXPECT_TRUE(root->isExpanded());
  std::vector<std::string> children;
  for (int32_t i = 0; i < root->childCount(); ++i) children.push_back(root->child(i)->text(0).toStdString());
  EXPECT_EQ(children, (std::vector<std::string>{"Empty", "Images", "Letters", "Symbols"}));
  EXPECT_FALSE(root->child(2)->isExpanded()) << "deeper folders start folded";
  // Child 2 is Letters, and its one child is the folder Old; clips do not appear in the tree.
  EXPECT_EQ(root->child(2)->childCount(), 1);

  Show("Letters");
  EXPECT_EQ(ListTexts(), (std::vector<std::string>{"Address.txt", "Greeting.rtf",
                                                   "Signature with a rather long name that cannot fit in the list.rtf"}));
  EXPECT_FALSE(Panel->ThumbnailsMode());
  EXPECT_FALSE(Panel->ThumbnailsBox()->isVisibleTo(Panel.get()));
  EXPECT_EQ(CurrentClipPath(), Root / "Letters" / "Address.txt") << "the first clip becomes current";
  EXPECT_EQ(Panel->List()->visualItemRect(Panel->List()->item(0)).height(), 17);

  // A folder without clips says so in a disabled list, with neither thumbnails box nor preview.
  Show("Empty");
  // The message is itself a list item, so a count of 1 does not mean that there is a clip.
  // HasClips is the question to ask.
  EXPECT_EQ(ListTexts(), std::vector<std::string>{"(No clips in this folder)"});
  EXPECT_FALSE(Panel->List()->isEnabled());
  EXPECT_FALSE(Panel->ThumbnailsBox()->isVisibleTo(Panel.get()));
  EXPECT_FALSE(Panel->PreviewAreaVisible());
  EXPECT_TRUE(CurrentClipPath().empty());
  EXPECT_FALSE(Panel->HasClips());

  // A file added on disk shows at the next refresh after the library is read again.
  Touch("Empty/New.rtf");
  // The panel shows what the library holds and not the disk, so Rescan must come before the
  // refresh or New.rtf would be missed.
  ClipLibrary().Rescan();
  Panel->RefreshFromLibrary();
  EXPECT_EQ(ListTexts(), std::vector<std::string>{"New.rtf"});
  EXPECT_TRUE(Panel->List()->isEnabled());
}

// A rescan that finds something new counts the library's generation up, one that finds nothing
// does not; the panel refills from the new generation.
TEST_F(ClipLibPanelTest, OnlyAChangedLibraryIsShownAnew) {
  const uint64_t before = TClipLibrary::Generation();
  // The library was already read for the panel in SetUp, so this scan has nothing new to find.
  EXPECT_EQ(ClipLibrary().Rescan(), ClipRescan::Unchanged);
  EXPECT_EQ(TClipLibrary::Generation(), before);
  Show("Letters");
  Touch("Letters/Invitation.rtf");
  EXPECT_EQ(ClipLibrary().Rescan(), ClipRescan::FilesChanged);
  EXPECT_GT(TClipLibrary::Generation(), before);
  Panel->RefreshFromLibrary();
  const std::vector<std::string> texts = ListTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Invitation.rtf"), texts.end());
}

// The previewed page is cut to its content; narrower content centres only when it stood centred on
// the page, and a preview taller than its room leaves the width of a scroll bar.
TEST(ClipPreviewTest, ContentIsCutCentredByItsMarginsAndRoomIsLeftForAScrollBar) {
  const auto page = [](int32_t left, int32_t right) {
    QImage image(100, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // A QRect made from two points includes both corners: margins 10 and 60 give columns 10 to 39,
    // 30 wide, and rows 5 to 24 are 20 high.
    painter.fillRect(QRect(QPoint(left, 5), QPoint(99 - right, 24)), Qt::black);
    return image;
  };
  // The first dark column of the preview, -1 when none.
  const auto firstDark = [](const QImage& image) {
    for (int32_t x = 0; x < image.width(); ++x)
      if (qRed(image.pixel(x, image.height() / 2)) < 128) return x;
    return -1;
  };
  struct Case {
    int32_t Left, Right;
    bool FullWidth;
    QSize Room;
    QSize Size;
    int32_t Dark;
  } cases[] = {
      {10, 60, false, {200, 200}, {30, 20}, 0},   // cut to the content
      {10, 60, true, {200, 200}, {100, 20}, 10},  // the whole width: uneven margins keep the offset
      {30, 32, true, {200, 200}, {100, 20}, 31},  // nearly even margins: centred
      {30, 30, true, {200, 200}, {100, 20}, 30},
      {10, 60, false, {40, 10}, {40 - 15, 10}, 0},  // too tall: a scroll bar's width goes
      {10, 10, false, {50, 30}, {50, 30 - 15}, 0},  // too wide: a scroll bar's height goes
  };
  for (const Case& c : cases) {
    const QImage shown = page(c.Left, c.Right);
    const QImage preview =
        ComposeClipPreview(shown, QRect(QPoint(c.Left, 5), QPoint(99 - c.Right, 24)), c.Room, c.FullWidth, 15);
    EXPECT_EQ(preview.size(), c.Size) << c.Left << " " << c.Right;
    EXPECT_EQ(firstDark(preview), c.Dark) << c.Left << " " << c.Right;
  }
}

TEST_F(ClipLibPanelTest, ImagesAndSymbolsShowThumbnailsAndSymbolThumbnailsLeaveNoRoomForThePreview) {
  const struct {
    const char* Folder;
    bool Thumbnails;
    int32_t RowHeight;
    bool PreviewArea;
  } cases[] = {
      {"Images", true, 42, true},
      {"Symbols", true, 34, false},
      {"Letters", false, 17, true},
  };
  for (const auto& c : cases) {
    Show(c.Folder);
    EXPECT_EQ(Panel->ThumbnailsMode(), c.Thumbnails) << c.Folder;
    EXPECT_EQ(Panel->ThumbnailsBox()->isVisibleTo(Panel.get()), c.Thumbnails) << c.Folder;
    EXPECT_EQ(Panel->List()->visualItemRect(Panel->List()->item(0)).height(), c.RowHeight) << c.Folder;
    EXPECT_EQ(Panel->PreviewAreaVisible(), c.PreviewArea) << c.Folder;
  }
  // Switching thumbnails off by the box gives names again and is kept in the options.
  Show("Symbols");
  // The same folder stays selected, so the preview area has to return as soon as the thumbnails
  // go.
  Panel->ThumbnailsBox()->click();
  EXPECT_FALSE(Panel->ThumbnailsMode());
  EXPECT_EQ(Options().ClipLib.Flags & ClipPanelOption::Thumbnails, 0);
  EXPECT_TRUE(Panel->PreviewAreaVisible());
}

TEST_F(ClipLibPanelTest, ALongNameEndsInDotsAndShowsInFullAsTheHint) {
  Show("Letters");
  const QString longName = QStringLiteral("Signature with a rather long name that cannot fit in the list");
  const QString shown = Panel->DisplayName(longName, 150);
  EXPECT_TRUE(shown.endsWith(QStringLiteral("..."))) << shown.toStdString();
  // Without its three dots the shown text must be an exact start of the name, and the width of 150
  // has to cover the dots too.
  EXPECT_TRUE(longName.startsWith(shown.chopped(3)));
  EXPECT_LE(Panel->List()->fontMetrics().horizontalAdvance(shown), 150);
  EXPECT_EQ(Panel->DisplayName(QStringLiteral("Greeting"), 150), QStringLiteral("Greeting"));

  // Row 2 is the long Signature clip. The hint gives the name without its extension, although the
  // item's text includes ".rtf".
  EXPECT_EQ(Panel->HintAt(RowCentre(2)), longName);
  EXPECT_TRUE(Panel->HintAt(RowCentre(1)).isEmpty()) << "a name that fits has no hint";
  EXPECT_TRUE(Panel->HintAt(QPoint(5, Panel->List()->height() - 5)).isEmpty()) << "no item, no hint";
}

TEST_F(ClipLibPanelTest, DoubleClickInsertsAndDeleteDeletesTheClipThroughTheirCommands) {
  Show("Letters");
  DoubleClick(Panel->List()->viewport(), RowCentre(1));
  Key(Panel->List(), Qt::Key_Delete);
  // The hook merely records the numbers, so Greeting.rtf still exists after Delete and remains the
  // current clip below.
  EXPECT_EQ(Commands, (std::vector<int32_t>{ClipCmd::Insert, ClipCmd::Delete}));
  EXPECT_EQ(CurrentClipPath(), Root / "Letters" / "Greeting.rtf");
}

TEST_F(ClipLibPanelTest, ClipsDragUnderTheFormatOfThisRunningProgramOnly) {
  QMimeData own;
  // The format's name alone decides, so the data may be empty.
  own.setData(ClipDragMimeType(), QByteArray());
  EXPECT_TRUE(IsClipLibraryDrag(&own));
  QMimeData other;
  other.setData(QStringLiteral("application/x-tessarin-cliplib-1"), QByteArray());
  other.setText(QStringLiteral("x"));
  // A similar format name is not enough, and neither is the text that comes with it: a drag from
  // another running copy must not pass for one of this program's clips.
  EXPECT_FALSE(IsClipLibraryDrag(&other));
  EXPECT_FALSE(IsClipLibraryDrag(nullptr));
  // The document window's own drop code knows the panel's drag as a clip.
  EXPECT_TRUE(ClassifyDropFormats({ClipDragMimeType().toStdString()}).OffersClip);
}

TEST_F(ClipLibPanelTest, DraggingAClipPlaysTheSoundOfADragStart) {
  struct TSoundLog final : ISoundEvents {
    std::vector<int32_t> Events;
    void PlayEvent(int32_t event) override { Events.push_back(event); }
    void PlayMessageSound(uint32_t) override {}
  } sounds;
  // The program keeps a pointer to this local object, so it must be reset before the test ends.
  SetSoundEvents(&sounds);
  Show("Letters");
  const QPoint at = RowCentre(1);
  Mouse(Panel->List()->viewport(), QEvent::MouseButtonPress, at);
  // The drag runs modally; it is called off as soon as it has begun.
  QTimer::singleShot(0, [] { QDrag::cancel(); });
  // A move of 2 and 1 pixels already starts the drag, well short of Qt's usual start distance of
  // 10.
  Mouse(Panel->List()->viewport(), QEvent::MouseMove, at + QPoint(2, 1));
  SetSoundEvents(nullptr);
  EXPECT_EQ(sounds.Events, std::vector<int32_t>{10000});
}

// Renaming checks the name first; a rejected name keeps the prompt open and the file as it was.
TEST_F(ClipLibPanelTest, RenameFollowsTheClipNameRulesAndTheRenamedClipStaysCurrent) {
  Show("Letters");
  ASSERT_TRUE(Panel->SelectClipNamed("Greeting.rtf"));
  std::vector<std::pair<std::string, bool>> tried;
  TClipCommandHooks hooks;
  // Plays the part of the rename prompt: it receives the name without its extension and may try as
  // many candidates as it likes through valid. Returning true accepts what was stored in name;
  // false stands for cancelling.
  hooks.AskName = [&tried](std::u16string& name, const std::function<bool(const std::u16string&)>& valid) {
    EXPECT_EQ(name, u"Greeting");
    for (const std::u16string candidate :
         {u"", u"Bad/name", u"SIGNATURE with a rather long name that cannot fit in the list", u"address"}) {
      const bool ok = valid(candidate);
      tried.emplace_back(WideToUtf8(candidate), ok);
      if (ok) {
        name = candidate;
        return true;
      }
    }
    return false;
  };
  // One answer for each of the three rejected names, because valid shows its message box while the
  // prompt is still open.
  Boxes.Answers = {ModalResult::Ok, ModalResult::Ok, ModalResult::Ok};
  TClipCommands commands(hooks);
  commands.Execute(ClipCmd::Rename);
  // A clash is a file of the same name and extension, letter case aside: Address.txt is none.
  EXPECT_EQ(tried, (std::vector<std::pair<std::string, bool>>{
                       {"", false},
                       {"Bad/name", false},
                       {"SIGNATURE with a rather long name that cannot fit in the list", false},
                       {"address", true}}));
  ASSERT_EQ(Boxes.Asked.size(), 3u);
  EXPECT_EQ(Boxes.Asked[0].Text, "Please specify a non-blank clip name.");
  EXPECT_EQ(Boxes.Asked[1].Text, "The clip name contains invalid character: \"/\"");
  // rfind with position 0 tests only whether the text starts this way.
  EXPECT_EQ(Boxes.Asked[2].Text.rfind("A clip with same name", 0), 0u);
  EXPECT_FALSE(fs::exists(Root / "Letters" / "Greeting.rtf"));
  // The extension is not part of what the user types: "address" becomes address.rtf, which can
  // stand beside Address.txt.
  EXPECT_TRUE(fs::exists(Root / "Letters" / "address.rtf"));
  EXPECT_EQ(CurrentClipPath(), Root / "Letters" / "address.rtf");
  // No refresh is called here; the command itself has to bring the panel's list and selection up
  // to date.
  EXPECT_EQ(Panel->List()->currentItem()->text().toStdString(), "address.rtf");
}

TEST_F(ClipLibPanelTest, DeleteAsksThenTrashesTheClipAndTheNextOneBecomesCurrent) {
  Show("Letters");
  ASSERT_TRUE(Panel->SelectClipNamed("Greeting.rtf"));
  std::vector<fs::path> trashed;
  TClipCommandHooks hooks;
  hooks.Trash = [&trashed](const fs::path& file) {
    trashed.push_back(file);
    return fs::remove(file);
  };
  TClipCommands commands(hooks);
  Boxes.Answers = {ModalResult::No};
  commands.Execute(ClipCmd::Delete);
  EXPECT_TRUE(trashed.empty());
  ASSERT_EQ(Boxes.Asked.size(), 1u);
  EXPECT_EQ(Boxes.Asked[0].Text, "Are you sure that you want to delete the \"Greeting\" clip?");

  Boxes.Answers = {ModalResult::Yes};
  // The refusal left the selection alone, so the same clip is offered again.
  commands.Execute(ClipCmd::Delete);
  EXPECT_EQ(trashed, std::vector<fs::path>{Root / "Letters" / "Greeting.rtf"});
  const fs::path next = Root / "Letters" / "Signature with a rather long name that cannot fit in the list.rtf";
  EXPECT_EQ(CurrentClipPath(), next);
  // Three clips become two, and Signature moves up into the deleted clip's place and becomes
  // current.
  EXPECT_EQ(ListTexts().size(), 2u);

  // The last clip gives way to the one before it.
  Boxes.Answers = {ModalResult::Yes};
  commands.Execute(ClipCmd::Delete);
  EXPECT_EQ(CurrentClipPath(), Root / "Letters" / "Address.txt");
}

// A clip the trash does not take is gone for good when deleted: the user is asked again, and
// No keeps the file.
TEST_F(ClipLibPanelTest, AClipTheTrashRefusesIsDeletedForGoodOnlyWhenTheUserSaysSo) {
  Show("Letters");
  ASSERT_TRUE(Panel->SelectClipNamed("Greeting.rtf"));
  const fs::path clip = Root / "Letters" / "Greeting.rtf";
  TClipCommandHooks hooks;
  // Returning false reports that the trash did not take the file, which is still on disk at that
  // point.
  hooks.Trash = [](const fs::path&) { return false; };
  TClipCommands commands(hooks);
  // The first answer agrees to the deletion, the second refuses to do it for good.
  Boxes.Answers = {ModalResult::Yes, ModalResult::No};
  commands.Execute(ClipCmd::Delete);
  EXPECT_TRUE(fs::exists(clip));
  ASSERT_EQ(Boxes.Asked.size(), 2u);
  EXPECT_NE(Boxes.Asked[1].Text.find("trash"), std::string::npos) << Boxes.Asked[1].Text;
  EXPECT_EQ(CurrentClipPath(), clip);

  Boxes.Answers = {ModalResult::Yes, ModalResult::Yes};
  commands.Execute(ClipCmd::Delete);
  EXPECT_FALSE(fs::exists(clip));
  // Asked is not cleared between the runs: two questions from the first and two from the second
  // make 4.
  EXPECT_EQ(Boxes.Asked.size(), 4u);
}

TEST_F(ClipLibPanelTest, EditOpensDocumentsHereAndOtherClipsOnTheDesktop) {
  std::vector<std::string> opened;
  bool desktopAnswers = true;
  TClipCommandHooks hooks;
  hooks.OpenDocument = [&opened](const fs::path& file) {
    opened.push_back("document " + file.filename().string());
    return true;
  };
  // desktopAnswers is captured by reference, so the same commands object meets a failing desktop
  // once the flag is switched below.
  hooks.OpenWithDesktop = [&opened, &desktopAnswers](const fs::path& file) {
    opened.push_back("desktop " + file.filename().string());
    return desktopAnswers;
  };
  TClipCommands commands(hooks);
  ASSERT_TRUE(commands.Runs(ClipCmd::Edit));
  const struct {
    const char* folder;
    const char* clip;
    const char* expected;
  } cases[] = {{"Letters", "Greeting.rtf", "document Greeting.rtf"},
               {"Letters", "Address.txt", "document Address.txt"},
               {"Images", "Leaf.png", "desktop Leaf.png"}};
  for (const auto& c : cases) {
    Show(c.folder);
    ASSERT_TRUE(Panel->SelectClipNamed(c.clip)) << c.clip;
    // Each case compares the whole record, so it must start empty; this also shows that just one
    // of the two ways was used.
    opened.clear();
    commands.Execute(ClipCmd::Edit);
    EXPECT_EQ(opened, std::vector<std::string>{c.expected}) << c.clip;
  }
  EXPECT_TRUE(Boxes.Asked.empty());
  desktopAnswers = false;
  Boxes.Answers = {ModalResult::Ok};
  // Leaf.png is still current from the last case. A false result from the desktop hook must reach
  // the user as a message and not be dropped.
  commands.Execute(ClipCmd::Edit);
  ASSERT_EQ(Boxes.Asked.size(), 1u);
  EXPECT_EQ(Boxes.Asked[0].Text, "Unable to launch editor for clip \"Leaf.png\".");
  // Without a way to open documents the command is not offered.
  EXPECT_FALSE(TClipCommands(TClipCommandHooks{}).Runs(ClipCmd::Edit));
}

TEST_F(ClipLibPanelTest, QuickTablesShowTheTablesFolderAndSayWhereTheyLive) {
  Touch("Tables/Two by two.rtf");
  // The Tables folder is not part of SetUp, so both the library and the panel must learn of it
  // before the command can select it.
  ClipLibrary().Rescan();
  Panel->RefreshFromLibrary();
  int32_t shown = 0;
  TClipCommandHooks hooks;
  // This object is built before the hook is set, so Quick Tables is not available to it.
  EXPECT_FALSE(TClipCommands(hooks).Runs(ClipCmd::QuickTables));
  hooks.ShowClipLibraryPage = [&shown] { ++shown; };
  TClipCommands commands(hooks);
  Boxes.Answers = {ModalResult::Ok};
  commands.Execute(ClipCmd::QuickTables);
  EXPECT_EQ(shown, 1);
  ASSERT_NE(Panel->GetCurrentFolder(), nullptr);
  EXPECT_EQ(Panel->GetCurrentFolder()->Path(), Root / "Tables");
  ASSERT_EQ(Boxes.Asked.size(), 1u);
  // Only the beginning of the message is compared, so wording after this sentence can change
  // freely.
  EXPECT_EQ(Boxes.Asked[0].Text.rfind("Quick Tables are stored under the \"Tables\" folder of the Clip Library.", 0), 0u);
}

TEST(ClipIconCacheTest, FilesOfOneExtensionShareAnIconButIconFilesHaveTheirOwn) {
  TClipIconCache icons;
  EXPECT_FALSE(icons.GetIcon("/clips/a.txt").isNull());
  icons.GetIcon("/clips/B.TXT");
  icons.GetIcon("/clips/a.txt");
  // Three requests cost one lookup, since the extension is compared without regard to case and
  // .TXT shares the icon of .txt. Each .ico file adds its own lookup, which brings the count to 3.
  EXPECT_EQ(icons.Lookups(), 1);
  icons.GetIcon("/clips/one.ico");
  icons.GetIcon("/clips/two.ico");
  EXPECT_EQ(icons.Lookups(), 3);
}

}  // namespace
}  // namespace tessarin::test
