#include "ui/keys_window.h"

#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "session/bindings.h"
#include "ui/twips.h"

namespace lumbra {

namespace {

// The keyboard keys of an action ("Z", "Z or Q"); "no key" when it has none.
QString KeyNames(const Bindings& b, Action a) {
    QStringList names;
    for (const Input& in : b.InputsOf(a)) {
        if (in.kind == Input::Kind::Key) names << QString::fromStdString(InputName(in));
    }
    return names.isEmpty() ? QString("no key") : names.join(" or ");
}

struct PadLine {
    Action action;
    const char* button;
};
// The designed lines, in their order: Select, Start, A, B, and the cross.
constexpr PadLine kPadLines[] = {{Action::Select, "Select"}, {Action::Start, "Start"}, {Action::A, "Button A"},
                                 {Action::B, "Button B"}};

}  // namespace

QString PadKeysLine(const Bindings& b, int index) {
    if (index >= 0 && index < 4) return KeyNames(b, kPadLines[index].action) + " = " + kPadLines[index].button;
    // The cross: "Cursor Keys" while each direction has its arrow key first, else the four keys in turn.
    const Action dirs[4] = {Action::Up, Action::Down, Action::Left, Action::Right};
    const int arrows[4] = {kKeyUp, kKeyDown, kKeyLeft, kKeyRight};
    bool cursor = true;
    QStringList keys;
    for (int i = 0; i < 4; ++i) {
        const std::vector<Input>& in = b.InputsOf(dirs[i]);
        cursor = cursor && !in.empty() && in.front() == KeyInput(arrows[i]);
        keys << KeyNames(b, dirs[i]);
    }
    return (cursor ? QString("Cursor Keys") : keys.join(" / ")) + " = Pad";
}

namespace {

// The gamepad buttons of an action ("Pad B"), joined; empty when it has none.
QString PadNames(const Bindings& b, Action a) {
    QStringList names;
    for (const Input& in : b.InputsOf(a)) {
        if (in.kind == Input::Kind::Pad) names << QString::fromStdString(InputName(in));
    }
    return names.join(", ");
}

// Whether every slot's action has exactly the one key the pattern gives it (digit, with Shift or not).
bool SlotsAsDefault(const Bindings& b, bool save) {
    for (int slot = 1; slot <= kStateSlots; ++slot) {
        const Action a = save ? SaveStateAction(slot) : LoadStateAction(slot);
        if (b.InputsOf(a) != std::vector<Input>{KeyInput('0' + slot, save ? kModShift : 0)}) return false;
    }
    return true;
}

}  // namespace

QString ActionLines(const Bindings& b) {
    QStringList lines;
    // The pad's buttons on the gamepad, one line; then every other action with its inputs.
    QStringList pad;
    for (const PadLine& line : kPadLines) {
        const QString names = PadNames(b, line.action);
        if (!names.isEmpty()) pad << names + " = " + line.button;
    }
    if (!pad.isEmpty()) lines << "Gamepad: " + pad.join(", ");
    // The cross: "cross and left stick" while each direction has both, else each direction's buttons.
    const Action dirs[4] = {Action::Up, Action::Down, Action::Left, Action::Right};
    const PadButton cross[4] = {PadButton::DpadUp, PadButton::DpadDown, PadButton::DpadLeft, PadButton::DpadRight};
    const PadButton stick[4] = {PadButton::StickUp, PadButton::StickDown, PadButton::StickLeft, PadButton::StickRight};
    bool both = true;
    QStringList each;
    for (int i = 0; i < 4; ++i) {
        const std::vector<Input>& in = b.InputsOf(dirs[i]);
        auto has = [&](PadButton p) { return std::find(in.begin(), in.end(), PadInput(p)) != in.end(); };
        both = both && has(cross[i]) && has(stick[i]);
        const QString names = PadNames(b, dirs[i]);
        each << (names.isEmpty() ? QString("none") : names);
    }
    if (both) {
        lines << "Gamepad: cross and left stick = Pad";
    } else if (each.join("") != "nonenonenonenone") {
        lines << "Gamepad, Up / Down / Left / Right: " + each.join(" / ");
    }
    for (const ActionInfo& info : kActions) {
        if (IsPadAction(info.action)) continue;
        const int slot = StateSlot(info.action);
        const bool save = slot && info.action == SaveStateAction(slot);
        if (slot && SlotsAsDefault(b, save)) {
            if (slot == 1) lines << (save ? "Save State 1 to 9: Shift+1 to Shift+9" : "Load State 1 to 9: 1 to 9");
            continue;
        }
        lines << QString(info.name) + ": " + QString::fromStdString(b.Describe(info.action));
    }
    return lines.join("\n");
}

KeysWindow::KeysWindow(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint) {
    setWindowTitle("Keys ...");
    // The designed places of the five pad lines, in twips.
    static const QPoint kPlaces[5] = {{360, 240}, {360, 540}, {1500, 240}, {1500, 540}, {2820, 240}};
    for (int i = 0; i < 5; ++i) {
        pad_[i] = new QLabel(this);
        pad_[i]->setObjectName(QString("Label1_%1").arg(i));
        pad_[i]->move(Px(kPlaces[i].x()), Px(kPlaces[i].y()));
    }
    // Below the OK button: the program's own keys.
    actions_ = new QLabel(this);
    actions_->setObjectName("ActionKeys");
    ok_ = new QPushButton("OK", this);
    ok_->setObjectName("Boton_Aceptar");
    ok_->setGeometry(TwipsRect(1500, 1200, 1395, 375));
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::hide);
    Refresh(Bindings());
}

void KeysWindow::Refresh(const Bindings& bindings) {
    int right = 0;
    for (int i = 0; i < 5; ++i) {
        pad_[i]->setText(PadKeysLine(bindings, i));
        pad_[i]->adjustSize();  // the labels size themselves to their text
        right = std::max(right, pad_[i]->geometry().right());
    }
    actions_->setText(ActionLines(bindings));
    actions_->move(Px(360), Px(1725));
    actions_->adjustSize();
    right = std::max(right, actions_->geometry().right());
    // The designed size, widened when this desktop's font makes a line longer than it was designed, and as
    // tall as the list of the program's keys needs.
    setFixedSize(std::max(Px(4350), right + 1 + Px(360)), actions_->geometry().bottom() + 1 + Px(240));
}

}  // namespace lumbra
