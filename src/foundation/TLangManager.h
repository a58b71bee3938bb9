// TLangManager.h — the display names of languages for every language box, and the short
// history of recently chosen languages that those boxes show first.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "foundation/OptionsServices.h"

namespace tessarin {

class TSettingsStorage;
struct TLangSpecificFlags;

struct TLanguageEntry {
  std::string Name;  // 8-bit, in the system's code page
  int32_t Id = 0;
};

class TLangManager final : public ISettingsWriter {
public:
  static constexpr int32_t MaxHistory = 8;
  static constexpr int32_t NoLanguage = 1024;

  TLangManager() = default;
  TLangManager(const TLangManager&) = delete;
  TLangManager& operator=(const TLangManager&) = delete;

  // The names of every language the locale knows, sorted; then the history from the store, or
  // without a stored history the user's language and those of the installed spellcheckers.
  void Init(TSettingsStorage* store);
  void LoadHistory(TSettingsStorage& store);

  const std::vector<TLanguageEntry>& Languages() const { return FLanguages; }
  // Most recent first, at most MaxHistory.
  const std::vector<int32_t>& LangHistory() const { return FLangHistory; }

  // "<none>" for no language, "<Another language (ID: n)>" for an id without a name.
  std::string GetLanguageName(int32_t langId) const;
  // Moves or puts the id at the front and drops what falls beyond MaxHistory.
  void AddToHistory(int32_t langId);
  void ClearHistory() { FLangHistory.clear(); }
  void SaveHistory(TSettingsStorage& store) const;
  void SaveSettings(TSettingsStorage& store) override { SaveHistory(store); }

  // The first entry of table[0..lastIndex] of the language with a positive count; -1 when none.
  static int32_t IndexOfCounted(std::span<const TLangSpecificFlags> table, int32_t lastIndex, int32_t langId);

private:
  std::vector<TLanguageEntry> FLanguages;
  std::vector<int32_t> FLangHistory;
};

// The languages of the installed spellcheckers, in the spellcheck manager's order; a fresh
// history (none stored yet) starts with them. Installed by the program; empty when none is.
using TSpellcheckerLanguages = std::function<std::vector<int32_t>()>;
void SetSpellcheckerLanguages(TSpellcheckerLanguages languages);
const TSpellcheckerLanguages& SpellcheckerLanguagesSource();

// Made with Init on first use, from the options' store while the options exist, and entered
// there as the writer of its history; freed by FreeSharedObjects.
TLangManager& GetLangManager();
bool LangManagerExists();
void FreeLangManager();

}  // namespace tessarin
