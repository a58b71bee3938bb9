// CommandTextTable.h — the command layer's text tables (command names, extended hints, the help
// index), shipped as plain text so that a person can read and edit them.
//
// One entry a line: the decimal number, a tab, the text (code page 1252, to the end of the line).
// Numbers rise strictly from line to line. Blank lines and lines that begin with "#" are comments.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin {

class TCommandTextTable {
public:
  struct TEntry {
    uint32_t Id = 0;
    std::string Text;
    friend bool operator==(const TEntry&, const TEntry&) = default;
  };

  TCommandTextTable() = default;
  // Throws TReaderError naming the table and the line for a malformed line or a number that
  // does not rise.
  static TCommandTextTable Parse(std::string_view text, std::string_view tableName);

  // Empty when the table has no entry of the number.
  std::string_view Find(uint32_t id) const;
  bool Contains(uint32_t id) const;
  size_t Count() const { return FEntries.size(); }
  bool Empty() const { return FEntries.empty(); }
  const std::vector<TEntry>& Entries() const { return FEntries; }

private:
  std::vector<TEntry> FEntries;
};

// The resource type under which the tables are shipped (the folder "commands").
constexpr std::string_view CommandTableType = "commands";
constexpr std::string_view CommandNamesTable = "CommandHints";
constexpr std::string_view CommandExtHintsTable = "CommandExtHints";
constexpr std::string_view HelpIndexTable = "HelpIndex";

// Reads a shipped table; throws TResourceNotFound when it is missing and TReaderError when it is
// damaged.
TCommandTextTable LoadCommandTextTable(std::string_view name);

// An extended hint may end in "#" and the decimal number of its help topic. Removes that suffix
// from the text and answers the number; 0, with the text unchanged, when there is none.
int32_t StripHelpContext(std::string& text);

}  // namespace tessarin
