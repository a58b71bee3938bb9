// DocReaders.h — the one place that makes every built reader known to the load routine.
#pragma once

namespace tessarin {

// Registers the reader of each format that has one; formats without a reader stay refused
// with a clear message.
void RegisterDocReaders();

}  // namespace tessarin
