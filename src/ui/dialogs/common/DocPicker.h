// DocPicker.h — the document picker: the open documents by their window captions, one of them
// chosen. The window commands use it to activate a document and to choose the partner shown
// side by side.
#pragma once
#include <QListWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "controls/FormBases.h"

namespace tessarin {

class TDoc;

struct TPickerDoc {
  TDoc* Doc = nullptr;
  std::string Caption;  // the document window's caption
};

class TDocListForm : public TStdDlgForm {
  Q_OBJECT
public:
  // The documents in the given order, the excluded one left out; the active one is selected
  // (the first item when it is not listed).
  TDocListForm(const std::u16string& caption, const std::vector<TPickerDoc>& docs, const TDoc* excluded,
               const TDoc* active, int32_t helpContext, QWidget* parent = nullptr);
  QListWidget* WndLstBx;
  // The document of the selected item; nullptr when the list is empty.
  TDoc* SelectedDoc() const;
  // The width the list was given (before the margins).
  int32_t ListWidth() const { return FListWidth; }

private:
  int32_t FListWidth = 0;
};

// Modal; the chosen document, or nullptr on Cancel or with nothing to choose.
TDoc* ChooseOpenDocument(const std::u16string& caption, const std::vector<TPickerDoc>& docs, const TDoc* excluded,
                         const TDoc* active, int32_t helpContext, QWidget* parent = nullptr);

}  // namespace tessarin
