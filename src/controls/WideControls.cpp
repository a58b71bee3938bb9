/*
 * Carries text and item lists between UTF-16 standard strings and Qt's widgets. The text setters
 * compare with the current text first, so setting an equal text leaves the widget and its signals
 * alone. The number kept with an item travels as a 64-bit value in the item's user data, written
 * and read under the same role. A label keeps its raw caption and works out the displayed text
 * from it again when the caption or the cue state changes.
 */
#include "controls/WideControls.h"

namespace tessarin {

namespace {

QString ToQ(const std::u16string& text) { return QString::fromStdU16String(text); }

}  // namespace

void TEditW::SetTextW(const std::u16string& text) {
  if (GetTextW() != text) setText(ToQ(text));
}

void TEditW::ReplaceSelTextW(const std::u16string& text) {
  const QString current = this->text();
  // Start and length are read before the text is set, since that clears the selection. Without a
  // selection the start would be -1, so the cursor position stands in.
  const int start = hasSelectedText() ? selectionStart() : cursorPosition();
  const int length = hasSelectedText() ? int(selectedText().size()) : 0;
  const QString inserted = ToQ(text);
  // Setting the whole text drops the undo history, so the replacement cannot be undone.
  setText(current.left(start) + inserted + current.mid(start + length));
  // Setting the text leaves the cursor at the end. Replacing "bc" in "abcd" by "X" gives "aXd"
  // with the cursor at 2, behind the insertion.
  setCursorPosition(start + int(inserted.size()));
}

void TMemoW::SetTextW(const std::u16string& text) {
  if (GetTextW() != text) setPlainText(ToQ(text));
}

void TComboBoxW::SetTextW(const std::u16string& text) {
  if (GetTextW() == text) return;
  // A list without an edit field can only show one of its items; a text that matches none gives
  // index -1, which leaves nothing selected.
  if (isEditable())
    setEditText(ToQ(text));
  else
    setCurrentIndex(findText(ToQ(text), Qt::MatchExactly));
}

void TComboBoxW::GetItemsW(TWideStringList& list) const {
  list.clear();
  for (int i = 0; i < count(); ++i) list.push_back({itemText(i).toStdU16String(), itemData(i).toLongLong()});
}

void SetComboItemsW(QComboBox& comboBox, const TWideStringList& list) {
  // The former state is put back at the end, so a caller who has already switched painting off
  // keeps it off.
  const bool updates = comboBox.updatesEnabled();
  comboBox.setUpdatesEnabled(false);
  comboBox.clear();
  for (const TWideItem& item : list) comboBox.addItem(ToQ(item.Text), QVariant::fromValue<qlonglong>(item.Data));
  comboBox.setUpdatesEnabled(updates);
}

void TListBoxW::SetItemsW(const TWideStringList& list) {
  const bool updates = updatesEnabled();
  setUpdatesEnabled(false);
  clear();
  for (const TWideItem& item : list) {
    // Giving the list as parent appends the row and makes the list its owner, so clear() also
    // deletes it.
    auto* row = new QListWidgetItem(ToQ(item.Text), this);
    row->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(item.Data));
  }
  setUpdatesEnabled(updates);
}

void TListBoxW::GetItemsW(TWideStringList& list) const {
  list.clear();
  for (int i = 0; i < count(); ++i)
    list.push_back({item(i)->text().toStdU16String(), item(i)->data(Qt::UserRole).toLongLong()});
}

// With cues hidden, "&File" becomes "File" and "A && B" becomes "A & B"; a single mark at the end
// is dropped.
std::u16string LabelDisplayText(std::u16string_view caption, bool cuesHidden) {
  if (!cuesHidden) return std::u16string(caption);
  std::u16string shown;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == u'&') {
      if (i + 1 < caption.size() && caption[i + 1] == u'&') {
        shown += u'&';
        ++i;
      }
      continue;
    }
    shown += caption[i];
  }
  return shown;
}

// "&Save && E&xit" gives an underlined S, then "ave &amp; Exit". Characters are escaped one by
// one, so a "<" in a caption is shown and not parsed as a tag.
QString LabelCueText(std::u16string_view caption) {
  QString shown;
  bool underlined = false;
  for (size_t i = 0; i < caption.size(); ++i) {
    QString piece = QString(QChar(caption[i]));
    if (caption[i] == u'&' && i + 1 < caption.size()) {
      ++i;
      piece = QString(QChar(caption[i])).toHtmlEscaped();
      // Only the first mark underlines; "&&" stands for the character itself.
      if (caption[i] != u'&' && !underlined) {
        shown += QStringLiteral("<u>") + piece + QStringLiteral("</u>");
        underlined = true;
        continue;
      }
      shown += piece;
      continue;
    }
    if (caption[i] == u'&') continue;  // a trailing mark marks nothing
    shown += piece.toHtmlEscaped();
  }
  return shown;
}

TLabelW::TLabelW(QWidget* parent) : QLabel(parent) {
  // By default QLabel guesses the format, and a caption that looks like HTML would be rendered as
  // such.
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
}

void TLabelW::SetCaptionW(const std::u16string& caption) {
  if (caption == FCaption) return;
  FCaption = caption;
  ShowCaption();
}

void TLabelW::SetCuesHidden(bool hidden) {
  FCuesHidden = hidden;
  ShowCaption();
}

// The buddy is looked at only while this runs, so a buddy set later counts from the next changed
// caption or call of SetCuesHidden.
void TLabelW::ShowCaption() {
  // A buddy makes the label underline its cue itself; otherwise the mark would show as an "&".
  if (!FCuesHidden && !buddy() && FCaption.find(u'&') != std::u16string::npos) {
    setTextFormat(Qt::RichText);
    setText(LabelCueText(FCaption));
    return;
  }
  // An earlier caption may have left the label in rich text.
  setTextFormat(Qt::PlainText);
  setText(ToQ(LabelDisplayText(FCaption, FCuesHidden)));
}

}  // namespace tessarin
