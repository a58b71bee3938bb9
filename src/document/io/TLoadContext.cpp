/*
 * Starts a load at the main story's first paragraph, puts new paragraphs into the document or
 * per-story lists, and finally releases the source.
 */
#include "document/io/TLoadContext.h"

#include "document/model/TDoc.h"
#include "platform/IFileAccess.h"

namespace tessarin {

TLoadContext::TLoadContext(TDoc& doc, TDocOpeningOptions& options)
    : Doc(doc),
      Options(options),
      CurrentPar(&doc.Par(doc.StoryFirstPar(Story::Main))),
      DefaultParFormat(DefParFormat()),
      DefaultCharFormat(DefCharFormat()) {}

TLoadContext::~TLoadContext() { ReleaseFiles(); }

TPar& TLoadContext::StartParagraph() {
  TParPtr par = NewPar(&Doc);
  // Taken before the move below gives par away.
  TPar& added = *par;
  Doc.AppendPar(Story::Main, std::move(par));
  CurrentPar = &added;
  return added;
}

void TLoadContext::AddStoryPar(int32_t story, TParPtr par) {
  if (story < Story::Footnotes || story > Story::HeadersFooters) throw std::out_of_range("not a story of notes or headers");
  par->SetDoc(&Doc);
  // Story 1 goes to StoryPars[0], story 3 to StoryPars[2].
  StoryPars[size_t(story - 1)].push_back(std::move(par));
}

void TLoadContext::SetTablesRead() { Doc.SetState(LoadState::TablesRead, true); }

void TLoadContext::ReleaseFiles() {
  // Closed first: this may be the working copy, and Windows can refuse to delete an open file.
  File.reset();
  if (!WorkingCopy.empty()) {
    IFileAccess& files = DocLoadServices().Files ? *DocLoadServices().Files : SystemFileAccess();
    files.Delete(WorkingCopy);
    // A later call, such as the destructor's, then deletes nothing.
    WorkingCopy.clear();
  }
}

}  // namespace tessarin
