// Hyperlinks whose visible text is their address: editing the text edits the address, so that
// a typed correction of a link's text does not leave the link pointing at the old place.
#include <algorithm>
#include <memory>

#include "document/editing/EditPrimitives.h"
#include "document/editing/TFieldIndex.h"
#include "document/layout/TextOfRanges.h"
#include "document/model/FieldInstructions.h"
#include "document/model/TDoc.h"
#include "document/model/TFormatSubOperations.h"

namespace tessarin {

namespace {

// Gives the address in the form the visible text would have: URL "page.htm" with bookmark "top"
// becomes "page.htm#top", and without a bookmark no '#' is added.
std::string AddressOf(const TField& field) {
  const THyperlinkInstruction link = ParseHyperlinkInstruction(field.Instruction);
  return link.Bookmark.empty() ? link.URL : link.URL + "#" + link.Bookmark;
}

// Compares pointers without following them, so it can be asked about a field that an edit has
// since deleted.
bool InFieldList(TDoc& doc, const TField* field) {
  const std::vector<TField*>& fields = doc.FieldIndex().FieldList();
  return std::find(fields.begin(), fields.end(), field) != fields.end();
}

}  // namespace

// The first half of a pair: called before the edit, it remembers the links whose text equals their
// address. UpdateHyperlinkAddresses takes the result after the edit.
std::vector<TAddressHyperlink> CollectAddressHyperlinks(TDoc& doc, const TDocRange& range) {
  std::vector<TAddressHyperlink> links;
  if (doc.FieldCount() == 0 || range.Start.Par >= doc.ParCount()) return links;
  TDocRange probe = range;
  const bool insertion = IsEmptyRange(range);
  // An insertion point has no width, so one character is probed: a caret at offset 5 looks at 5 to
  // 6.
  if (insertion) probe.Finish.Offset = probe.Start.Offset + 1;
  TFragmentPtr fragment = NewCompoundFragment();
  fragment->GetRange(0) = probe;
  std::vector<TField*> found;
  doc.FieldIndex().GetFieldsInFragment(*fragment, FieldClass::Field, found, FieldTypeCode::Hyperlink);
  for (TField* field : found) {
    const TDocRange& r = field->Range;
    // Links that cross a paragraph end are skipped, and for an insertion also a link covering
    // exactly the probed character.
    if (r.Start.Par != r.Finish.Par || (insertion && SameRange(r, probe))) continue;
    const std::string text = GetRangeText(doc, r);
    if (text == AddressOf(*field)) links.push_back({field, text});
  }
  return links;
}

void UpdateHyperlinkAddresses(TDoc& doc, const std::vector<TAddressHyperlink>& links) {
  for (const TAddressHyperlink& link : links) {
    if (!InFieldList(doc, link.Field)) continue;
    TDocRange range;
    if (!doc.FieldIndex().GetFieldRange(*link.Field, range)) continue;
    const std::string text = GetRangeText(doc, range);
    // The edit left the text equal to the address, so no step is recorded.
    if (text == AddressOf(*link.Field)) continue;
    THyperlinkInstruction old = ParseHyperlinkInstruction(link.Field->Instruction);
    std::u16string tooltip = old.Tooltip;
    // A tooltip that merely repeated the old address follows the new text; one with its own
    // wording is kept.
    if (tooltip == std::u16string(link.Address.begin(), link.Address.end()))
      tooltip = std::u16string(text.begin(), text.end());
    // Splits at the first '#': "a.htm#b#c" gives "a.htm" and "b#c". Without one, hash is npos and
    // substr takes the whole text as the URL.
    const size_t hash = text.find('#');
    const std::string url = text.substr(0, hash);
    const std::string bookmark = hash == std::string::npos ? std::string() : text.substr(hash + 1);
    auto op = std::make_unique<TChangeFieldPropsOperation>(doc, *link.Field, FieldTypeCode::Hyperlink,
                                                           BuildHyperlinkInstruction(url, bookmark, tooltip));
    op->Execute();
    doc.AddSubOperation(std::move(op));
  }
}

}  // namespace tessarin
