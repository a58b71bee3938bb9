/*
 * Checks the index dialog on three levels: the INDEX instruction built from a set of choices and
 * read back, the form controls that enable one another, and the preview made from an instruction.
 * Form tests hand an instruction to TIndexForm, change its controls and look at their state or at
 * the instruction that comes out. Preview tests need a document window environment around them and
 * compare painted pictures pixel by pixel. The form reaches its active document through the global
 * IndexDialogServices(), and the language test shares the global language manager, so both are put
 * back afterwards.
 */
#include "ui/dialogs/fields/IndexDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <memory>

#include "controls/TDlgButtons.h"
#include "document/editing/EditTestHelpers.h"
#include "document/model/TDoc.h"
#include "document/model/TSection.h"
#include "foundation/TLangManager.h"
#include "foundation/Utf8.h"
#include "support/OptionsFixture.h"
#include "ui/dialogs/language/LanguagePicker.h"
#include "ui/docwindow/DocWindowTestFixture.h"

namespace tessarin::test {
namespace {

TEST(IndexDialogTest, InstructionSwitchesFollowTheChoices) {
  // The choices run in this order: run-in, right alignment, leader, columns, language, headings.
  // The leader is written one higher than it is held, so 1 gives \y2 and 3 gives \y4. A column
  // count of 0 writes no \c.
  const struct {
    const char* name;
    TIndexChoice choice;
    bool columnsAllowed;
    const char* expected;
  } cases[] = {
      {"indented, dots, auto columns", {false, true, 1, 0, 1033, false}, true, "INDEX \\e \"\t\" \\y2 \\z \"1033\""},
      {"run-in ignores alignment and leader", {true, true, 3, 0, 1033, false}, true, "INDEX \\r \\z \"1033\""},
      {"two columns and headings", {false, false, 0, 2, 1036, true}, true, "INDEX \\c \"2\" \\h \"A\" \\z \"1036\""},
      {"columns in a table are not written", {false, true, 3, 3, 1031, false}, false,
       "INDEX \\e \"\t\" \\y4 \\z \"1031\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WideToUtf8(BuildIndexInstruction(c.choice, c.columnsAllowed)), c.expected) << c.name;
}

TEST(IndexDialogTest, InstructionsReadBackIntoTheSameChoices) {
  const TIndexChoice choice{false, true, 2, 3, 1036, true};
  const std::u16string instruction = BuildIndexInstruction(choice, true);
  // The default language passed here is 1033 while the instruction says 1036. A reader that fell
  // back on the default would rebuild a different \z and fail the comparison below.
  const TIndexChoice read = ReadIndexChoice(instruction, 1033, true);
  EXPECT_EQ(BuildIndexInstruction(read, true), instruction);
  // The instruction holds \c "3", but with columns disallowed the count reads as 0, the same value
  // as automatic.
  EXPECT_EQ(ReadIndexChoice(instruction, 1033, false).Columns, 0);
}

class IndexFormTest : public TOptionsFixture {};

TEST_F(IndexFormTest, LayoutEnablesAlignmentAndLeader) {
  TIndexForm form(u"INDEX \\r \\z \"1033\"", true);
  EXPECT_TRUE(form.RunInBtn->isChecked());
  EXPECT_FALSE(form.AlignNumChkBx->isEnabled());
  EXPECT_FALSE(form.TabLeaderCmbBx->isEnabled());
  // No events are processed between the steps, so the enabling has to follow from the change
  // itself. The leader needs both conditions, indented layout and alignment, and goes grey again
  // as soon as one of them is dropped.
  form.IndentedBtn->setChecked(true);
  EXPECT_TRUE(form.AlignNumChkBx->isEnabled());
  form.AlignNumChkBx->setChecked(true);
  EXPECT_TRUE(form.TabLeaderCmbBx->isEnabled());
  form.AlignNumChkBx->setChecked(false);
  EXPECT_FALSE(form.TabLeaderCmbBx->isEnabled());
}

TEST_F(IndexFormTest, ColumnsReadAutoAndAreOffInTables) {
  TIndexForm form(u"INDEX \\c \"2\" \\z \"1033\"", true);
  EXPECT_EQ(form.ColUpDnEdt->value(), 2);
  EXPECT_TRUE(form.ColUpDnEdt->isEnabled());
  // The text is put into the spin box's inner edit as if typed, and interpretText turns it into a
  // value. Lower case "auto" is accepted, becomes 0 and is shown again as "Auto".
  form.ColUpDnEdt->findChild<QLineEdit*>()->setText(QStringLiteral("auto"));
  form.ColUpDnEdt->interpretText();
  EXPECT_EQ(form.ColUpDnEdt->value(), 0);
  EXPECT_EQ(form.ColUpDnEdt->text(), QStringLiteral("Auto"));

  TIndexForm inTable(u"INDEX \\c \"2\" \\z \"1033\"", false);
  EXPECT_FALSE(inTable.ColUpDnEdt->isEnabled());
  EXPECT_EQ(inTable.Instruction().find(u"\\c"), std::u16string::npos);
}

// OK with a column count still being typed says what the box takes and keeps the dialog open.
TEST_F(IndexFormTest, OkWithAnUnfinishedColumnCountKeepsTheDialogOpen) {
  TIndexForm form(u"INDEX", true);
  form.ColUpDnEdt->findChild<QLineEdit*>()->setText(QStringLiteral("au"));
  ASSERT_FALSE(form.ColUpDnEdt->hasAcceptableInput());
  QString said;
  // The message box runs its own event loop inside DlgButtonClick, so the timer has to be set
  // before the click. It fires within that loop, collects the label texts and closes the box;
  // without it the click would not return.
  QTimer::singleShot(0, [&said] {
    QWidget* box = QApplication::activeModalWidget();
    if (!box) return;
    for (const QLabel* label : box->findChildren<QLabel*>()) said += label->text();
    if (auto* dialog = qobject_cast<QDialog*>(box)) dialog->reject();
  });
  form.DlgButtonClick(form.DlgButtons().Button(DlgButtonKind::Ok));
  // A modal result of 0 means the dialog has not been closed. The second click, with "3" in the
  // box, must give another value.
  EXPECT_EQ(form.ModalResult(), 0);
  EXPECT_TRUE(said.contains(QStringLiteral("between Auto and 4"))) << said.toStdString();
  form.ColUpDnEdt->findChild<QLineEdit*>()->setText(QStringLiteral("3"));
  form.DlgButtonClick(form.DlgButtons().Button(DlgButtonKind::Ok));
  EXPECT_NE(form.ModalResult(), 0);
}

TEST_F(IndexFormTest, AnUnknownLanguageIsStillOffered) {
  // No language in the list has this number, so the form has to add it. Otherwise pressing OK
  // would change the language of an existing index without the user asking.
  TIndexForm form(u"INDEX \\z \"12345\"", true);
  EXPECT_EQ(form.LangCmbBx->currentData().toInt(), 12345);
  EXPECT_NE(form.Instruction().find(u"\\z \"12345\""), std::u16string::npos);
}

class IndexPreviewTest : public ::testing::Test {
protected:
  void SetUp() override { FEnvironment = std::make_unique<TDocWindowEnvironment>(); }
  void TearDown() override {
    // The services go first: a hook set by a test may refer to that test's local variables, which
    // are gone by now, and must not be called while the environment closes down.
    IndexDialogServices() = {};
    FEnvironment.reset();
  }

  // PlainText ends a paragraph with "|" and writes a tab as {9}, which is why the tests below look
  // for "A|" and "Carnivore{9}1".
  static std::vector<std::string> MainText(TDoc& doc) {
    std::vector<std::string> pars;
    for (int32_t p = 0; p < doc.ParCount(); ++p) pars.push_back(PlainText(doc, p));
    return pars;
  }
  // Counts the pixels darker than middle grey. The comparison adds 0 or 1 per pixel, so a blank
  // white picture gives 0.
  static int32_t InkPixels(const QImage& image) {
    int32_t count = 0;
    for (int32_t y = 0; y < image.height(); ++y)
      for (int32_t x = 0; x < image.width(); ++x) count += qGray(image.pixel(x, y)) < 128;
    return count;
  }

private:
  std::unique_ptr<TDocWindowEnvironment> FEnvironment;
};

TEST_F(IndexPreviewTest, TheSampleIsIndexedAndOnlyTheIndexRemains) {
  std::unique_ptr<TDoc> doc =
      MakeIndexPreviewDocument(u"INDEX \\c \"2\" \\h \"A\" \\e \"\t\" \\y2 \\z \"1033\"", nullptr, 300);
  ASSERT_TRUE(doc);
  const std::vector<std::string> pars = MainText(*doc);
  std::string all;
  for (const std::string& par : pars) all += par + "\n";
  EXPECT_EQ(all.find("Page "), std::string::npos) << "the sample text is gone:\n" << all;
  for (const char* expected : {"Amphibians", "Bears", "Birds", "Hawk", "Binary fission", "Darwin, Charles Robert",
                               "See Brown bear", "Carnivore"})
    EXPECT_NE(all.find(expected), std::string::npos) << expected << " in\n" << all;
  // Letter headings: one line for each of the four initial letters.
  for (const char* heading : {"A|", "B|", "C|", "D|"})
    EXPECT_NE(std::find(pars.begin(), pars.end(), heading), pars.end()) << heading;
  // Pages come in lists: the sample's entries recur on several pages.
  EXPECT_NE(all.find("Carnivore{9}1, 5, 11, 25"), std::string::npos) << all;

  // The index's own section has the two columns, equally wide and spaced.
  int32_t columnSections = 0;
  for (int32_t s = 0; s < doc->SectionCount(); ++s) {
    const TColumnSettings& columns = doc->Section(s).Format;
    // Sections around the index keep their own column count and are passed over. The total after
    // the loop must be exactly one.
    if (columns.ColumnCount != 2) continue;
    ++columnSections;
    EXPECT_EQ(columns.EqualWidth, 1);
    EXPECT_EQ(columns.Spacing, 144);
  }
  EXPECT_EQ(columnSections, 1);
}

TEST_F(IndexPreviewTest, EveryOptionChangesThePicture) {
  const std::u16string base = u"INDEX \\e \"\t\" \\y1 \\z \"1033\"";
  const QImage plain = PaintIndexPreview(base, nullptr, 300);
  ASSERT_FALSE(plain.isNull());
  EXPECT_EQ(plain.width(), 300);
  // Without this check two blank pictures could hide a painter that draws nothing.
  EXPECT_GT(InkPixels(plain), 500) << "the index is painted";
  const struct {
    const char* name;
    std::u16string instruction;
  } cases[] = {
      {"dotted leader", u"INDEX \\e \"\t\" \\y2 \\z \"1033\""},
      {"run-in", u"INDEX \\r \\z \"1033\""},
      {"headings", u"INDEX \\h \"A\" \\e \"\t\" \\y1 \\z \"1033\""},
      {"two columns", u"INDEX \\c \"2\" \\e \"\t\" \\y1 \\z \"1033\""},
  };
  for (const auto& c : cases) {
    const QImage other = PaintIndexPreview(c.instruction, nullptr, 300);
    // QImage compares contents here, so equal pictures mean that the changed option did not reach
    // the painter.
    EXPECT_NE(other, plain) << c.name;
  }
}

TEST_F(IndexPreviewTest, TheDialogRepaintsItsPreviewOnEachChange) {
  std::unique_ptr<TDoc> active = std::make_unique<TDoc>(true);
  active->CompleteSetup();
  // Set before the form is made, because the form already has a preview picture once its
  // constructor returns.
  IndexDialogServices().ActiveDoc = [&active] { return active.get(); };
  TIndexForm form(u"INDEX \\e \"\t\" \\y2 \\z \"1033\"", true);
  ASSERT_TRUE(form.PreviewImg->pixmap().toImage().width() > 0);
  const QImage before = form.PreviewImg->pixmap().toImage();
  form.RunInBtn->setChecked(true);
  const QImage runIn = form.PreviewImg->pixmap().toImage();
  EXPECT_NE(runIn, before);
  form.HChkBx->setChecked(true);
  EXPECT_NE(form.PreviewImg->pixmap().toImage(), runIn);
  // An unfinished column count leaves the last picture.
  const qint64 key = form.PreviewImg->pixmap().cacheKey();
  form.ColUpDnEdt->findChild<QLineEdit*>()->setText(QStringLiteral("au"));
  // The cache key changes when another pixmap is set, even one with the same picture. An equal key
  // therefore shows that nothing was repainted at all.
  form.ControlChange();
  EXPECT_EQ(form.PreviewImg->pixmap().cacheKey(), key);
}

TEST_F(IndexFormTest, RecentLanguagesAreSetApartFromTheList) {
  // Asked before GetLangManager, which makes the manager on first use. Only a manager this test
  // brought to life is freed at the end.
  const bool existed = LangManagerExists();
  TLangManager& languages = GetLangManager();
  const std::vector<int32_t> kept = languages.LangHistory();
  languages.ClearHistory();
  languages.AddToHistory(1036);
  languages.AddToHistory(1031);
  {
    TIndexForm form(u"INDEX \\z \"1036\"", true);
    const int32_t recent = int32_t(languages.LangHistory().size());
    ASSERT_EQ(recent, 2);
    const auto historyEnd = [&form](int32_t i) {
      return form.LangCmbBx->itemData(i, TLangItemDelegate::HistoryEndRole).toBool();
    };
    // The list starts with the two recent languages, rows 0 and 1. The mark belongs to row 1, the
    // last of them, and neither to row 0 nor to row 2, where the full list starts.
    EXPECT_TRUE(historyEnd(recent - 1));
    EXPECT_FALSE(historyEnd(0));
    EXPECT_FALSE(historyEnd(recent));
    EXPECT_NE(dynamic_cast<TLangItemDelegate*>(form.LangCmbBx->itemDelegate()), nullptr)
        << "the rows are drawn as in the other language boxes";
    // The language in the instruction wins over 1031, which was used more recently.
    EXPECT_EQ(form.LangCmbBx->currentData().toInt(), 1036);
  }
  // A user language the system did not tell is no language: one without it sorts in the next.
  languages.AddToHistory(0);
  {
    TIndexForm form(u"INDEX", true);
    EXPECT_EQ(form.LangCmbBx->currentData().toInt(), 1031);
    EXPECT_EQ(form.LangCmbBx->findData(0), -1);
  }
  languages.ClearHistory();
  // Adding puts a language in front, so the kept list is added from its end: for a, b first b and
  // then a, which gives a, b again.
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) languages.AddToHistory(*it);
  if (!existed) FreeLangManager();
}

}  // namespace
}  // namespace tessarin::test
