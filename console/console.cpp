#include "console/console.h"

#include "video/background.h"
#include "video/sprites.h"

namespace lumbra {

Console::Console() = default;

CpuRun Console::RunCpu(int16_t budget, TraceHook* hook) {
    // Decided once per call, never per instruction.
    return hook ? ExecuteCpuTraced(machine_, budget, *hook) : ExecuteCpu(machine_, budget);
}

CpuRun Console::RunBlockCpu(int cyclesPerLine, TraceHook* hook) {
    const CpuRun run = RunCpu(static_cast<int16_t>(seq_.CycleCarry + 8 * cyclesPerLine), hook);
    seq_.CycleCarry = run.left;
    return run;
}

BlockEnd Console::EndBlock(int frameSkip) {
    BlockEnd end;
    Machine& m = machine_;
    seq_.ScanLine += 8;
    if (seq_.ScanLine == 256) seq_.ScanLine = 0;
    if (seq_.ScanLine == 232) {
        // Vertical blank begins: bit 7 set, bit 6 kept, bits 0-5 cleared; then the NMI when it is enabled.
        m.PpuStatus = static_cast<uint8_t>((m.PpuStatus & 0xC0) | 0x80);
        if (m.PpuCtrl & 0x80) EnterNmi(m);
    }
    if (seq_.ScanLine == 8) {
        m.PpuStatus &= 0x7F;  // vertical blank ends; a frame is counted
        ++frames_;
        end.frameCounted = true;
        if (++seq_.FrameCounter >= frameSkip) {
            seq_.FrameCounter = 0;
            DrawFrame();
            end.frameDrawn = true;
        }
    }
    if (seq_.ScanLine == 248 && m.SpriteMem[0] != 0) m.PpuStatus |= 0x40;  // sprite 0 hit
    return end;
}

CpuStop Console::RunFrame(int cyclesPerLine, int frameSkip, TraceHook* hook) {
    for (;;) {
        const CpuRun run = RunBlockCpu(cyclesPerLine, hook);
        if (run.stop != CpuStop::Budget) return run.stop;
        if (EndBlock(frameSkip).frameCounted) return CpuStop::Budget;
    }
}

void Console::DrawFrame() {
    const PpuState ppu = PpuStateOf(machine_);
    DrawBackground(ppu, screens_);
    DrawSprites(ppu, screens_);
}

}  // namespace lumbra
