// BookmarkForm.h — the "Bookmarks" dialog, which picks one bookmark of a document by name:
// typing selects the first name that begins with the text, Up and Down walk the list, the sort
// buttons switch the program's bookmark order, a double click accepts, and OK accepts only a
// name the document has.
#pragma once
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include <functional>
#include <string>

#include "controls/FormBases.h"

namespace tessarin {

class TDoc;

class TBookmarkForm : public TStdDlgForm {
  Q_OBJECT
public:
  TBookmarkForm(TDoc& doc, QWidget* parent = nullptr);
  // The name accepted, 8-bit: the edit's text.
  std::string ChosenName() const;
  void DlgButtonClick(QObject* sender) override;

  QLineEdit* NameEdt;
  QListWidget* NameLstBx;
  QRadioButton* SortByNameRadBtn;
  QRadioButton* SortByLocatRadBtn;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // Lists the document's bookmarks in the current order, selecting the name to keep (else the
  // first); OK is enabled only with bookmarks.
  void Fill(const QString& keep);
  void NameEdtChange(const QString& text);
  void SortByRadBtnClick();
  bool Validate();

  TDoc& FDoc;
  bool FUpdating = false;
};

// Switches the program's bookmark order; by default through the sort commands.
std::function<void(bool byName)>& BookmarkSortSwitch();

// True and the chosen name on OK.
bool ChooseBookmark(TDoc& doc, std::string& name, QWidget* parent = nullptr);

}  // namespace tessarin
