// IDocLoadHost.h — what the load routine asks of the document dispatcher and the main window:
// the dispatcher's flags, the templates of new documents and the status-bar progress. The
// dispatcher implements it; tests install a fake.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace tessarin {

class TDoc;

// A template document: one of the dispatcher's open documents (Owned empty) or one loaded for
// the caller, who frees it.
struct TTemplateDoc {
  TDoc* Doc = nullptr;
  std::unique_ptr<TDoc> Owned;
};

class IDocLoadHost {
public:
  virtual ~IDocLoadHost() = default;

  // The program shows no progress and status messages (batch work, shutdown).
  virtual bool RunsSilently() = 0;
  // The dispatcher's flags.
  virtual bool OpenReadOnlyRequested() = 0;  // the open dialog's read-only choice
  virtual bool InsertingFile() = 0;
  virtual bool Pasting() = 0;
  virtual bool PastingFragment() = 0;
  virtual bool LoadingTemplate() = 0;
  virtual bool StatusBarBusy() = 0;
  virtual bool IsInTemplatesFolder(const std::filesystem::path& file) = 0;
  // The template of new documents of the format; Doc nullptr when there is none.
  virtual TTemplateDoc GetFormatTemplateDoc(int32_t format) = 0;
  // A template by its file name, relative to the templates folder; Doc nullptr when it does not
  // load.
  virtual TTemplateDoc GetTemplateDoc(const std::string& name) = 0;
  // The same, but a name that is neither a file nor built in gives Doc nullptr quietly, where
  // GetTemplateDoc says so and stands the Normal template in for it.
  virtual TTemplateDoc OpenTemplateDoc(const std::string& name) = 0;

  // The main window's status bar.
  virtual std::u16string ShortenFileName(const std::filesystem::path& file) = 0;
  virtual void BeginProgress(int64_t maximum, const std::u16string& text) = 0;
  virtual void SetProgress(int64_t position) = 0;
  virtual void EndProgress(bool completed) = 0;
  virtual void ClearStatusMessage() = 0;
  // Around every load: a load started while another progress is shown (a template for a
  // plain-text file, a file pasted by a long command) gives that progress back when it ends.
  // Each save is followed by exactly one restore.
  virtual void SaveProgressState() = 0;
  virtual void RestoreProgressState() = 0;
};

}  // namespace tessarin
