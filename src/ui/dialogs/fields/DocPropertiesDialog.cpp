#include "ui/dialogs/fields/DocPropertiesDialog.h"

#include <QFormLayout>

#include "document/model/TDoc.h"
#include "ui/dialogs/DialogLayout.h"

namespace tessarin {

namespace {

QString Q(const std::u16string& text) { return QString::fromStdU16String(text).left(MaxDocPropertyLength); }

// The memo has no length limit of its own: a change beyond it is cut back, the cursor kept.
void LimitMemo(QPlainTextEdit* memo) {
  QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo] {
    const QString text = memo->toPlainText();
    if (text.size() <= MaxDocPropertyLength) return;
    QTextCursor cursor = memo->textCursor();
    const int position = std::min<int>(cursor.position(), MaxDocPropertyLength);
    memo->setPlainText(text.left(MaxDocPropertyLength));
    cursor = memo->textCursor();
    cursor.setPosition(position);
    memo->setTextCursor(cursor);
  });
}

}  // namespace

TDocPropertiesForm::TDocPropertiesForm(const TDocProps& props, QWidget* parent) : TStdDlgForm(420, 300, parent) {
  setWindowTitle(QStringLiteral("Document Properties"));
  const auto edit = [this](const std::u16string& text) {
    auto* e = new QLineEdit(Q(text), this);
    e->setMaxLength(MaxDocPropertyLength);
    e->setMinimumWidth(320);
    return e;
  };
  TitleEdt = edit(props.Title);
  SubjEdt = edit(props.Subject);
  AuthorEdt = edit(props.Author);
  KeywordsEdt = edit(props.Keywords);
  CommentMemo = new QPlainTextEdit(Q(props.Comments), this);
  CommentMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  LimitMemo(CommentMemo);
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
  props.Comments = CommentMemo->toPlainText().left(MaxDocPropertyLength).toStdU16String();
}

bool ExecuteDocPropertiesDialog(TDocProps& props, QWidget* parent) {
  TDocPropertiesForm form(props, parent);
  if (form.exec() != 1) return false;
  form.CopyTo(props);
  return true;
}

}  // namespace tessarin
