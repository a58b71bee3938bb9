// WideControls.h — the edit, memo, combo box, list box and label with their text as UTF-16
// strings and the change notifications of the other controls. Qt's widgets are UTF-16 already,
// so what is left is the interface the dialogs use: a text setter that notifies only on a real
// change, item lists with their data set and read in one go, and the label's ampersands.
#pragma once
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin {

// An item of a combo box or list box: its text and the number the dialog keeps with it.
struct TWideItem {
  std::u16string Text;
  int64_t Data = 0;
  bool operator==(const TWideItem&) const = default;
};
using TWideStringList = std::vector<TWideItem>;

class TEditW : public QLineEdit {
  Q_OBJECT
public:
  explicit TEditW(QWidget* parent = nullptr) : QLineEdit(parent) {}
  std::u16string GetTextW() const { return text().toStdU16String(); }
  // Equal text changes nothing and notifies nobody.
  void SetTextW(const std::u16string& text);
  // Replaces the selection (or inserts at the cursor); it cannot be undone.
  void ReplaceSelTextW(const std::u16string& text);
};

class TMemoW : public QPlainTextEdit {
  Q_OBJECT
public:
  explicit TMemoW(QWidget* parent = nullptr) : QPlainTextEdit(parent) {}
  std::u16string GetTextW() const { return toPlainText().toStdU16String(); }
  void SetTextW(const std::u16string& text);
};

class TComboBoxW : public QComboBox {
  Q_OBJECT
public:
  explicit TComboBoxW(QWidget* parent = nullptr) : QComboBox(parent) {}
  std::u16string GetTextW() const { return currentText().toStdU16String(); }
  void SetTextW(const std::u16string& text);
  void GetItemsW(TWideStringList& list) const;
};
// Replaces all items at once; the current item is gone afterwards.
void SetComboItemsW(QComboBox& comboBox, const TWideStringList& list);

class TListBoxW : public QListWidget {
  Q_OBJECT
public:
  explicit TListBoxW(QWidget* parent = nullptr) : QListWidget(parent) {}
  void SetItemsW(const TWideStringList& list);
  void GetItemsW(TWideStringList& list) const;
};

// The caption as shown: "&" marks the mnemonic; while keyboard cues are hidden the marks go
// ("&&" leaves one "&") and nothing is underlined.
std::u16string LabelDisplayText(std::u16string_view caption, bool cuesHidden);
// The caption as rich text with the marked character underlined ("&&" is a plain "&"): how a
// label without a buddy shows its cue, since only a buddy makes a plain label mind the marks.
QString LabelCueText(std::u16string_view caption);

class TLabelW : public QLabel {
  Q_OBJECT
public:
  explicit TLabelW(QWidget* parent = nullptr);
  std::u16string GetCaptionW() const { return FCaption; }
  void SetCaptionW(const std::u16string& caption);
  // The form hides keyboard cues until the user presses Alt.
  void SetCuesHidden(bool hidden);
  bool CuesHidden() const { return FCuesHidden; }

private:
  void ShowCaption();
  std::u16string FCaption;
  bool FCuesHidden = false;
};

}  // namespace tessarin
