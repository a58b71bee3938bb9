// The check state that menus and bar buttons show for a command: checked, not checked or mixed.
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "foundation/UndefValue.h"
#include "foundation/TOptions.h"
#include "ui/commands/TCommandManager.h"

namespace tessarin {

namespace {

int32_t Check(bool checked) { return checked ? CheckState::Checked : CheckState::Unchecked; }

bool Between(int32_t id, int32_t first, int32_t last) { return id >= first && id <= last; }

namespace InternalFlag {
// Bits of Options().Internal.Flags, read by OptionCheckState.
enum : uint32_t { SyncScrolling = 0x1000, BookmarksByName = 0x20000, IndexAlphabetical = 0x40000,
                  SideBySideHorizontal = 0x80000 };
}  // namespace InternalFlag

// A value that is on (not 0), off, or mixed.
int32_t FlagValueState(int32_t value) {
  // Tested first, because an undefined value is also not 0 and would otherwise pass as checked.
  if (value == UndefValue) return CheckState::Mixed;
  return Check(value != 0);
}

}  // namespace

// Asks one source after another: options, window state, the format brush, the document and last
// the formatting at the caret. The first that knows the command answers, and a command known to
// none is unchecked.
int32_t TCommandManager::GetCheckState(int32_t id) {
  if (std::optional<int32_t> state = OptionCheckState(id)) return *state;

  ICommandWindows* windows = FServices.Windows;
  const int32_t tool = windows ? windows->MouseTool() : MouseTool::Normal;
  // The command number less 700 is the tool's value, so 703 is checked while tool 3 is active.
  if (Between(id, 700, 706)) return Check(tool == id - 700);
  if (id == 15830) return Check(tool == MouseTool::FormatBrush);
  if (id == 3485) return Check(windows && windows->VizariVevaCollects());
  if (id == 6400) return Check(windows && windows->VizariVevaVisible());
  if (id == 7000) return Check(windows && windows->FullScreen());
  if (id == 90400) return Check(windows && windows->SideBySide());

  // While the format brush is the tool, its format commands show what the brush holds instead of
  // the formatting at the caret.
  const bool brushFormats = tool == MouseTool::FormatBrush && IsFormatBrushCommand(id) && windows;
  TDoc* doc = GetCommandDoc();
  if (brushFormats) {
    const TBrushFormat& brush = windows->BrushFormat();
    if (std::optional<int32_t> state = FormatCheckState(id, brush.CharFormat, brush.ParFormat, doc)) return *state;
  }
  // Stands after the brush step on purpose of order: the brush's states need no document, while
  // everything below does.
  if (!doc) return CheckState::Unchecked;
  if (std::optional<int32_t> state = DocumentCheckState(id, *doc)) return *state;
  if (std::optional<int32_t> state = FormatCheckState(id, doc->CurCharFormat(), doc->CurParFormat(), doc)) {
    return *state;
  }
  return CheckState::Unchecked;
}

// An empty result means that the command is no option, and GetCheckState then goes on to the next
// source. The same happens while no options exist.
std::optional<int32_t> TCommandManager::OptionCheckState(int32_t id) {
  if (!OptionsExist()) return std::nullopt;
  const TOptions& o = Options();
  const uint32_t internal = o.Internal.Flags;
  const uint32_t edit = o.Edit.Flags;
  const uint32_t view = o.View.Flags;
  switch (id) {
    case 825: return Check((o.Spellcheck.Flags2 & 0x80) != 0);
    case 828: return Check((o.Spellcheck.Flags2 & 0x100) != 0);
    case 3486: return Check((edit & 0x200) != 0);
    // This command and the next read one bit in opposite senses, so exactly one of the two is
    // checked. 5315 and 5316, and 90402 and 90403, work the same way.
    case 4534: return Check((internal & InternalFlag::BookmarksByName) != 0);
    case 4535: return Check((internal & InternalFlag::BookmarksByName) == 0);
    case 5315: return Check((internal & InternalFlag::IndexAlphabetical) != 0);
    case 5316: return Check((internal & InternalFlag::IndexAlphabetical) == 0);
    // Checked while the bit is clear, as are 5803 and 6133; the neighbouring commands are checked
    // while theirs is set.
    case 5800: return Check((edit & 0x10000) == 0);
    case 5801: return Check((edit & 0x20000) != 0);
    case 5802: return Check((edit & 0x40000) != 0);
    case 5803: return Check((edit & 0x80000) == 0);
    case 6000: return Check((view & 0x40) != 0);
    case 6020: return Check((view & 0x20) != 0);
    case 6131: return Check((view & 0x80) != 0);
    case 6510: return Check((view & 0x200) != 0);
    case 8110: return Check((view & 0x08) != 0);
    case 16100: return Check((view & 0x04) != 0);
    case 6132: return Check((view & 0x400) != 0);
    case 6133: return Check((view & 0x800) == 0);
    case 6060: return Check(o.View.Ruler);
    case 6065: return Check(o.View.VerRuler);
    case 6080: return Check((o.View.ScrollBars & 1) != 0);
    case 6081: return Check((o.View.ScrollBars & 2) != 0);
    case 6100: return Check(o.View.DocBar);
    case 6140: return Check(o.View.StatusBar);
    case 6500: return Check(o.View.ControlBoard);
    // Alignment 4 belongs to 6506 and every other value to 6505, so one of the pair is checked
    // whether or not the board is shown.
    case 6505: return Check(o.View.ControlBoardAlign != 4);
    case 6506: return Check(o.View.ControlBoardAlign == 4);
    case 90401: return Check((internal & InternalFlag::SyncScrolling) != 0);
    case 90402: return Check((internal & InternalFlag::SideBySideHorizontal) != 0);
    case 90403: return Check((internal & InternalFlag::SideBySideHorizontal) == 0);
    default: break;
  }
  // In these ranges the distance from the first command is the option's value: 4238 is checked
  // when NavObjType is 8.
  if (Between(id, 4230, 4242)) return Check(o.Internal.NavObjType == id - 4230);
  if (Between(id, 6070, 6072)) return Check(o.View.Toolbars == id - 6070);
  // Toolbar style 1 counts as alignment 0, so 6075 is the checked one then, whatever ToolbarAlign
  // holds.
  if (Between(id, 6075, 6077)) return Check((o.View.ToolbarStyle == 1 ? 0 : o.View.ToolbarAlign) == id - 6075);
  if (Between(id, 6078, 6079)) return Check(o.View.ToolbarStyle == id - 6078);
  if (Between(id, 6120, 6125)) return Check(o.View.DocBarAlign == id - 6120);
  // The bits mark disabled tabs, so a tab's command is checked while its bit is clear: 6473 tests
  // 1 << 3, which is 8.
  if (Between(id, 6470, 6479)) return Check((o.View.DisabledControlBoardTabs & (1u << (id - 6470))) == 0);
  if (Between(id, 6520, 6528)) return Check(o.View.DocMap_Lvls == id - 6520);
  if (Between(id, 6560, 6564)) return Check(o.View.DocMap_FntSize == id - 6560);
  return std::nullopt;
}

// Covers the states that belong to the document and its view; an empty result passes the command
// on to the formatting.
std::optional<int32_t> TCommandManager::DocumentCheckState(int32_t id, TDoc& doc) {
  ICommandWindows* windows = FServices.Windows;
  switch (id) {
    case Cmd::PrintPreview: return Check(doc.View().PrintPreview());
    case 875: return Check(doc.Hyphenation().Automatic != 0);
    case 5350: return Check(!doc.FieldIndex().LockFields().empty());
    // The mode is tested as well as the number, since a zoom of 100 reached in another mode is not
    // this command's state.
    case 6174: return Check(doc.View().ZoomState().Mode == ZoomModes::Percent && doc.View().Zoom() == 100);
    case Cmd::HeaderFooter: return Check(doc.EditedHeaderFooter() != nullptr);
    case 7300: return Check(windows && windows->MainTextHidden(doc));
    case 7340:
      return Check(doc.EditedHeaderFooter() != nullptr && windows && windows->EditedHeaderFooterInherited(doc));
    case 8100: return Check(doc.View().ViewMode() == ViewModes::Draft);
    case 8101: return Check(doc.View().ViewMode() == ViewModes::PrintLayout);
    case 8102: return Check(doc.View().ViewMode() == ViewModes::DraftWrapped);
    case 8120: return Check(doc.View().Spotlight());
    case Cmd::RepeatHeaderRow: {
      // A disabled command shows unchecked, and the rows are not asked for. Otherwise 2 means
      // mixed, 1 checked and any other answer unchecked.
      if (!IsEnabled(id) || !windows) return CheckState::Unchecked;
      const int32_t rows = windows->HeaderRowState(doc);
      if (rows == 2) return CheckState::Mixed;
      return Check(rows == 1);
    }
    default: break;
  }
  if (Between(id, 6170, 6173)) {
    const uint8_t mode = doc.View().ZoomState().Mode;
    // Maps 6170 to mode 1 and 6173 to mode 4. The Percent mode is ruled out first, so it checks
    // none of the four.
    return Check(mode != ZoomModes::Percent && mode == id - 6169);
  }
  return std::nullopt;
}

// Reads only the formats it is given, so the same code serves the brush and the caret. An
// undefined value means that the formatting differs within the selection and shows as mixed; doc
// may be null and is needed only to look up lists.
std::optional<int32_t> TCommandManager::FormatCheckState(int32_t id, const TCharFormat& cf, const TParFormat& pf,
                                                          TDoc* doc) {
  if (Between(id, 9080, 9083)) {
    if (pf[ParValue::Alignment] == UndefValue) return CheckState::Mixed;
    return Check(pf[ParValue::Alignment] == id - 9080);
  }
  if (id == 9180 || id == 9200 || id == 9220) {
    // Both values together make the spacing, so one undefined value is enough for mixed.
    if (pf[ParValue::LineSpacing] == UndefValue || pf[ParValue::LineSpacingMultiple] == UndefValue)
      return CheckState::Mixed;
    // 240 stands for single spacing, so 360 is one and a half lines and 480 double. They count
    // only with the multiple flag at 1; the same number without it checks nothing.
    const int32_t spacing = id == 9180 ? 240 : id == 9200 ? 360 : 480;
    return Check(pf[ParValue::LineSpacingMultiple] == 1 && pf[ParValue::LineSpacing] == spacing);
  }
  switch (id) {
    case 9270: return FlagValueState(pf[ParValue::KeepWithNext]);
    case 9271: return FlagValueState(pf[ParValue::KeepTogether]);
    case 9272: return FlagValueState(pf[ParValue::PageBreakBefore]);
    case 9273: return FlagValueState(pf[ParValue::WidowControl]);
    case 9274: return FlagValueState(pf[ParValue::NoSpaceSameStyle]);
    case 12120: return FlagValueState(cf[CharValue::Bold]);
    case 12140: return FlagValueState(cf[CharValue::Italic]);
    case 12170: return FlagValueState(cf[CharValue::Strike]);
    case 12171: return FlagValueState(cf[CharValue::DoubleStrike]);
    case 12210: return FlagValueState(cf[CharValue::SmallCaps]);
    case 12215: return FlagValueState(cf[CharValue::AllCaps]);
    case 12285: return FlagValueState(cf[CharValue::Shadow]);
    case 12180:
    case 12200:
      if (cf[CharValue::Script] == UndefValue) return CheckState::Mixed;
      // One value holds both states, 1 for 12180 and 2 for 12200, so the two are never checked
      // together.
      return Check(cf[CharValue::Script] == (id == 12180 ? 1 : 2));
    default: break;
  }
  if (Between(id, 12160, 12169)) {
    if (cf[CharValue::Underline] == UndefValue) return CheckState::Mixed;
    return Check(cf[CharValue::Underline] == UnderlineKindOfCommand(id));
  }
  if (Between(id, 9320, 9322)) {
    const int32_t listRef = pf[ParValue::AutoList];
    if (listRef == UndefValue) return CheckState::Mixed;
    // Reference 0 means no list. Without a document there is no lookup either, and list stays
    // null.
    const TAutoList* list = (doc && listRef != 0) ? doc->ListOfRef(listRef) : nullptr;
    // Bit 0x80 is masked out before the kind is compared. This is answered before the level is
    // read, so a selection over several levels of one outline list still shows as checked.
    if (id == 9322) return Check(list && (list->Kind & 0x7F) == ListKind::Outline);
    // An undefined level matters only inside a list; with reference 0 the answer is unchecked.
    if (listRef != 0 && pf[ParValue::ListLevel] == UndefValue) return CheckState::Mixed;
    if (!list) return CheckState::Unchecked;
    const int32_t level = pf[ParValue::ListLevel];
    // The level is checked against the list's range before it is used to ask whether that level
    // has bullets or numbers.
    if (level < 0 || level >= ListLevelCount) return CheckState::Unchecked;
    return Check(id == 9320 ? list->IsBulletLevel(level) : list->IsNumberedLevel(level));
  }
  return std::nullopt;
}

}  // namespace tessarin
