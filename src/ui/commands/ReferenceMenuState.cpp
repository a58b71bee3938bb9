/*
 * Takes what the wrapped services report as menu state and writes the reference values for the
 * current selection over it. One collection over fields of any type gives the note and hyperlink
 * counts. A second one, limited to the type of the field that FieldMenuField picks, gives the
 * count the field menu shows. Name, reference and abilities come from that one field.
 */
#include "ui/commands/ReferenceMenuState.h"

#include "document/editing/FieldUpdate.h"
#include "document/editing/TFieldIndex.h"
#include "document/model/FieldInstructions.h"
#include "document/model/FieldResults.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TField.h"
#include "foundation/Utf8.h"
#include "ui/commands/ReferenceCommands.h"
#include "ui/commands/TCommandManager.h"
#include "ui/dialogs/fields/FieldArgumentRules.h"

namespace tessarin {

void FillReferenceMenuState(TDoc& doc, TMenuState& state) {
  const TFieldsAtSelection& at = doc.FieldIndex().CollectFieldsAtSelection(AnyFieldType);
  state.Footnotes = int32_t(at.Footnotes.size());
  state.Endnotes = int32_t(at.Endnotes.size());
  state.SelectedHyperlinks = int32_t(at.Hyperlinks.size());
  const int32_t story = doc.StoryOfPar(doc.Caret().Par);
  state.CaretInFootnotes = story == Story::Footnotes;
  state.CaretInEndnotes = story == Story::Endnotes;
  TField* first = FieldMenuField(doc);
  // Without a menu field the field values stay as the inner services set them; the note and
  // hyperlink values above are already filled in.
  if (!first) return;
  const uint8_t type = first->Type;
  state.Fields = int32_t(doc.FieldIndex().CollectFieldsAtSelection(type).OfRequestedType.size());
  state.FirstFieldTypeName = WideToUtf8(GetFieldTypeName(*first));
  const std::u16string arguments = FieldArguments(first->Instruction);
  std::u16string reference;
  if (type == FieldKind::StyleRef) reference = StyleNamedBy(arguments);
  if (type == FieldTypeCode::Ref || type == FieldKind::PageRef || type == FieldKind::NoteRef)
    reference = BookmarkNamedBy(type, arguments);
  state.FirstFieldReference = WideToUtf8(reference);
  state.FirstFieldUpdates = FieldTypeIn(DefaultUpdateTypes(), type);
  // Reset first because the loop only ORs into it, and the incoming state could already hold true.
  state.FirstFieldInsertable = false;
  for (const TInsertableFieldInfo& info : InsertableFields()) state.FirstFieldInsertable |= info.Kind == type;
}

TMenuState TReferenceMenuServices::MenuState() {
  TMenuState state = FInner.MenuState();
  TDoc* doc = CommandManagerExists() ? CommandManager().GetCommandDoc() : nullptr;
  if (doc) FillReferenceMenuState(*doc, state);
  return state;
}

}  // namespace tessarin
