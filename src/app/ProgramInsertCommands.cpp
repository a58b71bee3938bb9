// The insert block: files, pictures, dates, addresses, horizontal lines and the Insert Symbol
// window.
#include "app/ProgramParts.h"

#include <QApplication>

#include "app/ProgramAreas.h"
#include "app/ProgramSettingsParticipants.h"
#include "controls/MessageBoxes.h"
#include "document/editing/EditPrimitives.h"
#include "document/io/IMessageBoxes.h"
#include "document/io/crypt/TEncryptionManager.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "foundation/RecentFiles.h"
#include "foundation/TOptions.h"
#include "foundation/Utf8.h"
#include "platform/ISoundEvents.h"
#include "ui/commands/CommandNumbers.h"
#include "ui/commands/HotKeyManager.h"
#include "ui/commands/TCommandManager.h"
#include "ui/dialogs/address/AddressDialogs.h"
#include "ui/dialogs/customize/HotKeysDialogs.h"
#include "ui/dialogs/datetime/DateTimeDialogs.h"
#include "ui/dialogs/fields/FootnoteDialog.h"
#include "ui/dialogs/insert/InsertSymbolForm.h"
#include "ui/dialogs/lists/BulletChoosers.h"
#include "ui/docwindow/DocMouse.h"
#include "ui/dialogs/insert/SymbolExport.h"
#include "ui/dialogs/objectformat/HorzLineForm.h"
#include "ui/dialogs/objectformat/ObjectFormatting.h"
#include "ui/filecommands/EditCommands.h"
#include "ui/filecommands/FileEditInstall.h"
#include "ui/filecommands/InsertCommands.h"
#include "ui/mainwindow/Captions.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/MainFormServices.h"

namespace tessarin {

namespace {
// The Insert Symbol window keeps its font, code, base and favourites in the options and the
// hot-key manager, and inserts into the document commands go to.
TInsertSymbolHooks InsertSymbolHooks() {
  constexpr uint32_t HexCodesFlag = 0x00100000;
  // None of these lambdas captures anything: each looks up its manager, options or document when
  // called. The table can therefore be made afresh for a single modal choice or kept by the
  // lasting window, and a missing manager gives an empty or unchanged result.
  TInsertSymbolHooks hooks;
  hooks.InsertSymbol = [](int32_t code, const std::string& font) {
    TDoc* doc = CommandManagerExists() ? CommandManager().GetCommandDoc() : nullptr;
    if (!doc) return false;
    std::u16string symbol;
    const char32_t c = char32_t(code);
    // Text is stored as UTF-16, so a code above 0xFFFF becomes two units: 0x41 gives one unit,
    // 0x1F600 gives 0xD83D followed by 0xDE00.
    symbol = QString::fromUcs4(&c, 1).toStdU16String();
    std::string name = font;
    uint8_t kind = 2;
    // The operation receives addresses of local variables, so it has to take what it needs before
    // the call returns.
    doc->PerformOperation(otInsertSymbol, {&symbol, &name, &kind});
    return true;
  };
  hooks.RunCommand = [](int32_t command) {
    if (CommandManagerExists()) CommandManager().Execute(command);
  };
  hooks.LoadFavorites = [] { return HotKeyManagerExists() ? HotKeyManager().FavoriteSymbols() : std::vector<std::string>(); };
  hooks.SaveFavorites = [](const std::vector<std::string>& lines) {
    if (HotKeyManagerExists()) HotKeyManager().SetFavoriteSymbols(lines);
  };
  // Without options, font and code keep whatever the caller put in them, so the caller's starting
  // values act as defaults.
  hooks.LoadState = [](std::string& font, int32_t& code) {
    if (!OptionsExist()) return;
    font = Options().Internal.InsertSymbol.Font;
    code = Options().Internal.InsertSymbol.Symbol;
  };
  hooks.SaveState = [](const std::string& font, int32_t code) {
    // A code outside 32 to 65535 discards the font as well, so the stored pair stays consistent:
    // 31 and 65536 leave the old pair in place, 32 and 65535 are stored.
    if (!OptionsExist() || code < 32 || code > 65535) return;
    Options().Internal.InsertSymbol.Font = font;
    Options().Internal.InsertSymbol.Symbol = code;
  };
  hooks.Hexadecimal = [] { return OptionsExist() && (Options().Internal.Flags & HexCodesFlag) != 0; };
  hooks.SetHexadecimal = [](bool hex) {
    if (!OptionsExist()) return;
    // The other bits of this shared field belong to other settings and must survive. Turning the
    // bit off in 0x00100001 leaves 0x00000001, and turning it on again restores the first value.
    uint32_t& flags = Options().Internal.Flags;
    flags = hex ? (flags | HexCodesFlag) : (flags & ~HexCodesFlag);
  };
  hooks.Inform = [](const QString& text) { ShowInformation(text.toStdU16String()); };
  hooks.Confirm = [](const QString& text) {
    return RequireMessageBoxes().ShowMessageBox(text.toStdU16String(), MessageKind::Confirmation,
                                                MessageButtons::YesNo) == ModalResult::Yes;
  };
  hooks.FontWithCode = [](int32_t code) {
    TDoc* doc = CommandManagerExists() ? CommandManager().GetCommandDoc() : nullptr;
    if (!doc) return std::string();
    // The typing format is brought up to date at the caret first, because the font search below
    // starts from it and would otherwise use the format of an earlier position.
    UpdateTypingFormat(*doc, doc->Caret(), false);
    return GetFallbackFont(*doc, char16_t(code), doc->TypingFormats().Typing);
  };
  hooks.SymbolHotKey = [](int32_t code, const std::string& font) {
    if (!HotKeyManagerExists()) return std::string();
    int32_t index = -1;
    // The search also reports an index, which is of no use here. A chord of 0 means the symbol has
    // no hot key and gives an empty text.
    const THotKeyChord chord = HotKeyManager().FindSymbolHotKey(code, font, index);
    return chord == 0 ? std::string() : HotKeyToText(chord);
  };
  hooks.ChangeSymbolHotKey = [](int32_t code, const std::string& font) {
    if (!HotKeyManagerExists()) return;
    int32_t index = -1;
    // The search result serves twice: the chord is what the question starts from, and the index
    // goes on to SetSymbolHotKey with the answer. Cancelling the question returns before the
    // symbol list is touched.
    THotKeyChord chord = HotKeyManager().FindSymbolHotKey(code, font, index);
    if (!AskHotKey(chord, SymbolHotKeyItemName(font, code), true, QApplication::activeWindow())) return;
    SetSymbolHotKey(HotKeyManager().SymbolList(), index, code, font, chord);
  };
  hooks.CommandHotKey = [](int32_t command) {
    if (!HotKeyManagerExists()) return std::string();
    // A command can have several hot keys, and the first in the manager's list is the one shown.
    const std::vector<THotKeyChord> chords = HotKeyManager().GetHotKeysOfCommand(command);
    return chords.empty() ? std::string() : HotKeyToText(chords.front());
  };
  hooks.ClipLibraryFolder = [] { return OptionsExist() ? Options().ClipLib.ClipLibraryFolder : std::filesystem::path(); };
  hooks.Export = [](const TSymbolExport& what) {
    // The clipboard is borrowed from the edit commands at the moment of export. Null is passed
    // when they are not installed.
    TEditCommands* edit = InstalledEditCommands();
    return ExportSymbol(what, edit ? edit->Hooks().Clipboard : nullptr);
  };
  return hooks;
}
}  // namespace

// InstallFileDialogs has to run first, since the pointer in FFileDialogs is copied as it stands.
// The method also sets the footnote, bullet and mouse hooks, which are shared outside the returned
// table.
TInsertCommandHooks TProgramParts::InsertCommandHooks(TMainForm& form, TDocDispatcher& dispatcher) {
  const auto playSound = [](int32_t event) { SoundEvents().PlayEvent(event); };
  TInsertCommandHooks insert;
  insert.CommandDoc = [] { return CommandManagerExists() ? CommandManager().GetCommandDoc() : nullptr; };
  insert.ExecuteWithParam = [](int32_t command, const std::any& param) {
    if (CommandManagerExists()) CommandManager().ExecuteWithParam(command, param);
  };
  // A missing command manager or handler table counts as "does not run". Otherwise the command's
  // block is worked out from its number, and the handlers are asked about both.
  insert.CommandRuns = [](int32_t command) {
    if (!CommandManagerExists()) return false;
    ICommandHandlers* handlers = CommandManager().Services().Handlers;
    return handlers && handlers->Runs(CommandBlockOf(command), command);
  };
  insert.Dialogs = FFileDialogs.get();
  insert.ClipLibraryFolder = [] { return OptionsExist() ? Options().ClipLib.ClipLibraryFolder : std::filesystem::path(); };
  // These are addresses of the dispatcher's own lists, not copies, so the dispatcher has to
  // outlive the insert commands.
  insert.InsertedDocs = &dispatcher.RecentList(TRecentList::InsertDocFiles);
  insert.InsertedPictures = &dispatcher.RecentList(TRecentList::InsertPictureFiles);
  insert.ForgetPreviewedFile = [] { GetEncryptionManager().ForgetPreview(); };
  insert.UpdateDocCaptions = [&form] { form.UpdateDocCaptions(); };
  // The pointer leads to the formats inside the options, the same object the date dialog below is
  // given. Without options the field is left as the table's constructor set it.
  if (OptionsExist()) insert.DateTimes = &Options().DateTimeFormats;
  insert.DateLocale = &ProgramDateLocale();
  insert.InsertHorzLine = [&form](TDoc& doc) {
    InsertHorizontalLine(doc, [&form](TDocObjFormatParams& params, int32_t width) { return ExecuteHRDialog(params, width, &form); });
  };
  insert.DateTimeDialog = [&form](int32_t& language) {
    // The check comes first so that Options() is not touched when there are no options; the result
    // is then false, as when nothing was chosen.
    return OptionsExist() && ExecuteDateTimeDialog(language, Options().DateTimeFormats, ProgramDateLocale(), &form);
  };
  insert.ChooseAddresses = [&form](std::vector<std::string>& addresses) {
    TEnvAddressList chosen;
    // The address books are checked before the dialog opens, and a failed check or a cancelled
    // dialog leaves the caller's list untouched. Chosen addresses are added behind those already
    // there.
    if (!CheckAddressBooks() || !ExecuteSelectAddressDialog({}, chosen, true, &form)) return false;
    for (const TEnvAddress& entry : chosen) addresses.push_back(entry.Address);
    return true;
  };
  insert.ManageAddressBooks = [&form] { ExecuteManageAddrBooksDialog(&form); };
  insert.PlaySound = playSound;
  // The footnote dialog's custom mark and the bullets pick their symbol in the Insert Symbol
  // window, made modal for the one choice; the picker borrows nothing that could go before it.
  const auto pickSymbol = [](std::string& font, int32_t& code) {
    // The result is the chosen code, with 0 meaning no choice, so code is overwritten only after
    // that test. The active window is looked up at each call, which makes the asking dialog the
    // parent and keeps the picker in front of it.
    const int32_t chosen = ExecuteSymbolDialog(InsertSymbolHooks(), font, code, {}, 1, QApplication::activeWindow());
    if (chosen == 0) return false;
    code = chosen;
    return true;
  };
  FootnoteDialogServices().PickSymbol = pickSymbol;
  BulletChooserServices().SymbolDialog = pickSymbol;
  // Unlike pickSymbol, this hands the dialog's result straight back, so its caller must test for 0
  // itself. The list of codes and the mode come from the caller.
  BulletChooserServices().SymbolPicker = [](std::string& font, int32_t code, const std::vector<int32_t>& codes,
                                            uint8_t mode) {
    return ExecuteSymbolDialog(InsertSymbolHooks(), font, code, codes, mode, QApplication::activeWindow());
  };
  const auto showSymbols = [this, &form]() -> TInsertSymbolForm& {
    if (!FInsertSymbol) {
      FInsertSymbol = std::make_unique<TInsertSymbolForm>(InsertSymbolHooks(), &form);
      // The participants are told of the window once, when it is made. If they do not exist at
      // that moment, later calls will not attach it.
      if (FSettingsParticipants) FSettingsParticipants->AttachInsertSymbolWindow(FInsertSymbol.get());
      // Made once, placed once: later the window stays wherever the user moves it.
      FInsertSymbol->adjustSize();
      // The window is placed after adjustSize, because a place at the bottom depends on the
      // height, and before the first show, so that it does not jump on screen.
      form.PlaceFormAtBottom(*FInsertSymbol, 1);
    }
    FInsertSymbol->show();
    FInsertSymbol->raise();
    FInsertSymbol->activateWindow();
    return *FInsertSymbol;
  };
  // Both this hook and the double-click hook keep a copy of showSymbols, which refers to this
  // object and the form, so neither may be called after those are gone.
  insert.ShowInsertSymbol = [showSymbols] { showSymbols(); };
  // A double click on a symbol field opens the window on the field's character.
  DocMouseEnvironment().EditSymbol = [showSymbols](const std::u16string& font, int32_t code) {
    // The window is made and shown before the symbol is selected, so this also works on the first
    // double click. The field's font name is UTF-16 and is converted because the window takes
    // UTF-8.
    showSymbols().SelectSymbol(WideToUtf8(font), code);
  };
  return insert;
}

}  // namespace tessarin
