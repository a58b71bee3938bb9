// TStyleManager.h — the default style sheet that new documents and the "Normal" style come
// from, and the built-in ids of styles.
#pragma once
#include <cstdint>
#include <memory>

#include "foundation/TStyleList.h"

namespace tessarin {

class TStyleManager {
public:
  // arialFont: the font-table entry of "Arial", the font of "Normal".
  explicit TStyleManager(int32_t arialFont);
  TStyleManager(const TStyleManager&) = delete;
  TStyleManager& operator=(const TStyleManager&) = delete;

  const TStyleList& DefaultStyles() const { return FDefaultStyles; }
  // While set, IdentifyBuiltInStyles does nothing; the Format Palette sets it while it loads its
  // own document.
  bool SuspendIdentify = false;

  // Gives each style the built-in id its name stands for, the standard name and display name of
  // that id, and headings their outline level; user styles show their own name.
  void IdentifyBuiltInStyles(TStyleList& sheet) const;
  // Imports "Normal" from the default sheet when the sheet has no style of that name.
  void AddNormalStyle(TStyleList& sheet) const;

private:
  TStyleList FDefaultStyles;
};

// The one style manager, made after the font manager (it needs the font of "Normal") and freed
// with the other shared managers. Asking for it outside that time throws std::logic_error.
TStyleManager& StyleManager();
bool StyleManagerExists();
TStyleManager& CreateStyleManager(int32_t arialFont);
void FreeStyleManager();

}  // namespace tessarin
