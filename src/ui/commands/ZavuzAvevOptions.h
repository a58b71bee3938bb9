// ZavuzAvevOptions.h — the options that the "Zavuz Avev" command adds to its word-list editor:
// whether completion is on, whether the spellchecker of the selection's language collects words
// (and skips password-protected documents), and how much longer than the typed word a
// suggestion must be. The controls only feed this class their clicks and show what it answers;
// every change is stored at once, and Restore takes them all back when the editor is cancelled.
#pragma once
#include <cstdint>
#include <string>

namespace tessarin {

// What the options reach outside the options record.
class IZavuzAvevHost {
public:
  virtual ~IZavuzAvevHost() = default;
  // The collect-words flag of the spellchecker whose options are edited.
  virtual bool CollectWords() = 0;
  virtual void SetCollectWords(bool collect) = 0;
  // After spelling as you type was switched on: drops the spellcheck results, lays every document
  // window out again and asks for a refresh of the interface.
  virtual void SpellcheckAsYouTypeSwitchedOn() = 0;
};

namespace EditFlag {
enum : uint32_t { ZavuzAvev = 0x1000, ZavuzAvevSkipEncrypted = 0x4000 };
}  // namespace EditFlag
namespace SpellcheckFlag2 {
enum : uint32_t { AsYouType = 0x80 };
}  // namespace SpellcheckFlag2

constexpr int32_t ZavuzAvevSpellcheckMessage = 39;
constexpr int32_t MinSuggAddedLength = 1;
constexpr int32_t MaxSuggAddedLength = 20;
constexpr int32_t ZavuzAvevMaxWordLength = 63;

class TZavuzAvevOptions {
public:
  // Reads the current values; the options record must exist.
  explicit TZavuzAvevOptions(IZavuzAvevHost& host);
  TZavuzAvevOptions(const TZavuzAvevOptions&) = delete;
  TZavuzAvevOptions& operator=(const TZavuzAvevOptions&) = delete;

  bool Enabled() const { return FEnabled; }
  bool Collect() const { return FCollect; }
  bool ExcludeEncrypted() const { return FExcludeEncrypted; }
  int32_t SuggAddedLength() const { return FLength; }

  // Enabling of the controls.
  bool CollectEnabled() const { return FEnabled; }
  bool LengthEnabled() const { return FEnabled; }
  bool ExcludeEnabled() const { return FEnabled && FCollect; }

  // Checking "Enable" while spelling as you type is off asks to switch it on (optional message);
  // without it the box stays unchecked. Answers the state the box must show.
  bool ClickEnable(bool checked);
  void ClickCollect(bool checked);
  void ClickExclude(bool checked);
  // A value out of range is shown but not stored; OK is refused while it stands.
  void LengthChanged(int32_t value, bool valid);
  // The editor focuses the number edit, which shows its own range message, while this is false.
  bool CanAccept() const { return FLengthValid; }

  // Takes back what the clicks changed (the editor was cancelled). Spelling as you type, once the
  // user agreed to switch it on, stays on: that answer was a decision of its own.
  void Restore();

private:
  IZavuzAvevHost& FHost;
  bool FEnabled;
  bool FCollect;
  bool FExcludeEncrypted;
  int32_t FLength;
  bool FLengthValid = true;
  // The values before the editor opened.
  uint32_t FSavedEditFlags;
  bool FSavedCollect;
  int32_t FSavedLength;
};

}  // namespace tessarin
