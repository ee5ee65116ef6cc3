#include "session/input_recorder.h"

#include <cctype>
#include <cstdio>

#include <unistd.h>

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
    written_ += static_cast<long>(text.size());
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
    items_.push_back({frame, pad, written_});
    Write(item);
    any_ = true;
    last_ = pad;
}

bool InputRecorder::CutAfter(long frame) {
    size_t keep = items_.size();
    while (keep > 0 && items_[keep - 1].frame > frame) --keep;
    if (keep == items_.size()) return true;
    const long offset = items_[keep].offset;
    if (out_) {
        std::FILE* f = out_.get();
        if (std::fflush(f) != 0 || ftruncate(fileno(f), offset) != 0 || std::fseek(f, offset, SEEK_SET) != 0) return false;
    } else {
        pending_.resize(static_cast<size_t>(offset - (written_ - static_cast<long>(pending_.size()))));
    }
    written_ = offset;
    items_.resize(keep);
    any_ = keep > 0;
    last_ = any_ ? items_.back().pad : 0;
    return true;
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
