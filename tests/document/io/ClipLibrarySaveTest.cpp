/*
 * Checks how a selection is saved as a clip: the name proposed, the dialog used and what is
 * remembered for the next time. A picture alone in the selection goes through the picture dialog,
 * while text or a horizontal line goes through the document dialog. Each test queues answers in
 * the fake dialogs and message boxes, calls AddToClipLibrary and then reads back what was shown
 * and written. The call gives 0 once a clip is saved and 1 when the dialog is cancelled. The
 * remembered folders live in Options().ClipLib and carry over between calls, so the order of calls
 * within a test matters.
 */
#include "document/io/ClipLibrarySave.h"

#include <gtest/gtest.h>

#include "PictureSaveFakes.h"
#include "document/model/TDocObject.h"
#include "document/model/TDocSelection.h"

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

// Adds nothing to the picture-save fixture; it gives these tests a suite name of their own.
class ClipLibrarySaveTest : public TPictureSaveTest {};

TEST_F(ClipLibrarySaveTest, TheClipTitleIsTheFirstSentenceCutAndCleanedForAFileName) {
  const struct {
    const char* Text;
    int32_t From, To;  // in the first paragraph; To -1 its end
    const char* Title;
  } cases[] = {
      {"Hello world. Second sentence.\n", 0, -1, "Hello world"},
      {"Hello world. Second sentence.\n", 0, 5, "Hello"},
      {"Hello world. Second sentence.\n", 13, -1, "Second sentence"},
      {"A first sentence that goes on and on for much longer than fifty characters.\n", 0, -1,
       "A first sentence that goes on and on for much long"},
      {"What: <this> * that/those?\n", 0, -1, "What   this    that those"},
      {"  ...!\n", 0, -1, ""},
      {"No end in this paragraph\nNext\n", 0, -2, "No end in this paragraph"},
  };
  for (const auto& c : cases) {
    TDoc& doc = Document(c.Text, Folder / "clip.rtf");
    // -2 marks the row whose selection runs on into the second paragraph, up to its character 2.
    // The title must still stop at the end of the first paragraph.
    if (c.To == -2) {
      doc.Selection().SetRange(0, c.From, 1, 2);
    } else {
      // Length() counts the paragraph's end as well, so one less selects the text without it.
      doc.Selection().SetRange(0, c.From, 0, c.To < 0 ? doc.Par(0).Length() - 1 : c.To);
    }
    // The full stop is dropped, and a selection ending inside the sentence gives just the selected
    // part. The long sentence is cut at 50 characters, in the middle of "longer". Characters a
    // file name can't hold turn into spaces one by one: ": <" leaves three spaces and "> * " four.
    // A text of dots and blanks alone leaves an empty title.
    EXPECT_EQ(ClipTitle(doc), c.Title) << c.Text;
  }
}

TEST_F(ClipLibrarySaveTest, ADocumentClipMustGoIntoTheLibraryAndItsFolderIsRemembered) {
  TDoc& doc = Document("Hello world. More text.\n", Folder / "letter.rtf");
  doc.Selection().SetRange(0, 0, 0, doc.Par(0).Length() - 1);
  const fs::path chosen = ClipLibrary / "Tables" / "Greeting.rtf";
  // A folder whose name only begins like the library's is outside it too.
  const fs::path sibling = Scratch.Path() / "Clip Library Old" / "x.rtf";
  // Two answers that must be refused, then one that is accepted. The queue has to hold all three
  // because a refusal opens the dialog again.
  Dialog.Answers = {std::make_pair(Folder / "outside.rtf", 0), std::make_pair(sibling, 0), std::make_pair(chosen, 0)};
  // One answer for the message box after each refused path.
  Boxes.Answers = {ModalResult::Ok, ModalResult::Ok};
  ASSERT_EQ(AddToClipLibrary(doc, Dialog, Pictures), 0);

  EXPECT_TRUE(fs::is_directory(ClipLibrary / "Images"));
  EXPECT_TRUE(fs::is_directory(ClipLibrary / "Tables"));
  ASSERT_EQ(Dialog.Shown.size(), 3u);
  for (const auto& shown : Dialog.Shown) {
    // After a refusal the dialog starts from the original proposal again, not from the path that
    // was refused.
    EXPECT_EQ(shown.FileName, ClipLibrary / "Hello world.rtf");
    EXPECT_EQ(shown.Title, u"Add To Clip Library");
  }
  ASSERT_EQ(Boxes.Asked.size(), 2u);
  EXPECT_EQ(Boxes.Asked[0].Text,
            "Clips must be saved to the \"" + ClipLibrary.string() + "\" folder, or any of its subfolders.");
  EXPECT_EQ(Boxes.Asked[1].Text, Boxes.Asked[0].Text);
  EXPECT_FALSE(fs::exists(Folder / "outside.rtf"));
  EXPECT_FALSE(fs::exists(sibling));
  EXPECT_EQ(ReadText(chosen).substr(0, 5), "{\\rtf");
  EXPECT_NE(ReadText(chosen).find("Hello world. More text."), std::string::npos);
  // The clip is remembered by its full path, but the folder relative to the library, hence plain
  // "Tables".
  EXPECT_EQ(Options().ClipLib.RecentClip, chosen);
  EXPECT_EQ(Options().ClipLib.AddTextClip_RecentFolder, "Tables");
  EXPECT_EQ(doc.FileName(), Folder / "letter.rtf") << "the document keeps its own file";

  // The next clip is proposed in the remembered folder; one that no longer exists is forgotten.
  Dialog.Answers = {std::nullopt};
  EXPECT_EQ(AddToClipLibrary(doc, Dialog, Pictures), 1);
  EXPECT_EQ(Dialog.Shown.back().FileName, ClipLibrary / "Tables" / "Hello world.rtf");
  // No such folder exists, so the proposal falls back to the library itself and the setting is
  // emptied.
  Options().ClipLib.AddTextClip_RecentFolder = "Gone";
  Dialog.Answers = {std::nullopt};
  EXPECT_EQ(AddToClipLibrary(doc, Dialog, Pictures), 1);
  EXPECT_EQ(Dialog.Shown.back().FileName, ClipLibrary / "Hello world.rtf");
  EXPECT_EQ(Options().ClipLib.AddTextClip_RecentFolder, "");
}

TEST_F(ClipLibrarySaveTest, AClipWithoutATitleTakesTheFirstFreeClipNumber) {
  // A selection of three dots gives no title, so the proposal has to come from a number.
  TDoc& doc = Document("...\n", Folder / "dots.rtf");
  doc.Selection().SetRange(0, 0, 0, 3);
  fs::create_directories(ClipLibrary);
  // 1 and 3 are taken, so the gap at 2 must be found rather than the number after the highest.
  WriteText(ClipLibrary / "Clip 1.rtf", "taken");
  WriteText(ClipLibrary / "Clip 3.rtf", "taken");
  Dialog.Answers = {std::nullopt};
  EXPECT_EQ(AddToClipLibrary(doc, Dialog, Pictures), 1);
  EXPECT_EQ(Dialog.Shown.back().FileName, ClipLibrary / "Clip 2.rtf");
  // Names are looked up in the given folder with the given extension, so the RTF clips above don't
  // take number 1 from a PNG in Images.
  EXPECT_EQ(FirstFreeClipName(ClipLibrary / "Images", "png"), ClipLibrary / "Images" / "Clip 1.png");
}

TEST_F(ClipLibrarySaveTest, OneSelectedPictureBecomesAPictureClipAndTheDialogIsRestoredAfterwards) {
  const auto png = Png(0xFF804020);
  TDoc& doc = DocWithPictures("A#B\n", {png});
  // The # marks the picture's place in the text, so the range from 1 to 2 holds the picture and
  // nothing else.
  doc.Selection().SetRange(0, 1, 0, 2);
  ASSERT_TRUE(IsObjectSelected(doc));
  // Clips borrow the dialog that normal picture saving uses. These values are set beforehand so
  // that the end of the test can tell whether they were put back.
  Pictures.State = {Folder / "elsewhere" / "Picture004.bmp", u"Save Picture As", 6};
  fs::create_directories(ClipLibrary / "Images");
  WriteText(ClipLibrary / "Images" / "Clip 1.png", "taken");
  // The first path lies outside the library and is refused, which uses up the one box answer
  // below.
  Pictures.Answers = {std::make_pair(Folder / "outside.png", 6),
                      std::make_pair(ClipLibrary / "Images" / "Logo.png", 6)};
  Boxes.Answers = {ModalResult::Ok};
  ASSERT_EQ(AddToClipLibrary(doc, Dialog, Pictures), 0);

  ASSERT_EQ(Pictures.Shown.size(), 2u);
  EXPECT_EQ(Pictures.Shown[0].FileName, ClipLibrary / "Images" / "Clip 2.png");
  EXPECT_EQ(Pictures.Shown[0].Title, u"Add To Clip Library");
  EXPECT_EQ(Pictures.Shown[1].FileName, ClipLibrary / "Images" / "Clip 2.png");
  EXPECT_EQ(Boxes.Asked.size(), 1u) << "the folder rule holds for pictures too";
  EXPECT_FALSE(fs::exists(Folder / "outside.png"));
  // The saved file must equal the picture's own PNG data byte for byte.
  EXPECT_EQ(Bytes(ClipLibrary / "Images" / "Logo.png"), png);
  EXPECT_EQ(Options().ClipLib.RecentClip, ClipLibrary / "Images" / "Logo.png");
  EXPECT_EQ(Options().ClipLib.AddGraphicClip_RecentFolder, "Images");
  EXPECT_EQ(SaveHost.Log, std::vector<std::string>{"clip library"});
  EXPECT_EQ(Pictures.State.FileName, Folder / "elsewhere" / "Picture004.bmp");
  EXPECT_EQ(Pictures.State.Title, u"Save Picture As");
}

// A horizontal line is drawn by the document, not a picture of its own: alone in the selection
// it still makes a document clip, which keeps it as a line.
TEST_F(ClipLibrarySaveTest, ASelectedHorizontalLineBecomesADocumentClip) {
  TDoc& doc = DocWithPictures("A#B\n", {Png(0xFF000000)});
  doc.Selection().SetRange(0, 1, 0, 2);
  std::vector<IObjectCharacter*> selected;
  GetSelectedObjects(doc, &selected, nullptr, SelectedObjects::Objects);
  ASSERT_EQ(selected.size(), 1u);
  auto* line = dynamic_cast<TDocObject*>(selected.front());
  ASSERT_NE(line, nullptr);
  // Setting this property turns the picture into a horizontal line. The assertion after it makes
  // sure the test really covers that case.
  line->FormatParams().SetProp(ShapeProp::HorizRule, 1);
  ASSERT_TRUE(line->IsHorizontalLine());

  Dialog.Answers = {std::nullopt};
  EXPECT_EQ(AddToClipLibrary(doc, Dialog, Pictures), 1);
  EXPECT_EQ(Dialog.Shown.size(), 1u) << "the document clip's dialog";
  EXPECT_TRUE(Pictures.Shown.empty()) << "no picture clip";
}

}  // namespace
}  // namespace tessarin::test
