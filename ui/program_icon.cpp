#include "ui/program_icon.h"

namespace lumbra {

QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QString(":/icons/lumbra32-%1.png").arg(size), QSize(size, size));
    return icon;
}

}  // namespace lumbra
