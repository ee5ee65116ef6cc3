// The Options window's widgets over its handlers: captions and design state, the first-showing load, the
// buttons, and the close box that unloads it.
#include "ui/options_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include "desktop/first_start.h"
#include "frontend/emu_fixture.h"

namespace lumbra::test {
namespace {

// Runs the dialog against a booted emulator with no main window, so messages and panel texts are
// read from tk. Each test calls Make first, because dialog is null until then. As a member of the
// derived class, dialog is destroyed before the emulator it refers to.
class OptionsDialogTest : public EmuTest {
protected:
    // Finds a widget by object name and type. A wrong name or type is reported with the name and
    // gives null; the check is an EXPECT because an ASSERT cannot be used in a function that
    // returns a value.
    template <class W>
    W* Get(const char* name) {
        W* w = dialog->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Boots with the given settings text. Messages from the boot are dropped, so later counts
    // cover the dialog alone. The dialog is built but not shown, which leaves its controls in
    // their design state.
    void Make(const std::string& ini = "") {
        Boot(ini);
        tk.messages.clear();
        dialog = std::make_unique<OptionsDialog>(*emu, nullptr);
    }
    void Click(const char* name) { QTest::mouseClick(Get<QPushButton>(name), Qt::LeftButton); }
    // Reads the settings rather than the widgets, which is how the tests tell a saved value from
    // one merely typed in.
    std::string Stored(const char* key) { return emu->ini().ReadSetting("Options", key); }

    std::unique_ptr<OptionsDialog> dialog;
};

TEST_F(OptionsDialogTest, ControlsHaveTheirCaptionsAndDesignState) {
    Make();
    EXPECT_EQ(dialog->windowTitle(), "Options");
    auto* tabs = Get<QTabWidget>("SSTab1");
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "General Options");
    EXPECT_EQ(tabs->tabText(1), "Controls");
    EXPECT_EQ(Get<QLabel>("Label3")->text(), "Sorry, Not Yet !");
    // Ticked and enabled are checked separately, since some boxes are ticked but cannot be
    // changed, such as Check4.
    const struct {
        const char* name;
        const char* caption;
        bool ticked, enabled;
    } checks[] = {{"Check1", "Double Buffer", true, true},
                  {"Check2", "Use Mask", true, true},
                  {"Check3", "Dity Retangle", true, true},
                  {"Check4", "Lumbra Team Rocks", true, false},
                  {"Check9", "Full Draw (Much Slow)", false, true},
                  {"Check5", "Direct Draw", true, false},
                  {"Check6", "Direct 3D (Maybe in a far Future)", false, false},
                  {"Check7", "BitBlt", true, false},
                  {"Check8", "StrechBlt", false, true}};
    for (const auto& c : checks) {
        auto* box = Get<QCheckBox>(c.name);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), c.caption);
        EXPECT_EQ(box->isChecked(), c.ticked) << c.name;
        EXPECT_EQ(box->isEnabled(), c.enabled) << c.name;
    }
    const struct {
        const char* name;
        const char* caption;
    } frames[] = {{"VideoSet", "Video Settings :"}, {"Misc", "Misc :"}, {"Frame1", "Sprites :"},
                  {"Frame3", "Frame Skip :"}, {"Frame2", "Resolution :"}};
    for (const auto& f : frames) EXPECT_EQ(Get<QGroupBox>(f.name)->title(), f.caption);
    // Options 1 to 5 are the display sizes and 6 to 10 the frame skips, so Option7 takes frame
    // skip caption 1.
    for (int i = 1; i <= 10; ++i) {
        auto* option = Get<QRadioButton>(QString("Option%1").arg(i).toUtf8().constData());
        const char* caption = i <= 5 ? kDisplaySizes[i - 1].text : Options::kFrameSkipCaptions[i - 6];
        EXPECT_EQ(option->text(), caption);
        // Two ticks at once are possible because the sizes and the frame skips are separate
        // groups, each with its own choice.
        EXPECT_EQ(option->isChecked(), i == 4 || i == 6) << i;
    }
    EXPECT_EQ(Get<QLineEdit>("CPUCycles")->text(), "115");
    EXPECT_EQ(Get<QLabel>("Label4")->text(), "CPU Cycles");
    EXPECT_EQ(Get<QLabel>("Label1")->text(), "Choose the Best Option for your Machine :");
    EXPECT_EQ(Get<QLabel>("Label2")->text(), "Don't change anything that you don't have sure, or you'll be sorry...");
    EXPECT_EQ(Get<QPushButton>("Command3")->text(), "Let's Save");
    EXPECT_TRUE(Get<QPushButton>("Command3")->isDefault());
    EXPECT_EQ(Get<QPushButton>("Command4")->text(), "Cancel");
}

TEST_F(OptionsDialogTest, AfterAFirstStartItFindsEveryKeyAndShowsTheSizeTheWindowDraws) {
    // The window's first start writes the settings before its load handler reads them.
    {
        const Ini ini(home.path().string());
        ASSERT_TRUE(WriteFirstStartSettings(ini));
        EXPECT_FALSE(WriteFirstStartSettings(ini));  // once: a file is there now
    }
    Make();
    EXPECT_EQ(emu->picturePlace().width, 512);
    EXPECT_EQ(emu->picturePlace().height, 480);
    EXPECT_TRUE(emu->SpeedLimit());
    EXPECT_TRUE(emu->ScaleToWindow());
    EXPECT_TRUE(emu->machine().ResetUsesVector);
    dialog->show();
    EXPECT_TRUE(tk.messages.empty());
    EXPECT_TRUE(Get<QRadioButton>("Option4")->isChecked());
    EXPECT_TRUE(Get<QRadioButton>("Option6")->isChecked());
    EXPECT_EQ(Get<QLineEdit>("CPUCycles")->text(), "115");
}

TEST_F(OptionsDialogTest, LoadsOnTheFirstShowingOnlyAndCancelKeepsTheChanges) {
    Make("[Options]\r\nResolution=640x480\r\nFrameskip=2\r\nCPU Cycles=100\r\n");
    // Set by hand so that the test can see whether leaving the dialog clears it.
    emu->flags().Paused = true;
    dialog->show();
    EXPECT_TRUE(Get<QRadioButton>("Option5")->isChecked());
    // Frame skip n is Option(6 + n), so the stored 2 ticks Option8.
    EXPECT_TRUE(Get<QRadioButton>("Option8")->isChecked());
    EXPECT_EQ(Get<QLineEdit>("CPUCycles")->text(), "100");
    // Loading also puts the value into the emulator's flags, not just into the text box.
    EXPECT_EQ(emu->flags().CyclesPerLine, 100);
    EXPECT_TRUE(tk.messages.empty());

    Get<QLineEdit>("CPUCycles")->setText("90");
    Get<QRadioButton>("Option1")->setChecked(true);
    // Cancel hides the window and resumes the emulator without storing anything, but the edited
    // widgets keep their contents.
    Click("Command4");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(emu->flags().Paused);
    EXPECT_EQ(Stored("CPU Cycles"), "100");
    EXPECT_EQ(Stored("Resolution"), "640x480");

    // These values differ from both the loaded and the edited ones, so a second read would show:
    // the cycles would become 111 instead of staying 90 in the box and 100 in the flags.
    home.WriteText("lumbra32.ini", "[Options]\r\nResolution=256x256\r\nFrameskip=4\r\nCPU Cycles=111\r\n");
    dialog->show();  // not read again
    EXPECT_EQ(Get<QLineEdit>("CPUCycles")->text(), "90");
    EXPECT_TRUE(Get<QRadioButton>("Option1")->isChecked());
    EXPECT_EQ(emu->flags().CyclesPerLine, 100);
    // Escape is no way out: only the two buttons and the close box.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(OptionsDialogTest, SaveRefusesBadCyclesAndStaysOpenThenSavesAndHides) {
    Make();
    // Building the dialog reads no settings; the messages come with the first showing.
    EXPECT_EQ(tk.messages.size(), 0u);
    emu->flags().Paused = true;
    dialog->show();
    EXPECT_EQ(tk.messages.size(), 2u);  // no settings file: the settings-error message twice
    Get<QRadioButton>("Option8")->setChecked(true);
    Get<QCheckBox>("Check3")->setChecked(false);
    // One above the highest accepted value, 115.
    Get<QLineEdit>("CPUCycles")->setText("116");
    Click("Command3");
    EXPECT_TRUE(dialog->isVisible());
    // The two from loading plus the refusal.
    ASSERT_EQ(tk.messages.size(), 3u);
    EXPECT_EQ(tk.messages.back().text, "Please set a value between 80 and 115");
    // Saving stores the frame skip before it checks the cycles, so a refused save has already
    // written part of the settings. The cycles key is still absent and reads as an empty string.
    EXPECT_EQ(Stored("Frameskip"), "2");
    EXPECT_EQ(Stored("CPU Cycles"), "");
    // A refused save does not resume the emulator, as the dialog is still open.
    EXPECT_TRUE(emu->flags().Paused);

    // Enter in the text box presses the default button.
    Get<QLineEdit>("CPUCycles")->setText("90");
    QTest::keyClick(Get<QLineEdit>("CPUCycles"), Qt::Key_Return);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(emu->flags().Paused);
    EXPECT_EQ(Stored("CPU Cycles"), "90");
    // An unticked box is stored as "Nope" and a ticked one as "Uses". The key's spelling is part
    // of the file format and must match exactly.
    EXPECT_EQ(Stored("Dirty Retangle"), "Nope");
    EXPECT_EQ(emu->flags().CyclesPerLine, 90);
    EXPECT_EQ(tk.panels[2], "2");
}

TEST_F(OptionsDialogTest, TheCloseBoxLeavesPausedAndTheNextShowingLoadsAgain) {
    Make("[Options]\r\nResolution=320x200\r\nFrameskip=1\r\nCPU Cycles=100\r\nDoubble Buffer=Uses\r\n");
    emu->flags().Paused = true;
    dialog->show();
    Get<QLineEdit>("CPUCycles")->setText("90");
    Get<QRadioButton>("Option10")->setChecked(true);
    Get<QCheckBox>("Check1")->setChecked(false);
    Get<QCheckBox>("Check9")->setChecked(true);
    Get<QTabWidget>("SSTab1")->setCurrentIndex(1);
    // Unlike Cancel, the close box discards the edits and leaves Paused set.
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(emu->flags().Paused);
    // Option10 stands for frame skip 4, but the stored 1 is untouched.
    EXPECT_EQ(Stored("Frameskip"), "1");

    // After the close box this counts as a first showing again, so the stored values replace the
    // edits: frame skip 1 is Option7 and 320x200 is Option3.
    dialog->show();
    EXPECT_EQ(Get<QLineEdit>("CPUCycles")->text(), "100");
    EXPECT_TRUE(Get<QRadioButton>("Option7")->isChecked());
    EXPECT_TRUE(Get<QRadioButton>("Option3")->isChecked());
    EXPECT_TRUE(Get<QCheckBox>("Check1")->isChecked());
    // The settings text has no entry for this box, and it is back at its design state, as is the
    // selected tab.
    EXPECT_FALSE(Get<QCheckBox>("Check9")->isChecked());
    EXPECT_EQ(Get<QTabWidget>("SSTab1")->currentIndex(), 0);
}

TEST_F(OptionsDialogTest, TheBoxesShowTheStoredFlags) {
    // Check1 and Check3 are ticked by design, so finding them clear proves that the stored flags
    // were loaded.
    Make("[Options]\r\nResolution=256x240\r\nFrameskip=0\r\nCPU Cycles=100\r\nDoubble Buffer=Nope\r\n"
         "Use Mask=Uses\r\nDirty Retangle=Nope\r\n");
    dialog->show();
    EXPECT_FALSE(Get<QCheckBox>("Check1")->isChecked());
    EXPECT_TRUE(Get<QCheckBox>("Check2")->isChecked());
    EXPECT_FALSE(Get<QCheckBox>("Check3")->isChecked());
    // The cycles value of 100 lies within 80 to 115, so this save is accepted.
    Click("Command3");  // saved untouched: the stored flags stay as they were
    EXPECT_EQ(Stored("Doubble Buffer"), "Nope");
    EXPECT_EQ(Stored("Use Mask"), "Uses");
    EXPECT_EQ(Stored("Dirty Retangle"), "Nope");
}

}  // namespace
}  // namespace lumbra::test
