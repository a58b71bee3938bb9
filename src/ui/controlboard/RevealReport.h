// RevealReport.h — the text of the Reveal page: the formatting report of a document part, the
// prompts of a comparison and its result, as marked-up text for the hyperlink box. Besides the
// text the builder keeps what the page's links act on: every range list or range a link names
// is held here and named in the text by a handle (the link's second number), valid until the
// next build.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "document/editing/SimilarFormatting.h"
#include "foundation/FormatRecords.h"

namespace tessarin {

class TDoc;

namespace RevealSubject {
enum : int32_t { Document = 0, ActiveHeader, ActiveFooter, Selection, Caret };
}  // namespace RevealSubject

// Bits of the internal options' flag word the page reads.
constexpr uint32_t RevealWholeDocumentFlag = 0x20;
constexpr uint32_t RevealDirectOnlyFlag = 0x40;

namespace RevealLink {
enum : int32_t {
  CaretStyle = 60, UnusedStyle = 61, FontGroupStyle = 62, ParGroupStyle = 63, DeleteStyle = 65,
  DeleteUnusedStyles = 66, ChooseStyle = 70, ChooseStyleOfRange = 71, Select = 200, Objects = 1000,
  Fields = 3000, FontSummary = 4900, FontLine = 5000, FontGroup = 5100, RemoveFont = 6000, RemovePar = 6100,
  IncludeFont = 6200, IncludePar = 6220, ParSummary = 6250, ParLine = 6350, ParGroup = 6400, Expand = 7000,
  Collapse = 7001, SelectRange = 8000, FontOfRange = 9000, RemoveFontOfRange = 10000, ParOfRange = 10100,
  RemoveParOfRange = 10200, SelectGroup = 10500, LanguageSummary = 11000, LanguageLine = 12000,
  LanguageOfRange = 13000, ComparisonOk = 20000, ComparisonEnd = 20001, ComparisonApply = 20005,
  DirectOnlyOption = 50
};
}  // namespace RevealLink

constexpr int32_t RevealSlotCount = 19;

// What a document keeps of the page: the comparison and the groups the user expanded.
struct TRevealDocState {
  int32_t Comparison = 0;  // 0 none, 1 waiting for the first fragment, 2 for the second, 3 result
  TFragmentPtr Fragment1 = NewCompoundFragment();
  TFragmentPtr Fragment2 = NewCompoundFragment();
  std::vector<std::string> ExpandedKeys;
  int32_t TopLine = 0;
  // The document's last operation serial and undo index the page knows of: a change made by
  // anything else ends the comparison.
  int32_t KnownSerial = -1;
  int32_t KnownUndoIndex = -1;
};

struct TRevealSettings {
  bool WholeDocument = true;
  bool DirectOnly = true;
  uint8_t Categories = 255;  // bit i: category i unfolded
  int32_t BackColor = 0xF0F0F0;
  // The desktop asks for high contrast: the bands take a plain dark grey.
  bool HighContrast = false;
};

class TRevealReport {
public:
  TRevealReport() = default;
  TRevealReport(const TRevealReport&) = delete;
  TRevealReport& operator=(const TRevealReport&) = delete;

  std::string Build(TDoc& doc, int32_t subject, const TRevealSettings& settings, TRevealDocState& state);

  // The range list behind a link's second number; nullptr for an unknown handle.
  const TCompoundFragment* Ranges(int32_t handle) const;
  // Slot k of the objects category (0..15), or the notes of kind 0 or 1 for slots 16 and 17,
  // or the fields of a type: the ranges a click on link 1000 + k or 3000 + type selects.
  void ObjectRanges(TDoc& doc, int32_t linkId, TCompoundFragment& out) const;
  const TCompoundFragment& Analysed() const { return *FAnalysed; }
  const TCharFormat& Throughout() const { return FThroughoutChar; }
  const TParFormat& ThroughoutPar() const { return FThroughoutPar; }
  const std::vector<std::pair<std::string, int32_t>>& UnusedStyles() const { return FUnusedStyles; }
  // The compared fragments' formats with the values that take no part undefined.
  const TCharFormat& ComparedChar(int32_t fragment) const { return FComparedChar[size_t(fragment == 2)]; }
  const TParFormat& ComparedPar(int32_t fragment) const { return FComparedPar[size_t(fragment == 2)]; }

private:
  int32_t Handle(const TCompoundFragment& ranges);
  int32_t Handle(const TDocRange& range);
  void Comparison(TDoc& doc, TRevealDocState& state);
  void Report(TDoc& doc);
  void Heading(int32_t category);
  void FormatCategory(TDoc& doc, int32_t set);
  void StylesCategory(TDoc& doc);
  void LanguageCategory(TDoc& doc);
  void ObjectsCategory(TDoc& doc);
  void ExpandIcon(const TCompoundFragment& ranges, const std::string& key, int32_t rangeIcon, int32_t rangeGlyph,
                  int32_t removeIcon);
  bool Unfolded(int32_t category) const { return (FSettings.Categories >> category & 1) != 0; }
  bool Expanded(const std::string& key) const;
  std::string FontNote(const TCharFormat& format) const;
  std::string StyleName(TDoc& doc, int32_t style) const;

  std::string FText;
  std::vector<TFragmentPtr> FHandles;
  TRevealSettings FSettings;
  const TRevealDocState* FState = nullptr;
  int32_t FSubject = 0;
  bool FSelection = false;
  TFragmentPtr FAnalysed = NewCompoundFragment();
  TFragmentPtr FAnalysedText = NewCompoundFragment();  // the ranges without their final mark
  TFormattingAnalysis FAnalysis;
  TCharFormat FThroughoutChar{};
  TParFormat FThroughoutPar{};
  std::vector<std::pair<std::string, int32_t>> FUsedStyles;
  std::vector<std::pair<std::string, int32_t>> FUnusedStyles;
  std::array<TFragmentPtr, RevealSlotCount> FSlots{};
  std::array<TCharFormat, 2> FComparedChar{};
  std::array<TParFormat, 2> FComparedPar{};
};

// The styles used (or not used) by the paragraphs of the ranges, row ends skipped, as (name,
// index) sorted by name without regard to case.
std::vector<std::pair<std::string, int32_t>> CollectStyleUsage(const TDoc& doc, const TCompoundFragment& ranges,
                                                               bool used);
// The styles no paragraph uses and from which no used style is derived.
std::vector<std::pair<std::string, int32_t>> CollectUnusedStyles(const TDoc& doc);
// The spellchecker mark (glyph and no-break space) put before the name of a language that an
// installed spellchecker serves; empty for the others.
std::string SpellcheckerGlyph(int32_t language);
// Any character value other than the character style and the language is mixed.
bool HasMixedCharValue(const TCharFormat& format);
// Any paragraph value other than the list, its level and the table mark is mixed.
bool HasMixedParValue(const TParFormat& format);
// The subject of the report: the whole-document option, the header or footer being edited and
// the selection decide.
int32_t GetRevealSubject(const TDoc& doc, bool wholeDocument);
// The range list the report analyses for the subject.
void GetRevealRanges(TDoc& doc, int32_t subject, TCompoundFragment& ranges);

}  // namespace tessarin
