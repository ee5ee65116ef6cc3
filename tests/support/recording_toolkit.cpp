/*
 * Sets up a machine for tests around a toolkit that the caller must keep alive, since only its
 * address is stored, and finds the test data folder.
 */
#include "recording_toolkit.h"

#include <cstdlib>
#include <filesystem>

#include "core/cpu6502.h"

namespace lumbra::test {

std::unique_ptr<Machine> MakeMachine(Toolkit& tk) {
    auto m = std::make_unique<Machine>();
    m->tk = &tk;
    BuildOpcodeTable(*m);
    return m;
}

std::string TestDataDir() {
    std::string dir;
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("LUMBRA_TESTDATA"); env && *env) {
        dir = env;
    } else {
#ifdef LUMBRA_TESTDATA_DEFAULT
        dir = LUMBRA_TESTDATA_DEFAULT;
#endif
    }
    std::error_code ec;
    // A path that is no folder is reported as empty, and the error_code form keeps the lookup from
    // throwing.
    if (dir.empty() || !std::filesystem::is_directory(dir, ec)) return {};
    return dir;
}

}  // namespace lumbra::test
