#include "ui/dialogs/TDlgFormManager.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "controls/TValidationEdit.h"
#include "foundation/UndefValue.h"
#include "support/OptionsFixture.h"
#include "ui/dialogs/LinkedEdit.h"
#include "ui/dialogs/DialogTestSupport.h"

namespace tessarin::test {
namespace {

// A small dialog: an amount in tenths that the record keeps rounded to whole units, the kind of
// the amount, whose choice sets a default amount, and a flag; the amount sits on the second page.
struct TRecord {
  int32_t Amount = 20;  // whole units
  int32_t Kind = 0;
  int32_t Flag = 0;
};

class TSmallForm {
public:
  TSmallForm() {
    Pages.addTab(new QWidget, "First");
    auto* second = new QWidget;
    Pages.addTab(second, "Second");
    auto* layout = new QVBoxLayout(second);
    Amount = new TValidationEdit(second);
    Amount->SetMin(0);
    Amount->SetMax(1000);
    Amount->SetNrOfDigitsAfterSeparator(1);
    Amount->SetDecimalSeparator(u'.');
    layout->addWidget(Amount);
    Kind = new QComboBox(Pages.widget(0));
    Kind->addItems({"None", "Some"});
    Flag = new QCheckBox("Flag", Pages.widget(0));
    Manager.RegisterEdit(Amount);
    Manager.Watch(Amount);
    Manager.Watch(Flag);
    QObject::connect(Kind, &QComboBox::currentIndexChanged, Kind, [this] { KindChanged(); });
    Manager.OnGetDataFromControls = [this](QObject* sender) {
      ++Reads;
      Manager.SkipInvalidEdits();
      // The record keeps whole units: 1.4 is kept as 1.
      if (Manager.HasValue(Amount)) Record.Amount = Amount->Value() / 10;
      Record.Flag = CheckBoxValue(*Flag);
      LastSender = sender;
    };
    Manager.OnSetDataToControls = [this](QObject*) {
      ++Writes;
      Manager.Active = false;
      if (Manager.IsUsable(Amount)) Amount->SetValue(Record.Amount * 10);
      Kind->setCurrentIndex(Record.Kind);
      SetCheckBoxValue(*Flag, Record.Flag);
      // A change here must not come back as a change of the user.
      Flag->setText(Record.Flag == 1 ? "Flag on" : "Flag");
      Manager.Active = true;
    };
    Manager.Fill();
  }

  // A control with derived logic: it changes the record itself and lets the amount show it.
  void KindChanged() {
    if (!Manager.Active) return;
    Record.Kind = Kind->currentIndex();
    Record.Amount = Record.Kind == 1 ? 50 : 0;
    Manager.Unskip(Amount);
    Manager.OnSetDataToControls(nullptr);
  }

  QTabWidget Pages;
  TValidationEdit* Amount;
  QComboBox* Kind;
  QCheckBox* Flag;
  TDlgFormManager Manager;
  TRecord Record;
  int32_t Reads = 0;
  int32_t Writes = 0;
  QObject* LastSender = nullptr;
};

class TDlgFormManagerTest : public TOptionsFixture {};

TEST_F(TDlgFormManagerTest, ChangesWhileTheFormFillsItsControlsAreIgnored) {
  TSmallForm form;
  EXPECT_EQ(form.Writes, 1);
  EXPECT_EQ(form.Reads, 0) << "the first fill is no change of the user";
  EXPECT_EQ(form.Amount->text(), "20");
  form.Flag->setChecked(true);
  EXPECT_EQ(form.Reads, 1) << "one read, no recursion through the fill's own changes";
  EXPECT_EQ(form.Writes, 2);
  EXPECT_EQ(form.Record.Flag, 1);
  EXPECT_EQ(form.LastSender, form.Flag);
  EXPECT_EQ(form.Manager.ChangingControl(), nullptr);
}

TEST_F(TDlgFormManagerTest, TheEditUnderTheCaretKeepsWhatWasTypedThoughTheRecordRoundsIt) {
  TSmallForm form;
  form.Amount->setText("1.4");
  EXPECT_EQ(form.Record.Amount, 1);
  EXPECT_EQ(form.Amount->text(), "1.4") << "not rewritten by its own change";
  form.Flag->setChecked(true);
  EXPECT_EQ(form.Amount->text(), "1") << "a change elsewhere shows the record's value";
}

TEST_F(TDlgFormManagerTest, InvalidTextStaysWhileOtherControlsChangeAndIsReadOnceValid) {
  TSmallForm form;
  form.Amount->setText("3x");
  EXPECT_EQ(form.Record.Amount, 20) << "the record keeps its last good value";
  form.Flag->setChecked(true);
  EXPECT_EQ(form.Amount->text(), "3x");
  EXPECT_FALSE(form.Manager.IsUsable(form.Amount));
  form.Amount->setText("30");
  EXPECT_EQ(form.Record.Amount, 30);
  // A choice that sets a default amount overwrites invalid text on purpose.
  form.Amount->setText("7y");
  form.Kind->setCurrentIndex(1);
  EXPECT_EQ(form.Amount->text(), "50");
  EXPECT_EQ(form.Record.Amount, 50);
}

TEST_F(TDlgFormManagerTest, ValidationFindsHiddenInvalidEditsAndBringsTheirPageForward) {
  TSmallForm form;
  EXPECT_TRUE(form.Manager.ValidateAll());
  form.Amount->SetEmpty(true);
  EXPECT_TRUE(form.Manager.ValidateAll()) << "an empty edit passes";

  // A disabled edit with invalid text is not skipped, so a refresh rewrites it...
  form.Amount->setEnabled(false);
  form.Manager.Active = false;
  form.Amount->setText("abc");
  form.Manager.Active = true;
  form.Manager.SkipInvalidEdits();
  EXPECT_TRUE(form.Manager.IsUsable(form.Amount));
  // ...but until then OK still refuses it, on its own page.
  form.Pages.setCurrentIndex(0);
  bool valid = true;
  const std::u16string message = MessageDuring([&] { valid = form.Manager.ValidateAll(); });
  EXPECT_FALSE(valid);
  EXPECT_EQ(message, u"The specified number is invalid.");
  EXPECT_EQ(form.Pages.currentIndex(), 1);
}

TEST_F(TDlgFormManagerTest, RefreshingEverythingOverwritesInvalidText) {
  TSmallForm form;
  form.Amount->setText("9z");
  form.Record.Amount = 4;
  form.Manager.RefreshEverything();
  EXPECT_EQ(form.Amount->text(), "4");
  EXPECT_FALSE(form.Manager.RefreshAll);
}

TEST_F(TDlgFormManagerTest, GrayedBoxesStandForMixedValuesAndCycleFromUncheckedToChecked) {
  TCheckBoxEx box("Bold");
  SetCheckBoxValue(box, UndefValue);
  EXPECT_TRUE(box.isTristate());
  EXPECT_EQ(CheckBoxValue(box), UndefValue);
  box.click();
  EXPECT_EQ(CheckBoxValue(box), 0);
  box.click();
  EXPECT_EQ(CheckBoxValue(box), 1);
  box.click();
  EXPECT_EQ(CheckBoxValue(box), UndefValue);
  SetCheckBoxValue(box, 2, 2);
  EXPECT_EQ(CheckBoxValue(box, 2), 2);
}

TEST_F(TDlgFormManagerTest, ListKeysInALinkedEditMoveTheListsSelection) {
  const struct {
    int32_t key;
    bool ctrl;
    int32_t current, named, top;
    bool visible;
    int32_t want;
  } cases[] = {
      {Qt::Key_Down, false, 3, -1, 0, true, 4},      // one item on
      {Qt::Key_Up, false, 0, -1, 0, true, 0},        // not before the first
      {Qt::Key_PageDown, false, 3, -1, 0, true, 12}, // a page of ten rows less one
      {Qt::Key_End, true, 3, -1, 0, true, 19},
      {Qt::Key_Home, true, 3, -1, 0, true, 0},
      {Qt::Key_Down, false, 3, 7, 0, true, 7},       // first to the item the edit names
      {Qt::Key_Down, false, 3, -1, 9, false, 9},     // first to the top visible item
      {Qt::Key_Down, false, -1, -1, 0, true, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LinkedListTarget(c.key, c.ctrl, c.current, c.named, c.top, c.visible, 10, 20), c.want)
        << "key " << c.key << " from " << c.current;
}

}  // namespace
}  // namespace tessarin::test
