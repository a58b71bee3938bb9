/*
 * Checks the mapping between language tags and numeric language ids in both directions, with
 * chosen cases and over both tables. The user's language and the language names come from the
 * system, so the last two tests install a fake source with SetLocaleInfo before they ask. That
 * source is program-wide, and the fixture removes it after each test.
 */
#include "foundation/LangTags.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ILocaleInfo.h"

namespace tessarin {

namespace {

class TFakeLocaleInfo final : public ILocaleInfo {
public:
  explicit TFakeLocaleInfo(std::string userTag) : FUserTag(std::move(userTag)) {}
  std::string UserLanguageTag() const override { return FUserTag; }
  // Knows two tags; any other gets an empty name, as from a system without that language.
  std::u16string LanguageName(std::string_view tag) const override {
    return tag == "de-DE" ? u"German (Germany)" : tag == "tr-IN" ? u"Turkish (India)" : u"";
  }
  std::u16string UserName() const override { return {}; }

private:
  std::string FUserTag;
};

class LangTagsTest : public ::testing::Test {
protected:
  void TearDown() override { SetLocaleInfo(nullptr); }
};

}  // namespace

// A tag not found as a whole falls back to its language part plus 1024: de-XX gives 7 + 1024 =
// 1031. Case matters, so DE-de finds nothing, while de-de still falls back to de. Digits alone are
// taken as the id itself if they fit.
TEST_F(LangTagsTest, TagsGiveLanguageIds) {
  const struct {
    const char* tag;
    int32_t id;
  } cases[] = {
      {"de-DE", 1031},     {"de-XX", 1031},  {"de", 1031},        {"de-", 1031},       {"1049", 1049},
      {"DE-de", 0},        {"de-de", 1031},  {"", 0},             {"12ab", 0},         {"99999999999", 0},
      {"es-ES-ts", 1034},  {"es-ES", 3082},  {"az-AZ-Latn", 1068}, {"az-AZ", 1068},    {"sh", 1050},
      {"tr-IN", 2080},     {"en-JA", 8201},  {"ko-KR", 1042},     {"kok-IN", 1111},    {"zz-ZZ", 0},
      {"d-DE", 0},         {"-de", 0},       {"x", 0},            {"quz-PE", 3179},    {"la", 1142},
  };
  for (const auto& c : cases) EXPECT_EQ(LangTagToLangId(c.tag), c.id) << '"' << c.tag << '"';
}

TEST_F(LangTagsTest, EveryTableEntryIsFoundByItsTag) {
  EXPECT_EQ(PrimaryLangTags().size(), 71u);
  EXPECT_EQ(FullLangTags().size(), 175u);
  for (const TLangTag& entry : FullLangTags()) {
    EXPECT_EQ(LangTagToLangId(entry.Tag), entry.Id) << entry.Tag;
    // Reading the tag back works only as long as no two full entries share an id.
    EXPECT_EQ(LangIdToTag(entry.Id), entry.Tag);
  }
  for (const TLangTag& entry : PrimaryLangTags()) {
    EXPECT_EQ(LangTagToLangId(entry.Tag), entry.Id + 1024) << entry.Tag;
  }
}

TEST_F(LangTagsTest, IdsWithoutATagAreWrittenInDecimal) {
  EXPECT_EQ(LangIdToTag(1033), "en-US");
  EXPECT_EQ(LangIdToTag(1024), "1024");
  EXPECT_EQ(LangIdToTag(7), "7");
  // The lowest int32_t is written as a subtraction because 2147483648 does not fit an int.
  EXPECT_EQ(LangIdToTag(-2147483647 - 1), "-2147483648");
}

TEST_F(LangTagsTest, UserLanguageComesFromTheSystemWithEnglishAsLastResort) {
  const struct {
    // fr-XX falls back to 12 + 1024 = 1036; tags without a known language end at 1033.
    const char* tag;
    int32_t id;
  } cases[] = {{"de-AT", 3079}, {"fr-XX", 1036}, {"", 1033}, {"C", 1033}, {"zz-ZZ", 1033}};
  for (const auto& c : cases) {
    SetLocaleInfo(std::make_unique<TFakeLocaleInfo>(c.tag));
    EXPECT_EQ(GetUserDefaultLangId(), c.id) << '"' << c.tag << '"';
  }
}

TEST_F(LangTagsTest, LanguageNamesAreAskedByTag) {
  SetLocaleInfo(std::make_unique<TFakeLocaleInfo>("en-US"));
  EXPECT_EQ(GetLocaleLanguageName(1031), "German (Germany)");
  EXPECT_EQ(GetLocaleLanguageName(2080), "Turkish (India)");
  EXPECT_EQ(GetLocaleLanguageName(1033), "");   // the system does not know it
  EXPECT_EQ(GetLocaleLanguageName(1024), "");   // no tag
  EXPECT_EQ(GetLocaleLanguageName(-2147483647 - 1), "");
}

}  // namespace tessarin
