// The Options window's widgets: two tabs, the frames of the video settings and the two buttons.
#include "ui/options_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include "session/emu.h"

namespace lumbra {

namespace {
// The box is created without a parent; adding it to a layout already installed on a group box
// hands it to that group box, which then owns and deletes it. Callers that never touch the box
// again can therefore drop the returned pointer.
QCheckBox* AddCheck(QLayout* layout, const char* name, const char* caption, bool ticked, bool enabled) {
    auto* box = new QCheckBox(QString::fromUtf8(caption));
    box->setObjectName(name);
    box->setChecked(ticked);
    box->setEnabled(enabled);
    layout->addWidget(box);
    return box;
}

QGroupBox* Frame(const char* name, const char* caption) {
    auto* frame = new QGroupBox(QString::fromUtf8(caption));
    frame->setObjectName(name);
    return frame;
}
}  // namespace

// The window is built from the inside out: group boxes first, then the grid that holds them, then
// the tabs. The emulator is only stored here, since its settings are read at the first showing.
OptionsDialog::OptionsDialog(Emu& emu, QWidget* parent) : QDialog(parent), emu_(emu) {
    using namespace Options;
    setObjectName("Options");
    setWindowTitle(kCaption);
    // This call replaces the whole set of flags, so Qt::Dialog has to be listed again; without it
    // a dialog with a parent would turn into a child widget embedded in that parent.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* misc = Frame("Misc", kMiscFrame);
    auto* miscLayout = new QVBoxLayout(misc);
    doubleBuffer_ = AddCheck(miscLayout, "Check1", kDoubleBufferCaption, true, true);
    useMask_ = AddCheck(miscLayout, "Check2", kUseMaskCaption, true, true);
    dirtyRectangles_ = AddCheck(miscLayout, "Check3", kDirtyRectanglesCaption, true, true);
    // Disabled, so the user cannot change it, and no pointer is kept because choices() does not
    // report it. Check5 to Check7 are handled the same way.
    AddCheck(miscLayout, "Check4", kTeamCaption, true, false);
    fullDraw_ = AddCheck(miscLayout, "Check9", kFullDrawCaption, false, true);
    auto* cyclesRow = new QHBoxLayout;
    cycles_ = new QLineEdit(QString::number(setting::kMaxCycles));
    cycles_->setObjectName("CPUCycles");
    cycles_->setMaximumWidth(48);
    auto* cyclesLabel = new QLabel(kCyclesCaption);
    cyclesLabel->setObjectName("Label4");
    cyclesRow->addWidget(cycles_);
    cyclesRow->addWidget(cyclesLabel);
    cyclesRow->addStretch();
    miscLayout->addLayout(cyclesRow);

    auto* sprites = Frame("Frame1", kSpritesFrame);
    auto* spritesLayout = new QVBoxLayout(sprites);
    AddCheck(spritesLayout, "Check5", kDirectDrawCaption, true, false);
    AddCheck(spritesLayout, "Check6", kDirect3DCaption, false, false);
    AddCheck(spritesLayout, "Check7", kBitBltCaption, true, false);
    stretchBlt_ = AddCheck(spritesLayout, "Check8", kStretchBltCaption, false, true);
    spritesLayout->addStretch();

    auto* skip = Frame("Frame3", kFrameSkipFrame);
    auto* skipLayout = new QVBoxLayout(skip);
    auto* skipLabel = new QLabel(kFrameSkipHint);
    skipLabel->setObjectName("Label1");
    skipLayout->addWidget(skipLabel);
    // The loop index is also the value stored in Choices::frameSkip, so the order of the captions
    // matters. Object names start at 6: index 0 becomes Option6, index 2 Option8. Radio buttons
    // exclude each other within one parent, so this group and the resolution group keep separate
    // selections.
    for (size_t i = 0; i < std::size(frameSkip_); ++i) {
        frameSkip_[i] = new QRadioButton(QString::fromUtf8(kFrameSkipCaptions[i]));
        frameSkip_[i]->setObjectName(QString("Option%1").arg(6 + static_cast<int>(i)));
        skipLayout->addWidget(frameSkip_[i]);
    }

    auto* resolution = Frame("Frame2", kResolutionFrame);
    auto* resolutionLayout = new QVBoxLayout(resolution);
    for (size_t i = 0; i < std::size(resolution_); ++i) {
        resolution_[i] = new QRadioButton(QString::fromUtf8(kDisplaySizes[i].text));
        resolution_[i]->setObjectName(QString("Option%1").arg(1 + static_cast<int>(i)));
        resolutionLayout->addWidget(resolution_[i]);
    }
    resolutionLayout->addStretch();

    auto* warning = new QLabel(QString::fromUtf8(kWarning));
    warning->setObjectName("Label2");
    warning->setStyleSheet("color: red;");

    auto* videoSet = Frame("VideoSet", kVideoSettingsFrame);
    auto* videoLayout = new QGridLayout(videoSet);
    videoLayout->addWidget(misc, 0, 0);
    videoLayout->addWidget(sprites, 0, 1);
    videoLayout->addWidget(skip, 1, 0);
    videoLayout->addWidget(resolution, 1, 1);
    videoLayout->addWidget(warning, 2, 0, 1, 2);

    auto* save = new QPushButton(kSaveCaption);
    save->setObjectName("Command3");
    // Enter presses Save, unless the focus is on Cancel, which then takes over as the default
    // button.
    save->setDefault(true);
    auto* cancel = new QPushButton(kCancelCaption);
    cancel->setObjectName("Command4");
    connect(save, &QPushButton::clicked, this, &OptionsDialog::Save);
    connect(cancel, &QPushButton::clicked, this, &OptionsDialog::Cancel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);

    auto* general = new QWidget;
    auto* generalLayout = new QVBoxLayout(general);
    generalLayout->addWidget(videoSet);
    generalLayout->addLayout(buttons);

    auto* controlsTab = new QWidget;
    auto* controlsLayout = new QVBoxLayout(controlsTab);
    auto* notYet = new QLabel(kNotYet);
    notYet->setObjectName("Label3");
    controlsLayout->addWidget(notYet);
    controlsLayout->addStretch();

    tabs_ = new QTabWidget;
    tabs_->setObjectName("SSTab1");
    tabs_->addTab(general, kGeneralTab);
    tabs_->addTab(controlsTab, kControlsTab);
    auto* top = new QVBoxLayout(this);
    top->addWidget(tabs_);
    // The dialog is held at its layout's size hint, so it follows its contents and cannot be
    // resized by hand.
    top->setSizeConstraint(QLayout::SetFixedSize);

    // This must stay last, because setChoices dereferences the check boxes, the cycles field and
    // both radio groups. It also replaces the text given to the cycles field above.
    setChoices(Choices{});
}

Options::Choices OptionsDialog::choices() const {
    Options::Choices c;
    c.doubleBuffer = doubleBuffer_->isChecked();
    c.useMask = useMask_->isChecked();
    c.dirtyRectangles = dirtyRectangles_->isChecked();
    // Passed on as typed: the field has no validator, so the text may be empty or not a number.
    c.cpuCycles = cycles_->text().toStdString();
    // No button of a group selected reads as -1, which the handlers take as the design-time choice.
    c.resolution = -1;
    c.frameSkip = -1;
    for (size_t i = 0; i < std::size(resolution_); ++i)
        if (resolution_[i]->isChecked()) c.resolution = static_cast<int>(i);
    for (size_t i = 0; i < std::size(frameSkip_); ++i)
        if (frameSkip_[i]->isChecked()) c.frameSkip = static_cast<int>(i);
    return c;
}

// The radio indexes go through the Options helpers because choices() can yield -1, which would
// index before the array. Checking one button clears the others of its group.
void OptionsDialog::setChoices(const Options::Choices& c) {
    doubleBuffer_->setChecked(c.doubleBuffer);
    useMask_->setChecked(c.useMask);
    dirtyRectangles_->setChecked(c.dirtyRectangles);
    cycles_->setText(QString::fromStdString(c.cpuCycles));
    resolution_[Options::ResolutionIndex(c)]->setChecked(true);
    frameSkip_[Options::FrameSkipIndex(c)]->setChecked(true);
}

void OptionsDialog::setVisible(bool visible) {
    if (visible && !loaded_) {
        // A fresh window: the controls as designed, then the load handler, placed at the screen's centre.
        loaded_ = true;
        stretchBlt_->setChecked(false);
        fullDraw_->setChecked(false);
        tabs_->setCurrentIndex(0);
        // Starting from a new Choices keeps what was left in the controls away from the load
        // handler.
        Options::Choices c;
        Options::Load(emu_, c);
        setChoices(c);
        // The size must be settled before centring, which uses rect(). With a 1920 x 1040 area at
        // the origin and a 400 x 300 dialog, the centres are (959, 519) and (199, 149), so it
        // moves to (760, 370).
        adjustSize();
        if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    }
    QDialog::setVisible(visible);
}

// The base class goes on to reject(), not to Cancel(), so Options::Cancel does not run on this
// path.
void OptionsDialog::closeEvent(QCloseEvent* event) {
    loaded_ = false;
    QDialog::closeEvent(event);
}

// QDialog would answer Escape with reject(), hiding the window without Options::Cancel. Accepting
// the key also stops it from travelling on to the parent.
void OptionsDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// When Options::Save returns false the dialog stays open with its controls untouched. done() hides
// the window but leaves loaded_ set, so the next showing skips the load.
void OptionsDialog::Save() {
    if (Options::Save(emu_, choices())) done(QDialog::Accepted);
}

// The controls are not put back: a cycles text edited before Cancel is still there at the next
// showing.
void OptionsDialog::Cancel() {
    Options::Cancel(emu_);
    done(QDialog::Rejected);
}

}  // namespace lumbra
