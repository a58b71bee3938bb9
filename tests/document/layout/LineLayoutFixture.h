// LineLayoutFixture.h — documents broken into lines on the deterministic fake measurer, with
// fakes for the services line breaking asks of its neighbours.
//
// The numbers: a 12-point character is 8 pixels wide (64 layout units); its font has an ascent
// of 102 and a descent of 26 layout units, so a plain line is 13 + 3 = 16 pixels high. An inch
// (1440 twips) is 96 pixels, 768 layout units: twelve characters.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "document/layout/IHyphenator.h"
#include "document/layout/LineBreaking.h"
#include "document/layout/LineBreakingServices.h"
#include "document/layout/TLine.h"
#include "document/model/ModelHooks.h"
#include "document/model/TDoc.h"
#include "foundation/FontTestSupport.h"
#include "foundation/TFontManager.h"
#include "foundation/TKerningManager.h"
#include "foundation/TTabManager.h"
#include "platform/IFontSystem.h"
#include "platform/ILocale.h"
#include "support/DocBuilder.h"

namespace tessarin::test {

// Twips that hold n characters of the fake measurer's 12-point font.
constexpr int32_t Chars(int32_t n) { return n * 120; }

constexpr int32_t CharWidth = 64;  // layout units of a 12-point character

inline bool IsWordByte(uint8_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 0xC0 ||
         c == PlainCode::OptionalHyphen || c == '\'';
}

// Words are runs of letters, digits and apostrophes (optional hyphens inside them count); text is
// the plain bytes without the codes below 32.
class TFakeWordQueries final : public IWordQueries {
public:
  std::set<int32_t> Addresses;  // offsets where an Internet address lies
  std::vector<std::string> Asked;

  TDocRange GetWordAt(TDoc& doc, const TDocPos& pos, bool) override {
    const TPar& par = doc.Par(pos.Par);
    const uint8_t* plain = par.Plain().Data();
    int32_t start = pos.Offset;
    int32_t end = pos.Offset;
    while (start > 0 && IsWordByte(plain[start - 1])) --start;
    while (end < par.Length() - 1 && IsWordByte(plain[end])) ++end;
    TDocRange range;
    MakeDocRange(pos.Par, start, pos.Par, end, range);
    return range;
  }
  bool IsUrlOrFileNameAt(TDoc&, const TDocPos& pos) override { return Addresses.count(pos.Offset) != 0; }
  std::string GetParText(TDoc& doc, int32_t par, int32_t offset, int32_t length) override {
    const uint8_t* plain = doc.Par(par).Plain().Data();
    std::string text;
    for (int32_t k = offset; k < offset + length; ++k)
      if (plain[k] >= 32) text += char(plain[k]);
    Asked.push_back(text);
    return text;
  }
};

// Fixed hyphenation points per word; every language has data unless told otherwise.
class TFakeHyphenator final : public IHyphenator {
public:
  std::map<std::string, std::vector<int32_t>> Points;
  bool HasPatterns = true;
  TManualHyphenation Manual;
  std::vector<std::string> Asked;

  bool HasData(int32_t) override { return HasPatterns; }
  std::vector<int32_t> HyphenationPoints(int32_t, std::string_view word) override {
    Asked.emplace_back(word);
    const auto found = Points.find(std::string(word));
    return found == Points.end() ? std::vector<int32_t>{} : found->second;
  }
  TManualHyphenation* ManualHyphenation(TDoc&) override { return &Manual; }
};

class TFakeLineBoxes final : public ILineBoxes {
public:
  std::vector<std::pair<TBox*, int32_t>> Cleared;
  bool IndexedColumn = false;
  std::map<int32_t, TLine*> NextLines;  // by slot

  void ClearLineSlot(TBox& box, int32_t index) override { Cleared.emplace_back(&box, index); }
  bool InIndexedColumn(TBox&) override { return IndexedColumn; }
  TLine* NextLineInBox(TBox&, int32_t index) override {
    const auto found = NextLines.find(index);
    return found == NextLines.end() ? nullptr : found->second;
  }
};

class TFakeListLabels final : public IListLabels {
public:
  int32_t AlignOffset = 0;
  int32_t HorzScale = 100;
  int32_t VertScale = 100;

  int32_t LabelAlignOffset(const TPar&) override { return AlignOffset; }
  void LabelPictureScale(const TPar&, int32_t& horizontal, int32_t& vertical) override {
    horizontal = HorzScale;
    vertical = VertScale;
  }
};

class TFakeDocWindow final : public IDocWindowQueries {
public:
  int32_t DragX1 = 0;
  int32_t DragX2 = 0;

  void BlockSelectionX(TDoc&, int32_t& x1, int32_t& x2) override {
    x1 = DragX1;
    x2 = DragX2;
  }
};

class TLineLayoutTest : public testing::Test {
protected:
  void SetUp() override {
    FSavedTextFont = DefCharFormat()[CharValue::Font];
    FSavedMarkFont = MarkCharFormat()[CharValue::Font];
    FFontSystem.Faces = {{"Arial", CharsetAnsi, Scalable},
                         {"Courier New", CharsetAnsi, PitchVector | PitchTrueType | FamilyModern},
                         {"Symbol", CharsetSymbol, Scalable},
                         {"Times New Roman", CharsetAnsi, Scalable}};
    CreateFontManager(FFontSystem);
    CreateKerningManager(FontManager());
    CreateTabManager();
    LineBreakingServices() = {&FMeasurer, &FLocale, &FBoxes, &FWords, &FLabels, &FWindow};
    SetLineLayout(&ParagraphLineLayout());
    SetHyphenator(&FHyphenator);
  }

  void TearDown() override {
    FDoc.reset();
    SetHyphenator(nullptr);
    SetLineLayout(nullptr);
    LineBreakingServices() = {};
    FreeTabManager();
    FreeKerningManager();
    FreeFontManager();
    // Making a font manager set the fonts of the default formats; the next tests expect them back.
    SetFormatRecordFonts(FSavedTextFont, FSavedMarkFont);
  }

  TDoc& Build(std::string_view main) {
    FDoc = FBuilder.Build(main);
    return *FDoc;
  }
  TDoc& Doc() { return *FDoc; }
  TPar& Par(int32_t index = 0) { return FDoc->Par(index); }

  // Breaks the paragraph for a text width in twips, as placing it would.
  TPar& Break(int32_t index, int32_t widthTwips) {
    TPar& par = Par(index);
    par.RebuildLines(true, widthTwips);
    return par;
  }

  // The lines' characters separated by "|"; codes below 32 show as <n>.
  static std::string LineTexts(const TPar& par) {
    std::string text;
    for (const TLine* line : par.Lines()) {
      if (!text.empty()) text += '|';
      for (int32_t k = 0; k < line->CharCount; ++k) {
        const uint8_t c = line->CharCode(k);
        text += c >= 32 ? std::string(1, char(c)) : "<" + std::to_string(c) + ">";
      }
    }
    return text;
  }

  static std::vector<int32_t> Positions(const TLine& line) {
    return std::vector<int32_t>(line.Positions(), line.Positions() + line.CharCount + 1);
  }
  static const TLine& Line(const TPar& par, int32_t index) { return *par.Lines().at(size_t(index)); }
  // The width of the line's characters: last position less the first.
  static int32_t Extent(const TLine& line) { return line.Position(line.CharCount) - line.Position(0); }

  // A shared tab table of the stops (packed with PackTabStop) for the paragraph.
  void SetTabs(TPar& par, std::initializer_list<int32_t> stops) {
    TTabTable table;
    for (const int32_t stop : stops) table.AddTab(stop);
    table.Sort();
    par.Format()[ParValue::TabTable] = TabManager().GetTableIndex(table);
  }

  int32_t FSavedTextFont = 0;
  int32_t FSavedMarkFont = 0;
  TDefaultCharsetGuard FCharset;
  TFakeFontSystem FFontSystem;
  TCountingMeasurer FMeasurer;
  TFakeLocale FLocale{'.'};
  TFakeLineBoxes FBoxes;
  TFakeWordQueries FWords;
  TFakeListLabels FLabels;
  TFakeDocWindow FWindow;
  TFakeHyphenator FHyphenator;
  TDocBuilder FBuilder;
  std::unique_ptr<TDoc> FDoc;
};

}  // namespace tessarin::test
