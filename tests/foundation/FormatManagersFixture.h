// FormatManagersFixture.h — the shared managers and services that styles and format descriptions
// read, made fresh for each test on fakes: fonts Arial, Times New Roman, Courier New and Symbol,
// measurements in inches, a point as decimal separator, and a few automatic lists.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/Errors.h"
#include "foundation/FormatDescription.h"
#include "foundation/StringUtils.h"
#include "foundation/TFontManager.h"
#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleManager.h"
#include "foundation/TTabManager.h"
#include "platform/IFontSystem.h"
#include "platform/ILocale.h"

namespace tessarin::test {

class TFixtureFontSystem : public IFontSystem {
public:
  std::vector<TFontFaceInfo> EnumerateFaces() override {
    const int32_t scalable = PitchVector | PitchTrueType | PitchVariable;
    return {{"Arial", CharsetAnsi, scalable},
            {"Courier New", CharsetAnsi, PitchVector | PitchTrueType | FamilyModern},
            {"Symbol", CharsetSymbol, scalable},
            {"Times New Roman", CharsetAnsi, scalable}};
  }
  std::string FontTable(const TFontRequest&, uint32_t) override { return {}; }
  std::vector<std::filesystem::path> InstalledFontFiles() override { return {}; }
  bool AddFontFile(const std::filesystem::path&) override { return false; }
  void RemoveFontFile(const std::filesystem::path&) override {}
  void Refresh() override {}
};

// List references 1, 2 and 3 are a bulleted, a numbered and an outline list; every level hangs
// its first line by 360 twips from a left indent of 720 per level.
class TFakeAutoLists : public IAutoListInfo {
public:
  int32_t ListType(int32_t listRef) const override { return listRef == 1 ? 0 : listRef == 2 ? 1 : 2; }
  void LevelIndents(int32_t, int32_t level, int32_t& firstIndent, int32_t& leftIndent) const override {
    firstIndent = -360;
    leftIndent = 720 * (level + 1);
  }
};

class TFakeHotKeyTexts : public IHotKeyTexts {
public:
  std::string HotKeyText(int32_t key) const override { return key == 99 ? "" : "Ctrl+" + std::to_string(key); }
};

class TFormatManagersTest : public testing::Test {
protected:
  void SetUp() override {
    SetStringLocale(&FLocale);
    CreateOptionsHolder();
    Options().General.Measurements = 1;
    CreateFontManager(FFontSystem);
    CreateTabManager();
    CreateStyleManager(FontManager().ArialIndex());
    SetAutoListInfo(&FLists);
    SetHotKeyTexts(&FHotKeys);
  }

  void TearDown() override {
    SetHotKeyTexts(nullptr);
    SetAutoListInfo(nullptr);
    FreeStyleManager();
    FreeTabManager();
    FreeFontManager();
    FreeOptionsHolder();
    SetStringLocale(nullptr);
  }

  void UseDecimalComma() { SetStringLocale(&FCommaLocale); }

  int32_t FontIndex(const char* name) { return FontManager().GetFontIndex(name, CharsetAnsi, false); }

  TFakeLocale FLocale{'.'};
  TFakeLocale FCommaLocale{','};
  TFixtureFontSystem FFontSystem;
  TFakeAutoLists FLists;
  TFakeHotKeyTexts FHotKeys;
};

}  // namespace tessarin::test
