// LangItems.h — the items of the language boxes: a spellchecker mark where a spellchecker serves
// the language, the language's name, and the mark below the last entry of the history.
#pragma once
#include <QRect>

#include <cstdint>
#include <functional>

class QPainter;

namespace tessarin {

// Whether a spellchecker serves the language; asked with message boxes silenced. Until the
// spelling subsystem installs one, no language has a spellchecker.
void SetSpellcheckerQuery(std::function<bool(int32_t langId)> query);
const std::function<bool(int32_t langId)>& InstalledSpellcheckerQuery();

// Draws with the painter's brush as background and its pen as the font colour.
void DrawLangItem(int32_t langId, QPainter& painter, bool endOfHistory, const QRect& rect);

}  // namespace tessarin
