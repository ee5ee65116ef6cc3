// Every option that names a file is in the table that checks outputs against inputs, so that no new output
// can slip past the check (and no new input can be overwritten by an output).
#include <gtest/gtest.h>

#include <algorithm>

#include "automation/command_line.h"
#include "automation/file_clash.h"

namespace lumbra::test {
namespace {

TEST(FileTable, EveryOptionThatNamesAFileIsChecked) {
    const std::vector<std::string> checked = CheckedFileOptions();
    for (const std::string& name : PathOptions()) {
        if (name == "--home") continue;  // a folder: its settings file is checked as "the settings file"
        EXPECT_NE(std::find(checked.begin(), checked.end(), name), checked.end())
            << name << " names a file but is not in kFileOptions (automation/file_clash.cpp)";
    }
    // --input takes text or @FILE; its file is checked too.
    EXPECT_NE(std::find(checked.begin(), checked.end(), "--input"), checked.end());
}

}  // namespace
}  // namespace lumbra::test
