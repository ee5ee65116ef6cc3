#include "ui/controls_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "session/emu.h"
#include "ui/main_window.h"

namespace lumbra {

namespace {
constexpr const char* kPromptIdle = "Choose an action and press Bind... (or double-click it), then the key or gamepad button.";

bool IsModifierKey(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr || key == Qt::Key_CapsLock;
}
}  // namespace

ControlsWindow::ControlsWindow(Emu& emu, std::function<void(PadCapture)> setPadCapture, QWidget* owner)
    : QDialog(owner), emu_(emu), setPadCapture_(std::move(setPadCapture)) {
    setWindowTitle("Controls");
    setObjectName("ControlsWindow");
    auto* layout = new QVBoxLayout(this);
    table_ = new QTableWidget(kActionCount, 2, this);
    table_->setObjectName("Bindings");
    table_->setHorizontalHeaderLabels({"Action", "Keys and gamepad buttons"});
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setColumnWidth(0, 140);
    table_->setMinimumSize(520, 420);
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { StartBinding(row); });
    layout->addWidget(table_);
    prompt_ = new QLabel(kPromptIdle, this);
    prompt_->setObjectName("Prompt");
    layout->addWidget(prompt_);

    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* name, const char* text, auto slot) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    button("Bind", "Bind...", [this] { StartBinding(table_->currentRow()); });
    button("Clear", "Clear", [this] {
        const int row = table_->currentRow();
        if (row < 0 || row >= kActionCount) return;
        StopWaiting();
        edited_.SetInputs(static_cast<Action>(row), {});
        Fill();
    });
    button("Defaults", "Defaults", [this] {
        StopWaiting();
        edited_.ResetToDefaults();
        Fill();
    });
    buttons->addStretch(1);
    button("OK", "OK", [this] { Accept(); });
    button("Cancel", "Cancel", [this] { reject(); });
    layout->addLayout(buttons);
}

ControlsWindow::~ControlsWindow() { StopWaiting(); }

int ControlsWindow::exec() {
    edited_ = emu_.bindings();
    Fill();
    table_->setCurrentCell(0, 0);
    const int result = QDialog::exec();
    StopWaiting();
    return result;
}

void ControlsWindow::Fill() {
    for (int row = 0; row < kActionCount; ++row) {
        const Action a = static_cast<Action>(row);
        auto* name = new QTableWidgetItem(InfoOf(a).name);
        QString inputs = QString::fromStdString(edited_.Describe(a));
        if (waiting_ == a) inputs = "(press a key or a gamepad button)";
        auto* list = new QTableWidgetItem(inputs);
        table_->setItem(row, 0, name);
        table_->setItem(row, 1, list);
    }
}

void ControlsWindow::StartBinding(int row) {
    if (row < 0 || row >= kActionCount) return;
    waiting_ = static_cast<Action>(row);
    prompt_->setText(QString("Press the key or gamepad button for %1 (Escape: leave it as it is).")
                         .arg(InfoOf(*waiting_).name));
    // Every key goes to the wait, Tab and Escape included, until one is taken.
    qApp->installEventFilter(this);
    if (setPadCapture_) setPadCapture_([this](PadButton b) { TakeInput(PadInput(b)); });
    Fill();
}

void ControlsWindow::StopWaiting() {
    if (!waiting_) return;
    waiting_.reset();
    qApp->removeEventFilter(this);
    if (setPadCapture_) setPadCapture_(nullptr);
    prompt_->setText(kPromptIdle);
}

void ControlsWindow::TakeInput(const Input& in) {
    if (!waiting_) return;
    const Action a = *waiting_;
    StopWaiting();
    edited_.Bind(a, in);
    Fill();
    table_->setCurrentCell(static_cast<int>(a), 1);
}

bool ControlsWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (!waiting_ || (type != QEvent::KeyPress && type != QEvent::ShortcutOverride && type != QEvent::KeyRelease))
        return false;
    // Only this window's keys (and once: a key passes each parent on its way up).
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != this) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    event->accept();
    if (type != QEvent::KeyPress || key->isAutoRepeat() || IsModifierKey(key->key())) return true;
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
        StopWaiting();
        Fill();
        return true;
    }
    const Input in = KeyInputOf(*key);
    if (in.code != 0) TakeInput(in);  // a key the program does not name keeps the wait
    return true;
}

void ControlsWindow::Accept() {
    StopWaiting();
    // What every key held now means may change: everything held is let go first.
    emu_.ReleaseKeyboard();
    emu_.ReleaseGamepad();
    emu_.bindings() = edited_;
    emu_.bindings().Save(emu_.ini());
    accept();
}

}  // namespace lumbra
