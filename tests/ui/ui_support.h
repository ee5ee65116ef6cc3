#pragma once
// Helpers of the window tests: a shown main window with a home folder of its own, answering modal windows
// from a timer, and waiting for a condition while events run.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "demo_cartridge.h"
#include "fixtures.h"
#include "session/emu.h"
#include "ui/main_window.h"

namespace lumbra::test {

// Runs events until cond() holds or two seconds have passed; returns cond().
inline bool WaitFor(const std::function<bool()>& cond) {
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < 2000) QApplication::processEvents(QEventLoop::AllEvents, 10);
    return cond();
}

// Once a modal widget of type W is up (polled from a timer, since exec() only returns when it closes),
// hands it to act(), which must close it.
template <class W>
void WhenModal(std::function<void(W*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* w = dynamic_cast<W*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start();
}

// Pauses the run after a number of frames, so a command that starts the loop returns.
class StopAfter : public RunObserver {
public:
    explicit StopAfter(long frames) : limit_(frames) {}
    void LoopEntered(Emu& emu) override {
        ++entries;
        if (frames >= limit_) emu.flags().Paused = true;
    }
    void FrameCounted(Emu& emu) override {
        if (++frames >= limit_) emu.flags().Paused = true;
    }
    long frames = 0;
    int entries = 0;

private:
    long limit_;
};

struct ShownWindow {
    TempDir home;
    std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>(home.path().string());
    ShownWindow() {
        window->show();
        WaitFor([&] { return window->isVisible(); });
    }
    Emu& emu() { return window->emu(); }
};

inline std::string DemoRom() { return LUMBRA_DEMO_ROM; }

}  // namespace lumbra::test
