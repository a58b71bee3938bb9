// ZavuzAvevListDialog.h — the "Zavuz Avev" command's editor: the typed words and phrases one
// spellchecker keeps for completion, with the completion options above and below the list.
#pragma once
#include <functional>
#include <string>

class QWidget;
class QCheckBox;

namespace tessarin {

class TSpellchecker;
class TStrLstEditForm;
class TUpDownEdit;

// The option controls added to the editor, for tests to drive.
struct TZavuzAvevControls {
  QCheckBox* Enable = nullptr;
  QCheckBox* Collect = nullptr;
  QCheckBox* Exclude = nullptr;
  TUpDownEdit* Length = nullptr;
};

// Called with the editor after the options were added, before it is shown (tests answer it).
std::function<void(TStrLstEditForm&, const TZavuzAvevControls&)>& ZavuzAvevEditorShown();

// On OK the collected words become the edited list (kept entries keep their counts) and the
// answer is true; on Cancel every option the controls changed is given back. asYouTypeOn runs
// when the user agreed to switch spelling as you type on.
bool ExecuteZavuzAvevListDialog(TSpellchecker& checker, const std::u16string& caption,
                                const std::function<void()>& asYouTypeOn, QWidget* parent);

}  // namespace tessarin
