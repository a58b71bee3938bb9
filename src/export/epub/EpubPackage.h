// EpubPackage.h — an EPUB 2 eBook of a document: the package document, the navigation file, the
// style sheet, the page files and their pictures in one ZIP container, written to a temporary
// file beside the target that replaces it only when the whole book was written.
#pragma once
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "export/epub/EbookFonts.h"

namespace tessarin {

class IFontSystem;
class TDoc;

// The book's metadata, in the order the dialog and the document keep them.
struct TSaveDocAsEbook_Options {
  std::u16string Title, Author, Subject, Description, Publisher, Identifier, Coverage, Rights, Price, Date;
};

struct TEbookSettings {
  bool SizeLimit = true;  // no page file above 250,000 bytes
  bool ForceManualLists = false;
  // The page margins the style sheet gives the reader, when SaveMargins is set: texts with "."
  // as the decimal separator, in the unit of EbookMarginUnits[MarginUnit].
  bool ContinuousNoteNumbers = true;
  bool EncloseNoteRefs = true;  // "{1}" for the reference to note 1
  bool SaveMargins = false;
  int32_t MarginUnit = 2;
  std::string MarginLeft = "0.5", MarginRight = "0.5", MarginTop = "0.5", MarginBottom = "0.5";
  // Fonts: named in the style sheet, and with Embed their files carried in the book, except
  // the faces named in EmbedExceptions. Fonts is where the files are found (null: the system's).
  TEbookFontMode FontMode = TEbookFontMode::SaveOnly;
  std::vector<std::string> EmbedExceptions;
  IFontSystem* Fonts = nullptr;
  // A fixed identifier and no clock for tests; empty: a new one per book.
  std::string FixedUuid;
};

class TEbookError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct TEbookResult {
  int32_t PageCount = 0;
  size_t LargestPage = 0;
  std::vector<std::string> Problems;  // what was left out of the book
};

// The whole container as bytes; "mimetype" is its first member, stored. Throws TEbookError.
std::string BuildEpub(TDoc& doc, const TSaveDocAsEbook_Options& options, const TEbookSettings& settings,
                      TEbookResult* result = nullptr);
// Writes the book to the file; an existing file is replaced only when the book is complete.
// Throws TEbookError with the reason, leaving the target as it was.
TEbookResult SaveEpub(TDoc& doc, const std::filesystem::path& target, const TSaveDocAsEbook_Options& options,
                      const TEbookSettings& settings);

// The margin units in the order the settings number them.
inline constexpr const char* EbookMarginUnits[6] = {"%", "in", "cm", "em", "pt", "px"};
// The style sheet's "@page" rule for the settings' margins; empty when margins are not saved or
// a stored margin is not a number of at least 0 (a damaged setting never reaches the CSS).
std::string EbookPageRule(const TEbookSettings& settings);

// The sort form of an author's name: "Mary Ann Smith" gives "Smith, Mary Ann".
std::u16string AuthorFileAs(const std::u16string& author);
// The two-letter code of a Windows language identifier, "en" when there is none.
std::string EbookLanguageCode(int32_t language);

}  // namespace tessarin
