/*
 * Tests the rules under the style dialogs without opening one: naming, choosing a base, deleting,
 * importing, hot key conflicts, validation and committing. A TStyleListEdit gathers the changes in
 * its own list and in Info(), which names the deleted and changed styles and the one to apply;
 * CommitStyleListEdit then puts the released result into the document. Questions go through the
 * global message box hook, which TScriptedBoxes replaces for the length of a test. Indexes shift
 * when styles are deleted, so it matters whether a number refers to the sheet as opened or as it
 * is now.
 */
#include "ui/dialogs/styles/StyleSheetEditing.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "document/editing/EditTestHelpers.h"
#include "document/editing/Styles.h"
#include "document/io/rtf/RtfTestSupport.h"
#include "document/model/ILayoutUpdate.h"
#include "document/model/TAutoList.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TFormatSubOperations.h"
#include "document/model/TOperationType.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleManager.h"
#include "foundation/UndefValue.h"
#include "foundation/Utf8.h"
#include "ui/formatpalette/TFormatPalette.h"

namespace tessarin::test {
namespace {

// Answers the boxes from a script (Yes when it runs out) and records their texts.
struct TScriptedBoxes {
  // The hook captures this object's address, so it has to stay where it is until its destructor
  // puts the saved hook back.
  TScriptedBoxes() {
    Saved = StyleMessageBox();
    StyleMessageBox() = [this](const std::u16string& text, uint8_t, TMessageButtons) {
      Texts.push_back(WideToUtf8(text));
      if (Answers.empty()) return TModalResult(MsgResult::Yes);
      // Copied out before the erase, which would overwrite or destroy the front element.
      const TModalResult answer = Answers.front();
      Answers.erase(Answers.begin());
      return answer;
    };
  }
  ~TScriptedBoxes() { StyleMessageBox() = Saved; }
  std::vector<TModalResult> Answers;
  std::vector<std::string> Texts;
  TStyleMessageBox Saved;
};

class StyleSheetEditingTest : public TEditFixture {
protected:
  void SetUp() override {
    TEditFixture::SetUp();
    CreateStyleManager(0);
  }
  void TearDown() override {
    FreeStyleManager();
    TEditFixture::TearDown();
  }
  // Appends a style and returns its index. The base is ignored for the first style of a sheet,
  // which gets -1 because there is nothing yet to build on. Built-in styles are identified again
  // after each addition, so the sheet is ready for use at any point.
  int32_t AddStyle(TDoc& doc, const std::string& name, int32_t base = 0) {
    auto style = doc.Styles().NewStyle();
    style->Name = style->DisplayName = name;
    style->ParFormat[ParValue::AutoList] = 0;
    style->BaseIndex = doc.Styles().Count() == 0 ? -1 : base;
    const int32_t index = doc.Styles().Add(std::move(style));
    StyleManager().IdentifyBuiltInStyles(doc.Styles());
    return index;
  }
  // Normal(0) <- Heading base "Head"(1) <- "Sub"(2) <- "Leaf"(3); "Other"(4) on Normal.
  std::unique_ptr<TDoc> SheetDoc() {
    auto doc = Doc("one\ntwo\n");
    AddStyle(*doc, "Normal");
    AddStyle(*doc, "Head", 0);
    AddStyle(*doc, "Sub", 1);
    AddStyle(*doc, "Leaf", 2);
    AddStyle(*doc, "Other", 0);
    return doc;
  }
  // Names in index order, so one comparison checks both which styles are there and where they
  // stand.
  static std::vector<std::string> Names(const TStyleList& sheet) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < sheet.Count(); ++i) names.push_back(sheet.Style(i).Name);
    return names;
  }
};

TEST_F(StyleSheetEditingTest, NewStylesTakeTheFirstFreeNumber) {
  auto doc = Doc("x\n");
  AddStyle(*doc, "Normal");
  EXPECT_EQ(NewStyleName(doc->Styles()), "Style 1");
  AddStyle(*doc, "Style 1");
  AddStyle(*doc, "Style 3");
  // 1 and 3 are taken, so the gap at 2 is filled before counting on.
  EXPECT_EQ(NewStyleName(doc->Styles()), "Style 2");
  // A display name counts as taken too, in any case.
  doc->Styles().Style(2).DisplayName = "style 2";
  // Style 2 now holds two numbers, 3 by its name and 2 by its display name. With "Style 1" also
  // there, 4 is the first free one.
  EXPECT_EQ(NewStyleName(doc->Styles()), "Style 4");

  TStyleListEdit edit(*doc, -1);
  const int32_t added = edit.AddNewStyle();
  EXPECT_EQ(edit.List().Style(added).Name, "Style 4");
  EXPECT_EQ(edit.List().Style(added).BaseIndex, 0);
  // A new style is followed by itself.
  EXPECT_EQ(edit.List().Style(added).NextIndex, added);
  // -1 means that the style was not in the sheet when the edit was opened.
  EXPECT_EQ(edit.OpeningIndex(added), -1);
  EXPECT_TRUE(edit.Modified());
  // Takes the new style back so completely that the edit counts as untouched.
  edit.DropNewStyle(added);
  EXPECT_FALSE(edit.Modified());
}

// A dialog that is cancelled leaves the lists as they were: edited ones come back, made ones go.
TEST_F(StyleSheetEditingTest, RestoringTheListsUndoesEditsAndDropsListsMadeSince) {
  auto doc = Doc("one\ntwo\n");
  TAutoList& kept = doc->AddList(std::make_unique<TAutoList>());
  kept.Level(0).StartNumber = 3;
  const auto backups = BackUpDocLists(*doc);
  kept.Level(0).StartNumber = 9;
  doc->AddList(std::make_unique<TAutoList>());
  doc->AddList(std::make_unique<TAutoList>());
  RestoreDocLists(*doc, backups);
  ASSERT_EQ(doc->ListCount(), 1);
  // Compares addresses: the list is restored in place, so references to it held elsewhere stay
  // good.
  EXPECT_EQ(&doc->List(0), &kept);
  EXPECT_EQ(kept.Level(0).StartNumber, 3);
}

TEST_F(StyleSheetEditingTest, NamesAndBasesAreChecked) {
  auto doc = SheetDoc();
  const TStyleList& sheet = doc->Styles();
  // All names are checked for style 2, "Sub", which is why that name is no duplicate here. The
  // limit sits between 255 and 256 bytes as stored; 255 letters of \xE9 would take 510 bytes in
  // UTF-8 and are still accepted.
  const struct {
    std::string name;
    std::string error;
  } cases[] = {
      {"", "Style name cannot be blank."},
      {std::string(256, 'a'), "Style name cannot be longer than 255 characters."},
      {std::string(255, 'a'), ""},
      // Names are kept in the program's code page: one byte a letter, accented ones too.
      {std::string(255, '\xE9'), ""},
      {std::string(256, '\xE9'), "Style name cannot be longer than 255 characters."},
      {"OTHER", "Style \"OTHER\" is already present in the style list."},
      {"Sub", ""},  // its own name
      {"Fresh", ""},
  };
  // The message prints the length, since the long names differ in little else.
  for (const auto& c : cases) EXPECT_EQ(WideToUtf8(StyleNameError(sheet, 2, c.name)), c.error) << c.name.size();

  // A style whose internal name differs from what it shows is named in brackets.
  doc->Styles().Style(4).DisplayName = "Shown";
  // The text shows the name as it was typed, in lower case, followed by what the existing style
  // displays.
  EXPECT_EQ(WideToUtf8(StyleNameError(sheet, 2, "other")), "Style \"other(Shown)\" is already present in the style list.");

  // The second argument is the style and the third the proposed base; -1 asks for no base at all.
  EXPECT_TRUE(CanBeBaseOf(sheet, 2, -1));
  EXPECT_TRUE(CanBeBaseOf(sheet, 2, 0));
  EXPECT_TRUE(CanBeBaseOf(sheet, 2, 4));
  EXPECT_FALSE(CanBeBaseOf(sheet, 2, 2));
  // Style 3 is based on 2 and 2 on 1, so the whole chain has to be followed, not only the direct
  // base.
  EXPECT_FALSE(CanBeBaseOf(sheet, 1, 3));  // "Leaf" descends from "Head"
}

TEST_F(StyleSheetEditingTest, DeletingAskedAboutDerivedStyles) {
  TScriptedBoxes boxes;
  struct TCase {
    const char* name;
    int32_t style;
    std::vector<TModalResult> answers;
    bool deleted;
    std::vector<std::string> left;
    // Both lists use the indexes of the sheet as it was opened, not those after the deletion.
    std::vector<int32_t> deletedList, changedList;
    // The first is the style to highlight afterwards, 0 once the asked-for style is gone. The
    // second is the style to apply, which starts as 4 and is renumbered along with the sheet.
    int32_t current, apply;
  };
  // Take "with derived, No": "Head" (1) goes alone, and "Sub" and "Leaf" are reported as changed
  // under their old numbers 2 and 3. "Other" moves from 4 to 3, so the style to apply becomes 3.
  // With Yes three styles before it go and it becomes 1. When "Other" itself is deleted nothing is
  // left to apply, hence -1.
  const TCase cases[] = {
      {"default style", 0, {}, false, {"Normal", "Head", "Sub", "Leaf", "Other"}, {}, {}, 0, 4},
      {"alone, confirmed", 4, {MsgResult::Yes}, true, {"Normal", "Head", "Sub", "Leaf"}, {4}, {}, 0, -1},
      {"alone, No cancels", 4, {MsgResult::No}, false, {"Normal", "Head", "Sub", "Leaf", "Other"}, {}, {}, 4, 4},
      {"with derived, Yes", 1, {MsgResult::Yes}, true, {"Normal", "Other"}, {1, 2, 3}, {}, 0, 1},
      {"with derived, No", 1, {MsgResult::No}, true, {"Normal", "Sub", "Leaf", "Other"}, {1}, {2, 3}, 0, 3},
      {"with derived, Cancel", 1, {MsgResult::Cancel}, false, {"Normal", "Head", "Sub", "Leaf", "Other"}, {}, {}, 1, 4},
  };
  for (const TCase& c : cases) {
    auto doc = SheetDoc();
    // Each case gets a fresh document and edit, because a deletion renumbers what follows.
    TStyleListEdit edit(*doc, 4);
    boxes.Answers = c.answers;
    boxes.Texts.clear();
    // Passed by reference: it goes in as the style to delete and comes out as the one to
    // highlight.
    int32_t current = c.style;
    EXPECT_EQ(edit.DeleteStyle(current, false), c.deleted) << c.name;
    EXPECT_EQ(Names(edit.List()), c.left) << c.name;
    EXPECT_EQ(edit.Info().Deleted, c.deletedList) << c.name;
    EXPECT_EQ(edit.Info().Changed, c.changedList) << c.name;
    EXPECT_EQ(current, c.current) << c.name;
    EXPECT_EQ(edit.Info().StyleIndex, c.apply) << c.name;
    // One box in every case, also for the default style, where it only tells of the refusal.
    ASSERT_EQ(boxes.Texts.size(), 1u) << c.name;
  }
  // The texts of the three boxes.
  auto doc = SheetDoc();
  TStyleListEdit edit(*doc, -1);
  boxes.Texts.clear();
  // The refusal for "Normal" uses up the first answer and the question about "Sub" the second. The
  // last box finds the script empty and gets Yes; only its text is checked.
  boxes.Answers = {MsgResult::Cancel, MsgResult::Cancel};
  int32_t current = 0;
  edit.DeleteStyle(current, false);
  current = 2;
  edit.DeleteStyle(current, false);
  current = 4;
  edit.DeleteStyle(current, false);
  ASSERT_EQ(boxes.Texts.size(), 3u);
  EXPECT_EQ(boxes.Texts[0], "Style \"Normal\" is the default style and cannot be deleted.");
  EXPECT_EQ(boxes.Texts[1], "The following styles are based on the \"Sub\" style:\r\r\rLeaf\r\r\rClick \"Yes\" to delete "
                            "\"Sub\" with all its derivatives.\r\rClick \"No\" to delete \"Sub\" alone.");
  EXPECT_EQ(boxes.Texts[2], "Are you sure that you want to delete style \"Other\"?");

  // Deleting the base of a derived style re-bases it on the deleted style's base.
  auto rebased = SheetDoc();
  TStyleListEdit alone(*rebased, -1);
  boxes.Answers = {MsgResult::No};
  current = 2;
  ASSERT_TRUE(alone.DeleteStyle(current, false));
  // "Leaf" was based on "Sub" and now takes over its base, "Head". It is looked up by name because
  // its index has dropped from 3 to 2.
  EXPECT_EQ(alone.List().Style(alone.List().IndexOfName("Leaf")).BaseIndex, 1);
}

// Names are held in the program's code page; the questions show them as the letters the user typed.
TEST_F(StyleSheetEditingTest, QuestionsShowAccentedStyleNamesAsTheirLetters) {
  TScriptedBoxes boxes;
  auto doc = Doc("s\n");
  AddStyle(*doc, "Normal");
  // The letter t is no hex digit, so the escape before it ends in time. The single bytes C9 and E9
  // must reach the box as the letters they stand for, which the recorder writes in UTF-8 as C3 89
  // and C3 A9.
  AddStyle(*doc, "\xC9t\xE9", 0);
  TStyleListEdit edit(*doc, -1);
  boxes.Answers = {MsgResult::Cancel};
  int32_t current = 1;
  edit.DeleteStyle(current, false);
  ASSERT_EQ(boxes.Texts.size(), 1u);
  EXPECT_EQ(boxes.Texts[0], "Are you sure that you want to delete style \"\xC3\x89t\xC3\xA9\"?");
}

TEST_F(StyleSheetEditingTest, ImportAddsReplacesAndCopiesSharedListsOnce) {
  auto doc = SheetDoc();
  auto source = Doc("s\n");
  AddStyle(*source, "Normal");
  // "Other" exists in both sheets, at index 1 here and 4 in the target, so it is matched by name
  // and replaced rather than added.
  const int32_t sourceOther = AddStyle(*source, "Other", 0);
  const int32_t first = AddStyle(*source, "Listed A", 0);
  const int32_t second = AddStyle(*source, "Listed B", 0);
  TAutoList& list = source->AddList(std::make_unique<TAutoList>());
  list.Levels[0].LevelText = u"\u2022";
  for (const int32_t s : {first, second}) {
    // Both styles refer to the same list through its tag reference, which is what makes a second
    // copy possible by mistake.
    source->Styles().Style(s).ParFormat[ParValue::AutoList] = list.TagRef();
    source->Styles().Style(s).ParFormat[ParValue::ListLevel] = 0;
  }
  // Taken before the import; since lists are appended, it is also the index at which the copy will
  // be found.
  const int32_t listsBefore = doc->ListCount();

  TStyleListEdit edit(*doc, -1);
  TImportStylesInfo import(source->Styles());
  import.Selected = {sourceOther, first, second};
  int32_t current = 0;
  ASSERT_TRUE(edit.Import(import, current));
  const int32_t a = edit.List().IndexOfName("Listed A");
  const int32_t b = edit.List().IndexOfName("Listed B");
  // The sheet already has styles 0 to 4, so added ones start at 5.
  ASSERT_GE(a, 5);
  ASSERT_GE(b, 5);
  EXPECT_EQ(current, import.Added.front());
  EXPECT_EQ(edit.OpeningIndex(a), -1);
  EXPECT_EQ(edit.Info().Changed, std::vector<int32_t>{4});  // "Other" was replaced
  // The copied list goes into the document during the import, before anything is committed. There
  // is one copy for the two styles, and both must refer to it.
  ASSERT_EQ(doc->ListCount(), listsBefore + 1);
  const int32_t ref = edit.List().Style(a).ParFormat[ParValue::AutoList];
  EXPECT_EQ(doc->ListOfRef(ref), &doc->List(listsBefore));
  EXPECT_EQ(edit.List().Style(b).ParFormat[ParValue::AutoList], ref);
  EXPECT_EQ(doc->List(listsBefore).Levels[0].LevelText, u"\u2022");
}

// Holders that answer from tables, so that the order of the questions shows.
TEST_F(StyleSheetEditingTest, HotKeyConflictsAreResolvedInOrder) {
  // The tables overlap on purpose. Chord 100 is in all three, and only the command may be asked
  // about and released; 200 falls to the item before the symbol; 400 is left to the symbol alone.
  TScriptedBoxes boxes;
  const TStyleHotKeyServices saved = StyleHotKeyServices();
  std::vector<std::string> released;
  std::map<int32_t, std::string> commands{{100, "Bold"}, {300, "Save"}};
  std::map<int32_t, std::string> items{{100, "Font (Arial)"}, {200, "Font size (12 pt)"}};
  std::map<int32_t, std::string> symbols{{100, "'Symbol' symbol #64"}, {200, "'Symbol' symbol #65"},
                                         {400, "'Symbol' symbol #66"}};
  // Makes a lookup for one table. It keeps references to the table and to the released list, so
  // both must stay alive as long as the services can be called.
  const auto holderOf = [&released](std::map<int32_t, std::string>& table) {
    return [&table, &released](int32_t chord) -> std::optional<THotKeyHolder> {
      const auto found = table.find(chord);
      if (found == table.end()) return std::nullopt;
      // Copied so that the release action has the text for itself after the lookup has returned.
      const std::string text = found->second;
      return THotKeyHolder{text, [&released, text] { released.push_back(text); }};
    };
  };
  TStyleHotKeyServices& services = StyleHotKeyServices();
  services.IsReserved = [](int32_t chord) { return chord == 9; };
  services.ChordText = [](int32_t chord) { return "K" + std::to_string(chord); };
  services.Command = holderOf(commands);
  services.Item = holderOf(items);
  // A source that is not set counts as having no holder.
  services.Palette = nullptr;
  services.Symbol = holderOf(symbols);

  auto doc = SheetDoc();
  // Another style of the sheet holds chord 50. Such a clash is refused outright, with no offer to
  // reassign.
  doc->Styles().Style(4).HotKey = 50;
  const TStyleList& sheet = doc->Styles();
  // An empty question means only that the text is not compared, not that no box appears. Chord 0
  // is accepted without a conflict, and for 300 the No must leave the command its key.
  const struct {
    int32_t chord;
    TModalResult answer;
    bool accepted;
    std::string question;
    std::string release;
  } cases[] = {
      {0, MsgResult::Yes, true, "", ""},
      {9, MsgResult::Yes, false, "The \"K9\" hot key is reserved. Please choose another hot key.", ""},
      {50, MsgResult::Yes, false, "The \"K50\" hot key is already assigned to style \"Other\" in the style list.", ""},
      {100, MsgResult::Yes, true,
       "The \"K100\" hot key is already assigned to the \"Bold\" command.\rWould you like to reassign this hot key to "
       "style \"Sub\"?",
       "Bold"},
      {300, MsgResult::No, false, "", ""},
      {200, MsgResult::Yes, true, "", "Font size (12 pt)"},
      {400, MsgResult::Yes, true, "", "'Symbol' symbol #66"},
      {500, MsgResult::Yes, true, "", ""},
  };
  for (const auto& c : cases) {
    boxes.Texts.clear();
    // Replaces the whole script, so an answer that one case did not use cannot reach the next.
    boxes.Answers = {c.answer};
    released.clear();
    EXPECT_EQ(AcceptStyleHotKey(sheet, 2, c.chord, "Sub"), c.accepted) << c.chord;
    if (!c.question.empty()) {
      ASSERT_EQ(boxes.Texts.size(), 1u) << c.chord;
      EXPECT_EQ(boxes.Texts[0], c.question) << c.chord;
    }
    EXPECT_EQ(released.empty() ? std::string() : released.front(), c.release) << c.chord;
    // However many holders share a chord, at most one is made to give it up.
    EXPECT_LE(released.size(), 1u) << c.chord;
  }
  // The style's own chord is no conflict with itself.
  EXPECT_TRUE(AcceptStyleHotKey(sheet, 4, 50, "Other"));
  // The lookups set above refer to tables local to this test, so they must not stay installed
  // after it.
  StyleHotKeyServices() = saved;
}

TEST_F(StyleSheetEditingTest, AFormatPaletteItemsHotKeyIsFoundAndGivenUp) {
  TFixtureFontSystem fonts;
  BeginRtfLoading(fonts, nullptr, true);
  // The palette's sample documents are made without this fixture's layout update, which would
  // have them placed on pages with no line layout installed.
  ILayoutUpdate* const layout = LayoutUpdate();
  SetLayoutUpdate(nullptr);
  // The call is made for its effect: it creates the palette now, while no layout update is set,
  // and later calls find it ready.
  FormatPalette();
  SetLayoutUpdate(layout);
  TScriptedBoxes boxes;
  const TStyleHotKeyServices saved = StyleHotKeyServices();
  TStyleHotKeyServices& services = StyleHotKeyServices();
  services = {};
  services.ChordText = [](int32_t chord) { return "K" + std::to_string(chord); };
  // The other sources stay empty, so a question that appears can only come from the palette.
  services.Palette = saved.Palette;
  ASSERT_TRUE(services.Palette) << "the program finds holders among the palette's items";
  FormatPalette().Item(0).HotKey = 600;
  FormatPalette().Item(2).HotKey = 700;
  auto doc = SheetDoc();
  for (const int32_t item : {0, 2}) {
    // Mirrors the two keys set above: 600 on item 0 and 700 on item 2.
    const int32_t chord = item == 0 ? 600 : 700;
    boxes.Texts.clear();
    boxes.Answers = {MsgResult::Yes};
    EXPECT_TRUE(AcceptStyleHotKey(doc->Styles(), 2, chord, "Sub")) << item;
    ASSERT_EQ(boxes.Texts.size(), 1u) << item;
    EXPECT_EQ(boxes.Texts[0], "The \"K" + std::to_string(chord) +
                                  "\" hot key is already assigned to the \"Format Palette item (" +
                                  FormatPalette().Item(item).Name +
                                  ")\" command.\rWould you like to reassign this hot key to style \"Sub\"?")
        << item;
    // Zero means no hot key. The item has to lose its key when the style takes it over, and the
    // palette then reports itself as changed.
    EXPECT_EQ(FormatPalette().Item(item).HotKey, 0) << item;
  }
  EXPECT_TRUE(FormatPalette().Changed());
  StyleHotKeyServices() = saved;
  // Freed before the loading support it was created under is ended.
  FreeFormatPalette();
  EndRtfLoading();
}

TEST_F(StyleSheetEditingTest, ValidationFindsDuplicateNamesAndSharedHotKeys) {
  TScriptedBoxes boxes;
  auto doc = SheetDoc();
  TStyleListEdit edit(*doc, -1);
  // -1 means that the list is in order, an index from 0 up names the style to correct, and -2 says
  // that the user cancelled.
  EXPECT_EQ(edit.Validate(), -1);
  edit.List().Style(3).DisplayName = "head";
  // "head" clashes with "Head" at index 1 although case differs and only the display name was
  // changed. The later of the two is reported.
  EXPECT_EQ(edit.Validate(), 3);
  EXPECT_EQ(boxes.Texts.back(), "The style list contains several styles with the same \"head\" name. Duplicate names are "
                                "not allowed. Please rename style(s).");
  edit.List().Style(3).DisplayName = "Leaf";
  // Two styles with one key are a matter for the user, unlike duplicate names: Ignore lets the
  // list pass as it is.
  edit.List().Style(2).HotKey = edit.List().Style(4).HotKey = 77;
  boxes.Answers = {MsgResult::Cancel};
  EXPECT_EQ(edit.Validate(), -2);
  boxes.Answers = {MsgResult::Ignore};
  EXPECT_EQ(edit.Validate(), -1);
}

// The style-list change re-applies changed styles through the format-change services.
class TRestyleServices final : public IFormatChangeServices {
public:
  // In force from here until the object is destroyed, which covers the commit and the undo of the
  // test that uses it.
  TRestyleServices() { SetFormatChangeServices(this); }
  ~TRestyleServices() override { SetFormatChangeServices(nullptr); }
  void SectionInfoChanged(TDoc&) override {}
  void StyleListChanged(TDoc&) override {}
  void ApplyStyle(TDoc& doc, const TDocRange& range, int32_t style, const TCharFormat& chars,
                  const TParFormat& pars) override {
    ApplyStyleChanges(doc, range, style, chars, pars);
  }
  // Without the qualifier the member would call itself, as it hides the free function.
  void UpdateStyleFromSelection(TDoc& doc, int32_t style) override { tessarin::UpdateStyleFromSelection(doc, style); }
};

TEST_F(StyleSheetEditingTest, TheWholeEditIsOneUndoStep) {
  // Committing and undoing run operations by type, so their bodies must be registered first; the
  // last line of the test removes them again.
  RegisterStyleBodies();
  TRestyleServices services;
  TScriptedBoxes boxes;
  auto doc = SheetDoc();
  // One paragraph uses the style about to be deleted and the other the style about to be changed.
  doc->Par(0).Format()[ParValue::Style] = 4;
  doc->Par(1).Format()[ParValue::Style] = 3;
  const std::vector<std::string> sheetBefore = Names(doc->Styles());
  const int32_t undoBefore = doc->UndoIndex();

  TStyleListEdit edit(*doc, -1);
  int32_t current = 4;
  ASSERT_TRUE(edit.DeleteStyle(current, false));  // "Other" goes: its paragraph falls back to Normal
  // Works on a copy and stores it under the same index. Deleting style 4 has not moved style 3, so
  // the number is still right.
  TStyle changed(&edit.List(), edit.List().Style(3));
  changed.CharFormat[CharValue::Bold] = 1;
  edit.StoreStyle(3, changed);
  // Takes index 4, which the deletion has just freed, so the count is five again and only the
  // names show the difference.
  edit.AddNewStyle();
  ASSERT_TRUE(edit.Modified());
  // Release hands the collected changes over to the commit. All of them run inside one Record,
  // which is what makes them a single undo step.
  Record(*doc, [&] { EXPECT_TRUE(CommitStyleListEdit(*doc, edit.Release(), true)); });

  EXPECT_EQ(doc->UndoIndex(), undoBefore + 1);
  EXPECT_EQ(Names(doc->Styles()), (std::vector<std::string>{"Normal", "Head", "Sub", "Leaf", "Style 1"}));
  // Index 4 now belongs to "Style 1", so a paragraph that kept its old number would silently take
  // on the new style.
  EXPECT_EQ(doc->Par(0).Format()[ParValue::Style], 0);
  EXPECT_EQ(doc->Par(1).Format()[ParValue::Style], 3);
  // One undo takes back the deletion, the changed style and the added style together, and gives
  // the paragraph its style 4 again.
  doc->Undo(false);
  EXPECT_EQ(Names(doc->Styles()), sheetBefore);
  EXPECT_EQ(doc->Par(0).Format()[ParValue::Style], 4);

  // An edit that changed nothing and applies nothing records nothing.
  TStyleListEdit idle(*doc, -1);
  EXPECT_FALSE(CommitStyleListEdit(*doc, idle.Release(), idle.Modified()));
  for (uint8_t type : {otUpdateStyleFromSelection, otResetFormatToStyle}) RegisterOperationBody(type, nullptr);
}

}  // namespace
}  // namespace tessarin::test
