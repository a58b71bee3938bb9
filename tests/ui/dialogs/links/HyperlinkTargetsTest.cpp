/*
 * Checks the rules for a typed link target without any dialog. CheckHyperlinkTarget splits the
 * text at its hash into address and bookmark, asks through callbacks when the text is doubtful,
 * and returns whether to accept, stay open or offer the bookmarks. TAnswers supplies those
 * callbacks, recording what was asked and giving preset answers. The remaining checks cover the
 * display text, the field instruction and the search for hex escapes.
 */
#include "ui/dialogs/links/HyperlinkTargets.h"

#include <gtest/gtest.h>

#include "document/model/FieldInstructions.h"

namespace tessarin::test {
namespace {

// Records every question; answers them as set.
struct TAnswers {
  std::vector<std::u16string> Asked;
  int32_t MissingAnswer = 6;
  bool ConfirmAnswer = true;

  // The callbacks capture this object, so it has to outlive the checks it hands out.
  THyperlinkTargetChecks Checks() {
    THyperlinkTargetChecks checks;
    checks.BookmarkExists = [](std::string_view name) { return name == "intro"; };
    checks.IsInternetAddress = [](std::string_view text) {
      return text.starts_with("http:") || text.starts_with("www.") || text.find('@') != std::string_view::npos;
    };
    checks.KnownExtensions = {"doc", "html", "rtf"};
    // The prefix tells a plain notice apart from a question in the record.
    checks.Inform = [this](const std::u16string& text) { Asked.push_back(u"inform: " + text); };
    checks.AskMissingBookmark = [this](const std::u16string& text) {
      Asked.push_back(text);
      return MissingAnswer;
    };
    checks.Confirm = [this](const std::u16string& text) {
      Asked.push_back(text);
      return ConfirmAnswer;
    };
    return checks;
  }
};

bool Contains(const std::u16string& text, const std::u16string& part) { return text.find(part) != std::u16string::npos; }

TEST(HyperlinkTargetsTest, TargetsSplitAtTheirHashAndAskWhereAFileNameIsLikely) {
  // A question comes when the part behind the hash ends in a known extension, as in "3.doc", since
  // the hash may belong to a file name; "markdown" is not known, so it passes. A percent sign
  // followed by two hex digits also asks, but "100%.doc" has none. Internet addresses are exempt
  // from the escape question. "index.html#top" asks nothing although "top" does not exist: a
  // bookmark in another file is not looked up.
  const struct {
    const char* Text;
    bool Asks;
    const char16_t* QuestionPart;
    const char* Address;
    const char* Bookmark;
  } cases[] = {
      {"index.html#top", false, u"", "index.html", "top"},
      {"page#section", false, u"", "page", "section"},
      {"Report 2#3.doc", true, u"bookmark named \"3.doc\" within a document called \"Report 2\"", "Report 2", "3.doc"},
      {"Report#2.html", true, u"bookmark named \"2.html\"", "Report", "2.html"},
      {"Notes#2.markdown", false, u"", "Notes", "2.markdown"},
      {"http://example.com/a#b.htm", false, u"", "http://example.com/a", "b.htm"},
      {"My%20File.doc", true, u"(\"%20\")", "My%20File.doc", ""},
      {"Folder/File%2A", true, u"(\"%2A\")", "Folder/File%2A", ""},
      {"100%.doc", false, u"", "100%.doc", ""},
      {"http://example.com/a%20b", false, u"", "http://example.com/a%20b", ""},
      {"#intro", false, u"", "", "intro"},
  };
  for (const auto& c : cases) {
    TAnswers answers;
    THyperlinkTarget target;
    EXPECT_EQ(CheckHyperlinkTarget(c.Text, answers.Checks(), target), THyperlinkCheck::Accept) << c.Text;
    // Asserted, not just expected, because the first record is read next.
    ASSERT_EQ(answers.Asked.size(), c.Asks ? 1u : 0u) << c.Text;
    if (c.Asks) {
      EXPECT_TRUE(Contains(answers.Asked[0], c.QuestionPart)) << c.Text;
    }
    EXPECT_EQ(target.Address, c.Address) << c.Text;
    EXPECT_EQ(target.Bookmark, c.Bookmark) << c.Text;
  }
}

TEST(HyperlinkTargetsTest, AnswersThatKeepTheDialogOpen) {
  TAnswers answers;
  THyperlinkTarget target;
  EXPECT_EQ(CheckHyperlinkTarget("", answers.Checks(), target), THyperlinkCheck::Stay);
  EXPECT_EQ(answers.Asked, (std::vector<std::u16string>{std::u16string(u"inform: ") + EmptyHyperlinkTargetText}));

  // The three answers lead to three outcomes: 6 keeps the link despite the missing bookmark, 7
  // goes on to choose another, and 2 just returns to the dialog.
  const struct {
    int32_t Answer;
    THyperlinkCheck Result;
  } missing[] = {{6, THyperlinkCheck::Accept}, {7, THyperlinkCheck::ChooseBookmark}, {2, THyperlinkCheck::Stay}};
  for (const auto& m : missing) {
    TAnswers a;
    a.MissingAnswer = m.Answer;
    EXPECT_EQ(CheckHyperlinkTarget("#Chapter", a.Checks(), target), m.Result) << m.Answer;
    ASSERT_EQ(a.Asked.size(), 1u);
    EXPECT_TRUE(Contains(a.Asked[0], u"The \"Chapter\" bookmark could not be found")) << m.Answer;
  }

  TAnswers no;
  // The same two targets are accepted in the table above, where the answer is yes; a no leaves the
  // user in the dialog to correct the text.
  no.ConfirmAnswer = false;
  EXPECT_EQ(CheckHyperlinkTarget("Report 2#3.doc", no.Checks(), target), THyperlinkCheck::Stay);
  EXPECT_EQ(CheckHyperlinkTarget("My%20File.doc", no.Checks(), target), THyperlinkCheck::Stay);
}

TEST(HyperlinkTargetsTest, DisplayTextsAndMailAddresses) {
  EXPECT_EQ(DefaultDisplayText("#intro"), "intro");
  EXPECT_EQ(DefaultDisplayText("www.example.com"), "www.example.com");
  // A bare mail address gets the "mailto:" scheme; one that already has it does not get it twice.
  EXPECT_EQ(BuildHyperlinkInstruction("someone@example.com", "", u""), u"HYPERLINK \"mailto:someone@example.com\"");
  EXPECT_EQ(BuildHyperlinkInstruction("mailto:a@b.org", "", u""), u"HYPERLINK \"mailto:a@b.org\"");
  // "%4g" is no escape because "g" is not a hex digit. Of "%41" and "%42" the last one counts, and
  // "%4" is one digit short.
  EXPECT_EQ(LastHexEscape("a%41b%4g%42"), "%42");
  EXPECT_EQ(LastHexEscape("%4"), "");
}

}  // namespace
}  // namespace tessarin::test
