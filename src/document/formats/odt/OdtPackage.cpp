// The package level of the ODT reader: the members read as trees, the settings and document
// properties, the value syntax of lengths, colours and number formats, and the entry point.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "document/formats/odt/OdtReader.h"
#include "document/formats/odt/TOdtReader.h"
#include "document/formats/zip/PackageDamage.h"
#include "document/io/ReaderServices.h"
#include "document/io/TDocLoader.h"
#include "document/io/TLoadContext.h"
#include "document/layout/TPageParams.h"
#include "document/model/ContentTags.h"
#include "document/model/TDoc.h"
#include "document/model/TDocView.h"
#include "document/model/TSection.h"
#include "foundation/Errors.h"
#include "foundation/IsoDateTime.h"
#include "foundation/TMemory.h"
#include "foundation/Utf8.h"

namespace tessarin {

namespace {

// Limit of a parsed length in either direction: 633600 twips, which is 31680 points or 440 inches.
constexpr int32_t MaxLength = 31680 * 20;

// Gives one output character per UTF-16 unit, so a character outside the basic plane becomes two
// question marks. The result is meant for parsing numbers and dates, whose syntax has no question
// mark.
std::string Ascii(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char16_t c : text) out += c < 0x80 ? char(c) : '?';
  return out;
}

// Counts days, with the time of day as the fraction, from a day that lies 25569 days before
// 1970-01-01. Noon on 2 January 1970 is 129600 seconds or 1.5 days after the epoch and gives
// 25570.5.
double DaysOf(std::chrono::sys_seconds moment) {
  constexpr int64_t UnixEpochDay = 25569;
  return double(moment.time_since_epoch().count()) / 86400.0 + double(UnixEpochDay);
}

int32_t RoundHalfEven(double value) {
  const double clamped = std::clamp(value, -2.0e9, 2.0e9);
  return int32_t(std::nearbyint(clamped));
}

}  // namespace

// --- values ---

int32_t ParseOdtNumber(std::string_view text, double& number) {
  // The scan takes the whole run of digits, minus signs and points, and what follows is the unit.
  // For "12.5pt" end is 4 and the unit is "pt".
  size_t end = 0;
  while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == '-' || text[end] == '.')) ++end;
  number = 0;
  if (end > 0) {
    // Independent of the user's locale, whose decimal separator may be a comma.
    double parsed = 0;
    // Parses the longest valid prefix of the run: "1-2" gives 1, while a lone "-" fails and leaves
    // the number at 0.
    const auto [stop, error] = std::from_chars(text.data(), text.data() + end, parsed);
    if (error == std::errc() && stop != text.data() && std::isfinite(parsed)) number = parsed;
  }
  // The unit has to match exactly, in lower case and without a space: "12 pt" leaves " pt" here
  // and counts as having no unit.
  const std::string_view unit = text.substr(end);
  if (unit == "pt") return OdtUnit::Point;
  if (unit == "in") return OdtUnit::Inch;
  if (unit == "cm") return OdtUnit::Centimetre;
  if (unit == "%") return OdtUnit::Percent;
  if (unit == "mm") return OdtUnit::Millimetre;
  if (unit == "pc") return OdtUnit::Pica;
  if (unit == "px") return OdtUnit::Pixel;
  return OdtUnit::None;
}

int32_t ParseOdtLength(std::string_view text) {
  double number = 0;
  const int32_t unit = ParseOdtNumber(text, number);
  // Hundredths first, as lengths are written with at most that many decimals.
  const double hundredths = RoundHalfEven(std::clamp(number, -1.0e7, 1.0e7) * 100);
  double twips = 0;
  switch (unit) {
    case OdtUnit::Point: twips = hundredths * 20 / 100; break;
    case OdtUnit::Inch: twips = hundredths * 1440 / 100; break;
    // An inch is 2.54 cm, and working in hundredths makes the divisor 254: "2.54cm" becomes 254 *
    // 1440 / 254 = 1440 twips.
    case OdtUnit::Centimetre: twips = hundredths * 1440 / 254; break;
    case OdtUnit::Millimetre: twips = hundredths * 1440 / 2540; break;
    case OdtUnit::Pica: twips = hundredths * 240 / 100; break;
    case OdtUnit::Pixel: twips = hundredths * 15 / 100; break;
    // A percentage comes through as its bare number, so "50%" gives 50. ReadProperties therefore
    // asks ParseOdtNumber for the unit before it takes a line height as a length.
    default: twips = std::clamp(number, -1.0e7, 1.0e7); break;
  }
  // "600in" would be 864000 twips and is cut to 633600.
  return std::clamp(RoundHalfEven(twips), -MaxLength, MaxLength);
}

int32_t ParseOdtColor(std::string_view text) {
  // Words such as "transparent" and short forms such as "#FFF" fail the length test.
  if (text.size() != 7 || text[0] != '#') return AutoColor;
  uint32_t rgb = 0;
  for (size_t i = 1; i < 7; ++i) {
    const char c = text[i];
    const int32_t digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) return AutoColor;
    rgb = rgb << 4 | uint32_t(digit);
  }
  // Swaps the outer bytes, because the document keeps red in the lowest one: "#FF8000" is read as
  // 0xFF8000 and returned as 0x0080FF.
  return int32_t((rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16);
}

int32_t OdtNumberKind(std::string_view format) {
  if (format.empty()) return 0;
  switch (format[0]) {
    case 'a': return 1;
    case 'A': return 2;
    case 'i': return 3;
    case 'I': return 4;
    default: return 0;
  }
}

// --- the reader ---

TOdtReader::TOdtReader(TLoadContext& context, TUnpackedZip& zip)
    : FContext(context), FDoc(context.Doc), FZip(zip), FDefaultChar(context.DefaultCharFormat),
      FDefaultPar(context.DefaultParFormat) {
  // ReadStyles adds the character styles to this list without testing the pointer, so the list has
  // to exist before reading starts. One that the context already has is kept.
  if (!context.TempStyles) context.TempStyles = std::make_unique<TStyleList>(&context.Doc);
}

TOdtReader::~TOdtReader() = default;

// One running sum covers styles, base chains, list levels and section starts. The exception takes
// two ways: out of ReadStyles it ends the load, out of ReadBodyText it is held by Read, which then
// finishes with the part that was read.
void TOdtReader::Spend(int64_t amount) {
  FWork += amount;
  if (FWork > MaxWork) throw TReaderError("The document repeats its content too often to be read", 0);
}

// Finds a child by its style:name through an index built at the first request for this parent and
// element. The key holds the parent's address and the values point at its children, so the trees
// must stay in place and unchanged while lookups go on.
const TXML& TOdtReader::Named(const TXML& parent, std::string_view element, std::u16string_view name) const {
  if (name.empty() || parent.IsEmpty()) return TXML::Empty();
  auto [index, made] = FNameIndexes.try_emplace({&parent, std::string(element)});
  // emplace keeps an entry that is already there, so of several children with the same name the
  // first is found.
  if (made)
    for (const auto& child : parent.Children)
      if (child->Name == element) index->second.emplace(child->Attr("style:name"), child.get());
  const auto found = index->second.find(std::u16string(name));
  return found == index->second.end() ? TXML::Empty() : *found->second;
}

// Returns null both for a member the package lacks and for one that gave no data, so callers treat
// the two alike. Damage goes to FDamage, which ReadOdt reports at the end.
std::unique_ptr<TXML> TOdtReader::LoadMember(std::string_view name, bool textNodes) {
  const TPackedFile* entry = FZip.Find(name);
  if (!entry) return nullptr;
  TXmlReadOptions options;
  options.OfficeText = true;
  options.TextNodes = textNodes;
  options.MaxDepth = MaxXmlDepth;
  const std::optional<std::string> data = ExtractOrNoteDamage(FZip, *entry, MaxPartSize, FDamage);
  if (!data) return nullptr;
  TXmlReadResult result = ParseXml(*data, options);
  // A truncated tree would look complete to the callers, so it is refused instead of returned.
  if (result.Truncated)
    throw TReaderError("Member \"" + std::string(name) + "\" holds more elements than can be read", entry->DataOffset);
  return std::move(result.Root);
}

void TOdtReader::LoadContent() {
  const TPackedFile* entry = FZip.Find("content.xml");
  // A package without content.xml can still be read: ReadOdt lets it through when it has
  // styles.xml, and FContent then stays null.
  if (!entry) return;
  TXmlReadOptions options;
  options.OfficeText = true;
  options.TextNodes = true;
  options.MaxDepth = MaxXmlDepth;
  FContentOffset = entry->DataOffset;
  // Naming the path of the text element lets its children wait for ReadBodyText. A null result has
  // to come with an entry in FDamage, since the error below takes its message from the last one.
  FContent = StreamedParseOrNoteDamage(FZip, *entry, MaxPartSize, options, "office:body/office:text", FDamage,
                                       FContentOffset, FContentUnpacking);
  // Without its content nothing of the document is left to open.
  if (!FContent) throw TZipError(FDamage.back(), entry->DataOffset);
  if (FContent->Truncated()) throw TReaderError("Member \"content.xml\" holds more elements than can be read", FContentOffset);
}

void TOdtReader::ReadBodyText() {
  // A null FContent takes this path too, as does a text that was parsed whole.
  if (!FContent || !FContent->Waiting()) {
    ReadElements(Content().FindChild("office:body").FindChild("office:text"));
    return;
  }
  // As ReadElements does for the text element.
  ++FDepth;
  // The destructor also gives the level back when an exception leaves ReadStreamed, which matters
  // because Read catches it and goes on using this reader.
  struct TLeave {
    int32_t& Depth;
    ~TLeave() { --Depth; }
  } leave{FDepth};
  FContent->ReadStreamed([this](const TXML& element) { ReadElement(element); }, TXmlReadOptions().MaxNodes);
}

void TOdtReader::ReadSettings() {
  const std::unique_ptr<TXML> settings = LoadMember("settings.xml", false);
  if (!settings) return;
  const TXML& root = settings->FindChild("office:settings");
  const auto item = [](const TXML& parent, std::u16string_view name) -> const TXML& {
    return parent.FindChildByAttr("config:config-item", "config:name", name);
  };
  const TXML& view = root.FindChildByAttr("config:config-item-set", "config:name", u"ooo:view-settings");
  const TXML& entry = view.FindChildByAttr("config:config-item-map-indexed", "config:name", u"Views")
                          .FindChild("config:config-item-map-entry");
  if (!entry.IsEmpty()) {
    double number = 0;
    // A type of 1, 2 or 3 chooses a fitted mode. Other numbers, and text that holds no number,
    // mean a plain percentage.
    ParseOdtNumber(Ascii(item(entry, u"ZoomType").Text), number);
    const int32_t type = int32_t(number);
    const uint8_t mode = type == 1 ? ZoomModes::TextWidth : type == 2 ? ZoomModes::WholePage : type == 3 ? ZoomModes::PageWidth
                                                                                                  : ZoomModes::Percent;
    const TXML& factor = item(entry, u"ZoomFactor");
    // The variable still holds the zoom type, so it is set to 100, the zoom of an entry without
    // ZoomFactor.
    number = 100;
    if (!factor.IsEmpty()) ParseOdtNumber(Ascii(factor.Text), number);
    FDoc.View().SetZoomState({std::clamp(int32_t(number), MinZoom, MaxZoom), mode});
  }
  const TXML& configuration = root.FindChildByAttr("config:config-item-set", "config:name", u"ooo:configuration-settings");
  // Just the exact text "false" turns this off, so a file without the item keeps its tab stops
  // relative to the indent.
  FTabsRelativeToIndent = item(configuration, u"TabsRelativeToIndent").Text != u"false";
}

void TOdtReader::ReadMeta() {
  const std::unique_ptr<TXML> meta = LoadMember("meta.xml", false);
  if (!meta) return;
  TDocProps& props = FDoc.Props();
  // Repeated keywords are joined, "a" and "b" to "a, b", with each cut to 4096 characters. A
  // repeated title overwrites the earlier one.
  for (const auto& child : meta->FindChild("office:meta").Children) {
    const std::string_view name = child->Name;
    const std::u16string text(child->Text);
    if (name == "dc:title") props.Title = text;
    else if (name == "dc:subject") props.Subject = text;
    else if (name == "meta:initial-creator") props.Author = text;
    else if (name == "dc:creator") props.LastAuthor = text;
    else if (name == "meta:keyword") props.Keywords += (props.Keywords.empty() ? u"" : u", ") + text.substr(0, 4096);
    else if (name == "dc:description") props.Comments = text;
    else if (name == "meta:creation-date" || name == "dc:date" || name == "meta:print-date") {
      std::chrono::sys_seconds moment{};
      // A date that cannot be parsed leaves its property as it was.
      if (!ISO8601ToDateTime(Ascii(text), moment)) continue;
      double& target = name == "meta:creation-date" ? props.Created : name == "dc:date" ? props.Modified : props.Printed;
      target = DaysOf(moment);
    }
  }
}

void TOdtReader::DropTrailingSectionBreak() {
  const int32_t count = FDoc.StoryCount(Story::Main);
  if (count < 2 || FDoc.SectionCount() < 2) return;
  const int32_t first = FDoc.StoryFirstPar(Story::Main);
  TPar& last = FDoc.Par(first + count - 1);
  TPar& before = FDoc.Par(first + count - 2);
  if (last.Length() != 0 || before.Length() == 0 || before.Plain().Data()[before.Length() - 1] != PlainCode::SectionBreak)
    return;
  // The break before the empty end only closed the file's last section: it becomes a plain
  // paragraph end, and the section it closed is the last.
  TMemory& content = before.Content();
  // Walks the tags backwards from the end of the content, where the break is found. This tag and
  // the plain character set below describe the same paragraph end and have to change together.
  for (int32_t at = content.Count(); TagEndsAt(content.Data(), at); at -= TagSize) {
    uint8_t* tag = content.Data() + at - TagSize;
    if (TagKind(tag) == TagKinds::SectionBreak) {
      WriteTag(tag, TagKinds::SpecialChar, PlainCode::ParEnd);
      break;
    }
  }
  before.Plain().Data()[before.Length() - 1] = PlainCode::ParEnd;
  FDoc.RemovePars(first + count - 1, 1);
  // CurrentPar may point at the paragraph just removed, so it moves to the one that is now the
  // last.
  FContext.CurrentPar = &before;
  FDoc.TakeSection(FDoc.Section(FDoc.SectionCount() - 1));
}

void TOdtReader::DropSectionsWithoutText() {
  // A section whose break went with the paragraph that held it, as the break before a section
  // that holds the whole text does when the file's last break is dropped, would be a section
  // of no paragraphs: the page layout asks every section for its first paragraph.
  std::set<const TSection*> ended;
  const int32_t first = FDoc.StoryFirstPar(Story::Main);
  for (int32_t i = first; i <= FDoc.StoryLastPar(Story::Main); ++i) {
    const TPar& par = FDoc.Par(i);
    if (par.Length() == 0 || par.Plain().Data()[par.Length() - 1] != PlainCode::SectionBreak) continue;
    const int32_t ref = par.GetSectionBreak();
    if (ref != UndefValue) ended.insert(TagObject<TSection>(ref));
  }
  // The last section needs no break to end it, hence the start at count - 2. Going backwards keeps
  // the indexes of the sections still to be checked valid after one is taken out.
  for (int32_t i = FDoc.SectionCount() - 2; i >= 0; --i)
    if (!ended.count(&FDoc.Section(i))) {
      // The map is keyed by the section's address, so its entry must not outlive the section.
      FSectionMasters.erase(&FDoc.Section(i));
      FDoc.TakeSection(FDoc.Section(i));
    }
}

void TOdtReader::Read() {
  // A look at the properties reads the meta member only.
  if (FDoc.HasState(LoadState::PropertiesOnly)) {
    ReadMeta();
    return;
  }
  LoadContent();
  FStyles = LoadMember("styles.xml", true);
  // The settings come before the styles, which need FTabsRelativeToIndent to place their tab
  // stops.
  ReadSettings();
  FCurrent = DefCharFormat();
  ReadStyles();
  // ReadStyles has taken the defaults from the file by now, so the text starts from them.
  FCurrent = FDefaultChar;
  FBase = FDefaultChar;
  FContext.CurrentPar->Format() = FDefaultPar;
  // An abort ends the load at once. Other exceptions are kept, so that the closing steps still run
  // on the part that was read and ReadOdt can report it.
  try {
    ReadBodyText();
  } catch (const TAbort&) {
    throw;
  } catch (...) {
    FStoppedBy = std::current_exception();
  }
  // Content found damaged once it was unpacked is refused as it is when found before the reading.
  if (FContentUnpacking) FinishStreamedOrStop(*FContentUnpacking, FDamage, FContentOffset);
  // A text too large to be parsed whole is no document to open in part.
  if (FContent && FContent->Truncated())
    throw TReaderError("Member \"content.xml\" holds more elements than can be read", FContentOffset);
  CloseOpenFields(FContext);
  // The lists and their indexes go together: an index left behind would make FindStyle return
  // positions in an empty list.
  FAutoPar.clear();
  FAutoChar.clear();
  FStyleIndexes.erase(&FAutoPar);
  FStyleIndexes.erase(&FAutoChar);
  ReadMeta();
  DropTrailingSectionBreak();
  DropSectionsWithoutText();
  LinkOutlineTargets();
  FixChapterFields();
  for (int32_t i = 0; i < FDoc.SectionCount(); ++i) ValidatePageParams(FDoc.Section(i).PageParams);
}

// --- the entry point ---

bool ReadOdt(TLoadContext& context) {
  TUnpackedZip zip;
  if (context.Options.Source == DocSource::File && context.File) {
    zip = TUnpackedZip::FromFile(*context.File);
  } else if (context.Options.Data && context.Options.DataSize > 0) {
    zip = TUnpackedZip(std::string(reinterpret_cast<const char*>(context.Options.Data), size_t(context.Options.DataSize)));
  }
  const std::string name = LoadedDocumentName(context);
  try {
    // With neither a file nor a data block the package is still empty, and this test turns that
    // into an error.
    if (!zip.Has("content.xml") && !zip.Has("styles.xml"))
      throw TReaderError("the package holds no content that can be read", 0);
    TOdtReader reader(context, zip);
    reader.Read();
    ReportReadInPart(name, reader.Damage(), reader.StoppedBy());
    // Skipped content is reported for files alone, a partial reading for memory blocks as well.
    if (context.Options.Source == DocSource::File) ReportSkippedContent(name, reader.Skipped());
    return true;
  } catch (...) {
    RethrowAsOpenError(name);
  }
}

void RegisterOdtReader() {
  SetDocReader(TDocFormat::Odt, [](TLoadContext& context) { return ReadOdt(context); });
}

}  // namespace tessarin
