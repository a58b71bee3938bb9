// TStyle.h — one style of a style sheet: the values in which it differs from its base style,
// and the built-in style names.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/FormatRecords.h"

namespace tessarin {

class TStyleList;

constexpr int32_t BuiltInStyleCount = 92;
// Standard names, which styles store and files carry. The names shown to the user are the same
// texts, so one table serves as both.
std::string_view StdStyleName(int32_t id);
// The standard name of the built-in style whose French name this is; empty when none.
std::string GetStdStyleNameFromFrench(std::string_view name);
// Style names compare without regard to case, code page 1252 letters included.
bool SameStyleName(std::string_view a, std::string_view b);

// The text of a hot-key chord as menus show it; the hot-key manager answers. Installed at start-up
// and borrowed; a description of a style with a hot key throws TNotAvailable without it.
class IHotKeyTexts {
public:
  virtual ~IHotKeyTexts() = default;
  virtual std::string HotKeyText(int32_t key) const = 0;
};
void SetHotKeyTexts(const IHotKeyTexts* texts);
const IHotKeyTexts* InstalledStyleHotKeyTexts();

namespace EffectiveFlag {
enum : int32_t {
  DifferencesOnly = 1,  // start from nothing set instead of the document defaults
  KeepLanguage = 2,
  ListIndents = 4,      // the indents of the style's list level replace its own
};
}  // namespace EffectiveFlag

// A style stores only its own values; UndefValue marks a value inherited from the base style,
// so changing a style changes every style based on it. Its sheet keeps ParFormat value 14 at the
// style's own index; value 17 is 0, not UndefValue, when the style has no list.
class TStyle {
public:
  explicit TStyle(TStyleList* owner);
  TStyle(TStyleList* owner, const TStyle& source);
  TStyle(const TStyle&) = delete;
  TStyle& operator=(const TStyle&) = delete;

  TStyleList* Owner() const { return FOwner; }

  int32_t FileStyleNumber = -1;  // number in the file it was read from
  int32_t BuiltInId = -1;        // 0..91, -1 for a user style
  std::string Name;
  std::string DisplayName;
  int32_t BaseIndex = -1;
  int32_t NextIndex = -1;  // the style a new paragraph after this one gets
  int32_t HotKey = 0;
  TCharFormat CharFormat;
  TParFormat ParFormat;
  int32_t FileCharStyleNumber = -1;  // character-style number the file declared, -1 otherwise

  // Copies everything but the owner and the two file numbers.
  void Assign(const TStyle& source);
  // The style's values over those of its bases; either output may be nullptr.
  void GetEffectiveFormat(TCharFormat* charOut, TParFormat* parOut, int32_t flags) const;
  // The format description of its own values, with the base style's name in front when asked.
  std::string GetDescription(bool withBase) const;
  bool IsHeading() const { return BuiltInId >= 1 && BuiltInId <= 9; }
  bool HasList() const;

private:
  friend class TStyleList;
  TStyleList* FOwner;
};

// Built-in ids 1..46 except "Normal Indent" and "Macro Text".
bool IsStandardBuiltInStyle(const TStyle& style);

// Every value of src that is set replaces dest's.
void ApplyCharFormatValues(TCharFormat& dest, const TCharFormat& src);
// As for characters, except that the first-line and left indents are applied as a pair: a
// hanging first line keeps hanging from the same text edge when only one of them changes.
void ApplyParFormatValues(TParFormat& dest, const TParFormat& src);

}  // namespace tessarin
