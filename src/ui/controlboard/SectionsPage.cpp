#include "ui/controlboard/SectionsPage.h"

#include <QCursor>
#include <QLabel>
#include <QListWidget>
#include <QMenu>

#include <map>

#include "controls/THyperBox.h"
#include "document/layout/Caret.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "document/model/TPar.h"
#include "document/model/TSection.h"
#include "foundation/GuiMetrics.h"
#include "foundation/TOptions.h"
#include "ui/controlboard/ControlBoardPages.h"
#include "ui/controlboard/SectionSummary.h"

namespace tessarin {

namespace {

constexpr int32_t HeaderFooterModeCommand = 7200;
constexpr int32_t ColumnsCommand = 15600;
constexpr int32_t PageNumberingCommand = 15700;
constexpr int32_t NoteOptionsCommand = 5074;

std::map<int32_t, TSectionsDocState>& SectionStates() {
  static std::map<int32_t, TSectionsDocState> states;
  return states;
}

void KnowDocState(TDoc& doc, TSectionsDocState& state) {
  state.KnownSerial = doc.GetLastOperationSerial();
  state.KnownUndoIndex = doc.UndoIndex();
}

TDocRange SectionRange(TDoc& doc, int32_t section) {
  const TSection& s = doc.Section(section);
  return TDocRange{{s.FirstPar(), 0}, {s.LastPar(), std::max(0, doc.Par(s.LastPar()).Length() - 1)}};
}

}  // namespace

TSectionsDocState& SectionsStateOf(const TDoc& doc) { return SectionStates()[doc.SerialNumber()]; }

int32_t HighlightedSectionOf(TDoc& doc) {
  doc.UpdateSections();
  TSectionsDocState& state = SectionsStateOf(doc);
  // A change of the document forgets the section the user picked.
  if (state.KnownSerial >= 0 && (state.KnownSerial != doc.GetLastOperationSerial() || state.KnownUndoIndex != doc.UndoIndex()))
    state.Remembered = -1;
  KnowDocState(doc, state);
  if (state.Remembered >= 0 && state.Remembered < doc.SectionCount()) return state.Remembered;
  std::vector<TSection*> sections;
  if (doc.EditedHeaderFooter()) {
    sections.push_back(&doc.SectionOfPage(doc.EditedHeaderFooterPage()));
  } else if (HasSelection(doc)) {
    for (int32_t i = 0; i < doc.Selection().Count(); ++i)
      for (TSection* s : doc.ListSectionsInRange(doc.Selection().GetRange(i)))
        if (std::find(sections.begin(), sections.end(), s) == sections.end()) sections.push_back(s);
  } else {
    const int32_t par = std::clamp(doc.Caret().Par, 0, doc.ParCount() - 1);
    if (doc.StoryOfPar(par) == 0) sections.push_back(&doc.SectionOfPar(par));
  }
  return sections.size() == 1 ? sections.front()->Index() : -1;
}

TSectionPanel::TSectionPanel(QWidget* parent, TSectionsHooks hooks) : QWidget(parent), FHooks(std::move(hooks)) {
  FCaption = new QLabel(QStringLiteral("Sections:"), this);
  FList = new QListWidget(this);
  FProperties = new QLabel(QStringLiteral("Section properties:"), this);
  FBox = new THyperBox(this);
  for (QLabel* label : {FCaption, FProperties}) {
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
  }
  for (QWidget* child : {static_cast<QWidget*>(FCaption), static_cast<QWidget*>(FList),
                         static_cast<QWidget*>(FProperties), static_cast<QWidget*>(FBox)}) {
    QFont font = child->font();
    font.setFamily(QStringLiteral("Arial"));
    child->setFont(font);
  }
  connect(FList, &QListWidget::currentRowChanged, this, [this](int row) {
    if (FFilling || !FDoc || row < 0) return;
    SectionsStateOf(*FDoc).Remembered = row;
    if (FHooks.RequestRefresh) FHooks.RequestRefresh();
  });
  connect(FList, &QListWidget::itemDoubleClicked, this, [this] {
    if (FDoc) GoToSection(*FDoc, true);
  });
  FBox->OnLinkClick = [this](const THyperBoxHLink& link, QPoint, bool) { RunLinkAction(link.Id); };
  FBox->OnLinkHint = [this](int32_t id, int32_t) { return LinkHint(id); };
  FBox->OnCursor = [](int32_t id) {
    const bool box = (id >= 0 && id <= 5) || (id >= 11 && id <= 14) || id == 40 || id == 41;
    return box ? Qt::ArrowCursor : Qt::PointingHandCursor;
  };
}

int32_t TSectionPanel::Highlighted() const { return FList->isEnabled() ? FList->currentRow() : -1; }

void TSectionPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Layout();
}

void TSectionPanel::Layout() {
  if (width() == 0) return;
  const int32_t control = GetStdControlHeight();
  FCaption->move(2, 0);
  FList->setGeometry(2, control, width() - 4, std::min(100, height() * 40 / 100));
  FProperties->move(2, FList->geometry().bottom() + 5);
  const int32_t top = FProperties->geometry().bottom() + 2;
  const int32_t lineHeight = std::max(1, FBox->LineHeight());
  const int32_t lines = std::max(1, (height() - top - 8) / lineHeight);
  FBox->setGeometry(2, top, width() - 4, lines * lineHeight + 8);
  FBox->Layout().VisibleRows = lines;
  if (FDoc) FBox->FormatText(0, &SectionsStateOf(*FDoc).TopLine);
}

void TSectionPanel::Refresh(TDoc* doc) {
  if (doc && doc->Highlighting().Step() >= 2) return;
  FDoc = doc;
  if (!doc) return;
  const int32_t highlighted = HighlightedSectionOf(*doc);
  TSectionsDocState& state = SectionsStateOf(*doc);
  FFilling = true;
  if (FList->count() != doc->SectionCount()) {
    FList->clear();
    for (int32_t s = 0; s < doc->SectionCount(); ++s) FList->addItem(QStringLiteral("Section %1").arg(s + 1));
  }
  if (FList->currentRow() != highlighted) FList->setCurrentRow(highlighted);
  if (highlighted < 0) FList->clearSelection();
  else FList->scrollToItem(FList->item(highlighted));
  FFilling = false;
  const uint8_t folds = OptionsExist() ? Options().Internal.SectMan_PropCategories : 255;
  std::string text = BuildSectionSummary(*doc, highlighted, folds);
  if (FBox->width() > 0 && FBox->Layout().Data != text) {
    FBox->SetData(std::move(text));
    FBox->FormatText(0, &state.TopLine);
    FBox->update();
  }
}

QString TSectionPanel::LinkHint(int32_t id) const {
  using namespace SectionLink;
  switch (id) {
    case BreakBefore:
    case BreakAfter: return QStringLiteral("Click to change break type");
    case Columns: return QStringLiteral("Click to change column settings of highlighted section");
    case Paper: return QStringLiteral("Click to change paper format of highlighted section");
    case Margins: return QStringLiteral("Click to change page margins of highlighted section");
    case PageNumbering: return QStringLiteral("Click to change page numbering options of highlighted section");
    case FootnoteOptions:
    case EndnoteOptions: return QStringLiteral("Click to change the footnote/endnote options");
    default: break;
  }
  if (id >= HeaderFooterFirst && id <= HeaderFooterLast) {
    const QString word = IsHeaderSlot(HeaderFooterLinkSlot(id)) ? QStringLiteral("header") : QStringLiteral("footer");
    static const char* const hints[] = {"Click to create %1 for highlighted section", "Click to view %1",
                                        "Click to create own %1 for highlighted section", "Click to delete %1"};
    return QString::fromLatin1(hints[HeaderFooterLinkAction(id)]).arg(word);
  }
  if (id >= SectionBase) return QStringLiteral("Click to highlight Section %1").arg(id - 43);
  return {};
}

void TSectionPanel::GoToSection(TDoc& doc, bool toStart) {
  const int32_t section = HighlightedSectionOf(doc);
  if (section < 0) return;
  if (doc.EditedHeaderFooter() && FHooks.ExecuteCommand) FHooks.ExecuteCommand(HeaderFooterModeCommand);
  const TSection& s = doc.Section(section);
  const int32_t caret = doc.Caret().Par;
  if (toStart || caret < s.FirstPar() || caret > s.LastPar()) doc.SetCaretAt(s.FirstPar(), 0, CaretFlag::CollapseSelection, -1);
  if (doc.Window()) doc.ScrollToCaret(1);
  if (FHooks.FocusDocument) FHooks.FocusDocument();
}

void TSectionPanel::SelectSection(TDoc& doc) {
  const int32_t section = HighlightedSectionOf(doc);
  if (section < 0) return;
  const TDocRange range = SectionRange(doc, section);
  SetSelection(doc, range.Start.Par, range.Start.Offset, 0, range.Finish.Offset + 1, range.Finish.Par);
  if (doc.Window()) doc.ScrollToCaret(1);
}

void TSectionPanel::ApplyPageParams(TDoc& doc, int32_t section, const TPageParams& params) {
  TPageParams copy = params;
  TDocRange range = SectionRange(doc, section);
  doc.PerformOperation(otChangePageSettings, {&copy, &range});
}

void TSectionPanel::RunLinkAction(int32_t id) {
  using namespace SectionLink;
  if (!FDoc || !OptionsExist()) return;
  TDoc& doc = *FDoc;
  const int32_t section = Highlighted();
  TSectionsDocState& state = SectionsStateOf(doc);
  const auto refresh = [this] {
    if (FHooks.RequestRefresh) FHooks.RequestRefresh();
  };
  if (id >= 0 && id <= 5) {
    Options().Internal.SectMan_PropCategories ^= uint8_t(1u << id);
    return refresh();
  }
  if (id >= SectionBase) {
    if (id - SectionBase < doc.SectionCount()) state.Remembered = id - SectionBase;
    return refresh();
  }
  if (section < 0 || section >= doc.SectionCount()) return;
  const TSection& s = doc.Section(section);
  const auto keepSection = [&] {
    KnowDocState(doc, state);
    state.Remembered = section;
  };
  switch (id) {
    case BreakBefore:
    case BreakAfter: {
      if (doc.EditedHeaderFooter() && FHooks.ExecuteCommand) FHooks.ExecuteCommand(HeaderFooterModeCommand);
      const int32_t par = id == BreakBefore ? s.FirstPar() - 1 : s.LastPar();
      if (par < 0) return;
      doc.SetCaretAt(par, std::max(0, doc.Par(par).Length() - 1), CaretFlag::CollapseSelection, -1);
      if (doc.Window()) doc.ScrollToCaret(1);
      keepSection();
      if (QMenu* menu = FHooks.PopupMenu ? FHooks.PopupMenu("SECTBREAK") : nullptr) menu->exec(QCursor::pos());
      break;
    }
    case Columns:
    case PageNumbering:
      GoToSection(doc, false);
      if (FHooks.ExecuteCommand) FHooks.ExecuteCommand(id == Columns ? ColumnsCommand : PageNumberingCommand);
      break;
    case FootnoteOptions:
    case EndnoteOptions:
      GoToSection(doc, false);
      if (FHooks.ExecuteCommand) FHooks.ExecuteCommand(NoteOptionsCommand);
      break;
    case Paper:
    case Margins: {
      if (!FHooks.PageSettingsDialog) return;
      GoToSection(doc, false);
      TPageParams params = s.PageParams;
      if (FHooks.PageSettingsDialog(doc, params)) ApplyPageParams(doc, section, params);
      keepSection();
      break;
    }
    case MirrorMargins:
    case SuppressEndnotes:
    case DifferentFirstPage:
    case DifferentOddEven: {
      TPageParams params = s.PageParams;
      uint8_t& flag = id == MirrorMargins      ? params.MirrorMargins
                      : id == SuppressEndnotes ? params.SuppressEndnotes
                      : id == DifferentFirstPage ? params.DifferentFirstPage
                                                 : params.DifferentOddEven;
      flag = flag ? 0 : 1;
      ApplyPageParams(doc, section, params);
      keepSection();
      break;
    }
    case FootnoteSeparator:
    case EndnoteSeparator: {
      uint8_t kind = uint8_t(doc.NoteSeparators() ^ (id == FootnoteSeparator ? 1 : 2));
      doc.PerformOperation(otSetNoteSeparator, {&kind});
      keepSection();
      break;
    }
    default:
      if (id >= HeaderFooterFirst && id <= HeaderFooterLast && HeaderFooterLinkAction(id) == 1) {
        // Viewing goes to the section and into the header and footer editing there.
        GoToSection(doc, true);
        if (FHooks.ExecuteCommand && !doc.EditedHeaderFooter()) FHooks.ExecuteCommand(HeaderFooterModeCommand);
      }
      break;
  }
  refresh();
}

TSectionPanel* BoardSectionsPage() {
  TControlBoard* board = ControlBoard();
  return board ? qobject_cast<TSectionPanel*>(board->Page(BoardPage::Sections)) : nullptr;
}

TBoardPageClass SectionsPageClass(TSectionsHooks hooks) {
  TBoardPageClass page;
  page.Create = [hooks](QWidget* panel) -> QWidget* { return new TSectionPanel(panel, hooks); };
  page.Refresh = [](QWidget& widget, TDoc* doc) {
    if (auto* panel = qobject_cast<TSectionPanel*>(&widget)) panel->Refresh(doc);
  };
  page.WheelTarget = [](QWidget& widget) -> QWidget* {
    auto* panel = qobject_cast<TSectionPanel*>(&widget);
    return panel ? &panel->Box() : nullptr;
  };
  return page;
}

}  // namespace tessarin
