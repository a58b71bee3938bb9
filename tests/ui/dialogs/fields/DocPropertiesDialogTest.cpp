/*
 * Checks how document properties travel through the form: the constructor loads a TDocProps into
 * the edits and the comment memo, and CopyTo writes the texts back into another. Typing and
 * inserting are held to MaxDocPropertyLength, while texts that arrive already longer pass through
 * uncut. Line breaks in the comment are restored in the style in which they were stored.
 */
#include "ui/dialogs/fields/DocPropertiesDialog.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QApplication>

#include "document/model/TDoc.h"
#include "support/OptionsFixture.h"

namespace tessarin::test {
namespace {

// Typed as key presses, as a user types.
void Type(QWidget* target, const QString& text) {
  // Each character goes straight to the widget and is handled before sendEvent returns, so no
  // focus or event loop is needed. The key code is 0; only the event's text matters.
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(target, &press);
  }
}

class DocPropertiesDialogTest : public TOptionsFixture {};

TEST_F(DocPropertiesDialogTest, TheFiveTextsGoBackAndTheOthersStay) {
  TDocProps props;
  props.Title = u"Title";
  props.Subject = u"Subject";
  props.Author = u"Author";
  props.LastAuthor = u"Saver";
  props.Keywords = u"k1 k2";
  props.Comments = u"Line one\nLine two";
  // The form has no control for this value or for LastAuthor, so CopyTo must leave both as it
  // finds them.
  props.FileSize = 77;
  TDocPropertiesForm form(props);
  EXPECT_EQ(form.CommentMemo->toPlainText(), QStringLiteral("Line one\nLine two"));
  form.TitleEdt->setText(QStringLiteral("New title"));
  form.KeywordsEdt->clear();
  // Starts as a full copy, which shows that CopyTo replaces only the texts it edits.
  TDocProps edited = props;
  form.CopyTo(edited);
  EXPECT_EQ(edited.Title, u"New title");
  EXPECT_EQ(edited.Keywords, u"");
  EXPECT_EQ(edited.Subject, u"Subject");
  EXPECT_EQ(edited.LastAuthor, u"Saver");
  EXPECT_EQ(edited.FileSize, 77);
}

TEST_F(DocPropertiesDialogTest, NoTextGrowsBeyondTheLimit) {
  TDocProps props;
  TDocPropertiesForm form(props);
  // Leaves room for two characters, so of the four keys typed next only "mo" fits.
  form.TitleEdt->setText(QString(MaxDocPropertyLength - 2, u'x'));
  Type(form.TitleEdt, QStringLiteral("more"));
  EXPECT_EQ(form.TitleEdt->text().size(), MaxDocPropertyLength);
  for (QLineEdit* edit : {form.SubjEdt, form.AuthorEdt, form.KeywordsEdt})
    EXPECT_EQ(edit->maxLength(), MaxDocPropertyLength);

  form.CommentMemo->setPlainText(QString(MaxDocPropertyLength - 2, u'c'));
  form.CommentMemo->moveCursor(QTextCursor::End);
  // Two places are free, so "12" is taken and "345" is dropped; the text then ends in "cc12".
  Type(form.CommentMemo, QStringLiteral("12345"));
  EXPECT_EQ(form.CommentMemo->toPlainText().size(), MaxDocPropertyLength);
  EXPECT_TRUE(form.CommentMemo->toPlainText().endsWith(QStringLiteral("cc12")));
  // An insertion in one piece bypasses the key presses, and the limit must hold for it too.
  form.CommentMemo->insertPlainText(QString(5000, u'p'));
  EXPECT_EQ(form.CommentMemo->toPlainText().size(), MaxDocPropertyLength);
}

// What the document already holds comes back whole: a stored text longer than the limit is not
// cut, and the comment keeps its own line breaks.
TEST_F(DocPropertiesDialogTest, StoredTextsComeBackWhole) {
  TDocProps props;
  // Ten characters over the limit: a plain maximum length on the edit would cut them on loading.
  props.Title = std::u16string(MaxDocPropertyLength + 10, u'x');
  props.Comments = std::u16string(MaxDocPropertyLength + 5, u'c');
  TDocPropertiesForm form(props);
  EXPECT_EQ(form.TitleEdt->text().size(), MaxDocPropertyLength + 10);
  Type(form.TitleEdt, QStringLiteral("more"));
  EXPECT_EQ(form.TitleEdt->text().size(), MaxDocPropertyLength + 10) << "nor can it grow";
  TDocProps back;
  form.CopyTo(back);
  EXPECT_EQ(back.Title, props.Title);
  EXPECT_EQ(back.Comments, props.Comments);

  // Stored breaks come back as CR, CR LF or LF, whichever they were. A break added later follows
  // the CR of the stored text, and a text that had no break gets CR.
  const struct {
    std::u16string stored, typedAfter, expected;
  } breaks[] = {
      {u"one\rtwo", u"", u"one\rtwo"},
      {u"one\r\ntwo", u"", u"one\r\ntwo"},
      {u"one\ntwo", u"", u"one\ntwo"},
      {u"one\rtwo", u"\nthree", u"one\rtwo\rthree"},
      {u"one", u"\ntwo", u"one\rtwo"},
  };
  for (const auto& b : breaks) {
    TDocProps stored;
    stored.Comments = b.stored;
    TDocPropertiesForm memo(stored);
    // Moves behind the stored text so that the insertion is appended; an empty typedAfter inserts
    // nothing.
    memo.CommentMemo->moveCursor(QTextCursor::End);
    memo.CommentMemo->insertPlainText(QString::fromStdU16String(b.typedAfter));
    TDocProps out;
    memo.CopyTo(out);
    EXPECT_EQ(out.Comments, b.expected) << QString::fromStdU16String(b.stored).toStdString();
  }
}

}  // namespace
}  // namespace tessarin::test
