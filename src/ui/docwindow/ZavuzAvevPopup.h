// ZavuzAvevPopup.h — the small list of completions under (or above) the caret while a word is
// typed. One list serves the program and always the active document; the keys that walk it and
// Enter that takes its word reach it through the document window, so that the focus stays in the
// text. Where it stands is decided by PlaceZavuzAvevList, which needs no widget.
#pragma once
#include <QListWidget>

#include <cstdint>
#include <functional>
#include <string>

#include "controls/FormBases.h"
#include "platform/Geometry.h"

namespace tessarin {

class TDoc;
class TDocForm;
class TSpellcheckManager;

// What the list asks of the program; each hook may be left empty.
struct TZavuzAvevPopupEnvironment {
  // The spellcheck manager when it is made; no completions without it.
  std::function<TSpellcheckManager*()> Manager;
  // The main window types in overwrite mode.
  std::function<bool()> Overwrite;
};
TZavuzAvevPopupEnvironment& ZavuzAvevPopupEnvironment();

struct TZavuzAvevPlace {
  TPoint TopLeft;
  bool Above = false;  // the list opens above the caret
};

// caretTop and caretBottom are screen points of the caret's top and bottom; prefixX the screen x
// of the typed prefix's start. current is where a shown list stands now.
TZavuzAvevPlace PlaceZavuzAvevList(TPoint caretTop, int32_t caretBottom, int32_t prefixX, int32_t width, int32_t height,
                                   const TRect& workArea, bool shown, TPoint current);

class TZavuzAvevForm final : public TShadowedForm {
  Q_OBJECT
public:
  explicit TZavuzAvevForm(QWidget* owner);
  QListWidget* LstBx() const { return FList; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QListWidget* FList;
};

// Fills, sizes, places and shows the list for the completions of the last keystroke.
void ShowZavuzAvevList(TDocForm& form);
void HideZavuzAvevList();
bool ZavuzAvevListShown();
TZavuzAvevForm* ZavuzAvevForm();
// The highlighted candidate, empty when none was chosen yet.
const std::string& ZavuzAvevSuggestion();

// After a typed character: completes the word at the caret and shows or hides the list.
void RefreshZavuzAvevList(TDocForm& form, bool autoCorrected);
// A movement key while the list is shown (PageUp, PageDown, Home, End, Up, Down): true when the
// list took it.
bool ZavuzAvevListKey(uint8_t key);
// Enter while the list is shown: the highlighted word replaces the typed prefix.
bool AcceptZavuzAvevFromList(TDocForm& form);

}  // namespace tessarin
