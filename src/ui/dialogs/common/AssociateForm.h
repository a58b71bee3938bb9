// AssociateForm.h — the File Associations dialog: which document types the desktop opens with
// Tessarin, and taking a type over or giving it back.
#pragma once
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

#include "controls/FormBases.h"
#include "platform/FileAssociations.h"

namespace tessarin {

class TAssociateForm final : public TFormEx {
  Q_OBJECT
public:
  explicit TAssociateForm(TAssociationFolders folders, QWidget* parent = nullptr);

  void Refresh();
  void AssocBtnClick();
  void UnAssocBtnClick();

  QComboBox* CmbBx;
  QPushButton* AssocBtn;
  QListWidget* LstBx;
  QPushButton* UnAssocBtn;
  QPushButton* CloseBtn;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  TAssociationFolders FFolders;
};

}  // namespace tessarin
