#include "ui/dialogs/objectformat/ObjectFormatInstall.h"

#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "ui/commands/ObjectCommands.h"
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
  if (TObjectCommands* objects = InstalledObjectCommands()) {
    TObjectCommandHooks& hooks = objects->Hooks();
    hooks.PictureFormat = [parent](TDoc& doc) {
      FormatSelectedPictures(doc, [parent](const std::vector<TDocObject*>& pictures, std::vector<TDocObjFormatParams>& params) {
        std::vector<TPictureFacts> facts;
        for (TDocObject* picture : pictures) facts.push_back(PictureFactsOf(*picture));
        return ExecuteObjectFormatDialog(facts, params, parent);
      });
    };
    hooks.HorzLineFormat = [parent](TDoc& doc) {
      FormatSelectedHorzLines(doc, [parent](TDocObjFormatParams& params, int32_t width) {
        if (!ExecuteHRDialog(params, width, parent)) return false;
        SetDefaultHorzLineParams(params);
        return true;
      });
    };
    hooks.PageNumberFormat = [parent](TDoc& doc) {
      FormatPageNumbersAtSelection(doc, [parent](TPageNumberFormatRecord& record) { return PageNumberDialog(record, parent); });
    };
  }
  PageNumDialogServices().CaretPageParams = [activeDoc]() -> std::optional<TPageParams> {
    TDoc* doc = activeDoc ? activeDoc() : nullptr;
    if (!doc) return std::nullopt;
    return doc->GetCaretPageParams();
  };
  PageNumDialogServices().FormatPageNumbers = [parent, activeDoc] {
    TDoc* doc = activeDoc ? activeDoc() : nullptr;
    if (!doc) return false;
    return FormatPageNumbersAtSelection(*doc, [parent](TPageNumberFormatRecord& record) { return PageNumberDialog(record, parent); });
  };
}

void UninstallObjectFormatDialogs() {
  if (TObjectCommands* objects = InstalledObjectCommands()) {
    TObjectCommandHooks& hooks = objects->Hooks();
    hooks.PictureFormat = nullptr;
    hooks.HorzLineFormat = nullptr;
    hooks.PageNumberFormat = nullptr;
  }
  PageNumDialogServices().FormatPageNumbers = nullptr;
  PageNumDialogServices().CaretPageParams = nullptr;
}

}  // namespace tessarin
