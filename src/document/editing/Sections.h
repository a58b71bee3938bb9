// Sections.h — the bodies that change section and document settings: section formats and
// breaks, merging two sections, the "Same as Previous" link of a header or footer, the note
// formats and separator, the document properties and the kind and code of a list of fields.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "document/model/DocPos.h"

namespace tessarin {

class TDoc;
class TField;
class TSection;
struct TColumnSettings;
struct TDocProps;
struct TSectionSettings;

void FormatSectionsBody(TDoc& doc, const TColumnSettings& format, const TDocRange& range);
void ChangeSectionBreakBody(TDoc& doc, int32_t par, uint8_t kind);
void SetNoteSeparator(TDoc& doc, uint8_t kind);
void ChangeDocumentProperties(TDoc& doc, const TDocProps& props);
// The target takes the source's settings and the break between the two goes.
void MergeSections(TDoc& doc, TSection& target, TSection& source);
// Unlinks the header or footer being edited from its own text, so that the page shows the
// previous section's again.
void SameAsPrevious(TDoc& doc);
// True when the edited area is the caret's section's own, so that Same as Previous unlinks.
bool EditedAreaIsOwn(TDoc& doc);
// Gives the reference marks of both kinds of notes the new formats when they changed, then the
// sections of the range the note options.
void FormatNotesBody(TDoc& doc, const TSectionSettings& settings, const TDocRange& range);
// Each field gets the kind and, as its code, the kind's keyword with its own arguments; then
// its result is updated (through the installed field updates).
void ChangeFieldProperties(TDoc& doc, const std::vector<TField*>& fields, uint8_t typeCode,
                           const std::vector<std::u16string>& arguments);

// Installs the bodies. Slots: otFormatSections (TColumnSettings, TDocRange);
// otChangeSectionBreak (int32_t paragraph, uint8_t kind); otSameAsPrevious none;
// otMergeSections (TSection target, TSection source); otChangeFieldProperties
// (std::vector<TField*>, uint8_t, std::vector<std::u16string>); otChangeDocumentProperties
// (TDocProps); otSetNoteSeparator (uint8_t).
void RegisterSectionBodies();

}  // namespace tessarin
