/*
 * Carries out paragraph, list and style commands, and adds a smaller executor that puts the
 * Columns dialog in front of whatever serves the objects block. Execute forwards foreign ids,
 * throws TNotAvailable when a needed hook is absent, and gives page commands to their page before
 * it looks for a document. The rest reach Run, which mostly builds a TParFormat change and hands
 * it to Apply; that either stores it in the format brush or performs it as a document operation.
 * List commands find their list through the AutoList reference of the current format. The install
 * functions register raw pointers with the router, so uninstalling takes them out before the
 * object is destroyed.
 */
#include "ui/commands/ParagraphCommands.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "document/editing/EditPrimitives.h"
#include "document/editing/ListOperations.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/ContentTags.h"
#include "document/model/TAutoList.h"
#include "document/model/TCompoundFragment.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "foundation/UndefValue.h"
#include "foundation/Errors.h"
#include "foundation/Utf8.h"
#include "foundation/StyleNames.h"
#include "ui/commands/CommandNumbers.h"
#include "ui/commands/FontCommands.h"
#include "ui/commands/MixedList.h"
#include "ui/commands/TCommandManager.h"

namespace tessarin {

namespace {

// Help topics of the Paragraph dialog.
constexpr int32_t ParagraphHelp = 10000;
constexpr int32_t ParagraphBrushHelp = 10100;
// The command band's controls the commands open.
constexpr int32_t StyleBoxCommand = 209050;
constexpr int32_t SpacingDropDown = 9235;
constexpr int32_t TabsCommand = 209100;
// Indents move by a quarter inch.
constexpr int32_t IndentStep = 360;
// Attributes of the paragraph-attribute stepping operation.
namespace Attribute {
// Adjust passes one of these by address as a single byte, so both the underlying type and the
// numbering are part of what the operation relies on.
enum : uint8_t { LeftIndent = 0, FirstIndent = 1, SpaceBeforeLess, SpaceBeforeMore, SpaceAfterLess, SpaceAfterMore,
                 Promote, Demote };
}  // namespace Attribute

// The Lists page's commands run while a page is there to answer them.
constexpr int32_t ListsPageCommands[] = {9330, 9331, 9332, 9333, 9334, 9335};

// The Styles page's commands run while a page is there to answer them.
constexpr int32_t StylesPageCommands[] = {9600, 9601, 9609, 9610, 9615, 9620, 9625};

// An id added here also needs a case in Run, and one in Runs if it depends on a hook. Without a
// case in Run it falls to the default there, which outside the brush applies a change with nothing
// set, and Apply drops that.
constexpr int32_t OwnCommands[] = {9000, 9020, 9040, 9060, 9080, 9081, 9082, 9083, 9100, 9120, 9140, 9160, 9170,
                                   9180, 9200, 9220, 9235, 9240, 9243, 9246, 9250, 9251, 9255, 9256, 9260, 9270,
                                   9271, 9272, 9273, 9274, 9280, 9300, 9310, 9320, 9321, 9322, 9340, 9341, 9342, 9343,
                                   9315, 9350, 9351, 9370, 9371, 9372, 9373, 9380, 9381, 9530, 9531, 9532, 9535, 9536,
                                   9560, 9561, 9562, 9563, 9564, 9565};

template <size_t N>
bool OneOf(int32_t id, const int32_t (&ids)[N]) {
  return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

// The keep options and the index of the value each toggles.
int32_t KeepIndex(int32_t id) {
  // The -1 for other ids lets Run use one test, keep >= 0, to tell the keep options from the
  // remaining commands.
  switch (id) {
    case 9270: return ParValue::KeepWithNext;
    case 9271: return ParValue::KeepTogether;
    case 9272: return ParValue::PageBreakBefore;
    case 9273: return ParValue::WidowControl;
    case 9274: return ParValue::NoSpaceSameStyle;
    default: return -1;
  }
}

// Builds a hanging indent: the text starts at the left indent and the number 360 before it. Level
// 0 gets 360 and its number sits at 0; level 1 gets 360 * 2 + 360 = 1080 with the number at 720;
// level 2 gets 1800 with the number at 1440.
TListLevel NumberedLevel(int32_t level, int32_t kind, std::u16string text) {
  TListLevel result;
  result.NumberKind = kind;
  result.LevelText = std::move(text);
  result.ParFormat[ParValue::LeftIndent] = 360 * (level + 1) + 360 * level;
  result.ParFormat[ParValue::FirstIndent] = -360;
  return result;
}

// Every paragraph of the list in the story from the first one on.
std::vector<int32_t> ListParsUntilStoryEnd(const TDoc& doc, const TAutoList& list, int32_t from) {
  // Membership is decided by the identity of the list object, so a paragraph of another list with
  // the same look is left out. Stopping at the story's last paragraph keeps members in other
  // stories out as well.
  std::vector<int32_t> pars;
  const int32_t last = doc.StoryLastPar(doc.StoryOfPar(from));
  for (int32_t par = from; par <= last; ++par)
    if (doc.ListOfPar(doc.Par(par)) == &list) pars.push_back(par);
  return pars;
}

}  // namespace

// With the brush, choosing a value it already holds takes the attribute out of the brush again: 2
// over 2 gives UndefValue. Outside the brush the answer is the value itself, so repeating a
// command does not undo it.
int32_t BrushCycledValue(int32_t current, int32_t value, bool brushMode) {
  if (brushMode && current == value) return UndefValue;
  return value;
}

// Only exactly 240 switches off. A paragraph with 120 goes to 240 first and to 0 on the next run.
int32_t ToggledSpacing(int32_t current) { return current == 240 ? 0 : 240; }

// Zero and hanging indents count as off, so 0 and -360 both become 720, while any positive indent,
// 360 for instance, goes back to 0.
int32_t ToggledFirstIndent(int32_t current) { return current < 1 ? 720 : 0; }

// The caller owns the result, which belongs to no document until it is passed to AddList. The
// level text holds a character whose code is the level index, 0 for the first level; it is built
// from a character list because a literal beginning with a null character would be read as an
// empty string.
std::unique_ptr<TAutoList> DefaultGalleryList(int32_t listType) {
  auto made = std::make_unique<TAutoList>();
  TAutoList& list = *made;
  switch (listType) {
    case ListType::Bulleted:
      list.Kind = ListKind::Simple;
      list.Levels[0] = NumberedLevel(0, 23, u"\u2022");
      break;
    case ListType::Numbered:
      list.Kind = ListKind::Simple;
      list.Levels[0] = NumberedLevel(0, 0, std::u16string{char16_t(0), u'.'});
      break;
    default: {
      list.Kind = ListKind::Outline;
      // Decimal, lower letter, lower roman, repeated down the levels.
      static constexpr int32_t kinds[] = {0, 4, 2};
      // Level 4, for example, takes kinds[1] = 4 and the text made of character 4 and a closing
      // bracket, while levels 0, 3 and 6 take kind 0 and a full stop.
      for (int32_t level = 0; level < ListLevelCount; ++level)
        list.Levels[size_t(level)] =
            NumberedLevel(level, kinds[level % 3], std::u16string{char16_t(level), level % 3 == 0 ? u'.' : u')'});
      break;
    }
  }
  return made;
}

// Decides between applying and removing when a gallery button acts as a toggle. An undefined
// reference means the selection mixes lists, and the answer is then to remove. With no list the
// answer is to apply. A bullet or number button applies only if the level is known and is not of
// that type yet; the outline button applies over a list using one level and removes one using
// more.
bool GalleryListApplies(int32_t listType, const TAutoList* current, int32_t currentRef, int32_t level) {
  if (currentRef == UndefValue) return false;
  if (!current) return true;
  switch (listType) {
    case ListType::Bulleted: return level != UndefValue && !current->IsBulletLevel(level);
    case ListType::Numbered: return level != UndefValue && !current->IsNumberedLevel(level);
    default: return current->LevelsInUse() == 1;
  }
}

namespace {
// The innermost live choice, or null when none is running. Outer choices are linked behind it
// through FOuter.
const TGalleryMenuChoice* RunningGalleryChoice = nullptr;
}  // namespace

// Choices nest like a stack. Each one remembers the choice it covers, so the objects must be
// destroyed in the reverse order of their creation.
TGalleryMenuChoice::TGalleryMenuChoice(int32_t entry) : FEntry(entry), FOuter(RunningGalleryChoice) {
  RunningGalleryChoice = this;
  if (CommandManagerExists()) CommandManager().SetFlag(CommandFlag::GalleryMenuChoice, true);
}

// Only the outermost choice clears the flag; an inner one ending must leave it set for the choice
// still running around it.
TGalleryMenuChoice::~TGalleryMenuChoice() {
  RunningGalleryChoice = FOuter;
  if (!FOuter && CommandManagerExists()) CommandManager().SetFlag(CommandFlag::GalleryMenuChoice, false);
}

const TGalleryMenuChoice* TGalleryMenuChoice::Current() { return RunningGalleryChoice; }

TParagraphCommands::TParagraphCommands(TParagraphCommandHooks hooks) : FHooks(std::move(hooks)) {}

bool TParagraphCommands::Handles(int32_t id) {
  return OneOf(id, OwnCommands) || OneOf(id, StylesPageCommands) ||
         OneOf(id, ListsPageCommands);
}

// Tells whether the hooks a command cannot do without are there. An empty std::function throws
// when called, so the page commands test both of their hooks before asking the page itself. Ids
// from elsewhere are answered by the next executor, or with false if there is none.
bool TParagraphCommands::Runs(int32_t id) {
  if (!Handles(id)) return FHooks.Others != nullptr && FHooks.Others->Runs(id);
  if (OneOf(id, StylesPageCommands))
    return FHooks.StylesPageCanRun && FHooks.StylesPageRun && FHooks.StylesPageCanRun(id);
  if (OneOf(id, ListsPageCommands))
    return FHooks.ListsPageCanRun && FHooks.ListsPageRun && FHooks.ListsPageCanRun(id);
  switch (id) {
    case 9000: return static_cast<bool>(FHooks.ParFormatDialog);
    case 9300: return static_cast<bool>(FHooks.StyleDialog);
    case 9060:
    case 9235: return static_cast<bool>(FHooks.OpenToolbarBox);
    case 9280: return static_cast<bool>(FHooks.ExecuteWithParam);
    case 9315:
    case 9560:
    case 9561: return static_cast<bool>(FHooks.ListDialog);
    case 9530:
    case 9531: return static_cast<bool>(FHooks.ChooseBullet);
    case 9532: return static_cast<bool>(FHooks.CopyDocument);
    // The remaining commands need no particular hook to be offered; where they use one, the method
    // that runs them tests it.
    default: return true;
  }
}

void TParagraphCommands::Execute(int32_t id) {
  if (!Handles(id)) {
    if (!FHooks.Others) throw TNotAvailable("command " + std::to_string(id));
    FHooks.Others->Execute(id);
    return;
  }
  // This check is what lets Run call hooks such as StyleDialog, OpenToolbarBox and ListDialog
  // without testing them again.
  if (!Runs(id)) throw TNotAvailable("command " + std::to_string(id));
  // Page commands leave here, so they run without a command document and add no editing time.
  if (OneOf(id, StylesPageCommands)) {
    FHooks.StylesPageRun(id);
    return;
  }
  if (OneOf(id, ListsPageCommands)) {
    FHooks.ListsPageRun(id);
    return;
  }
  TDoc* doc = FHooks.CommandDoc ? FHooks.CommandDoc() : nullptr;
  // Having no document is not an error: the command ends quietly, unlike a missing hook, which
  // throws.
  if (!doc) return;
  if (FHooks.AddEditingTime) FHooks.AddEditingTime(*doc);
  Run(*doc, id);
}

// True only if the brush format can really be reached, so callers may dereference Brush() after a
// true answer.
bool TParagraphCommands::BrushMode() const {
  return FHooks.BrushMode && FHooks.BrushMode() && FHooks.Brush && FHooks.Brush();
}

void TParagraphCommands::Sound(int32_t event) {
  if (event != 0 && FHooks.PlaySound) FHooks.PlaySound(event);
}

// Two conditions are kept apart: brushMode says the brush tool is active, brushCommand that this
// id also edits the brush instead of the document. An id that is not a brush command still works
// on the document while the tool is active.
void TParagraphCommands::Run(TDoc& doc, int32_t id) {
  const bool brushMode = BrushMode();
  const bool brushCommand = brushMode && IsFormatBrushCommand(id);
  TBrushFormat* brush = brushMode ? FHooks.Brush() : nullptr;
  const TParFormat current = brushCommand ? brush->ParFormat : doc.CurParFormat();
  // For the brush the change starts as its whole format, because Apply overwrites the brush with
  // it and the untouched attributes would otherwise be lost. For the document it starts with
  // nothing set, so only the attributes written below are applied.
  TParFormat change = brushCommand ? brush->ParFormat : UndefParFormat();

  if (const int32_t keep = KeepIndex(id); keep >= 0) {
    change[keep] = ToggledAttribute(current[keep], brushCommand);
    Apply(doc, id, change);
    return;
  }
  if (id >= 9080 && id <= 9083) {
    // The four ids follow the order of the alignment values: 9082 gives 2. The sound number is
    // derived in the same way, 9082 - 5080 = 4002.
    change[ParValue::Alignment] = BrushCycledValue(current[ParValue::Alignment], id - 9080, brushCommand);
    Sound(id - 5080);
    Apply(doc, id, change);
    return;
  }
  switch (id) {
    case 9000: {
      TParFormat edited = current;
      const uint8_t flags = brushMode ? 3 : SelectionHasHeading(doc) ? 2 : 0;
      const TPageParams page = doc.GetCaretPageParams();
      if (!FHooks.ParFormatDialog(edited, page, flags, brushMode ? ParagraphBrushHelp : ParagraphHelp)) return;
      // The dialog edits the look of the paragraphs, never which style they have.
      edited[ParValue::Style] = change[ParValue::Style];
      // The change still has the style it started with: the brush's own for a brush command,
      // otherwise unset, which leaves the paragraphs' styles alone.
      Apply(doc, id, edited);
      return;
    }
    case 9020:
      // Copying a format needs the brush storage but not the brush tool, so this asks for the
      // pointer itself and not for brushMode.
      if (!FHooks.Brush || !FHooks.Brush()) throw TNotAvailable("the format clipboard");
      FHooks.Brush()->ParFormat = doc.CurParFormat();
      if (FHooks.MarkParFormatCopied) FHooks.MarkParFormatCopied();
      if (FHooks.RequestRefresh) FHooks.RequestRefresh();
      if (FHooks.DropBrushStyleName) FHooks.DropBrushStyleName();
      if (FHooks.PaletteRepaintNeeded) FHooks.PaletteRepaintNeeded();
      return;
    case 9040:
      if (!FHooks.Brush || !FHooks.Brush()) throw TNotAvailable("the format clipboard");
      // The whole stored format becomes the change; for the document, Apply then takes out what
      // the current format already has.
      change = FHooks.Brush()->ParFormat;
      Apply(doc, id, change);
      return;
    case 9060: FHooks.OpenToolbarBox(StyleBoxCommand); return;
    case 9300: FHooks.StyleDialog(doc); return;
    case 9235: FHooks.OpenToolbarBox(SpacingDropDown); return;
    case 9100: Adjust(doc, Attribute::LeftIndent, IndentStep); return;
    case 9120: Adjust(doc, Attribute::LeftIndent, -IndentStep); return;
    case 9140: Adjust(doc, Attribute::FirstIndent, IndentStep); return;
    case 9160: Adjust(doc, Attribute::FirstIndent, -IndentStep); return;
    case 9250: Adjust(doc, Attribute::SpaceBeforeLess, 0); return;
    case 9251: Adjust(doc, Attribute::SpaceBeforeMore, 0); return;
    case 9255: Adjust(doc, Attribute::SpaceAfterLess, 0); return;
    case 9256: Adjust(doc, Attribute::SpaceAfterMore, 0); return;
    case 9340:
    case 9342: Adjust(doc, Attribute::Promote, 0); return;
    case 9341:
    case 9343: Adjust(doc, Attribute::Demote, 0); return;
    case 9170:
      change[ParValue::FirstIndent] = ToggledFirstIndent(current[ParValue::FirstIndent]);
      Apply(doc, id, change);
      return;
    case 9180:
    case 9200:
    case 9220: {
      // A single line is 240, so one and a half lines are 360 and double spacing is 480. The
      // spacing counts as the same only if the multiple is 1 too, so both values are set and taken
      // off together: a brush holding 360 and 1 loses both when 9200 runs again.
      const int32_t spacing = id == 9180 ? 240 : id == 9200 ? 360 : 480;
      const bool same = current[ParValue::LineSpacing] == spacing && current[ParValue::LineSpacingMultiple] == 1;
      const bool takeOff = brushCommand && same;
      change[ParValue::LineSpacing] = takeOff ? UndefValue : spacing;
      change[ParValue::LineSpacingMultiple] = takeOff ? UndefValue : 1;
      Apply(doc, id, change);
      return;
    }
    case 9240:
      change[ParValue::SpaceBefore] = ToggledSpacing(current[ParValue::SpaceBefore]);
      Apply(doc, id, change);
      return;
    case 9243:
      change[ParValue::SpaceAfter] = ToggledSpacing(current[ParValue::SpaceAfter]);
      Apply(doc, id, change);
      return;
    case 9246: {
      // Switches off only if both sides are at 240. With 240 before and 0 after, the first run
      // sets both to 240 and the second sets both to 0.
      const bool both = current[ParValue::SpaceBefore] == 240 && current[ParValue::SpaceAfter] == 240;
      change[ParValue::SpaceBefore] = both ? 0 : 240;
      change[ParValue::SpaceAfter] = both ? 0 : 240;
      Apply(doc, id, change);
      return;
    }
    case 9260: {
      uint8_t character = 0;
      doc.PerformOperation(otResetFormatToStyle, {&doc.Selection(), nullptr, &character});
      return;
    }
    // The cast fixes the type held by the std::any, since std::any_cast finds a value only under
    // its exact type.
    case 9280: FHooks.ExecuteWithParam(TabsCommand, std::any(int32_t(UndefValue))); return;
    case 9315: ListDialog(doc); return;
    case 9310: {
      int32_t style = -1;
      doc.PerformOperation(otUpdateStyleFromSelection, {&style});
      return;
    }
    case 9320:
    case 9321:
    case 9322: GalleryList(doc, id); return;
    case 9350:
    case 9351: RestartOrResume(doc, id, change); return;
    case 9370:
    case 9371:
    case 9372:
    case 9373:
    case 9530:
    case 9531:
    case 9535:
    case 9536:
    case 9560:
    case 9561: DirectListCommand(doc, id); return;
    case 9532: CopyPictureBullet(doc); return;
    case 9380:
    case 9381: {
      TAutoList* list = doc.ListOfRef(doc.CurParFormat()[ParValue::AutoList]);
      if (list) doc.PerformOperation(otConvertListNumbersToText, {list});
      return;
    }
    case 9562:
    case 9563: SelectList(doc, false); return;
    case 9564:
    case 9565: SelectList(doc, true); return;
    default: Apply(doc, id, change); return;
  }
}

// Storing into the brush leaves the document untouched and performs no operation. On the document
// path the caller's change is trimmed in place, so it should not be used as a full format
// afterwards.
void TParagraphCommands::Apply(TDoc& doc, int32_t id, TParFormat& change) {
  if (BrushMode() && IsFormatBrushCommand(id)) {
    FHooks.Brush()->ParFormat = change;
    if (FHooks.RequestRefresh) FHooks.RequestRefresh();
    if (FHooks.DropBrushStyleName) FHooks.DropBrushStyleName();
    return;
  }
  ClearSameParValues(change, doc.CurParFormat());
  // An empty change would only leave an undo step that does nothing.
  if (IsParFormatUnset(change)) return;
  doc.PerformOperation(otFormatParagraph, {&doc.Selection(), nullptr, &change});
}

// Both parameters are passed by address and live only until this call returns. The spacing and
// promote or demote commands carry their direction in the attribute and pass a step of 0.
void TParagraphCommands::Adjust(TDoc& doc, uint8_t attribute, int32_t step) {
  doc.PerformOperation(otAdjustParagraphAttribute, {&doc.Selection(), nullptr, &attribute, &step});
}

// Acts as a toggle when started from a button, and follows the chosen entry when a gallery menu
// choice is alive.
void TParagraphCommands::GalleryList(TDoc& doc, int32_t id) {
  if (FHooks.CanFormatListDirectly && !FHooks.CanFormatListDirectly(doc)) return;
  // 9320, 9321 and 9322 become 0, 1 and 2, so the list types must stay in the order of the ids.
  const int32_t listType = id - 9320;
  if (id == 9320) Sound(ParagraphSound::Bullets);
  const TParFormat& format = doc.CurParFormat();
  const int32_t ref = format[ParValue::AutoList];
  TAutoList* current = ref == UndefValue ? nullptr : doc.ListOfRef(ref);
  const TGalleryMenuChoice* chosen = TGalleryMenuChoice::Current();
  // A menu choice overrides the toggle: a negative entry removes the list and any other applies
  // one, even if the paragraphs already have that type.
  const bool removes = chosen ? chosen->Entry() < 0 : !GalleryListApplies(listType, current, ref, format[ParValue::ListLevel]);
  if (removes) {
    doc.PerformOperation(otRemoveListFormatting, {});
    return;
  }
  std::unique_ptr<TAutoList> item = FHooks.GalleryDefault ? FHooks.GalleryDefault(doc, listType) : nullptr;
  if (!item) item = DefaultGalleryList(listType);
  // A matching list next to the selection is joined, so no second list is made; the item is then
  // discarded. Otherwise the document takes ownership of it.
  TAutoList* list = FindAdjacentMatchingList(doc, *item, {});
  if (!list) list = &doc.AddList(std::move(item));
  doc.PerformOperation(otApplyListFormat, {list});
}

// 9350 starts a new list from the selection on by moving paragraphs to a copy of their list; 9351
// moves them to an earlier list of the same kinds. Without a current list neither does anything.
void TParagraphCommands::RestartOrResume(TDoc& doc, int32_t id, TParFormat& change) {
  TAutoList* current = doc.ListOfRef(doc.CurParFormat()[ParValue::AutoList]);
  if (!current) return;
  const int32_t first = GetSelectionStartPar(doc);
  const int32_t storyFirst = doc.StoryFirstPar(doc.StoryOfPar(first));
  TAutoList* target = nullptr;
  if (id == 9351) {
    // Searches backwards, so the nearest earlier list wins. With list A in paragraphs 0 to 2,
    // plain text in 3 and list B in 4 to 6, a caret in 5 passes over B and the plain paragraph and
    // finds A at 2.
    for (int32_t par = first - 1; par >= storyFirst && !target; --par) {
      TAutoList* before = doc.ListOfPar(doc.Par(par));
      if (before && before != current && SameAutoList(*before, *current, SameListFlag::KindsOnly)) target = before;
    }
    if (!target) return;
  } else {
    auto copy = std::make_unique<TAutoList>();
    copy->Assign(*current);
    target = &doc.AddList(std::move(copy));
  }
  change[ParValue::AutoList] = target->TagRef();
  const std::vector<int32_t> selected = SelectedParagraphs(doc);
  // If several paragraphs are selected, only those move; the rest of the list stays as it is.
  if (selected.size() > 1) {
    Apply(doc, id, change);
    return;
  }
  // In the same example, restarting at 5 moves 5 and 6 and leaves 4 in B, while resuming starts at
  // the top of the story and moves all of 4 to 6 into A.
  const std::vector<int32_t> pars = ListParsUntilStoryEnd(doc, *current, id == 9350 ? first : storyFirst);
  if (pars.empty()) return;
  TFragmentPtr fragment = NewCompoundFragment();
  fragment->SetCount(int32_t(pars.size()));
  for (size_t i = 0; i < pars.size(); ++i)
    MakeDocRange(pars[i], 0, pars[i], doc.Par(pars[i]).Length() - 1, fragment->GetRange(int32_t(i)));
  // Apply would format the selection, not this fragment, so its trimming is repeated here. The
  // change cannot end up empty, as the target is a different list from the current one.
  ClearSameParValues(change, doc.CurParFormat());
  doc.PerformOperation(otFormatParagraph, {fragment.get(), nullptr, &change});
}

void TParagraphCommands::DirectListCommand(TDoc& doc, int32_t id) {
  TAutoList* list = doc.ListOfRef(doc.CurParFormat()[ParValue::AutoList]);
  // A list that belongs to a style is not changed here. The user is offered the style's own list
  // formatting instead, and the command ends whatever the answer.
  if (list && IsStyleList(doc, *list)) {
    const int32_t firstPar = GetSelectionStartPar(doc);
    const int32_t own = doc.Par(firstPar).Format()[ParValue::Style];
    const TStyleList& styles = doc.Styles();
    int32_t style = -1;
    // The first paragraph's own style is preferred if it carries this list; otherwise the first
    // style that does is taken. The index is checked against the style count before it is used.
    if (own >= 0 && own < styles.Count() && doc.ListOfRef(styles.Style(own).ParFormat[ParValue::AutoList]) == list) {
      style = own;
    } else {
      for (int32_t index = 0; index < styles.Count() && style < 0; ++index)
        if (doc.ListOfRef(styles.Style(index).ParFormat[ParValue::AutoList]) == list) style = index;
    }
    if (style < 0 || !FHooks.Confirm) return;
    const std::u16string command =
        Utf8ToWide(CommandManagerExists() ? CommandManager().GetCommandName(id) : std::to_string(id));
    const std::u16string name = StyleNameToWide(styles.Style(style).Name);
    const std::u16string question =
        u"The \"" + command +
        u"\" command formats lists directly. Accordingly, it cannot be used on the selected bullets/numbers because "
        u"these are style-controlled. In Tessarin, direct list formatting cannot be used to override the list "
        u"formatting characteristics of a style.\r\rIf you want to change the list formatting characteristics of "
        u"the selected paragraphs, please open the \"Format | Style...\" dialog, select the associated \"" +
        name +
        u"\" style, click \"Modify > List\", and adjust the list formatting characteristics of this style to your "
        u"liking.\r\rWould you like to adjust the list formatting characteristics of the \"" +
        name + u"\" style right now?";
    if (FHooks.Confirm(question) && FHooks.EditStyleListFormat) FHooks.EditStyleListFormat(doc, style);
    return;
  }
  // Removing and the dialog come before the null test below because they also work without a
  // current list, for instance on a mixed selection.
  if (id == 9535 || id == 9536) {
    doc.PerformOperation(otRemoveListFormatting, {});
    return;
  }
  if (id == 9560 || id == 9561) {
    ListDialog(doc);
    return;
  }
  if (!list) return;
  if (id == 9530 || id == 9531) {
    ChooseBullet(doc, *list, id == 9531);
    return;
  }
  // 9371 and 9373 increase the indent, 9370 and 9372 decrease it.
  uint8_t bigger = id == 9371 || id == 9373 ? 1 : 0;
  doc.PerformOperation(otChangeListIndent, {&bigger});
}

// The picture goes to the clipboard the way a copied picture does: alone in a scratch document
// that is copied whole.
void TParagraphCommands::CopyPictureBullet(TDoc& doc) {
  const TParFormat& format = doc.CurParFormat();
  TAutoList* list = format[ParValue::AutoList] == UndefValue ? nullptr : doc.ListOfRef(format[ParValue::AutoList]);
  const int32_t level = format[ParValue::ListLevel] == UndefValue ? 0 : format[ParValue::ListLevel];
  if (!list || !list->IsBulletLevel(level) || !list->Level(level).PictureBullet) return;
  auto scratch = std::make_unique<TDoc>(true);
  scratch->CompleteSetup();
  scratch->SetFormat(TDocFormat::Rtf);
  TMemory content;
  // The picture is cloned into the scratch document's registry, so the tag refers to an object of
  // the document it stands in.
  AppendTag(content, TagKinds::Picture, scratch->ObjectRegistry().CloneObject(*list->Level(level).PictureBullet).TagRef());
  InsertFragment(*scratch, content, TDocPos{0, 0, 0, 0}, 0, Story::Main, 0);
  SetSelection(*scratch, 0, 0, 0, 1, 0);
  // The scratch document is destroyed when this method returns, so the hook must take what it
  // needs during the call.
  FHooks.CopyDocument(*scratch);
}

void TParagraphCommands::ListDialog(TDoc& doc) {
  if (FHooks.CanFormatListDirectly && !FHooks.CanFormatListDirectly(doc)) return;
  const TParFormat& format = doc.CurParFormat();
  const int32_t ref = format[ParValue::AutoList];
  TAutoList* current = ref == UndefValue ? nullptr : doc.ListOfRef(ref);
  const int32_t level = format[ParValue::ListLevel] == UndefValue ? 0 : format[ParValue::ListLevel];
  // The dialog shows the indents the paragraphs have where a level's paragraphs agree on them.
  TAutoList shown;
  // The dialog works on a copy, so cancelling leaves the document's list as it was.
  if (current) {
    shown.Assign(*current);
    std::vector<int32_t> pars = SelectedParagraphs(doc);
    // With only a caret there is no selection to sample, so all paragraphs of the list are asked
    // for their indents.
    if (!HasSelection(doc)) pars = GetListParagraphs(doc, *current, ListSpan::All);
    for (int32_t l = 0; l < current->LevelsInUse(); ++l) {
      int32_t first = UndefValue;
      int32_t left = UndefValue;
      bool same = true;
      bool any = false;
      for (int32_t par : pars) {
        const TParFormat& parFormat = doc.Par(par).Format();
        if (doc.ListOfRef(parFormat[ParValue::AutoList]) != current) continue;
        // In a list using one level the paragraph's level is ignored and every member counts for
        // level 0.
        if (current->LevelsInUse() > 1 && parFormat[ParValue::ListLevel] != l) continue;
        if (!any) {
          first = parFormat[ParValue::FirstIndent];
          left = parFormat[ParValue::LeftIndent];
          any = true;
        } else if (first != parFormat[ParValue::FirstIndent] || left != parFormat[ParValue::LeftIndent]) {
          same = false;
        }
      }
      // Left indents of 720 and 720 are shown as 720; with 720 and 1080 the level keeps the indent
      // stored in the list. Undefined indents are not copied either.
      if (any && same && first != UndefValue && left != UndefValue) {
        shown.Level(l).ParFormat[ParValue::FirstIndent] = first;
        shown.Level(l).ParFormat[ParValue::LeftIndent] = left;
      }
    }
  }
  TListDialogAnswer answer;
  // The dialog is told three cases apart: the current list, a marker for a selection of mixed
  // lists, and null for no list.
  const TAutoList* given = current ? &shown : ref == UndefValue ? MixedListMarker() : nullptr;
  if (!FHooks.ListDialog(doc, given, level, answer)) return;
  if (answer.List) {
    // The comparison is with what the dialog showed, not with the stored list; otherwise indents
    // taken from the paragraphs would look like an edit.
    if (current && SameAutoList(*answer.List, shown, 0)) return;
    // For the whole list the existing object is reformatted and its paragraphs keep their
    // reference. Otherwise the selection is given an adjacent matching list or a new one.
    if (current && answer.WholeList) {
      doc.PerformOperation(otFormatAutoList, {current, answer.List.get()});
      return;
    }
    TAutoList* list = FindAdjacentMatchingList(doc, *answer.List, {});
    if (!list) list = &doc.AddList(std::move(answer.List));
    doc.PerformOperation(otApplyListFormat, {list});
  } else if (answer.NoList) {
    // Nothing is performed if the paragraphs had no list to begin with; a mixed selection still
    // has some to remove.
    if (current || ref == UndefValue) doc.PerformOperation(otRemoveListFormatting, {});
  }
}

void TParagraphCommands::ChooseBullet(TDoc& doc, TAutoList& list, bool picture) {
  if (!FHooks.ChooseBullet) return;
  const int32_t firstPar = GetSelectionStartPar(doc);
  const int32_t parLevel = doc.Par(firstPar).Format()[ParValue::ListLevel];
  // A list using one level always edits level 0; otherwise the first paragraph's level is used,
  // held within 0 to 8.
  const int32_t level = list.LevelsInUse() > 1 && parLevel != UndefValue ? std::clamp(parLevel, 0, 8) : 0;
  auto copy = std::make_unique<TAutoList>();
  copy->Assign(list);
  if (!FHooks.ChooseBullet(doc, copy->Level(level), picture)) return;
  // The list itself is changed only when all of it, or all of the edited level, is selected. For a
  // partial selection the edited copy becomes a new list, so the unselected paragraphs keep their
  // bullet.
  if (IsWholeListSelected(doc, list, list.LevelsInUse() > 1 ? level : UndefValue)) {
    doc.PerformOperation(otFormatAutoList, {&list, copy.get()});
    return;
  }
  TAutoList& added = doc.AddList(std::move(copy));
  doc.PerformOperation(otApplyListFormat, {&added});
}

// Selects the members of the current list within the story of the selection, which may lie apart
// and so need a compound fragment. With levelOnly set, they must also share the current level.
void TParagraphCommands::SelectList(TDoc& doc, bool levelOnly) {
  const TParFormat& format = doc.CurParFormat();
  TAutoList* list = doc.ListOfRef(format[ParValue::AutoList]);
  if (!list) return;
  const int32_t level = format[ParValue::ListLevel];
  const auto member = [&](int32_t par) {
    const TParFormat& parFormat = doc.Par(par).Format();
    return doc.ListOfRef(parFormat[ParValue::AutoList]) == list &&
           (!levelOnly || parFormat[ParValue::ListLevel] == level);
  };
  const int32_t story = doc.StoryOfPar(GetSelectionStartPar(doc));
  std::vector<int32_t> pars;
  for (int32_t par = doc.StoryFirstPar(story); par <= doc.StoryLastPar(story); ++par)
    if (member(par)) pars.push_back(par);
  if (pars.empty()) return;
  TFragmentPtr fragment = NewCompoundFragment();
  fragment->SetCount(int32_t(pars.size()));
  for (size_t i = 0; i < pars.size(); ++i)
    MakeDocRange(pars[i], 0, pars[i], doc.Par(pars[i]).Length(), fragment->GetRange(int32_t(i)));
  NormalizeFragment(doc, *fragment);
  doc.Selection().Assign(*fragment);
  // The selection was replaced directly and not through an operation, so the current format, the
  // display and the command states are brought up to date here, after the new selection is in
  // place.
  UpdateCurrentFormat(doc);
  doc.Repaint();
  if (FHooks.RequestRefresh) FHooks.RequestRefresh();
}

namespace {

std::unique_ptr<TParagraphCommands>& InstalledParagraphs() {
  static std::unique_ptr<TParagraphCommands> installed;
  return installed;
}

}  // namespace

TParagraphCommands& InstallParagraphCommands(TParagraphCommandHooks hooks) {
  // The old executor leaves the router before a new one is made. The returned reference is valid
  // until the next install or uninstall.
  UninstallParagraphCommands();
  if (!hooks.CommandDoc) {
    hooks.CommandDoc = []() -> TDoc* { return CommandManagerExists() ? CommandManager().GetCommandDoc() : nullptr; };
  }
  // The windows are looked up on every call and not captured once, so the hooks still answer when
  // the command manager is absent or has no windows.
  const auto windows = []() -> ICommandWindows* {
    return CommandManagerExists() ? CommandManager().Services().Windows : nullptr;
  };
  if (!hooks.BrushMode) {
    hooks.BrushMode = [windows] { return windows() && windows()->MouseTool() == MouseTool::FormatBrush; };
  }
  if (!hooks.Brush) {
    hooks.Brush = [windows]() -> TBrushFormat* { return windows() ? &windows()->BrushFormat() : nullptr; };
  }
  if (!hooks.DropBrushStyleName) {
    hooks.DropBrushStyleName = [] {
      if (CommandManagerExists()) CommandManager().DropBrushStyleName();
    };
  }
  if (!hooks.ExecuteWithParam) {
    hooks.ExecuteWithParam = [](int32_t command, const std::any& param) {
      if (CommandManagerExists()) CommandManager().ExecuteWithParam(command, param);
    };
  }
  InstalledParagraphs() = std::make_unique<TParagraphCommands>(std::move(hooks));
  CommandBlockRouter().SetExecutor(TCommandBlock::Paragraph, InstalledParagraphs().get());
  return *InstalledParagraphs();
}

void UninstallParagraphCommands() {
  // The block is cleared only if this executor still holds it; one registered later stays in
  // place.
  if (InstalledParagraphs() && CommandBlockRouter().Executor(TCommandBlock::Paragraph) == InstalledParagraphs().get())
    CommandBlockRouter().SetExecutor(TCommandBlock::Paragraph, nullptr);
  InstalledParagraphs().reset();
}

TParagraphCommands* InstalledParagraphCommands() { return InstalledParagraphs().get(); }

void TColumnsCommand::Execute(int32_t id) {
  // Only the Columns command is handled here. Other ids go to the executor that held the block
  // before, or throw if there was none.
  if (id != Id) {
    if (!FOthers) throw TNotAvailable("command " + std::to_string(id));
    FOthers->Execute(id);
    return;
  }
  if (!FDialog) throw TNotAvailable("Columns dialog");
  if (TDoc* doc = FCommandDoc ? FCommandDoc() : nullptr) FDialog(*doc);
}

namespace {

std::unique_ptr<TColumnsCommand>& InstalledColumns() {
  static std::unique_ptr<TColumnsCommand> installed;
  return installed;
}

}  // namespace

TColumnsCommand& InstallColumnsCommand(std::function<void(TDoc&)> dialog) {
  // Must come before the block's executor is read. Otherwise an earlier Columns command would be
  // remembered as the next in line and then destroyed. The remembered pointer is not owned and has
  // to outlive this command.
  UninstallColumnsCommand();
  ICommandBlockExecutor* before = CommandBlockRouter().Executor(TCommandBlock::Objects);
  InstalledColumns() = std::make_unique<TColumnsCommand>(
      []() -> TDoc* { return CommandManagerExists() ? CommandManager().GetCommandDoc() : nullptr; }, std::move(dialog),
      before);
  CommandBlockRouter().SetExecutor(TCommandBlock::Objects, InstalledColumns().get());
  return *InstalledColumns();
}

void UninstallColumnsCommand() {
  // The executor that stood there before takes the block back.
  if (InstalledColumns() && CommandBlockRouter().Executor(TCommandBlock::Objects) == InstalledColumns().get())
    CommandBlockRouter().SetExecutor(TCommandBlock::Objects, InstalledColumns()->Others());
  InstalledColumns().reset();
}

}  // namespace tessarin
