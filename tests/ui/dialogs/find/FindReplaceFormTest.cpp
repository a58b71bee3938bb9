/*
 * Drives the find and replace window, and the search flow behind it, on small documents built from
 * text. The fixture gives the form a callback for the current document and hooks that record
 * messages and answer questions, so a whole search finishes within one click call. Tests set
 * boxes, options and selection, click, and then compare the selection, the paragraph text and what
 * was told or asked. Opening a document also makes a new form, so a series of searches starts
 * afresh. The history list and the routing of find commands by number are checked separately.
 */
#include "ui/dialogs/find/FindReplaceForm.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPixmap>
#include <QRadioButton>
#include <QToolButton>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/editing/EditTestHelpers.h"
#include "document/layout/SelectionQueries.h"
#include "document/layout/TextServices.h"
#include "document/layout/WordBoundaries.h"
#include "ui/commands/FindCommands.h"
#include "ui/commands/MenuBinding.h"
#include "foundation/Errors.h"
#include "foundation/TIniFile.h"
#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"
#include "platform/ISoundEvents.h"

namespace tessarin::test {
namespace {

// Cuts each UTF-16 unit down to one char, which is right for ASCII. The messages compared here are
// ASCII; other text has to be compared as UTF-16.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

class TFindReplaceFormTest : public TEditFixture {
protected:
  // The word at the caret and the word counts of a selection read the address test.
  TFindReplaceFormTest() { SetInternetAddresses(&Addresses); }
  // The destructor body runs before the members are destroyed, so the global pointer is withdrawn
  // while Addresses still exists.
  ~TFindReplaceFormTest() override { SetInternetAddresses(nullptr); }

  // Replaces both document and form, so options, histories and search state start anew. Told,
  // Asked and CaretsAsked are kept, which is why tests that open several documents clear them or
  // look at the last entry.
  void Open(const std::string& text) {
    Document = Doc(text);
    Form = std::make_unique<TFindReplaceForm>([this] { return Document.get(); });
    Form->TellHook = [this](const std::u16string& message) { Told.push_back(Narrow(message)); };
    Form->AskHook = [this](const std::u16string& question) {
      Asked.push_back(Narrow(question));
      // The caret is noted during the question, because the search moves it again once the answer
      // is known.
      CaretsAsked.push_back(Document->Caret());
      return Answer;
    };
  }
  // Gives the first range as "paragraph,offset-paragraph,offset", so "0,8-0,11" is three
  // characters in the first paragraph. Further ranges of a multiple selection do not show here.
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
  std::vector<TDocPos> CaretsAsked;
  // Read at the moment a question is asked, so it has to be set before the click that leads to the
  // question.
  bool Answer = false;
  TInternetAddresses Addresses;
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
  // Empty brackets are refused too, but without a detail, so the message ends after its first
  // sentence.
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
  // The matches lie at 0 and 8, so the third click runs into the end from offset 11 and has to
  // ask.
  Form->FindNextClick();
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked[0].substr(0, 44), "Tessarin has reached one end of the document");
  // While the question waits, the caret stands where the search stopped.
  EXPECT_TRUE(SamePos(CaretsAsked[0], TDocPos{0, 11, 0, 0}));
  // No: nothing more is found, and the caret goes back to where the searches began.
  EXPECT_EQ(Told, std::vector<std::string>{"No (other) instance of the search item could be found."});
  EXPECT_EQ(Selected(), "none");
  EXPECT_TRUE(SamePos(Document->Caret(), TDocPos{}));
  // The No ended the series, so a new one starts at the restored caret. This click finds offset 0,
  // the next one offset 8, and the one after that asks again; with Yes it goes on at the start and
  // selects offset 0.
  Form->FindNextClick();
  EXPECT_EQ(Selected(), "0,0-0,3");
  Form->FindNextClick();
  Answer = true;
  Form->FindNextClick();
  EXPECT_EQ(Selected(), "0,0-0,3");
  EXPECT_EQ(Asked.size(), 2u);
  // The same text was searched six times and is in the history once.
  EXPECT_EQ(Form->FindBox()->count(), 1);
}

TEST_F(TFindReplaceFormTest, FindNextSoundsFoundTextOnlyWhenItFindsSomething) {
  struct TRecordedSounds final : ISoundEvents {
    std::vector<int32_t> Events;
    void PlayEvent(int32_t event) override { Events.push_back(event); }
    void PlayMessageSound(uint32_t) override {}
  } sounds;
  SetSoundEvents(&sounds);
  Open("cat\n");
  Form->FindBox()->setEditText(QStringLiteral("cat"));
  Form->FindNextClick();
  Form->FindBox()->setEditText(QStringLiteral("dog"));
  Form->FindNextClick();
  // The recorder is a local variable, so it is withdrawn before the test returns. Its one event
  // comes from "cat"; the search for "dog" adds none.
  SetSoundEvents(nullptr);
  EXPECT_EQ(sounds.Events, std::vector<int32_t>{2500});
}

TEST_F(TFindReplaceFormTest, SelectionIsSearchedFirstThenTheRestOfTheDocument) {
  // The selection runs into a second paragraph: it is the scope, not a text to find.
  Open("cat a\nb cat c\nd cat\n");
  // The arguments are start paragraph, start offset, flags, end offset, end paragraph. The
  // selection thus runs from the start of "b cat c" to behind the "d" of the third paragraph and
  // holds one match.
  SetSelection(*Document, 1, 0, 0, 1, 2);
  const TDocPos began = Document->Caret();
  Form->FindBox()->setEditText(QStringLiteral("cat"));
  EXPECT_EQ(Form->Flow().Scope(*Document), FindScope::Selection);
  Form->FindNextClick();
  EXPECT_EQ(Selected(), "1,2-1,5");
  // The match is selected now, and the selection stays the scope.
  EXPECT_EQ(Narrow(Form->Flow().ScopeText(*Document)), "Searching selection");
  Answer = true;
  Form->FindNextClick();
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked[0], "Tessarin has finished searching the selection.\rWould you like to search the remainder of this "
                      "document?");
  // Yes: the rest of the document, without the selection searched already.
  EXPECT_EQ(Selected(), "0,0-0,3");
  EXPECT_EQ(Narrow(Form->Flow().ScopeText(*Document)), "Searching document remainder");
  // The remainder is what lies in front of the selection and behind it. After the match in
  // paragraph 0 the search leaps over 1,2, which was found already, and takes the one in paragraph
  // 2.
  Form->FindNextClick();
  EXPECT_EQ(Selected(), "2,2-2,5");
  Answer = false;
  Form->FindNextClick();
  ASSERT_EQ(Asked.size(), 2u);
  EXPECT_EQ(Asked[1].substr(0, 44), "Tessarin has reached one end of the document");
  EXPECT_EQ(Told, std::vector<std::string>{"No (other) instance of the search item could be found."});
  // A series that ends without a further match returns to the caret from before its first click,
  // not to the start of the document. The scope is forgotten with it, so the scope line is empty.
  EXPECT_TRUE(SamePos(Document->Caret(), began));
  EXPECT_EQ(Narrow(Form->Flow().ScopeText(*Document)), "");
}

TEST_F(TFindReplaceFormTest, EachDocumentKeepsItsOwnScopeAndStartAcrossASwitch) {
  Open("cat a\nb cat c\nd cat\n");
  std::unique_ptr<TDoc> other = Doc("x cat y\nz\n");
  TDoc* active = Document.get();
  // Takes the place of the form made by Open. Its callback reads the local variable by reference,
  // so assigning to active switches the document as a change of window would.
  Form = std::make_unique<TFindReplaceForm>([&active] { return active; });
  Form->TellHook = [this](const std::u16string& message) { Told.push_back(Narrow(message)); };
  Form->AskHook = [this](const std::u16string& question) {
    Asked.push_back(Narrow(question));
    return Answer;
  };
  SetSelection(*Document, 1, 0, 0, 1, 2);
  const TDocPos began = Document->Caret();
  Form->FindBox()->setEditText(QStringLiteral("cat"));
  Form->FindNextClick();
  EXPECT_EQ(Selected(), "1,2-1,5");
  // A search in another document, which begins its own series there.
  active = other.get();
  Form->FindNextClick();
  ASSERT_TRUE(HasSelection(*other));
  EXPECT_EQ(other->Selection().GetRange(0).Start.Offset, 2);
  // The second document has no selection, so its search is over the whole text and finds the match
  // at 2 without a question.
  EXPECT_TRUE(Asked.empty());
  // Back in the first, the selection is still the scope: its end asks for the remainder.
  active = Document.get();
  EXPECT_EQ(Narrow(Form->Flow().ScopeText(*Document)), "Searching selection");
  Answer = true;
  Form->FindNextClick();
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked[0].substr(0, 46), "Tessarin has finished searching the selection.");
  EXPECT_EQ(Selected(), "0,0-0,3");
  // Closing the window makes every open document forget where its searches began.
  EXPECT_TRUE(Form->Flow().FindState(*Document).StartSet);
  EXPECT_TRUE(SamePos(Form->Flow().FindState(*Document).Start, began));
  EXPECT_TRUE(Form->Flow().FindState(*other).StartSet);
  // The window has not been shown in this test, and hiding one that is not visible would be no
  // change. Showing it first makes the hide a real closing.
  Form->show();
  Form->hide();
  EXPECT_FALSE(Form->Flow().FindState(*Document).StartSet);
  EXPECT_FALSE(Form->Flow().FindState(*other).StartSet);
}

TEST_F(TFindReplaceFormTest, SelectionOfTheWholeTextIsSearchedFromItsStart) {
  Open("cat one\ncat\n");
  const TDocRange whole = GetTextAndNotesRange(*Document);
  // This covers all the text, so there is no remainder to ask about. The search has to begin at
  // the start of the selection, not at its end, to find the first match without a question.
  SetSelection(*Document, whole.Start.Par, whole.Start.Offset, 0, whole.Finish.Offset, whole.Finish.Par);
  Form->FindBox()->setEditText(QStringLiteral("cat"));
  Form->FindNextClick();
  EXPECT_TRUE(Asked.empty());
  EXPECT_EQ(Selected(), "0,0-0,3");
}

TEST_F(TFindReplaceFormTest, SelectionScopeAnsweredNoSaysNothingMoreWasFound) {
  Open("cat a\nb dog c\nd cat\n");
  // The region holds no match, though there is one in front of it and one behind it. Answering No
  // leaves those unsearched and gives the usual message.
  SetSelection(*Document, 1, 0, 0, 1, 2);
  Form->FindBox()->setEditText(QStringLiteral("cat"));
  Answer = false;
  Form->FindNextClick();
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked[0].substr(0, 46), "Tessarin has finished searching the selection.");
  EXPECT_EQ(Told, std::vector<std::string>{"No (other) instance of the search item could be found."});
}

TEST_F(TFindReplaceFormTest, ShortSelectionOfAFewWordsIsNoScope) {
  // The first 13 characters are three words and count as no region; the first 27 are six words and
  // do. The same six words are no region when they are themselves the text to find, since the
  // selection is then just a match.
  const struct {
    const char* Text;
    int32_t From, To;
    const char* Find;
    uint8_t Scope;
  } cases[] = {
      {"one two three cat\n", 0, 13, "cat", FindScope::Whole},
      {"one two three four five six cat\n", 0, 27, "cat", FindScope::Selection},
      {"one two three four five six cat\n", 0, 27, "one two three four five six", FindScope::Whole},
  };
  for (const auto& c : cases) {
    Open(c.Text);
    SetSelection(*Document, 0, c.From, 0, c.To, 0);
    Form->Flow().FindText = std::u16string(c.Find, c.Find + std::strlen(c.Find));
    EXPECT_EQ(Form->Flow().Scope(*Document), c.Scope) << c.Text << " " << c.Find;
  }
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
  // The window steps aside while the text changes, and is back afterwards, still in the same
  // series of searches.
  bool visibleWhileTelling = true;
  // Takes the place of the hook set by Open and also notes whether the window shows at that
  // moment. The flag starts as true, so a hook that is not called fails the test as well.
  Form->TellHook = [&](const std::u16string& message) {
    Told.push_back(Narrow(message));
    visibleWhileTelling = Form->isVisible();
  };
  Form->ReplaceAllClick();
  ASSERT_EQ(Told.size(), 1u);
  EXPECT_EQ(Told[0], "Search complete. Replaced 2 occurrence(s).");
  EXPECT_FALSE(visibleWhileTelling);
  EXPECT_TRUE(Form->isVisible());
  // Hiding the window for the replacement must not count as closing it, which would clear this
  // flag.
  EXPECT_TRUE(Form->Flow().FindState(*Document).StartSet);
  EXPECT_EQ(PlainText(*Document, 0), "a dog and a dog|");
  // A single undo brings both words back, and nothing is left to undo after it, so the two
  // replacements form one step.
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
  // Now the selection is a match, so it is replaced and the next one is selected. "dog " takes
  // four characters, which puts that match at 4 to 7.
  Form->ReplaceClick();
  EXPECT_EQ(PlainText(*Document, 0), "dog cat|");
  EXPECT_EQ(Selected(), "0,4-0,7");
}

TEST_F(TFindReplaceFormTest, ScopeButtonsLetTheUserSearchARegionOfAFewWholeWords) {
  Open("cat one cat two\ncat\n");
  // Offsets 4 to 15 are "one cat two", three whole words.
  SetSelection(*Document, 0, 4, 0, 15, 0);
  Form->ShowFindReplaceWindow(0);
  Form->FindBox()->setEditText(QStringLiteral("cat"));
  // A few whole words are no scope by themselves: the window offers the choice.
  EXPECT_FALSE(Form->SelectionScopeButton()->isHidden());
  EXPECT_TRUE(Form->WholeScopeButton()->isChecked());
  EXPECT_TRUE(Form->ScopeLine().isEmpty());
  // Choosing the selection by hand overrides the rule for short selections. The match at 0 lies
  // outside and is passed over for the one at 8, and the next click asks instead of going on to
  // paragraph 1.
  Form->SelectionScopeButton()->setChecked(true);
  Form->FindNextClick();
  EXPECT_EQ(Selected(), "0,8-0,11");
  EXPECT_EQ(Form->ScopeLine(), QStringLiteral("Searching selection"));
  Form->FindNextClick();
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked[0].substr(0, 46), "Tessarin has finished searching the selection.");
  // A selection that cuts a word is a text to find: no choice.
  SetSelection(*Document, 0, 5, 0, 15, 0);
  Form->ShowFindReplaceWindow(0);
  EXPECT_TRUE(Form->SelectionScopeButton()->isHidden());
}

TEST_F(TFindReplaceFormTest, ReplaceSaysWhyItLeavesASelectionAlone) {
  Open("a\nb\n");
  Form->FindBox()->setEditText(QStringLiteral("b^p"));
  Form->ReplaceBox()->setEditText(QStringLiteral("x"));
  // ^p matches the paragraph mark, so the match is two characters long: the letter and the mark of
  // the last paragraph.
  Form->ReplaceClick();
  EXPECT_EQ(Selected(), "1,0-1,2");
  Form->ReplaceClick();
  ASSERT_FALSE(Told.empty());
  // The refusal leaves the text as it was and adds no undo step.
  EXPECT_EQ(Told[0], "Sorry but the selected paragraph end marks cannot be replaced.");
  EXPECT_EQ(PlainText(*Document, 1), "b|");
  EXPECT_FALSE(Document->CanUndo());
}

TEST_F(TFindReplaceFormTest, ReplaceOfAPatternWithContextReplacesTheFoundSelection) {
  Open("xabcy\n");
  Form->Flow().Options = FindOption::Wildcards;
  // The bars split the pattern into context before, text and context after. Only the middle part,
  // 1 to 4, is selected and replaced, while x and y have to be there.
  Form->FindBox()->setEditText(QStringLiteral("x|abc|y"));
  Form->ReplaceBox()->setEditText(QStringLiteral("Z"));
  Form->ReplaceClick();
  EXPECT_EQ(Selected(), "0,1-0,4");
  // "abc" alone does not fit the whole pattern. Replace has to look at the characters around the
  // selection to know it as the match just found, or it would search on instead of replacing.
  Form->ReplaceClick();
  EXPECT_EQ(PlainText(*Document, 0), "xZy|");
}

TEST_F(TFindReplaceFormTest, SettingsKeepPlaceOptionsMoreAndHistoriesAcrossRuns) {
  Open("cat\n");
  // Neither text occurs in the document, yet both enter the history: a search is remembered
  // whether or not it finds something.
  for (const char* text : {"first", "second"}) {
    Form->FindBox()->setEditText(QString::fromLatin1(text));
    Form->FindNextClick();
  }
  // Letters outside ASCII have to survive the way through the settings file.
  Form->Flow().ReplaceHistory = {u"dog \u00e9\u4e2d"};
  Form->Flow().Options = FindOption::ExactMatch | FindOption::Backward;
  Form->MoreLessClick();
  Form->SavedLeft = 120;
  Form->SavedTop = 40;
  Holder().Participants().FindReplace = Form.get();
  const auto file = Scratch.Path() / "Tessarin.ini";
  Holder().SaveToIniFile(Options(), file);

  // A second form with its initial state, registered in place of the first before loading, so
  // whatever it holds afterwards was read from the file.
  TFindReplaceForm next([this] { return Document.get(); });
  Holder().Participants().FindReplace = &next;
  TIniFile store(file, TIniFileMode::Read);
  TOptions back;
  Holder().LoadSettings(back, store);
  // The holder keeps a plain pointer, and next lives on the stack, so the registration is taken
  // back before the test ends.
  Holder().Participants().FindReplace = nullptr;
  EXPECT_EQ(next.State(), Form->State());
  EXPECT_EQ(next.Flow().FindHistory, (std::vector<std::u16string>{u"second", u"first"}));
  EXPECT_EQ(next.FindBox()->count(), 2);
  // Loading fills the list of the box but leaves its edit field empty.
  EXPECT_TRUE(next.FindBox()->currentText().isEmpty());
  EXPECT_TRUE(next.More());
  EXPECT_EQ(next.Flow().Options, FindOption::ExactMatch | FindOption::Backward);
  EXPECT_EQ(next.SavedLeft, 120);
  // A shorter history length cuts both lists and keeps what the boxes show.
  next.FindBox()->setEditText(QStringLiteral("typed"));
  next.CutHistories(1);
  EXPECT_EQ(next.Flow().FindHistory, std::vector<std::u16string>{u"second"});
  EXPECT_EQ(next.FindBox()->currentText(), QStringLiteral("typed"));
}

TEST_F(TFindReplaceFormTest, OpeningTakesTheSelectedTextOrTheWordAtTheCaret) {
  const struct {
    const char* Text;
    int32_t From, To;  // a selection in paragraph 0; From == To: the caret there
    const char* Find;
  } cases[] = {
      {"one two\n", 4, 7, "two"},
      {"one two\n", 1, 1, "one"},
      {"one{tab}two\n", 0, 7, "one^ttwo"},
  };
  // This bit decides whether opening the window fills the find box. After the loop it is cleared,
  // and then even a selected word is not taken over.
  Options().Edit.Flags |= 0x08;
  for (const auto& c : cases) {
    Open(c.Text);
    SetSelection(*Document, 0, c.From, 0, c.To, 0);
    // The caret goes to the end of the range. In the second case the range is empty at offset 1,
    // so the word around the caret, "one", is used.
    Document->Caret() = TDocPos{0, c.To, 0, 0};
    Form->ShowFindReplaceWindow(0);
    EXPECT_EQ(Form->FindBox()->currentText().toStdString(), c.Find) << c.Text;
  }
  Options().Edit.Flags &= ~0x08u;
  Open("one two\n");
  SetSelection(*Document, 0, 4, 0, 7, 0);
  Form->ShowFindReplaceWindow(0);
  EXPECT_TRUE(Form->FindBox()->currentText().isEmpty());
}

TEST_F(TFindReplaceFormTest, ReplaceAllFromTheMiddleGoesOnAtTheOtherEndAsOneUndoStep) {
  // Backwards the first pass runs from the caret to the start, then the second from the end
  // back to the caret, which the paragraphs the first pass made in front of it do not move.
  const struct {
    bool Backward, Yes;
    const char* Find;
    const char* Replace;
    const char* Result;
    int32_t Count;
    // Offset 6 is the start of the second "cat". Forward, the first pass replaces three matches
    // and the second the one in front, so Yes counts 4 and No counts 3. Backward, the first pass
    // meets just the one at 0, which gives 1 for No and 4 for Yes.
    int32_t Caret = 6;
  } cases[] = {
      {false, true, "cat", "cats", "cats a cats b cats|cats c|", 4},
      {false, false, "cat", "cats", "cat a cats b cats|cats c|", 3},
      {true, true, "cat", "cats", "cats a cats b cats|cats c|", 4},
      {true, false, "cat", "cats", "cats a cat b cat|cat c|", 1},
      {true, true, "cat", "x^py", "x|y a x|y b x|y|x|y c|", 4},
      // The match the caret stands in is replaced by the second pass.
      {false, true, "cat", "cats", "cats a cats b cats|cats c|", 4, 7},
      {true, true, "cat", "cats", "cats a cats b cats|cats c|", 4, 7},
  };
  // Joins all paragraphs of the main text. Each ends in "|", so paragraphs made by ^p show up in
  // the comparison. StoryLastPar is the index of the last paragraph, hence <=.
  const auto text = [this] {
    std::string all;
    for (int32_t p = 0; p <= Document->StoryLastPar(Story::Main); ++p) all += PlainText(*Document, p);
    return all;
  };
  for (const auto& c : cases) {
    Open("cat a cat b cat\ncat c\n");
    Told.clear();
    Asked.clear();
    Document->Caret() = TDocPos{0, c.Caret, 0, 0};
    Form->Flow().Options = c.Backward ? FindOption::Backward : 0;
    Form->FindBox()->setEditText(QString::fromUtf8(c.Find));
    Form->ReplaceBox()->setEditText(QString::fromUtf8(c.Replace));
    Answer = c.Yes;
    Form->ReplaceAllClick();
    const std::string name = std::string(c.Backward ? "backward " : "forward ") + c.Find + (c.Yes ? " yes" : " no") +
                             " at " + std::to_string(c.Caret);
    // The question comes once, between the two passes; the end of the second pass asks nothing
    // more.
    ASSERT_EQ(Asked.size(), 1u) << name;
    EXPECT_EQ(Asked[0].substr(0, 44), "Tessarin has reached one end of the document") << name;
    // The text replaced by the first pass is not searched again: "cats" holds "cat".
    EXPECT_EQ(text(), c.Result) << name;
    EXPECT_EQ(Told, std::vector<std::string>{"Search complete. Replaced " + std::to_string(c.Count) +
                                             " occurrence(s)."})
        << name;
    // Both passes belong to the same undo step, so one undo restores the text however many matches
    // were replaced.
    Document->Undo(false);
    EXPECT_EQ(text(), "cat a cat b cat|cat c|") << name;
    EXPECT_FALSE(Document->CanUndo()) << name;
  }
}

TEST_F(TFindReplaceFormTest, ReplaceAllWithTheCaretBehindTheMatchesAsksToGoOnAtTheStart) {
  // The caret where typing leaves it: at the end of the text, forward, nothing behind it. Only
  // a text of one empty paragraph has no other end to go on at.
  const struct {
    // The caret stands behind the last match in each case, for example at 15 in a text of 15
    // characters. The first pass replaces nothing, and both replacements come after the question
    // is answered with Yes.
    const char* Text;
    TDocPos Caret;
    const char* Result;
  } cases[] = {
      {"a cat and a cat\n", TDocPos{0, 15, 0, 0}, "a dog and a dog|"},
      {"a cat\nand a cat\n", TDocPos{1, 9, 0, 0}, "a dog|and a dog|"},
      {"a cat\nand a cat\n\n", TDocPos{2, 0, 0, 0}, "a dog|and a dog||"},
      {"\na cat and a cat\n", TDocPos{1, 15, 0, 0}, "|a dog and a dog|"},
  };
  for (const auto& c : cases) {
    Open(c.Text);
    Told.clear();
    Asked.clear();
    Document->Caret() = c.Caret;
    Form->ShowFindReplaceWindow(1);
    Form->FindBox()->setEditText(QStringLiteral("cat"));
    Form->ReplaceBox()->setEditText(QStringLiteral("dog"));
    Answer = true;
    Form->ReplaceAllClick();
    std::string all;
    for (int32_t p = 0; p <= Document->StoryLastPar(Story::Main); ++p) all += PlainText(*Document, p);
    ASSERT_EQ(Asked.size(), 1u) << c.Text;
    EXPECT_EQ(Asked[0].substr(0, 44), "Tessarin has reached one end of the document") << c.Text;
    EXPECT_EQ(all, c.Result) << c.Text;
    EXPECT_EQ(Told, std::vector<std::string>{"Search complete. Replaced 2 occurrence(s)."}) << c.Text;
  }
  // Find Next asks the same below an empty first line.
  Open("\na cat\n");
  Asked.clear();
  // Offset 5 is the end of "a cat", so the match at 2 can be reached only by starting again at the
  // top.
  Document->Caret() = TDocPos{1, 5, 0, 0};
  Form->FindBox()->setEditText(QStringLiteral("cat"));
  Answer = true;
  Form->FindNextClick();
  EXPECT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Selected(), "1,2-1,5");
}

TEST_F(TFindReplaceFormTest, FindAndSelectAllSelectsEveryMatch) {
  Open("a b a b a\n");
  Form->FindBox()->setEditText(QStringLiteral("a"));
  Form->FindAllClick();
  ASSERT_EQ(Told.size(), 1u);
  EXPECT_EQ(Told[0], "Search complete. Tessarin found and selected 3 occurrence(s).");
  // The matches at 0, 4 and 8 become three separate ranges of one selection.
  EXPECT_EQ(Document->Selection().Count(), 3);
  EXPECT_FALSE(Form->isVisible());
}

// The selected matches are a result, not a region: Find Next goes on through the whole text.
TEST_F(TFindReplaceFormTest, FindNextAfterSelectingAllMatchesSearchesTheWholeText) {
  Open("cat a cat b cat\n");
  Form->FindBox()->setEditText(QStringLiteral("cat"));
  Form->FindAllClick();
  ASSERT_EQ(Document->Selection().Count(), 3);
  EXPECT_EQ(Form->Flow().Scope(*Document), FindScope::Whole);
  EXPECT_EQ(Form->Flow().ScopeText(*Document), u"");
  // The search starts behind the last of the selected matches, so it meets the end at once, asks,
  // and with Yes selects the first match.
  Answer = true;
  Form->FindNextClick();
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked[0].substr(0, 44), "Tessarin has reached one end of the document");
  EXPECT_EQ(Selected(), "0,0-0,3");
  // Ranges the user selects are a region again.
  SetSelection(*Document, 0, 0, 0, 3, 0);
  // Has to come before the next SetSelection: it keeps the range 0 to 3 so that AddToMulti can put
  // 12 to 15 beside it. Both ranges are matches of "cat" too, but they were not made by the
  // search, so they count as a region.
  KeepSelectionForMultiSelect(*Document);
  SetSelection(*Document, 0, 12, SelectFlag::AddToMulti, 15, 0);
  EXPECT_EQ(Form->Flow().Scope(*Document), FindScope::Selection);
}

TEST_F(TFindReplaceFormTest, TabTypedIntoABoxBecomesItsSpecial) {
  Open("a\n");
  QLineEdit* edit = Form->FindBox()->lineEdit();
  edit->setText(QStringLiteral("a\tb"));
  // Qt sends textEdited for typing and not for setText, so the signal is sent by hand to run the
  // conversion.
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
    // The ampersand marks the shortcut letter and is part of the text of the box.
    if (box->text() == QStringLiteral("&Whole words")) whole = box;
    if (box->text() == QStringLiteral("&Use wildcards")) wild = box;
  }
  ASSERT_TRUE(whole && wild);
  whole->setChecked(true);
  EXPECT_EQ(Form->Flow().Options, FindOption::WholeWords);
  // Wildcards grey the other box and take its check away, but the earlier choice is remembered and
  // comes back when wildcards are turned off.
  wild->setChecked(true);
  EXPECT_FALSE(whole->isEnabled());
  EXPECT_FALSE(whole->isChecked());
  wild->setChecked(false);
  EXPECT_TRUE(whole->isChecked());
}

TEST_F(TFindReplaceFormTest, RepeatingBeforeAnySearchOpensTheFindTab) {
  Open("a\n");
  // There is no earlier search to repeat, so the command opens the window instead of complaining:
  // 2 leads to the Find tab and 3 to the Replace tab.
  Form->RunSearchCommand(2);
  EXPECT_TRUE(Form->isVisible());
  EXPECT_EQ(Form->ActiveTab(), 0);
  Form->RunSearchCommand(3);
  EXPECT_EQ(Form->ActiveTab(), 1);
  EXPECT_TRUE(Told.empty());
}

TEST(FindReplaceHistoryTest, KeepsNewestFirstWithoutDuplicates) {
  // Without exact matching "B" pushes out "b"; with it both stay. A length of 2 drops the oldest
  // entry, a length of 0 still keeps the newest one, and an empty text changes nothing.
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

// Stands at the end of the chain, notes the commands passed on to it and claims to run just 3200.
class TRecordingExecutor final : public ICommandBlockExecutor {
public:
  void Execute(int32_t id) override { Ids.push_back(id); }
  bool Runs(int32_t id) override { return id == 3200; }
  std::vector<int32_t> Ids;
};

TEST(FindCommandsTest, OpenOrRunTheWindowAndPassOtherCommandsOn) {
  std::vector<std::string> calls;
  TRecordingExecutor others;
  // The four parts are: open the window on a tab, run a kind of search, go to, and the next
  // executor in the chain.
  TFindCommands commands({[&](int32_t tab) { calls.push_back("show " + std::to_string(tab)); },
                          [&](int32_t kind) { calls.push_back("run " + std::to_string(kind)); },
                          [&] { calls.push_back("go to"); }, &others});
  // 3640 and 3641 open tabs 0 and 1, 3645 to 3649 run kinds 0 to 4, and 4500 is go to. 3200 is
  // unknown here and has to reach the next executor.
  for (int32_t id : {3640, 3641, 3645, 3646, 3647, 3648, 3649, 4500, 3200}) commands.Execute(id);
  EXPECT_EQ(calls, (std::vector<std::string>{"show 0", "show 1", "run 0", "run 1", "run 2", "run 3", "run 4", "go to"}));
  EXPECT_EQ(others.Ids, std::vector<int32_t>{3200});
  // Enabling asks the same way: the own commands run, the rest as the next executor says.
  for (int32_t id : {3640, 3648, 3649, 4500, 3200}) EXPECT_TRUE(commands.Runs(id)) << id;
  EXPECT_FALSE(commands.Runs(3201));
  // With empty callbacks and no next executor even the own commands count as not runnable, and
  // executing an unknown one throws instead of being silently ignored.
  TFindCommands alone({{}, {}, {}, nullptr});
  for (int32_t id : {3640, 4500, 3200}) EXPECT_FALSE(alone.Runs(id)) << id;
  EXPECT_THROW(alone.Execute(3200), TNotAvailable);
}

TEST_F(TFindReplaceFormTest, FormatButtonsSetTheFormatsSearchedForAndApplied) {
  Open("a cat {b1}cat{b0} dog\n");
  // The bold value is read from offset 6, inside the bold word, so the format searched for holds
  // exactly what the document holds. The {b1} and {b0} marks take up no characters.
  const int32_t bold = CharFormatAtOffset(Document->Par(0), 6)[CharValue::Bold];
  // Takes the place of the format dialogs: it fills in one value depending on the command and
  // returns true for a format that was set.
  Form->EditFormatHook = [&](int32_t command, TFindFormat& format) {
    if (command == 12001) format.Char[CharValue::Bold] = bold;
    if (command == 12002) format.Char[CharValue::Italic] = 1;
    if (command == 9301) format.Style = "Heading 1";
    return true;
  };
  Form->ShowFindReplaceWindow(1);
  EXPECT_TRUE(Form->FindFormatBox()->isHidden());
  Form->MoreLessClick();
  Form->FindBox()->setEditText(QString());
  EXPECT_FALSE(Form->FindFormatBox()->isHidden());
  EXPECT_FALSE(Form->ReplaceFormatBox()->isHidden());
  EXPECT_TRUE(Form->FormatButton(12001)->isHidden());
  // Text and format are both empty. While the Format box is unchecked the message points to that
  // box; once it is checked, the message further down points to the buttons instead.
  Form->FindNextClick();
  ASSERT_FALSE(Told.empty());
  EXPECT_EQ(Told.back(), "Please either specify text to find, or check \"Format\" below the \"Find\" box and specify a "
                         "format pattern to search for.");
  // The buttons show their commands' images once the program has them.
  struct TImages final : IMenuItemImages {
    QIcon CommandImage(int32_t id) override {
      // Other commands get an empty icon, so a button such as 9001 has to fall back to its text.
      if (id != 12001 && id != 12002) return {};
      QPixmap image(16, 16);
      image.fill(Qt::red);
      return QIcon(image);
    }
  } images;
  SetMenuItemImages(&images);
  // Checking the box shows the buttons, and they take their images at that moment. The image
  // source can be withdrawn right after, since the icons stay with the buttons.
  Form->FindFormatBox()->setChecked(true);
  SetMenuItemImages(nullptr);
  EXPECT_FALSE(Form->FormatButton(12001)->icon().isNull());
  EXPECT_EQ(Form->FormatButton(12001)->toolButtonStyle(), Qt::ToolButtonIconOnly);
  EXPECT_EQ(Form->FormatButton(9001)->toolButtonStyle(), Qt::ToolButtonTextOnly);
  ASSERT_FALSE(Form->FormatButton(12001)->isHidden());
  EXPECT_TRUE(Form->FormatButton(12002)->isHidden());
  EXPECT_EQ(Form->FormatButton(12001)->toolTip(), QStringLiteral("No font format specified to search for"));
  EXPECT_EQ(Form->FormatButton(12441)->toolTip(), QStringLiteral("No language specified to search for"));
  Form->FindNextClick();
  EXPECT_EQ(Told.back(), "Please either specify text to find, or use the buttons below the \"Find\" box to specify a "
                         "format pattern to search for.");
  Form->EditFormat(9301);
  EXPECT_EQ(Form->FormatButton(9301)->toolTip(), QStringLiteral("Search for \"Heading 1\" style"));
  // Unchecking throws the format away. Without this the "Heading 1" style would still narrow the
  // search for bold text below.
  Form->FindFormatBox()->setChecked(false);
  EXPECT_TRUE(Form->Flow().FindFormat.IsEmpty());
  Form->FindFormatBox()->setChecked(true);
  // A search by the format alone.
  Form->EditFormat(12001);
  EXPECT_TRUE(Form->FormatButton(12001)->toolTip().startsWith(QStringLiteral("Search for ")));
  // With no text, the bold format alone is the pattern, so the plain "cat" at 2 is passed over for
  // the one at 6.
  Form->FindNextClick();
  EXPECT_EQ(Selected(), "0,6-0,9");
  // Replacing by a format alone reformats the bold cat only.
  Form->ReplaceFormatBox()->setChecked(true);
  Form->EditFormat(12002);
  EXPECT_TRUE(Form->FormatButton(12002)->toolTip().startsWith(QStringLiteral("Format found text with ")));
  Form->FindBox()->setEditText(QStringLiteral("cat"));
  // The replacement has a format but no text, so the wording stays and the found text turns
  // italic. Offset 7 lies in the bold word and offset 3 in the plain one, which must not change.
  Form->ReplaceAllClick();
  EXPECT_EQ(Told.back(), "Search complete. Replaced 1 occurrence(s).");
  EXPECT_EQ(PlainText(*Document, 0), "a cat cat dog|");
  EXPECT_NE(CharFormatAtOffset(Document->Par(0), 7)[CharValue::Italic], 0);
  EXPECT_EQ(CharFormatAtOffset(Document->Par(0), 3)[CharValue::Italic], 0);
  // Writes a picture of the window beside the test program, so that folder has to be writable for
  // the test to pass.
  EXPECT_TRUE(Form->grab().save(QCoreApplication::applicationDirPath() + "/FindReplaceFormats.png"));
  // Less drops both formats.
  Form->MoreLessClick();
  EXPECT_TRUE(Form->Flow().FindFormat.IsEmpty());
  EXPECT_TRUE(Form->Flow().ReplaceFormat.IsEmpty());
}

TEST_F(TFindReplaceFormTest, EscapeStopsALongReplaceAllAndKeepsWhatWasReplaced) {
  std::string text;
  for (int i = 0; i < 150; ++i) text += "a cat\n";
  Open(text);
  // Reports Esc as pressed whenever it is asked. The text needs many paragraphs because the first
  // match is still replaced before the stop, and the last one must not be reached.
  Form->EscapeHook = [] { return true; };
  Form->ShowFindReplaceWindow(1);
  Form->FindBox()->setEditText(QStringLiteral("cat"));
  Form->ReplaceBox()->setEditText(QStringLiteral("dog"));
  Form->ReplaceAllClick();
  EXPECT_TRUE(Told.empty());
  EXPECT_TRUE(Asked.empty());
  EXPECT_EQ(PlainText(*Document, 0), "a dog|");
  EXPECT_EQ(PlainText(*Document, 149), "a cat|");
  // What was replaced before the stop is still a single undo step.
  Document->Undo(false);
  EXPECT_EQ(PlainText(*Document, 0), "a cat|");
  EXPECT_FALSE(Document->CanUndo());
  // Find & Select All selects what it found before Esc, and says nothing either.
  Form->FindAllClick();
  EXPECT_TRUE(Told.empty());
  EXPECT_EQ(Selected(), "0,2-0,5");
  EXPECT_LT(Document->Selection().Count(), 150);
}

TEST_F(TFindReplaceFormTest, BrowseFindEndsTheSeriesOfSearches) {
  Open("x cat y cat z\n");
  Form->FindBox()->setEditText(QStringLiteral("cat"));
  Form->Flow().FindText = u"cat";
  Form->Flow().Options = FindOption::ExactMatch;
  // The second argument gives the direction, true for forward. The options must come out as they
  // went in, without a direction left behind in them.
  ASSERT_TRUE(Form->Flow().BrowseFind(*Document, true));
  EXPECT_EQ(Selected(), "0,2-0,5");
  EXPECT_EQ(Form->Flow().Options, FindOption::ExactMatch);
  ASSERT_TRUE(Form->Flow().BrowseFind(*Document, false));
  EXPECT_EQ(Form->Flow().Options, FindOption::ExactMatch);
  // A series begun behind the last match finds nothing more and goes back to where it began,
  // not to where the browse began.
  SetSelection(*Document, 0, 12, 0, 12, 0);
  // Offset 12 is behind the last match, which ends at 11. Going back to 12 after the No shows that
  // the series took its start from here and kept nothing from browsing.
  Document->Caret() = TDocPos{0, 12, 0, 0};
  Answer = false;
  Form->FindNextClick();
  EXPECT_EQ(Told.back(), "No (other) instance of the search item could be found.");
  EXPECT_EQ(Document->Caret().Offset, 12);
  Form->Flow().FindText.clear();
  EXPECT_FALSE(Form->Flow().BrowseFind(*Document, true));
  const size_t told = Told.size();
  Form->Flow().Options = FindOption::Wildcards;
  Form->Flow().FindText = u"(ab";
  // Browsing with an empty text or an invalid pattern just returns false. The count of messages
  // stays the same, unlike Find Next, which explains what is wrong.
  EXPECT_FALSE(Form->Flow().BrowseFind(*Document, true));
  EXPECT_EQ(Told.size(), told);
}

}  // namespace
}  // namespace tessarin::test
