// HotKeyBox.h — the edit box of the hot-key dialogs that captures one chord as it is pressed:
// modifiers alone show as "Ctrl+", a key that would type a character is left alone, and with
// two-stroke chords allowed a prefix such as Ctrl+K waits for its second key.
#pragma once
#include <QLineEdit>

#include <cstdint>
#include <functional>
#include <string>

#include "ui/commands/HotKeyChords.h"

namespace tessarin {

// The box's rules without the widget, fed with key codes and chord modifier bits.
class THotKeyCapture {
public:
  // Whether a chord is the first stroke of two-stroke chords; default: the hot-key manager's.
  std::function<bool(THotKeyChord)> IsPrefix;
  bool SupportsComplexHotKeys = false;

  THotKeyChord Chord() const { return FChord; }
  const std::string& Text() const { return FText; }
  bool WaitingForSecondKey() const { return FPrefix != 0; }
  void SetChord(THotKeyChord chord);

  // A key went down with the modifiers held; printable: with those modifiers the key types a
  // character of code 32 or more. True when the value or the text changed.
  bool KeyDown(uint8_t key, uint32_t modifiers, bool printable);
  // A key came up; heldModifiers are those still down afterwards.
  bool KeyUp(uint32_t heldModifiers);

private:
  bool Show(THotKeyChord chord, std::string text);
  THotKeyChord FChord = 0;
  THotKeyChord FPrefix = 0;
  std::string FText;
};

// "Ctrl+", "Shift+", "Alt+" for the modifiers held, in this order.
std::string ModifierPrefixText(uint32_t modifiers);

class THotKey : public QLineEdit {
  Q_OBJECT
public:
  explicit THotKey(QWidget* parent = nullptr);

  THotKeyChord Chord() const { return FCapture.Chord(); }
  void SetChord(THotKeyChord chord);
  void SetSupportsComplexHotKeys(bool on) { FCapture.SupportsComplexHotKeys = on; }
  bool SupportsComplexHotKeys() const { return FCapture.SupportsComplexHotKeys; }
  THotKeyCapture& Capture() { return FCapture; }

signals:
  void changed();

protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

private:
  void ShowCapture();
  THotKeyCapture FCapture;
};

}  // namespace tessarin
