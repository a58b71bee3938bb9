/*
 * Lists the named languages for selection and keeps a short history of chosen ones, newest first.
 * GetLangManager builds the shared object on first use: Init fills and sorts the names, then takes
 * the history from the store or starts a fresh one. Loading and choosing both go through
 * AddToHistory, which keeps ids unique and the list within its limit. While options exist, they
 * hold a plain pointer to the manager, which FreeLangManager takes back before destroying it.
 */
#include "foundation/TLangManager.h"

#include <algorithm>
#include <memory>

#include "foundation/UndefValue.h"
#include "foundation/ConstantTables.h"
#include "foundation/LangTags.h"
#include "foundation/Paths.h"
#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"
#include "foundation/TSettingsStorage.h"

namespace tessarin {

namespace {

constexpr int32_t LastPrimaryLanguage = 146;
constexpr int32_t LatinId = 1142;
const std::string HistorySection = "LangHistory";

std::unique_ptr<TLangManager> TheLangManager;

TSpellcheckerLanguages& SpellcheckerLanguages() {
  static TSpellcheckerLanguages languages;
  return languages;
}

std::string HistoryValueName(int32_t index) { return std::string(1, char('A' + index)); }

}  // namespace

void TLangManager::Init(TSettingsStorage* store) {
  FLanguages.clear();
  for (int32_t primary = 1; primary <= LastPrimaryLanguage; ++primary) {
    for (int32_t sub = 1;; ++sub) {
      // The primary language fills the low 10 bits and the sublanguage the bits above: sub 1 with
      // primary 118 gives 1142, which is LatinId.
      const int32_t id = sub * 1024 + primary;
      const std::string name = GetLocaleLanguageName(id);
      if (!name.empty()) {
        FLanguages.push_back({name, id});
        continue;
      }
      // Reached only when the locale has no name for this id, so Latin is listed once either way.
      if (id == LatinId) {
        FLanguages.push_back({"Latin", id});
        break;
      }
      // Some languages start at their second sublanguage.
      if (sub >= 2) break;
    }
  }
  // As the language boxes list them: "english" would not come after "Zulu".
  std::stable_sort(FLanguages.begin(), FLanguages.end(), [](const TLanguageEntry& a, const TLanguageEntry& b) {
    return CompareTextIgnoringCase(a.Name, b.Name) < 0;
  });
  FLangHistory.clear();
  if (store) {
    LoadHistory(*store);
  } else {
    AddToHistory(GetUserDefaultLangId());
  }
}

void TLangManager::LoadHistory(TSettingsStorage& store) {
  store.OpenSection(HistorySection);
  // The default -1 lies outside the stored range, so a missing count starts a fresh history while
  // a stored 0 adds nothing.
  const int32_t count = store.ReadInteger("Count", 0, MaxHistory, -1);
  const int32_t userLang = GetUserDefaultLangId();
  if (count < 0) {
    AddToHistory(userLang);
    // A first start offers the languages the user can check spelling in; the first installed
    // ends first.
    if (SpellcheckerLanguages()) {
      const std::vector<int32_t> languages = SpellcheckerLanguages()();
      // Added after the user's language, these end up before it: installed a, b and user u give a,
      // b, u. Eight other languages push u out.
      for (auto it = languages.rbegin(); it != languages.rend(); ++it) AddToHistory(*it);
    }
    return;
  }
  // Each id goes to the front, so reading from the oldest to value A restores the saved order.
  for (int32_t i = count - 1; i >= 0; --i) {
    AddToHistory(store.ReadInteger(HistoryValueName(i), INT32_MIN, INT32_MAX, userLang));
  }
}

std::string TLangManager::GetLanguageName(int32_t langId) const {
  if (langId == UndefValue || langId == NoLanguage) return "<none>";
  for (const TLanguageEntry& entry : FLanguages) {
    if (entry.Id == langId) return entry.Name;
  }
  return "<Another language (ID: " + std::to_string(langId) + ")>";
}

void TLangManager::AddToHistory(int32_t langId) {
  std::erase(FLangHistory, langId);
  FLangHistory.insert(FLangHistory.begin(), langId);
  if (FLangHistory.size() > size_t(MaxHistory)) FLangHistory.resize(size_t(MaxHistory));
}

void TLangManager::SaveHistory(TSettingsStorage& store) const {
  store.OpenSection(HistorySection);
  for (size_t i = FLangHistory.size(); i-- > 0;) store.WriteInteger(HistoryValueName(int32_t(i)), FLangHistory[i]);
  // Count limits what LoadHistory reads, so values left from a longer history are ignored.
  store.WriteInteger("Count", int32_t(FLangHistory.size()));
}

int32_t TLangManager::IndexOfCounted(std::span<const TLangSpecificFlags> table, int32_t lastIndex, int32_t langId) {
  for (int32_t i = 0; i <= lastIndex && size_t(i) < table.size(); ++i) {
    if (table[size_t(i)].Language == langId && table[size_t(i)].Count > 0) return i;
  }
  return -1;
}

void SetSpellcheckerLanguages(TSpellcheckerLanguages languages) { SpellcheckerLanguages() = std::move(languages); }

const TSpellcheckerLanguages& SpellcheckerLanguagesSource() { return SpellcheckerLanguages(); }

TLangManager& GetLangManager() {
  if (!TheLangManager) {
    auto manager = std::make_unique<TLangManager>();
    manager->Init(OptionsExist() ? &OptionsHolder().GetStorage() : nullptr);
    // Stored only after Init has succeeded; if Init throws, the next call starts again.
    TheLangManager = std::move(manager);
    if (OptionsExist()) OptionsHolder().Participants().LanguageManager = TheLangManager.get();
  }
  return *TheLangManager;
}

bool LangManagerExists() { return TheLangManager != nullptr; }

void FreeLangManager() {
  // The entry is cleared only if it still points to this manager, so another writer entered there
  // is left alone.
  if (TheLangManager && OptionsExist() && OptionsHolder().Participants().LanguageManager == TheLangManager.get()) {
    OptionsHolder().Participants().LanguageManager = nullptr;
  }
  TheLangManager.reset();
}

}  // namespace tessarin
