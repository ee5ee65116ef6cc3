#pragma once
// A fresh machine for the tests of the emulated machine's layers, which know no toolkit.
#include <memory>

#include "core/cpu6502.h"
#include "core/machine.h"

namespace lumbra::test {

// A fresh machine: every register and cell zero.
inline std::unique_ptr<Machine> MakeMachine() { return std::make_unique<Machine>(); }

}  // namespace lumbra::test
