// The window tests' main(): one QApplication on the offscreen platform for every test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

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
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/lumbra32-ui-home-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::fprintf(stderr, "cannot create a test home folder from %s\n", pattern.c_str());
            std::exit(1);
        }
        path_ = pattern;
        setenv(kMarker, path_.c_str(), 1);
        setenv("HOME", path_.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (path_ + "/.config").c_str(), 1);
        setenv("XDG_DATA_HOME", (path_ + "/.local/share").c_str(), 1);
        setenv("XDG_CACHE_HOME", (path_ + "/.cache").c_str(), 1);
    }
    ~TestHome() {
        if (path_.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

private:
    static constexpr const char* kMarker = "LUMBRA32_TEST_HOME";
    std::string path_;  // empty: the folder belongs to a parent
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
