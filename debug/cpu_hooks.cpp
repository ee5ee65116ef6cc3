#include "debug/cpu_hooks.h"

#include <algorithm>

namespace lumbra {

bool Breakpoints::Add(uint16_t address) {
    for (Breakpoint& b : list_) {
        if (b.address == address) {
            b.enabled = true;
            Rebuild();
            return false;
        }
    }
    list_.push_back({address, true});
    Rebuild();
    return true;
}

void Breakpoints::Remove(uint16_t address) {
    std::erase_if(list_, [&](const Breakpoint& b) { return b.address == address; });
    Rebuild();
}

void Breakpoints::SetEnabled(uint16_t address, bool enabled) {
    for (Breakpoint& b : list_) {
        if (b.address == address) b.enabled = enabled;
    }
    Rebuild();
}

void Breakpoints::Clear() {
    list_.clear();
    Rebuild();
}

void Breakpoints::Rebuild() {
    enabled_->reset();
    anyEnabled_ = false;
    for (const Breakpoint& b : list_) {
        if (b.enabled) {
            enabled_->set(b.address);
            anyEnabled_ = true;
        }
    }
}

}  // namespace lumbra
