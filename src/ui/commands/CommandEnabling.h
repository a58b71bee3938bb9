// CommandEnabling.h — whether a command can run now and, when it cannot, why. Queries nest (a
// test asks about another command, a menu asks while a command runs), so every nesting level
// keeps its own reason; callers read the reason of the outermost query.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/commands/CommandServices.h"
#include "ui/commands/EnablingState.h"

namespace tessarin {

class TCommandManager;
class TDoc;
class TTableRow;

// The reason codes, indexes of DisabledReasonTexts.
namespace Reason {
enum : uint8_t {
  NoDocument = 0,
  NotModified = 1,
  NothingToSave = 2,
  NotPrintLayout = 3,
  SinglePage = 4,
  NoUndo = 5,
  NoRedo = 6,
  NoSelection = 7,
  OnlyRowEnds = 8,
  NoClipboardData = 9,
  AllVisible = 10,
  MultipleSelection = 11,
  SingleParagraph = 12,
  HasTables = 13,
  HasNotes = 14,
  MultipleNotes = 15,
  NoteEnd = 16,
  CrossingFields = 17,
  HasBreaks = 18,
  IsVizariVeva = 19,
  VizariVevaEmpty = 20,
  NoFontFormat = 21,
  NoParFormat = 22,
  BrushMode = 23,
  HeaderFooterEditing = 24,
  NotesSelected = 25,
  PrintPreview = 26,
  FullScreen = 27,
  DraftWrapped = 28,
  FewDocuments = 29,
  NotEnglish = 30,
  NoThesaurus = 31,
  NoLinkHistory = 32,
  FirstHeaderFooter = 33,
  MultipleLinks = 34,
  LinksShowAddress = 35,
  MultipleNoteSelection = 36,
  MixedListLevels = 37,
  BulletTooSmall = 38,
  NumberTooSmall = 39,
  BulletTooBig = 40,
  NumberTooBig = 41,
  NoLevelAbove1 = 42,
  NoLevelBelow8 = 43,
  LevelWithoutStyle = 44,
  NoPictureBullet = 45,
  StyleControlledList = 46,
  ListBeginning = 47,
  NoListToResume = 48,
  NoMultipleCells = 49,
  CellsNotMergeable = 50,
  NonadjacentRows = 51,
  OneRowSelected = 52,
  SingleRowTable = 53,
  ColumnsNotDistributable = 54,
  MergedRowCounts = 55,
  MergedCellEdges = 56,
  SingleCellRows = 57,
  TocWithoutPageRefs = 58,
  NoHeading1 = 59,
  NoHeading2 = 60,
  NoHeadingN = 61,
  CannotPromote = 62,
  CannotDemote = 63,
  NoBookmarks = 64,
  OneSection = 65,
  NoSectionHighlighted = 66,
  FirstSection = 67,
  LastSection = 68,
  StyleUnused = 69,
  DefaultStyle = 70,
  NoListHighlighted = 71,
  WholeListSelected = 72,
  AlreadyInList = 73,
  PaletteEmpty = 74,
  PaletteDefault = 75,
  NoClip = 76,
  NoFile = 77,
  NoFormatCopied = 78,
  NoMisspelling = 79,
  MixedLanguages = 80,
  NoFootnote = 81,
  NoEndnote = 82,
  NoNote = 83,
  NothingToMinimize = 84,
  NothingMinimized = 85,
  NoTable = 86,
  NoPicture = 87,
  FewColors = 88,
  NoSectionBreak = 89,
  NoBulletedList = 90,
  NoAutoList = 91,
  NoHeaderFooter = 92,
  BadHeaderRows = 93,
  MultipleBookmarks = 94,
  NoIndexEntries = 95,
  MultipleIndexEntries = 96,
  NoToc = 97,
  NoIndex = 98,
  NoLockedSelection = 99,
  NoFragmentHighlighted = 100,
  AlreadyLocked = 101,
  NoBookmarkHighlighted = 102,
  SpotlightOff = 103,
  NoSuchDocument = 104,
  NotAvailable = 105,
  SideBySideOff = 106,
  Count = 107,
};
}  // namespace Reason

// Each completes "... is currently unavailable because %s.".
extern const std::array<std::string_view, Reason::Count> DisabledReasonTexts;

// The deepest nesting whose reason is kept; deeper queries share the last level's byte.
constexpr int32_t MaxEnablingLevel = 10;

class TCommandEnabling final : public ICommandEnabling {
public:
  TCommandEnabling(TCommandManager& manager, IEnablingState& state);
  TCommandEnabling(const TCommandEnabling&) = delete;
  TCommandEnabling& operator=(const TCommandEnabling&) = delete;

  // A command whose handler does not implement it is never enabled, whatever its own test says.
  bool IsEnabled(int32_t id) override;
  // The text of the reason the last outermost failed query recorded.
  std::string DisabledReason() override;

  int32_t Level() const { return FLevel; }
  uint8_t ReasonCode(int32_t level) const { return FReasons.at(size_t(level)); }
  // The paste test's record of the clipboard's table kind (255 unknown).
  int32_t ClipboardTableKind() const { return FTableKind; }

private:
  // Fails the current level's test with a reason; always false, so tests can return it.
  bool Fail(uint8_t reason);
  uint8_t& Current();

  bool IsPlainCommandEnabled(int32_t id);
  bool IsParamCommandEnabled(int32_t id);
  bool IsFileCommandEnabled(int32_t id);
  bool IsEditCommandEnabled(int32_t id);
  bool IsViewCommandEnabled(int32_t id);
  bool IsParagraphCommandEnabled(int32_t id);
  bool IsFontCommandEnabled(int32_t id);
  bool IsObjectsCommandEnabled(int32_t id);
  bool IsWindowCommandEnabled(int32_t id);
  bool IsHelpCommandEnabled(int32_t id);

  // Parts of the edit block's tests.
  bool EditDocumentTest(int32_t id, TDoc& doc);
  bool PasteTest(int32_t id, TDoc& doc);
  bool ClipboardHasContent();
  bool RangeTest(TDoc& doc, bool allowNotes, bool strict);
  bool TableTest(int32_t id, TDoc& doc);

  // Shared conditions.
  bool BrushMode();
  bool FullScreenAllows(uint8_t bit);
  bool IsVizariVeva(TDoc& doc);
  bool Customizing();

  TCommandManager& FManager;
  IEnablingState& FState;
  int32_t FLevel = -1;
  std::array<uint8_t, MaxEnablingLevel + 1> FReasons{};
  int32_t FTableKind = 255;
  bool FClipboardHasContent = false;
};

// The table rows the selection (or the caret) touches, once each, in document order.
std::vector<TTableRow*> TouchedTableRows(TDoc& doc);

// Installs the real enabling tests and the parameter commands into the command manager. The
// plain commands keep going to `plainHandlers` (nullptr: none yet). The state must outlive the
// installation; UninstallCommandEnabling takes both back.
void InstallCommandEnabling(IEnablingState& state, ICommandHandlers* plainHandlers);
void UninstallCommandEnabling();

}  // namespace tessarin
