#include "debug/watchpoints.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/parse_number.h"
#include "debug/symbols.h"

namespace lumbra {

int32_t Watchpoints::Canonical(int32_t address) {
    const auto a = static_cast<uint32_t>(address);
    if (a < 0x2000) return static_cast<int32_t>(a & 0x07FF);
    if (a < 0x4000) return static_cast<int32_t>(0x2000 | (a & 7));
    return address;
}

void Watchpoints::Add(Watch w) {
    list_.push_back(std::move(w));
    Rebuild();
}

void Watchpoints::Remove(size_t index) {
    if (index < list_.size()) list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(index));
    pending_.reset();
    Rebuild();
}

void Watchpoints::SetEnabled(size_t index, bool on) {
    if (index < list_.size()) list_[index].enabled = on;
    Rebuild();
}

void Watchpoints::Clear() {
    list_.clear();
    pending_.reset();
    Rebuild();
}

void Watchpoints::Rebuild() {
    std::memset(cpuKinds_.get(), 0, 0x10000);
    std::memset(ppuKinds_.get(), 0, 0x10000);
    anyData_ = anyExecute_ = false;
    for (const Watch& w : list_) {
        if (!w.enabled) continue;
        if (w.kind == WatchKind::Execute) {
            anyExecute_ = true;
            continue;
        }
        anyData_ = true;
        uint8_t* kinds = w.space == WatchSpace::Ppu ? ppuKinds_.get() : cpuKinds_.get();
        for (int32_t a = std::max(w.first, 0); a <= std::min(w.last, 0xFFFF); ++a) {
            const int32_t at = w.space == WatchSpace::Ppu ? a : Canonical(a);
            kinds[at] = static_cast<uint8_t>(kinds[at] | static_cast<uint8_t>(w.kind));
        }
    }
}

namespace {
// Whether a watch's CPU range holds an address whose canonical address is cell: cell itself, or one of its
// mirrors (RAM every $800 up to $1FFF, the ports every 8 up to $3FFF).
bool Covers(const Watch& w, int32_t cell) {
    int32_t step = 0, end = cell;
    if (cell < 0x0800) {
        step = 0x0800;
        end = 0x1FFF;
    } else if (cell >= 0x2000 && cell < 0x2008) {
        step = 8;
        end = 0x3FFF;
    }
    if (step == 0) return cell >= w.first && cell <= w.last;
    // The first mirror at or after the range's start.
    int32_t a = cell;
    if (w.first > a) a += (w.first - a + step - 1) / step * step;
    return a <= end && a <= w.last;
}
}  // namespace

bool Watchpoints::CheckInstruction(const Machine& m) {
    if (!anyExecute_ || pending_) return pending_.has_value();
    for (size_t i = 0; i < list_.size(); ++i) {
        Watch& w = list_[i];
        if (!w.enabled || w.kind != WatchKind::Execute) continue;
        if (m.RegPC < w.first || m.RegPC > w.last) continue;
        if (w.condition && !w.condition->Holds(m)) continue;
        if (++w.hits < w.stopAtHit) continue;
        pending_ = WatchHit{WatchKind::Execute, WatchSpace::Cpu, m.RegPC, 0, m.RegPC, i};
        return true;
    }
    return false;
}

void Watchpoints::Access(const Machine& m, WatchKind kind, WatchSpace space, int32_t address, int32_t cell,
                         int value) {
    for (size_t i = 0; i < list_.size(); ++i) {
        Watch& w = list_[i];
        if (!w.enabled || w.space != space || !(static_cast<uint8_t>(w.kind) & static_cast<uint8_t>(kind))) continue;
        const bool inside = space == WatchSpace::Ppu ? (cell >= w.first && cell <= w.last) : Covers(w, cell);
        if (!inside) continue;
        if (w.condition && !w.condition->Holds(m)) continue;
        if (++w.hits < w.stopAtHit) continue;
        // The first stop of an instruction is the one reported.
        if (!pending_) pending_ = WatchHit{kind, space, space == WatchSpace::Ppu ? cell : address, value & 0xFF, m.RegPC, i};
    }
}

void Watchpoints::Seen(const Machine& m, WatchKind kind, int32_t address, Cell value, int32_t ppuAddress) {
    const uint8_t bit = static_cast<uint8_t>(kind);
    if (static_cast<uint32_t>(address) <= 0xFFFF) {
        const int32_t c = Canonical(address);
        if (cpuKinds_[static_cast<size_t>(c)] & bit) Access(m, kind, WatchSpace::Cpu, address, c, value);
    }
    if (ppuAddress >= 0 && (ppuKinds_[static_cast<size_t>(ppuAddress & 0xFFFF)] & bit))
        Access(m, kind, WatchSpace::Ppu, address, ppuAddress & 0xFFFF, value);
}

void Watchpoints::Read(Machine& m, int32_t address, Cell value, int32_t ppuAddress) {
    Seen(m, WatchKind::Read, address, value, ppuAddress);
}

void Watchpoints::Write(Machine& m, int32_t address, Cell value, int32_t ppuAddress) {
    Seen(m, WatchKind::Write, address, value, ppuAddress);
}

namespace {

std::string Hex4(int32_t v) {
    char s[16];
    std::snprintf(s, sizeof s, "$%04X", static_cast<unsigned>(v) & 0xFFFFFu);
    return s;
}

std::string Named(int32_t address, const Symbols* symbols, bool code) {
    std::string s = Hex4(address);
    if (symbols) {
        if (const std::string* name = code ? symbols->LabelAt(address) : symbols->NameAt(address)) s += " (" + *name + ")";
    }
    return s;
}

}  // namespace

std::string DescribeHit(const WatchHit& hit, const std::vector<Watch>& watches, const Symbols* symbols) {
    char value[8];
    std::snprintf(value, sizeof value, "$%02X", hit.value & 0xFF);
    const std::string at = " at " + Named(hit.pc, symbols, true);
    const std::string where =
        hit.space == WatchSpace::Ppu ? "PPU " + Hex4(hit.address) : Named(hit.address, symbols, false);
    switch (hit.kind) {
        case WatchKind::Read: return std::string("read ") + value + " from " + where + at;
        case WatchKind::Write: return std::string("write ") + value + " to " + where + at;
        default: break;
    }
    if (hit.watch < watches.size() && watches[hit.watch].condition && watches[hit.watch].first == 0 &&
        watches[hit.watch].last == 0xFFFF) {
        return "condition " + watches[hit.watch].condition->text() + at;
    }
    return "execute" + at;
}

Watch ConditionWatch(Expression condition) {
    Watch w;
    w.kind = WatchKind::Execute;
    w.first = 0;
    w.last = 0xFFFF;
    w.condition = std::move(condition);
    return w;
}

std::optional<Watch> ParseWatch(std::string_view text, WatchKind kind, const Symbols* symbols, std::string& error) {
    Watch w;
    w.kind = kind;
    // "@N" at the end: the hit count.
    const size_t atSign = text.rfind('@');
    if (atSign != std::string_view::npos && atSign + 1 < text.size() &&
        std::isdigit(static_cast<unsigned char>(text[atSign + 1]))) {
        std::string_view n = text.substr(atSign + 1);
        while (!n.empty() && n.back() == ' ') n.remove_suffix(1);
        const auto hits = ParseNumber<long>(n, {.min = 1});
        if (!hits.ok()) {
            error = "bad hit count \"" + std::string(n) + "\" (1 or more)";
            return std::nullopt;
        }
        w.stopAtHit = hits.value;
        text = text.substr(0, atSign);
    }
    const size_t cond = text.find(" if ");
    if (cond != std::string_view::npos) {
        auto e = Expression::Parse(text.substr(cond + 4), symbols, error);
        if (!e) {
            error = "bad condition: " + error;
            return std::nullopt;
        }
        w.condition = std::move(*e);
        text = text.substr(0, cond);
    }
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    if (text.starts_with("ppu:")) {
        w.space = WatchSpace::Ppu;
        text.remove_prefix(4);
    }
    // A range is "A..B", or "A-B" when both sides are addresses and A <= B; otherwise a '-' is an offset
    // ("score-1").
    size_t dash = text.find("..");
    size_t skip = 2;
    if (dash == std::string_view::npos) {
        dash = text.find('-');
        skip = 1;
    }
    const int32_t max = 0xFFFF;
    if (dash != std::string_view::npos && dash > 0) {
        std::string e1, e2;
        auto a = ParseAddress(text.substr(0, dash), symbols, 0, max, e1);
        auto b = ParseAddress(text.substr(dash + skip), symbols, 0, max, e2);
        if (a && b && *a <= *b) {
            w.first = *a;
            w.last = *b;
            return w;
        }
        if (skip == 2) {
            error = a && b ? "range ends before it starts" : "bad address in range";
            return std::nullopt;
        }
    }
    auto a = ParseAddress(text, symbols, 0, max, error);
    if (!a) return std::nullopt;
    w.first = w.last = *a;
    return w;
}

}  // namespace lumbra
