/*
 * Copies automatic lists within a document or into another one, compares two lists, and answers
 * questions about a list that is known only by its tag reference. Copying into another document
 * builds on the plain copy and then replaces the shared picture bullets by copies of the target's
 * own. Comparison goes level by level and falls back on the bytes of the picture files.
 */
#include "document/model/TAutoList.h"

#include "document/model/TDoc.h"
#include "document/model/TObjectRegistry.h"
#include "foundation/Paths.h"

namespace tessarin {

// Pars, ParCount and ListNumber are left alone, so the list keeps its own paragraphs and
// identifier while it takes on the other's look.
void TAutoList::Assign(const TAutoList& other) {
  if (this == &other) return;
  Kind = other.Kind;
  Levels = other.Levels;
}

void TAutoList::AssignToDoc(const TAutoList& other, TDoc& target) {
  // The copies are made before anything changes, so that a picture that cannot be copied
  // leaves this list as it was rather than holding pictures of another document.
  std::array<TDocObject*, ListLevelCount> copies{};
  TObjectRegistry& registry = target.ObjectRegistry();
  try {
    for (int32_t i = 0; i < other.LevelsInUse(); ++i)
      if (TDocObject* picture = other.Levels[size_t(i)].PictureBullet)
        copies[size_t(i)] = &registry.CloneObject(*picture);
  } catch (...) {
    // Copies made before the failure are unregistered again, so the target's registry keeps no
    // pictures that no list uses.
    for (TDocObject* copy : copies)
      if (copy) registry.UnregisterObject(*copy);
    throw;
  }
  // Assign brings in the source's picture pointers, so the copies can only be put in place after
  // it.
  Assign(other);
  for (int32_t i = 0; i < other.LevelsInUse(); ++i)
    if (copies[size_t(i)]) Levels[size_t(i)].PictureBullet = copies[size_t(i)];
}

int32_t TAutoList::GetListType() const {
  if (Kind == ListKind::Outline) return ListType::Outline;
  return IsBulletKind(Levels[0].NumberKind) ? ListType::Bulleted : ListType::Numbered;
}

bool TAutoList::HasNoNumberedLevel() const {
  for (int32_t i = 0; i < LevelsInUse(); ++i)
    if (!IsBulletKind(Levels[size_t(i)].NumberKind)) return false;
  return true;
}

bool SameAutoList(const TAutoList& a, const TAutoList& b, int32_t flags) {
  if (a.Kind != b.Kind) return false;
  // Equal kind bytes mean equal levels in use, so the bound taken from a holds for b as well.
  for (int32_t i = 0; i < a.LevelsInUse(); ++i) {
    const TListLevel& x = a.Levels[size_t(i)];
    const TListLevel& y = b.Levels[size_t(i)];
    if (x.NumberKind != y.NumberKind) return false;
    // KindsOnly wins over the other flag: with flags 3 start numbers are never reached.
    if (flags & SameListFlag::KindsOnly) continue;
    if (!(flags & SameListFlag::IgnoreStartNumbers) && x.StartNumber != y.StartNumber) return false;
    if (x.NumberFormat != y.NumberFormat || x.ParFormat != y.ParFormat || x.NumberAlignment != y.NumberAlignment ||
        x.LevelText != y.LevelText || x.FollowChar != y.FollowChar || x.NoRestart != y.NoRestart ||
        x.LegalNumbering != y.LegalNumbering || !SameListPicture(x.PictureBullet, y.PictureBullet))
      return false;
  }
  return true;
}

// Comparing pointers first avoids reading files for a shared picture.
bool SameListPicture(const TDocObject* a, const TDocObject* b) {
  if (a == b) return true;
  if (!a || !b) return false;
  const std::filesystem::path& x = a->Image().FileName();
  const std::filesystem::path& y = b->Image().FileName();
  // Two pictures without data cannot be told apart.
  if (x.empty() || y.empty()) return x.empty() && y.empty();
  return SameFileContents(x, y);
}

int32_t TAutoListInfo::ListType(int32_t listRef) const {
  const TAutoList* list = TagObject<TAutoList>(listRef);
  return list ? list->GetListType() : tessarin::ListType::Bulleted;
}

void TAutoListInfo::LevelIndents(int32_t listRef, int32_t level, int32_t& firstIndent, int32_t& leftIndent) const {
  const TAutoList* list = TagObject<TAutoList>(listRef);
  // A simple list accepts level 12, which Level reads as 0, while an outline list refuses 9, for
  // which Level would throw.
  if (!list || level < 0 || (list->LevelsInUse() > 1 && level >= ListLevelCount)) return;
  const TParFormat& format = list->Level(level).ParFormat;
  firstIndent = format[ParValue::FirstIndent];
  leftIndent = format[ParValue::LeftIndent];
}

}  // namespace tessarin
