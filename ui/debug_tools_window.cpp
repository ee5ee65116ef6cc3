#include "ui/debug_tools_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/file_io.h"
#include "core/parse_number.h"
#include "session/emu.h"
#include "automation/run_session.h"

namespace lumbra {

namespace {

std::optional<uint16_t> ParseAddress(const QString& text) {
    QString t = text.trimmed();
    if (t.startsWith('$')) t.remove(0, 1);
    const std::string s = t.toStdString();
    const auto n = ParseNumber<int>(s, {.base = 16, .min = 0, .max = 0xFFFF});
    if (!n.ok()) return std::nullopt;
    return static_cast<uint16_t>(n.value);
}

// A surface's top-left width x height as an image at twice its size, each pixel a 2 x 2 square.
QImage Doubled(const Surface& s, int width, int height) {
    QImage img(reinterpret_cast<const uchar*>(s.data()), width, height, s.width() * 4, QImage::Format_RGB32);
    return img.scaled(width * 2, height * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QFont FixedFont() {
    QFont font("DejaVu Sans Mono", 9);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

}  // namespace

DebugToolsWindow::DebugToolsWindow(Emu& emu, QWidget* parent) : QWidget(parent, Qt::Window), emu_(emu) {
    setWindowTitle("Debug Tools");
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    tabs_->addTab(BuildBreakpoints(), "&Breakpoints");
    tabs_->addTab(BuildMemory(), "&Memory");
    tabs_->addTab(BuildPictures(), "&Tiles and Name Table");
    connect(tabs_, &QTabWidget::currentChanged, this, [this] { Refresh(); });
    layout->addWidget(tabs_);
    trace_ = new QCheckBox("&Trace to File...", this);
    trace_->setObjectName("traceToFile");
    connect(trace_, &QCheckBox::clicked, this, [this](bool on) {
        if (!on) {
            StopTrace();
            return;
        }
        const QString name = QFileDialog::getSaveFileName(this, "Trace to File", QString(), QString(), nullptr,
                                                          QFileDialog::DontUseNativeDialog);
        if (name.isEmpty() || !StartTrace(name)) trace_->setChecked(false);
    });
    layout->addWidget(trace_);
    resize(720, 560);
}

DebugToolsWindow::~DebugToolsWindow() { StopTrace(true); }

QWidget* DebugToolsWindow::BuildBreakpoints() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("Address ($):"));
    breakpointEdit_ = new QLineEdit;
    breakpointEdit_->setObjectName("breakpointAddress");
    breakpointEdit_->setMaxLength(5);
    row->addWidget(breakpointEdit_);
    auto* add = new QPushButton("&Add");
    auto* remove = new QPushButton("&Remove");
    row->addWidget(add);
    row->addWidget(remove);
    layout->addLayout(row);
    breakpoints_ = new QListWidget;
    breakpoints_->setObjectName("breakpoints");
    breakpoints_->setFont(FixedFont());
    layout->addWidget(breakpoints_);
    layout->addWidget(new QLabel("A ticked address stops the emulation before the instruction there runs."));

    auto addTyped = [this] {
        if (AddBreakpoint(breakpointEdit_->text())) breakpointEdit_->clear();
    };
    connect(add, &QPushButton::clicked, this, addTyped);
    connect(breakpointEdit_, &QLineEdit::returnPressed, this, addTyped);
    connect(remove, &QPushButton::clicked, this, [this] { RemoveSelectedBreakpoint(); });
    // The tick is the breakpoint's enabled state.
    connect(breakpoints_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (refreshingList_) return;
        emu_.breakpoints().SetEnabled(static_cast<uint16_t>(item->data(Qt::UserRole).toInt()),
                                      item->checkState() == Qt::Checked);
    });
    return page;
}

QWidget* DebugToolsWindow::BuildMemory() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    space_ = new QComboBox;
    space_->setObjectName("memorySpace");
    space_->addItem("CPU memory ($0000-$FFFF)");
    space_->addItem("PPU memory ($0000-$3FFF)");
    row->addWidget(space_);
    row->addWidget(new QLabel("Go to ($):"));
    jumpEdit_ = new QLineEdit;
    jumpEdit_->setObjectName("memoryAddress");
    jumpEdit_->setMaxLength(5);
    row->addWidget(jumpEdit_);
    auto* go = new QPushButton("&Go");
    row->addWidget(go);
    row->addStretch();
    layout->addLayout(row);
    memory_ = new QPlainTextEdit;
    memory_->setObjectName("memoryRows");
    memory_->setReadOnly(true);
    memory_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memory_->setFont(FixedFont());
    layout->addWidget(memory_);
    connect(space_, &QComboBox::currentIndexChanged, this, [this](int) { RefreshMemory(); });
    connect(go, &QPushButton::clicked, this, [this] { JumpTo(jumpEdit_->text()); });
    connect(jumpEdit_, &QLineEdit::returnPressed, this, [this] { JumpTo(jumpEdit_->text()); });
    return page;
}

QWidget* DebugToolsWindow::BuildPictures() {
    auto* scroll = new QScrollArea;
    auto* inner = new QWidget;
    auto* grid = new QGridLayout(inner);
    // The name table first, then the sixteen tile pictures in rows of four: Pat(0) to Pat(15).
    grid->addWidget(new QLabel("Name table (as the background renderer draws it, 2x)"), 0, 0, 1, 4);
    nameTableLabel_ = new QLabel;
    nameTableLabel_->setObjectName("nameTable");
    grid->addWidget(nameTableLabel_, 1, 0, 1, 4);
    for (int i = 0; i < 16; ++i) {
        auto* box = new QVBoxLayout;
        box->addWidget(new QLabel(QString("Pat(%1)").arg(i)));
        tileLabels_[i] = new QLabel;
        tileLabels_[i]->setObjectName(QString("Pat%1").arg(i));
        box->addWidget(tileLabels_[i]);
        grid->addLayout(box, 2 + i / 4, i % 4);
    }
    scroll->setWidget(inner);
    scroll->setWidgetResizable(true);
    return scroll;
}

void DebugToolsWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Refresh();
}

void DebugToolsWindow::Refresh() {
    RefreshBreakpoints();
    if (!isVisible()) return;
    // Only the page in view is rebuilt; the others are when they are chosen.
    if (tabs_->currentIndex() == 1) RefreshMemory();
    if (tabs_->currentIndex() == 2) RefreshPictures();
    trace_->setEnabled(traceWriter_ || emu_.trace() == nullptr);
}

void DebugToolsWindow::RefreshBreakpoints() {
    refreshingList_ = true;
    breakpoints_->clear();
    for (const Breakpoint& b : emu_.breakpoints().list()) {
        auto* item = new QListWidgetItem(QString("$%1").arg(b.address, 4, 16, QChar('0')).toUpper(), breakpoints_);
        item->setData(Qt::UserRole, b.address);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(b.enabled ? Qt::Checked : Qt::Unchecked);
    }
    refreshingList_ = false;
}

bool DebugToolsWindow::AddBreakpoint(const QString& hex) {
    const auto address = ParseAddress(hex);
    if (!address) return false;
    emu_.breakpoints().Add(*address);
    RefreshBreakpoints();
    return true;
}

void DebugToolsWindow::RemoveSelectedBreakpoint() {
    QListWidgetItem* item = breakpoints_->currentItem();
    if (!item) return;
    emu_.breakpoints().Remove(static_cast<uint16_t>(item->data(Qt::UserRole).toInt()));
    RefreshBreakpoints();
}

void DebugToolsWindow::ShowSpace(MemorySpace space) {
    space_->setCurrentIndex(space == MemorySpace::Cpu ? 0 : 1);
    RefreshMemory();
}

void DebugToolsWindow::RefreshMemory() {
    const int top = memoryTopRow();
    const MemorySpace space = space_->currentIndex() == 0 ? MemorySpace::Cpu : MemorySpace::Ppu;
    std::string rows = MemoryRows(emu_.machine(), space);
    rows.pop_back();  // no empty line after the last row
    memory_->setPlainText(QString::fromStdString(rows));
    memory_->verticalScrollBar()->setValue(top);
}

int DebugToolsWindow::memoryTopRow() const { return memory_->verticalScrollBar()->value(); }

bool DebugToolsWindow::JumpTo(const QString& hex) {
    const auto address = ParseAddress(hex);
    const MemorySpace space = space_->currentIndex() == 0 ? MemorySpace::Cpu : MemorySpace::Ppu;
    if (!address || *address > MemoryEnd(space)) return false;
    if (memory_->document()->isEmpty()) RefreshMemory();
    memory_->verticalScrollBar()->setValue(*address / 16);
    return true;
}

void DebugToolsWindow::RefreshPictures() {
    const Screens& s = emu_.screens();
    for (int i = 0; i < 16; ++i) {
        tiles_[i] = Doubled(s.Pat[i], s.Pat[i].width(), s.Pat[i].height());
        tileLabels_[i]->setPixmap(QPixmap::fromImage(tiles_[i]));
    }
    nameTable_ = Doubled(nameTableView_.Draw(emu_.machine(), s), 256, 240);
    nameTableLabel_->setPixmap(QPixmap::fromImage(nameTable_));
}

bool DebugToolsWindow::StartTrace(const QString& fileName) {
    if (emu_.trace() != nullptr) return false;  // the command line's trace or comparison runs
    if (checkOutput_) {
        if (const auto clash = checkOutput_(fileName.toStdString())) {
            QMessageBox::warning(this, kAppTitle, QString::fromStdString(*clash + "; the trace is not started."));
            return false;
        }
    }
    traceFile_ = OpenForWriting(fileName.toStdString());
    if (!traceFile_) {
        QMessageBox::warning(this, kAppTitle, "The trace file " + fileName + " cannot be written.");
        return false;
    }
    traceFileName_ = fileName.toStdString();
    traceWriter_ = std::make_unique<TraceWriter>(traceFile_.get());
    emu_.SetTrace(traceWriter_.get());
    trace_->setChecked(true);
    return true;
}

std::optional<std::string> DebugToolsWindow::traceFileName() const {
    if (!traceWriter_) return std::nullopt;
    return traceFileName_;
}

void DebugToolsWindow::StopTrace(bool quiet) {
    if (!traceWriter_) return;
    if (emu_.trace() == traceWriter_.get()) emu_.SetTrace(nullptr);
    traceWriter_.reset();
    const bool failed = std::ferror(traceFile_.get()) != 0;
    if ((!traceFile_.Close() || failed) && !quiet) {
        QMessageBox::warning(this, kAppTitle, "The trace file could not be written completely.");
    }
    if (trace_) trace_->setChecked(false);
}

}  // namespace lumbra
