/*
 * Packs the ten texts that describe a book into one block of bytes, unpacks such a block again,
 * and keeps the blocks in memory by name. Packing and unpacking rely on a shared order: a text's
 * position in the field array is also the position of its tag. The date check stands apart from
 * this and works on the text alone.
 */
#include "export/epub/EbookMetadata.h"

namespace tessarin {

namespace {

// In the same order as both EbookMetaFields arrays. Blocks already stored are read by these tags,
// so changing one makes its old records unknown.
constexpr const char* EbookMetaTags[10] = {"TTL", "AUT", "SUB", "DSC", "PBL", "IDN", "CVR", "RHT", "PRC", "DAT"};
constexpr int32_t PublisherField = 4;
constexpr int32_t RightsField = 7;

}  // namespace

// The pointers lead into o and are good only as long as it lives.
std::array<std::u16string*, 10> EbookMetaFields(TSaveDocAsEbook_Options& o) {
  return {&o.Title, &o.Author, &o.Subject, &o.Description, &o.Publisher,
          &o.Identifier, &o.Coverage, &o.Rights, &o.Price, &o.Date};
}

std::array<const std::u16string*, 10> EbookMetaFields(const TSaveDocAsEbook_Options& o) {
  return {&o.Title, &o.Author, &o.Subject, &o.Description, &o.Publisher,
          &o.Identifier, &o.Coverage, &o.Rights, &o.Price, &o.Date};
}

std::vector<uint8_t> EncodeEbookMetadata(const TSaveDocAsEbook_Options& options) {
  std::vector<uint8_t> block;
  const auto fields = EbookMetaFields(options);
  for (size_t i = 0; i < fields.size(); ++i) {
    const std::u16string& text = *fields[i];
    // No record is written for an empty text, so decoding leaves the target's field as it was
    // instead of clearing it.
    if (text.empty()) continue;
    block.insert(block.end(), EbookMetaTags[i], EbookMetaTags[i] + 3);
    // Counts bytes, not characters: the title "Ab" gives TTL, 4 0 0 0, 41 00 62 00 in hex, 11
    // bytes in all.
    const uint32_t length = uint32_t(text.size() * 2);
    for (int32_t shift = 0; shift < 32; shift += 8) block.push_back(uint8_t(length >> shift));
    for (const char16_t c : text) {
      block.push_back(uint8_t(c & 0xFF));
      block.push_back(uint8_t(c >> 8));
    }
  }
  return block;
}

void DecodeEbookMetadata(const std::vector<uint8_t>& block, TSaveDocAsEbook_Options& options, bool onlyShared) {
  const auto fields = EbookMetaFields(options);
  size_t at = 0;
  // A record needs at least 7 bytes, 3 for the tag and 4 for the length.
  while (at + 7 <= block.size()) {
    const std::string tag(reinterpret_cast<const char*>(block.data() + at), 3);
    const uint32_t length = uint32_t(block[at + 3]) | (uint32_t(block[at + 4]) << 8) | (uint32_t(block[at + 5]) << 16) |
                            (uint32_t(block[at + 6]) << 24);
    at += 7;
    // Compared with what remains, because adding a huge length to the position could overflow.
    // Records read before this one stay applied.
    if (length > block.size() - at) break;
    std::u16string text;
    // The last byte of an odd length is ignored, though the position still moves past it.
    for (uint32_t k = 0; k + 1 < length; k += 2) text += char16_t(block[at + k] | (block[at + k + 1] << 8));
    at += length;
    for (int32_t i = 0; i < 10; ++i) {
      if (tag != EbookMetaTags[i]) continue;
      if (!onlyShared || i == PublisherField || i == RightsField) *fields[size_t(i)] = text;
    }
  }
}

bool IsEbookDateValid(std::u16string_view date) {
  std::u16string text(date);
  // Short forms are filled up to a full date, so "2024-05" is checked as "2024-05-01".
  if (text.size() == 4) text += u"-01-01";
  else if (text.size() == 7) text += u"-01";
  if (text.size() != 10 || text[4] != u'-' || text[7] != u'-') return false;
  const auto number = [&text](size_t from, size_t count, int32_t& value) {
    value = 0;
    for (size_t i = from; i < from + count; ++i) {
      if (text[i] < u'0' || text[i] > u'9') return false;
      value = value * 10 + (text[i] - u'0');
    }
    return true;
  };
  int32_t year, month, day;
  return number(0, 4, year) && number(5, 2, month) && number(8, 2, day) && year >= 1 && month >= 1 && month <= 12 &&
         day >= 1 && day <= 31;
}

// The name must match exactly. The pointer leads into the list, so a later Put or SetEbookMeta can
// invalidate it.
const TEbookMetaEntry* TEbookMetaMemory::Find(std::string_view name) const {
  for (const TEbookMetaEntry& entry : FEntries)
    if (entry.Name == name) return &entry;
  return nullptr;
}

// Replaces the data of a known name, so repeated saves do not pile up entries.
void TEbookMetaMemory::Put(const std::string& name, std::vector<uint8_t> data) {
  for (TEbookMetaEntry& entry : FEntries)
    if (entry.Name == name) {
      entry.Data = std::move(data);
      return;
    }
  FEntries.push_back({name, std::move(data)});
}

TEbookMetaMemory& EbookMetaStore() {
  static TEbookMetaMemory store;
  return store;
}

}  // namespace tessarin
