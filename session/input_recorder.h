#pragma once
// Recording the pad: every change of the held keys written as a pad script ("FRAME:KEYS,..."), the form
// that --input replays.
#include <cstdint>
#include <string>
#include <vector>

#include "core/c_file.h"

namespace lumbra {

// The letters of a pad script for the buttons held in pad (PadState bits): "ZR", or "-" for none.
std::string PadKeysText(uint8_t pad);

class InputRecorder {
public:
    explicit InputRecorder(CFile out) : out_(std::move(out)) {}
    // A recorder whose file is opened later (Attach): the items are kept until then. The command line's
    // recording starts before the cartridge is read, and its file is opened only after every input is read.
    InputRecorder() = default;
    // Writes the items kept so far into out and goes on writing there.
    void Attach(CFile out);

    // The keys held from this frame on: an item is written at the first call and at every change.
    void Record(long frame, uint8_t pad);
    // Ends the script with one more item at the frame where the recording stopped (the keys then held, so
    // the script says how long the session ran), and closes the file. False when it could not be written.
    bool Finish(long frame);
    // Forgets the items after `frame` (the session went back there: rewind), so that the script replays
    // what is played from then on. The file is cut back to the end of the last item kept; false when it
    // cannot be (a file that is not a regular file), the items then stay as they were.
    bool CutAfter(long frame);

private:
    void Write(const std::string& text);
    struct Item {
        long frame;
        uint8_t pad;
        long offset;  // where the item's text begins (its comma included)
    };
    std::vector<Item> items_;
    long written_ = 0;
    CFile out_;
    std::string pending_;  // items recorded before the file was attached
    bool any_ = false;
    uint8_t last_ = 0;
};

// Reads a pad script from a file: items separated by commas or white space (line breaks). False with
// "cannot read FILE" when the file cannot be read.
bool ReadInputScriptFile(const std::string& path, std::string& script, std::string& error);

}  // namespace lumbra
