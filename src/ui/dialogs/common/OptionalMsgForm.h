// OptionalMsgForm.h — the list of the program's optional messages: a checked message is shown,
// an unchecked one is answered at once with the answer chosen for it.
#pragma once
#include <QComboBox>
#include <QLabel>
#include <QListWidget>

#include <array>
#include <cstdint>
#include <string>

#include "controls/FormBases.h"
#include "controls/MessageBoxes.h"
#include "foundation/TMemory.h"

namespace tessarin {

// The messages in the order the dialog lists them.
extern const std::array<uint8_t, 51> OptionalMessageOrder;
constexpr uint8_t SilencedBit = 0x80;

// The list's text of a message: line breaks as blanks, "%s" as "###" and "%d" as "#".
std::u16string OptionalMessageListText(std::string_view text);
// The answer assumed for a message that is silenced now: the stored one when the message has
// that button, else its first button other than Cancel.
uint8_t AssumedAnswer(uint8_t stored, TMessageButtons buttons);
// The answers a silenced message offers: its buttons without Cancel.
std::vector<int32_t> OfferedAnswers(TMessageButtons buttons);

// How long the list's hint for a text of this length stays up: ten times the usual time, so that
// a long message can be read whole.
int32_t OptionalMessageHintTime(int32_t textLength);

class TOptionalMsgForm : public TStdDlgForm {
  Q_OBJECT
public:
  TOptionalMsgForm(const TMemory& answers, QWidget* parent = nullptr);
  ~TOptionalMsgForm() override;
  const TMemory& Answers() const { return FAnswers; }

  QListWidget* ChkLstBx;
  QLabel* Lbl2;
  QComboBox* AnswerCmbBx;

  void ShowAnswerControls();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  uint8_t Byte(int32_t message) const;
  void SetByte(int32_t message, uint8_t value);
  void ItemChanged(QListWidgetItem* item);

  TMemory FAnswers;
  bool FReady = false;
};

// On OK answers takes the dialog's copy.
bool ExecuteOptionalMsgDialog(TMemory& answers, QWidget* parent = nullptr);

}  // namespace tessarin
