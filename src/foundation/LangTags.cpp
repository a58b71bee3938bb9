/*
 * Translates between language tags and numeric language ids by means of fixed tables, and asks the
 * system for display names and the user's language. Tag to id is a binary search, first for the
 * full tag and then for its primary language; id to tag is a plain scan. An id without a tag in
 * the full table is written in decimal and read back the same way, so it survives a round trip.
 * The names-only table serves GetLocaleLanguageName and takes no part in the conversions.
 */
#include "foundation/LangTags.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "foundation/CodePages.h"
#include "platform/ILocaleInfo.h"

namespace tessarin {

namespace {

// The ids here are bare primary languages and need a sublanguage added before they are full ids.
// The table works from tag to id only: "hr" and "sh" share 26, so an id does not always lead back
// to one tag.
constexpr TLangTag PrimaryTags[] = {
    {"af", 54}, {"ar", 1}, {"as", 77}, {"az", 44}, {"be", 35}, {"bg", 2}, {"bn", 69}, {"ca", 3},
    {"cs", 5}, {"da", 6}, {"de", 7}, {"el", 8}, {"en", 9}, {"es", 10}, {"et", 37}, {"eu", 45},
    {"fa", 41}, {"fi", 11}, {"fo", 56}, {"fr", 12}, {"gl", 86}, {"gu", 71}, {"he", 13}, {"hi", 57},
    {"hr", 26}, {"hu", 14}, {"hy", 43}, {"id", 33}, {"is", 15}, {"it", 16}, {"ja", 17}, {"ka", 55},
    {"kk", 63}, {"kn", 75}, {"ko", 18}, {"ks", 96}, {"ky", 64}, {"la", 118}, {"lt", 39}, {"lv", 38},
    {"mk", 47}, {"ml", 76}, {"mn", 80}, {"mr", 78}, {"ms", 62}, {"ne", 97}, {"nl", 19}, {"no", 20},
    {"or", 72}, {"pl", 21}, {"pt", 22}, {"ro", 24}, {"ru", 25}, {"sa", 79}, {"sd", 89}, {"sh", 26},
    {"sk", 27}, {"sl", 36}, {"sq", 28}, {"sv", 29}, {"sw", 65}, {"ta", 73}, {"te", 74}, {"th", 30},
    {"tr", 31}, {"tt", 68}, {"uk", 34}, {"ur", 32}, {"uz", 67}, {"vi", 42}, {"zh", 4},
};

// "ko-KR" stands before "kok-IN" because '-' sorts before every letter in byte order.
constexpr TLangTag FullTags[] = {
    {"af-ZA", 1078}, {"am-ET", 1118}, {"ar-AE", 14337}, {"ar-BH", 15361}, {"ar-DZ", 5121},
    {"ar-EG", 3073}, {"ar-IQ", 2049}, {"ar-JO", 11265}, {"ar-KW", 13313}, {"ar-LB", 12289},
    {"ar-LY", 4097}, {"ar-MA", 6145}, {"ar-OM", 8193}, {"ar-QA", 16385}, {"ar-SA", 1025},
    {"ar-SY", 10241}, {"ar-TN", 7169}, {"ar-YE", 9217}, {"as-IN", 1101}, {"az-AZ-Cyrl", 2092},
    {"az-AZ-Latn", 1068}, {"be-BY", 1059}, {"ber-DZ", 2143}, {"bg-BG", 1026}, {"bn-IN", 1093},
    {"bo-BT", 2129}, {"bo-CN", 1105}, {"ca-AD", 1027}, {"cs-CZ", 1029}, {"cy-GB", 1106},
    {"da-DK", 1030}, {"de-AT", 3079}, {"de-CH", 2055}, {"de-DE", 1031}, {"de-LI", 5127},
    {"de-LU", 4103}, {"div-MV", 1125}, {"el-GR", 1032}, {"en-AU", 3081}, {"en-BZ", 10249},
    {"en-CA", 4105}, {"en-CB", 9225}, {"en-GB", 2057}, {"en-IE", 6153}, {"en-IN", 16393},
    {"en-JA", 8201}, {"en-MY", 17417}, {"en-NZ", 5129}, {"en-PH", 13321}, {"en-SG", 18441},
    {"en-TT", 11273}, {"en-US", 1033}, {"en-ZA", 7177}, {"en-ZW", 12297}, {"es-AR", 11274},
    {"es-BO", 16394}, {"es-CL", 13322}, {"es-CO", 9226}, {"es-CR", 5130}, {"es-DO", 7178},
    {"es-EC", 12298}, {"es-ES", 3082}, {"es-ES-ts", 1034}, {"es-GT", 4106}, {"es-HN", 18442},
    {"es-MX", 2058}, {"es-NI", 19466}, {"es-PA", 6154}, {"es-PE", 10250}, {"es-PR", 20490},
    {"es-PY", 15370}, {"es-SV", 17418}, {"es-UR", 14346}, {"es-US", 21514}, {"es-VE", 8202},
    {"et-EE", 1061}, {"eu-ES", 1069}, {"fa-IR", 1065}, {"fi-FI", 1035}, {"fil-PH", 1124},
    {"fo-FO", 1080}, {"fr-BE", 2060}, {"fr-CA", 3084}, {"fr-CH", 4108}, {"fr-FR", 1036},
    {"fr-LU", 5132}, {"fr-MC", 6156}, {"fy-NL", 1122}, {"ga-IE", 2108}, {"gl-ES", 1110},
    {"gu-IN", 1095}, {"ha-NG-Latn", 1128}, {"he-IL", 1037}, {"hi-IN", 1081}, {"hr-BA", 4122},
    {"hr-HR", 1050}, {"hu-HU", 1038}, {"hy-AM", 1067}, {"id-ID", 1057}, {"ii-CN", 1144},
    {"is-IS", 1039}, {"it-CH", 2064}, {"it-IT", 1040}, {"iu-CA-Cans", 1117}, {"ja-JP", 1041},
    {"ka-GE", 1079}, {"kk-KZ", 1087}, {"km-KH", 1107}, {"kn-IN", 1099}, {"ko-KR", 1042},
    {"kok-IN", 1111}, {"ky-KG", 1088}, {"la-Latn", 1142}, {"lo-LA", 1108}, {"lt-LT", 1063},
    {"lv-LV", 1062}, {"mi-NZ", 1153}, {"mk-MK", 1071}, {"ml-IN", 1100}, {"mn-MN", 2128},
    {"mr-IN", 1102}, {"ms-BN", 2110}, {"ms-MY", 1086}, {"mt-MT", 1082}, {"nb-NO", 1044},
    {"ne-NP", 1121}, {"nl-BE", 2067}, {"nl-NL", 1043}, {"nn-NO", 2068}, {"or-IN", 1096},
    {"pa-IN", 1094}, {"pl-PL", 1045}, {"ps-AF", 1123}, {"pt-BR", 1046}, {"pt-PT", 2070},
    {"quz-BO", 1131}, {"quz-EC", 2155}, {"quz-PE", 3179}, {"ro-RO", 1048}, {"ru-RU", 1049},
    {"sa-IN", 1103}, {"se-SE", 1083}, {"si-LK", 1115}, {"sk-SK", 1051}, {"sl-SI", 1060},
    {"sq-AL", 1052}, {"sr-SP-Cyrl", 3098}, {"sr-SP-Latn", 2074}, {"sv-FI", 2077}, {"sv-SE", 1053},
    {"sw-KE", 1089}, {"syr-SY", 1114}, {"ta-IN", 1097}, {"te-IN", 1098}, {"tg-TJ-Cyrl", 1064},
    {"th-TH", 1054}, {"tk-TM", 1090}, {"tn-ZA", 1074}, {"tr-IN", 2080}, {"tr-TR", 1055},
    {"tt-RU", 1092}, {"ug-CN", 1152}, {"uk-UA", 1058}, {"ur-PK", 1056}, {"uz-UZ-Cyrl", 2115},
    {"uz-UZ-Latn", 1091}, {"vi-VN", 1066}, {"xh-ZA", 1076}, {"yo-NG", 1130}, {"zh-CN", 2052},
    {"zh-HK", 3076}, {"zh-MO", 5124}, {"zh-SG", 4100}, {"zh-TW", 1028}, {"zu-ZA", 1077},
};

// Language ids the tag tables above leave out, by the tag the system names them with. They only
// give names: the tag conversions of the document formats keep to the tables above. Without them
// a language whose sublanguages run on past a gap (English of India and Singapore behind English
// of Indonesia and Hong Kong, Bosnian and Serbian behind Croatian) would never be listed.
constexpr TLangTag NamedOnlyTags[] = {
    {"ca-ES-valencia", 2051}, {"rm-CH", 1047}, {"ro-MD", 2072}, {"ru-MD", 2073},
    {"en-ID", 14345}, {"en-HK", 15369}, {"es-419", 22538}, {"es-CU", 23562},
    {"fr-029", 7180}, {"fr-RE", 8204}, {"fr-CD", 9228}, {"fr-SN", 10252}, {"fr-CM", 11276},
    {"fr-CI", 12300}, {"fr-ML", 13324}, {"fr-MA", 14348}, {"fr-HT", 15372},
    {"bs-Latn-BA", 5146}, {"sr-Latn-BA", 6170}, {"sr-Cyrl-BA", 7194}, {"bs-Cyrl-BA", 8218},
    {"sr-Latn-RS", 9242}, {"sr-Cyrl-RS", 10266}, {"sr-Latn-ME", 11290}, {"sr-Cyrl-ME", 12314},
    {"hsb-DE", 1070}, {"dsb-DE", 2094}, {"st-ZA", 1072}, {"ts-ZA", 1073}, {"tn-BW", 2098},
    {"ve-ZA", 1075}, {"se-SE", 2107}, {"se-FI", 3131}, {"smj-NO", 4155}, {"smj-SE", 5179},
    {"sma-NO", 6203}, {"sma-SE", 7227}, {"sms-FI", 8251}, {"smn-FI", 9275}, {"yi", 1085},
    {"bn-BD", 2117}, {"pa-Arab-PK", 2118}, {"ta-LK", 2121}, {"mn-MN", 1104}, {"mn-Mong-MN", 3152},
    {"my-MM", 1109}, {"mni-IN", 1112}, {"sd-Deva-IN", 1113}, {"sd-Arab-PK", 2137},
    {"chr-Cher-US", 1116}, {"iu-Latn-CA", 2141}, {"ks-Arab", 1120}, {"ks-Deva-IN", 2144},
    {"ne-IN", 2145}, {"ff-NG", 1127}, {"ff-Latn-SN", 2151}, {"ibb-NG", 1129}, {"nso-ZA", 1132},
    {"ba-RU", 1133}, {"lb-LU", 1134}, {"kl-GL", 1135}, {"ig-NG", 1136}, {"kr-NG", 1137},
    {"om-ET", 1138}, {"ti-ET", 1139}, {"ti-ER", 2163}, {"gn-PY", 1140}, {"haw-US", 1141},
    {"so-SO", 1143}, {"pap-029", 1145}, {"arn-CL", 1146}, {"moh-CA", 1148}, {"br-FR", 1150},
    {"oc-FR", 1154}, {"co-FR", 1155}, {"gsw-FR", 1156}, {"sah-RU", 1157}, {"quc-Latn-GT", 1158},
    {"rw-RW", 1159}, {"wo-SN", 1160}, {"prs-AF", 1164}, {"gd-GB", 1169}, {"ku-Arab-IQ", 1170},
};

// The comparison is strict, so a repeated tag fails as well as a misplaced one. NamedOnlyTags is
// not put through it: that table is scanned from front to back and is grouped by language, not
// sorted.
constexpr bool SortedByTag(std::span<const TLangTag> table) {
  for (size_t i = 1; i < table.size(); ++i) {
    if (!(table[i - 1].Tag < table[i].Tag)) return false;
  }
  return true;
}
// An entry in the wrong place would make the binary search miss tags without any error at run
// time, so the order is checked while compiling. The counts catch a line lost or added by accident
// and must be changed together with the table.
static_assert(std::size(PrimaryTags) == 71 && SortedByTag(PrimaryTags));
static_assert(std::size(FullTags) == 175 && SortedByTag(FullTags));

// lower_bound gives the first entry that is not less than the tag, which may be a mere neighbour:
// "de-XX" lands on "div-MV". The equality test turns that into nullptr. A pointer that is returned
// leads into a static table and stays valid.
const TLangTag* FindTag(std::span<const TLangTag> table, std::string_view tag) {
  const auto found = std::lower_bound(table.begin(), table.end(), tag,
                                      [](const TLangTag& entry, std::string_view t) { return entry.Tag < t; });
  return found != table.end() && found->Tag == tag ? &*found : nullptr;
}

// One in the sublanguage field, which starts at bit 10. Added to a primary id it gives a full one:
// 9 for "en" becomes 1033.
constexpr int32_t DefaultSublanguage = 1024;

}  // namespace

std::span<const TLangTag> PrimaryLangTags() { return PrimaryTags; }
std::span<const TLangTag> FullLangTags() { return FullTags; }

// Three forms are tried in turn: a decimal id, a full tag, and the primary language with its
// default sublanguage. "kok-XX" ends as 0, because "kok" has no entry among the primary tags.
int32_t LangTagToLangId(std::string_view tag) {
  if (tag.empty()) return 0;
  // This reads what LangIdToTag writes for an id without a tag, so "5146" gives 5146 again. A
  // first digit is enough to choose this way, as no tag in the tables starts with one.
  if (tag[0] >= '0' && tag[0] <= '9') {
    int32_t value = 0;
    const auto [end, error] = std::from_chars(tag.data(), tag.data() + tag.size(), value);
    // The whole text must be the number: "1033x" gives 0, and so does a value too large for 32
    // bits.
    return error == std::errc() && end == tag.data() + tag.size() ? value : 0;
  }
  const size_t dash = tag.find('-');
  std::string_view primary = tag;
  // The part before the dash must have at least two characters. Otherwise primary stays the whole
  // tag, dash included, which matches no primary entry and gives 0.
  if (dash != std::string_view::npos && dash > 1) {
    if (const TLangTag* full = FindTag(FullTags, tag)) return full->Id;
    primary = tag.substr(0, dash);
  }
  const TLangTag* found = FindTag(PrimaryTags, primary);
  // "no" gives 20 + 1024 = 1044, which LangIdToTag writes as "nb-NO": a tag can come back in a
  // different form than it was read.
  return found != nullptr ? found->Id + DefaultSublanguage : 0;
}

std::string LangIdToTag(int32_t langId) {
  // The table is sorted by tag, so an id can only be found by going through it. An id known to
  // NamedOnlyTags alone, such as 2107, comes out as the text "2107", not as "se-SE".
  for (const TLangTag& entry : FullTags) {
    if (entry.Id == langId) return std::string(entry.Tag);
  }
  return std::to_string(langId);
}

int32_t GetUserDefaultLangId() {
  // Zero stands for a tag the tables cannot place. "sr-Latn-RS" is such a case, as it is in
  // neither search table and "sr" is no primary entry, so a system reporting it gets 1033.
  const int32_t id = LangTagToLangId(LocaleInfo().UserLanguageTag());
  return id != 0 ? id : 1033;
}

std::string GetLocaleLanguageName(int32_t langId) {
  for (std::span<const TLangTag> table : {std::span<const TLangTag>(FullTags), std::span<const TLangTag>(NamedOnlyTags)}) {
    for (const TLangTag& entry : table) {
      // The match is on the id, because a tag can occur in both tables with different ids: "mn-MN"
      // is 2128 in the first and 1104 in the second. The system is then asked by tag, not by
      // number.
      if (entry.Id == langId) return WideToAnsi(LocaleInfo().LanguageName(entry.Tag), CodePageSystemAnsi);
    }
  }
  // An id in neither table gets no substitute name, so callers can tell an unknown language by the
  // empty text.
  return {};
}

}  // namespace tessarin
