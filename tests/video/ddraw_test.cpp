// The drawing-surface probe: on this platform always its silent failure exit.
#include <gtest/gtest.h>

#include "video/ddraw.h"

namespace lumbra {
namespace {

TEST(ProbeDirectDraw, EndsInTheSilentFailureExit) {
    DDraw d;
    d.DDrawReady = true;
    ProbeDirectDraw(d);
    EXPECT_FALSE(d.DDrawReady);
}

}  // namespace
}  // namespace lumbra
