// LangTags.h — Windows language ids and the tags that name them in DOCX, ODT and web files
// ("en-US", "de"), the display names of languages and the user's own language.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tessarin {

// A language id holds the primary language in bits 0..9 and the sublanguage in bits 10..15.
struct TLangTag {
  std::string_view Tag;
  int32_t Id;
};

// Both tables are sorted by tag in byte order, which is the order their binary search compares
// in; tags are kept as the files of the time wrote them ("tr-IN" for 2080, "en-JA" for 8201).
std::span<const TLangTag> PrimaryLangTags();  // 71 primary languages, Id = primary language id
std::span<const TLangTag> FullLangTags();     // 175 tags with full language ids

// 0 when the tag is unknown. Case matters: "DE-de" is not "de-DE". A tag that is not in the
// full table but whose language is ("de-XX") gives that language's default sublanguage (1031).
int32_t LangTagToLangId(std::string_view tag);
// The tag of the id in the full table; the id in decimal when the table lacks it.
std::string LangIdToTag(int32_t langId);

// The id of the user's language; 1033 (en-US) when the system names no language the tables know.
int32_t GetUserDefaultLangId();
// The language's display name as 8-bit text in the system's ANSI code page; empty when unknown.
std::string GetLocaleLanguageName(int32_t langId);

}  // namespace tessarin
