// ParTextWatch.h — who is told that a paragraph's text may have changed, for what is kept about
// paragraphs outside them (the word index of completion). The model tells it wherever an edit
// changes a paragraph's text in place and whenever a paragraph is taken from the pool, so that a
// paragraph the watcher was not told of holds the text it last read. It may be told from any
// thread that builds paragraphs.
#pragma once

namespace tessarin {

class TPar;

class IParTextWatcher {
public:
  virtual ~IParTextWatcher() = default;
  virtual void ParTextChanged(const TPar& par) = 0;
};

namespace ParTextWatchDetail {
inline IParTextWatcher* Watcher = nullptr;
}  // namespace ParTextWatchDetail

// Borrowed; nullptr: nobody is told.
inline void SetParTextWatcher(IParTextWatcher* watcher) { ParTextWatchDetail::Watcher = watcher; }
inline IParTextWatcher* ParTextWatcher() { return ParTextWatchDetail::Watcher; }
inline void NoteParTextChanged(const TPar& par) {
  if (IParTextWatcher* watcher = ParTextWatchDetail::Watcher) watcher->ParTextChanged(par);
}

}  // namespace tessarin
