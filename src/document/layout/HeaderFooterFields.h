// HeaderFooterFields.h — the fields of a header or footer area brought up to date for the page
// that shows it, when pagination measures the area and when the painter lays it out: page
// numbers and the section they count in differ from page to page.
#pragma once
#include <cstdint>

#include "document/model/DocPos.h"

namespace tessarin {

class TDoc;
class TField;
class TPage;

// The field update of the editing services, as layout needs it: recompute the fields of the
// range for the document's field-result page and section, refresh the field index when a
// result changed, and move the range's end to the end of its last paragraph.
class IHeaderFooterFields {
public:
  virtual ~IHeaderFooterFields() = default;
  virtual void UpdateFieldsForPage(TDoc& doc, TField& area, TDocRange& range) = 0;
};
IHeaderFooterFields* HeaderFooterFields();
void SetHeaderFooterFields(IHeaderFooterFields* fields);

// Runs the update for the area's range with the page's section and number (index + 1) as
// the field results' page, and layout marking suspended; both are put back afterwards. Without
// an installed update the area keeps the results it holds.
void UpdateAreaFieldsForPage(TDoc& doc, TPage& page, TField& area, TDocRange& range);

}  // namespace tessarin
