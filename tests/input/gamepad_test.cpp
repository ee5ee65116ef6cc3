// Gamepads without hardware: SDL's virtual pads plugged in, pressed and pulled out inside each test, through
// to what the game reads at $4016.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "frontend/emu_fixture.h"
#include "input/gamepad.h"

namespace lumbra::test {
namespace {

// A virtual game controller with every button and axis of SDL's layout, button i and axis i as SDL numbers
// them.
class VirtualPad {
public:
    VirtualPad() {
        index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                           SDL_CONTROLLER_BUTTON_MAX, 0);
        if (index_ >= 0) joystick_ = SDL_JoystickOpen(index_);
    }
    ~VirtualPad() { Unplug(); }
    bool ok() const { return joystick_ != nullptr; }
    void Button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0); }
    void Axis(SDL_GameControllerAxis a, int value) {
        SDL_JoystickSetVirtualAxis(joystick_, a, static_cast<Sint16>(value));
    }
    void Unplug() {
        if (!joystick_) return;
        const int index = DeviceIndex();
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        SDL_JoystickDetachVirtual(index);
    }

private:
    // Device indexes shift as pads come and go; the joystick's instance finds its own.
    int DeviceIndex() const {
        const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id) return i;
        }
        return index_;
    }
    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

class GamepadTest : public PadReaderTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(pads.Ready()) << pads.Error();
        events.button = [this](PadButton b, bool down) { emu->GamepadButton(b, down); };
        events.released = [this] { emu->ReleaseGamepad(); };
        events.driver = [this](const std::string& name) { drivers.push_back(name); };
        Boot();
        OpenReader();
    }
    // Polled as the window does, then a few frames of the game.
    int Read() {
        pads.Poll(events);
        return GameRead();
    }

    Gamepads pads;
    GamepadEvents events;
    std::vector<std::string> drivers;
};

TEST_F(GamepadTest, APadPluggedInMidGameDrivesThePadAndLetsGoWhenPulledOut) {
    EXPECT_EQ(Read(), 0);
    VirtualPad pad;
    ASSERT_TRUE(pad.ok()) << SDL_GetError();
    EXPECT_EQ(Read(), 0);
    ASSERT_EQ(drivers.size(), 1u);
    EXPECT_TRUE(pads.Connected());
    pad.Button(SDL_CONTROLLER_BUTTON_B, true);  // the right face button: A
    pad.Button(SDL_CONTROLLER_BUTTON_START, true);
    EXPECT_EQ(Read(), 0x09);
    pad.Button(SDL_CONTROLLER_BUTTON_START, false);
    pad.Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    EXPECT_EQ(Read(), 0x21);
    // The keyboard holds A too: pulling the pad out leaves the keyboard's button held.
    emu->KeyDown('Z', false, false, false);
    pad.Unplug();
    EXPECT_EQ(Read(), 0x01);
    EXPECT_FALSE(pads.Connected());
    EXPECT_EQ(drivers.back(), "");
    emu->KeyUp('Z', false, false, false);
    EXPECT_EQ(Read(), 0);
}

TEST_F(GamepadTest, TheLeftStickIsTheCrossBeyondItsDeadZone) {
    VirtualPad pad;
    ASSERT_TRUE(pad.ok()) << SDL_GetError();
    const struct {
        SDL_GameControllerAxis axis;
        int value;
        int read;
    } steps[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, 10000, 0},       // inside the dead zone
        {SDL_CONTROLLER_AXIS_LEFTX, 20000, 0x80},    // Right
        {SDL_CONTROLLER_AXIS_LEFTX, 14000, 0x80},    // still held near the edge
        {SDL_CONTROLLER_AXIS_LEFTX, 11000, 0},       // let go
        {SDL_CONTROLLER_AXIS_LEFTX, -32768, 0x40},   // Left
        {SDL_CONTROLLER_AXIS_LEFTY, -20000, 0x50},   // and Up
        {SDL_CONTROLLER_AXIS_LEFTX, 0, 0x10},
        {SDL_CONTROLLER_AXIS_LEFTY, 32767, 0x20},    // Down
        {SDL_CONTROLLER_AXIS_RIGHTX, 32767, 0x20},   // the right stick does nothing
        {SDL_CONTROLLER_AXIS_LEFTY, 0, 0},
    };
    for (const auto& s : steps) {
        pad.Axis(s.axis, s.value);
        EXPECT_EQ(Read(), s.read) << s.axis << " " << s.value;
    }
}

TEST_F(GamepadTest, TheFirstPadConnectedDrivesAndTheNextTakesOverWhenItGoes) {
    VirtualPad first, second;
    ASSERT_TRUE(first.ok() && second.ok()) << SDL_GetError();
    second.Button(SDL_CONTROLLER_BUTTON_A, true);  // B, but the second pad does not drive
    EXPECT_EQ(Read(), 0);
    first.Button(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(Read(), 0x02);
    first.Unplug();
    EXPECT_EQ(Read(), 0x02);  // the second pad's own B, held all along
    ASSERT_FALSE(drivers.empty());
    EXPECT_NE(drivers.back(), "");
    second.Button(SDL_CONTROLLER_BUTTON_A, false);
    second.Button(SDL_CONTROLLER_BUTTON_BACK, true);
    EXPECT_EQ(Read(), 0x04);
}

TEST_F(GamepadTest, PadButtonsRunTheProgramsActionsAsBound) {
    std::vector<bool> rewinds;
    emu->SetActionHandler(Action::Rewind, [&rewinds](bool pressed) { rewinds.push_back(pressed); });
    emu->bindings().SetInputs(Action::Select, {PadInput(PadButton::Y)});
    VirtualPad pad;
    ASSERT_TRUE(pad.ok()) << SDL_GetError();
    pad.Button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
    pad.Button(SDL_CONTROLLER_BUTTON_Y, true);
    EXPECT_EQ(Read(), 0x04);
    pad.Unplug();
    EXPECT_EQ(Read(), 0);
    EXPECT_EQ(rewinds, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace lumbra::test
