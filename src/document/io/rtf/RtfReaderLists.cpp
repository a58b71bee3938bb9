// The list definitions and their overrides, which become the document's automatic lists, and
// the older paragraph numbering (\pn), which makes a simple list of its own.
#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "document/io/ReaderServices.h"
#include "document/io/rtf/RtfReader.h"
#include "document/io/TLoadContext.h"
#include "document/model/ContentTags.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TField.h"
#include "foundation/CodePages.h"
#include "foundation/TFontManager.h"

namespace tessarin {

namespace {

using K = TRtfKeyword;

constexpr uint8_t LevelUnset = 255;
constexpr int32_t BulletKind = 23;
// Each list costs far more memory than the few bytes that define it; no document comes near
// these counts.
constexpr size_t MaxListDefinitions = 4096;
constexpr int32_t MaxReadLists = 32768;
// A start number becomes a label of as many letters or roman digits as it is large, built for
// every list paragraph; a file's start numbers are held to the range the note numbers keep.
// Zero stays: lists that count from 0 are written that way.
constexpr int32_t MaxListStart = 16383;

int32_t ListStart(int32_t n) { return std::clamp(n, 0, MaxListStart); }

// The words a list level applies to its label's character format and its paragraph format.
constexpr std::array LevelFormatWords = {
    K::b,         K::caps,      K::cf,         K::charscalex, K::dn,         K::embo,      K::expnd,
    K::expndtw,   K::f,         K::fi,         K::fs,         K::hyphpar,    K::i,         K::impr,
    K::jclisttab, K::keep,      K::keepn,      K::keepnoff,   K::keepoff,    K::kerning,   K::li,
    K::nosupersub, K::nowidctlpar, K::outl,    K::pagebb,     K::pagebboff,  K::plain,     K::qc,
    K::qj,        K::ql,        K::qr,         K::ri,         K::sa,         K::sb,        K::scaps,
    K::shad,      K::sl,        K::slmult,     K::strike,     K::striked,    K::sub,       K::super,
    K::tb,        K::tldot,     K::tlhyph,     K::tlul,       K::tqc,        K::tqdec,     K::tqr,
    K::tx,        K::ul,        K::ulc,        K::uld,        K::uldash,     K::uldashd,   K::uldashdd,
    K::uldb,      K::ulhwave,   K::ulldash,    K::ulnone,     K::ulth,       K::ulthd,     K::ulthdash,
    K::ulthdashd, K::ulthdashdd, K::ulthldash, K::ululdbwave, K::ulw,        K::ulwave,    K::up,
    K::widctlpar,
};
static_assert(LevelFormatWords.size() == 71);
static_assert(std::is_sorted(LevelFormatWords.begin(), LevelFormatWords.end()));

// While it lives, a paragraph outside the document is the current one, so that the format tags
// of words read for a list stay out of the text.
class TScratchPar {
public:
  explicit TScratchPar(TLoadContext& context)
      : FContext(context), FPrevious(context.CurrentPar), FPar(NewPar(&context.Doc)) {
    context.CurrentPar = FPar.get();
  }
  TScratchPar(const TScratchPar&) = delete;
  TScratchPar& operator=(const TScratchPar&) = delete;
  ~TScratchPar() { FContext.CurrentPar = FPrevious; }

private:
  TLoadContext& FContext;
  TPar* FPrevious;
  TParPtr FPar;
};

TListLevel UnsetOverrideLevel() {
  TListLevel level;
  level.StartNumber = UndefValue;
  level.NumberKind = UndefValue;
  level.NumberAlignment = LevelUnset;
  level.FollowChar = LevelUnset;
  level.NoRestart = LevelUnset;
  return level;
}

void ApplyOverrideLevel(TListLevel& level, const TListLevel& given) {
  if (given.StartNumber != UndefValue) level.StartNumber = given.StartNumber;
  if (given.NumberKind != UndefValue) level.NumberKind = given.NumberKind;
  if (given.NumberAlignment != LevelUnset) level.NumberAlignment = given.NumberAlignment;
  if (given.FollowChar != LevelUnset) level.FollowChar = given.FollowChar;
  if (given.NoRestart != LevelUnset) level.NoRestart = given.NoRestart;
  if (!given.LevelText.empty()) level.LevelText = given.LevelText;
  for (int32_t v = 0; v < CharValue::Count; ++v)
    if (given.NumberFormat[v] != UndefValue) level.NumberFormat[v] = given.NumberFormat[v];
  for (int32_t v = 0; v < ParValue::Count; ++v)
    if (given.ParFormat[v] != UndefValue) level.ParFormat[v] = given.ParFormat[v];
}

}  // namespace

bool TRtfReader::ApplyListWord(const TRtfToken& token, int32_t index, TParFormat&) {
  const int32_t n = RtfParamValue(token);
  const bool inOverride = HasFlag(RtfReaderFlag::InListOverride);
  TAutoList* definition = FListDefinitions.empty() ? nullptr : FListDefinitions.back().List.get();
  switch (K(index)) {
    case K::listid:
      if (inOverride) FListOverride.ListId = n;
      else if (definition) FListDefinitions.back().FileId = n;
      return true;
    case K::listhybrid:
      if (definition && !inOverride) definition->Kind = ListKind::Outline;
      return true;
    case K::listsimple:
      if (definition && !inOverride) definition->Kind = RtfParamOrDefault(token) != 0 ? ListKind::Simple : ListKind::Outline;
      return true;
    case K::levelstartat:
      if (inOverride) FListOverride.Levels[size_t(FListOverride.Level)].StartNumber = ListStart(n);
      return true;
    case K::listoverridestartat:
      if (inOverride) SetFlag(RtfReaderFlag::OverrideStartAt, true);
      return true;
    case K::ls:
      if (!inOverride) return false;
      FListOverride.Number = std::max(n, 1);
      return true;
    default: return false;
  }
}

TListLevel* TRtfReader::ListLevelTarget() {
  if (HasFlag(RtfReaderFlag::InListOverride)) return &FListOverride.Levels[size_t(FListOverride.Level)];
  if (FListDefinitions.empty()) return nullptr;
  TRtfListDefinition& definition = FListDefinitions.back();
  return &definition.List->Levels[size_t(std::min(definition.LevelsRead, ListLevelCount - 1))];
}

void TRtfReader::ReadListTable() {
  {
    TScratchPar scratch(FContext);
    ReadGroupContent(true);
  }
  FContext.ListsWithDefinitions = true;
}

void TRtfReader::ReadListDefinition() {
  if (FListDefinitions.size() >= MaxListDefinitions) {
    SkipRestOfGroup();
    return;
  }
  TRtfListDefinition definition;
  definition.List = std::make_unique<TAutoList>();
  FListDefinitions.push_back(std::move(definition));
  ReadGroupContent(true);
}

void TRtfReader::ReadListLevel() {
  TListLevel* level = ListLevelTarget();
  if (!level) {
    SkipRestOfGroup();
    return;
  }
  const bool inOverride = HasFlag(RtfReaderFlag::InListOverride);
  const size_t definition = FListDefinitions.size() - 1;
  {
    TScratchPar scratch(FContext);
    ReadGroupWords([&](const TRtfToken& token, int32_t word) {
      const int32_t n = RtfParamValue(token);
      const uint8_t toggle = RtfParamOrDefault(token) != 0 ? 1 : 0;
      switch (K(word)) {
        case K::levelstartat: level->StartNumber = ListStart(n); break;
        case K::levelnfc: level->NumberKind = n; break;
        case K::leveljc: level->NumberAlignment = std::clamp(n, 0, 2); break;
        case K::levelfollow: level->FollowChar = uint8_t(std::clamp(n, 0, 2)); break;
        case K::levelnorestart: level->NoRestart = toggle; break;
        case K::levellegal: level->LegalNumbering = toggle; break;
        case K::levelpicture:
          // Without a picture group the number names a picture of the document's picture-bullet
          // bookmark, which is read only with the text.
          if (FListPicturesRead) {
            if (n >= 0 && size_t(n) < FListPictures.size()) level->PictureBullet = FListPictures[size_t(n)];
          } else if (!inOverride && n >= 0) {
            TRtfListDefinition& owner = FListDefinitions[definition];
            owner.PictureNumbers[size_t(std::min(owner.LevelsRead, ListLevelCount - 1))] = n;
          }
          break;
        default:
          if (word >= 0 && std::binary_search(LevelFormatWords.begin(), LevelFormatWords.end(), K(word)))
            ApplyControlWord(token, word, level->NumberFormat, level->ParFormat);
          break;
      }
    });
    RegisterTempTabs(level->ParFormat);
  }
  if (!inOverride && definition < FListDefinitions.size()) ++FListDefinitions[definition].LevelsRead;
}

void TRtfReader::ReadLevelText() {
  TListLevel* level = ListLevelTarget();
  std::u16string text = ReadDestinationTextWide();
  StepOverClosingBrace();
  if (!level) return;
  if (!text.empty() && text.back() == u';') text.pop_back();
  // The first character is the text's length, which the text itself tells.
  if (!text.empty()) text.erase(0, 1);
  if (text.size() > 255) text.resize(255);
  level->LevelText = std::move(text);
}

void TRtfReader::ReadListOverride() {
  FListOverride = {};
  FListOverride.Levels.fill(UnsetOverrideLevel());
  SetFlag(RtfReaderFlag::InListOverride, true);
  SetFlag(RtfReaderFlag::OverrideStartAt, false);
  ReadGroupContent(true);
  SetFlag(RtfReaderFlag::InListOverride, false);
  ApplyListOverride();
}

void TRtfReader::ApplyListOverride() {
  const int32_t id = FListOverride.ListId;
  const bool startAt = HasFlag(RtfReaderFlag::OverrideStartAt);
  const TRtfListDefinition* found = nullptr;
  // Overrides without their own start numbers share the list that the first override of that
  // definition made; an override that restarts the numbering gets a list of its own.
  for (auto it = FListDefinitions.rbegin(); it != FListDefinitions.rend(); ++it) {
    if (it->FileId != id) continue;
    if (startAt || !RegisterListOverride(FContext, id, FListOverride.Number)) found = &*it;
    break;
  }
  if (!found || FContext.Doc.ListCount() >= MaxReadLists) return;

  auto list = std::make_unique<TAutoList>();
  list->Assign(*found->List);
  const int32_t levels = (list->Kind & 0x7F) == ListKind::Outline ? ListLevelCount : 1;
  for (int32_t l = 0; l < levels; ++l) ApplyOverrideLevel(list->Levels[size_t(l)], FListOverride.Levels[size_t(l)]);
  TAutoList& added = FContext.Doc.AddList(std::move(list));
  FContext.FileLists.push_back({id, &added, {FListOverride.Number}});
  for (int32_t l = 0; l < levels; ++l)
    if (const int32_t picture = found->PictureNumbers[size_t(l)]; picture >= 0)
      FPictureBullets.push_back({&added, l, picture});
}

void TRtfReader::ReadOldNumbering() {
  TListLevel level;
  level.StartNumber = 0;
  level.NumberKind = 0;
  level.FollowChar = 0;
  // Texts of an earlier group do not carry over: a group without texts makes no list.
  FNumberTextBefore.clear();
  FNumberTextAfter.clear();
  bool includePrevious = false;
  ReadGroupWords([&](const TRtfToken& token, int32_t word) {
    const int32_t n = RtfParamValue(token);
    switch (K(word)) {
      case K::pnf: level.NumberFormat[CharValue::Font] = FontOfFileNumber(n); break;
      case K::pnlvl: ParTarget()[ParValue::ListLevel] = std::clamp(n - 1, 0, ListLevelCount - 1); break;
      case K::pnlvlblt:
        level.NumberKind = BulletKind;
        ParTarget()[ParValue::ListLevel] = 0;
        break;
      case K::pnstart: level.StartNumber = ListStart(n); break;
      case K::pnprev: includePrevious = RtfParamOrDefault(token) != 0; break;
      default: break;
    }
  });
  if ((FNumberTextBefore.empty() && FNumberTextAfter.empty()) || FContext.Doc.ListCount() >= MaxReadLists) return;

  TParFormat& target = ParTarget();
  level.ParFormat[ParValue::FirstIndent] = Par().Format()[ParValue::FirstIndent];
  level.ParFormat[ParValue::LeftIndent] = Par().Format()[ParValue::LeftIndent];
  const int32_t font = level.NumberFormat[CharValue::Font];
  const int32_t charset = font != UndefValue && FontManagerExists() && font >= 0 && font < FontManager().FontCount()
                              ? FontManager().Font(font).Charset
                              : CurrentCharset();
  const int32_t levelIndex = target[ParValue::ListLevel];
  const int32_t slot = levelIndex >= 0 && levelIndex < ListLevelCount ? levelIndex : 0;
  const int32_t codePage = CurrentFontCodePage(charset);
  // A numbered level shows its number between the two texts: without the placeholder a
  // decimal list would show only "." on every item. A simple list numbers with its first level
  // whatever level the paragraph names.
  level.LevelText = AnsiToWide(FNumberTextBefore, codePage);
  if (level.NumberKind != BulletKind) level.LevelText += char16_t(0);
  level.LevelText += AnsiToWide(FNumberTextAfter, codePage);
  auto list = std::make_unique<TAutoList>();
  list->Kind = ListKind::Simple;
  list->Level(slot) = std::move(level);
  TAutoList& added = FContext.Doc.AddList(std::move(list));
  target[ParValue::AutoList] = added.TagRef();
  if (includePrevious) FContext.ListsIncludingPrevious.insert(&added);
}

void TRtfReader::ResolvePictureBullets() { PlacePictureBullets(FContext.Doc, FPictureBullets); }

}  // namespace tessarin
