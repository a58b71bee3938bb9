// SaveAsWebDialog.h — File > Save As Web Page: the file name, the page's title, keywords and
// author, the background and the pictures folder, then the page written by the HTML writer.
// Changes of the background and the folder box reach the stored options at once; Cancel puts
// the whole group back.
#pragma once
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>
#include <functional>
#include <string>

#include "controls/FormBases.h"
#include "foundation/TOptions.h"

class QGroupBox;

namespace tessarin {

class TColorBox;
class TDoc;

constexpr int32_t SaveAsWebHelpTopic = 3100;

// What the command and the dialog ask of the main window; tests answer them.
struct TSaveAsWebHooks {
  // The "Save Document As Web Page..." dialog on the proposed name; false for Cancel.
  std::function<bool(std::filesystem::path& file)> RunSaveDialog;
  // The picture open dialog on the current picture (empty: start in the pictures folder).
  std::function<bool(std::filesystem::path& file)> ChoosePicture;
  // Shows a written page in the web browser.
  std::function<void(const std::filesystem::path& page)> OpenInBrowser;
  // Runs the dialog; true for Save. Empty: the dialog itself, modal on the main window.
  std::function<bool(class TSaveAsWebForm& form)> RunForm;
  std::function<uint32_t()> TickCount;
};

// The name the save dialog proposes: the document's (in the initial folder when the load/save
// option asks for it) with the extension ".htm".
std::filesystem::path ProposedWebPageName(const TDoc& doc);

// Writes the page with the options' pictures folder and background and the document's web-page
// texts; 0 written.
uint8_t WriteWebPageWithOptions(TDoc& doc, const std::filesystem::path& file, const TSaveAsWebOptions& options,
                                const std::function<uint32_t()>& tickCount);

// The whole command on the document.
void SaveAsWebPage(TDoc& doc, const TSaveAsWebHooks& hooks);
// The command with the main window's file dialogs and the desktop's browser.
void SaveAsWebPageFromMainWindow(TDoc& doc);

class TSaveAsWebForm : public TStdDlgForm {
  Q_OBJECT
public:
  TSaveAsWebForm(TDoc& doc, const std::filesystem::path& file, const TSaveAsWebHooks& hooks, QWidget* parent = nullptr);
  ~TSaveAsWebForm() override;

  std::filesystem::path FileName() const;
  // Stores keywords and author in the options and the three texts in the document's web-page
  // information; false (with the warning, focus on the picture) when the
  // background picture has gone.
  bool Commit();
  void DlgButtonClick(QObject* sender) override;
  void ChangeFileNameClick();
  void BrowsePictureClick();
  void ClearPictureClick();
  void PagePreviewClick();
  // The background controls show the stored options.
  void RefreshBackground();

  QLineEdit* HTMLFileNameEdt;
  QPushButton* ChangeFileNameBtn;
  QLineEdit* TitleEdt;
  QLineEdit* KeywordsEdt;
  QLineEdit* AuthorEdt;
  QCheckBox* SepFldrChkBx;
  QGroupBox* BkGrndGrpBx;
  TColorBox* BkColorCmbBx;
  QLineEdit* PictEdit;
  QPushButton* BrowsePictBtn;
  QPushButton* ClearPictBtn;
  QLabel* BkPreviewImage;
  QPushButton* PagePreviewBtn;

private:
  void PaintPreview();

  TDoc& FDoc;
  TSaveAsWebHooks FHooks;
  bool FControlsLive = false;
  std::filesystem::path FPreviewFolder;
};

}  // namespace tessarin
