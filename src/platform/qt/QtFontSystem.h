// QtFontSystem.h — the installed fonts through Qt's font database, with the faces that
// measurement reads resolved once and kept.
#pragma once
#include <QByteArray>
#include <QHash>
#include <QRawFont>
#include <QString>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/IFontSystem.h"
#include "platform/OpenTypeTables.h"

namespace tessarin {

// One installed face as a request resolves to it, with the tables measurement is computed
// from. Lengths are design units; the raw font is set to the em size so that its outlines are
// in design units as well.
class TQtFace {
public:
  TQtFace(QRawFont raw, const std::string& askedFace);
  TQtFace(const TQtFace&) = delete;
  TQtFace& operator=(const TQtFace&) = delete;

  const QRawFont& Raw() const { return FRaw; }
  // The face at a pixel size for drawing. Each sizing of a raw font makes a new font engine
  // whose glyph cache starts empty, so the sizes drawn lately are kept: otherwise every glyph
  // is rasterised again at every draw.
  const QRawFont& Sized(double pixelSize);
  const std::string& Family() const { return FFamily; }
  const TFontDesignMetrics& Metrics() const { return FMetrics; }
  QByteArray Table(uint32_t tag) const;
  // Glyph 0 for a character the face lacks.
  uint32_t Glyph(char32_t ch) const;
  int32_t Advance(uint32_t glyph) const;
  // The characters the 256 bytes of a code page stand for in this face.
  const std::array<char32_t, 256>& ByteChars(int32_t codePage);
  const std::array<uint32_t, 256>& ByteGlyphs(int32_t codePage);

private:
  // The face's own glyph for the character, without a symbol face's encoding.
  uint32_t RawGlyph(char32_t ch) const;

  QRawFont FRaw;
  std::string FFamily;
  TFontDesignMetrics FMetrics;
  QByteArray FHmtx;
  bool FSymbolCmap = false;
  // Set when the asked face has an encoding of its own and this face stands in for it.
  const std::array<char16_t, 256>* FSymbolEncoding = nullptr;
  std::map<int32_t, std::array<char32_t, 256>> FByteChars;
  std::map<int32_t, std::array<uint32_t, 256>> FByteGlyphs;
  std::vector<std::pair<double, QRawFont>> FSized;  // the latest used last
};

class TQtFontSystem final : public IFontSystem {
public:
  TQtFontSystem() = default;
  TQtFontSystem(const TQtFontSystem&) = delete;
  TQtFontSystem& operator=(const TQtFontSystem&) = delete;
  ~TQtFontSystem() override;

  std::vector<TFontFaceInfo> EnumerateFaces() override;
  std::string FontTable(const TFontRequest& font, uint32_t tag) override;
  std::vector<std::filesystem::path> InstalledFontFiles() override;
  bool AddFontFile(const std::filesystem::path& file) override;
  void RemoveFontFile(const std::filesystem::path& file) override;
  void Refresh() override { Forget(); }

  // The installed family a face name is drawn with: the family itself, else its substitute,
  // else the fallback face.
  QString ResolveFamily(const std::string& faceName);
  TQtFace& Face(const TFontRequest& font);

private:
  TQtFace& ResolvedFace(const TFontRequest& font);
  void Forget();
  const QHash<QString, QString>& Families();

  std::optional<QHash<QString, QString>> FFamilies;  // lower-case name to the name
  std::optional<std::vector<TFontFaceInfo>> FFaces;
  std::map<std::tuple<std::string, bool, bool>, std::unique_ptr<TQtFace>> FResolved;
  // Runs of one font come one after the other; the last face answers them without a lookup.
  std::tuple<std::string, bool, bool> FLastKey;
  TQtFace* FLastFace = nullptr;
  std::map<std::filesystem::path, int> FAddedFiles;
};

// Family names cross into the engine as 8-bit Latin-1 text.
std::string FontNameToLatin1(const QString& name);

}  // namespace tessarin
