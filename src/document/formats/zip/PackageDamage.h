// PackageDamage.h — what a package reader says when it opens a document with less than the
// file holds: members it had to leave out, or an error that stopped the reading part-way.
#pragma once
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin {

class TUnpackedZip;
struct TPackedFile;
class TStreamedMember;
class TXmlStreamedParse;
struct TXmlReadOptions;

// The member's bytes; nothing when it cannot be unpacked, the reason (without its position in
// the file) added to the damage, so that the rest of the package is read without it.
std::optional<std::string> ExtractOrNoteDamage(const TUnpackedZip& zip, const TPackedFile& entry, int64_t maxSize,
                                               std::vector<std::string>& damage);

// The streamed parse of a package's main member (see TXmlStreamedParse). A large member is
// unpacked while it is parsed, where TStreamedMember finds that worth it, and `unpacking` is then
// its unpacking, owned by the parse; any other is unpacked whole first. Nothing, the reason added
// to the damage, when the member cannot be unpacked. Damage that cut the head of the member short
// stops the reading at once, as FinishStreamedOrStop does.
std::unique_ptr<TXmlStreamedParse> StreamedParseOrNoteDamage(const TUnpackedZip& zip, const TPackedFile& entry,
                                                             int64_t maxSize, const TXmlReadOptions& options,
                                                             std::string_view element, std::vector<std::string>& damage,
                                                             int64_t position, TStreamedMember*& unpacking);
// Waits for the end of a member's unpacking. A member that turned out damaged is noted as Extract's
// damage is, and stops the reading: the member was one the document cannot be opened without.
void FinishStreamedOrStop(TStreamedMember& member, std::vector<std::string>& damage, int64_t position);

// A picture member as above, its size counted into the package's picture bytes first: every
// reference counts again, and past the budget the reading stops with an error.
std::optional<std::string> ExtractPicture(const TUnpackedZip& zip, const TPackedFile& entry, int64_t maxSize,
                                          int64_t& pictureBytes, int64_t maxPictureBytes, std::vector<std::string>& damage);

// One error box for all of it, each message once; nothing when nothing was left out. The error
// that stopped the reading is said as the load would say it; a cancelled load is passed on.
void ReportReadInPart(const std::string& documentName, const std::vector<std::string>& damage,
                      std::exception_ptr stoppedBy = nullptr);

// What a reader read past because the program does not show it. Nothing is damaged, but saving
// the document over its file would lose it all the same.
struct TSkippedContent {
  int32_t Charts = 0;
  int32_t Shapes = 0;   // drawing shapes other than pictures and text boxes
  int32_t Objects = 0;  // embedded objects other than charts, with no picture standing in
  int32_t Tables = 0;   // tables whose cells are read as paragraphs
  bool Empty() const { return Charts == 0 && Shapes == 0 && Objects == 0 && Tables == 0; }
};

// One warning that names what was read past, so that the user knows before saving over the
// file; nothing when nothing was.
void ReportSkippedContent(const std::string& documentName, const TSkippedContent& skipped);

}  // namespace tessarin
