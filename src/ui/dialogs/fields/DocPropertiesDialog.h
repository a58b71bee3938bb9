// DocPropertiesDialog.h — the Document Properties dialog: title, subject, author, keywords and
// comments, the texts the property fields show and the formats store.
#pragma once
#include <QLineEdit>
#include <QPlainTextEdit>

#include <string>

#include "controls/FormBases.h"

namespace tessarin {

struct TDocProps;

constexpr int32_t MaxDocPropertyLength = 2048;

class TDocPropertiesForm : public TStdDlgForm {
  Q_OBJECT
public:
  explicit TDocPropertiesForm(const TDocProps& props, QWidget* parent = nullptr);
  void CopyTo(TDocProps& props) const;

  QLineEdit* TitleEdt;
  QLineEdit* SubjEdt;
  QLineEdit* AuthorEdt;
  QLineEdit* KeywordsEdt;
  QPlainTextEdit* CommentMemo;

private:
  std::u16string FCommentBreak;  // the comment's own line break, which the memo does not keep
};

// On OK the five texts go back into props; the others stay.
bool ExecuteDocPropertiesDialog(TDocProps& props, QWidget* parent = nullptr);

}  // namespace tessarin
