/*
 * Checks the page number and font scaling dialogs and the editing command behind the former. The
 * forms are driven through their controls without being shown, so the links between buttons and
 * number field run as they would for a user. The command is tested on a document of two sections,
 * with a function standing in for the dialog: it receives the current record, may alter it, and
 * returns false for Cancel.
 */
#include "ui/dialogs/numbering/NumberingDialogs.h"

#include <gtest/gtest.h>

#include "document/editing/EditTestHelpers.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "ui/dialogs/objectformat/ObjectFormatting.h"

namespace tessarin::test {
namespace {

TEST(NumberingDialogsTest, FormatSamples) {
  EXPECT_EQ(NumberKindSample(0), QStringLiteral("1, 2, 3, 4, 5, 6, 7, ..."));
  EXPECT_EQ(NumberKindSample(2), QStringLiteral("A, B, C, D, E, F, G, ..."));
  EXPECT_EQ(NumberKindSample(3), QStringLiteral("i, ii, iii, iv, v, vi, vii, ..."));
}

TEST(NumberingDialogsTest, ContinuingSectionAndTypingAStart) {
  // A start of -1 means that the numbering continues from the section before; the number field is
  // then empty.
  TPgnFmtForm form(0, -1);
  EXPECT_TRUE(form.ContRadBtn->isChecked());
  EXPECT_TRUE(form.InitNumUpDnEdt->text().isEmpty());
  // Typing a number is enough to switch to restarting. Going back to continuing empties the field,
  // so a later restart begins at 1 and not at the old 5.
  form.InitNumUpDnEdt->setText(QStringLiteral("5"));
  EXPECT_TRUE(form.RestartRadBtn->isChecked());
  EXPECT_EQ(form.Start(), 5);
  form.ContRadBtn->click();
  EXPECT_EQ(form.Start(), -1);
  EXPECT_TRUE(form.InitNumUpDnEdt->text().isEmpty());
  form.RestartRadBtn->click();
  EXPECT_EQ(form.Start(), 1);
  EXPECT_EQ(form.InitNumUpDnEdt->Value(), 1);
}

TEST(NumberingDialogsTest, ScalingByHundredPercentIsNothingToDo) {
  TScaleFontForm form(100);
  EXPECT_EQ(form.PercentageUpDnEdt->Value(), 100);
  // A percentage of zero is refused, even when typed with its sign.
  form.PercentageUpDnEdt->setText(QStringLiteral("0%"));
  EXPECT_FALSE(form.PercentageUpDnEdt->IsValid());
}

class TPageNumberFormatTest : public TEditFixture {
protected:
  // The page fields that the change brings up to date are not what this test is about.
  TPageNumberFormatTest() {
    RegisterObjectFormatBodies();
    RegisterOperationBody(otUpdateFields, [](TDoc&, const TOperationParams&, TBodyResult&) {});
  }
  ~TPageNumberFormatTest() override { RegisterOperationBody(otUpdateFields, nullptr); }
};

TEST_F(TPageNumberFormatTest, AnUnchangedRecordChangesNothingAndAChangeIsUndone) {
  auto doc = Doc("One{sect A}Two\n");
  doc->Caret() = TDocPos{1, 1, 0, 0};
  const TPageNumberFormatRecord before = PageNumberFormatAtSelection(*doc);
  // Confirming without altering the record still returns true, but must not leave an undo step.
  EXPECT_TRUE(FormatPageNumbersAtSelection(*doc, [](TPageNumberFormatRecord&) { return true; }));
  EXPECT_FALSE(doc->CanUndo());
  EXPECT_FALSE(FormatPageNumbersAtSelection(*doc, [](TPageNumberFormatRecord& r) {
    r.Kind = 4;
    return false;
  })) << "Cancel";
  EXPECT_TRUE(FormatPageNumbersAtSelection(*doc, [](TPageNumberFormatRecord& r) {
    r.Kind = 3;
    r.Start = 7;
    return true;
  }));
  EXPECT_EQ(PageNumberFormatAtSelection(*doc), (TPageNumberFormatRecord{3, 7}));
  // The first paragraph lies in the section before the break, which the change must not touch.
  doc->Caret() = TDocPos{0, 1, 0, 0};
  EXPECT_EQ(PageNumberFormatAtSelection(*doc), before) << "the other section keeps its numbering";
  // The numbering is read at the caret, so it returns to the changed section before the undo is
  // checked.
  doc->Caret() = TDocPos{1, 1, 0, 0};
  ASSERT_TRUE(doc->CanUndo());
  doc->Undo(false);
  EXPECT_EQ(PageNumberFormatAtSelection(*doc), before);
}

}  // namespace
}  // namespace tessarin::test
