#pragma once
// A C file (std::FILE*) that closes itself: the one owner of every C file the program opens.
#include <cstdio>
#include <utility>

namespace lumbra {

class CFile {
public:
    CFile() = default;
    // Opens path with the mode of std::fopen; the result is false when the file could not be opened.
    CFile(const char* path, const char* mode) : f_(path ? std::fopen(path, mode) : nullptr) {}
    // Takes over a stream opened elsewhere (may be null).
    explicit CFile(std::FILE* adopted) noexcept : f_(adopted) {}
    CFile(CFile&& other) noexcept : f_(std::exchange(other.f_, nullptr)) {}
    CFile& operator=(CFile&& other) noexcept {
        if (this != &other) {
            Close();
            f_ = std::exchange(other.f_, nullptr);
        }
        return *this;
    }
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    // A file left open is closed without a word; a writer that must know its data arrived calls Close.
    ~CFile() { Close(); }

    explicit operator bool() const { return f_ != nullptr; }
    std::FILE* get() const { return f_; }
    // Hands the stream over to the caller, who closes it.
    std::FILE* release() { return std::exchange(f_, nullptr); }

    // Closes the file now. False when there was none or when closing failed (for a writer: the last
    // buffered bytes could not be written).
    bool Close() {
        if (!f_) return false;
        return std::fclose(std::exchange(f_, nullptr)) == 0;
    }

private:
    std::FILE* f_ = nullptr;
};

}  // namespace lumbra
