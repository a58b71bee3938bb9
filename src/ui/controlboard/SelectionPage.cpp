#include "ui/controlboard/SelectionPage.h"

#include <QKeyEvent>

#include <algorithm>
#include <map>

#include "document/editing/TFieldIndex.h"
#include "document/layout/TextOfRanges.h"
#include "document/model/TCompoundFragment.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TDocState.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TField.h"
#include "document/model/TOperationType.h"
#include "ui/controlboard/ControlBoardPages.h"

namespace tessarin {

namespace {

constexpr int32_t DeleteCommand = 3220;
constexpr int32_t CopyCommand = 3340;
constexpr int32_t HeaderFooterModeCommand = 7200;

// What a document keeps of the page across refills and document switches.
struct TLockDocState {
  std::vector<TField*> Highlighted;
  int32_t TopRow = 0;
};

std::map<int32_t, TLockDocState>& LockStates() {
  static std::map<int32_t, TLockDocState> states;
  return states;
}

TLockDocState& LockStateOf(const TDoc& doc) { return LockStates()[doc.SerialNumber()]; }

// The fragments' ranges become the selection, built without repainting in between.
void SelectLocked(TDoc& doc, const std::vector<TField*>& fragments) {
  {
    TPushedState quiet(doc.State(), SelectionState::NoRepaint);
    TFragmentPtr ranges = NewCompoundFragment();
    ranges->SetCount(int32_t(fragments.size()));
    for (size_t i = 0; i < fragments.size(); ++i) ranges->GetRange(int32_t(i)) = fragments[i]->Range;
    doc.Selection().Assign(*ranges);
    doc.Selection().Normalize();
  }
  const TDocPos start = doc.Selection().GetRange(0).Start;
  doc.Caret() = start;
  doc.Anchor() = start;
  UpdateCurrentFormat(doc);
}

}  // namespace

std::u16string LockRowText(std::u16string_view text) {
  std::u16string row;
  bool blank = false;
  for (const char16_t ch : text) {
    // Paragraph and line breaks, tabs and the like read as one space in a one-line row.
    const bool space = ch < 32 || ch == u' ' || ch == 0x2028 || ch == 0x2029;
    if (space) {
      if (!row.empty()) blank = true;
      continue;
    }
    if (blank) row.push_back(u' ');
    blank = false;
    row.push_back(ch);
    if (int32_t(row.size()) > LockRowTextLength) {
      row.resize(size_t(LockRowTextLength));
      row += u"...";
      break;
    }
  }
  return row.empty() ? std::u16string(u"(no text)") : row;
}

TLockPanel::TLockPanel(QWidget* parent, TLockPanelHooks hooks) : QListWidget(parent), FHooks(std::move(hooks)) {
  QFont font = this->font();
  font.setFamily(QStringLiteral("Arial"));
  font.setPointSize(9);
  setFont(font);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  connect(this, &QListWidget::itemSelectionChanged, this, [this] {
    if (FFilling) return;
    Remember();
    if (FHooks.RequestRefresh) FHooks.RequestRefresh();
  });
  connect(this, &QListWidget::itemDoubleClicked, this, [this] {
    if (FHooks.ExecuteCommand) FHooks.ExecuteCommand(LockCmd::Reselect);
  });
}

std::vector<TField*> TLockPanel::Highlighted() const {
  std::vector<TField*> fields;
  for (int32_t i = 0; i < int32_t(FFragments.size()) && i < count(); ++i)
    if (item(i)->isSelected()) fields.push_back(FFragments[size_t(i)]);
  return fields;
}

void TLockPanel::Remember() {
  if (!FDoc) return;
  TLockDocState& state = LockStateOf(*FDoc);
  state.Highlighted = Highlighted();
  state.TopRow = std::max(0, indexAt(QPoint(1, 1)).row());
}

void TLockPanel::Refresh(TDoc* doc) {
  if (FDoc && FDoc != doc) Remember();
  FDoc = doc;
  if (!doc) return;
  std::vector<TField*> fragments = doc->FieldIndex().LockFields();
  std::sort(fragments.begin(), fragments.end(), [](const TField* a, const TField* b) {
    return a->Range.Start.Par != b->Range.Start.Par ? a->Range.Start.Par < b->Range.Start.Par
                                                    : a->Range.Start.Offset < b->Range.Start.Offset;
  });
  std::vector<std::u16string> rows;
  for (TField* field : fragments) rows.push_back(LockRowText(GetRangeTextW(*doc, field->Range, 0)));
  TLockDocState& state = LockStateOf(*doc);
  // Fragments that went away are no longer highlighted.
  std::erase_if(state.Highlighted, [&](TField* field) {
    return std::find(fragments.begin(), fragments.end(), field) == fragments.end();
  });
  FFilling = true;
  if (fragments != FFragments || rows != FRowTexts || count() == 0) {
    FFragments = fragments;
    FRowTexts = rows;
    clear();
    for (const std::u16string& text : rows) addItem(QString::fromStdU16String(text));
    if (fragments.empty()) addItem(QStringLiteral("<No locked fragments in document>"));
  }
  setEnabled(!fragments.empty());
  for (int32_t i = 0; i < int32_t(fragments.size()); ++i) {
    const bool on = std::find(state.Highlighted.begin(), state.Highlighted.end(), fragments[size_t(i)]) !=
                    state.Highlighted.end();
    item(i)->setSelected(on);
  }
  if (!fragments.empty()) scrollToItem(item(std::clamp(state.TopRow, 0, int32_t(fragments.size()) - 1)),
                                       QAbstractItemView::PositionAtTop);
  FFilling = false;
}

void TLockPanel::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Delete && FHooks.ExecuteCommand) {
    FHooks.ExecuteCommand(LockCmd::Delete);
    return;
  }
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && FHooks.ExecuteCommand) {
    FHooks.ExecuteCommand(LockCmd::Reselect);
    return;
  }
  QListWidget::keyPressEvent(event);
}

TLockPanel* BoardSelectionPage() {
  TControlBoard* board = ControlBoard();
  return board ? qobject_cast<TLockPanel*>(board->Page(BoardPage::Selection)) : nullptr;
}

std::vector<TField*> HighlightedLockedFragments(TDoc& doc) {
  TLockPanel* panel = BoardSelectionPage();
  TControlBoard* board = ControlBoard();
  if (!panel || !board || board->CurrentPage() != BoardPage::Selection) return {};
  const auto found = LockStates().find(doc.SerialNumber());
  if (found == LockStates().end()) return {};
  // Only fragments the document still has: the page may not have been refreshed since an edit.
  const std::vector<TField*>& locks = doc.FieldIndex().LockFields();
  std::vector<TField*> fragments;
  for (TField* field : found->second.Highlighted)
    if (std::find(locks.begin(), locks.end(), field) != locks.end()) fragments.push_back(field);
  return fragments;
}

void RunLockedFragmentCommand(TDoc& doc, int32_t command, const TLockPanelHooks& hooks) {
  RunLockedFragmentCommandOn(doc, command, HighlightedLockedFragments(doc), hooks);
}

void RunLockedFragmentCommandOn(TDoc& doc, int32_t command, std::vector<TField*> fragments, const TLockPanelHooks& hooks) {
  if (fragments.empty()) return;
  const auto execute = [&](int32_t id) {
    if (hooks.ExecuteCommand) hooks.ExecuteCommand(id);
  };
  switch (command) {
    case LockCmd::Exclude: doc.PerformOperation(otLockUnlockSelection, {&fragments}); break;
    case LockCmd::Delete:
      SelectLocked(doc, fragments);
      execute(DeleteCommand);
      break;
    case LockCmd::Copy: {
      TFragmentPtr saved = NewCompoundFragment();
      saved->Assign(doc.Selection());
      const TDocPos caret = doc.Caret();
      const TDocPos anchor = doc.Anchor();
      SelectLocked(doc, fragments);
      execute(CopyCommand);
      doc.Selection().Assign(*saved);
      doc.Caret() = caret;
      doc.Anchor() = anchor;
      UpdateCurrentFormat(doc);
      if (doc.Window()) doc.Repaint();
      return;  // the keyboard stays where it was
    }
    case LockCmd::Reselect:
      if (doc.EditedHeaderFooter()) execute(HeaderFooterModeCommand);
      SelectLocked(doc, fragments);
      if (doc.Window()) {
        doc.ScrollToCaret(1);
        doc.Repaint();
      }
      break;
    default: return;
  }
  if (hooks.RequestRefresh) hooks.RequestRefresh();
  if (hooks.FocusDocument) hooks.FocusDocument();
}

TBoardPageClass SelectionPageClass(TLockPanelHooks hooks) {
  TBoardPageClass page;
  page.Create = [hooks](QWidget* panel) -> QWidget* { return new TLockPanel(panel, hooks); };
  page.Refresh = [](QWidget& widget, TDoc* doc) {
    if (auto* panel = qobject_cast<TLockPanel*>(&widget)) panel->Refresh(doc);
  };
  return page;
}

}  // namespace tessarin
