// The headless program.
#include "automation/headless.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "session/emu.h"
#include "automation/run_session.h"
#include "settings/settings_folder.h"

namespace lumbra {

// --- toolkit -------------------------------------------------------------------------------------------

void HeadlessToolkit::MessageBox(const std::string& text, const std::string& title, Icon) {
    // The text may hold a file's name (the cartridge's): escaped for the terminal.
    std::fprintf(stderr, "%s: %s\n", (title.empty() ? kAppTitle : title.c_str()), Printable(text).c_str());
    std::fflush(stderr);
}

void HeadlessToolkit::EndProgram() {
    if (beforeExit) beforeExit(beforeExitArg);
    std::fflush(nullptr);
    std::_Exit(3);
}

std::optional<FileChoice> HeadlessToolkit::AskOpenFileName(const std::string&) {
    FileChoice c;
    c.fileName = rom_;
    c.fileTitle = std::filesystem::path(rom_).filename().string();
    return c;
}

// --- the run ---------------------------------------------------------------------------------------------

int RunHeadless(const RunOptions& o) {
    HeadlessToolkit tk(o.rom);
    const SettingsFolder folder = SettingsFolderFor(o.home);
    Emu emu(tk, folder.path, folder.createOnWrite);
    RunSession session(o);
    if (!session.Begin(emu)) return 1;
    tk.beforeExit = [](void* s) { static_cast<RunSession*>(s)->Stop(); };
    tk.beforeExitArg = &session;

    emu.Load();
    session.BeforeOpen(emu);
    // The run goes through the Open command, exactly as a user's Open in the window does: the toolkit
    // answers its file question with the ROM, and MenuOpen lays the cartridge out and runs the loop until
    // the run ends (the frame limit pauses it, or the program ends on a fatal message). So the whole run
    // happens inside this call.
    emu.MenuOpen();
    if (!emu.cart().RomLoaded) {
        session.Stop();
        return 2;
    }
    return session.Finish();
}

}  // namespace lumbra
