// BookmarkChooser.h — the "Bookmarks" dialog, which picks one bookmark of a document by name:
// typing selects the first name that begins with the text, Up and Down walk the list, and a
// double click accepts.
#pragma once
#include <QLineEdit>
#include <QListWidget>

#include <string>

#include "controls/FormBases.h"

namespace tessarin {

class TDoc;

class TBookmarkForm : public TStdDlgForm {
  Q_OBJECT
public:
  TBookmarkForm(TDoc& doc, QWidget* parent = nullptr);
  // The name chosen, 8-bit.
  std::string ChosenName() const;

  QLineEdit* NameEdt;
  QListWidget* NameLstBx;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void NameEdtChange(const QString& text);
  void RefreshOk();
};

// True and the chosen name on OK; the document's field index is brought up to date first.
bool ChooseBookmark(TDoc& doc, std::string& name, QWidget* parent = nullptr);

}  // namespace tessarin
