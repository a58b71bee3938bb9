// The package level of the DOCX reader: the archive, content types and relationships, the
// parts loaded as trees, the settings, theme fonts, document properties and note separators,
// and the value helpers every reading file uses.
#include <algorithm>
#include <charconv>
#include <chrono>

#include "document/formats/DocxNames.h"
#include "document/formats/docx/DocxReader.h"
#include "document/formats/docx/DocxValues.h"
#include "document/formats/docx/TDocxReader.h"
#include "document/formats/zip/PackageDamage.h"
#include "document/io/IMessageBoxes.h"
#include "document/io/ReaderServices.h"
#include "document/io/TDocLoader.h"
#include "document/io/TLoadContext.h"
#include "document/model/TDoc.h"
#include "document/model/TDocView.h"
#include "foundation/CodePages.h"
#include "foundation/Errors.h"
#include "foundation/IsoDateTime.h"
#include "foundation/TStyleList.h"
#include "foundation/TStyleManager.h"
#include "foundation/Utf8.h"

namespace tessarin {

namespace {

// Readers append the rest of a content type to these two prefixes, so OfficeTypes plus "theme+xml"
// is the full type LoadPartOfType compares with.
constexpr std::string_view OfficeTypes = "application/vnd.openxmlformats-officedocument.";
constexpr std::string_view PackageTypes = "application/vnd.openxmlformats-package.";
// Read tries these from top to bottom and keeps the first one that yields a part, so the order
// decides when a package names several.
constexpr std::string_view MainTypes[] = {
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml",
    "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml",
    "application/vnd.ms-word.document.macroEnabled.main+xml",
    "application/vnd.ms-word.template.macroEnabledTemplate.main+xml",
};

// Only A to Z change. The bytes of multi-byte UTF-8 characters lie outside that range and pass
// through untouched, so a folded path is still valid as a cache key.
std::string Folded(std::string_view name) {
  std::string folded(name);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return folded;
}

// Each UTF-16 unit from 0x80 up becomes one '?', so the length is kept and a surrogate pair gives
// two. A plain cast would turn U+0131 into 0x31, the digit "1", and let a wrong number or date
// through.
std::string Ascii(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char16_t c : text) out += c < 0x80 ? char(c) : '?';
  return out;
}

// The slash stays on the result, so a name can be appended directly: "word/document.xml" gives
// "word/", and a path without a slash gives an empty string.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Days since 30 December 1899, as the document's dates count.
double DaysOf(std::chrono::sys_seconds moment) {
  // This is the number of days from 30 December 1899 to 1 January 1970. Noon on 2 January 1970 is
  // 129600 seconds, so the result is 1.5 + 25569 = 25570.5, with the time of day as the fraction.
  constexpr int64_t UnixEpochDay = 25569;
  return double(moment.time_since_epoch().count()) / 86400.0 + double(UnixEpochDay);
}

}  // namespace

// --- values ---

std::optional<int32_t> ParseDocxInt(std::string_view text) {
  // from_chars takes a minus sign but refuses a plus sign, so a leading plus is dropped first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be a number: "12" passes, while "12pt", an empty text and a value too
  // large for 32 bits all give nullopt.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// The match is exact and case-sensitive, so any other text, an empty one included, counts as
// false.
bool DocxTrue(std::string_view value) { return value == "on" || value == "1" || value == "true"; }

// An element without w:val counts as on. On is 1, or 129 (1 plus bit 128) inside a style
// definition, and off is 0 in both cases. Callers that store or invert a plain flag, as
// ReadSettings does, must pass false to get just 0 or 1.
int32_t DocxToggle(const TXML& element, bool inStyleDefinition) {
  const bool on = !element.HasAttr("w:val") || DocxTrue(DocxVal(element));
  return on ? (inStyleDefinition ? 129 : 1) : 0;
}

// Takes exactly six hexadecimal digits. Anything else, such as "auto" with its four letters,
// becomes AutoColor.
int32_t DocxColor(std::string_view text) {
  if (text.size() != 6) return AutoColor;
  uint32_t rgb = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + 6, rgb, 16);
  if (error != std::errc() || end != text.data() + 6) return AutoColor;
  // The file writes red first, while the document's colours keep red in the lowest byte, so red
  // and blue change places: "FF8000" becomes 0x0080FF.
  return int32_t((rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16);
}

int32_t DocxHighlightColor(std::string_view name) {
  return DocxNameToCode(TDOCX_HiliteColor, name).value_or(AutoColor);
}

int32_t VmlNamedColor(std::string_view name) {
  static constexpr struct {
    std::string_view Name;
    uint32_t Rgb;
  } colors[] = {{"black", 0x000000}, {"silver", 0xC0C0C0}, {"gray", 0x808080},   {"white", 0xFFFFFF},
                {"maroon", 0x800000}, {"red", 0xFF0000},    {"purple", 0x800080}, {"fuchsia", 0xFF00FF},
                {"green", 0x008000}, {"lime", 0x00FF00},   {"olive", 0x808000},  {"yellow", 0xFFFF00},
                {"navy", 0x000080},  {"blue", 0x0000FF},   {"teal", 0x008080},   {"aqua", 0x00FFFF}};
  // The table holds lower-case names, so "Red" and "RED" are folded before they are compared.
  const std::string lower = Folded(name);
  for (const auto& color : colors)
    if (color.Name == lower)
      return int32_t((color.Rgb >> 16 & 0xFF) | (color.Rgb & 0xFF00) | (color.Rgb & 0xFF) << 16);
  // Colours from the table use only the low 24 bits, so this value cannot be mistaken for one, and
  // a caller can tell an unknown name from black.
  return int32_t(0x80000000u);
}

// A solid pattern covers the fill with its foreground, so the colour then comes from w:color. If
// the chosen attribute is absent, color keeps what the caller put there; if it is present but
// unreadable, color becomes AutoColor.
void DocxShading(const TXML& shd, int32_t& color) {
  const char* attribute = DocxVal(shd) == "solid" ? "w:color" : "w:fill";
  if (shd.HasAttr(attribute)) color = DocxColor(shd.AttrAscii(attribute));
}

// --- the reader ---

TDocxReader::TDocxReader(TLoadContext& context, TUnpackedZip& zip)
    : FContext(context), FDoc(context.Doc), FZip(zip), FDefaultChar(context.DefaultCharFormat),
      FDefaultPar(context.DefaultParFormat) {
  // A style list already in the context is kept; a new one is made only when there is none.
  if (!context.TempStyles) context.TempStyles = std::make_unique<TStyleList>(&context.Doc);
}

TDocxReader::~TDocxReader() = default;

// The total grows over the whole life of the reader and is not reset here, so many small repeats
// reach the limit just as one large one does. The amount is added before the test, and the error
// ends the whole read.
void TDocxReader::Spend(int64_t amount) {
  FWork += amount;
  if (FWork > MaxWork) throw TReaderError("The document repeats its parts too often to be read", 0);
}

// A missing member gives an empty string. Unlike LoadPart, this neither caches the text nor counts
// nodes.
std::string TDocxReader::ExtractMember(const std::string& path) {
  const TPackedFile* entry = FZip.Find(path);
  return entry ? FZip.Extract(*entry, MaxPartSize) : std::string();
}

// Returns null only when the path is empty or the archive lacks the member. A damaged part still
// comes back, without a tree, so callers must allow for an empty one. FParts owns the result, and
// callers just borrow it.
const TDocxPart* TDocxReader::LoadPart(const std::string& path, bool trim, bool stream) {
  if (path.empty() || !FZip.Has(path)) return nullptr;
  const std::string key = Folded(path);
  const auto found = FParts.find(key);
  // On a repeated request trim and stream have no effect: the first load decides how the part was
  // parsed.
  if (found != FParts.end()) return found->second.get();
  auto part = std::make_unique<TDocxPart>();
  part->Path = path;
  // Serves both the part itself and its relationship file. The streaming branch returns null even
  // on success, because its result lives in part->Streamed and not in part->Root.
  const auto parse = [&](const std::string& member, bool trimText, bool streamBody) -> std::unique_ptr<TXML> {
    const TPackedFile* entry = FZip.Find(member);
    if (!entry) return nullptr;
    TXmlReadOptions options;
    options.TrimText = trimText;
    options.MaxDepth = MaxXmlDepth;
    // The allowance shrinks with every part already parsed, so the limit holds for the package as
    // a whole and not for each part separately.
    options.MaxNodes = NodeBudgetLeft();
    // A damaged part is left out: the other parts are read without it.
    if (streamBody) {
      // The offset is kept because a streamed part may run out of nodes much later, in ReadBody,
      // which then needs it for its error.
      part->DataOffset = entry->DataOffset;
      part->Streamed = StreamedParseOrNoteDamage(FZip, *entry, MaxPartSize, options, "w:body", FDamage, 0, part->Unpacking);
      if (!part->Streamed) return nullptr;
      // Counts only the nodes parsed so far; ReadBody adds those that follow.
      FNodes += part->Streamed->Nodes();
      if (part->Streamed->Truncated())
        throw TReaderError("Part \"" + member + "\" holds more elements than can be read", entry->DataOffset);
      return nullptr;
    }
    std::optional<std::string> data = ExtractOrNoteDamage(FZip, *entry, MaxPartSize, FDamage);
    if (!data) return nullptr;
    TXmlReadResult result = ParseXml(*data, options);
    FNodes += result.Nodes;
    // Damage is noted and reading goes on, but running out of nodes ends the read, since a tree
    // cut short would lose content unnoticed.
    if (result.Truncated)
      throw TReaderError("Part \"" + member + "\" holds more elements than can be read", entry->DataOffset);
    return std::move(result.Root);
  };
  part->Root = parse(path, trim, stream);
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // The relationships of "word/document.xml" are in "word/_rels/document.xml.rels". They are
  // parsed whole, never streamed, as the index below needs them at once.
  part->Relationships = parse(FolderOf(path) + "_rels/" + name + ".rels", false, false);
  // The index points into the Relationships tree, so that tree must live as long as the part and
  // stay unchanged. If an Id occurs twice, emplace keeps the first.
  for (const auto& child : part->Rels().Children)
    if (child->Name == "Relationship") part->RelationshipIndex.emplace(child->Attr("Id"), child.get());
  // The pointer is taken before the move empties part; the object itself stays where it is on the
  // heap.
  const TDocxPart* loaded = part.get();
  FParts.emplace(key, std::move(part));
  return loaded;
}

// Archive bytes beyond the first 1 MiB raise the limit: an archive of 3 MiB adds 2 MiB times
// NodesPerArchiveByte to MaxNodes, while one of 1 MiB or less adds nothing. The result never falls
// below zero.
int64_t TDocxReader::NodeBudgetLeft() const {
  const int64_t budget = MaxNodes + NodesPerArchiveByte * std::max<int64_t>(FZip.ArchiveSize() - (int64_t(1) << 20), 0);
  return std::max<int64_t>(budget - FNodes, 0);
}

// Works only while Read has set FContentTypes. The first Override with the type settles the
// matter: if its part is not in the archive the result is null, and later entries are not tried.
const TDocxPart* TDocxReader::LoadPartOfType(std::string_view contentType, bool trim, bool stream) {
  if (!FContentTypes) return nullptr;
  for (const auto& child : FContentTypes->Children) {
    if (child->Name != "Override" || child->Attr("ContentType") != Utf8ToWide(contentType)) continue;
    std::string path = ResolveTarget("", child->Attr("PartName"));
    return LoadPart(path, trim, stream);
  }
  return nullptr;
}

// Turns a relationship target into an archive path. From "word/document.xml", "../media/a.png"
// joins to "word/../media/a.png" and ends as "media/a.png"; a target with a leading slash counts
// from the root instead. An empty result means there is no usable path, and LoadPart answers it
// with null.
std::string TDocxReader::ResolveTarget(const std::string& partPath, std::u16string_view target) {
  std::string text = WideToUtf8(target);
  std::replace(text.begin(), text.end(), '\\', '/');
  std::string joined = !text.empty() && text.front() == '/' ? text.substr(1) : FolderOf(partPath) + text;
  std::vector<std::string> segments;
  size_t start = 0;
  while (start <= joined.size()) {
    const size_t slash = joined.find('/', start);
    const size_t end = slash == std::string::npos ? joined.size() : slash;
    const std::string segment = joined.substr(start, end - start);
    if (segment == "..") {
      // A target that climbs above the root is refused outright and not cut back to the root.
      if (segments.empty()) return {};
      segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  std::string path;
  for (const std::string& segment : segments) path += (path.empty() ? "" : "/") + segment;
  return IsSafeMemberName(path) ? path : std::string();
}

void TDocxReader::ReadBody() {
  // Without a stream waiting at the body, the part's tree already holds what there is, and the
  // body is read from it.
  if (!FMainPart->Streamed || !FMainPart->Streamed->Waiting()) {
    ReadChildren(FMainPart->Tree().FindChild("w:body"));
    return;
  }
  TXmlStreamedParse& stream = *FMainPart->Streamed;
  const int64_t before = stream.Nodes();
  // The stream counts its nodes from its own start, so the limit passed is what it has used plus
  // what is left for the package.
  stream.ReadStreamed([this](const TXML& element) { ReadElement(element); }, before + NodeBudgetLeft());
  if (FMainPart->Unpacking) FinishStreamedOrStop(*FMainPart->Unpacking, FDamage, 0);
  // LoadPart has already counted the first nodes, so only the growth is added: from 200 to 1200
  // adds 1000.
  FNodes += stream.Nodes() - before;
  if (stream.Truncated())
    throw TReaderError("Part \"" + FMainPart->Path + "\" holds more elements than can be read", FMainPart->DataOffset);
}

// Gives the shared empty element and never null, so callers test IsEmpty. An empty id finds
// nothing, whatever the index holds.
const TXML& TDocxReader::Relationship(const TDocxPart& part, std::u16string_view id) {
  if (id.empty()) return TXML::Empty();
  const auto found = part.RelationshipIndex.find(std::u16string(id));
  return found == part.RelationshipIndex.end() ? TXML::Empty() : *found->second;
}

// Ids have meaning only within one part, so FCurrentPart must be the part in which the id was
// found. External targets are not in the archive and give null.
const TDocxPart* TDocxReader::LoadRelatedPart(std::u16string_view id, bool trim) {
  if (!FCurrentPart) return nullptr;
  const TXML& relation = Relationship(*FCurrentPart, id);
  if (relation.IsEmpty() || relation.Attr("TargetMode") == u"External") return nullptr;
  return LoadPart(ResolveTarget(FCurrentPart->Path, relation.Attr("Target")), trim);
}

bool TDocxReader::Read() {
  const std::string types = ExtractMember("[Content_Types].xml");
  TXmlReadOptions options;
  options.MaxDepth = MaxXmlDepth;
  std::unique_ptr<TXML> typesRoot = ParseXml(types, options).Root;
  if (!typesRoot || typesRoot->Children.empty()) return false;
  // A borrowed pointer into typesRoot, which lives only as long as this call. LoadPartOfType
  // depends on it, so it must be set before any part is looked up by type.
  FContentTypes = typesRoot.get();
  // A look at the properties reads their two parts and leaves the document's parts alone.
  if (FDoc.HasState(LoadState::PropertiesOnly)) {
    ReadProperties();
    FContentTypes = nullptr;
    return true;
  }

  for (const std::string_view type : MainTypes) {
    FMainPart = LoadPartOfType(type, true, true);
    if (FMainPart) break;
  }
  // When no listed type leads to a part, the customary path is tried.
  if (!FMainPart) FMainPart = LoadPart("word/document.xml", true, true);
  // The damage notes are matched by the part's path in double quotes, so their wording must keep
  // that form for this test to work.
  if (FMainPart && !FMainPart->HasTree())
    for (const std::string& damage : FDamage)
      // Without its main part nothing of the document is left to open.
      if (damage.find("\"" + FMainPart->Path + "\"") != std::string::npos) throw TZipError(damage, 0);
  if (!FMainPart || !(FMainPart->Streamed ? FMainPart->Streamed->RootHasChildren() : !FMainPart->Tree().Children.empty()))
    return false;
  // Relationship ids met in the body are resolved against this part, so it has to be set before
  // ReadBody.
  FCurrentPart = FMainPart;

  FFootnotesPart = LoadPartOfType(std::string(OfficeTypes) + "wordprocessingml.footnotes+xml", true);
  FEndnotesPart = LoadPartOfType(std::string(OfficeTypes) + "wordprocessingml.endnotes+xml", true);
  ReadNoteSeparators();
  ReadSettings();
  ReadTheme();
  ReadProperties();
  ReadNumbering();
  ReadStyles();

  // Sections the file gives no properties take the note options of the settings.
  FDoc.Section(0).Footnotes = FFootnoteOptions;
  FDoc.Section(0).Endnotes = FEndnoteOptions;
  // The document's first paragraph exists already; it takes what the file gives.
  FContext.CurrentPar->Format() = FDefaultPar;
  ReadBody();
  CloseOpenFields(FContext);
  // Clear stops did their work while the formats were merged; no table keeps them.
  for (int32_t i = 0; i < FDoc.Styles().Count(); ++i) DropClearTabs(FDoc.Styles().Style(i).ParFormat);
  // Waits until the body is read, so that it covers every section the document has by then, along
  // with the values ReadSettings put into the first.
  for (int32_t i = 0; i < FDoc.SectionCount(); ++i) ValidatePageParams(FDoc.Section(i).PageParams);
  FContentTypes = nullptr;
  return true;
}

// Clears a note kind's bit when its separator note exists but the first run of its first paragraph
// has no w:separator. With no part or no such note the bit stays as it was. Clearing footnotes
// (bit 1) from 3 leaves 2, so endnotes are unaffected.
void TDocxReader::ReadNoteSeparators() {
  const struct {
    const TDocxPart* Part;
    const char* Element;
    uint8_t Bit;
  } kinds[] = {{FFootnotesPart, "w:footnote", 1}, {FEndnotesPart, "w:endnote", 2}};
  for (const auto& kind : kinds) {
    if (!kind.Part) continue;
    const TXML& note = kind.Part->Tree().FindChildByAttr(kind.Element, "w:type", u"separator");
    if (note.IsEmpty()) continue;
    const TXML& run = note.FindChild("w:p").FindChild("w:r");
    if (run.FindChild("w:separator").IsEmpty()) FDoc.SetNoteSeparators(uint8_t(FDoc.NoteSeparators() & ~kind.Bit));
  }
}

// Changes only the options whose elements are present, so the caller's earlier values serve as
// defaults.
void TDocxReader::ReadNoteOptions(const TXML& element, TNoteOptions& options) {
  for (const auto& child : element.Children) {
    const std::string value = DocxVal(*child);
    if (child->Name == "w:numFmt") {
      // Any format not listed, decimal included, becomes 0.
      options.NumberFormat = value == "upperRoman" ? 1 : value == "lowerRoman" ? 2 : value == "upperLetter" ? 3
                             : value == "lowerLetter" ? 4 : value == "chicago" ? 9 : 0;
    } else if (child->Name == "w:numRestart") {
      options.Restart = value == "eachPage" ? NoteRestart::EachPage : value == "eachSect" ? NoteRestart::EachSection
                                                                                           : NoteRestart::Continuous;
    } else if (child->Name == "w:numStart") {
      // Unreadable text counts as 1, and 40000 is cut to 32767.
      options.StartNumber = std::clamp(DocxIntOr(value, 1), 0, 32767);
    } else if (child->Name == "w:pos") {
      // Unlike the number format, an unknown position leaves the earlier one in place.
      if (value == "beneathText") options.Position = NotePosition::BeneathText;
      else if (value == "docEnd") options.Position = NotePosition::EndOfDocument;
      else if (value == "pageBottom") options.Position = NotePosition::BottomOfPage;
      else if (value == "sectEnd") options.Position = NotePosition::EndOfSection;
    }
  }
}

void TDocxReader::ReadSettings() {
  TSection& first = FDoc.Section(0);
  // Both sets start from the first section's values before the settings part is looked for,
  // because Read copies them back to that section even when the part is missing.
  FFootnoteOptions = first.Footnotes;
  FEndnoteOptions = first.Endnotes;
  const TDocxPart* part = LoadPartOfType(std::string(OfficeTypes) + "wordprocessingml.settings+xml", false);
  if (!part) return;
  for (const auto& child : part->Tree().Children) {
    const TXML& e = *child;
    const std::string value = DocxVal(e);
    if (e.Name == "w:autoHyphenation") {
      FDoc.Hyphenation().Automatic = uint8_t(DocxToggle(e, false));
    } else if (e.Name == "w:defaultTabStop") {
      // The value is in twentieths of a point, so the fallback of 720 is half an inch. The lower
      // bound keeps the width from being zero or negative.
      FDoc.SetDefaultTabWidth(std::clamp(DocxIntOr(value, 720), 15, 31680));
    } else if (e.Name == "w:doNotHyphenateCaps") {
      // The file states the ban and the document stores the permission, so the flag is turned
      // round: on gives 0.
      FDoc.Hyphenation().Capitals = uint8_t(1 - DocxToggle(e, false));
    } else if (e.Name == "w:endnotePr") {
      ReadNoteOptions(e, FEndnoteOptions);
    } else if (e.Name == "w:footnotePr") {
      ReadNoteOptions(e, FFootnoteOptions);
    } else if (e.Name == "w:evenAndOddHeaders") {
      first.PageParams.DifferentOddEven = uint8_t(DocxToggle(e, false));
    } else if (e.Name == "w:hyphenationZone") {
      FDoc.Hyphenation().Zone = std::clamp(DocxIntOr(value, 360), 0, 31680);
    } else if (e.Name == "w:mirrorMargins") {
      first.PageParams.MirrorMargins = uint8_t(DocxToggle(e, false));
    } else if (e.Name == "w:zoom") {
      // The codes do not follow the order of the tests: textFit is 2 and fullPage is 3. Any other
      // value, or none, gives 0, and a missing percentage counts as 100.
      const uint8_t mode = value == "bestFit" ? 1 : value == "fullPage" ? 3 : value == "textFit" ? 2 : 0;
      const int32_t percent = std::clamp(DocxIntOr(DocxWAttr(e, "percent"), 100), MinZoom, MaxZoom);
      FDoc.View().SetZoomState({percent, mode});
    }
  }
}

void TDocxReader::ReadTheme() {
  const TDocxPart* part = LoadPartOfType(std::string(OfficeTypes) + "theme+xml", false);
  if (!part) return;
  // A missing element along the way yields an empty element, not null, so the chain needs no tests
  // and ends in an empty font name.
  const TXML& scheme = part->Tree().FindChild("a:themeElements").FindChild("a:fontScheme");
  FMinorFont = WideToAnsi(scheme.FindChild("a:minorFont").FindChild("a:latin").Attr("typeface"), CodePageDefault);
  FMajorFont = WideToAnsi(scheme.FindChild("a:majorFont").FindChild("a:latin").Attr("typeface"), CodePageDefault);
}

// Runs in both modes of Read, so it must rely on nothing but FContentTypes. The two parts are
// independent: without the core part the extended one is still read.
void TDocxReader::ReadProperties() {
  if (const TDocxPart* core = LoadPartOfType(std::string(PackageTypes) + "core-properties+xml", false)) {
    TDocProps& props = FDoc.Props();
    for (const auto& child : core->Tree().Children) {
      const std::string_view name = child->Name;
      const std::u16string text(child->Text);
      if (name == "dc:title") props.Title = text;
      else if (name == "dc:subject") props.Subject = text;
      else if (name == "dc:creator") props.Author = text;
      else if (name == "cp:lastModifiedBy") props.LastAuthor = text;
      else if (name == "cp:keywords") props.Keywords = text;
      else if (name == "dc:description") props.Comments = text;
      else if (name == "dcterms:created" || name == "dcterms:modified" || name == "cp:lastPrinted") {
        std::chrono::sys_seconds moment{};
        // A date that cannot be parsed leaves the property's earlier value and moves on to the
        // next element.
        if (!ISO8601ToDateTime(Ascii(text), moment)) continue;
        double& target = name == "dcterms:created" ? props.Created : name == "dcterms:modified" ? props.Modified : props.Printed;
        target = DaysOf(moment);
      }
    }
  }
  const TDocxPart* extended = LoadPartOfType(std::string(OfficeTypes) + "extended-properties+xml", false);
  if (!extended) return;
  TDocFileSettings& settings = FDoc.FileSettings();
  for (const auto& child : extended->Tree().Children) {
    const std::string_view name = child->Name;
    const std::string text = Ascii(child->Text);
    // The body has not been read yet, so only the lower bound of the caret can be kept here.
    // Negative or unreadable positions become 0.
    if (name == "tsn:caretPosPar") FContext.Caret.Par = std::max(DocxIntOr(text, 0), 0);
    else if (name == "tsn:caretPosChar") FContext.Caret.Offset = std::max(DocxIntOr(text, 0), 0);
    else if (name == "tsn:wrtTargType") settings.WritingTargetKind = DocxIntOr(text, 0);
    else if (name == "tsn:wrtTarg") settings.WritingTarget = DocxIntOr(text, 0);
    else if (name == "tsn:wrtTargRelTo") settings.WritingTargetRelativeTo = DocxIntOr(text, 0);
    else if (name == "tsn:tblSelType") settings.TableSelectionType = DocxIntOr(text, -1);
  }
}

// --- the entry point ---

bool ReadDocx(TLoadContext& context) {
  TUnpackedZip zip;
  if (context.Options.Source == DocSource::File && context.File) {
    zip = TUnpackedZip::FromFile(*context.File);
  } else if (context.Options.Data && context.Options.DataSize > 0) {
    // Copies the caller's bytes into a string of its own, so the archive does not depend on the
    // caller's buffer.
    zip = TUnpackedZip(std::string(reinterpret_cast<const char*>(context.Options.Data), size_t(context.Options.DataSize)));
  }
  const std::string name = LoadedDocumentName(context);
  try {
    TDocxReader reader(context, zip);
    if (reader.Read()) {
      // Damage is reported for every source, skipped content only when the document comes from a
      // file.
      ReportReadInPart(name, reader.Damage());
      if (context.Options.Source == DocSource::File) ReportSkippedContent(name, reader.Skipped());
      return true;
    }
    // Thrown inside the try block so that it takes the same way out as errors from the reader,
    // through RethrowAsOpenError.
    throw TReaderError("File \"" + name + "\" holds no readable main document part", 0);
  } catch (...) {
    // This call has to end in an exception, as the function has no value to return after it.
    RethrowAsOpenError(name);
  }
}

// Has to run before the first DOCX load that goes by format, since this call ties the format to
// ReadDocx.
void RegisterDocxReader() {
  SetDocReader(TDocFormat::Docx, [](TLoadContext& context) { return ReadDocx(context); });
}

}  // namespace tessarin
