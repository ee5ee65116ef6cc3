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

void InputRecorder::Write(const std::string& text) {
    if (out_) {
        std::fputs(text.c_str(), out_.get());
    } else {
        pending_ += text;
    }
}

void InputRecorder::Attach(CFile out) {
    out_ = std::move(out);
    if (out_) std::fputs(pending_.c_str(), out_.get());
    pending_.clear();
}

void InputRecorder::Record(long frame, uint8_t pad) {
    if (any_ && pad == last_) return;
    std::string item = any_ ? "," : "";
    item += std::to_string(frame) + ":" + PadKeysText(pad);
    Write(item);
    any_ = true;
    last_ = pad;
}

bool InputRecorder::Finish(long frame) {
    if (!out_) return false;
    std::string item = any_ ? "," : "";
    item += std::to_string(frame) + ":" + PadKeysText(last_) + "\n";
    Write(item);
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
