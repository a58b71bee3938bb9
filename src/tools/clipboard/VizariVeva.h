// VizariVeva.h — a hidden document that holds clips: the long-lived bank, and short-lived
// containers a selection is copied into before it is rendered or written.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "document/io/SaveCommands.h"
#include "document/model/DocPos.h"

namespace tessarin {

class TClipboardManager;
class TDoc;

// The name the bank's document carries, and the file of the saved bank.
inline constexpr const char* VizariVevaName = "Vizari Veva";
// "Vizari Veva.rtf" in the program's documents folder.
std::filesystem::path GetVizariVevaFileName();

// What the bank asks of the program around it; each may be left empty.
struct TVizariVevaServices {
  // The RTF text of the template "Vizari Veva.rtf" (empty: none, and a bank starts as a new
  // document does).
  std::function<std::string()> TemplateRtf;
  // The document dispatcher's loading flag, raised while the saved bank is read.
  std::function<void(bool loading)> SetLoading;
  // The status bar's message, cleared once the saved bank is read.
  std::function<void()> ClearStatusMessage;
  // Progress of a paste from the bank into several ranges: begun with the text and the number
  // of steps, moved on after each range, ended.
  std::function<void(const std::u16string& text, int32_t steps)> BeginProgress;
  std::function<void()> StepProgress;
  std::function<void()> EndProgress;
};
TVizariVevaServices& VizariVevaServices();

class TVizariVeva final : public ISelectionContainer {
public:
  // With a source the bank is a short-lived container for that document's selection and takes
  // the page settings of the section where the selection starts; without one it is the bank
  // proper, formatted from its template.
  explicit TVizariVeva(TDoc* source);
  TVizariVeva(const TVizariVeva&) = delete;
  TVizariVeva& operator=(const TVizariVeva&) = delete;
  ~TVizariVeva() override;

  TDoc* Source() const { return FSource; }
  TDoc& Doc() const override { return *FDoc; }
  // Puts another document in the bank's place (a saved bank read back); it becomes the bank.
  void ReplaceDoc(std::unique_ptr<TDoc> doc);

  // Only one paragraph, holding nothing but its end.
  bool IsEmpty() const;
  // Not empty, or its single empty paragraph belongs to a list.
  bool HasContent() const;
  // Empties the bank as one undoable step, back to the formatting of its template.
  void Clear();
  // Copies the document's selection to the bank's caret as one undoable step: several ranges
  // become paragraphs of their own, whole table columns a table of those columns.
  void AddSelection(TDoc& doc);
  // Inside an open operation of the target: the bank's content replaces each range of the
  // target's selection, or goes in at its caret.
  void PasteInto(TDoc& target);
  // The bank's main text without its last paragraph mark; false when the bank holds nothing.
  bool ContentRange(TDocRange& range) const override;

private:
  TDoc* FSource;
  std::unique_ptr<TDoc> FDoc;
};

// Marks the document as the bank: named after it and flagged so that commands refuse to run on
// it as on an ordinary document.
void MarkAsVizariVeva(TDoc& doc);

// A short-lived container holding a copy of the document's selection, for a selection written
// to a file of its own.
std::unique_ptr<ISelectionContainer> GatherSelection(TDoc& source);
// Installs the paste-from-bank operation with the edit-action dispatcher (it pastes the
// program's bank and does nothing while the bank is missing or empty), and the gathering of
// selections that are saved.
void RegisterVizariVevaBodies();

// At start-up: the program's bank is made and the saved bank read back, so that it is there for
// the enabling of the commands that paste from it. Nothing without a clipboard manager.
void LoadVizariVeva();
// At exit: a modified bank is written to its file; false (after telling the user) when that
// failed. Nothing to do counts as success.
bool SaveVizariVeva();

}  // namespace tessarin
