/*
 * Checks where browsing lands from a caret for headings, fields, hyperlinks, bookmarks, sections,
 * tables and graphics, and when link commands run or ask first. A browsing case builds a document
 * from marked-up text, sets the caret and sometimes a selection, and compares the target written
 * out by Where. Where fields matter, their class and type are set through Builder first, and the
 * field index is refreshed before the search. The last cases drive TLinkCommands through its
 * hooks, with a recorder in place of whatever opens addresses.
 */
#include "ui/commands/BrowseObjects.h"

#include <gtest/gtest.h>

#include "document/editing/EditTestHelpers.h"
#include "document/editing/Fields.h"
#include "document/editing/TFieldIndex.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "ui/commands/LinkCommands.h"

namespace tessarin::test {
namespace {

using TOutcome = TBrowseTarget::TOutcome;

class TBrowseObjectsTest : public TEditFixture {
protected:
  void MakeHeading(TDoc& doc, int32_t par) {
    // Only the first call creates the styles. It also puts the whole document into Body, so a
    // later repeat would wipe headings already made: the call for paragraph 3 would undo paragraph
    // 1.
    if (HeadingStyle < 0) {
      auto body = std::make_unique<TStyle>(&doc.Styles());
      body->Name = "Body";
      const int32_t bodyStyle = doc.Styles().Add(std::move(body));
      for (int32_t p = 0; p < doc.ParCount(); ++p) doc.Par(p).Format()[ParValue::Style] = bodyStyle;
      auto heading = std::make_unique<TStyle>(&doc.Styles());
      heading->Name = "Heading 1";
      heading->BuiltInId = 1;
      HeadingStyle = doc.Styles().Add(std::move(heading));
    }
    doc.Par(par).Format()[ParValue::Style] = HeadingStyle;
  }
  // The name must match a marker pair in the document text, such as {<xe}{>xe}. Call it before
  // FieldIndex().Refresh(), as the cases here do.
  void Field(const std::string& name, uint8_t type) {
    TField& field = Builder.Field(name);
    field.Class = FieldClass::Field;
    field.Type = type;
  }
  // Index into the style list of the first document given to MakeHeading, or -1 before that. A
  // second document in the same test would receive an index that belongs to another list.
  int32_t HeadingStyle = -1;
};

// Writes a target as "par,offset", and adds "-par,offset" only when the target is to be selected.
// A comparison therefore also checks Select: "0,6" moves the caret, "0,6-0,7" selects one
// character.
std::string Where(const TBrowseTarget& target) {
  switch (target.Outcome) {
    case TOutcome::Nothing: return "nothing";
    case TOutcome::NotFound: return "not found";
    default: break;
  }
  const TDocRange& r = target.Range;
  std::string text = std::to_string(r.Start.Par) + "," + std::to_string(r.Start.Offset);
  if (target.Select) text += "-" + std::to_string(r.Finish.Par) + "," + std::to_string(r.Finish.Offset);
  return text;
}

TEST_F(TBrowseObjectsTest, HeadingsFromTheCaretAndTheQuietMiss) {
  auto doc = Doc("Intro\nOne\nBody\nTwo\nEnd\n");
  MakeHeading(*doc, 1);
  MakeHeading(*doc, 3);
  // Headings stand in paragraphs 1 and 3. The two misses differ by where the caret is: forwards
  // from body paragraph 4 gives "nothing", but forwards from heading 3 itself gives "not found".
  const struct {
    int32_t CaretPar;
    bool Forwards;
    const char* Expected;
  } cases[] = {
      {0, true, "1,0"},         {1, true, "3,0"},        {2, false, "1,0"},
      {4, true, "nothing"},     {3, true, "not found"},  // a heading with none after it
      {0, false, "nothing"},    {1, false, "not found"},
  };
  for (const auto& c : cases) {
    // Offset 1 puts the caret behind the start of its paragraph, so the backward case in paragraph
    // 1 also shows that the caret's own heading is no match.
    doc->Caret() = TDocPos{c.CaretPar, 1, 0, 0};
    EXPECT_EQ(Where(FindBrowseTarget(*doc, BrowseKind::Heading, c.Forwards)), c.Expected)
        << "caret in " << c.CaretPar << (c.Forwards ? " forwards" : " backwards");
  }
}

TEST_F(TBrowseObjectsTest, FieldsSkipIndexEntriesSymbolsAndLinksAndHyperlinksOnlyLinks) {
  // Markers take no room in the offsets: S is at 2, "web" covers 4 to 7, the empty field sits at 8
  // and "7" covers 9 to 10.
  auto doc = Doc("a{<xe}{>xe} {<sym}S{>sym} {<link}web{>link} {<empty}{>empty} {<page}7{>page} z\n");
  Field("xe", FieldType::IndexEntry);
  Field("sym", FieldType::Symbol);
  Field("link", FieldTypeCode::Hyperlink);
  Field("page", FieldTypeCode::Page);
  Field("empty", FieldTypeCode::Page);
  doc->FieldIndex().Refresh();
  doc->Caret() = TDocPos{0, 0, 0, 0};
  // The page field without result text is passed over too, although its type is the same as that
  // of the match.
  EXPECT_EQ(Where(FindBrowseTarget(*doc, BrowseKind::Field, true)), "0,9-0,10");
  EXPECT_EQ(Where(FindBrowseTarget(*doc, BrowseKind::Hyperlink, true)), "0,4-0,7");
  doc->Caret() = TDocPos{0, 11, 0, 0};
  EXPECT_EQ(Where(FindBrowseTarget(*doc, BrowseKind::Field, true)), "not found");
  EXPECT_EQ(Where(FindBrowseTarget(*doc, BrowseKind::Hyperlink, false)), "0,4-0,7");
}

TEST_F(TBrowseObjectsTest, AMatchThatIsTheSelectionIsPassedOver) {
  auto doc = Doc("{<one}1{>one} and {<two}2{>two}\n");
  Field("one", FieldTypeCode::Page);
  Field("two", FieldTypeCode::Page);
  doc->FieldIndex().Refresh();
  // This is exactly the result of the first field. If a match equal to the selection counted,
  // repeated browsing would stay on the same field.
  doc->Selection().SetRange(0, 0, 0, 1);
  doc->Caret() = TDocPos{0, 0, 0, 0};
  EXPECT_EQ(Where(FindBrowseTarget(*doc, BrowseKind::Field, true)), "0,6-0,7");
  doc->Selection().SetRange(0, 6, 0, 7);
  doc->Caret() = TDocPos{0, 6, 0, 0};
  EXPECT_EQ(Where(FindBrowseTarget(*doc, BrowseKind::Field, true)), "not found");
}

TEST_F(TBrowseObjectsTest, BookmarksStartingAtTheCaretArePassedOver) {
  auto doc = Doc("{<b1}ab{>b1} cd {<b2}ef{>b2}\n");
  Builder.Field("b1").Class = FieldClass::Bookmark;
  Builder.Field("b1").Instruction = u"first";
  Builder.Field("b2").Class = FieldClass::Bookmark;
  Builder.Field("b2").Instruction = u"second";
  doc->FieldIndex().Refresh();
  doc->Caret() = TDocPos{0, 0, 0, 0};
  // The caret stands at the start of the first bookmark, so the second one, at offset 6, is the
  // answer. Bookmarks give a position and no selection.
  EXPECT_EQ(Where(FindBrowseTarget(*doc, BrowseKind::Bookmark, true)), "0,6");
  doc->Caret() = TDocPos{0, 6, 0, 0};
  EXPECT_EQ(Where(FindBrowseTarget(*doc, BrowseKind::Bookmark, true)), "not found");
  EXPECT_EQ(Where(FindBrowseTarget(*doc, BrowseKind::Bookmark, false)), "0,0");
}

TEST_F(TBrowseObjectsTest, SectionsStayInTheCaretsParagraphAtTheEnds) {
  auto doc = Doc("One\nTwo{sect A}Three\nFour\n");
  doc->Caret() = TDocPos{1, 2, 0, 0};
  // With no section before this one, the answer is the start of the caret's paragraph, 1,0, and
  // not the start of the section, 0,0.
  EXPECT_EQ(Where(FindBrowseTarget(*doc, BrowseKind::Section, false)), "1,0") << "first section";
  EXPECT_EQ(Where(FindBrowseTarget(*doc, BrowseKind::Section, true)), "2,0");
  doc->Caret() = TDocPos{3, 2, 0, 0};
  EXPECT_EQ(Where(FindBrowseTarget(*doc, BrowseKind::Section, true)), "3,0") << "last section";
  EXPECT_EQ(Where(FindBrowseTarget(*doc, BrowseKind::Section, false)), "0,0");
}

TEST_F(TBrowseObjectsTest, TablesGoToTheirFirstParagraph) {
  auto doc = Doc("Text\nA1\nA2\nMiddle\nB1\nB2\nEnd\n");
  for (int32_t par : {1, 2, 4, 5}) doc->Par(par).Format()[ParValue::Table] = 1;
  // Tables cover paragraphs 1 to 2 and 4 to 5. Backwards from 5 gives 1,0 and not 4,0, because the
  // table around the caret is no match.
  const struct {
    int32_t CaretPar;
    bool Forwards;
    const char* Expected;
  } cases[] = {
      {0, true, "1,0"},  {2, true, "4,0"},          {3, false, "1,0"},
      {5, false, "1,0"}, {5, true, "not found"},    {6, true, "nothing"},
  };
  for (const auto& c : cases) {
    doc->Caret() = TDocPos{c.CaretPar, 0, 0, 0};
    EXPECT_EQ(Where(FindBrowseTarget(*doc, BrowseKind::Table, c.Forwards)), c.Expected)
        << "caret in " << c.CaretPar << (c.Forwards ? " forwards" : " backwards");
  }
}

TEST_F(TBrowseObjectsTest, GraphicsAreSelectedOneAtATime) {
  auto doc = Doc("a{pic 1}b\nc{pic 2}\n");
  doc->Caret() = TDocPos{0, 0, 0, 0};
  EXPECT_EQ(Where(FindBrowseTarget(*doc, BrowseKind::Graphic, true)), "0,1-0,2");
  doc->Selection().SetRange(0, 1, 0, 2);
  doc->Caret() = TDocPos{0, 1, 0, 0};
  EXPECT_EQ(Where(FindBrowseTarget(*doc, BrowseKind::Graphic, true)), "1,1-1,2");
  // The selection still covers the picture at 0,1, the only one before this caret.
  doc->Caret() = TDocPos{1, 0, 0, 0};
  EXPECT_EQ(Where(FindBrowseTarget(*doc, BrowseKind::Graphic, false)), "not found");
}

// Records the addresses a followed link would open.
class TRecordingLinkTargets final : public ILinkTargets {
public:
  TRecordingLinkTargets() { SetLinkTargets(this); }
  ~TRecordingLinkTargets() override { SetLinkTargets(nullptr); }
  // A copy would clear the registration in its destructor while the original is still in use.
  TRecordingLinkTargets(const TRecordingLinkTargets&) = delete;
  TRecordingLinkTargets& operator=(const TRecordingLinkTargets&) = delete;
  void OpenHyperlink(const std::string& address, const std::filesystem::path&) override { Opened.push_back(address); }
  TDoc* ActivateOpenDoc(const std::string&, const std::filesystem::path&) override { return nullptr; }
  std::vector<std::string> Opened;
};

TEST_F(TBrowseObjectsTest, OpeningSeveralHyperlinksAsksFirstAndOneDoesNot) {
  auto doc = Doc("{<a}one{>a} {<b}two{>b}\n");
  Field("a", FieldTypeCode::Hyperlink);
  Builder.Field("a").Instruction = u"HYPERLINK \"http://a.example/\"";
  Field("b", FieldTypeCode::Hyperlink);
  Builder.Field("b").Instruction = u"HYPERLINK \"http://b.example/\"";
  doc->FieldIndex().Refresh();
  TRecordingLinkTargets targets;
  int32_t asked = 0;
  // The hook captures this by reference, so changing it later changes the reply without building
  // new commands.
  bool answer = false;
  TLinkCommandHooks hooks;
  hooks.CommandDoc = [&] { return doc.get(); };
  hooks.AskOptional = [&](const std::u16string& text, int32_t message) {
    ++asked;
    EXPECT_EQ(text, OpenManyLinksText);
    EXPECT_EQ(message, OpenManyLinksMessage);
    return answer;
  };
  TLinkCommands commands(std::move(hooks));
  ASSERT_TRUE(commands.Runs(LinkCmd::OpenHyperlink));

  doc->Selection().SetRange(0, 0, 0, 7);
  // Follows each change of the selection here, before the command runs, so that it works on the
  // fields of the new range.
  doc->FieldIndex().InvalidateSelectionFields();
  commands.Execute(LinkCmd::OpenHyperlink);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(targets.Opened.empty()) << "No leaves both closed";
  answer = true;
  commands.Execute(LinkCmd::OpenHyperlink);
  EXPECT_EQ(targets.Opened, (std::vector<std::string>{"http://a.example/", "http://b.example/"}));

  targets.Opened.clear();
  // Lies inside "one", so a single link is concerned. The count of questions stays at 2, one from
  // the No run and one from the Yes run.
  doc->Selection().SetRange(0, 1, 0, 2);
  doc->FieldIndex().InvalidateSelectionFields();
  commands.Execute(LinkCmd::OpenHyperlink);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(targets.Opened, (std::vector<std::string>{"http://a.example/"}));
}

TEST_F(TBrowseObjectsTest, CommandsWithoutTheirWindowDoNotRun) {
  // With empty hooks, the commands that depend on one must report that they cannot run, while
  // stepping and history commands still do.
  TLinkCommands commands(TLinkCommandHooks{});
  for (int32_t id : std::initializer_list<int32_t>{LinkCmd::ChooseObject, LinkCmd::NewBookmark, LinkCmd::InsertHyperlink, LinkCmd::EditHyperlink,
                     LinkCmd::OpenHyperlink, LinkCmd::CopyHyperlink, LinkCmd::DeleteHyperlink})
    EXPECT_FALSE(commands.Runs(id)) << id;
  for (int32_t id : std::initializer_list<int32_t>{LinkCmd::NextObject, LinkCmd::Back, LinkCmd::Forward, LinkCmd::CloseHistory, int32_t(4230), int32_t(4242)})
    EXPECT_TRUE(commands.Runs(id)) << id;
  EXPECT_FALSE(commands.Runs(3640)) << "not its own and no next executor";
}

}  // namespace
}  // namespace tessarin::test
