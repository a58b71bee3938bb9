// The Overused Words window over a document window: one window for the run, the Repetitions
// page's search and Always Ignore, and the settings it keeps.
#include "ui/dialogs/language/OverusedWordsForm.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "controls/TValidationEdit.h"
#include "foundation/OverusedWords.h"
#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"
#include "language/analysis/Repetitions.h"
#include "ui/docwindow/DocWindowTestFixture.h"

namespace tessarin::test {
namespace {

class OverusedWordsFormTest : public TDocWindowTest {
protected:
  void TearDown() override {
    FreeOverusedWordsForm();
    TDocWindowTest::TearDown();
  }
  TOverusedWordsHooks Hooks() {
    TOverusedWordsHooks hooks;
    hooks.ActiveDoc = [this]() -> TDoc* { return FDoc.get(); };
    hooks.Inform = [this](const std::u16string& text) { Messages.push_back(text); };
    return hooks;
  }
  std::vector<std::u16string> Messages;
};

TEST_F(OverusedWordsFormTest, OneWindowFindsThePairAndIgnoresItAlways) {
  Open("A cat or a cat.\\par");
  TOverusedWordsForm& form = ShowOverusedWords(Hooks(), nullptr);
  EXPECT_EQ(&ShowOverusedWords(Hooks(), nullptr), &form) << "a second call shows the same window";
  EXPECT_FALSE(form.IgnoreBtn->isEnabled());
  CaretAt(0, 0);
  form.NextBtn->click();
  ASSERT_EQ(FDoc->Selection().Count(), 2);
  EXPECT_TRUE(form.IgnoreBtn->isEnabled());
  form.IgnoreBtn->click();
  const std::vector<std::string>& ignored = OptionsHolder().GetOverusedWordsData(1033).IgnoredWords;
  EXPECT_NE(std::find(ignored.begin(), ignored.end(), "cat,cat"), ignored.end());
  EXPECT_LE(FDoc->Selection().Count(), 1);
  CaretAt(0, 0);
  form.NextBtn->click();
  EXPECT_EQ(Messages, std::vector<std::u16string>{u"No word repetitions."});
}

TEST_F(OverusedWordsFormTest, TheSwitchesAndDistanceAreKeptInTheOptions) {
  Open("One two three. Four five six seven.\\par");
  Options().OverusedWords.Flags = 0;
  TOverusedWordsForm& form = ShowOverusedWords(Hooks(), nullptr);
  EXPECT_FALSE(form.InflectBtn->isEnabled());
  form.InflectChkBx->click();
  EXPECT_EQ(Options().OverusedWords.Flags & OverusedFlag::Inflected, OverusedFlag::Inflected);
  EXPECT_TRUE(form.InflectBtn->isEnabled());
  form.MinDistUpDnEdt->setText("7");
  form.NextBtn->click();
  EXPECT_EQ(Options().OverusedWords.MinDistance, 7);
  form.SentSizeEdt->setText("4");
  CaretAt(0, 0);
  form.SentNextBtn->click();
  EXPECT_EQ(Options().OverusedWords.SentSize, 4);
  ASSERT_EQ(FDoc->Selection().Count(), 1);
  EXPECT_EQ(FDoc->Selection().GetRange(0).Start.Offset, 15);
}

}  // namespace
}  // namespace tessarin::test
