/*
 * Exercises the bookmark panel on a real document with four bookmarks and a link to one of them.
 * Key presses and commands go to the panel, which changes the document, and the tests read back
 * the rows, the highlight and the field instructions. The highlight has two sources: a bookmark
 * the user picked, remembered for the document, or else the caret position. After a change made
 * outside the panel, such as an undo or a caret move, the test must call Refresh before it looks
 * at the rows.
 */
#include "ui/controlboard/BookmarksPage.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "document/editing/EditTestHelpers.h"
#include "document/editing/Fields.h"
#include "document/editing/TFieldIndex.h"
#include "document/io/LoadFakes.h"
#include "document/model/FieldInstructions.h"
#include "document/model/UndoTestHelpers.h"

namespace tessarin::test {
namespace {

// sendEvent delivers the key at once, so its effects can be checked as soon as this returns.
void Key(QWidget* widget, int key, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(widget, &press);
}

class BookmarksPageTest : public TEditFixture {
protected:
  // The bookmarks stand in the same order in the text as by name, ignoring case, so row numbers
  // mean the same in both sort orders. The link spells its target "banana" while the bookmark is
  // "Banana".
  BookmarksPageTest() {
    RegisterFieldAndSectionBodies();
    SetMessageBoxes(&Boxes);
    SetBookmarksSortedByName(true);
    // Plays a user who types the names in turn until check accepts one. When all are refused it
    // returns false, as a cancelled prompt would, and leaves name untouched.
    Hooks.PromptName = [this](std::u16string& name, const std::function<bool(const std::u16string&)>& check) {
      for (const std::u16string& typed : Typed) {
        if (check(typed)) {
          name = typed;
          return true;
        }
      }
      return false;
    };
    Hooks.OpenDocuments = [this] { return std::vector<TDoc*>{Document.get()}; };
    Document = Doc("{<a}x{>a} {<b}y{>b} {<c}z{>c} {<d}w{>d} {<l}link{>l}\n");
    const std::pair<const char*, const char16_t*> fields[] = {
        {"a", u"Apple"}, {"b", u"apricot"}, {"c", u"Banana"}, {"d", u"Cherry"}};
    for (const auto& [mark, name] : fields) {
      Builder.Field(mark).Class = FieldClass::Bookmark;
      Builder.Field(mark).Instruction = name;
    }
    Builder.Field("l").Type = FieldTypeCode::Hyperlink;
    Builder.Field("l").Instruction = uR"(HYPERLINK \l "banana")";
    // The fields were given their class and name after the document was built, so the index has to
    // be marked stale before the panel reads it.
    Document->FieldIndex().MarkDirty();
    Panel = std::make_unique<TBookmarkPanel>(nullptr, Hooks);
    Panel->resize(200, 300);
    Panel->Refresh(Document.get());
  }
  ~BookmarksPageTest() override {
    // The panel goes first, while the document, the hooks and the message boxes it may use still
    // exist.
    Panel.reset();
    SetMessageBoxes(nullptr);
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (int32_t row = 0; row < Panel->count(); ++row) names.push_back(Panel->NameAt(row));
    return names;
  }
  // A current row that is not selected does not count as highlighted and gives an empty string.
  std::string Highlighted() const {
    const QListWidgetItem* item = Panel->currentItem();
    return item && item->isSelected() ? Panel->NameAt(Panel->row(item)) : std::string();
  }

  TScriptedBoxes Boxes;
  TBookmarkPanelHooks Hooks;
  std::vector<std::u16string> Typed;
  std::unique_ptr<TDoc> Document;
  std::unique_ptr<TBookmarkPanel> Panel;
};

TEST_F(BookmarksPageTest, TypingSearchesTheNamesAndMovingClearsThePrefix) {
  EXPECT_EQ(Names(), (std::vector<std::string>{"Apple", "apricot", "Banana", "Cherry"}));
  // Each key extends the prefix: "a" and "ap" stay on Apple and "apr" moves to apricot, ignoring
  // case.
  Key(Panel.get(), Qt::Key_A, "a");
  EXPECT_EQ(Highlighted(), "Apple");
  Key(Panel.get(), Qt::Key_P, "p");
  Key(Panel.get(), Qt::Key_R, "r");
  EXPECT_EQ(Highlighted(), "apricot");
  Key(Panel.get(), Qt::Key_C, "c");
  EXPECT_EQ(Highlighted(), "Cherry") << "\"aprc\" matches nothing: the search starts again from \"c\"";
  EXPECT_EQ(Panel->TypeAhead().Prefix(), "c");
  // An arrow key moves from Cherry to the row above and drops the prefix, so the next letter would
  // start a new search.
  Key(Panel.get(), Qt::Key_Up);
  EXPECT_EQ(Panel->TypeAhead().Prefix(), "");
  EXPECT_EQ(Highlighted(), "Banana");
}

TEST_F(BookmarksPageTest, DeletingTheLastItemsHighlightsTheNearestAbove) {
  Panel->setCurrentRow(2, QItemSelectionModel::ClearAndSelect);
  // Select adds row 3 to the selection, where ClearAndSelect would have dropped row 2.
  Panel->setCurrentRow(3, QItemSelectionModel::Select);
  Services.Answer = false;
  Key(Panel.get(), Qt::Key_Delete);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Apple", "apricot"}));
  // Rows 2 and 3 are gone and nothing follows them, so the highlight falls back to row 1.
  EXPECT_EQ(Highlighted(), "apricot");
  EXPECT_EQ(TBookmarkPanel::RememberedHighlight(*Document), "apricot");
  Document->Undo(false);
  Panel->Refresh(Document.get());
  EXPECT_EQ(Names().size(), 4u) << "one undo brings both back";
}

TEST_F(BookmarksPageTest, RenamingChecksTheNameAndUpdatesTheLinksOnYes) {
  Panel->setCurrentRow(2, QItemSelectionModel::ClearAndSelect);
  Typed = {u"", u"9lives", u"APPLE", u"_picturebullets", u"Big banana"};
  // One answer per box, in order: four refusals that are just acknowledged, then Yes to updating
  // the links. "APPLE" is refused because names are compared without regard to case.
  Boxes.Answers = {ModalResult::Ok, ModalResult::Ok, ModalResult::Ok, ModalResult::Ok, ModalResult::Yes};
  Panel->Execute(4532);
  ASSERT_EQ(Boxes.Asked.size(), 5u);
  EXPECT_EQ(Boxes.Asked[0].Text, "Please specify a name for the bookmark.");
  EXPECT_EQ(Boxes.Asked[1].Text, "Sorry but bookmark names must begin with a letter.");
  EXPECT_EQ(Boxes.Asked[2].Text, "Bookmark \"APPLE\" already exists. Please choose another name.");
  EXPECT_NE(Boxes.Asked[3].Text.find("reserved bookmark name"), std::string::npos);
  EXPECT_TRUE(Boxes.Asked[4].Optional);
  EXPECT_EQ(Boxes.Asked[4].ButtonsOrMessage, UpdateRenamedLinksMessage);
  // The space in the accepted name was turned into an underscore.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Apple", "apricot", "Big_banana", "Cherry"}));
  EXPECT_EQ(Highlighted(), "Big_banana");
  // The link was found although its spelling differed in case, and it now holds the new name.
  EXPECT_EQ(ParseHyperlinkInstruction(Builder.Field("l").Instruction).Bookmark, "Big_banana");
}

TEST_F(BookmarksPageTest, TheHighlightSurvivesASwitchToAnotherDocument) {
  Panel->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
  auto other = Doc("nothing\n");
  Panel->Refresh(other.get());
  // A document without bookmarks gets a single placeholder row, so the row count alone does not
  // tell whether there are bookmarks.
  EXPECT_EQ(Names(), std::vector<std::string>{"<No bookmark in document>"});
  EXPECT_FALSE(Panel->isEnabled());
  Panel->Refresh(Document.get());
  EXPECT_TRUE(Panel->isEnabled());
  EXPECT_EQ(Highlighted(), "apricot");
}

// In document order, with none picked, the list opens on the bookmark at or before the caret.
TEST_F(BookmarksPageTest, WithNonePickedTheBookmarkBeforeTheCaretIsHighlighted) {
  SetBookmarksSortedByName(false);
  const struct {
    int32_t offset;
    const char* name;
  } cases[] = {{0, "Apple"}, {3, "apricot"}, {4, "Banana"}, {7, "Cherry"}};
  // The marked letters x, y, z and w stand at offsets 0, 2, 4 and 6. Caret 3 thus falls back to
  // apricot at 2, while caret 4 is on Banana itself.
  for (const auto& c : cases) {
    Document->Caret() = TDocPos{0, c.offset, 0, 0};
    // A new panel for each case, so the highlight comes from opening the list and not from a
    // previous caret position.
    Panel = std::make_unique<TBookmarkPanel>(nullptr, Hooks);
    Panel->resize(200, 300);
    Panel->Refresh(Document.get());
    EXPECT_EQ(Panel->currentRow() >= 0 ? Panel->NameAt(Panel->currentRow()) : std::string(), c.name)
        << "caret at " << c.offset;
  }
}

// The rows stay as they are while the caret moves, yet the highlight goes with it until the user
// picks a bookmark.
TEST_F(BookmarksPageTest, WithNonePickedTheHighlightFollowsTheCaretWithoutARefill) {
  SetBookmarksSortedByName(false);
  Panel = std::make_unique<TBookmarkPanel>(nullptr, Hooks);
  Panel->resize(200, 300);
  const auto caretTo = [&](int32_t offset) {
    Document->Caret() = TDocPos{0, offset, 0, 0};
    Panel->Refresh(Document.get());
    return Panel->currentRow() >= 0 ? Panel->NameAt(Panel->currentRow()) : std::string();
  };
  EXPECT_EQ(caretTo(0), "Apple");
  // Kept for comparison: a refill would replace the row items, so the same pointer later shows
  // that the rows were left alone.
  QListWidgetItem* const firstRow = Panel->item(0);
  EXPECT_EQ(caretTo(4), "Banana");
  EXPECT_EQ(caretTo(7), "Cherry");
  EXPECT_EQ(caretTo(3), "apricot");
  EXPECT_EQ(Panel->item(0), firstRow) << "no refill";
  EXPECT_TRUE(TBookmarkPanel::RememberedHighlight(*Document).empty()) << "following is no pick";

  Panel->setCurrentRow(3, QItemSelectionModel::ClearAndSelect);  // the user's pick
  // The pick outranks the caret: offset 0 would otherwise highlight Apple.
  EXPECT_EQ(caretTo(0), "Cherry");
  // A change of the document forgets the pick, and the highlight follows the caret again.
  Record(*Document, [&] { Document->AddSubOperation(Insertion(*Document, 0, 0, Builder.Pars().Content("!"), 0)); });
  // The insertion was made directly on the document, so the index is brought up to date before the
  // panel reads it.
  Document->FieldIndex().Refresh();
  EXPECT_EQ(caretTo(0), "Apple");
  EXPECT_TRUE(TBookmarkPanel::RememberedHighlight(*Document).empty());
}

// Deleting every bookmark leaves the list with its one grey row and no keys to take.
TEST_F(BookmarksPageTest, DeletingEveryBookmarkLeavesTheEmptyRowDisabled) {
  for (int32_t row = 0; row < Panel->count(); ++row) Panel->item(row)->setSelected(true);
  Services.Answer = false;
  Key(Panel.get(), Qt::Key_Delete);
  EXPECT_EQ(Names(), std::vector<std::string>{"<No bookmark in document>"});
  EXPECT_FALSE(Panel->isEnabled());
  // A single undo has to bring back all four bookmarks, and the refresh has to enable the list
  // again.
  Document->Undo(false);
  Panel->Refresh(Document.get());
  EXPECT_TRUE(Panel->isEnabled());
  EXPECT_EQ(Names().size(), 4u);
}

}  // namespace
}  // namespace tessarin::test
