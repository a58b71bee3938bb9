#include "ui/commands/HotKeyRouting.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <memory>

#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"
#include "foundation/TStyle.h"
#include "platform/qt/QtVirtualKeys.h"
#include "ui/commands/TCommandManager.h"

namespace tessarin {

namespace {

constexpr const char* OffersHotKeysProperty = "tessarinOffersHotKeys";

THotKeyEventFilter::TPressedKey PressedKey(const QKeyEvent& event) {
  const bool keypad = event.modifiers() & Qt::KeypadModifier;
  return {VirtualKeyOfQtKey(event.key(), keypad), ChordModifiersOfQt(event.modifiers()), keypad};
}

// The chord texts that style descriptions show.
class TChordTexts final : public IHotKeyTexts {
public:
  std::string HotKeyText(int32_t key) const override { return HotKeyToText(THotKeyChord(key)); }
};
const TChordTexts ChordTexts;

std::unique_ptr<THotKeyEventFilter> TheFilter;

std::function<void(int32_t)>& ProgramSystemHotKeyHandler() {
  static auto* handler = new std::function<void(int32_t)>;
  return *handler;
}

// Never destroyed: when the display goes away the program leaves through exit(), and windows
// that unregister their preview from their destructors may run after static destructors.
std::map<const QObject*, IHotKeyPreview*>& Previews() {
  static auto* previews = new std::map<const QObject*, IHotKeyPreview*>;
  return *previews;
}

}  // namespace

void SetOffersHotKeys(QWidget* widget, bool offers) { widget->setProperty(OffersHotKeysProperty, offers); }

void SetHotKeyPreview(const QObject* widget, IHotKeyPreview* preview) {
  if (preview) {
    Previews()[widget] = preview;
  } else {
    Previews().erase(widget);
  }
}

bool OffersHotKeys(const QObject* object) {
  for (; object; object = object->parent()) {
    const QVariant value = object->property(OffersHotKeysProperty);
    if (value.isValid()) return value.toBool();
    // A dialog belongs to its owner only for its place on the screen: its keys are its own, so
    // that Ctrl+O in a file dialog's name box does not open another dialog behind it.
    if (const auto* widget = qobject_cast<const QWidget*>(object); widget && widget->isWindow()) return false;
  }
  return false;
}

THotKeyEventFilter::THotKeyEventFilter(THotKeyManager& manager) : FManager(manager) {}

bool THotKeyEventFilter::RegisterHotKey(int32_t id, uint32_t modifiers, uint8_t key) {
  FSystemHotKeys[id] = MakeChord(modifiers, key);
  return true;
}

void THotKeyEventFilter::UnregisterHotKey(int32_t id) { FSystemHotKeys.erase(id); }

bool THotKeyEventFilter::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      // An event the widget ignores travels on to its parents, and the window hands it to the
      // focus widget: the filter sees it at every step, the manager only once.
      auto& key = static_cast<QKeyEvent&>(*event);
      const TSeenEvent seen{event, int(event->type()), key.timestamp(), key.key()};
      if (seen == FLastEvent) return FLastResult;
      FLastEvent = seen;
      if (event->type() == QEvent::KeyRelease && key.key() == Qt::Key_AltGr) FAltGrDown = false;
      if (event->type() == QEvent::KeyRelease && !OffersHotKeys(watched)) {
        FLastEvent = {};  // the widget that offers it may still come
        return false;
      }
      FLastResult = event->type() == QEvent::KeyPress ? KeyDown(watched, key) : KeyUp(key);
      if (!FLastResult && event->type() == QEvent::KeyPress && !OffersHotKeys(watched)) FLastEvent = {};
      return FLastResult;
    }
    case QEvent::ShortcutOverride: {
      // The window's own shortcuts (menu accelerators among them) stay away from chords the
      // manager takes, so that it sees them first.
      auto& key = static_cast<QKeyEvent&>(*event);
      if (!OffersHotKeys(watched)) return false;
      const TPressedKey pressed = PressedKey(key);
      if (pressed.Key == 0 || !WouldTake(MakeChord(pressed.Modifiers, pressed.Key))) return false;
      key.accept();
      return true;
    }
    default: return false;
  }
}

bool THotKeyEventFilter::WouldTake(THotKeyChord chord) const {
  if (FManager.IsChordPrefix(FManager.PendingChord()) || FManager.CollectingCode()) return true;
  if (ChordKey(chord) == VirtualKey::Clear && ChordModifiers(chord) != ChordModifier::Alt) {
    chord = MakeChord(ChordModifiers(chord), VirtualKey::Numpad5);
  }
  return FManager.GetCommandOfHotKey(chord) >= 0;
}

bool THotKeyEventFilter::SystemHotKey(THotKeyChord chord) {
  for (const auto& [id, registered] : FSystemHotKeys) {
    if (registered != chord) continue;
    const int32_t hotKey = id;
    if (FHandler) {
      FHandler(hotKey);
    } else if (const std::function<void(int32_t)> handler = ProgramSystemHotKeyHandler()) {
      handler(hotKey);
    } else if (hotKey == EscapeHotKeyId) {
      FManager.UnregisterEscapeHotKey();
    } else if (CommandManagerExists()) {
      CommandManager().Execute(hotKey);
    }
    return true;
  }
  return false;
}

bool THotKeyEventFilter::KeyDown(QObject* watched, QKeyEvent& event) {
  if (event.key() == Qt::Key_AltGr) FAltGrDown = true;
  const TPressedKey pressed = PressedKey(event);
  if (pressed.Key == 0) return false;
  NoteNumLock(event, pressed);
  if (!event.isAutoRepeat() && SystemHotKey(MakeChord(pressed.Modifiers, pressed.Key))) {
    event.accept();
    return true;
  }
  if (!OffersHotKeys(watched)) return false;
  if (const auto preview = Previews().find(watched); preview != Previews().end() && preview->second->PreviewKey(event)) {
    event.accept();
    return true;
  }
  // Held modifiers repeat; only a fresh press may end a code being typed on the keypad.
  const bool modifierOnly = pressed.Key == VirtualKey::Shift || pressed.Key == VirtualKey::Control || pressed.Key == VirtualKey::Menu;
  if (modifierOnly && event.isAutoRepeat()) return false;
  if (pressed.Modifiers == 0 && (pressed.Key == VirtualKey::Return || pressed.Key == VirtualKey::Delete)) return false;

  TKeyMessage message{pressed.Key, pressed.Modifiers, pressed.Keypad, FAltGrDown};
  message.NumLock = FNumLock;
  if (pressed.Modifiers & ChordModifier::Alt) {
    FManager.WMSysKeyDown(message);
    const QString text = event.text();
    if (message.Result == 0 && text.size() == 1 && text[0].unicode() < 256 && text[0].unicode() >= 32) {
      TKeyMessage character{uint8_t(text[0].unicode()), pressed.Modifiers, pressed.Keypad, FAltGrDown};
      FManager.WMSysChar(character);
      message.Result = character.Result;
    }
  } else {
    FManager.CNKeyDown(message);
  }
  if (message.Result == 0) return false;
  event.accept();
  return true;
}

// Qt does not tell the state of Num Lock, but the keypad does: its digit keys arrive as digits
// only while it is on, as movement keys only while it is off.
void THotKeyEventFilter::NoteNumLock(const QKeyEvent& event, const TPressedKey& pressed) {
  if (event.key() == Qt::Key_NumLock && !event.isAutoRepeat()) FNumLock = !FNumLock;
  if (!pressed.Keypad) return;
  if (pressed.Key >= VirtualKey::Numpad0 && pressed.Key <= VirtualKey::Numpad9) {
    FNumLock = true;
  } else if ((pressed.Key >= VirtualKey::Prior && pressed.Key <= VirtualKey::Down) || pressed.Key == VirtualKey::Clear ||
             pressed.Key == VirtualKey::Insert) {
    FNumLock = false;
  }
}

bool THotKeyEventFilter::KeyUp(QKeyEvent& event) {
  if (event.isAutoRepeat()) return false;
  const TPressedKey pressed = PressedKey(event);
  if (pressed.Key != VirtualKey::Menu && !FManager.CollectingCode()) return false;
  TKeyMessage message{pressed.Key, pressed.Modifiers, pressed.Keypad, FAltGrDown};
  FManager.WMSysKeyUp(message);
  if (message.Result == 0) return false;
  event.accept();
  return true;
}

void SetProgramSystemHotKeyHandler(std::function<void(int32_t id)> handler) {
  ProgramSystemHotKeyHandler() = std::move(handler);
}

const std::function<void(int32_t id)>& ProgramSystemHotKeyHandlerInstalled() { return ProgramSystemHotKeyHandler(); }

THotKeyManager& InstallHotKeyManager() {
  UninstallHotKeyManager();
  THotKeyManager& manager = CreateHotKeyManager();
  if (CommandManagerExists()) CommandManager().Services().HotKeys = &manager;
  if (OptionsExist()) OptionsHolder().Participants().HotKeys = &manager;
  SetHotKeyTexts(&ChordTexts);
  TheFilter = std::make_unique<THotKeyEventFilter>(manager);
  manager.SetSystemHotKeys(TheFilter.get());
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(TheFilter.get());
  return manager;
}

void UninstallHotKeyManager() {
  if (!HotKeyManagerExists()) return;
  THotKeyManager& manager = HotKeyManager();
  manager.UnregisterSystemHotKeys();
  manager.UnregisterEscapeHotKey();
  if (CommandManagerExists() && CommandManager().Services().HotKeys == &manager) CommandManager().Services().HotKeys = nullptr;
  if (OptionsExist() && OptionsHolder().Participants().HotKeys == &manager) OptionsHolder().Participants().HotKeys = nullptr;
  SetHotKeyTexts(nullptr);
  TheFilter.reset();  // a destroyed filter leaves the application's list by itself
  FreeHotKeyManager();
}

void RegisterProgramSystemHotKeys() {
  if (HotKeyManagerExists()) HotKeyManager().RegisterSystemHotKeys({CommandShowNextMisspelling});
}

}  // namespace tessarin
