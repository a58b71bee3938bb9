#include "ui/dialogs/language/AddWordCaseDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

namespace tessarin::test {
namespace {

TEST(AddWordCaseDialogTest, TheFormsOfferedAndTheChoicePreset) {
  const struct {
    const char* word;
    int32_t language;
    bool ask;
    const char* capitalised;
    int32_t preset;
  } cases[] = {
      {"NASA", 1033, true, "Nasa", 2},          // no small letter: always in capitals
      {"Paris", 1033, true, "Paris", 1},        // a name
      {"o'brien", 1033, false, "", 1},          // no capital: added as it is
      {"O'BRIEN", 1033, true, "O'Brien", 2},    // English capitalises after the apostrophe
      {"O'BRIEN", 1031, true, "O'brien", 2},    // German does not
      {"L'ETAT", 1036, true, "L'Etat", 2},      // nor French, which elides
      {"Jean-Paul", 1036, true, "Jean-Paul", 1},
      {"iPod", 1033, false, "", 1},             // mixed case: added as it is
      {"A", 1033, false, "", 1},                // one character
  };
  for (const auto& c : cases) {
    const TWordCaseChoice choice = WordCaseChoice(c.word, c.language);
    EXPECT_EQ(choice.Ask, c.ask) << c.word;
    if (!c.ask) continue;
    EXPECT_EQ(choice.Capitalised, c.capitalised) << c.word << " in " << c.language;
    EXPECT_EQ(choice.Preset, c.preset) << c.word;
    EXPECT_EQ(choice.Lower.size(), std::string(c.word).size()) << c.word;
  }
}

TEST(AddWordCaseDialogTest, AClickOnAnExampleChoosesItsButton) {
  const TWordCaseChoice choice = WordCaseChoice("NASA", 1033);
  TAdjustWordCaseFrm form(choice, 1033);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Add Word To Dictionary"));
  EXPECT_TRUE(form.RadBtn[2]->isChecked());
  EXPECT_EQ(form.Example[0]->text(), QStringLiteral("nasa\nNasa\nNASA"));
  form.show();
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(form.Example[1], &press);
  EXPECT_TRUE(form.RadBtn[1]->isChecked());
  EXPECT_EQ(form.Chosen(), 1);
}

}  // namespace
}  // namespace tessarin::test
