/*
 * Gives the object commands and the page number dialog the callbacks through which they reach the
 * format dialogs. The hooks leave the choice of objects and the change itself to the document
 * functions and supply only the dialog in between. They capture parent as a plain pointer, so
 * UninstallObjectFormatDialogs has to run before that widget is gone.
 */
#include "ui/dialogs/objectformat/ObjectFormatInstall.h"

#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TSubOperation.h"
#include "ui/commands/ObjectCommands.h"
#include "ui/commands/TCommandManager.h"
#include "ui/dialogs/format/PageNumDialog.h"
#include "ui/dialogs/numbering/NumberingDialogs.h"
#include "ui/dialogs/objectformat/HorzLineForm.h"
#include "ui/dialogs/objectformat/ObjectFormatForm.h"
#include "ui/dialogs/objectformat/ObjectFormatting.h"

namespace tessarin {

namespace {

bool PageNumberDialog(TPageNumberFormatRecord& record, QWidget* parent) {
  return ExecutePgnFmtDialog(record.Kind, record.Start, parent);
}

}  // namespace

void InstallObjectFormatDialogs(QWidget* parent, std::function<TDoc*()> activeDoc) {
  RegisterObjectFormatBodies();
  // Without installed object commands the three hooks are skipped, but the page number services
  // below are still set.
  if (TObjectCommands* objects = InstalledObjectCommands()) {
    TObjectCommandHooks& hooks = objects->Hooks();
    hooks.PictureFormat = [parent](TDoc& doc) {
      FormatSelectedPictures(doc, [parent](const std::vector<TDocObject*>& pictures, std::vector<TDocObjFormatParams>& params) {
        std::vector<TPictureFacts> facts;
        // Facts are gathered for all pictures before the dialog opens, as its labels are built in
        // the constructor.
        for (TDocObject* picture : pictures) facts.push_back(PictureFactsOf(*picture));
        return ExecuteObjectFormatDialog(facts, params, parent);
      });
    };
    hooks.HorzLineFormat = [parent](TDoc& doc) {
      FormatSelectedHorzLines(doc, [parent](TDocObjFormatParams& params, int32_t width) {
        if (!ExecuteHRDialog(params, width, parent)) return false;
        // Only a confirmed line format becomes the default; cancelling returns before this.
        SetDefaultHorzLineParams(params);
        return true;
      });
    };
    hooks.PageNumberFormat = [parent](TDoc& doc) {
      FormatPageNumbersAtSelection(doc, [parent](TPageNumberFormatRecord& record) { return PageNumberDialog(record, parent); });
    };
  }
  // No callback and no active document both give nullopt.
  PageNumDialogServices().CaretPageParams = [activeDoc]() -> std::optional<TPageParams> {
    TDoc* doc = activeDoc ? activeDoc() : nullptr;
    if (!doc) return std::nullopt;
    return doc->GetCaretPageParams();
  };
  // Through the command, as from the menu: its enabling, its document and its error handling
  // apply. Whether it changed the numbering shows in the flag that a committed operation sets.
  PageNumDialogServices().FormatPageNumbers = [] {
    TDoc* doc = CommandManagerExists() ? CommandManager().GetCommandDoc() : nullptr;
    if (!doc) return false;
    // Cleared first, so that a commit from an earlier operation is not taken for this one. If the
    // user cancels, the flag stays down and the result is false.
    doc->SetState(EditState::LastOperationCommitted, false);
    CommandManager().Execute(ObjectCmd::PageNumberFormat);
    return doc->HasState(EditState::LastOperationCommitted);
  };
}

void UninstallObjectFormatDialogs() {
  if (TObjectCommands* objects = InstalledObjectCommands()) {
    TObjectCommandHooks& hooks = objects->Hooks();
    hooks.PictureFormat = nullptr;
    hooks.HorzLineFormat = nullptr;
    hooks.PageNumberFormat = nullptr;
  }
  // Cleared even when the object commands are already gone.
  PageNumDialogServices().FormatPageNumbers = nullptr;
  PageNumDialogServices().CaretPageParams = nullptr;
}

}  // namespace tessarin
