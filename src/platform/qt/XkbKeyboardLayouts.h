// XkbKeyboardLayouts.h — keyboard layouts on the X keyboard configuration: the layouts' names
// and languages from its registry, the keys and characters from a key map compiled per layout.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/IKeyboardLayouts.h"

struct xkb_context;

namespace tessarin {

class TLayoutRegistry;

class TXkbKeyboardLayouts final : public IKeyboardLayouts {
public:
  // `names` as the configuration writes them ("fr", "us(intl)"); a name whose key map cannot be
  // compiled is left out, and "us" stands in when none is left. `inputLanguage` tells the
  // language tag of the input method's current layout, empty when the platform cannot say;
  // `userLanguageTag` is the language whose layout counts as the active one then.
  TXkbKeyboardLayouts(const std::vector<std::string>& names, std::function<std::string()> inputLanguage,
                      std::string userLanguageTag);
  ~TXkbKeyboardLayouts() override;
  TXkbKeyboardLayouts(const TXkbKeyboardLayouts&) = delete;
  TXkbKeyboardLayouts& operator=(const TXkbKeyboardLayouts&) = delete;

  std::vector<TKeyboardLayoutInfo> Layouts() override;
  int32_t ActiveLayout() override;
  std::optional<TKeyStroke> KeyOf(int32_t layout, char32_t ch) override;
  char32_t CharOf(int32_t layout, TKeyStroke key) override;

  // The user's layouts as the session's keyboard configuration gives them: XKB_DEFAULT_LAYOUT
  // and XKB_DEFAULT_VARIANT, else the system's keyboard settings (/etc/default/keyboard); empty
  // when neither names one.
  static std::vector<std::string> ConfiguredLayoutNames();

private:
  struct TKeymap;
  void AddLayout(xkb_context* context, const TLayoutRegistry& registry, const std::string& name);
  int32_t IndexOfLanguage(const std::string& tag) const;
  TKeymap* Keymap(int32_t layout);

  std::vector<TKeyboardLayoutInfo> FInfos;
  std::vector<std::unique_ptr<TKeymap>> FKeymaps;
  std::function<std::string()> FInputLanguage;
  std::string FUserLanguageTag;
};

}  // namespace tessarin
