#include "mainwindow/frmMain.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QUrl>

#include "about/frmAbout.h"
#include "mainwindow/cellbox.h"
#include "mainwindow/controls.h"
#include "mainwindow/designfonts.h"
#include "mainwindow/gotoanswer.h"
#include "mainwindow/gridlayout.h"
#include "mainwindow/hextext.h"
#include "mainwindow/keymap.h"
#include "mainwindow/keyrules.h"
#include "mainwindow/pagemath.h"
#include "mainwindow/pathtext.h"
#include "mainwindow/scrollrule.h"
#include "placement/mWinState.h"

using namespace korvan;

namespace {

// The design-time layout in logical pixels (twips / 15).
namespace design {
constexpr QSize client(427, 121);
constexpr QRect cmdFocus(143, 163, 124, 42);
constexpr QRect VScroll1(407, 21, 16, 65);
constexpr QRect cmdPrev(250, 35, 20, 20);
constexpr QRect cmdNext(250, 61, 20, 20);
constexpr QRect txtByte0(52, 20, 22, 18);
constexpr QRect picInfo(3, 96, 416, 22);
constexpr QRect Image1(6, 2, 19, 16);
constexpr QRect lblInfo(4, 1, 396, 17);
constexpr QRect lblStatus1(9, 101, 416, 20);
constexpr QPoint lblOFFSET0(8, 20);
constexpr int headerTop = 4;
constexpr int headerLefts[16] = {57, 79, 100, 122, 143, 165, 187, 208, 230, 251, 273, 295, 316, 338, 359, 381};
constexpr int reReadInterval = 1000;
constexpr int enableReReadInterval = 2000;
}

const QColor kBlack(0, 0, 0);
const QColor kGrey(177, 177, 177);
const QColor kLightGrey(224, 224, 224);
const QColor kLabelGrey(128, 128, 128);
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kHintColor(0, 192, 192);
const QColor kWhite(255, 255, 255);
// Light enough that selected text shows its own colour.
const QColor kSelectionBackground(204, 228, 255);

const QString kStatusTemplate = QStringLiteral("selected: [off]    file size: [size] bytes");
const QString kScratchFileName = QStringLiteral("temp.bin");
constexpr int kShortRowLabel = 6;

QString toQString(const std::string &text)
{
    return QString::fromStdString(text);
}

Rect toRect(const QRect &r)
{
    return {r.left(), r.top(), r.width(), r.height()};
}

void pumpEvents()
{
    QCoreApplication::processEvents();
}

QString droppedFilePath(const QMimeData *data)
{
    if (data == nullptr || !data->hasUrls() || data->urls().isEmpty())
        return {};
    const QUrl first = data->urls().first();
    return first.isLocalFile() ? first.toLocalFile() : QString();
}

QPushButton *arrowButton(QWidget *parent, const QString &icon, const QRect &place)
{
    auto *button = new QPushButton(parent);
    button->setIcon(QIcon(icon));
    button->setFlat(true);
    button->setGeometry(place);
    button->hide();
    return button;
}

}

frmMain::frmMain(const QString &commandLine, QWidget *parent)
    : QWidget(parent), commandLineText(commandLine)
{
    setObjectName(QStringLiteral("frmMain"));
    createDesignControls();
    Form_Load();
}

void frmMain::createDesignControls()
{
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Korvan"));
    setWindowIcon(QIcon(QStringLiteral(":/korvan/icon16.xpm")));
    setFixedSize(design::client);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, kWhite);
    setPalette(background);
    setAcceptDrops(true);

    // Created in the design's tab order; the grid's new cells come after.
    txtByte.push_back(newCell(0));
    txtByte[0]->setGeometry(design::txtByte0);
    txtByte[0]->show();

    lblOFFSET.push_back(newRowLabel());
    lblOFFSET[0]->move(design::lblOFFSET0);
    lblOFFSET[0]->show();

    for (int column = 0; column < kRowLength; ++column) {
        auto *header = new AutoSizeLabel(this);
        setTextColor(header, kLabelGrey);
        header->setCaption(QString::number(column, 16).toUpper());
        header->move(design::headerLefts[column], design::headerTop);
        lblOFFSET_UP.push_back(header);
    }

    lblStatus1 = new QLabel(kStatusTemplate, this);
    lblStatus1->setFont(fixedsysFont());
    setTextColor(lblStatus1, kLabelGrey);
    lblStatus1->setGeometry(design::lblStatus1);
    lblStatus1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    cmdNext = arrowButton(this, QStringLiteral(":/korvan/down.xpm"), design::cmdNext);
    cmdPrev = arrowButton(this, QStringLiteral(":/korvan/up.xpm"), design::cmdPrev);
    connect(cmdNext, &QPushButton::clicked, this, &frmMain::cmdNext_Click);
    connect(cmdPrev, &QPushButton::clicked, this, &frmMain::cmdPrev_Click);

    picInfo = new QWidget(this);
    picInfo->setGeometry(design::picInfo);
    picInfo->setAutoFillBackground(true);
    picInfo->setPalette(background);
    Image1 = new QLabel(picInfo);
    Image1->setPixmap(QPixmap(QStringLiteral(":/korvan/mascot.xpm")));
    Image1->setGeometry(design::Image1);
    lblInfo = new QLabel(QStringLiteral("Drag a file onto Zib to open it..."), picInfo);
    lblInfo->setFont(verdanaFont(9.75, true));
    setTextColor(lblInfo, kHintColor);
    lblInfo->setAlignment(Qt::AlignCenter);
    lblInfo->setGeometry(design::lblInfo);
    picInfo->raise();

    VScroll1 = new QScrollBar(Qt::Vertical, this);
    VScroll1->setGeometry(design::VScroll1);
    VScroll1->setRange(0, kScrollMax);
    VScroll1->setSingleStep(1);
    VScroll1->setPageStep(1);
    VScroll1->setValue(kScrollTopRest);
    setTag(VScroll1, QString::number(kScrollTopRest));
    VScroll1->setFocusPolicy(Qt::ClickFocus);
    // Qt's menu would offer moves that the rest position undoes at once.
    VScroll1->setContextMenuPolicy(Qt::NoContextMenu);
    VScroll1->installEventFilter(this);
    connect(VScroll1, &QScrollBar::valueChanged, this, [this] {
        if (VScroll1->isSliderDown())
            VScroll1_Scroll();
        else
            VScroll1_Change();
    });

    // Lies wholly below the client area: never seen, yet it takes the focus.
    cmdFocus = new QPushButton(QStringLiteral("Focus"), this);
    cmdFocus->setGeometry(design::cmdFocus);
    // Out of the Tab chain, so Tab from a cell goes to the next cell, not here.
    cmdFocus->setFocusPolicy(Qt::ClickFocus);
    cmdFocus->installEventFilter(this);

    timerReReadFile.setInterval(design::reReadInterval);
    timerEnableReReadTimer.setInterval(design::enableReReadInterval);
    connect(&timerReReadFile, &QTimer::timeout, this, &frmMain::timerReReadFile_Timer);
    connect(&timerEnableReReadTimer, &QTimer::timeout, this, &frmMain::timerEnableReReadTimer_Timer);
}

CellBox *frmMain::newCell(std::int16_t index)
{
    auto *cell = new CellBox(this, index, this);
    cell->setText(QStringLiteral("00"));
    cell->setFont(fixedsysFont());
    cell->setFrame(false);
    cell->setMaxLength(2);
    cell->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    cell->setAcceptDrops(false); // a drop goes to the window, which opens the file
    QPalette colours = cell->palette();
    colours.setColor(QPalette::Base, kWhite);
    colours.setColor(QPalette::Highlight, kSelectionBackground);
    cell->setPalette(colours);
    setTextColor(cell, kLightGrey);
    cell->setGeometry(design::txtByte0);
    cell->installEventFilter(this);
    cell->hide();
    return cell;
}

AutoSizeLabel *frmMain::newRowLabel()
{
    auto *label = new AutoSizeLabel(this);
    setTextColor(label, kLabelGrey);
    label->setCaption(QStringLiteral("0000"));
    label->move(design::lblOFFSET0);
    label->hide();
    return label;
}

void frmMain::Form_Load()
{
    bActivated = false;
    bKeyBusy = false;
    bReReading = false;
    bScrollBusy = false;
    placeGrid();
    mWinState::GetWindowState(*this);
    setTag(lblStatus1, lblStatus1->text());
}

void frmMain::placeGrid()
{
    std::array<int, 16> headerWidths{};
    for (std::size_t column = 0; column < headerWidths.size(); ++column)
        headerWidths[column] = lblOFFSET_UP[column]->width();
    const GridLayout grid = buildGridLayout(toRect(txtByte[0]->geometry()), lblStatus1->y(), headerWidths);

    for (std::size_t index = 1; index < grid.cells.size(); ++index) {
        CellBox *cell = newCell(static_cast<std::int16_t>(index));
        const Rect &place = grid.cells[index];
        cell->setGeometry(place.left, place.top, place.width, place.height);
        cell->show();
        txtByte.push_back(cell);
    }
    for (const RowLabelPlace &row : grid.rowLabels) {
        AutoSizeLabel *label = newRowLabel();
        label->move(label->x(), row.top);
        label->setCaption(toQString(offsetToHex(row.offset)));
        label->show();
        lblOFFSET.push_back(label);
    }
    if (!grid.complete)
        return;
    for (std::size_t column = 0; column < lblOFFSET_UP.size(); ++column)
        lblOFFSET_UP[column]->move(grid.headerLefts[column], lblOFFSET_UP[column]->y());
}

std::int16_t frmMain::lastCellIndex() const
{
    return static_cast<std::int16_t>(txtByte.size() - 1);
}

// ---- Page rendering ----

void frmMain::showHex()
{
    if (!picInfo->isHidden()) {
        setTextColor(lblInfo, kRed);
        return;
    }
    for (std::size_t index = 0; index < txtByte.size(); ++index) {
        const auto offset = cellOffset(lTopOffset, static_cast<std::int32_t>(index));
        if (!offset)
            return;
        showCellText(txtByte[index], toQString(byteToHex(file.READ_IO_BYTE(*offset))));
    }
    for (std::size_t row = 0; row < lblOFFSET.size(); ++row) {
        const auto offset = cellOffset(lTopOffset, static_cast<std::int32_t>(row) * kRowLength);
        if (!offset)
            return;
        lblOFFSET[row]->setCaption(toQString(offsetToHex(*offset)));
    }
    if (lblOFFSET.back()->text().size() > kShortRowLabel)
        useSmallRowFace();
    showStatus();
}

void frmMain::showCellText(CellBox *cell, const QString &text)
{
    // Qt drops a line edit's selection on every setText, even of the same
    // text; a cell waiting with its byte selected must keep it, or the next
    // digit typed would be refused.
    if (cell->text() == text)
        return;
    const bool wholeTextSelected = cell->hasSelectedText() && cell->selectedText() == cell->text();
    cell->setText(text);
    if (wholeTextSelected)
        cell->selectAll();
}

void frmMain::useSmallRowFace()
{
    if (!lblOFFSET.front()->hasDesignFace())
        return;
    const QFont small = smallFontsFont();
    for (AutoSizeLabel *label : lblOFFSET)
        label->setFaceAndFit(small);
}

void frmMain::resetCellColors()
{
    const std::int64_t size = file.get_IO_file_size();
    for (std::size_t index = 0; index < txtByte.size(); ++index) {
        const auto offset = cellOffset(lTopOffset, static_cast<std::int32_t>(index));
        if (offset)
            setTextColor(txtByte[index], isInsideFile(*offset, size) ? kBlack : kGrey);
    }
}

void frmMain::showStatus()
{
    QString caption = tagOf(lblStatus1);
    if (const auto offset = cellOffset(lTopOffset, iSelected))
        caption.replace(QStringLiteral("[off]"), toQString(offsetToHex(*offset)));
    caption.replace(QStringLiteral("[size]"), QString::number(file.get_IO_file_size()));
    lblStatus1->setText(caption);
}

// ---- Row moves and the scroll bar ----

void frmMain::cmdPrev_Click()
{
    lTopOffset = offsetAfterRowBack(lTopOffset);
    showHex();
    resetCellColors();
}

void frmMain::cmdNext_Click()
{
    lTopOffset = offsetAfterRowOn(lTopOffset);
    showHex();
    resetCellColors();
}

void frmMain::VScroll1_Change()
{
    if (bScrollBusy) {
        bScrollBusy = false;
        return;
    }
    const ScrollDecision decision = decideScroll(VScroll1->value(), tagOf(VScroll1).toStdString());
    setTag(VScroll1, toQString(decision.tag));
    if (decision.restValue) {
        bScrollBusy = true;
        VScroll1->setValue(*decision.restValue);
        setTag(VScroll1, toQString(decision.tag));
        return;
    }
    if (decision.rowMove == RowMove::Back)
        cmdPrev_Click();
    else if (decision.rowMove == RowMove::On)
        cmdNext_Click();
}

void frmMain::VScroll1_Scroll()
{
    VScroll1_Change();
}

void frmMain::setupScroll()
{
    setTag(VScroll1, QStringLiteral("0"));
    VScroll1->setValue(0);
}

// ---- Opening and closing ----

void frmMain::openFile(const QString &path, bool moveFocus)
{
    HexFile(path);
    setWindowTitle(captionFor(path));
    picInfo->hide();
    resetCellColors();
    showHex();
    if (moveFocus)
        focusFirstCellAfterPump();
    setupScroll();
    timerReReadFile.start();
}

QString frmMain::captionFor(const QString &path) const
{
    const QString shortened = QString::fromStdU32String(shortenPath(path.toStdU32String()));
    switch (file.hold()) {
    case io2::Hold::ReadOnly:
        return shortened + QStringLiteral(" [read-only]");
    case io2::Hold::NotOpen:
        return shortened + QStringLiteral(" [cannot open]");
    default:
        return shortened;
    }
}

void frmMain::focusFirstCellAfterPump()
{
    // Cell 0 gets a real focus arrival even when it had the focus before.
    txtByte[1]->setFocus();
    pumpEvents();
    txtByte[0]->setFocus();
    if (!txtByte[0]->hasFocus())
        showFirstCellSelected();
}

void frmMain::showFirstCellSelected()
{
    // An inactive window gets its focus arrival only at activation; the status
    // line must name cell 0 before that.
    iSelected = 0;
    showStatus();
}

void frmMain::HexFile(const QString &path)
{
    file.open_IO_FILE(path);
    lTopOffset = 0;
    showHex();
}

void frmMain::Form_Activate()
{
    if (bActivated)
        return;
    bActivated = true;
    if (!commandLineText.isEmpty())
        openFile(commandLineText, true);
}

void frmMain::Form_OLEDragDrop(const QMimeData *data)
{
    const QString path = droppedFilePath(data);
    // Data without a file is refused at the drag; nothing is closed for it.
    if (!path.isEmpty())
        openFile(path, true);
}

void frmMain::Form_QueryUnload()
{
    mWinState::SaveWindowState(*this);
    file.close_IO_FILE();
}

QString frmMain::scratchFolder(const QString &programFolder)
{
    if (QFileInfo(programFolder).isDir() && QFileInfo(programFolder).isWritable())
        return programFolder;
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir().mkpath(dataFolder);
    return dataFolder;
}

QString frmMain::scratchFilePath() const
{
    const QString folder = scratchFolder(QCoreApplication::applicationDirPath());
    return QString::fromStdU32String(Add_BackSlash(folder.toStdU32String())) + kScratchFileName;
}

void frmMain::openScratchFile()
{
    const QString path = scratchFilePath();
    QFile::remove(path);
    openFile(path, false);
}

// ---- Cells ----

void frmMain::txtByte_GotFocus(std::int16_t index)
{
    CellBox *cell = txtByte[static_cast<std::size_t>(index)];
    cell->setCursorPosition(0);
    pumpEvents();
    cell->setSelection(0, static_cast<int>(cell->text().size()));
    iSelected = index;
    showStatus();
}

void frmMain::txtByte_KeyDown(CellBox *cell, QKeyEvent *event)
{
    const std::int16_t keyCode = keyCodeOf(event);
    const std::int16_t shiftState = shiftStateOf(event);
    timerReReadFile.stop();
    timerEnableReReadTimer.start();
    if (bKeyBusy) {
        cell->applyKey(event);
        return;
    }
    bKeyBusy = true;
    if (file.get_IO_file_number() == 0)
        openScratchFile();
    const bool afterHandler = appliesAfterKeyDown(keyCode);
    if (!afterHandler)
        cell->applyKey(event);
    pumpEvents();
    if (isNonEditKey(keyCode, shiftState))
        moveForKey(cell->index(), keyCode);
    else
        writeTypedByte(cell->index());
    bKeyBusy = false;
    if (afterHandler)
        cell->applyKey(event);
}

void frmMain::moveForKey(std::int16_t index, std::int16_t keyCode)
{
    const MoveDecision move = decideMove(index, keyCode, lTopOffset, lastCellIndex());
    if (move.rowMove == RowMove::Back)
        cmdPrev_Click();
    else if (move.rowMove == RowMove::On)
        cmdNext_Click();
    if (move.bounce)
        cmdFocus->setFocus();
    txtByte[static_cast<std::size_t>(move.target)]->setFocus();
}

std::uint8_t frmMain::byteShownBy(std::int16_t index)
{
    const auto offset = cellOffset(lTopOffset, index);
    return offset ? file.READ_IO_BYTE(*offset) : 0;
}

void frmMain::writeTypedByte(std::int16_t index)
{
    CellBox *cell = txtByte[static_cast<std::size_t>(index)];
    const QString typed = cell->text();
    const auto offset = cellOffset(lTopOffset, index);
    const auto value = parseCellByte(typed.toStdString());
    const bool written = offset && value && file.WRITE_IO_BYTE(*offset, *value);
    // A byte that did not reach the file must not look written.
    if (written)
        setTextColor(cell, kBlue);
    else
        cell->setText(toQString(byteToHex(byteShownBy(index))));
    if (typed.size() < 2) {
        // The key's release may have been handled inside the pump, before this
        // write extended the file; a complete byte refreshes the status line
        // through the focus move or the page move that follows.
        showStatus();
        return;
    }
    if (index < lastCellIndex()) {
        if (written)
            cell->setText(toQString(byteToHex(byteShownBy(index))));
        txtByte[static_cast<std::size_t>(index) + 1]->setFocus();
        return;
    }
    for (std::size_t row = 0; row < lblOFFSET.size(); ++row)
        cmdNext_Click();
    txtByte[0]->setFocus();
    pumpEvents();
}

void frmMain::txtByte_KeyUp(std::int16_t)
{
    showStatus();
}

void frmMain::txtByte_Change(std::int16_t index)
{
    if (bReReading)
        setTextColor(txtByte[static_cast<std::size_t>(index)], kRed);
}

// ---- Live re-read ----

void frmMain::timerReReadFile_Timer()
{
    if (bKeyBusy)
        return;
    if (file.followReplacedFile())
        setWindowTitle(captionFor(file.heldPath()));
    bReReading = true;
    showHex();
    bReReading = false;
}

void frmMain::timerEnableReReadTimer_Timer()
{
    timerEnableReReadTimer.stop();
    timerReReadFile.start();
}

// ---- Window keys ----

void frmMain::Form_KeyUp(std::int16_t keyCode, std::int16_t shiftState)
{
    if (keyCode == vk::F1) {
        showAbout();
    } else if (keyCode == vk::G) {
        const std::int16_t atPress = iShiftAtGDown;
        iShiftAtGDown = 0;
        if (opensGoTo(atPress, shiftState))
            goToOffset();
    }
}

void frmMain::noteShiftStateAtGDown(const QKeyEvent *key)
{
    if (!key->isAutoRepeat() && keyCodeOf(key) == vk::G)
        iShiftAtGDown = shiftStateOf(key);
}

void frmMain::showAbout()
{
    if (aboutWindow.isNull())
        aboutWindow = new frmAbout(this);
    aboutWindow->show();
    aboutWindow->raise();
    aboutWindow->activateWindow();
}

QString frmMain::askOffset()
{
    QInputDialog box(this);
    box.setInputMode(QInputDialog::TextInput);
    box.setWindowTitle(QStringLiteral("Go To Offset"));
    box.setLabelText(QStringLiteral("Enter Hexadecimal Offset"));
    box.setTextValue(QStringLiteral("0000"));
    box.adjustSize();
    box.move(pos());
    return box.exec() == QDialog::Accepted ? box.textValue() : QString();
}

void frmMain::goToOffset()
{
    if (const auto start = pageStartFromAnswer(askOffset().toStdString()))
        lTopOffset = *start;
    showHex();
    resetCellColors();
    focusFirstCellAfterPump();
}

// ---- Window events ----

bool frmMain::event(QEvent *event)
{
    // The first activation's work is done when the window first comes up:
    // a window manager may map a new window without activating it.
    if (event->type() == QEvent::Show && !bActivated)
        QMetaObject::invokeMethod(this, &frmMain::Form_Activate, Qt::QueuedConnection);
    if (event->type() == QEvent::WindowActivate)
        Form_Activate();
    return QWidget::event(event);
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    // Key preview: the window sees every key release before the control does.
    if (event->type() == QEvent::KeyPress)
        noteShiftStateAtGDown(static_cast<QKeyEvent *>(event));
    if (event->type() == QEvent::KeyRelease) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!key->isAutoRepeat())
            Form_KeyUp(keyCodeOf(key), shiftStateOf(key));
    }
    return QWidget::eventFilter(watched, event);
}

void frmMain::closeEvent(QCloseEvent *event)
{
    Form_QueryUnload();
    event->accept();
}

bool frmMain::acceptsDropAt(const QPoint &position, const QMimeData *data) const
{
    // The scroll bar takes no drops.
    return !droppedFilePath(data).isEmpty() && childAt(position) != VScroll1;
}

void frmMain::dragEnterEvent(QDragEnterEvent *event)
{
    if (acceptsDropAt(event->position().toPoint(), event->mimeData()))
        event->acceptProposedAction();
}

void frmMain::dragMoveEvent(QDragMoveEvent *event)
{
    if (acceptsDropAt(event->position().toPoint(), event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void frmMain::dropEvent(QDropEvent *event)
{
    if (!acceptsDropAt(event->position().toPoint(), event->mimeData()))
        return;
    event->acceptProposedAction();
    Form_OLEDragDrop(event->mimeData());
}
