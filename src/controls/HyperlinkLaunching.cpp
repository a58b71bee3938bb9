/*
 * Follows links and picks folders for the user interface through dialogs, the clipboard and the
 * desktop. OpenHyperlink builds an opener from the installed launcher and document handler, which
 * are held in global pointers, and passes it TDialogHyperlinkPrompts for its questions and errors.
 * The setters only store the pointers, so an installed object must live until it is replaced.
 */
#include "controls/HyperlinkLaunching.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>

#include "controls/MessageBoxes.h"
#include "platform/qt/QtUrlLauncher.h"

namespace tessarin {

namespace {

IHyperlinkDocuments* GDocuments = nullptr;
IUrlLauncher* GLauncher = nullptr;

}  // namespace

bool TDialogHyperlinkPrompts::Confirm(const std::u16string& text) {
  // Set before each question, because ShowMessageBox puts it back to -1 when it ends.
  MessageDlgParams().DefaultButton = MsgButton::No;
  return ShowMessageBox(text, MsgKind::Confirmation, MsgSet::YesNo) == MsgResult::Yes;
}

void TDialogHyperlinkPrompts::ShowError(const std::u16string& text) { tessarin::ShowError(text); }

void TDialogHyperlinkPrompts::CopyToClipboard(const std::string& text) {
  if (QClipboard* clipboard = QGuiApplication::clipboard())
    clipboard->setText(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

void SetHyperlinkDocuments(IHyperlinkDocuments* documents) { GDocuments = documents; }
IHyperlinkDocuments* InstalledHyperlinkDocuments() { return GDocuments; }
void SetHyperlinkLauncher(IUrlLauncher* launcher) { GLauncher = launcher; }

void OpenHyperlink(std::string_view target, const std::filesystem::path& baseFolder) {
  TQtUrlLauncher desktop;
  TDialogHyperlinkPrompts prompts;
  THyperlinkOpener(GLauncher ? *GLauncher : desktop, prompts, GDocuments).Open(target, baseFolder);
}

bool BrowseForFolder(const std::u16string& title, std::filesystem::path& folder) {
  std::string text = folder.string();
  const size_t slash = text.rfind('/');
  // "/a/b" starts the picker in "/a", while "/a/b/" is kept whole.
  if (slash != std::string::npos && slash + 1 != text.size()) text.erase(slash);
  const QString chosen = QFileDialog::getExistingDirectory(
      QApplication::activeWindow(), QString::fromStdU16String(title), QString::fromStdString(text),
      QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  // A cancelled dialog gives an empty string, and the caller's folder stays as it was.
  if (chosen.isEmpty()) return false;
  folder = std::filesystem::path(chosen.toStdString());
  return true;
}

}  // namespace tessarin
