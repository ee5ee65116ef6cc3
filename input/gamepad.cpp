#include "input/gamepad.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace lumbra {

struct Gamepads::Pad {
    SDL_GameController* controller;
    SDL_JoystickID id;
};

namespace {

// SDL's buttons in the order of its enumeration, as PadButton names them.
constexpr PadButton kButtons[] = {
    PadButton::A,         PadButton::B,          PadButton::X,           PadButton::Y,
    PadButton::Back,      PadButton::Guide,      PadButton::Start,       PadButton::LeftStick,
    PadButton::RightStick, PadButton::LeftShoulder, PadButton::RightShoulder, PadButton::DpadUp,
    PadButton::DpadDown,  PadButton::DpadLeft,   PadButton::DpadRight,
};
static_assert(SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1 == sizeof kButtons / sizeof kButtons[0]);

// Pressed beyond kStickPress, let go inside kStickRelease, unchanged in between (no flicker at the edge).
bool Pushed(bool was, int value) { return was ? value > Gamepads::kStickRelease : value > Gamepads::kStickPress; }

}  // namespace

Gamepads::Gamepads() {
    // SDL stays out of the program's way: no handlers for SIGINT/SIGTERM (the window ends the program), no
    // video, and events from pads while the window (not an SDL one) has the focus.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        error_ = SDL_GetError();
        return;
    }
    ready_ = true;
}

Gamepads::~Gamepads() {
    if (!ready_) return;
    for (Pad* p : pads_) {
        SDL_GameControllerClose(p->controller);
        delete p;
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

std::string Gamepads::DriverName() const {
    if (pads_.empty()) return {};
    const char* name = SDL_GameControllerName(pads_.front()->controller);
    return name ? name : "Gamepad";
}

void Gamepads::Set(PadButton b, bool down, const GamepadEvents& events) {
    const uint32_t mask = 1u << static_cast<int>(b);
    if (((held_ & mask) != 0) == down) return;
    held_ = down ? (held_ | mask) : (held_ & ~mask);
    if (events.button) events.button(b, down);
}

void Gamepads::Axis(int axis, int value, const GamepadEvents& events) {
    auto held = [this](PadButton b) { return (held_ & (1u << static_cast<int>(b))) != 0; };
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            Set(PadButton::StickLeft, Pushed(held(PadButton::StickLeft), -value), events);
            Set(PadButton::StickRight, Pushed(held(PadButton::StickRight), value), events);
            break;
        case SDL_CONTROLLER_AXIS_LEFTY:  // down is positive
            Set(PadButton::StickUp, Pushed(held(PadButton::StickUp), -value), events);
            Set(PadButton::StickDown, Pushed(held(PadButton::StickDown), value), events);
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            Set(PadButton::LeftTrigger, Pushed(held(PadButton::LeftTrigger), value), events);
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            Set(PadButton::RightTrigger, Pushed(held(PadButton::RightTrigger), value), events);
            break;
        default:
            break;
    }
}

void Gamepads::Add(int deviceIndex, const GamepadEvents& events) {
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    // A pad already open (SDL reports the pads present at start both ways) is not opened twice.
    for (const Pad* p : pads_) {
        if (p->id == id) {
            SDL_GameControllerClose(c);
            return;
        }
    }
    pads_.push_back(new Pad{c, id});
    if (pads_.size() == 1) TakeOver(events);
}

void Gamepads::TakeOver(const GamepadEvents& events) {
    if (events.driver) events.driver(DriverName());
    if (pads_.empty()) return;
    // The pad that now drives the game counts with what it holds already.
    SDL_GameController* c = pads_.front()->controller;
    for (size_t i = 0; i < std::size(kButtons); ++i)
        Set(kButtons[i], SDL_GameControllerGetButton(c, static_cast<SDL_GameControllerButton>(i)) != 0, events);
    for (int axis : {SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY, SDL_CONTROLLER_AXIS_TRIGGERLEFT,
                     SDL_CONTROLLER_AXIS_TRIGGERRIGHT})
        Axis(axis, SDL_GameControllerGetAxis(c, static_cast<SDL_GameControllerAxis>(axis)), events);
}

void Gamepads::Remove(int instanceId, const GamepadEvents& events) {
    const auto it = std::find_if(pads_.begin(), pads_.end(), [&](const Pad* p) { return p->id == instanceId; });
    if (it == pads_.end()) return;
    const bool wasDriver = it == pads_.begin();
    SDL_GameControllerClose((*it)->controller);
    delete *it;
    pads_.erase(it);
    if (!wasDriver) return;
    held_ = 0;
    if (events.released) events.released();
    TakeOver(events);
}

void Gamepads::Poll(const GamepadEvents& events) {
    if (!ready_) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_CONTROLLERDEVICEADDED:
                Add(e.cdevice.which, events);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                Remove(e.cdevice.which, events);
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                if (!pads_.empty() && e.cbutton.which == pads_.front()->id && e.cbutton.button < std::size(kButtons))
                    Set(kButtons[e.cbutton.button], e.type == SDL_CONTROLLERBUTTONDOWN, events);
                break;
            case SDL_CONTROLLERAXISMOTION:
                if (!pads_.empty() && e.caxis.which == pads_.front()->id) Axis(e.caxis.axis, e.caxis.value, events);
                break;
            default:
                break;
        }
    }
}

}  // namespace lumbra
