#include "app/ProgramStartup.h"

#include <cstdio>
#include <exception>
#include <functional>
#include <utility>

#include "app/ProgramServices.h"
#include "app/ProgramSystemSettings.h"
#include "app/TextCollator.h"
#include "controls/LangItems.h"
#include "controls/MessageBoxes.h"
#include "controls/UiServices.h"
#include "document/editing/ObjectFormatting.h"
#include "document/editing/PictureColorReduction.h"
#include "document/editing/DirectFormatting.h"
#include "document/editing/Fields.h"
#include "document/editing/FormatBrush.h"
#include "document/editing/ListNumbering.h"
#include "document/editing/ListOperations.h"
#include "document/editing/ParagraphTools.h"
#include "document/editing/Paste.h"
#include "document/editing/Styles.h"
#include "document/editing/TableEditing.h"
#include "document/editing/TextConversions.h"
#include "document/editing/EditPrimitives.h"
#include "document/io/DocReaders.h"
#include "document/io/DocWriters.h"
#include "export/epub/EbookMetadata.h"
#include "export/html/HtmlWriter.h"
#include "document/io/crypt/TEncryptionManager.h"
#include "document/io/LinkedPictures.h"
#include "document/io/PostLoadFixups.h"
#include "document/io/TDocLoader.h"
#include "document/io/TDocSaver.h"
#include "document/layout/CaretServices.h"
#include "document/layout/EngineServices.h"
#include "document/layout/LayoutUpdate.h"
#include "document/layout/LineBreaking.h"
#include "document/layout/LineBreakingServices.h"
#include "document/layout/TBox.h"
#include "document/layout/TableLayout.h"
#include "document/layout/TextServices.h"
#include "document/model/ILayoutUpdate.h"
#include "document/model/ModelHooks.h"
#include "document/model/TAutoList.h"
#include "document/model/TFormatSubOperations.h"
#include "document/model/PictureBudget.h"
#include "foundation/CodePages.h"
#include "foundation/CommandLine.h"
#include "foundation/Errors.h"
#include "foundation/LangTags.h"
#include "foundation/TLangManager.h"
#include "foundation/Paths.h"
#include "foundation/ProgramFlags.h"
#include "language/TSpellcheckManager.h"
#include "language/TSpellchecker.h"
#include "language/completion/ZavuzAvevCompletion.h"
#include "foundation/SharedObjects.h"
#include "foundation/StringUtils.h"
#include "foundation/TColorManager.h"
#include "foundation/TFontManager.h"
#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"
#include "foundation/TempFiles.h"
#include "platform/IFileAccess.h"
#include "platform/IFontSystem.h"
#include "platform/ILocaleInfo.h"
#include "platform/MemoryTuning.h"
#include "platform/qt/IconvCodePageConverter.h"
#include "platform/qt/QtClipboard.h"
#include "tools/clipboard/ClipHistory.h"
#include "tools/clipboard/ClipboardManager.h"
#include "tools/clipboard/VizariVeva.h"
#include "tools/cliplib/ClipLibrary.h"
#include "tools/cliplib/InlinePreviews.h"
#include "platform/qt/QtLocale.h"
#include "platform/qt/QtLocaleInfo.h"
#include "platform/qt/QtPictureDecoder.h"
#include "platform/qt/QtPictureFetcher.h"
#include "app/QtSettingsEnvironment.h"
#include "platform/qt/QtSystemColors.h"
#include "platform/qt/QtSystemFolders.h"
#include "tools/address/Envelopes.h"
#include "ui/dialogs/PasswordDialogs.h"
#include "ui/docwindow/DocWindowServices.h"
#include "ui/docwindow/Ruler.h"
#include "ui/mainwindow/MainForm.h"

namespace tessarin {

namespace {

// Style-sheet changes re-apply the changed styles through editing; the notifications are the
// main window's, and until it exists there is no style control to refresh.
class TStyleFormatChanges final : public IFormatChangeServices {
public:
  void SectionInfoChanged(TDoc&) override {}
  void StyleListChanged(TDoc&) override {}
  void ApplyStyle(TDoc& doc, const TDocRange& range, int32_t style, const TCharFormat& charChanges,
                  const TParFormat& parChanges) override {
    ApplyStyleChanges(doc, range, style, charChanges, parChanges);
  }
  void UpdateStyleFromSelection(TDoc& doc, int32_t style) override { tessarin::UpdateStyleFromSelection(doc, style); }
};

// Until there are message boxes, what the user must be told goes to the error stream. The texts
// are those of the boxes, whose lines are separated by CR; a terminal needs LF.
void ShowErrorText(std::string text) {
  for (char& ch : text) {
    if (ch == '\r') ch = '\n';
  }
  std::fprintf(stderr, "%s\n", text.c_str());
}

class TStderrSettingsMessages final : public ISettingsMessages {
public:
  void ShowError(const std::string& text) override { ShowErrorText(text); }
};

// The steps that undo the start-up, run newest first however the run ends.
class TShutdownSteps {
public:
  TShutdownSteps() = default;
  TShutdownSteps(const TShutdownSteps&) = delete;
  TShutdownSteps& operator=(const TShutdownSteps&) = delete;
  ~TShutdownSteps() { RunAll(); }

  void Add(std::function<void()> step) { FSteps.push_back(std::move(step)); }

  void RunAll() noexcept {
    while (!FSteps.empty()) {
      const std::function<void()> step = std::move(FSteps.back());
      FSteps.pop_back();
      try {
        step();
      } catch (const std::exception& e) {
        ShowException(e.what());
      }
    }
  }

private:
  std::vector<std::function<void()>> FSteps;
};

// The settings are written back at exit unless the removable drive that holds the program has
// gone, as they would then land on another drive or nowhere.
bool ProgramDriveIsThere() {
  return !ProgramFlags().ProgramDriveRemoved && (!PortableMode() || DirectoryExists(ProgramFolder()));
}

// Changed options reload the lexicons of a spellcheck manager that exists; none is made for it.
class TSpellcheckReloader final : public ISpellcheckManager {
public:
  void ReloadAll() override {
    if (SpellcheckManagerExists()) GetSpellcheckManager().ReloadAll();
  }
};

TSpellcheckReloader& SpellcheckReloader() {
  static TSpellcheckReloader reloader;
  return reloader;
}

// A language box marks the languages that have a spellchecker; the first one asked makes the
// manager. Painting never fails for it: without the user's folders no language has one.
// The languages of the installed spellcheckers, for a language history that starts afresh.
std::vector<int32_t> InstalledSpellcheckerLanguages() {
  std::vector<int32_t> languages;
  try {
    for (const auto& checker : GetSpellcheckManager().Spellcheckers()) languages.push_back(checker->Language());
  } catch (const std::exception&) {
    // No spellcheck folder: the history starts with the user's language alone.
  }
  return languages;
}

bool LanguageHasSpellchecker(int32_t language) {
  try {
    return GetSpellcheckManager().IsLanguageSupported(uint32_t(language));
  } catch (const std::exception&) {
    return false;
  }
}

// The paste reads the user's options: "Smart Cut && Paste" (edit flag 0x20) adds and removes
// spaces at the edges of pasted words; "Download images from the Web" (load/save flag 0x200)
// lets a picture that pasted content names be downloaded, by the fetcher that keeps to the
// download policy. A local file that pasted content names is read only when the user says yes:
// a web page's markup must not pull the user's files into a document unseen.
class TProgramPasteHost final : public IPasteHost {
public:
  static constexpr uint32_t SmartCutAndPasteOption = 0x20;
  static constexpr uint16_t DownloadImagesOption = 0x200;
  IClipboard* Clipboard() override { return FClipboard; }
  bool SmartCutAndPaste() override { return OptionsExist() && (Options().Edit.Flags & SmartCutAndPasteOption) != 0; }
  bool SelectPasted() override { return false; }
  bool AllowPictureDownloads() override { return OptionsExist() && (Options().LoadSave.Flags & DownloadImagesOption) != 0; }
  IPictureFetcher* PictureFetcher() override { return &FFetcher; }
  bool ConfirmLocalPicture(const std::filesystem::path& file) override {
    return ShowMessageBox(u"The pasted content shows the picture file \"" + file.u16string() +
                              u"\".\rWould you like to insert the picture from this file?",
                          MsgKind::Confirmation, MsgSet::YesNo) == MsgResult::Yes;
  }
  IClipboard* FClipboard = nullptr;

private:
  TQtPictureFetcher FFetcher;
};

// Nobody to ask or to show a status text to while no main window shows (batch work, printing
// from the command line, shutdown).
bool ProgramRunsUnseen() {
  const TMainForm* form = ProgramMainForm();
  return form == nullptr || !form->isVisible();
}

// The pictures that INCLUDEPICTURE fields of an opened document name: downloaded under the
// same option and policy as pasted pictures; a file outside the document's folder only after
// the user says yes.
TLinkedPictureHost ProgramLinkedPictureHost(IPictureFetcher& fetcher) {
  TLinkedPictureHost host;
  host.Fetcher = &fetcher;
  host.AllowDownloads = [] {
    return OptionsExist() && (Options().LoadSave.Flags & TProgramPasteHost::DownloadImagesOption) != 0;
  };
  host.Silent = ProgramRunsUnseen;
  host.ConfirmLocalFile = [](const std::filesystem::path& file) {
    return ShowMessageBox(u"The document shows the picture file \"" + file.u16string() +
                              u"\".\rWould you like to insert the picture from this file?",
                          MsgKind::Confirmation, MsgSet::YesNo) == MsgResult::Yes;
  };
  host.ShowStatus = [](const std::u16string& text) {
    if (TMainForm* form = ProgramMainForm()) form->ShowStatusText(text);
  };
  return host;
}

}  // namespace

void ShowException(const char* what) { ShowErrorText(std::string("Exception:\r") + what); }

struct TProgram::TParts {
  TQtSystemFolders Folders;
  const TQtLocale Locale{TLangIdTags{LangIdToTag, LangTagToLangId, GetLocaleCodePage}};
  const TQtSystemColors SystemColors;
  const TQtSettingsEnvironment Environment;
  TStderrSettingsMessages SettingsMessages;
  TQtPictureDecoder PictureDecoder;
  // The caret and scrolling answer the update after a change through the document windows.
  TCaretServices CaretServices{&DocWindowViewServices()};
  TLayoutUpdate Layout{&CaretServices};
  const TQtTextCollator Collator;
  TStyleFormatChanges FormatChanges;
  TQtClipboard Clipboard;
  TProgramPasteHost PasteHost;
  TQtPictureFetcher LinkedPictureFetcher;
  TLinkedPictures LinkedPictures{ProgramLinkedPictureHost(LinkedPictureFetcher)};
  const TAutoListInfo AutoLists;
  TProgramInputLanguages InputLanguages;
  std::unique_ptr<TClipboardManager> ClipManager;
  bool SettingsSaved = false;
  bool SharedObjectsMade = false;
  // Made after the services above, so its steps run while they still exist.
  TShutdownSteps Shutdown;
};

TProgram::TProgram() : FParts(std::make_unique<TParts>()) {}

TProgram::~TProgram() { FParts->Shutdown.RunAll(); }

void TProgram::Shutdown() {
  SaveSettings();
  FParts->Shutdown.RunAll();
}

std::unique_ptr<TProgram> StartProgramUnits(const std::vector<std::string>& params) {
  TuneMemoryAllocator();
  auto program = std::make_unique<TProgram>();
  TProgram::TParts& parts = *program->FParts;
  TShutdownSteps& shutdown = parts.Shutdown;
  // Nothing was loaded that could be saved until the start-up is complete: a record that
  // failed half-way through loading would overwrite the user's settings.
  parts.SettingsSaved = true;

  // The platform services, before anything asks for a folder, a code page or a locale. Fonts
  // and the text measurer are the platform library's own single instances, made on first use.
  SetSystemFolders(&parts.Folders);
  shutdown.Add([] { SetSystemFolders(nullptr); });
  SetCodePageConverter(std::make_unique<TIconvCodePageConverter>());
  shutdown.Add([] { SetCodePageConverter(nullptr); });
  SetLocaleInfo(std::make_unique<TQtLocaleInfo>());
  shutdown.Add([] { SetLocaleInfo(nullptr); });
  SetStringLocale(&parts.Locale);
  shutdown.Add([] { SetStringLocale(nullptr); });
  SetSystemColors(&parts.SystemColors);
  shutdown.Add([] { SetSystemColors(nullptr); });
  SetPictureDecoder(&parts.PictureDecoder);
  shutdown.Add([] { SetPictureDecoder(nullptr); });

  // Paragraphs are broken into lines measured with the real fonts, placed in the box tree and
  // laid out again after every change.
  LineBreakingServices().Measurer = &SystemTextMeasurer();
  LineBreakingServices().Locale = &parts.Locale;
  LineBreakingServices().Labels = &ListLabels();
  SetLineLayout(&ParagraphLineLayout());
  InstallTableLayout(&ProgramTableLayout());
  InstallEngineServices();
  InstallZavuzAvevWordIndex();
  ILayoutUpdate* previousLayout = InstallLayoutUpdate(parts.Layout);
  RegisterTypingBodies();
  // Typed and pasted text takes the language of the keyboard layout, the user or the document.
  SetInputLanguages(&parts.InputLanguages);
  RegisterTableEditingBodies();
  RegisterFieldAndSectionBodies();
  RegisterParagraphToolBodies();
  RegisterTextConversionBody();
  RegisterListBodies();
  RegisterDirectFormattingBodies();
  RegisterObjectFormattingBody();
  RegisterPictureColorReductionBody();
  RegisterStyleBodies();
  RegisterEnvelopeBody();
  RegisterFormatBrushBody();
  SetFormatChangeServices(&parts.FormatChanges);
  // Styles and format descriptions of list paragraphs ask the document's lists.
  SetAutoListInfo(&parts.AutoLists);
  InstallPostLoadFixups(&parts.LinkedPictures);
  RegisterPasteBodies(&parts.Clipboard);
  parts.PasteHost.FClipboard = &parts.Clipboard;
  SetPasteHost(&parts.PasteHost);
  RegisterVizariVevaBodies();
  SetSortCollator(&parts.Collator);
  RegisterDocReaders();
  RegisterDocWriters();
  RegisterHtmlWriter();
  // Loading and saving reach the system's files through the one layer that keeps sharing among
  // the program's own holders.
  DocLoadServices().Files = &SystemFileAccess();
  DocSaveServices().Files = &SystemFileAccess();
  shutdown.Add([previousLayout] {
    DocLoadServices().Files = nullptr;
    DocSaveServices().Files = nullptr;
    SetPasteHost(nullptr);
    SetLayoutUpdate(previousLayout);
    SetSortCollator(nullptr);
    UninstallPostLoadFixups();
    SetAutoListInfo(nullptr);
    SetInputLanguages(nullptr);
    SetFormatChangeServices(nullptr);
    UninstallZavuzAvevWordIndex();
    UninstallEngineServices();
    InstallTableLayout(nullptr);
    SetLineLayout(nullptr);
    LineBreakingServices() = TLineBreakingServices{};
  });

  InitProgramLocation();
  // The private temporary folder is this run's alone, so nothing else can be using it; on a
  // drive that has gone there is nothing left to clean.
  shutdown.Add([] {
    if (!ProgramFlags().ProgramDriveRemoved) CleanUpTempFiles();
  });

  CreateOptionsHolder();
  shutdown.Add([] { FreeOptionsHolder(); });
  // Word, sentence and address rules follow the user's language.
  InstallTextServices(LangTagToLangId(LocaleInfo().UserLanguageTag()));
  OptionsHolder().SetEnvironment(&parts.Environment);
  OptionsHolder().Participants().Messages = &parts.SettingsMessages;
  // The clipboard history and the Vizari Veva outlive every single copy; their temporary files
  // go before the private temporary folder is cleaned.
  parts.ClipManager = std::make_unique<TClipboardManager>(&parts.Clipboard);
  SetClipboardManager(parts.ClipManager.get());
  OptionsHolder().Participants().ClipboardHistory = &ClipHistoryOptionsLink();
  // The eBook metadata of every document lives for the whole run and is saved at exit.
  OptionsHolder().Participants().EbookMeta = &EbookMetaStore();
  // While the bank collects the clipboard, the history takes nothing.
  TClipboardManager* manager = parts.ClipManager.get();
  manager->SetCollectingQuery([manager] { return manager->VizariVevaCollects(); });
  CreateInlinePreviewCache();
  shutdown.Add([&parts] {
    FreeInlinePreviewCache();
    FreeClipLibrary();
    OptionsHolder().Participants().ClipboardHistory = nullptr;
    SetClipboardManager(nullptr);
    parts.ClipManager.reset();
  });

  // The user interface answers the engine's questions from here on.
  InstallUiServices();
  shutdown.Add([] { UninstallUiServices(); });
  InstallDocWindowServices();
  shutdown.Add([] { UninstallDocWindowServices(); });
  // Typing follows the main window's mouse tools; picture properties are read as RTF.
  InstallProgramSystemSettings();
  shutdown.Add([] { UninstallProgramSystemSettings(); });
  // The program works at a logical 96 pixels per inch on every screen.
  InstallRulers(96);
  // Encrypted documents ask for their passwords in the program's dialogs; what the user typed
  // is forgotten when the program ends.
  InstallPasswordDialogs();
  shutdown.Add([] {
    GetEncryptionManager().SetPrompt(nullptr);
    GetEncryptionManager().Clear();
  });

  SetCommandLineParams(params);
  shutdown.Add([] { SetCommandLineParams({}); });
  return program;
}

void TProgram::CreateSharedObjects() {
  if (FParts->SharedObjectsMade) return;
  tessarin::CreateSharedObjects(SystemFonts(), UiSharedObjectsSetup(FParts->PictureDecoder));
  FParts->SharedObjectsMade = true;
  // Freed here at the latest, before the options holder they are attached to.
  FParts->Shutdown.Add([this] { FreeSharedObjects(); });
  OptionsHolder().Participants().Fonts = &FontManager();
  OptionsHolder().Participants().ColorManager = &ColorManager();
  OptionsHolder().Participants().Spellcheck = &SpellcheckReloader();
  SetSpellcheckerQuery(LanguageHasSpellchecker);
  SetSpellcheckerLanguages(InstalledSpellcheckerLanguages);
  // The palette follows the scheme in the options; loading the settings sets it again, but a
  // start that reads no settings must not paint with an empty palette.
  ColorManager().SchemeChanged(Options().Colors.ColorScheme);
}

void TProgram::FreeSharedObjects() {
  if (!FParts->SharedObjectsMade) return;
  FParts->SharedObjectsMade = false;
  TSettingsParticipants& participants = OptionsHolder().Participants();
  participants.Fonts = nullptr;
  participants.ColorManager = nullptr;
  participants.Spellcheck = nullptr;
  SetSpellcheckerQuery({});
  SetSpellcheckerLanguages({});
  tessarin::FreeSharedObjects();
}

void TProgram::SettingsLoaded() { FParts->SettingsSaved = false; }

void TProgram::KeepStoredSettings() { FParts->SettingsSaved = true; }

void TProgram::SaveSettings() {
  if (!FParts->SettingsSaved && ProgramDriveIsThere()) OptionsHolder().SaveSettings();
  FParts->SettingsSaved = true;
}

std::unique_ptr<TProgram> StartProgram(const std::vector<std::string>& params) {
  std::unique_ptr<TProgram> program = StartProgramUnits(params);
  OptionsHolder().ReadLastRunVer();
  program->CreateSharedObjects();
  OptionsHolder().LoadAllSettings();
  program->SettingsLoaded();
  return program;
}

}  // namespace tessarin
