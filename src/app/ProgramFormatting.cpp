// The character and paragraph formatting: the font and paragraph blocks with their dialogs, the
// list, column, template and table commands, and the object format dialogs.
#include "app/ProgramParts.h"

#include "app/ProgramLists.h"
#include "controls/MessageBoxes.h"
#include "controls/UiServices.h"
#include "document/editing/MainLanguage.h"
#include "foundation/TLangManager.h"
#include "document/io/IMessageBoxes.h"
#include "document/layout/BoxPaint.h"
#include "document/layout/SelectionQueries.h"
#include "document/layout/TextOfRanges.h"
#include "document/model/TDoc.h"
#include "foundation/Errors.h"
#include "foundation/TLangManager.h"
#include "foundation/TOptions.h"
#include "foundation/TTabManager.h"
#include "foundation/UndefValue.h"
#include "platform/ISoundEvents.h"
#include "ui/commands/FontCommands.h"
#include "ui/commands/MouseToolCommands.h"
#include "ui/commands/ObjectCommands.h"
#include "ui/commands/ParagraphCommands.h"
#include "ui/commands/TCommandManager.h"
#include "ui/controlboard/BoardPageClasses.h"
#include "ui/controlboard/ListsPage.h"
#include "ui/dialogs/batch/BatchConversionForm.h"
#include "ui/dialogs/common/DefaultLanguageForm.h"
#include "ui/dialogs/format/ColumnEditForm.h"
#include "ui/dialogs/format/DefaultTemplateChanges.h"
#include "ui/dialogs/format/FontFormatForm.h"
#include "ui/dialogs/format/FontPreviewDocument.h"
#include "ui/dialogs/format/PageFormatForm.h"
#include "ui/dialogs/format/ParFormatForm.h"
#include "ui/dialogs/format/TabsDialog.h"
#include "ui/dialogs/language/LanguagePicker.h"
#include "ui/dialogs/numbering/NumberingDialogs.h"
#include "ui/dialogs/objectformat/ObjectFormatInstall.h"
#include "ui/dialogs/styles/ApplyTemplateForm.h"
#include "ui/dialogs/styles/StyleListForm.h"
#include "ui/dialogs/table/TableCommandsInstall.h"
#include "ui/docwindow/DocKeyboard.h"
#include "ui/filedialogs/FileDialogSet.h"
#include "ui/mainwindow/DocDispatcherInstall.h"
#include "ui/mainwindow/DocDispatcher.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/MainFormServices.h"
#include "ui/mainwindow/UiRefresh.h"
#include "ui/toolbars/CommandBarBand.h"

namespace tessarin {

namespace {

// The "Default..." buttons change the template of new documents through the dispatcher, which
// asks first and saves a template that is not open in a window.
void ChangeDefaultTemplate(const std::u16string& question, const std::function<void(TDoc&)>& change) {
  // Without a dispatcher the request is dropped: no question is asked and no template changes.
  if (HasDocDispatcher()) DocDispatcher().ChangeDefaultTemplate(question, change);
}

// One field is set in each of three service tables, leaving their other fields alone, so it can
// run before or after the code that fills those. UninstallFontCommandsAndDialogs removes the hooks
// by emptying the tables.
void InstallDefaultTemplateChanges() {
  FontDialogServices().ChangeDefaultTemplate = [](const std::u16string& question, const TCharFormat& format) {
    // The inner lambda refers to the dialog's format without copying it. The change must therefore
    // run before this call returns and must not be stored for later; the paragraph and page
    // versions work the same way.
    ChangeDefaultTemplate(question, [&format](TDoc& doc) { ApplyFontToWholeText(doc, format); });
  };
  ParDialogServices().ChangeDefaultTemplate = [](const std::u16string& question, const TParFormat& format) {
    ChangeDefaultTemplate(question, [&format](TDoc& doc) { ApplyParFormatToWholeText(doc, format); });
  };
  PageDialogServices().ChangeDefaultTemplate = [](const std::u16string& question, const TPageParams& params) {
    ChangeDefaultTemplate(question, [&params](TDoc& doc) { ApplyPageParamsToWholeDoc(doc, params); });
  };
}

// The default language dialog takes this as a plain function. The language is captured by value,
// so unlike the format hooks it does not depend on the caller's variable.
void DefaultLanguageToTemplate(const std::u16string& question, int32_t language) {
  ChangeDefaultTemplate(question, [language](TDoc& doc) { ChangeDefaultLanguage(doc, language); });
}

// The paragraph block's commands and the Paragraph dialog share the main window's format
// clipboard with the font block.
void InstallParagraphCommandsAndDialog(TMainFormServices& services, TMainForm& form,
                                       std::function<bool(int32_t)> openToolbarBox,
                                       std::function<TFileDialogSet*()> dialogs) {
  // No active document and no known printer both give an empty result. Just TNotAvailable is
  // caught, so other errors still reach the dialog's caller.
  PageDialogServices().PrinterMinMargins = [&services](const TPageParams& params) -> std::optional<TRect> {
    TDoc* doc = services.ActiveDoc();
    if (!doc) return std::nullopt;
    try {
      return BoxPaintHost().PrinterMinMargins(*doc, params);
    } catch (const TNotAvailable&) {
      return std::nullopt;  // no printer known: no printable-area question
    }
  };
  TParDialogServices& dialog = ParDialogServices();
  dialog.ParFormatCopied = [&services] { return services.ParFormatCopied(); };
  dialog.CopiedParFormat = [&services] { return services.BrushFormat().ParFormat; };
  // The clipboard has one format record and two flags, and SetFormatCopied sets both flags at
  // once. The font flag is read and passed back so that copying a paragraph format does not forget
  // a copied font: (true, false) becomes (true, true), and (false, false) becomes (false, true).
  dialog.CopyParFormat = [&services](const TParFormat& format) {
    services.BrushFormat().ParFormat = format;
    services.SetFormatCopied(services.FontFormatCopied(), true);
  };
  dialog.PaletteRepaintNeeded = [] { RequestUiRefresh(); };
  // The dialog works on a local record, and tabTable is written after it is accepted, so
  // cancelling leaves the caller's value alone. With no active document 720 is used as the default
  // tab width.
  dialog.TabsDialog = [&services, &form](int32_t& tabTable) {
    TDoc* doc = services.ActiveDoc();
    TTabsDialogData data{doc ? doc->DefaultTabWidth() : 720, tabTable, 0};
    if (!ExecuteTabsDialog(data, TabManager(), UndefValue, true, &form)) return false;
    tabTable = data.TabTableIndex;
    return true;
  };
  TParagraphCommandHooks hooks;
  // This raises the flag without storing a format, unlike CopyParFormat above, which does both.
  hooks.MarkParFormatCopied = [&services] { services.SetFormatCopied(services.FontFormatCopied(), true); };
  hooks.RequestRefresh = [] { RequestUiRefresh(); };
  hooks.PaletteRepaintNeeded = [] { RequestUiRefresh(); };
  hooks.PlaySound = [](int32_t event) { SoundEvents().PlayEvent(event); };
  hooks.AddEditingTime = [&services](TDoc& doc) { services.AddEditingTime(doc); };
  hooks.ParFormatDialog = [&form](TParFormat& format, const TPageParams& page, uint8_t flags, int32_t helpId) {
    return ExecuteParFormatDialog(format, page, flags, helpId, &form);
  };
  hooks.StyleDialog = [&form](TDoc& doc) { RunStyleDialog(doc, &form); };
  hooks.StylesPageCanRun = [](int32_t command) { return StylesPageCanRun(command); };
  hooks.StylesPageRun = [](int32_t command) { StylesPageRun(command); };
  hooks.ListsPageCanRun = [](int32_t command) { return ListsPageCanRun(command); };
  hooks.ListsPageRun = [](int32_t command) { ListsPageRun(command); };
  // This is a copy because the same function is needed once more: the table commands take it by
  // move further down.
  hooks.OpenToolbarBox = openToolbarBox;
  hooks.CanFormatListDirectly = [](TDoc& doc) { return CanFormatListDirectly(doc); };
  // Anything but Yes counts as a refusal, including an answer other than No.
  hooks.Confirm = [](const std::u16string& question) {
    return RequireMessageBoxes().ShowMessageBox(question, MessageKind::Confirmation, MessageButtons::YesNo) ==
           ModalResult::Yes;
  };
  // The handler is looked up when the command runs, so it may be installed after this code.
  // Without one the command does nothing here.
  hooks.EditStyleListFormat = [](TDoc& doc, int32_t style) {
    if (DocKeyEnvironment().EditStyleListFormat) DocKeyEnvironment().EditStyleListFormat(doc, style);
  };
  // The list dialogs are given the hooks while the table is still whole. The next call moves it
  // away, so nothing may be read from or added to it after that.
  InstallListDialogs(hooks, form, std::move(dialogs));
  InstallParagraphCommands(std::move(hooks));
  InstallColumnsCommand([&form](TDoc& doc) { ExecuteColumnsDialog(doc, &form); });
  InstallApplyTemplateCommand([&form](TDoc& doc) { ExecuteApplyTemplateDialog(doc, &form); });
  InstallTableCommands(form, std::move(openToolbarBox), [&services](TDoc& doc) { services.AddEditingTime(doc); });
  // Selecting a table part goes on as the mouse tool in use asks, as for the edit commands.
  if (TObjectCommands* objects = InstalledObjectCommands())
    objects->Hooks().ApplyMouseToolToSelection = [](TDoc& doc) {
      // The mouse tools are looked up at the moment of selection, so they may be installed later
      // than this hook. Without them the selection stays as it was made.
      if (TMouseToolCommands* tools = InstalledMouseToolCommands()) tools->ApplyToSelection(doc);
    };
}

}  // namespace

// The font block's commands and the Font dialog share the main window's format clipboard.
void TProgramParts::InstallFontCommandsAndDialogs() {
  // The services and the main window must exist before this call, since both pointers are followed
  // unchecked. The hooks keep references to them in program-wide tables, so
  // UninstallFontCommandsAndDialogs has to run before either is destroyed.
  TMainFormServices& services = *FServices;
  TMainForm& form = *FMainForm;
  TFontDialogServices& dialog = FontDialogServices();
  // When several ranges are selected, the first one alone supplies the text. No document or no
  // selection gives an empty string.
  dialog.SelectionText = [&services]() -> std::u16string {
    TDoc* doc = services.ActiveDoc();
    if (!doc || !HasSelection(*doc)) return {};
    return GetRangeTextW(*doc, doc->Selection().GetRange(0), 0);
  };
  dialog.CharFormatCopied = [&services] { return services.FontFormatCopied(); };
  dialog.CopiedCharFormat = [&services] { return services.BrushFormat().CharFormat; };
  // This mirrors CopyParFormat: the font flag becomes true and the paragraph flag keeps its value,
  // so (false, true) becomes (true, true).
  dialog.CopyCharFormat = [&services](const TCharFormat& format) {
    services.BrushFormat().CharFormat = format;
    services.SetFormatCopied(true, services.ParFormatCopied());
  };
  dialog.PaletteRepaintNeeded = [] { RequestUiRefresh(); };
  dialog.PaintPreview = PaintFontPreviewDocument;
  dialog.FontNameMessages = &DialogMessageBoxes();
  TFontCommandHooks hooks;
  hooks.MarkFontFormatCopied = [&services] { services.SetFormatCopied(true, services.ParFormatCopied()); };
  hooks.RequestRefresh = [] { RequestUiRefresh(); };
  hooks.PaletteRepaintNeeded = [] { RequestUiRefresh(); };
  hooks.PlaySound = [](int32_t event) { SoundEvents().PlayEvent(event); };
  hooks.AddEditingTime = [&services](TDoc& doc) { services.AddEditingTime(doc); };
  hooks.ClearLanguageHistory = [] {
    if (LangManagerExists()) GetLangManager().ClearHistory();
  };
  hooks.FontDialog = [&form](TCharFormat& format, uint8_t flags, int32_t helpId) {
    return ExecuteFontFormatDialog(format, flags, helpId, &form);
  };
  hooks.ChooseLanguage = [&form](int32_t& language, int32_t helpId) {
    return ChooseLanguage(u"Language", language, helpId, &form);
  };
  hooks.OpenToolbarBox = [this](int32_t box) { return OpenBandControl(box); };
  // The colour is read from the options at each call, so a change made after installation is seen.
  // The options must exist whenever a font command asks for it.
  hooks.LastHighlightColor = [] { return Options().Internal.HiliteCol; };
  hooks.LastFontColor = [] { return Options().Internal.FontCol; };
  hooks.ScaleFontDialog = [&form](int32_t& percent) { return ExecuteScaleFontDialog(percent, &form); };
  // The dialog is for the document that commands go to, and it does not open without one. Its
  // request to change the default goes through DefaultLanguageToTemplate and so through the
  // dispatcher's question.
  hooks.DefaultLanguageDialog = [&form] {
    if (TDoc* doc = CommandManagerExists() ? CommandManager().GetCommandDoc() : nullptr)
      ExecuteDefaultLanguageDialog(*doc, DefaultLanguageToTemplate, &form);
  };
  InstallFontCommands(std::move(hooks));
  // The dialog set is passed as a function, so the list dialogs get the current FDialogSet, or
  // null once it is freed. This call also adds a hook to the object commands, which must be
  // installed already to receive it.
  InstallParagraphCommandsAndDialog(
      services, form, [this](int32_t box) { return OpenBandControl(box); },
      [this] { return FDialogSet.get(); });
  InstallObjectFormatDialogs(&form, [&services] { return services.ActiveDoc(); });
  InstallDefaultTemplateChanges();
}

// The commands are removed before the service tables they share are emptied, so no installed
// command is left calling a hook that has gone. Keep that order when adding a block.
void TProgramParts::UninstallFontCommandsAndDialogs() {
  UninstallObjectFormatDialogs();
  UninstallFontCommands();
  // Assigning an empty table destroys the lambdas that refer to the form and the services. It also
  // drops the template hook and the borrowed message box pointer.
  FontDialogServices() = {};
  UninstallTableCommands();
  UninstallApplyTemplateCommand();
  // The command that opens this form belongs to the file block, yet the form is freed here, so the
  // teardown of the two blocks is linked.
  FreeBatConvForm();
  UninstallColumnsCommand();
  UninstallParagraphCommands();
  UninstallListDialogs();
  ParDialogServices() = {};
  PageDialogServices() = {};
}

}  // namespace tessarin
