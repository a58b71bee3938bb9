// ModelHooks.h — what the document model asks of the parts of the program around it: the font
// manager, line layout, and the document's field index, lists, sections and spell checker.
// Each is a narrow interface installed by its owner; until then a default answers.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/FontFamilies.h"

namespace tessarin {

class TField;
class TLine;
class TPar;

// Line breaking and box layout own the lines a paragraph holds.
class ILineLayout {
public:
  virtual ~ILineLayout() = default;
  virtual void FreeLine(TLine* line) = 0;
  // Breaks the normalised paragraph into its line list for the available width in twips;
  // layout takes off the right indent as the view mode says and converts to its units.
  virtual void BreakIntoLines(TPar& par, int32_t availableWidth) = 0;
  virtual int32_t LinePlainOffset(const TLine& line) = 0;
  virtual int32_t LineCharCount(const TLine& line) = 0;
  virtual bool IsLineInBox(const TLine& line) = 0;
};

// Without layout every call raises TNotAvailable; a paragraph has lines only when a
// layout made them.
ILineLayout& LineLayout();
void SetLineLayout(ILineLayout* layout);

// The follow character of a list level: what stands between label and text.
enum class TListFollow : uint8_t { Tab = 0, Space = 1, Nothing = 2 };

struct TListLevelInfo {
  bool Numbered = false;  // a numbering, not a bullet
  TListFollow Follow = TListFollow::Tab;
};

// What a paragraph asks of its document: the paragraph list, the field index, the
// sections' note number formats, the automatic lists, and the spell checker's generation.
class IParServices {
public:
  virtual ~IParServices() = default;
  virtual TPar* ParAt(const TPar& anyPar, int32_t index) = 0;
  virtual TField* NoteTextFieldAt(const TPar& par) = 0;
  // The mark text of a note reference with the number format of the section holding par.
  virtual std::string NoteMarkText(const TPar& par, const TField& reference, int32_t number) = 0;
  virtual TListLevelInfo ListLevelOf(const TPar& par) = 0;
  virtual int32_t SpellGeneration() = 0;
};

// Without a document every call raises TNotAvailable.
IParServices& ParServices();
void SetParServices(IParServices* services);

}  // namespace tessarin
