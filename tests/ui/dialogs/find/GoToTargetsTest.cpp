#include "ui/dialogs/find/GoToTargets.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "document/editing/EditTestHelpers.h"
#include "ui/dialogs/find/GoToForm.h"
#include "document/editing/TFieldIndex.h"

namespace tessarin::test {
namespace {

TEST(GoToTargetsTest, NumbersAreAbsoluteOrRelativeAndClamped) {
  const struct {
    const char16_t* Text;
    int32_t Current, Maximum;
    bool Valid;
    int32_t Index;
  } cases[] = {
      {u"+2", 2, 4, true, 3},  {u"-5", 2, 4, true, 0}, {u"", 2, 4, true, 3},   {u"3", 2, 4, true, 2},
      {u"+9", 2, 4, true, 3},  {u"5", 2, 4, false, 0}, {u"0", 2, 4, false, 0}, {u"x", 2, 4, false, 0},
      {u"-", 2, 4, false, 0},  {u"", 3, 4, false, 0},  {u"1", 0, 0, false, 0}, {u"", -1, 2, true, 0},
  };
  for (const auto& c : cases) {
    int32_t index = -7;
    const bool valid = GoToTargetIndex(c.Text, {c.Current, c.Maximum}, index);
    EXPECT_EQ(valid, c.Valid) << std::string(c.Text, c.Text + std::char_traits<char16_t>::length(c.Text));
    if (c.Valid) {
      EXPECT_EQ(index, c.Index);
    }
  }
}

class TGoToTest : public TEditFixture {};

TEST_F(TGoToTest, EmptyParagraphsAreNotCounted) {
  auto doc = Doc("One\n\nTwo\nThree\n");
  TDocPos place;
  ASSERT_TRUE(GoToPlace(*doc, TGoToKind::Paragraph, 1, place));
  EXPECT_EQ(place.Par, 2);
  doc->Caret() = TDocPos{2, 1, 0, 0};
  const TGoToState state = GoToStateOf(*doc, TGoToKind::Paragraph);
  EXPECT_EQ(state.Current, 1);
  EXPECT_EQ(state.Maximum, 3);
  EXPECT_FALSE(GoToPlace(*doc, TGoToKind::Footnote, 0, place));
  EXPECT_EQ(GoToStateOf(*doc, TGoToKind::Footnote).Maximum, 0);
}

TEST_F(TGoToTest, GoMovesTheCaretAndABadNumberSaysWhy) {
  auto doc = Doc("One\n\nTwo\nThree\n");
  TGoToForm form([&] { return doc.get(); });
  form.SelectTarget(TGoToKind::Paragraph);
  std::u16string told;
  form.TellHook = [&](const std::u16string& text) { told = text; };
  form.NumberEdit()->setText(QStringLiteral("+1"));
  form.GoClick();
  EXPECT_EQ(doc->Caret().Par, 2);
  form.NumberEdit()->setText(QStringLiteral("9"));
  form.GoClick();
  EXPECT_EQ(told, u"Please enter a number from 1 to 3.");
  EXPECT_EQ(doc->Caret().Par, 2);
}

TEST_F(TGoToTest, BookmarksAreChosenByName) {
  auto doc = Doc("One {<b}two{>b}\nThree {<a}four{>a}\n");
  Builder.Field("a").Class = FieldClass::Bookmark;
  Builder.Field("a").Instruction = u"alpha";
  Builder.Field("b").Class = FieldClass::Bookmark;
  Builder.Field("b").Instruction = u"beta";
  doc->FieldIndex().MarkDirty();
  TGoToForm form([&] { return doc.get(); });
  form.SelectTarget(TGoToKind::Bookmark);
  ASSERT_EQ(form.NameBox()->count(), 2);
  EXPECT_EQ(form.NameBox()->itemText(0), QStringLiteral("alpha"));
  EXPECT_TRUE(form.NumberEdit()->isHidden());
  form.NameBox()->setCurrentIndex(0);
  form.GoClick();
  EXPECT_EQ(doc->Caret().Par, 1);
  EXPECT_EQ(doc->Caret().Offset, 6);
}

}  // namespace
}  // namespace tessarin::test
