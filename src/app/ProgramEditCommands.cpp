// The edit block: overwrite mode, Paste Special, pictures, locked fragments.
#include "app/ProgramParts.h"

#include "document/editing/MainLanguage.h"
#include "document/editing/SpellHooks.h"
#include "document/editing/TextConversions.h"
#include "document/io/TDocLoader.h"
#include "document/model/TDoc.h"
#include "foundation/TLayoutManager.h"
#include "foundation/TOptions.h"
#include "platform/ISoundEvents.h"
#include "tools/clipboard/ClipboardManager.h"
#include "tools/sound/TSoundManager.h"
#include "ui/commands/MouseToolCommands.h"
#include "ui/controlboard/SelectionPage.h"
#include "ui/dialogs/language/KeyboardLayoutChooser.h"
#include "ui/dialogs/pastespecial/PasteSpecialForm.h"
#include "ui/docwindow/DocWindowServices.h"
#include "ui/docwindow/TDocForm.h"
#include "ui/filecommands/EditCommands.h"
#include "ui/filecommands/PictureDialogHost.h"
#include "ui/mainwindow/DocDispatcher.h"
#include "ui/mainwindow/DocDispatcherInstall.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/UiRefresh.h"
#include "ui/tabbar/TDocBar.h"

namespace tessarin {

// Builds the hooks for the edit block, but calling it also has lasting effects: it replaces
// FPictureDialogs and sets the program-wide keyboard layout choice. The hooks refer to the form
// and some to this object, so both must outlive them.
TEditCommandHooks TProgramParts::EditCommandHooks(TMainForm& form) {
  const auto playSound = [](int32_t event) { SoundEvents().PlayEvent(event); };
  TEditCommandHooks edit;
  edit.PlaySound = playSound;
  edit.KeySoundsEnabled = [] { return SoundManager() && SoundManager()->KeySoundsEnabled(); };
  edit.SpellcheckAtCaret = [](TDoc& doc) { SpellcheckAtCaret(doc, true); };
  edit.AddEditingTime = [](TDoc& doc) { AddEditingTime(doc); };
  // The bank's tab shows whether it collects what is copied.
  edit.UpdateVizariVevaTab = [&form] {
    // The cast gives null both for a missing bar and for one of another kind, and then there is no
    // tab to update.
    auto* bar = qobject_cast<TDocBar*>(form.DocBar());
    if (!bar || !HasDocDispatcher()) return;
    for (int32_t d = 0; d < DocDispatcher().DocCount(); ++d) {
      TDoc& doc = DocDispatcher().Doc(d);
      if (!doc.HasState(LoadState::VizariVeva)) continue;
      // The document may have a tab in the linked bar as well, so both are searched. Without a
      // linked bar the second entry is null and is skipped.
      for (TDocBar* shown : {bar, bar->Linked()}) {
        if (TDocBarButton* tab = shown ? shown->FindDocButton(&doc) : nullptr) {
          tab->UpdateTab();
          tab->update();
        }
      }
    }
  };
  edit.RefreshUI = RefreshUiNow;
  edit.ToggleOverwrite = [&form] {
    // 0 becomes 1, and any other value becomes 0.
    form.SetInsertOverwrite(form.InsertOverwrite() == 0 ? 1 : 0);
    RequestUiRefresh();
  };
  edit.PasteSpecialDialog = [&form](IClipboard& clipboard, std::string& mime) {
    if (!OptionsExist()) return false;
    // The dialog starts from the format chosen last time. Only an accepted choice is stored and
    // turned into a MIME name; after a cancel the option and the caller's string stay as they
    // were.
    int32_t format = Options().Internal.PasteSpec_Fmt;
    if (!ExecutePasteSpecialDialog(format, clipboard, &form)) return false;
    Options().Internal.PasteSpec_Fmt = format;
    mime = MimeOfPasteFormat(format, clipboard);
    return true;
  };
  edit.VizariVevaCollects = [] {
    // No clipboard manager means nothing is being collected.
    TClipboardManager* manager = ClipboardManager();
    return manager && manager->VizariVevaCollects();
  };
  // The picture commands use the main window's save-picture dialog.
  FPictureDialogs = std::make_unique<TPictureDialogHost>([this] { return FDialogSet.get(); });
  // A bare pointer to the host owned by FPictureDialogs. The host gets the dialog set through a
  // function, so it receives the set that exists when it asks.
  edit.PictureSaving = FPictureDialogs.get();
  edit.FocusDocument = [](TDoc& doc) {
    if (TDocForm* docForm = DocFormOf(doc)) docForm->setFocus();
  };
  edit.LockedFragmentCommand = [&form](TDoc& doc, int32_t command) {
    // Made anew for each command, with only the three hooks set below. The focus hook refers to
    // the document passed in, so it is valid only as long as that document.
    TSelectionPageHooks locks;
    locks.RequestRefresh = [] { RequestUiRefresh(); };
    locks.FocusDocument = [&doc] {
      if (TDocForm* docForm = DocFormOf(doc)) docForm->setFocus();
    };
    locks.ExecuteCommand = [&form](int32_t id) { form.ExecuteCommand(id); };
    RunLockedFragmentCommand(doc, command, locks);
  };
  edit.OpenToolbarBox = [this](int32_t box) { return OpenBandControl(box); };
  edit.ApplyMouseToolToSelection = [](TDoc& doc) {
    if (TMouseToolCommands* tools = InstalledMouseToolCommands()) tools->ApplyToSelection(doc);
  };
  // Retyping between keyboard layouts: the user confirms or changes the pair in the chooser.
  KeyboardLayoutChoice() = [&form](int32_t& source, int32_t& target) {
    const auto& layouts = LayoutManager().Layouts();
    const int32_t count = int32_t(layouts.size());
    // Both indices must lie in the list before they are used: with two layouts 0 and 1 pass, while
    // -1 and 2 are refused. An empty list refuses everything.
    if (source < 0 || source >= count || target < 0 || target >= count) return false;
    const TLayout* from = layouts[size_t(source)].get();
    const TLayout* to = layouts[size_t(target)].get();
    // A cancelled chooser or a missing layout returns here, before either index has been touched.
    if (!ChooseKeyboardLayouts(from, to, &form) || !from || !to) return false;
    // Turns the chosen layouts back into indices by comparing addresses. If the pair was 0 and 1
    // and the user swaps them, source ends as 1 and target as 0.
    for (int32_t i = 0; i < count; ++i) {
      if (layouts[size_t(i)].get() == from) source = i;
      if (layouts[size_t(i)].get() == to) target = i;
    }
    return true;
  };
  return edit;
}

}  // namespace tessarin
