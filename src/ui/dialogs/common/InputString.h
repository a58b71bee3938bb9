// InputString.h — the one-line text prompt: a caption of the caller's, the text to edit, and a
// validator of the caller's that may keep the prompt open (it shows its own message then).
#pragma once
#include <QLineEdit>

#include <cstdint>
#include <functional>
#include <string>

#include "controls/FormBases.h"

namespace tessarin {

using TStringValidator = std::function<bool(const std::u16string& text)>;

// The longest text the next prompt accepts; 0 for no limit. A caller that needs a limit sets it
// before the prompt and back to 0 afterwards.
int32_t& InputStringMaxLength();

class TStrEditForm : public TStdDlgForm {
  Q_OBJECT
public:
  TStrEditForm(const std::u16string& text, const std::u16string& caption, TStringValidator validator,
               QWidget* parent = nullptr);
  QLineEdit* StrEdt;
  void DlgButtonClick(QObject* sender) override;

private:
  TStringValidator FValidator;
};

// On OK text becomes what was typed and the answer is true; Cancel leaves text alone.
bool InputString(std::u16string& text, const std::u16string& caption, const TStringValidator& validator = {},
                 QWidget* parent = nullptr);

}  // namespace tessarin
