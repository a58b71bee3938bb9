#include "ui/docwindow/DocSpellMenu.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>

#include <algorithm>

#include "document/layout/SelectionQueries.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/layout/KeyNavigation.h"
#include "ui/docwindow/TDocForm.h"

namespace tessarin {

bool ShowDocContextMenu(TDocForm& form, QContextMenuEvent& event) {
  if (event.reason() != QContextMenuEvent::Keyboard || !form.IsReady()) return false;
  const TDocFormEnvironment& env = DocFormEnvironment();
  if (env.Customizing && env.Customizing()) return true;
  TDoc& doc = *form.Doc();
  if (HasSelection(doc) && !IsInSelection(doc, doc.Caret())) {
    // The menu is for the selection: the caret goes just inside its end.
    const TCompoundFragment& selection = doc.Selection();
    TDocPos end = selection.GetRange(selection.Count() - 1).Finish;
    doc.PrevCharPos(end);
    TKeyNavigation::MoveCaretTo(doc, end);
  }
  doc.CalcCaretPos();
  const TPoint caret = form.CaretPoint();
  const QPoint point(caret.X + 1, caret.Y + std::max(1, doc.CaretRecord().Height / 2));
  form.SetFlag(DocFormFlag::HitTestAtCaret, true);
  QMouseEvent press(QEvent::MouseButtonPress, point, form.mapToGlobal(point), Qt::RightButton, Qt::RightButton,
                    Qt::NoModifier);
  QApplication::sendEvent(&form, &press);
  form.SetFlag(DocFormFlag::HitTestAtCaret, false);
  return true;
}

}  // namespace tessarin
