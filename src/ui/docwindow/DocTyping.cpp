#include "ui/docwindow/DocTyping.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "document/editing/EditPrimitives.h"
#include "document/editing/NavigationMarks.h"
#include "document/editing/TFieldIndex.h"
#include "document/editing/SpellHooks.h"
#include "document/editing/MainLanguage.h"
#include "document/editing/TypedCharCodes.h"
#include "document/layout/Caret.h"
#include "document/layout/SelectionQueries.h"
#include "document/layout/TLine.h"
#include "document/model/ILayoutUpdate.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TField.h"
#include "document/model/TFormatSubOperations.h"
#include "document/model/TOperation.h"
#include "document/model/TOperationType.h"
#include "foundation/CodePages.h"
#include "foundation/TFontManager.h"
#include "language/SpellPasses.h"
#include "language/autocorrect/AutoCorrectTyping.h"
#include "ui/docwindow/DocKeyboard.h"
#include "ui/docwindow/TDocForm.h"
#include "ui/docwindow/ZavuzAvevPopup.h"
#include "controls/MessageBoxes.h"
#include "platform/ISoundEvents.h"

namespace tessarin {

namespace {

constexpr int32_t AnsiCodePage = 1252;

// Characters that end a word, by their 8-bit code.
bool IsWordSeparator(uint8_t c) {
  if ((c >= 2 && c <= 15) || c == 17 || (c >= 19 && c <= 21) || (c >= 32 && c <= 37) || (c >= 40 && c <= 47) ||
      (c >= 58 && c <= 64) || (c >= 91 && c <= 95) || (c >= 123 && c <= 126))
    return true;
  switch (c) {
    case 128: case 130: case 132: case 133: case 147: case 148: case 153: case 169: case 171: case 174: case 187:
      return true;
    default:
      return false;
  }
}

// Punctuation, digits and symbols are typed without the keyboard's input language.
bool TypedWithoutInputLanguage(uint8_t c) {
  return (c >= 32 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 127) || c == 132 ||
         (c >= 145 && c <= 148) || c == 171 || c == 187;
}

// The 8-bit code of the character; 0 when the code page has none.
uint8_t AnsiCode(char16_t c) {
  if (c < 128) return uint8_t(c);
  const std::string ansi = WideToAnsi(std::u16string(1, c), AnsiCodePage);
  return ansi.size() == 1 && ansi[0] != '?' ? uint8_t(ansi[0]) : 0;
}

int32_t CaretLineStart(TDoc& doc) {
  const TDocPos& caret = doc.Caret();
  const TPar& par = doc.Par(caret.Par);
  if (caret.Line < 0 || caret.Line >= par.LineCount()) return 0;
  return par.Lines()[size_t(caret.Line)]->PlainOffset;
}

// The word typed into: checked at once, marked later; a separator resolves the word pending
// before it.
void SpellcheckAfterTyping(TDoc& doc, uint8_t code, bool pending, bool pendingBehind) {
  if (!IsWordSeparator(code)) {
    SpellcheckAtCaret(doc, true);
    return;
  }
  if (!pending) return;
  {
    // The word just ended is the one before the separator.
    TPushedState hold(doc.State(), SpellState::HoldRestart);
    const TDocPos caret = doc.Caret();
    doc.Caret().Offset = std::max(0, caret.Offset - 1);
    SpellcheckAtCaret(doc, false);
    doc.Caret() = caret;
  }
  CheckPendingMisspelling(doc, false);
  if (pendingBehind && !DocSpellcheck(doc).Misspelling.Pending)
    if (ILayoutUpdate* layout = LayoutUpdate()) layout->RepaintRange(doc, {{doc.Caret().Par, 0, 0, 0}, doc.Caret()});
}

// The places a keystroke types into while a selection of several ranges is overtyped: the
// empty marker bookmarks left where the ranges were, last first, so that typing at one leaves
// the places before it where they are.
std::vector<std::pair<TField*, TDocPos>> MultiTypingMarkers(TDoc& doc) {
  std::vector<std::pair<TField*, TDocPos>> markers;
  doc.FieldIndex().Refresh();
  for (int32_t f = 0; f < doc.FieldCount(); ++f) {
    TField& field = doc.Field(f);
    TDocRange range;
    if (field.Class == FieldClass::Bookmark && (field.Flags & MarkerFlag::Marker) &&
        doc.FieldIndex().GetFieldRange(field, range))
      markers.emplace_back(&field, range.Start);
  }
  std::sort(markers.begin(), markers.end(),
            [](const auto& a, const auto& b) { return CompareDocPos(a.second, b.second) > 0; });
  return markers;
}

// What the last keystroke did besides typing: the completion list follows only plain typing.
bool GAutoCorrected = false;
bool GAtMarkers = false;

void TypeOne(TDoc& doc, uint8_t code) {
  const TDocSpellcheck& spell = DocSpellcheck(doc);
  ISpellcheckHooks* hooks = SpellcheckHooks();
  const bool pending = hooks && hooks->CheckAsYouType() && spell.Misspelling.Pending;
  const bool behind = pending && spell.Misspelling.Word.Pos.Par == doc.Caret().Par &&
                      spell.Misspelling.Word.Pos.Offset <= CaretLineStart(doc);

  // Every operation of one keystroke after its first is grouped with the one before, so that
  // one undo takes the keystroke back from every place.
  int32_t operations = 0;
  const auto perform = [&](TOperationType type, const TOperationParams& params) {
    const int32_t serial = doc.GetLastOperationSerial();
    doc.PerformOperation(type, params);
    if (doc.GetLastOperationSerial() == serial || doc.UndoIndex() < 0) return false;
    TOperation& op = doc.UndoList().Operation(doc.UndoIndex());
    op.GroupedWithPrevious = operations++ > 0;
    return true;
  };

  if (doc.Selection().Count() > 1 || IsCellSelection(doc, doc.Selection())) {
    // The ranges' text goes and a marker stays at each place; later keystrokes find them again.
    doc.SetKindOverride(okTextInput);
    perform(otMarkSelectionFragments, {});
    doc.SetState(FormatState::OvertypeMultiSelection, true);
  }
  std::vector<std::pair<TField*, TDocPos>> markers;
  if (doc.HasState(FormatState::OvertypeMultiSelection)) {
    markers = MultiTypingMarkers(doc);
    if (markers.empty()) doc.SetState(FormatState::OvertypeMultiSelection, false);
  }

  TMemory key;
  key.SetData(&code, 1);
  int32_t flags = 0;
  const auto typeAt = [&] {
    std::optional<TPushedState> noLanguage;
    if (TypedWithoutInputLanguage(code)) noLanguage.emplace(doc.State(), DocState::NoInputLanguage);
    const int32_t before = operations;
    if (!perform(otTypeText, {&key, &flags}) || operations == before) return false;
    TOperation& op = doc.UndoList().Operation(doc.UndoIndex());
    op.SpaceStep = code == ' ';
    op.WordStep = code != ' ';
    return true;
  };
  GAutoCorrected = false;
  // Every place typed into corrects its own word. At the caret alone the correction is an undo
  // step of its own, so that one undo gives back what was typed; in several places it joins the
  // keystroke's steps, which undo together.
  const auto autoCorrectAt = [&](bool grouped) {
    if (!AutoCorrectServices() || !IsAutoCorrectTrigger(code) ||
        !(AutoCorrectServices()->OptionFlags() & AutoCorrectOption::AsYouType))
      return;
    TDocPos at = doc.Caret();
    const int32_t serial = doc.GetLastOperationSerial();
    if (grouped) {
      perform(otAutoCorrectOnKey, {&code, &at});
    } else {
      doc.PerformOperation(otAutoCorrectOnKey, {&code, &at});
    }
    if (doc.GetLastOperationSerial() != serial) GAutoCorrected = true;
  };
  bool typed = false;
  if (markers.empty()) {
    typed = typeAt();
    if (typed) autoCorrectAt(false);
  } else {
    TPushedState noPaint(doc.State(), EditState::PaintingSuspended);
    TPushedState noScroll(doc.State(), CaretState::NoCaretScroll);
    for (const auto& [marker, at] : markers) {
      auto next = std::make_unique<TField>();
      next->Class = FieldClass::Bookmark;
      next->Instruction = marker->Instruction;
      next->Flags = MarkerFlag::Hidden | MarkerFlag::Marker;
      ClearSelection(doc, 0);
      doc.Caret() = at;
      std::vector<TField*> old{marker};
      doc.SetKindOverride(okTextInput);
      perform(otRemoveFields, {&old});
      if (typeAt()) autoCorrectAt(true);
      doc.SetKindOverride(okTextInput);
      perform(otInsertEmptyField, {&next});
    }
  }
  GAtMarkers = !markers.empty();
  if (!markers.empty()) {
    doc.ScrollToCaret(0);
    doc.Repaint();
  }
  // The writing time and speed count every keystroke that typed.
  AddEditingTime(doc);
  ++EditingTimeOf(doc).TypedChars;
  SpellcheckAfterTyping(doc, code, pending, behind);
}

bool GCapsLockOn = false;
char16_t GLastTypedKey = 0;

constexpr int32_t KeystrokeSound = 12000;
constexpr int32_t OvertypingSound = 12460;
constexpr int32_t AutoCorrectSound = 2200;
constexpr int32_t MisspellingSound = 2180;

void PlayTypingSound(int32_t event, bool noOverlap) {
  const TDocKeyEnvironment& env = DocKeyEnvironment();
  if (env.PlayKeystroke) {
    env.PlayKeystroke(event, noOverlap);
  } else {
    SoundEvents().PlayEvent(event);
  }
}

// Once per keystroke: the key's own sound (or the overtyping sound while overtyping text), else
// the plain keystroke sound.
void PlayKeystrokeSound(TDocForm& form, char16_t typed, bool autoRepeat, bool overtyping) {
  TDoc& doc = *form.Doc();
  const TDocKeyEnvironment& env = DocKeyEnvironment();
  const auto hasSound = [&](int32_t event) { return env.HasSound && env.HasSound(event); };
  int32_t event = KeystrokeSoundEvent(typed);
  if (overtyping && !HasSelection(doc) && hasSound(OvertypingSound)) event = OvertypingSound;
  if (event != OvertypingSound && !(env.KeystrokeSounds && env.KeystrokeSounds())) return;
  if (!hasSound(event)) event = KeystrokeSound;
  PlayTypingSound(event, autoRepeat && typed == GLastTypedKey);
  GLastTypedKey = typed;
  if (env.LastSoundSlow && env.LastSoundSlow()) form.Keyboard().CountSlowSound();
}

constexpr int32_t EndOfLineSound = 12500;
// How near the line's right limit the caret warns, in pixels at 100 %: the layout's line
// positions are eighths of those.
constexpr int32_t EndOfLineWarningPixels = 200;
constexpr int32_t LayoutUnitsPerPixel = 8;

// The caret nears the right limit of its line in text that runs from the left: the typist hears
// it, as at the bell of a typewriter, in place of the keystroke's own sound.
bool EndOfLineWarning(TDoc& doc) {
  const TDocKeyEnvironment& env = DocKeyEnvironment();
  if (HasSelection(doc) || !env.HasSound || !env.HasSound(EndOfLineSound)) return false;
  const TDocPos& caret = doc.Caret();
  if (caret.Par < 0 || caret.Par >= doc.ParCount()) return false;
  const int32_t alignment = doc.Par(caret.Par).Format()[ParValue::Alignment];
  if (alignment != 0 && alignment != 3) return false;
  const TLine* line = FindCaretLine(doc);
  if (!line || !line->Positions()) return false;
  const int32_t index = std::clamp(caret.Offset - line->PlainOffset, 0, line->CharCount);
  if (line->AvailableWidth - line->Position(index) > EndOfLineWarningPixels * LayoutUnitsPerPixel) return false;
  SoundEvents().PlayEvent(EndOfLineSound);
  return true;
}

// The word that the character before the caret ended is marked misspelled by a current check.
bool EndedMisspelledWord(TDoc& doc) {
  const TDocPos& caret = doc.Caret();
  if (caret.Par < 0 || caret.Par >= doc.ParCount()) return false;
  const TPar& par = doc.Par(caret.Par);
  const uint8_t* marks = par.SpellMarks().Data();
  for (int32_t k = par.SpellMarkCount() - 1; k >= 0; --k) {
    const uint8_t* mark = marks + 12 * k;
    if (ReadInt32(mark + 4) + 1 != caret.Offset) continue;
    return ReadInt32(mark + 8) == RedMark && par.IsSpellChecked(ReadInt32(mark), ReadInt32(mark + 4));
  }
  return false;
}

bool CaretBeforeParEnd(TDoc& doc) {
  const TDocPos& caret = doc.Caret();
  return caret.Par >= 0 && caret.Par < doc.ParCount() && caret.Offset < doc.Par(caret.Par).Length() - 1;
}

// Qt tells nothing of the Caps Lock state: a letter whose case disagrees with Shift shows it.
void NoteCapsLockFromKey(const QKeyEvent& event) {
  const QString text = event.text();
  if (text.size() != 1 || !text.at(0).isLetter() || text.at(0).isUpper() == text.at(0).isLower()) return;
  const bool shift = (event.modifiers() & Qt::ShiftModifier) != 0;
  GCapsLockOn = text.at(0).isUpper() != shift;
}

std::function<bool(TDocForm&)>& TypedTextWatcher() {
  static std::function<bool(TDocForm&)> watcher;
  return watcher;
}

// After the characters went in: the clip chooser looks at the text first, and the completion
// list is offered only where the chooser is not shown, so that the two never stand together
// under the caret. Typing into several places offers neither.
void RefreshTypingPopups(TDocForm& form) {
  if (GAtMarkers) {
    HideZavuzAvevList();
    return;
  }
  const auto& watcher = TypedTextWatcher();
  if (watcher && watcher(form)) {
    HideZavuzAvevList();
    return;
  }
  RefreshZavuzAvevList(form, GAutoCorrected);
}

}  // namespace

void SetTypedTextWatcher(std::function<bool(TDocForm&)> watcher) { TypedTextWatcher() = std::move(watcher); }
const std::function<bool(TDocForm&)>& InstalledTypedTextWatcher() { return TypedTextWatcher(); }

int32_t KeystrokeSoundEvent(char16_t typed) {
  if (typed == u' ') return 12300;
  if (typed >= u'0' && typed <= u'9') return 12152 + typed;
  if (typed == u'`') return 12200;
  if (typed >= u'A' && typed <= u'Z') return 12035 + typed;
  if (typed >= u'a' && typed <= u'z') return 12003 + typed;
  return KeystrokeSound;
}

bool TypingCapsLockOn() { return GCapsLockOn; }
void ForgetTypingCapsLock() { GCapsLockOn = false; }

namespace {

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The face of the typing format's font, or nothing without the font manager.
std::string TypingFontFace(const TCharFormat& typing) {
  if (!FontManagerExists()) return {};
  const int32_t index = typing[CharValue::Font];
  if (index < 0 || index >= FontManager().FontCount()) return {};
  return FontManager().Font(index).GetFaceName(FontManager());
}

// A character beyond the basic plane goes in whole, as its two halves side by side, the way
// the readers keep it. The fonts' character lists know the basic plane only, so no font is
// searched for it: it takes the typing font, and the painter finds a face that draws it.
void InsertPairedCharacter(TDoc& doc, char16_t high, char16_t low) {
  UpdateTypingFormat(doc, doc.Caret(), false);
  std::u16string symbol{high, low};
  std::string font = TypingFontFace(doc.TypingFormats().Typing);
  uint8_t kind = CharCodeKind::Unicode;
  doc.PerformOperation(otInsertSymbol, {&symbol, &font, &kind});
}

}  // namespace

void TypeCharacters(TDoc& doc, std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c < 32) continue;
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      InsertPairedCharacter(doc, c, text[i + 1]);
      ++i;
      continue;
    }
    // A half of a pair on its own is no character.
    if (IsHighSurrogate(c) || IsLowSurrogate(c)) continue;
    const uint8_t code = AnsiCode(c);
    if (code == 0) {
      InsertCharByCode(doc, "00" + std::to_string(int32_t(c)));
      continue;
    }
    TypeOne(doc, code);
  }
}

void InsertCharByCode(TDoc& doc, const std::string& text) {
  TCharCode code;
  if (!ParseCharCode(text, code)) return;
  // A half of a pair names no character.
  if (IsHighSurrogate(code.Char) || IsLowSurrogate(code.Char)) return;
  UpdateTypingFormat(doc, doc.Caret(), false);
  const TCharFormat& typing = doc.TypingFormats().Typing;
  std::string font = code.TypingFont ? TypingFontFace(typing) : GetFallbackFont(doc, code.Char, typing);
  if (font.empty()) {
    const std::string message = "Sorry but no font on your system has a character with code " + text + ".";
    ShowInformation(std::u16string(message.begin(), message.end()));
    return;
  }
  std::u16string symbol(1, code.Char);
  uint8_t kind = code.Kind;
  // Marks the insertion as a typed character, so that overtyping replaces the next one as it
  // does for any other key.
  doc.SetState(PrimitiveState::SymbolEntry, true);
  try {
    doc.PerformOperation(otInsertSymbol, {&symbol, &font, &kind});
  } catch (...) {
    doc.SetState(PrimitiveState::SymbolEntry, false);
    throw;
  }
  doc.SetState(PrimitiveState::SymbolEntry, false);
}

bool TypeKeyText(TDocForm& form, const QKeyEvent& event) {
  const TDocFormEnvironment& env = DocFormEnvironment();
  if (!form.IsReady() || (env.Customizing && env.Customizing())) return false;
  NoteCapsLockFromKey(event);
  const Qt::KeyboardModifiers held = event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  // AltGr reaches Qt as Ctrl+Alt on some systems; a character it types is still typed.
  if (held && held != (Qt::ControlModifier | Qt::AltModifier)) return false;
  const QString text = event.text();
  if (text.isEmpty() || text.at(0).unicode() < 32 || text.at(0).unicode() == 127) return false;
  const char16_t first = text.at(0).unicode();
  // A lock key's or the line end's warning takes the place of the keystroke's sound.
  TDoc& doc = *form.Doc();
  const bool warned = form.Keyboard().LockKeyWarning(first) || EndOfLineWarning(doc);
  const bool overtyping = OvertypeMode() && CaretBeforeParEnd(doc);
  TypeCharacters(doc, std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())));
  if (!warned) PlayKeystrokeSound(form, first, event.isAutoRepeat(), overtyping);
  if (GAutoCorrected) PlayTypingSound(AutoCorrectSound, true);
  const uint8_t code = AnsiCode(text.back().unicode());
  if (code != 0 && IsAutoCorrectTrigger(code) && EndedMisspelledWord(doc)) SoundEvents().PlayEvent(MisspellingSound);
  RefreshTypingPopups(form);
  return true;
}

void TypeComposedText(TDocForm& form, const QInputMethodEvent& event) {
  const QString text = event.commitString();
  const TDocFormEnvironment& env = DocFormEnvironment();
  if (text.isEmpty() || !form.IsReady() || (env.Customizing && env.Customizing())) return;
  // Like a typed key, a composed text is dropped while a pass over the document runs.
  const TDocKeyEnvironment& keys = DocKeyEnvironment();
  if (keys.Busy && keys.Busy()) return;
  form.Keyboard().LockKeyWarning(text.at(0).unicode());
  TypeCharacters(*form.Doc(), std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())));
  RefreshTypingPopups(form);
}

}  // namespace tessarin
