/*
 * Compiles the configured keyboard layouts with xkbcommon and answers which key types a character
 * and which character a key types. The constructor turns each name such as "us(intl)" into a key
 * map and a description from TLayoutRegistry, stored at the same index in FKeymaps and FInfos;
 * that index is the layout number in the other calls. KeyOf searches a character map built from
 * CharOf at its first use. KeyboardLayouts() makes the program's instance on demand from the
 * environment or the keyboard file, unless SetKeyboardLayouts installed another.
 */
#include "platform/qt/XkbKeyboardLayouts.h"

#include <xkbcommon/xkbcommon.h>
#include <xkbcommon/xkbregistry.h>

#include <QLocale>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>

namespace tessarin {

namespace {

// The added comma closes the last item. Empty items are kept, because JoinVariants pairs layouts
// and variants by position: ",nodeadkeys" gives an empty item and "nodeadkeys". Blanks and quotes
// are dropped, since values from the keyboard file may be quoted.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> items;
  std::string item;
  for (char ch : text + ",") {
    if (ch == ',') {
      items.push_back(item);
      item.clear();
    } else if (ch != ' ' && ch != '"' && ch != '\'') {
      item += ch;
    }
  }
  return items;
}

// "us(intl)" -> "us" and "intl".
void SplitName(const std::string& name, std::string& layout, std::string& variant) {
  // Without a closing bracket the variant runs to the end of the name.
  const size_t open = name.find('(');
  if (open == std::string::npos) {
    layout = name;
    variant.clear();
    return;
  }
  layout = name.substr(0, open);
  const size_t close = name.find(')', open);
  variant = name.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}

// Layouts "us" and "de" with variants "" and "nodeadkeys" give "us" and "de(nodeadkeys)". An empty
// layout is skipped together with its variant, and missing variants count as empty.
std::vector<std::string> JoinVariants(const std::vector<std::string>& layouts, const std::vector<std::string>& variants) {
  std::vector<std::string> names;
  for (size_t i = 0; i < layouts.size(); ++i) {
    if (layouts[i].empty()) continue;
    const std::string variant = i < variants.size() ? variants[i] : std::string();
    names.push_back(variant.empty() ? layouts[i] : layouts[i] + "(" + variant + ")");
  }
  return names;
}

// Makes a tag such as "en-US" from "eng" and "US". The two-letter language code is preferred and a
// longer one is the fallback; an unknown language gives an empty tag, even if the country is
// known.
std::string TagOfCodes(const char* iso639, const char* iso3166) {
  if (!iso639) return {};
  const QLocale::Language language = QLocale::codeToLanguage(QString::fromLatin1(iso639), QLocale::ISO639Part3);
  if (language == QLocale::AnyLanguage || language == QLocale::C) return {};
  QString tag = QLocale::languageToCode(language, QLocale::ISO639Part1);
  if (tag.isEmpty()) tag = QLocale::languageToCode(language);
  if (iso3166 && *iso3166) tag += u'-' + QString::fromLatin1(iso3166).toUpper();
  return tag.toStdString();
}

}  // namespace

// Names, descriptions and languages of the layouts the configuration knows.
class TLayoutRegistry {
public:
  // If the rules cannot be read, the context is given back and stays null; Describe then leaves
  // its argument untouched, and layouts work without descriptions.
  TLayoutRegistry() : FContext(rxkb_context_new(RXKB_CONTEXT_NO_FLAGS)) {
    if (FContext && !rxkb_context_parse_default_ruleset(FContext)) {
      rxkb_context_unref(FContext);
      FContext = nullptr;
    }
  }
  ~TLayoutRegistry() {
    if (FContext) rxkb_context_unref(FContext);
  }
  // The context is released in the destructor, so a copy would release it twice.
  TLayoutRegistry(const TLayoutRegistry&) = delete;
  TLayoutRegistry& operator=(const TLayoutRegistry&) = delete;

  // A variant without languages of its own speaks its layout's.
  void Describe(const std::string& layout, const std::string& variant, TKeyboardLayoutInfo& info) const {
    if (!FContext) return;
    for (rxkb_layout* l = rxkb_layout_first(FContext); l; l = rxkb_layout_next(l)) {
      const char* variantName = rxkb_layout_get_variant(l);
      // The registry reports a plain layout with a null variant, which has to match the empty
      // string here.
      if (layout != rxkb_layout_get_name(l) || variant != (variantName ? variantName : "")) continue;
      if (const char* description = rxkb_layout_get_description(l)) info.Description = QString::fromUtf8(description).toStdU16String();
      rxkb_iso639_code* language = rxkb_layout_get_iso639_first(l);
      rxkb_iso3166_code* country = rxkb_layout_get_iso3166_first(l);
      const std::string tag = TagOfCodes(language ? rxkb_iso639_code_get_code(language) : nullptr,
                                         country ? rxkb_iso3166_code_get_code(country) : nullptr);
      if (!tag.empty()) info.LanguageTag = tag;
    }
    // The inner call has an empty variant and so cannot recurse again. Only the language is taken
    // over; the description remains the variant's own.
    if (info.LanguageTag.empty() && !variant.empty()) {
      TKeyboardLayoutInfo base;
      Describe(layout, {}, base);
      info.LanguageTag = base.LanguageTag;
    }
  }

private:
  rxkb_context* FContext;
};

// One compiled key map with a state for each of the two shift states; the character map of the
// keys is made on the first question.
struct TXkbKeyboardLayouts::TKeymap {
  // The map and both states are owned here and released by the destructor, also when AddLayout
  // gives up halfway.
  xkb_keymap* Map = nullptr;
  xkb_state* Plain = nullptr;
  xkb_state* Shifted = nullptr;
  std::map<char32_t, TKeyStroke> Keys;
  bool KeysMade = false;

  ~TKeymap() {
    if (Plain) xkb_state_unref(Plain);
    if (Shifted) xkb_state_unref(Shifted);
    if (Map) xkb_keymap_unref(Map);
  }

  // Gives 0 for a key code outside the map and for a key that types no single character. Neither
  // state changes after AddLayout has set it up, so the answer depends on the key alone.
  char32_t CharOf(TKeyStroke key) const {
    if (key.Key < xkb_keymap_min_keycode(Map) || key.Key > xkb_keymap_max_keycode(Map)) return 0;
    return xkb_state_key_get_utf32(key.Shift ? Shifted : Plain, key.Key);
  }

  void MakeKeys() {
    KeysMade = true;
    // Key codes travel in one byte, as the key scans of the layouts keep them.
    const uint32_t last = std::min<uint32_t>(xkb_keymap_max_keycode(Map), 255);
    // The unshifted pass comes first and emplace keeps an existing entry, so a character found on
    // several keys gets a stroke without Shift if there is one, and the lowest key code among
    // equals.
    for (bool shift : {false, true}) {
      for (uint32_t key = xkb_keymap_min_keycode(Map); key <= last; ++key) {
        const char32_t ch = CharOf({key, shift});
        if (ch != 0) Keys.emplace(ch, TKeyStroke{key, shift});
      }
    }
  }
};

TXkbKeyboardLayouts::TXkbKeyboardLayouts(const std::vector<std::string>& names,
                                         std::function<std::string()> inputLanguage, std::string userLanguageTag)
    : FInputLanguage(std::move(inputLanguage)), FUserLanguageTag(std::move(userLanguageTag)) {
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (!context) throw std::runtime_error("The keyboard configuration cannot be read.");
  // A configured layout that does not compile is left out; that is no error to print.
  xkb_context_set_log_level(context, XKB_LOG_LEVEL_CRITICAL);
  const TLayoutRegistry registry;
  for (const std::string& name : names) AddLayout(context, registry, name);
  // With no usable name the "us" layout stands in, so a finished object has at least one layout
  // and index 0 is valid.
  if (FInfos.empty()) AddLayout(context, registry, "us");
  xkb_context_unref(context);
  if (FInfos.empty()) throw std::runtime_error("No keyboard layout can be compiled.");
}

// Defined here because destroying the key maps needs the complete TKeymap.
TXkbKeyboardLayouts::~TXkbKeyboardLayouts() = default;

// Adds a layout or, if any step fails, returns without a trace of it. Later layouts then move up,
// so an index may differ from the position in the list of names.
void TXkbKeyboardLayouts::AddLayout(xkb_context* context, const TLayoutRegistry& registry, const std::string& name) {
  std::string layout;
  std::string variant;
  SplitName(name, layout, variant);
  xkb_rule_names rules{};
  rules.layout = layout.c_str();
  rules.variant = variant.c_str();
  auto keymap = std::make_unique<TKeymap>();
  keymap->Map = xkb_keymap_new_from_names(context, &rules, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (!keymap->Map) return;
  keymap->Plain = xkb_state_new(keymap->Map);
  keymap->Shifted = xkb_state_new(keymap->Map);
  const xkb_mod_index_t shift = xkb_keymap_mod_get_index(keymap->Map, XKB_MOD_NAME_SHIFT);
  if (!keymap->Plain || !keymap->Shifted || shift == XKB_MOD_INVALID) return;
  // Holds Shift down in this state for good: the modifier's index becomes a bit, index 0 giving
  // mask 1. Plain stays as created, with no modifier.
  xkb_state_update_mask(keymap->Shifted, xkb_mod_mask_t(1) << shift, 0, 0, 0, 0, 0);
  TKeyboardLayoutInfo info;
  info.Name = name;
  registry.Describe(layout, variant, info);
  // Both lists must grow together, since one index serves both.
  FInfos.push_back(std::move(info));
  FKeymaps.push_back(std::move(keymap));
}

std::vector<TKeyboardLayoutInfo> TXkbKeyboardLayouts::Layouts() { return FInfos; }

// Prefers an equal tag over one that shares only the language: "de-CH" takes a "de-CH" layout
// wherever it stands, else the first whose tag begins with the language "de". An empty tag or no
// match gives -1.
int32_t TXkbKeyboardLayouts::IndexOfLanguage(const std::string& tag) const {
  if (tag.empty()) return -1;
  for (size_t i = 0; i < FInfos.size(); ++i) {
    if (FInfos[i].LanguageTag == tag) return int32_t(i);
  }
  const std::string primary = tag.substr(0, tag.find('-'));
  for (size_t i = 0; i < FInfos.size(); ++i) {
    if (FInfos[i].LanguageTag.substr(0, FInfos[i].LanguageTag.find('-')) == primary) return int32_t(i);
  }
  return -1;
}

// The input language decides first, then the user's language, then the first layout.
int32_t TXkbKeyboardLayouts::ActiveLayout() {
  int32_t index = FInputLanguage ? IndexOfLanguage(FInputLanguage()) : -1;
  if (index < 0) index = IndexOfLanguage(FUserLanguageTag);
  return index < 0 ? 0 : index;
}

TXkbKeyboardLayouts::TKeymap* TXkbKeyboardLayouts::Keymap(int32_t layout) {
  if (layout < 0 || size_t(layout) >= FKeymaps.size()) return nullptr;
  return FKeymaps[size_t(layout)].get();
}

// Gives no stroke for an unknown layout, for character 0 and for a character that the layout types
// with neither a plain nor a shifted key.
std::optional<TKeyStroke> TXkbKeyboardLayouts::KeyOf(int32_t layout, char32_t ch) {
  TKeymap* keymap = Keymap(layout);
  if (!keymap || ch == 0) return std::nullopt;
  if (!keymap->KeysMade) keymap->MakeKeys();
  const auto found = keymap->Keys.find(ch);
  if (found == keymap->Keys.end()) return std::nullopt;
  return found->second;
}

char32_t TXkbKeyboardLayouts::CharOf(int32_t layout, TKeyStroke key) {
  TKeymap* keymap = Keymap(layout);
  return keymap ? keymap->CharOf(key) : 0;
}

std::vector<std::string> TXkbKeyboardLayouts::ConfiguredLayoutNames() {
  // A layout set in the environment replaces the file altogether; the file's variants are not
  // mixed in.
  if (const char* layouts = std::getenv("XKB_DEFAULT_LAYOUT"); layouts && *layouts) {
    const char* variants = std::getenv("XKB_DEFAULT_VARIANT");
    return JoinVariants(SplitList(layouts), SplitList(variants ? variants : ""));
  }
  std::ifstream file("/etc/default/keyboard");
  std::string line;
  std::string layouts;
  std::string variants;
  while (std::getline(file, line)) {
    // 10 and 11 are the lengths of the two prefixes. If a setting occurs twice, the last line
    // counts; a missing file gives an empty list.
    if (line.rfind("XKBLAYOUT=", 0) == 0) layouts = line.substr(10);
    if (line.rfind("XKBVARIANT=", 0) == 0) variants = line.substr(11);
  }
  return layouts.empty() ? std::vector<std::string>{} : JoinVariants(SplitList(layouts), SplitList(variants));
}

namespace {

std::unique_ptr<IKeyboardLayouts>& InstalledLayouts() {
  static std::unique_ptr<IKeyboardLayouts> layouts;
  return layouts;
}

}  // namespace

// Builds the layouts at the first call, without an input language source, so ActiveLayout goes by
// the system locale; its name "de_DE" becomes the tag "de-DE".
IKeyboardLayouts& KeyboardLayouts() {
  std::unique_ptr<IKeyboardLayouts>& layouts = InstalledLayouts();
  if (!layouts) {
    const QLocale system = QLocale::system();
    const std::string userTag = system.language() == QLocale::C ? std::string() : system.name().replace(u'_', u'-').toStdString();
    layouts = std::make_unique<TXkbKeyboardLayouts>(TXkbKeyboardLayouts::ConfiguredLayoutNames(), nullptr, userTag);
  }
  return *layouts;
}

// Destroys the layouts installed before, so references from earlier KeyboardLayouts() calls end
// here. A null pointer makes the next call build the system's layouts anew.
void SetKeyboardLayouts(std::unique_ptr<IKeyboardLayouts> layouts) { InstalledLayouts() = std::move(layouts); }

}  // namespace tessarin
