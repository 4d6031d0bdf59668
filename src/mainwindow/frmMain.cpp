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
#include <QWindow>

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
constexpr int kShortRowLabel = 6;

QString toQString(const std::string &text)
{
    return QString::fromStdString(text);
}

Rect toRect(const QRect &r)
{
    return {r.left(), r.top(), r.width(), r.height()};
}

// Lets the window repaint and the toolkit do its own work. Keys, clicks and
// wheel steps made meanwhile wait, in order, for the control that has the
// focus once the handler is done: a pump never runs them against a page and
// a focus that are about to change.
void pumpEvents()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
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

frmMain::frmMain(const QString &commandLine, const StartOptions &options, QWidget *parent)
    : QWidget(parent),
      file(options.bReadOnly ? io2::Access::ReadOnly : io2::Access::ReadWrite),
      commandLineText(commandLine),
      options(options)
{
    setObjectName(QStringLiteral("frmMain"));
    createDesignControls();
    Form_Load();
}

frmMain::~frmMain()
{
    // Hidden while still whole: deleting the focused cell of a shown window
    // would move the focus among cells whose handlers call back into it.
    hide();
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

    timerReReadFile.setInterval(options.reReadIntervalMs);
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
        txtByte[index]->showFileText(toQString(byteToHex(file.READ_IO_BYTE(*offset))));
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

void frmMain::openFile(const QString &path, bool moveFocus, std::int32_t pageStart)
{
    HexFile(path, pageStart);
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
    moveFocusTo(txtByte[1]);
    pumpEvents();
    moveFocusTo(txtByte[0]);
    if (!txtByte[0]->hasFocus())
        showFirstCellSelected();
}

void frmMain::moveFocusTo(QWidget *control)
{
    // A move made while the window is inactive arrives when it comes back,
    // and must then count as a move.
    if (auto *cell = qobject_cast<CellBox *>(focusWidget()))
        cell->forgetLeavingWithWindow();
    control->setFocus();
}

void frmMain::showFirstCellSelected()
{
    // An inactive window gets its focus arrival only at activation; the status
    // line must name cell 0 before that.
    iSelected = 0;
    showStatus();
}

void frmMain::HexFile(const QString &path, std::int32_t pageStart)
{
    file.open_IO_FILE(path);
    lTopOffset = pageStart;
    showHex();
}

void frmMain::Form_Activate()
{
    if (bActivated)
        return;
    bActivated = true;
    if (!commandLineText.isEmpty())
        openFile(commandLineText, true, options.lStartOffset);
}

void frmMain::Form_OLEDragDrop(const QMimeData *data)
{
    const QString path = droppedFilePath(data);
    // Data without a file is refused at the drag; nothing is closed for it.
    if (path.isEmpty())
        return;
    scratchClaim.release();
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

QString frmMain::claimScratchFile()
{
    const QString folder = scratchFolder(QCoreApplication::applicationDirPath());
    const QString withSeparator = QString::fromStdU32String(Add_BackSlash(folder.toStdU32String()));
    return QFile::decodeName(scratchClaim.claimIn(QFile::encodeName(withSeparator).toStdString()).c_str());
}

void frmMain::openScratchFile()
{
    openFile(claimScratchFile(), false);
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
    if (bKeyBusy) {
        cell->applyKey(event);
        return;
    }
    bKeyBusy = true;
    // A read-only Korvan makes no file, not even a scratch file.
    if (file.get_IO_file_number() == 0 && !options.bReadOnly)
        openScratchFile();
    const std::int16_t keyCode = keyCodeOf(event);
    const CellAction action = cellActionOf(keyCode);
    if (action == CellAction::ApplyBeforeWrite)
        cell->applyKey(event);
    pumpEvents();
    if (isNonEditKey(keyCode, shiftStateOf(event), characterOf(event)))
        moveForKey(cell->index(), keyCode);
    else
        writeTypedByte(cell->index());
    bKeyBusy = false;
    if (action == CellAction::ApplyAfterHandler)
        cell->applyKey(event);
}

void frmMain::pauseReReadForHalfTypedByte()
{
    // A re-read would overwrite the half-typed byte: it waits until the user
    // has let it be for a while. Other keys leave the pause as it is, so the
    // page is still read again while the user moves about.
    timerReReadFile.stop();
    timerEnableReReadTimer.start();
}

void frmMain::moveForKey(std::int16_t index, std::int16_t keyCode)
{
    const MoveDecision move = decideMove(index, keyCode, lTopOffset, lastCellIndex());
    if (move.rowMove == RowMove::Back)
        cmdPrev_Click();
    else if (move.rowMove == RowMove::On)
        cmdNext_Click();
    if (move.bounce)
        moveFocusTo(cmdFocus);
    moveFocusTo(txtByte[static_cast<std::size_t>(move.target)]);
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
    // A key that only rewrites the cell's byte writes nothing the user did not
    // type: the file may hold a newer byte than the cell shows, or none at all.
    const bool written = cell->isTypedInto() && writeCellByte(index);
    if (typed.size() < 2) {
        pauseReReadForHalfTypedByte();
        // The key's release may have been handled inside the pump, before this
        // write extended the file; a complete byte refreshes the status line
        // through the focus move or the page move that follows.
        showStatus();
        return;
    }
    if (index < lastCellIndex()) {
        if (written)
            cell->showFileText(toQString(byteToHex(byteShownBy(index))));
        moveFocusTo(txtByte[static_cast<std::size_t>(index) + 1]);
        return;
    }
    for (std::size_t row = 0; row < lblOFFSET.size(); ++row)
        cmdNext_Click();
    moveFocusTo(txtByte[0]);
    pumpEvents();
}

bool frmMain::writeCellByte(std::int16_t index)
{
    CellBox *cell = txtByte[static_cast<std::size_t>(index)];
    // A file saved by rename meanwhile takes the byte, not the deleted one.
    if (file.followReplacedFile())
        setWindowTitle(captionFor(file.heldPath()));
    const auto offset = cellOffset(lTopOffset, index);
    const auto value = parseCellByte(cell->text().toStdString());
    // A byte that did not reach the file must not look written.
    const bool written = offset && value && file.WRITE_IO_BYTE(*offset, *value);
    if (written)
        setTextColor(cell, kBlue);
    else
        cell->showFileText(toQString(byteToHex(byteShownBy(index))));
    return written;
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

namespace {

// The go-to box. The moment it closes, the X server has no window to give
// the keys to until the window manager focuses the main window again: a key
// typed then would be lost. The cell that gets the focus after a go to holds
// the keyboard from just before the box closes until the page has moved.
class GoToBox : public QInputDialog
{
public:
    GoToBox(QWidget *parent, QWidget &firstCell) : QInputDialog(parent), firstCell(firstCell) {}

    void done(int result) override
    {
        firstCell.grabKeyboard();
        QInputDialog::done(result);
    }

private:
    QWidget &firstCell;
};

}

QInputDialog &frmMain::goToBox()
{
    if (goToBoxDialog != nullptr)
        return *goToBoxDialog;
    goToBoxDialog = new GoToBox(this, *txtByte[0]);
    goToBoxDialog->setInputMode(QInputDialog::TextInput);
    goToBoxDialog->setWindowTitle(QStringLiteral("Go To Offset"));
    goToBoxDialog->setLabelText(QStringLiteral("Enter Hexadecimal Offset"));
    // Kept for the next Ctrl+G: keys typed right after its Enter are still
    // addressed to its window until the X server moves the focus back, and
    // must reach this window; its window exists once it is first shown.
    goToBoxDialog->installEventFilter(this);
    return *goToBoxDialog;
}

QString frmMain::askOffset()
{
    QInputDialog &box = goToBox();
    box.setTextValue(QStringLiteral("0000"));
    box.adjustSize();
    box.move(pos());
    return box.exec() == QDialog::Accepted ? box.textValue() : QString();
}

void frmMain::goToOffset()
{
    bGoingTo = true;
    if (const auto start = pageStartFromAnswer(askOffset().toStdString()))
        lTopOffset = *start;
    showHex();
    resetCellColors();
    focusFirstCellAfterPump();
    txtByte[0]->releaseKeyboard();
    bGoingTo = false;
    handOnKeysAfterGoTo();
}

void frmMain::handOnKeysAfterGoTo()
{
    // Typed after the box's Enter: they go where the focus is now, in order.
    std::vector<std::unique_ptr<QKeyEvent>> keys;
    keys.swap(keysAfterGoTo);
    for (const std::unique_ptr<QKeyEvent> &key : keys)
        if (QWidget *control = focusWidget())
            QCoreApplication::sendEvent(control, key.get());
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
    if (watched == goToBoxDialog && event->type() == QEvent::Show)
        goToBoxDialog->windowHandle()->installEventFilter(this);
    if (isKeyForClosedGoToBox(watched, event)) {
        keysAfterGoTo.emplace_back(static_cast<QKeyEvent *>(event)->clone());
        if (!bGoingTo)
            handOnKeysAfterGoTo();
        return true;
    }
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

bool frmMain::isKeyForClosedGoToBox(const QObject *watched, const QEvent *event) const
{
    const bool isKey = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    return isKey && goToBoxDialog != nullptr && watched == goToBoxDialog->windowHandle()
           && !goToBoxDialog->isVisible();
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
