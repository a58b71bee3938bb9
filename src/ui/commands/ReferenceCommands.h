// ReferenceCommands.h — the edit-block commands that work on fields as objects: inserting and
// changing fields, updating them, tables of contents, indexes and their entries, footnotes and
// endnotes. The dialogs they open come as hooks; a command whose dialog or service is missing
// does not run. The block's other numbers go on to the next executor.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "document/io/IDocLoadHost.h"
#include "foundation/TOptions.h"
#include "ui/commands/CommandBlockRouter.h"
#include "ui/dialogs/fields/NoteDialogData.h"

namespace tessarin {

class TDoc;
class TField;

namespace RefCmd {
enum : int32_t {
  InsertField = 3630,
  CopySelection = 3340,
  Toc = 4600,
  ModifyToc = 4601,
  UpdateToc = 4620,
  UpdateTocPages = 4630,
  SelectToc = 4640,
  CopyToc = 4645,
  DeactivateToc = 4650,
  DeleteToc = 4655,
  UpdateField = 4900,
  SelectField = 4910,
  CopyField = 4915,
  FieldToText = 4920,
  DeleteField = 4925,
  FieldProperties = 4930,
  UpdateAllFields = 5000,
  NoteDialog = 5050,
  InsertFootnote = 5051,
  InsertEndnote = 5052,
  ConvertToFootnote = 5057,
  ConvertToEndnote = 5058,
  SwapNotes = 5059,
  DeleteNotes = 5062,
  DeleteFootnotes = 5063,
  DeleteEndnotes = 5064,
  GoToFootnote = 5065,
  GoToEndnote = 5066,
  PreviousFootnote = 5067,
  NextFootnote = 5068,
  PreviousEndnote = 5069,
  NextEndnote = 5070,
  NoteOptions = 5074,
  SwitchFootnote = 5075,
  SwitchEndnote = 5076,
  SelectFootnoteRefs = 5080,
  SelectEndnoteRefs = 5081,
  SelectFootnotes = 5085,
  SelectEndnotes = 5086,
  Index = 5295,
  IndexAutoMark = 5303,
  ModifyIndex = 5330,
  UpdateIndex = 5331,
  SelectIndex = 5332,
  CopyIndex = 5333,
  DeactivateIndex = 5334,
  DeleteIndex = 5335,
};
}  // namespace RefCmd

extern const char* const ExistingIndexQuestion;
extern const char* const NewEntriesAddedText;
extern const char* const NoTwoColumnTableText;

struct TReferenceCommandHooks {
  std::function<TDoc*()> CommandDoc;
  // The Field dialog: kind 255 and one empty argument list for a new field; on true the kind and
  // every argument list are the ones to use.
  std::function<bool(TDoc& doc, uint8_t& kind, std::vector<std::u16string>& arguments)> FieldDialog;
  std::function<bool(TGenerateTOC_Options& options)> TocDialog;
  std::function<bool(std::u16string& instruction, bool columnsAllowed)> IndexDialog;
  // The Footnote & Endnote dialog (insert, or options only): NoteDialogResult.
  std::function<int32_t(TDoc& doc, TNoteDialogData& data, bool optionsOnly)> NoteDialog;
  // The concordance file of Index AutoMark; empty when cancelled.
  std::function<std::filesystem::path()> PickConcordanceFile;
  // An open document of that file, else one loaded for the command (Doc nullptr on failure).
  std::function<TTemplateDoc(const std::filesystem::path& file)> OpenConcordance;
  // Runs another command (the copy of a selection).
  std::function<void(int32_t command)> RunCommand;
  // Lays the whole document out; default: the layout's pagination.
  std::function<void(TDoc& doc)> Paginate;
  std::function<void()> RefreshUI;
  // The program's options; nullptr: the program record.
  TInternalOptions* Internal = nullptr;
  ICommandBlockExecutor* Others = nullptr;
};

// The notes of one side (1 footnotes, 2 endnotes) around the caret. Outside that side's story the
// notes are placed by their references: Previous the last one before the caret (else the first),
// Next the first after it (else the last), Current the last at the caret, else Next; for Go To a
// note whose reference ends at the caret is current. Inside the story Current holds the caret and
// the others are its neighbours (itself at either end). All nullptr when the side has no notes.
struct TNotesAround {
  TField* Previous = nullptr;
  TField* Current = nullptr;
  TField* Next = nullptr;
  bool InStory = false;
};
TNotesAround NotesAround(TDoc& doc, int32_t side, bool goTo);

// The argument part of an instruction: what follows its keyword.
std::u16string FieldArguments(std::u16string_view instruction);
// The first class-0 field at the caret or the selection whose fields the field menu offers (not
// a table of contents, an index or a link); its type is the menu's requested kind.
TField* FieldMenuField(TDoc& doc);

class TReferenceCommands final : public ICommandBlockExecutor {
public:
  explicit TReferenceCommands(TReferenceCommandHooks hooks) : FHooks(std::move(hooks)) {}
  void Execute(int32_t id) override;
  bool Runs(int32_t id) override;
  static bool Handles(int32_t id);
  TReferenceCommandHooks& Hooks() { return FHooks; }

  // The selection becomes the fields' ranges, in document order.
  void SelectFields(TDoc& doc, const std::vector<TField*>& fields);
  void EditIndex(TDoc& doc, bool modify, bool noDialog);
  // The word and entry lists of the first table of the document's text and notes whose first
  // row has two cells; false when there is none.
  static bool ReadConcordance(TDoc& source, std::vector<std::u16string>& words, std::vector<std::u16string>& entries);

private:
  TInternalOptions& Internal();
  void Paginate(TDoc& doc);
  void Run(TDoc& doc, int32_t id);
  void CopyFields(TDoc& doc, const std::vector<TField*>& fields);
  void DeleteFields(TDoc& doc, const std::vector<TField*>& fields);
  void DeleteSelectionGrouped(TDoc& doc);
  void UpdateFieldMenu(TDoc& doc);
  void ChangeFieldProperties(TDoc& doc);
  void InsertField(TDoc& doc);
  void BuildToc(TDoc& doc, bool modify);
  void InsertNote(TDoc& doc, int32_t story);
  void EditNotes(TDoc& doc, bool optionsOnly);
  // Go To, Previous and Next of a side's notes, and the switch between a note and its reference.
  void GoToNote(TDoc& doc, int32_t id);
  void SwitchNote(TDoc& doc, int32_t side, const std::vector<TField*>& atSelection);
  void AutoMark(TDoc& doc);
  TReferenceCommandHooks FHooks;
};

}  // namespace tessarin
