/*
 * Runs the commands that arrive with a value in a std::any: zoom, style, font, tabs, outline
 * level, pictures, cell shading and a few more. ExecuteWithParam routes by block and id, unpacks
 * the value through ParamAs, IntParam or TextParam and calls the method that does the work.
 * Document changes end in an operation on the document, while style and font commands in Format
 * Brush mode load the brush instead and leave the text alone. Runs tells the enabling side which
 * ids have a branch here, so it and ExecuteWithParam have to be changed together.
 */
#include "ui/commands/ParameterCommands.h"

#include <algorithm>
#include <memory>

#include "document/editing/DirectFormatting.h"
#include "document/editing/EditPrimitives.h"
#include "document/editing/ListOperations.h"
#include "document/editing/NavigationMarks.h"
#include "document/editing/Paste.h"
#include "document/io/FormatDetection.h"
#include "document/editing/Styles.h"
#include "document/editing/TableEditing.h"
#include "document/editing/TableQueries.h"
#include "document/editing/TextConversions.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/PageOpSteps.h"
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperation.h"
#include "document/model/TOperationType.h"
#include "document/model/TStyleSubOperations.h"
#include "document/model/TTableRow.h"
#include "foundation/UndefValue.h"
#include "foundation/Errors.h"
#include "foundation/TFontManager.h"
#include "foundation/TOptions.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "foundation/TStyleManager.h"
#include "foundation/Utf8.h"
#include "foundation/StyleNames.h"
#include "ui/commands/CommandEnabling.h"
#include "ui/commands/TCommandManager.h"

namespace tessarin {

namespace {

// Bit in Options().Internal.Flags; SetZoom reads it to decide whether a side-by-side partner takes
// over the new zoom.
constexpr uint32_t SynchronizedScrolling = 0x1000;

// A font name typed into the font box that is not installed is ignored without a word.
class TSilentFontMessages final : public IFontNameMessages {
public:
  void ShowInformation(const std::string&) override {}
  // Answering no means a question raised during the font name check never reaches the user.
  bool ConfirmOptional(int32_t, const std::string&) override { return false; }
};

// The pointer form of any_cast yields nullptr on a type mismatch instead of throwing. The match is
// exact: an int32_t is not found when asked for as uint8_t, so callers must store precisely the
// type read here.
template <class T>
const T* ParamAs(const std::any& param) {
  return std::any_cast<T>(&param);
}

// Takes a bare int32_t or the Value of a TVarCommand_Param. Anything else, an empty any included,
// gives the fallback, so each caller picks one that its method treats as no value.
int32_t IntParam(const std::any& param, int32_t fallback) {
  if (const auto* value = ParamAs<int32_t>(param)) return *value;
  if (const auto* var = ParamAs<TVarCommand_Param>(param)) return var->Value;
  return fallback;
}

// Text in neither form becomes an empty string. A string literal put straight into the any is
// stored as const char*, not std::string, and so also reads as empty.
std::string TextParam(const std::any& param) {
  if (const auto* var = ParamAs<TVarCommand_Param>(param)) return var->Text;
  if (const auto* text = ParamAs<std::string>(param)) return *text;
  return {};
}

}  // namespace

// ApplyStyle cuts this text at the %s and puts the name between the halves; it is not a printf
// format. The marker must stay in the text, exactly once.
const char* const AbsentStyleText =
    "Style with name \"%s\" is absent from the document style list.\rAdd as new style to the document style list "
    "using the formatting of the selected text?";
const char* const BlankStyleNameText = "Style name cannot be blank.";

TParameterCommands::TParameterCommands(TCommandManager& manager, IEnablingState& state, ICommandHandlers* plain)
    : FManager(manager), FState(state), FPlain(plain) {}

void TParameterCommands::Execute(TCommandBlock block, int32_t id) {
  if (!FPlain) throw TNotAvailable("Command handlers");
  FPlain->Execute(block, id);
}

// The parameter blocks are answered from fixed ids, one of which also depends on the state having
// a Go To window. Other blocks are passed to the plain handlers, and without those the answer is
// false.
bool TParameterCommands::Runs(TCommandBlock block, int32_t id) {
  switch (block) {
    case TCommandBlock::ParamFile: return id == 202500 || id == 200600;
    case TCommandBlock::ParamView: return id == Cmd::Zoom || id == 206200;
    case TCommandBlock::ParamEdit: return id == 204500 || id == 204000 || (id == 203600 && FState.HasGoTo());
    case TCommandBlock::ParamParagraph: return id == Cmd::Style || id == 209100 || id == OutlineLevelCommand;
    case TCommandBlock::ParamFont:
      return id == Cmd::Font || id == Cmd::FontSize || id == 212300 || id == 212400 || id == 212500;
    case TCommandBlock::ParamObjects: return id == 215100;
    default: return FPlain && FPlain->Runs(block, id);
  }
}

// Points at the windows' own brush record, so writing through it changes the brush directly. It is
// nullptr when there are no windows, and callers then take the path that formats the document.
TBrushFormat* TParameterCommands::Brush() {
  ICommandWindows* windows = FManager.Services().Windows;
  return windows ? &windows->BrushFormat() : nullptr;
}

bool TParameterCommands::BrushMode() {
  ICommandWindows* windows = FManager.Services().Windows;
  return windows && windows->MouseTool() == MouseTool::FormatBrush;
}

// File commands run even without a document, and view commands need one but return early. The
// remaining blocks first add editing time and end fragment marking, which following a link or
// zooming must not do.
void TParameterCommands::ExecuteWithParam(TCommandBlock block, int32_t id, const std::any& param) {
  TDoc* doc = FManager.GetCommandDoc();
  switch (block) {
    case TCommandBlock::ParamFile:
      if (id == 202500) {
        FState.FollowHyperlink(TextParam(param));
      } else if (id == 200600) {
        if (const auto* options = ParamAs<TAddToFavorites_Options>(param)) AddToFavorites(*options);
      }
      return;
    case TCommandBlock::ParamView:
      if (!doc) return;
      if (id == Cmd::Zoom) {
        if (const auto* zoom = ParamAs<TZoomParam>(param)) SetZoom(*doc, zoom->Percent, zoom->Mode);
      } else if (id == 206200) {
        if (const auto* anchor = ParamAs<TZoomAtPoint>(param)) ZoomAtPoint(*doc, *anchor);
      }
      return;
    default: break;
  }
  if (!doc) return;
  FState.AddEditingTime(*doc);
  EndFragmentMarking(*doc);
  switch (block) {
    case TCommandBlock::ParamEdit:
      if (id == 204500) {
        InsertPictures(*doc, TextParam(param));
      } else if (id == 203600) {
        if (const auto* kind = ParamAs<uint8_t>(param)) FState.ShowGoTo(*kind);
      } else if (id == 204000) {
        if (const auto* layouts = ParamAs<TConvertLayoutParam>(param)) {
          // The cast narrows the selection kind to the byte the conversion record holds; the
          // layouts are passed on as source first, then target.
          TKeyboardConversion conversion{uint8_t(layouts->Selection), layouts->Source, layouts->Target};
          uint8_t mode = 0;
          doc->PerformOperation(otConvertText, {&doc->Selection(), nullptr, &mode, &conversion});
        }
      }
      return;
    case TCommandBlock::ParamParagraph:
      if (id == Cmd::Style) ApplyStyle(*doc, TextParam(param));
      else if (id == 209100) SetTabs(*doc, IntParam(param, 0));
      else if (id == OutlineLevelCommand) SetOutlineLevel(*doc, IntParam(param, UndefValue));
      return;
    case TCommandBlock::ParamFont:
      SetFontValue(*doc, id, param);
      return;
    case TCommandBlock::ParamObjects:
      if (id == 215100) ShadeCells(*doc, IntParam(param, UndefValue));
      return;
    default: return;
  }
}

// Returns false, with nothing added, for an empty path or a subfolder that is rooted or contains
// "..". On success the stale flag is set before the refresh is requested, so the refresh can
// already see it.
bool TParameterCommands::AddToFavorites(const TAddToFavorites_Options& options) {
  // The subfolder comes from a dialog's text box: it may name folders inside the favorites
  // folder, never a way out of it.
  const std::filesystem::path subfolder(options.Subfolder);
  // has_root_path also catches a Windows path such as "C:x", which has a drive but no root
  // directory and would pass an is_absolute test.
  if (subfolder.has_root_path()) return false;
  // The parts are checked before normalizing, so "a/../b" is refused even though it would
  // normalize to plain "b".
  for (const std::filesystem::path& part : subfolder)
    if (part == "..") return false;
  if (options.Path.empty()) return false;
  FState.AddFavorite(options.Path, subfolder.lexically_normal());
  FManager.SetFlag(CommandFlag::FavoritesStale, true);
  FState.RequestRefresh();
  return true;
}

// Sets zoom and mode on one document and, in side-by-side view, may call itself once for the
// partner. The percent counts only in Percent mode; in the other modes the zoom in force is passed
// on. A mode above TwoPages changes nothing.
void TParameterCommands::SetZoom(TDoc& doc, int32_t percent, uint8_t mode) {
  TDocView& view = doc.View();
  const uint8_t oldMode = view.ZoomMode();
  if (mode > ZoomModes::TwoPages) return;
  const int32_t zoom = mode == ZoomModes::Percent ? std::clamp(percent, MinZoom, MaxZoom) : view.Zoom();
  // The zoom itself changes in SetZoom, which lays a wrapped draft out again only when it sees
  // the zoom differ from the one in force.
  view.SetZoomState({view.Zoom(), mode});
  view.SetZoom(doc.ViewHost(), zoom);
  if (view.PrintPreview()) doc.ViewHost().SetPreviewZoom(view.ZoomState());
  if (view.ZoomMode() != oldMode) FState.FitModeChanged(doc);

  ICommandWindows* windows = FManager.Services().Windows;
  TDoc* first = nullptr;
  TDoc* second = nullptr;
  // FZoomingPartner is set during the nested call, so that call skips this block. Without it the
  // two documents would keep zooming each other.
  if (windows && windows->SideBySide() && !FZoomingPartner && FState.SideBySidePair(first, second) &&
      (&doc == first || &doc == second)) {
    const bool synchronized = OptionsExist() && (Options().Internal.Flags & SynchronizedScrolling) != 0;
    TDoc* partner = &doc == first ? second : first;
    if (synchronized && partner) {
      // The partner's own zoom must not come back to this document.
      FZoomingPartner = true;
      FManager.PushCommandDoc(partner);
      // A destructor does the cleanup so that the command document is popped and the flag cleared
      // even if the nested SetZoom throws. Otherwise later commands would go to the partner.
      struct TRestore {
        TParameterCommands& Commands;
        TCommandManager& Manager;
        ~TRestore() {
          Manager.PopCommandDoc();
          Commands.FZoomingPartner = false;
        }
      } restore{*this, FManager};
      SetZoom(*partner, view.Zoom(), view.ZoomMode());
    }
    // The stored side-by-side zoom follows the first document; the second one updates it only when
    // the two are synchronized.
    if (OptionsExist() && (&doc == first || synchronized)) {
      Options().Internal.SideBySide_Zoom = view.Zoom();
      Options().Internal.SideBySide_ZoomKind = view.ZoomMode();
    }
  }
  // The nested partner call skips the refresh, so changing both documents to 150 percent refreshes
  // once, from the outer call.
  if (!FZoomingPartner) FState.RefreshNow();
}

// Steps the zoom while passing an anchor point to the view. At 100 with a Step of 10, zooming out
// asks for 90. When the limits leave the percent unchanged it returns before touching the mode, so
// a fit mode survives; otherwise the mode becomes Percent.
void TParameterCommands::ZoomAtPoint(TDoc& doc, const TZoomAtPoint& anchor) {
  TDocView& view = doc.View();
  const int32_t step = anchor.ZoomIn ? anchor.Step : -anchor.Step;
  const int32_t percent = std::clamp(view.Zoom() + step, MinZoom, MaxZoom);
  if (percent == view.Zoom()) return;
  const uint8_t oldMode = view.ZoomMode();
  view.SetZoomState({view.Zoom(), ZoomModes::Percent});
  view.SetZoomEx(doc.ViewHost(), percent, &anchor.Anchor);
  if (oldMode != ZoomModes::Percent) FState.FitModeChanged(doc);
}

// An empty name clears the brush in brush mode; otherwise it brings a message, and only when the
// current paragraph style is a valid index. A known name is applied or loaded into the brush. An
// unknown one is added as a new style after the user agrees.
void TParameterCommands::ApplyStyle(TDoc& doc, const std::string& name) {
  TBrushFormat* brush = BrushMode() ? Brush() : nullptr;
  const int32_t current = doc.CurParFormat()[ParValue::Style];
  const bool styleCurrent = current != UndefValue && current >= 0 && current < doc.Styles().Count();
  if (name.empty()) {
    if (brush) {
      LoadBrushStyle(*brush, {});
    } else if (styleCurrent) {
      FState.ShowInformation(BlankStyleNameText);
    }
    return;
  }
  const TStyleList& styles = doc.Styles();
  // Display names are tried first, so when a typed name matches one style's display name and
  // another's stored name, the display name wins.
  int32_t index = styles.IndexOfDisplayName(name);
  if (index < 0) index = styles.IndexOfName(name);
  if (index < 0) {
    const std::string_view pattern(AbsentStyleText);
    const size_t at = pattern.find("%s");
    // The name is in the program's code page, the question's text UTF-8.
    const std::string question =
        std::string(pattern.substr(0, at)) + WideToUtf8(StyleNameToWide(name)) + std::string(pattern.substr(at + 2));
    if (!FState.ConfirmOptional(AbsentStyleMessage, question)) return;
    // The new style is added and, outside the brush, applied in the same operation.
    AddStyleFromSelection(doc, name, styleCurrent ? current : -1, !brush);
    if (brush) LoadBrushStyle(*brush, name);
    return;
  }
  if (brush) {
    LoadBrushStyle(*brush, name);
    return;
  }
  int32_t style = index;
  doc.PerformOperation(otApplyStyle, {&doc.Selection(), nullptr, nullptr, nullptr, nullptr, &style});
}

// Both direct formats are emptied so the brush carries the style name alone. SetFontValue does the
// reverse and drops the name once direct formatting is loaded.
void TParameterCommands::LoadBrushStyle(TBrushFormat& brush, const std::string& name) {
  brush.ParFormat = UndefParFormat();
  brush.CharFormat = UndefCharFormat();
  brush.StyleName = name;
  FManager.RepaintToolbars();
}

// Works on a full copy of the document's style list and hands that copy to a single operation, so
// the document's own list is not edited here. A base of -1 means no base style; apply decides
// whether the selection also receives the new style.
void TParameterCommands::AddStyleFromSelection(TDoc& doc, const std::string& name, int32_t base, bool apply) {
  auto info = std::make_unique<TFormatStyleListInfo>();
  info->NewStyleList = std::make_unique<TStyleList>(&doc);
  TStyleList& sheet = *info->NewStyleList;
  sheet.Assign(doc.Styles());
  // Taken before the style is added, so it is the index the style will get: with 12 styles, 0 to
  // 11, the new one is 12. Its own paragraph format and NextIndex refer to that number.
  const int32_t index = sheet.Count();
  auto style = sheet.NewStyle();
  style->Name = name;
  style->CharFormat = doc.CurCharFormat();
  style->ParFormat = doc.CurParFormat();
  style->ParFormat[ParValue::Style] = index;
  style->BaseIndex = base;
  // The new style must not drag paragraphs outside the selection along when its list changes
  // later: it gets a list of its own.
  if (TAutoList* list = doc.ListOfRef(style->ParFormat[ParValue::AutoList])) {
    const std::vector<int32_t> selected = SelectedParagraphs(doc);
    const std::vector<int32_t> members = GetListParagraphs(doc, *list, ListSpan::All);
    const bool shared = std::ranges::any_of(members, [&](int32_t par) {
      return std::find(selected.begin(), selected.end(), par) == selected.end();
    });
    // If the list covers paragraphs 3 to 8 and only 3 to 5 are selected, the list is shared and
    // the style gets a copy. If the selection holds all its members, the style keeps the existing
    // list.
    if (shared) {
      auto copy = std::make_unique<TAutoList>();
      copy->Assign(*list);
      style->ParFormat[ParValue::AutoList] = doc.AddList(std::move(copy)).TagRef();
    }
  }
  // A style that follows itself passes that on; so does a style without a base.
  const int32_t baseNext = base >= 0 ? sheet.Style(base).NextIndex : -1;
  // With new index 12 and base 3: if style 3 is followed by itself, the new style is followed by
  // 12; if style 3 is followed by 0, so is the new one.
  style->NextIndex = base < 0 || baseNext == base || baseNext < 0 ? index : baseNext;
  sheet.Add(std::move(style));
  if (StyleManagerExists()) StyleManager().IdentifyBuiltInStyles(sheet);
  info->KeepDirectFormatting = true;
  if (apply) info->StyleIndex = index;
  // release() gives up ownership of the record, so everything in it has to be filled in before
  // this call and info must not be used after it.
  doc.PerformOperation(otFormatDocumentStyles, {&doc.Selection(), nullptr, info.release()});
  if (StyleManagerExists()) StyleManager().IdentifyBuiltInStyles(doc.Styles());
  FState.StyleListChanged();
}

// The dialog starts from the document's default tab width and a table value of -1. If it is
// cancelled, no operation is performed.
void TParameterCommands::SetTabs(TDoc& doc, int32_t position) {
  int32_t defaultTab = doc.DefaultTabWidth();
  int32_t tabTable = -1;
  if (!FState.ExecuteTabsDialog(doc, position, defaultTab, tabTable)) return;
  // The tab-format operation takes both values as one record.
  TTabChange change{defaultTab, tabTable};
  doc.PerformOperation(otFormatTabs, {&change});
}

// Pastes the chosen files one after another. A file whose paste fails is not reported as inserted,
// and the loop goes on with the next.
void TParameterCommands::InsertPictures(TDoc& doc, const std::string& folder) {
  const std::vector<std::filesystem::path> files = FState.ChoosePictures(folder);
  for (const std::filesystem::path& file : files)
    if (PasteString(doc, file, DetectDocFormat)) FState.PictureInserted(file);
}

// Levels outside 0 to 9 are ignored. All ranges of the selection are changed inside one recorded
// operation.
void TParameterCommands::SetOutlineLevel(TDoc& doc, int32_t level) {
  if (level < 0 || level > 9) return;
  RunRecordedOperation(
      doc, okFormatParagraph,
      [&] {
        const TFragmentPtr fragment = GetSelectionFragment(doc);
        for (int32_t r = 0; r < fragment->Count(); ++r) {
          const TDocRange& range = fragment->GetRange(r);
          int32_t last = range.Finish.Par;
          // A selection from paragraph 4 to the very start of paragraph 7 covers 4 to 6. A range
          // within one paragraph keeps it, even at offset 0, so a bare caret still works.
          if (last > range.Start.Par && range.Finish.Offset == 0) --last;
          last = std::min(last, doc.ParCount() - 1);
          // Runs of paragraphs that share style and level change together.
          int32_t runStart = range.Start.Par;
          for (int32_t par = range.Start.Par; par <= last; ++par) {
            const TParFormat& format = doc.Par(par).Format();
            // The test for the last paragraph must come first: it stops the lines below from
            // reading paragraph par + 1 past the end of the document.
            const bool runEnds = par == last ||
                                 doc.Par(par + 1).Format()[ParValue::Style] != format[ParValue::Style] ||
                                 doc.Par(par + 1).Format()[ParValue::OutlineLevel] != format[ParValue::OutlineLevel];
            if (!runEnds) continue;
            // With one style throughout, paragraphs 4 and 5 at level 1 and 6 at level 3, asking
            // for level 3 makes one call for 4 to 5 and skips 6.
            if (format[ParValue::OutlineLevel] != level) SetHeadingLevel(doc, runStart, par, level);
            runStart = par + 1;
          }
        }
      },
      true);
}

// Builds a change record with one value set. In brush mode it starts from the brush's format, so
// values loaded earlier are kept; otherwise it starts unset, so the operation carries just this
// value.
void TParameterCommands::SetFontValue(TDoc& doc, int32_t id, const std::any& param) {
  TBrushFormat* brush = BrushMode() && IsFormatBrushCommand(id) ? Brush() : nullptr;
  TCharFormat change = brush ? brush->CharFormat : UndefCharFormat();
  switch (id) {
    case Cmd::Font: {
      int32_t font = UndefValue;
      TSilentFontMessages silent;
      const std::string name = TextParam(param);
      if (name.empty() || !FontManager().CheckFontName(font, name, silent)) font = UndefValue;
      if (font == UndefValue) return;
      change[CharValue::Font] = font;
      break;
    }
    case Cmd::FontSize: {
      const int32_t size = IntParam(param, UndefValue);
      // The mixed value is how an empty size box takes the size off the Format Brush.
      if (size == UndefValue && brush) {
        change[CharValue::Size] = UndefValue;
        break;
      }
      if (size <= 0 || size == UndefValue) return;
      change[CharValue::Size] = size;
      break;
    }
    case 212300:
    case 212400:
    case 212500: {
      // Both a missing parameter and an explicit -1 become UndefValue. On the brush that takes the
      // value off; outside it the change stays empty and the method ends without an operation.
      const int32_t value = IntParam(param, -1);
      const int32_t slot = id == 212300 ? CharValue::FontColor : id == 212400 ? CharValue::Underline : CharValue::UnderlineColor;
      change[slot] = value == -1 ? UndefValue : value;
      break;
    }
    default: return;
  }
  if (brush) {
    brush->CharFormat = change;
    FState.RequestRefresh();
    FManager.DropBrushStyleName();
    return;
  }
  // This comes after the brush branch because the brush must keep a value even when the text at
  // the caret already has it. For the document, a change with nothing left returns below and
  // performs no operation.
  ClearSameCharValues(change, doc.CurCharFormat());
  change[CharValue::Language] = UndefValue;
  if (IsCharFormatUnset(change)) return;
  uint8_t flags = 0;
  doc.PerformOperation(otFormatFont, {&doc.Selection(), nullptr, &change, &flags});
}

// Edits copies of the row formats and passes them to one operation, leaving the rows themselves
// untouched here. An undefined color or a selection that touches no table row does nothing.
void TParameterCommands::ShadeCells(TDoc& doc, int32_t color) {
  if (color == UndefValue) return;
  TFormatTableRowsRecord record;
  record.Rows = TouchedTableRows(doc);
  if (record.Rows.empty()) return;
  const std::vector<int32_t> cells = GetSelectedCells(doc);
  for (TTableRow* row : record.Rows) {
    TRowFormat format = row->Format;
    for (const int32_t cellPar : cells) {
      // The selected cells may span several rows, so each row picks out its own. The index check
      // below keeps a cell outside the row's valid count from writing past its formats.
      if (GetTableRow(doc, cellPar) != row) continue;
      const int32_t cell = GetCellIndex(doc, cellPar);
      if (cell >= 0 && cell < format.ValidCellCount()) format.Cells[size_t(cell)].Shading = color;
    }
    // Pushed for each row, even one where no cell changed, so that Blocks[i] stays the format for
    // Rows[i].
    record.Blocks.push_back(std::move(format));
  }
  TDocRange table;
  // The table is located from the start of the first selected range, or from the caret when
  // nothing is selected; the record needs the table's first paragraph.
  GetTableRange(doc, HasSelection(doc) ? doc.Selection().GetRange(0).Start.Par : doc.Caret().Par, table);
  record.TablePar = table.Start.Par;
  doc.PerformOperation(otFormatTableRows, {&record});
}

}  // namespace tessarin
