#pragma once
// The Options window: a thin Qt dialog over the handlers in desktop/options_logic. It is created once and
// then only shown and hidden; its controls keep what the user left in them between showings.
#include <QDialog>
#include <iterator>

#include "desktop/options_logic.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QTabWidget;

namespace lumbra {

class Emu;

class OptionsDialog : public QDialog {
    Q_OBJECT
public:
    OptionsDialog(Emu& emu, QWidget* parent);

    // What the controls that the handlers use show now, and setting them.
    Options::Choices choices() const;
    void setChoices(const Options::Choices& c);

    // Runs the load handler before the window appears when it is not loaded (its first showing, or the first
    // after the close box unloaded it).
    void setVisible(bool visible) override;

protected:
    // The close box unloads the window: Paused is left as it is and the next showing loads afresh.
    void closeEvent(QCloseEvent* event) override;
    // Escape does nothing: the window has no cancel key, only its two buttons and the close box.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Save();
    void Cancel();

    Emu& emu_;
    bool loaded_ = false;
    QCheckBox* doubleBuffer_ = nullptr;
    QCheckBox* useMask_ = nullptr;
    QCheckBox* dirtyRectangles_ = nullptr;
    // Shown but never read; they go back to their design state when the window is loaded again.
    QCheckBox* stretchBlt_ = nullptr;
    QCheckBox* fullDraw_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QLineEdit* cycles_ = nullptr;
    QRadioButton* resolution_[kDisplaySizes.size()] = {};
    QRadioButton* frameSkip_[std::size(Options::kFrameSkipCaptions)] = {};
};

}  // namespace lumbra
