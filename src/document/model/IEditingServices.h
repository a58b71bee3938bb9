// IEditingServices.h — what the sub-operations, the undo list and the edit-action dispatcher
// ask of the editing services, the lists, the main window and the message boxes, as one narrow
// interface that the application installs; tests install a fake. What the model does itself
// (the current and typing formats, the selection at cells, the instance highlight, the order of
// notes, the numbering of lists) is called directly and is not part of it.
#pragma once
#include <cstdint>
#include <string>

#include "document/model/DocPos.h"

namespace tessarin {

class TDoc;
class TField;

class IEditingServices {
public:
  virtual ~IEditingServices() = default;

  // Told after changes; nothing is lost when no service listens.
  virtual void ResetSpellcheckState(TDoc& doc) = 0;
  // After the caret is set: the word-completion state (unless kept), the idle word count and
  // the Revealed Formatting panel's fragments (and its step counter unless kept).
  virtual void AfterCaretUpdate(TDoc& doc, bool keepWordCompletion, bool keepRevealedStep) = 0;
  // After the selection changed: the typing popups (word completion, clip chooser) close, and
  // the word-completion state goes unless kept. Nothing to do where no popups exist.
  virtual void AfterSelectionChange(TDoc& doc, bool keepWordCompletion) {
    (void)doc;
    (void)keepWordCompletion;
  }
  // Unless an internal clipboard transfer runs, the fast-navigation return position is
  // forgotten when an edit action starts.
  virtual void ForgetFastNavigationReturn(TDoc& doc) = 0;
  virtual void ClearStatusMessage() = 0;
  // The main window refreshes its commands now and marks its status-bar panels.
  virtual void RefreshUI() = 0;
  virtual void MarkStatusPanels() = 0;
  // At idle time; nullptr asks for nothing.
  virtual void ActivateAtIdle(TDoc* doc) = 0;

  // A status-bar progress for long undo and redo; false when one is shown already.
  virtual bool BeginProgress(int32_t steps, const std::string& text) = 0;
  virtual void StepProgress() = 0;
  virtual void EndProgress() = 0;

  // Asked; no answer can be made up.
  // The link history still refers to the field, which must then not be freed.
  virtual bool LinkHistoryRefersTo(TDoc& doc, const TField& field) = 0;
  // The field types that updating all fields recomputes.
  virtual bool InDefaultUpdateSet(uint8_t fieldType) = 0;
  virtual std::u16string GetRangeTextW(TDoc& doc, const TDocRange& range) = 0;
  // Updates the fields of the default update set inside the range.
  virtual void UpdateFields(TDoc& doc, const TDocRange& range) = 0;
  // Before printing: every field of the main story, as one undo step around a full layout.
  // After layout: the header and footer fields that wait for the page or word count.
  virtual void UpdateMainStoryFields(TDoc& doc) = 0;
  virtual void AutoUpdateFields(TDoc& doc) = 0;
  virtual void ShowInformation(const std::string& text) = 0;
  // One of the optional confirmations: the user's answer, or the one kept for a message the
  // user asked not to be shown again.
  virtual bool ConfirmOptional(int32_t message, const std::string& text) = 0;
};

// nullptr when not installed: what is only told is skipped, what is asked raises
// TNotAvailable.
IEditingServices* EditingServices();
void SetEditingServices(IEditingServices* services);

// Held by the command layer while it copies, cuts or moves a fragment inside the program (and
// while the Vizari Veva takes in the selection): the edit actions of such a transfer keep the
// fast-navigation return position, so that the user can still jump back afterwards.
class TInternalTransfer {
public:
  TInternalTransfer();
  ~TInternalTransfer();
  TInternalTransfer(const TInternalTransfer&) = delete;
  TInternalTransfer& operator=(const TInternalTransfer&) = delete;
  static bool Running();
};

}  // namespace tessarin
