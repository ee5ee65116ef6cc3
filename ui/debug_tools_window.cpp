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

// An address as the command line takes it: hexadecimal, with or without $, or a name of the program.
std::optional<uint16_t> AddressOf(const QString& text, const Symbols* symbols) {
    std::string error;
    const auto a = ParseAddress(text.trimmed().toStdString(), symbols, 0, 0xFFFF, error);
    if (!a) return std::nullopt;
    return static_cast<uint16_t>(*a);
}

// A surface's top-left width x height as an image at twice its size, each pixel a 2 x 2 square.
QImage Doubled(const Surface& s, int width, int height) {
    // This image borrows the surface's pixels instead of copying them, and the scaled result has
    // its own, so the surface need only live until the return. The line length is the surface's
    // full width, which lets a narrower part be taken from a wider surface. Fast transformation
    // repeats pixels without blending them.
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
    tabs_->addTab(BuildDisassembly(), "&Disassembly");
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

// Quiet, so that closing down opens no message box. A running trace is taken off Emu here, so Emu
// must still exist at this point. The child widgets do too, as the QWidget base deletes them
// later.
DebugToolsWindow::~DebugToolsWindow() { StopTrace(true); }

QWidget* DebugToolsWindow::BuildBreakpoints() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("Address ($):"));
    breakpointEdit_ = new QLineEdit;
    breakpointEdit_->setObjectName("breakpointAddress");
    breakpointEdit_->setMaxLength(80);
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
    layout->addWidget(BuildWatchpoints());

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
    jumpEdit_->setMaxLength(80);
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

QWidget* DebugToolsWindow::BuildWatchpoints() {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    watchKind_ = new QComboBox;
    watchKind_->setObjectName("watchKind");
    watchKind_->addItems({"Write", "Read", "Read or write", "Condition"});
    row->addWidget(watchKind_);
    watchEdit_ = new QLineEdit;
    watchEdit_->setObjectName("watchText");
    watchEdit_->setPlaceholderText("score, 0200-02FF, ppu:2000-23FF, ... if A == 3 @2");
    row->addWidget(watchEdit_);
    auto* add = new QPushButton("Add &Watch");
    auto* remove = new QPushButton("Remo&ve Watch");
    row->addWidget(add);
    row->addWidget(remove);
    layout->addLayout(row);
    watchpoints_ = new QListWidget;
    watchpoints_->setObjectName("watchpoints");
    watchpoints_->setFont(FixedFont());
    layout->addWidget(watchpoints_);
    watchStatus_ = new QLabel("A ticked watch stops the emulation after the instruction that reads or writes there.");
    watchStatus_->setObjectName("watchStatus");
    layout->addWidget(watchStatus_);
    static constexpr WatchKind kKinds[] = {WatchKind::Write, WatchKind::Read, WatchKind::Access, WatchKind::Execute};
    auto addTyped = [this] {
        if (AddWatchpoint(kKinds[watchKind_->currentIndex()], watchEdit_->text())) watchEdit_->clear();
    };
    connect(add, &QPushButton::clicked, this, addTyped);
    connect(watchEdit_, &QLineEdit::returnPressed, this, addTyped);
    connect(remove, &QPushButton::clicked, this, [this] { RemoveSelectedWatchpoint(); });
    connect(watchpoints_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (refreshingList_) return;
        emu_.watchpoints().SetEnabled(static_cast<size_t>(item->data(Qt::UserRole).toInt()),
                                      item->checkState() == Qt::Checked);
    });
    return box;
}

QWidget* DebugToolsWindow::BuildDisassembly() {
    disassembly_ = new QPlainTextEdit;
    disassembly_->setObjectName("disassembly");
    disassembly_->setReadOnly(true);
    disassembly_->setLineWrapMode(QPlainTextEdit::NoWrap);
    disassembly_->setFont(FixedFont());
    return disassembly_;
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
    // Rows 0 and 1 hold the name table, so picture 5 goes to row 2 + 5 / 4 = 3, column 5 % 4 = 1.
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
    // Refresh skips memory and pictures while the window is hidden, so they are brought up to date
    // when it is shown.
    Refresh();
}

void DebugToolsWindow::Refresh() {
    RefreshBreakpoints();
    if (!isVisible()) return;
    // Only the page in view is rebuilt; the others are when they are chosen.
    if (tabs_->currentIndex() == 1) RefreshMemory();
    if (tabs_->currentIndex() == 2) RefreshPictures();
    if (tabs_->currentIndex() == 3) RefreshDisassembly();
    trace_->setEnabled(traceWriter_ || emu_.trace() == nullptr);
}

void DebugToolsWindow::RefreshBreakpoints() {
    refreshingList_ = true;
    breakpoints_->clear();
    for (const Breakpoint& b : emu_.breakpoints().list()) {
        QString text = QString("$%1").arg(b.address, 4, 16, QChar('0')).toUpper();
        if (emu_.symbols()) {
            if (const std::string* name = emu_.symbols()->LabelAt(b.address)) text += "  " + QString::fromStdString(*name);
        }
        auto* item = new QListWidgetItem(text, breakpoints_);
        item->setData(Qt::UserRole, b.address);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(b.enabled ? Qt::Checked : Qt::Unchecked);
    }
    refreshingList_ = false;
    RefreshWatchpoints();
}

void DebugToolsWindow::RefreshWatchpoints() {
    refreshingList_ = true;
    watchpoints_->clear();
    const auto& list = emu_.watchpoints().list();
    static const char* const kKindNames[] = {"", "read", "write", "access", "condition"};
    for (size_t i = 0; i < list.size(); ++i) {
        const Watch& w = list[i];
        QString where;
        if (w.kind != WatchKind::Execute || w.first != 0 || w.last != 0xFFFF) {
            where = QString("%1$%2").arg(w.space == WatchSpace::Ppu ? "ppu:" : "").arg(w.first, 4, 16, QChar('0')).toUpper();
            if (w.last != w.first) where += QString("-$%1").arg(w.last, 4, 16, QChar('0')).toUpper();
            if (emu_.symbols() && w.space == WatchSpace::Cpu) {
                if (const std::string* name = emu_.symbols()->NameAt(w.first)) where += " (" + QString::fromStdString(*name) + ")";
            }
        }
        QString text = QString("%1 %2").arg(kKindNames[static_cast<int>(w.kind)], -9).arg(where);
        if (w.condition) text += " if " + QString::fromStdString(w.condition->text());
        if (w.stopAtHit > 1) text += QString(" @%1").arg(w.stopAtHit);
        text += QString("   hits: %1").arg(w.hits);
        auto* item = new QListWidgetItem(text.trimmed(), watchpoints_);
        item->setData(Qt::UserRole, static_cast<int>(i));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(w.enabled ? Qt::Checked : Qt::Unchecked);
    }
    if (const auto& hit = emu_.lastWatchHit())
        watchStatus_->setText("Stopped: " + QString::fromStdString(DescribeHit(*hit, list, emu_.symbols())));
    refreshingList_ = false;
}

bool DebugToolsWindow::AddWatchpoint(WatchKind kind, const QString& text) {
    std::string error;
    std::optional<Watch> w;
    if (kind == WatchKind::Execute) {
        if (auto e = Expression::Parse(text.trimmed().toStdString(), emu_.symbols(), error))
            w = ConditionWatch(std::move(*e));
    } else {
        w = ParseWatch(text.trimmed().toStdString(), kind, emu_.symbols(), error);
    }
    if (!w) {
        watchStatus_->setText("Not added: " + QString::fromStdString(error));
        return false;
    }
    emu_.watchpoints().Add(std::move(*w));
    RefreshWatchpoints();
    return true;
}

void DebugToolsWindow::RemoveSelectedWatchpoint() {
    QListWidgetItem* item = watchpoints_->currentItem();
    if (!item) return;
    emu_.watchpoints().Remove(static_cast<size_t>(item->data(Qt::UserRole).toInt()));
    RefreshWatchpoints();
}

void DebugToolsWindow::RefreshDisassembly() {
    const Machine& m = emu_.machine();
    std::string text = DisassemblyAround(m, m.RegPC, emu_.symbols(), 12, 24);
    if (!text.empty()) text.pop_back();  // no empty line after the last
    disassembly_->setPlainText(QString::fromStdString(text));
}

bool DebugToolsWindow::AddBreakpoint(const QString& hex) {
    const auto address = AddressOf(hex, emu_.symbols());
    if (!address) return false;
    emu_.breakpoints().Add(*address);
    RefreshBreakpoints();
    return true;
}

void DebugToolsWindow::RemoveSelectedBreakpoint() {
    QListWidgetItem* item = breakpoints_->currentItem();
    if (!item) return;
    // The address is read from the item before the refresh, because clearing the list deletes the
    // item.
    emu_.breakpoints().Remove(static_cast<uint16_t>(item->data(Qt::UserRole).toInt()));
    RefreshBreakpoints();
}

void DebugToolsWindow::ShowSpace(MemorySpace space) {
    space_->setCurrentIndex(space == MemorySpace::Cpu ? 0 : 1);
    // The box signals only a change of index, so choosing the space already shown would otherwise
    // leave old contents in place.
    RefreshMemory();
}

void DebugToolsWindow::RefreshMemory() {
    // Replacing the text sends the view back to the top, so the scroll position is read first and
    // put back at the end. This keeps the same rows in view across refreshes.
    const int top = memoryTopRow();
    const MemorySpace space = space_->currentIndex() == 0 ? MemorySpace::Cpu : MemorySpace::Ppu;
    std::string rows = MemoryRows(emu_.machine(), space);
    // Removes the final line break, and needs at least one character to be there.
    rows.pop_back();  // no empty line after the last row
    memory_->setPlainText(QString::fromStdString(rows));
    memory_->verticalScrollBar()->setValue(top);
}

int DebugToolsWindow::memoryTopRow() const { return memory_->verticalScrollBar()->value(); }

bool DebugToolsWindow::JumpTo(const QString& hex) {
    const auto address = AddressOf(hex, emu_.symbols());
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
    // The doubled image no longer depends on the drawn surface once this statement ends. 256 x 240
    // becomes 512 x 480.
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
    // Without a writer there is nothing to stop, so a second call, or one from the destructor with
    // no trace running, does nothing.
    if (!traceWriter_) return;
    // Clears Emu's pointer only if it is still this window's writer, leaving another trace alone.
    // It must precede the reset, or Emu would be left with a dangling pointer.
    if (emu_.trace() == traceWriter_.get()) emu_.SetTrace(nullptr);
    traceWriter_.reset();
    // The error flag belongs to the open stream, so it is read before closing.
    const bool failed = std::ferror(traceFile_.get()) != 0;
    // Close stands first in the condition so that it runs even when an earlier write failed or the
    // call is quiet. It can fail by itself, as buffered data may only reach the disk then.
    if ((!traceFile_.Close() || failed) && !quiet) {
        QMessageBox::warning(this, kAppTitle, "The trace file could not be written completely.");
    }
    if (trace_) trace_->setChecked(false);
}

}  // namespace lumbra
