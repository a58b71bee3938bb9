// IKeyboardLayouts.h — the keyboard layouts the user has set up, and which key of a layout types
// which character, for retyping text that was typed with the wrong layout.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessarin {

struct TKeyboardLayoutInfo {
  std::string Name;         // the layout as the keyboard configuration names it: "fr", "us(intl)"
  std::string LanguageTag;  // its language as "fr-FR" or "fr"; empty when the layout names none
  std::u16string Description;
};

// A key with the state of Shift; no other modifier is ever down.
struct TKeyStroke {
  uint32_t Key = 0;  // the key's code in the layout's key map, always below 256
  bool Shift = false;
  friend bool operator==(const TKeyStroke&, const TKeyStroke&) = default;
};

class IKeyboardLayouts {
public:
  virtual ~IKeyboardLayouts() = default;
  // In the user's order; never empty.
  virtual std::vector<TKeyboardLayoutInfo> Layouts() = 0;
  // The index of the layout typing now, as far as the system can tell; where it cannot, the
  // layout of the user's language, else the first.
  virtual int32_t ActiveLayout() = 0;
  // The key that types the character on layout `layout`: first without Shift, then with it.
  virtual std::optional<TKeyStroke> KeyOf(int32_t layout, char32_t ch) = 0;
  // What the key types on the layout; 0 when it types no character.
  virtual char32_t CharOf(int32_t layout, TKeyStroke key) = 0;
};

// The layouts the program uses. Until others are installed they are the system's, made on first
// use by the platform library.
IKeyboardLayouts& KeyboardLayouts();
// nullptr goes back to the system's.
void SetKeyboardLayouts(std::unique_ptr<IKeyboardLayouts> layouts);

}  // namespace tessarin
