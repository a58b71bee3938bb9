#include "ui/dialogs/fields/DocPropertiesDialog.h"

#include <QFormLayout>

#include <algorithm>

#include "document/model/TDoc.h"
#include "ui/dialogs/DialogLayout.h"

namespace tessarin {

namespace {

QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }

// Typing stops at the limit; a stored text already longer keeps its length (the dialog loses
// nothing it was given).
int32_t LimitFor(const std::u16string& text) { return std::max<int32_t>(MaxDocPropertyLength, int32_t(text.size())); }

// The memo has no length limit of its own: a change beyond it is cut back, the cursor kept.
void LimitMemo(QPlainTextEdit* memo, int32_t limit) {
  QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, limit] {
    const QString text = memo->toPlainText();
    if (text.size() <= limit) return;
    QTextCursor cursor = memo->textCursor();
    const int position = std::min<int>(cursor.position(), limit);
    memo->setPlainText(text.left(limit));
    cursor = memo->textCursor();
    cursor.setPosition(position);
    memo->setTextCursor(cursor);
  });
}

// The line break the stored comment uses (a memo shows every kind as its own); CR by default.
std::u16string BreakOf(const std::u16string& text) {
  if (text.find(u"\r\n") != std::u16string::npos) return u"\r\n";
  if (text.find(u'\r') == std::u16string::npos && text.find(u'\n') != std::u16string::npos) return u"\n";
  return u"\r";
}

}  // namespace

TDocPropertiesForm::TDocPropertiesForm(const TDocProps& props, QWidget* parent) : TStdDlgForm(420, 300, parent) {
  setWindowTitle(QStringLiteral("Document Properties"));
  const auto edit = [this](const std::u16string& text) {
    auto* e = new QLineEdit(this);
    e->setMaxLength(LimitFor(text));
    e->setText(Q(text));
    e->setMinimumWidth(320);
    return e;
  };
  TitleEdt = edit(props.Title);
  SubjEdt = edit(props.Subject);
  AuthorEdt = edit(props.Author);
  KeywordsEdt = edit(props.Keywords);
  CommentMemo = new QPlainTextEdit(Q(props.Comments), this);
  CommentMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  LimitMemo(CommentMemo, LimitFor(props.Comments));
  FCommentBreak = BreakOf(props.Comments);
  auto* form = new QFormLayout;
  form->addRow(BuddyLabel(u"&Title:", TitleEdt, this), TitleEdt);
  form->addRow(BuddyLabel(u"&Subject:", SubjEdt, this), SubjEdt);
  form->addRow(BuddyLabel(u"&Author:", AuthorEdt, this), AuthorEdt);
  form->addRow(BuddyLabel(u"&Keywords:", KeywordsEdt, this), KeywordsEdt);
  form->addRow(BuddyLabel(u"&Comments:", CommentMemo, this), CommentMemo);
  LayOutStdDialog(*this, form);
  TitleEdt->setFocus();
}

void TDocPropertiesForm::CopyTo(TDocProps& props) const {
  props.Title = TitleEdt->text().toStdU16String();
  props.Subject = SubjEdt->text().toStdU16String();
  props.Author = AuthorEdt->text().toStdU16String();
  props.Keywords = KeywordsEdt->text().toStdU16String();
  std::u16string comments = CommentMemo->toPlainText().toStdU16String();
  for (size_t at = comments.find(u'\n'); at != std::u16string::npos; at = comments.find(u'\n', at + FCommentBreak.size()))
    comments.replace(at, 1, FCommentBreak);
  props.Comments = std::move(comments);
}

bool ExecuteDocPropertiesDialog(TDocProps& props, QWidget* parent) {
  TDocPropertiesForm form(props, parent);
  if (form.exec() != 1) return false;
  form.CopyTo(props);
  return true;
}

}  // namespace tessarin
