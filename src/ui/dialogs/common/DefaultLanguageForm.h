// DefaultLanguageForm.h — the "Default Language" dialog: the language that new text of a
// document takes, or none, with the recently used languages first; "Default..." offers the same
// language to the default document template.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <cstdint>
#include <functional>
#include <string>

#include "controls/FormBases.h"

namespace tessarin {

class TDoc;

// Offers the language to the default template; the hook asks its own question. Empty: the button
// is disabled.
using TDefaultTemplateLanguage = std::function<void(const std::u16string& question, int32_t language)>;

class TDefLangForm : public TStdDlgForm {
  Q_OBJECT
public:
  TDefLangForm(TDoc& doc, TDefaultTemplateLanguage toTemplate = {}, QWidget* parent = nullptr);
  // The language chosen: the selected entry's id while the box is checked, else 0 (none).
  int32_t Language() const;

  QCheckBox* DefLangChkBx;
  QComboBox* LangCmbBx;
  QPushButton* DefBtn;

private:
  TDefaultTemplateLanguage FToTemplate;
};

// The document's default language becomes the language (0: none) as one undoable step; a
// language moves to the front of the language history.
void ChangeDefaultLanguage(TDoc& doc, int32_t language);

// Runs the dialog on the document; on OK its default language changes as one undoable step and a
// chosen language moves to the front of the language history. True on OK.
bool ExecuteDefaultLanguageDialog(TDoc& doc, const TDefaultTemplateLanguage& toTemplate = {}, QWidget* parent = nullptr);

}  // namespace tessarin
