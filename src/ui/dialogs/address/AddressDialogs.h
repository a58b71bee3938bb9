// AddressDialogs.h — the address book windows: the Address Books manager (create, edit, delete
// books), the address editor (one title and address, optionally with the book it goes to) and
// the book window, which edits one book or chooses addresses from the books for envelopes and
// for Insert Addresses. Also the two services envelopes call: whether any book exists, and the
// offer to keep a new delivery address.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "controls/FormBases.h"
#include "tools/address/AddressBook.h"

namespace tessarin {

// What the windows ask of the desktop; tests replace them.
struct TAddressDialogServices {
  std::function<void(const std::filesystem::path& folder)> OpenFolder;
  // The "Create New Address Book" save dialog in the proposed file's folder; empty on Cancel.
  std::function<std::filesystem::path(QWidget* parent, const std::filesystem::path& proposed)> ChooseNewBook;
  // The "Open CSV File" dialog; empty on Cancel.
  std::function<std::filesystem::path(QWidget* parent)> ChooseCsvFile;
  // The CSV import of the file; nullopt when it was cancelled or the file is no CSV file.
  std::function<std::optional<TEnvAddressList>(QWidget* parent, const std::filesystem::path& file)> ImportCsv;
};
TAddressDialogServices& AddressDialogServices();

// Converts between the books' 8-bit text (CR LF line ends) and the controls' text.
QString AddressToQt(const std::string& text);
std::string AddressFromQt(const QString& text);

// Shows the books' display names; "(No Address Books available)" without books.
void FillAddressBookList(const std::vector<std::filesystem::path>& books, QListWidget& list);
// True when a book exists; without one, offers to open the manager.
bool CheckAddressBooks();
// After an envelope was made: offers to add its delivery address to a book unless one has it.
void OfferAddDeliveryAddress(const std::string& address);

class TManageAddrBookFrm final : public TFormEx {
  Q_OBJECT
public:
  static constexpr int32_t HelpContext = 36500;
  explicit TManageAddrBookFrm(QWidget* parent = nullptr);
  ~TManageAddrBookFrm() override;

  void Refresh();
  void ViewFldrBtnClick();
  void NewBtnClick();
  void EditBtnClick();
  void DelBtnClick();
  std::filesystem::path SelectedBook() const;

  QLineEdit* FldrEdt;
  QPushButton* ViewBtn;
  QListWidget* AvailLstBx;
  QPushButton* NewBtn;
  QPushButton* EditBtn;
  QPushButton* DelBtn;
  QPushButton* CloseBtn;

private:
  void SelectBook(const std::filesystem::path& book);
  std::filesystem::path FFolder;
  std::vector<std::filesystem::path> FBooks;
};

class TEditAddrForm final : public TStdDlgForm {
  Q_OBJECT
public:
  TEditAddrForm(const std::string& title, const std::string& address, bool chooseBook, QWidget* parent = nullptr);
  ~TEditAddrForm() override;
  void DlgButtonClick(QObject* sender) override;
  void LoadBooks();

  std::string Title() const;
  // The address as a book keeps it (see AddressForBook).
  std::string Address() const;
  std::filesystem::path Book() const;

  QComboBox* BookCmbBx;
  QLineEdit* AddrNameEdt;
  QPlainTextEdit* AddrMemo;

private:
  bool FChooseBook;
  std::vector<std::filesystem::path> FBooks;
};

// Edits (title and address in and out); with chooseBook also asks the book, returned in book.
bool ExecuteEditAddrDialog(std::string& title, std::string& address, std::filesystem::path* book, QWidget* parent = nullptr);

class TEditAddrBookFrm final : public TStdDlgForm {
  Q_OBJECT
public:
  TEditAddrBookFrm(const std::filesystem::path& book, bool multiple, bool choose, const std::filesystem::path& excluded,
                   QWidget* parent = nullptr);
  ~TEditAddrBookFrm() override;

  void LoadBooks();
  void RefreshEntries();
  void BookCmbBxChange();
  void NewBtnClick();
  void EditBtnClick();
  void DelBtnClick();
  void ImportFromBook();
  void ImportFromCsv();
  void EditMailListBtnClick();
  void SelectAll();

  const std::filesystem::path& CurrentBook() const { return FCurrentBook; }
  TEnvAddressList& Entries() { return FEntries; }
  // Moves the selected entries out, in list order.
  TEnvAddressList TakeSelected();

  QComboBox* BookCmbBx;
  QListWidget* AddrLstBx;
  QLabel* HintLbl;
  QPlainTextEdit* AddrMemo;
  QPushButton* NewBtn;
  QPushButton* EditBtn;
  QPushButton* DelBtn;
  QToolButton* AddBtn;
  QMenu* AddPopupMenu;
  QPushButton* EditMailListBtn;

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  // The entry made as given, found again after normalising: under its title or a numbered one.
  void SelectNormalized(const TEnvAddress& made);
  void SelectRow(int row);
  void AppendAndSelectLast(TEnvAddressList added);

  bool FMultiple;
  bool FChoose;
  std::filesystem::path FCurrentBook;
  std::filesystem::path FExcluded;
  std::vector<std::filesystem::path> FBooks;
  TEnvAddressList FEntries;
  bool FRefreshing = false;
};

// Runs the manager; the book window hides its manager button meanwhile.
void ExecuteManageAddrBooksDialog(QWidget* parent = nullptr);
bool AddressBookManagerOpen();
// Edits one book and writes it on OK.
bool ExecuteEditAddrBookDialog(const std::filesystem::path& book, QWidget* parent = nullptr);
// Chooses addresses from the books (all but the excluded one), starting at the book chosen last.
bool ExecuteSelectAddressDialog(const std::filesystem::path& excluded, TEnvAddressList& chosen, bool multiple,
                                QWidget* parent = nullptr);

}  // namespace tessarin
