#pragma once
// Tests that run the demo cartridge skip, saying why, when the build leaves the cartridge out
// (-DLUMBRA_DEMO=OFF builds the emulator and its tests without cc65).
#include <gtest/gtest.h>

#if LUMBRA_HAVE_DEMO
#define LUMBRA_NEEDS_DEMO() static_cast<void>(0)
#else
#define LUMBRA_NEEDS_DEMO() \
    GTEST_SKIP() << "the demo cartridge is not built (configured with -DLUMBRA_DEMO=OFF, which needs no cc65)"
#endif
