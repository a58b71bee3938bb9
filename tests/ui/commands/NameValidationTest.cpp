/*
 * Checks the rules for bookmark and clip names by the returned verdict together with the message
 * shown. Messages go through the globally installed message boxes, which the fixture replaces with
 * a recorder for the length of a test. What counts as reserved, as a delimiter or as the current
 * clip comes from fake services, while existing bookmarks come from a real document and existing
 * clips from files in a scratch folder.
 */
#include "ui/commands/NameValidation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "document/io/IMessageBoxes.h"
#include "document/model/TDoc.h"
#include "document/model/TField.h"
#include "foundation/ScratchFolders.h"
#include "support/DocBuilder.h"

namespace tessarin {

namespace {

class TRecordingBoxes final : public IMessageBoxes {
public:
  int32_t ShowMessageBox(const std::u16string& text, int32_t kind, int32_t) override {
    // Narrows each UTF-16 unit to one char, which is exact for the plain ASCII messages compared
    // here but would garble others.
    Texts.push_back(std::string(text.begin(), text.end()));
    Kinds.push_back(kind);
    return ModalResult::Ok;
  }
  // Answered but not recorded, so a refusal shown this way would leave LastMessage empty and fail
  // the comparison.
  int32_t ShowOptionalMessage(const std::u16string&, int32_t, int32_t) override { return ModalResult::Ok; }
  std::vector<std::string> Texts;
  std::vector<int32_t> Kinds;
};

class TFakeNameServices final : public INameValidationServices {
public:
  bool IsReservedBookmarkName(const std::string& name) override { return name.starts_with("_Toc"); }
  bool IsWordDelimiter(uint8_t c) override { return Delimiters.contains(c); }
  void ShowExistingBookmark(const std::string& name) override { Shown.push_back(name); }
  std::filesystem::path CurrentClipFolder() override { return Folder; }
  std::filesystem::path CurrentClipFile() override { return Current; }

  // The blank is a delimiter here, yet "My chapter" must pass; the two quote marks are not, yet
  // must be refused. Both exceptions therefore have to come from the validation itself.
  std::set<uint8_t> Delimiters = {' ', '-', '.', ',', '!', '(', ')'};
  std::vector<std::string> Shown;
  std::filesystem::path Folder;
  std::filesystem::path Current;
};

// A document whose one bookmark, named as given, spans its first word.
std::unique_ptr<TDoc> DocWithBookmark(test::TDocBuilder& builder, const std::string& name) {
  auto doc = builder.Build("{<b}Hello{>b} world\n");
  builder.Field("b").Class = FieldClass::Bookmark;
  builder.Field("b").Instruction = std::u16string(name.begin(), name.end());
  // The field became a bookmark after the document was built, so the index has to be told to look
  // again.
  doc->FieldIndex().MarkDirty();
  return doc;
}

class NameValidationTest : public ::testing::Test {
protected:
  void SetUp() override { SetMessageBoxes(&Boxes); }
  // Boxes dies with the fixture, so the global pointer must not keep pointing to it.
  void TearDown() override { SetMessageBoxes(nullptr); }
  std::string LastMessage() const { return Boxes.Texts.empty() ? std::string() : Boxes.Texts.back(); }

  TRecordingBoxes Boxes;
  TFakeNameServices Services;
};

}  // namespace

TEST_F(NameValidationTest, BookmarkNames) {
  test::TDocBuilder builder;
  auto doc = DocWithBookmark(builder, "Intro");
  // An empty message with a false verdict means a silent refusal, as for the reserved "_Toc123".
  // For a bad character the message ends in that character, so "first-draft" gives "-".
  const struct {
    const char* name;
    bool ok;
    const char* message;
  } cases[] = {
      {"Chapter_1", true, ""},
      {"My chapter", true, ""},
      {"", false, "Please specify a name for the bookmark."},
      {"_Toc123", false, ""},
      {"first-draft", false, "Sorry but bookmark names cannot contain the following character:\r\r-"},
      {"say\"hi", false, "Sorry but bookmark names cannot contain the following character:\r\r\""},
      {"it's", false, "Sorry but bookmark names cannot contain the following character:\r\r'"},
      {"2nd", false, "Sorry but bookmark names must begin with a letter."},
      {"Intro", false, "Bookmark \"Intro\" already exists. Please choose another name."},
      // Bookmarks are found without regard to case, so another case is the same bookmark.
      {"intro", false, "Bookmark \"Intro\" already exists. Please choose another name."},
      {"INTRO", false, "Bookmark \"Intro\" already exists. Please choose another name."},
  };
  for (const auto& c : cases) {
    // Cleared for each name, or a silent case would read the message of the one before. Kinds is
    // left to grow, so the check after the loop covers every message.
    Boxes.Texts.clear();
    EXPECT_EQ(ValidateBookmarkName(c.name, *doc, Services), c.ok) << c.name;
    EXPECT_EQ(LastMessage(), c.message) << c.name;
  }
  // One entry for each of "Intro", "intro" and "INTRO": the bookmark's own spelling is passed on,
  // not the one typed.
  EXPECT_EQ(Services.Shown, (std::vector<std::string>{"Intro", "Intro", "Intro"}));
  for (const int32_t kind : Boxes.Kinds) EXPECT_EQ(kind, MessageKind::Information);
}

TEST_F(NameValidationTest, ABlankReadsAsAnUnderscoreWhenComparingWithExistingBookmarks) {
  test::TDocBuilder builder;
  auto doc = DocWithBookmark(builder, "My_chapter");
  EXPECT_FALSE(ValidateBookmarkName("My chapter", *doc, Services));
  EXPECT_EQ(LastMessage(), "Bookmark \"My_chapter\" already exists. Please choose another name.");
}

TEST_F(NameValidationTest, ClipNames) {
  test::TScratchDir scratch;
  Services.Folder = scratch.Path();
  Services.Current = scratch.Path() / "Greeting.rtf";
  // The upper-case extension makes "signature" differ from its file in the case of both parts, and
  // it must still count as taken.
  for (const char* file : {"Greeting.rtf", "Signature.RTF", "Other.txt"}) std::ofstream(scratch.Path() / file) << "x";
  // 128 characters is the longest name accepted. The refused one of 129 is made of "*" and must
  // still be answered with the message about length.
  const struct {
    std::string name;
    bool ok;
    std::string message;
  } cases[] = {
      {"Farewell", true, ""},
      {"Greeting", true, ""},  // its own name
      {"GREETING", true, ""},
      {"Other", true, ""},     // another extension
      {"", false, "Please specify a non-blank clip name."},
      {std::string(128, 'a'), true, ""},
      {std::string(129, '*'), false, "The clip name is too long."},
      {"a/b", false, "The clip name contains invalid character: \"/\""},
      {"what?", false, "The clip name contains invalid character: \"?\""},
      {"signature", false,
       "A clip with same name (\"signature\") is already present in the current clip folder. Please choose a "
       "different name."},
  };
  for (const auto& c : cases) {
    Boxes.Texts.clear();
    EXPECT_EQ(ValidateClipName(c.name, Services), c.ok) << c.name;
    EXPECT_EQ(LastMessage(), c.message) << c.name;
  }
}

}  // namespace tessarin
