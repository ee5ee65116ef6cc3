// The iNES loader: the 16-byte header, then the page data that follows it, read as the header sizes it.
#include <cstdio>
#include <cstring>
#include <new>

#include "cart/cartridge.h"
#include "core/file_io.h"

namespace lumbra {

namespace {

constexpr int kHeaderBytes = 16;

// Reads up to count bytes. A short read at the end of the file is not a fault (what was not read keeps
// the zeros it was given); a read error is.
bool ReadUpTo(std::FILE* f, void* into, size_t count) {
    if (count == 0) return true;
    std::fread(into, 1, count, f);
    return std::ferror(f) == 0;
}

void HeaderFromBytes(RomHeader& h, const unsigned char (&b)[kHeaderBytes]) {
    std::memcpy(h.Signature, b, 3);
    h.Marker = b[3];
    h.PrgPages = b[4];
    h.ChrPages = b[5];
    h.Flags6 = b[6];
    h.Flags7 = b[7];
    std::memcpy(h.Reserved, b + 8, 8);
}

}  // namespace

std::optional<RomHeader> ReadRomHeader(const std::string& path) {
    CFile f = OpenRegularFile(path);
    unsigned char header[kHeaderBytes] = {};
    if (!f || std::fread(header, 1, sizeof header, f.get()) != sizeof header) return std::nullopt;
    RomHeader h;
    HeaderFromBytes(h, header);
    return h;
}

namespace {

// Opens and reads the image; false on any fault of the file or of the buffer. The header replaces the old
// one as soon as it has been read, so a later fault leaves the new header with the old page data.
bool ReadImage(Cartridge& cart, const std::string& path) {
    // Only a regular file is read; a FIFO, socket or device in its place fails at once, never waits.
    CFile f = OpenRegularFile(path);
    if (!f) return false;

    // A file shorter than the header gives zero fields for what it lacks (an empty file has 0 pages and
    // no signature, so it is simply not an iNES image).
    unsigned char header[kHeaderBytes] = {};
    if (!ReadUpTo(f.get(), header, sizeof header)) return false;
    HeaderFromBytes(cart.Header, header);

    cart.RomSize = (cart.Header.ChrPages + 2 * cart.Header.PrgPages) * 8192;
    try {
        // Zero-filled first, so the tail of a file shorter than its header says stays zero.
        cart.RomData.assign(static_cast<size_t>(cart.RomSize), 0);
    } catch (const std::bad_alloc&) {
        cart.RomData.clear();
        return false;
    }
    // The page data always starts at offset 16: a trainer, if the flags announce one, is read as the first
    // 512 bytes of the program data. Nothing past offset 16 + RomSize is read.
    if (!ReadUpTo(f.get(), cart.RomData.data(), cart.RomData.size())) return false;
    Sha256 hash;
    hash.Update(header);
    hash.Update(cart.RomData);
    cart.ImageHash = hash.Final();
    return true;
}

bool IsInesHeader(const RomHeader& h) {
    return h.Signature[0] == 'N' && h.Signature[1] == 'E' && h.Signature[2] == 'S' && h.Marker == 26;
}

}  // namespace

RomRead LoadRom(Cartridge& cart, const std::string& path) {
    if (!ReadImage(cart, path)) return RomRead::Unreadable;
    // Tested only after the whole read: a rejected file has already replaced the header and the data,
    // but nothing laid out in the machine. The caller reports a rejection.
    return IsInesHeader(cart.Header) ? RomRead::Loaded : RomRead::NotInes;
}

}  // namespace lumbra
