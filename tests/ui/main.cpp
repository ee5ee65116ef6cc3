// The window tests' main(): one QApplication on the offscreen platform for every test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "temp_dir.h"

namespace {
// The offscreen platform reports what it cannot do (size hints, no runtime folder); those lines are noise.
void QuietHandler(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (message.contains("propagateSizeHints") || message.contains("XDG_RUNTIME_DIR")) return;
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

// A home folder of the test program's own, so that nothing the windows write (the file dialog's history in
// QtProject.conf, a settings folder) lands in the user's home. The children of the tests inherit it; a child
// that is this program again (a death test runs one) uses its parent's folder and leaves it to the parent.
class TestHome {
public:
    TestHome() {
        if (const char* inherited = std::getenv(kMarker); inherited && *inherited) return;
        folder_.emplace("lumbra32-ui-home");
        const std::string path = folder_->path().string();
        setenv(kMarker, path.c_str(), 1);
        setenv("HOME", path.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (path + "/.config").c_str(), 1);
        setenv("XDG_DATA_HOME", (path + "/.local/share").c_str(), 1);
        setenv("XDG_CACHE_HOME", (path + "/.cache").c_str(), 1);
    }

private:
    static constexpr const char* kMarker = "LUMBRA32_TEST_HOME";
    std::optional<lumbra::test::TempDir> folder_;  // none: the folder belongs to a parent
};

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);  // the child processes of the tests inherit it too
    const TestHome home;
    qInstallMessageHandler(QuietHandler);
    int status = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        status = RUN_ALL_TESTS();
    }
    return status;
}
