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

#include "frontend/emu.h"

namespace lumbra {

namespace {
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

OptionsDialog::OptionsDialog(Emu& emu, QWidget* parent) : QDialog(parent), emu_(emu) {
    using namespace Options;
    setObjectName("Options");
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* misc = Frame("Misc", kMisc);
    auto* miscLayout = new QVBoxLayout(misc);
    check_[0] = AddCheck(miscLayout, "Check1", kCheck1, true, true);
    check_[1] = AddCheck(miscLayout, "Check2", kCheck2, true, true);
    check_[2] = AddCheck(miscLayout, "Check3", kCheck3, true, true);
    AddCheck(miscLayout, "Check4", kCheck4, true, false);
    check9_ = AddCheck(miscLayout, "Check9", kCheck9, false, true);
    auto* cyclesRow = new QHBoxLayout;
    cycles_ = new QLineEdit("115");
    cycles_->setObjectName("CPUCycles");
    cycles_->setMaximumWidth(48);
    auto* cyclesLabel = new QLabel(kLabel4);
    cyclesLabel->setObjectName("Label4");
    cyclesRow->addWidget(cycles_);
    cyclesRow->addWidget(cyclesLabel);
    cyclesRow->addStretch();
    miscLayout->addLayout(cyclesRow);

    auto* sprites = Frame("Frame1", kFrame1);
    auto* spritesLayout = new QVBoxLayout(sprites);
    AddCheck(spritesLayout, "Check5", kCheck5, true, false);
    AddCheck(spritesLayout, "Check6", kCheck6, false, false);
    AddCheck(spritesLayout, "Check7", kCheck7, true, false);
    check8_ = AddCheck(spritesLayout, "Check8", kCheck8, false, true);
    spritesLayout->addStretch();

    auto* skip = Frame("Frame3", kFrame3);
    auto* skipLayout = new QVBoxLayout(skip);
    auto* skipLabel = new QLabel(kLabel1);
    skipLabel->setObjectName("Label1");
    skipLayout->addWidget(skipLabel);
    for (int i = 0; i < 5; ++i) {
        frameSkip_[i] = new QRadioButton(QString::fromUtf8(kFrameSkip[i]));
        frameSkip_[i]->setObjectName(QString("Option%1").arg(6 + i));
        skipLayout->addWidget(frameSkip_[i]);
    }

    auto* resolution = Frame("Frame2", kFrame2);
    auto* resolutionLayout = new QVBoxLayout(resolution);
    for (int i = 0; i < 5; ++i) {
        resolution_[i] = new QRadioButton(QString::fromUtf8(kDisplaySizes[i].text));
        resolution_[i]->setObjectName(QString("Option%1").arg(1 + i));
        resolutionLayout->addWidget(resolution_[i]);
    }
    resolutionLayout->addStretch();

    auto* warning = new QLabel(QString::fromUtf8(kLabel2));
    warning->setObjectName("Label2");
    warning->setStyleSheet("color: red;");

    auto* videoSet = Frame("VideoSet", kVideoSet);
    auto* videoLayout = new QGridLayout(videoSet);
    videoLayout->addWidget(misc, 0, 0);
    videoLayout->addWidget(sprites, 0, 1);
    videoLayout->addWidget(skip, 1, 0);
    videoLayout->addWidget(resolution, 1, 1);
    videoLayout->addWidget(warning, 2, 0, 1, 2);

    auto* save = new QPushButton(kCommand3);
    save->setObjectName("Command3");
    save->setDefault(true);
    auto* cancel = new QPushButton(kCommand4);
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
    auto* notYet = new QLabel(kLabel3);
    notYet->setObjectName("Label3");
    controlsLayout->addWidget(notYet);
    controlsLayout->addStretch();

    tabs_ = new QTabWidget;
    tabs_->setObjectName("SSTab1");
    tabs_->addTab(general, kTabGeneral);
    tabs_->addTab(controlsTab, kTabControls);
    auto* top = new QVBoxLayout(this);
    top->addWidget(tabs_);
    top->setSizeConstraint(QLayout::SetFixedSize);

    setControls(Controls{});
}

Options::Controls OptionsDialog::controls() const {
    Options::Controls c;
    c.Check1 = check_[0]->isChecked();
    c.Check2 = check_[1]->isChecked();
    c.Check3 = check_[2]->isChecked();
    c.CPUCycles = cycles_->text().toStdString();
    // No button of a group selected reads as 0, which the handlers take as the design-time choice.
    c.Resolution = 0;
    c.FrameSkip = 0;
    for (int i = 0; i < 5; ++i) {
        if (resolution_[i]->isChecked()) c.Resolution = 1 + i;
        if (frameSkip_[i]->isChecked()) c.FrameSkip = 6 + i;
    }
    return c;
}

void OptionsDialog::setControls(const Options::Controls& c) {
    check_[0]->setChecked(c.Check1);
    check_[1]->setChecked(c.Check2);
    check_[2]->setChecked(c.Check3);
    cycles_->setText(QString::fromStdString(c.CPUCycles));
    resolution_[Options::ResolutionIndex(c)]->setChecked(true);
    frameSkip_[Options::FrameSkipIndex(c)]->setChecked(true);
}

void OptionsDialog::setVisible(bool visible) {
    if (visible && !loaded_) {
        // A fresh window: the controls as designed, then the load handler, placed at the screen's centre.
        loaded_ = true;
        check8_->setChecked(false);
        check9_->setChecked(false);
        tabs_->setCurrentIndex(0);
        Options::Controls c;
        Options::Load(emu_, c);
        setControls(c);
        adjustSize();
        if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    }
    QDialog::setVisible(visible);
}

void OptionsDialog::closeEvent(QCloseEvent* event) {
    loaded_ = false;
    QDialog::closeEvent(event);
}

void OptionsDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void OptionsDialog::Save() {
    if (Options::Save(emu_, controls())) done(QDialog::Accepted);
}

void OptionsDialog::Cancel() {
    Options::Cancel(emu_);
    done(QDialog::Rejected);
}

}  // namespace lumbra
