/*
 * Records which key types each 8-bit character on each keyboard layout, and uses that to convert
 * text from one layout to another. Creating the manager loads nothing; LoadLayouts must run before
 * the list has entries. RetypeChar looks up the key in the source's table, then asks the system
 * what it types on the destination.
 */
#include "foundation/TLayoutManager.h"

#include <stdexcept>

#include "foundation/CodePages.h"
#include "foundation/LangTags.h"
#include "foundation/TLangManager.h"
#include "platform/IKeyboardLayouts.h"

namespace tessarin {

namespace {

std::unique_ptr<TLayoutManager> TheLayoutManager;

char32_t CharOfByte(uint8_t byte) {
  if (byte < 0x80) return byte;
  const std::u16string wide = AnsiToWide(std::string(1, char(byte)), DefaultCodePage());
  // 0 marks a byte that does not decode to exactly one UTF-16 unit; LoadLayouts gives it no key.
  return wide.size() == 1 ? wide[0] : 0;
}

}  // namespace

IKeyboardLayouts& TLayoutManager::System() const { return FSystem ? *FSystem : KeyboardLayouts(); }

void TLayoutManager::LoadLayouts() {
  std::vector<std::unique_ptr<TLayout>> layouts;
  const std::vector<TKeyboardLayoutInfo> infos = System().Layouts();
  for (size_t i = 0; i < infos.size(); ++i) {
    auto layout = std::make_unique<TLayout>();
    const int32_t langId = LangTagToLangId(infos[i].LanguageTag) & 0xFFFF;
    // The second layout with language 0x0409 gets 0x20409. The place starts at 1, so no handle
    // equals the 0 that GetCurrentLayout returns for no active layout.
    layout->LayoutHandle = uint32_t(i + 1) << 16 | uint32_t(langId);
    layout->LanguageName = GetLangManager().GetLanguageName(langId);
    layout->Charset = GetLocaleCharset(langId, false);
    for (int32_t c = 0; c < 256; ++c) {
      const char32_t ch = CharOfByte(uint8_t(c));
      const std::optional<TKeyStroke> key = ch == 0 ? std::nullopt : System().KeyOf(int32_t(i), ch);
      // Key 0x41 with Shift is stored as 0x141. Packed values end at 0x1FF, so -1 cannot be
      // mistaken for a key.
      layout->KeyScan[size_t(c)] = key ? int16_t((key->Key & 0xFF) | (key->Shift ? 0x100 : 0)) : int16_t(-1);
    }
    layouts.push_back(std::move(layout));
  }
  // The new list replaces the old one only when complete; references to the old layouts end here.
  FLayouts = std::move(layouts);
  const uint32_t current = GetCurrentLayout();
  for (size_t i = FLayouts.size(); i-- > 0;) {
    if (FLayouts[i]->LayoutHandle == current) {
      FCurrentIndex = int32_t(i);
      break;
    }
  }
}

int32_t TLayoutManager::IndexOfLangId(int32_t langId) const {
  for (size_t i = FLayouts.size(); i-- > 0;) {
    if (FLayouts[i]->LangId() == langId) return int32_t(i);
  }
  return FCurrentIndex;
}

char TLayoutManager::RetypeChar(char ch, const TLayout& source, const TLayout& dest) const {
  const int16_t scan = source.KeyScan[uint8_t(ch)];
  if (scan == -1) return ch;
  const char32_t typed = System().CharOf(dest.SystemIndex(), TKeyStroke{uint32_t(scan & 0xFF), (scan & 0x100) != 0});
  // Must come before the control character test, or a key that types nothing would give a blank.
  if (typed == 0) return ch;
  if (typed < 32) return ' ';
  if (typed < 0x80) return char(typed);
  if (typed > 0xFFFF) return ch;
  const std::string bytes = WideToAnsi(std::u16string(1, char16_t(typed)), DefaultCodePage());
  // Converting back detects a substitute: if the code page gives '?' for a character it lacks, the
  // result differs from typed and ch is kept.
  return bytes.size() == 1 && CharOfByte(uint8_t(bytes[0])) == typed ? bytes[0] : ch;
}

uint32_t TLayoutManager::GetCurrentLayout() const {
  const int32_t active = System().ActiveLayout();
  const std::vector<TKeyboardLayoutInfo> infos = System().Layouts();
  if (active < 0 || size_t(active) >= infos.size()) return 0;
  const int32_t langId = LangTagToLangId(infos[size_t(active)].LanguageTag) & 0xFFFF;
  return uint32_t(active + 1) << 16 | uint32_t(langId);
}

TLayoutManager& LayoutManager() {
  if (!TheLayoutManager) throw std::logic_error("The layout manager does not exist.");
  return *TheLayoutManager;
}

bool LayoutManagerExists() { return TheLayoutManager != nullptr; }

TLayoutManager& CreateLayoutManager(IKeyboardLayouts* system) {
  TheLayoutManager = std::make_unique<TLayoutManager>(system);
  return *TheLayoutManager;
}

void FreeLayoutManager() { TheLayoutManager.reset(); }

}  // namespace tessarin
