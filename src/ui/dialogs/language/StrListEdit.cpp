/*
 * Edits a list of strings held as bytes in one code page, with the text converted to UTF-16 only
 * for display and comparison. TStrListModel keeps the entries sorted without regard to letter
 * case, and the form mirrors them row for row, so a row number is also an index into the model.
 * Typing, clicking and the arrow keys all end in UpdateButtons, which decides what may be added or
 * deleted. The caller's list is replaced only when ExecuteStrListEditDialog sees the dialog
 * accepted; until then the changes live in the form's model.
 */
#include "ui/dialogs/language/StrListEdit.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <fstream>

#include "controls/MessageBoxes.h"
#include "foundation/CodePages.h"
#include "foundation/Paths.h"
#include "ui/dialogs/DialogLayout.h"
#include "ui/dialogs/TDlgFormManager.h"

namespace tessarin {
namespace {

// Letter case is folded in the entries' own code page, so that "\xC9" and "\xE9" are one letter
// in a Western list as "E" and "e" are.
int CompareNoCase(std::string_view a, std::string_view b, int32_t codePage) {
  const std::u16string wa = AnsiToWide(a, codePage);
  const std::u16string wb = AnsiToWide(b, codePage);
  // Compares up to the shorter length; if that part is equal, the shorter text comes first, so
  // "Art" sorts before "arts".
  const size_t n = std::min(wa.size(), wb.size());
  for (size_t i = 0; i < n; ++i) {
    const char16_t ca = QChar(wa[i]).toCaseFolded().unicode();
    const char16_t cb = QChar(wb[i]).toCaseFolded().unicode();
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return wa.size() == wb.size() ? 0 : (wa.size() < wb.size() ? -1 : 1);
}

bool BeginsWithNoCase(std::string_view text, std::string_view prefix, int32_t codePage) {
  return text.size() >= prefix.size() && CompareNoCase(text.substr(0, prefix.size()), prefix, codePage) == 0;
}

}  // namespace

TStrListModel::TStrListModel(std::vector<std::string> entries, int32_t codePage) : FCodePage(codePage) {
  Assign(std::move(entries));
}

bool TStrListModel::Less(const std::string& a, const std::string& b) const { return CompareNoCase(a, b, FCodePage) < 0; }

// The sort is stable, so entries that differ only in case keep the order in which they came.
// Nothing is filtered or merged here; CleanLoadedLines does that for files.
void TStrListModel::Assign(std::vector<std::string> entries) {
  FEntries = std::move(entries);
  std::stable_sort(FEntries.begin(), FEntries.end(), [this](const std::string& a, const std::string& b) { return Less(a, b); });
}

// Tries ever shorter beginnings of text and takes the first entry that starts with one. With
// "bar", "base", "cat" and the text "basx", nothing starts with "basx", then "bas" finds row 1.
// The empty beginning fits the first entry, so "zoo" gives row 0, and only an empty list gives -1.
int32_t TStrListModel::BestMatch(std::string_view text) const {
  if (FEntries.empty()) return -1;
  for (size_t length = text.size();; --length) {
    const std::string_view prefix = text.substr(0, length);
    for (size_t i = 0; i < FEntries.size(); ++i)
      if (BeginsWithNoCase(FEntries[i], prefix, FCodePage)) return static_cast<int32_t>(i);
    if (length == 0) return -1;
  }
}

int32_t TStrListModel::IndexOf(std::string_view text) const {
  for (size_t i = 0; i < FEntries.size(); ++i)
    if (CompareNoCase(FEntries[i], text, FCodePage) == 0) return static_cast<int32_t>(i);
  return -1;
}

// Relies on the entries being sorted. upper_bound places the text after those equal to it: adding
// "bee" to "ant", "Bee", "cat" inserts it at index 2.
int32_t TStrListModel::Add(const std::string& text) {
  const auto index = std::upper_bound(FEntries.begin(), FEntries.end(), text,
                                      [this](const std::string& a, const std::string& b) { return Less(a, b); }) -
                     FEntries.begin();
  FEntries.insert(FEntries.begin() + index, text);
  return static_cast<int32_t>(index);
}

// Answers the row to select next: the entry that moved into the gap, the new last one if the end
// was deleted, or -1 when the list is now empty. Deleting index 2 of three entries gives min(2, 1)
// = 1.
int32_t TStrListModel::DeleteAt(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(FEntries.size())) return -1;
  FEntries.erase(FEntries.begin() + index);
  return std::min(index, static_cast<int32_t>(FEntries.size()) - 1);
}

std::vector<std::string> CleanLoadedLines(std::vector<std::string> lines, const TStrAcceptCallback& accept, int32_t codePage) {
  // The lines were split at "\n" alone, so a file with "\r\n" line ends leaves a "\r" on each.
  for (auto& line : lines)
    if (!line.empty() && line.back() == '\r') line.pop_back();
  std::stable_sort(lines.begin(), lines.end(),
                   [codePage](const std::string& a, const std::string& b) { return CompareNoCase(a, b, codePage) < 0; });
  // Walking backwards keeps the indexes still to be visited valid after an erase. Sorting has
  // brought repeated lines together, so "b", "a", "", "b" becomes "a", "b". Only a line identical
  // byte for byte to its predecessor goes; "A" and "a" both stay.
  for (size_t i = lines.size(); i-- > 0;) {
    if (lines[i].empty() || (accept && !accept(lines[i])) || (i > 0 && lines[i] == lines[i - 1]))
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return lines;
}

std::string SaveFileNameFor(std::string_view caption) { return RemoveInvalidFileNameChars(caption) + ".txt"; }

// A caller sets this text before it opens the editor; the form's constructor takes it and clears
// it.
std::u16string& StrListEditInitialText() {
  static std::u16string text;
  return text;
}

TStrLstEditForm::TStrLstEditForm(const std::vector<std::string>& list, const std::vector<std::string>* predefined,
                                 const std::u16string& caption, const std::u16string& labelText, bool showLoadSave,
                                 int32_t language, QWidget* parent)
    : TStdDlgForm(360, 320, parent),
      FModel(list, GetLocaleCodePage(language) != 0 ? GetLocaleCodePage(language) : DefaultCodePage()),
      FPredefined(predefined != nullptr),
      FCaption(caption) {
  FCodePage = FModel.CodePage();
  setWindowTitle(QString::fromStdU16String(caption));
  MainLbl = new QLabel(QString::fromStdU16String(labelText), this);
  StrEdt = new QLineEdit(this);
  PredefCmbBx = new QComboBox(this);
  StrLstBx = new QListWidget(this);
  const QFont font(QStringLiteral("Arial"));
  for (QWidget* w : {static_cast<QWidget*>(StrEdt), static_cast<QWidget*>(PredefCmbBx), static_cast<QWidget*>(StrLstBx)})
    w->setFont(font);
  StrLstBx->setUniformItemSizes(true);
  AddBtn = new QPushButton(tr("&Add"), this);
  DelBtn = new QPushButton(tr("&Delete"), this);
  DelAllBtn = new QPushButton(tr("D&elete All"), this);
  LoadBtn = new QPushButton(tr("Load From File..."), this);
  SaveBtn = new QPushButton(tr("Save To File..."), this);
  LoadBtn->setVisible(showLoadSave);
  SaveBtn->setVisible(showLoadSave);

  if (FPredefined) {
    for (const auto& entry : *predefined) PredefCmbBx->addItem(QString::fromStdU16String(AnsiToWide(entry, FCodePage)));
    // No predefined entry is chosen at first, which keeps Add disabled until the user picks one.
    PredefCmbBx->setCurrentIndex(-1);
    StrEdt->hide();
    MainLbl->setBuddy(PredefCmbBx);
  } else {
    PredefCmbBx->hide();
    MainLbl->setBuddy(StrEdt);
  }

  auto* left = new QVBoxLayout;
  left->addWidget(MainLbl);
  left->addWidget(StrEdt);
  left->addWidget(PredefCmbBx);
  left->addWidget(StrLstBx, 1);
  auto* buttons = new QVBoxLayout;
  buttons->addSpacing(MainLbl->sizeHint().height());
  for (QPushButton* b : {AddBtn, DelBtn, DelAllBtn, LoadBtn, SaveBtn}) buttons->addWidget(b);
  buttons->addStretch(1);
  auto* content = new QHBoxLayout;
  content->addLayout(left, 1);
  content->addLayout(buttons);
  LayOutStdDialog(*this, content);

  connect(StrEdt, &QLineEdit::textChanged, this, [this] { if (FReady) UpdateButtons(); });
  connect(PredefCmbBx, &QComboBox::currentIndexChanged, this, [this] { if (FReady) UpdateButtons(); });
  connect(StrLstBx, &QListWidget::itemClicked, this, [this] { if (FReady) ListClick(); });
  connect(AddBtn, &QPushButton::clicked, this, [this] { AddClick(); });
  connect(DelBtn, &QPushButton::clicked, this, [this] { DelClick(); });
  connect(DelAllBtn, &QPushButton::clicked, this, [this] { DelAllClick(); });
  connect(LoadBtn, &QPushButton::clicked, this, [this] { LoadClick(); });
  connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveClick(); });

  FillList(-1);
  // From here on the handlers connected above react; while FReady is off they ignore the signals
  // that filling the controls sends.
  FReady = true;
  UpdateButtons();
  if (!FModel.Entries().empty()) {
    StrLstBx->setCurrentRow(-1);
    ListClick();
  }
  // The text is meant for this opening only: the next editor, opened for another list, starts
  // empty unless its caller sets a text again.
  StrEdt->setText(QString::fromStdU16String(StrListEditInitialText()));
  StrListEditInitialText().clear();
  // The edit walks the list with the keys that walk a list.
  StrEdt->installEventFilter(this);
  if (FPredefined) PredefCmbBx->setFocus(); else StrEdt->setFocus();
}

// Answers the row that a key leads to, or -1 for an empty list or a key that does not move in a
// list. A page is one row less than what is visible, so that one row stays in view. With 10 rows,
// 5 visible and row 8 current, Page Down gives 8 + 4 = 12, clamped to 9. Without a current row,
// Up, Down and Page Up give row 0.
int32_t LinkedListRow(int key, int32_t current, int32_t count, int32_t pageRows) {
  if (count <= 0) return -1;
  const int32_t page = std::max(pageRows - 1, 1);
  int32_t row = current;
  switch (key) {
    case Qt::Key_Up: row = current < 0 ? 0 : current - 1; break;
    case Qt::Key_Down: row = current + 1; break;
    case Qt::Key_PageUp: row = current < 0 ? 0 : current - page; break;
    case Qt::Key_PageDown: row = current + page; break;
    case Qt::Key_Home: row = 0; break;
    case Qt::Key_End: row = count - 1; break;
    default: return -1;
  }
  return std::clamp(row, 0, count - 1);
}

int32_t LinkedListRow(const QKeyEvent& key, const QAbstractItemView& list, int32_t current, int32_t count) {
  // Keys with Shift, Ctrl or Alt stay with the edit, so Shift+Home still selects text there. The
  // keypad flag is let through because it marks where the key is, not a combination.
  if (key.modifiers() & ~Qt::KeypadModifier) return -1;
  // The height hint is -1 when the list has no rows; the lower bound of 1 keeps the division below
  // valid.
  const int32_t rowHeight = std::max(1, list.sizeHintForRow(0));
  return LinkedListRow(key.key(), current, count, std::max(1, list.viewport()->height() / rowHeight));
}

bool TStrLstEditForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == StrEdt && event->type() == QEvent::KeyPress && !FPredefined) {
    const auto& key = static_cast<const QKeyEvent&>(*event);
    const int32_t row = LinkedListRow(key, *StrLstBx, StrLstBx->currentRow(), StrLstBx->count());
    if (row >= 0) {
      const bool ready = FReady;
      FReady = false;
      StrLstBx->setCurrentRow(row);
      FReady = ready;
      ListClick();
      // The key is used up here, so the edit does not move its cursor as well.
      return true;
    }
  }
  return TStdDlgForm::eventFilter(watched, event);
}

std::string TStrLstEditForm::EntryText() const {
  const QString text = FPredefined ? PredefCmbBx->currentText() : StrEdt->text();
  return WideToAnsi(text.toStdU16String(), FCodePage);
}

// Rebuilds the rows in the model's order and selects one, -1 for none. FReady is put back to its
// former value rather than set, because the constructor calls this before the form is ready.
void TStrLstEditForm::FillList(int32_t selected) {
  const bool ready = FReady;
  FReady = false;
  StrLstBx->clear();
  for (const auto& entry : FModel.Entries()) StrLstBx->addItem(QString::fromStdU16String(AnsiToWide(entry, FCodePage)));
  StrLstBx->setCurrentRow(selected);
  FReady = ready;
}

void TStrLstEditForm::UpdateButtons() {
  const std::string text = EntryText();
  if (!FFillingFromList && !FPredefined) {
    const bool ready = FReady;
    FReady = false;
    // While the user types, the list follows with the closest entry; an empty edit selects
    // nothing.
    StrLstBx->setCurrentRow(text.empty() ? -1 : FModel.BestMatch(text));
    FReady = ready;
  }
  if (FPredefined) {
    AddBtn->setEnabled(PredefCmbBx->currentIndex() >= 0 && !FModel.Contains(text));
    // With predefined entries the row decides what is deleted, as the combo box may show something
    // else. Without them it is the text in the edit.
    DelBtn->setEnabled(StrLstBx->currentRow() >= 0);
  } else {
    // The callback comes last, so it is asked only about text that is neither empty nor already
    // listed.
    AddBtn->setEnabled(!text.empty() && !FModel.Contains(text) && (!AcceptCallback || AcceptCallback(text)));
    DelBtn->setEnabled(FModel.Contains(text));
  }
  DelAllBtn->setEnabled(!FModel.Entries().empty());
}

void TStrLstEditForm::ListClick() {
  if (FPredefined) {
    UpdateButtons();
    return;
  }
  FFillingFromList = true;
  QListWidgetItem* item = StrLstBx->currentItem();
  StrEdt->setText(item ? item->text() : QString());
  FFillingFromList = false;
  // The edit sends no change signal when it already held this text, so the buttons are updated
  // explicitly.
  UpdateButtons();
  StrEdt->setFocus();
  StrEdt->selectAll();
}

void TStrLstEditForm::AddClick() {
  // The enabled state carries the conditions from UpdateButtons, so empty, listed or refused text
  // does not reach the model.
  if (!AddBtn->isEnabled()) return;
  const int32_t at = FModel.Add(EntryText());
  FillList(at);
  ListClick();
}

void TStrLstEditForm::DelClick() {
  if (!DelBtn->isEnabled()) return;
  const int32_t index = FPredefined ? StrLstBx->currentRow() : FModel.IndexOf(EntryText());
  // The edit then takes the text of the entry that follows the deleted one, or becomes empty when
  // none is left.
  FillList(FModel.DeleteAt(index));
  ListClick();
}

void TStrLstEditForm::DelAllClick() {
  if (ShowMessageBox(u"Are you sure that you want to delete all items in this list?", MsgKind::Confirmation,
                     MsgSet::YesNo) != MsgResult::Yes)
    return;
  FModel.Clear();
  FillList(-1);
  ListClick();
}

bool TStrLstEditForm::LoadFromFile(const std::string& path, std::u16string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = u"Cannot open file \"" + QString::fromStdString(path).toStdU16String() + u"\".";
    return false;
  }
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // Reaching the end of the file also sets the fail bit, so only bad() tells a read error apart.
  // On either error the present list stays as it was; on success the file replaces it entirely.
  if (in.bad()) {
    error = u"Cannot read file \"" + QString::fromStdString(path).toStdU16String() + u"\".";
    return false;
  }
  FModel.Assign(CleanLoadedLines(std::move(lines), AcceptCallback, FCodePage));
  FillList(-1);
  ListClick();
  return true;
}

bool TStrLstEditForm::SaveToFile(const std::string& path, std::u16string& error) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const auto& entry : FModel.Entries()) out << entry << "\r\n";
  // Flushing first brings errors of the buffered data to light before the test. A file that could
  // not be opened ends in the same message, as its stream has already failed.
  out.flush();
  if (!out) {
    error = u"Cannot write file \"" + QString::fromStdString(path).toStdU16String() + u"\".";
    return false;
  }
  return true;
}

void TStrLstEditForm::LoadClick() {
  const QString path = QFileDialog::getOpenFileName(this, tr("Load From File"), QString::fromStdString(GetInitialFolder().string()),
                                                    tr("Text files (*.txt);;All files (*)"));
  if (path.isEmpty()) return;
  std::u16string error;
  if (!LoadFromFile(path.toStdString(), error)) ShowError(error);
}

void TStrLstEditForm::SaveClick() {
  const std::string name = SaveFileNameFor(QString::fromStdU16String(FCaption).toStdString());
  QString path = QFileDialog::getSaveFileName(this, tr("Save To File"),
                                              QString::fromStdString((GetInitialFolder() / name).string()),
                                              tr("Text files (*.txt)"));
  if (path.isEmpty()) return;
  if (!path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive) && !path.contains(u'.')) path += QStringLiteral(".txt");
  std::u16string error;
  if (!SaveToFile(path.toStdString(), error)) ShowError(error);
}

void TStrLstEditForm::DlgButtonClick(QObject* sender) {
  ValidatedDlgButtonClick(*this, sender, [this] {
    // An enabled Add means that the edit holds an acceptable text that is not in the list yet, so
    // the user is asked before it is lost. No makes the check fail; another answer goes on to
    // OKCallback, and the text is not added here.
    if (AddBtn->isEnabled()) {
      const std::u16string text = AnsiToWide(EntryText(), FCodePage);
      std::string pattern(OptionalMessages[42].Text);
      std::u16string message = QString::fromStdString(pattern).toStdU16String();
      const auto at = message.find(u"%s");
      // The entry is inserted as plain text, not through a format function, so a percent sign in
      // it does no harm.
      if (at != std::u16string::npos) message.replace(at, 2, text);
      if (ShowOptionalMessage(message, MsgKind::Confirmation, 42) == MsgResult::No) return false;
    }
    return !OKCallback || OKCallback();
  });
}

bool ExecuteStrListEditDialog(std::vector<std::string>& list, const std::vector<std::string>* predefined,
                              const std::u16string& caption,
                              const std::function<void(TStrLstEditForm&)>& initCallback,
                              const std::function<bool()>& okCallback, const TStrAcceptCallback& acceptCallback,
                              bool showLoadSave, int32_t helpContext, int32_t language,
                              const std::u16string& labelText, QWidget* parent) {
  TStrLstEditForm form(list, predefined, caption, labelText, showLoadSave, language, parent);
  form.SetHelpId(helpContext);
  form.AcceptCallback = acceptCallback;
  form.OKCallback = okCallback;
  // The constructor set the buttons before AcceptCallback was known, so they are worked out again
  // with it, and before initCallback sees the form.
  form.UpdateButtons();
  if (initCallback) initCallback(form);
  if (form.exec() != 1) return false;
  // The entries come back in the model's sorted order, even if the user changed nothing.
  list = form.Model().Entries();
  return true;
}

}  // namespace tessarin
