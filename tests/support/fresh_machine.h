#pragma once
// A fresh machine for the tests of the emulated machine's layers, which know no toolkit.
#include <memory>

#include "core/cpu6502.h"
#include "core/machine.h"

namespace lumbra::test {

// A fresh machine with the opcode table built.
inline std::unique_ptr<Machine> MakeMachine() {
    auto m = std::make_unique<Machine>();
    BuildOpcodeTable(*m);
    return m;
}

}  // namespace lumbra::test
