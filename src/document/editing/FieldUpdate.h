// FieldUpdate.h — recomputing the results of fields (page numbers, references, document
// properties, dates, counts) and writing the texts that changed into the document, in the
// open operation so that one undo step takes them back. Header and footer fields are brought up
// to date for each page that shows them while layout runs.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "document/editing/Fields.h"
#include "document/editing/TFieldIndex.h"
#include "document/layout/HeaderFooterFields.h"
#include "document/model/DocPos.h"

namespace tessarin {

class IDateLocale;
class TCompoundFragment;

// States the update reads and pushes.
namespace FieldUpdateState {
enum : uint8_t {
  StoredCounts = 26,   // page, word and section counts come from the last automatic update
  LayoutContext = 93,  // a header or footer is updated for the page being laid out
  UserAsAuthor = 96,   // AUTHOR and LASTSAVEDBY show the program's user
};
}  // namespace FieldUpdateState

// Every type the update knows; the set updating all fields uses.
TFieldTypeSet DefaultUpdateTypes();
// Types whose results depend on where the layout put things.
TFieldTypeSet LayoutDependentTypes();
// NUMWORDS and NUMCHARS.
TFieldTypeSet StatisticsTypes();

// What results take from outside the document. Tests set a fixed clock.
struct TFieldUpdateEnvironment {
  std::function<std::chrono::system_clock::time_point()> Now;  // default: the system clock
  const IDateLocale* Locale = nullptr;  // without one, date and time fields are left as they are
  std::u16string UserName;
};
TFieldUpdateEnvironment& FieldUpdateEnvironment();

// Results longer than this are cut.
constexpr size_t MaxFieldResultLength = 256;
extern const char16_t* const NoResultText;

// The new result of one field, as the update would write it (cut and "(None)" when empty).
// headerFooter: computed for a header or footer, which uses the stored counts.
std::u16string ComputeFieldResult(TDoc& doc, TField& field, bool headerFooter);

// The page index the position was laid out on; -1 when it is not laid out.
int32_t PageIndexOfPosition(TDoc& doc, const TDocPos& pos);
// The number a page index shows in its section's numbering and number format.
std::u16string PageNumberText(TDoc& doc, int32_t pageIndex);

// Updates the class-0 fields of the types that overlap the range (or the fragment's ranges),
// as more changes of the open operation.
void UpdateFields(TDoc& doc, const TCompoundFragment* fragment, const TDocRange* range, const TFieldTypeSet& types);
// Nothing without fields; otherwise the default set over the fragment or the range, with the
// document paginated before and after.
void UpdateAllFields(TDoc& doc, const TCompoundFragment* fragment, const TDocRange* range);
// UpdateAllFields over the whole main story.
void UpdateMainStoryFields(TDoc& doc);

// The counts that header and footer fields show between automatic updates.
struct TStoredFieldCounts {
  int32_t Pages = 0;
  int32_t Words = 0;
  int32_t Chars = 0;
};
TStoredFieldCounts StoredFieldCounts(const TDoc& doc);

// Whether the user has pressed no key, moved no mouse and run no command for that long; the
// program answers from its activity stamp, tests from a fake clock. Without one a long document
// is never updated automatically.
class IUserActivity {
public:
  virtual ~IUserActivity() = default;
  virtual bool IdleFor(int32_t ms) = 0;
};
void SetUserActivity(IUserActivity* activity);
IUserActivity* InstalledUserActivity();
constexpr int32_t LongDocumentPages = 1000;
constexpr int32_t LongDocumentIdleMs = 30000;

// After layout: when a change made header/footer fields that depend on the whole document
// stale, stores the counts and lays the pages out again with them. A long document waits until
// the user has been idle long enough. True when it ran.
bool AutoUpdateFields(TDoc& doc);

// The field update as the edit operations, the paste and the layout ask for it.
class TFieldUpdateService final : public IFieldUpdates, public IHeaderFooterFields {
public:
  void UpdateFields(TDoc& doc, const TDocRange& range, const TFieldTypeSet& types) override;
  void UpdateFieldsForPage(TDoc& doc, TField& area, TDocRange& range) override;
};

// Installs the update-fields body (parameters: TCompoundFragment or nullptr, TDocRange or
// nullptr, TFieldTypeSet).
void RegisterFieldUpdateBody();

}  // namespace tessarin
