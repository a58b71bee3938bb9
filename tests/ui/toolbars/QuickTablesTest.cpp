/*
 * Checks the Quick Tables menu from its layout plan to the finished items. The plan decides how
 * many tables fit on the screen, the preview cache renders their files through a callback, and the
 * picture functions crop and fade a page. The fixture at the end runs all of this through the
 * toolbar manager on a real temporary folder, counting render calls to show when pictures are
 * reused.
 */
#include "ui/toolbars/QuickTables.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <fstream>
#include <unistd.h>

#include "foundation/GuiMetrics.h"
#include "foundation/Resources.h"
#include "foundation/TOptions.h"
#include "support/OptionsFixture.h"
#include "support/TestPaths.h"
#include "ui/toolbars/ToolbarManager.h"

namespace tessarin {
namespace {

TEST(QuickTablesTest, ScreenWideMenusKeepTheFirstTablesAndEndWithMore) {
  // The font height is global and the plan depends on it, so it is put back at the end. The checks
  // in between are all EXPECT, which lets a failing test still reach that line.
  const int32_t fontHeight = GUIFontHeight();
  SetGUIFontHeight(13);  // the normal GUI size
  // Room for four items of 134 pixels per column; 250-pixel columns.
  const TQuickTablesPlan forty = PlanQuickTablesMenu(40, 600, 100, 1280);
  EXPECT_EQ(forty.Columns.PerColumn, 4);
  EXPECT_EQ(forty.Tables, 19);
  EXPECT_TRUE(forty.More);

  const TQuickTablesPlan few = PlanQuickTablesMenu(6, 600, 100, 1280);
  EXPECT_EQ(few.Tables, 6);
  EXPECT_FALSE(few.More);
  // Six tables and the closing item make 7 cells, which need two columns of 4.
  EXPECT_EQ(few.Columns.Columns, 2);

  EXPECT_FALSE(PlanQuickTablesMenu(19, 600, 100, 1280).More) << "19 tables and the edit item fill five columns";
  EXPECT_TRUE(PlanQuickTablesMenu(20, 600, 100, 1280).More);
  SetGUIFontHeight(fontHeight);
}

TEST(QuickTablesTest, PreviewsAreRebuiltOnlyWhenTheFilesOrTheirTimesChange) {
  int32_t rendered = 0;
  const auto render = [&](const std::filesystem::path& file) {
    ++rendered;
    // A null image stands for a file that can't be rendered.
    if (file.filename() == "broken.rtf") return QImage();
    QImage picture(250, 100, QImage::Format_RGB32);
    picture.fill(Qt::black);
    return picture;
  };
  const QColor background(250, 240, 230);
  std::vector<TQuickTableFile> files{{"/t/a.rtf", 1000}, {"/t/broken.rtf", 2000}, {"/t/c.docx", 3000}};
  TQuickTablePreviews previews;
  EXPECT_TRUE(previews.Update(files, render, QSize(250, 100), background));
  EXPECT_EQ(rendered, 3);
  ASSERT_EQ(previews.Pictures().size(), 3u);
  EXPECT_EQ(previews.Pictures()[1].pixelColor(10, 10), background) << "a file that fails keeps its place";
  EXPECT_EQ(previews.Pictures()[2].pixelColor(10, 10), QColor(Qt::black));

  EXPECT_FALSE(previews.Update(files, render, QSize(250, 100), background));
  EXPECT_EQ(rendered, 3);

  files[2].TimeOfDay = 3001;  // saved again
  EXPECT_TRUE(previews.Update(files, render, QSize(250, 100), background));
  files.pop_back();  // removed
  EXPECT_TRUE(previews.Update(files, render, QSize(250, 100), background));
  // Any change renders the whole list again: 3 files at first, 3 after the new time, 2 after the
  // removal.
  EXPECT_EQ(rendered, 3 + 3 + 2);
}

TEST(QuickTablesTest, PictureSitsBelowTheTopAndFadesIntoTheBackground) {
  const QColor background(255, 255, 255);
  QImage page(300, 300, QImage::Format_RGB32);
  page.fill(background);
  // The black block leaves a white margin of 20 rows above and 40 columns at the left, against
  // which the crop is measured.
  for (int32_t y = 20; y < 280; ++y)
    for (int32_t x = 40; x < 260; ++x) page.setPixelColor(x, y, QColor(0, 0, 0));
  const QImage picture = QuickTablePicture(page, QSize(250, 100), background);
  ASSERT_EQ(picture.size(), QSize(250, 100));
  EXPECT_EQ(picture.pixelColor(40, 2), background) << "6 pixels of room at the top";
  EXPECT_EQ(picture.pixelColor(40, 30), QColor(0, 0, 0)) << "the left edge of the page is kept";
  EXPECT_EQ(picture.pixelColor(100, 99), background) << "the last row is pure background";
  // The fade covers rows 60 to 99. Row 60 keeps 39/40 of the picture: -255 * 39 / 40 truncates to
  // -248, and adding 255 gives 7.
  EXPECT_EQ(picture.pixelColor(100, 60).red(), 255 * 0 + (0 - 255) * 39 / 40 + 255) << "the first faded row";

  QImage plain(10, 50, QImage::Format_RGB32);
  plain.fill(QColor(100, 100, 100));
  FadeBottomRows(plain, QColor(200, 200, 200), 40);
  EXPECT_EQ(plain.pixelColor(0, 9).red(), 100);
  // With 50 rows the fade starts at row 10, so row 29 is halfway: -100 * 20 / 40 + 200 = 150.
  EXPECT_EQ(plain.pixelColor(0, 29).red(), (100 - 200) * 20 / 40 + 200);
}

class QuickTablesMenuTest : public test::TOptionsFixture {
protected:
  void SetUp() override {
    TOptionsFixture::SetUp();
    // The process id keeps test processes that run at the same time out of each other's folders.
    Folder = std::filesystem::temp_directory_path() / ("tessarin-quicktables-" + std::to_string(::getpid()));
    std::filesystem::create_directories(Folder / "Tables" / "More");
    Options().ClipLib.ClipLibraryFolder = Folder;
  }
  void TearDown() override {
    std::filesystem::remove_all(Folder);
    TOptionsFixture::TearDown();
  }
  // The content is the same whatever the extension, so only the file name can decide whether a
  // file is listed. The temporary stream closes the file before the call returns.
  void Write(const std::filesystem::path& file) { std::ofstream(file) << "{\\rtf1 x}"; }
  QMenu& Open(TToolbarManager& manager) {
    QMenu& menu = *manager.QuickTablesMenu();
    menu.setProperty("popupComponent", 15900);
    manager.DropDownMenuPopup(menu);
    return menu;
  }
  std::filesystem::path Folder;
  QWidget Window;
};

TEST_F(QuickTablesMenuTest, TablesOfTheFolderTreeWithTheirPicturesAndTheEditItem) {
  int32_t rendered = 0;
  TToolbarManagerHooks hooks;
  hooks.RenderQuickTable = [&](const std::filesystem::path&) {
    ++rendered;
    QImage picture(250, 100, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    return picture;
  };
  // A fixed work area keeps the plan independent of the real screen.
  hooks.WorkArea = [] { return QRect(0, 0, 1920, 1040); };
  TToolbarManager manager(hooks);
  manager.CreateMenus(Window);

  QMenu& empty = Open(manager);
  ASSERT_EQ(empty.actions().size(), 1);
  EXPECT_EQ(empty.actions()[0]->text(), QString("(Empty)"));
  EXPECT_FALSE(empty.actions()[0]->isEnabled());

  Write(Folder / "Tables" / "Grid.rtf");
  Write(Folder / "Tables" / "More" / "Calendar.docx");
  Write(Folder / "Tables" / "notes.txt");
  QMenu& menu = Open(manager);
  std::vector<QString> captions;
  for (const QAction* item : menu.actions()) captions.push_back(item->text());
  // The text file is left out, and Grid comes before Calendar because the outer folder's files
  // precede those of its subfolder.
  EXPECT_EQ(captions, (std::vector<QString>{"Grid", "Calendar", "Edit Quick Tables..."}));
  EXPECT_EQ(menu.actions().back()->data().toInt(), 5260);
  EXPECT_TRUE(menu.actions().back()->font().bold());
  EXPECT_FALSE(menu.actions()[0]->icon().isNull());
  EXPECT_EQ(rendered, 2);

  Open(manager);
  EXPECT_EQ(rendered, 2) << "nothing changed: the pictures are kept";
  Write(Folder / "Tables" / "Another.rtf");
  Open(manager);
  // The new file makes all three render again: 2 + 3 = 5.
  EXPECT_EQ(rendered, 5);
}

}  // namespace
}  // namespace tessarin
