/*
 * Builds the default style sheet in code and recognises built-in styles by name. The constructor
 * adds the default styles in a fixed order and then runs the same identification that other sheets
 * get after an import. AddNormalStyle takes "Normal" from that default sheet through the ordinary
 * import. One shared manager is held here; it has to be created before StyleManager is called, and
 * that includes calls made inside ImportStyles.
 */
#include "foundation/TStyleManager.h"

#include <stdexcept>
#include <string>

namespace tessarin {

namespace {

std::unique_ptr<TStyleManager> TheStyleManager;

constexpr int32_t FirstHeadingId = 1;
constexpr int32_t LastHeadingId = 9;

}  // namespace

TStyleManager::TStyleManager(int32_t arialFont) : FDefaultStyles(nullptr) {
  using namespace ParValue;
  TStyleList& sheet = FDefaultStyles;
  // Base and next are positions in this sheet, so "Normal" must be added first for 0 to mean it.
  // The display name stays empty until the identification at the end fills it in.
  const auto add = [&sheet](const std::string& name, int32_t base, int32_t next, auto&& fill) {
    auto style = sheet.NewStyle();
    style->Name = name;
    style->BaseIndex = base;
    style->NextIndex = next;
    fill(*style);
    const int32_t index = sheet.Add(std::move(style));
    // -2 asks for the style's own index, which is known only once it is added.
    if (next == -2) sheet.Style(index).NextIndex = index;
  };
  constexpr int32_t Own = -2;
  add("Normal", -1, 0, [arialFont](TStyle& s) {
    s.CharFormat[CharValue::Font] = arialFont;
    s.CharFormat[CharValue::Size] = 20;
  });
  for (int32_t i = 1; i <= 9; ++i)
    add("Heading " + std::to_string(i), 0, 0, [i](TStyle& s) {
      // Levels count from 0: "Heading 1" gets 0 and "Heading 9" gets 8. The list level has no
      // effect until the style is also given a list.
      s.ParFormat[OutlineLevel] = i - 1;
      s.ParFormat[ListLevel] = i - 1;
    });
  add("Header", 0, Own, [](TStyle&) {});
  add("Footer", 0, Own, [](TStyle&) {});
  add("TOC Title", -1, -1, [](TStyle& s) {
    s.CharFormat[CharValue::Size] = 24;
    s.CharFormat[CharValue::Bold] = 1;
    s.ParFormat[Alignment] = 1;
    s.ParFormat[KeepWithNext] = 1;
    s.ParFormat[SpaceBefore] = 120;
  });
  for (int32_t i = 1; i <= 9; ++i)
    add("TOC " + std::to_string(i), -1, -1, [i](TStyle& s) { s.ParFormat[LeftIndent] = (i - 1) * 240; });
  for (int32_t i = 1; i <= 9; ++i)
    add("Index " + std::to_string(i), 0, Own, [i](TStyle& s) {
      // The first line hangs by 240: "Index 1" has left indent 480 and starts at 240, "Index 2"
      // has 720 and starts at 480.
      s.ParFormat[LeftIndent] = (i + 1) * 240;
      s.ParFormat[FirstIndent] = -240;
      s.ParFormat[WidowControl] = 1;
    });
  add("Index Heading", 0, Own, [](TStyle& s) {
    s.CharFormat[CharValue::Bold] = 1;
    s.ParFormat[Alignment] = 1;
    s.ParFormat[KeepWithNext] = 1;
    s.ParFormat[SpaceBefore] = 144;
    s.ParFormat[SpaceAfter] = 72;
  });
  for (const char* name : {"Footnote Text", "Endnote Text"})
    add(name, 0, Own, [](TStyle& s) { s.CharFormat[CharValue::Size] = 20; });
  // Called on this object directly, because StyleManager() would still throw: the shared pointer
  // is set only after the constructor returns.
  IdentifyBuiltInStyles(sheet);
}

void TStyleManager::IdentifyBuiltInStyles(TStyleList& sheet) const {
  if (SuspendIdentify) return;
  for (int32_t i = 0; i < sheet.Count(); ++i) {
    TStyle& style = sheet.Style(i);
    // Display and standard names are the same texts, so one search finds either.
    style.BuiltInId = -1;
    for (int32_t id = 0; id < BuiltInStyleCount; ++id)
      if (SameStyleName(StdStyleName(id), style.Name)) {
        style.BuiltInId = id;
        break;
      }
    if (style.BuiltInId < 0) {
      style.DisplayName = style.Name;
      continue;
    }
    // Puts the table's spelling in place of the one found, so "heading 1" is stored as "Heading
    // 1".
    style.Name = StdStyleName(style.BuiltInId);
    style.DisplayName = style.Name;
    if (style.BuiltInId >= FirstHeadingId && style.BuiltInId <= LastHeadingId)
      style.ParFormat[ParValue::OutlineLevel] = style.BuiltInId - 1;
  }
}

void TStyleManager::AddNormalStyle(TStyleList& sheet) const {
  const int32_t normal = 0;
  if (sheet.IndexOfName(FDefaultStyles.Style(normal).Name) >= 0) return;
  TImportStylesInfo info(FDefaultStyles);
  // No question is needed, since the style is known to be missing and can only be added. It goes
  // to the end of the sheet: with three styles there it becomes number 3, and its next style, 0 in
  // the default sheet, is remapped to 3 as well.
  info.Selected = {normal};
  sheet.ImportStyles(info, nullptr);
}

TStyleManager& StyleManager() {
  if (!TheStyleManager) throw std::logic_error("The style manager does not exist.");
  return *TheStyleManager;
}

bool StyleManagerExists() { return TheStyleManager != nullptr; }

TStyleManager& CreateStyleManager(int32_t arialFont) {
  // A manager that already exists is destroyed here, and references to it or to its default sheet
  // end with it.
  TheStyleManager = std::make_unique<TStyleManager>(arialFont);
  return *TheStyleManager;
}

void FreeStyleManager() { TheStyleManager.reset(); }

}  // namespace tessarin
