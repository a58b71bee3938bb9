// PackageDamage.h — what a package reader says when it opens a document with less than the
// file holds: members it had to leave out, or an error that stopped the reading part-way.
#pragma once
#include <exception>
#include <string>
#include <vector>

namespace tessarin {

// One error box for all of it, each message once; nothing when nothing was left out. The error
// that stopped the reading is said as the load would say it; a cancelled load is passed on.
void ReportReadInPart(const std::string& documentName, const std::vector<std::string>& damage,
                      std::exception_ptr stoppedBy = nullptr);

}  // namespace tessarin
