#include "session/rewind_history.h"

#include <zstd.h>

#include <algorithm>
#include <cstring>

namespace lumbra {

namespace {

// Light and fast: the differences are mostly zeros, which every level packs alike.
constexpr int kLevel = 1;

std::vector<uint8_t> Pack(ZSTD_CCtx* context, std::span<const uint8_t> raw) {
    std::vector<uint8_t> out(ZSTD_compressBound(raw.size()));
    const size_t n = context ? ZSTD_compressCCtx(context, out.data(), out.size(), raw.data(), raw.size(), kLevel)
                             : ZSTD_compress(out.data(), out.size(), raw.data(), raw.size(), kLevel);
    out.resize(ZSTD_isError(n) ? 0 : n);
    out.shrink_to_fit();
    return out;
}

bool Unpack(const std::vector<uint8_t>& packed, size_t rawSize, std::vector<uint8_t>& out) {
    out.resize(rawSize);
    const size_t n = ZSTD_decompress(out.data(), out.size(), packed.data(), packed.size());
    return !ZSTD_isError(n) && n == rawSize;
}

void XorInto(std::vector<uint8_t>& a, std::span<const uint8_t> b) {
    const size_t n = std::min(a.size(), b.size());
    size_t i = 0;
    // Eight bytes at a time (memcpy: no alignment or aliasing assumed), the rest one by one.
    for (; i + 8 <= n; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a.data() + i, 8);
        std::memcpy(&y, b.data() + i, 8);
        x ^= y;
        std::memcpy(a.data() + i, &x, 8);
    }
    for (; i < n; ++i) a[i] ^= b[i];
}

}  // namespace

void RewindHistory::FreeContext::operator()(ZSTD_CCtx* c) const { ZSTD_freeCCtx(c); }

RewindHistory::RewindHistory(Limits limits) : limits_(limits), context_(ZSTD_createCCtx()) {
    limits_.interval = std::max(1, limits_.interval);
    limits_.keyEvery = std::max(1, limits_.keyEvery);
    limits_.maxFrames = std::max(1L, limits_.maxFrames);
}

void RewindHistory::AddPad(long frame, uint8_t pad) {
    if (pads_.empty() || frame != padBase_ + static_cast<long>(pads_.size())) {
        Clear();
        padBase_ = frame;
    }
    pads_.push_back(pad);
}

bool RewindHistory::StateDue(long frame) const {
    return entries_.empty() || frame - entries_.back().frame >= limits_.interval;
}

void RewindHistory::AddState(long frame, std::span<const uint8_t> state) {
    // A state needs its own pad and the ones before it back to the state before.
    if (pads_.empty() || frame < padBase_ || frame > NewestFrame() || (!entries_.empty() && frame <= entries_.back().frame))
        return;
    Entry e;
    e.frame = frame;
    e.rawSize = state.size();
    e.key = !keyValid_ || sinceKey_ + 1 >= limits_.keyEvery || key_.size() != state.size();
    if (e.key) {
        e.data = Pack(context_.get(), state);
        key_.assign(state.begin(), state.end());
        keyValid_ = true;
        sinceKey_ = 0;
    } else {
        scratch_.assign(state.begin(), state.end());
        XorInto(scratch_, key_);
        e.data = Pack(context_.get(), scratch_);
        ++sinceKey_;
    }
    bytes_ += e.data.size();
    entries_.push_back(std::move(e));
    Forget();
}

void RewindHistory::Forget() {
    // The oldest key and the states that depend on it go together, while over budget, or while the states
    // after them still reach maxFrames back; the newest group always stays.
    while (!entries_.empty()) {
        size_t groupEnd = 1;
        while (groupEnd < entries_.size() && !entries_[groupEnd].key) ++groupEnd;
        if (groupEnd == entries_.size()) break;
        if (bytes() <= limits_.budgetBytes && NewestFrame() - entries_[groupEnd].frame < limits_.maxFrames) break;
        for (size_t i = 0; i < groupEnd; ++i) {
            bytes_ -= entries_.front().data.size();
            entries_.pop_front();
        }
    }
    if (entries_.empty()) return;
    // Pads before the oldest state are never run again.
    while (padBase_ < entries_.front().frame && !pads_.empty()) {
        pads_.pop_front();
        ++padBase_;
    }
}

long RewindHistory::OldestFrame() const { return entries_.empty() ? padBase_ : entries_.front().frame; }

long RewindHistory::NewestFrame() const { return padBase_ + static_cast<long>(pads_.size()) - 1; }

bool RewindHistory::Decode(size_t index, std::vector<uint8_t>& out) const {
    const Entry& e = entries_[index];
    if (e.key) {
        if (!Unpack(e.data, e.rawSize, out)) return false;
        cachedKey_ = out;
        cachedKeyFrame_ = e.frame;
        return true;
    }
    size_t k = index;
    while (k > 0 && !entries_[k].key) --k;
    if (!entries_[k].key) return false;
    if (cachedKeyFrame_ != entries_[k].frame) {
        if (!Unpack(entries_[k].data, entries_[k].rawSize, cachedKey_)) return false;
        cachedKeyFrame_ = entries_[k].frame;
    }
    if (!Unpack(e.data, e.rawSize, out)) return false;
    XorInto(out, cachedKey_);
    return true;
}

bool RewindHistory::StateAtOrBefore(long frame, long& at, std::vector<uint8_t>& out) const {
    auto it = std::upper_bound(entries_.begin(), entries_.end(), frame,
                               [](long f, const Entry& e) { return f < e.frame; });
    if (it == entries_.begin()) return false;
    --it;
    at = it->frame;
    return Decode(static_cast<size_t>(it - entries_.begin()), out);
}

std::optional<uint8_t> RewindHistory::Pad(long frame) const {
    if (pads_.empty() || frame < padBase_ || frame > NewestFrame()) return std::nullopt;
    return pads_[static_cast<size_t>(frame - padBase_)];
}

void RewindHistory::CutAfter(long frame) {
    while (!entries_.empty() && entries_.back().frame > frame) {
        bytes_ -= entries_.back().data.size();
        entries_.pop_back();
    }
    while (!pads_.empty() && NewestFrame() > frame) pads_.pop_back();
    // The states added from now on are differences from the newest key kept (none kept: the next is a key).
    keyValid_ = false;
    if (!entries_.empty()) {
        size_t k = entries_.size() - 1;
        while (k > 0 && !entries_[k].key) --k;
        if (entries_[k].key && Unpack(entries_[k].data, entries_[k].rawSize, key_)) {
            keyValid_ = true;
            sinceKey_ = static_cast<int>(entries_.size() - 1 - k);
        }
    }
    if (cachedKeyFrame_ > frame) cachedKeyFrame_ = -1;
    if (pads_.empty()) Clear();
}

void RewindHistory::Clear() {
    entries_.clear();
    pads_.clear();
    padBase_ = 0;
    bytes_ = 0;
    sinceKey_ = 0;
    keyValid_ = false;
    cachedKeyFrame_ = -1;
}

}  // namespace lumbra
