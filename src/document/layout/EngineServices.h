// EngineServices.h — the engine's own answers to what line breaking and the paragraphs ask of
// the document around them: words and text of paragraphs, the paragraph list, note texts and
// their marks in the sections' number formats, the levels of automatic lists. The program
// installs them at start-up; the answers for subsystems that are not built yet are sound:
// without spell checking no paragraph is ever checked, and without a document window there is
// no column selection.
#pragma once
#include <cstdint>
#include <string>

#include "document/layout/BoxPaint.h"
#include "document/layout/LineBreakingServices.h"
#include "document/layout/LinePaint.h"
#include "document/model/DocServices.h"
#include "document/model/ModelHooks.h"

namespace tessarin {

class TDocWordQueries final : public IWordQueries {
public:
  TDocRange GetWordAt(TDoc& doc, const TDocPos& pos, bool apostrophesInWord) override;
  bool IsUrlOrFileNameAt(TDoc& doc, const TDocPos& pos) override;
  std::string GetParText(TDoc& doc, int32_t par, int32_t offset, int32_t length) override;
};

// A paragraph's answers come from the document that holds it; a paragraph of no document has
// no neighbours, notes or lists.
class TDocParServices final : public IParServices {
public:
  TPar* ParAt(const TPar& anyPar, int32_t index) override;
  TField* NoteTextFieldAt(const TPar& par) override;
  std::string NoteMarkText(const TPar& par, const TField& reference, int32_t number) override;
  TListLevelInfo ListLevelOf(const TPar& par) override;
  // The spell checker's generation, as the painter of the marks reads it.
  int32_t SpellGeneration() override;
};

// Column selections are dragged in the document window; without it there is none.
class TNoColumnSelection final : public IDocWindowQueries {
public:
  void BlockSelectionX(TDoc& doc, int32_t& x1, int32_t& x2) override;
};

// What line and box painting ask of the window side, from the window paint's own regions; a
// program without a document window shows no special symbols, no table markers and no
// Spotlight settings, its text area starts at the origin, and without a printer there are no
// unprintable margins.
class TEnginePaintHost final : public ILinePaintHost, public IBoxPaintHost {
public:
  bool SpecialSymbolsMode(TDoc& doc) override;
  bool TouchesPaintRegion(TDoc& doc, const TRect& rect) override;
  void AddToSelectionRegion(TDoc& doc, int32_t pass, const TRect& rect) override;
  bool SpotlightSettingsOpen() override;
  int32_t CellBackground(TBox& box) override { return CellBackgroundColor(box); }
  int32_t FieldListVersion(TDoc& doc) override;
  IFontSystem& Fonts() override;

  TTableBox* TableUnderMouse(TDoc& doc) override;
  TInsertMarker InsertMarker(TDoc& doc) override;
  TPoint TextAreaOrigin(TDoc& doc) override;
  TRect PrinterMinMargins(TDoc& doc, const TPageParams& params) override;
  void AddToFragmentRegion(TDoc& doc, const TRect& rect) override;
};

// Without the spell checker nothing is checked and no mark is shown.
class TNoLineSpelling final : public ILineSpelling {
public:
  bool CheckAsYouType() override { return false; }
  bool UnderlineMisspellings() override { return false; }
  bool BackgroundFlag() override { return false; }
  int32_t Generation() override { return 0; }
  bool InitialState(TDoc& doc) override;
  void RunSpellcheck(TDoc& doc, int32_t mode, const TDocRange& range) override;
  bool TakeSpellingChanged(TDoc& doc) override;
  void RefreshMainWindow() override;
};

// Sentences, the text of ranges and the character classes, from the layout's own queries.
class TLayoutDocText final : public IDocText {
public:
  TDocRange GetSentenceAt(TDoc& doc, const TDocPos& pos) override;
  std::string GetRangeText(TDoc& doc, const TDocRange& range) override;
  bool IsSentenceEnd(uint8_t ch) override;
  bool IsFileNameSeparator(uint8_t ch) override;
};

// Installs the services above (they live until the program ends); UninstallEngineServices
// takes them away again.
void InstallEngineServices();
void UninstallEngineServices();

}  // namespace tessarin
