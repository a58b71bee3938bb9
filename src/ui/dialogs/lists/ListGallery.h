// ListGallery.h — the user's collection of list formats: simple bulleted, simple numbered and
// outline definitions kept in a hidden document, grouped by type, one of each type the default
// that the bullet and numbering commands apply. Stored in the settings as RTF; built, when
// nothing is stored, from the factory lists plus one picture-bullet list per picture of the clip
// library's "Bullets" folder.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/OptionsServices.h"

namespace tessarin {

class TAutoList;
class TDoc;

// The identifiers (RTF list ids) of the factory lists, in gallery order.
constexpr int32_t FactoryBulletOutlineId = 65552;
constexpr int32_t FactoryNumberOutlineId = 65551;
// The twenty factory lists, registered in doc (fonts through the font manager when it exists),
// with ListNumber set to their identifier less 65535.
void AddFactoryGalleryLists(TDoc& doc);
// The twenty factory lists in gallery order, as definitions of no document.
std::vector<std::unique_ptr<TAutoList>> FactoryGalleryLists();
// One factory list by identifier, as a definition of no document; nullptr for another id.
std::unique_ptr<TAutoList> FactoryGalleryList(int32_t id);

class TListGallery final : public IListGallery {
public:
  TListGallery();
  ~TListGallery() override;
  TListGallery(const TListGallery&) = delete;
  TListGallery& operator=(const TListGallery&) = delete;

  bool IsLoaded() const override { return FDoc != nullptr; }
  std::string WriteRtf() override;

  // Loads once: from stored (unless reset or empty or unreadable), else the factory lists and
  // one entry per picture of bulletsFolder. A gallery lacking a type is rebuilt with reset.
  void Load(bool reset, const std::string& stored, const std::filesystem::path& bulletsFolder);
  void Free();

  TDoc& Doc() const { return *FDoc; }
  int32_t Count() const { return int32_t(FEntries.size()); }
  TAutoList& Entry(int32_t index) const { return *FEntries.at(size_t(index)); }
  int32_t IndexOf(const TAutoList* list) const;
  // Entries of one type (ListType), in gallery order.
  std::vector<TAutoList*> OfType(int32_t type) const;
  int32_t DefaultIndex(int32_t type) const { return FDefaults.at(size_t(type)); }
  void SetDefaultIndex(int32_t type, int32_t index);
  TAutoList* DefaultEntry(int32_t type) const;
  bool IsDefault(const TAutoList* list) const;
  bool Changed() const { return FChanged; }
  void SetChanged(bool changed) { FChanged = changed; }

  // The first entry that looks exactly the same, -1 when none.
  int32_t Find(const TAutoList& list) const;
  // A copy of the list (pictures copied into the gallery) after the last entry of a type not
  // above its own; the new entry's gallery index.
  int32_t Add(const TAutoList& list);
  // False for the default of its type, which stays.
  bool Delete(int32_t index);
  // Swaps the entry with its neighbour of the same type (-1 left, +1 right); false at an end.
  bool Move(int32_t index, int32_t direction);
  // Gallery index of the first entry of a type, and of the last entry whose type is not above it
  // (0 when none).
  int32_t FirstIndexOfType(int32_t type) const;
  int32_t LastIndexOfType(int32_t type) const;

private:
  void Rebuild(const std::filesystem::path& bulletsFolder);
  void AddBulletPictures(const std::filesystem::path& folder);
  void SyncFromDoc();
  void SyncToDoc();
  bool ReadRtf(const std::string& rtf);

  std::unique_ptr<TDoc> FDoc;
  std::vector<TAutoList*> FEntries;
  std::array<int32_t, 3> FDefaults{};
  bool FChanged = false;
};

// The program's gallery; created on first use.
TListGallery& ListGallery();
// The clip library's "Images/Bullets" folder (empty without a clip library folder).
std::filesystem::path BulletPictureFolder();
// Loads the program's gallery once from the settings (or rebuilds it with reset) and keeps the
// default indexes and the changed flag in the options record.
void LoadListGallery(bool reset);
// The default indexes and the changed flag go back into the options record.
void StoreListGalleryState();

}  // namespace tessarin
