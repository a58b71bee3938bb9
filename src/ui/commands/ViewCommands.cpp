#include "ui/commands/ViewCommands.h"

#include <algorithm>
#include <memory>

#include "controls/THyperBox.h"
#include "controls/UiServices.h"
#include "document/editing/Sections.h"
#include "document/io/IMessageBoxes.h"
#include "document/layout/BoxPaint.h"
#include "document/layout/Pagination.h"
#include "document/layout/ViewMetrics.h"
#include "document/model/ILayoutUpdate.h"
#include "document/model/TDoc.h"
#include "document/model/TDocState.h"
#include "document/model/THighlighting.h"
#include "document/model/TSection.h"
#include "document/model/TDocView.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"
#include "foundation/UndefValue.h"
#include "ui/commands/ParameterCommands.h"
#include "ui/commands/TCommandManager.h"

namespace tessarin {

namespace {

constexpr uint16_t SpotlightCentre = 0x40;
constexpr uint16_t SpotlightFirstUse = 0x80;
constexpr int32_t ZoomDialogCommand = 6200;

std::unique_ptr<TViewCommands>& InstalledView() {
  static std::unique_ptr<TViewCommands> commands;
  return commands;
}

// The fit each zoom command asks for; the percent counts only for a free zoom.
TZoomParam ZoomOfCommand(int32_t id) {
  switch (id) {
    case 6170: return {100, ZoomModes::PageWidth};
    case 6171: return {100, ZoomModes::TextWidth};
    case 6172: return {100, ZoomModes::WholePage};
    case 6173: return {100, ZoomModes::TwoPages};
    default: return {100, ZoomModes::Percent};
  }
}

}  // namespace

TViewCommands::TViewCommands(TViewCommandHooks hooks) : FHooks(std::move(hooks)) {}

bool TViewCommands::Handles(int32_t id) {
  switch (id) {
    case 6000:
    case 6020:
    case 6060:
    case 6065:
    case 6080:
    case 6081:
    case 6100:
    case 6131:
    case 6132:
    case 6133:
    case 6140:
    case 6160:
    case 6195:
    case 6196:
    case 6400:
    case 7000:
    case 7200:
    case 7300:
    case 7340:
    case 7350:
    case 7400:
    case 7401:
    case 7410:
    case 8050:
    case 8100:
    case 8101:
    case 8102:
    case 8110:
    case 8120:
    case 8121:
    case 8122:
    case HyperBoxExpandAll:
    case HyperBoxCollapseAll: return true;
    default: return (id >= 6170 && id <= 6174) || (id >= 6070 && id <= 6072) || (id >= 6075 && id <= 6079) ||
                    (id >= 6120 && id <= 6124);
  }
}

bool TViewCommands::Runs(int32_t id) {
  if (!Handles(id)) return FHooks.Others != nullptr && FHooks.Others->Runs(id);
  if (id == 6400) return static_cast<bool>(FHooks.ToggleVizariVeva);
  if (id == HyperBoxExpandAll || id == HyperBoxCollapseAll) return true;
  if (id >= 8120 && id <= 8122) return OptionsExist() && static_cast<bool>(FHooks.EditSpotlightSettings);
  if (!OptionsExist() || !FHooks.CommandDoc) return false;
  if ((id >= 6170 && id <= 6174) || id == 6195 || id == 6196) return static_cast<bool>(FHooks.ExecuteWithParam);
  if (id == 8050) return HighlightServices() != nullptr;
  if (id == 6160) return static_cast<bool>(FHooks.OpenToolbarBox);
  if (id == 7000) return static_cast<bool>(FHooks.ToggleFullScreen);
  if (id >= 6075 && id <= 6079) return static_cast<bool>(FHooks.ApplyToolbarChanges);
  if (id == 7350 || id == 7400 || id == 7401) return LayoutUpdate() != nullptr;
  return true;
}

void TViewCommands::Execute(int32_t id) {
  if (!Handles(id)) {
    if (FHooks.Others) FHooks.Others->Execute(id);
    if (FHooks.RefreshUI) FHooks.RefreshUI();
    return;
  }
  if (id == HyperBoxExpandAll || id == HyperBoxCollapseAll) {
    // The menu is the box's own: its owner decides what folds, with or without a document.
    if (THyperBox* box = THyperBox::MenuOpenBox(); box && box->OnPopupCommand) box->OnPopupCommand(id);
    return;
  }
  if (id == 6400) {
    // The bank's window does not need a document of the user's.
    FHooks.ToggleVizariVeva();
    if (FHooks.RefreshUI) FHooks.RefreshUI();
    return;
  }
  if (id == 7000) {
    // Full screen needs no document: the program's full-screen switch runs it before any opens.
    FHooks.ToggleFullScreen();
    RebuildDocBar(false);
    if (FHooks.RefreshUI) FHooks.RefreshUI();
    return;
  }
  if (id == 8121) {
    // The settings need no document; those that show the spotlight take the new ones at once.
    if (EditSpotlight() && FHooks.OpenDocuments) {
      for (TDoc* open : FHooks.OpenDocuments()) {
        if (!open->View().IsSpotlightShown()) continue;
        open->ArrangePages();
        open->View().InvalidateSpotlight(open->ViewHost());
        if (FHooks.Repaint) FHooks.Repaint(*open);
        else open->Repaint();
      }
    }
    if (FHooks.RefreshUI) FHooks.RefreshUI();
    return;
  }
  if (!OptionsExist()) return;
  TViewOptions& view = Options().View;
  // The bars around the documents stay while no document is open, and switch then as well.
  if (ExecuteBarCommand(id, view)) {
    if (FHooks.RefreshUI) FHooks.RefreshUI();
    return;
  }
  TDoc* doc = FHooks.CommandDoc ? FHooks.CommandDoc() : nullptr;
  if (!doc) return;
  switch (id) {
    case 6000:
      ToggleFlag(ViewOptionFlag::SpecialSymbols);
      LayoutRefresh(*doc);
      break;
    case 6020:
      ToggleFlag(ViewOptionFlag::PageMarginBorders);
      LayoutRefresh(*doc);
      break;
    case 6060:
    case 6065:
    case 6080:
    case 6081:
      if (id == 6060) view.Ruler = !view.Ruler;
      else if (id == 6065) view.VerRuler = !view.VerRuler;
      else view.ScrollBars = uint8_t(view.ScrollBars ^ (id == 6080 ? 1 : 2));
      StoreViewFlags(*doc);
      if (FHooks.RelayoutAllDocs) FHooks.RelayoutAllDocs();
      break;
    case 6140:
      view.StatusBar = !view.StatusBar;
      StoreViewFlags(*doc);
      RebuildDocBar(false);
      break;
    case 6160:
      // Without a shown zoom box the Zoom dialog asks instead.
      if (!FHooks.OpenToolbarBox(Cmd::Zoom) && FHooks.ExecuteCommand) FHooks.ExecuteCommand(ZoomDialogCommand);
      break;
    case 6195:
    case 6196: ZoomStep(*doc, id == 6196); break;
    case 7200:
    case 7410:
      // The document shows the white space itself before it opens the headers and footers.
      doc->ToggleHeaderFooterMode(nullptr, UndefValue, nullptr);
      break;
    case 7340: {
      if (!doc->EditedHeaderFooter()) break;
      // Unlinking drops the section's own text, so it is asked first; linking back copies.
      if (!EditedAreaIsOwn(*doc)) {
        doc->PerformOperation(otSameAsPrevious, {});
        break;
      }
      constexpr uint8_t SameAsPreviousQuestion = 20;
      const int32_t answer = RequireMessageBoxes().ShowOptionalMessage(
          MessageTextToWide("Do you want to remove this header/footer and use that of the previous section instead?"),
          MessageKind::Confirmation, SameAsPreviousQuestion);
      if (answer == ModalResult::Yes) doc->PerformOperation(otSameAsPrevious, {});
      break;
    }
    case 7300:
      // Box painting leaves the body out while this state is set and a header or footer is edited.
      doc->SetState(BoxPaintState::OnlyHeadersFooters, !doc->HasState(BoxPaintState::OnlyHeadersFooters));
      if (FHooks.Repaint) FHooks.Repaint(*doc);
      else doc->Repaint();
      break;
    case 7350: SwitchHeaderFooter(*doc); break;
    case 7400:
    case 7401: ShowNeighbourHeaderFooter(*doc, id == 7401); break;
    case 8050:
      if (IHighlightServices* services = HighlightServices()) services->ShowMoreSelections(*doc);
      break;
    case 8100:
    case 8101:
    case 8102:
      // The draft margins are measured again for the window the draft now fills.
      if (id != 8101) doc->View().SetDraftTextArea(0, 0);
      doc->View().SetViewMode(doc->ViewHost(), id == 8100 ? ViewModes::Draft
                                               : id == 8101 ? ViewModes::PrintLayout
                                                            : ViewModes::DraftWrapped);
      break;
    case 8120:
    case 8122: ToggleSpotlight(*doc); break;
    case 8110: ToggleWhiteSpace(); break;
    default:
      if (FHooks.ExecuteWithParam) FHooks.ExecuteWithParam(Cmd::Zoom, ZoomOfCommand(id));
      break;
  }
  if (FHooks.RefreshUI) FHooks.RefreshUI();
}

bool TViewCommands::ExecuteBarCommand(int32_t id, TViewOptions& view) {
  switch (id) {
    case 6070:
    case 6071:
    case 6072:
      // A band that hides itself is drawn over the documents: it changes how it shows at once.
      if ((view.Toolbars == 2 || id == 6072) && FHooks.InvalidateBand) FHooks.InvalidateBand();
      view.Toolbars = uint8_t(id - 6070);
      RebuildDocBar(false);
      return true;
    case 6075:
    case 6076:
    case 6077:
      // The bars lay their items out for the band's new shape, and a tab bar embedded in the
      // band follows it.
      view.ToolbarAlign = uint8_t(id - 6075);
      FHooks.ApplyToolbarChanges();
      RebuildDocBar(false);
      return true;
    case 6078:
    case 6079:
      view.ToolbarStyle = uint8_t(id - 6078);
      FHooks.ApplyToolbarChanges();
      return true;
    case 6100: view.DocBar = !view.DocBar; return true;
    case 6120:
    case 6121:
    case 6122:
    case 6123:
    case 6124:
      view.DocBarAlign = uint8_t(id - 6120);
      RebuildDocBar(false);
      return true;
    case 6131:
    case 6132:
    case 6133:
      ToggleFlag(id == 6131 ? ViewOptionFlag::DocBarExtensions
                 : id == 6132 ? ViewOptionFlag::DocBarSorted
                              : ViewOptionFlag::DocBarVertical);
      RebuildDocBar(id == 6132);
      return true;
    default: return false;
  }
}

bool TViewCommands::EditSpotlight() {
  TViewOptions& view = Options().View;
  uint16_t flags = view.Spotlight;
  int32_t height = view.SpotlightH;
  const bool accepted = FHooks.EditSpotlightSettings(flags, height);
  // The first-use mark goes also on Cancel, so that the explanation does not come again.
  view.Spotlight = uint16_t(accepted ? flags : (view.Spotlight & ~SpotlightFirstUse));
  if (accepted) view.SpotlightH = height;
  return accepted;
}

void TViewCommands::ToggleSpotlight(TDoc& doc) {
  if ((Options().View.Spotlight & SpotlightFirstUse) != 0 && !EditSpotlight()) return;
  TDocView& view = doc.View();
  view.SetSpotlight(!view.Spotlight());
  if ((Options().View.Spotlight & SpotlightCentre) != 0) {
    const TPoint origin = view.ScrollOrigin();
    doc.ArrangePages();
    if (view.Spotlight()) {
      view.InvalidateSpotlight(doc.ViewHost());
    } else {
      const int32_t screen = FHooks.ScreenHeight ? FHooks.ScreenHeight() : 0;
      TPushedState holdRepaints(doc.State(), DocState::HoldRepaints);
      view.ScrollTo(doc.ViewHost(), {origin.X, std::max(0, origin.Y - screen / 2)});
    }
  }
  if (FHooks.Repaint) FHooks.Repaint(doc);
  else doc.Repaint();
}

// The gaps between the pages change height under every open document; each keeps its last
// visible page where the window showed it, instead of sliding by the sum of the gaps above.
void TViewCommands::ToggleWhiteSpace() {
  ToggleFlag(ViewOptionFlag::HideWhiteSpace);
  ILayoutUpdate* layout = LayoutUpdate();
  std::vector<TDoc*> docs = FHooks.OpenDocuments ? FHooks.OpenDocuments() : std::vector<TDoc*>{};
  if (!layout || docs.empty()) {
    if (FHooks.RelayoutAllDocs) FHooks.RelayoutAllDocs();
    return;
  }
  for (auto it = docs.rbegin(); it != docs.rend(); ++it) {
    TDoc& doc = **it;
    {
      TPushedState holdRepaints(doc.State(), DocState::HoldRepaints);
      TPushedState noCaretScroll(doc.State(), DocState::NoCaretScroll);
      const int32_t scroll = doc.View().ScrollOrigin().Y;
      const int32_t page = doc.PageCount() > 0 ? layout->LastVisiblePage(doc) : 0;
      const auto pageTop = [&doc, page] {
        const TPageArrangement* arrangement = doc.PageArrangement();
        return arrangement ? GetPageRect(*arrangement, page).Top : 0;
      };
      const int32_t oldTop = pageTop();
      doc.ReformatAll();
      layout->Paginate(doc, 0, page);
      doc.ArrangePages();
      doc.View().ScrollVertTo(doc.ViewHost(), std::max(0, scroll + pageTop() - oldTop));
    }
    if (FHooks.Repaint) FHooks.Repaint(doc);
    else doc.Repaint();
  }
}

void TViewCommands::ToggleFlag(uint16_t bit) { Options().View.Flags = uint16_t(Options().View.Flags ^ bit); }

void TViewCommands::LayoutRefresh(TDoc& doc) {
  if (FHooks.RelayoutAllDocs && !(FHooks.WindowMaximized && FHooks.WindowMaximized(doc))) FHooks.RelayoutAllDocs();
  else if (FHooks.Repaint) FHooks.Repaint(doc);
  else doc.Repaint();
}

// The rulers, scroll bars and status bar are kept per mode: what is switched in print preview stays there.
void TViewCommands::StoreViewFlags(TDoc& doc) {
  const TViewOptions& view = Options().View;
  TViewFlags& set = doc.View().PrintPreview() ? OptionsHolder().PreviewViewFlags : OptionsHolder().DocViewFlags;
  set.Ruler = view.Ruler;
  set.VerRuler = view.VerRuler;
  set.ScrollBars = view.ScrollBars;
  set.StatusBar = view.StatusBar;
}

void TViewCommands::RebuildDocBar(bool showActiveTab) {
  if (FHooks.RebuildDocBar) FHooks.RebuildDocBar(showActiveTab);
}

// Ten percent steps from the zoom shown, kept within the zoom limits; a fit becomes a free zoom.
void TViewCommands::ZoomStep(TDoc& doc, bool zoomIn) {
  const int32_t zoom = doc.View().Zoom();
  const int32_t next = std::clamp(zoomIn ? (zoom / 10 + 1) * 10 : ((zoom + 9) / 10 - 1) * 10, MinZoom, MaxZoom);
  FHooks.ExecuteWithParam(Cmd::Zoom, TZoomParam{int16_t(next), ZoomModes::Percent});
}

// The other kind of area on the page being edited: the footer for a header, else the header.
void TViewCommands::SwitchHeaderFooter(TDoc& doc) {
  ILayoutUpdate* layout = LayoutUpdate();
  TField* edited = doc.EditedHeaderFooter();
  if (!layout || !edited) return;
  const int32_t page = doc.EditedHeaderFooterPage();
  if (page < 0 || page >= doc.PageCount()) return;
  const bool editingHeader = layout->PageHeaderFooter(doc, page, false) == edited;
  if (TField* other = layout->PageHeaderFooter(doc, page, editingHeader)) doc.EnterHeaderFooter(other, page);
}

// The nearest page before (after) the edited one that shows a different area of the same kind.
// Beyond the pages a section's different first page and odd/even pages add, every page repeats
// an area already seen, so only those first pages of each section count.
void TViewCommands::ShowNeighbourHeaderFooter(TDoc& doc, bool next) {
  ILayoutUpdate* layout = LayoutUpdate();
  TField* edited = doc.EditedHeaderFooter();
  if (!layout || !edited) return;
  const int32_t from = doc.EditedHeaderFooterPage();
  if (from < 0 || from >= doc.PageCount()) return;
  const bool footer = layout->PageHeaderFooter(doc, from, false) != edited;
  if (next && !doc.HasState(DocState::PaginationComplete)) layout->PaginateAll(doc);
  TSection* fromSection = &doc.SectionOfPage(from);
  for (int32_t page = next ? from + 1 : from - 1; page >= 0 && page < doc.PageCount(); page += next ? 1 : -1) {
    TField* area = layout->PageHeaderFooter(doc, page, footer);
    if (!area) continue;
    TSection* section = &doc.SectionOfPage(page);
    if (area == edited && section == fromSection) continue;
    int32_t firstOfSection = page;
    while (firstOfSection > 0 && &doc.SectionOfPage(firstOfSection - 1) == section) --firstOfSection;
    const TPageParams& params = section->PageParams;
    const int32_t counted = 1 + (params.DifferentFirstPage ? 1 : 0) + (params.DifferentOddEven ? 1 : 0);
    if (page - firstOfSection >= counted) continue;
    doc.EnterHeaderFooter(area, page);
    return;
  }
}

TViewCommands& InstallViewCommands(TViewCommandHooks hooks) {
  if (!hooks.CommandDoc) {
    hooks.CommandDoc = []() -> TDoc* { return CommandManagerExists() ? CommandManager().GetCommandDoc() : nullptr; };
  }
  if (!hooks.ExecuteWithParam) {
    hooks.ExecuteWithParam = [](int32_t id, const std::any& param) {
      if (CommandManagerExists()) CommandManager().ExecuteWithParam(id, param);
    };
  }
  if (!hooks.ExecuteCommand) {
    hooks.ExecuteCommand = [](int32_t id) {
      if (CommandManagerExists()) CommandManager().Execute(id);
    };
  }
  if (!hooks.Others) hooks.Others = CommandBlockRouter().Executor(TCommandBlock::View);
  InstalledView() = std::make_unique<TViewCommands>(std::move(hooks));
  CommandBlockRouter().SetExecutor(TCommandBlock::View, InstalledView().get());
  return *InstalledView();
}

void UninstallViewCommands() {
  if (InstalledView() && CommandBlockRouter().Executor(TCommandBlock::View) == InstalledView().get())
    CommandBlockRouter().SetExecutor(TCommandBlock::View, InstalledView()->Hooks().Others);
  InstalledView().reset();
}

TViewCommands* InstalledViewCommands() { return InstalledView().get(); }

}  // namespace tessarin
