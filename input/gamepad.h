#pragma once
// Gamepads through SDL's game-controller layer: SDL is started for game controllers only (no window, no
// video, no signal handlers of its own), its mapping database names the buttons of every known pad, and
// Poll turns what happened since the last call into button presses and releases of the first connected
// pad. Pads come and go at any time: one plugged in mid-game works at once (with the buttons it holds
// already), and when the pad that drives the game goes away its buttons are let go and the next one
// connected (if any) takes over with what it holds.
#include <functional>
#include <string>
#include <vector>

#include "session/bindings.h"

namespace lumbra {

// What Poll reports.
struct GamepadEvents {
    std::function<void(PadButton, bool down)> button;
    // The driving pad went away (every button it held is to be let go).
    std::function<void()> released;
    // A pad now drives the game (its name), or none does any more (empty).
    std::function<void(const std::string& name)> driver;
};

class Gamepads {
public:
    // The left stick counts as pushed in a direction beyond this much of its travel (of 32767), and as let
    // go again inside kStickRelease; a trigger counts as pressed beyond kStickPress too.
    static constexpr int kStickPress = 16000;
    static constexpr int kStickRelease = 12000;

    Gamepads();
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // False when SDL's game-controller layer could not start (then Poll does nothing); Error says why.
    bool Ready() const { return ready_; }
    const std::string& Error() const { return error_; }

    // Handles every event SDL has waiting: pads added and removed, buttons, the stick and the triggers.
    void Poll(const GamepadEvents& events);

    // The name of the pad that drives the game, or empty when none is connected.
    std::string DriverName() const;
    bool Connected() const { return !pads_.empty(); }

private:
    struct Pad;
    void Add(int deviceIndex, const GamepadEvents& events);
    void Remove(int instanceId, const GamepadEvents& events);
    // Reports the new driving pad and the buttons it holds already.
    void TakeOver(const GamepadEvents& events);
    void Axis(int axis, int value, const GamepadEvents& events);
    void Set(PadButton b, bool down, const GamepadEvents& events);

    bool ready_ = false;
    std::string error_;
    std::vector<Pad*> pads_;  // in the order they were connected; the first drives the game
    uint32_t held_ = 0;       // the driving pad's buttons held now (PadButton bits)
};

}  // namespace lumbra
