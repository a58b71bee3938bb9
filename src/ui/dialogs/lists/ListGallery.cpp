/*
 * Keeps a gallery of ready-made list definitions as lists inside a private document, so that the
 * whole set can be written out and read back as RTF text. The document owns the lists; FEntries
 * holds plain pointers to them in display order, and SyncToDoc and SyncFromDoc bring the two
 * orders into line. LoadListGallery fills the single instance from the stored text or, failing
 * that, from the factory lists plus picture bullets, then copies the defaults and the changed flag
 * back to the options. The default of a type is an index among the entries of that type, so
 * deleting or moving entries has to recompute it.
 */
#include "ui/dialogs/lists/ListGallery.h"

#include <algorithm>
#include <system_error>

#include "document/editing/InsertDocument.h"
#include "document/io/DocWriters.h"
#include "document/io/TDocLoader.h"
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TDocSelection.h"
#include "foundation/TFontManager.h"
#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"
#include "foundation/TSettingsStorage.h"
#include "foundation/UndefValue.h"

namespace tessarin {

namespace {

// The changed flag of the gallery in the "Internal" flags.
constexpr uint32_t GalleryChangedFlag = 0x200;
// A level text refers to a level's number by a code unit one below the level: P(1) is 0 and P(9)
// is 8. These are control characters in the string, not digits.
constexpr char16_t P(int32_t level) { return char16_t(level - 1); }

// Without a font manager the index stays undefined, so the factory lists can still be built, with
// no font set on their bullets.
int32_t FontIndex(const char* name) {
  if (!FontManagerExists()) return UndefValue;
  return FontManager().GetFontIndex(name, 2, false);
}

// Indents are in twips. A negative first indent hangs the label to the left of the text: -360 with
// 720 puts the label at 360 and the text at 720.
TListLevel Level(int32_t kind, std::u16string text, int32_t first, int32_t left) {
  TListLevel level;
  level.NumberKind = kind;
  level.LevelText = std::move(text);
  level.ParFormat[ParValue::FirstIndent] = first;
  level.ParFormat[ParValue::LeftIndent] = left;
  return level;
}

// A bullet is a level of kind 23 whose text is a single character. The code selects a glyph of the
// named font, so font and code have to be changed together.
TListLevel Bullet(const char* font, char16_t code, int32_t first, int32_t left) {
  TListLevel level = Level(23, std::u16string(1, code), first, left);
  level.NumberFormat[CharValue::Font] = FontIndex(font);
  return level;
}

std::unique_ptr<TAutoList> Simple(TListLevel level) {
  auto list = std::make_unique<TAutoList>();
  list->Kind = ListKind::Simple;
  list->Levels[0] = std::move(level);
  return list;
}

std::unique_ptr<TAutoList> Outline(const std::array<TListLevel, ListLevelCount>& levels) {
  auto list = std::make_unique<TAutoList>();
  list->Kind = ListKind::Outline;
  list->Levels = levels;
  return list;
}

// Building from an initializer list keeps the zero unit that P(1) yields; a string built from a
// plain character pointer would end there.
std::u16string Text(std::initializer_list<char16_t> units) { return std::u16string(units); }

std::unique_ptr<TAutoList> MakeFactoryList(int32_t id) {
  const auto simpleNumber = [](int32_t kind, char16_t after, bool right = false) {
    TListLevel level = Level(kind, Text({P(1), after}), -360, 720);
    if (right) level.NumberAlignment = 2;
    return Simple(std::move(level));
  };
  switch (id) {
    case 65536: return Simple(Bullet("Symbol", 0xB7, -360, 720));
    case 65537: return Simple(Bullet("Symbol", 0xB0, -360, 720));
    case 65538: return Simple(Bullet("Wingdings", 0xA7, -360, 720));
    case 65539: return Simple(Bullet("Wingdings", 0x71, -360, 720));
    case 65555: return Simple(Bullet("Symbol", 0x2D, -360, 720));
    case 65540: return Simple(Bullet("Wingdings", 0x76, -360, 720));
    case 65541: return Simple(Bullet("Wingdings", 0xD8, -360, 720));
    case 65542: return Simple(Bullet("Wingdings", 0xFC, -360, 720));
    case 65543: return simpleNumber(0, u'.');
    case 65544: return simpleNumber(0, u')');
    case 65545: return simpleNumber(1, u'.', true);
    case 65546: return simpleNumber(3, u'.');
    case 65547: return simpleNumber(4, u')');
    case 65548: return simpleNumber(4, u'.');
    case 65549: return simpleNumber(2, u'.', true);
    case 65550:
      return Outline({Level(0, Text({P(1), u')'}), -360, 360), Level(4, Text({P(2), u')'}), -360, 720),
                      Level(2, Text({P(3), u')'}), -360, 1080), Level(0, Text({u'(', P(4), u')'}), -360, 1440),
                      Level(4, Text({u'(', P(5), u')'}), -360, 1800), Level(2, Text({u'(', P(6), u')'}), -360, 2160),
                      Level(0, Text({P(7), u'.'}), -360, 2520), Level(4, Text({P(8), u'.'}), -360, 2880),
                      Level(2, Text({P(9), u'.'}), -360, 3240)});
    // Each level repeats the numbers of all levels above it: for n = 3 the text is the codes 0, 1
    // and 2, each followed by a dot. The hanging part widens to make room, while the label still
    // starts 360 further in per level, as in -432 + 792 = 360 and -504 + 1224 = 720.
    case 65551: {
      static constexpr int32_t indents[9][2] = {{-360, 360},   {-432, 792},   {-504, 1224},
                                                {-648, 1728},  {-792, 2232},  {-936, 2736},
                                                {-1080, 3240}, {-1224, 3744}, {-1440, 4320}};
      std::array<TListLevel, ListLevelCount> levels;
      for (int32_t n = 1; n <= ListLevelCount; ++n) {
        std::u16string text;
        for (int32_t k = 1; k <= n; ++k) text += Text({P(k), u'.'});
        levels[size_t(n - 1)] = Level(0, text, indents[n - 1][0], indents[n - 1][1]);
      }
      return Outline(levels);
    }
    case 65552:
      return Outline({Bullet("Wingdings", 0x76, -360, 360), Bullet("Wingdings", 0xD8, -360, 720),
                      Bullet("Wingdings", 0xA7, -360, 1080), Bullet("Symbol", 0xB7, -360, 1440),
                      Bullet("Symbol", 0xA8, -360, 1800), Bullet("Wingdings", 0xD8, -360, 2160),
                      Bullet("Wingdings", 0xA7, -360, 2520), Bullet("Symbol", 0xB7, -360, 2880),
                      Bullet("Symbol", 0xA8, -360, 3240)});
    case 65553: {
      // Built apart from the others because it alone sets the legal numbering flag. Its text holds
      // the codes of levels 1 and 2, so it repeats the article's number before its own.
      TListLevel section = Level(22, u"Section " + Text({P(1), u'.', P(2)}), 0, 0);
      section.LegalNumbering = 1;
      return Outline({Level(1, u"Article " + Text({P(1), u'.'}), 0, 0), section,
                      Level(4, Text({u'(', P(3), u')'}), -432, 720), Level(2, Text({u'(', P(4), u')'}), -144, 864),
                      Level(0, Text({P(5), u')'}), -432, 1008), Level(4, Text({P(6), u')'}), -432, 1152),
                      Level(2, Text({P(7), u')'}), -288, 1296), Level(4, Text({P(8), u'.'}), -432, 1440),
                      Level(2, Text({P(9), u'.'}), -144, 1584)});
    }
    case 65554:
      return Outline({Level(1, Text({P(1), u'.'}), 0, 0), Level(3, Text({P(2), u'.'}), 0, 720),
                      Level(0, Text({P(3), u'.'}), 0, 1440), Level(4, Text({P(4), u')'}), 0, 2160),
                      Level(0, Text({u'(', P(5), u')'}), 0, 2880), Level(4, Text({u'(', P(6), u')'}), 0, 3600),
                      Level(2, Text({u'(', P(7), u')'}), 0, 4320), Level(4, Text({u'(', P(8), u')'}), 0, 5040),
                      Level(2, Text({u'(', P(9), u')'}), 0, 5760)});
    default: return nullptr;
  }
}

// Display order, which is not the order of the ids: 65555 stands fifth, among the bullets. An id
// added here also needs its case in MakeFactoryList, or the list made for it is null.
constexpr int32_t FactoryOrder[] = {65536, 65537, 65538, 65539, 65555, 65540, 65541, 65542, 65543, 65544,
                                    65545, 65546, 65547, 65548, 65549, 65550, 65551, 65552, 65553, 65554};

}  // namespace

// List numbers count from 1: id 65536 gives 1 and 65555 gives 20. An unknown id gives nullptr.
std::unique_ptr<TAutoList> FactoryGalleryList(int32_t id) {
  std::unique_ptr<TAutoList> list = MakeFactoryList(id);
  if (list) list->ListNumber = id - 65535;
  return list;
}

std::vector<std::unique_ptr<TAutoList>> FactoryGalleryLists() {
  std::vector<std::unique_ptr<TAutoList>> lists;
  for (int32_t id : FactoryOrder) lists.push_back(FactoryGalleryList(id));
  return lists;
}

// The number is set again on the list the document now holds, so that it is the factory number
// whatever AddList did with it.
void AddFactoryGalleryLists(TDoc& doc) {
  for (int32_t id : FactoryOrder) doc.AddList(FactoryGalleryList(id)).ListNumber = id - 65535;
}

TListGallery::TListGallery() = default;
TListGallery::~TListGallery() = default;

// Syncs first so that the lists are written in display order, which is the order SyncFromDoc takes
// over after the text is read back. Returns an empty string when nothing is loaded or the write
// fails.
std::string TListGallery::WriteRtf() {
  if (!FDoc) return {};
  SyncToDoc();
  // The entries are lists no paragraph uses, which a writer leaves out unless told.
  FDoc->SetState(SaveState::KeepsAllLists, true);
  FDoc->SetState(SaveState::CompactMark, true);  // kept in a settings value
  TDocSavingOptions options;
  options.ToMemory = 1;
  options.Range = GetAllStoriesRange(*FDoc);
  options.Format = int32_t(TDocFormat::Rtf);
  if (FDoc->Write(options) != 0) return {};
  return std::string(reinterpret_cast<const char*>(options.Output.Data()), size_t(options.Output.Count()));
}

// Loads into a fresh document and replaces FDoc only on success, so a failure leaves the gallery
// as it was. FEntries is not refreshed here; the caller has to run SyncFromDoc before using the
// entries.
bool TListGallery::ReadRtf(const std::string& rtf) {
  if (!rtf.starts_with("{\\rtf")) return false;
  auto doc = std::make_unique<TDoc>(true);
  TDocOpeningOptions options;
  options.Source = DocSource::Memory;
  options.Format = int32_t(TDocFormat::Rtf);
  // The options only point into the string, which therefore has to outlive the load.
  options.Data = reinterpret_cast<const uint8_t*>(rtf.data());
  options.DataSize = int32_t(rtf.size());
  options.FileName = "ListGallery.rtf";
  doc->SetState(LoadState::QuietOpen, true);
  doc->SetState(LoadState::FailOnWrongFormat, true);
  try {
    if (!LoadDocument(*doc, options)) return false;
  } catch (const std::exception&) {
    return false;
  }
  FDoc = std::move(doc);
  return true;
}

// Does nothing once a document is present, even with reset set; Free has to come first. Text that
// is empty or cannot be read leads to the factory set.
void TListGallery::Load(bool reset, const std::string& stored, const std::filesystem::path& bulletsFolder) {
  if (FDoc) return;
  if (reset || stored.empty() || !ReadRtf(stored)) Rebuild(bulletsFolder);
  SyncFromDoc();
  // Default indices come from outside and may not fit the lists just loaded, so one that is out of
  // range falls back to the first entry of its type.
  for (int32_t type = 0; type < 3; ++type) {
    if (FDefaults[size_t(type)] < 0 || FDefaults[size_t(type)] >= int32_t(OfType(type).size())) FDefaults[size_t(type)] = 0;
  }
  // Each type needs at least one entry to have a default. If stored text lacks a type, the whole
  // set is dropped and loaded again as a reset; without Free the nested call would return at once.
  for (int32_t type = 0; type < 3; ++type) {
    if (OfType(type).empty()) {
      Free();
      FDefaults = {};
      Load(true, {}, bulletsFolder);
      return;
    }
  }
}

void TListGallery::Rebuild(const std::filesystem::path& bulletsFolder) {
  FDoc = std::make_unique<TDoc>(true);
  AddFactoryGalleryLists(*FDoc);
  // AddBulletPictures copies the first entry and searches the others for its insertion place, so
  // the entries have to be filled before it runs.
  SyncFromDoc();
  if (!bulletsFolder.empty()) AddBulletPictures(bulletsFolder);
  FChanged = false;
}

void TListGallery::AddBulletPictures(const std::filesystem::path& folder) {
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (entry.is_regular_file(error)) files.push_back(entry.path());
  // Directory iteration has no specified order; sorting by path gives the picture bullets the same
  // order on each rebuild.
  std::sort(files.begin(), files.end());
  // After the last simple bulleted entry, looking from the second one on.
  int32_t place = 0;
  for (int32_t i = 1; i < Count(); ++i)
    if (Entry(i).GetListType() == ListType::Bulleted) place = i + 1;
  for (const std::filesystem::path& file : files) {
    TDocPicture* picture = nullptr;
    try {
      picture = LoadPictureFile(*FDoc, file, PictureFileFlag::Quiet);
    } catch (const std::exception&) {
      picture = nullptr;
    }
    if (!picture) continue;
    auto entry = std::make_unique<TAutoList>();
    // Starting from a copy of the first entry gives the picture bullet that entry's indents and
    // other formatting.
    entry->Assign(*FEntries.front());
    TListLevel& level = entry->Level(0);
    level.PictureBullet = picture;
    const int32_t widthTwips = picture->GetPixelSize().Width * 15;
    int32_t& first = level.ParFormat[ParValue::FirstIndent];
    int32_t& left = level.ParFormat[ParValue::LeftIndent];
    if (first != UndefValue && left != UndefValue) {
      // Widens the hanging indent in steps of 90 until it is at least 105% of the picture's width,
      // moving the text by the same amount so that the label stays put. A picture 30 pixels wide
      // is 450 twips and needs 472.5: -360 and 720 become -450 and 810, then -540 and 900.
      while (-first * 100 < widthTwips * 105) {
        first -= 90;
        left += 90;
      }
    }
    TAutoList& added = FDoc->AddList(std::move(entry));
    FEntries.insert(FEntries.begin() + place, &added);
    ++place;
  }
  // The pictures went into the middle of FEntries, so the document's lists have to be put in the
  // same order.
  SyncToDoc();
}

void TListGallery::SyncFromDoc() {
  FEntries.clear();
  for (int32_t i = 0; i < FDoc->ListCount(); ++i) FEntries.push_back(&FDoc->List(i));
}

// Takes every entry out of the document before adding any back, so the lists end up in FEntries
// order. Each entry has to be a list that FDoc holds at that moment. The pointers are renewed from
// what AddList returns.
void TListGallery::SyncToDoc() {
  std::vector<std::unique_ptr<TAutoList>> taken;
  for (TAutoList* entry : FEntries) taken.push_back(FDoc->TakeList(*entry));
  FEntries.clear();
  for (auto& list : taken) FEntries.push_back(&FDoc->AddList(std::move(list)));
}

void TListGallery::Free() {
  FEntries.clear();
  FDoc.reset();
}

int32_t TListGallery::IndexOf(const TAutoList* list) const {
  const auto found = std::find(FEntries.begin(), FEntries.end(), list);
  return found == FEntries.end() ? -1 : int32_t(found - FEntries.begin());
}

std::vector<TAutoList*> TListGallery::OfType(int32_t type) const {
  std::vector<TAutoList*> result;
  for (TAutoList* entry : FEntries)
    if (entry->GetListType() == type) result.push_back(entry);
  return result;
}

// Only negative values are corrected here; an index that is too large is handled by Load and
// DefaultEntry.
void TListGallery::SetDefaultIndex(int32_t type, int32_t index) { FDefaults.at(size_t(type)) = std::max(0, index); }

TAutoList* TListGallery::DefaultEntry(int32_t type) const {
  const std::vector<TAutoList*> entries = OfType(type);
  if (entries.empty()) return nullptr;
  const int32_t index = FDefaults.at(size_t(type));
  return entries[size_t(index >= 0 && index < int32_t(entries.size()) ? index : 0)];
}

// The clamp keeps the type within the three that have defaults, since DefaultEntry indexes with a
// checked access that throws outside the array.
bool TListGallery::IsDefault(const TAutoList* list) const {
  return list && DefaultEntry(std::clamp(list->GetListType(), 0, 2)) == list;
}

// Compares definitions through SameAutoList, where IndexOf looks for the very same object. The
// first match wins, and -1 means none.
int32_t TListGallery::Find(const TAutoList& list) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (SameAutoList(Entry(i), list, 0)) return i;
  return -1;
}

// Returns 0 also when the type has no entry, so the result alone does not prove that one exists.
int32_t TListGallery::FirstIndexOfType(int32_t type) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (Entry(i).GetListType() == type) return i;
  return 0;
}

// Relies on the entries being grouped by ascending type, since it stops at the first higher one.
// For a missing type it gives the last lower entry: with types 0, 0, 2, asking for 1 returns 1.
int32_t TListGallery::LastIndexOfType(int32_t type) const {
  int32_t last = -1;
  for (int32_t i = 0; i < Count(); ++i) {
    if (Entry(i).GetListType() > type) break;
    last = i;
  }
  return std::max(0, last);
}

// Stores a copy made for the gallery's document and returns its index. With types 0, 0, 2, 2 a
// list of type 1 lands at 2. The new entry comes after all others of its type, so the default
// index of that type still points to the same entry.
int32_t TListGallery::Add(const TAutoList& list) {
  auto entry = std::make_unique<TAutoList>();
  entry->AssignToDoc(list, *FDoc);
  TAutoList& added = FDoc->AddList(std::move(entry));
  const int32_t type = list.GetListType();
  // An empty type goes in front of the types above it.
  int32_t place = 0;
  for (int32_t i = 0; i < Count(); ++i)
    if (Entry(i).GetListType() <= type) place = i + 1;
  FEntries.insert(FEntries.begin() + place, &added);
  SyncToDoc();
  FChanged = true;
  return place;
}

// The default entry cannot be deleted. Since a type's only entry is its default, no type can
// become empty this way.
bool TListGallery::Delete(int32_t index) {
  if (index < 0 || index >= Count() || IsDefault(FEntries[size_t(index)])) return false;
  TAutoList* entry = FEntries[size_t(index)];
  const int32_t type = entry->GetListType();
  TAutoList* keep = DefaultEntry(type);
  FEntries.erase(FEntries.begin() + index);
  // The returned owner is dropped at once, which destroys the list, so its type had to be read
  // before. The entry has already left FEntries, so SyncToDoc will not try to take it again.
  FDoc->TakeList(*entry);
  const std::vector<TAutoList*> entries = OfType(type);
  // The default stays the same list while its index may shift: with A, B, C and C as default,
  // deleting A changes the index from 2 to 1.
  FDefaults[size_t(type)] = int32_t(std::find(entries.begin(), entries.end(), keep) - entries.begin());
  SyncToDoc();
  FChanged = true;
  return true;
}

// Swaps with the nearest entry of the same type in the given direction, passing over other types,
// so the pattern of types along the gallery does not change. Returns false when there is no such
// neighbour.
bool TListGallery::Move(int32_t index, int32_t direction) {
  if (index < 0 || index >= Count()) return false;
  const int32_t type = Entry(index).GetListType();
  int32_t other = index + direction;
  while (other >= 0 && other < Count() && Entry(other).GetListType() != type) other += direction;
  if (other < 0 || other >= Count()) return false;
  TAutoList* keep = DefaultEntry(type);
  std::swap(FEntries[size_t(index)], FEntries[size_t(other)]);
  const std::vector<TAutoList*> entries = OfType(type);
  FDefaults[size_t(type)] = int32_t(std::find(entries.begin(), entries.end(), keep) - entries.begin());
  SyncToDoc();
  FChanged = true;
  return true;
}

TListGallery& ListGallery() {
  static TListGallery gallery;
  return gallery;
}

// An empty path, given when there are no options or no clip library folder, makes Rebuild skip the
// picture bullets.
std::filesystem::path BulletPictureFolder() {
  if (!OptionsExist() || Options().ClipLib.ClipLibraryFolder.empty()) return {};
  return Options().ClipLib.ClipLibraryFolder / "Images" / "Bullets";
}

void LoadListGallery(bool reset) {
  TListGallery& gallery = ListGallery();
  if (gallery.IsLoaded()) return;
  std::string stored;
  if (OptionsExist()) {
    if (!reset) stored = OptionsHolder().GetStorage().ReadLongString("ListGallery", "");
    const TOptions& options = Options();
    // Defaults and changed flag are set before Load, which checks the indices against the lists
    // and clears the flag if it rebuilds them.
    gallery.SetDefaultIndex(0, reset ? 0 : options.Internal.DefBulList);
    gallery.SetDefaultIndex(1, reset ? 0 : options.Internal.DefNumList);
    gallery.SetDefaultIndex(2, reset ? 0 : options.Internal.DefOutlList);
    gallery.SetChanged((options.Internal.Flags & GalleryChangedFlag) != 0);
  }
  gallery.Load(reset, stored, BulletPictureFolder());
  if (OptionsExist()) {
    // The gallery is a function-local static, so this pointer stays valid after the function
    // returns.
    OptionsHolder().Participants().ListGallery = &gallery;
    // Writes back what Load may have corrected, so the options agree with the gallery from the
    // start.
    StoreListGalleryState();
  }
}

// Copies only the default indices and the changed flag, not the lists themselves; the other bits
// of the flags are left as they are.
void StoreListGalleryState() {
  if (!OptionsExist()) return;
  TListGallery& gallery = ListGallery();
  TOptions& options = Options();
  options.Internal.DefBulList = gallery.DefaultIndex(0);
  options.Internal.DefNumList = gallery.DefaultIndex(1);
  options.Internal.DefOutlList = gallery.DefaultIndex(2);
  if (gallery.Changed()) options.Internal.Flags |= GalleryChangedFlag;
  else options.Internal.Flags &= ~GalleryChangedFlag;
}

}  // namespace tessarin
