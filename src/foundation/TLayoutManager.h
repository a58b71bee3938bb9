// TLayoutManager.h — the installed keyboard layouts as the program sees them: each with its
// language and the key that types each 8-bit character, so that text typed with the wrong
// layout can be retyped with another.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tessarin {

class IKeyboardLayouts;

// One layout. The handle holds the layout's language id in its low 16 bits and, above them, its
// place in the system's list plus one, so that two layouts of one language stay apart.
struct TLayout {
  uint32_t LayoutHandle = 0;
  std::string LanguageName;
  // Per character of the program's 8-bit code page: the key in the low byte, 0x100 when Shift
  // is down; -1 when no key of the layout types it.
  std::array<int16_t, 256> KeyScan{};
  int32_t Charset = 0;  // the character set of the layout's language, without fallback

  int32_t LangId() const { return int32_t(LayoutHandle & 0xFFFF); }
  int32_t SystemIndex() const { return int32_t(LayoutHandle >> 16) - 1; }
};

class TLayoutManager {
public:
  // Borrowed: the layouts the list is loaded from; nullptr for the installed ones
  // (KeyboardLayouts), asked for only when the list is loaded.
  explicit TLayoutManager(IKeyboardLayouts* system) : FSystem(system) {}
  TLayoutManager(const TLayoutManager&) = delete;
  TLayoutManager& operator=(const TLayoutManager&) = delete;

  const std::vector<std::unique_ptr<TLayout>>& Layouts() const { return FLayouts; }
  // The layout typing when the list was loaded; 0 before the first load.
  int32_t CurrentIndex() const { return FCurrentIndex; }

  // Replaces the list with the system's layouts in its order; the current index follows the
  // active layout and stays as it was when that is not in the list.
  void LoadLayouts();
  // The last layout of the language, else the current index.
  int32_t IndexOfLangId(int32_t langId) const;
  // The character that the key typing ch on source gives on dest (Shift as it was); ch itself
  // when no key of source types it or the key types nothing that the code page can hold on
  // dest; a control character becomes a blank.
  char RetypeChar(char ch, const TLayout& source, const TLayout& dest) const;
  // The handle of the layout typing now.
  uint32_t GetCurrentLayout() const;

private:
  IKeyboardLayouts& System() const;

  IKeyboardLayouts* FSystem;
  std::vector<std::unique_ptr<TLayout>> FLayouts;
  int32_t FCurrentIndex = 0;
};

// Made by CreateSharedObjects last among the managers and freed by FreeSharedObjects. Throws
// std::logic_error outside that time.
TLayoutManager& LayoutManager();
bool LayoutManagerExists();
TLayoutManager& CreateLayoutManager(IKeyboardLayouts* system = nullptr);
void FreeLayoutManager();

}  // namespace tessarin
