/*
 * Turns font requests into Qt raw fonts and answers questions about their metrics, characters and
 * glyphs in design units. A request goes from the last face used, through the map of resolved
 * faces, to a search for an installed family or a substitute; the face built at the end is kept.
 * Family names, the face list and resolved faces are caches that are dropped together when a font
 * file is added or removed. References to faces therefore hold only until the next such change. A
 * GUI session must exist before the font database is used, which the accessor of the shared font
 * system sees to.
 */
#include "platform/qt/QtFontSystem.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/FontSubstitutes.h"
#include "platform/ICodePageConverter.h"

namespace tessarin {

namespace {

// Linux fonts carry no character sets. A family serves a set when it has the letters that set
// exists for; the main set of a family is the first one it serves in this order.
struct TCharsetSample {
  int32_t Charset;
  std::u32string Letters;
};
const TCharsetSample CharsetSamples[] = {
    {CharsetAnsi, U"Aaz\u00C7\u00DF\u00E9\u00FC"},
    {CharsetEastEurope, U"\u010C\u0142\u0151\u0159\u017E"},
    {CharsetRussian, U"\u0401\u0410\u042F\u0430\u044F"},
    {CharsetGreek, U"\u0391\u03A9\u03AC\u03B1\u03C9"},
    {CharsetTurkish, U"\u011E\u011F\u0130\u0131\u015E\u015F"},
    {CharsetHebrew, U"\u05D0\u05D1\u05EA"},
    {CharsetArabic, U"\u0621\u0628\u064A"},
    {CharsetBaltic, U"\u0100\u0113\u0123\u0137\u016B\u0173"},
    {CharsetVietnamese, U"\u0110\u01A0\u01B0\u20AB"},
    {CharsetThai, U"\u0E01\u0E2E"},
    {CharsetShiftJis, U"\u3042\u30A2\u65E5"},
    {CharsetHangeul, U"\uAC00\uD55C"},
    {CharsetGb2312, U"\u4E2D\u56FD\u4EEC"},
    {CharsetBig5, U"\u4E2D\u570B\u5011"},
};

// A symbol font is listed under the symbol set alone. Other fonts are tested for every letter of
// each sample, so one missing letter rules a set out. The result has at least one entry, since a
// font that passes no test counts as ANSI; without that it would drop out of the face list.
std::vector<int32_t> ServedCharsets(const TQtFace& face) {
  if (HasSymbolCmap(TFontTableReader(face.Table(FontTag("cmap")).toStdString()))) return {CharsetSymbol};
  std::vector<int32_t> sets;
  for (const auto& sample : CharsetSamples) {
    const bool served = std::all_of(sample.Letters.begin(), sample.Letters.end(),
                                    [&](char32_t ch) { return face.Raw().supportsCharacter(uint(ch)); });
    if (served) sets.push_back(sample.Charset);
  }
  if (sets.empty()) sets.push_back(CharsetAnsi);
  return sets;
}

bool IsFontFile(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  // The unsigned parameter matters: tolower is undefined for the negative values that bytes above
  // 127 have where char is signed.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return ext == ".ttf" || ext == ".ttc" || ext == ".otf";
}

QFont FontFor(const QString& family, bool bold, bool italic) {
  QFont font(family);
  font.setBold(bold);
  font.setItalic(italic);
  font.setPixelSize(64);
  // Design metrics only: hinted advances would depend on the size and the rasteriser.
  font.setHintingPreference(QFont::PreferNoHinting);
  // Without merging, Qt does not borrow missing characters from other families, so a character the
  // family lacks stays recognisable as missing.
  font.setStyleStrategy(QFont::NoFontMerging);
  return font;
}

// Makes a GUI application only where the process has none, for instance when fonts are measured
// without a window. QGuiApplication keeps references to argc and argv, so both are static and
// outlast this call.
void EnsureGuiSession() {
  if (QGuiApplication::instance()) return;
  static int argc = 1;
  static char name[] = "tessarin";
  static char* argv[] = {name, nullptr};
  // A platform chosen in the environment is respected; otherwise no display is needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Lives until the process ends: Qt's font objects must not outlive it.
  static QGuiApplication* session = new QGuiApplication(argc, argv);
  (void)session;
}

}  // namespace

IFontSystem& SystemFonts() {
  // The session comes first because the font system relies on Qt's font database, which needs a
  // GUI application.
  EnsureGuiSession();
  // Never destroyed: its raw fonts must not be released after the GUI session has ended.
  static TQtFontSystem* fonts = new TQtFontSystem;
  return *fonts;
}

std::string FontNameToLatin1(const QString& name) {
  std::string result;
  result.reserve(size_t(name.size()));
  for (QChar ch : name) result += ch.unicode() < 256 ? char(ch.unicode()) : '?';
  return result;
}

TQtFace::TQtFace(QRawFont raw, const std::string& askedFace) : FRaw(std::move(raw)) {
  FFamily = FontNameToLatin1(FRaw.familyName());
  const auto table = [&](const char* tag) { return FRaw.fontTable(tag); };
  const QByteArray head = table("head"), hhea = table("hhea"), os2 = table("OS/2"), cmap = table("cmap");
  // Advance reads widths straight from this table. The fallback below clears it, because without
  // the design metrics the number of its entries is unknown.
  FHmtx = table("hmtx");
  const auto view = [](const QByteArray& a) { return TFontTableReader(std::string_view(a.constData(), size_t(a.size()))); };
  // At a pixel size equal to the em, one pixel is one design unit, so the values the raw font
  // reports below need no conversion.
  FRaw.setPixelSize(std::max<qreal>(1, FRaw.unitsPerEm()));
  if (auto metrics = ReadDesignMetrics(view(head), view(hhea), view(os2))) {
    FMetrics = *metrics;
  } else {
    // A face without the usual tables: take what the rasteriser reports at the em size.
    FHmtx.clear();
    FMetrics.UnitsPerEm = int32_t(std::lround(FRaw.unitsPerEm()));
    FMetrics.WinAscent = FMetrics.LineAscender = int32_t(std::lround(FRaw.ascent()));
    FMetrics.WinDescent = int32_t(std::lround(FRaw.descent()));
    // Descent is counted as positive and the line descender as negative: a descent of 200 gives
    // -200 here.
    FMetrics.LineDescender = -FMetrics.WinDescent;
    FMetrics.LineGap = int32_t(std::lround(FRaw.leading()));
    FMetrics.AdvanceWidthMax = int32_t(std::lround(FRaw.maxCharWidth()));
    FMetrics.AverageWidth = std::max(1, int32_t(std::lround(FRaw.averageCharWidth())));
    // A face that reports no height at all gets one em, so that lines set in it do not collapse.
    if (FMetrics.CellHeight() <= 0) FMetrics.WinAscent = FMetrics.UnitsPerEm;
  }
  FSymbolCmap = HasSymbolCmap(view(cmap));
  // The encoding is looked up only when another family answers for the asked name. A face with a
  // symbol cmap of its own finds its codes there and needs no translation.
  if (!FSymbolCmap && FFamily != askedFace) FSymbolEncoding = SymbolEncoding(askedFace);
}

QByteArray TQtFace::Table(uint32_t tag) const {
  // The tag holds its four letters from the highest byte down: 0x636D6170 becomes "cmap". The
  // fifth byte ends the string.
  const char name[5] = {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag), 0};
  return FRaw.fontTable(name);
}

// The returned reference points into the vector, and the next call may move, replace or erase the
// entry. Use it before asking for another size.
const QRawFont& TQtFace::Sized(double pixelSize) {
  // A page rarely shows more sizes of one face than this; zooming through many sizes evicts
  // the oldest, glyph cache and all.
  constexpr size_t MaxSizes = 8;
  const auto found = std::find_if(FSized.begin(), FSized.end(), [&](const auto& s) { return s.first == pixelSize; });
  if (found != FSized.end()) {
    // Moves the size found to the end and keeps the order of the rest: with 12, 14 and 16 kept,
    // asking for 12 leaves 14, 16, 12. The front is then the one unused for longest.
    std::rotate(found, found + 1, FSized.end());
    return FSized.back().second;
  }
  if (FSized.size() >= MaxSizes) FSized.erase(FSized.begin());
  // The size is set on a copy, since FRaw has to stay at the em size for metrics and advances.
  QRawFont raw = FRaw;
  raw.setPixelSize(pixelSize);
  FSized.emplace_back(pixelSize, std::move(raw));
  return FSized.back().second;
}

uint32_t TQtFace::Glyph(char32_t ch) const {
  // A face standing in for a symbol face finds the character a code of the face stands for.
  if (FSymbolEncoding) {
    // A zero entry means the encoding has nothing for this code, and the character is looked up
    // unchanged.
    if (const char16_t meant = SymbolEncodedChar(*FSymbolEncoding, ch)) ch = meant;
  }
  return RawGlyph(ch);
}

uint32_t TQtFace::RawGlyph(char32_t ch) const {
  if (ch == 0 || ch > 0x10FFFF) return 0;
  // A character above 0xFFFF becomes two UTF-16 units, hence the room for two glyphs. The count
  // goes in as the room available and comes back as the number of glyphs found.
  const QString text = QString::fromUcs4(&ch, 1);
  quint32 glyphs[2] = {0, 0};
  int count = 2;
  if (!FRaw.glyphIndexesForChars(text.constData(), int(text.size()), glyphs, &count) || count < 1) return 0;
  return glyphs[0];
}

int32_t TQtFace::Advance(uint32_t glyph) const {
  if (!FHmtx.isEmpty())
    return GlyphAdvance(TFontTableReader(std::string_view(FHmtx.constData(), size_t(FHmtx.size()))),
                        FMetrics.HorizontalMetricCount, glyph);
  // For a face without usable tables. FRaw stands at the em size, so the design advance in pixels
  // is already in design units; a failure counts as width 0.
  QPointF advance;
  if (!FRaw.advancesForGlyphIndexes(&glyph, &advance, 1, QRawFont::UseDesignMetrics)) return 0;
  return int32_t(std::lround(advance.x()));
}

// Builds the table at the first request for a code page and keeps it. Entries of a std::map do not
// move when others are added, so the reference holds as long as the face does.
const std::array<char32_t, 256>& TQtFace::ByteChars(int32_t codePage) {
  auto it = FByteChars.find(codePage);
  if (it != FByteChars.end()) return it->second;
  std::array<char32_t, 256> chars{};
  ICodePageConverter& converter = CodePageConverter();
  const bool converted = codePage != SymbolCodePage && converter.IsSupported(codePage);
  for (int b = 0; b < 256; ++b) {
    // The byte's own value is the default. It remains for an unsupported page, for a byte the
    // converter gives nothing for, and for a symbol page when the face has neither a symbol cmap
    // nor an encoding.
    char32_t ch = char32_t(b);
    if (codePage == SymbolCodePage) {
      // Symbol fonts keep their glyphs in the private range from 0xF000, so byte 0x41 is looked up
      // as 0xF041.
      if (FSymbolCmap) ch = 0xF000 + char32_t(b);
      else if (FSymbolEncoding) ch = (*FSymbolEncoding)[size_t(b)];
    } else if (converted) {
      // One byte at a time: in a double-byte page a lead byte alone has no character.
      const std::u16string wide = converter.ToWide(std::string(1, char(b)), codePage);
      if (!wide.empty()) ch = wide[0];
    }
    chars[size_t(b)] = ch;
  }
  return FByteChars.emplace(codePage, chars).first->second;
}

const std::array<uint32_t, 256>& TQtFace::ByteGlyphs(int32_t codePage) {
  auto it = FByteGlyphs.find(codePage);
  if (it != FByteGlyphs.end()) return it->second;
  const auto& chars = ByteChars(codePage);
  std::array<uint32_t, 256> glyphs{};
  // The byte's character is the one it shows already: encoded once, not twice.
  for (size_t b = 0; b < 256; ++b) glyphs[b] = RawGlyph(chars[b]);
  return FByteGlyphs.emplace(codePage, glyphs).first->second;
}

TQtFontSystem::~TQtFontSystem() {
  for (const auto& [file, id] : FAddedFiles) QFontDatabase::removeApplicationFont(id);
}

const QHash<QString, QString>& TQtFontSystem::Families() {
  if (!FFamilies) {
    // Keyed in lower case, so that requests find a family whatever their capitals. Families Qt
    // marks as private are left out and cannot be resolved to by name.
    FFamilies.emplace();
    for (const QString& family : QFontDatabase::families())
      if (!QFontDatabase::isPrivateFamily(family)) FFamilies->insert(family.toLower(), family);
  }
  return *FFamilies;
}

QString TQtFontSystem::ResolveFamily(const std::string& faceName) {
  const auto& families = Families();
  const auto installed = [&](std::string_view name) {
    return families.value(QString::fromLatin1(name.data(), qsizetype(name.size())).toLower());
  };
  if (QString family = installed(faceName); !family.isEmpty()) return family;
  // The order of the substitutes decides: the first one installed wins.
  for (std::string_view candidate : SubstituteFaces(faceName))
    if (QString family = installed(candidate); !family.isEmpty()) return family;
  if (QString family = installed(FallbackFace); !family.isEmpty()) return family;
  return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

// Compares the name exactly as given. Another spelling in capitals misses here but still reaches
// the same entry through the lower-case key in ResolvedFace. The reference is valid until Forget
// destroys the faces.
TQtFace& TQtFontSystem::Face(const TFontRequest& font) {
  if (FLastFace && std::get<0>(FLastKey) == font.FaceName && std::get<1>(FLastKey) == font.Bold &&
      std::get<2>(FLastKey) == font.Italic)
    return *FLastFace;
  FLastKey = std::make_tuple(font.FaceName, font.Bold, font.Italic);
  FLastFace = &ResolvedFace(font);
  return *FLastFace;
}

TQtFace& TQtFontSystem::ResolvedFace(const TFontRequest& font) {
  const auto key = std::make_tuple(FontNameToLatin1(QString::fromLatin1(font.FaceName.c_str()).toLower()),
                                   font.Bold, font.Italic);
  auto it = FResolved.find(key);
  if (it != FResolved.end()) return *it->second;
  const QString family = ResolveFamily(font.FaceName);
  QRawFont raw = QRawFont::fromFont(FontFor(family, font.Bold, font.Italic));
  // The chosen family may give no usable raw font; the system's general font is then tried with
  // the same weight and slant.
  if (!raw.isValid()) raw = QRawFont::fromFont(FontFor(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family(), font.Bold, font.Italic));
  auto face = std::make_unique<TQtFace>(std::move(raw), font.FaceName);
  // The map owns the face through a pointer, so its address stays the same while the map grows.
  return *FResolved.emplace(key, std::move(face)).first->second;
}

// Lists each family once for every character set it serves, with the same name and pitch, sorted
// by name without regard to case. The first call loads a face for each family and is slow; later
// calls return a copy of the kept list.
std::vector<TFontFaceInfo> TQtFontSystem::EnumerateFaces() {
  if (FFaces) return *FFaces;
  QStringList families = Families().values();
  std::sort(families.begin(), families.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  std::vector<TFontFaceInfo> faces;
  for (const QString& family : families) {
    TFontRequest request;
    request.FaceName = FontNameToLatin1(family);
    const TQtFace& face = Face(request);
    // Generic names ("Sans Serif", "Monospace") are the font configuration's aliases of other
    // families, which differ from machine to machine; only real families are listed.
    if (QString::fromLatin1(face.Family().c_str()).compare(QString::fromLatin1(request.FaceName.c_str()), Qt::CaseInsensitive) != 0)
      continue;
    int32_t pitch = QFontDatabase::isFixedPitch(family) ? FamilyModern : PitchVariable;
    if (QFontDatabase::isSmoothlyScalable(family) || QFontDatabase::isScalable(family)) pitch |= PitchVector | PitchTrueType;
    for (int32_t charset : ServedCharsets(face)) faces.push_back({request.FaceName, charset, pitch});
  }
  FFaces = faces;
  return faces;
}

std::string TQtFontSystem::FontTable(const TFontRequest& font, uint32_t tag) {
  return Face(font).Table(tag).toStdString();
}

std::vector<std::filesystem::path> TQtFontSystem::InstalledFontFiles() {
  // The set drops files reached through more than one folder and puts the result in path order.
  std::set<std::filesystem::path> files;
  for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::FontsLocation)) {
    std::error_code ec;
    const std::filesystem::path root = folder.toStdString();
    if (!std::filesystem::is_directory(root, ec)) continue;
    std::filesystem::recursive_directory_iterator it(root, std::filesystem::directory_options::skip_permission_denied, ec);
    // The walk is advanced with increment and an error code because the plain operator would
    // throw. A failed step ends the walk of this folder only, and the next one is still searched.
    for (; !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      if (it->is_regular_file(ec) && IsFontFile(it->path())) files.insert(it->path());
  }
  for (const auto& [file, id] : FAddedFiles) files.insert(file);
  return {files.begin(), files.end()};
}

bool TQtFontSystem::AddFontFile(const std::filesystem::path& file) {
  // A file is registered once, however often it is added, so a single removal takes it out again.
  if (FAddedFiles.count(file)) return true;
  const int id = QFontDatabase::addApplicationFont(QString::fromStdString(file.string()));
  if (id < 0) return false;
  FAddedFiles.emplace(file, id);
  Forget();
  return true;
}

void TQtFontSystem::RemoveFontFile(const std::filesystem::path& file) {
  auto it = FAddedFiles.find(file);
  if (it == FAddedFiles.end()) return;
  QFontDatabase::removeApplicationFont(it->second);
  FAddedFiles.erase(it);
  Forget();
}

// Resolved faces may point at a family that came or went with the file.
void TQtFontSystem::Forget() {
  // This points into FResolved. Left set after the map is cleared, it would make Face return a
  // destroyed object.
  FLastFace = nullptr;
  FFamilies.reset();
  FFaces.reset();
  FResolved.clear();
}

}  // namespace tessarin
