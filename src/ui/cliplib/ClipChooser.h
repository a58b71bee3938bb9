// ClipChooser.h — the in-text clip chooser: typing a star marker and the start of a clip's name
// ("*gre", "**let" for folders, "***" for the clips of the current folder) opens a small list of
// the matching clips under the caret. Enter puts the highlighted clip in place of the marker and
// name (or opens a highlighted folder), Esc removes what was typed, and the Preview button shows
// the clip. One chooser serves whichever document is typed into.
#pragma once
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "document/model/DocPos.h"
#include "tools/cliplib/ClipLibrary.h"

class QLabel;
class QListWidget;
class QToolButton;

namespace tessarin {

class TDoc;
class TDocForm;

// The marker at the end of the text before the caret: Mode 1..3 for one to three stars
// (0: none; four stars or more never count), the name typed after them, and where the marker
// starts in the paragraph.
struct TClipMarker {
  int32_t Mode = 0;
  std::u16string Name;
  int32_t Start = -1;
};
// before: the paragraph's text up to the caret (at most 260 characters), which ends at caretOffset.
TClipMarker FindClipMarker(std::u16string_view before, int32_t caretOffset);
// Whether the marker asks for a list: a name of three characters or more, or three stars.
bool MarkerLooksUp(const TClipMarker& marker);

// "&Replace clip names As-You-Type" of the clip library options.
constexpr uint8_t ReplaceClipNamesOption = 0x4;

class TClipChooser final : public QWidget {
  Q_OBJECT
public:
  explicit TClipChooser(QWidget* owner);
  ~TClipChooser() override;

  // After a typed character: looks at the text before the caret of the form's document and
  // shows the matching clips, or hides. False when nothing is shown.
  bool LookAtTyping(TDocForm& form);
  // The same for a document without a window (the list is then not placed at a caret).
  bool LookAtText(TDoc& doc);
  // Lists the entries of a folder (Enter on a folder entry); an empty folder hides the chooser
  // and says so.
  void ShowFolder(TClipLibFolder& folder);
  // Enter: opens the highlighted folder, or puts the highlighted clip in place of the typed
  // marker and name as one undo step.
  void Accept();
  // Esc: removes the typed marker and name.
  void Cancel();
  void HideChooser();
  bool Shown() const;

  QListWidget* List() const { return FList; }
  QLabel* Label() const { return FLabel; }
  QToolButton* PreviewButton() const { return FPreviewButton; }
  bool PreviewMode() const { return FPreviewMode; }
  // The entries as listed: clip paths, folder entries starting with "\".
  std::vector<std::string> Entries() const;
  const TDocRange& TypedRange() const { return FTypedRange; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  struct TEntry {
    std::filesystem::path Path;
    TClipLibFolder* Folder = nullptr;
    bool IsFolder = false;
  };
  void ShowEntries(std::vector<TEntry> entries, bool remember);
  void Place();
  void PreviewClick();
  TDoc* Doc() const;

  QLabel* FLabel = nullptr;
  QListWidget* FList = nullptr;
  QToolButton* FPreviewButton = nullptr;
  bool FPreviewMode = false;
  bool FPreviewOpen = false;
  bool FFiltering = false;
  std::vector<TEntry> FEntries;
  QPointer<TDocForm> FForm;
  TDoc* FDoc = nullptr;  // a document without a window
  TDocRange FTypedRange{};
  bool FHasTypedRange = false;
};

// The program's one chooser, made on first use with the main window as its owner; nullptr
// before.
TClipChooser* ClipChooser();
TClipChooser& RequireClipChooser(QWidget* owner);
void FreeClipChooser();
// The typing watch of the document windows: looks at each typed character while the option is on;
// true when the chooser is shown afterwards.
bool WatchTypingForClipNames(TDocForm& form);

}  // namespace tessarin
