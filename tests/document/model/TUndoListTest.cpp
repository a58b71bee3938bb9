/*
 * Drives recording documents through edits, undo and redo and checks the text, the list index, the
 * save points, the modified flag and the caret. Record turns what its callback does into one
 * operation, and Type and Backspace then mark that operation with the step flags that grouping
 * goes by. UndoIndex is the index of the last operation still applied, -1 when there is none; the
 * operations behind it are the redo tail, and save points hold indices of the same kind. The last
 * two tests run seeded random sequences and compare each state with one noted earlier.
 */
#include "document/model/TUndoList.h"

#include <random>

#include <gtest/gtest.h>

#include "UndoTestHelpers.h"
#include "document/model/ModelHelpers.h"
#include "document/model/TOperationType.h"
#include "document/model/TTextSubOperations.h"
#include "foundation/TOptions.h"

namespace tessarin::test {
namespace {

constexpr uint32_t GroupUndoOption = 2;

class TUndoListTest : public TUndoFixture {
protected:
  void SetUp() override {
    TUndoFixture::SetUp();
    // Set again before each test, so a test that clears the bit to get one step per operation does
    // not change the next one.
    Options().Edit.Flags |= GroupUndoOption;
  }

  std::unique_ptr<TDoc> Doc(const std::string& main) { return BuildRecordingDoc(Builder, {main, {}, {}, {}}); }

  std::string Text(TDoc& doc, int32_t par = 0) { return CanonicalContent(Builder.Pars(), doc.Par(par)); }

  // One typed character, one operation, marked as the document window marks it.
  static void Type(TDoc& doc, char c) {
    TOperation* op = Record(
        doc,
        [&] {
          TMemory content;
          content.AppendByte(uint8_t(c));
          const TDocPos end = InsertContent(doc, doc.Caret(), content, 0);
          // The caret moves inside the recorded change, so that the operation's CaretAfter is the
          // place behind the character. The random test at the end starts its next step from
          // there.
          doc.Caret().Par = end.Par;
          doc.Caret().Offset = end.Offset;
        },
        okTextInput);
    // A letter sets the first flag and a space the second, while a control character such as a tab
    // sets neither. The flags can be set after Record because grouping is decided when undo runs.
    op->WordStep = c > ' ';
    op->SpaceStep = c == ' ';
  }

  static void TypeText(TDoc& doc, const std::string& text) {
    for (char c : text) Type(doc, c);
  }

  static void Backspace(TDoc& doc) {
    uint8_t deleted = 0;
    TOperation* op = Record(
        doc,
        [&] {
          TDocPos& caret = doc.Caret();
          // Read before the removal, since the flags below need the character after it is gone
          // from the paragraph. The caret must not stand at offset 0, where the index would be -1;
          // callers see to that.
          deleted = doc.Par(caret.Par).Plain().Data()[caret.Offset - 1];
          TDocRange range;
          MakeDocRange(caret.Par, caret.Offset - 1, caret.Par, caret.Offset, range);
          RemoveContent(doc, range);
          --caret.Offset;
        },
        okDeleteText);
    op->DeletionStep = 1;
    op->WordStep = deleted > ' ';
    op->SpaceStep = deleted == ' ' || deleted == PlainCode::NoBreakSpace;
  }
};

TEST_F(TUndoListTest, GroupedUndoTakesBackAWordWithTheSpaceBeforeIt) {
  auto doc = Doc("\n");
  // Seven operations of one character each. The first undo takes back four of them, def and the
  // space before it, and the second the three of abc.
  TypeText(*doc, "abc def");
  doc->Undo(true);
  EXPECT_EQ(Text(*doc), "abc{par}");
  doc->Undo(true);
  EXPECT_EQ(Text(*doc), "{par}");
  EXPECT_FALSE(doc->CanUndo());
  // Redo repeats exactly the groups that undo took back.
  doc->Redo();
  EXPECT_EQ(Text(*doc), "abc{par}");
  doc->Redo();
  EXPECT_EQ(Text(*doc), "abc def{par}");
  EXPECT_FALSE(doc->CanRedo());
}

TEST_F(TUndoListTest, ASpaceTypedLastGoesWithTheWordBeforeIt) {
  auto doc = Doc("\n");
  TypeText(*doc, "abc ");
  doc->Undo(true);
  EXPECT_EQ(Text(*doc), "{par}");
  doc->Redo();
  EXPECT_EQ(Text(*doc), "abc {par}");
}

TEST_F(TUndoListTest, BackspacesOverAWordComeBackInOneStep) {
  auto doc = Doc("xx abc\n");
  // Offset 6 is behind the c, so the three calls delete c, b and a at offsets 5, 4 and 3 and leave
  // the space alone.
  doc->Caret() = {0, 6, 0, 0};
  for (int i = 0; i < 3; ++i) Backspace(*doc);
  EXPECT_EQ(Text(*doc), "xx {par}");
  doc->Undo(true);
  EXPECT_EQ(Text(*doc), "xx abc{par}");
  EXPECT_FALSE(doc->CanUndo());
}

TEST_F(TUndoListTest, StepsThatAreNotNeighboursAreNeverGrouped) {
  {
    SCOPED_TRACE("typing next to a deletion");
    auto doc = Doc("\n");
    TypeText(*doc, "ab");
    Backspace(*doc);
    doc->Undo(true);
    EXPECT_EQ(Text(*doc), "ab{par}");
    doc->Undo(true);
    EXPECT_EQ(Text(*doc), "{par}");
  }
  {
    SCOPED_TRACE("different paragraphs");
    auto doc = Doc("\n\n");
    Type(*doc, 'a');
    doc->Caret() = {1, 0, 0, 0};
    Type(*doc, 'b');
    doc->Undo(true);
    EXPECT_EQ(Text(*doc, 1), "{par}");
    EXPECT_EQ(Text(*doc, 0), "a{par}");
  }
  {
    SCOPED_TRACE("caret offsets two apart");
    auto doc = Doc("....\n");
    Type(*doc, 'a');
    // After the a the caret stands at 1. Moving it to 3 leaves a gap of two, which is enough to
    // keep the b out of the group although both are letters in one paragraph.
    doc->Caret() = {0, 3, 0, 0};
    Type(*doc, 'b');
    doc->Undo(true);
    EXPECT_EQ(Text(*doc), "a....{par}");
  }
}

TEST_F(TUndoListTest, WithoutGroupingEachCharacterIsAStepButChainsStayTogether) {
  Options().Edit.Flags &= ~GroupUndoOption;
  auto doc = Doc("\n");
  TypeText(*doc, "ab");
  doc->Undo(true);
  EXPECT_EQ(Text(*doc), "a{par}");
  TypeText(*doc, "xyz");
  TUndoList& list = doc->UndoList();
  // The list now holds a, x, y and z, as typing cut off the undone b. Marking z and y ties each to
  // the operation before it, so one undo takes back all three even with the option off, and stops
  // at the unmarked x.
  list.Operation(list.Count() - 1).GroupedWithPrevious = true;
  list.Operation(list.Count() - 2).GroupedWithPrevious = true;
  doc->Undo(true);
  EXPECT_EQ(Text(*doc), "a{par}");
  doc->Redo();
  EXPECT_EQ(Text(*doc), "axyz{par}");
}

TEST_F(TUndoListTest, AnEmptyOperationLeavesListAndSavePointsAlone) {
  auto doc = Doc("Text\n");
  TypeText(*doc, "a");
  doc->SavePoints().File = 0;
  doc->SetModified(false);
  const int32_t serial = doc->GetLastOperationSerial();
  // A change without sub-operations gives no operation at all: Record returns nullptr, so a caller
  // that might change nothing has to test the result before it sets flags on it.
  EXPECT_EQ(Record(*doc, [] {}), nullptr);
  EXPECT_EQ(doc->UndoList().Count(), 1);
  EXPECT_EQ(doc->UndoIndex(), 0);
  EXPECT_EQ(doc->SavePoints().File, 0);
  EXPECT_FALSE(doc->Modified());
  EXPECT_EQ(doc->GetLastOperationSerial(), serial);
}

TEST_F(TUndoListTest, ACommitAfterUndoCutsTheRedoTailAndTheSavePointInIt) {
  Options().Edit.Flags &= ~GroupUndoOption;
  auto doc = Doc("\n");
  TypeText(*doc, "abcd");
  doc->SavePoints().File = 3;  // saved with everything typed
  doc->SavePoints().Backup = 1;
  doc->Undo(true);
  doc->Undo(true);
  EXPECT_TRUE(doc->Modified());
  const int32_t serialBefore = doc->GetLastOperationSerial();
  TypeText(*doc, "x");
  // Two undos moved the index from 3 to 1. The commit drops operations 2 and 3 and puts x at 2,
  // which makes three. The file save point 3 lay in the dropped tail and becomes undefined,
  // although a later operation may get index 3 again; Backup 1 lies before the cut and stays.
  EXPECT_EQ(doc->UndoList().Count(), 3);
  EXPECT_NE(doc->GetLastOperationSerial(), serialBefore);
  EXPECT_EQ(doc->GetRedoOperationSerial(), 0);
  EXPECT_EQ(doc->SavePoints().File, UndefValue);
  EXPECT_EQ(doc->SavePoints().Backup, 1);
  // The saved state cannot be reached any more.
  doc->Undo(true);
  EXPECT_TRUE(doc->Modified());
  doc->Redo();
  EXPECT_TRUE(doc->Modified());
}

TEST_F(TUndoListTest, UndoAndRedoSetTheModifiedFlagFromTheFileSavePoint) {
  Options().Edit.Flags &= ~GroupUndoOption;
  auto doc = Doc("\n");
  TypeText(*doc, "ab");
  doc->SavePoints().File = 0;
  doc->Undo(true);
  EXPECT_FALSE(doc->Modified());
  // Coming back to the file's state says nothing about the safe copy, which has a save point of
  // its own.
  EXPECT_TRUE(doc->HasState(EditState::ChangedSinceSafeCopy));
  doc->Undo(true);
  EXPECT_TRUE(doc->Modified());
  doc->RedoAll();
  EXPECT_TRUE(doc->Modified());
  EXPECT_EQ(doc->UndoIndex(), 1);
}

TEST_F(TUndoListTest, DroppingTheHistoryAfterSavingKeepsTheRedoTail) {
  Options().Edit.Flags &= ~GroupUndoOption;
  auto doc = Doc("\n");
  TypeText(*doc, "abc");
  doc->Undo(true);
  doc->SavePoints().Backup = 1;    // where UndoIndex stands
  doc->SavePoints().SafeCopy = 2;  // in the redo tail
  // With the index at 1, operations 0 and 1 go and operation 2 becomes 0, so indices shift down by
  // two. SafeCopy moves from 2 to 0, while Backup pointed at a dropped operation and is lost. File
  // is then set by hand to the new index, -1, which is a valid save point: the state before the
  // first operation that is left.
  doc->DropUndoHistory();
  doc->SavePoints().File = doc->UndoIndex();
  doc->SetModified(false);
  EXPECT_EQ(doc->UndoIndex(), -1);
  EXPECT_EQ(doc->UndoList().Count(), 1);
  EXPECT_EQ(doc->SavePoints().Backup, UndefValue);
  EXPECT_EQ(doc->SavePoints().SafeCopy, 0);
  EXPECT_FALSE(doc->CanUndo());
  doc->Redo();
  EXPECT_EQ(Text(*doc), "abc{par}");
  EXPECT_TRUE(doc->Modified());
  doc->Undo(true);
  EXPECT_FALSE(doc->Modified());
}

TEST_F(TUndoListTest, UndoAllWithNothingToUndoStillUpdatesOnce) {
  auto doc = Doc("Text\n");
  doc->UndoAll();
  EXPECT_EQ(Layout.CountOf("SetCaretPos"), 1);
  EXPECT_EQ(Layout.CallsOf("SetCaretPos").front(), "SetCaretPos 0:0 0 noscroll");
}

TEST_F(TUndoListTest, UndoLeavesTheCaretAndSelectionFromBeforeTheStep) {
  auto doc = Doc("Hello\n");
  // Caret and selection are set before Record and changed inside it, because the operation keeps
  // both the state it starts from and the state it ends with.
  doc->Caret() = {0, 5, 0, 0};
  doc->Selection().SetRange(0, 0, 0, 5);
  Record(*doc, [&] {
    TDocRange range;
    MakeDocRange(0, 0, 0, 5, range);
    RemoveContent(*doc, range);
    doc->Caret() = {0, 0, 0, 0};
    doc->Selection().Clear();
  });
  doc->Undo(true);
  EXPECT_EQ(doc->Caret().Offset, 5);
  EXPECT_TRUE(SameRange(doc->Selection().GetRange(0), TDocRange{{0, 0, 0, 0}, {0, 5, 0, 0}}));
  doc->Redo();
  EXPECT_EQ(doc->Caret().Offset, 0);
  EXPECT_TRUE(doc->Selection().IsSingleEmpty());
}

TEST_F(TUndoListTest, ALinkedMoveIsUndoneInBothDocumentsWhileItIsNewestInBoth) {
  auto target = Doc("Target\n");
  auto source = Doc("Source text\n");
  TOperation* insertion = Record(*target, [&] {
    InsertContent(*target, {0, 0, 0, 0}, Builder.Pars().Content("text "), 0);
  });
  TOperation* deletion = Record(*source, [&] {
    TDocRange range;
    MakeDocRange(0, 6, 0, 11, range);
    RemoveContent(*source, range);
  });
  // Both operations must be committed first, as the link joins two finished ones. After that
  // either document can lead: the undo below starts in the target, the redo in the source.
  LinkOperations(*insertion, *deletion);
  target->Undo(true);
  EXPECT_EQ(Text(*target), "Target{par}");
  EXPECT_EQ(Text(*source), "Source text{par}");
  source->Redo();
  EXPECT_EQ(Text(*target), "text Target{par}");
  EXPECT_EQ(Text(*source), "Source{par}");
  // Once the source changed again, only the target's half goes back.
  Record(*source, [&] { InsertContent(*source, {0, 0, 0, 0}, Builder.Pars().Content("X"), 0); });
  target->Undo(true);
  EXPECT_EQ(Text(*target), "Target{par}");
  EXPECT_EQ(Text(*source), "XSource{par}");
}

TEST_F(TUndoListTest, LargeOperationsShowAProgressWhileUndoneAndRedone) {
  // Not handed to the document, yet it receives its calls, so it has to live as long as the edits
  // run. Being declared before doc, it is destroyed after it.
  TFakeEditingServices services;
  auto doc = Doc("\n");
  Record(
      *doc,
      [&] {
        // Fifty insertions make one operation with many sub-operations, which is what brings up
        // the progress. The word paste in its text comes from the type okPaste.
        for (int i = 0; i < 50; ++i) InsertContent(*doc, {0, 0, 0, 0}, Builder.Pars().Content("x"), 0);
      },
      okPaste);
  doc->Undo(true);
  doc->Redo();
  EXPECT_EQ(services.Calls,
            (std::vector<std::string>{"BeginProgress Undoing paste ...", "BeginProgress Redoing paste ..."}));
  EXPECT_GT(services.SpellResets, 0);
}

// While a header is edited, undo and redo show its fields with the results they had, not new
// ones: the texts are put back as saved results, through changes that are not recorded.
TEST_F(TUndoListTest, FieldsOfTheEditedHeaderGetTheirTextsBack) {
  TFakeEditingServices services;
  auto doc = BuildRecordingDoc(Builder, {"Body\n", {}, {}, "{<h}Page {<p}3{>p}\n{>h}"});
  TField& area = Builder.Field("h");
  area.Class = FieldClass::HeaderFooter;
  TField& page = Builder.Field("p");
  page.Type = 33;
  // Class and Type were written straight into the fields, so the index has to be told that what it
  // has worked out may no longer hold. This comes before the header is opened for editing, which
  // relies on them.
  doc->FieldIndex().MarkDirty();
  doc->SetEditedHeaderFooter(&area, 0);
  services.RangeText = u"3";
  TOperation* op = Record(*doc, [&] {
    InsertContent(*doc, {1, 0, 0, 0}, Builder.Pars().Content("A "), 0);
    services.RangeText = u"4";
    doc->CurrentOperation()->Finish();
  });
  ASSERT_NE(op, nullptr);
  ASSERT_TRUE(op->FieldTextsBefore && op->FieldTextsAfter);
  EXPECT_EQ(*op->FieldTextsBefore, (TFieldTexts{{u"3", &page}}));
  doc->Undo(true);
  EXPECT_EQ(page.SavedResult, u"4");
  EXPECT_EQ(services.Calls.front(), "UpdateFields 1 saved unrecorded");
  EXPECT_FALSE(doc->HasState(EditState::UseSavedResults));
  doc->Redo();
  EXPECT_EQ(page.SavedResult, u"3");
}

// Random edits of every kind these sub-operations make; undoing everything gives back the
// streams the document started with, redoing everything the streams it ended with.
class TRandomEdits {
public:
  TRandomEdits(TDoc& doc, TParBuilder& pars, uint32_t seed) : FDoc(doc), FPars(pars), FRandom(seed) {}

  // Must run inside Record, which collects the sub-operations. The ten values are equally likely,
  // so InsertWithin comes up twice as often as each other edit. An edit whose preconditions fail
  // returns without a change, and the step then adds nothing to the list.
  void Step() {
    switch (Pick(0, 9)) {
      case 0:
      case 1:
        InsertWithin();
        break;
      case 2:
        InsertAcross();
        break;
      case 3:
        RemoveWithin();
        break;
      case 4:
        RemoveAcross();
        break;
      case 5:
        InsertField();
        break;
      case 6:
        RemoveField();
        break;
      case 7:
        Move();
        break;
      case 8:
        Sort();
        break;
      default:
        Replace();
        break;
    }
  }

private:
  // Both bounds are included and low must not exceed high. How the distribution maps the engine's
  // numbers is left to the library, and some calls draw in several arguments of one call, so a
  // seed repeats its edits only with the same compiler and library.
  int32_t Pick(int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(FRandom); }
  int32_t Last() const { return FDoc.StoryLastPar(Story::Main); }
  int32_t Len(int32_t par) const { return FDoc.Par(par).Length(); }

  std::string Text() {
    static const char* const pieces[] = {"a", "bc", "def ", "{b1}", "{b0}", "{i1}", "{sz30}", "{tab}", "Q", " "};
    std::string text;
    for (int32_t n = Pick(1, 4); n > 0; --n) text += pieces[Pick(0, 9)];
    return text;
  }

  void InsertWithin() {
    const int32_t p = Pick(0, Last());
    InsertContent(FDoc, {p, Pick(0, Len(p) - 1), 0, 0}, FPars.Content(Text()), 0);
  }

  void InsertAcross() {
    const int32_t p = Pick(0, Last());
    const int32_t breaks = Pick(1, 2);
    TMemory content;
    TParFormat format = DefParFormat();
    format[ParValue::Alignment] = Pick(0, 3);
    for (int32_t k = 0; k < breaks; ++k) {
      // Each round adds one paragraph and one separator, and the text behind the loop becomes the
      // start of the old tail. The number of separators thus equals breaks, without which the
      // insertion would be refused.
      content.AppendMemory(FPars.Content(Text() + "{par}"));
      AppendFragmentSeparator(content, Pick(0, 1) ? &format : nullptr);
    }
    content.AppendMemory(FPars.Content(Text()));
    InsertContent(FDoc, {p, Pick(0, Len(p) - 1), 0, 0}, content, breaks);
  }

  void RemoveWithin() {
    const int32_t p = Pick(0, Last());
    if (Len(p) < 2) return;
    // The closing character counts in the length but is never taken. With abc the length is 4, so
    // a is 0 to 2 and b at most 3: at least one letter goes and the paragraph end stays.
    const int32_t a = Pick(0, Len(p) - 2);
    const int32_t b = Pick(a + 1, Len(p) - 1);
    RemoveContent(FDoc, {{p, a, 0, 0}, {p, b, 0, 0}});
  }

  void RemoveAcross() {
    if (Last() < 1) return;
    const int32_t p = Pick(0, Last() - 1);
    const int32_t q = Pick(p + 1, Last());
    // p > 0 keeps paragraph 0, as removing from there to the end would leave the document without
    // a paragraph.
    if (p > 0 && Pick(0, 5) == 0) {
      // Up to the end of the paragraph list.
      RemoveContent(FDoc, {{p, 0, 0, 0}, {FDoc.ParCount(), 0, 0, 0}});
      return;
    }
    RemoveContent(FDoc, {{p, Pick(0, Len(p) - 1), 0, 0}, {q, Pick(0, Len(q) - 1), 0, 0}});
  }

  void InsertField() {
    int32_t p = Pick(0, Last());
    int32_t q = Pick(0, Last());
    if (q < p) std::swap(p, q);
    int32_t a = Pick(0, Len(p) - 1);
    int32_t b = Pick(0, Len(q) - 1);
    // Offsets are swapped only within one paragraph; across two, a smaller b is fine because q
    // comes later. Equal positions are allowed and give an empty field.
    if (p == q && b < a) std::swap(a, b);
    TField& field = FDoc.AddField(std::make_unique<TField>());
    FDoc.FieldIndex().InsertFieldStep(field, p, a, q, b);
  }

  // Where a field's marks stand, when both stand once.
  bool FindMarks(const TField& field, TDocPos& start, TDocPos& end) {
    int32_t starts = 0;
    int32_t ends = 0;
    for (int32_t p = 0; p < FDoc.ParCount(); ++p) {
      const TMemory& content = FDoc.Par(p).Content();
      int32_t offset = 0;
      for (int32_t i = 0; i < content.Count();) {
        const uint8_t* d = content.Data() + i;
        // A byte other than zero is one character, a zero byte opens a tag of TagSize bytes that
        // has to be skipped whole. Only tags of a character kind add to the offset: in
        // ab{<f}cd{>f} the marks are found at 2 and 4.
        if (d[0] != 0) {
          ++offset;
          ++i;
          continue;
        }
        if (IsCharKind(TagKind(d))) ++offset;
        if (TagValue(d) == field.TagRef() && TagKind(d) == TagKinds::FieldStart) {
          start = {p, offset, 0, 0};
          ++starts;
        }
        if (TagValue(d) == field.TagRef() && TagKind(d) == TagKinds::FieldEnd) {
          end = {p, offset, 0, 0};
          ++ends;
        }
        i += TagSize;
      }
    }
    return starts == 1 && ends == 1;
  }

  void RemoveField() {
    if (FDoc.FieldCount() == 0) return;
    TField& field = FDoc.Field(Pick(0, FDoc.FieldCount() - 1));
    TDocPos start;
    TDocPos end;
    if (!FindMarks(field, start, end)) return;
    auto step = std::make_unique<TInsDelFieldOperation>(FDoc, true, field);
    step->StartPar = start.Par;
    step->StartOffset = start.Offset;
    step->EndPar = end.Par;
    step->EndOffset = end.Offset;
    // The step is carried out first and then handed to the current operation, which only stores
    // it. Without the second call undo would not know of the change. The pointer is empty after
    // the move, so nothing may use step below.
    step->Execute();
    FDoc.AddSubOperation(std::move(step));
  }

  void Move() {
    if (Last() < 1) return;
    auto step = std::make_unique<TMoveParsOperation>(FDoc);
    step->First = Pick(0, Last());
    step->Count = Pick(1, Last() - step->First + 1);
    int32_t dest = Pick(0, Last() + 1);
    // Dest names a gap, from 0 before the first paragraph to Last() + 1 behind the last. A gap
    // inside the block is no place to move to: with First 1 and Count 3, 2 and 3 become 1, which
    // leaves the block where it is.
    if (dest > step->First && dest < step->First + step->Count) dest = step->First;
    step->Dest = dest;
    step->Execute();
    FDoc.AddSubOperation(std::move(step));
  }

  void Sort() {
    if (Last() < 1) return;
    const int32_t first = Pick(0, Last() - 1);
    auto step =
        std::make_unique<TSortParsOperation>(FDoc, first, Pick(first + 1, Last()), uint8_t(Pick(0, 1)), FCollator);
    step->Execute();
    FDoc.AddSubOperation(std::move(step));
  }

  void Replace() {
    const int32_t p = Pick(0, Last());
    if (Len(p) < 3) return;
    // Two characters are replaced and the paragraph end must stay: with length 5 the offset is at
    // most 2, which changes 2 and 3 and leaves 4.
    const int32_t offset = Pick(0, Len(p) - 3);
    auto step =
        std::make_unique<TFastReplaceTextOperation>(FDoc, p, offset, std::string(1, char('k' + Pick(0, 5))) + "z");
    step->Execute();
    FDoc.AddSubOperation(std::move(step));
  }

  class TCodeUnitCollator final : public ITextCollator {
  public:
    int32_t Compare(std::u16string_view a, std::u16string_view b, bool) const override { return a.compare(b); }
  };

  TDoc& FDoc;
  TParBuilder& FPars;
  std::mt19937 FRandom;
  TCodeUnitCollator FCollator;
};

TEST_F(TUndoListTest, UndoingRandomEditsGivesBackTheStreamsAndRedoingRepeatsThem) {
  for (uint32_t seed : {11u, 393u, 2024u, 77777u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    TDocBuilder builder;
    auto doc = BuildRecordingDoc(builder, {"{<a}First {b1}bold{b0} text{>a}\n"
                                           "Second {i1}italic{<b} words\n"
                                           "{>b}Third{sect S}Fourth {sz28}large{sz20}\n"
                                           "Fifth\n",
                                           {},
                                           {},
                                           {}});
    const auto original = Snapshot(builder.Pars(), *doc);
    TRandomEdits edits(*doc, builder.Pars(), seed);
    for (int step = 0; step < 80; ++step) Record(*doc, [&] { edits.Step(); });
    const auto edited = Snapshot(builder.Pars(), *doc);
    // Steps that changed nothing are not in the list, so fewer than 80 are expected. The bound
    // makes sure that enough real edits are left for the comparisons to mean something.
    ASSERT_GT(doc->UndoList().Count(), 30);

    doc->UndoAll();
    EXPECT_EQ(Snapshot(builder.Pars(), *doc), original);
    doc->RedoAll();
    EXPECT_EQ(Snapshot(builder.Pars(), *doc), edited);
    while (doc->CanUndo()) doc->Undo(false);
    EXPECT_EQ(Snapshot(builder.Pars(), *doc), original);
    while (doc->CanRedo()) doc->Redo();
    EXPECT_EQ(Snapshot(builder.Pars(), *doc), edited);
  }
}

// Typing, deleting, undoing, redoing and committing over a redo tail, in any order and with
// grouping on: the text always matches the list's index, redo after undo comes back to the
// index undo started from, and the modified flag follows the file save point.
TEST_F(TUndoListTest, InterleavedUndoRedoAndNewStepsKeepTextAndIndexInStep) {
  for (uint32_t seed = 0; seed < 60; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    auto doc = Doc("\n");
    std::vector<std::string> texts{Text(*doc)};
    const auto check = [&](const char* what) {
      // Entry 0 is the text before the first operation, hence the + 1 on an index that starts at
      // -1. A failed assertion here leaves only the lambda, not the test, so later steps still
      // run.
      ASSERT_EQ(Text(*doc), texts[size_t(doc->UndoIndex() + 1)]) << what;
      ASSERT_EQ(doc->Modified(), doc->UndoIndex() != doc->SavePoints().File) << what;
    };
    for (int step = 0; step < 60; ++step) {
      const uint32_t action = random() % 10;
      if (action < 5) {
        // A new step puts the caret where the last one left it, as the window would.
        const int32_t index = doc->UndoIndex();
        doc->Caret() = index < 0 ? TDocPos{} : doc->UndoList().Operation(index).CaretAfter;
        const bool backspace = action == 4 && doc->Caret().Offset > 0;
        if (backspace) {
          Backspace(*doc);
        } else {
          Type(*doc, "ab "[random() % 3]);
        }
        // The commit cut the redo tail, so the texts noted for it must go too. If undo went back
        // to index 1, the new operation gets 2: three entries stay, for -1, 0 and 1, and the new
        // text becomes entry 3.
        texts.resize(size_t(doc->UndoIndex()) + 1);
        texts.push_back(Text(*doc));
        check("commit");
      } else if (action < 7) {
        const int32_t from = doc->UndoIndex();
        doc->Undo(true);
        check("undo");
        // With nothing to undo, from is -1 and a redo would go forward from it into the tail, so
        // the comparison with from would not hold.
        if (from >= 0 && random() % 2 == 0) {
          doc->Redo();
          check("redo after undo");
          ASSERT_EQ(doc->UndoIndex(), from);
        }
      } else if (action < 8) {
        doc->Redo();
        check("redo");
      } else if (action < 9) {
        doc->SavePoints().File = doc->UndoIndex();
        doc->SetModified(false);
      } else {
        if (random() % 2 == 0) {
          doc->UndoAll();
        } else {
          doc->RedoAll();
        }
        check("all");
      }
    }
  }
}

}  // namespace
}  // namespace tessarin::test
