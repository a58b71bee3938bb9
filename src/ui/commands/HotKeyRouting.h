// HotKeyRouting.h — how Qt's key events reach the hot-key manager, and the program's install of
// the manager.
//
// One filter on the application sees every key event before the widget it is meant for. Keys
// of widgets that offer them (SetOffersHotKeys, on the widget or one of its parents) go to the
// manager first, after the window's own shortcut handling has been held back for chords the
// manager owns; a plain Enter or Delete is never offered. Alt keys go the way of the system keys
// (key down, then the character), the others as ordinary key downs. The hot keys that other
// systems register system-wide work here wherever the keyboard is while the program is active,
// popup menus included: the filter checks them before anything else.
#pragma once
#include <QObject>

#include <cstdint>
#include <functional>
#include <map>

#include "ui/commands/HotKeyManager.h"

class QKeyEvent;
class QWidget;

namespace tessarin {

// Marks a widget (and its children) as one whose keys the manager sees first.
void SetOffersHotKeys(QWidget* widget, bool offers);
bool OffersHotKeys(const QObject* object);

// A window whose own key handling comes before the hot keys for some keys (Enter, Tab and
// Backspace at special places of a document): asked before the manager, true when it used the key.
class IHotKeyPreview {
public:
  virtual ~IHotKeyPreview() = default;
  virtual bool PreviewKey(QKeyEvent& event) = 0;
};
// Borrowed; nullptr removes the widget's preview.
void SetHotKeyPreview(const QObject* widget, IHotKeyPreview* preview);

class THotKeyEventFilter final : public QObject, public ISystemHotKeys {
public:
  explicit THotKeyEventFilter(THotKeyManager& manager);

  // What a system hot key runs; without a handler, Esc (id 50) unregisters itself and any other
  // id runs the command of that number.
  void SetSystemHotKeyHandler(std::function<void(int32_t id)> handler) { FHandler = std::move(handler); }

  bool RegisterHotKey(int32_t id, uint32_t modifiers, uint8_t key) override;
  void UnregisterHotKey(int32_t id) override;

  struct TPressedKey {
    uint8_t Key = 0;
    uint32_t Modifiers = 0;
    bool Keypad = false;
  };

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  bool KeyDown(QObject* watched, QKeyEvent& event);
  bool KeyUp(QKeyEvent& event);
  void NoteNumLock(const QKeyEvent& event, const TPressedKey& pressed);
  bool SystemHotKey(THotKeyChord chord);
  bool WouldTake(THotKeyChord chord) const;

  struct TSeenEvent {
    const QEvent* Event = nullptr;
    int Type = 0;
    quint64 Timestamp = 0;
    int Key = 0;
    friend bool operator==(const TSeenEvent&, const TSeenEvent&) = default;
  };

  THotKeyManager& FManager;
  TSeenEvent FLastEvent;
  bool FLastResult = false;
  std::map<int32_t, THotKeyChord> FSystemHotKeys;
  std::function<void(int32_t)> FHandler;
  bool FAltGrDown = false;
  bool FNumLock = true;
};

// Creates the program's hot-key manager (reading the default table), makes it the command
// manager's source of hot-key texts, the styles' chord texts and a participant of the settings,
// and routes the application's key events to it. Call after the options holder and the command
// manager exist and a QApplication runs; the stored settings then go to HotKeyManager().SetHotKeys.
THotKeyManager& InstallHotKeyManager();
// Takes all of that back and frees the manager.
void UninstallHotKeyManager();
// What the program's system hot keys run, for the filter installed now and any later one
// (a filter's own handler comes first); empty: the filter's default.
void SetProgramSystemHotKeyHandler(std::function<void(int32_t id)> handler);
const std::function<void(int32_t id)>& ProgramSystemHotKeyHandlerInstalled();
// The program's system-wide hot keys: command 845 (Show next misspelling), which must work while a
// popup menu holds the keyboard.
void RegisterProgramSystemHotKeys();

}  // namespace tessarin
