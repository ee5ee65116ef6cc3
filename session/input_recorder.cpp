#include "session/input_recorder.h"

#include <cctype>
#include <cstdio>

#include "core/file_io.h"
#include "session/pad_keys.h"

namespace lumbra {

std::string PadKeysText(uint8_t pad) {
    // The held buttons' script letters, in pad-bit order.
    std::string s;
    for (const PadKey& key : KeyMap) {
        if (pad & (1 << key.bit)) s += key.scriptLetter;
    }
    return s.empty() ? "-" : s;
}

void InputRecorder::Record(long frame, uint8_t pad) {
    if (any_ && pad == last_) return;
    std::fprintf(out_.get(), "%s%ld:%s", any_ ? "," : "", frame, PadKeysText(pad).c_str());
    any_ = true;
    last_ = pad;
}

bool InputRecorder::Finish(long frame) {
    if (!out_) return false;
    std::fprintf(out_.get(), "%s%ld:%s\n", any_ ? "," : "", frame, PadKeysText(last_).c_str());
    const bool failed = std::ferror(out_.get()) != 0;
    return out_.Close() && !failed;
}

bool ReadInputScriptFile(const std::string& path, std::string& script, std::string& error) {
    CFile f = OpenRegularFile(path);
    script.clear();
    bool separator = false;
    int c;
    while (f && (c = std::fgetc(f.get())) != EOF) {
        if (c == ',' || std::isspace(c)) {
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
