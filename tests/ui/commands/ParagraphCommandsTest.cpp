/*
 * Runs the paragraph and list commands by number and checks the formats, lists, sounds and undo
 * steps they leave. The fixture gives TParagraphCommands hooks for the document and the brush, and
 * its helpers keep the current format in step with the selection, because toggles decide by that
 * format. Dialogs are lambdas, handed over by changing the hooks of the existing commands or by
 * building new ones. At the end come two tests without the fixture: copying a picture bullet
 * within a fully set up program, and the columns command.
 */
#include "ui/commands/ParagraphCommands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/editing/DirectFormatting.h"
#include "document/editing/EditTestHelpers.h"
#include "document/editing/ListOperations.h"
#include "document/model/TAutoList.h"
#include "document/model/TDocObject.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "document/model/TTextSubOperations.h"
#include "foundation/UndefValue.h"
#include "foundation/Errors.h"
#include "ui/docwindow/DocWindowTestFixture.h"

namespace tessarin::test {
namespace {

class ParagraphCommandsTest : public TEditFixture {
protected:
  ParagraphCommandsTest() {
    RegisterDirectFormattingBodies();
    RegisterListBodies();
    // The hooks look at Current and BrushOn at each call, so a test can change document or mode
    // without building the commands again.
    Hooks.CommandDoc = [this] { return Current; };
    Hooks.BrushMode = [this] { return BrushOn; };
    Hooks.Brush = [this] { return &Brush; };
    Hooks.PlaySound = [this](int32_t event) { Sounds.push_back(event); };
    Commands = std::make_unique<TParagraphCommands>(Hooks);
  }
  ~ParagraphCommandsTest() override {
    // Bodies are registered globally; clearing them keeps the next fixture from relying on these.
    for (uint8_t type : {otChangePageSettings, otFormatParagraph, otFormatFont, otAdjustFontAttribute, otFormatTabs,
                         otAdjustParagraphAttribute, otShrinkPageCount, otApplyListFormat, otApplyNewList,
                         otRemoveListFormatting, otRemoveWholeList, otConvertListNumbersToText, otChangeListIndent,
                         otFormatAutoList})
      RegisterOperationBody(type, nullptr);
  }

  TDoc& Make(const std::string& text) {
    // Earlier documents stay in Docs, so references into them remain good when a test makes a
    // second one.
    Docs.push_back(Doc(text));
    Current = Docs.back().get();
    Current->SetState(EditState::Hidden, false);
    return *Current;
  }
  void Select(int32_t first, int32_t last) {
    // Length counts the paragraph mark, so the selection ends just before the mark of the last
    // paragraph.
    Current->Selection().SetRange(first, 0, last, Current->Par(last).Length() - 1);
    Current->Caret() = TDocPos{first, 0, 0, 0};
    // Without this the next command would judge by the format of the former selection, and a
    // toggle could go the wrong way.
    UpdateCurrentFormat(*Current);
  }
  void Caret(int32_t par) {
    Current->Selection().SetRange(par, 0, par, 0);
    Current->Caret() = TDocPos{par, 0, 0, 0};
    UpdateCurrentFormat(*Current);
  }
  void Run(int32_t id) {
    Commands->Execute(id);
    // Refreshed after the command too, so running the same number twice lets the second run see
    // what the first one changed.
    UpdateCurrentFormat(*Current);
  }
  int32_t Value(int32_t par, int32_t index) const { return Current->Par(par).Format()[index]; }
  // Writes the list into the formats directly instead of running a command. That leaves no undo
  // step, which the tests rely on when they expect CanUndo to be false afterwards.
  TAutoList& NumberedList(int32_t first, int32_t last) {
    TAutoList& list = Current->AddList(DefaultGalleryList(ListType::Numbered));
    for (int32_t par = first; par <= last; ++par) {
      Current->Par(par).Format()[ParValue::AutoList] = list.TagRef();
      Current->Par(par).Format()[ParValue::ListLevel] = 0;
    }
    return list;
  }

  TParagraphCommandHooks Hooks;
  std::unique_ptr<TParagraphCommands> Commands;
  std::vector<std::unique_ptr<TDoc>> Docs;
  TDoc* Current = nullptr;
  // Starts with nothing set, so a value found later was put there by the test or by a command.
  TBrushFormat Brush{UndefCharFormat(), UndefParFormat(), {}};
  bool BrushOn = false;
  std::vector<int32_t> Sounds;
};

TEST(ParagraphCommandRulesTest, TogglesAndListDecisions) {
  // With the last argument true, a value the brush already carries becomes UndefValue, meaning
  // that the brush no longer changes it; with false it simply stays.
  EXPECT_EQ(BrushCycledValue(3, 3, false), 3);
  EXPECT_EQ(BrushCycledValue(3, 3, true), UndefValue);
  EXPECT_EQ(BrushCycledValue(UndefValue, 3, true), 3);
  EXPECT_EQ(BrushCycledValue(0, 3, true), 3);
  const struct {
    // Just 240 turns off to 0. Another spacing such as 120, or a mixed one, becomes 240 first.
    int32_t current, want;
  } spacing[] = {{240, 0}, {0, 240}, {120, 240}, {UndefValue, 240}};
  for (const auto& c : spacing) EXPECT_EQ(ToggledSpacing(c.current), c.want) << c.current;
  const struct {
    // The line runs between 0 and 1: any positive indent is removed, while none, a hanging one
    // such as -360 and a mixed one become 720.
    int32_t current, want;
  } first[] = {{0, 720}, {-360, 720}, {UndefValue, 720}, {1, 0}, {720, 0}};
  for (const auto& c : first) EXPECT_EQ(ToggledFirstIndent(c.current), c.want) << c.current;

  const std::unique_ptr<TAutoList> made[] = {DefaultGalleryList(ListType::Bulleted),
                                             DefaultGalleryList(ListType::Numbered),
                                             DefaultGalleryList(ListType::Outline)};
  const TAutoList& bullets = *made[0];
  const TAutoList& numbers = *made[1];
  const TAutoList& outline = *made[2];
  EXPECT_EQ(bullets.GetListType(), ListType::Bulleted);
  EXPECT_EQ(numbers.GetListType(), ListType::Numbered);
  EXPECT_EQ(outline.GetListType(), ListType::Outline);
  const struct {
    int32_t type;
    const TAutoList* current;
    int32_t ref, level;
    bool applies;
  } lists[] = {{ListType::Bulleted, nullptr, 0, 0, true},           {ListType::Bulleted, nullptr, UndefValue, 0, false},
               {ListType::Bulleted, &bullets, 5, 0, false},         {ListType::Bulleted, &numbers, 5, 0, true},
               {ListType::Bulleted, &numbers, 5, UndefValue, false}, {ListType::Numbered, &numbers, 5, 0, false},
               {ListType::Numbered, &bullets, 5, 0, true},          {ListType::Outline, &numbers, 5, 0, true},
               {ListType::Outline, &outline, 5, 2, false}};
  for (const auto& c : lists)
    EXPECT_EQ(GalleryListApplies(c.type, c.current, c.ref, c.level), c.applies) << c.type << " " << c.ref << " " << c.level;
}

TEST_F(ParagraphCommandsTest, AlignmentIsOneUndoableStepAndJustifyingTwiceKeepsItJustified) {
  Make("One\nTwo\n");
  Select(0, 1);
  Run(9083);
  EXPECT_EQ(Value(0, ParValue::Alignment), 3);
  EXPECT_EQ(Value(1, ParValue::Alignment), 3);
  // One sound for the command, not one for each paragraph.
  EXPECT_EQ(Sounds, std::vector<int32_t>{4003});
  Run(9083);
  EXPECT_EQ(Value(0, ParValue::Alignment), 3);
  // The command ran twice, but a single Undo leads back to 0 and leaves nothing more to undo:
  // justifying again added no step.
  Current->Undo(false);
  EXPECT_EQ(Value(0, ParValue::Alignment), 0);
  EXPECT_EQ(Value(1, ParValue::Alignment), 0);
  EXPECT_FALSE(Current->CanUndo());
}

TEST_F(ParagraphCommandsTest, InTheBrushModeTheCommandsChangeTheBrushOnly) {
  Make("Text\n");
  Select(0, 0);
  BrushOn = true;
  Brush.ParFormat[ParValue::Alignment] = 3;
  Run(9083);  // the brush carried "justified": it stops changing the alignment
  EXPECT_EQ(Brush.ParFormat[ParValue::Alignment], UndefValue);
  // The brush has no alignment now, so 9081 sets its value instead of clearing it.
  Run(9081);
  EXPECT_EQ(Brush.ParFormat[ParValue::Alignment], 1);
  Run(9270);
  EXPECT_EQ(Brush.ParFormat[ParValue::KeepWithNext], 1);
  Run(9180);
  EXPECT_EQ(Brush.ParFormat[ParValue::LineSpacing], 240);
  // The repeat has to clear the spacing together with the value that says how to read it; one
  // without the other would be half a setting.
  Run(9180);
  EXPECT_EQ(Brush.ParFormat[ParValue::LineSpacing], UndefValue);
  EXPECT_EQ(Brush.ParFormat[ParValue::LineSpacingMultiple], UndefValue);
  // The selected paragraph and the undo list show that nothing reached the document.
  EXPECT_EQ(Value(0, ParValue::Alignment), 0);
  EXPECT_FALSE(Current->CanUndo());
}

TEST_F(ParagraphCommandsTest, SpacingIndentAndKeepCommands) {
  Make("Text\n");
  Select(0, 0);
  Current->Par(0).Format()[ParValue::SpaceBefore] = 240;
  Current->Par(0).Format()[ParValue::SpaceAfter] = 0;
  // The formats were written directly, so the current format that 9246 judges by has to be brought
  // up to date.
  UpdateCurrentFormat(*Current);
  Run(9246);  // 240 before and 0 after: both become 240
  EXPECT_EQ(Value(0, ParValue::SpaceBefore), 240);
  EXPECT_EQ(Value(0, ParValue::SpaceAfter), 240);
  // Now both are 240, and only then does the command turn both off.
  Run(9246);
  EXPECT_EQ(Value(0, ParValue::SpaceBefore), 0);
  EXPECT_EQ(Value(0, ParValue::SpaceAfter), 0);
  // Changes the space before alone, starting from the 0 left by the step above.
  Run(9240);
  EXPECT_EQ(Value(0, ParValue::SpaceBefore), 240);
  Run(9100);
  EXPECT_EQ(Value(0, ParValue::LeftIndent), 360);
  Run(9170);
  EXPECT_EQ(Value(0, ParValue::FirstIndent), 720);
  // 720 is positive, so the second run removes the indent.
  Run(9170);
  EXPECT_EQ(Value(0, ParValue::FirstIndent), 0);
  Run(9271);
  EXPECT_EQ(Value(0, ParValue::KeepTogether), 1);
  Run(9271);
  EXPECT_EQ(Value(0, ParValue::KeepTogether), 0);
  Run(9200);
  EXPECT_EQ(Value(0, ParValue::LineSpacing), 360);
  EXPECT_EQ(Value(0, ParValue::LineSpacingMultiple), 1);
}

TEST_F(ParagraphCommandsTest, BulletsOnBulletsRemoveThemAndNumberingReplacesThem) {
  Make("a\nb\n");
  Select(0, 1);
  Run(9320);
  TAutoList* list = Current->ListOfPar(Current->Par(0));
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->IsBulletLevel(0));
  // Both paragraphs belong to one list, not to a list each.
  EXPECT_EQ(Current->ListOfPar(Current->Par(1)), list);
  EXPECT_EQ(Sounds, std::vector<int32_t>{ParagraphSound::Bullets});
  // Selecting again also refreshes the current format, by which the next command tells which list
  // it stands on.
  Select(0, 1);
  Run(9321);
  TAutoList* numbered = Current->ListOfPar(Current->Par(0));
  ASSERT_NE(numbered, nullptr);
  EXPECT_TRUE(numbered->IsNumberedLevel(0));
  Select(0, 1);
  // The same button on its own kind of list takes the list off both paragraphs.
  Run(9321);
  EXPECT_EQ(Current->ListOfPar(Current->Par(0)), nullptr);
  EXPECT_EQ(Current->ListOfPar(Current->Par(1)), nullptr);
}

TEST_F(ParagraphCommandsTest, AGalleryChoiceAppliesItsEntryEvenOverTheSameListAndNoListRemovesIt) {
  Make("a\nb\n");
  Select(0, 1);
  Run(9320);
  TAutoList* list = Current->ListOfPar(Current->Par(0));
  ASSERT_NE(list, nullptr);
  {
    // Chosen from the drop-down, bullets stay bullets where the button alone would take them off.
    TGalleryMenuChoice chosen(0);
    Select(0, 1);
    // Must run while the choice object is alive: it is what makes the command apply an entry
    // instead of toggling.
    Run(9320);
  }
  EXPECT_NE(Current->ListOfPar(Current->Par(0)), nullptr);
  // The choice ends with its block. Were it still in force, the next button press would be taken
  // for a pick from the menu.
  EXPECT_EQ(TGalleryMenuChoice::Current(), nullptr);
  {
    // -1 stands for "no list". Although 9321 is the numbering command and would turn bullets into
    // numbers, here it takes the list away.
    TGalleryMenuChoice none(-1);
    Select(0, 1);
    Run(9321);
  }
  EXPECT_EQ(Current->ListOfPar(Current->Par(0)), nullptr);
  EXPECT_EQ(Current->ListOfPar(Current->Par(1)), nullptr);
}

TEST_F(ParagraphCommandsTest, StartingANewListAtItemThreeMovesTheRestAndResumingWithoutAListDoesNothing) {
  Make("1\n2\n3\n4\n5\n");
  TAutoList& list = NumberedList(0, 4);
  // A caret without a selection: the new list starts at this item and takes in the following ones
  // up to the end.
  Caret(2);
  Run(9350);
  TAutoList* fresh = Current->ListOfPar(Current->Par(2));
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, &list);
  EXPECT_EQ(Current->ListOfPar(Current->Par(1)), &list);
  EXPECT_EQ(Current->ListOfPar(Current->Par(3)), fresh);
  EXPECT_EQ(Current->ListOfPar(Current->Par(4)), fresh);
  // Resuming the earlier list takes them back.
  Caret(3);
  Run(9351);
  // All five are on the first list again, the caret's own item and those around it alike.
  for (int32_t par = 0; par < 5; ++par) EXPECT_EQ(Current->ListOfPar(Current->Par(par)), &list) << par;

  Make("1\n2\n3\n");
  // A single list and no earlier one to return to, so resuming may not leave an undo step.
  NumberedList(0, 2);
  Caret(1);
  Run(9351);
  EXPECT_FALSE(Current->CanUndo());
}

TEST_F(ParagraphCommandsTest, WithItemsTwoAndThreeSelectedOnlyThoseMove) {
  Make("1\n2\n3\n4\n5\n");
  TAutoList& list = NumberedList(0, 4);
  // With a selection the new list is limited to the chosen items, and the fourth one keeps the old
  // list even though it follows them.
  Select(1, 2);
  Run(9350);
  TAutoList* fresh = Current->ListOfPar(Current->Par(1));
  EXPECT_NE(fresh, &list);
  EXPECT_EQ(Current->ListOfPar(Current->Par(2)), fresh);
  EXPECT_EQ(Current->ListOfPar(Current->Par(3)), &list);
  Current->Undo(false);
  EXPECT_EQ(Current->ListOfPar(Current->Par(1)), &list);
}

TEST_F(ParagraphCommandsTest, TheParagraphDialogAppliesItsResultAsOneStepAndKeepsTheStyle) {
  Make("Text\n");
  Select(0, 0);
  EXPECT_FALSE(Commands->Runs(9000));
  // No dialog has been set yet, so the command is refused before it touches the document.
  EXPECT_THROW(Commands->Execute(9000), TNotAvailable);
  bool answer = false;
  // Set through the commands' own hooks, which makes the existing object able to run 9000.
  Commands->Hooks().ParFormatDialog = [&](TParFormat& format, const TPageParams&, uint8_t flags, int32_t help) {
    EXPECT_EQ(flags, 0);
    EXPECT_EQ(help, 10000);
    // Written even when the answer is a cancel, so the first run proves that the command throws
    // the edited format away.
    format[ParValue::LeftIndent] = 1440;
    format[ParValue::SpaceAfter] = 120;
    // A style must not be changed through this dialog; the paragraph has to keep its 0.
    format[ParValue::Style] = 5;
    return answer;
  };
  EXPECT_TRUE(Commands->Runs(9000));
  Run(9000);
  EXPECT_FALSE(Current->CanUndo());
  answer = true;
  Run(9000);
  EXPECT_EQ(Value(0, ParValue::LeftIndent), 1440);
  EXPECT_EQ(Value(0, ParValue::SpaceAfter), 120);
  EXPECT_EQ(Value(0, ParValue::Style), 0);
  // Both values came in as one step, so one Undo empties the list.
  Current->Undo(false);
  EXPECT_EQ(Value(0, ParValue::LeftIndent), 0);
  EXPECT_FALSE(Current->CanUndo());
}

TEST_F(ParagraphCommandsTest, CommandsOfWindowsThisVersionLacksDoNotRun) {
  for (const int32_t id : {9300, 9315, 9334, 9530, 9600}) {
    // Handles says that a number belongs to this class, Runs whether it can be carried out now;
    // for these five the first holds and the second does not.
    EXPECT_TRUE(TParagraphCommands::Handles(id)) << id;
    EXPECT_FALSE(Commands->Runs(id)) << id;
  }
  for (const int32_t id : {9080, 9170, 9260, 9320, 9350, 9535}) EXPECT_TRUE(Commands->Runs(id)) << id;
  EXPECT_FALSE(Commands->Runs(9280));
  EXPECT_FALSE(Commands->Runs(9001));  // the Find/Replace formats go to another handler
}

TEST_F(ParagraphCommandsTest, TheListDialogSeesTheIndentsInUseAndItsAnswerIsOneUndoStep) {
  Make("One\nTwo\nThree\n");
  TAutoList& list = NumberedList(0, 2);
  for (int32_t par = 0; par <= 2; ++par) {
    // Differs on purpose from the list's own indents, whose left one is 360, so the checks can
    // tell which of the two the dialog was shown.
    Current->Par(par).Format()[ParValue::FirstIndent] = -200;
    Current->Par(par).Format()[ParValue::LeftIndent] = 900;
  }
  const int32_t listsBefore = Current->ListCount();
  // The flags say how the dialog answers. A changed kind with the whole list redefines it for
  // everyone; without it the selected paragraph gets a new list; a kind left alone makes no step.
  struct TCase {
    const char* name;
    bool ok, noList, whole, changeKind;
  } cases[] = {{"cancel", false, false, false, true},
               {"unchanged", true, false, false, false},
               {"whole list redefined", true, false, true, true},
               {"new list for the selection", true, false, false, true},
               {"no list", true, true, false, false}};
  for (const TCase& c : cases) {
    Select(1, 1);
    TAutoList shown;
    // Refers to this round's case and to shown, so the hook and the commands are made anew in
    // every round.
    Hooks.ListDialog = [&](TDoc&, const TAutoList* given, int32_t, TListDialogAnswer& answer) {
      shown.Assign(*given);
      if (c.ok && !c.noList) {
        answer.List = std::make_unique<TAutoList>();
        // The answer is a copy of what was shown, so with an unchanged kind the command has to
        // notice that nothing differs.
        answer.List->Assign(*given);
        if (c.changeKind) answer.List->Level(0).NumberKind = 4;
      }
      answer.NoList = c.noList;
      answer.WholeList = c.whole;
      return c.ok;
    };
    Commands = std::make_unique<TParagraphCommands>(Hooks);
    const int32_t steps = Current->UndoIndex();
    Run(9315);
    // The paragraphs' shared indents stand in the definition the dialog edits, not in the list.
    EXPECT_EQ(shown.Level(0).ParFormat[ParValue::LeftIndent], 900) << c.name;
    // Redefining the whole list gives it the indents the paragraphs use.
    if (!(c.ok && c.whole)) {
      EXPECT_EQ(list.Level(0).ParFormat[ParValue::LeftIndent], 360) << c.name;
    }
    // True for three of the five cases: "cancel" fails on ok, and "unchanged" has neither flag.
    const bool changes = c.ok && (c.noList || c.changeKind);
    EXPECT_EQ(Current->UndoIndex(), steps + (changes ? 1 : 0)) << c.name;
    if (c.whole) {
      EXPECT_EQ(list.Level(0).NumberKind, 4) << c.name;
      // The same list object is kept and changed in place, so the paragraph still belongs to it.
      EXPECT_EQ(Current->ListOfPar(Current->Par(1)), &list) << c.name;
    }
    if (c.ok && !c.noList && !c.whole && c.changeKind) {
      EXPECT_NE(Current->ListOfPar(Current->Par(1)), &list) << c.name;
      // The paragraph before the selection must not follow it to the new list.
      EXPECT_EQ(Current->ListOfPar(Current->Par(0)), &list) << c.name;
      // Counted from the number before the loop, so the rounds before this one must not have left
      // a list behind.
      EXPECT_EQ(Current->ListCount(), listsBefore + 1) << c.name;
    }
    if (c.noList) {
      EXPECT_EQ(Current->ListOfPar(Current->Par(1)), nullptr) << c.name;
    }
    // Takes the round's single step back, so the next case starts with all paragraphs on the first
    // list.
    if (changes) Current->Undo(false);
    UpdateCurrentFormat(*Current);
    EXPECT_EQ(Current->ListOfPar(Current->Par(1)), &list) << c.name;
    list.Level(0).NumberKind = 0;
  }
}

TEST_F(ParagraphCommandsTest, AChosenBulletRedefinesAWholeSelectedListElseMakesANewOne) {
  Make("One\nTwo\n");
  // Set up by direct writes, so CanUndo stays false until a command really changes something.
  TAutoList& list = Current->AddList(DefaultGalleryList(ListType::Bulleted));
  for (int32_t par = 0; par <= 1; ++par) {
    Current->Par(par).Format()[ParValue::AutoList] = list.TagRef();
    Current->Par(par).Format()[ParValue::ListLevel] = 0;
  }
  bool choose = false;
  Hooks.ChooseBullet = [&](TDoc&, TListLevel& level, bool picture) {
    EXPECT_FALSE(picture);
    // Changes the level even when the choice is cancelled; the list still shows its own bullet
    // afterwards, so the command must offer a copy.
    level.LevelText = u"*";
    return choose;
  };
  Commands = std::make_unique<TParagraphCommands>(Hooks);
  ASSERT_TRUE(Commands->Runs(9530));
  Select(0, 0);
  Run(9530);
  EXPECT_EQ(list.Level(0).LevelText, u"\u2022");
  EXPECT_FALSE(Current->CanUndo());
  choose = true;
  // Both paragraphs are the whole list, so the bullet is changed in place.
  Select(0, 1);
  Run(9530);
  EXPECT_EQ(list.Level(0).LevelText, u"*");
  Current->Undo(false);
  EXPECT_EQ(list.Level(0).LevelText, u"\u2022");
  // Only one of the two paragraphs, so it gets a list of its own and the old one keeps its bullet.
  Select(1, 1);
  Run(9530);
  EXPECT_EQ(list.Level(0).LevelText, u"\u2022");
  const TAutoList* made = Current->ListOfPar(Current->Par(1));
  ASSERT_NE(made, nullptr);
  EXPECT_NE(made, &list);
  EXPECT_EQ(made->Level(0).LevelText, u"*");
}

// The scratch document is set up as the program sets documents up, so this runs in its start-up.
TEST(ParagraphCommandsProgramTest, CopyPictureBulletCopiesTheBulletAloneFromADocumentOfItsOwn) {
  // Declared first so that it is destroyed last, after the document that lives in it.
  TDocWindowEnvironment program;
  std::unique_ptr<TDoc> doc;
  const std::string rtf = std::string(RtfHead) + "One\\par Two\\par}";
  ShowRtfDocument(doc, rtf);
  TAutoList& list = doc->AddList(DefaultGalleryList(ListType::Bulleted));
  doc->Par(0).Format()[ParValue::AutoList] = list.TagRef();
  doc->Par(0).Format()[ParValue::ListLevel] = 0;
  // The registry takes ownership, and this is its one object; the count at the end is measured
  // against it.
  TDocObject& picture = doc->ObjectRegistry().RegisterObject(std::make_unique<TDocObject>(doc.get()));
  picture.FormatParams().Width = 240;
  picture.FormatParams().Height = 180;
  list.Levels[0].PictureBullet = &picture;
  TParagraphCommandHooks hooks;
  hooks.CommandDoc = [&doc] { return doc.get(); };
  EXPECT_FALSE(TParagraphCommands(hooks).Runs(9532)) << "nothing to copy with";
  std::vector<std::string> copied;
  hooks.CopyDocument = [&](TDoc& scratch) {
    // A failed ASSERT leaves just this lambda, not the test. Nothing is then added to copied, and
    // the comparison below fails as well.
    ASSERT_NE(&scratch, doc.get());
    const TCompoundFragment& selection = scratch.Selection();
    ASSERT_EQ(selection.Count(), 1);
    const TDocRange range = selection.GetRange(0);
    const auto* object = dynamic_cast<const TDocObject*>(GetObjectAt(scratch, TDocPos{0, 0, 0, 0}));
    // Gives "0-1 240": the selection covers the one object, and its width is that of the bullet.
    // An object that is the original itself would be written as "none".
    copied.push_back(std::to_string(range.Start.Offset) + "-" + std::to_string(range.Finish.Offset) + " " +
                     (object && object != &picture ? std::to_string(object->FormatParams().Width) : "none"));
  };
  TParagraphCommands commands(hooks);
  ASSERT_TRUE(commands.Runs(9532));
  // The paragraph without a list must add nothing, so one entry is left after two runs.
  for (const int32_t par : {0, 1}) {  // the second paragraph has no list
    doc->SetCaretAt(par, 0, CaretFlag::CollapseSelection, 0);
    UpdateCurrentFormat(*doc);
    commands.Execute(9532);
  }
  EXPECT_EQ(copied, std::vector<std::string>{"0-1 240"});
  EXPECT_FALSE(doc->CanUndo());
  EXPECT_EQ(doc->ObjectRegistry().Count(), 1) << "the document gets no copy of its own";
}

TEST(ColumnsCommandTest, RunsItsDialogAndPassesTheBlocksOtherNumbersOn) {
  struct TRecorder final : ICommandBlockExecutor {
    void Execute(int32_t id) override { Ids.push_back(id); }
    // Accepts everything, so the numbers recorded show exactly what was passed on.
    bool Runs(int32_t) override { return true; }
    std::vector<int32_t> Ids;
  } others;
  int32_t dialogs = 0;
  TColumnsCommand command([] { return static_cast<TDoc*>(nullptr); }, [&](TDoc&) { ++dialogs; }, &others);
  // True although there is no document: being able to run depends on the dialog, and the document
  // is asked for at execution.
  EXPECT_TRUE(command.Runs(15600));
  EXPECT_TRUE(command.Runs(15500));
  command.Execute(15500);
  command.Execute(15600);  // no document: nothing to do
  EXPECT_EQ(others.Ids, std::vector<int32_t>{15500});
  EXPECT_EQ(dialogs, 0);
  // Without a dialog and without a successor no number runs, and executing its own one throws.
  TColumnsCommand alone(nullptr, nullptr, nullptr);
  EXPECT_FALSE(alone.Runs(15600));
  EXPECT_FALSE(alone.Runs(15500));
  EXPECT_THROW(alone.Execute(15600), TNotAvailable);
}

}  // namespace
}  // namespace tessarin::test
