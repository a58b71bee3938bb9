// SoundEventNames.h — the numbers and names of the program's sound events.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tessarin {

namespace SoundEvent {
enum : int32_t {
  Start = 200,
  Exit = 220,
  WarningMsg = 1000,
  ErrorMsg = 1001,
  InformationMsg = 1002,
  ConfirmationMsg = 1003,
  AutoSave = 2065,
  Misspelled = 2180,
  ZavuzAvev = 2190,
  AutoCorrect = 2200,
  Delete = 2300,
  Copy = 2320,
  Paste = 2340,
  DefaultKey = 12000,
  Break = 12400,
  LastKey = 12450,
  Overtype = 12460,
  EndOfLineWarning = 12500,
  MouseClick = 13000,
  MouseDoubleClick = 13100,
};
}  // namespace SoundEvent

// An event's name as sound schemes spell it.
struct TSoundEventName {
  const char* Name;
  int32_t Event;
};

// An event the sound settings list, with the name shown for it.
struct TSoundEventTitle {
  int32_t Event;
  const char16_t* Title;
};

// The event of a scheme name (exact, case-sensitive), or -1.
int32_t FindSoundEvent(std::string_view name);
// The scheme name of an event, or empty when it has none.
std::string SoundEventName(int32_t event);
// Every named event, sorted by name byte for byte.
std::span<const TSoundEventName> SoundEventNames();
// The events the sound settings show, in the order of their numbers.
std::span<const TSoundEventTitle> SoundEventTitles();

}  // namespace tessarin
