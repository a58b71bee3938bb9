// EditCommands.h — the commands of the edit block: typing breaks and special characters, the
// delete family, the clipboard, undo and redo, the selection commands, paragraph operations and
// case conversions. Almost every command ends in one edit action of the document's dispatcher;
// the handler decides the action, its arguments and what happens around it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/commands/CommandBlockRouter.h"

namespace tessarin {

class IClipboard;
class IPictureSaveHost;
class ISaveCommandHost;
class TDoc;
struct TDocRange;

// The edit commands named in code.
namespace EditCmd {
enum : int32_t {
  ParagraphEnd = 3000,
  LineBreak = 3001,
  PageBreak = 3002,
  Tab = 3003,
  LastTypedChar = 3027,
  ColumnBreak = 3022,
  SectionBreakFirst = 3080,
  SectionBreakLast = 3083,
  Delete = 3200,
  Backspace = 3220,
  DeletePrevWord = 3240,
  DeleteNextWord = 3260,
  DeleteLine = 3280,
  DeleteToLineStart = 3300,
  DeleteToLineEnd = 3320,
  Copy = 3340,
  Paste = 3360,
  PasteAsEnvironment = 3380,
  PasteCellContents = 3384,
  PasteSpecial = 3400,
  Cut = 3420,
  DuplicateSelection = 3500,
  AppendToVizariVeva = 3440,
  CutToVizariVeva = 3445,
  EmptyVizariVeva = 3460,
  PasteFromVizariVeva = 3480,
  VizariVevaCollects = 3485,
  VizariVevaCollectsPlainText = 3486,
  CopyAllFormatting = 3510,
  PasteAllFormatting = 3511,
  SaveSelectionAs = 3680,
  SavePictureAs = 3700,
  ToggleOverwrite = 3720,
  SelectAll = 3740,
  InvertSelection = 3745,
  SelectWord = 3760,
  SelectLine = 3780,
  SelectSentence = 3785,
  SelectParagraph = 3800,
  SelectPage = 3805,
  SelectSection = 3810,
  LastEditPosition = 3820,
  Undo = 3840,
  Redo = 3860,
  UndoAll = 3880,
  RedoAll = 3900,
  JoinParagraphs = 3920,
  SplitParagraphs = 3925,
  SortAscending = 3930,
  SortDescending = 3931,
  MoveParagraphsUp = 3935,
  MoveParagraphsDown = 3936,
  ConvertLayoutNext = 3940,
  ConvertLayouts = 3960,
  Uppercase = 3980,
  Lowercase = 4000,
  InvertCapitals = 4020,
  SentenceCase = 4025,
  HeadingCase = 4030,
  ChangeCaseMenu = 4040,
  AddToClipLibrary = 5250,
  LockSelection = 5350,
  IncludeInLocked = 5351,
  HighlightInstances = 5800,
  ExactInstanceMatch = 5801,
  EnterSelectsInstances = 5802,
  HoverPreviews = 5803,
  // Commands of other blocks the edit commands run.
  SplitTable = 16112,
  DeleteCells = 16150,
  CopyParagraphFormat = 9020,
  PasteParagraphFormat = 9040,
  CopyFontFormat = 12020,
  PasteFontFormat = 12040,
};
}  // namespace EditCmd

namespace EditSound {
enum : int32_t {
  Delete = 2300,
  Copy = 2320,
  Paste = 2340,
  Cut = 2360,
  Overwrite = 2520,
  Undo = 2540,
  Redo = 2560,
  AppendToVizariVeva = 2380,
  CutToVizariVeva = 2385,
  EmptyVizariVeva = 2400,
  PasteFromVizariVeva = 2420,
  Keystroke = 12400,
};
}  // namespace EditSound

extern const char* const CopyErrorText;
extern const char* const NoteEndDeleteText;
extern const char* const InstancesOffText;

// What the edit commands ask of the main window and the rest of the program; each hook may be
// left empty and is then answered as a program without that part would (no sound, no mouse tool,
// no overwrite mode). Commands that cannot run without theirs raise TNotAvailable.
struct TEditCommandHooks {
  // The document the command acts on; none when empty.
  std::function<TDoc*()> CommandDoc;
  // Runs a command through the command manager.
  std::function<void(int32_t command)> ExecuteCommand;
  // Whether this version runs the command (one of another block the edit commands run).
  std::function<bool(int32_t command)> CommandRuns;
  std::function<void(int32_t event)> PlaySound;
  std::function<bool()> KeySoundsEnabled;
  std::function<void()> RefreshUI;
  // Checks the spelling of the word at the caret once a letter of it was deleted.
  std::function<void(TDoc&)> SpellcheckAtCaret;
  // The writing-time counters of the document.
  std::function<void(TDoc&)> AddEditingTime;
  // The clipboard history collects what is copied (it plays its own sound then).
  std::function<bool()> VizariVevaCollects;
  std::function<void()> ToggleOverwrite;
  // The active mouse tool's effect on a new selection.
  std::function<void(TDoc&)> ApplyMouseToolToSelection;
  // Every open document, for the options that change all of them.
  std::function<std::vector<TDoc*>()> OpenDocs;
  // The document bar redraws the Vizari Veva's tab, whose picture tells whether it collects
  // clipboard data; nothing to redraw without a document bar.
  std::function<void()> UpdateVizariVevaTab;
  // The document's window takes the keyboard focus (after locking, from the Control Board).
  std::function<void(TDoc&)> FocusDocument;
  // The commands of the Control Board's Selection page on its highlighted locked fragments;
  // empty: they do not run.
  std::function<void(TDoc&, int32_t command)> LockedFragmentCommand;
  // Drops down the menu of a command's button on the command band (Change Case); false when
  // the band shows no such button. Empty: 4040 does not run.
  std::function<bool(int32_t command)> OpenToolbarBox;
  IClipboard* Clipboard = nullptr;
  // The Paste Special dialog: true with the MIME type to paste; empty: 3400 does not run.
  std::function<bool(IClipboard& clipboard, std::string& mime)> PasteSpecialDialog;
  // The save dialog and its questions for clips of the clip library; the dispatcher's when
  // installed with the executors.
  ISaveCommandHost* SaveHost = nullptr;
  // The save-picture dialog of Save Picture As and of picture clips; the main window's when
  // installed with the executors.
  IPictureSaveHost* PictureSaving = nullptr;
  // The commands of the block that other parts of the program run (inserting, navigation,
  // bookmarks, fields, notes): numbers this handler does not name go there, inside its frame.
  ICommandBlockExecutor* Others = nullptr;
};

class TEditCommands final : public ICommandBlockExecutor {
public:
  explicit TEditCommands(TEditCommandHooks hooks);
  TEditCommands(const TEditCommands&) = delete;
  TEditCommands& operator=(const TEditCommands&) = delete;

  void Execute(int32_t id) override;
  // The commands Execute implements, those whose hooks are there, and what Others runs.
  bool Runs(int32_t id) override;

  // Deletes the selection as Delete, Backspace and Cut do.
  void DeleteSelection(TDoc& doc);
  // While a copy runs: the kind of cell selection copied (TableSelectionKind, 255 none).
  bool CopyingInProgress() const { return FCopying; }
  int32_t TableSelectionKind() const { return FTableSelectionKind; }
  // While the selection is saved to a file or as a clip (TableSelectionKind holds its kind of
  // cells then).
  bool SavingSelection() const { return FSavingSelection; }
  TEditCommandHooks& Hooks() { return FHooks; }

private:
  void Run(TDoc& doc, int32_t id);
  void Sound(int32_t event);
  void RunCommand(int32_t command);
  bool ShowNoteEndMessage(TDoc& doc, const TDocRange& range);
  void TypeBreak(TDoc& doc, int32_t id);
  void TypeCharacter(TDoc& doc, int32_t id);
  void TypeSectionBreak(TDoc& doc, int32_t id);
  void DeleteCharacter(TDoc& doc, bool forward);
  // A deletion that left two tables meeting fits the lower one's cell edges to the upper one,
  // when AutoCorrect's typed tables are on.
  void AlignJoinedTables(TDoc& doc);
  void DeleteWord(TDoc& doc, bool forward);
  void DeleteLinePart(TDoc& doc, int32_t id);
  // Copies the selection to the clipboard; false, after the error box when asked for, when the
  // copy failed.
  bool Copy(TDoc& doc, bool reportError);
  void Cut(TDoc& doc);
  void DuplicateSelection(TDoc& doc);
  void Paste(TDoc& doc, int32_t command);
  void Select(TDoc& doc, int32_t id);
  void RunParagraphOperation(TDoc& doc, int32_t id);
  void ConvertCase(TDoc& doc, int32_t id);
  void ConvertBetweenLayouts(TDoc& doc);
  void ToggleInstanceOption(int32_t id);
  // The bank's commands; without a clipboard manager there is no bank and they raise
  // TNotAvailable.
  void AppendToVizariVeva(TDoc& doc);
  void CutToVizariVeva(TDoc& doc);
  void RunVizariVevaCommand(TDoc* doc, int32_t id);
  // Save Selection As, or the selection added to the clip library.
  void SaveSelection(TDoc& doc, bool toClipLibrary);

  TEditCommandHooks FHooks;
  bool FCopying = false;
  // While set, the commands run for another command play no sounds of their own.
  int32_t FSoundsSuppressed = 0;
  int32_t FTableSelectionKind = 255;
  // Set by the deletions that took away all that stood between two tables.
  bool FTablesJoined = false;
  bool FSavingSelection = false;
};

// The selection is made of separator characters: checking its single-paragraph ranges from the
// last, one of only separators comes before one that is not.
bool SelectionIsOnlySeparators(TDoc& doc);
// A break that replaces a selection ending on the paragraph mark just before a table keeps that
// mark: the selection's end moves back one character.
void PrepareSelectionForBreak(TDoc& doc);

}  // namespace tessarin
