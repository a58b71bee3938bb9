// The language typed or pasted text is written in, and the font that suits it.
#include <algorithm>

#include "document/editing/EditPrimitives.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "foundation/CodePages.h"
#include "foundation/Errors.h"
#include "foundation/TFontManager.h"

namespace tessarin {

namespace {

// Borrowed and never deleted here: whoever installs it must keep it alive while it is in use. It
// is null until SetInputLanguages is called.
IInputLanguages* InstalledLanguages = nullptr;

constexpr int32_t WesternCodePage = 1252;

IInputLanguages& RequireLanguages() {
  if (!InstalledLanguages) throw TNotAvailable("input language");
  return *InstalledLanguages;
}

}  // namespace

int32_t FontWithCharset(int32_t font, int32_t charset) {
  TFontManager& fonts = FontManager();
  if (font < 0 || font >= fonts.FontCount()) return font;
  // Looks for the same face in the wanted charset; when there is none, the given font stays.
  const int32_t index = fonts.GetFontIndexForCharset(fonts.Font(font).FaceId, charset);
  return index < 0 ? font : index;
}

IInputLanguages* InputLanguages() { return InstalledLanguages; }
void SetInputLanguages(IInputLanguages* languages) { InstalledLanguages = languages; }

// The sources are tried in order: clipboard while pasting, user default, stored language, then
// current format or keyboard. With NoInputLanguage set, found stays false and the font comes back
// unchanged.
TInputLanguage GetInputLanguage(TDoc& doc, int32_t font, bool& found) {
  found = false;
  TInputLanguage result{0, font};
  if (doc.HasState(InputLanguageState::NoInputLanguage)) return result;
  IInputLanguages& sources = RequireLanguages();
  const bool pasting = doc.HasState(InputLanguageState::Pasting);
  int32_t language = pasting ? sources.ClipboardLanguage() : 0;
  // Zero means that nothing is being pasted or that the clipboard names no language.
  if (language == 0) {
    if (doc.HasState(InputLanguageState::UserLanguage)) {
      language = sources.UserDefaultLanguage() & 0xFFFF;
    } else if (doc.HasState(InputLanguageState::StoredLanguage)) {
      language = sources.StoredLanguage(doc);
    } else {
      language = doc.CurCharFormat()[CharValue::Language];
      const int32_t keyboard = sources.KeyboardLanguage();
      // The format's language survives only if it and the keyboard's both use code page 1252:
      // English text stays English under a French keyboard, but takes the keyboard's language
      // under a Russian one.
      if (language == UndefValue || doc.HasState(InputLanguageState::KeyboardLanguage) ||
          GetLocaleCodePage(language) != WesternCodePage || GetLocaleCodePage(keyboard) != WesternCodePage)
        language = keyboard;
    }
  }
  found = true;
  // A document default replaces the language reported but not the one that picks the font: default
  // English with Russian input gives English text in a font with the Cyrillic charset.
  result.Language = doc.DefaultLanguage() != 0 ? doc.DefaultLanguage() : (language & 0xFFFF);
  result.Font = FontWithCharset(font, GetLocaleCharset(language & 0xFFFF, pasting));
  return result;
}

void ApplyInputLanguage(TDoc& doc, TCharFormat& format) {
  bool found = false;
  const TInputLanguage input = GetInputLanguage(doc, format[CharValue::Font], found);
  if (!found) return;
  format[CharValue::Language] = input.Language;
  format[CharValue::Font] = input.Font;
}

int32_t GetCurrentLanguage(TDoc& doc) {
  const int32_t language = doc.CurCharFormat()[CharValue::Language];
  // An undefined value means the current format settles no language, so the text at the
  // selection's start or at the caret is asked instead.
  if (language != UndefValue) return language;
  const TDocPos start = HasSelection(doc) ? doc.Selection().GetRange(0).Start : doc.Caret();
  const int32_t par = std::clamp(start.Par, 0, doc.ParCount() - 1);
  return GetLanguageAt(doc, par, start.Offset + 1);
}

}  // namespace tessarin
