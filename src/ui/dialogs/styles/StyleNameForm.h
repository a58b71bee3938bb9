// StyleNameForm.h — the "Style" dialog of the find and replace formats: picks the name of a style
// of the active document, shows its description, and accepts an empty name for "no style".
#pragma once
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

#include <string>

#include "controls/FormBases.h"

namespace tessarin {

class TDoc;

class TStyleNameForm : public TStdDlgForm {
  Q_OBJECT
public:
  // name: the UTF-8 name the edit starts with.
  TStyleNameForm(TDoc& doc, const std::string& name, QWidget* parent = nullptr);
  // The edit's text as typed, UTF-8.
  std::string StyleName() const;
  void DlgButtonClick(QObject* sender) override;

  QLineEdit* Edt;
  QListWidget* LstBx;
  QPlainTextEdit* DescMemo;

private:
  void EdtChange(const QString& text);
  bool Validate();

  TDoc& FDoc;
};

// True and the chosen name (possibly empty) on OK.
bool AskStyleName(TDoc& doc, std::string& name, QWidget* parent = nullptr);

}  // namespace tessarin
