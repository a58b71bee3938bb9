// The Overused Words window over a document window: one window for the run, the Repetitions
// page's search and Always Ignore, and the settings it keeps.
#include "ui/dialogs/language/OverusedWordsForm.h"

#include <gtest/gtest.h>

#include "platform/IClipboard.h"
#include "tools/clipboard/ClipboardManager.h"

#include <algorithm>

#include <QApplication>
#include <QKeyEvent>

#include "controls/TValidationEdit.h"
#include "document/editing/WordFrequencies.h"
#include "document/layout/EngineServices.h"
#include "document/model/DocServices.h"
#include "language/analysis/WordListLanguage.h"
#include "foundation/OverusedWords.h"
#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"
#include "language/analysis/Repetitions.h"
#include "ui/docwindow/DocWindowTestFixture.h"

namespace tessarin::test {
namespace {

// Gives each test hooks that read the fixture's document and collect the window's messages in a
// list instead of showing them.
class OverusedWordsFormTest : public TDocWindowTest {
protected:
  void TearDown() override {
    // The window outlives a single call and its hooks capture this fixture, so it is freed before
    // the base class takes the document down.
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

// The search selects both words of the pair as two ranges, and that selection is what enables
// Always Ignore. Ignoring stores the pair for the document's language and drops the selection.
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
  // The pair is stored as one entry, its two words joined by a comma.
  EXPECT_NE(std::find(ignored.begin(), ignored.end(), "cat,cat"), ignored.end());
  EXPECT_LE(FDoc->Selection().Count(), 1);
  CaretAt(0, 0);
  form.NextBtn->click();
  // The one pair is now ignored, so the second search reports that nothing was found. Comparing
  // the whole list also shows that the first search sent no message.
  EXPECT_EQ(Messages, std::vector<std::u16string>{u"No word repetitions."});
}

TEST_F(OverusedWordsFormTest, TheSwitchesAndDistanceAreKeptInTheOptions) {
  Open("One two three. Four five six seven.\\par");
  // Starts with all switches off, so the click below is what turns the inflection switch and its
  // button on.
  Options().OverusedWords.Flags = 0;
  TOverusedWordsForm& form = ShowOverusedWords(Hooks(), nullptr);
  EXPECT_FALSE(form.InflectBtn->isEnabled());
  form.InflectChkBx->click();
  EXPECT_EQ(Options().OverusedWords.Flags & OverusedFlag::Inflected, OverusedFlag::Inflected);
  EXPECT_TRUE(form.InflectBtn->isEnabled());
  form.MinDistUpDnEdt->setText("7");
  form.NextBtn->click();
  // The distance typed into the field is checked after a search, which must have taken it over
  // into the options.
  EXPECT_EQ(Options().OverusedWords.MinDistance, 7);
  form.SentSizeEdt->setText("4");
  CaretAt(0, 0);
  form.SentNextBtn->click();
  EXPECT_EQ(Options().OverusedWords.SentSize, 4);
  ASSERT_EQ(FDoc->Selection().Count(), 1);
  // The first sentence has three words and is passed over; the second has four, which meets the
  // limit of 4. "One two three." takes 14 characters and a space follows, so the found sentence
  // starts at offset 15.
  EXPECT_EQ(FDoc->Selection().GetRange(0).Start.Offset, 15);
}

// Adds what the word count needs: a text service and a word list language, both installed through
// global pointers to members of this fixture, so they must be removed again before the fixture
// goes.
class FrequenciesPageTest : public OverusedWordsFormTest {
protected:
  void SetUp() override {
    OverusedWordsFormTest::SetUp();
    DocServices().Text = &Text;
    SetWordListLanguage(&Language);
    Options().OverusedWords.Flags = 0;
  }
  void TearDown() override {
    // A test may end without a document, hence the check. The counts kept for the document are
    // dropped while it still exists, since the base teardown comes last.
    if (FDoc) ForgetWordFrequencies(*FDoc);
    SetWordListLanguage(nullptr);
    DocServices().Text = nullptr;
    OverusedWordsFormTest::TearDown();
  }
  // Opens the window on the frequencies page. Each count announces itself through BeginProgress,
  // so Counts tells how many times the document was counted.
  TOverusedWordsForm& ShowPage() {
    TOverusedWordsHooks hooks = Hooks();
    hooks.BeginProgress = [this](int32_t, const std::u16string&) { ++Counts; };
    TOverusedWordsForm& form = ShowOverusedWords(std::move(hooks), nullptr);
    form.PgCtrl->setCurrentWidget(form.StatsTabSheet);
    return form;
  }
  // Finds the list row of an entry, or -1. Rows and frequency lines need not be in the same order,
  // so each list item carries the index of its line, and the lookup goes through that.
  static int Row(TOverusedWordsForm& form, const std::string& text) {
    const auto& lines = form.FrequencyLines();
    for (int i = 0; i < form.WordLstBx->count(); ++i)
      if (lines[size_t(form.WordLstBx->item(i)->data(Qt::UserRole + 1).toInt())].Text == text) return i;
    return -1;
  }
  TLayoutDocText Text;
  TProgramWordListLanguage Language;
  int Counts = 0;
};

TEST_F(FrequenciesPageTest, TheOccurrencesOfAnEntryAreWalkedAndSelectedAndSortingDoesNotCountAgain) {
  Open("A cat or a cat. Dogs bark.\\par");
  TOverusedWordsForm& form = ShowPage();
  ASSERT_EQ(Counts, 1);
  const int cat = Row(form, "cat");
  ASSERT_GE(cat, 0);
  // The entries are a, cat, or, dogs and bark: "A" and "a" share one.
  EXPECT_EQ(form.WordLstBx->count(), 5);
  form.WordLstBx->setCurrentRow(cat);
  CaretAt(0, 0);
  form.NextOccurBtn->click();
  // In "A cat or a cat" the word stands at offsets 2 to 5 and 11 to 14, so from the start of the
  // text the first step reaches 2.
  EXPECT_EQ(Selection(), "0:2-0:5");
  form.NextOccurBtn->click();
  EXPECT_EQ(Selection(), "0:11-0:14");
  form.NextOccurBtn->click();
  EXPECT_EQ(Selection(), "0:2-0:5") << "past the last occurrence the first comes again";
  form.PrevOccurBtn->click();
  // Going back from the first occurrence wraps round to the last one.
  EXPECT_EQ(Selection(), "0:11-0:14");
  form.SelAllBtn->click();
  EXPECT_EQ(FDoc->Selection().Count(), 2);
  EXPECT_EQ(Caret(), "0:2");

  // The first tool button switches to alphabetical order. The row of the entry may change, so the
  // test looks it up again instead of comparing it with the old number.
  form.FreqToolBtns[0]->click();
  EXPECT_TRUE(Options().OverusedWords.Flags & OverusedFlag::Alphabetical);
  EXPECT_EQ(Counts, 1) << "sorting only re-displays";
  EXPECT_EQ(form.WordLstBx->currentRow(), Row(form, "cat")) << "the selected entry stays selected";
  EXPECT_TRUE(form.AddToUnwantedBtn->isEnabled());
  EXPECT_FALSE(form.RmvFromUnwantedBtn->isEnabled());
  form.AddToUnwantedBtn->click();
  // This is a reference into the options, so the second search below sees the removal without
  // fetching the list again.
  const auto& unwanted = OptionsHolder().GetOverusedWordsData(1033).FrequencyExclusions;
  EXPECT_NE(std::find(unwanted.begin(), unwanted.end(), "cat"), unwanted.end());
  EXPECT_TRUE(form.RmvFromUnwantedBtn->isEnabled());
  form.RmvFromUnwantedBtn->click();
  EXPECT_EQ(std::find(unwanted.begin(), unwanted.end(), "cat"), unwanted.end());
}

// Only an entry the list cuts short gets a hint, showing it whole; the list goes to the clipboard
// through the program's clipboard, as Unicode and as 8-bit text.
TEST_F(FrequenciesPageTest, CutEntriesAloneGetAHintAndTheListGoesThroughTheProgramsClipboard) {
  Open("A cat or a cat. Dogs bark.\\par");
  TOverusedWordsForm& form = ShowPage();
  const int cat = Row(form, "cat");
  ASSERT_GE(cat, 0);
  EXPECT_TRUE(form.WordLstBx->item(cat)->toolTip().isEmpty()) << "no plain hint on every entry";
  // A copy, so that marking it unwanted further down leaves the form's own line alone.
  TFrequencyLine line = form.FrequencyLines()[size_t(form.WordLstBx->item(cat)->data(Qt::UserRole + 1).toInt())];
  const QFont font = form.WordLstBx->font();
  EXPECT_TRUE(FrequencyEntryHint(line, "cat", font, 400).isEmpty()) << "a whole entry";
  // A width of 20 is too narrow for the entry, so the hint appears with the word and its count in
  // bold, while 400 above leaves room for all of it.
  const QString cut = FrequencyEntryHint(line, "cat", font, 20);
  EXPECT_TRUE(cut.contains("cat") && cut.contains("<b>2</b>")) << cut.toStdString();
  EXPECT_FALSE(cut.contains("red"));
  line.Unwanted = true;
  EXPECT_TRUE(FrequencyEntryHint(line, "cat", font, 20).contains("red")) << "unwanted entries read red";

  // Keeps whatever was last put on the clipboard and offers nothing for reading, so the test never
  // touches the desktop's clipboard.
  struct TFakeClipboard final : IClipboard {
    std::vector<TClipboardItem> Items;
    std::vector<std::string> Formats() override { return {}; }
    bool HasFormat(const std::string&) override { return false; }
    std::vector<uint8_t> Data(const std::string&) override { return {}; }
    void SetData(const std::vector<TClipboardItem>& items) override { Items = items; }
  } fake;
  TClipboardManager manager(&fake);
  TClipboardManager* saved = ClipboardManager();
  // The program's clipboard manager is global. The saved one is put back before the local manager
  // and the fake leave scope, or later code would hold a dangling pointer.
  SetClipboardManager(&manager);
  form.SendFrequenciesToClipboard();
  SetClipboardManager(saved);
  ASSERT_EQ(fake.Items.size(), 2u);
  EXPECT_EQ(fake.Items[0].first, ClipboardMime::PlainText);
  const std::string unicode(fake.Items[0].second.begin(), fake.Items[0].second.end());
  // Each entry is written as the word, a tab and its count, with CR LF line ends.
  EXPECT_NE(unicode.find("cat\t2"), std::string::npos) << unicode;
  EXPECT_NE(unicode.find("\r\n"), std::string::npos);
  EXPECT_EQ(fake.Items[1].first, "text/plain;charset=windows-1252");
}

TEST_F(FrequenciesPageTest, EscCancelsTheCountAndResumeCountsAgain) {
  Open("One two one.\\par");
  Options().OverusedWords.Flags = 0;
  TOverusedWordsForm& form = ShowOverusedWords(Hooks(), nullptr);
  // The key arrives while the count lets events run.
  QApplication::postEvent(&form, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  // Showing the page starts the count, and the queued Esc is delivered during it.
  form.PgCtrl->setCurrentWidget(form.StatsTabSheet);
  EXPECT_TRUE(form.FrequenciesAborted());
  EXPECT_TRUE(form.AbortedPanel->isVisibleTo(&form));
  EXPECT_FALSE(form.NextOccurBtn->isEnabled());
  // An aborted count also locks the unwanted words button, which stays enabled for an empty
  // document that was counted to the end.
  EXPECT_FALSE(form.UnwantedBtn->isEnabled());
  form.ResumeBtn->click();
  EXPECT_FALSE(form.FrequenciesAborted());
  // Resume has counted the document to its end: "one" occurs twice and "two" once, so there are
  // two entries.
  EXPECT_EQ(form.WordLstBx->count(), 2);
  EXPECT_TRUE(form.NextOccurBtn->isEnabled());
}

// With no entries, each button that acts on a selected entry is off, but the list of unwanted
// words does not depend on the document and can still be opened.
TEST_F(FrequenciesPageTest, AnEmptyDocumentListsNothing) {
  Open("\\par");
  TOverusedWordsForm& form = ShowPage();
  EXPECT_EQ(form.WordLstBx->count(), 0);
  for (QWidget* button : {static_cast<QWidget*>(form.PrevOccurBtn), static_cast<QWidget*>(form.NextOccurBtn),
                          static_cast<QWidget*>(form.SelAllBtn), static_cast<QWidget*>(form.AddToUnwantedBtn),
                          static_cast<QWidget*>(form.RmvFromUnwantedBtn)})
    EXPECT_FALSE(button->isEnabled());
  EXPECT_TRUE(form.UnwantedBtn->isEnabled());
}

}  // namespace
}  // namespace tessarin::test
