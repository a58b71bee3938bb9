#include "app/ProgramParts.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QStringList>

#include "foundation/CommandLine.h"
#include "foundation/Errors.h"
#include "foundation/InstanceHandOff.h"
#include "platform/ISoundEvents.h"
#include "platform/qt/QtInstanceService.h"
#include "ui/commands/CommandLayer.h"

namespace tessarin {

TProgramParts::TProgramParts() = default;

TProgramParts::~TProgramParts() {
  StopServingInstances();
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

void TProgramParts::SetApplicationTitle(const std::u16string& title) {
  QApplication::setApplicationDisplayName(QString::fromStdU16String(title));
}

// The command layer comes with the main window: the window's menus and keys are its callers.
void TProgramParts::CreateMainWindow() {
  if (!FCommandLayer) InstallCommandLayer();
  FCommandLayer = true;
  if (!HasSwitch(swShutDown)) throw TNotAvailable("main window");
}

void TProgramParts::FreeMainWindow() {
  StopServingInstances();
  if (FCommandLayer) UninstallCommandLayer();
  FCommandLayer = false;
}

std::u16string TProgramParts::MainWindowCaption() const { return QApplication::applicationDisplayName().toStdU16String(); }

void TProgramParts::ExecuteCommand(int32_t command) {
  if (!FCommandLayer) throw TNotAvailable("command " + std::to_string(command));
  CommandManager().Execute(command);
}

void TProgramParts::OpenStartupDocuments() {
  if (!CommandLineFiles().empty()) throw TNotAvailable("document dispatcher");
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
