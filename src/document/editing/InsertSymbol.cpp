// Symbols from the symbol table go in as a paste, so that they share the paste's handling of
// fonts, fields and smart spacing.
#include "document/editing/EditPrimitives.h"
#include "document/model/TDoc.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "foundation/Errors.h"

namespace tessarin {

namespace {

IPasteBody* InstalledPasteBody = nullptr;

}  // namespace

IPasteBody* PasteBody() { return InstalledPasteBody; }
void SetPasteBody(IPasteBody* body) { InstalledPasteBody = body; }

void InsertSymbol(TDoc& doc, const std::u16string& text, const std::string& fontName, uint8_t kindByte) {
  if (!InstalledPasteBody) throw TNotAvailable("paste");
  TPasteData data;
  data.Kind = PasteKind::Symbol;
  data.Command = PasteCommand;
  data.Text = text;
  data.FontName = fontName;
  data.KindByte = kindByte;
  // Set and cleared directly: the paste body may push and pop flags of its own around it.
  doc.SetState(PrimitiveState::InsertingSymbol, true);
  try {
    InstalledPasteBody->PasteFragment(doc, data);
  } catch (...) {
    doc.SetState(PrimitiveState::InsertingSymbol, false);
    throw;
  }
  doc.SetState(PrimitiveState::InsertingSymbol, false);
}

void RegisterSymbolBody() {
  // Slot 0 the text, slot 1 the font name, slot 2 the kind byte.
  RegisterOperationBody(otInsertSymbol, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    TPushedState keepFormat(doc.State(), PrimitiveState::KeepCurrentFormat);
    InsertSymbol(doc, params.Ref<std::u16string>(0), params.Ref<std::string>(1), params.Ref<uint8_t>(2));
  }, [] { return PasteBody() != nullptr; });
}

}  // namespace tessarin
