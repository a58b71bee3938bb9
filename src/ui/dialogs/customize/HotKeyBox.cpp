/*
 * Turns key presses into one chord and the text that shows it. THotKey translates Qt key events
 * into virtual key codes and modifier bits and feeds them to THotKeyCapture, which holds the
 * state: the finished chord, a first stroke that waits for its second key, and the text. The
 * widget redraws and emits changed for a key only when the capture reports a difference. While a
 * first stroke waits, the chord is 0, so users of the box see no value yet.
 */
#include "ui/dialogs/customize/HotKeyBox.h"

#include <QEvent>
#include <QKeyEvent>

#include "platform/qt/QtVirtualKeys.h"
#include "ui/commands/HotKeyManager.h"

namespace tessarin {

std::string ModifierPrefixText(uint32_t modifiers) {
  std::string text;
  if (modifiers & ChordModifier::Ctrl) text += "Ctrl+";
  if (modifiers & ChordModifier::Shift) text += "Shift+";
  if (modifiers & ChordModifier::Alt) text += "Alt+";
  return text;
}

// A first stroke still waiting is dropped, so the next key starts a new chord instead of
// completing the old one.
void THotKeyCapture::SetChord(THotKeyChord chord) {
  FPrefix = 0;
  FChord = chord;
  FText = chord == 0 ? std::string() : HotKeyToText(chord);
}

bool THotKeyCapture::Show(THotKeyChord chord, std::string text) {
  // The comparison has to come before the two assignments, as its result decides whether the
  // widget emits changed.
  const bool changed = chord != FChord || text != FText;
  FChord = chord;
  FText = std::move(text);
  return changed;
}

bool THotKeyCapture::KeyDown(uint8_t key, uint32_t modifiers, bool printable) {
  using namespace VirtualKey;
  // The numeric pad's 5 arrives as Clear when Num Lock is off, so it is treated as the same key,
  // except with Alt alone.
  if (key == Clear && modifiers != ChordModifier::Alt) key = Numpad5;
  if (key == Shift || key == Control || key == Menu) {
    // A held modifier while the second stroke is awaited belongs to nothing: it is no key.
    if (FPrefix != 0) return false;
    return Show(0, ModifierPrefixText(modifiers));
  }
  if (FPrefix != 0) {
    const THotKeyChord prefix = FPrefix;
    FPrefix = 0;
    // The second key goes into bits 16 to 23 above the first stroke, and its own modifiers are
    // ignored. Ctrl+K followed by W (0x57) gives the Ctrl+K chord with 0x570000 added.
    const THotKeyChord chord = prefix | uint32_t(key) << 16;
    return Show(chord, HotKeyToText(chord));
  }
  // These keys cannot be a first stroke; pressing one empties the box.
  if (key == Capital || key == Escape || key == NumLock || key == Scroll) return Show(0, std::string());
  const bool ctrlSpace = key == Space && (modifiers & ChordModifier::Ctrl);
  // Space has code 32 and so counts as printable even with Ctrl; the exception lets Ctrl+Space
  // through as a chord.
  if (printable && !(modifiers & ChordModifier::Alt) && !ctrlSpace) return false;
  const THotKeyChord chord = MakeChord(modifiers, key);
  const bool prefix = IsPrefix ? IsPrefix(chord) : (HotKeyManagerExists() && HotKeyManager().IsChordPrefix(chord));
  if (!prefix) return Show(chord, HotKeyToText(chord));
  // A prefix cannot serve as a chord of its own, so a box limited to one stroke is emptied.
  if (!SupportsComplexHotKeys) return Show(0, std::string());
  FPrefix = chord;
  return Show(0, HotKeyToText(chord) + ", ");
}

bool THotKeyCapture::KeyUp(uint32_t heldModifiers) {
  // A finished chord or a waiting first stroke must outlast the release of its keys. Otherwise the
  // text follows the modifiers still held: letting go of Shift in "Ctrl+Shift+" leaves "Ctrl+".
  if (FChord != 0 || FPrefix != 0) return false;
  return Show(0, ModifierPrefixText(heldModifiers));
}

THotKey::THotKey(QWidget* parent) : QLineEdit(parent) {
  // The text is the chord's; typing never edits it, but the box keeps the look of an edit.
  setReadOnly(true);
  setContextMenuPolicy(Qt::NoContextMenu);
}

void THotKey::SetChord(THotKeyChord chord) {
  FCapture.SetChord(chord);
  ShowCapture();
  // Emitted even if the chord is the same as before, unlike for key presses.
  emit changed();
}

void THotKey::ShowCapture() { setText(QString::fromStdString(FCapture.Text())); }

// Tab and Backtab are keys like any other here, not focus movement.
bool THotKey::event(QEvent* event) {
  // QWidget handles Tab in event() before keyPressEvent would see it, so it has to be caught here.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      keyPressEvent(key);
      return true;
    }
  }
  if (event->type() == QEvent::ShortcutOverride) {
    // The box takes every chord before any shortcut of the window does.
    event->accept();
    return true;
  }
  return QLineEdit::event(event);
}

void THotKey::keyPressEvent(QKeyEvent* event) {
  const int qtKey = event->key();
  uint8_t key = 0;
  switch (qtKey) {
    case Qt::Key_Shift: key = VirtualKey::Shift; break;
    case Qt::Key_Control: key = VirtualKey::Control; break;
    case Qt::Key_Alt: key = VirtualKey::Menu; break;
    case Qt::Key_CapsLock: key = VirtualKey::Capital; break;
    case Qt::Key_NumLock: key = VirtualKey::NumLock; break;
    case Qt::Key_ScrollLock: key = VirtualKey::Scroll; break;
    default: key = VirtualKeyOfQtKey(qtKey, (event->modifiers() & Qt::KeypadModifier) != 0);
  }
  // A key without a virtual key code leaves the chord and the text alone.
  if (key == 0) return;
  const QString text = event->text();
  // A control character, such as code 11 for Ctrl+K, is below 32 and does not count as typing.
  const bool printable = text.size() == 1 && text.at(0).unicode() >= 32;
  if (FCapture.KeyDown(key, ChordModifiersOfQt(event->modifiers()), printable)) {
    ShowCapture();
    emit changed();
  }
  event->accept();
}

void THotKey::keyReleaseEvent(QKeyEvent* event) {
  // The released modifier still shows in the event's modifiers on some platforms: drop it.
  uint32_t held = ChordModifiersOfQt(event->modifiers());
  if (event->key() == Qt::Key_Shift) held &= ~ChordModifier::Shift;
  if (event->key() == Qt::Key_Control) held &= ~ChordModifier::Ctrl;
  if (event->key() == Qt::Key_Alt) held &= ~ChordModifier::Alt;
  if (FCapture.KeyUp(held)) {
    ShowCapture();
    emit changed();
  }
  event->accept();
}

}  // namespace tessarin
