/*
 * Turns the instruction text of an index entry field into control values, lets the user edit them
 * in a modal window and builds the text again. ExecuteXEDialog drives it: the parsed values go
 * into the widgets through SetControls, and MarkBtnClick reads them back with Controls and passes
 * them to ValidateXEControls before it sets a result. The instruction is rebuilt only after a Mark
 * or Mark All result. Parsing, building and validation touch no widget, so they work without a
 * window.
 */
#include "ui/dialogs/index/XEForm.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

#include "controls/MessageBoxes.h"
#include "document/model/FieldInstructions.h"
#include "foundation/CodePages.h"
#include "ui/dialogs/DialogLayout.h"

namespace tessarin {

namespace {

// The mode is added to this number: a new entry asks for topic 37650, a modified one for 37651.
constexpr int32_t XEHelpContext = 37650;

// Strips spaces only, not tabs or other white space. Text that is empty or all spaces gives an
// empty string. For "  a b " first is 2 and last is 4, so three characters from index 2 remain: "a
// b".
std::u16string Trimmed(std::u16string_view text) {
  const size_t first = text.find_first_not_of(u' ');
  if (first == std::u16string_view::npos) return {};
  const size_t last = text.find_last_not_of(u' ');
  return std::u16string(text.substr(first, last - first + 1));
}

}  // namespace

// A field can carry a cross-reference and a bookmark at once, but the controls hold one reference
// type. The cross-reference wins, and the bookmark is then not taken over.
TXEControls XEControlsFromInstruction(std::u16string_view instruction) {
  const TXEOptions options = ParseXEInstruction(instruction);
  TXEControls controls;
  controls.Entry = options.Text;
  controls.Bold = options.Bold;
  controls.Italic = options.Italic;
  if (!options.CrossRef.empty()) {
    controls.Reference = 1;
    controls.CrossRef = options.CrossRef;
  } else {
    // A starting text for the edit. Reference stays 0 or becomes 2 here, so the text reaches the
    // instruction only if the user picks the cross-reference.
    controls.CrossRef = u"See ";
    if (!options.Bookmark.empty()) {
      controls.Reference = 2;
      // The parser gives the bookmark as 8-bit text, unlike the entry and the cross-reference, so
      // it is widened with the default code page.
      controls.Bookmark = AnsiToWide(options.Bookmark, DefaultCodePage());
    }
  }
  return controls;
}

// Only the text of the chosen reference type is written; what stands in the other edit is dropped.
// Entry cats with Reference 2, Bookmark pets and Bold gives XE "cats" \r "pets" \b.
std::u16string BuildXEInstruction(const TXEControls& controls) {
  std::u16string instruction = u"XE \"" + EscapeFieldArgument(controls.Entry) + u"\"";
  if (controls.Reference == 1) instruction += u" \\t \"" + EscapeFieldArgument(controls.CrossRef) + u"\"";
  if (controls.Reference == 2) instruction += u" \\r \"" + EscapeFieldArgument(controls.Bookmark) + u"\"";
  if (controls.Bold) instruction += u" \\b";
  if (controls.Italic) instruction += u" \\i";
  return instruction;
}

// The checks run in a fixed order and the first one that fails is returned, so the user sees one
// message at a time.
TXEValidation ValidateXEControls(const TXEControls& c, bool markAll, const std::vector<std::u16string>& bookmarks) {
  if (markAll && c.Reference != 0)
    return {u"This command is available only when the reference type is \"Current page\".", 0, false};
  // The entry is judged as the field will store it, in the 8-bit code page.
  const std::u16string entry = AnsiToWide(WideToAnsi(c.Entry, DefaultCodePage()), DefaultCodePage());
  // This test also guarantees that packed below holds at least one character, which front() and
  // back() need.
  if (Trimmed(entry).empty()) return {u"The entry is empty.", 0, false};
  std::u16string packed;
  // Colons are judged without the spaces between them: "a: :b" packs to "a::b" and is refused for
  // its empty level, just as ": a" is for its leading colon.
  std::copy_if(entry.begin(), entry.end(), std::back_inserter(packed), [](char16_t ch) { return ch != u' '; });
  if (packed.find(u"::") != std::u16string::npos || packed.front() == u':' || packed.back() == u':')
    return {u"Invalid entry text.", 0, false};
  if (c.Reference == 1 && c.CrossRef.empty()) return {u"The cross-reference is empty.", 1, false};
  if (c.Reference == 2) {
    const std::u16string name = Trimmed(c.Bookmark);
    if (name.empty()) return {u"No bookmark name.", 2, false};
    // The trimmed name must match exactly, so a difference in case counts as missing. The result
    // is a question, which lets the user refer to a bookmark that does not exist yet.
    if (std::find(bookmarks.begin(), bookmarks.end(), name) == bookmarks.end())
      return {u"There is no bookmark with name \"" + name +
                  u"\" in the active document. Are you sure that you want the index entry to refer to this bookmark name?",
              2, true};
  }
  return {};
}

TXEForm::TXEForm(int32_t mode, const std::vector<std::u16string>& bookmarks, QWidget* parent)
    : TFormEx(parent), FBookmarks(bookmarks) {
  setWindowTitle(mode == 1 ? QStringLiteral("Modify Index Entry") : QStringLiteral("Mark Index Entry"));
  SetHelpId(XEHelpContext + mode);
  XEEdt = new QLineEdit(this);
  Ref1Btn = new QRadioButton(QStringLiteral("Current &page"), this);
  Ref2Btn = new QRadioButton(QStringLiteral("&Cross-reference:"), this);
  CrossRefEdt = new QLineEdit(this);
  Ref3Btn = new QRadioButton(QStringLiteral("Page &range"), this);
  BookmarkCmbBx = new QComboBox(this);
  // Editable, so that a name outside the list can be typed; ValidateXEControls then asks about it.
  BookmarkCmbBx->setEditable(true);
  for (const std::u16string& name : bookmarks) BookmarkCmbBx->addItem(QString::fromStdU16String(name));
  BChkBx = new QCheckBox(QStringLiteral("&bold"), this);
  IChkBx = new QCheckBox(QStringLiteral("&italic"), this);
  MarkBtn = new QPushButton(mode == 1 ? QStringLiteral("OK") : QStringLiteral("Mark"), this);
  MarkBtn->setDefault(true);
  MarkAllBtn = new QPushButton(QStringLiteral("Mark &All"), this);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  // Getting the focus selects the matching reference type in eventFilter. With click focus only,
  // moving through the dialog with the Tab key does not change the reference.
  CrossRefEdt->setFocusPolicy(Qt::ClickFocus);
  BookmarkCmbBx->setFocusPolicy(Qt::ClickFocus);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(BuddyLabel(u"Index &entry:", XEEdt, this));
  layout->addWidget(XEEdt);
  auto* hint = new QLabel(QStringLiteral("Separate subentries with colons. For example, \"mammals:bears\" or "
                                         "\"mammals:bears:brown bear\""),
                          this);
  hint->setWordWrap(true);
  layout->addWidget(hint);
  layout->addWidget(new QLabel(QStringLiteral("Reference type:"), this));
  auto* grid = new QGridLayout;
  grid->addWidget(Ref1Btn, 0, 0, 1, 2);
  grid->addWidget(Ref2Btn, 1, 0);
  grid->addWidget(CrossRefEdt, 1, 1);
  grid->addWidget(Ref3Btn, 2, 0, 1, 2);
  grid->addWidget(BuddyLabel(u"Book&mark:", BookmarkCmbBx, this), 3, 0);
  grid->addWidget(BookmarkCmbBx, 3, 1);
  layout->addLayout(grid);
  auto* format = new QHBoxLayout;
  format->addWidget(new QLabel(QStringLiteral("Format page number in"), this));
  format->addWidget(BChkBx);
  format->addWidget(IChkBx);
  format->addStretch();
  layout->addLayout(format);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  // In modify mode the one OK button stands where Mark All would.
  if (mode == 1) {
    // The button is a child of the window but goes into no layout in this mode, so it has to be
    // hidden or it would lie over the other controls.
    MarkAllBtn->hide();
  } else {
    buttons->addWidget(MarkBtn);
  }
  buttons->addWidget(mode == 1 ? MarkBtn : MarkAllBtn);
  buttons->addWidget(CancelBtn);
  layout->addLayout(buttons);

  connect(MarkBtn, &QPushButton::clicked, this, [this] { MarkBtnClick(false); });
  connect(MarkAllBtn, &QPushButton::clicked, this, [this] { MarkBtnClick(true); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { SetModalResult(XEResult::Cancel); });
  // Connected to clicked, which setChecked does not emit. SetControls and eventFilter can
  // therefore check a button without moving the focus.
  connect(Ref2Btn, &QRadioButton::clicked, this, [this] { CrossRefEdt->setFocus(); });
  connect(Ref3Btn, &QRadioButton::clicked, this, [this] { BookmarkCmbBx->setFocus(); });
  CrossRefEdt->installEventFilter(this);
  BookmarkCmbBx->installEventFilter(this);
  XEEdt->setFocus();
}

// The reverse of the radio button connections: entering an edit checks its button. The event is
// passed on to the base class, so the edit still gets its focus handling.
bool TXEForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    if (watched == CrossRefEdt) Ref2Btn->setChecked(true);
    if (watched == BookmarkCmbBx) Ref3Btn->setChecked(true);
  }
  return TFormEx::eventFilter(watched, event);
}

// The three radio buttons share one parent and exclude each other, so checking one is enough. Any
// Reference other than 1 or 2 falls back to the current page.
void TXEForm::SetControls(const TXEControls& controls) {
  XEEdt->setText(QString::fromStdU16String(controls.Entry));
  CrossRefEdt->setText(QString::fromStdU16String(controls.CrossRef));
  BookmarkCmbBx->setCurrentText(QString::fromStdU16String(controls.Bookmark));
  (controls.Reference == 1 ? Ref2Btn : controls.Reference == 2 ? Ref3Btn : Ref1Btn)->setChecked(true);
  BChkBx->setChecked(controls.Bold);
  IChkBx->setChecked(controls.Italic);
}

// Reads both reference texts whichever type is checked; BuildXEInstruction later picks the one
// that counts.
TXEControls TXEForm::Controls() const {
  TXEControls c;
  c.Entry = XEEdt->text().toStdU16String();
  c.Reference = Ref2Btn->isChecked() ? 1 : Ref3Btn->isChecked() ? 2 : 0;
  c.CrossRef = CrossRefEdt->text().toStdU16String();
  c.Bookmark = BookmarkCmbBx->currentText().toStdU16String();
  c.Bold = BChkBx->isChecked();
  c.Italic = IChkBx->isChecked();
  return c;
}

// A refused check returns without a modal result and puts the focus on the control to correct. A
// question answered with Yes falls through to the result, as a passed check does.
void TXEForm::MarkBtnClick(bool markAll) {
  const TXEValidation check = ValidateXEControls(Controls(), markAll, FBookmarks);
  if (!check.Message.empty()) {
    if (check.Question) {
      if (ShowMessageBox(check.Message, MsgKind::Confirmation, MsgSet::YesNo) != MsgResult::Yes) {
        BookmarkCmbBx->setFocus();
        return;
      }
    } else {
      ShowMessageBox(check.Message, MsgKind::Information, MsgSet::Ok);
      (check.Focus == 1 ? static_cast<QWidget*>(CrossRefEdt) : check.Focus == 2 ? static_cast<QWidget*>(BookmarkCmbBx)
                                                                                 : static_cast<QWidget*>(XEEdt))
          ->setFocus();
      return;
    }
  }
  SetModalResult(markAll ? XEResult::MarkAll : XEResult::Mark);
}

int32_t ExecuteXEDialog(std::u16string& instruction, int32_t mode, const std::vector<std::u16string>& bookmarks,
                        QWidget* parent) {
  TXEForm form(mode, bookmarks, parent);
  form.SetControls(XEControlsFromInstruction(instruction));
  form.exec();
  const int32_t result = form.ModalResult();
  // Anything but the two mark results counts as a cancel, including a window closed without a
  // button, and leaves the caller's instruction untouched.
  if (result != XEResult::Mark && result != XEResult::MarkAll) return XEResult::Cancel;
  instruction = BuildXEInstruction(form.Controls());
  return result;
}

}  // namespace tessarin
