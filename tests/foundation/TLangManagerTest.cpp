/*
 * Checks the language list, the names shown for language ids and the history of recently used
 * languages. The list is filled by Init from the current locale, while the history comes from
 * LoadHistory or AddToHistory and goes out through SaveHistory. A map stands in for the settings
 * store, so the stored keys can be compared one by one. The locale, the spellchecker languages and
 * the shared manager are global state, which the tests that change it put back before they end.
 * The user's own language differs between machines, so expectations ask GetUserDefaultLangId for
 * it instead of naming one.
 */
#include "foundation/TLangManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/UndefValue.h"
#include "foundation/ConstantTables.h"
#include "foundation/LangTags.h"
#include "foundation/Paths.h"
#include "platform/ILocaleInfo.h"
#include "foundation/TSettingsStorage.h"
#include "support/OptionsFixture.h"

namespace tessarin {

namespace {

// Integers by "section\name".
class TMapStorage final : public TSettingsStorage {
public:
  // The section stays in force for the reads and writes that follow, as they pass the bare name
  // alone. "Count" after OpenSection("LangHistory") becomes the key "LangHistory\Count".
  void OpenSection(const std::string& section) override { FSection = section; }
  // A value outside the range is not clamped but replaced by the default, just as a missing one
  // is. The test with a stored count of 40 relies on this.
  int32_t ReadInteger(const std::string& name, int32_t minimum, int32_t maximum, int32_t defaultValue) override {
    const auto found = Values.find(FSection + "\\" + name);
    if (found == Values.end() || found->second < minimum || found->second > maximum) return defaultValue;
    return found->second;
  }
  void WriteInteger(const std::string& name, int32_t value) override { Values[FSection + "\\" + name] = value; }

  std::map<std::string, int32_t> Values;

private:
  std::string FSection;
};

}  // namespace

TEST(TLangManagerTest, NamesOfNoLanguageUnknownIdsAndKnownOnes) {
  TLangManager manager;
  manager.Init(nullptr);
  EXPECT_EQ(manager.GetLanguageName(1024), "<none>");
  EXPECT_EQ(manager.GetLanguageName(UndefValue), "<none>");
  // 0x7FFF is 32767, an id without a name, so the number itself has to appear in the text.
  EXPECT_EQ(manager.GetLanguageName(0x7FFF), "<Another language (ID: 32767)>");
  // Latin keeps its name where the locale has none for it.
  EXPECT_NE(manager.GetLanguageName(1142).find("Latin"), std::string::npos);
  EXPECT_EQ(manager.GetLanguageName(1031), GetLocaleLanguageName(1031));
  EXPECT_FALSE(manager.GetLanguageName(1031).empty());
  ASSERT_GT(manager.Languages().size(), 100u);
  // Comparing each name with the one before it proves the order of the whole list; equal
  // neighbours are allowed.
  for (size_t i = 1; i < manager.Languages().size(); ++i) {
    EXPECT_LE(CompareTextIgnoringCase(manager.Languages()[i - 1].Name, manager.Languages()[i].Name), 0);
  }
  // Without a stored history the user's language comes first.
  EXPECT_EQ(manager.LangHistory(), (std::vector<int32_t>{GetUserDefaultLangId()}));
}

TEST(TLangManagerTest, TheListHoldsEveryLanguageTheSystemNamesAnIdFor) {
  TLangManager manager;
  manager.Init(nullptr);
  const auto listed = [&](int32_t id) {
    return std::any_of(manager.Languages().begin(), manager.Languages().end(),
                       [&](const auto& entry) { return entry.Id == id; });
  };
  const struct {
    int32_t id;
    const char* name;
  } cases[] = {
      {16393, "English (India)"},        // behind English of Indonesia and Hong Kong
      {18441, "English (Singapore)"},
      {5146, "Bosnian (Latin, Bosnia And Herzegovina)"},  // behind Croatian
      {10266, "Serbian (Cyrillic, Serbia)"},
      {1150, "Breton (France)"},         // languages the tag tables do not hold
      {1134, "Luxembourgish (Luxembourg)"},
      {1159, "Kinyarwanda (Rwanda)"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(listed(c.id)) << c.id;
    EXPECT_EQ(manager.GetLanguageName(c.id), c.name) << c.id;
  }
  // An id that the tag tables do not hold comes back as its decimal number, although the language
  // list above does have a name for it.
  EXPECT_EQ(LangIdToTag(1150), "1150") << "the document formats' tag tables stay as they are";
}

TEST(TLangManagerTest, TheHistoryKeepsTheMostRecentFirstAndAtMostEight) {
  TLangManager manager;
  // Nine ids go in and eight stay: 1, the oldest, falls off the end.
  for (int32_t id = 1; id <= 9; ++id) manager.AddToHistory(id);
  EXPECT_EQ(manager.LangHistory(), (std::vector<int32_t>{9, 8, 7, 6, 5, 4, 3, 2}));
  // An id already in the list moves to the front instead of appearing twice, so the length stays 8
  // and the others keep their order.
  manager.AddToHistory(5);
  EXPECT_EQ(manager.LangHistory(), (std::vector<int32_t>{5, 9, 8, 7, 6, 4, 3, 2}));
}

TEST(TLangManagerTest, TheHistoryIsReadBackInItsOrder) {
  TMapStorage store;
  // The entries are stored under letters by position, A being the most recent, and Count tells how
  // many of them to read.
  store.Values = {{"LangHistory\\Count", 3}, {"LangHistory\\A", 1049}, {"LangHistory\\B", 1031}, {"LangHistory\\C", 1036}};
  TLangManager manager;
  manager.LoadHistory(store);
  EXPECT_EQ(manager.LangHistory(), (std::vector<int32_t>{1049, 1031, 1036}));

  TMapStorage saved;
  // The new id takes the front, so on saving each older one moves on by a letter: 1049 goes from A
  // to B, and 1036 from C to D.
  manager.AddToHistory(1033);
  manager.SaveHistory(saved);
  EXPECT_EQ(saved.Values, (std::map<std::string, int32_t>{{"LangHistory\\A", 1033},
                                                          {"LangHistory\\B", 1049},
                                                          {"LangHistory\\C", 1031},
                                                          {"LangHistory\\D", 1036},
                                                          {"LangHistory\\Count", 4}}));
  TLangManager again;
  again.LoadHistory(saved);
  EXPECT_EQ(again.LangHistory(), manager.LangHistory());

  // A count out of range counts as none stored.
  TMapStorage broken;
  broken.Values = {{"LangHistory\\Count", 40}};
  TLangManager fresh;
  fresh.LoadHistory(broken);
  EXPECT_EQ(fresh.LangHistory(), (std::vector<int32_t>{GetUserDefaultLangId()}));
}

// A locale whose names start in either case: the boxes list them alphabetically all the same.
class TMixedCaseLocale final : public ILocaleInfo {
public:
  std::string UserLanguageTag() const override { return "en-US"; }
  // The tag itself serves as the name, with a capital first letter from 'm' on: "af" stays as it
  // is, "mk" becomes "Mk". A comparison by character code would put the capitals first, since 'M'
  // is below 'a', and the check on the first name would fail.
  std::u16string LanguageName(std::string_view tag) const override {
    std::u16string name(tag.begin(), tag.end());
    if (!name.empty() && name[0] >= u'm') name[0] = char16_t(name[0] - u'a' + u'A');
    return name;
  }
  std::u16string UserName() const override { return {}; }
};

TEST(TLangManagerTest, NamesSortAlphabeticallyWhateverTheirCase) {
  SetLocaleInfo(std::make_unique<TMixedCaseLocale>());
  TLangManager manager;
  manager.Init(nullptr);
  // Init has already copied the names into the list, so the fake locale can go now. Doing it
  // before the first ASSERT keeps it from leaking into other tests when that one fails and leaves
  // the function.
  SetLocaleInfo(nullptr);
  const std::vector<TLanguageEntry>& names = manager.Languages();
  ASSERT_GT(names.size(), 10u);
  EXPECT_EQ(names.front().Name.substr(0, 2), "af") << "not the capitalised ones first";
  for (size_t i = 1; i < names.size(); ++i)
    EXPECT_LE(CompareTextIgnoringCase(names[i - 1].Name, names[i].Name), 0) << names[i - 1].Name << " / " << names[i].Name;
}

TEST(TLangManagerTest, AFreshHistoryOffersTheInstalledSpellcheckersLanguages) {
  SetSpellcheckerLanguages([] { return std::vector<int32_t>{1031, 1036, 3082}; });
  const int32_t user = GetUserDefaultLangId();
  TMapStorage none;
  TLangManager fresh;
  fresh.LoadHistory(none);
  std::vector<int32_t> expected{1031, 1036, 3082};
  // The user's language is added just when no spellchecker offers it. For a user with 1033 the
  // result is 1031, 1036, 3082, 1033; for one with 1036 it is the three ids alone.
  if (std::find(expected.begin(), expected.end(), user) == expected.end()) expected.push_back(user);
  EXPECT_EQ(fresh.LangHistory(), expected) << "the first installed first, the user's language after them";

  // A stored history is the user's own: the spellcheckers do not change it.
  TMapStorage stored;
  stored.Values = {{"LangHistory\\Count", 1}, {"LangHistory\\A", 1049}};
  TLangManager kept;
  kept.LoadHistory(stored);
  EXPECT_EQ(kept.LangHistory(), (std::vector<int32_t>{1049}));
  SetSpellcheckerLanguages({});
}

TEST(TLangManagerTest, IndexOfCountedFindsTheLanguagesOwnOptions) {
  // The second argument is the last index to search, not the number of entries, and an entry whose
  // count is 0 is passed over. Looking for 12 up to index 2 therefore skips entry 0 and gives 2,
  // while up to index 1 it finds nothing and gives -1.
  const TLangSpecificFlags table[] = {{12, 0, {}}, {7, 2, {"a", "b"}}, {12, 1, {"c"}}};
  EXPECT_EQ(TLangManager::IndexOfCounted(table, 2, 12), 2);
  EXPECT_EQ(TLangManager::IndexOfCounted(table, 1, 12), -1);
  EXPECT_EQ(TLangManager::IndexOfCounted(table, 2, 7), 1);
  EXPECT_EQ(TLangManager::IndexOfCounted(table, 2, 9), -1);
}

class TLangManagerOptionsTest : public test::TOptionsFixture {};

// Made while the options exist, the manager writes its history with the other settings, and
// stops doing so when it is freed.
TEST_F(TLangManagerOptionsTest, TheManagerSavesItsHistoryWithTheSettings) {
  TLangManager& manager = GetLangManager();
  EXPECT_EQ(Holder().Participants().LanguageManager, &manager);
  manager.AddToHistory(1049);
  TMapStorage store;
  Holder().Participants().LanguageManager->SaveSettings(store);
  EXPECT_EQ(store.Values["LangHistory\\A"], 1049);
  FreeLangManager();
  EXPECT_FALSE(LangManagerExists());
  // Freeing the manager must also clear the holder's pointer, or the next save of the settings
  // would call a destroyed object.
  EXPECT_EQ(Holder().Participants().LanguageManager, nullptr);
}

}  // namespace tessarin
