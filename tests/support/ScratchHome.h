// ScratchHome.h — whether this process runs in a home of its own (see PrivateTemp.h): the
// folders the program writes to (its documents, data and settings folders) lie inside the
// scratch home, away from the account's real home.
#pragma once
#include <string>

namespace tessarin::test {

// Empty when they do; otherwise what lies outside, for the failure's message. The program's own
// folders are looked at where the platform's system folders are installed (a started program);
// elsewhere the environment they come from is.
std::string ScratchHomeProblem();

}  // namespace tessarin::test
