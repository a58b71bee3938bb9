// AutoCorrectPrompt.h — the window that offers each change of an AutoCorrect run over existing
// text: the change blinks in the document while the user accepts or rejects it, here or for the
// rest of the run, lets AutoCorrect apply everything, or cancels the run.
#pragma once
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>

#include "controls/FormBases.h"
#include "language/autocorrect/AutoCorrectRun.h"

namespace tessarin {

class TAutocorrectForm : public TFormEx {
  Q_OBJECT
public:
  explicit TAutocorrectForm(QWidget* parent = nullptr);
  QLabel* Correct2Lbl;
  // Accept, Accept All, AutoCorrect All, Reject, Reject All, Cancel: the answers 1 to 6.
  std::array<QPushButton*, 6> Buttons{};
  QPushButton* ExceptionBtn;
  QPushButton* OptionsBtn;

  // Shows the change and waits for an answer; the change is visible again when it returns. Then
  // only Cancel stays live until the next question.
  int32_t Ask(TDoc& doc, const std::u16string& description, const std::string& word, int32_t language);
  // Between questions: runs the input that waits (the answer buttons are disabled, so clicks meant
  // for the last question are lost); true when Cancel was pressed or the window closed.
  bool CancelledBetween();
  // What the exception button does with the word: the caller adds it to the exceptions.
  std::function<void(const std::string& word, int32_t language)> AddException;
  // What the options button runs for the language; without it the button is hidden.
  std::function<void(int32_t language)> ShowOptions;
  // Puts the window in its place before it shows; without it the window system places it.
  std::function<void(QWidget& window)> Place;

protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

private:
  void Tick();
  // Every control but Cancel answers only while a question is shown.
  void SetAnswering(bool answering);
  int32_t FAnswer = 0;
  int32_t FTicks = 0;
  bool FHidden = false;
  TDoc* FDoc = nullptr;
  std::string FWord;
  int32_t FLanguage = 0;
  QTimer FBlink;
};

// The prompt of a run in the main window.
class TAutoCorrectPromptHost final : public IAutoCorrectPrompt {
public:
  // The window stands on the main window's bottom edge, above the status bar while that shows.
  explicit TAutoCorrectPromptHost(QWidget* mainWindow, QWidget* statusBar = nullptr);
  int32_t Ask(TDoc& doc, const std::u16string& description, const std::string& word, int32_t language) override;
  bool CancelledBetween() override;
  void Hide();
  TAutocorrectForm* Form() { return FForm.get(); }
  std::function<void(const std::string& word, int32_t language)> AddException;
  // By default the options dialog of the language's AutoCorrect set, with the program's switches.
  std::function<void(int32_t language)> ShowOptions;
  // The main window's mark that a question waits for its answer: true while it does.
  std::function<void(bool waiting)> MarkWaiting;
  // A status-bar message for the time the options are open, and the earlier message back after.
  std::function<void(const std::u16string& text)> PushStatusMessage;
  std::function<void()> PopStatusMessage;

private:
  QWidget* FMainWindow;
  QWidget* FStatusBar;
  std::unique_ptr<TAutocorrectForm> FForm;
};

}  // namespace tessarin
