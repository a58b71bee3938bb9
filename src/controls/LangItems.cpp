/*
 * Paints one row of a language list: background, optional spellchecker glyph, language name and a
 * double line after the history. A single replaceable function, stored by SetSpellcheckerQuery, is
 * asked on each paint whether the glyph appears.
 */
#include "controls/LangItems.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "controls/MessageBoxes.h"
#include "foundation/CodePages.h"
#include "foundation/SharedGlyphs.h"
#include "foundation/TLangManager.h"
#include "platform/TBitmap32.h"

namespace tessarin {

namespace {

constexpr int32_t SpellcheckerGlyph = 13;
constexpr int32_t ItemIndent = 3;

std::function<bool(int32_t)>& SpellcheckerQuery() {
  static std::function<bool(int32_t)> query;
  return query;
}

// Red goes in the low byte: red 255, green 128, blue 0 gives 0x0080FF.
uint32_t RefOf(const QColor& color) { return uint32_t(color.red()) | uint32_t(color.green()) << 8 | uint32_t(color.blue()) << 16; }

}  // namespace

void SetSpellcheckerQuery(std::function<bool(int32_t langId)> query) { SpellcheckerQuery() = std::move(query); }
const std::function<bool(int32_t langId)>& InstalledSpellcheckerQuery() { return SpellcheckerQuery(); }

void DrawLangItem(int32_t langId, QPainter& painter, bool endOfHistory, const QRect& rect) {
  painter.fillRect(rect, painter.brush());
  int32_t x = rect.left() + ItemIndent;
  bool hasSpellchecker = false;
  if (SpellcheckerQuery()) {
    // Loading a spellchecker's settings may want to tell the user something; not while painting.
    TSuppressMessages silence;
    hasSpellchecker = SpellcheckerQuery()(langId);
  }
  if (hasSpellchecker) {
    TBitmap32 glyph;
    GetSharedGlyph(SpellcheckerGlyph, glyph, RefOf(painter.brush().color()));
    // QImage wraps these pixels without copying them, so the glyph must outlive the image.
    const QImage image(glyph.Pixels.data(), glyph.Width, glyph.Height, glyph.Stride, QImage::Format_RGB32);
    painter.drawImage(x, rect.top() + (rect.height() - glyph.Height) / 2, image);
    x += glyph.Width + ItemIndent;
  }
  const QString name = QString::fromStdU16String(AnsiToWide(GetLangManager().GetLanguageName(langId), SystemAnsiCodePage()));
  const QFontMetrics metrics(painter.font());
  // drawText wants the baseline: in a 20 pixel row with font height 14 and ascent 11 it lies 3 +
  // 11 = 14 below the top.
  painter.drawText(x, rect.top() + (rect.height() - metrics.height()) / 2 + metrics.ascent(), name);
  if (endOfHistory) {
    const QColor ink = painter.pen().color();
    // QRect::bottom() is the last row inside the rectangle, so both lines stay within the item
    // with one row between them.
    painter.fillRect(QRect(rect.left(), rect.bottom() - 2, rect.width(), 1), ink);
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), ink);
  }
}

}  // namespace tessarin
