// The inputs of the main window (keys, gamepad buttons, the pad script) turned into actions through the
// bindings: pad buttons held, and the program's actions started.
#include <algorithm>

#include "session/emu.h"

namespace lumbra {

namespace {
size_t Slot(Action a) { return static_cast<size_t>(std::clamp(ActionIndex(a), 0, kActionCount - 1)); }
}  // namespace

uint8_t& Emu::KeyTarget() { return recorder_ || history_ ? recordedPad_ : machine().PadState; }

void Emu::SetActionHandler(Action action, ActionHandler handler) { handlers_[Slot(action)] = std::move(handler); }

bool Emu::ActionHeld(Action action) const { return holds_[Slot(action)].any(); }

void Emu::HoldsChanged(Action action, bool wasHeld) {
    const bool held = ActionHeld(action);
    // A pad button's bit follows every press and release that reaches it, so the pad shows what is held
    // even where something else changed PadState in between.
    if (IsPadAction(action)) {
        const auto bit = static_cast<uint8_t>(1 << ActionIndex(action));
        if (held) {
            KeyTarget() = static_cast<uint8_t>(KeyTarget() | bit);
            if (!wasHeld) {
                pressedSinceFrame_ |= bit;
                releaseDue_ = static_cast<uint8_t>(releaseDue_ & ~bit);
            }
        } else if (f_.Running && ((pressedSinceFrame_ | heldThisFrame_) & bit)) {
            // A button that no whole frame has run with yet stays held until one has (only while frames
            // run: with no loop active there is no frame to wait for).
            releaseDue_ |= bit;
        } else {
            KeyTarget() = static_cast<uint8_t>(KeyTarget() & ~bit);
        }
        // Rewind's history waits for a frame to begin to give the pad its keys; with no loop running there
        // is no frame to wait for, and the pad shows them at once.
        if (history_ && !recorder_ && !f_.Running) machine().PadState = recordedPad_;
        return;
    }
    if (held == wasHeld) return;
    // Copied: a handler may replace itself (or run a nested loop that does).
    if (const ActionHandler handler = handlers_[Slot(action)]) handler(held);
}

void Emu::KeyDown(int keyCode, bool shift, bool ctrl, bool alt) {
    if (keyCode <= 0 || keyCode >= kKeyCodeLimit) return;
    for (Action a : bindings_.ActionsFor(KeyInput(keyCode, Modifiers(shift, ctrl, alt)))) {
        ActionHolds& h = holds_[Slot(a)];
        const bool was = h.any();
        h.keys.set(static_cast<size_t>(keyCode));
        HoldsChanged(a, was);
    }
}

void Emu::KeyUp(int keyCode, bool shift, bool ctrl, bool alt) {
    if (keyCode <= 0 || keyCode >= kKeyCodeLimit) return;
    const std::vector<Action> matching = bindings_.ActionsFor(KeyInput(keyCode, Modifiers(shift, ctrl, alt)));
    for (int i = 0; i < kActionCount; ++i) {
        const Action a = static_cast<Action>(i);
        ActionHolds& h = holds_[static_cast<size_t>(i)];
        if (!h.keys.test(static_cast<size_t>(keyCode))) continue;
        // A pad button lets go only when its key is released as it is bound; any other action whenever the
        // key that holds it is released.
        if (IsPadAction(a) && std::find(matching.begin(), matching.end(), a) == matching.end()) continue;
        const bool was = h.any();
        h.keys.reset(static_cast<size_t>(keyCode));
        HoldsChanged(a, was);
    }
}

void Emu::GamepadButton(PadButton button, bool down) {
    const int b = static_cast<int>(button);
    if (b < 0 || b >= kPadButtonCount) return;
    const uint32_t mask = 1u << b;
    if (down) {
        for (Action a : bindings_.ActionsFor(PadInput(button))) {
            ActionHolds& h = holds_[Slot(a)];
            const bool was = h.any();
            h.pad |= mask;
            HoldsChanged(a, was);
        }
        return;
    }
    for (int i = 0; i < kActionCount; ++i) {
        ActionHolds& h = holds_[static_cast<size_t>(i)];
        if (!(h.pad & mask)) continue;
        const bool was = h.any();
        h.pad &= ~mask;
        HoldsChanged(static_cast<Action>(i), was);
    }
}

void Emu::ReleaseKeyboard() {
    for (int i = 0; i < kActionCount; ++i) {
        ActionHolds& h = holds_[static_cast<size_t>(i)];
        if (h.keys.none()) continue;
        const bool was = h.any();
        h.keys.reset();
        HoldsChanged(static_cast<Action>(i), was);
    }
}

void Emu::ReleaseGamepad() {
    for (int i = 0; i < kActionCount; ++i) {
        ActionHolds& h = holds_[static_cast<size_t>(i)];
        if (h.pad == 0) continue;
        const bool was = h.any();
        h.pad = 0;
        HoldsChanged(static_cast<Action>(i), was);
    }
}

void Emu::SetScriptPad(uint8_t pad) {
    for (size_t bit = 0; bit < KeyMap.size(); ++bit) {
        ActionHolds& h = holds_[bit];
        const bool was = h.any();
        h.script = (pad >> bit) & 1;
        HoldsChanged(static_cast<Action>(bit), was);
    }
}

}  // namespace lumbra
