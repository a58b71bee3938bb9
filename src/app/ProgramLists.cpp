/*
 * Connects the list dialogs, bullet choosers, lists page and style editing to the document and the
 * main form by filling shared service records with small functions. InstallListDialogs fills those
 * records and the caller's paragraph command hooks, and UninstallListDialogs empties the service
 * records again. Two queries, the language and the presence of a selection, normally follow the
 * command document and are pointed at a particular document only while the ListDialog command hook
 * runs. Choices travel in a TListDialogCall, whose result is added to the document, handed to the
 * caller or copied into an existing list, depending on who asked.
 */
#include "app/ProgramLists.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QStandardPaths>

#include "app/ProgramServices.h"
#include "document/editing/DirectFormatting.h"
#include "document/editing/ListOperations.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/TDoc.h"
#include "document/model/TOperationType.h"
#include "foundation/FormatRecords.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "foundation/UndefValue.h"
#include "language/autocorrect/AutoFormatRules.h"
#include "ui/commands/ParagraphCommands.h"
#include "ui/controlboard/ControlBoardHost.h"
#include "ui/controlboard/ListsPage.h"
#include "ui/dialogs/format/FontFormatForm.h"
#include "ui/dialogs/lists/BulletChoosers.h"
#include "ui/dialogs/lists/ListForm.h"
#include "ui/dialogs/lists/ListGallery.h"
#include "ui/dialogs/styles/EditStyleForm.h"
#include "ui/dialogs/styles/StyleSheetEditing.h"
#include "controls/MessageBoxes.h"
#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"
#include "ui/docwindow/DocKeyboard.h"
#include "ui/commands/TCommandManager.h"
#include "ui/docwindow/DocWindowServices.h"
#include "ui/docwindow/TDocForm.h"
#include "ui/mainwindow/UiRefresh.h"
#include "ui/filedialogs/FileDialogSet.h"
#include "ui/filedialogs/TExFileDialog.h"

namespace tessarin {

namespace {

// The List dialog of the Format menu: the gallery with its "(No list)" cell and the scope choice.
constexpr uint8_t ListCommandFlags = ListDialogFlag::ShowGallery | ListDialogFlag::NoListItem | ListDialogFlag::ApplyTo;
// The scope choice is left out because the result goes into a style and not onto a selection.
constexpr uint8_t StyleListFlags = ListDialogFlag::ShowGallery | ListDialogFlag::NoListItem;
constexpr int32_t FontDialogUndefinedAllowed = 5;
constexpr int32_t FontDialogHelp = 9000;

// Reduces the caret's language to its primary part with the default sublanguage: 0x0809 becomes
// 0x0409 and 0x0C0C becomes 0x040C. Without a document, or with an undefined or non-positive
// language, the answer is 0x0409, US English.
int32_t CaretLanguage(TDoc* doc) {
  if (!doc) return 0x409;
  const int32_t language = doc->CurCharFormat()[CharValue::Language];
  return language == UndefValue || language <= 0 ? 0x409 : (language & 0x3FF) | 0x400;
}

// The style's list dialog: a list reference (0 none) and level in and out.
bool StyleListDialog(TDoc& doc, const TStyle& style, int32_t styleIndex, int32_t& list, int32_t& level, QWidget* parent) {
  TListDialogCall call;
  call.List = list == 0 ? nullptr : doc.ListOfRef(list);
  call.Level = level;
  call.Doc = &doc;
  call.Flags = StyleListFlags;
  call.Options.EditedStyle = const_cast<TStyle*>(&style);
  call.Options.EditedStyleIndex = styleIndex;
  call.Caption = u"List";
  // On cancel both list and level keep the values they came in with.
  if (!ExecuteListDialog(call, parent)) return false;
  // Choosing "(No list)" is an accepted answer: the function returns true with list 0 and leaves
  // level as it was, so callers must look at list before they use level.
  if (!IsRealList(call.Result)) {
    list = 0;
    return true;
  }
  TAutoList* result = call.Result;
  // A list made in the dialog belongs to the call and would die with it. It is moved into the
  // document first, and the reference is then taken from the list AddList returns.
  if (call.NewList) result = &doc.AddList(std::move(call.NewList));
  list = result->TagRef();
  level = call.Level;
  return true;
}

// The dialog's document: the one the commands act on, unless a caller names its own.
void InstallListDialogDocQueries() {
  // The document is looked up at each query, so the answers follow the command document as it
  // changes. This is also the state the ListDialog hook returns to after its own temporary
  // queries.
  const auto commandDoc = []() -> TDoc* { return CommandManagerExists() ? CommandManager().GetCommandDoc() : nullptr; };
  ListDialogServices().Language = [commandDoc] { return CaretLanguage(commandDoc()); };
  ListDialogServices().HasSelection = [commandDoc] {
    TDoc* doc = commandDoc();
    return doc && HasSelection(*doc);
  };
}

}  // namespace

// The form is captured by reference and must outlive the installed functions. The dialogs argument
// is a function, so the file dialog set is looked up at each pick; it may be empty or return null.
void InstallListDialogs(TParagraphCommandHooks& hooks, QWidget& form, std::function<TFileDialogSet*()> dialogs) {
  TListDialogServices& services = ListDialogServices();
  services.ChooseSymbol = [](TListLevel& level) { return ChooseBulletSymbol(level); };
  services.ChoosePicture = [](TListLevel& level, TDoc& doc) { return ChooseBulletPicture(level, doc); };
  services.PictureSize = [](TAutoList& list, int32_t level, TDoc& doc, QWidget* parent) {
    return ExecuteBulPicSizeDialog(list, level, doc, PreviewMode::CentredBullet, parent);
  };
  services.FontDialog = [](TCharFormat& format, const std::u16string& sample, QWidget* parent) {
    // The preview text is shared state, set just for this dialog and cleared on OK and cancel
    // alike, so that the list sample does not turn up in a later font dialog.
    FontPreviewText() = sample;
    const bool ok = ExecuteFontFormatDialog(format, FontDialogUndefinedAllowed, FontDialogHelp, parent);
    FontPreviewText().clear();
    return ok;
  };
  services.Confirm = [](const std::u16string& text) {
    return ShowMessageBox(text, MsgKind::Confirmation, MsgSet::YesNo) == MsgResult::Yes;
  };
  services.Inform = [](const std::u16string& text) { ShowMessageBox(text, MsgKind::Information, MsgSet::Ok); };
  InstallListDialogDocQueries();
  // The gallery is loaded on first use; the settings save it only once it is.
  if (OptionsExist()) OptionsHolder().Participants().ListGallery = &ListGallery();
  TBulletChooserServices& bullets = BulletChooserServices();
  bullets.PicturesFolder = [] {
    return std::filesystem::path(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation).toStdString());
  };
  // Returns an empty path when nothing is picked, in both branches. The main window's dialog is
  // used when it exists, otherwise a plain Qt file dialog.
  bullets.PictureFile = [&form, dialogs](const std::filesystem::path& fileName, const std::filesystem::path& folder) {
    TFileDialogSet* set = dialogs ? dialogs() : nullptr;
    if (set && set->OpenPicDlg) {
      // The main window's picture dialog lends itself for one pick and gets its state back.
      TExOpenDialog& dialog = *set->OpenPicDlg;
      // Both values are read before anything is changed. An empty folder argument leaves the
      // dialog's own folder in place for this pick.
      const std::filesystem::path savedName = dialog.FileName();
      const std::filesystem::path savedFolder = dialog.InitialDir();
      dialog.SetFileName(fileName);
      if (!folder.empty()) dialog.SetInitialDir(folder);
      dialog.SetMultiSelect(false);
      const bool chosen = dialog.Execute() && !dialog.Files().empty();
      const std::filesystem::path file = chosen ? dialog.Files().front() : std::filesystem::path();
      // Multiple selection is switched back on outright, not restored from a saved value, so this
      // relies on the dialog normally allowing it.
      dialog.SetMultiSelect(true);
      dialog.SetFileName(savedName);
      dialog.SetInitialDir(savedFolder);
      return file;
    }
    // A known file name takes precedence over the folder, so the dialog opens at the current
    // picture; the folder counts only when there is no name.
    const QString start = QString::fromStdString((fileName.empty() ? folder : fileName).string());
    const QString name = QFileDialog::getOpenFileName(
        &form, QStringLiteral("Open Picture"), start,
        QStringLiteral("All Picture Types (*.bmp *.emf *.wmf *.jpg *.jpeg *.gif *.png *.tif *.tiff *.pcx *.tga);;All Files (*)"));
    return std::filesystem::path(name.toStdString());
  };

  hooks.ListDialog = [&form](TDoc& doc, const TAutoList* list, int32_t level, TListDialogAnswer& answer) {
    // These two lambdas capture this call's document by reference and must not outlive the hook,
    // which is why the command document queries are put back right after the dialog.
    ListDialogServices().Language = [&doc] { return CaretLanguage(&doc); };
    ListDialogServices().HasSelection = [&doc] { return HasSelection(doc); };
    TListDialogCall call;
    call.List = list;
    call.Level = level;
    call.Doc = &doc;
    call.Flags = ListCommandFlags;
    // The source list is the one of the current paragraph, looked up only when the caller passed a
    // real list; otherwise there is none.
    call.Options.SourceList = IsRealList(list) ? doc.ListOfRef(doc.CurParFormat()[ParValue::AutoList]) : nullptr;
    call.Caption = u"List";
    const bool ok = ExecuteListDialog(call, &form);
    // Comes before the test of ok so that a cancelled dialog restores the queries too.
    InstallListDialogDocQueries();
    if (!ok) return false;
    // Ownership of a new list passes to the caller. Unlike StyleListDialog, nothing is added to
    // the document here.
    answer.List = std::move(call.NewList);
    answer.NoList = call.Result == nullptr;
    answer.WholeList = call.ApplyTo == 1;
    return true;
  };
  hooks.ChooseBullet = [](TDoc& doc, TListLevel& level, bool picture) {
    return picture ? ChooseBulletPicture(level, doc) : ChooseBulletSymbol(level);
  };
  hooks.CopyDocument = [](TDoc& doc) { ExecuteCommandOn(doc, 3340); };
  // Hands out a fresh list that the caller owns, so changing it leaves the gallery entry alone.
  // Bulleted entries are copied with the target document at hand, others with a plain Assign;
  // without a default entry the result comes from DefaultGalleryList.
  hooks.GalleryDefault = [](TDoc& doc, int32_t type) -> std::unique_ptr<TAutoList> {
    LoadListGallery(false);
    TAutoList* entry = ListGallery().DefaultEntry(type);
    if (!entry) return DefaultGalleryList(type);
    auto list = std::make_unique<TAutoList>();
    if (type == ListType::Bulleted) list->AssignToDoc(*entry, doc);
    else list->Assign(*entry);
    return list;
  };
  // Typed bullets and numbers take the look the user chose in the gallery.
  ListTemplates().OfType = [](int32_t type) {
    LoadListGallery(false);
    const TListGallery& gallery = ListGallery();
    std::vector<const TAutoList*> templates;
    // The chosen entry goes first and the others follow in gallery order without repeating it:
    // entries A, B, C with B chosen give B, A, C. The pointers are borrowed from the gallery.
    const TAutoList* chosen = gallery.DefaultEntry(type);
    if (chosen) templates.push_back(chosen);
    for (const TAutoList* entry : gallery.OfType(type))
      if (entry != chosen) templates.push_back(entry);
    return templates;
  };
  // A simple list demoted below its first level becomes one of the factory outline lists.
  ReadyMadeLists() = [] { return FactoryGalleryLists(); };
  TListsPageServices& page = ListsPageServices();
  page.ActiveDoc = [] { return CommandManagerExists() ? CommandManager().GetCommandDoc() : nullptr; };
  page.HoverPreviews = [] { return OptionsExist() && (Options().View.Flags & HoverPreviewsFlag) != 0; };
  page.CanFormatListDirectly = [](TDoc& doc) { return CanFormatListDirectly(doc); };
  page.Inform = [](const std::u16string& text) { ShowMessageBox(text, MsgKind::Information, MsgSet::Ok); };
  page.FocusDocument = [](TDoc& doc) {
    if (TDocForm* docForm = DocFormOf(doc)) docForm->setFocus();
  };
  page.RequestRefresh = [] { RequestUiRefresh(); };
  page.ApplicationActive = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
  // Edits the caller's list in place, and only after an accepted dialog with a real list. "(No
  // list)" returns false just like cancel and leaves the list unchanged.
  page.ListDialog = [&form](TDoc& doc, TAutoList& list, const TAutoList* source, const std::u16string& caption,
                            uint8_t flags) {
    TListDialogCall call;
    call.List = &list;
    call.Doc = &doc;
    call.Flags = flags;
    call.Options.SourceList = const_cast<TAutoList*>(source);
    call.Caption = caption;
    if (!ExecuteListDialog(call, &form) || !IsRealList(call.Result)) return false;
    list.Assign(*call.Result);
    return true;
  };
  EditStyleServices().ListDialog = [&form](TDoc& doc, const TStyle& style, int32_t styleIndex, int32_t& list,
                                           int32_t& level) {
    return StyleListDialog(doc, style, styleIndex, list, level, &form);
  };
  // Edits a style's list format from the keyboard side: the change is prepared in a TStyleListEdit
  // and reaches the document's styles through CommitStyleListEdit. An index outside the style list
  // ends the call before any list is backed up.
  DocKeyEnvironment().EditStyleListFormat = [&form](TDoc& doc, int32_t style) {
    TStyleListEdit edit(doc, -1);
    if (style < 0 || style >= edit.List().Count()) return;
    // Taken before the dialog opens, since it is given the document and its list to work with.
    // Cancel restores from these copies; an accepted edit carries them along in EditedLists.
    std::vector<std::unique_ptr<TAutoList>> backups = BackUpDocLists(doc);
    TStyle& edited = edit.List().Style(style);
    // An undefined list reference is shown to the dialog as 0, meaning no list.
    int32_t list = edited.ParFormat[ParValue::AutoList] == UndefValue ? 0 : edited.ParFormat[ParValue::AutoList];
    int32_t level = TEditStyleForm::StartListLevel(edited);
    if (!StyleListDialog(doc, edited, style, list, level, &form)) {
      RestoreDocLists(doc, backups);
      return;
    }
    edited.ParFormat[ParValue::AutoList] = list;
    // A level has meaning only together with a list: reference 12 with level 2 is stored as 12 and
    // 2, while no list is stored as 0 with an undefined level.
    edited.ParFormat[ParValue::ListLevel] = list == 0 ? UndefValue : level;
    edit.MarkChanged(style);
    // The backups must be in the edit's record before Release hands the edit over to the commit.
    edit.Info().EditedLists = std::move(backups);
    CommitStyleListEdit(doc, edit.Release(), true);
  };
}

// Has to run while the form still exists, because several of these functions hold a reference to
// it. In the style editor's and keyboard's records only the field set by InstallListDialogs is
// cleared, and the rest is left alone.
void UninstallListDialogs() {
  // The gallery stays a settings participant: it lives as long as the program, and the settings
  // saved at exit write it when it was loaded.
  ListDialogServices() = {};
  BulletChooserServices() = {};
  ListsPageServices() = {};
  ListTemplates() = {};
  ReadyMadeLists() = nullptr;
  EditStyleServices().ListDialog = nullptr;
  DocKeyEnvironment().EditStyleListFormat = nullptr;
}

}  // namespace tessarin
