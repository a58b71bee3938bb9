/*
 * Keeps one process-wide set of borrowed service pointers for line breaking and turns each checked
 * lookup into either a usable reference or a TNotAvailable exception. The hyphenator is held
 * outside that set, in a pointer of its own, which can also be read unchecked.
 */
#include "document/layout/LineBreakingServices.h"

#include "document/layout/IHyphenator.h"
#include "foundation/Errors.h"

namespace tessarin {

namespace {

IHyphenator* installedHyphenator = nullptr;

template <class T>
T& Required(T* service, const char* name) {
  if (!service) throw TNotAvailable(name);
  return *service;
}

}  // namespace

TLineBreakingServices& LineBreakingServices() {
  static TLineBreakingServices services;
  return services;
}

ITextMeasurer& LayoutMeasurer() { return Required(LineBreakingServices().Measurer, "measuring context"); }
const ILocale& LayoutLocale() { return Required(LineBreakingServices().Locale, "regional settings"); }
ILineBoxes& LayoutBoxes() { return Required(LineBreakingServices().Boxes, "box layout"); }
IWordQueries& LayoutWords() { return Required(LineBreakingServices().Words, "word queries"); }
IListLabels& LayoutLabels() { return Required(LineBreakingServices().Labels, "list numbering"); }
IDocWindowQueries& LayoutWindow() { return Required(LineBreakingServices().Window, "document window"); }

IHyphenator& Hyphenator() { return Required(installedHyphenator, "hyphenation"); }
// May return null instead of throwing, so a caller can test for hyphenation before using
// Hyphenator().
IHyphenator* InstalledHyphenator() { return installedHyphenator; }
void SetHyphenator(IHyphenator* hyphenator) { installedHyphenator = hyphenator; }

}  // namespace tessarin
