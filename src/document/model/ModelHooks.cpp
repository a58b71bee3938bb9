#include "document/model/ModelHooks.h"

#include "foundation/Errors.h"

namespace tessarin {

namespace {

class TIndexFontFamilies final : public IFontFamilies {
public:
  bool SameFamily(int32_t fontA, int32_t fontB) override { return fontA == fontB; }
  bool IsSymbolFont(int32_t) override { return false; }
  int32_t CodePage(int32_t) override { return 1252; }
  void ToUnicode(int32_t, const uint8_t*, int32_t, char16_t*) override {
    throw TNotAvailable("code page conversion");
  }
};

class TNoLineLayout final : public ILineLayout {
public:
  void FreeLine(TLine*) override { throw TNotAvailable("line layout"); }
  void BreakIntoLines(TPar&, int32_t) override { throw TNotAvailable("line layout"); }
  int32_t LinePlainOffset(const TLine&) override { throw TNotAvailable("line layout"); }
  int32_t LineCharCount(const TLine&) override { throw TNotAvailable("line layout"); }
  bool IsLineInBox(const TLine&) override { throw TNotAvailable("line layout"); }
};

class TNoParServices final : public IParServices {
public:
  TPar* ParAt(const TPar&, int32_t) override { throw TNotAvailable("paragraph list"); }
  TField* NoteTextFieldAt(const TPar&) override { throw TNotAvailable("field index"); }
  std::string NoteMarkText(const TPar&, const TField&, int32_t) override {
    throw TNotAvailable("note number formats");
  }
  TListLevelInfo ListLevelOf(const TPar&) override { throw TNotAvailable("automatic lists"); }
  int32_t SpellGeneration() override { throw TNotAvailable("spell checking"); }
};

TIndexFontFamilies defaultFontFamilies;
TNoLineLayout defaultLineLayout;
TNoParServices defaultParServices;

IFontFamilies* fontFamilies = &defaultFontFamilies;
ILineLayout* lineLayout = &defaultLineLayout;
IParServices* parServices = &defaultParServices;

}  // namespace

IFontFamilies& FontFamilies() { return *fontFamilies; }
void SetFontFamilies(IFontFamilies* families) { fontFamilies = families ? families : &defaultFontFamilies; }

ILineLayout& LineLayout() { return *lineLayout; }
void SetLineLayout(ILineLayout* layout) { lineLayout = layout ? layout : &defaultLineLayout; }

IParServices& ParServices() { return *parServices; }
void SetParServices(IParServices* services) { parServices = services ? services : &defaultParServices; }

}  // namespace tessarin
