/*
 * Keeps the installed line layout and paragraph services for the whole program. Both pointers
 * start at default objects whose calls all throw TNotAvailable, so the getters can return
 * references and callers need no null test. The setters only borrow what they are given.
 */
#include "document/model/ModelHooks.h"

#include "foundation/Errors.h"

namespace tessarin {

namespace {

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

TNoLineLayout defaultLineLayout;
TNoParServices defaultParServices;

// Never null, since the getters dereference them unchecked.
ILineLayout* lineLayout = &defaultLineLayout;
IParServices* parServices = &defaultParServices;

}  // namespace

ILineLayout& LineLayout() { return *lineLayout; }
// Passing nullptr brings the throwing default back. An owner must do this, or install another
// layout, before its object is destroyed.
void SetLineLayout(ILineLayout* layout) { lineLayout = layout ? layout : &defaultLineLayout; }

IParServices& ParServices() { return *parServices; }
void SetParServices(IParServices* services) { parServices = services ? services : &defaultParServices; }

}  // namespace tessarin
