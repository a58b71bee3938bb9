// HyperlinkForm.h — the Insert Hyperlink and Edit Hyperlink dialog: the text shown, the screen
// tip and the target (a file, a web or mail address, a bookmark of this or another document).
// It opens on the hyperlink at the selection, or suggests an address found at the caret, and
// makes or changes the HYPERLINK field as one undoable operation when OK passes its checks.
#pragma once
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "controls/FormBases.h"
#include "document/model/DocPos.h"
#include "ui/dialogs/links/HyperlinkTargets.h"

namespace tessarin {

class TDoc;
class TField;

constexpr int32_t HyperlinkHelpContext = 8150;
// The internal option bit of relative file paths.
constexpr uint32_t RelativeLinkPathsOption = 0x80;
extern const char16_t* const FixedDisplayText;
extern const char16_t* const NoBookmarksText;

struct THyperlinkDialogHooks {
  // The "Link to File" dialog; empty when cancelled.
  std::function<std::filesystem::path()> ChooseFile;
  // The open-document dialog, starting from the file; empty when cancelled.
  std::function<std::filesystem::path(const std::filesystem::path& start)> ChooseDocument;
  // The document of the file: an open one, or one loaded for the purpose into owned; nullptr
  // when it cannot be loaded (the loader reported why).
  std::function<TDoc*(const std::filesystem::path& file, std::unique_ptr<TDoc>& owned)> DocumentOf;
  // The bookmarks dialog on a document; empty: the dialog of this folder.
  std::function<bool(TDoc& doc, std::string& name)> ChooseBookmark;
  std::function<void()> UpdateDocCaptions;
  // Messages; empty: the program's boxes.
  std::function<void(const std::u16string& text)> Inform;
  std::function<int32_t(const std::u16string& text, int32_t message)> AskOptional;
  std::function<bool(const std::u16string& text)> Confirm;
};

// "path" relative to the folder when it lies inside it, else as it is.
std::filesystem::path RelativeLinkPath(const std::filesystem::path& file, const std::filesystem::path& folder);

class THyperlinkForm : public TStdDlgForm {
  Q_OBJECT
public:
  // mode: 4540 (insert, or edit when the selection lies in a hyperlink) or 4541 (edit).
  THyperlinkForm(TDoc& doc, int32_t mode, THyperlinkDialogHooks hooks, QWidget* parent = nullptr);

  QLineEdit* TextEdt;
  QLineEdit* TipEdt;
  QLineEdit* URLEdt;
  QPushButton* FileBtn;
  QPushButton* BookmarkBtn;
  QPushButton* Bookmark2Btn;
  QCheckBox* RelPathChkBx;
  QPushButton* RmvBtn;

  bool EditMode() const { return FLinkField != nullptr; }
  bool DisplayFixed() const { return FDisplayFixed; }

  void ChooseFileBtnClick();
  void BookmarkBtnClick();
  void Bookmark2BtnClick();
  void RmvBtnClick();
  // The OK steps; true when the link was made and the dialog may close.
  bool Accept();
  void CancelCleanup();
  void DlgButtonClick(QObject* sender) override;

  // The file chosen last with "Bookmark from another document", for the program's lifetime.
  static std::filesystem::path& LastBookmarkDocument();

private:
  void OpenEdit();
  void OpenInsert();
  void FillDisplayText();
  THyperlinkTargetChecks Checks();
  void Inform(const std::u16string& text);
  std::filesystem::path Suggested(const std::filesystem::path& file) const;

  TDoc& FDoc;
  int32_t FMode;
  THyperlinkDialogHooks FHooks;
  bool FHadSelection = false;
  bool FDisplayFixed = false;
  TField* FLinkField = nullptr;
  TDocRange FLinkRange{};
};

// Runs the dialog modally on the document.
void ExecuteHyperlinkDialog(TDoc& doc, int32_t mode, const THyperlinkDialogHooks& hooks, QWidget* parent = nullptr);

}  // namespace tessarin
