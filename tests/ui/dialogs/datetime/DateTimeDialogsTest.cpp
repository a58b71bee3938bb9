/*
 * Tests the date and time dialog and the small editor for a single format. The form works on its
 * own copy of the format settings, so edits stay inside it until Commit writes them to the
 * program's settings. Editing, confirming and informing go through replaceable hooks, and a fake
 * locale prints formats literally, so results do not depend on the system's regional settings or
 * on today's date.
 */
#include "ui/dialogs/datetime/DateTimeDialogs.h"

#include <gtest/gtest.h>

#include "controls/TDlgButtons.h"
#include "foundation/Utf8.h"

namespace tessarin::test {
namespace {

// Prints a picture as itself, except the full weekday name, so that the case modes show.
class TSampleLocale final : public IDateLocale {
public:
  int32_t UserDefaultLanguage() const override { return 1033; }
  // Ignores the moment and replaces only the first "dddd", so "dddd, d" gives "MONDAY, d". The
  // capitals are deliberate input for the case modes: a title case sample must turn them into
  // "Monday".
  std::u16string FormatDateTime(std::string_view picture, int32_t, TMoment) const override {
    std::u16string text = Utf8ToWide(picture);
    const size_t at = text.find(u"dddd");
    if (at != std::u16string::npos) text.replace(at, 4, u"MONDAY");
    return text;
  }
};

class DateTimeDialogsTest : public ::testing::Test {
protected:
  DateTimeDialogsTest() { Global.SetUserLanguage(1033); }
  // Builds a form for the given language and answers its confirmations with yes. A second call
  // replaces the first form, so a reference returned earlier must not be used after it.
  TDateTimeForm& Form(int32_t langId) {
    FForm = std::make_unique<TDateTimeForm>(Global, Locale, langId, std::vector<int32_t>{1033, 1036, 1031}, TMoment{});
    FForm->Confirm = [](const std::u16string&) { return true; };
    return *FForm;
  }
  int32_t RowOf(TDateTimeForm& form, int32_t formatIndex) { return form.Model().PositionOf(formatIndex); }

  TSampleLocale Locale;
  TDateTimeFormatInfo Global;
  // Declared last and therefore destroyed first, while the Global and Locale objects passed to the
  // form still exist.
  std::unique_ptr<TDateTimeForm> FForm;
};

TEST_F(DateTimeDialogsTest, MarksAndButtonsFollowTheSelectedFormat) {
  TDateTimeForm& form = Form(1033);
  const TLangDateTimeFormatInfo& info = form.Model().LangInfo();
  const int32_t date = RowOf(form, info.DefDateFmt());
  const int32_t time = RowOf(form, info.DefTimeFmt());
  // A negative position means that the format is not in the list. The test stops here because
  // item() would return null for such a row.
  ASSERT_GE(date, 0);
  ASSERT_GE(time, 0);
  // The mark for a default format is kept in the item's data under this role: D for the date, T
  // for the time.
  EXPECT_EQ(form.FmtLstBx->item(date)->data(Qt::UserRole + 1).toString(), QStringLiteral("D"));
  EXPECT_EQ(form.FmtLstBx->item(time)->data(Qt::UserRole + 1).toString(), QStringLiteral("T"));
  form.FmtLstBx->setCurrentRow(date);
  EXPECT_TRUE(form.DefDateFmtBtn->isEnabled());
  EXPECT_FALSE(form.DefTimeFmtBtn->isEnabled());
  form.FmtLstBx->setCurrentRow(time);
  EXPECT_FALSE(form.DefDateFmtBtn->isEnabled());
  EXPECT_TRUE(form.DefTimeFmtBtn->isEnabled());
  form.FmtLstBx->setCurrentRow(0);
  EXPECT_FALSE(form.EditBtn->isEnabled()) << "the locale's short date";
  EXPECT_EQ(form.HintAt(0, 20), u"\"Short Date\" format from the Windows Regional Settings");
  EXPECT_EQ(form.HintAt(date, 5), u"Default date format for the selected language");
  // The same row gives its hint at 5 but none at 40, so the hint belongs to the mark near the
  // start of the row and not to the whole line.
  EXPECT_EQ(form.HintAt(date, 40), u"");
}

TEST_F(DateTimeDialogsTest, TitleCaseSamples) {
  TDateTimeForm& form = Form(1033);
  // Set on the model directly; the samples that Items() gives afterwards already follow the new
  // case mode.
  form.Model().CaseMode = 4;
  for (const TDateTimeListItem& item : form.Model().Items()) {
    // The first sample with a converted weekday ends the test. Samples before it must not show the
    // weekday in capitals, and reaching the end of the list without a weekday counts as a failure.
    if (item.Sample.find(u"Monday") != std::u16string::npos) return;
    EXPECT_EQ(item.Sample.find(u"MONDAY"), std::u16string::npos);
  }
  ADD_FAILURE() << "no sample with a weekday";
}

TEST_F(DateTimeDialogsTest, AnotherLanguageEditsEveryFormatAndRestoresThemAll) {
  TDateTimeForm& form = Form(1036);
  const std::vector<TDateFormatItem> formats = form.Model().Formats();
  ASSERT_FALSE(formats.empty());
  for (const TDateFormatItem& format : formats) EXPECT_GT(format.Index, 1) << "locale formats belong to the user's language";
  for (int32_t row = 0; row < int32_t(formats.size()); ++row) EXPECT_TRUE(form.Model().CanEdit(row)) << row;
  EXPECT_FALSE(form.RestoreBtn->isEnabled());

  std::string edited;
  // Stands in for the editor dialog: the picture is changed in place, and true means that the user
  // accepted it.
  form.EditFormat = [&](std::string& picture, bool, int32_t langId) {
    EXPECT_EQ(langId, 1036);
    picture = "yyyy";
    edited = picture;
    return true;
  };
  // First and last row, to cover both ends of the list.
  for (int32_t row : {0, int32_t(formats.size()) - 1}) {
    form.FmtLstBx->setCurrentRow(row);
    form.EditClick();
  }
  EXPECT_EQ(form.FmtLstBx->item(0)->text(), QStringLiteral("yyyy"));
  EXPECT_TRUE(form.RestoreBtn->isEnabled());
  // Uses the Confirm hook's yes. Restoring clears the overrides of both edited rows, leaving an
  // empty string for each format.
  form.RestoreClick();
  EXPECT_FALSE(form.RestoreBtn->isEnabled());
  for (const std::string& line : form.Model().LangInfo().Overrides()) EXPECT_TRUE(line.empty());
}

TEST_F(DateTimeDialogsTest, OnlyOkReachesTheProgramsFormats) {
  {
    TDateTimeForm& form = Form(1033);
    form.EditFormat = [](std::string& picture, bool, int32_t) {
      picture = "d.M.yy";
      return true;
    };
    form.FmtLstBx->setCurrentRow(3);
    form.EditClick();
    form.CaseLstBx->setCurrentRow(2);
    form.AutoUpdateChkBx->setChecked(true);
    // Everything that OK would carry over has been changed by now, so the comparison below covers
    // the picture, the case mode and the update flag.
    form.reject();
  }
  TDateTimeFormatInfo untouched;
  // The fixture sets the user language on Global in its constructor, so the object it is compared
  // with needs the same call.
  untouched.SetUserLanguage(1033);
  EXPECT_TRUE(Global == untouched) << "Cancel";

  TDateTimeForm& form = Form(1033);
  form.EditFormat = [](std::string& picture, bool, int32_t) {
    picture = "d.M.yy";
    return true;
  };
  form.FmtLstBx->setCurrentRow(3);
  form.EditClick();
  form.CaseLstBx->setCurrentRow(2);
  form.AutoUpdateChkBx->setChecked(true);
  // The row's format index is read before the dialog is closed, since the settings are looked up
  // by index and not by row.
  const int32_t index = form.Model().Formats()[3].Index;
  // A double click on a format is the OK button.
  emit form.FmtLstBx->itemDoubleClicked(form.FmtLstBx->item(3));
  EXPECT_EQ(form.ModalResult(), 1);
  // Accepting only sets the modal result; the caller then copies the form's settings with Commit.
  // The format chosen last is stored as the language's last date format.
  form.Commit(Global);
  EXPECT_EQ(Global.GetLangInfo(1033).Picture(index), "d.M.yy");
  EXPECT_EQ(Global.GetLangInfo(1033).LastDateFmt(), index);
  EXPECT_EQ(Global.LastUsedDateTimeCaseFormat, 2);
  EXPECT_TRUE(Global.UpdDtTm);
}

TEST_F(DateTimeDialogsTest, TheFormatEditorPreviewsAndRefusesABlankFormat) {
  TEditDateFmtForm form("dddd", false, 1033, Locale, TMoment{});
  EXPECT_EQ(form.PreviewEdt->text(), QStringLiteral("MONDAY"));
  form.FormatEdt->setText(QString());
  EXPECT_TRUE(form.PreviewEdt->text().isEmpty());
  std::u16string told;
  form.Inform = [&](const std::u16string& text) { told = text; };
  // With an empty format, OK tells the user and leaves the modal result at 0, so the editor stays
  // open.
  form.DlgButtonClick(form.DlgButtons().Button(DlgButtonKind::Ok));
  EXPECT_EQ(told, BlankDateFormatText);
  EXPECT_EQ(form.ModalResult(), 0);
  // The legend comes in two versions, and only the one for false explains the weekday picture.
  EXPECT_EQ(DateFormatLegend(true).find(u"dddd"), std::u16string::npos);
  EXPECT_NE(DateFormatLegend(false).find(u"dddd\tDay of the week"), std::u16string::npos);
}

}  // namespace
}  // namespace tessarin::test
