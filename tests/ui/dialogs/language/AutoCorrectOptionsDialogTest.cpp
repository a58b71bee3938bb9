#include "ui/dialogs/language/AutoCorrectOptionsDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include "language/autocorrect/AutoCorrectTyping.h"
#include "language/autocorrect/TAutocorrectLangOptions.h"
#include "support/OptionsFixture.h"

namespace tessarin::test {
namespace {

class AutoCorrectOptionsDialogTest : public TOptionsFixture {
protected:
  void SetUp() override {
    TOptionsFixture::SetUp();
    Set = std::make_unique<TAutocorrectLangOptions>(9, nullptr);
    Set->ReplaceList.clear();
    Set->SetReplacement("teh", "the");
    Set->SetReplacement("hte", "the");
  }
  // Real key presses into the focused widget of the dialog.
  static void Type(QWidget* widget, const QString& text) {
    for (QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(widget, &press);
      QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(widget, &release);
    }
  }
  std::unique_ptr<TAutocorrectLangOptions> Set;
  uint16_t Flags = 0x0BFF;
};

TEST_F(AutoCorrectOptionsDialogTest, LoadsTheSwitchesAndTheListAndEditsBoth) {
  TAutoCorrectOptionsForm form(*Set, Flags);
  EXPECT_TRUE(form.AsYouTypeChkBx->isChecked());
  EXPECT_FALSE(form.HRChkBx->isChecked());
  EXPECT_TRUE(form.QuoteRadBtns[0]->isChecked());
  ASSERT_EQ(form.RplcLstBx->topLevelItemCount(), 2);
  EXPECT_EQ(form.RplcLstBx->topLevelItem(0)->text(0), "hte");

  form.CapsLockChkBx->setChecked(false);
  form.QuoteRadBtns[2]->setChecked(true);
  EXPECT_EQ(Flags & AutoCorrectOption::CapsLock, 0);
  EXPECT_EQ(Flags & AutoCorrectOption::TypedTables, AutoCorrectOption::TypedTables) << "a switch not shown stays";
  EXPECT_EQ(Set->Quotes, 2);

  form.RplcLstBx->setCurrentItem(form.RplcLstBx->topLevelItem(1));
  EXPECT_EQ(form.WithEdt->text(), "the") << "choosing a pair fills both boxes";
  form.RplcEdt->clear();
  Type(form.RplcEdt, "teh");
  EXPECT_FALSE(form.AddBtn->isEnabled()) << "the text has a pair";
  EXPECT_FALSE(form.RplcBtn->isEnabled()) << "nothing differs yet";
  form.WithEdt->clear();
  Type(form.WithEdt, "tea");
  EXPECT_TRUE(form.RplcBtn->isEnabled());
  form.ReplaceClick();
  EXPECT_EQ(Set->GetReplacePair(Set->FindReplaceEntry("teh")).Replacement, u"tea");

  form.RplcEdt->clear();
  Type(form.RplcEdt, "abt");
  form.WithEdt->clear();
  Type(form.WithEdt, QString::fromStdU16String(u"about\u2019"));
  ASSERT_TRUE(form.AddBtn->isEnabled());
  form.AddClick();
  ASSERT_EQ(Set->ReplaceList.size(), 3u);
  EXPECT_EQ(Set->GetReplacePair(0).Text, "abt");
  EXPECT_EQ(Set->GetReplacePair(0).Replacement, u"about\u2019");
  EXPECT_EQ(form.RplcLstBx->topLevelItem(0)->text(0), "abt");
  EXPECT_TRUE(form.DelBtn->isEnabled());
  form.DeleteClick();
  EXPECT_EQ(Set->ReplaceList.size(), 2u);
  EXPECT_EQ(Set->FindReplaceEntry("abt"), -1);
}

TEST_F(AutoCorrectOptionsDialogTest, CancelPutsBackTheListAndTheSwitches) {
  const std::vector<std::string> before = Set->ReplaceList;
  const auto firstIndex = Set->FirstIndex;
  QTimer::singleShot(0, [this] {
    auto* form = qobject_cast<TAutoCorrectOptionsForm*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    form->AsYouTypeChkBx->setChecked(false);
    form->RplcQuotesChkBx->setChecked(false);
    form->RplcEdt->setText("zzq");
    form->WithEdt->setText("sleep");
    form->AddClick();
    form->RplcLstBx->setCurrentItem(form->RplcLstBx->topLevelItem(1));
    form->DeleteClick();
    form->close();
  });
  EXPECT_FALSE(ShowAutocorrectOptions(*Set, Flags));
  EXPECT_EQ(Set->ReplaceList, before);
  EXPECT_EQ(Set->FirstIndex, firstIndex) << "the index is rebuilt with the list";
  EXPECT_EQ(Flags, 0x0BFF);
  EXPECT_TRUE(Set->AllowQuotes);
}

TEST_F(AutoCorrectOptionsDialogTest, OkKeepsTheEditsAndAsksAboutAnUnaddedText) {
  int32_t asked = 0;
  QTimer::singleShot(0, [this, &asked] {
    auto* form = qobject_cast<TAutoCorrectOptionsForm*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    form->HRChkBx->setChecked(true);
    form->RplcEdt->setText("qqx");
    // The question about the text not added: answered No, the dialog stays.
    QTimer::singleShot(0, [&asked] {
      ++asked;
      if (QWidget* box = QApplication::activeModalWidget()) {
        QKeyEvent no(QEvent::KeyPress, Qt::Key_N, Qt::NoModifier, "n");
        QApplication::sendEvent(box, &no);
        if (QApplication::activeModalWidget() == box) box->close();
      }
    });
    form->SetModalResult(0);
    form->DlgButtonClick(form);
    EXPECT_EQ(form->ModalResult(), 0) << "No keeps the dialog open";
    form->RplcEdt->clear();
    form->DlgButtonClick(form);
  });
  EXPECT_TRUE(ShowAutocorrectOptions(*Set, Flags));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Flags & AutoCorrectOption::HyphenLines, AutoCorrectOption::HyphenLines);
}

}  // namespace
}  // namespace tessarin::test
