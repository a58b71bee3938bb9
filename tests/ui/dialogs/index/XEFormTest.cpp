/*
 * Checks the text form of an index entry and the form that edits it. BuildXEInstruction writes the
 * control values as an XE instruction, XEControlsFromInstruction reads them back, and
 * ValidateXEControls decides whether they may be marked. Reference selects the kind: 0 writes no
 * switch, 1 writes \t with the cross-reference and 2 writes \r with the bookmark.
 */
#include "ui/dialogs/index/XEForm.h"

#include <gtest/gtest.h>

namespace tessarin::test {
namespace {

TEST(XEFormTest, InstructionsRoundTrip) {
  // Quotes and backslashes inside the entry get a backslash in front. The cross-reference "See "
  // is not written for kinds 0 and 2, so the parser has to supply it as a default for the round
  // trip to hold.
  const struct {
    TXEControls controls;
    std::u16string instruction;
  } cases[] = {
      {{u"apple", 0, u"See ", u"", false, false}, u"XE \"apple\""},
      {{u"fruit:apple", 1, u"pears", u"", true, false}, u"XE \"fruit:apple\" \\t \"pears\" \\b"},
      {{u"say \"hi\"", 2, u"See ", u"mark", false, true}, u"XE \"say \\\"hi\\\"\" \\r \"mark\" \\i"},
      {{u"back\\slash", 0, u"See ", u"", true, true}, u"XE \"back\\\\slash\" \\b \\i"},
  };
  for (const auto& c : cases) {
    const std::u16string built = BuildXEInstruction(c.controls);
    EXPECT_EQ(built, c.instruction);
    const TXEControls parsed = XEControlsFromInstruction(built);
    EXPECT_EQ(parsed.Entry, c.controls.Entry);
    EXPECT_EQ(parsed.Reference, c.controls.Reference);
    EXPECT_EQ(parsed.CrossRef, c.controls.CrossRef);
    EXPECT_EQ(parsed.Bookmark, c.controls.Bookmark);
    EXPECT_EQ(parsed.Bold, c.controls.Bold);
    EXPECT_EQ(parsed.Italic, c.controls.Italic);
  }
}

TEST(XEFormTest, MarkChecksTheControls) {
  const std::vector<std::u16string> bookmarks{u"known"};
  // Colons split an entry into parts, and each part needs more than blanks: "a : b" passes, "a:
  // :b" fails. In the first row the bookmark is known, yet marking all is refused because the
  // reference is not the current page. An empty message means that the controls pass.
  const struct {
    TXEControls controls;
    bool markAll;
    std::u16string message;
    bool question;
  } cases[] = {
      {{u"entry", 2, u"", u"known", false, false}, true,
       u"This command is available only when the reference type is \"Current page\".", false},
      {{u"   ", 0, u"", u"", false, false}, false, u"The entry is empty.", false},
      {{u"a::b", 0, u"", u"", false, false}, false, u"Invalid entry text.", false},
      {{u"a: :b", 0, u"", u"", false, false}, false, u"Invalid entry text.", false},
      {{u":a", 0, u"", u"", false, false}, false, u"Invalid entry text.", false},
      {{u"a: ", 0, u"", u"", false, false}, false, u"Invalid entry text.", false},
      {{u"a : b", 0, u"", u"", false, false}, false, u"", false},
      {{u"a", 1, u"", u"", false, false}, false, u"The cross-reference is empty.", false},
      {{u"a", 2, u"", u"  ", false, false}, false, u"No bookmark name.", false},
      {{u"a", 2, u"", u"known", false, false}, false, u"", false},
      {{u"a", 0, u"", u"", false, false}, true, u"", false},
  };
  for (const auto& c : cases) {
    const TXEValidation check = ValidateXEControls(c.controls, c.markAll, bookmarks);
    EXPECT_EQ(check.Message, c.message) << std::string(c.controls.Entry.begin(), c.controls.Entry.end());
    EXPECT_EQ(check.Question, c.question);
  }
  // A bookmark missing from the list sets Question, unlike a blank name, which gives a plain
  // message.
  const TXEValidation unknown = ValidateXEControls({u"a", 2, u"", u"other", false, false}, false, bookmarks);
  EXPECT_TRUE(unknown.Question);
  EXPECT_EQ(unknown.Focus, 2);
}

TEST(XEFormTest, ModifyModeShowsOneOkButtonAndOpensOnTheReference) {
  // Mode 1 changes an existing entry, so there is one OK button; mode 0, used further down, offers
  // Mark and Mark All.
  TXEForm form(1, {u"known"});
  EXPECT_EQ(form.MarkBtn->text(), QStringLiteral("OK"));
  EXPECT_TRUE(form.MarkAllBtn->isHidden());
  // The \t switch selects the second reference button. Without a switch the first is chosen and
  // the cross-reference box falls back to "See ".
  form.SetControls(XEControlsFromInstruction(u"XE \"a\" \\t \"b\""));
  EXPECT_TRUE(form.Ref2Btn->isChecked());
  form.SetControls(XEControlsFromInstruction(u"XE \"a\""));
  EXPECT_TRUE(form.Ref1Btn->isChecked());
  EXPECT_EQ(form.CrossRefEdt->text(), QStringLiteral("See "));
  TXEForm mark(0, {});
  EXPECT_EQ(mark.MarkBtn->text(), QStringLiteral("Mark"));
  EXPECT_FALSE(mark.MarkAllBtn->isHidden());
}

}  // namespace
}  // namespace tessarin::test
