// LanguagePicker.h — asks for a language: the recently used languages first, then every
// language the locale names; the current one is selected.
#pragma once
#include <QListWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "controls/FormBases.h"

namespace tessarin {

struct TLanguageItem {
  std::string Name;
  int32_t Id = 0;
};

// The rows of the picker: the history's languages, then the others in their order.
std::vector<TLanguageItem> LanguagePickerItems(const std::vector<TLanguageItem>& languages,
                                               const std::vector<int32_t>& history);

class TLanguagePickerForm : public TStdDlgForm {
  Q_OBJECT
public:
  TLanguagePickerForm(const std::u16string& caption, int32_t language, std::vector<TLanguageItem> items,
                      int32_t helpId, QWidget* parent = nullptr);
  QListWidget* LangLstBx;
  // UndefValue when nothing is selected.
  int32_t Language() const;
};

// True on OK when the chosen language differs from the one given.
bool ChooseLanguage(const std::u16string& caption, int32_t& language, int32_t helpId, QWidget* parent = nullptr);

}  // namespace tessarin
