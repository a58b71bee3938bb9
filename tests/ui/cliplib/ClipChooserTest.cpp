/*
 * Tests the list of clips that pops up while the user types. FindClipMarker reads the stars and
 * the name before the caret, and MarkerLooksUp decides whether that is enough to search.
 * TClipChooser then shows a folder, follows keys and clicks sent to other widgets, and opens or
 * closes in response. The fixture gives it a small library on disk and scripted answers for
 * message boxes.
 */
#include "ui/cliplib/ClipChooser.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QListWidget>
#include <QToolButton>

#include <fstream>
#include <string>
#include <vector>

#include "document/io/LoadFakes.h"
#include "foundation/TOptions.h"
#include "support/OptionsFixture.h"
#include "tools/cliplib/InlinePreviews.h"

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

// Start is the caret less the name and the stars: for "**let" it is 20 - 3 - 2 = 15. One or two
// stars with a three-letter name look up, while "gr" and a bare "**" do not; three stars need no
// name. Without a marker Mode is 0 and Start is -1.
TEST(ClipMarkerTest, OneToThreeStarsMakeAMarkerAndOnlyAnswersWithEnoughOfAName) {
  const struct {
    std::u16string Before;
    int32_t Mode;
    std::u16string Name;
    int32_t Start;  // the caret stands at offset 20
    bool LooksUp;
  } cases[] = {
      {u"Dear *gr", 1, u"gr", 17, false},  // one star and two letters: nothing yet
      {u"Dear *gre", 1, u"gre", 16, true},
      {u"Dear **let", 2, u"let", 15, true},
      {u"Dear ***", 3, u"", 17, true},  // three stars alone list the current folder
      {u"Dear ***g", 3, u"g", 16, true},
      {u"Dear ****gre", 0, u"", -1, false},  // four stars never
      {u"a*b*cde", 1, u"cde", 16, true},     // the last star counts
      {u"**", 2, u"", 18, false},
      {u"no marker", 0, u"", -1, false},
  };
  for (const auto& c : cases) {
    const TClipMarker marker = FindClipMarker(c.Before, 20);
    const std::string name(c.Before.begin(), c.Before.end());
    EXPECT_EQ(marker.Mode, c.Mode) << name;
    EXPECT_EQ(marker.Name, c.Name) << name;
    EXPECT_EQ(marker.Start, c.Start) << name;
    EXPECT_EQ(MarkerLooksUp(marker), c.LooksUp) << name;
  }
}

class ClipChooserTest : public TOptionsFixture {
protected:
  // The order counts: the library folder is set and filled before Rescan reads it, and the preview
  // cache and the message boxes are in place before the chooser is made.
  void SetUp() override {
    TOptionsFixture::SetUp();
    Root = Scratch.Path() / "Clip Library";
    Options().ClipLib.ClipLibraryFolder = Root;
    for (const char* file : {"Images/Leaf.png", "Letters/Greeting.rtf", "Letters/Address.txt"}) {
      fs::create_directories((Root / file).parent_path());
      std::ofstream(Root / file) << "x";
    }
    fs::create_directories(Root / "Letters" / "Empty");
    ClipLibrary().Rescan();
    CreateInlinePreviewCache();
    SetMessageBoxes(&Boxes);
    Chooser = std::make_unique<TClipChooser>(nullptr);
  }
  // The chooser goes first, while the library and cache it works with still exist. Those are
  // shared by the whole program, so leaving them would carry this test's clips into the next.
  void TearDown() override {
    Chooser.reset();
    SetMessageBoxes(nullptr);
    FreeInlinePreviewCache();
    FreeClipLibrary();
    TOptionsFixture::TearDown();
  }
  // Appending "" gives the path a closing separator. The result is dereferenced unchecked, so name
  // only folders that SetUp creates.
  TClipLibFolder& Folder(const char* relative) { return *ClipLibrary().Root()->FindByPath(Root / relative / ""); }

  fs::path Root;
  TScriptedBoxes Boxes;
  std::unique_ptr<TClipChooser> Chooser;
};

TEST_F(ClipChooserTest, AFolderListsItsFoldersThenItsClipsAndPicturesShowPreviews) {
  Chooser->ShowFolder(Folder("Letters"));
  EXPECT_TRUE(Chooser->Shown());
  // A leading backslash marks an entry as a folder; code that uses an entry as a path has to take
  // it off first.
  EXPECT_EQ(Chooser->Entries(), (std::vector<std::string>{"\\" + (Root / "Letters" / "Empty").string(),
                                                          (Root / "Letters" / "Address.txt").string(),
                                                          (Root / "Letters" / "Greeting.rtf").string()}));
  EXPECT_EQ(Chooser->Label()->text(), QStringLiteral("Press Enter to open highlighted folder:"));
  EXPECT_FALSE(Chooser->PreviewButton()->isVisibleTo(Chooser.get()));
  EXPECT_FALSE(Chooser->PreviewMode());
  EXPECT_EQ(Chooser->List()->visualItemRect(Chooser->List()->item(0)).height(), 16);

  Chooser->ShowFolder(Folder("Images"));
  EXPECT_EQ(Chooser->Label()->text(), QStringLiteral("Press Enter to insert highlighted clip:"));
  EXPECT_TRUE(Chooser->PreviewButton()->isVisibleTo(Chooser.get()));
  EXPECT_TRUE(Chooser->PreviewMode()) << "a clip of the Images folder";
  EXPECT_EQ(Chooser->List()->visualItemRect(Chooser->List()->item(0)).height(), 40);
}

TEST_F(ClipChooserTest, EnterOnAFolderOpensItAndAnEmptyFolderSaysSoAndCloses) {
  Chooser->ShowFolder(Folder("Letters"));
  Chooser->List()->setCurrentRow(0);
  // The answer must be queued before Accept, since the box is shown inside that call.
  Boxes.Answers = {ModalResult::Ok};
  Chooser->Accept();
  EXPECT_FALSE(Chooser->Shown());
  ASSERT_EQ(Boxes.Asked.size(), 1u);
  EXPECT_EQ(Boxes.Asked[0].Text, "Sorry but this folder is empty.");
}

// The keys that walk the list stay with the list: Up and Down wrap round at its ends, Home and
// End go to its first and last entries.
TEST_F(ClipChooserTest, ListKeysWalkTheListAndWrapAtItsEnds) {
  Chooser->ShowFolder(Folder("Letters"));
  ASSERT_EQ(Chooser->List()->count(), 3);
  // The keys go to an unrelated widget, as they would while the user types in a document, so the
  // chooser has to catch them itself. With three rows, Up from 0 gives 2 and Down from 2 gives 0.
  QWidget typedInto;
  const auto press = [&](int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&typedInto, &event);
    return Chooser->List()->currentRow();
  };
  Chooser->List()->setCurrentRow(0);
  EXPECT_EQ(press(Qt::Key_Up), 2);
  EXPECT_EQ(press(Qt::Key_Down), 0);
  EXPECT_EQ(press(Qt::Key_Down), 1);
  EXPECT_EQ(press(Qt::Key_End), 2);
  EXPECT_EQ(press(Qt::Key_Home), 0);
  EXPECT_TRUE(Chooser->Shown());
  press(Qt::Key_Left);
  EXPECT_FALSE(Chooser->Shown()) << "a key that moves the caret leaves the list";
}

// A click elsewhere, such as one that moves the caret in the document, closes the list; a click
// on the list itself does not.
TEST_F(ClipChooserTest, AClickOutsideTheListClosesIt) {
  Chooser->ShowFolder(Folder("Letters"));
  const auto click = [](QWidget& widget) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
  };
  // Qt delivers clicks on a list to its viewport, a child widget, so the chooser must count that
  // as part of the list.
  click(*Chooser->List()->viewport());
  EXPECT_TRUE(Chooser->Shown());
  QWidget documentWindow;
  click(documentWindow);
  EXPECT_FALSE(Chooser->Shown());
}

}  // namespace
}  // namespace tessarin::test
