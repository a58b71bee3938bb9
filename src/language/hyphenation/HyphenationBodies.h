// HyphenationBodies.h — the edit action that exchanges a document's hyphenation settings.
#pragma once

namespace tessarin {

// Installs the body of the hyphenation-settings action with the edit-action dispatcher.
void RegisterHyphenationBodies();

}  // namespace tessarin
