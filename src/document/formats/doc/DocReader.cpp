// The frame of the DOC reader: the compound file and its streams, the file information block,
// the refusal of encrypted files, and the order in which fonts, lists, styles and text are read.
#include "document/formats/doc/DocReader.h"

#include <algorithm>
#include <cstring>

#include "document/formats/doc/TWordReader.h"
#include "document/formats/doc/cfb/CompoundFile.h"
#include "document/formats/zip/PackageDamage.h"
#include "document/io/ContainerProbes.h"
#include "document/io/IMessageBoxes.h"
#include "document/io/ReaderServices.h"
#include "document/io/TDocLoader.h"
#include "document/io/TLoadContext.h"
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "foundation/Errors.h"
#include "foundation/TStyleList.h"

namespace tessarin {

namespace {

// The first word of the WordDocument stream must equal one of these two values. Which one matched
// sets FWord97, and that picks the column of header offsets used from then on.
constexpr uint16_t Word97Ident = 0xA5EC;
constexpr uint16_t Word6Ident = 0xA5DC;
constexpr uint16_t ComplexFlag = 0x0004;
constexpr uint16_t EncryptedFlag = 0x0100;
constexpr uint16_t TableStreamFlag = 0x0200;

}  // namespace

// --- streams ---

std::string_view TDocStream::Bytes(int64_t offset, int64_t count) const {
  // An empty request succeeds whatever its offset, so a zero length paired with a meaningless
  // position does not throw.
  if (count < 1) return {};
  // The offset is tested first, so the subtraction cannot go negative. With a size of 100, offset
  // 90 and count 20, only 10 bytes remain and the call throws.
  if (offset < 0 || offset > Size() || count > Size() - offset)
    throw TReaderError("the " + FName + " stream ends before the bytes " + std::to_string(offset) + " to " +
                           std::to_string(offset + count) + " the file points to",
                       offset);
  // The view points into FData and copies nothing, so it must not outlive this stream or a change
  // to its data.
  return std::string_view(FData).substr(size_t(offset), size_t(count));
}

uint16_t TDocStream::Word(int64_t offset) const {
  const std::string_view b = Bytes(offset, 2);
  return CfbWord(reinterpret_cast<const uint8_t*>(b.data()));
}

uint32_t TDocStream::DWord(int64_t offset) const {
  const std::string_view b = Bytes(offset, 4);
  return CfbDWord(reinterpret_cast<const uint8_t*>(b.data()));
}

// UndefValue marks a property as not set, which keeps it distinct from a real zero.
void TDocParRecord::Reset() {
  Values.fill(UndefValue);
  HasTableDefinition = false;
  EdgeCount = 0;
  Edges.fill(0);
  for (TDocCell& cell : Cells) {
    cell = TDocCell();
    // The padding is filled after the cell is replaced, because the assignment would overwrite it.
    cell.Padding.fill(UndefValue);
  }
  TableBorders.fill(TBorderRecord());
  DefaultPadding.fill(UndefValue);
  PreferredWidth = 0;
  FrameLeft = UndefValue;
  FrameWidth = UndefValue;
}

void TDocRunRecord::Reset() { Values.fill(UndefValue); }

void TDocSectionRecord::Reset() {
  Values.fill(UndefValue);
  Columns.fill({UndefValue, UndefValue});
}

// --- the reader ---

TWordReader::TWordReader(TLoadContext& context, std::string wordDocument)
    : FContext(context), FDoc(context.Doc), FWord("WordDocument", std::move(wordDocument)) {}

TWordReader::~TWordReader() = default;

// Needs FWord97 to be set already. A field that is negative for this format, or that runs past
// FibSize or the end of the stream, reads as 0, so a short header gives empty values instead of an
// error.
uint32_t TWordReader::FibDWord(int32_t word97, int32_t word6) const {
  const int32_t at = FWord97 ? word97 : word6;
  if (at < 0 || at + 4 > FibSize || at + 4 > FWord.Size()) return 0;
  return FWord.DWord(at);
}

std::pair<uint32_t, uint32_t> TWordReader::FibPair(int32_t word97, int32_t word6) const {
  // The sign is tested before 4 is added. An offset of -1 would otherwise become 3 for the second
  // half and read unrelated header bytes.
  if ((FWord97 ? word97 : word6) < 0) return {0, 0};
  return {FibDWord(word97, word6), FibDWord(word97 + 4, word6 + 4)};
}

std::string_view TWordReader::TableBlock(int32_t word97, int32_t word6) const {
  const auto [fc, lcb] = FibPair(word97, word6);
  // A zero length means the block is absent, and FTable is not touched in that case.
  if (lcb == 0) return {};
  return FTable->Bytes(fc, lcb);
}

// --- the entry point ---

bool ReadDoc(TLoadContext& context) {
  const std::string name = LoadedDocumentName(context);
  // Declared outside the try block so that the memory file outlives the storage that reads from
  // it.
  std::unique_ptr<TMemoryFile> memory;
  IFile* file = context.Options.Source == DocSource::File ? context.File.get() : nullptr;
  // Supplied data also serves when the source is a file but no file object is present.
  if (!file && context.Options.Data && context.Options.DataSize > 0) {
    memory = std::make_unique<TMemoryFile>(context.Options.Data, context.Options.DataSize);
    file = memory.get();
  }
  try {
    if (!file) throw TReaderError("there is nothing to read", 0);
    TCompoundFileReader storage(*file);
    if (!storage.Open()) throw TReaderError("it is not a compound file", 0);
    std::optional<std::string> word = storage.ReadStream(u"WordDocument");
    if (!word) throw TReaderError("it holds no WordDocument stream", 0);
    TWordReader reader(context, std::move(*word));
    const TDocStream& stream = reader.FWord;
    // This covers the fixed reads at 0, 0x06 and 0x0A below. Later header fields go through
    // FibDWord, which checks its own bounds.
    if (stream.Size() < 0x40) throw TReaderError("its file information block is cut short", 0);
    const uint16_t ident = stream.Word(0);
    if (ident != Word97Ident && ident != Word6Ident) throw TReaderError("it is not a Word 6 to 2003 document", 0);
    reader.FWord97 = ident == Word97Ident;
    const uint16_t flags = stream.Word(0x0A);
    if (flags & EncryptedFlag) {
      if (IMessageBoxes* boxes = MessageBoxes())
        boxes->ShowMessageBox(Say("Document \"%s\" cannot be opened because Tessarin does not support MS Word "
                                  "encrypted documents.",
                                  {name}),
                              MessageKind::Information, MessageButtons::Ok);
      // Encryption is reported as a plain false, not as an exception, so it bypasses the handler
      // at the end.
      return false;
    }
    reader.FComplex = (flags & ComplexFlag) != 0;
    reader.FLanguage = NormalizeLanguageId(stream.Word(0x06));
    if (reader.FWord97) {
      const char16_t* tableName = (flags & TableStreamFlag) ? u"1Table" : u"0Table";
      std::optional<std::string> table = storage.ReadStream(tableName);
      if (!table)
        throw TReaderError(std::string("its table stream ") + ((flags & TableStreamFlag) ? "1Table" : "0Table") + " is missing", 0);
      reader.FTableStream = TDocStream((flags & TableStreamFlag) ? "1Table" : "0Table", std::move(*table));
      // FTable points at a member of the same reader, so the reader must stay where it is while
      // the pointer is in use.
      reader.FTable = &reader.FTableStream;
    }
    const bool propertiesOnly = reader.FDoc.HasState(LoadState::PropertiesOnly);
    // A look at the properties reads the document-wide blocks and the summary, never the text.
    const auto readSummary = [&] {
      if (!reader.FWord97) return;
      // The summary information only adds to the document; damage in it costs nothing else.
      try {
        if (std::optional<std::string> summary = storage.ReadStream(u"\x05SummaryInformation"))
          reader.ReadSummaryInformation(*summary);
      } catch (const TReaderError&) {
      }
    };
    if (propertiesOnly) {
      reader.ReadDop();
      reader.ReadAssociations();
      readSummary();
      return true;
    }
    if (reader.FWord97) {
      // Only pictures and huge paragraph lists live in the data stream; without it they are lost.
      try {
        if (std::optional<std::string> data = storage.ReadStream(u"Data")) {
          reader.FData = TDocStream("Data", std::move(*data));
          // Set only once the stream has been read and stored, so a failed read leaves no claim
          // that data exists.
          reader.FHasData = true;
        }
      } catch (const TReaderError&) {
        reader.FHasData = false;
      }
    }
    // The destructor closes open fields on every exit from here on, exceptions included, and runs
    // before the reader is destroyed. It swallows errors because one escaping during unwinding
    // would end the program.
    struct TCloseFields {
      TLoadContext& Context;
      ~TCloseFields() {
        try {
          CloseOpenFields(Context);
        } catch (...) {
        }
      }
    } closeFields{context};
    reader.ReadDop();
    reader.ReadFonts();
    if (reader.FWord97) reader.ReadListTables();
    reader.ReadStyleSheet();
    reader.LoadBinTable(0xFA, 0xB8, reader.FRunBins);
    reader.LoadBinTable(0x102, 0xC0, reader.FParBins);
    // The progress follows the text positions: main text, notes and headers.
    context.SetProgressMaximum(int64_t(reader.FibDWord(0x4C, 0x34)) + reader.FibDWord(0x50, 0x38) +
                               reader.FibDWord(0x54, 0x3C) + reader.FibDWord(0x60, 0x48));
    reader.ReadText();
    PlacePictureBullets(reader.FDoc, reader.FPictureBullets);
    reader.ReadAssociations();
    readSummary();
    ReportReadInPart(name, reader.FDamage);
    return true;
  } catch (...) {
    // Nothing is returned after this call, so it must always leave by throwing.
    RethrowAsOpenError(name);
  }
}

// Must run before a load can reach ReadDoc through the reader registered for TDocFormat::Doc.
void RegisterDocReader() {
  SetDocReader(TDocFormat::Doc, [](TLoadContext& context) { return ReadDoc(context); });
}

}  // namespace tessarin
