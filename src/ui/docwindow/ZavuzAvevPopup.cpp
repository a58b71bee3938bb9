/*
 * Runs the list of word completions shown at the caret. RefreshZavuzAvevList has the word
 * completed after a typed character, and ShowZavuzAvevList measures, places and fills the list
 * from ZavuzAvev().Completions. ZavuzAvevListKey then moves the highlight and
 * AcceptZavuzAvevFromList hands the chosen row to the completion code. List rows and Completions
 * share their indexes, so both must keep the same order. The list window, the document window it
 * serves, the shown flag and the highlighted word are kept once for the whole program.
 */
#include "ui/docwindow/ZavuzAvevPopup.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

#include "document/layout/SelectionQueries.h"
#include "document/model/TDoc.h"
#include "foundation/CodePages.h"
#include "foundation/FormatRecords.h"
#include "foundation/TFontManager.h"
#include "foundation/UndefValue.h"
#include "language/TSpellchecker.h"
#include "language/completion/ZavuzAvevCompletion.h"
#include "platform/ISoundEvents.h"
#include "platform/qt/QtVirtualKeys.h"
#include "ui/docwindow/TDocForm.h"

namespace tessarin {

namespace {

// A QPointer turns null when its widget is destroyed, so a list that went away with its owner is
// simply made anew by the next ShowZavuzAvevList.
QPointer<TZavuzAvevForm> GZavuzAvevForm;
QPointer<TDocForm> GZavuzAvevDocForm;  // the window the list serves
// Besides telling that the list is up, this gates the row-change handler: while it is false, a
// changed row leaves the suggestion alone.
bool GZavuzAvevShown = false;
// Kept as the word rather than a row number, so that the highlight can be found again after the
// candidates were replaced.
std::string GZavuzAvevSuggestion;

// Candidates are byte strings in the code page of the spellchecker's language; without a
// spellchecker they are read as 1252.
QString CandidateText(const std::string& word) {
  const TSpellchecker* checker = ZavuzAvev().Spellchecker;
  const int32_t codePage = checker ? GetLocaleCodePage(checker->Language()) : 1252;
  const std::u16string wide = AnsiToWide(word, codePage);
  return QString::fromUtf16(wide.data(), qsizetype(wide.size()));
}

// The font of the text at the caret, at the document's zoom, never below 8 points.
QFont CaretFont(TDoc& doc) {
  const TCharFormat& format = doc.CaretRecord().Format;
  QFont font = QApplication::font();
  const int32_t index = format[CharValue::Font];
  if (FontManagerExists() && index >= 0 && index != UndefValue && index < FontManager().FontCount())
    font.setFamily(QString::fromStdString(FontManager().Font(index).GetFaceName(FontManager())));
  const int32_t halfPoints = format[CharValue::Size];
  // Sizes are half points, and an unset one counts as 10 points. A size of 24 at 150 % gives 18
  // points, which the next step turns into 24 pixels; at 50 % the 6 points are raised to 8, or 11
  // pixels.
  const double points = std::max(8.0, (halfPoints > 0 && halfPoints != UndefValue ? halfPoints / 2.0 : 10.0) *
                                          std::max(10, doc.View().Zoom()) / 100.0);
  font.setPixelSize(std::max(1, int32_t(points * 96 / 72 + 0.5)));
  font.setBold(format[CharValue::Bold] > 0 && format[CharValue::Bold] != UndefValue);
  font.setItalic(format[CharValue::Italic] > 0 && format[CharValue::Italic] != UndefValue);
  return font;
}

// Stores the word itself instead of relying on the row-change signal, which Qt does not send when
// the row is already current. Home on a fresh list with row 0 highlighted is such a case. Rows
// outside the list are ignored.
void SetCurrentCandidate(int32_t row) {
  if (!GZavuzAvevForm) return;
  QListWidget* list = GZavuzAvevForm->LstBx();
  if (row < 0 || row >= list->count()) return;
  list->setCurrentRow(row);
  const auto& completions = ZavuzAvev().Completions;
  if (row < int32_t(completions.size())) GZavuzAvevSuggestion = completions[size_t(row)].Word;
}

}  // namespace

TZavuzAvevPopupEnvironment& ZavuzAvevPopupEnvironment() {
  static TZavuzAvevPopupEnvironment environment;
  return environment;
}

// A list that ends exactly at the work area's bottom still goes below the caret. With the caret
// from y 700 to 720, a height of 100 and a bottom of 768, 820 is too low, so the list goes above,
// at y 600. With prefixX 260, width 200 and a right edge of 1024, left is 255; a list already
// shown at x 240 on the same y stays at 240.
TZavuzAvevPlace PlaceZavuzAvevList(TPoint caretTop, int32_t caretBottom, int32_t prefixX, int32_t width, int32_t height,
                                   const TRect& workArea, bool shown, TPoint current) {
  TZavuzAvevPlace place;
  place.Above = caretBottom + height > workArea.Bottom;
  place.TopLeft.Y = place.Above ? caretTop.Y - height : caretBottom;
  const int32_t left = std::min(prefixX - 5, workArea.Right - width);
  // Typing on keeps the list where it is, unless it must move left or to another line.
  place.TopLeft.X = !shown || place.TopLeft.Y != current.Y || left < current.X ? left : current.X;
  return place;
}

TZavuzAvevForm::TZavuzAvevForm(QWidget* owner)
    : TShadowedForm(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {
  setObjectName("ZavuzAvevForm");
  // Showing the list must not activate it, since typing goes on in the document window.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, QApplication::palette().color(QPalette::ToolTipBase));
  colours.setColor(QPalette::Base, QApplication::palette().color(QPalette::ToolTipBase));
  colours.setColor(QPalette::Text, QApplication::palette().color(QPalette::ToolTipText));
  setPalette(colours);
  auto* layout = new QVBoxLayout(this);
  // ShowZavuzAvevList adds 4 pixels to the list's size for these margins; change both together.
  layout->setContentsMargins(2, 2, 2, 2);
  FList = new QListWidget(this);
  FList->setObjectName("LstBx");
  FList->setFocusPolicy(Qt::NoFocus);
  FList->setFrameShape(QFrame::Box);
  FList->setMinimumSize(0, 0);
  FList->setUniformItemSizes(true);
  FList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FList->setPalette(colours);
  FList->viewport()->installEventFilter(this);
  layout->addWidget(FList);
  connect(FList, &QListWidget::itemDoubleClicked, this, [] {
    if (GZavuzAvevDocForm) AcceptZavuzAvevFromList(*GZavuzAvevDocForm);
  });
  // Takes over rows changed by other means than SetCurrentCandidate, such as a mouse click. The
  // row is -1 when no item is current, hence the range check.
  connect(FList, &QListWidget::currentRowChanged, this, [](int row) {
    const auto& completions = ZavuzAvev().Completions;
    if (GZavuzAvevShown && row >= 0 && row < int(completions.size())) GZavuzAvevSuggestion = completions[size_t(row)].Word;
  });
}

// Returning true ends the key's handling here. Enter goes on to the base class when the served
// document window no longer exists.
bool TZavuzAvevForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && GZavuzAvevDocForm) {
      AcceptZavuzAvevFromList(*GZavuzAvevDocForm);
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      HideZavuzAvevList();
      return true;
    }
  }
  return TShadowedForm::eventFilter(watched, event);
}

TZavuzAvevForm* ZavuzAvevForm() { return GZavuzAvevForm.data(); }
// The flag alone is not enough: it stays true when the window is destroyed or hidden by other
// means than HideZavuzAvevList.
bool ZavuzAvevListShown() { return GZavuzAvevShown && GZavuzAvevForm && GZavuzAvevForm->isVisible(); }
const std::string& ZavuzAvevSuggestion() { return GZavuzAvevSuggestion; }

// Clears the suggestion but leaves ZavuzAvev().Completions as it is, which AcceptZavuzAvevFromList
// depends on.
void HideZavuzAvevList() {
  if (GZavuzAvevForm && GZavuzAvevForm->isVisible()) GZavuzAvevForm->hide();
  GZavuzAvevShown = false;
  GZavuzAvevSuggestion.clear();
}

void ShowZavuzAvevList(TDocForm& form) {
  TZavuzAvevState& state = ZavuzAvev();
  TDoc* doc = form.Doc();
  if (!doc || state.Completions.empty()) {
    HideZavuzAvevList();
    return;
  }
  if (!GZavuzAvevForm) GZavuzAvevForm = new TZavuzAvevForm(form.window());
  GZavuzAvevDocForm = &form;
  QListWidget* list = GZavuzAvevForm->LstBx();
  // Must be read before the flag is cleared further down; it decides whether the list may keep its
  // x and whether the sound is played.
  const bool wasShown = ZavuzAvevListShown();

  const QFont font = CaretFont(*doc);
  const QFontMetrics metrics(font);
  list->setFont(font);
  const int32_t itemHeight = std::max(1, metrics.height());
  QScreen* screen = form.screen() ? form.screen() : QGuiApplication::primaryScreen();
  const QRect screenRect = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
  const QRect work = screen ? screen->availableGeometry() : screenRect;
  const int32_t count = int32_t(state.Completions.size());
  int32_t width = 0;
  for (const TZavuzAvevCandidate& c : state.Completions) width = std::max(width, int32_t(metrics.horizontalAdvance(CandidateText(c.Word))));
  width += 8;
  if (count > screenRect.height() / 4 / itemHeight) width += list->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // At most two fifths of the screen height is used, but at least one row. On a screen 1000 pixels
  // high with items of 20 pixels, 30 candidates get 20 rows, so listHeight is 404 and the window
  // 408.
  const int32_t rows = std::max(1, std::min(count, screenRect.height() * 2 / 5 / itemHeight));
  const int32_t listHeight = rows * itemHeight + 4;
  list->setFixedSize(width + 4, listHeight);
  const QSize size(width + 4 + 4, listHeight + 4);

  // The typed character has moved the caret, so its place is calculated before the point and
  // height are read.
  doc->CalcCaretPos();
  const TPoint caret = form.CaretPoint();
  const int32_t caretHeight = std::max(1, doc->CaretRecord().Height);
  const QPoint caretTop = form.mapToGlobal(QPoint(caret.X, caret.Y));
  const std::string typed = state.Prefix.Length > 0 ? std::string(reinterpret_cast<const char*>(doc->Par(state.Prefix.Pos.Par).Plain().Data()) +
                                                                      state.Prefix.Pos.Offset,
                                                                  size_t(state.Prefix.Length))
                                                    : std::string();
  // The prefix is measured in the list's font to find where the word starts; with an empty prefix
  // this is the caret's own x.
  const int32_t prefixX = caretTop.x() - int32_t(metrics.horizontalAdvance(CandidateText(typed)));
  // QRect's right() and bottom() name the last pixel inside, so 1 is added to get the edges the
  // placement compares with.
  const TZavuzAvevPlace place =
      PlaceZavuzAvevList({caretTop.x(), caretTop.y()}, caretTop.y() + caretHeight, prefixX, size.width(), size.height(),
                         {work.left(), work.top(), work.right() + 1, work.bottom() + 1}, wasShown, {GZavuzAvevForm->x(), GZavuzAvevForm->y()});

  // Looks up the word highlighted before the refill. If it is no longer among the candidates,
  // current stays -1 and the first row is highlighted.
  int32_t current = -1;
  for (int32_t i = 0; i < count && !GZavuzAvevSuggestion.empty(); ++i)
    if (state.Completions[size_t(i)].Word == GZavuzAvevSuggestion) current = i;
  // Above the caret the best candidate stays next to it: at the bottom of the list.
  if (place.Above && GZavuzAvevSuggestion.empty()) {
    // The shared candidates are reversed, not just the rows, so that a row number still finds its
    // word: A, B, C becomes C, B, A with A highlighted as row 2.
    std::reverse(state.Completions.begin(), state.Completions.end());
    current = count - 1;
  }
  GZavuzAvevShown = false;  // no suggestion is taken while the items are replaced
  list->clear();
  for (const TZavuzAvevCandidate& c : state.Completions) {
    auto* item = new QListWidgetItem(CandidateText(c.Word), list);
    item->setSizeHint(QSize(width, itemHeight));
  }
  // This runs while the flag is still false, so a default highlight does not count as a chosen
  // suggestion.
  list->setCurrentRow(std::max(0, current));
  GZavuzAvevForm->setFixedSize(size);
  GZavuzAvevForm->move(place.TopLeft.X, place.TopLeft.Y);
  if (!wasShown) SoundEvents().PlayEvent(ZavuzAvevSuggestionSound);
  GZavuzAvevForm->show();
  GZavuzAvevForm->raise();
  GZavuzAvevShown = true;
}

// An automatic correction, like a missing manager or document, drops the candidates as well as the
// list. An empty Overwrite hook counts as insert mode.
void RefreshZavuzAvevList(TDocForm& form, bool autoCorrected) {
  const TZavuzAvevPopupEnvironment& env = ZavuzAvevPopupEnvironment();
  TSpellcheckManager* manager = env.Manager ? env.Manager() : nullptr;
  TDoc* doc = form.Doc();
  if (!manager || !doc || autoCorrected) {
    ZavuzAvev().Clear();
    HideZavuzAvevList();
    return;
  }
  ZavuzAvevComplete(*manager, *doc, env.Overwrite && env.Overwrite());
  if (ZavuzAvev().Completions.empty()) {
    HideZavuzAvevList();
  } else {
    ShowZavuzAvevList(form);
  }
}

// False means the list did not take the key, and the caller may use it for the text.
bool ZavuzAvevListKey(uint8_t key) {
  if (!ZavuzAvevListShown()) return false;
  QListWidget* list = GZavuzAvevForm->LstBx();
  const int32_t count = list->count();
  if (count == 0) return false;
  const int32_t row = std::max(0, list->currentRow());
  // A page is one row less than fits, so that a row of the old view remains: 400 pixels with rows
  // of 20 give 19. The inner max guards the division against a row height of zero or less.
  const int32_t page = std::max(1, list->viewport()->height() / std::max(1, list->sizeHintForRow(0)) - 1);
  switch (key) {
    case VirtualKey::Prior: SetCurrentCandidate(std::max(0, row - page)); return true;
    case VirtualKey::Next: SetCurrentCandidate(std::min(count - 1, row + page)); return true;
    case VirtualKey::Home: SetCurrentCandidate(0); return true;
    case VirtualKey::End: SetCurrentCandidate(count - 1); return true;
    // Up and Down wrap round at the ends, while PageUp and PageDown stop there.
    case VirtualKey::Up: SetCurrentCandidate(row == 0 ? count - 1 : row - 1); return true;
    case VirtualKey::Down: SetCurrentCandidate(row == count - 1 ? 0 : row + 1); return true;
    default: return false;
  }
}

// The row is read first, then the list is hidden before the text changes. Hiding keeps the
// candidates, so the row is still valid for AcceptZavuzAvevWord; with no current row the first
// candidate is taken. The caret is scrolled to even if the word was not accepted.
bool AcceptZavuzAvevFromList(TDocForm& form) {
  if (!ZavuzAvevListShown() || !form.Doc()) return false;
  const int32_t row = GZavuzAvevForm->LstBx()->currentRow();
  HideZavuzAvevList();
  const bool accepted = AcceptZavuzAvevWord(*form.Doc(), std::max(0, row));
  form.Doc()->ScrollToCaret(0);
  return accepted;
}

}  // namespace tessarin
