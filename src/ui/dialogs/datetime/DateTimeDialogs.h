// DateTimeDialogs.h — the "Date & Time" dialog, which chooses how the current date or time goes
// into a document (the language, one of its formats shown as it would print now, the letter
// case, and whether the value updates itself) and sets the language's default formats; and the
// "Edit Date/Time Format" dialog, which edits one format with a live preview. Both work on a copy
// of the program's formats, which takes the program's place only on OK.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "controls/FormBases.h"
#include "foundation/DateFormats.h"

namespace tessarin {

constexpr int32_t DateTimeHelpContext = 8000;
extern const char16_t* const RestoreDateFormatsText;
extern const char16_t* const BlankDateFormatText;

using TMoment = std::chrono::system_clock::time_point;

struct TDateTimeListItem {
  std::u16string Sample;
  int32_t Index = 0;  // the format index
  bool operator==(const TDateTimeListItem&) const = default;
};

// What the dialog shows and changes, without its widgets.
class TDateTimeDialogModel {
public:
  TDateTimeDialogModel(const TDateTimeFormatInfo& global, const IDateLocale& locale, TMoment moment);

  void SetLanguage(int32_t langId);
  int32_t Language() const { return FLanguage; }
  TLangDateTimeFormatInfo& LangInfo() { return FWork.GetLangInfo(FLanguage); }
  TDateTimeFormatInfo& WorkInfo() { return FWork; }

  // The language's formats in index order, dates first; samples in the case chosen.
  std::vector<TDateFormatItem> Formats();
  std::vector<TDateTimeListItem> Items();
  int32_t TimeFormatCount();
  bool IsTimeFormat(int32_t position);
  // The position of a format index in the list; -1 when it is not listed.
  int32_t PositionOf(int32_t formatIndex);

  // The locale's own formats 0 and 1 cannot be edited.
  bool CanEdit(int32_t position);
  // Some listed format has an override.
  bool CanRestore();
  void SetDefault(int32_t position);
  // A picture that differs from the one shown becomes the format's override; false otherwise.
  bool SetPicture(int32_t position, const std::string& picture);
  void Restore();
  // OK: the format becomes the language's last used one and the copy replaces the program's.
  void Commit(int32_t position, TDateTimeFormatInfo& global);

  uint8_t CaseMode = 0;
  bool Update = false;

private:
  TDateTimeFormatInfo FWork;
  const IDateLocale& FLocale;
  TMoment FMoment;
  int32_t FLanguage = 0;
};

class TDateTimeForm : public TStdDlgForm {
  Q_OBJECT
public:
  // languages: the ids of the language box in its order.
  TDateTimeForm(const TDateTimeFormatInfo& global, const IDateLocale& locale, int32_t langId,
                const std::vector<int32_t>& languages, TMoment moment, QWidget* parent = nullptr);

  QListWidget* FmtLstBx;
  QPushButton* DefDateFmtBtn;
  QPushButton* DefTimeFmtBtn;
  QPushButton* EditBtn;
  QPushButton* RestoreBtn;
  QComboBox* LangCmbBx;
  QListWidget* CaseLstBx;
  QCheckBox* AutoUpdateChkBx;

  TDateTimeDialogModel& Model() { return FModel; }
  void RefreshList();
  void DefaultClick(bool time);
  void EditClick();
  void RestoreClick();
  // OK: commits the copy into global.
  void Commit(TDateTimeFormatInfo& global);
  // The hint over an item at x (pixels from the list's left).
  std::u16string HintAt(int32_t row, int32_t x);

  // The edit dialog and the restore question; empty: the program's.
  std::function<bool(std::string& picture, bool timeOnly, int32_t langId)> EditFormat;
  std::function<bool(const std::u16string& text)> Confirm;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void LanguageChanged();
  TDateTimeDialogModel FModel;
  const IDateLocale& FLocale;
  bool FFilling = false;
};

class TEditDateFmtForm : public TStdDlgForm {
  Q_OBJECT
public:
  TEditDateFmtForm(const std::string& picture, bool timeOnly, int32_t langId, const IDateLocale& locale,
                   TMoment moment, QWidget* parent = nullptr);
  QLineEdit* FormatEdt;
  QLineEdit* PreviewEdt;
  QPlainTextEdit* LegendMemo;
  void DlgButtonClick(QObject* sender) override;
  std::function<void(const std::u16string& text)> Inform;

private:
  void FormatChanged();
  const IDateLocale& FLocale;
  int32_t FLang;
  TMoment FMoment;
};

// The legend of the format elements: the time elements only, or the date and time elements.
std::u16string DateFormatLegend(bool timeOnly);

// On OK langId is the language chosen and the program's formats hold the dialog's choices.
bool ExecuteDateTimeDialog(int32_t& langId, TDateTimeFormatInfo& global, const IDateLocale& locale,
                           QWidget* parent = nullptr);
bool ExecuteEditDateFmtDialog(std::string& picture, bool timeOnly, int32_t langId, const IDateLocale& locale,
                              QWidget* parent = nullptr);

}  // namespace tessarin
