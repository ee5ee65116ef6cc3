#pragma once
// Start-up probe for a hardware drawing surface. This platform has none, so the probe is its silent
// failure exit: DDrawReady stays false and nothing else depends on it.
namespace lumbra {
struct DDraw {
    bool DDrawReady = false;
};
void ProbeDirectDraw(DDraw& d);
}  // namespace lumbra
