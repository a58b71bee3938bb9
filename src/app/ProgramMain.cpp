#include "app/ProgramMain.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <utility>

#include "app/IProgramParts.h"
#include "app/ProgramStartup.h"
#include "controls/UiServices.h"
#include "foundation/CommandLine.h"
#include "foundation/Errors.h"
#include "foundation/InstanceHandOff.h"
#include "foundation/LangTags.h"
#include "foundation/Paths.h"
#include "foundation/ProgramFlags.h"
#include "foundation/StringUtils.h"
#include "foundation/TOptionsHolder.h"
#include "foundation/TSettingsStorage.h"
#include "platform/ILocaleInfo.h"

namespace tessarin {

namespace {

constexpr int32_t ProgramStartSound = 200;
constexpr int32_t ProgramExitSound = 220;
constexpr int32_t FullScreenCommand = 7000;

// Which single instances exist, so that an error half-way through the start-up frees exactly
// those, in the shutdown's order.
struct TMadeParts {
  bool SoundManager = false;
  bool ClipboardManager = false;
  bool PreviewCache = false;
  bool AutoCorrectManager = false;
  bool SharedObjects = false;
  bool ToolbarManager = false;
  bool MainWindow = false;
  bool FindReplaceWindow = false;
  bool DocDispatcher = false;
  bool HotKeysRegistered = false;
  bool StartSoundPlayed = false;
};

THotKeySettings ReadHotKeySettings(TSettingsStorage& store) {
  store.OpenSection("General");
  THotKeySettings settings;
  settings.Overrides = store.ReadBinary("HotKeyOverridesEx");
  if (settings.Overrides.empty()) settings.Overrides.assign(4, 0);
  for (size_t n = 0; n < settings.ComplexCommands.size(); ++n) {
    const std::string name = "ComplexCmdHotKeys" + std::to_string(n);
    settings.ComplexCommands[n] = UnescapeLineBreaks(store.ReadLongString(name, ""));
  }
  settings.Symbols = UnescapeLineBreaks(store.ReadLongString("SymbolHotKeys", ""));
  return settings;
}

// Only the program's own file is started after exit, and with an argument list, so that nothing
// queued can run another program or have a shell read its arguments.
void RunQueuedProgram(IProgramParts& parts) {
  TProgramFlags& flags = ProgramFlags();
  if (flags.QueuedProgramPath.empty()) return;
  std::error_code ec;
  const bool ownProgram = std::filesystem::equivalent(flags.QueuedProgramPath, ProgramFile(), ec);
  if (!ownProgram || ec) return;
  parts.LaunchProgram(ProgramFile().string(), flags.QueuedProgramParams);
}

// The free steps of the shutdown, in their order, for whatever was made.
void FreeParts(IProgramParts& parts, TProgram& program, TMadeParts& made) {
  if (std::exchange(made.HotKeysRegistered, false)) parts.UnregisterSystemHotKeys();
  if (std::exchange(made.DocDispatcher, false)) parts.FreeDocDispatcher();
  if (std::exchange(made.FindReplaceWindow, false)) parts.FreeFindReplaceWindow();
  parts.FreeToolWindows();
  if (std::exchange(made.PreviewCache, false)) parts.FreePreviewCache();
  if (std::exchange(made.ClipboardManager, false)) parts.FreeClipboardManager();
  if (std::exchange(made.MainWindow, false)) parts.FreeMainWindow();
  if (std::exchange(made.ToolbarManager, false)) parts.FreeToolbarManager();
  if (std::exchange(made.SharedObjects, false)) program.FreeSharedObjects();
  if (std::exchange(made.StartSoundPlayed, false)) parts.PlaySoundEvent(ProgramExitSound, true);
  if (std::exchange(made.AutoCorrectManager, false)) parts.FreeAutoCorrectManager();
  parts.FreeSpellcheckUnit();
  parts.FreeHelpManager();
  if (std::exchange(made.SoundManager, false)) parts.FreeSoundManager();
  parts.FreeFormatPalette();
}

void RunProgram(IProgramParts& parts, TProgram& program, TMadeParts& made) {
  // Special runs instead of the word processor: the desktop registration and its removal.
  bool switchHandled = false;
  if (!PortableMode()) {
    if (HasSwitch(swAssociate)) {
      parts.AssociateFromSwitch(GetSwitchValue(swAssociate, ""));
      switchHandled = true;
    }
    if (HasSwitch(swUninstall)) {
      parts.SuppressSounds();
      parts.SetApplicationTitle(u"Uninstall Tessarin");
      parts.RunUninstaller();
      switchHandled = true;
    }
    if (!switchHandled) parts.ApplyPendingUpdate();
  }
  if (switchHandled || parts.HandOffToRunningInstance()) throw TAbort();

  parts.SetHotKeys(ReadHotKeySettings(OptionsHolder().GetStorage()));
  parts.SetApplicationTitle(u"Tessarin Word Processor");
  parts.PlaySoundEvent(ProgramStartSound, false);
  made.StartSoundPlayed = true;

  program.CreateSharedObjects();
  made.SharedObjects = true;
  parts.CreateToolbarManager();
  made.ToolbarManager = true;
  parts.CreateMainWindow();
  made.MainWindow = true;
  parts.CreateToolbarMenus();
  parts.CreateFindReplaceWindow();
  made.FindReplaceWindow = true;
  parts.CreateDocDispatcher();
  made.DocDispatcher = true;

  OptionsHolder().LoadAllSettings();
  program.SettingsLoaded();
  parts.LoadToolbarImages();
  ProgramFlags().BaseMainCaption = parts.MainWindowCaption();

  // The window is shown before the documents only when questions or document windows are about
  // to appear; a print run keeps it minimised throughout.
  if (HasSwitch(swPrintTo)) {
    ProgramFlags().PrintToWindowState = parts.MainWindowState();
    parts.MinimiseMainWindow();
  } else if (parts.FindSafeCopies() || parts.HasDocumentsToReload() || StartupDocMode() != TStartupDocMode::None) {
    parts.RefreshMainWindow();
    parts.ShowMainWindow(true);
  }
  if (HasSwitch(swFullScreen)) {
    parts.SuppressSounds();
    // Should full screen be refused, the program still starts, in its normal window, rather than
    // not at all.
    try {
      parts.ExecuteCommand(FullScreenCommand);
      parts.MakeMainWindowCanvasReady();
    } catch (const TNotAvailable& e) {
      std::fprintf(stderr, "The FullScreen switch is ignored: %s\n", e.what());
    }
    parts.ResumeSounds();
  }
  parts.OpenStartupDocuments();
  parts.PostStartupDone();
  if (!parts.MainWindowMinimised()) {
    parts.RefreshMainWindow();
    parts.ShowMainWindow(false);
  }
  parts.RequestRefresh();

  parts.RegisterSystemHotKeys();
  made.HotKeysRegistered = true;
  parts.RunMessageLoop();

  parts.UnregisterSystemHotKeys();
  made.HotKeysRegistered = false;
  program.SaveSettings();
}

}  // namespace

std::u16string ExceptionMessage(const char* what) { return MessageTextToWide(std::string("Exception:\r") + what); }

int ProgramMain(const std::vector<std::string>& params, IProgramParts& parts) {
  const std::unique_ptr<TProgram> program = StartProgramUnits(params);
  OptionsHolder().ReadLastRunVer();

  TMadeParts made;
  int exitCode = 0;
  try {
    parts.CreateSoundManager();
    made.SoundManager = true;
    const ISettingsEnvironment& screen = OptionsHolder().Environment();
    ParseCommandLine({screen.ScreenWidth(), screen.ScreenPixelsPerInch()},
                     LangTagToLangId(LocaleInfo().UserLanguageTag()));
    parts.CreateClipboardManager();
    made.ClipboardManager = true;
    parts.CreatePreviewCache();
    made.PreviewCache = true;
    parts.CreateAutoCorrectManager();
    made.AutoCorrectManager = true;

    RunProgram(parts, *program, made);
  } catch (const TAbort&) {
  } catch (const THandOffFailed& e) {
    // The running instance told its user; whoever started this one learns it from the exit code.
    exitCode = 1;
    std::fprintf(stderr, "%s\n", e.what());
  } catch (const std::exception& e) {
    exitCode = 1;
    if (!ProgramFlags().ProgramDriveRemoved) parts.ShowSystemMessage(ExceptionMessage(e.what()), TSystemMessageIcon::Error);
  }
  // The settings are saved only at the end of a complete run: after an error they may be half
  // loaded. What an error or the silent end left standing is freed as at a normal end.
  program->KeepStoredSettings();
  try {
    FreeParts(parts, *program, made);
  } catch (const std::exception& e) {
    exitCode = 1;
    if (!ProgramFlags().ProgramDriveRemoved) parts.ShowSystemMessage(ExceptionMessage(e.what()), TSystemMessageIcon::Error);
  }

  if (!ProgramFlags().ProgramDriveLeaving) RunQueuedProgram(parts);
  // The temporary files go with the units; a drive that has gone is left alone.
  const bool restart = ProgramFlags().RestartRequested && !ProgramFlags().ProgramDriveLeaving;
  const std::string self = ProgramFile().string();
  const std::vector<std::string> switches = CommandLineSwitchArgs();
  program->Shutdown();
  if (restart) parts.LaunchProgram(self, switches);
  return exitCode;
}

}  // namespace tessarin
