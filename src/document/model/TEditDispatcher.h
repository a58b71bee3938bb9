// TEditDispatcher.h — the parameters and bodies of the numbered edit actions that
// TDoc::PerformOperation runs. The editing primitives and services register the body of each
// type they implement; a type without a body raises TNotAvailable.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessarin {

class TDoc;
class TField;

// The parameter slots of an edit action. Each slot points to the value or object the body takes
// (a record, an int32, a byte, a string, a list) as the table of types lists them; a type
// without parameters gets one empty slot. The caller keeps the values alive for the call.
class TOperationParams {
public:
  TOperationParams() : FSlots{nullptr} {}
  // The parameter is not called "slots": Qt defines that word away, which in a user-interface
  // file would leave every call with one empty slot.
  TOperationParams(std::initializer_list<void*> values) : FSlots(values) {
    if (FSlots.empty()) FSlots.push_back(nullptr);
  }

  int32_t LastSlot() const { return int32_t(FSlots.size()) - 1; }
  // nullptr for an empty slot or one beyond the last.
  void* Slot(int32_t index) const {
    return index >= 0 && index < int32_t(FSlots.size()) ? FSlots[size_t(index)] : nullptr;
  }
  template <class T>
  T* Get(int32_t index) const {
    return static_cast<T*>(Slot(index));
  }
  // The slot's value; std::invalid_argument when the slot is empty.
  template <class T>
  T& Ref(int32_t index) const {
    T* value = Get<T>(index);
    if (!value) throw std::invalid_argument("edit action parameter " + std::to_string(index) + " is missing");
    return *value;
  }
  void Append(void* slot) { FSlots.push_back(slot); }

private:
  std::vector<void*> FSlots;
};

// What a body reports back to the dispatcher for the types whose follow-ups and after-effects
// depend on it.
struct TBodyResult {
  bool Done = true;         // type 5: the page count dropped; type 21: the sort moved something
  int32_t Count = 0;        // type 38: the entries of the table of contents
  TField* Field = nullptr;  // type 41: the new field
  int32_t Kind = -1;        // type 10: the kind the body chose; -1 the table's
};

using TOperationBody = std::function<void(TDoc& doc, const TOperationParams& params, TBodyResult& result)>;

// Tells whether what a body needs (a service of a subsystem not built, installed at start-up)
// is there.
using TBodyAvailable = std::function<bool()>;

// Installs the body of a type for the whole program; an empty function removes it. A body that
// needs more than the model gives its availability test: without it the type counts as having
// no body, so the dispatcher refuses it before the document is touched.
void RegisterOperationBody(uint8_t type, TOperationBody body, TBodyAvailable available = nullptr);
bool HasOperationBody(uint8_t type);

// An index entry with the page it stood on, which the index body is given (slot 1 of its
// parameters) and which tells after its run whether the index moved entries.
struct TIndexEntryPage {
  TField* Field = nullptr;
  int32_t Page = 0;
  friend bool operator==(const TIndexEntryPage&, const TIndexEntryPage&) = default;
};

// Building the index repeats while its own insertion moves entries to other pages, at most this
// many runs in all; the last run stands.
constexpr int32_t MaxIndexRounds = 4;

// The texts of the dispatcher's own messages.
extern const char* const ShrinkPageCountFailedText;
extern const char* const NoHeadingsForTocText;
extern const char* const SelectDuplicatesText;
extern const char* const RemoveTocBookmarksText;
constexpr int32_t SelectDuplicatesMessage = 43;
constexpr int32_t RemoveTocBookmarksMessage = 16;

}  // namespace tessarin
