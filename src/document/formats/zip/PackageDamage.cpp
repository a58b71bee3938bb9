#include "document/formats/zip/PackageDamage.h"

#include <algorithm>

#include "document/formats/xml/TXML.h"
#include "document/formats/zip/TStreamedMember.h"
#include "document/formats/zip/TUnpackedZip.h"
#include "document/io/IMessageBoxes.h"
#include "document/io/TDocLoader.h"
#include "foundation/Errors.h"
#include "foundation/Utf8.h"

namespace tessarin {

namespace {

// Positions in the file mean nothing to the reader of the box.
std::string WithoutPosition(std::string what) {
  const size_t suffix = what.rfind(" (at byte ");
  if (suffix != std::string::npos) what.erase(suffix);
  return what;
}

std::string StopMessage(const std::string& documentName, std::exception_ptr stoppedBy) {
  try {
    try {
      std::rethrow_exception(stoppedBy);
    } catch (...) {
      RethrowAsOpenError(documentName);
    }
  } catch (const TReaderError& error) {
    return WithoutPosition(error.what());
  } catch (const TFileError& error) {
    return WithoutPosition(error.what());
  }
  return "Error opening document \"" + documentName + "\".";
}

}  // namespace

std::optional<std::string> ExtractOrNoteDamage(const TUnpackedZip& zip, const TPackedFile& entry, int64_t maxSize,
                                               std::vector<std::string>& damage) {
  try {
    return zip.Extract(entry, maxSize);
  } catch (const TZipError& error) {
    damage.push_back(WithoutPosition(error.what()));
    return std::nullopt;
  }
}

std::unique_ptr<TXmlStreamedParse> StreamedParseOrNoteDamage(const TUnpackedZip& zip, const TPackedFile& entry,
                                                             int64_t maxSize, const TXmlReadOptions& options,
                                                             std::string_view element, std::vector<std::string>& damage,
                                                             int64_t position, TStreamedMember*& unpacking) {
  unpacking = nullptr;
  const bool beside = TStreamedMember::WorthStreaming(entry);
  std::unique_ptr<TStreamedMember> member;
  try {
    member = std::make_unique<TStreamedMember>(zip, entry, maxSize,
                                               beside ? TStreamedMember::TWhere::Beside : TStreamedMember::TWhere::Here);
    // Unpacked whole: damage leaves the member out, as Extract's does.
    if (!beside) member->Finish();
  } catch (const TZipError& error) {
    damage.push_back(WithoutPosition(error.what()));
    return nullptr;
  }
  if (beside) unpacking = member.get();
  auto parse = std::make_unique<TXmlStreamedParse>(std::move(member), options, element);
  if (beside && !parse->Waiting()) FinishStreamedOrStop(*unpacking, damage, position);
  return parse;
}

void FinishStreamedOrStop(TStreamedMember& member, std::vector<std::string>& damage, int64_t position) {
  try {
    member.Finish();
  } catch (const TZipError& error) {
    damage.push_back(WithoutPosition(error.what()));
    throw TZipError(damage.back(), position);
  }
}

std::optional<std::string> ExtractPicture(const TUnpackedZip& zip, const TPackedFile& entry, int64_t maxSize,
                                          int64_t& pictureBytes, int64_t maxPictureBytes, std::vector<std::string>& damage) {
  pictureBytes += entry.UncompressedSize;
  if (pictureBytes > maxPictureBytes) throw TReaderError("The document's pictures are larger than can be read", entry.DataOffset);
  return ExtractOrNoteDamage(zip, entry, maxSize, damage);
}

void ReportReadInPart(const std::string& documentName, const std::vector<std::string>& damage, std::exception_ptr stoppedBy) {
  if (damage.empty() && !stoppedBy) return;
  std::string text = stoppedBy ? StopMessage(documentName, stoppedBy)
                               : "Document \"" + documentName + "\" was opened without its damaged parts.";
  std::vector<std::string> said;
  for (const std::string& message : damage) {
    const std::string what = WithoutPosition(message);
    if (std::find(said.begin(), said.end(), what) != said.end()) continue;
    said.push_back(what);
    text += "\n" + what + ".";
  }
  if (IMessageBoxes* boxes = MessageBoxes()) boxes->ShowMessageBox(Utf8ToWide(text), MessageKind::Error, MessageButtons::Ok);
}

void ReportSkippedContent(const std::string& documentName, const TSkippedContent& skipped) {
  if (skipped.Empty()) return;
  const auto count = [](int32_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  std::string text = "Document \"" + documentName + "\" holds content that Tessarin does not show:";
  if (skipped.Charts > 0) text += "\n" + count(skipped.Charts, "chart", "charts") + ".";
  if (skipped.Shapes > 0) text += "\n" + count(skipped.Shapes, "drawing shape", "drawing shapes") + ".";
  if (skipped.Objects > 0) text += "\n" + count(skipped.Objects, "embedded object", "embedded objects") + ".";
  if (skipped.Tables > 0)
    text += "\n" + count(skipped.Tables, "table", "tables") + " (" + (skipped.Tables == 1 ? "its" : "their") +
            " cells show as paragraphs).";
  text += "\nSaving over this file would lose what is not shown. Save under another name to keep the original.";
  if (IMessageBoxes* boxes = MessageBoxes()) boxes->ShowMessageBox(Utf8ToWide(text), MessageKind::Warning, MessageButtons::Ok);
}

}  // namespace tessarin
