/*
 * Tests the language picker in three layers: the pure function that builds the rows, the form that
 * selects a row from them, and the modal call that updates the caller's language and the shared
 * history. The first two need no user input. The last one blocks, so its answer has to be queued
 * before the call.
 */
#include "ui/dialogs/language/LanguagePicker.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "controls/TDlgButtons.h"
#include "foundation/TLangManager.h"
#include "foundation/UndefValue.h"
#include "support/OptionsFixture.h"

namespace tessarin::test {
namespace {

class LanguagePickerTest : public TOptionsFixture {};

// The row builder takes its names for the extra rows from this function; an id outside the list
// yields a name with the number in it, so the test can recognise it.
std::string NameOf(int32_t id) {
  switch (id) {
    case 1024: return "<none>";
    case 1031: return "German";
    case 1033: return "English (US)";
    case 1036: return "French";
    default: return "<Another language (ID: " + std::to_string(id) + ")>";
  }
}

std::vector<int32_t> Ids(const TLanguagePickerRows& rows) {
  std::vector<int32_t> ids;
  for (const TLanguageItem& item : rows.Items) ids.push_back(item.Id);
  return ids;
}

TEST_F(LanguagePickerTest, HistoryFirstThenNoneThenEveryLanguageThenTheUnknownGivenOne) {
  const std::vector<TLanguageItem> all = {{"English (US)", 1033}, {"French", 1036}, {"German", 1031}};
  TLanguagePickerRows rows = LanguagePickerItems(all, {1031}, 1033, 0, NameOf);
  // German appears twice, once from the history and once in its place in the full list. 1033 is
  // already listed, so it adds no row at the end.
  EXPECT_EQ(Ids(rows), (std::vector<int32_t>{1031, 1033, 1036, 1031}));
  EXPECT_EQ(rows.HistoryCount, 1);
  rows = LanguagePickerItems(all, {1031}, 9999, LangPickerFlag::OfferNone, NameOf);
  EXPECT_EQ(Ids(rows), (std::vector<int32_t>{1031, 1024, 1033, 1036, 1031, 9999}));
  EXPECT_EQ(rows.Items.back().Name, "<Another language (ID: 9999)>");
  EXPECT_EQ(rows.Items[1].Name, "<none>");
  // With no history, no given language and no flag, just the full list is left, in the order it
  // was passed in.
  rows = LanguagePickerItems(all, {}, UndefValue, 0, NameOf);
  EXPECT_EQ(Ids(rows), (std::vector<int32_t>{1033, 1036, 1031}));

  TLanguagePickerForm unknown(u"Language", 9999, LanguagePickerItems(all, {1031}, 9999, 0, NameOf), 16000);
  EXPECT_EQ(unknown.LangLstBx->currentRow(), 4) << "the unknown language at the end, selected";
  TLanguagePickerForm known(u"Language", 1031, LanguagePickerItems(all, {1031}, 1031, 0, NameOf), 16000);
  EXPECT_EQ(known.LangLstBx->currentRow(), 0) << "the first row with the id: the history's";
  TLanguagePickerForm none(u"Language", UndefValue, rows, 16000);
  EXPECT_EQ(none.Language(), UndefValue);
}

// Presses OK of the picker once it shows, after choosing the row with the id.
void AnswerPicker(int32_t id) {
  // The zero timer fires once the picker's own event loop runs, so this must be called before
  // ChooseLanguage, which does not return until the dialog closes.
  QTimer::singleShot(0, [id] {
    auto* form = qobject_cast<TLanguagePickerForm*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    for (int32_t row = 0; row < form->LangLstBx->count(); ++row) {
      if (form->LangLstBx->item(row)->data(Qt::UserRole).toInt() == id) {
        form->LangLstBx->setCurrentRow(row);
        break;
      }
    }
    form->SetModalResult(1);
  });
}

TEST_F(LanguagePickerTest, AChosenLanguageLeadsTheHistoryOnceAndTheSameOneIsNoChange) {
  TLangManager& manager = GetLangManager();
  // 1033 is added last, so 1031 is already in the history but not at its front when it is chosen.
  // The choice must move it there and not add it a second time.
  for (const int32_t id : {1031, 1036, 1033}) manager.AddToHistory(id);
  int32_t language = 1033;
  AnswerPicker(1031);
  EXPECT_TRUE(ChooseLanguage(u"Language", language, 0));
  EXPECT_EQ(language, 1031);
  EXPECT_EQ(manager.LangHistory().front(), 1031);
  EXPECT_EQ(std::count(manager.LangHistory().begin(), manager.LangHistory().end(), 1031), 1);
  EXPECT_LE(manager.LangHistory().size(), 8u);
  AnswerPicker(1031);
  EXPECT_FALSE(ChooseLanguage(u"Language", language, 0)) << "the same language";
  AnswerPicker(1031);
  // AlwaysChanged reports a change even though 1031 was chosen over 1031.
  EXPECT_TRUE(ChooseLanguage(u"Language", language, 0, nullptr, LangPickerFlag::AlwaysChanged));
  EXPECT_EQ(language, 1031);
}

}  // namespace
}  // namespace tessarin::test
