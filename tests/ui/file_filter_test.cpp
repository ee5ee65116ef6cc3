/*
 * Runs a table of label|pattern filters through QtFileFilter: pairs are joined with ;;, a pattern
 * already in the label is replaced, missing lower- and upper-case forms are added, and an absent
 * or empty pattern becomes *.
 */
#include <gtest/gtest.h>

#include "ui/file_filter.h"

namespace {

TEST(FileFilter, ConvertsToQtsFormWithBothCases) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"NES ROMz (*.NES)|*.NES", "NES ROMz (*.NES *.nes)"},
        {"JPG Files (*.jpg)|*.jpg|GIF Files (*.gif)|*.gif|BMP Files (*.bmp)|*.bmp",
         "JPG Files (*.jpg *.JPG);;GIF Files (*.gif *.GIF);;BMP Files (*.bmp *.BMP)"},
        {"Pictures|*.jpg;*.Gif", "Pictures (*.jpg *.JPG *.Gif *.gif *.GIF)"},
        {"All|*", "All (*)"},
        {"Nothing after", "Nothing after (*)"},
        {"Empty|", "Empty (*)"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(lumbra::QtFileFilter(c.in), c.out) << c.in;
}

}  // namespace
