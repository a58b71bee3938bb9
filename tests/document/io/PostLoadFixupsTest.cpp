/*
 * Loads short RTF texts with the post-load fix-ups installed and checks what these make of the
 * document: styles cut down to what differs, lists joined, picture bullets and included pictures
 * put in place, note marks recognised and table rows brought into line. The fixture installs the
 * fix-ups after RTF loading has begun and removes them in reverse order. A test loads a text and
 * reads formats, lists, fields or rows from it; where the place of tags matters, Described() or
 * TParBuilder turns a paragraph into a string. LoadRepairing() serves the tables a file leaves
 * unfinished.
 */
#include "document/io/PostLoadFixups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "document/io/TDocLoader.h"
#include "document/io/rtf/RtfTestSupport.h"
#include "document/model/PictureFixtures.h"
#include "document/model/TAutoList.h"
#include "document/model/TDocObject.h"
#include "document/model/TDoc.h"
#include "document/model/ContentTags.h"
#include "document/model/TField.h"
#include "document/model/TagObjects.h"
#include "document/model/TTableRow.h"
#include "foundation/FormatManagersFixture.h"
#include "foundation/ScratchFolders.h"
#include "foundation/TStyleList.h"
#include "platform/TBitmap32.h"

namespace tessarin::test {
namespace {

// Small RTF texts of our own, loaded through the load routine with the fix-ups installed.
class PostLoadFixupsTest : public TPictureTest {
protected:
  // The fix-ups go in last and come out first, since they work on what the loading set up by
  // BeginRtfLoading produces.
  void SetUp() override {
    TPictureTest::SetUp();
    BeginRtfLoading(FFontSystem, &FBoxes, true);
    InstallPostLoadFixups();
  }
  void TearDown() override {
    UninstallPostLoadFixups();
    EndRtfLoading();
    TPictureTest::TearDown();
  }

  std::unique_ptr<TDoc> Load(std::string_view rtf) {
    std::unique_ptr<TDoc> doc = LoadRtfText(rtf);
    EXPECT_TRUE(doc) << rtf;
    return doc;
  }

  static const TStyle& Named(const TDoc& doc, const char* name) {
    const int32_t index = doc.Styles().IndexOfName(name);
    EXPECT_GE(index, 0) << name;
    // An unknown name has failed the test already; max() turns its index -1 into 0, so the
    // reference returned still names a style.
    return doc.Styles().Style(std::max(index, 0));
  }

  TFixtureFontSystem FFontSystem;
  TQuietBoxes FBoxes;
};

const char* const Fonts = "{\\fonttbl{\\f0 Times New Roman;}{\\f1\\fcharset2 Symbol;}}";

// An RTF style spells out its whole format, inherited values included. Strong repeats size 24 and
// language 1031 from Normal, so both become UndefValue, while bold and the indent 720 are its own
// and stay. Stronger loses bold and 720, which Strong already gives, and keeps italic.
TEST_F(PostLoadFixupsTest, StylesKeepOnlyWhatDiffersFromTheirBase) {
  const auto doc = Load(std::string("{\\rtf1") + Fonts +
                        "{\\stylesheet{\\s0\\f0\\fs24\\lang1031 Normal;}{\\s1\\sbasedon0\\f0\\fs24\\b\\li720\\lang1031 "
                        "Strong;}{\\s2\\sbasedon1\\f0\\fs24\\b\\li720\\i Stronger;}}\\pard\\s2 x\\par}");
  const TStyle& strong = Named(*doc, "Strong");
  EXPECT_EQ(strong.CharFormat[CharValue::Bold], 1);
  EXPECT_EQ(strong.CharFormat[CharValue::Size], UndefValue);
  EXPECT_EQ(strong.CharFormat[CharValue::Language], UndefValue);
  EXPECT_EQ(strong.ParFormat[ParValue::LeftIndent], 720);
  const TStyle& stronger = Named(*doc, "Stronger");
  EXPECT_EQ(stronger.CharFormat[CharValue::Italic], 1);
  EXPECT_EQ(stronger.CharFormat[CharValue::Bold], UndefValue);
  EXPECT_EQ(stronger.ParFormat[ParValue::LeftIndent], UndefValue);
  // The sheet keeps each style's own number.
  EXPECT_EQ(stronger.ParFormat[ParValue::Style], doc->Styles().IndexOfName("Stronger"));
  TCharFormat effective;
  // Walking up the base styles puts the parts together again: italic from Stronger itself, bold
  // from Strong.
  stronger.GetEffectiveFormat(&effective, nullptr, 0);
  EXPECT_EQ(effective[CharValue::Bold], 1);
  EXPECT_EQ(effective[CharValue::Italic], 1);
}

TEST_F(PostLoadFixupsTest, AFileWithoutStyleSheetGetsNormal) {
  const auto doc = Load("{\\rtf1 plain\\par}");
  EXPECT_GE(doc->Styles().IndexOfName("Normal"), 0);
}

// The level is the heading's number less one, counted from 0: heading 3 has level 2. The style is
// found as "Heading 3" though the file writes it in lower case, and body text gets neither
// heading's level.
TEST_F(PostLoadFixupsTest, HeadingStylesGiveTheirParagraphsTheOutlineLevel) {
  const auto doc = Load(
      "{\\rtf1{\\stylesheet{\\s0 Normal;}{\\s1\\sbasedon0 heading 1;}{\\s3\\sbasedon0 heading 3;}}"
      "\\pard\\s1 One\\par\\pard\\s3 Three\\par\\pard\\s0 Body\\par}");
  EXPECT_EQ(Named(*doc, "Heading 3").ParFormat[ParValue::OutlineLevel], 2);
  EXPECT_EQ(doc->Par(0).Format()[ParValue::OutlineLevel], 0);
  EXPECT_EQ(doc->Par(1).Format()[ParValue::OutlineLevel], 2);
  EXPECT_NE(doc->Par(2).Format()[ParValue::OutlineLevel], 0);
  EXPECT_NE(doc->Par(2).Format()[ParValue::OutlineLevel], 2);
}

// \ls3 leads to the override, the override to list id 5 and so to the list. The paragraph itself
// says only \s1, so its list and level can come from nowhere but the style.
TEST_F(PostLoadFixupsTest, AStyleNamesItsListAndItsParagraphsJoinIt) {
  const struct {
    const char* Style;
    int32_t Level;  // -1: the style has no list
  } cases[] = {
      {"{\\s1\\ls3\\ilvl2 Listed;}", 2},
      {"{\\s1\\ls3 Listed;}", 0},  // no level: level 0
      {"{\\s1\\ls9 Listed;}", -1},         // an override number no list has
  };
  for (const auto& c : cases) {
    const auto doc = Load(std::string("{\\rtf1{\\stylesheet{\\s0 Normal;}") + c.Style +
                          "}{\\*\\listtable{\\list{\\listlevel{\\leveltext\\'02\\'00.;}}\\listid5}}"
                          "{\\*\\listoverridetable{\\listoverride\\listid5\\ls3}}\\pard\\s1 x\\par}");
    const TStyle& listed = Named(*doc, "Listed");
    if (c.Level < 0) {
      // 0 stands for no list, so a number without an override leaves the style unlisted instead of
      // pointing at some other list.
      EXPECT_EQ(listed.ParFormat[ParValue::AutoList], 0) << c.Style;
      continue;
    }
    const TAutoList* list = doc->ListOfRef(listed.ParFormat[ParValue::AutoList]);
    ASSERT_NE(list, nullptr) << c.Style;
    EXPECT_EQ(listed.ParFormat[ParValue::ListLevel], c.Level) << c.Style;
    EXPECT_EQ(doc->ListOfPar(doc->Par(0)), list) << c.Style;
    EXPECT_EQ(doc->Par(0).Format()[ParValue::ListLevel], c.Level) << c.Style;
  }
}

// Both paragraphs use the style, whose level is 0. The second also says \ls3\ilvl1 itself, and
// applying the style's list after loading must not put it back to level 0.
TEST_F(PostLoadFixupsTest, AParagraphsOwnListLevelWinsOverItsStyles) {
  const auto doc = Load("{\\rtf1{\\stylesheet{\\s0 Normal;}{\\s1\\ls3\\ilvl0 Listed;}}"
                        "{\\*\\listtable{\\list{\\listlevel{\\leveltext\\'02\\'00.;}}{\\listlevel{\\leveltext\\'02\\'01.;}}"
                        "\\listid5}}{\\*\\listoverridetable{\\listoverride\\listid5\\ls3}}"
                        "\\pard\\s1 styled\\par\\pard\\s1\\ls3\\ilvl1 nested\\par}");
  const TAutoList* list = doc->ListOfPar(doc->Par(0));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(doc->Par(0).Format()[ParValue::ListLevel], 0);
  EXPECT_EQ(doc->ListOfPar(doc->Par(1)), list);
  EXPECT_EQ(doc->Par(1).Format()[ParValue::ListLevel], 1);
}

// Old-style numbering gives every paragraph a list of its own.
std::string OldNumbered(const char* text) {
  return std::string("\\pard{\\*\\pn\\pnlvlbody\\pndec{\\pntxta .}}") + text + "\\par";
}
std::string OldBullet(const char* text) {
  // The bullet is character B7 of font 1, hanging 360 to the left of the indent 720.
  return std::string("\\pard\\fi-360\\li720{\\*\\pn\\pnlvlblt\\pnf1\\pnindent360{\\pntxtb\\'b7}}") + text + "\\par";
}

// Neighbouring numbered paragraphs join one list. Plain text between them starts a second one, so
// the interrupted "b" is in list 1. Equal bullets have nothing to count and share list 0 even
// across the text.
TEST_F(PostLoadFixupsTest, OldStyleNumberedParagraphsShareOneList) {
  const struct {
    const char* Name;
    std::string Body;
    std::vector<int32_t> Lists;  // per paragraph: which of the remaining lists, -1 none
  } cases[] = {
      {"consecutive", OldNumbered("a") + OldNumbered("b") + OldNumbered("c"), {0, 0, 0}},
      {"interrupted", OldNumbered("a") + "\\pard text\\par" + OldNumbered("b"), {0, -1, 1}},
      {"equal bullets", OldBullet("a") + "\\pard text\\par" + OldBullet("b"), {0, -1, 0}},
  };
  for (const auto& c : cases) {
    const auto doc = Load(std::string("{\\rtf1") + Fonts + c.Body + "}");
    ASSERT_EQ(doc->StoryCount(Story::Main), int32_t(c.Lists.size())) << c.Name;
    for (size_t p = 0; p < c.Lists.size(); ++p) {
      const TAutoList* list = doc->ListOfPar(doc->Par(int32_t(p)));
      if (c.Lists[p] < 0) {
        EXPECT_EQ(list, nullptr) << c.Name << " paragraph " << p;
        continue;
      }
      ASSERT_LT(c.Lists[p], doc->ListCount()) << c.Name;
      EXPECT_EQ(list, &doc->List(c.Lists[p])) << c.Name << " paragraph " << p;
    }
    // The highest index plus one: {0, -1, 1} gives 2. The lists made per paragraph and given up by
    // the joining must be gone, or ListCount() would be higher.
    const int32_t distinct = *std::max_element(c.Lists.begin(), c.Lists.end()) + 1;
    EXPECT_EQ(doc->ListCount(), distinct) << c.Name;
  }
}

// Old-style levels joined into one list count with their own level's number.
TEST_F(PostLoadFixupsTest, OldStyleLevelsNumberWithTheirOwnLevel) {
  // words takes further control words for the level, such as \pnprev, which asks for the number of
  // the level above as well.
  const auto numbered = [](int32_t level, const char* words, const char* text) {
    return "\\pard{\\*\\pn\\pnlvl" + std::to_string(level) + words + "\\pndec{\\pntxta .}}" + text + "\\par";
  };
  // In a pattern the character 0 stands for the number of the first level and 1 for that of the
  // second: for the second entry below the first, "\1." shows "2." while "\0.\1." shows "1.2.".
  // \pnprev0 turns the longer form off.
  const struct {
    const char* Name;
    std::string Body;
    std::u16string Second;  // the pattern of the list's second level
  } cases[] = {
      {"own number", numbered(1, "", "a") + numbered(2, "", "b") + numbered(2, "", "c"), std::u16string(u"\1.")},
      {"one each", numbered(1, "", "a") + numbered(2, "", "b"), std::u16string(u"\1.")},
      {"with the level above", numbered(1, "", "a") + numbered(2, "\\pnprev", "b") + numbered(2, "\\pnprev", "c"),
       std::u16string(u"\0.\1.", 4)},
      {"turned off again", numbered(1, "", "a") + numbered(2, "\\pnprev0", "b"), std::u16string(u"\1.")},
  };
  for (const auto& c : cases) {
    const auto doc = Load(std::string("{\\rtf1") + Fonts + c.Body + "}");
    const TAutoList* list = doc->ListOfPar(doc->Par(0));
    ASSERT_NE(list, nullptr) << c.Name;
    EXPECT_EQ(doc->ListOfPar(doc->Par(1)), list) << c.Name;
    // The length is given because the pattern starts with a NUL, which would otherwise make the
    // string empty.
    EXPECT_EQ(list->Levels[0].LevelText, std::u16string(u"\0.", 2)) << c.Name;
    EXPECT_EQ(list->Levels[1].LevelText, c.Second) << c.Name;
  }
}

TEST_F(PostLoadFixupsTest, SymbolFontBulletsMoveIntoTheSymbolRange) {
  const auto doc = Load(std::string("{\\rtf1") + Fonts + OldBullet("a") + "}");
  const TAutoList* list = doc->ListOfPar(doc->Par(0));
  ASSERT_NE(list, nullptr);
  // B7 is moved up by F000, into the private range where symbol fonts keep their characters.
  EXPECT_EQ(list->Levels[0].LevelText, u"\uF0B7");
  // Unset indents of the level read as 0.
  for (int32_t level = 0; level < list->LevelsInUse(); ++level) {
    EXPECT_NE(list->Levels[size_t(level)].ParFormat[ParValue::FirstIndent], UndefValue);
    EXPECT_NE(list->Levels[size_t(level)].ParFormat[ParValue::LeftIndent], UndefValue);
  }
}

// A list level may name its bullet picture by its place among the pictures of a hidden bookmark
// instead of in a picture list of its own; the bookmark is taken out with its pictures.
TEST_F(PostLoadFixupsTest, PictureBulletsComeFromTheirBookmark) {
  // Places count from 0, and 7 lies past the two pictures of the bookmark, so the third level ends
  // up without one.
  const std::string lists =
      "{\\*\\listtable{\\list\\listid5"
      "{\\listlevel\\levelnfc23\\levelpicture1{\\leveltext\\'01o;}}"
      "{\\listlevel\\levelnfc23\\levelpicture0{\\leveltext\\'01o;}}"
      "{\\listlevel\\levelnfc23\\levelpicture7{\\leveltext\\'01o;}}}}"
      "{\\*\\listoverridetable{\\listoverride\\listid5\\ls1}}";
  // The pictures are 1 and 2 pixels wide, so the width tells which one a level got: level 0 names
  // place 1 and must get width 2, level 1 names place 0 and gets width 1. The bold "x" between
  // them shows what happens to other content of the bookmark.
  const std::string pictures = "{\\pict\\pngblip " + HexOfBytes(Png(1, 1)) + "}{\\b x}{\\pict\\pngblip " +
                               HexOfBytes(Png(2, 1)) + "}";
  const auto doc = Load("{\\rtf1" + std::string(Fonts) + lists + "\\pard\\ls1 a\\par\\pard b" +
                        "{\\*\\bkmkstart _PictureBullets}" + pictures + "{\\*\\bkmkend _PictureBullets}c\\par}");
  ASSERT_TRUE(doc);
  const TAutoList* list = doc->ListOfPar(doc->Par(0));
  ASSERT_NE(list, nullptr);
  const int32_t widths[] = {2, 1, 0};  // 0: no picture (the bookmark holds only two)
  for (int32_t level = 0; level < 3; ++level) {
    // The bullet's picture must still be there, although the characters that held the pictures
    // have been taken out of the text.
    const TDocObject* bullet = list->Levels[size_t(level)].PictureBullet;
    if (widths[level] == 0) {
      EXPECT_EQ(bullet, nullptr) << level;
      continue;
    }
    ASSERT_NE(bullet, nullptr) << level;
    EXPECT_EQ(bullet->GetPixelSize().Width, widths[level]) << level;
  }
  // The bookmark and the characters it held are gone; the format tags stay, so the text after
  // it keeps its formatting.
  const TPar& par = doc->Par(1);
  // 0x02 is the paragraph end in the plain stream; the two picture characters and the "x" are
  // missing.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(par.Plain().Data()), size_t(par.Length())), "bc\x02");
  EXPECT_EQ(TParBuilder().Describe(par), "b{b1}{b0}c{par}");
  for (int32_t f = 0; f < doc->FieldCount(); ++f) EXPECT_NE(doc->Field(f).Class, FieldClass::Bookmark) << f;
}

TEST_F(PostLoadFixupsTest, APictureBulletBookmarkIsRemovedEvenWhenNoListNamesIt) {
  const struct {
    const char* Name;
    std::string Body;
    const char* Expected;
  } cases[] = {
      {"empty", "a{\\*\\bkmkstart _PictureBullets}{\\*\\bkmkend _PictureBullets}b", "ab{par}"},
      {"picture", "a{\\*\\bkmkstart _PictureBullets}{\\pict\\pngblip " + HexOfBytes(Png(1, 1)) +
                      "}{\\*\\bkmkend _PictureBullets}b", "ab{par}"},
      // Over a paragraph end nothing is deleted: only the bookmark goes.
      {"two paragraphs", "a{\\*\\bkmkstart _PictureBullets}x\\par y{\\*\\bkmkend _PictureBullets}b",
       "ax{par}yb{par}"},
      {"other bookmark", "a{\\*\\bkmkstart Other}x{\\*\\bkmkend Other}b", "a{<#}x{>#}b{par}"},
  };
  for (const auto& c : cases) {
    const auto doc = Load("{\\rtf1" + std::string(Fonts) + c.Body + "\\par}");
    ASSERT_TRUE(doc) << c.Name;
    std::string text;
    for (int32_t p = 0; p < doc->StoryCount(Story::Main); ++p) text += TParBuilder().Describe(doc->Par(p));
    // Field numbers are program-wide; the first font of the table starts the text.
    static const std::regex fields(R"(\{([<>])#\d+\})");
    static const std::regex font(R"(^\{f\d+\})");
    EXPECT_EQ(std::regex_replace(std::regex_replace(text, fields, "{$1#}"), font, ""), c.Expected) << c.Name;
  }
}

// For height 9 the thirds are rows 0 to 2 and 6 to 8, so a black row 4 goes unseen while a black
// row 0 or 8 counts. A height of 1 has a third of 0 rows, so nothing is looked at and even black
// is blank. A fully transparent pixel is blank although its colour is black, and FEFEFE is already
// not white.
TEST(PostLoadFixupsRasterTest, BlankMeansWhiteInTheTopAndBottomThirds) {
  const auto bitmap = [](int32_t width, int32_t height, uint32_t argb, int32_t markY, uint32_t mark) {
    TBitmap32 b = TBitmap32::Make(width, height);
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) b.SetPixel(x, y, y == markY ? mark : argb);
    return b;
  };
  const struct {
    const char* Name;
    TBitmap32 Bitmap;
    bool Blank;
  } cases[] = {
      {"white", bitmap(4, 9, 0xFFFFFFFF, -1, 0), true},
      {"transparent", bitmap(4, 9, 0x00000000, -1, 0), true},
      {"black top row", bitmap(4, 9, 0xFFFFFFFF, 0, 0xFF000000), false},
      {"black bottom row", bitmap(4, 9, 0xFFFFFFFF, 8, 0xFF000000), false},
      {"black middle row", bitmap(4, 9, 0xFFFFFFFF, 4, 0xFF000000), true},
      {"one pixel high", bitmap(4, 1, 0xFF000000, -1, 0), true},
      {"grey", bitmap(2, 6, 0xFFFEFEFE, -1, 0), false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsBlankRaster(c.Bitmap), c.Blank) << c.Name;
}

// Reads nothing itself: records the addresses asked for and gives a new picture for those it
// is told to allow.
class TFakeLinkedPictures final : public ILinkedPictures {
public:
  // The address is logged before it is judged, so refused ones are counted too. The registry of
  // the document owns the new picture; Given is a bare pointer to it.
  TDocObject* LoadLinkedPicture(TDoc& doc, const std::u16string& address) override {
    Asked.push_back(address);
    if (address != Allowed) return nullptr;
    Given = &doc.ObjectRegistry().RegisterObject(std::make_unique<TDocPicture>(&doc));
    return Given;
  }
  bool IsBlankPicture(const TDocObject&) override { return Blank; }

  std::u16string Allowed = u"pictures/logo.png";
  bool Blank = true;
  std::vector<std::u16string> Asked;
  TDocObject* Given = nullptr;
};

// The result is looked at first: a placeholder that is already drawn is kept and its address is
// not asked for, hence Asked stays empty in that case. Otherwise the address goes to
// ILinkedPictures, and a null answer leaves the result as it was.
TEST_F(PostLoadFixupsTest, IncludedPicturesReplaceBlankPlaceholdersOnlyWhereThePolicyAllows) {
  const std::string placeholder = "{\\pict\\pngblip\\picw1\\pich1 " + HexOfBytes(Png(1, 1)) + "}";
  const struct {
    const char* Name;
    std::string Address;
    std::string Result;
    bool Blank;
    bool Replaced;
  } cases[] = {
      {"blank placeholder", "pictures/logo.png", placeholder, true, true},
      {"text result", "pictures/logo.png", "x", true, true},
      {"drawn placeholder", "pictures/logo.png", placeholder, false, false},
      {"refused address", "../secret.png", placeholder, true, false},
      {"web address", "https://example.com/a.png", placeholder, true, false},
  };
  for (const auto& c : cases) {
    TFakeLinkedPictures pictures;
    pictures.Blank = c.Blank;
    InstallPostLoadFixups(&pictures);
    const auto doc = Load("{\\rtf1\\pard a{\\field{\\*\\fldinst INCLUDEPICTURE \"" + c.Address +
                          "\" \\\\* MERGEFORMAT}{\\fldrslt " + c.Result + "}} b\\par}");
    // Back to the plain installation before the local pictures goes out of scope, so no pointer to
    // it is left behind.
    InstallPostLoadFixups();
    ASSERT_TRUE(doc) << c.Name;
    EXPECT_EQ(pictures.Asked.size(), c.Blank ? 1u : 0u) << c.Name;
    const TPar& par = doc->Par(0);
    // find() gives npos when there is none, which becomes -1 in an int32_t; the comparisons below
    // count on that.
    const int32_t at = std::string_view(reinterpret_cast<const char*>(par.Plain().Data()), size_t(par.Length()))
                           .find(char(PlainCode::Picture));
    if (!c.Replaced) {
      EXPECT_EQ(at != -1, c.Result == placeholder) << c.Name;
      continue;
    }
    ASSERT_NE(at, -1) << c.Name;
    EXPECT_EQ(par.Length(), 5) << c.Name;  // "a", the picture, " b", the mark
    EXPECT_EQ(doc->ObjectRegistry().Count(), 1) << c.Name;  // the placeholder is gone
    ASSERT_EQ(doc->FieldCount(), 1) << c.Name;
    EXPECT_EQ(doc->Field(0).Instruction, u"INCLUDEPICTURE \"pictures/logo.png\"") << c.Name;
  }
}


// Each picture takes the place of the first character of its result: "xyz" becomes the picture,
// 0x0A in the plain stream, and "yz". The second field must still be found after the first has
// been changed.
TEST_F(PostLoadFixupsTest, SeveralIncludedPicturesInOneParagraph) {
  TFakeLinkedPictures pictures;
  InstallPostLoadFixups(&pictures);
  const std::string field = "{\\field{\\*\\fldinst INCLUDEPICTURE \"pictures/logo.png\"}{\\fldrslt xyz}}";
  const auto doc = Load("{\\rtf1\\pard a" + field + " b" + field + " c\\par}");
  InstallPostLoadFixups();
  ASSERT_TRUE(doc);
  EXPECT_EQ(pictures.Asked.size(), 2u);
  const TPar& par = doc->Par(0);
  std::string plain(reinterpret_cast<const char*>(par.Plain().Data()), size_t(par.Length()));
  EXPECT_EQ(plain, std::string("a\x0Ayz b\x0Ayz c\x02"));
}

// "endnote reference" is recognised in lower case too. Script value 1 is superscript.
TEST_F(PostLoadFixupsTest, NoteReferenceStylesGiveTheNoteMarkFormats) {
  const auto doc = Load("{\\rtf1{\\stylesheet{\\s0 Normal;}{\\*\\cs10\\super\\b Footnote Reference;}"
                        "{\\*\\cs11\\i endnote reference;}}\\pard x\\par}");
  EXPECT_EQ(doc->FootnoteRefFormat()[CharValue::Script], 1);
  EXPECT_EQ(doc->FootnoteRefFormat()[CharValue::Bold], 1);
  EXPECT_EQ(doc->EndnoteRefFormat()[CharValue::Italic], 1);
}

// A paragraph's content in short: "<3" and ">3" a field of that class starting and ending,
// "{n}" the character style n, "#" the automatic note mark, text as it stands.
std::string Described(const TPar& par) {
  std::string out;
  const uint8_t* data = par.Content().Data();
  const int32_t count = par.Content().Count();
  // No step in the loop head: a character is 1 byte, while a 0 byte opens a tag of TagSize bytes.
  for (int32_t i = 0; i < count;) {
    if (data[i] != 0) {
      out += char(data[i++]);
      continue;
    }
    const uint8_t kind = TagKind(data + i);
    const int32_t value = TagValue(data + i);
    if (kind == TagKinds::FieldStart || kind == TagKinds::FieldEnd) {
      // 99 stands for a tag whose field does not exist, so a broken link shows up in the string
      // and does not stop the test run.
      const TField* field = TagObject<TField>(value);
      out += (kind == TagKinds::FieldStart ? "<" : ">") + std::to_string(field ? field->Class : 99);
    } else if (kind == CharValue::CharStyle) {
      out += "{" + std::to_string(value) + "}";
    } else if (kind == TagKinds::SpecialChar && value == PlainCode::NoteMark) {
      out += "#";
    }
    i += TagSize;
  }
  return out;
}

const char* const NoteStyles = "{\\stylesheet{\\s0 Normal;}{\\*\\cs10\\super Footnote Reference;}}";

// In the results a field of class 3 encloses the mark in the main text, class 4 the mark repeated
// in the note and class 2 the whole note. "x<3{10}*>3{-1}" reads: text, field start, reference
// style on, the mark, field end, style off. The style therefore starts inside the field and ends
// after it.
TEST_F(PostLoadFixupsTest, MarksInTheNoteReferenceStyleBecomeNoteMarks) {
  const struct {
    const char* Body;
    const char* Main;  // the paragraph with the reference
    const char* Note;  // the note's paragraph
  } cases[] = {
      // A custom mark, in the reference and in the note.
      {"x{\\cs10 *}{\\footnote\\pard {\\cs10 *} note}\\par", "x<3{10}*>3{-1}", "<2<4{10}*>4{-1} note>2"},
      // The automatic number, styled by the file.
      {"x{\\cs10\\chftn}{\\footnote\\pard {\\cs10\\chftn} note}\\par", "x<3{10}#>3{-1}", "<2<4{10}#>4{-1} note>2"},
      // The automatic number in the note without the style: it is wrapped in it.
      {"x{\\cs10\\chftn}{\\footnote\\pard \\chftn  note}\\par", "x<3{10}#>3{-1}", "<2<4{10}#>4{-1} note>2"},
      // No note number: the note's first superscript run is its mark.
      {"x{\\cs10 a}{\\footnote\\pard {\\super b} note}\\par", "x<3{10}a>3{-1}", "<2<4{10}b>4{-1} note>2"},
  };
  for (const auto& c : cases) {
    const auto doc = Load(std::string("{\\rtf1") + NoteStyles + "\\pard " + c.Body + "}");
    ASSERT_EQ(doc->StoryCount(Story::Footnotes), 1) << c.Body;
    std::string main = Described(doc->Par(0));
    std::string note = Described(doc->Par(doc->StoryFirstPar(Story::Footnotes)));
    // Formats other than the style are left out of the description; the paragraph end too.
    const auto trim = [](std::string text) {
      while (!text.empty() && (text.back() == '\x02' || text.back() == '\0')) text.pop_back();
      return text;
    };
    EXPECT_EQ(trim(main), c.Main) << c.Body;
    EXPECT_EQ(trim(note), c.Note) << c.Body;
    // The note's copy of its mark belongs to the reference.
    const TField* reference = nullptr;
    const TField* mark = nullptr;
    for (int32_t f = 0; f < doc->FieldCount(); ++f) {
      if (doc->Field(f).Class == FieldClass::NoteReference) reference = &doc->Field(f);
      if (doc->Field(f).Class == FieldClass::NoteMark) mark = &doc->Field(f);
    }
    ASSERT_NE(mark, nullptr) << c.Body;
    EXPECT_EQ(mark->NoteRef, reference) << c.Body;
  }
}

TEST_F(PostLoadFixupsTest, StyledTextWithoutANoteStaysText) {
  // No notes at all, and a styled run in the main text away from any reference.
  for (const char* body : {"x{\\cs10 *}y\\par", "x{\\cs10 *}y{\\cs10 1}{\\footnote\\pard note}\\par"}) {
    const auto doc = Load(std::string("{\\rtf1") + NoteStyles + "\\pard " + body + "}");
    int32_t marks = 0;
    for (int32_t f = 0; f < doc->FieldCount(); ++f) marks += doc->Field(f).Class == FieldClass::NoteMark;
    EXPECT_EQ(marks, 0) << body;
    // Seven characters reach past the "*" to the tag that ends the style; a reference field would
    // show as "<3" before "{10}".
    EXPECT_EQ(Described(doc->Par(0)).substr(0, 7), "x{10}*{") << body;
  }
}

// A custom mark raised by superscript before its style takes the superscript in with it.
TEST_F(PostLoadFixupsTest, ACustomMarksReferenceTakesInItsSuperscript) {
  const auto doc = Load(std::string("{\\rtf1") + NoteStyles + "\\pard x{\\super\\cs10 *}{\\footnote\\pard note\\par}\\par}");
  const TPar& par = doc->Par(0);
  const uint8_t* data = par.Content().Data();
  int32_t start = -1;
  int32_t super = -1;
  // Steps through single characters; a tag is known by its first byte 0 and last byte 1 and is
  // skipped whole. The first field start and the first superscript are kept.
  for (int32_t i = 0; i + TagSize <= par.Content().Count(); ++i) {
    if (data[i] != 0 || data[i + TagSize - 1] != 1) continue;
    if (TagKind(data + i) == TagKinds::FieldStart && start < 0) start = i;
    if (TagKind(data + i) == CharValue::Script && TagValue(data + i) == 1 && super < 0) super = i;
    i += TagSize - 1;
  }
  // A start left at -1 would pass the comparison at the end without a field being there.
  ASSERT_GE(start, 0);
  ASSERT_GE(super, 0);
  EXPECT_LT(start, super);
}

// A restored safe copy is RTF on disk but goes back to the format its document had, so that
// saving writes that format under the document's own name; an ordinary RTF file stays RTF.
TEST_F(PostLoadFixupsTest, ARestoredSafeCopyTakesBackTheFormatItsFileNames) {
  const struct {
    bool Restored;
    const char* Format;
    TDocFormat Expected;
  } cases[] = {{true, "DOCX", TDocFormat::Docx}, {true, "TXT", TDocFormat::Text}, {true, "RTF", TDocFormat::Rtf},
               {true, "", TDocFormat::Rtf},      {false, "DOCX", TDocFormat::Rtf}};
  for (const auto& c : cases) {
    TDoc doc(true);
    doc.SetState(LoadState::RestoredFromSafeCopy, c.Restored);
    // An empty Format leaves the group out altogether, and the copy then stays RTF even when
    // restored.
    const std::string format = *c.Format ? std::string("{\\*\\autosavedorigfmt ") + c.Format + "}" : "";
    ASSERT_TRUE(LoadRtfInto(doc, "{\\rtf1{\\info" + format + "}\\pard text\\par}"));
    EXPECT_EQ(doc.Format(), c.Expected) << c.Format << (c.Restored ? " restored" : "");
  }
}

// Rows 1 and 2 come in with first edges 3002 and 2999 and are drawn to 3000, the edge of row 0;
// its left margin replaces the 40 of row 1 and fills in the rows that give none. A header row
// counts only in an unbroken run from the top, so row 2 loses the \trhdr it came with.
TEST_F(PostLoadFixupsTest, RowsAgreeWithTheFirstRowAndTheColumnEdges) {
  const auto doc = Load(
      "{\\rtf1\\trowd\\trhdr\\trpaddl100\\trpaddfl3\\cellx3000\\cellx6000\\intbl a\\cell b\\cell\\row"
      "\\trowd\\trpaddl40\\trpaddfl3\\cellx3002\\cellx6000\\intbl c\\cell d\\cell\\row"
      "\\trowd\\trhdr\\cellx2999\\cellx6000\\intbl e\\cell f\\cell\\row"
      "\\trowd\\clvmgf\\cellx3000\\clvmgf\\cellx6000\\intbl g\\cell h\\cell\\row"
      "\\trowd\\clvmrg\\cellx3000\\clvmrg\\cellx6000\\intbl \\cell \\cell\\row\\pard after\\par}");
  ASSERT_EQ(doc->TableRowCount(), 5);
  for (int32_t r = 0; r < 5; ++r) {
    const TRowFormat& row = doc->TableRow(r).Format;
    EXPECT_EQ(row.Cells[0].RightEdge, 3000) << "row " << r;
    EXPECT_EQ(row.MarginLeft, doc->TableRow(0).Format.MarginLeft) << "row " << r;
  }
  EXPECT_EQ(doc->TableRow(0).Format.HeaderRow, 1);
  EXPECT_EQ(doc->TableRow(1).Format.HeaderRow, 0);
  EXPECT_EQ(doc->TableRow(2).Format.HeaderRow, 0);  // follows a row that is no header
  EXPECT_EQ(doc->TableRow(0).Format.Height, 0);
  EXPECT_EQ(doc->TableRow(4).Format.Height, 180);  // only merged cells: not collapsed to nothing
}

// Widths are held between 10 and 120: 200 becomes 120, 2 becomes 10, and 30 and 40 stay. Double
// and thick lines turn into single ones, while \brdrnone stays without a line.
TEST_F(PostLoadFixupsTest, TableBordersAreSingleAndWithinTheDrawnWidths) {
  const struct {
    const char* Border;
    TBorderRecord Expected;
  } cases[] = {
      {"\\brdrs\\brdrw200", {120, SingleBorder, AutoColor, {}}},
      {"\\brdrdb\\brdrw200", {120, SingleBorder, AutoColor, {}}},
      {"\\brdrs\\brdrw2", {10, SingleBorder, AutoColor, {}}},
      {"\\brdrth\\brdrw30", {30, SingleBorder, AutoColor, {}}},
      {"\\brdrnone\\brdrw40", {40, NoBorder, AutoColor, {}}},
  };
  for (const auto& c : cases) {
    const auto doc = Load(std::string("{\\rtf1\\trowd\\clbrdrb") + c.Border +
                          "\\cellx3000\\intbl a\\cell\\row\\pard after\\par}");
    ASSERT_EQ(doc->TableRowCount(), 1) << c.Border;
    EXPECT_EQ(doc->TableRow(0).Format.Cells[0].Borders[BorderSide::Bottom], c.Expected) << c.Border;
  }
}

// The row's left border goes to the first cell and its bottom border to the cells of the last row.
// Between rows the inner horizontal border is used: width 3 is raised to the least width, 10.
TEST_F(PostLoadFixupsTest, CellsWithoutBordersTakeTheRowsBorders) {
  const auto doc = Load(
      "{\\rtf1\\trowd\\trbrdrl\\brdrs\\brdrw15\\trbrdrb\\brdrs\\brdrw20\\trbrdrh\\brdrs\\brdrw3"
      "\\cellx2000\\cellx4000\\intbl a\\cell b\\cell\\row"
      "\\trowd\\trbrdrl\\brdrs\\brdrw15\\trbrdrb\\brdrs\\brdrw20\\trbrdrh\\brdrs\\brdrw3"
      "\\cellx2000\\cellx4000\\intbl c\\cell d\\cell\\row\\pard after\\par}");
  ASSERT_EQ(doc->TableRowCount(), 2);
  const TRowFormat& first = doc->TableRow(0).Format;
  const TRowFormat& last = doc->TableRow(1).Format;
  EXPECT_EQ(first.Cells[0].Borders[BorderSide::Left].Width, 15);
  EXPECT_EQ(first.Cells[1].Borders[BorderSide::Left].Kind, 0);  // no inner vertical border given
  EXPECT_EQ(first.Cells[0].Borders[BorderSide::Bottom].Width, 10);  // the inner horizontal, widened
  EXPECT_EQ(last.Cells[1].Borders[BorderSide::Bottom].Width, 20);
}

// The merged cells act as one: the left border comes from the top cell and the bottom border, 40,
// from the last one, and both cells then carry the same full set.
TEST_F(PostLoadFixupsTest, AVerticalMergeShowsItsFirstCellsBordersThroughout) {
  const auto doc = Load(
      "{\\rtf1\\trowd\\clvmgf\\clbrdrl\\brdrs\\brdrw30\\cellx2000\\cellx4000\\intbl a\\cell b\\cell\\row"
      "\\trowd\\clvmrg\\clbrdrb\\brdrs\\brdrw40\\cellx2000\\cellx4000\\intbl \\cell d\\cell\\row\\pard after\\par}");
  ASSERT_EQ(doc->TableRowCount(), 2);
  const TCellRecord& top = doc->TableRow(0).Format.Cells[0];
  const TCellRecord& below = doc->TableRow(1).Format.Cells[0];
  EXPECT_EQ(top.Borders[BorderSide::Bottom].Width, 40);
  EXPECT_EQ(below.Borders, top.Borders);
}

// Loads as a document with a window does, which repairs what a file leaves unfinished.
std::unique_ptr<TDoc> LoadRepairing(std::string_view rtf) {
  auto doc = std::make_unique<TDoc>(true);
  // Has to be set on the document before the load, so this helper makes the TDoc itself instead of
  // using LoadRtfText.
  doc->SetState(LoadState::RepairTrailingStructure, true);
  EXPECT_TRUE(LoadRtfInto(*doc, rtf)) << rtf;
  return doc;
}

// The plain stream with its end mark: 0x02 ends a paragraph and 0x05 a table row.
std::string PlainOf(const TPar& par) {
  return std::string(reinterpret_cast<const char*>(par.Plain().Data()), size_t(par.Length()));
}

// Table value 0 marks a paragraph outside a table. With no \row in the text, "a" and "b" both turn
// into ordinary paragraphs.
TEST_F(PostLoadFixupsTest, CellsThatNoRowEndClosesAreNoTable) {
  const auto doc = LoadRepairing("{\\rtf1\\trowd\\cellx3000\\intbl a\\cell\\intbl b\\cell\\pard after\\par}");
  ASSERT_EQ(doc->StoryCount(Story::Main), 3);
  for (int32_t p = 0; p < 3; ++p) EXPECT_EQ(doc->Par(p).Format()[ParValue::Table], 0) << p;
  // A complete row before them stays a table.
  const auto kept = LoadRepairing("{\\rtf1\\trowd\\cellx3000\\intbl a\\cell\\row\\intbl b\\cell\\pard after\\par}");
  // "a", the row end, "b" and "after": a closed row has a paragraph of its own for its end, and
  // the repair stops there, so 0 and 1 stay in the table while 2 leaves it.
  ASSERT_EQ(kept->StoryCount(Story::Main), 4);
  EXPECT_NE(kept->Par(0).Format()[ParValue::Table], 0);
  EXPECT_NE(kept->Par(1).Format()[ParValue::Table], 0);
  EXPECT_EQ(kept->Par(2).Format()[ParValue::Table], 0);
}

TEST_F(PostLoadFixupsTest, ATableAtTheEndOfTheTextGetsAParagraphAfterIt) {
  const auto doc = LoadRepairing("{\\rtf1\\trowd\\cellx3000\\intbl\\b a\\cell\\row}");
  const int32_t last = doc->StoryLastPar(Story::Main);
  // The cell, the row end and the added paragraph make three, so the last index is at least 2. The
  // added one holds nothing but its end mark.
  ASSERT_GE(last, 2);
  EXPECT_EQ(PlainOf(doc->Par(last - 1)), "\x05");
  EXPECT_EQ(PlainOf(doc->Par(last)), "\x02");
  EXPECT_EQ(doc->Par(last).Format()[ParValue::Table], 0);
}

// \qc and \sa400 hold for the whole row and \b\i come right before \row, so they would reach the
// row-end paragraph too. Its alignment and spacing go back to the defaults while the table value
// stays, and its content shrinks to one tag.
TEST_F(PostLoadFixupsTest, ARowEndIsOnlyItsMarkWithTheRowEndFormat) {
  const auto doc = Load("{\\rtf1\\trowd\\cellx3000\\pard\\intbl\\qc\\sa400 a\\cell\\b\\i\\row\\pard after\\par}");
  ASSERT_EQ(doc->StoryCount(Story::Main), 3);
  const TPar& rowEnd = doc->Par(1);
  ASSERT_EQ(PlainOf(rowEnd), "\x05");
  EXPECT_EQ(rowEnd.Content().Count(), TagSize);  // the row-end tag alone
  EXPECT_EQ(TagKind(rowEnd.Content().Data()), TagKinds::RowEnd);
  EXPECT_EQ(rowEnd.Format()[ParValue::Alignment], DefParFormat()[ParValue::Alignment]);
  EXPECT_EQ(rowEnd.Format()[ParValue::SpaceAfter], DefParFormat()[ParValue::SpaceAfter]);
  EXPECT_NE(rowEnd.Format()[ParValue::Table], 0);
  // The cell keeps its own format.
  EXPECT_EQ(doc->Par(0).Format()[ParValue::Alignment], 1);
}

}  // namespace
}  // namespace tessarin::test
