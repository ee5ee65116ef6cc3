#pragma once
// The emulated console as one object that knows no window. It owns everything that decides what the
// emulated machine does next:
//   - the Machine: the 6502's registers, the bus, CPU and picture-processor memory, sprite memory, the ports
//     and the pad;
//   - the cartridge image (Cartridge);
//   - the video state the renderers carry from frame to frame (Screens: the tile pictures built at Open,
//     which are not a function of picture memory, the drawing and display pictures, the sprite save-under
//     store with SavedX/SavedY/SpritesShown, the drawn-tile and dirty-block marks);
//   - the frame sequencer: the scan line, the cycle carry, the frame-skip position and the frames counted.
// It runs the CPU's share of a block, ends a block (vertical blank, NMI, sprite 0, the counted frame and its
// drawing) or runs a whole frame, and says why it stopped; the pad comes in as bits (SetPad).
//
// Everything in it is plain data: a copy (or an assignment) is a whole, independent console, and nothing in
// it points into itself or anywhere else. Assigning a console to another of the same cartridge keeps each
// picture's pixel storage in place (the sizes are fixed), so views that show those pixels stay valid.
//
// Not in it, because the user changes them at any time and they come from the settings and the keys: the
// CPU cycles per scan line, the frame skip and the display size. The caller passes them in.
#include <cstdint>

#include "cart/cartridge.h"
#include "core/cpu6502.h"
#include "core/machine.h"
#include "video/screens.h"

namespace lumbra {

// Where the run is in the frame. A run loop starts it afresh at each entry.
struct FrameSequencer {
    int ScanLine = 0;         // the scan line the last block reached: 0, 8, ..., 248
    int FrameCounter = 0;     // frames counted since the last drawn one (the frame-skip position)
    int16_t CycleCarry = 0;   // what the last block's CPU share left (negative: its overshoot)
};

// What the end of a block brought.
struct BlockEnd {
    bool frameCounted = false;  // the scan line reached 8: vertical blank ended and a frame was counted
    bool frameDrawn = false;    // that frame was drawn into the drawing picture (Pant[0])
};

class Console {
public:
    // A console with nothing laid out: every register and cell zero.
    Console();

    Machine& machine() { return machine_; }
    const Machine& machine() const { return machine_; }
    Screens& screens() { return screens_; }
    const Screens& screens() const { return screens_; }
    Cartridge& cart() { return cart_; }
    const Cartridge& cart() const { return cart_; }
    FrameSequencer& sequencer() { return seq_; }
    const FrameSequencer& sequencer() const { return seq_; }

    // Frames counted since the console was made: each time a block ends at scan line 8.
    long framesCounted() const { return frames_; }
    void SetFramesCounted(long frames) { frames_ = frames; }

    // The pad's buttons as PadState bits (session/pad_keys.h names them).
    void SetPad(uint8_t bits) { machine_.PadState = bits; }

    // One interpreter call with this budget; with a hook, every instruction passes it first (the plain
    // interpreter runs otherwise and pays nothing for it).
    CpuRun RunCpu(int16_t budget, TraceHook* hook = nullptr);
    // The CPU's share of one block: eight scan lines of cyclesPerLine plus the carry of the last block.
    // What is left becomes the carry.
    CpuRun RunBlockCpu(int cyclesPerLine, TraceHook* hook = nullptr);
    // The rest of a block after its CPU share: the scan line advances by eight; at 232 vertical blank begins
    // (and the NMI when it is enabled), at 8 it ends and a frame is counted (and drawn when the frame-skip
    // position reaches frameSkip), at 248 the sprite-0 bit is set when sprite 0's Y is not zero.
    BlockEnd EndBlock(int frameSkip);
    // Blocks until a frame is counted, with nothing in between (no yield, no presentation): a frame as a
    // program that drives the console without a window sees it. Stops early at a fault or a hook's stop.
    CpuStop RunFrame(int cyclesPerLine, int frameSkip, TraceHook* hook = nullptr);

    // Draws the background and the sprites into the drawing picture.
    void DrawFrame();

private:
    Machine machine_;
    Screens screens_;
    Cartridge cart_;
    FrameSequencer seq_;
    long frames_ = 0;
};

}  // namespace lumbra
