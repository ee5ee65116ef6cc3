#include "frontend/input_recorder.h"

#include <cctype>
#include <cstdio>

#include "core/file_io.h"

namespace lumbra {

std::string PadKeysText(uint8_t pad) {
    // Pad bits in order: A, B, Select, Start, Up, Down, Left, Right; the letters of their keys.
    static constexpr char kLetters[] = "ZXASUDLR";
    std::string s;
    for (int bit = 0; bit < 8; ++bit) {
        if (pad & (1 << bit)) s += kLetters[bit];
    }
    return s.empty() ? "-" : s;
}

void InputRecorder::Record(long frame, uint8_t pad) {
    // any_ lets the first call through even for pad 0, which equals the initial last_.
    if (any_ && pad == last_) return;
    std::fprintf(out_.get(), "%s%ld:%s", any_ ? "," : "", frame, PadKeysText(pad).c_str());
    any_ = true;
    last_ = pad;
}

bool InputRecorder::Finish(long frame) {
    if (!out_) return false;
    std::fprintf(out_.get(), "%s%ld:%s\n", any_ ? "," : "", frame, PadKeysText(last_).c_str());
    const bool failed = std::ferror(out_.get()) != 0;
    // Close comes first so that the file is closed even after a write error.
    return out_.Close() && !failed;
}

bool ReadInputScriptFile(const std::string& path, std::string& script, std::string& error) {
    CFile f = OpenRegularFile(path);
    script.clear();
    bool separator = false;
    int c;
    while (f && (c = std::fgetc(f.get())) != EOF) {
        if (c == ',' || std::isspace(c)) {
            // A separator is only noted here and written before the next item, so " 0:-,\n60:S\n"
            // gives "0:-,60:S".
            separator = !script.empty();
            continue;
        }
        if (separator) script += ',';
        separator = false;
        script += static_cast<char>(c);
    }
    if (!f || std::ferror(f.get())) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

}  // namespace lumbra
