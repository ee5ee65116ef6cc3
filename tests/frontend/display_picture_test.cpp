// The display picture made only when it is read: the same pixels as copying the changed blocks every frame.
#include <gtest/gtest.h>

#include <random>

#include <cstring>

#include "automation/frame_hashes.h"
#include "demo_cartridge.h"
#include "emu_fixture.h"

namespace lumbra::test {
namespace {

uint64_t Hash(const Surface& p) { return PictureHash(p, p.width(), p.height()); }

// Two runs of the demo while playing (the title, the start of a game with the background switched off for
// a moment, sprites moving), one copying the doubled blocks every frame, one owing them; at random drawn
// frames the owed copies are made and the display pictures compared, with what each says it shows.
TEST(DisplayPicture, OwedCopiesGiveTheSamePictureAsCopyingEveryFrame) {
    LUMBRA_NEEDS_DEMO();
    for (const char* size : {"512x480", "256x240"}) {
        SCOPED_TRACE(size);
        struct Run {
            TempDir folder;
            RecordingToolkit t;
            Observer o;
            std::unique_ptr<Emu> e;
            Run(bool owe, const char* size) {
                t.scalesDrawing = owe;
                folder.WriteText("lumbra32.ini", std::string("[Options]\r\nDoubble Buffer=Uses\r\nDirty Retangle=Uses\r\nResolution=") +
                                                     size + "\r\n");
                e = std::make_unique<Emu>(t, folder.path().string());
                e->SetObserver(&o);
                e->Load();
            }
        };
        Run eager(false, size), owed(true, size);
        std::mt19937 random(22);
        int compared = 0;
        const auto script = [](Emu& e, long f) {
            if (f == 60) e.KeyDown('S', false, false, false);
            if (f == 62) e.KeyUp('S', false, false, false);
            if (f == 100) e.KeyDown(kKeyLeft, false, false, false);
            if (f == 160) e.KeyUp(kKeyLeft, false, false, false);
            if (f == 170) e.KeyDown(kKeyRight, false, false, false);
        };
        // The eager run goes first, frame by frame in step with the owed one: each frame of the owed run
        // compares with the eager picture of the same frame, kept from its run.
        std::vector<uint64_t> eagerFrames;
        eager.o.stopAfterFrames = owed.o.stopAfterFrames = 300;
        eager.o.frame = [&](Emu& e) {
            script(e, eager.o.frames);
            eagerFrames.push_back(Hash(e.screens().Pant[1]));
            EXPECT_FALSE(e.screens().AnyDisplayOwed);
        };
        owed.o.frame = [&](Emu& e) {
            script(e, owed.o.frames);
            if (random() % 7 != 0) return;
            ASSERT_EQ(Hash(e.DisplayPicture()), eagerFrames.at(static_cast<size_t>(owed.o.frames - 1)))
                << "frame " << owed.o.frames;
            ++compared;
        };
        for (Run* r : {&eager, &owed}) {
            r->t.fileAnswers.push_back(FileChoice{LUMBRA_DEMO_ROM, "demo.nes"});
            r->e->MenuOpen();
        }
        EXPECT_GT(compared, 30);
        // Nothing was copied into the owed run's display picture but what reading it asked for.
        EXPECT_EQ(std::memcmp(eager.e->screens().DisplayShown, owed.e->screens().DisplayShown,
                              sizeof owed.e->screens().DisplayShown),
                  0);
        EXPECT_EQ(owed.e->DisplayPicture().Point(100, 100), eager.e->screens().Pant[1].Point(100, 100));
    }
}

}  // namespace
}  // namespace lumbra::test
