// HyperlinkOpener.h — following a hyperlink target: a web page, a mail address, an open
// document, a document file or any other file.
//
// A target comes from a document, and a document may come from anyone. So only http, https and
// mailto open at once; any other scheme and every local file is confirmed by the user each time
// with the full resolved target shown, and programs, scripts and desktop entries are never
// started from a document at all.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin {

class IUrlLauncher;

// The document dispatcher's part in following links; not built yet, so optional.
class IHyperlinkDocuments {
public:
  virtual ~IHyperlinkDocuments() = default;
  // Brings the document of the file to the front; false when it is not open.
  virtual bool BringToFront(const std::filesystem::path& file) = 0;
  // Opens a file of a document or picture type in the program; false for any other type.
  virtual bool OpenInProgram(const std::filesystem::path& file) = 0;
};

// The questions and reports of following a link.
class IHyperlinkPrompts {
public:
  virtual ~IHyperlinkPrompts() = default;
  // A Yes/No question with No as the default; true only for Yes.
  virtual bool Confirm(const std::u16string& text) = 0;
  virtual void ShowError(const std::u16string& text) = 0;
  virtual void CopyToClipboard(const std::string& text) = 0;
};

enum class THyperlinkAction {
  None,             // an empty target
  OpenUrl,          // http, https, mailto: at once
  ConfirmUrl,       // another scheme: asked each time
  OpenFile,         // a local file: documents first, then asked each time
  RefuseProgram,    // an executable, script or desktop entry: never started
};

struct THyperlinkDecision {
  THyperlinkAction Action = THyperlinkAction::None;
  std::string Url;             // with its scheme, for the URL actions
  std::filesystem::path File;  // absolute, for the file actions
  bool Mail = false;
};

// Relative file targets are resolved against baseFolder (the current folder when empty).
THyperlinkDecision DecideHyperlink(std::string_view target, const std::vector<std::string>& topLevelDomains,
                                   const std::filesystem::path& baseFolder = {});

// Files that run code when "opened": the execute bit, or a type that the desktop runs.
bool IsProgramFile(const std::filesystem::path& file);

class THyperlinkOpener {
public:
  THyperlinkOpener(IUrlLauncher& launcher, IHyperlinkPrompts& prompts, IHyperlinkDocuments* documents)
      : FLauncher(launcher), FPrompts(prompts), FDocuments(documents) {}

  // Uses the options' top-level domains and the setting to open linked documents in the
  // program (the defaults when there are no options).
  void Open(std::string_view target, const std::filesystem::path& baseFolder = {});

private:
  void OpenUrl(const THyperlinkDecision& decision);
  void OpenFile(const std::filesystem::path& file, bool openInProgram);

  IUrlLauncher& FLauncher;
  IHyperlinkPrompts& FPrompts;
  IHyperlinkDocuments* FDocuments;
};

}  // namespace tessarin
