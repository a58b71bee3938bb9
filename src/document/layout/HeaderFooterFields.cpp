#include "document/layout/HeaderFooterFields.h"

#include "document/layout/TBox.h"
#include "document/model/TDoc.h"
#include "document/model/TField.h"
#include "document/model/TSubOperation.h"

namespace tessarin {
namespace {

IHeaderFooterFields* GFields = nullptr;

// The field-result page and section for the length of a scope.
class TFieldResultPage {
public:
  TFieldResultPage(TDoc& doc, TSection* section, int32_t number)
      : FDoc(doc), FSection(doc.FieldResultSection()), FNumber(doc.FieldResultPage()) {
    doc.SetFieldResultPage(section, number);
  }
  TFieldResultPage(const TFieldResultPage&) = delete;
  TFieldResultPage& operator=(const TFieldResultPage&) = delete;
  ~TFieldResultPage() { FDoc.SetFieldResultPage(FSection, FNumber); }

private:
  TDoc& FDoc;
  TSection* FSection;
  int32_t FNumber;
};

}  // namespace

IHeaderFooterFields* HeaderFooterFields() { return GFields; }
void SetHeaderFooterFields(IHeaderFooterFields* fields) { GFields = fields; }

void UpdateAreaFieldsForPage(TDoc& doc, TPage& page, TField& area, TDocRange& range) {
  // Until field updates exist the results stand as stored: a page number that may be stale
  // beats a document that cannot be laid out at all.
  if (!GFields) return;
  // While pagination measures the area the page holds no text yet: its section is the one
  // that governs it.
  TSection* section = page.FindFirstLine(StorySet::TextAndNotes) ? page.GetSection() : page.Section;
  TFieldResultPage result(doc, section, page.PageIndex + 1);
  TPushedState marking(doc.State(), EditState::LayoutMarkingSuspended);
  GFields->UpdateFieldsForPage(doc, area, range);
}

}  // namespace tessarin
