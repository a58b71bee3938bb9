/*
 * Runs the address book dialogs: a manager for the book files in one folder, a window that edits a
 * book or picks addresses from it, and an editor for a single address. The book window works on
 * FEntries, a copy read from the file, and ExecuteEditAddrBookDialog writes it back only after OK.
 * Addresses are kept as code page text with CRLF line ends and pass through AddressToQt and
 * AddressFromQt on the way to and from the controls. The Execute functions treat a dialog result
 * of 1 as OK. File choosers and the CSV import are reached through AddressDialogServices.
 */
#include "ui/dialogs/address/AddressDialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <system_error>

#include "controls/MessageBoxes.h"
#include "controls/TDlgButtons.h"
#include "controls/WindowHelpers.h"
#include "foundation/CodePages.h"
#include "foundation/Errors.h"
#include "foundation/Paths.h"
#include "foundation/TOptions.h"
#include "foundation/ToolTexts.h"
#include "ui/dialogs/DialogLayout.h"
#include "ui/dialogs/TDlgFormManager.h"
#include "ui/dialogs/address/ImportCsvForm.h"

namespace fs = std::filesystem;

namespace tessarin {

namespace {

constexpr const char16_t* NoBooksText = u"(No Address Books available)";
constexpr const char16_t* NoAddressesText = u"(No Addresses in this Address Book)";
constexpr uint8_t DeleteAddressesMessage = 21;
constexpr uint8_t AddDeliveryAddressMessage = 13;

// Set while ExecuteManageAddrBooksDialog runs. The book window reads it to hide its own button for
// the manager, so that the manager is not opened again from a book that was opened out of it.
bool ManagerOpen = false;

std::u16string Wide(std::string_view text) { return AnsiToWide(text, DefaultCodePage()); }

// Replaces the first %s only, and does not scan the inserted value, so an address that itself
// contains %s is shown as it is. A pattern without %s comes back unchanged.
std::u16string Format1(std::u16string_view pattern, std::u16string_view value) {
  std::u16string text(pattern);
  const size_t at = text.find(u"%s");
  if (at != std::u16string::npos) text.replace(at, 2, value);
  return text;
}

// Compares resolved paths, so "/a/b/../c" and "/a/c" count as the same when b is a plain folder.
// The weak form also accepts paths whose last parts do not exist yet; where resolving fails, the
// path is compared as given. LoadBooks uses it for book files as well.
bool SameFolder(const fs::path& a, const fs::path& b) {
  std::error_code ea, eb;
  const fs::path ca = fs::weakly_canonical(a, ea), cb = fs::weakly_canonical(b, eb);
  return (ea ? a : ca) == (eb ? b : cb);
}

std::vector<fs::path> BooksOfFolder() { return ListAddressBooks(AddressBookFolder()); }

QFont AddressFont(const QWidget& widget) {
  QFont font = widget.font();
  font.setFamily(QStringLiteral("Arial"));
  return font;
}

QLabel* BoldLabel(const char16_t* text, QWidget* buddy, QWidget* parent) {
  QLabel* label = BuddyLabel(text, buddy, parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

// "Address Book:" with the book choice; hidden where no book is chosen, so that the rest moves up.
QWidget* BookPanel(QComboBox* books, bool shown, QWidget* parent) {
  auto* panel = new QWidget(parent);
  auto* row = new QVBoxLayout(panel);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(BuddyLabel(u"Address &Book:", books, panel));
  row->addWidget(books);
  panel->setVisible(shown);
  return panel;
}

// Keeps the memo's text within the address limit.
void LimitMemo(QPlainTextEdit* memo) {
  QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo] {
    const QString text = memo->toPlainText();
    // The limit counts the stored form, not the characters on screen: each line break takes two
    // bytes there, so "ab\ncd" counts as 6.
    if (AddressFromQt(text).size() <= MaxAddressText) return;
    // Without the blocker, setPlainText would raise textChanged again and re-enter this handler.
    QSignalBlocker block(memo);
    memo->setPlainText(AddressToQt(AddressFromQt(text).substr(0, MaxAddressText)));
    // setPlainText puts the cursor at the start, which would make the user's next characters land
    // before the text.
    memo->moveCursor(QTextCursor::End);
  });
}

// Fills a book choice with the books' display names, keeping the chosen name; the current book
// follows the choice. Without books the box says so and is disabled.
void FillBookCombo(QComboBox& box, const std::vector<fs::path>& books, const QString& keep) {
  // Filling must not look like a choice by the user, so no change signal leaves the box; callers
  // read the new current book themselves afterwards.
  QSignalBlocker block(&box);
  box.clear();
  if (books.empty()) {
    box.addItem(Ui(NoBooksText));
    box.setEnabled(false);
    return;
  }
  std::vector<std::pair<QString, size_t>> names;
  for (size_t i = 0; i < books.size(); ++i) names.emplace_back(AddressToQt(AddressBookDisplayName(books[i])), i);
  std::stable_sort(names.begin(), names.end(),
                   [](const auto& a, const auto& b) { return QString::localeAwareCompare(a.first, b.first) < 0; });
  // The data is the position in books, as sorting changes the row order. With books {Zoo, Abc},
  // row 0 shows Abc and carries 1, so ComboBook returns books[1].
  for (const auto& [name, index] : names) box.addItem(name, QVariant::fromValue(qulonglong(index)));
  const int found = box.findText(keep);
  box.setCurrentIndex(found >= 0 ? found : 0);
  box.setEnabled(true);
}

// Needs the same vector that filled the box. A disabled box holds only the notice that there are
// no books, so it yields an empty path, as does a box without a choice.
fs::path ComboBook(const QComboBox& box, const std::vector<fs::path>& books) {
  if (!box.isEnabled() || box.currentIndex() < 0) return {};
  const size_t index = size_t(box.currentData().toULongLong());
  return index < books.size() ? books[index] : fs::path();
}

// A null lastAddr keeps the remembered title and changes only the book.
void SetEnvelopeLastBook(const fs::path& book, const std::string* lastAddr) {
  if (!OptionsExist()) return;
  Options().Internal.Envelopes.LastAddrBook = book;
  if (lastAddr) Options().Internal.Envelopes.LastAddr = *lastAddr;
}

}  // namespace

// The table is built on the first call and handed out by reference, so an entry assigned by a
// caller serves all later uses. Only OpenFolder is tested before it is called; the other entries
// must stay callable. The choosers return an empty path when the user cancels.
TAddressDialogServices& AddressDialogServices() {
  static TAddressDialogServices services = [] {
    TAddressDialogServices s;
    s.OpenFolder = [](const fs::path& folder) {
      QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder.string())));
    };
    s.ChooseNewBook = [](QWidget* parent, const fs::path& proposed) -> fs::path {
      QFileDialog dialog(parent, QStringLiteral("Create New Address Book"), QString::fromStdString(proposed.parent_path().string()),
                         QStringLiteral("Text Files (*.txt)"));
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      dialog.setOption(QFileDialog::DontUseNativeDialog);
      dialog.setDefaultSuffix(QStringLiteral("txt"));
      dialog.selectFile(QString::fromStdString(proposed.filename().string()));
      if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
      return fs::path(dialog.selectedFiles().front().toStdString());
    };
    s.ChooseCsvFile = [](QWidget* parent) -> fs::path {
      QFileDialog dialog(parent, QStringLiteral("Open CSV File"), QString(),
                         QStringLiteral("Comma Separated Values Files (*.csv)"));
      dialog.setFileMode(QFileDialog::ExistingFile);
      dialog.setOption(QFileDialog::DontUseNativeDialog);
      dialog.setDefaultSuffix(QStringLiteral("csv"));
      if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
      return fs::path(dialog.selectedFiles().front().toStdString());
    };
    s.ImportCsv = [](QWidget* parent, const fs::path& file) { return ExecuteImportCSVDialog(file, parent); };
    return s;
  }();
  return services;
}

QString AddressToQt(const std::string& text) {
  QString result = QString::fromStdU16String(Wide(text));
  result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return result;
}

// Brings every line end to a single LF first, and only then to CRLF; otherwise an existing CRLF
// would become CR CR LF. "a\r\nb\rc" turns into "a\nb\nc" and then "a\r\nb\r\nc".
std::string AddressFromQt(const QString& text) {
  QString lines = text;
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  lines.replace(QChar(u'\r'), QChar(u'\n'));
  lines.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  return WideToAnsi(lines.toStdU16String(), DefaultCodePage());
}

void FillAddressBookList(const std::vector<fs::path>& books, QListWidget& list) {
  // The notice row carries no path in its data, so callers must check that there are books before
  // they read one from the current item.
  if (books.empty()) {
    list.clear();
    list.addItem(Ui(NoBooksText));
    list.setCurrentRow(-1);
    list.clearSelection();
    return;
  }
  // Copied before clear, which deletes the items. The selection is restored by display name; if
  // that name is gone, or nothing was selected, the first row is taken.
  const QString selected = list.currentItem() ? list.currentItem()->text() : QString();
  list.clear();
  for (const fs::path& book : books) {
    auto* item = new QListWidgetItem(AddressToQt(AddressBookDisplayName(book)));
    item->setData(Qt::UserRole, QString::fromStdString(book.string()));
    list.addItem(item);
  }
  const QList<QListWidgetItem*> found = list.findItems(selected, Qt::MatchExactly);
  list.setCurrentItem(!selected.isEmpty() && !found.isEmpty() ? found.front() : list.item(0));
}

// Returns false even when the user has just created books in the manager, so the caller's action
// ends here and has to be started again.
bool CheckAddressBooks() {
  if (!BooksOfFolder().empty()) return true;
  if (ShowMessageBox(u"No address books are currently available.\rCreating Address Books is easy with the Address Book "
                     u"Editor.\rWould you like to launch the Address Book Editor right now?",
                     MsgKind::Confirmation, MsgSet::YesNo) == MsgResult::Yes)
    ExecuteManageAddrBooksDialog(QApplication::activeWindow());
  return false;
}

void OfferAddDeliveryAddress(const std::string& address) {
  const std::vector<fs::path> books = ListAddressBooks(AddressBookFolder());
  // Goes through the books from last to first and stops at the first match, so a known address
  // brings up no question at all.
  for (auto book = books.rbegin(); book != books.rend(); ++book) {
    TEnvAddressList entries;
    LoadAddressBook(*book, entries);
    for (const TEnvAddress& entry : entries)
      if (SameAddressText(entry.Address, address)) return;
  }
  const std::u16string text =
      Format1(u"You have just created an envelope with the following delivery address:\r\r%s\r\rThis address is absent "
              u"from your Tessarin Address Book(s).\rWould you like to add it to one of your Address Books?",
              Wide(address));
  if (ShowOptionalMessage(text, MsgKind::Confirmation, AddDeliveryAddressMessage) != MsgResult::Yes) return;
  if (!CheckAddressBooks()) return;
  std::string title;
  std::string edited = address;
  fs::path book;
  // Passing a book pointer is what makes the editor show its book choice. The title starts empty
  // and the address is prefilled; the user may change both.
  if (!ExecuteEditAddrDialog(title, edited, &book, QApplication::activeWindow()) || book.empty()) return;
  TEnvAddressList entries;
  // The book is read only now, after the dialogs have closed, so that saving keeps entries that
  // reached the file while they were open.
  LoadAddressBook(book, entries);
  entries.push_back({title, edited});
  NormalizeAddressList(entries);
  SaveAddressBook(book, entries);
}

// The manager.

TManageAddrBookFrm::TManageAddrBookFrm(QWidget* parent) : TFormEx(parent) {
  setWindowTitle(QStringLiteral("Address Books"));
  SetHelpId(HelpContext);
  FldrEdt = new QLineEdit(this);
  FldrEdt->setReadOnly(true);
  FldrEdt->setMinimumWidth(340);
  ViewBtn = new QPushButton(QStringLiteral("&View..."), this);
  AvailLstBx = new QListWidget(this);
  // Sorted rows need not follow the order of FBooks, so each item carries its own path and the row
  // number is never used as an index into FBooks.
  AvailLstBx->setSortingEnabled(true);
  NewBtn = new QPushButton(QStringLiteral("&New..."), this);
  EditBtn = new QPushButton(QStringLiteral("&Edit..."), this);
  DelBtn = new QPushButton(QStringLiteral("&Delete"), this);
  CloseBtn = new QPushButton(QStringLiteral("Close"), this);
  auto* grid = new QGridLayout(this);
  grid->addWidget(BuddyLabel(u"Address Book &folder:", FldrEdt, this), 0, 0, 1, 2);
  grid->addWidget(FldrEdt, 1, 0);
  grid->addWidget(ViewBtn, 1, 1);
  grid->addWidget(BuddyLabel(u"Available Address &Books:", AvailLstBx, this), 2, 0, 1, 2);
  grid->addWidget(AvailLstBx, 3, 0, 5, 1);
  grid->addWidget(NewBtn, 3, 1);
  grid->addWidget(EditBtn, 4, 1);
  grid->addWidget(DelBtn, 5, 1);
  grid->setRowStretch(6, 1);
  grid->addWidget(CloseBtn, 7, 1);
  connect(ViewBtn, &QPushButton::clicked, this, [this] { ViewFldrBtnClick(); });
  connect(NewBtn, &QPushButton::clicked, this, [this] { NewBtnClick(); });
  connect(EditBtn, &QPushButton::clicked, this, [this] { EditBtnClick(); });
  connect(DelBtn, &QPushButton::clicked, this, [this] { DelBtnClick(); });
  connect(CloseBtn, &QPushButton::clicked, this, [this] { done(1); });
  connect(AvailLstBx, &QListWidget::itemDoubleClicked, this, [this] { if (EditBtn->isEnabled()) EditBtnClick(); });
  // Reads the folder again whenever the application becomes active, which picks up books that were
  // copied, renamed or removed in a file manager. With the form as context, the connection ends
  // when the form is destroyed.
  connect(qApp, &QApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive) Refresh();
  });
  Refresh();
  AvailLstBx->setFocus();
}

TManageAddrBookFrm::~TManageAddrBookFrm() = default;

// Rebuilds everything from the current folder setting: path, book list and button states. It can
// run at any moment the application is activated, so pointers to list items must not be kept
// across it.
void TManageAddrBookFrm::Refresh() {
  FFolder = AddressBookFolder();
  const QString folder = QString::fromStdString(FFolder.string());
  FldrEdt->setText(folder);
  UpdateEditHint(*FldrEdt);
  // The manager is where the folder comes into being.
  if (!FFolder.empty()) ForceDirectories(FFolder);
  FBooks = BooksOfFolder();
  FillAddressBookList(FBooks, *AvailLstBx);
  const bool any = !FBooks.empty();
  AvailLstBx->setEnabled(any);
  EditBtn->setEnabled(any);
  DelBtn->setEnabled(any);
}

// The test of FBooks comes first because without books the list may still hold the notice row,
// which has no path.
fs::path TManageAddrBookFrm::SelectedBook() const {
  const QListWidgetItem* item = AvailLstBx->currentItem();
  if (FBooks.empty() || !item) return {};
  return fs::path(item->data(Qt::UserRole).toString().toStdString());
}

void TManageAddrBookFrm::SelectBook(const fs::path& book) {
  for (int i = 0; i < AvailLstBx->count(); ++i)
    if (fs::path(AvailLstBx->item(i)->data(Qt::UserRole).toString().toStdString()) == book) AvailLstBx->setCurrentRow(i);
}

void TManageAddrBookFrm::ViewFldrBtnClick() {
  // The folder may have been removed since the last Refresh, so it is created again before it is
  // shown.
  ForceDirectories(FFolder);
  if (AddressDialogServices().OpenFolder) AddressDialogServices().OpenFolder(FFolder);
}

void TManageAddrBookFrm::NewBtnClick() {
  // Asks again until the user cancels or picks a file directly in the book folder, since only that
  // folder is listed.
  for (;;) {
    fs::path chosen = AddressDialogServices().ChooseNewBook(this, NewAddressBookFileName(FFolder));
    if (chosen.empty()) return;
    // Forces the extension whatever was typed: "Friends.csv" becomes "Friends.txt".
    chosen.replace_extension(".txt");
    if (SameFolder(chosen.parent_path(), FFolder)) {
      if (!SaveStringToFile(chosen, "")) throw TFileError(TFileError::Kind::Create, chosen);
      // The new file has to be in the list before SelectBook can find its row.
      Refresh();
      SelectBook(chosen);
      return;
    }
    ShowInformation(Format1(u"All Address Books should be saved to their assigned folder:\r\"%s\"",
                            QString::fromStdString(FFolder.string()).toStdU16String()));
  }
}

void TManageAddrBookFrm::EditBtnClick() {
  const fs::path book = SelectedBook();
  if (book.empty()) return;
  ExecuteEditAddrBookDialog(book, this);
  // Needed whatever the editor returned, as the folder may have changed while it was open.
  Refresh();
}

void TManageAddrBookFrm::DelBtnClick() {
  const fs::path book = SelectedBook();
  if (book.empty()) return;
  if (ShowMessageBox(u"Are you sure that you want to delete the selected Address Book?", MsgKind::Confirmation,
                     MsgSet::YesNo) != MsgResult::Yes)
    return;
  // Noted before Refresh, which falls back to the first row once the deleted name is gone.
  // Deleting row 2 of three books leaves two, and min(2, 1) selects the new last row; after a
  // failed deletion the same row is selected again.
  const int row = AvailLstBx->currentRow();
  if (!DeleteToRecycleBin(book)) ShowError(u"Cannot delete \"" + QString::fromStdString(book.string()).toStdU16String() + u"\".");
  Refresh();
  if (!FBooks.empty()) AvailLstBx->setCurrentRow(std::min(row, AvailLstBx->count() - 1));
}

void ExecuteManageAddrBooksDialog(QWidget* parent) {
  // The flag is cleared in a destructor, so it also falls when the dialog throws. Being declared
  // before the form, the guard outlives it.
  struct TOpen {
    TOpen() { ManagerOpen = true; }
    ~TOpen() { ManagerOpen = false; }
  } open;
  TManageAddrBookFrm form(parent);
  form.exec();
}

bool AddressBookManagerOpen() { return ManagerOpen; }

// The address editor.

TEditAddrForm::TEditAddrForm(const std::string& title, const std::string& address, bool chooseBook, QWidget* parent)
    : TStdDlgForm(380, 330, parent), FChooseBook(chooseBook) {
  setWindowTitle(QString::fromUtf8(AddressEditorCaptions[title.empty() ? 0 : 1].data(),
                                   qsizetype(AddressEditorCaptions[title.empty() ? 0 : 1].size())));
  BookCmbBx = new QComboBox(this);
  AddrNameEdt = new QLineEdit(AddressToQt(title), this);
  AddrNameEdt->setMaxLength(int(MaxAddressTitle));
  AddrMemo = new QPlainTextEdit(AddressToQt(address), this);
  AddrMemo->setFont(AddressFont(*this));
  AddrMemo->setTabChangesFocus(true);
  // Connected after the initial text is in place, so the limit acts on later changes of the memo.
  LimitMemo(AddrMemo);
  auto* example = new QLabel(QStringLiteral("Tracy T Johnson\n202N 1620 W\nEAST POINT UTAH 84015\nUSA"), this);
  example->setFont(AddressFont(*this));
  example->setEnabled(false);
  auto* column = new QVBoxLayout;
  column->addWidget(BookPanel(BookCmbBx, chooseBook, this));
  column->addWidget(BoldLabel(u"Address &Title", AddrNameEdt, this));
  column->addWidget(new QLabel(QStringLiteral("(e.g., \"Milky Way Co.\" or \"My Home Address\"):"), this));
  column->addWidget(AddrNameEdt);
  column->addWidget(BoldLabel(u"&Address:", AddrMemo, this));
  auto* memoRow = new QHBoxLayout;
  memoRow->addWidget(AddrMemo, 1);
  memoRow->addWidget(example, 0, Qt::AlignTop);
  column->addLayout(memoRow);
  LayOutStdDialog(*this, column);
  // The combo box exists in both modes, but it is filled and kept up to date only when a book has
  // to be chosen.
  if (chooseBook) {
    LoadBooks();
    connect(qApp, &QApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
      if (state == Qt::ApplicationActive) LoadBooks();
    });
  }
  AddrNameEdt->setFocus();
}

TEditAddrForm::~TEditAddrForm() = default;

void TEditAddrForm::LoadBooks() {
  // The box is empty on the first call, and the last used book from the options is proposed then.
  // Later calls keep the user's choice. If the box held the notice text, that matches no book and
  // the first one is selected.
  QString keep = BookCmbBx->currentText();
  if (keep.isEmpty() && OptionsExist())
    keep = AddressToQt(AddressBookDisplayName(Options().Internal.Envelopes.LastAddrBook));
  FBooks = BooksOfFolder();
  FillBookCombo(*BookCmbBx, FBooks, keep);
  // With a book choice on show, OK needs a book to put the address in.
  if (TDlgButton* ok = DlgButtons().Button(DlgButtonKind::Ok)) ok->setEnabled(!FBooks.empty());
}

void TEditAddrForm::DlgButtonClick(QObject* sender) {
  ValidatedDlgButtonClick(*this, sender, [this] {
    if (AddrNameEdt->text().isEmpty()) {
      ShowWarning(u"Please specify address title.");
      AddrNameEdt->setFocus();
      return false;
    }
    // Line breaks are taken out for the test, so a memo that holds nothing but empty lines counts
    // as missing.
    if (WithoutLineBreaks(AddressFromQt(AddrMemo->toPlainText())).empty()) {
      ShowWarning(u"Please specify address.");
      AddrMemo->setFocus();
      return false;
    }
    return !FChooseBook || !FBooks.empty();
  });
}

std::string TEditAddrForm::Title() const { return AddressFromQt(AddrNameEdt->text()); }
std::string TEditAddrForm::Address() const { return AddressForBook(AddressFromQt(AddrMemo->toPlainText())); }
fs::path TEditAddrForm::Book() const { return FChooseBook ? ComboBook(*BookCmbBx, FBooks) : fs::path(); }

// A null book hides the book choice. On Cancel the title, the address and the book keep the values
// the caller passed in.
bool ExecuteEditAddrDialog(std::string& title, std::string& address, fs::path* book, QWidget* parent) {
  TEditAddrForm form(title, address, book != nullptr, parent);
  if (form.exec() != 1) return false;
  title = form.Title();
  address = form.Address();
  if (book) *book = form.Book();
  return true;
}

// The book window.

TEditAddrBookFrm::TEditAddrBookFrm(const fs::path& book, bool multiple, bool choose, const fs::path& excluded,
                                   QWidget* parent)
    : TStdDlgForm(460, 360, parent), FMultiple(multiple), FChoose(choose), FCurrentBook(book), FExcluded(excluded) {
  const auto caption = [](size_t i) {
    return QString::fromUtf8(AddressBookCaptions[i].data(), qsizetype(AddressBookCaptions[i].size()));
  };
  // Caption 0 is the editing window and has a %s for the book's name; captions 1 and 2 are for
  // choosing one or several addresses.
  if (choose) setWindowTitle(caption(multiple ? 2 : 1));
  else setWindowTitle(caption(0).replace(QStringLiteral("%s"), AddressToQt(AddressBookDisplayName(book))));
  BookCmbBx = new QComboBox(this);
  AddrLstBx = new QListWidget(this);
  AddrLstBx->setSelectionMode(multiple ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
  HintLbl = new QLabel(QStringLiteral("Hold Ctrl then click addresses to make multiple selections. Press Ctrl+A to select all "
                                      "addresses."),
                       this);
  HintLbl->setWordWrap(true);
  HintLbl->setVisible(multiple);
  AddrMemo = new QPlainTextEdit(this);
  AddrMemo->setReadOnly(true);
  AddrMemo->setFont(AddressFont(*this));
  AddrMemo->setTabChangesFocus(true);
  NewBtn = new QPushButton(QStringLiteral("&New..."), this);
  EditBtn = new QPushButton(QStringLiteral("&Modify..."), this);
  DelBtn = new QPushButton(QStringLiteral("&Delete"), this);
  AddBtn = new QToolButton(this);
  AddBtn->setText(QStringLiteral("Import Addresses"));
  AddBtn->setPopupMode(QToolButton::InstantPopup);
  AddPopupMenu = new QMenu(this);
  AddPopupMenu->addAction(QStringLiteral("From another &Tessarin Address Book..."), this, [this] { ImportFromBook(); });
  AddPopupMenu->addAction(QStringLiteral("From a CSV file..."), this, [this] { ImportFromCsv(); });
  AddBtn->setMenu(AddPopupMenu);
  EditMailListBtn = new QPushButton(QStringLiteral("&Manage Address Books..."), this);
  // Entries can be changed only in the editing mode. When addresses are chosen, nothing is written
  // back to the book, so these buttons are hidden.
  for (QWidget* w : std::initializer_list<QWidget*>{NewBtn, EditBtn, DelBtn, AddBtn}) w->setVisible(!choose);
  EditMailListBtn->setVisible(!ManagerOpen);

  auto* column = new QVBoxLayout;
  column->addWidget(BookPanel(BookCmbBx, choose, this));
  auto* grid = new QGridLayout;
  grid->addWidget(BuddyLabel(u"&Addresses:", AddrLstBx, this), 0, 0);
  grid->addWidget(BuddyLabel(u"&Selected Address:", AddrMemo, this), 0, 1);
  grid->addWidget(AddrLstBx, 1, 0);
  grid->addWidget(AddrMemo, 1, 1);
  grid->addWidget(HintLbl, 2, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{NewBtn, EditBtn, DelBtn, AddBtn}) buttons->addWidget(w);
  buttons->addStretch(1);
  grid->addLayout(buttons, 3, 0, 1, 2);
  // Without the hint line the list gets two more text lines of height: with a font 16 pixels high,
  // 180 + 2 * 16 = 212.
  AddrLstBx->setMinimumSize(200, multiple ? 180 : 180 + 2 * AddrLstBx->fontMetrics().height());
  AddrMemo->setMinimumSize(200, 120);
  column->addLayout(grid);
  LayOutStdDialog(*this, column, {EditMailListBtn});

  connect(BookCmbBx, &QComboBox::currentIndexChanged, this, [this] { BookCmbBxChange(); });
  // Selection and current row can change separately in a list, so both signals lead to
  // RefreshEntries; its guard stops the calls it causes itself.
  connect(AddrLstBx, &QListWidget::itemSelectionChanged, this, [this] { RefreshEntries(); });
  connect(AddrLstBx, &QListWidget::currentRowChanged, this, [this] { RefreshEntries(); });
  connect(AddrLstBx, &QListWidget::itemDoubleClicked, this, [this] {
    if (FChoose) DlgButtonClick(AddrLstBx);
    else EditBtnClick();
  });
  connect(NewBtn, &QPushButton::clicked, this, [this] { NewBtnClick(); });
  connect(EditBtn, &QPushButton::clicked, this, [this] { EditBtnClick(); });
  connect(DelBtn, &QPushButton::clicked, this, [this] { DelBtnClick(); });
  connect(EditMailListBtn, &QPushButton::clicked, this, [this] { EditMailListBtnClick(); });

  // LoadBooks fills FEntries and leaves the list empty, RefreshEntries then builds the rows, and
  // only after that is there a row to select.
  LoadBooks();
  RefreshEntries();
  if (choose) {
    // A choice starts on the address used last, found by its title, or on the first row when the
    // book has no such title.
    std::string last = OptionsExist() ? Options().Internal.Envelopes.LastAddr : std::string();
    const auto found = std::find_if(FEntries.begin(), FEntries.end(), [&](const TEnvAddress& e) { return e.Title == last; });
    SelectRow(found == FEntries.end() ? 0 : int(found - FEntries.begin()));
  } else {
    // The first entry is selected, not just current, so that Delete has something to delete.
    SelectRow(0);
  }
  AddrLstBx->setFocus();
}

TEditAddrBookFrm::~TEditAddrBookFrm() = default;

void TEditAddrBookFrm::LoadBooks() {
  FBooks.clear();
  // The excluded book is the one that receives an import, so it is not offered as its own source.
  for (const fs::path& book : BooksOfFolder())
    if (FExcluded.empty() || !SameFolder(book, FExcluded)) FBooks.push_back(book);
  if (FChoose) {
    // Keeps the choice in the box only if it is a real book: the notice row has no data.
    // Otherwise, as on the first call, the name of FCurrentBook is looked up.
    const QString keep =
        BookCmbBx->isEnabled() && BookCmbBx->count() > 0 && !FBooks.empty() && BookCmbBx->currentIndex() >= 0 &&
                !BookCmbBx->currentData().isNull()
            ? BookCmbBx->currentText()
            : AddressToQt(AddressBookDisplayName(FCurrentBook));
    FillBookCombo(*BookCmbBx, FBooks, keep);
    // The proposed book may no longer exist, in which case FillBookCombo has moved to the first
    // one, so the current book is taken from the box.
    FCurrentBook = ComboBook(*BookCmbBx, FBooks);
  }
  FEntries.clear();
  if (!FCurrentBook.empty()) LoadAddressBook(FCurrentBook, FEntries);
  // The list is emptied silently, so RefreshEntries does not run in the middle. Callers must call
  // it next, as the rows no longer match FEntries.
  QSignalBlocker block(AddrLstBx);
  AddrLstBx->clear();
}

void TEditAddrBookFrm::RefreshEntries() {
  // Clearing, adding and selecting rows below raises the signals that lead back here; the nested
  // calls return at once and the outer one finishes the work.
  if (FRefreshing) return;
  FRefreshing = true;
  struct TDone {
    bool& Flag;
    ~TDone() { Flag = false; }
  } done{FRefreshing};
  TDlgButton* ok = DlgButtons().Button(DlgButtonKind::Ok);
  if (FEntries.empty()) {
    AddrLstBx->clear();
    AddrLstBx->addItem(Ui(FBooks.empty() && FChoose ? NoBooksText : NoAddressesText));
    for (QWidget* w : std::initializer_list<QWidget*>{AddrLstBx, AddrMemo, EditBtn, DelBtn}) w->setEnabled(false);
    AddrMemo->clear();
    // An empty book can still be confirmed with OK when it is being edited, which saves it empty.
    // When choosing, there is nothing to return.
    if (ok) ok->setEnabled(!FChoose);
    return;
  }
  AddrLstBx->setEnabled(true);
  // With an unchanged number of rows only the texts are replaced, which keeps the selection. This
  // also covers the first address of an empty book: the single notice row becomes the row of the
  // single entry. Code that needs a fresh selection clears the list beforehand.
  if (AddrLstBx->count() == int(FEntries.size()) && AddrLstBx->isEnabled()) {
    for (size_t i = 0; i < FEntries.size(); ++i) AddrLstBx->item(int(i))->setText(AddressToQt(FEntries[i].Title));
  } else {
    AddrLstBx->clear();
    for (const TEnvAddress& entry : FEntries) AddrLstBx->addItem(AddressToQt(entry.Title));
  }
  if (FMultiple && AddrLstBx->selectedItems().isEmpty()) AddrLstBx->item(0)->setSelected(true);
  // Makes the first row current without selecting it.
  if (AddrLstBx->currentRow() < 0) AddrLstBx->setCurrentRow(0, QItemSelectionModel::NoUpdate);
  const int selected = int(AddrLstBx->selectedItems().size());
  // With several addresses selected there is no single one to show or modify, so the memo is
  // emptied and disabled along with the Modify button, while Delete stays available.
  const bool one = !FMultiple || selected == 1;
  int row = AddrLstBx->currentRow();
  // Ctrl+click can deselect the row that stays current, so the one selected row is shown rather
  // than the current one.
  if (FMultiple && selected == 1) row = AddrLstBx->row(AddrLstBx->selectedItems().front());
  AddrMemo->setPlainText(one && row >= 0 && size_t(row) < FEntries.size() ? AddressToQt(FEntries[size_t(row)].Address) : QString());
  AddrMemo->setEnabled(one);
  EditBtn->setEnabled(one);
  DelBtn->setEnabled(true);
  if (ok) ok->setEnabled(true);
}

void TEditAddrBookFrm::SelectRow(int row) {
  // Must come before the clamp, whose upper bound would be -1 for an empty list, below its lower
  // bound of 0.
  if (FEntries.empty()) return;
  row = std::clamp(row, 0, int(FEntries.size()) - 1);
  AddrLstBx->clearSelection();
  AddrLstBx->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
  RefreshEntries();
}

void TEditAddrBookFrm::BookCmbBxChange() {
  FCurrentBook = ComboBook(*BookCmbBx, FBooks);
  FEntries.clear();
  if (!FCurrentBook.empty()) LoadAddressBook(FCurrentBook, FEntries);
  {
    QSignalBlocker block(AddrLstBx);
    // Without this, a book with as many entries as the previous one would only have its texts
    // replaced and would inherit the old selection.
    AddrLstBx->clear();
  }
  RefreshEntries();
  SelectRow(0);
}

void TEditAddrBookFrm::EditMailListBtnClick() {
  ExecuteManageAddrBooksDialog(this);
  // Books may have been created or deleted in the manager, so the choice, the entries and the rows
  // are all built again.
  LoadBooks();
  RefreshEntries();
  SelectRow(0);
}

void TEditAddrBookFrm::NewBtnClick() {
  std::string title, address;
  if (!ExecuteEditAddrDialog(title, address, nullptr, this)) return;
  TEnvAddress added{title, address};
  // The change stays in memory. The separate copy in added is what finds the entry again after
  // normalising has worked on the list.
  FEntries.push_back(added);
  NormalizeAddressList(FEntries);
  RefreshEntries();
  SelectNormalized(added);
}

void TEditAddrBookFrm::SelectNormalized(const TEnvAddress& made) {
  // Normalising may have renamed it: find it by its address under its title or a numbered one.
  const int32_t row = FindNormalizedAddress(FEntries, made);
  if (row >= 0) SelectRow(row);
}

void TEditAddrBookFrm::EditBtnClick() {
  // A double-click with Ctrl or Shift held is part of selecting rows and must not open the editor.
  if (QApplication::keyboardModifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) return;
  const int row = AddrLstBx->currentRow();
  if (FEntries.empty() || row < 0 || size_t(row) >= FEntries.size()) return;
  // The reference stays in use across the modal editor, so nothing may add or remove entries while
  // that is open.
  TEnvAddress& entry = FEntries[size_t(row)];
  std::string title = entry.Title, address = entry.Address;
  if (!ExecuteEditAddrDialog(title, address, nullptr, this)) return;
  entry = {title, address};
  NormalizeAddressList(FEntries);
  RefreshEntries();
  SelectNormalized({title, address});
}

void TEditAddrBookFrm::DelBtnClick() {
  if (FEntries.empty() || AddrLstBx->selectedItems().isEmpty()) return;
  if (ShowOptionalMessage(u"Are you sure that you want to delete the selected address(es)?", MsgKind::Confirmation,
                          DeleteAddressesMessage) != MsgResult::Yes)
    return;
  int last = -1;
  // Runs from the end, so that erasing an entry does not shift the rows still to be visited; last
  // is therefore the highest selected row. Rows and FEntries share the same order, as this list is
  // not sorted.
  for (int i = AddrLstBx->count() - 1; i >= 0; --i)
    if (AddrLstBx->item(i)->isSelected()) {
      if (last < 0) last = i;
      FEntries.erase(FEntries.begin() + i);
    }
  // Counted before the list is cleared, since the selection goes with the rows.
  const int removed = int(AddrLstBx->selectedItems().size());
  {
    QSignalBlocker block(AddrLstBx);
    AddrLstBx->clear();
  }
  RefreshEntries();
  // Selects the entry that followed the last deleted one. With rows 2 and 4 of six deleted, 4 - 2
  // + 1 = 3 is the former row 5. With rows 4 and 5 deleted, 5 - 2 + 1 = 4 is limited to row 3, the
  // new end.
  SelectRow(last - removed + 1);
}

void TEditAddrBookFrm::AppendAndSelectLast(TEnvAddressList added) {
  if (added.empty()) return;
  // Copied first, because the loop below moves the texts out of added.
  const TEnvAddress lastAdded = added.back();
  for (TEnvAddress& entry : added) FEntries.push_back(std::move(entry));
  NormalizeAddressList(FEntries);
  {
    QSignalBlocker block(AddrLstBx);
    AddrLstBx->clear();
  }
  RefreshEntries();
  // Normalising may have extended the title with a number, so the address must match and the title
  // need only begin with the added one. If no entry fits, the last row is selected.
  for (size_t i = 0; i < FEntries.size(); ++i)
    if (SameAddressText(FEntries[i].Address, lastAdded.Address) && FEntries[i].Title.starts_with(lastAdded.Title))
      return SelectRow(int(i));
  SelectRow(int(FEntries.size()) - 1);
}

void TEditAddrBookFrm::ImportFromBook() {
  // One book in the folder is the one being edited, so an import needs at least two.
  if (ListAddressBooks(AddressBookFolder()).size() <= 1) {
    ShowInformation(u"Sorry but no other Tessarin Address Book is available. Note that you can only import addresses "
                    u"from proprietary Tessarin Address Books.");
    return;
  }
  TEnvAddressList chosen;
  // The current book is excluded from the choice, and several addresses may be taken at once.
  if (ExecuteSelectAddressDialog(FCurrentBook, chosen, true, this)) AppendAndSelectLast(std::move(chosen));
}

void TEditAddrBookFrm::ImportFromCsv() {
  const fs::path file = AddressDialogServices().ChooseCsvFile(this);
  if (file.empty()) return;
  std::optional<TEnvAddressList> imported = AddressDialogServices().ImportCsv(this, file);
  // No value means that the import was not carried out. An empty list is a valid result: nothing
  // is added and the message reports 0.
  if (!imported) return;
  // Taken before the list is moved away.
  const size_t count = imported->size();
  AppendAndSelectLast(std::move(*imported));
  ShowInformation(u"Imported " + QString::number(qulonglong(count)).toStdU16String() + u" address(es).");
}

void TEditAddrBookFrm::SelectAll() {
  if (FMultiple && !FEntries.empty()) {
    AddrLstBx->selectAll();
    RefreshEntries();
  }
}

void TEditAddrBookFrm::keyPressEvent(QKeyEvent* event) {
  // Key events reach the window when the focused control does not take them, so Ctrl+A works
  // outside the list too. The key is consumed even in single selection, where SelectAll does
  // nothing.
  if (event->key() == Qt::Key_A && event->modifiers() == Qt::ControlModifier) {
    SelectAll();
    event->accept();
    return;
  }
  TStdDlgForm::keyPressEvent(event);
}

// Returns copies in list order. In single selection the current row counts when nothing is
// selected; the notice row never gets this far, since it appears only when FEntries is empty.
TEnvAddressList TEditAddrBookFrm::TakeSelected() {
  TEnvAddressList chosen;
  if (FEntries.empty()) return chosen;
  for (int i = 0; i < AddrLstBx->count() && size_t(i) < FEntries.size(); ++i)
    if (AddrLstBx->item(i)->isSelected() || (!FMultiple && i == AddrLstBx->currentRow() && AddrLstBx->selectedItems().isEmpty()))
      chosen.push_back(FEntries[size_t(i)]);
  return chosen;
}

bool ExecuteEditAddrBookDialog(const fs::path& book, QWidget* parent) {
  PushCurrentDir();
  // The pop in the destructor matches the push on every way out, and runs after the form is
  // destroyed because the form is declared later.
  struct TPop {
    ~TPop() { PopCurrentDir(); }
  } pop;
  TEditAddrBookFrm form(book, false, false, {}, parent);
  if (form.exec() != 1) return false;
  SaveAddressBook(book, form.Entries());
  return true;
}

bool ExecuteSelectAddressDialog(const fs::path& excluded, TEnvAddressList& chosen, bool multiple, QWidget* parent) {
  const fs::path last = OptionsExist() ? Options().Internal.Envelopes.LastAddrBook : fs::path();
  TEditAddrBookFrm form(last, multiple, true, excluded, parent);
  if (form.exec() != 1) return false;
  chosen = form.TakeSelected();
  // OK without a selected address counts as Cancel, and the remembered book stays as it was.
  if (chosen.empty()) return false;
  // The title is remembered only for a single address; after a multiple choice the earlier one
  // stays.
  SetEnvelopeLastBook(form.CurrentBook(), chosen.size() == 1 ? &chosen.front().Title : nullptr);
  return true;
}

}  // namespace tessarin
