#pragma once
// File-dialog filters: from the "description|pattern|description|pattern" form the program uses to the
// "description (patterns);;description (patterns)" form of Qt's file dialog.
#include <string>

// Each pattern ("*.NES", or several separated by ';') is offered in its own spelling and in lower and upper
// case, so "*.NES" also lists the "*.nes" files people usually have on case-sensitive file systems. A
// "(...)" at the end of a description is replaced by the patterns, since Qt reads the patterns from there.
// A description without a pattern after it is offered with "*". An empty filter gives an empty text.

namespace lumbra {

std::string QtFileFilter(const std::string& filter);

}  // namespace lumbra
