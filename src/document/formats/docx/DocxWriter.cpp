// The package level of the DOCX writer: content types, relationships, the core and extended
// properties, the settings, the notes parts, the media files, and the entry point that the
// save routine runs.
#include "document/formats/docx/DocxWriter.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "document/formats/docx/TDocxWriter.h"
#include "document/formats/zip/TZipWriter.h"
#include "document/io/DocWriters.h"
#include "document/io/TDocLoader.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TDocObjectImage.h"
#include "document/model/TDocState.h"
#include "document/model/TField.h"
#include "document/model/TSection.h"
#include "document/model/TDocView.h"
#include "foundation/IsoDateTime.h"
#include "foundation/TOptions.h"
#include "foundation/Utf8.h"
#include "foundation/Version.h"

namespace tessarin {

namespace {

constexpr std::string_view OfficeTypePrefix = "application/vnd.openxmlformats-officedocument.";
// Write puts this at the head of the text of each part that has a Root; media parts carry raw
// bytes and get no declaration.
constexpr std::string_view Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r";

struct TContentDefault {
  std::string_view Extension;
  std::string_view Type;
};
// Indexes used by the writer: 1 jpeg, 2 png, 3 rels, 5 xml.
constexpr TContentDefault ContentDefaults[] = {{"emf", "image/x-emf"},
                                               {"jpeg", "image/jpeg"},
                                               {"png", "image/png"},
                                               {"rels", "application/vnd.openxmlformats-package.relationships+xml"},
                                               {"wmf", "image/x-wmf"},
                                               {"xml", "application/xml"}};
// "Save cursor position" of the load and save options.
constexpr uint16_t SaveCursorFlag = 0x0008;
// These are positions in ContentDefaults, so a row inserted before the end of that table shifts
// them and pairs extensions with the wrong type. FDefaultsWritten is indexed the same way and
// needs at least as many entries as the table.
constexpr size_t JpegDefault = 1, PngDefault = 2, RelsDefault = 3, XmlDefault = 5;

// The suffix is what follows the shared prefix: "wordprocessingml.settings+xml" gives
// "application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml".
std::string OfficeType(std::string_view suffix) { return std::string(OfficeTypePrefix) + std::string(suffix); }

std::string RelType(std::string_view name) { return std::string(DocxRel::Office) + std::string(name); }

// Days since 30 December 1899 as "YYYY-MM-DDThh:mm:ssZ".
std::string DateText(double days) {
  // 25569 is the day number of 1 January 1970 in this count, so subtracting it moves the value to
  // the Unix epoch. A value of 25569.5 gives 0.5 * 86400 = 43200 seconds, which is
  // 1970-01-01T12:00:00Z. Rounding rather than truncating keeps a fraction that falls just short
  // of a whole second from losing that second.
  const int64_t seconds = std::llround((days - 25569.0) * 86400.0);
  return DateTimeToISO8601(std::chrono::sys_seconds(std::chrono::seconds(seconds)));
}

// Empty text adds no element at all, so callers can pass every property without testing it first.
void AddTextChild(TXML& parent, std::string name, const std::u16string& text) {
  if (text.empty()) return;
  parent.AddChild(std::move(name)).Text = text;
}

// Stores a number under a key as a child flagged as a comment, not as an ordinary element.
// WriteProperties uses it for values that have no place in the standard extended properties.
void AddComment(TXML& parent, std::string key, int64_t value) {
  TXML& comment = parent.AddChild(std::move(key));
  comment.Comment = true;
  comment.Text = Utf8ToWide(std::to_string(value));
}

// The size test comes first, so data shorter than the signature, empty data included, gives false
// and std::equal never reads past the end.
bool StartsWith(const std::vector<uint8_t>& data, std::initializer_list<uint8_t> signature) {
  return data.size() >= signature.size() && std::equal(signature.begin(), signature.end(), data.begin());
}

}  // namespace

TDocxWriter::TDocxWriter(TDoc& doc, const TDocxWriteSettings& settings) : FDoc(doc), FSettings(settings) {
  FDefaultChar = DefCharFormat();
  FDefaultPar = DefParFormat();
}

TDocxWriter::~TDocxWriter() = default;

// Appends a part to FParts, whose order is also the order of the entries in the archive. An empty
// rootName leaves Root null, which marks the part as raw bytes for Write. FParts holds owning
// pointers, so the returned reference stays valid when later calls make the vector grow.
TDocxOutPart& TDocxWriter::NewPart(std::string path, std::string rootName, bool preserve) {
  auto part = std::make_unique<TDocxOutPart>();
  part->Path = std::move(path);
  if (!rootName.empty()) part->Root = std::make_unique<TXML>(std::move(rootName));
  part->Preserve = preserve;
  FParts.push_back(std::move(part));
  return *FParts.back();
}

// Declares the type for a file extension once, however many parts use it: the tenth PNG picture
// finds its flag set and adds nothing. FContentTypes must already be set, which is why Write
// creates that part before anything else.
void TDocxWriter::AddContentTypeDefault(size_t index) {
  if (index >= std::size(ContentDefaults) || FDefaultsWritten[index]) return;
  FDefaultsWritten[index] = true;
  TXML& element = FContentTypes->AddChild("Default");
  element.AddAttr("Extension", ContentDefaults[index].Extension);
  element.AddAttr("ContentType", ContentDefaults[index].Type);
}

// Does not look for an existing entry, so it must be called once per part. The part name starts
// with a slash, as in "/word/settings.xml", while the path given to NewPart for the same part does
// not.
void TDocxWriter::AddContentTypeOverride(std::string_view partName, std::string_view contentType) {
  TXML& element = FContentTypes->AddChild("Override");
  element.AddAttr("PartName", partName);
  element.AddAttr("ContentType", contentType);
}

// Returns the id by which the part's XML refers to the target. The relationships part is created
// on first use, so a part without relationships gets none. An internal target that the part
// already refers to gives back its existing id.
std::string TDocxWriter::AddRelationship(TDocxOutPart& part, std::string_view type, std::string_view target,
                                         bool external) {
  if (!part.Relationships) {
    // The relationships of a part lie in a _rels folder beside it: "word/document.xml" gives the
    // folder "word/" and the name "document.xml", hence "word/_rels/document.xml.rels". That path
    // needs no content type override, since Write declares a default for the rels extension.
    const size_t slash = part.Path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : part.Path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? part.Path : part.Path.substr(slash + 1);
    TDocxOutPart& rels = NewPart(folder + "_rels/" + name + ".rels", "Relationships", false);
    rels.Root->AddAttr("xmlns", "http://schemas.openxmlformats.org/package/2006/relationships");
    part.Relationships = rels.Root.get();
  }
  TXML& root = *part.Relationships;
  const std::u16string wideTarget = Utf8ToWide(target);
  // The match is on the target alone, not on the type. Entries with a TargetMode are passed over,
  // so an external link with the same text is not mistaken for a part; external targets are not
  // searched for and get a new id each time.
  if (!external)
    for (const auto& child : root.Children)
      if (child->Attr("Target") == wideTarget && !child->HasAttr("TargetMode")) return WideToUtf8(child->Attr("Id"));
  // The counter belongs to the writer, not to the part, so ids do not repeat between parts, and
  // the ids within one part may have gaps.
  const std::string id = "rId" + std::to_string(FRelationshipCounter++);
  TXML& relationship = root.AddChild("Relationship");
  relationship.AddAttr("Id", id);
  relationship.AddAttr("Type", type);
  relationship.AddAttrW("Target", wideTarget);
  if (external) relationship.AddAttr("TargetMode", "External");
  return id;
}

// Declares the prefixes on the root of the main document and of the notes parts. An element or
// attribute whose prefix is not declared here makes those parts unreadable to a namespace-aware
// parser.
void TDocxWriter::AddWordNamespaces(TXML& root) {
  root.AddAttr("xmlns:ve", "http://schemas.openxmlformats.org/markup-compatibility/2006");
  root.AddAttr("xmlns:o", "urn:schemas-microsoft-com:office:office");
  root.AddAttr("xmlns:r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships");
  root.AddAttr("xmlns:m", "http://schemas.openxmlformats.org/officeDocument/2006/math");
  root.AddAttr("xmlns:v", "urn:schemas-microsoft-com:vml");
  root.AddAttr("xmlns:wp", "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing");
  root.AddAttr("xmlns:w10", "urn:schemas-microsoft-com:office:word");
  root.AddAttr("xmlns:w", "http://schemas.openxmlformats.org/wordprocessingml/2006/main");
  root.AddAttr("xmlns:wne", "http://schemas.microsoft.com/office/word/2006/wordml");
}

void TDocxWriter::AddDocxVal(TXML& element, int64_t number) { element.AddAttr("w:val", std::to_string(number)); }

void TDocxWriter::AddDocxValNamed(TXML& element, std::string_view localName, int64_t number) {
  element.AddWAttr(localName, std::to_string(number));
}

// A toggle element without w:val means true, so only 0 is spelled out; any other value leaves the
// bare element to say "on".
void TDocxWriter::AddDocxToggleVal(TXML& element, int32_t value) {
  if (value == 0) element.AddAttr("w:val", "0");
}

// Kind 2 is endnotes and any other value footnotes. The first call builds the part with its
// content type, its relationship from the main document and its two separator notes; later calls
// return the same part. FDocumentPart and FContentTypes must be set by then.
TDocxOutPart& TDocxWriter::EnsureNotesPart(int32_t kind) {
  const size_t index = kind == 2 ? 1 : 0;
  if (FNotesParts[index]) return *FNotesParts[index];
  const bool endnotes = index == 1;
  const std::string file = endnotes ? "endnotes.xml" : "footnotes.xml";
  TDocxOutPart& part = NewPart("word/" + file, endnotes ? "w:endnotes" : "w:footnotes", true);
  AddWordNamespaces(*part.Root);
  AddContentTypeOverride("/word/" + file,
                         OfficeType(endnotes ? "wordprocessingml.endnotes+xml" : "wordprocessingml.footnotes+xml"));
  AddRelationship(*FDocumentPart, RelType(endnotes ? "endnotes" : "footnotes"), file, false);
  // Bit 1 stands for the footnote separator line and bit 2 for the endnote one. With the bit clear
  // the separator notes are still written, but as empty paragraphs, so no line is drawn.
  const bool line = (FDoc.NoteSeparators() & (endnotes ? 2 : 1)) != 0;
  const char* noteName = endnotes ? "w:endnote" : "w:footnote";
  // The ids 0 and 1 are the ones that WriteSettings lists under footnotePr and endnotePr, so both
  // places must change together.
  const struct {
    const char* Type;
    const char* Id;
    const char* Mark;
  } separators[] = {{"separator", "0", "w:separator"}, {"continuationSeparator", "1", "w:continuationSeparator"}};
  for (const auto& separator : separators) {
    TXML& note = part.Root->AddChild(noteName);
    note.AddWAttr("type", separator.Type);
    note.AddWAttr("id", separator.Id);
    TXML& p = note.AddWChild("p");
    // No space after and 240 with the rule "auto", which counts in 240ths of a line, give plain
    // single spacing whatever the document's default paragraph has.
    TXML& spacing = p.AddWChild("pPr").AddWChild("spacing");
    spacing.AddWAttr("after", "0");
    spacing.AddWAttr("line", "240");
    spacing.AddWAttr("lineRule", "auto");
    if (line) p.AddWChild("r").AddChild(separator.Mark);
  }
  // Ids 0 and 1 are taken by the separators, so numbering of the real notes starts at 2.
  FNoteIds[index] = 2;
  FNotesParts[index] = &part;
  return part;
}

// Stores the picture as a media part and returns the id of its relationship from the given part.
// An empty string means that no usable data could be had; nothing has been added to the package
// then, and the caller must not write a reference. Each successful call makes its own file, even
// for a picture written before.
std::string TDocxWriter::WriteMedia(TDocObject& picture, TDocxOutPart& part) {
  std::vector<uint8_t> data;
  try {
    data = picture.Image().ReadFileData();
  } catch (const std::exception&) {
    return {};
  }
  // The format is judged from the leading bytes, not from a file name. Anything that is neither
  // PNG nor JPEG takes the conversion below, whatever kind of image it is.
  const bool png = StartsWith(data, {0x89, 'P', 'N', 'G'});
  const bool jpeg = StartsWith(data, {0xFF, 0xD8, 0xFF});
  if (!png && !jpeg) {
    // A metafile is stored as its PNG rendering: other programs need not play metafiles.
    try {
      picture.Image().MakePngData();
      data = picture.Image().PngData();
    } catch (const std::exception&) {
      data.clear();
    }
    if (data.empty()) return {};
  }
  // Counted only once there is data, so a picture that failed leaves no gap in the file names.
  const int32_t number = ++FPictureCounter;
  const std::string extension = jpeg ? "jpeg" : "png";
  AddContentTypeDefault(jpeg ? JpegDefault : PngDefault);
  const std::string file = "image" + std::to_string(number) + "." + extension;
  // The empty root name makes this a raw part: Write sends Bytes out as they are, without XML and
  // without compression.
  TDocxOutPart& media = NewPart("word/media/" + file, "", false);
  media.Bytes.assign(reinterpret_cast<const char*>(data.data()), data.size());
  // Relationship targets are relative to the part's folder; every part that holds pictures
  // lies in word/.
  return AddRelationship(part, RelType("image"), "media/" + file, false);
}

// Needs FDocumentPart, since the settings part is reached by a relationship from the main
// document. The schema fixes the order of the children of w:settings, so a new setting has to be
// inserted at its place in that sequence and not simply appended.
void TDocxWriter::WriteSettings() {
  AddContentTypeOverride("/word/settings.xml", OfficeType("wordprocessingml.settings+xml"));
  AddRelationship(*FDocumentPart, RelType("settings"), "settings.xml", false);
  TXML& root = *NewPart("word/settings.xml", "w:settings", false).Root;
  root.AddAttr("xmlns:o", "urn:schemas-microsoft-com:office:office");
  root.AddAttr("xmlns:r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships");
  root.AddAttr("xmlns:m", "http://schemas.openxmlformats.org/officeDocument/2006/math");
  root.AddAttr("xmlns:v", "urn:schemas-microsoft-com:vml");
  root.AddAttr("xmlns:w10", "urn:schemas-microsoft-com:office:word");
  root.AddAttr("xmlns:w", "http://schemas.openxmlformats.org/wordprocessingml/2006/main");
  root.AddAttr("xmlns:sl", "http://schemas.openxmlformats.org/schemaLibrary/2006/main");

  const TDocView& view = FDoc.View();
  // The save routine shows the normal view's zoom while it writes, also in print preview.
  const uint8_t mode = view.ZoomMode();
  const int32_t percent = view.Zoom();
  static constexpr const char* ZoomNames[] = {"none", "bestFit", "textFit", "fullPage"};
  TXML& zoom = root.AddWChild("zoom");
  // A mode beyond the table is written as the last name: mode 7 gives index 3, "fullPage".
  zoom.AddWAttr("val", ZoomNames[mode < 4 ? mode : 3]);
  zoom.AddWAttr("percent", std::to_string(percent));
  // Mirrored margins and different odd and even headers are settings of the whole document in this
  // format, so the first section decides for all. A document without sections gets neither
  // element.
  const TPageParams* first = FDoc.SectionCount() > 0 ? &FDoc.Section(0).PageParams : nullptr;
  if (first && first->MirrorMargins) root.AddWChild("mirrorMargins");
  AddDocxVal(root.AddWChild("defaultTabStop"), FDoc.DefaultTabWidth());
  const THyphenationSettings& hyphenation = FDoc.Hyphenation();
  if (hyphenation.Automatic) root.AddWChild("autoHyphenation");
  AddDocxVal(root.AddWChild("hyphenationZone"), hyphenation.Zone);
  // The element states the opposite of the flag, so it appears only when words in capitals are not
  // to be hyphenated.
  if (!hyphenation.Capitals) root.AddWChild("doNotHyphenateCaps");
  if (first && first->DifferentOddEven) root.AddWChild("evenAndOddHeaders");
  const struct {
    bool Has;
    const char* Props;
    const char* Note;
  } notes[] = {{FSettings.HasFootnotes, "footnotePr", "footnote"}, {FSettings.HasEndnotes, "endnotePr", "endnote"}};
  for (const auto& kind : notes) {
    if (!kind.Has) continue;
    TXML& props = root.AddWChild(kind.Props);
    // Names the separator and continuation separator notes that EnsureNotesPart writes with these
    // ids.
    props.AddWChild(kind.Note).AddWAttr("id", "0");
    props.AddWChild(kind.Note).AddWAttr("id", "1");
  }
}

// Fills the core and the extended properties. Write has already declared the content types and the
// package relationships of both parts under these same paths, so the paths must agree. A date of 0
// counts as not set and is left out.
void TDocxWriter::WriteProperties() {
  const TDocProps& props = FDoc.Props();
  TXML& core = *NewPart("docProps/core.xml", "cp:coreProperties", false).Root;
  core.AddAttr("xmlns:cp", "http://schemas.openxmlformats.org/package/2006/metadata/core-properties");
  core.AddAttr("xmlns:dc", "http://purl.org/dc/elements/1.1/");
  core.AddAttr("xmlns:dcterms", "http://purl.org/dc/terms/");
  core.AddAttr("xmlns:dcmitype", "http://purl.org/dc/dcmitype/");
  core.AddAttr("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
  AddTextChild(core, "dc:creator", props.Author);
  const auto addDate = [&](const char* name, double date) {
    TXML& element = core.AddChild(name);
    // The package format wants the W3CDTF type on the dcterms dates; cp:lastPrinted has a type of
    // its own in the schema and must not carry the attribute.
    if (std::string_view(name) != "cp:lastPrinted") element.AddAttr("xsi:type", "dcterms:W3CDTF");
    element.Text = Utf8ToWide(DateText(date));
  };
  if (props.Created != 0) addDate("dcterms:created", props.Created);
  // A last author equal to the author is not written, and neither is a modification date equal to
  // the creation date; in both cases the absence tells a reader that there was nothing different
  // to record.
  if (props.LastAuthor != props.Author) AddTextChild(core, "cp:lastModifiedBy", props.LastAuthor);
  if (props.Modified != 0 && props.Modified != props.Created) addDate("dcterms:modified", props.Modified);
  if (props.Printed != 0) addDate("cp:lastPrinted", props.Printed);
  AddTextChild(core, "dc:title", props.Title);
  AddTextChild(core, "dc:subject", props.Subject);
  AddTextChild(core, "cp:keywords", props.Keywords);
  AddTextChild(core, "dc:description", props.Comments);

  TXML& app = *NewPart("docProps/app.xml", "Properties", false).Root;
  app.AddAttr("xmlns", "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties");
  app.AddAttr("xmlns:vt", "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes");
  app.AddChild("Application").Text = u"Tessarin Word Processor";
  TXML& version = app.AddChild("tsn:appVersion");
  version.Comment = true;
  version.Text = Utf8ToWide(ProgramVersion);
  const bool normalWrite = (FSettings.Flags & SaveFlag::Copy) == 0;
  if (FSettings.SaveCursorOption && normalWrite) {
    // While a header or footer is being edited, the caret is inside that text, so the position
    // held before entering it is stored instead. A paragraph or offset of 0 is not written; its
    // absence stands for the start.
    TDocPos caret = FDoc.Caret();
    if (FDoc.EditedHeaderFooter()) caret = FDoc.CaretBeforeHeaderFooter();
    if (caret.Par > 0) AddComment(app, "tsn:caretPosPar", caret.Par);
    if (caret.Offset > 0) AddComment(app, "tsn:caretPosChar", caret.Offset);
  }
  const TDocFileSettings& file = FDoc.FileSettings();
  // A write flagged as a copy keeps the writing target only in these three cases; a normal write
  // keeps it whenever one is set and its progress is not INT32_MAX.
  const bool copyCounts = FSettings.SafeCopy || FDoc.HasState(SaveState::WritingBackupCopy) || FSettings.VizariVeva;
  if (file.WritingTarget != 0 && file.WritingTargetProgress != INT32_MAX && (normalWrite || copyCounts)) {
    AddComment(app, "tsn:wrtTargType", file.WritingTargetKind);
    AddComment(app, "tsn:wrtTarg", file.WritingTarget);
    AddComment(app, "tsn:wrtTargRelTo", file.WritingTargetRelativeTo);
  }
  if (FSettings.TableSelection) AddComment(app, "tsn:tblSelType", FSettings.TableSelectionType);
}

// Builds the package in FParts, then serializes and zips it. The order matters: the content types
// part comes first because later steps add to it, and the document part exists before the
// settings, which hang a relationship on it. Parts accumulate in the writer, so a TDocxWriter
// serves for one call.
void TDocxWriter::Write(IZipSink& sink) {
  FContentTypes = NewPart("[Content_Types].xml", "Types", false).Root.get();
  FContentTypes->AddAttr("xmlns", "http://schemas.openxmlformats.org/package/2006/content-types");
  AddContentTypeDefault(RelsDefault);
  AddContentTypeDefault(XmlDefault);
  // The package's own relationships are written by hand with fixed ids, apart from AddRelationship
  // and its counter. Their targets are relative to the root of the package, hence
  // "word/document.xml" in full.
  FPackageRels = &NewPart("_rels/.rels", "Relationships", false);
  {
    TXML& rels = *FPackageRels->Root;
    rels.AddAttr("xmlns", "http://schemas.openxmlformats.org/package/2006/relationships");
    const struct {
      const char* Id;
      std::string Type;
      const char* Target;
    } relations[] = {
        {"rId1", RelType("officeDocument"), "word/document.xml"},
        {"rId2", "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
         "docProps/core.xml"},
        {"rId3", RelType("extended-properties"), "docProps/app.xml"}};
    for (const auto& relation : relations) {
      TXML& element = rels.AddChild("Relationship");
      element.AddAttr("Id", relation.Id);
      element.AddAttr("Type", relation.Type);
      element.AddAttr("Target", relation.Target);
    }
  }
  AddContentTypeOverride("/word/document.xml", OfficeType("wordprocessingml.document.main+xml"));
  FDocumentPart = &NewPart("word/document.xml", "w:document", true);
  AddContentTypeOverride("/docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml");
  AddContentTypeOverride("/docProps/app.xml", OfficeType("extended-properties+xml"));

  WriteSettings();
  WriteProperties();

  // Sections and fields are brought up to date before the story that depends on them is written.
  FDoc.UpdateSections();
  FDoc.FieldIndex().Refresh();
  PrepareStyles();
  WriteNumbering();
  WriteStyles();

  TXML& document = *FDocumentPart->Root;
  AddWordNamespaces(document);
  TXML& body = document.AddWChild("body");
  TDocRange range = FSettings.Range;
  WriteStory(range, *FDocumentPart, body);
  // Adds an empty paragraph after a table selection that reaches the end of its last paragraph:
  // with a length of 5, a finish offset of 5 qualifies and 4 does not. The tests on Par come first
  // because FDoc.Par needs a valid index.
  if (FSettings.TableSelection && range.Finish.Par >= 0 && range.Finish.Par < FDoc.ParCount() &&
      range.Finish.Offset >= FDoc.Par(range.Finish.Par).Length())
    body.AddWChild("p");

  // If either separator line is switched off, both notes parts are made even without any notes, so
  // that the separators without a line are recorded. A part that exists already is returned
  // unchanged. This must precede serialization, as it adds parts, content types and relationships.
  if ((FDoc.NoteSeparators() & 3) != 3) {
    EnsureNotesPart(1);
    EnsureNotesPart(2);
  }

  // Every part is made before the first byte goes out.
  std::vector<std::string> texts(FParts.size());
  // texts runs parallel to FParts, with an empty entry for each raw part, so FParts must not
  // change between the two loops. An exception while serializing leaves the sink untouched, since
  // the zip writer starts only afterwards.
  for (size_t i = 0; i < FParts.size(); ++i) {
    const TDocxOutPart& part = *FParts[i];
    if (!part.Root) continue;
    TXmlWriteOptions options;
    options.MarkPreservedSpace = part.Preserve;
    texts[i] = WriteXml(*part.Root, Declaration, options);
  }
  TZipWriter zip(sink);
  for (size_t i = 0; i < FParts.size(); ++i) {
    const TDocxOutPart& part = *FParts[i];
    if (part.Root) zip.Add(part.Path, texts[i], TZipMethod::Deflated);
    // Pictures are compressed already.
    else zip.Add(part.Path, part.Bytes, TZipMethod::Stored);
  }
  // The directory that closes a zip archive lists its entries, so this has to follow the last Add.
  zip.Finish();
}

// Gathers what the save context knows. Progress and the table selection fields keep their defaults
// here; WriteDocx sets Progress itself. The cursor option is read only when the program options
// exist, otherwise it too keeps its default.
TDocxWriteSettings MakeDocxWriteSettings(const TDocWriteContext& context) {
  TDocxWriteSettings settings;
  const TDoc& doc = context.Doc;
  settings.Range = context.Options.Range;
  settings.Flags = context.Options.Flags;
  settings.ListNumbers = context.ListNumbers;
  settings.HasFootnotes = context.HasFootnotes;
  settings.HasEndnotes = context.HasEndnotes;
  settings.SafeCopy = doc.HasState(SaveState::WritingSafeCopy);
  settings.VizariVeva = doc.HasState(LoadState::VizariVeva);
  if (OptionsExist()) settings.SaveCursorOption = (Options().LoadSave.Flags & SaveCursorFlag) != 0;
  return settings;
}

// A new writer for each package keeps parts, ids and counters of one save out of the next.
void WriteDocxPackage(TDoc& doc, const TDocxWriteSettings& settings, IZipSink& sink) {
  TDocxWriter writer(doc, settings);
  writer.Write(sink);
}

namespace {

// The archive goes through the save routine's output.
class TDocxOutputSink final : public IZipSink {
public:
  explicit TDocxOutputSink(IDocWriteOutput& output) : FOutput(output) {}
  void Write(const uint8_t* data, size_t count) override {
    // WriteBytes takes a 32-bit count, so data goes out in pieces of at most 1048576 bytes:
    // 2500000 bytes become two full pieces and one of 402848. An empty block makes no call.
    while (count > 0) {
      const int32_t piece = int32_t(std::min<size_t>(count, 1 << 20));
      FOutput.WriteBytes(data, piece);
      data += piece;
      count -= size_t(piece);
    }
  }

private:
  IDocWriteOutput& FOutput;
};

}  // namespace

// Returns 0 on success and 2 after any exception, so none reaches the save routine. A failure
// during zipping can leave part of an archive in the output, so the result must be checked before
// the output is used.
uint8_t WriteDocx(TDocWriteContext& context) {
  try {
    TDocxWriteSettings settings = MakeDocxWriteSettings(context);
    // The pointer is borrowed from the context, which outlives the writer created in this call.
    settings.Progress = &context.Output;
    TDocxOutputSink sink(context.Output);
    WriteDocxPackage(context.Doc, settings, sink);
    return 0;
  } catch (...) {
    return 2;
  }
}

// The lambda captures nothing, so the registration depends on no object's lifetime; all state
// comes in with the context of each save.
void RegisterDocxWriter() { SetDocWriter(TDocFormat::Docx, [](TDocWriteContext& context) { return WriteDocx(context); }); }

}  // namespace tessarin
