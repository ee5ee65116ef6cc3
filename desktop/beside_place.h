#pragma once
// Where a tool window opens: beside the main window, never over its menu bar.
namespace lumbra {

struct ScreenRect {
    int left = 0, top = 0, width = 0, height = 0;
    int right() const { return left + width; }    // one past the last column
    int bottom() const { return top + height; }   // one past the last row
};

struct ScreenPoint {
    int x = 0, y = 0;
};

// The top-left corner of a tool window's frame (toolWidth x toolHeight) next to the main window's frame:
// to its right when that fits inside the available area, else to its left, level with its top. When the
// main window leaves no room on either side (maximized), the tool goes to the available area's right edge,
// with its top at belowMenus (the first row under the main window's menu bar), so the menus stay in view.
ScreenPoint PlaceBeside(const ScreenRect& mainFrame, int toolWidth, int toolHeight, const ScreenRect& available,
                        int belowMenus);

}  // namespace lumbra
