#include "automation/version.h"

#include "lumbra_version.h"  // generated in the build folder

namespace lumbra {

const char* VersionNumber() { return LUMBRA_VERSION; }
const char* Revision() { return LUMBRA_REVISION; }

std::string VersionText() {
    std::string text = std::string("lumbra32 ") + VersionNumber();
    if (*Revision()) text = text + " (git " + Revision() + ")";
    return text;
}

}  // namespace lumbra
