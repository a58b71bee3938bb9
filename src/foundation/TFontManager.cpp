/*
 * Maps the font names and character sets that documents use to the families installed on the
 * system. LoadFamilies reads the system's faces into a sorted list, MapRegFonts links the font
 * table's entries to it, and GetFontIndex finds or appends the entry for a name and set. Entries
 * keep their place in the table when the installed fonts change, so a font index stays good while
 * its family link may differ. SelectFont serves shared fonts from a cache. The free functions at
 * the end make and free the one manager, together with the adapter that answers the document
 * model.
 */
#include "foundation/TFontManager.h"

#include <algorithm>

#include "foundation/FontFamilies.h"
#include "foundation/CodePages.h"
#include "foundation/Errors.h"
#include "foundation/FontData.h"
#include "foundation/Paths.h"
#include "foundation/TKerningManager.h"
#include "foundation/TOptions.h"
#include "platform/FontSubstitutes.h"

namespace tessarin {

namespace {

// GetSubstitute follows these pairs as a chain, looking up a substitute as a name in its turn
// until it meets an installed family. The table contains cycles, such as Arial to Helvetica and
// back, so the walk has to remember where it has been. The first pair of a name is the one found;
// a second would have no effect.
constexpr TFontSubstitution Substitutions[] = {
    {"Arial", "Helvetica"},
    {"Arial Narrow", "Helvetica-Narrow"},
    {"Avant Garde", "Century Gothic"},
    {"AvantGarde", "Avant Garde"},
    {"Book Antiqua", "Palatino"},
    {"Bookman", "Bookman Old Style"},
    {"Bookman Old Style", "Bookman"},
    {"Century Gothic", "AvantGarde"},
    {"Century Schoolbook", "NewCenturySchlbk"},
    {"CG Times", "CG Times (W1)"},
    {"CG Times (W1)", "Times New Roman"},
    {"CGTimes_Scale", "CG Times"},
    {"Chicago", "Arial"},
    {"Courier 10cpi", "Roman 10cpi"},
    {"Courier 12cpi", "Roman 12cpi"},
    {"Courier 5cpi", "Roman 5cpi"},
    {"Courier 6cpi", "Roman 6cpi"},
    {"Courier New", "Courier"},
    {"Courier PS", "Roman PS"},
    {"Courier", "Courier New"},
    {"CourierPC", "MS LineDraw"},
    {"Elite", "Roman 12cpi"},
    {"EliteD", "Roman 6cpi"},
    {"Garamond MT", "Garamond"},
    {"Geneva", "Arial"},
    {"Gothic", "Century Gothic"},
    {"Helv", "Helvetica"},
    {"Helvetica", "Arial"},
    {"Helvetica Narrow", "Arial Narrow"},
    {"Helvetica-Narrow", "Helvetica Narrow"},
    {"HGGothicE-PRO", "HGPGothicE"},
    {"Kafisma", "Arial"},
    {"Letter Gothic", "Courier New"},
    {"Linedraw", "Courier New"},
    {"London", "Old English Text MT"},
    {"Los Angeles", "Onyx"},
    {"Meiryo", "MS Gothic"},
    {"Monaco", "Courier New"},
    {"Monotype Corsiva", "ZapfChancery"},
    {"Monotype Sorts", "ZapfDingbats"},
    {"MS LineDraw", "Courier New"},
    {"MT Symbol", "Symbol"},
    {"New Century Schlbk", "Century Schoolbook"},
    {"New York", "Times New Roman"},
    {"NewCenturySchlbk", "New Century Schlbk"},
    {"NLQ", "Roman 10cpi"},
    {"NLQDblHigh", "NLQII 10cpi"},
    {"Palatino", "Book Antiqua"},
    {"Pica", "Roman 10cpi"},
    {"PicaD", "Roman 5cpi"},
    {"PS", "Roman PS"},
    {"PSD", "Roman PX"},
    {"PSNLQ", "Courier PS"},
    {"Roman 10cpi", "Courier 10cpi"},
    {"Roman 12cpi", "Courier 12cpi"},
    {"Roman 5cpi", "Courier 5cpi"},
    {"Roman 6cpi", "Courier 6cpi"},
    {"Roman PS", "Courier PS"},
    {"StarSymbol", "OpenSymbol"},
    {"Times", "Times Roman"},
    {"Times New Roman", "Times"},
    {"Times Roman", "Times New Roman"},
    {"TimesNewRoman", "Times New Roman"},
    {"Tms Rmn", "Times Roman"},
    {"Univers", "Univers (W1)"},
    {"Univers (W1)", "Arial"},
    {"Univers_Scale", "Univers"},
    {"Zapf Chancery", "Monotype Corsiva"},
    {"Zapf Dingbats", "Monotype Sorts"},
    {"ZapfChancery", "Zapf Chancery"},
    {"ZapfDingbats", "Zapf Dingbats"},
};
static_assert(std::size(Substitutions) == 71);

// "General" flag: font boxes list only the favourite fonts.
constexpr uint8_t FavoriteFontsOnlyFlag = 0x10;
constexpr int32_t UnavailableFontMessage = 10;

const TFontSubstitution* FindSubstitution(std::string_view name) {
  for (const auto& pair : Substitutions)
    if (IsSameText(pair.Name, name)) return &pair;
  return nullptr;
}

// The name without its last word: everything before its last blank.
std::string_view WithoutLastWord(std::string_view name) {
  // "Arial Foo" gives "Arial". A single word gives an empty view, which callers take as nothing
  // left to look up.
  const size_t blank = name.rfind(' ');
  return blank == std::string_view::npos ? std::string_view() : name.substr(0, blank);
}

bool IsFontFileName(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  // tolower is undefined for negative values other than EOF, which a plain char above 127 can
  // become; hence the cast.
  for (char& c : ext) c = char(std::tolower(uint8_t(c)));
  return ext == ".ttf" || ext == ".ttc" || ext == ".otf";
}

// The document model's questions about the font table.
class TFontTableFamilies final : public IFontFamilies {
public:
  explicit TFontTableFamilies(TFontManager& fonts) : FFonts(fonts) {}
  bool SameFamily(int32_t fontA, int32_t fontB) override {
    // Entries of one face in different character sets share a FaceId and so count as one family.
    // An index outside the table matches itself alone.
    return fontA == fontB || (Valid(fontA) && Valid(fontB) && FFonts.Font(fontA).FaceId == FFonts.Font(fontB).FaceId);
  }
  bool IsSymbolFont(int32_t font) override { return Valid(font) && FFonts.Font(font).Charset == CharsetSymbol; }
  int32_t CodePage(int32_t font) override {
    return Valid(font) ? CharsetToCodePage(FFonts.Font(font).Charset) : DefaultCodePage();
  }
  void ToUnicode(int32_t codePage, const uint8_t* text, int32_t length, char16_t* out) override {
    // The whole run is converted at once first; the result can be used when it has one unit per
    // byte.
    const std::u16string wide = AnsiToWide(std::string_view(reinterpret_cast<const char*>(text), size_t(length)), codePage);
    if (int32_t(wide.size()) == length) {
      std::copy(wide.begin(), wide.end(), out);
      return;
    }
    // A double-byte page joins bytes; the model needs one unit per byte, so each byte goes alone.
    for (int32_t i = 0; i < length; ++i) {
      const std::u16string one = AnsiToWide(std::string_view(reinterpret_cast<const char*>(text + i), 1), codePage);
      // A byte that converts to nothing on its own passes through as its value, so that out still
      // receives exactly length units.
      out[i] = one.empty() ? char16_t(text[i]) : one[0];
    }
  }

private:
  bool Valid(int32_t font) const { return font >= 0 && font < FFonts.FontCount(); }
  TFontManager& FFonts;
};

std::unique_ptr<TFontManager> fontManager;
// Refers to the manager above. Being declared after it, the adapter is also destroyed before it at
// program exit.
std::unique_ptr<TFontTableFamilies> fontTableFamilies;

}  // namespace

std::span<const TFontSubstitution> BuiltInFontSubstitutions() { return Substitutions; }

void TRegFont::Assign(const TRegFont& source) {
  // CoveredCodes is left out: the codes were fetched for the source's LogCharset, and
  // GetFontIndexForCharset changes that in the copy. The copy fetches its own when CoversChar
  // first needs them.
  Available = source.Available;
  FamilyIndex = source.FamilyIndex;
  FaceId = source.FaceId;
  Name = source.Name;
  Charset = source.Charset;
  LogCharset = source.LogCharset;
}

bool TFontManager::CoversChar(int32_t index, int32_t code) {
  TRegFont& entry = Font(index);
  // The codes are fetched on the first question and kept with the entry. They are stored after the
  // query is done, so a throw leaves the entry without codes and not with half a list.
  if (!entry.CoveredCodes) {
    TFontRequest request;
    request.CharSet = entry.LogCharset;
    request.FaceName = RequestFaceName(entry);
    auto codes = std::make_unique<std::vector<int32_t>>();
    GetFontCharCodes(FSystem, request, *codes);
    entry.CoveredCodes = std::move(codes);
  }
  const auto covered = [&](int32_t c) {
    // The binary search depends on the codes being in ascending order.
    return std::binary_search(entry.CoveredCodes->begin(), entry.CoveredCodes->end(), c);
  };
  if (covered(code)) return true;
  // A symbol face's bytes are addressed at U+F000 plus the byte (list bullets are kept so); a
  // face standing in for it draws the character the byte stands for, when it has that one.
  const std::array<char16_t, 256>* encoding = SymbolEncoding(entry.Name);
  const char16_t meant = encoding ? SymbolEncodedChar(*encoding, char32_t(code)) : 0;
  return meant != 0 && covered(int32_t(meant));
}

std::string TFontManager::RequestFaceName(const TRegFont& entry) const {
  // A symbol face that is not installed is asked for by its own name: the system draws its
  // bytes through the face's encoding only then, not when asked for the stand-in's name.
  std::string name = entry.Available             ? Family(entry.FamilyIndex).Name
                     : SymbolEncoding(entry.Name) ? entry.Name
                                                  : GetSubstitute(entry.Name, false);
  if (name.size() > MaxFaceNameLength) name.resize(MaxFaceNameLength);
  return name;
}

std::string TRegFont::GetFaceName(const TFontManager& fonts) const {
  // An entry linked through a shortened name shows its family: "Arial Foo" linked to Arial gives
  // "Arial". An unavailable one keeps the name it was registered with.
  return Available ? fonts.Family(FamilyIndex).Name : Name;
}

bool SameFontStyleValues(const TCharFormat& a, const TCharFormat& b) {
  // Relies on the numbering of CharValue: whatever stands from Bold to Underline is compared, so a
  // value inserted between them takes part too.
  for (int32_t v = CharValue::Bold; v <= CharValue::Underline; ++v)
    if (a[v] != b[v]) return false;
  return true;
}

bool SameFontDesc(const TCharFormat& fontFormat, const TCharFormat& format, int32_t fontHeight, int32_t height) {
  // The heights come as arguments because SelectFont compares a font's Size with a device height,
  // not with the Size of the wanted format.
  return fontFormat[CharValue::Font] == format[CharValue::Font] && fontHeight == height &&
         SameFontStyleValues(fontFormat, format) && fontFormat[CharValue::Scale] == format[CharValue::Scale];
}

TFontManager::TFontManager(IFontSystem& system, const std::filesystem::path& portableFontFolder) : FSystem(system) {
  if (!portableFontFolder.empty()) {
    std::vector<std::filesystem::path> found;
    FindFiles(portableFontFolder, "*.*", found, false);
    std::sort(found.begin(), found.end());
    // Files are added in sorted order, whatever order the folder lists them in. Those the system
    // accepted are recorded, because the destructor must remove just these.
    for (const auto& file : found)
      if (IsFontFileName(file) && FSystem.AddFontFile(file)) FPrivateFontFiles.push_back(file);
  }
  // The order matters: the private files must be added before the families are read, and linking
  // and registering need the families.
  LoadFamilies();
  MapRegFonts();
  RegisterInstalledFonts();
  // GetFontIndex appends an unavailable entry for a name that is not installed, so these three are
  // valid indexes even on a system without the fonts.
  FArialIndex = GetFontIndex("Arial", DefaultCharset(), false);
  FTimesIndex = GetFontIndex("Times New Roman", DefaultCharset(), false);
  FSymbolIndex = GetFontIndex("Symbol", CharsetSymbol, false);
}

TFontManager::~TFontManager() {
  for (const auto& file : FPrivateFontFiles) FSystem.RemoveFontFile(file);
}

void TFontManager::SetFontHistory(std::vector<std::string> fonts) {
  std::stable_sort(fonts.begin(), fonts.end(),
                   [](const std::string& a, const std::string& b) { return CompareTextIgnoringCase(a, b) < 0; });
  FFavoriteFonts = std::move(fonts);
}

void TFontManager::LoadFamilies() {
  FFamilies.clear();
  // Faces are compared with the last accepted name, so a family is listed once if its rows follow
  // one another. Its Charset is that of the first row accepted: Arial in ANSI and then in Greek
  // gives one Arial family with the ANSI set.
  std::string previous;
  for (const TFontFaceInfo& face : FSystem.EnumerateFaces()) {
    // Bitmap faces do not scale to the sizes documents ask for.
    if (!(face.PitchAndFamily & PitchVector)) continue;
    // A skipped OEM row leaves previous alone, so a later row of the same face in another set can
    // still make the family.
    if (face.Name == previous || face.Charset == CharsetOem) continue;
    // "@" names are the vertical variants of East Asian faces.
    if (!face.Name.empty() && face.Name[0] != '@')
      FFamilies.push_back(std::make_unique<TFontFamily>(TFontFamily{face.Name, face.Charset, face.PitchAndFamily, false}));
    previous = face.Name;
  }
  // FindFamilyIndex and IndexOfFamily bisect this list with the same comparison; another order
  // would make them miss installed families.
  std::stable_sort(FFamilies.begin(), FFamilies.end(), [](const auto& a, const auto& b) {
    return CompareTextIgnoringCase(a->Name, b->Name) < 0;
  });
  // The entries still hold family numbers of the former list here, so MapRegFonts has to follow
  // before they are used.
  RebuildFamilyIndex();
}

void TFontManager::IndexEntry(int32_t index) {
  const TRegFont& entry = *FFonts[size_t(index)];
  // An entry has to be indexed right after it is appended, or searches by name, face and family
  // miss it. Indexes are pushed in ascending order, so the front of a list is its oldest entry.
  FNameIndex[FoldedText(entry.Name)].push_back(index);
  FFaceIndex[entry.FaceId].push_back(index);
  if (entry.FamilyIndex >= 0 && size_t(entry.FamilyIndex) < FFamilyEntries.size())
    FFamilyEntries[size_t(entry.FamilyIndex)].push_back(index);
}

void TFontManager::RebuildFamilyIndex() {
  // A new family list renumbers the families, so this index is built afresh. The name and face
  // indexes stay as they are, because relinking changes neither an entry's name nor its FaceId.
  FFamilyEntries.assign(FFamilies.size(), {});
  for (int32_t i = 0; i < FontCount(); ++i) {
    const int32_t family = FFonts[size_t(i)]->FamilyIndex;
    if (family >= 0 && size_t(family) < FFamilyEntries.size()) FFamilyEntries[size_t(family)].push_back(i);
  }
}

const std::vector<int32_t>& TFontManager::EntriesNamed(std::string_view name) const {
  static const std::vector<int32_t> none;
  // The result refers into the index, so a walk over it must end before an entry of the same name
  // is appended.
  const auto found = FNameIndex.find(FoldedText(name));
  return found == FNameIndex.end() ? none : found->second;
}

void TFontManager::LinkEntry(TRegFont& entry, int32_t familyIndex) {
  entry.Available = true;
  entry.FamilyIndex = familyIndex;
  // Keeps MapRegFonts from appending a further entry for this family.
  FFamilies[size_t(familyIndex)]->Referenced = true;
}

void TFontManager::MapRegFonts() {
  // Sized before new entries are appended, so the closing loop, which marks entries as
  // unavailable, does not reach them.
  std::vector<bool> unlinked(FFonts.size(), true);
  for (int32_t f = 0; f < FamilyCount(); ++f) {
    for (const int32_t i : EntriesNamed(FFamilies[size_t(f)]->Name)) {
      // If two families share a name, the later one wins, as in IndexOfFamily.
      LinkEntry(*FFonts[size_t(i)], f);
      unlinked[size_t(i)] = false;
    }
  }
  // Every entry that names an installed family plus one more word is linked to that family,
  // as GetFontIndex links such names when retry is allowed.
  for (size_t i = FFonts.size(); i-- > 0;) {
    if (!unlinked[i]) continue;
    // One word is dropped, no more: with just Arial installed, "Arial Foo" is linked to it and
    // "Arial Foo Bar" is not.
    const std::string_view shorter = WithoutLastWord(FFonts[i]->Name);
    const int32_t family = shorter.empty() ? -1 : IndexOfFamily(shorter);
    if (family < 0) continue;
    LinkEntry(*FFonts[i], family);
    unlinked[i] = false;
  }
  for (int32_t f = 0; f < FamilyCount(); ++f) {
    TFontFamily& family = *FFamilies[size_t(f)];
    if (family.Referenced) continue;
    AppendEntry(family.Name, f, FNextFaceId++, family.Charset);
    family.Referenced = true;
  }
  for (size_t i = 0; i < unlinked.size(); ++i) {
    if (!unlinked[i]) continue;
    // The entry stays in the table under its name, so documents keep their index and it can be
    // linked again when the font returns.
    FFonts[i]->Available = false;
    FFonts[i]->FamilyIndex = -1;
  }
  // LinkEntry changes family numbers without touching FFamilyEntries, so the lists are brought up
  // to date once the links are settled.
  RebuildFamilyIndex();
}

void TFontManager::RegisterInstalledFonts() {
  // One entry per face, in the character set it is first listed with.
  std::string previous;
  for (const TFontFaceInfo& face : FSystem.EnumerateFaces()) {
    if (face.Name == previous) continue;
    previous = face.Name;
    // A face first listed in its family's set finds the entry MapRegFonts made. A text face listed
    // first as OEM, which LoadFamilies passes over, and then in another set gains an OEM entry
    // beside it.
    if (face.PitchAndFamily & PitchVector) GetFontIndex(face.Name, face.Charset, true);
  }
}

std::vector<TFontNameItem> TFontManager::GetFontNames() const {
  std::vector<TFontNameItem> names;
  std::vector<bool> listed(FFamilies.size(), false);
  for (const std::string& favorite : FFavoriteFonts) {
    // Favourites that are not installed or that repeat are left out; the others come first, ahead
    // of the remaining families in name order.
    const int32_t family = IndexOfFamily(favorite);
    if (family < 0 || listed[size_t(family)]) continue;
    names.push_back({FFamilies[size_t(family)]->Name, family});
    listed[size_t(family)] = true;
  }
  const bool favoritesOnly = OptionsExist() && (Options().General.Flags & FavoriteFontsOnlyFlag);
  if (!favoritesOnly)
    for (int32_t f = 0; f < FamilyCount(); ++f)
      if (!listed[size_t(f)]) names.push_back({FFamilies[size_t(f)]->Name, f});
  return names;
}

std::string TFontManager::GetSubstitute(std::string_view name, bool noFallback) const {
  std::string result(name);
  // The name itself is not tested for being installed; the walk starts with its substitute. Geneva
  // gives Arial at once where Arial is installed. With neither Arial nor Helvetica, Helvetica
  // leads to Arial and back to Helvetica, which is in visited, so the table has no answer.
  std::vector<std::string> visited{result};
  for (;;) {
    const TFontSubstitution* pair = FindSubstitution(result);
    if (!pair) {
      result.clear();
      break;
    }
    result = pair->Substitute;
    const bool cycle = std::any_of(visited.begin(), visited.end(), [&](const std::string& v) { return IsSameText(v, result); });
    if (cycle) {
      result.clear();
      break;
    }
    if (IndexOfFamily(result) >= 0) break;
    visited.push_back(result);
  }
  // The fallback is the pair AddOwnSubstitute recorded for the name, or else the name itself. With
  // noFallback, an empty result tells the caller that the table did not help.
  if (result.empty() && !noFallback) {
    auto own = std::find_if(FOwnSubsts.begin(), FOwnSubsts.end(), [&](const auto& p) { return IsSameText(p.first, name); });
    result = own != FOwnSubsts.end() ? own->second : std::string(name);
  }
  return result;
}

int32_t TFontManager::FindFamilyIndex(std::string_view name, bool allowRetry) const {
  auto it = std::lower_bound(FFamilies.begin(), FFamilies.end(), name, [](const auto& family, std::string_view n) {
    return CompareTextIgnoringCase(family->Name, n) < 0;
  });
  if (it != FFamilies.end() && IsSameText((*it)->Name, name)) return int32_t(it - FFamilies.begin());
  if (allowRetry) {
    const std::string_view shorter = WithoutLastWord(name);
    // Passing false stops the retry after one dropped word.
    if (!shorter.empty()) return FindFamilyIndex(shorter, false);
  }
  return -1;
}

bool TFontManager::IsSymbolFamily(int32_t familyIndex) const {
  return FFamilies[size_t(familyIndex)]->Charset == CharsetSymbol;
}

int32_t TFontManager::AppendEntry(std::string_view name, int32_t familyIndex, int32_t faceId, int32_t charset) {
  auto entry = std::make_unique<TRegFont>();
  entry->Available = familyIndex >= 0;
  entry->FamilyIndex = familyIndex;
  entry->FaceId = faceId;
  entry->Name = name;
  entry->Charset = entry->LogCharset = charset;
  FFonts.push_back(std::move(entry));
  IndexEntry(FontCount() - 1);
  return FontCount() - 1;
}

int32_t TFontManager::GetFontIndex(std::string_view name, int32_t charset, bool allowRetry) {
  // Entries of one face in several sets share a FaceId. The loops below look for the wanted set
  // and pick up the FaceId of the entries they pass, so a new set joins its face: with Arial
  // present in ANSI alone, asking for Greek appends an entry with the same FaceId. A name without
  // such entries gets a new number.
  const int32_t family = FindFamilyIndex(name, allowRetry);
  // A default set of "symbol" would send the two redirections below into each other.
  const int32_t defaultCharset = DefaultCharset() == CharsetSymbol ? CharsetAnsi : DefaultCharset();
  int32_t faceId = -1;
  if (family < 0) {
    // "Any set" finds an entry of the name whatever its set, and otherwise asks for the
    // default set: an entry must never stand for the set UndefValue.
    const std::vector<int32_t>& named = EntriesNamed(name);
    for (size_t k = 0; charset == UndefValue && k < named.size(); ++k)
      if (FFonts[size_t(named[k])]->FamilyIndex == -1) return named[k];
    if (charset == UndefValue) charset = defaultCharset;
    for (const int32_t i : named) {
      const TRegFont& entry = *FFonts[size_t(i)];
      // Without retry, an entry of this name may still be linked to a family through its shortened
      // name; it does not stand for the missing font.
      if (entry.FamilyIndex != -1) continue;
      if (entry.Charset == charset) return i;
      faceId = entry.FaceId;
    }
  } else {
    if (charset == UndefValue) {
      // Any set will do, so an entry of exactly this name is taken first; failing that, the family
      // is searched for the default set.
      for (const int32_t i : EntriesNamed(name))
        if (FFonts[size_t(i)]->FamilyIndex == family) return i;
      charset = defaultCharset;
    }
    static const std::vector<int32_t> none;
    const std::vector<int32_t>& linked = size_t(family) < FFamilyEntries.size() ? FFamilyEntries[size_t(family)] : none;
    // Newest first. Entries of different names can be linked to one family with different FaceIds;
    // if the set is not found, faceId ends up as that of the oldest entry.
    for (size_t k = linked.size(); k-- > 0;) {
      const TRegFont& entry = *FFonts[size_t(linked[k])];
      if (entry.Charset == charset) return linked[k];
      faceId = entry.FaceId;
    }
    // Only symbol families have entries of the symbol set, and they have no others.
    if (IsSymbolFamily(family) && charset != CharsetSymbol) return GetFontIndex(name, CharsetSymbol, allowRetry);
    // Neither redirection can repeat: the one above asks a symbol family for the symbol set, and
    // this one asks for a set that is not symbol.
    if (!IsSymbolFamily(family) && charset == CharsetSymbol) return GetFontIndex(name, defaultCharset, false);
  }
  if (faceId == -1) faceId = FNextFaceId++;
  // The name is stored as asked for, even when a shorter one found the family, so it is still
  // there if the installed fonts change.
  return AppendEntry(name, family, faceId, charset);
}

int32_t TFontManager::IndexOfFamily(std::string_view name) const {
  // The families are sorted without regard to case; the last of equal names answers.
  auto after = std::upper_bound(FFamilies.begin(), FFamilies.end(), name, [](std::string_view n, const auto& family) {
    return CompareTextIgnoringCase(n, family->Name) < 0;
  });
  if (after == FFamilies.begin() || !IsSameText((*(after - 1))->Name, name)) return -1;
  return int32_t(after - FFamilies.begin()) - 1;
}

int32_t TFontManager::IndexOfFontName(std::string_view name) const {
  const std::vector<int32_t>& named = EntriesNamed(name);
  return named.empty() ? -1 : named.front();
}

bool TFontManager::CheckFontName(int32_t& fontIndex, std::string_view name, IFontNameMessages& messages) {
  if (name.empty()) {
    // With no single current font, a blank name means no choice was made, and fontIndex stays
    // undefined.
    if (fontIndex == UndefValue) return true;
    messages.ShowInformation("Font name cannot be blank.");
    return false;
  }
  // This asks the table, not the system: a name that already has an entry, installed or not,
  // passes without a question.
  if (IndexOfFontName(name) == -1) {
    const std::string text = "The \"" + std::string(name) + "\" font is unavailable on this system. Use this font anyway?";
    if (!messages.ConfirmOptional(UnavailableFontMessage, text)) return false;
  }
  const int32_t charset = fontIndex == UndefValue ? CharsetAnsi : Font(fontIndex).Charset;
  fontIndex = GetFontIndex(name, charset, true);
  return true;
}

int32_t TFontManager::GetFontIndexForCharset(int32_t faceId, int32_t charset) {
  const auto face = FFaceIndex.find(faceId);
  // Unlike GetFontIndex, an unknown face gets no entry here, because there is no name to make one
  // from.
  if (face == FFaceIndex.end() || face->second.empty()) return -1;
  const int32_t first = face->second.front();
  const TRegFont& source = *FFonts[size_t(first)];
  if (source.Available) {
    const int32_t familyCharset = FFamilies[size_t(source.FamilyIndex)]->Charset;
    // An installed family is either symbol or text. Asking a symbol family for Greek gives its
    // symbol set, and asking a text family for symbol gives the family's own set.
    if ((familyCharset == CharsetSymbol) != (charset == CharsetSymbol)) charset = familyCharset;
  }
  for (const int32_t i : face->second)
    if (FFonts[size_t(i)]->Charset == charset) return i;
  auto entry = std::make_unique<TRegFont>();
  entry->Assign(source);
  entry->Charset = entry->LogCharset = charset;
  FFonts.push_back(std::move(entry));
  IndexEntry(FontCount() - 1);
  return FontCount() - 1;
}

void TFontManager::FontsChanged(IFontChangeClients& clients) {
  // The system's list is refreshed before the families are read from it. The current font is
  // forgotten before the cache that owns it is cleared, which ends references SelectFont gave out.
  // Documents are reformatted after that, so they pick fonts from the new state.
  FSystem.Refresh();
  LoadFamilies();
  MapRegFonts();
  FCurrentFont = nullptr;
  FCurrentFontDC = nullptr;
  FFontCache.clear();
  FOwnSubsts.clear();
  if (KerningManagerExists()) KerningManager().FreeTables();
  clients.ReformatAllDocs();
  clients.UpdateSymbolFontList();
}

TSharedFont& TFontManager::SelectFont(const TCharFormat& format, int32_t deviceHeight, bool isPreview, bool select,
                                      ITextMeasurer& dc) {
  const auto matches = [&](const TSharedFont& font) {
    return SameFontDesc(font.Format(), format, font.Format()[CharValue::Size], deviceHeight);
  };
  if (FCurrentFont && matches(*FCurrentFont)) {
    if (select) FCurrentFontDC = &dc;
    FCurrentFont->AddUse();
    return *FCurrentFont;
  }
  for (const auto& font : FFontCache) {
    if (font.get() == FCurrentFont || !matches(*font)) continue;
    FCurrentFont = font.get();
    // Null records that the font is current but not selected into a measurer; a later call with
    // select sets it.
    FCurrentFontDC = select ? &dc : nullptr;
    FCurrentFont->AddUse();
    return *FCurrentFont;
  }
  // A new font is made with dc, so dc is recorded below whatever select says. The cache holds
  // pointers, so inserting at the front leaves the other fonts, and references to them, where they
  // are.
  FFontCache.insert(FFontCache.begin(), std::make_unique<TSharedFont>(*this, format, isPreview, dc, deviceHeight));
  FCurrentFont = FFontCache.front().get();
  FCurrentFont->AddUse();
  FCurrentFontDC = &dc;
  return *FCurrentFont;
}

void TFontManager::SortFontCache() {
  // The owning pointers are reordered, not the fonts, so FCurrentFont stays valid.
  std::stable_sort(FFontCache.begin(), FFontCache.end(),
                   [](const auto& a, const auto& b) { return a->UseCount() > b->UseCount(); });
}

void TFontManager::AddOwnSubstitute(const std::string& name, const std::string& face) {
  // Only the first pair of a name is ever used, so later ones would only grow the list.
  if (face.empty() || IsSameText(name, face)) return;
  const bool recorded = std::any_of(FOwnSubsts.begin(), FOwnSubsts.end(), [&](const auto& p) { return IsSameText(p.first, name); });
  if (!recorded) FOwnSubsts.emplace_back(name, face);
}

TFontManager& FontManager() {
  if (!fontManager) throw std::logic_error("the font manager does not exist");
  return *fontManager;
}

bool FontManagerExists() { return fontManager != nullptr; }

TFontManager& CreateFontManager(IFontSystem& system, const std::filesystem::path& portableFontFolder) {
  // The old manager has to go before the new one is built. Otherwise its destructor would run
  // after the new constructor and remove the private font files that one had just added.
  FreeFontManager();
  fontManager = std::make_unique<TFontManager>(system, portableFontFolder);
  SetFormatRecordFonts(fontManager->TimesIndex(), fontManager->ArialIndex());
  fontTableFamilies = std::make_unique<TFontTableFamilies>(*fontManager);
  SetFontFamilies(fontTableFamilies.get());
  return *fontManager;
}

void FreeFontManager() {
  // The default records name fonts of this manager's table; without it they fall back.
  SetFormatRecordFonts(0, 0);
  // The adapter is uninstalled before it is freed, and freed before the manager it refers to.
  // CreateFontManager also comes through here when no manager exists yet.
  if (fontTableFamilies) SetFontFamilies(nullptr);
  fontTableFamilies.reset();
  fontManager.reset();
}

}  // namespace tessarin
