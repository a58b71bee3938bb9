#include "ui/dialogs/find/FindReplaceForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/editing/EditTestHelpers.h"
#include "document/layout/SelectionQueries.h"
#include "ui/commands/FindCommands.h"
#include "foundation/Errors.h"

namespace tessarin::test {
namespace {

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

class TFindReplaceFormTest : public TEditFixture {
protected:
  void Open(const std::string& text) {
    Document = Doc(text);
    Form = std::make_unique<TFindReplaceForm>([this] { return Document.get(); });
    Form->TellHook = [this](const std::u16string& message) { Told.push_back(Narrow(message)); };
    Form->AskHook = [this](const std::u16string& question) {
      Asked.push_back(Narrow(question));
      return Answer;
    };
  }
  std::string Selected() {
    if (!HasSelection(*Document)) return "none";
    const TDocRange& r = Document->Selection().GetRange(0);
    return std::to_string(r.Start.Par) + "," + std::to_string(r.Start.Offset) + "-" + std::to_string(r.Finish.Par) +
           "," + std::to_string(r.Finish.Offset);
  }

  std::unique_ptr<TDoc> Document;
  std::unique_ptr<TFindReplaceForm> Form;
  std::vector<std::string> Told;
  std::vector<std::string> Asked;
  bool Answer = false;
};

TEST_F(TFindReplaceFormTest, FindNextWithoutTextOrWithAnInvalidPatternSaysWhy) {
  Open("a cat\n");
  Form->FindNextClick();
  ASSERT_EQ(Told.size(), 1u);
  EXPECT_EQ(Told[0], "Please specify text to find.");
  Form->Flow().Options = FindOption::Wildcards;
  Form->FindBox()->setEditText(QStringLiteral("(ab"));
  Form->FindNextClick();
  ASSERT_EQ(Told.size(), 2u);
  EXPECT_EQ(Told[1], "The \"Find what\" pattern is invalid.\r\rMissing closing bracket \")\".");
  Form->FindBox()->setEditText(QStringLiteral("()"));
  Form->FindNextClick();
  EXPECT_EQ(Told.back(), "The \"Find what\" pattern is invalid.");
}

TEST_F(TFindReplaceFormTest, FindNextSelectsMatchesAndAsksBeforeStartingAgain) {
  Open("cat one cat\n");
  Form->FindBox()->setEditText(QStringLiteral("cat"));
  Form->FindNextClick();
  EXPECT_EQ(Selected(), "0,0-0,3");
  Form->FindNextClick();
  EXPECT_EQ(Selected(), "0,8-0,11");
  Answer = false;
  Form->FindNextClick();
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked[0].substr(0, 44), "Tessarin has reached one end of the document");
  EXPECT_EQ(Selected(), "0,8-0,11");
  Answer = true;
  Form->FindNextClick();
  EXPECT_EQ(Selected(), "0,0-0,3");
  EXPECT_TRUE(Told.empty());
  EXPECT_EQ(Form->FindBox()->count(), 1);
}

TEST_F(TFindReplaceFormTest, NoMatchSaysSo) {
  Open("cat\n");
  Form->FindBox()->setEditText(QStringLiteral("dog"));
  Form->FindNextClick();
  ASSERT_EQ(Told.size(), 1u);
  EXPECT_EQ(Told[0], "No (other) instance of the search item could be found.");
}

TEST_F(TFindReplaceFormTest, ReplaceAllIsOneUndoStepAndReportsItsCount) {
  Open("a cat and a cat\n");
  Form->ShowFindReplaceWindow(1);
  Form->FindBox()->setEditText(QStringLiteral("cat"));
  Form->ReplaceBox()->setEditText(QStringLiteral("dog"));
  Form->ReplaceAllClick();
  ASSERT_EQ(Told.size(), 1u);
  EXPECT_EQ(Told[0], "Search complete. Replaced 2 occurrence(s).");
  EXPECT_EQ(PlainText(*Document, 0), "a dog and a dog|");
  Document->Undo(false);
  EXPECT_EQ(PlainText(*Document, 0), "a cat and a cat|");
  EXPECT_FALSE(Document->CanUndo());
  EXPECT_EQ(Form->Flow().LastCommand, FindCommand::ReplaceAll);
}

TEST_F(TFindReplaceFormTest, ReplaceReplacesTheFoundSelectionAndMovesOn) {
  Open("cat cat\n");
  Form->FindBox()->setEditText(QStringLiteral("cat"));
  Form->ReplaceBox()->setEditText(QStringLiteral("dog"));
  // The first Replace only finds: nothing was selected.
  Form->ReplaceClick();
  EXPECT_EQ(PlainText(*Document, 0), "cat cat|");
  EXPECT_EQ(Selected(), "0,0-0,3");
  Form->ReplaceClick();
  EXPECT_EQ(PlainText(*Document, 0), "dog cat|");
  EXPECT_EQ(Selected(), "0,4-0,7");
}

TEST_F(TFindReplaceFormTest, FindAndSelectAllSelectsEveryMatch) {
  Open("a b a b a\n");
  Form->FindBox()->setEditText(QStringLiteral("a"));
  Form->FindAllClick();
  ASSERT_EQ(Told.size(), 1u);
  EXPECT_EQ(Told[0], "Search complete. Tessarin found and selected 3 occurrence(s).");
  EXPECT_EQ(Document->Selection().Count(), 3);
  EXPECT_FALSE(Form->isVisible());
}

TEST_F(TFindReplaceFormTest, TabTypedIntoABoxBecomesItsSpecial) {
  Open("a\n");
  QLineEdit* edit = Form->FindBox()->lineEdit();
  edit->setText(QStringLiteral("a\tb"));
  emit edit->textEdited(edit->text());
  EXPECT_EQ(edit->text(), QStringLiteral("a^tb"));
}

TEST_F(TFindReplaceFormTest, WholeWordsIsGreyedWhileWildcardsAreOn) {
  Open("a\n");
  Form->MoreLessClick();
  auto boxes = Form->findChildren<QCheckBox*>();
  QCheckBox* whole = nullptr;
  QCheckBox* wild = nullptr;
  for (QCheckBox* box : boxes) {
    if (box->text() == QStringLiteral("&Whole words")) whole = box;
    if (box->text() == QStringLiteral("&Use wildcards")) wild = box;
  }
  ASSERT_TRUE(whole && wild);
  whole->setChecked(true);
  EXPECT_EQ(Form->Flow().Options, FindOption::WholeWords);
  wild->setChecked(true);
  EXPECT_FALSE(whole->isEnabled());
  EXPECT_FALSE(whole->isChecked());
  wild->setChecked(false);
  EXPECT_TRUE(whole->isChecked());
}

TEST_F(TFindReplaceFormTest, RepeatingBeforeAnySearchOpensTheFindTab) {
  Open("a\n");
  Form->RunSearchCommand(2);
  EXPECT_TRUE(Form->isVisible());
  EXPECT_EQ(Form->ActiveTab(), 0);
  Form->RunSearchCommand(3);
  EXPECT_EQ(Form->ActiveTab(), 1);
  EXPECT_TRUE(Told.empty());
}

TEST(FindReplaceHistoryTest, KeepsNewestFirstWithoutDuplicates) {
  const struct {
    std::vector<std::u16string> Before;
    std::u16string Text;
    bool Exact;
    int32_t Length;
    std::vector<std::u16string> After;
  } cases[] = {
      {{u"a", u"b"}, u"c", false, 10, {u"c", u"a", u"b"}},
      {{u"a", u"b"}, u"B", false, 10, {u"B", u"a"}},
      {{u"a", u"b"}, u"B", true, 10, {u"B", u"a", u"b"}},
      {{u"a", u"b"}, u"c", false, 2, {u"c", u"a"}},
      {{u"a"}, u"c", false, 0, {u"c"}},
      {{u"a"}, u"", false, 10, {u"a"}},
  };
  for (const auto& c : cases) {
    std::vector<std::u16string> history = c.Before;
    TFindReplaceFlow::AddToHistory(history, c.Text, c.Exact, c.Length);
    EXPECT_EQ(history, c.After) << Narrow(c.Text) << " " << c.Length;
  }
}

class TRecordingExecutor final : public ICommandBlockExecutor {
public:
  void Execute(int32_t id) override { Ids.push_back(id); }
  bool Runs(int32_t id) override { return id == 3200; }
  std::vector<int32_t> Ids;
};

TEST(FindCommandsTest, OpenOrRunTheWindowAndPassOtherCommandsOn) {
  std::vector<std::string> calls;
  TRecordingExecutor others;
  TFindCommands commands({[&](int32_t tab) { calls.push_back("show " + std::to_string(tab)); },
                          [&](int32_t kind) { calls.push_back("run " + std::to_string(kind)); },
                          [&] { calls.push_back("go to"); }, &others});
  for (int32_t id : {3640, 3641, 3645, 3646, 3647, 3648, 4500, 3200}) commands.Execute(id);
  EXPECT_EQ(calls, (std::vector<std::string>{"show 0", "show 1", "run 0", "run 1", "run 2", "run 3", "go to"}));
  EXPECT_EQ(others.Ids, std::vector<int32_t>{3200});
  // Enabling asks the same way: the own commands run, the rest as the next executor says.
  for (int32_t id : {3640, 3648, 4500, 3200}) EXPECT_TRUE(commands.Runs(id)) << id;
  EXPECT_FALSE(commands.Runs(3201));
  TFindCommands alone({{}, {}, {}, nullptr});
  for (int32_t id : {3640, 4500, 3200}) EXPECT_FALSE(alone.Runs(id)) << id;
  EXPECT_THROW(alone.Execute(3200), TNotAvailable);
}

}  // namespace
}  // namespace tessarin::test
