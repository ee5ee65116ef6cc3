#pragma once
// The program's own icon (the drawing in data/icons/, built into the program), in every size drawn.
#include <QIcon>

namespace lumbra {

QIcon ProgramIcon();

}  // namespace lumbra
