// TAutoList.h — the automatic lists that bulleted and numbered paragraphs refer to, with
// their nine levels, and the comparison that tells whether two lists look the same.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/FormatRecords.h"
#include "document/model/TagObjects.h"
#include "foundation/FormatDescription.h"

namespace tessarin {

class TDoc;
class TDocObject;
class TPar;

constexpr int32_t ListLevelCount = 9;

// The low seven bits of a list's kind byte.
namespace ListKind {
enum : uint8_t { Outline = 0, Simple = 1 };
}  // namespace ListKind

// What TAutoList::GetListType answers.
namespace ListType {
enum : int32_t { Bulleted = 0, Numbered = 1, Outline = 2 };
}  // namespace ListType

namespace SameListFlag {
enum : int32_t {
  IgnoreStartNumbers = 1,
  KindsOnly = 2,  // compare the kind byte and the number kinds, nothing else
};
}  // namespace SameListFlag

// Number kinds below 23, and 255, are numberings; the others are bullets.
inline bool IsBulletKind(int32_t numberKind) { return numberKind >= 23 && numberKind != 255; }

namespace ListFollowChar {
enum : uint8_t { Tab = 0, Space = 1, Nothing = 2 };
}  // namespace ListFollowChar

struct TListLevel {
  int32_t StartNumber = 1;
  int32_t NumberKind = 0;
  TDocObject* PictureBullet = nullptr;  // the document's object registry owns it
  TCharFormat NumberFormat = UndefCharFormat();  // the label's format; UndefValue: as the paragraph
  TParFormat ParFormat = UndefParFormat();       // indents and spacing given to the paragraph
  int32_t NumberAlignment = 0;                   // 0 left, 1 centre, 2 right
  // Units 0 to 8 stand for the numbers of levels 0 to 8; every other unit is literal.
  std::u16string LevelText;
  uint8_t FollowChar = ListFollowChar::Tab;
  uint8_t NoRestart = 0;       // not restarted after a higher level
  uint8_t LegalNumbering = 0;  // the numbers of higher levels in Arabic numerals
  std::array<std::string, 2> NumberingTexts;  // kept by list numbering and the readers
};

// Paragraph format value 17 holds the list's tag reference, so a list is a tag object; value
// 18 the level. An outline list uses all nine levels, a simple list only level 0, and every
// level index given to a simple list is read as 0.
class TAutoList : public TTagObject {
public:
  TAutoList() = default;

  // The whole byte: the low seven bits give the levels in use, the top bit is kept as files
  // give it and counts when lists are compared.
  uint8_t Kind = ListKind::Outline;
  std::array<TListLevel, ListLevelCount> Levels;
  // Kept by list numbering: the paragraphs of the list in document order, the first
  // ParCount entries in use.
  std::vector<TPar*> Pars;
  int32_t ParCount = 0;
  // The list's identifier in its document; RTF writes it plus 65535 as the list id.
  int32_t ListNumber = 0;

  int32_t LevelsInUse() const { return (Kind & 0x7F) == ListKind::Outline ? ListLevelCount : 1; }
  // Throws std::out_of_range for an index outside 0 to 8 of an outline list.
  TListLevel& Level(int32_t index) { return Levels.at(size_t(LevelIndex(index))); }
  const TListLevel& Level(int32_t index) const { return Levels.at(size_t(LevelIndex(index))); }

  // Copies the kind and the nine levels; picture bullets are shared, not copied.
  void Assign(const TAutoList& other);
  // Assign for a list of another document: the picture bullets of the levels in use become
  // copies registered in the target document.
  void AssignToDoc(const TAutoList& other, TDoc& target);
  // ListType: Outline for kind byte 0, else by level 0's number kind.
  int32_t GetListType() const;
  bool IsBulletLevel(int32_t level) const { return IsBulletKind(Level(level).NumberKind); }
  bool IsNumberedLevel(int32_t level) const { return !IsBulletLevel(level); }
  bool HasNoNumberedLevel() const;

private:
  int32_t LevelIndex(int32_t index) const { return LevelsInUse() == 1 ? 0 : index; }
};

// Whether two lists look the same, over the levels in use; flags from SameListFlag.
bool SameAutoList(const TAutoList& a, const TAutoList& b, int32_t flags);
// Both none, or two pictures whose files hold the same bytes.
bool SameListPicture(const TDocObject* a, const TDocObject* b);

// The answers that format descriptions and styles ask about the list a paragraph refers to;
// installed with SetAutoListInfo at start-up.
class TAutoListInfo final : public IAutoListInfo {
public:
  // A reference that names no list (or a level it lacks) answers as a simple bulleted list and
  // leaves the indents as they are: a damaged reference must not stop a description.
  int32_t ListType(int32_t listRef) const override;
  void LevelIndents(int32_t listRef, int32_t level, int32_t& firstIndent, int32_t& leftIndent) const override;
};

}  // namespace tessarin
