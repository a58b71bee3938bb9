// SaveAsEbookDialog.h — File > Save As eBook: the file name, the book's metadata (remembered
// per document), the EPUB written by the eBook writer, then the MOBI copy by the converter the
// user has installed.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <array>
#include <filesystem>
#include <functional>
#include <string>

#include "controls/FormBases.h"
#include "export/epub/EbookCover.h"
#include "export/epub/EpubPackage.h"
#include "export/epub/MobiConversion.h"

namespace tessarin {

class TDoc;

constexpr int32_t SaveAsEbookHelpTopic = 37610;

// What the command and the dialog ask of the main window; tests answer them.
struct TSaveAsEbookHooks {
  // The "Save Document As eBook..." dialog on the proposed name; false for Cancel.
  std::function<bool(std::filesystem::path& file)> RunSaveDialog;
  // Runs the dialog; true for Save. Empty: the dialog itself, modal on the main window.
  std::function<bool(class TEbookForm& form)> RunForm;
  // Shows a written book in the desktop's reader; empty: no preview.
  std::function<bool(const std::filesystem::path& book)> OpenInReader;
  // Starts the MOBI converter; empty: no MOBI step.
  TConverterLauncher LaunchConverter;
  std::filesystem::path ConverterFile;  // empty: looked up beside the program
  // Today as YYYY-MM-DD; empty: the clock.
  std::function<std::u16string()> Today;
  // Runs the page margins dialog (empty: the dialog itself).
  std::function<void()> RunMarginsDialog;
  // The picture file for the cover's "Load from file..." entry; false for Cancel. Empty: the
  // main window's picture dialog.
  std::function<bool(std::filesystem::path& file)> ChooseCoverFile;
  // Runs the font embedding exceptions dialog (empty: the dialog itself).
  std::function<void()> RunEmbedDialog;
};

// The name the save dialog proposes: the document's (in the initial folder when the load/save
// option asks for it) with the extension ".epub".
std::filesystem::path ProposedEbookName(const TDoc& doc);

// The texts the dialog starts with: the document's remembered ones, else its properties and the
// date of today with the publisher and rights of the last saved book.
TSaveDocAsEbook_Options InitialEbookMetadata(TDoc& doc, const std::filesystem::path& file, const std::u16string& today);

// Why the texts cannot make a book (empty when they can), and which field (0..9) to fix.
std::u16string EbookMetadataProblem(const TSaveDocAsEbook_Options& options, int32_t& field);

class TEbookForm : public TStdDlgForm {
  Q_OBJECT
public:
  TEbookForm(TDoc& doc, const TSaveDocAsEbook_Options& options, const TSaveAsEbookHooks& hooks,
             QWidget* parent = nullptr);
  ~TEbookForm() override;

  TSaveDocAsEbook_Options GetMetadata() const;
  // Stores the cover chosen in the box in the document, as one undoable change; false when the
  // choice is the one the document already has.
  bool ApplyCover();
  // A cover entry: 0 "(None)", then the candidates of the document, then picture files.
  const std::vector<TAvailableCover>& CoverEntries() const { return FCovers; }
  // The selection of the box changed; the last item loads a picture file.
  void CoverCmbBxChange(int index);
  // False, with the message and the focus on the field, when the texts cannot make a book.
  bool Validate();
  void DlgButtonClick(QObject* sender) override;
  void PreviewBtnClick();

  // Title, author, subject, description, publisher, identifier, coverage, rights, price, date.
  std::array<QLineEdit*, 10> Edits{};
  QPushButton* PreviewBtn;
  QComboBox* CoverCmbBx;  // thumbnails of the entries, then "Load from file..."
  QCheckBox* MargChkBx;     // "Save page margins"
  QPushButton* MargSetupBtn;  // the page margins dialog, enabled with MargChkBx
  QComboBox* FntCmbBx;       // "Don't save", "Save, but don't embed", "Save and embed"
  QPushButton* EmbedExBtn;   // the embedding exceptions, shown for "Save and embed"
  QCheckBox* NoteContNumChkBx;
  QCheckBox* EncloseNoteRefChkBx;

private:
  TDoc& FDoc;
  TSaveAsEbookHooks FHooks;
  std::filesystem::path FPreviewFile;
  std::vector<TAvailableCover> FCovers;
  int32_t FChosenCover = 0;  // the entry the document has
  int32_t FLastCover = 0;    // the entry selected before the load entry was picked
};

// Starts the MOBI converter and waits for it with a progress window on parent, whose Cancel kills
// it; the program's windows go on painting meanwhile. One that runs longer than limitMs (ten
// minutes) is stopped too.
TConverterRun RunConverterWithProgress(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                                       QWidget* parent, int limitMs = 600000);

// The side of the square thumbnails of the cover box, in pixels.
int32_t EbookThumbnailSize();

// Save page margins: the load/save flag the margins check box sets.
constexpr uint16_t EbookSaveMarginsFlag = 0x0400;
constexpr uint16_t EbookContinuousNotesFlag = 0x0800;
constexpr uint16_t EbookEncloseNoteRefsFlag = 0x1000;
constexpr uint16_t EbookFlags = EbookSaveMarginsFlag | EbookContinuousNotesFlag | EbookEncloseNoteRefsFlag;
// The eBook writer's settings from the options.
TEbookSettings EbookSettingsFromOptions();

// The whole command on the document.
void SaveDocAsEbook(TDoc& doc, const TSaveAsEbookHooks& hooks);
// The MOBI copy that follows every saved book (nothing without a converter); a failure is shown.
void MakeMobiCopy(const std::filesystem::path& book, const TSaveAsEbookHooks& hooks);
// A book of batch conversion: no dialog, the texts from the document's properties (the title
// from the file name when it has none); then its MOBI copy. False when no book was written.
bool SaveEbookInBatch(TDoc& doc, const std::filesystem::path& target, const TSaveAsEbookHooks& hooks);
// The command with the main window's file dialog, the desktop's reader and a real process.
void SaveDocAsEbookFromMainWindow(TDoc& doc);

}  // namespace tessarin
