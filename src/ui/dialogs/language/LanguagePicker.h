// LanguagePicker.h — asks for a language: the recently used languages first, then every
// language the language manager knows; the given one is selected.
#pragma once
#include <QListWidget>
#include <QStyledItemDelegate>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "controls/FormBases.h"

namespace tessarin {

struct TLanguageItem {
  std::string Name;
  int32_t Id = 0;
};

namespace LangPickerFlag {
enum : uint32_t { OfferNone = 1, AlwaysChanged = 2 };
}  // namespace LangPickerFlag

struct TLanguagePickerRows {
  std::vector<TLanguageItem> Items;
  int32_t HistoryCount = 0;  // the first rows, with a separator under the last of them
};

// The rows of the picker: the history's languages, "<none>" when offered, every language of the
// list, and the given language at the end when it is not among them yet (UndefValue is not).
TLanguagePickerRows LanguagePickerItems(const std::vector<TLanguageItem>& languages, const std::vector<int32_t>& history,
                                        int32_t given, uint32_t flags,
                                        const std::function<std::string(int32_t)>& nameOf);

// The rows as the language boxes draw them: the spellchecker mark, the name, and the double line
// under the last language of the history. Rows keep the language id as Qt::UserRole.
class TLangItemDelegate final : public QStyledItemDelegate {
public:
  static constexpr int HistoryEndRole = Qt::UserRole + 1;
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class TLanguagePickerForm : public TStdDlgForm {
  Q_OBJECT
public:
  TLanguagePickerForm(const std::u16string& caption, int32_t language, const TLanguagePickerRows& rows, int32_t helpId,
                      QWidget* parent = nullptr);
  QListWidget* LangLstBx;
  // UndefValue when nothing is selected.
  int32_t Language() const;
};

// True on OK when the chosen language differs from the one given, or flag AlwaysChanged is set;
// the chosen language then moves to the front of the history.
bool ChooseLanguage(const std::u16string& caption, int32_t& language, int32_t helpId, QWidget* parent = nullptr,
                    uint32_t flags = 0);

}  // namespace tessarin
