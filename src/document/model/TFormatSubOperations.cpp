/*
 * Holds the exchange steps of small undoable edits, with the layout and notification helpers they
 * call. Most Swap methods trade the value kept in the sub-operation for the document's current
 * one, so the same call applies, undoes and redoes the edit. The overtype mark is the exception:
 * its Swap clears the flag every time. Steps that change line breaking also mark the layout dirty
 * and drop paragraph lines.
 */
#include "document/model/TFormatSubOperations.h"

#include <algorithm>
#include <utility>

#include "document/model/TDocObject.h"
#include "document/model/TField.h"
#include "foundation/Errors.h"

namespace tessarin {
namespace {

IFormatChangeServices*& InstalledFormatServices() {
  static IFormatChangeServices* services = nullptr;
  return services;
}

}  // namespace

IFormatChangeServices* FormatChangeServices() { return InstalledFormatServices(); }
void SetFormatChangeServices(IFormatChangeServices* services) { InstalledFormatServices() = services; }

IFormatChangeServices& RequireFormatChangeServices(const char* service) {
  if (IFormatChangeServices* services = InstalledFormatServices()) return *services;
  throw TNotAvailable(service);
}

void DropAllParagraphLines(TDoc& doc) {
  for (int32_t p = 0; p < doc.ParCount(); ++p) doc.Par(p).RebuildLines(false, 0);
}

// The loop clamps both ends: first -1 and last 500 in a document of 10 paragraphs drop the lines
// of 0 to 9.
void DropParagraphLines(TDoc& doc, int32_t first, int32_t last) {
  doc.MarkLayoutDirty(first);
  for (int32_t p = std::max(first, 0); p <= last && p < doc.ParCount(); ++p) doc.Par(p).RebuildLines(false, 0);
}

void TellSectionInfoChanged(TDoc& doc) {
  if (IFormatChangeServices* services = FormatChangeServices()) services->SectionInfoChanged(doc);
}

void TDeactivate_OvertypeMulSelection_Operation::Swap() {
  Doc().SetState(FormatState::OvertypeMultiSelection, false);
}

void TChangeDocPropsOperation::Swap() {
  TDocProps& current = Doc().Props();
  TDocProps incoming = Props;
  // These four are taken from the document at each Swap, so the older values held in Props never
  // come back on undo.
  incoming.LastAuthor = current.LastAuthor;
  incoming.Modified = current.Modified;
  incoming.Printed = current.Printed;
  incoming.FileSize = current.FileSize;
  Props = std::exchange(current, std::move(incoming));
  Doc().SetState(EditState::FieldUpdateDue, true);
}

void TChangeDefLangOperation::Swap() {
  const int32_t old = Doc().DefaultLanguage();
  Doc().SetDefaultLanguage(Language);
  Language = old;
}

void TChangeHyphOptionsOperation::Swap() {
  std::swap(Doc().Hyphenation(), Settings);
  Doc().MarkLayoutDirty(0);
  DropAllParagraphLines(Doc());
}

void TEditFieldOperation::Swap() {
  std::swap(Field->Instruction, Text);
  Doc().SetState(EditState::FieldIndexDirty, true);
}

void TChangeFieldPropsOperation::Swap() {
  std::swap(Field->Type, Type);
  std::swap(Field->Instruction, Text);
}

TFormatObjOperation::TFormatObjOperation(TDoc& doc, TDocObject& object, int32_t par)
    : TSubOperation(doc), Object(&object), Params(std::make_unique<TDocObjFormatParams>()), Par(par) {}

void TFormatObjOperation::Swap() {
  // The exchange goes by Assign through a local copy, so the object and this operation each keep
  // their own parameter record.
  TDocObjFormatParams saved;
  saved.Assign(Object->FormatParams());
  Object->FormatParams().Assign(*Params);
  Params->Assign(saved);
  RelayoutChangedParagraph(Doc(), Par);
  if (Object->IsHorizontalLine()) Object->MakeFillColorImage();
}

}  // namespace tessarin
