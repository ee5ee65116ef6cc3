// The start-up probe for a hardware drawing surface. This platform offers no such surface, so the probe
// is its failure exit alone: DDrawReady false, no message. Nothing reads the result; every picture is
// drawn by the software block copies either way.
#include "video/ddraw.h"

namespace lumbra {

void ProbeDirectDraw(DDraw& d) { d.DDrawReady = false; }

}  // namespace lumbra
