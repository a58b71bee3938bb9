// TLineFiller.h — the one state of line breaking: the paragraph being broken, the current
// character format and its font, and the line being filled with its break point, pending tab and
// hyphenation pass. Breaking and screen measurement share it and never run re-entrantly.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "document/layout/TLine.h"
#include "foundation/FormatRecords.h"
#include "foundation/Units.h"

namespace tessarin {

class IObjectCharacter;
class TDoc;
class TField;
class TKerningPairs;
class TPar;
class TSharedFont;
class TTabTable;
struct TContentCursor;
struct TManualHyphenation;

// A font made for a format, with what breaking reads of it. The key holds the format values that
// make the font and the small-capitals state; the last value is 1 for capitals at full size.
using TFontKey = std::array<int32_t, 12>;
struct TFontChoice {
  TFontKey Key{};
  TSharedFont* Font = nullptr;
  int32_t Ascent = 0;  // of the full-size font
  int32_t Descent = 0;
  int32_t EmHeight = 0;
  TKerningPairs* Pairs = nullptr;
  bool Wide = false;
  int32_t WideCodePage = 1252;
};

// What AddLineItem decided about an item.
enum class TItemOutcome : uint8_t {
  Added,
  EndBefore,  // the line ends in front of the item
  CutBack,    // the line ends at its last break point
  Refill,     // a hyphenation pass starts: the line is filled again
};

// How a line came to its end; some ends show a hyphen after an optional hyphen.
enum class TLineEnd : uint8_t { RanOut, BreakChar, CutBack, EndBefore };

struct TLineItem {
  uint8_t Code = 0;  // the plain code the item stands for
  int32_t Width = 0;
  int32_t Ascent = 0;
  int32_t BaseAscent = 0;
  int32_t Descent = 0;
  int32_t Kerning = 0;
  int32_t Bytes = 1;  // of the content stream: a text byte or a whole tag
};

class TLineFiller final : public IScreenRemeasure {
public:
  TLineFiller();
  TLineFiller(const TLineFiller&) = delete;
  TLineFiller& operator=(const TLineFiller&) = delete;

  bool Remeasuring() const override { return FRemeasuring; }
  int32_t ZoomPercent() const override { return FZoom; }
  int32_t HorizontalZoom() const override { return FHorzZoom; }

  // Paragraphs: BeginParagraph, SetFormat and SelectFont, then FillLine for each line and
  // CalcHeight for each, last first.
  void BeginParagraph(TPar& par);
  // A format with its size and kerning threshold in half-points; they are converted to layout
  // units here. The font is selected when the next character needs it.
  void SetFormat(const TCharFormat& displayFormat);
  const TCharFormat& CurrentFormat() const { return FCur; }
  void FillLine(TLine& line, TContentCursor& cursor);
  void CalcHeight(TLine& line);
  void AlignItems(TLine& line);
  int32_t GetLineStartX(const TLine& line);

  // Measures the line again at the document's zoom into a copy of it; the first entries of widths
  // (grown to one per character of the line, never shrunk) receive the differences of the copy's
  // consecutive positions.
  void MeasureDirectWidths(TLine& line, std::vector<int32_t>& widths);

  // Twips to layout units: X for font sizes and heights, Y for indents, tab stops and widths.
  int32_t TwipsToLayoutX(int32_t twips) const;
  int32_t TwipsToLayoutY(int32_t twips) const;
  int32_t LayoutToTwips(int32_t value) const;
  // A fixed width given in eighths of a pixel at 100 %.
  int32_t LayoutConst(int32_t eighths) const;
  // A width measured while breaking (layout units at 100 %) in the units of the current mode.
  int32_t FromBreakingUnits(int32_t value) const;

  TDoc& Doc() const { return *FDoc; }
  bool Busy() const { return FBusy; }
  void SetBusy(bool busy) { FBusy = busy; }

private:
  // Fonts.
  void SelectFont(bool fullSizeCaps);
  void UseFontChoice(const TFontChoice& choice);
  // The format's own font, also after small capitals were measured at full size.
  void EnsureFont() {
    if (FReselect || FFullSize) SelectFont(false);
  }
  void SelectLabelFont();
  void UpdateDerivedValues();
  int32_t CharWidth(uint8_t ch);
  int32_t WideCharWidth(uint8_t ch);
  TLineItem TextItem(uint8_t code, int32_t width) const;

  // Filling.
  void InitLine(TLine& line);
  void RestartLine();
  bool FillRun(int32_t& i, int32_t runEnd, TItemOutcome& outcome);
  TItemOutcome AddText(uint8_t ch);
  TItemOutcome AddSpecial(uint8_t code, int32_t at);
  TItemOutcome AddTab(int32_t at);
  TItemOutcome AddObject(int32_t value);
  void AddMark(uint8_t code);
  void AppendBreak(uint8_t code);
  void ApplyFormatTag(uint8_t kind, int32_t value);
  void StartField(int32_t value);
  void EndField(int32_t value);
  void SaveFormatState();
  void RestoreBreakPoint();
  void ResolvePendingTab();
  void AccountOptionalHyphen();
  void FinishLine(TLineEnd end);
  void EnsureRoom(int32_t entries);
  int32_t NoteNumberWidth(int32_t at);

  // Items.
  TItemOutcome AddLineItem(const TLineItem& item);
  TItemOutcome EndBeforeItem();
  void Append(const TLineItem& item, bool hyphenationItem);
  bool IsHyphenationItem(int32_t plainPos) const;
  int32_t SpaceLeftAfterBreakPoint() const;

  // Hyphenation.
  bool TryHyphenation();
  bool TryWordAt(int32_t pos, int32_t endPos, int32_t breakPos, int32_t& wordStart);
  int32_t LanguageAt(int32_t offset) const;
  int32_t ParIndex();

  // Objects.
  int32_t FitTextHeight();

  TDoc* FDoc = nullptr;
  TPar* FPar = nullptr;
  bool FBusy = false;
  bool FRemeasuring = false;
  int32_t FZoom = 100;
  int32_t FHorzZoom = 100;
  bool FDraft = false;
  bool FIsLabel = false;
  bool FExactSpacing = false;
  const TTabTable* FOwnTabs = nullptr;

  // The current format with its size and kerning threshold in layout units.
  TCharFormat FCur{};
  bool FReselect = true;
  bool FFullSize = false;  // small capitals measured at full size
  bool FCaps = false;
  int32_t FSpacing = 0;  // character spacing, layout units
  int32_t FRaise = 0;    // vertical offset, layout units
  TSharedFont* FFont = nullptr;
  const int32_t* FWidths = nullptr;
  int32_t FFontAscent = 0;  // display metrics: those of the full-size font
  int32_t FFontDescent = 0;
  int32_t FEmHeight = 0;
  TKerningPairs* FPairs = nullptr;
  bool FWide = false;
  int32_t FWideCodePage = 1252;
  std::array<int32_t, 256> FWideWidths{};
  const TSharedFont* FWideFont = nullptr;
  // The fonts of this paragraph so far: switching between them needs no font selection.
  std::array<TFontChoice, 8> FFontChoices{};
  int32_t FFontChoiceCount = 0;
  size_t FNextFontChoice = 0;
  std::array<uint8_t, 256> FUpper{};
  int32_t FUpperLanguage = UndefValue;
  bool FSymbolActive = false;
  int32_t FSymbolRestoreFont = 0;

  // The line being filled.
  TLine* FLine = nullptr;
  const uint8_t* FData = nullptr;
  int32_t FLineStart = 0;  // content offset of the line
  int32_t FEnd = 0;        // content offset where the cursor's bytes end
  int32_t FAt = 0;         // content offset of the item being offered
  int32_t FCount = 0;
  int32_t* FPos = nullptr;
  std::vector<uint8_t> FCodes;
  int32_t FAvail = 0;
  bool FForced = false;
  bool FSpaceOverflowed = false;
  bool FPictureOrRuleMet = false;
  int32_t FEmptyAscent = 0;
  int32_t FEmptyDescent = 0;

  // The last break point.
  int32_t FBreakCount = -1;
  int32_t FBreakLength = 0;
  int32_t FBreakPosition = 0;
  TField* FBreakFootnote = nullptr;
  TField* FBreakEndnote = nullptr;
  bool FBreakHyphen = false;
  int32_t FBreakAscent = 0;
  int32_t FBreakDescent = 0;
  int32_t FBreakBaseAscent = 0;
  int32_t FBreakEmptyAscent = 0;
  int32_t FBreakEmptyDescent = 0;
  bool FSavedValid = false;
  TCharFormat FSaved{};
  bool FSavedSymbolActive = false;
  int32_t FSavedSymbolRestore = 0;

  // The pending centred, right or decimal tab.
  int32_t FTabIndex = -1;
  int32_t FTabKind = 0;
  int32_t FTabDistance = 0;

  // Hyphenation.
  bool FHyphenPass = false;
  int32_t FWordStart = 0;
  int32_t FWordEnd = 0;
  std::vector<int32_t> FPoints;
  std::vector<int32_t> FOptionalHyphens;  // plain offsets inside the word
  TManualHyphenation* FManual = nullptr;
  bool FManualLine = false;

  // Screen measurement: the copy that is filled, whose positions array stays for the next one.
  TLine FMeasureLine;
};

TLineFiller& LineFiller();

// Codes after which a line may end, and the separators hyphenation steps back over.
bool IsBreakAfterCode(uint8_t code);
bool IsWordSeparatorCode(uint8_t code);

}  // namespace tessarin
