#include "app/ProgramParts.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QStringList>

#include "document/io/IMessageBoxes.h"
#include "foundation/CommandLine.h"
#include "foundation/Errors.h"
#include "foundation/InstanceHandOff.h"
#include "foundation/ProgramFlags.h"
#include "platform/ISoundEvents.h"
#include "platform/qt/QtInstanceService.h"
#include "ui/commands/CommandBlockRouter.h"
#include "ui/commands/CommandEnabling.h"
#include "ui/commands/CommandLayer.h"
#include "ui/commands/HotKeyRouting.h"
#include "ui/commands/MenuRefresh.h"
#include "ui/docwindow/DocWindowServices.h"
#include "ui/docwindow/TDocForm.h"
#include "ui/mainwindow/DocDispatcherInstall.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/MainFormServices.h"
#include "ui/mainwindow/UiRefresh.h"
#include "ui/toolbars/ToolbarCombo.h"

namespace tessarin {

TProgramParts::TProgramParts() = default;

TProgramParts::~TProgramParts() {
  StopServingInstances();
  if (FMainForm) FreeMainWindow();
  if (FCommandLayer) UninstallCommandLayer();
}

bool TProgramParts::ServeOtherInstances(IInstanceHost& host) {
  StopServingInstances();
  auto receiver = std::make_unique<TInstanceReceiver>(host);
  FInstanceService = TQtInstanceService::Start(*receiver);
  if (FInstanceService) FReceiver = std::move(receiver);
  return FInstanceService != nullptr;
}

void TProgramParts::StopServingInstances() {
  FInstanceService.reset();
  FReceiver.reset();
}

void TProgramParts::PlaySoundEvent(int32_t event, bool) { SoundEvents().PlayEvent(event); }

void TProgramParts::AssociateFromSwitch(const std::string&) { throw TNotAvailable("file associations"); }

void TProgramParts::RunUninstaller() { throw TNotAvailable("uninstaller"); }

bool TProgramParts::HandOffToRunningInstance() { return tessarin::HandOffToRunningInstance(UserInstanceLinks()); }

void TProgramParts::RegisterSystemHotKeys() {
  if (HotKeyManagerExists()) RegisterProgramSystemHotKeys();
}

void TProgramParts::UnregisterSystemHotKeys() {
  if (HotKeyManagerExists()) HotKeyManager().UnregisterSystemHotKeys();
}

void TProgramParts::SetApplicationTitle(const std::u16string& title) {
  QApplication::setApplicationDisplayName(QString::fromStdU16String(title));
}

// The command layer comes with the main window: the window's menus and keys are its callers.
void TProgramParts::CreateMainWindow() {
  if (!FCommandLayer) InstallCommandLayer();
  FCommandLayer = true;
  FMainForm = std::make_unique<TMainForm>();
  TMainForm& form = *FMainForm;
  FServices = std::make_unique<TMainFormServices>(form);
  FMenuServices = std::make_unique<TMainMenuServices>(form);
  CommandManager().Services().Windows = FServices.get();
  InstallCommandEnabling(*FServices, &CommandBlockRouter());
  SetMenuServices(FMenuServices.get());
  InstallHotKeyManager().SetHotKeys(FHotKeys);
  InstallUiRefresh(CommandManager(), &form, FMenuServices.get());

  DocWindowFactory().Place = [&form](TDocForm& docForm) { form.PlaceDocForm(docForm); };
  TDocFormEnvironment& env = DocFormEnvironment();
  env.FullScreen = [&form] { return form.FullScreen(); };
  env.DriveRemoved = [] { return ProgramFlags().ProgramDriveLeaving; };
  env.Activate = [&form](TDoc& doc) { form.ActivateDocWindow(doc); };
  env.AskSave = [](const std::u16string& question) {
    return RequireMessageBoxes().ShowMessageBox(question, MessageKind::Confirmation, MessageButtons::YesNoCancel);
  };
  env.RefreshMainWindow = [] { RequestUiRefresh(); };
  env.ExecuteCommand = [&form](int32_t command) { form.ExecuteCommand(command); };

  InstallToolbarComboHooks({{},
                            [&form] {
                              if (TDocForm* docForm = form.ActiveDocForm()) docForm->setFocus();
                            },
                            [] { RequestUiRefresh(); },
                            {}});

  form.LoadMenus();
  ServeOtherInstances(form);
}

void TProgramParts::FreeMainWindow() {
  StopServingInstances();
  if (FMainForm) {
    FMainForm->Shutdown();
    DocFormEnvironment() = {};
    InstallToolbarComboHooks({});
    UninstallUiRefresh();
    if (HotKeyManagerExists()) UninstallHotKeyManager();
    SetMenuServices(nullptr);
    UninstallCommandEnabling();
    if (CommandManagerExists()) CommandManager().Services().Windows = nullptr;
    FMainForm.reset();
    FMenuServices.reset();
    FServices.reset();
  }
  if (FCommandLayer) UninstallCommandLayer();
  FCommandLayer = false;
}

std::u16string TProgramParts::MainWindowCaption() const {
  if (FMainForm) return FMainForm->windowTitle().toStdU16String();
  return QApplication::applicationDisplayName().toStdU16String();
}

int32_t TProgramParts::MainWindowState() const {
  if (!FMainForm) return 0;
  if (FMainForm->isMinimized()) return 1;
  return FMainForm->isMaximized() ? 2 : 0;
}

bool TProgramParts::MainWindowMinimised() const { return FMainForm && FMainForm->isMinimized(); }

void TProgramParts::MinimiseMainWindow() {
  if (FMainForm) FMainForm->showMinimized();
}

void TProgramParts::RefreshMainWindow() {
  if (TUiRefresh* refresh = UiRefresh()) refresh->RefreshUI();
}

void TProgramParts::ShowMainWindow(bool bringToFront) {
  if (!FMainForm) return;
  FMainForm->show();
  if (bringToFront) {
    FMainForm->raise();
    FMainForm->activateWindow();
  }
}

void TProgramParts::RequestRefresh() { RequestUiRefresh(); }

// With the ShutDown switch the program ends as soon as the start-up is complete.
void TProgramParts::PostStartupDone() {
  if (!FMainForm) return;
  if (HasSwitch(swShutDown)) FMainForm->PostQuit();
}

void TProgramParts::ExecuteCommand(int32_t command) {
  if (!FCommandLayer) throw TNotAvailable("command " + std::to_string(command));
  CommandManager().Execute(command);
}

void TProgramParts::CreateDocDispatcher() {
  if (!FMainForm) throw TNotAvailable("main window");
  InstallDocDispatcher(*FMainForm);
}

void TProgramParts::FreeDocDispatcher() { UninstallDocDispatcher(); }

bool TProgramParts::FindSafeCopies() { return HasDocDispatcher() && DocDispatcher().FindSafeCopies(); }

bool TProgramParts::HasDocumentsToReload() const { return HasDocDispatcher() && DocDispatcher().HasDocumentsToReload(); }

void TProgramParts::OpenStartupDocuments() {
  if (!HasDocDispatcher()) {
    if (!CommandLineFiles().empty()) throw TNotAvailable("document dispatcher");
    return;
  }
  DocDispatcher().OpenStartupDocuments(TStartupRequest::FromCommandLine());
}

void TProgramParts::RunMessageLoop() {
  if (FMainForm) QApplication::exec();
}

void TProgramParts::ShowSystemMessage(const std::u16string& text, TSystemMessageIcon icon) {
  // The box's lines are separated by CR; Qt breaks lines at LF.
  QString shown = QString::fromStdU16String(text);
  shown.replace(QChar('\r'), QChar('\n'));
  QMessageBox box(icon == TSystemMessageIcon::Error ? QMessageBox::Critical : QMessageBox::Warning, QString(), shown);
  box.exec();
}

void TProgramParts::LaunchProgram(const std::string& file, const std::vector<std::string>& args) {
  QStringList arguments;
  for (const std::string& arg : args) arguments << QString::fromStdString(arg);
  QProcess::startDetached(QString::fromStdString(file), arguments);
}

}  // namespace tessarin
