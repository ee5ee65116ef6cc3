// The desktop program: the window, and the run of the command line's ROM.
#ifdef LUMBRA_HAVE_GUI
#include "app/desktop.h"

#include <QApplication>
#include <QTimer>
#include <cstdlib>

#include "automation/file_clash.h"
#include "automation/run_session.h"
#include "settings/settings_folder.h"
#include "ui/main_window.h"

namespace {

// The session of the command line's run while it is active. The window's Exit, its close box and a fatal
// message end the program with std::exit from inside the run; the trace is then closed on the way out,
// and a trace that could not be written is still named on stderr.
lumbra::RunSession* activeSession = nullptr;

void CloseActiveSession() {
    if (activeSession) activeSession->Stop();
}

}  // namespace

int RunDesktop(int argc, char** argv, const lumbra::RunOptions& o) {
    QApplication app(argc, argv);
    const lumbra::SettingsFolder folder = lumbra::SettingsFolderFor(o.home);
    lumbra::MainWindow window(folder.path, folder.createOnWrite);
    // A first start writes the settings a player wants; a measured run takes the folder as it is.
    window.SetWritesFirstSettings(!o.Measured());
    window.SetCommandLineFiles(lumbra::RunFiles(o, folder.path));
    // A measured run never waits on a box: its messages go to stderr, a fatal one ends it with status 3.
    window.SetUnattended(o.Measured());
    lumbra::RunSession session(o);
    if (!session.Begin(window.emu())) return 1;
    activeSession = &session;
    std::atexit(CloseActiveSession);
    window.show();  // maximized; the load handler runs here
    // A paced run also reports how evenly its frames came (Limit Speed is read by the load handler).
    if (o.bench && window.emu().SpeedLimit()) session.RecordIntervals();
    if (o.bench) session.CountPresented([&window] { return window.picturesPresented(); });

    if (!o.rom.empty()) {
        // The ROM goes through the same Open command as the menu, its dialog answered with the ROM once;
        // the run happens inside MenuOpen and the outputs are written when it ends (after --frames, or
        // when it is paused).
        QTimer::singleShot(0, &window, [&] {
            window.AnswerNextOpen(o.rom);
            session.BeforeOpen(window.emu());
            window.emu().MenuOpen();
            const bool loaded = window.emu().cart().RomLoaded;
            const int status = loaded ? session.Finish() : (session.Stop(), 2);
            // A measured run ends through the event loop, so the window and the application are taken
            // down in order. A failed first open ends it like the headless one, with status 2.
            // So does a run whose output file could not be opened.
            if (o.Measured() || session.outputFailed()) QCoreApplication::exit(status);
        });
    }
    const int status = app.exec();
    activeSession = nullptr;
    return status;
}
#endif
