#pragma once
// The program's version: the project's version number, and the git revision it was built from when the
// build was made from a checkout.
#include <string>

namespace lumbra {

// "0.17.0".
const char* VersionNumber();
// The short hash of the commit, with "-dirty" when the checkout had changes; empty outside a checkout.
const char* Revision();
// The line lumbra32 --version prints: "lumbra32 0.17.0 (git 1a2b3c4d5e)", or without the part in brackets.
std::string VersionText();

}  // namespace lumbra
