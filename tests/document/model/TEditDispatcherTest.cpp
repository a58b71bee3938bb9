/*
 * Runs document actions through PerformOperation with bodies the tests register themselves, and
 * checks what surrounds a body: refusal, the recorded undo operation and its kind, grouped
 * follow-up steps and the view update. The fake layout and services write their calls down as
 * strings, so many expectations compare text such as "SetCaretPos 0:6 0". Registered bodies and
 * the open sensitive operation outlive a document, so the fixture takes both back after a test.
 * Later tests skip the dispatcher: they fill in page numbers or post actions by hand and call
 * MarkLayoutDirty, ApplyPostActions or the mouse queries directly.
 */
#include "document/model/TEditDispatcher.h"

#include <gtest/gtest.h>

#include "UndoTestHelpers.h"
#include "document/editing/TFieldIndex.h"
#include "document/model/IEditingServices.h"
#include "document/model/ILayoutUpdate.h"
#include "document/model/ModelHelpers.h"
#include "document/model/TOperationType.h"
#include "document/model/TTextSubOperations.h"
#include "foundation/Errors.h"

namespace tessarin::test {
namespace {

// Registers bodies for one test and takes them away again.
class TBodies {
public:
  TBodies() = default;
  // A copy would carry the same list of types and, on its own destruction, take away bodies the
  // running test still needs.
  TBodies(const TBodies&) = delete;
  TBodies& operator=(const TBodies&) = delete;
  // Several bodies capture locals of their test by reference, such as a run counter. Those locals
  // are gone once the test body returns, so a body left in the table would write to dead variables
  // if a later test ran its type.
  ~TBodies() {
    for (uint8_t type : FTypes) RegisterOperationBody(type, nullptr);
  }
  void Add(uint8_t type, TOperationBody body, TBodyAvailable available = nullptr) {
    RegisterOperationBody(type, std::move(body), std::move(available));
    // The type is noted for a null body too, and a type added twice is simply cleared twice.
    FTypes.push_back(type);
  }

private:
  std::vector<uint8_t> FTypes;
};

// The index and type given to Ref must agree with the address list that Type builds: the bytes
// stand at 0, the flags at 1.
void TypeBody(TDoc& doc, const TOperationParams& params, TBodyResult&) { InsertTypedText(doc, params.Ref<TMemory>(0)); }

class TEditDispatcherTest : public TUndoFixture {
protected:
  // One test ends with the sensitive operation still open on its document. Without the reset here
  // the next test would start with a nonzero depth and a pointer to a document that no longer
  // exists.
  void TearDown() override {
    ResetSensitiveOperation();
    TUndoFixture::TearDown();
  }

  // Fills the main text only and leaves the other three stories empty. Documents made here record
  // undo steps; one made with Builder.Build directly does not, which the test of the hidden
  // document relies on.
  std::unique_ptr<TDoc> Doc(const std::string& main) { return BuildRecordingDoc(Builder, {main, {}, {}, {}}); }
  std::string Text(TDoc& doc, int32_t par = 0) { return CanonicalContent(Builder.Pars(), doc.Par(par)); }

  void Type(TDoc& doc, const std::string& text) {
    TMemory bytes;
    bytes.AppendString(text);
    uint16_t flags = 0;
    // The list holds addresses of the locals above, so the body has to read them before this call
    // returns.
    doc.PerformOperation(otTypeText, {&bytes, &flags});
  }

  // Members die in reverse order and after TearDown, so the bodies are unregistered while the fake
  // services and the base fixture still exist.
  TFakeEditingServices Services;
  TBodies Bodies;
};

// A feature that is not built is refused before the sensitive operation opens, so that it never
// leads to the emergency save; the same holds for a body whose service is not installed.
TEST_F(TEditDispatcherTest, ATypeWithoutBodyIsRefusedBeforeTheDocumentIsTouched) {
  // The availability check reads this through a reference, so setting it to true further down
  // makes the same registration usable without adding the body again.
  bool serviceInstalled = false;
  int32_t runs = 0;
  // Tests of the editing services install the tab body for the whole program.
  Bodies.Add(otFormatTabs, nullptr);
  Bodies.Add(otFormatObjects, [&](TDoc&, const TOperationParams&, TBodyResult&) { ++runs; },
             [&] { return serviceInstalled; });
  const struct {
    uint8_t Type;
    const char* Name;
  } cases[] = {{otFormatTabs, "format tabs"}, {otFormatObjects, "format picture"}};
  for (const auto& c : cases) {
    auto doc = Doc("Text\n");
    // Set beforehand because a new document does not have this state: a dispatcher that cleared it
    // before refusing would otherwise go unnoticed.
    doc->SetState(EditState::LastOperationCommitted, true);
    try {
      doc->PerformOperation(c.Type, {});
      ADD_FAILURE() << c.Name << ": no error";
    } catch (const TNotAvailable& error) {
      EXPECT_NE(std::string(error.what()).find(c.Name), std::string::npos) << error.what();
    }
    EXPECT_EQ(DocInSensitiveOperation(), nullptr) << c.Name;
    EXPECT_EQ(SensitiveOperationDepth(), 0) << c.Name;
    EXPECT_TRUE(doc->HasState(EditState::LastOperationCommitted)) << c.Name << ": state untouched";
    EXPECT_FALSE(doc->HasState(EditState::DispatcherRunning)) << c.Name;
    EXPECT_EQ(doc->UndoList().Count(), 0) << c.Name;
    EXPECT_EQ(doc->CurrentOperation(), nullptr) << c.Name;
  }
  EXPECT_EQ(runs, 0);
  serviceInstalled = true;
  auto doc = Doc("Text\n");
  doc->PerformOperation(otFormatObjects, {});
  EXPECT_EQ(runs, 1);
}

// A type the dispatcher knows but has no body for throws TNotAvailable; a number it does not know
// returns quietly, without an undo step, caret call or open sensitive operation.
TEST_F(TEditDispatcherTest, ATypeOutsideTheTableRunsNothing) {
  auto doc = Doc("Text\n");
  doc->PerformOperation(200, {});
  EXPECT_EQ(doc->UndoList().Count(), 0);
  EXPECT_FALSE(doc->HasState(EditState::LastOperationCommitted));
  EXPECT_EQ(Layout.CountOf("SetCaretPos"), 0);
  EXPECT_EQ(SensitiveOperationDepth(), 0);
}

TEST_F(TEditDispatcherTest, TypingRecordsOneTextInputOperationWithItsUpdate) {
  Bodies.Add(otTypeText, TypeBody);
  auto doc = Doc("Hello\n");
  // Offset 5 lies behind the "o" and in front of the paragraph mark, so the typed "!" lands there
  // and the caret moves on to 6.
  doc->Caret() = {0, 5, 0, 0};
  Type(*doc, "!");
  EXPECT_EQ(Text(*doc), "Hello!{par}");
  ASSERT_EQ(doc->UndoList().Count(), 1);
  const TOperation& op = doc->UndoList().Operation(0);
  EXPECT_EQ(op.Kind, okTextInput);
  EXPECT_EQ(op.CaretAfter.Offset, 6);
  EXPECT_TRUE(doc->HasState(EditState::LastOperationCommitted));
  EXPECT_TRUE(doc->Modified());
  EXPECT_EQ(Layout.CallsOf("SetCaretPos"), (std::vector<std::string>{"SetCaretPos 0:6 0"}));
  EXPECT_EQ(SensitiveOperationDepth(), 0);
  EXPECT_FALSE(doc->HasState(EditState::DispatcherRunning));

  // The override names just the next recorded operation and is used up by it, so an action after
  // this one would get its ordinary kind again.
  doc->SetKindOverride(okDragDrop);
  Type(*doc, "?");
  EXPECT_EQ(doc->UndoList().Operation(1).Kind, okDragDrop);
  EXPECT_EQ(doc->KindOverride(), NoKindOverride);
}

// An edit forgets where fast navigation would jump back to; a copy, cut or move inside the
// program keeps it, and so does every edit nested in it.
TEST_F(TEditDispatcherTest, OnlyEditsOutsideInternalTransfersForgetTheNavigationReturn) {
  Bodies.Add(otTypeText, TypeBody);
  auto doc = Doc("Hello\n");
  doc->Caret() = {0, 5, 0, 0};
  Type(*doc, "!");
  EXPECT_EQ(Services.NavReturnForgets, 1);
  {
    TInternalTransfer transfer;
    Type(*doc, "?");
    {
      // Transfers nest: when the inner one ends, the outer one must still count as running. Three
      // texts are typed inside without raising the count of 1, and the "." typed after both have
      // ended raises it to 2.
      TInternalTransfer nested;
      Type(*doc, "?");
    }
    Type(*doc, "?");
    EXPECT_TRUE(TInternalTransfer::Running());
  }
  EXPECT_EQ(Services.NavReturnForgets, 1);
  EXPECT_FALSE(TInternalTransfer::Running());
  Type(*doc, ".");
  EXPECT_EQ(Services.NavReturnForgets, 2);
}

TEST_F(TEditDispatcherTest, KindsThatDependOnParametersAndBodies) {
  // The same body serves four types and reports okFormatDocumentStyles each time. The table below
  // expects that kind for otFormatDocumentStyles alone; for the other types the reported kind must
  // have no effect.
  const auto changeSomething = [](TDoc& doc, const TOperationParams&, TBodyResult& result) {
    InsertContent(doc, {0, 0, 0, 0}, TParBuilder().Content("x"), 0);
    result.Kind = okFormatDocumentStyles;
  };
  for (uint8_t type : {otResetFormatToStyle, otAdjustParagraphAttribute, otFormatDocumentStyles, otConvertText})
    Bodies.Add(type, changeSomething);
  const struct {
    uint8_t Type;
    uint8_t Byte;
    uint8_t Kind;
  } cases[] = {{otResetFormatToStyle, 1, okFontFormat},
               {otResetFormatToStyle, 0, okFormatParagraph},
               {otAdjustParagraphAttribute, 6, okLists},
               {otAdjustParagraphAttribute, 2, okFormatParagraph},
               {otFormatDocumentStyles, 0, okFormatDocumentStyles},
               {otConvertText, 3, okInvertCase}};
  for (const auto& c : cases) {
    auto doc = Doc("Text\n");
    int32_t value = 0;
    uint8_t byte = c.Byte;
    // The first two entries are the same zero in all cases, so where one type appears with two
    // expected kinds, the byte in third place decides. For otAdjustParagraphAttribute, 6 gives
    // okLists and 2 gives okFormatParagraph.
    doc->PerformOperation(c.Type, {&value, &value, &byte});
    ASSERT_EQ(doc->UndoList().Count(), 1);
    EXPECT_EQ(doc->UndoList().Operation(0).Kind, c.Kind) << int(c.Type) << " " << int(c.Byte);
  }
}

TEST_F(TEditDispatcherTest, AHiddenDocumentChangesButRecordsNothing) {
  Bodies.Add(otTypeText, TypeBody);
  // Built without the recording helper: the text and caret still change, so the second character
  // follows the first, but no undo step, committed state or caret call comes of it.
  auto doc = Builder.Build("Hello\n");
  doc->Caret() = {0, 5, 0, 0};
  Type(*doc, "!");
  Type(*doc, "?");
  EXPECT_EQ(Text(*doc), "Hello!?{par}");
  EXPECT_EQ(doc->UndoList().Count(), 0);
  EXPECT_FALSE(doc->HasState(EditState::LastOperationCommitted));
  EXPECT_EQ(Layout.CountOf("SetCaretPos"), 0);
}

TEST_F(TEditDispatcherTest, ABodyThatChangesNothingCommitsNothingAndKeepsTheOverride) {
  Bodies.Add(otJoinParagraphs, [](TDoc&, const TOperationParams&, TBodyResult&) {});
  auto doc = Doc("Text\n");
  doc->SetKindOverride(okThesaurus);
  doc->PerformOperation(otJoinParagraphs, {});
  EXPECT_EQ(doc->UndoList().Count(), 0);
  EXPECT_FALSE(doc->HasState(EditState::LastOperationCommitted));
  EXPECT_EQ(Layout.CountOf("SetCaretPos"), 0);
  // An override is consumed by a recorded operation, not by a call of PerformOperation. With
  // nothing recorded it waits for the next action that does change something.
  EXPECT_EQ(doc->KindOverride(), okThesaurus);
}

TEST_F(TEditDispatcherTest, ABodyThatFailsLeavesItsChangesUnrecordedAndTheDocumentMarked) {
  Bodies.Add(otJoinParagraphs, [](TDoc& doc, const TOperationParams&, TBodyResult&) {
    InsertContent(doc, {0, 0, 0, 0}, TParBuilder().Content("half "), 0);
    throw std::runtime_error("body failed");
  });
  auto doc = Doc("Text\n");
  EXPECT_THROW(doc->PerformOperation(otJoinParagraphs, {}), std::runtime_error);
  EXPECT_EQ(Text(*doc), "half Text{par}");
  EXPECT_EQ(doc->UndoList().Count(), 0);
  EXPECT_EQ(doc->CurrentOperation(), nullptr);
  // The failure leaves the sensitive operation open on purpose of the check: the half-done text
  // stays in the document, no undo step covers it, and this pointer tells which document is
  // affected.
  EXPECT_EQ(DocInSensitiveOperation(), doc.get());
}

TEST_F(TEditDispatcherTest, InsertingAFieldRecordsTwoStepsThatUndoTakesBackTogether) {
  Bodies.Add(otInsertField, [](TDoc& doc, const TOperationParams&, TBodyResult& result) {
    InsertContent(doc, doc.Caret(), TParBuilder().Content("0"), 0);
    TField& field = doc.AddField(std::make_unique<TField>());
    field.Type = FieldTypeCode::Page;
    // The field spans one character from the caret, which is the width of the "0" inserted above.
    doc.FieldIndex().InsertFieldStep(field, doc.Caret().Par, doc.Caret().Offset, doc.Caret().Par,
                                     doc.Caret().Offset + 1);
    // This hands the new field to the dispatcher, which then runs otUpdateFields as a second step
    // with a range at index 1 and a type set at index 2. The set holds just this field's type.
    result.Field = &field;
  });
  TFieldTypeSet asked;
  Bodies.Add(otUpdateFields, [&](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    asked = params.Ref<TFieldTypeSet>(2);
    const TDocRange& range = params.Ref<TDocRange>(1);
    InsertContent(doc, range.Start, TParBuilder().Content("12"), 0);
  });
  auto doc = Doc("Page \n");
  doc->Caret() = {0, 5, 0, 0};
  doc->PerformOperation(otInsertField, {});
  ASSERT_EQ(doc->UndoList().Count(), 2);
  EXPECT_EQ(doc->UndoList().Operation(0).Kind, okInsertField);
  EXPECT_EQ(doc->UndoList().Operation(1).Kind, okInsertField);
  EXPECT_TRUE(doc->UndoList().Operation(1).GroupedWithPrevious);
  EXPECT_TRUE(asked.test(FieldTypeCode::Page));
  EXPECT_EQ(asked.count(), 1u);
  // The five characters of "Page ", the "0" and the "12" put in by the update make 8, so the caret
  // ends behind the field's text and not where the first step left it.
  EXPECT_EQ(doc->UndoList().Operation(1).CaretAfter.Offset, 8);
  EXPECT_EQ(Layout.CallsOf("SetCaretAt"), (std::vector<std::string>{"SetCaretAt 0:8"}));
  doc->Undo(true);
  EXPECT_EQ(Text(*doc), "Page {par}");
  doc->Redo();
  EXPECT_EQ(doc->Caret().Offset, 8);
}

TEST_F(TEditDispatcherTest, IndexRebuildingStopsAfterAFixedNumberOfRounds) {
  int32_t runs = 0;
  Bodies.Add(otBuildIndex, [&](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    ++runs;
    // The caller passes a single parameter, the options. The list of entries with their pages at
    // index 1 is added by the dispatcher, and holds one element for the one index entry in the
    // text.
    EXPECT_EQ(params.Ref<std::vector<TIndexEntryPage>>(1).size(), 1u);
    InsertContent(doc, {1, 0, 0, 0}, TParBuilder().Content("entry "), 0);
    // Every new index pushes the entry onto another page.
    ++Layout.DefaultPage;
  });
  auto doc = Doc("{<x}Word{>x}\nIndex\n");
  // The builder creates the field by its name in the text, and its type is set afterwards. The
  // field index has to be marked dirty so that it reads the fields again and finds the entry.
  Builder.Field("x").Type = FieldTypeCode::IndexEntry;
  doc->FieldIndex().MarkDirty();
  doc->Caret() = {1, 0, 0, 0};
  uint8_t options = 0;
  doc->PerformOperation(otBuildIndex, {&options});
  EXPECT_EQ(runs, MaxIndexRounds);
  ASSERT_EQ(doc->UndoList().Count(), MaxIndexRounds);
  for (int32_t i = 1; i < MaxIndexRounds; ++i) EXPECT_TRUE(doc->UndoList().Operation(i).GroupedWithPrevious) << i;
  EXPECT_EQ(doc->UndoList().Operation(MaxIndexRounds - 1).Kind, okIndex);
  doc->Undo(true);
  // The rounds after the first are grouped with the one before, so a single Undo goes back past
  // all of them and leaves no operation to undo.
  EXPECT_EQ(doc->UndoIndex(), -1);
}

TEST_F(TEditDispatcherTest, IndexRebuildingEndsWhenThePagesStayTheSame) {
  int32_t runs = 0;
  Bodies.Add(otBuildIndex, [&](TDoc& doc, const TOperationParams&, TBodyResult&) {
    ++runs;
    InsertContent(doc, {1, 0, 0, 0}, TParBuilder().Content("entry "), 0);
    // The first run moves the entry to another page, which calls for a second run. That one leaves
    // the page alone, so the loop ends after two rounds.
    if (runs == 1) ++Layout.DefaultPage;
  });
  auto doc = Doc("{<x}Word{>x}\nIndex\n");
  Builder.Field("x").Type = FieldTypeCode::IndexEntry;
  doc->FieldIndex().MarkDirty();
  uint8_t options = 0;
  doc->PerformOperation(otBuildIndex, {&options});
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(doc->UndoList().Count(), 2);
}

TEST_F(TEditDispatcherTest, AFollowUpThatRecordsNothingDoesNotNameTheNextAction) {
  Bodies.Add(otTypeText, TypeBody);
  Bodies.Add(otSplitCells, [](TDoc& doc, const TOperationParams&, TBodyResult&) {
    InsertContent(doc, {0, 0, 0, 0}, TParBuilder().Content("x"), 0);
  });
  // Splitting cells is followed by this action, which changes nothing here. The kind and the
  // grouping prepared for it must be dropped, or the text typed next would be recorded under the
  // wrong name and undone together with the split.
  Bodies.Add(otDistributeRowsEvenly, [](TDoc&, const TOperationParams&, TBodyResult&) {});
  auto doc = Doc("Text\n");
  doc->PerformOperation(otSplitCells, {});
  EXPECT_EQ(doc->UndoList().Count(), 1);
  EXPECT_TRUE(doc->HasState(EditState::LastOperationCommitted));
  Type(*doc, "y");
  EXPECT_EQ(doc->UndoList().Operation(1).Kind, okTextInput);
  EXPECT_FALSE(doc->UndoList().Operation(1).GroupedWithPrevious);
}

TEST_F(TEditDispatcherTest, SortingOffersToSelectDuplicates) {
  Bodies.Add(otSortParagraphs, [](TDoc& doc, const TOperationParams& params, TBodyResult& result) {
    class TCollator final : public ITextCollator {
    public:
      int32_t Compare(std::u16string_view a, std::u16string_view b, bool) const override { return a.compare(b); }
    } collator;
    auto sort = std::make_unique<TSortParsOperation>(doc, params.Ref<int32_t>(0), params.Ref<int32_t>(1), 0, collator);
    sort->Execute();
    // The exchanges must be read before the operation is moved into the document, because the
    // pointer is null afterwards. An empty list means the paragraphs were already in order.
    result.Done = !sort->Exchanges().empty();
    doc.AddSubOperation(std::move(sort));
  });
  auto doc = Doc("pear\napple\npear\nfig\n");
  int32_t first = 0;
  int32_t last = 3;
  uint8_t options = 0;
  doc->PerformOperation(otSortParagraphs, {&first, &last, &options});
  EXPECT_EQ(Services.Calls.back(), "ConfirmOptional 43");
  ASSERT_EQ(doc->Selection().Count(), 1);
  // Sorted, the lines are apple, fig, pear, pear. Just the repeated one in paragraph 3 is
  // selected, not the first of the pair, and its end of 5 takes in the paragraph mark behind the
  // four letters.
  EXPECT_TRUE(SameRange(doc->Selection().GetRange(0), TDocRange{{3, 0, 0, 0}, {3, 5, 0, 0}}));
  EXPECT_EQ(doc->Caret().Par, 3);
}

TEST_F(TEditDispatcherTest, MessagesAfterActionsThatFoundNothing) {
  Bodies.Add(otShrinkPageCount, [](TDoc&, const TOperationParams&, TBodyResult& result) { result.Done = false; });
  Bodies.Add(otBuildTableOfContents, [](TDoc&, const TOperationParams&, TBodyResult& result) { result.Count = 0; });
  auto doc = Doc("Text\n");
  doc->PerformOperation(otShrinkPageCount, {});
  EXPECT_EQ(Services.Calls.back(), std::string("ShowInformation ") + ShrinkPageCountFailedText);
  // The view is repainted even though the attempt recorded no operation.
  EXPECT_EQ(Layout.CountOf("RepaintAll"), 1);
  int32_t options = 0;
  doc->PerformOperation(otBuildTableOfContents, {&options});
  EXPECT_EQ(Services.Calls.back(), std::string("ShowInformation ") + NoHeadingsForTocText);
}

TEST_F(TEditDispatcherTest, ActionsThatKeepTheViewDoNotScrollTheCaret) {
  Bodies.Add(otChangePageSettings, [](TDoc& doc, const TOperationParams&, TBodyResult&) {
    InsertContent(doc, {0, 0, 0, 0}, TParBuilder().Content("x"), 0);
  });
  auto doc = Doc("Text\n");
  doc->PerformOperation(otChangePageSettings, {});
  EXPECT_EQ(Layout.CountOf("ScrollToCaret"), 0);
  // The caret is still set after the change, but with the suffix that ordinary typing does not
  // show, so the view stays where it is.
  EXPECT_EQ(Layout.CallsOf("SetCaretPos").back(), "SetCaretPos 0:0 0 noscroll");
}

// A body that leaves caret and selection alone keeps them where the user put them since the last
// action, not where that action left them; nor does a selection an empty run recorded linger.
TEST_F(TEditDispatcherTest, ABodyThatLeavesTheCaretAloneKeepsItWhereTheUserPutIt) {
  Bodies.Add(otTypeText, TypeBody);
  Bodies.Add(otChangeDocumentProperties, [](TDoc& doc, const TOperationParams&, TBodyResult&) {
    // Length counts the paragraph mark, so Length() - 1 is the place in front of it: "Hello!" has
    // length 7 and the "x" goes to offset 6, behind the caret at 2.
    InsertContent(doc, {0, doc.Par(0).Length() - 1, 0, 0}, TParBuilder().Content("x"), 0);
  });
  bool record = false;
  Bodies.Add(otSameAsPrevious, [&record](TDoc& doc, const TOperationParams&, TBodyResult&) {
    // The selection is put into the post actions in both runs. In the first run nothing is
    // recorded and it must vanish; in the second, with record set, it must be applied.
    doc.CurrentPostActions().Selection->SetRange(0, 0, 0, 3);
    if (record) InsertContent(doc, {0, doc.Par(0).Length() - 1, 0, 0}, TParBuilder().Content("y"), 0);
  });
  auto doc = Doc("Hello\n");
  doc->Caret() = {0, 5, 0, 0};
  Type(*doc, "!");
  ASSERT_EQ(doc->Caret().Offset, 6);
  doc->Caret() = {0, 2, 0, 0};  // a click
  // The anchor moves along with the caret, since leaving it behind would turn the click into a
  // selection.
  doc->Anchor() = doc->Caret();
  doc->PerformOperation(otChangeDocumentProperties, {});
  EXPECT_EQ(Text(*doc), "Hello!x{par}");
  EXPECT_EQ(doc->Caret().Offset, 2);
  EXPECT_EQ(Layout.CallsOf("SetCaretPos").back(), "SetCaretPos 0:2 0");

  // A run that records nothing applies nothing; what it put in the post actions goes with it.
  doc->PerformOperation(otSameAsPrevious, {});
  ASSERT_EQ(doc->UndoList().Count(), 2);
  doc->PerformOperation(otChangeDocumentProperties, {});
  EXPECT_TRUE(doc->Selection().IsSingleEmpty());
  EXPECT_EQ(doc->Caret().Offset, 2);
  record = true;
  doc->PerformOperation(otSameAsPrevious, {});
  EXPECT_TRUE(SameRange(doc->Selection().GetRange(0), TDocRange{{0, 0, 0, 0}, {0, 3, 0, 0}}));
}

// --- Marking layout dirty ---

TEST_F(TEditDispatcherTest, LayoutRestartsAtTheFirstParagraphOfAKeepWithNextChain) {
  auto doc = Doc("A\nB\nC\n");
  doc->Par(0).Format()[ParValue::KeepWithNext] = 1;
  doc->Par(1).Format()[ParValue::KeepWithNext] = 1;
  Layout.ParPages = {{0, 3}, {1, 4}, {2, 4}};
  doc->MarkLayoutDirty(2);
  // C is on page 4, but B and A are kept with what follows, so the search goes back to A on page
  // 3. Layout then restarts one page earlier, at 2.
  EXPECT_EQ(doc->PostActions().ReLayoutStart, 2);
  // A later, higher page does not move it.
  Layout.ParPages[2] = 9;
  // With the chain broken and C on page 9 this call alone would ask for a later start. The start
  // already noted is lower and wins, since it may move only towards the beginning.
  doc->Par(1).Format()[ParValue::KeepWithNext] = 0;
  doc->MarkLayoutDirty(2);
  EXPECT_EQ(doc->PostActions().ReLayoutStart, 2);
}

TEST_F(TEditDispatcherTest, LayoutRestartsFromTheRowBeforeInATable) {
  auto doc = Doc("Before\nA{cell}{row 0}B{cell}{row 0}After\n");
  // Paragraphs 1 and 2 are the first row's cell and row end, 3 and 4 the second row's; 0 and 5
  // stand outside the table.
  for (int32_t p = 1; p <= 4; ++p) doc->Par(p).Format()[ParValue::Table] = 1;
  Layout.ParPages = {{0, 1}, {1, 1}, {2, 2}, {3, 5}, {4, 5}};
  doc->MarkLayoutDirty(3);
  EXPECT_EQ(doc->PostActions().ReLayoutStart, 1);  // the row before ends on page 2
  // Without the reset the start noted above would remain, and the next check would pass whatever
  // the second call did.
  doc->PostActions().Reset();
  // The first row has no row before it: its last paragraph's page.
  doc->MarkLayoutDirty(1);
  // Paragraph 1 is on page 1, but its row ends with paragraph 2 on page 2, and one page before
  // that is 1.
  EXPECT_EQ(doc->PostActions().ReLayoutStart, 1);
}

TEST_F(TEditDispatcherTest, LayoutRestartsBeforePagesThatCarryNotesOver) {
  auto doc = Doc("A\nB\n");
  Layout.ParPages = {{1, 5}};
  Layout.NotesCarriedOver = {2, 3};
  doc->MarkLayoutDirty(1);
  // Page 5 alone would give a start of 4. Page 3 carries notes over to 4, and page 2 to 3, so the
  // start moves back to 2.
  EXPECT_EQ(doc->PostActions().ReLayoutStart, 2);
  EXPECT_TRUE(IsEmptyRange(doc->PostActions().RepaintRange));
}

TEST_F(TEditDispatcherTest, MarkingLayoutChangesNothingWhileSuspendedOrUnplaced) {
  auto doc = Doc("A\nB\n");
  doc->MarkLayoutDirty(1);
  EXPECT_EQ(doc->PostActions().ReLayoutStart, UndefValue);
  // The paragraph now has a page, so the suspended state is the one thing left that can stop the
  // marking.
  Layout.ParPages = {{1, 5}};
  doc->SetState(EditState::LayoutMarkingSuspended, true);
  doc->MarkLayoutDirty(1);
  EXPECT_EQ(doc->PostActions().ReLayoutStart, UndefValue);
}

TEST_F(TEditDispatcherTest, HeaderAreasRestartFromTheFirstPageThatShowsThem) {
  TDocBuilder builder;
  auto doc = BuildRecordingDoc(builder, {"Body\n", {}, {}, "{<h}Header\n{>h}"});
  TField& area = builder.Field("h");
  area.Class = FieldClass::HeaderFooter;
  doc->FieldIndex().MarkDirty();
  Layout.AreaPages[&area] = 3;
  auto op = std::make_unique<TOperation>(*doc, 0);
  // The operation is passed as a bare pointer, so op keeps ownership and has to live beyond
  // EndOperation.
  doc->BeginOperation(op.get());
  doc->MarkLayoutDirty(doc->StoryFirstPar(Story::HeadersFooters));
  doc->EndOperation();
  // The area is first shown on page 3, and the restart lies one page before it.
  EXPECT_EQ(doc->PostActions().ReLayoutStart, 2);
  EXPECT_TRUE(doc->HasState(EditState::HeaderFooterChanged));
  EXPECT_TRUE(doc->HasState(EditState::FieldUpdateDue));
}

// --- The update after a change ---

TEST_F(TEditDispatcherTest, TheUpdateLaysOutFromTheRestartPageToFivePagesPastTheView) {
  auto doc = Doc("A\nB\n");
  Layout.LastVisible = 4;
  doc->PostActions().ReLayoutStart = 2;
  doc->PostActions().Caret = {1, 1, 0, 0};
  doc->ApplyPostActions();
  // Layout runs from the noted restart page 2 to page 9, which is the last visible page 4 plus
  // five. The start is cleared afterwards, so another update does not lay out the same pages
  // again.
  EXPECT_EQ(Layout.CallsOf("Paginate"), (std::vector<std::string>{"Paginate 2 9"}));
  EXPECT_EQ(doc->Caret().Par, 1);
  EXPECT_EQ(doc->Caret().Offset, 1);
  EXPECT_EQ(doc->PostActions().ReLayoutStart, UndefValue);
  EXPECT_EQ(Layout.CountOf("RepaintAll"), 1);
  EXPECT_FALSE(doc->HasState(EditState::UpdatingAfterChange));
}

TEST_F(TEditDispatcherTest, TheUpdateRepaintsOnlyTheRecordedRangeWhenNothingElseMoved) {
  auto doc = Doc("Hello\n");
  doc->PostActions().RepaintRange = {{0, 0, 0, 0}, {0, 5, 0, 0}};
  doc->ApplyPostActions();
  // Asking for "Repaint" also finds RepaintAll, so the single entry proves that the whole view was
  // not painted as well.
  EXPECT_EQ(Layout.CallsOf("Repaint"), (std::vector<std::string>{"RepaintRange 0:0 0:5"}));
  // A scrolled view repaints everything.
  Layout.ScrollStep = 40;
  doc->PostActions().RepaintRange = {{0, 0, 0, 0}, {0, 5, 0, 0}};
  doc->ApplyPostActions();
  EXPECT_EQ(Layout.CallsOf("Repaint").back(), "RepaintAll");
}

// The window defers a paint that comes in the middle of an edit and says so; the rulers then read
// the document again once the body has ended, even when the body changed nothing.
TEST_F(TEditDispatcherTest, APaintDeferredDuringTheBodyRefreshesTheRulersOnce) {
  Bodies.Add(otJoinParagraphs, [](TDoc& doc, const TOperationParams&, TBodyResult&) {
    // The body plays the window's part: it asks for the rulers only if the dispatcher has deferred
    // painting while the body runs. The request is cleared afterwards, so the second action has to
    // ask anew.
    if (doc.HasState(EditState::PaintingDeferred)) doc.SetState(EditState::RulerPaintRequested, true);
  });
  auto doc = Doc("Text\n");
  doc->PerformOperation(otJoinParagraphs, {});
  EXPECT_EQ(Layout.CountOf("RefreshRulers"), 1);
  EXPECT_FALSE(doc->HasState(EditState::RulerPaintRequested));
  doc->PerformOperation(otJoinParagraphs, {});
  EXPECT_EQ(Layout.CountOf("RefreshRulers"), 2);
}

TEST_F(TEditDispatcherTest, AnInvisibleSelectionBringsTheCaretToItsStart) {
  auto doc = Doc("Hello world\n");
  Layout.RangesVisible = false;
  doc->PostActions().Caret = {0, 11, 0, 0};
  doc->PostActions().Selection->SetRange(0, 6, 0, 11);
  doc->ApplyPostActions();
  // The posted caret stood at the end, 11, but the range is out of sight, so the caret goes to the
  // start and is scrolled to. The selection itself keeps its full extent.
  EXPECT_EQ(doc->Caret().Offset, 6);
  EXPECT_EQ(Layout.CallsOf("ScrollToCaret"), (std::vector<std::string>{"ScrollToCaret 0"}));
  EXPECT_TRUE(SameRange(doc->Selection().GetRange(0), TDocRange{{0, 6, 0, 0}, {0, 11, 0, 0}}));

  Layout.RangesVisible = true;
  doc->PostActions().Caret = {0, 11, 0, 0};
  doc->PostActions().Selection->SetRange(0, 6, 0, 11);
  doc->ApplyPostActions();
  EXPECT_EQ(doc->Caret().Offset, 11);
  EXPECT_EQ(Layout.CountOf("ScrollToCaret"), 1);
}

TEST_F(TEditDispatcherTest, AScrollTargetTakesThePlaceOfTheCaret) {
  auto doc = Doc("Hello\n");
  doc->PostActions().ScrollX = 100;
  doc->PostActions().ScrollY = 200;
  doc->PostActions().ScrollPos = {0, 3, 0, 0};
  doc->ApplyPostActions();
  // Asking for "Scroll" would also find ScrollToCaret, so this shows the target was the one
  // scroll. The caret is then set without scrolling, which would otherwise move the view off the
  // target.
  EXPECT_EQ(Layout.CallsOf("Scroll"), (std::vector<std::string>{"ScrollToTarget 0:3 100 200"}));
  EXPECT_EQ(Layout.CallsOf("SetCaretPos").back(), "SetCaretPos 0:0 0 noscroll");
}

TEST_F(TEditDispatcherTest, ACaretInTheHeaderStoryIsNotTakenWhileTheBodyIsEdited) {
  TDocBuilder builder;
  auto doc = BuildRecordingDoc(builder, {"Body\n", {}, {}, "Header\n"});
  // Offset 9 lies past the end of "Body" on purpose: as the posted caret is refused, the update
  // falls back on this one and has to bring it into the paragraph.
  doc->Caret() = {0, 9, 0, 0};
  doc->PostActions().Caret = {1, 2, 0, 0};
  doc->PostActions().Selection->SetRange(1, 0, 1, 2);
  doc->ApplyPostActions();
  EXPECT_EQ(doc->Caret().Par, 0);
  EXPECT_EQ(doc->Caret().Offset, 4);  // kept before the paragraph's end
  EXPECT_TRUE(doc->Selection().IsSingleEmpty());
  // A caret that itself stands in the header story goes to the first line of text on its page.
  doc->Caret() = {1, 3, 0, 0};
  doc->PostActions().Caret = {1, 2, 0, 0};
  doc->ApplyPostActions();
  EXPECT_EQ(Layout.CallsOf("FirstTextLineStart"), (std::vector<std::string>{"FirstTextLineStart 0"}));
  EXPECT_EQ(doc->Caret().Par, 0);
}

TEST_F(TEditDispatcherTest, TheListsAreRenumberedWhenAChangeAskedForIt) {
  auto doc = Doc("Text\n");
  doc->SetState(EditState::ListsDirty, true);
  doc->ApplyPostActions();
  EXPECT_FALSE(doc->HasState(EditState::ListsDirty));
}

TEST_F(TEditDispatcherTest, WithoutLayoutTheUpdateIsNotAvailable) {
  auto doc = Doc("Text\n");
  // The layout is installed for the whole program. EXPECT_THROW goes on after a failure, so the
  // line that puts it back is reached either way.
  SetLayoutUpdate(nullptr);
  EXPECT_THROW(doc->ApplyPostActions(), TNotAvailable);
  SetLayoutUpdate(&Layout);
}

// --- The mouse queries ---

class TDispatcherDocWindow final : public IDocWindow {
public:
  // The window deletes itself here, so an owner holding it in a unique_ptr must release the
  // pointer before the call, or it would be deleted twice.
  void DetachAndClose() override { delete this; }
};

class TDispatcherWindows final : public IDocWindowFactory {
public:
  std::unique_ptr<IDocWindow> CreateDocWindow(TDoc&) override { return std::make_unique<TDispatcherDocWindow>(); }
};

TEST_F(TEditDispatcherTest, MouseQueriesTestTheirMasksOfTheWindowsState) {
  TDispatcherWindows windows;
  // This points to a local, so it must be cleared before the test returns. The inner block makes
  // the document end while the factory is still installed.
  DocServices().Windows = &windows;
  {
    TDoc doc(false);
    // Selecting and dragging a margin count as both operation and capture; dragging text and
    // zooming count as an operation without capture. The last case is a bit that neither mask
    // contains.
    const struct {
      uint32_t State;
      bool Operation;
      bool Capture;
    } cases[] = {{0, false, false},
                 {MouseState::Selecting, true, true},
                 {MouseState::DraggingText, true, false},
                 {MouseState::ZoomDragging, true, false},
                 {MouseState::DraggingMargin, true, true},
                 {0x00000001, false, false}};
    for (const auto& c : cases) {
      Layout.Mouse = c.State;
      EXPECT_EQ(doc.IsMouseOperationActive(), c.Operation) << c.State;
      EXPECT_EQ(doc.IsMouseCaptureActive(), c.Capture) << c.State;
    }
    Layout.Mouse = 0;
    Layout.Dragging = true;
    EXPECT_TRUE(doc.IsMouseOperationActive());
  }
  DocServices().Windows = nullptr;
  auto hidden = Builder.Build("Text\n");
  // Dragging is still true in the fake layout at this point, so the answer comes from the document
  // being hidden and not from an idle mouse.
  EXPECT_FALSE(hidden->IsMouseOperationActive());
}

}  // namespace
}  // namespace tessarin::test
