/*
 * Turns one character into a clip. ExportSymbol fills a throwaway document, either by running a
 * special character's command on it or by the insert-symbol operation, then copies it to the
 * clipboard or writes it as RTF. The name helpers build the clip's path: SafeFileNamePart cleans a
 * font or row name, and SymbolClipFile refuses what would not land in the folder. After writing a
 * file, the current clip, the library and its panel are brought in line with it.
 */
#include "ui/dialogs/insert/SymbolExport.h"

#include <QListWidget>
#include <QString>

#include <cstdio>
#include <memory>
#include <system_error>

#include "document/io/SaveCommands.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "foundation/TOptions.h"
#include "platform/IClipboard.h"
#include "tools/cliplib/ClipLibrary.h"
#include "ui/cliplib/ClipLibPanel.h"
#include "ui/commands/TCommandManager.h"
#include "ui/filecommands/ClipboardCopy.h"

namespace tessarin {

namespace fs = std::filesystem;

namespace {

constexpr int32_t NoTableSelection = 255;
constexpr uint8_t InsertedSymbolKind = 2;

// Makes the document the one the commands act on for its lifetime.
class TCommandDocScope {
public:
  // Push and pop are tied to the object's lifetime, so the target is taken off again even when the
  // command throws.
  explicit TCommandDocScope(TDoc& doc) { CommandManager().PushCommandDoc(&doc); }
  TCommandDocScope(const TCommandDocScope&) = delete;
  TCommandDocScope& operator=(const TCommandDocScope&) = delete;
  ~TCommandDocScope() { CommandManager().PopCommandDoc(); }
};

}  // namespace

std::string SpecialCharacterClipName(const std::string& rowName) { return SafeFileNamePart(rowName) + ".rtf"; }

std::string SymbolClipName(const std::string& fontName, int32_t code) {
  char digits[16];
  // Pads to five digits but cuts nothing; 16 bytes hold the longest int32_t with its sign.
  std::snprintf(digits, sizeof digits, "%05d", code);
  return SafeFileNamePart(fontName) + " (#" + digits + ").rtf";
}

std::string SafeFileNamePart(const std::string& name) {
  std::string safe;
  for (const char c : name) {
    // Where char is signed, bytes from 128 up would be negative and count as control characters;
    // unsigned, the letters of a UTF-8 name pass.
    const auto byte = static_cast<unsigned char>(c);
    const bool bad = byte < 32 || byte == 127 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
                     c == '<' || c == '>' || c == '|';
    if (bad) safe.push_back('_');
    else safe.push_back(c);
  }
  // A leading dot would hide the clip, and dots alone name folders.
  for (char& c : safe) {
    // Stops at the first other character: "..a.b" becomes "__a.b".
    if (c != '.') break;
    c = '_';
  }
  return safe;
}

fs::path SymbolClipFile(const fs::path& library, const std::string& clipName) {
  if (library.empty() || clipName.empty()) return {};
  const fs::path folder = (library / std::string(SymbolsFolderName)).lexically_normal();
  const fs::path file = (folder / clipName).lexically_normal();
  // Both tests are needed: "a/b.rtf" has another parent, while "a/../b.rtf" normalises into the
  // folder but no longer equals the name asked for.
  if (file.parent_path() != folder || file.filename().string() != clipName) return {};
  return file;
}

bool ExportSymbol(const TSymbolExport& what, IClipboard* clipboard) {
  if (what.ToClipboard && !clipboard) return false;
  auto doc = std::make_unique<TDoc>(true);
  doc->CompleteSetup();
  doc->SetFormat(TDocFormat::Rtf);
  if (what.Command != 0) {
    if (!CommandManagerExists()) return false;
    TCommandDocScope target(*doc);
    CommandManager().Execute(what.Command);
  } else {
    const char32_t c = char32_t(what.Code);
    std::u16string symbol = QString::fromUcs4(&c, 1).toStdU16String();
    std::string font = what.Font;
    uint8_t kind = InsertedSymbolKind;
    // The operation takes its arguments by address, so the three locals must live until it
    // returns.
    doc->PerformOperation(otInsertSymbol, {&symbol, &font, &kind});
  }
  if (what.ToClipboard) {
    SetSelection(*doc, 0, 0, 0, 1, 0);
    CopySelectionToClipboard(*doc, *clipboard, NoTableSelection);
    return true;
  }
  std::error_code error;
  fs::create_directories(what.File.parent_path(), error);
  WriteDocToFile(*doc, what.File);
  if (!fs::exists(what.File, error)) return false;
  SetCurrentClipPath(what.File);
  if (OptionsExist()) Options().ClipLib.RecentClip = what.File;
  ClipLibrary().Rescan();
  if (TClipLibPanel* panel = ClipLibPanel()) {
    panel->RefreshFromLibrary();
    if (panel->isVisible()) panel->List()->setFocus();
  }
  return true;
}

}  // namespace tessarin
