// DocTyping.h — characters typed into the document window: the key's text, the input method's
// composed text (dead keys and compose sequences arrive so), characters given by their code, and
// the spell check of the word being typed.
#pragma once
#include <functional>
#include <string>
#include <string_view>

class QInputMethodEvent;
class QKeyEvent;

namespace tessarin {

class TDoc;
class TDocForm;

// The text of a key the window's key handling left: typed when it is printable and was typed
// without Ctrl or Alt (AltGr counts as neither). True when it was typed.
bool TypeKeyText(TDocForm& form, const QKeyEvent& event);
// The input method's result: dead keys and compose sequences end here. The text being composed
// is not shown in the document.
void TypeComposedText(TDocForm& form, const QInputMethodEvent& event);

// Told after each character typed into a document window away from marked places (the in-text
// clip chooser looks at the text before the caret); it answers whether the chooser is shown,
// which keeps the completion list away. None by default.
void SetTypedTextWatcher(std::function<bool(TDocForm&)> watcher);
const std::function<bool(TDocForm&)>& InstalledTypedTextWatcher();

// Whether the last typed letter showed Caps Lock on; AutoCorrect's Caps Lock rule asks it, and
// forgets it once it has corrected the word.
bool TypingCapsLockOn();
void ForgetTypingCapsLock();

// The sound event of a typed character: its letter, digit or space key, else the plain keystroke.
int32_t KeystrokeSoundEvent(char16_t typed);

// Types the text at the caret, one character after the other, in every place of a selection of
// several ranges, as one undo step per keystroke.
void TypeCharacters(TDoc& doc, std::u16string_view text);
// Inserts a character given by its code text (see TypedCharCodes.h); unreadable codes are
// ignored, a character no installed font has is reported.
void InsertCharByCode(TDoc& doc, const std::string& code);

}  // namespace tessarin
