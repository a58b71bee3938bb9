// The address book windows: the manager's new books, the address editor's checks, the book
// window's selection and imports, and the CSV import dialog.
#include "ui/dialogs/address/AddressDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>


#include "controls/TDlgButtons.h"
#include "foundation/TOptions.h"
#include "support/ModalWatchdog.h"
#include "support/OptionsFixture.h"
#include "ui/dialogs/DialogTestSupport.h"
#include "ui/dialogs/address/ImportCsvForm.h"

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

// Every test here works on a scratch folder that the options name as the address book folder. The
// fixture only sets the path: the folder does not have to exist, and the first test relies on the
// manager creating it. The pickers and the CSV import go through replaceable services, so a test
// can answer them without a real dialog.
class AddressDialogsTest : public TOptionsFixture {
protected:
  void SetUp() override {
    TOptionsFixture::SetUp();
    Folder = Scratch.Path() / "Address Books";
    Options().Internal.Envelopes.AddrBookFolder = Folder;
    // The services are one shared object handed out by reference, so what a test assigns outlives
    // it unless the copy taken here is put back.
    Saved = AddressDialogServices();
  }
  void TearDown() override {
    // The lambdas that tests install capture their locals by reference, and those locals are gone
    // by the time this runs. Putting the saved services back keeps a later test from calling into
    // them.
    AddressDialogServices() = Saved;
    TOptionsFixture::TearDown();
  }
  // A book is a plain text file in the folder. Its name without ".txt" is what the lists and combo
  // boxes show, so Book("Work", "") appears as "Work".
  void Book(const std::string& name, std::string_view text) { WriteText(Folder / (name + ".txt"), text); }
  static std::vector<QString> Texts(const QListWidget& list) {
    std::vector<QString> texts;
    for (int i = 0; i < list.count(); ++i) texts.push_back(list.item(i)->text());
    return texts;
  }

  fs::path Folder;
  TAddressDialogServices Saved;
};

TEST_F(AddressDialogsTest, TheManagerCreatesNewBooksOnlyInTheAddressBookFolder) {
  TManageAddrBookFrm form;
  EXPECT_TRUE(fs::is_directory(Folder)) << "the folder is made when the manager refreshes";
  // With no books the list still has one row, a placeholder. The disabled buttons below show that
  // this row is not treated as a book to edit or delete.
  EXPECT_EQ(Texts(*form.AvailLstBx), (std::vector<QString>{"(No Address Books available)"}));
  EXPECT_FALSE(form.EditBtn->isEnabled());
  EXPECT_FALSE(form.DelBtn->isEnabled());

  // The first answer lies outside the folder and the second lacks an extension, so a single click
  // has to refuse, ask again and then add ".txt" itself.
  std::vector<fs::path> answers{Scratch.Path() / "Elsewhere.txt", Folder / "Friends"};
  std::vector<fs::path> proposed;
  AddressDialogServices().ChooseNewBook = [&](QWidget*, const fs::path& offer) {
    proposed.push_back(offer);
    // Each call uses up one answer, so the picker may be asked twice and no more.
    fs::path answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  };
  const std::u16string message = MessageDuring([&] { form.NewBtnClick(); });
  EXPECT_EQ(message, u"All Address Books should be saved to their assigned folder:\r\"" + Folder.u16string() + u"\"");
  EXPECT_FALSE(fs::exists(Scratch.Path() / "Elsewhere.txt"));
  EXPECT_TRUE(fs::exists(Folder / "Friends.txt"));
  // What is offered is a full path inside the folder, with number 1 because no book exists yet.
  EXPECT_EQ(proposed.front(), Folder / "My Address Book 1.txt");
  EXPECT_EQ(Texts(*form.AvailLstBx), (std::vector<QString>{"Friends"}));
  EXPECT_EQ(form.SelectedBook(), Folder / "Friends.txt");
  EXPECT_TRUE(form.EditBtn->isEnabled());
}

// The title is checked before the address, and a failed check leaves the dialog open. The third
// constructor argument decides whether a book can be chosen as well; with false the combo box is
// hidden.
TEST_F(AddressDialogsTest, TheAddressEditorNeedsATitleAndAnAddressAndKeepsEmptyLinesAsBlanks) {
  TEditAddrForm form("", "", false);
  EXPECT_EQ(form.windowTitle(), "New Address");
  EXPECT_FALSE(form.BookCmbBx->isVisibleTo(&form));
  TDlgButton* ok = form.DlgButtons().Button(DlgButtonKind::Ok);
  EXPECT_EQ(MessageDuring([&] { ok->click(); }), u"Please specify address title.");
  form.AddrNameEdt->setText("Home");
  // Line breaks alone do not count as an address, although the memo is not empty.
  form.AddrMemo->setPlainText("\n\n");
  EXPECT_EQ(MessageDuring([&] { ok->click(); }), u"Please specify address.");
  // Both refused clicks have left the modal result at 0, so the dialog was never accepted.
  EXPECT_EQ(form.ModalResult(), 0);
  form.AddrMemo->setPlainText("Jo\n\n1 Road");
  EXPECT_EQ(MessageDuring([&] { ok->click(); }), u"");
  EXPECT_EQ(form.ModalResult(), 1);
  // The empty middle line comes back as a line holding one space. In a book file an empty line
  // separates two entries, so a truly empty line inside an address would split it when the book is
  // read again.
  EXPECT_EQ(form.Address(), "Jo\r\n \r\n1 Road");
  EXPECT_EQ(TEditAddrForm("Home", "x", false).windowTitle(), "Modify Address");
}

TEST_F(AddressDialogsTest, ChoosingABookNeedsOne) {
  // With choosing a book switched on but none in the folder, OK is disabled from the start instead
  // of reporting an error on the click.
  TEditAddrForm none("", "1 Road", true);
  EXPECT_FALSE(none.BookCmbBx->isEnabled());
  EXPECT_EQ(none.BookCmbBx->currentText(), "(No Address Books available)");
  EXPECT_FALSE(none.DlgButtons().Button(DlgButtonKind::Ok)->isEnabled());
  Book("Work", "");
  Book("Family", "");
  // "Family" comes before "Work" by name, so "Work" being current below shows that the remembered
  // book decides, not the order of the list.
  Options().Internal.Envelopes.LastAddrBook = Folder / "Work.txt";
  TEditAddrForm form("", "1 Road", true);
  EXPECT_EQ(form.BookCmbBx->currentText(), "Work");
  EXPECT_EQ(form.Book(), Folder / "Work.txt");
}

TEST_F(AddressDialogsTest, TheBookWindowChoosesTheLastAddressAndSelectsAllOnlyWhenMultiple) {
  // The format of a book: a title line, the address lines below it, then an empty line before the
  // next title.
  Book("Main", "Home\r\n1 Road\r\n\r\nOffice\r\n2 Street\r\n\r\nAunt\r\n3 Lane\r\n");
  Options().Internal.Envelopes.LastAddrBook = Folder / "Main.txt";
  Options().Internal.Envelopes.LastAddr = "Home";
  // The second argument allows several addresses to be selected, and the third opens the window
  // for choosing instead of editing. The two together select the window title.
  TEditAddrBookFrm single(Folder / "Main.txt", false, true, {});
  EXPECT_EQ(single.windowTitle(), "Choose Address From Address Book");
  EXPECT_EQ(Texts(*single.AddrLstBx), (std::vector<QString>{"Aunt", "Home", "Office"}));
  // The list is sorted by title while the file starts with "Home", so the remembered address is
  // found at row 1, after "Aunt".
  EXPECT_EQ(single.AddrLstBx->currentRow(), 1);
  EXPECT_EQ(single.AddrMemo->toPlainText(), "1 Road");
  // The key goes to the window itself, not to the list, so the window's own handling of Ctrl+A is
  // what is tested. Here it must leave the single selection alone; the same event is sent again to
  // the second window.
  QKeyEvent ctrlA(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
  QApplication::sendEvent(&single, &ctrlA);
  EXPECT_EQ(single.AddrLstBx->selectedItems().size(), 1);
  EXPECT_EQ(single.TakeSelected(), (TEnvAddressList{{"Home", "1 Road"}}));

  TEditAddrBookFrm multiple(Folder / "Main.txt", true, true, {});
  EXPECT_EQ(multiple.windowTitle(), "Choose Addresses");
  QApplication::sendEvent(&multiple, &ctrlA);
  EXPECT_EQ(multiple.AddrLstBx->selectedItems().size(), 3);
  EXPECT_TRUE(multiple.AddrMemo->toPlainText().isEmpty()) << "several selected: no single address to show";
  EXPECT_FALSE(multiple.AddrMemo->isEnabled());
  EXPECT_EQ(multiple.TakeSelected().size(), 3u);
}

TEST_F(AddressDialogsTest, EditingABookDeletesAndImportsAndSavesOnlyOnOk) {
  Book("Main", "Home\r\n1 Road\r\n\r\nOffice\r\n2 Street\r\n");
  TEditAddrBookFrm form(Folder / "Main.txt", false, false, {});
  EXPECT_EQ(form.windowTitle(), "Edit Address Book - Main");
  EXPECT_TRUE(form.NewBtn->isVisibleTo(&form));
  // Only one book: nothing to import from.
  EXPECT_EQ(MessageDuring([&] { form.ImportFromBook(); }),
            u"Sorry but no other Tessarin Address Book is available. Note that you can only import addresses from "
            u"proprietary Tessarin Address Books.");
  // The refused import has left the entries as they were loaded.
  EXPECT_EQ(form.Entries().size(), 2u);

  // The deletion question answered Yes once and for all.
  SetOptionalMessageState(21, 0x80 | MsgButton::Yes);
  // Row 0 is "Home". Once it is gone "Office" moves up into row 0 and becomes current, so a
  // further Delete would act on it.
  form.AddrLstBx->setCurrentRow(0);
  form.DelBtnClick();
  EXPECT_EQ(form.Entries(), (TEnvAddressList{{"Office", "2 Street"}}));
  EXPECT_EQ(form.AddrLstBx->currentRow(), 0);

  // The quoted name holds a comma that must not split the field. "Office" collides with an entry
  // already in the book, which forces a numbered title.
  WriteText(Scratch.Path() / "in.csv", "Name,Street\r\n\"Smith, Jo\",\"1 Road\"\r\nOffice,9 Way\r\n");
  AddressDialogServices().ChooseCsvFile = [&](QWidget*) { return Scratch.Path() / "in.csv"; };
  AddressDialogServices().ImportCsv = [](QWidget*, const fs::path& file) -> std::optional<TEnvAddressList> {
    const std::vector<TCsvRecord> records = ReadCsvFile(file);
    return MakeCsvAddresses(records, {{"Name", "Street"}, "01"});
  };
  EXPECT_EQ(MessageDuring([&] { form.ImportFromCsv(); }), u"Imported 2 address(es).");
  EXPECT_EQ(form.Entries(), (TEnvAddressList{{"Office", "2 Street"}, {"Office (2)", "Office\r\n9 Way"},
                                             {"Smith, Jo", "Smith, Jo\r\n1 Road"}}));
  // "Office" is the last record of the file, though "Smith, Jo" sorts last in the list. The
  // selection follows the order of import, not the sorted position.
  EXPECT_EQ(form.AddrLstBx->currentItem()->text(), "Office (2)") << "the last imported entry is selected";
  EXPECT_EQ(ReadText(Folder / "Main.txt"), "Home\r\n1 Road\r\n\r\nOffice\r\n2 Street\r\n") << "written only on OK";
}

// New and Modify run the address editor; what it gives is normalised, and the entry stays selected
// alone under whatever title it ends with, a numbered one included.
TEST_F(AddressDialogsTest, NewAndModifiedEntriesStaySelectedWhenNormalisingRenamesThem) {
  TModalWatchdog watchdog;
  // "Bob (2)" is present from the start, so a numbered title can be taken just like a plain one.
  Book("Main", "Bob\r\n1 Road\r\n\r\nBob (2)\r\n2 Road\r\n\r\nCarl\r\n3 Road\r\n");
  TEditAddrBookFrm form(Folder / "Main.txt", false, false, {});
  // Modifier keys another test left pressed would make Modify ignore the click: a key typed
  // without them, elsewhere, lets them go.
  QWidget elsewhere;
  QKeyEvent plain(QEvent::KeyPress, 0, Qt::NoModifier);
  QApplication::sendEvent(&elsewhere, &plain);
  ASSERT_EQ(QApplication::keyboardModifiers(), Qt::NoModifier);
  // The cases run on one form and build on each other: "bob" ends as number 4 only because the
  // first case has already turned "Carl" into "Bob (3)". Row is a position in the sorted list at
  // that moment. For a new entry it is merely the row selected beforehand, which must lose its
  // selection to the new one.
  struct Case {
    bool Modify;
    int Row;  // the entry modified
    const char* Title;
    const char* Address;
    const char* Selected;
  } cases[] = {
      {true, 2, "Bob (2)", "3 Road", "Bob (3)"},  // a typed number that is taken moves on
      {false, 0, "bob", "4 Road", "bob (4)"},      // any case of a taken title counts as taken
      {true, 0, "Bob", "1 Lane", "Bob"},           // a plain change keeps its title
      {false, 0, "Dora", "5 Road", "Dora"},
  };
  for (const Case& c : cases) {
    form.AddrLstBx->setCurrentRow(c.Row, QItemSelectionModel::ClearAndSelect);
    // Taken before the click, because a modification may change the title and move the row.
    const QString before = form.AddrLstBx->item(c.Row)->text();
    QString shown;
    // Answers the editor once it is up: the title and address of the case, then OK.
    QTimer poll;
    poll.setInterval(2);
    // The click below does not return until the editor closes, so the answer has to come from a
    // timer that runs in the editor's own event loop. The cast also covers the ticks before the
    // editor is up, when there is no active modal window or a different one. The timer stops
    // before OK is clicked, so that no later tick answers a second time.
    QObject::connect(&poll, &QTimer::timeout, [&poll, &shown, &c] {
      auto* editor = dynamic_cast<TEditAddrForm*>(QApplication::activeModalWidget());
      if (!editor) return;
      poll.stop();
      shown = editor->AddrNameEdt->text();
      editor->AddrNameEdt->setText(QString::fromUtf8(c.Title));
      editor->AddrMemo->setPlainText(QString::fromUtf8(c.Address));
      editor->DlgButtons().Button(DlgButtonKind::Ok)->click();
    });
    poll.start();
    if (c.Modify) form.EditBtnClick();
    else form.NewBtnClick();
    // Modify opens with the old title, while New opens empty even though a row is selected.
    EXPECT_EQ(shown, c.Modify ? before : QString()) << c.Title;
    // An assertion, since the next line takes the first selected item and an empty list has none.
    ASSERT_EQ(form.AddrLstBx->selectedItems().size(), 1) << c.Title;
    EXPECT_EQ(form.AddrLstBx->selectedItems().front()->text(), c.Selected) << c.Title;
    EXPECT_EQ(form.AddrLstBx->currentItem()->text(), c.Selected) << c.Title;
  }
  // "bob (4)" stands between "Bob (3)" and "Dora", so sorting ignores case; by plain character
  // codes it would come last.
  EXPECT_EQ(form.Entries(), (TEnvAddressList{{"Bob", "1 Lane"},
                                             {"Bob (2)", "2 Road"},
                                             {"Bob (3)", "3 Road"},
                                             {"bob (4)", "4 Road"},
                                             {"Dora", "5 Road"}}));
}

// A book opened for editing has its first entry selected, so that Delete deletes it at once.
TEST_F(AddressDialogsTest, EditingStartsOnTheFirstEntrySelected) {
  Book("Main", "Home\r\n1 Road\r\n\r\nOffice\r\n2 Street\r\n\r\nShop\r\n3 Lane\r\n");
  TEditAddrBookFrm form(Folder / "Main.txt", false, false, {});
  // No row is set by the test, unlike in the deletion test above: the selection checked here is
  // made by the window as it opens.
  ASSERT_EQ(form.AddrLstBx->selectedItems().size(), 1);
  EXPECT_EQ(form.AddrLstBx->selectedItems().front()->text(), "Home");
  EXPECT_TRUE(form.DelBtn->isEnabled());
  // Stores Yes as the answer to the deletion question, so that Delete runs without a message box
  // waiting for input.
  SetOptionalMessageState(21, 0x80 | MsgButton::Yes);
  form.DelBtnClick();
  EXPECT_EQ(form.Entries(), (TEnvAddressList{{"Office", "2 Street"}, {"Shop", "3 Lane"}}));
}

TEST_F(AddressDialogsTest, TheCsvDialogStartsWithTheFrenchExportAndRemembersTheChoice) {
  // Six columns with French headings, in single-byte text with semicolons as separators. No
  // earlier choice has been stored by this test.
  const std::vector<TCsvRecord> records = ParseCsvText(
      "Nom;Rue (domicile);Ville (domicile);Code postal (domicile);D\xE9partement (domicile);Pays/r\xE9gion (domicile)\r\n"
      "Dupont;1 rue Haute;Lyon;69001;Rh\xF4ne;France\r\n",
      ';');
  TImportCSVForm form(records);
  EXPECT_EQ(form.windowTitle(), "Import Addresses from CSV File");
  int ticked = 0;
  // Each comparison adds 0 or 1. Five of the six columns are ticked, and the missing one is the
  // department: "Rh\xF4ne" does not appear in the sample below.
  for (int i = 0; i < form.ValNameLstBx->count(); ++i) ticked += form.ValNameLstBx->item(i)->checkState() == Qt::Checked;
  EXPECT_EQ(ticked, 5);
  EXPECT_EQ(form.SampleMemo->toPlainText(), "Dupont\n1 rue Haute\n69001 Lyon\nFrance");
  // Item 3 is the postal code, the first item on its line. Without it "Lyon" joins the street's
  // line and "France" moves up by one, which gives 0, 1, 1, 2 as the line digits of the four
  // columns left.
  form.ValNameLstBx->item(3)->setCheckState(Qt::Unchecked);
  EXPECT_EQ(form.Selection().Template, "0112");
  EXPECT_EQ(form.SampleMemo->toPlainText(), "Dupont\n1 rue Haute Lyon\nFrance");
  form.DlgButtons().Button(DlgButtonKind::Ok)->click();
  EXPECT_EQ(Options().Internal.Envelopes.CSVTemplate, "0112");
  // The names are stored as one string with a line break between them, in the same order as the
  // digits of the template, so the two must be kept in step.
  EXPECT_EQ(Options().Internal.Envelopes.CSVNames, "Nom\r\nRue (domicile)\r\nVille (domicile)\r\nPays/r\xE9gion (domicile)");
  EXPECT_EQ(form.Result(), (TEnvAddressList{{"Dupont", "Dupont\r\n1 rue Haute Lyon\r\nFrance"}}));

  // The quotation mark opens on the third line, the heading counted as the first, and never
  // closes. This is reported as a warning about that line, not as a failure of the file.
  WriteText(Scratch.Path() / "quote.csv", "Name,Street\r\nA,1 Road\r\n\"B,2 Lane\r\nC,3 Way\r\n");
  EXPECT_EQ(MessageDuring([&] { ExecuteImportCSVDialog(Scratch.Path() / "quote.csv"); }),
            u"Line 3 of \"quote.csv\" opens a quotation mark that is never closed. The line is imported as it stands: "
            u"please check the addresses made from it.");

  // One column and no separator anywhere: the file is refused with a message, and the dialog
  // function returns no result.
  WriteText(Scratch.Path() / "bad.csv", "Name\r\nA\r\nB\r\n");
  EXPECT_EQ(MessageDuring([&] { EXPECT_FALSE(ExecuteImportCSVDialog(Scratch.Path() / "bad.csv")); }),
            u"Tessarin cannot import addresses from \"bad.csv\" because it is not a valid CSV file, or it contains no "
            u"information to import.");
}

TEST_F(AddressDialogsTest, DraggingAnItemInTheTemplateViewMovesItToTheDropLine) {
  TCsvSelection selection{{"Name", "Street", "City"}, "012"};
  QWidget host;
  const TCsvItemBoxes boxes = LayOutCsvItems(selection, host.fontMetrics());
  ASSERT_EQ(boxes.Boxes.size(), 3u);
  EXPECT_EQ(boxes.Boxes[1].left(), 10);
  EXPECT_EQ(boxes.Boxes[1].top(), boxes.ItemHeight + 4 + 10);
  // Right of the street box on its line, and on the sixth line whatever lies below.
  const QPoint afterStreet(boxes.Boxes[1].right() + 5, boxes.Boxes[1].center().y());
  EXPECT_EQ(CsvDropTarget(selection, boxes, afterStreet), (std::pair<int32_t, int32_t>{1, 1}));
  EXPECT_EQ(CsvDropTarget(selection, boxes, {5, 2000}).first, 5);
  MoveCsvItem(selection, 2, 1, 1);
  EXPECT_EQ(selection.Template, "011");
}

}  // namespace
}  // namespace tessarin::test
