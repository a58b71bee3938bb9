// EbookMetadata.h — what the eBook export remembers of a document's book between saves: the ten
// metadata texts as tagged records, kept per document name in a store the settings save.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "export/epub/EpubPackage.h"
#include "foundation/OptionsServices.h"

namespace tessarin {

// The ten texts in option order: title, author, subject, description, publisher, identifier,
// coverage, rights, price, date.
std::array<std::u16string*, 10> EbookMetaFields(TSaveDocAsEbook_Options& options);
std::array<const std::u16string*, 10> EbookMetaFields(const TSaveDocAsEbook_Options& options);

// A record per non-empty text: a three-letter tag, the byte length (32-bit little-endian) and
// the text in UTF-16LE.
std::vector<uint8_t> EncodeEbookMetadata(const TSaveDocAsEbook_Options& options);
// Records with an unknown tag are skipped; a record that runs past the end ends the block.
// With onlyShared, only the publisher and the rights are taken (what another book passes on).
void DecodeEbookMetadata(const std::vector<uint8_t>& block, TSaveDocAsEbook_Options& options, bool onlyShared = false);

// YYYY, YYYY-MM or YYYY-MM-DD with a year of 1 to 9999, a month of 1 to 12 and a day of 1 to 31.
bool IsEbookDateValid(std::u16string_view date);

// The program's store of the per-document blocks; the settings read and write it.
class TEbookMetaMemory final : public IEbookMetaStore {
public:
  std::vector<TEbookMetaEntry> EbookMeta() const override { return FEntries; }
  void SetEbookMeta(std::vector<TEbookMetaEntry> entries) override { FEntries = std::move(entries); }
  const TEbookMetaEntry* Find(std::string_view name) const;
  void Put(const std::string& name, std::vector<uint8_t> data);

private:
  std::vector<TEbookMetaEntry> FEntries;
};
TEbookMetaMemory& EbookMetaStore();

}  // namespace tessarin
